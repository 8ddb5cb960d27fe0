#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <map>

namespace Tvr
{
class ArchiveAsset;
class StringObject;

// Save-game slots of the player, kept as files in the save folder.
class SaveGameManager : public Object
{
private:
    // Empty until a save folder is set.
    Handle<StringObject> mSaveFolder;
    std::map<int32_t, Handle<ArchiveAsset>> mSlots;
};
} // namespace Tvr
