#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"
#include "engine/sequence/ActionMonitor.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;

// Starts the trigger scripts of another object: its "Trigger" Event Receivers (plain trigger), or the
// sequences its Action Libraries hold under a name (named trigger), optionally also on its parents and
// descendants. Can pass parameters, the caller's context and a return variable, and wait for what it
// started.
class SendTriggerAction : public ActionKind<SendTriggerAction, MakeTypeID("SDTG")>
{
public:
    static constexpr int kMaxParameters = ActionMonitor::kParameterCount;

    static const SettingTable<SendTriggerAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mWaited.empty(); }

    Handle<StringObject> GetSummary() override;

    // Starts one receiver sequence (a running one is left alone and reported).
    void RunAction(const Handle<ActionSequence>& sequence, const Handle<GameObject>& receiver, const char* runName);
    // Scope 4: after the local receivers, the trigger goes to the other players of the session.
    void BroadcastNamedTrigger(const Handle<GameObject>& target, const char* name);
    void SendNamedTrigger(const Handle<GameObject>& object, const char* name);
    void SendNamedTriggerToMultiple(const std::vector<Handle<GameObject>>& objects, const char* name);

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    void SetSendContext(bool send) { mSendContext = send ? 1 : 0; }
    void SetSendValues(bool send) { mSendValues = send ? 1 : 0; }
    void SetTriggerType(int32_t type) { mTriggerType = type; }
    int32_t GetTriggerType() const { return mTriggerType; }
    void SetTriggerName(const char* name);
    const Handle<StringObject>& GetTriggerName() const { return mTriggerName; }
    void SetSearchScope(int32_t scope) { mSearchScope = scope; }
    int32_t GetSearchScope() const { return mSearchScope; }
    // Extra elements beyond the ten are dropped.
    void SetParameters(const std::vector<ValueReference>& parameters);
    int32_t GetParameterCount() const { return mParameterCount; }
    const ValueReference& GetParameter(int index) const { return mParameters[static_cast<size_t>(index)]; }
    ValueReference& GetReturnValue() { return mReturnValue; }
    void SetLogError(bool log) { mLogError = log ? 1 : 0; }
    bool GetWait() const { return mWait != 0; }
    bool GetSendContext() const { return mSendContext != 0; }
    bool GetSendValues() const { return mSendValues != 0; }
    bool GetLogError() const { return mLogError != 0; }
    const std::vector<Handle<ActionSequence>>& GetWaitedSequences() const { return mWaited; }

private:
    // The local part of a trigger: the target's receivers, and for a named trigger those of its parents and
    // descendants by scope. A network broadcast of the named trigger goes beside this call in Run.
    void SendTriggerLocally(const Handle<GameObject>& target, const Handle<GameObject>& owner);
    void ReportFailure(const char* namedFormat, const char* plainFormat, const char* objectName,
                       const Handle<GameObject>& owner);
    DebugTag FailureTag() const;

    Handle<GameObjectReference> mTarget;
    uint8_t mWait = 0;
    std::vector<Handle<ActionSequence>> mWaited;
    uint8_t mSendContext = 0;
    uint8_t mSendValues = 0;
    int32_t mTriggerType = 0;
    Handle<StringObject> mTriggerName;
    int32_t mSearchScope = 0;
    std::array<ValueReference, kMaxParameters> mParameters{};
    int32_t mParameterCount = 0;
    ValueReference mReturnValue;
    uint8_t mLogError = 1;
    uint8_t mReceiverFound = 0;
    // Made once: runs reuse it rather than filling the pool with names.
    Handle<StringObject> mResolvedName;
    bool mNameResolved = false;
};
} // namespace Tvr
