#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Runs its sub-sequence a number of times: iterations that finish at once follow each other within one
// call, and after one that holds the loop goes on at the first update after it has finished.
class RepeatAction : public ActionKind<RepeatAction, MakeTypeID("ATRP")>
{
public:
    // Iterations started within one Run or Update at most. A huge or infinite count would otherwise keep
    // the frame from ever ending; beyond this the loop continues in the next frame.
    static constexpr int32_t kMaxIterationsPerCall = 10000;

    static const SettingTable<RepeatAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetSubSequence() const { return mSequence; }
    ValueReference& GetCount() { return mCount; }
    int32_t GetIterationCount() const { return mCounter; }
    bool GetWait() const { return mWait != 0; }

private:
    void Loop();
    bool CountReached() const;
    bool SubSequenceRunning() const;

    Handle<ActionSequence> mSequence;
    ValueReference mCount;
    uint8_t mWait = 1;
    int32_t mCounter = 0;
};
} // namespace Tvr
