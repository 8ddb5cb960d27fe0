#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ListReference.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Runs its sub-sequence once per row of a list (mode 0) or per child of an object (mode 1), with the
// 1-based position in a variable; in child mode each child is the sub-sequence's current object.
class RepeatForEachAction : public Action
{
public:
    RepeatForEachAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<RepeatForEachAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return true; }
    bool Complete() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetSubSequence() const { return mSequence; }
    ListReference& GetList() { return mList; }
    const Handle<GameObjectReference>& GetParentObject() const { return mParentObject; }
    ValueReference& GetIndexVariable() { return mIndexVariable; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetCurrentPosition() const { return mPosition; }
    bool GetWait() const { return mWait != 0; }

private:
    bool SubSequenceRunning() const;

    Handle<ActionSequence> mSequence;
    ListReference mList;
    Handle<GameObjectReference> mParentObject;
    ValueReference mIndexVariable;
    uint8_t mWait = 1;
    int32_t mMode = 0;
    int32_t mPosition = -1;
    // The summary keeps its last text when nothing names the list or the parent.
    bool mSummaryMade = false;
};
} // namespace Tvr
