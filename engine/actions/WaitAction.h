#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

namespace Tvr
{
// Holds its sequence for a number of seconds of the running context's clock, so that it follows that
// clock's time scale and freezes with it.
class WaitAction : public ActionKind<WaitAction, MakeTypeID("ATWT")>
{
public:
    static const SettingTable<WaitAction>& Settings();

    void Init() override;
    void Run() override;
    // The seconds are read again on every call: a linked variable may shorten or lengthen the wait.
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    ValueReference& GetSeconds() { return mSeconds; }
    float GetStartTime() const { return mStartTime; }

private:
    double ClockElapsed() const;

    float mStartTime = -1.0f;
    ValueReference mSeconds;
};
} // namespace Tvr
