#include "engine/assets/AssetDatabase.h"

#include "engine/app/StorageInterface.h"

namespace Tvr
{
void AssetDatabase::SetStorage(const Handle<StorageInterface>& storage)
{
    mStorage = storage;
}
} // namespace Tvr
