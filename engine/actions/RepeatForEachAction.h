#pragma once

#include "engine/data/ListReference.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Runs its sub-sequence once per row of a list (mode 0) or per child of an object (mode 1), with the
// 1-based position in a variable; in child mode each child is the sub-sequence's current object.
class RepeatForEachAction : public ActionKind<RepeatForEachAction, MakeTypeID("ATRL")>
{
public:
    static const SettingTable<RepeatForEachAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Complete() override;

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
