#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Sets the time scale of one of the project's clocks, slowing, speeding or freezing everything timed on
// it. The default clock (0, "None") is never changed.
class SetClockAction : public Action
{
public:
    SetClockAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetClockAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    // Offers the project's clocks by name ("None" when it has none).
    const ActionDescription* Describe() override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    uint64_t GetClock() const { return mClock; }
    void SetClock(uint64_t clock) { mClock = clock; }
    ValueReference& GetTimeScale() { return mTimeScale; }

private:
    uint64_t mClock = 0;
    ValueReference mTimeScale;
};
} // namespace Tvr
