#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Sets the master volume (type 0) or the volume of sound effects, music or voice (1 to 3). The sound
// manager keeps reading the value reference, so a volume bound to a variable follows it.
class SetVolumeAction : public ActionKind<SetVolumeAction, MakeTypeID("VOLM")>
{
public:
    static constexpr int kVolumeTypeCount = 4;
    static const char* const sVolumeType[kVolumeTypeCount];

    static const SettingTable<SetVolumeAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    int32_t GetType() const { return mType; }
    void SetType(int32_t type) { mType = type; }
    ValueReference& GetVolume() { return mVolume; }

private:
    int32_t mType = 0;
    ValueReference mVolume;
};
} // namespace Tvr
