#include "engine/assets/AssetKindRegistry.h"

#include <map>

namespace Tvr
{
namespace
{
std::map<int32_t, AssetKindRegistry::Creator>& Creators()
{
    static std::map<int32_t, AssetKindRegistry::Creator>* sCreators =
        new std::map<int32_t, AssetKindRegistry::Creator>();
    return *sCreators;
}
} // namespace

void AssetKindRegistry::Register(FileType::FileType type, Creator creator)
{
    if (creator != nullptr)
    {
        Creators()[static_cast<int32_t>(type)] = creator;
    }
}

AssetKindRegistry::Creator AssetKindRegistry::Find(FileType::FileType type)
{
    const auto found = Creators().find(static_cast<int32_t>(type));
    return found != Creators().end() ? found->second : nullptr;
}
} // namespace Tvr
