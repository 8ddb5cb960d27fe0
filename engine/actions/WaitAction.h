#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
// Holds its sequence for a number of seconds of the running context's clock, so that it follows that
// clock's time scale and freezes with it.
class WaitAction : public Action
{
public:
    WaitAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<WaitAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return true; }
    // The seconds are read again on every call: a linked variable may shorten or lengthen the wait.
    bool Complete() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    ValueReference& GetSeconds() { return mSeconds; }
    float GetStartTime() const { return mStartTime; }

private:
    double ClockElapsed() const;

    float mStartTime = -1.0f;
    ValueReference mSeconds;
};
} // namespace Tvr
