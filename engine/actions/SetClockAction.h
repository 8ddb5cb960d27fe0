#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Sets the time scale of one of the project's clocks, slowing, speeding or freezing everything timed on
// it. The default clock (0, "None") is never changed.
class SetClockAction : public ActionKind<SetClockAction, MakeTypeID("CLOK")>
{
public:
    static const SettingTable<SetClockAction>& Settings();

    void Run() override;

    // Offers the project's clocks by name ("None" when it has none).
    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    uint64_t GetClock() const { return mClock; }
    void SetClock(uint64_t clock) { mClock = clock; }
    ValueReference& GetTimeScale() { return mTimeScale; }

private:
    uint64_t mClock = 0;
    ValueReference mTimeScale;
};
} // namespace Tvr
