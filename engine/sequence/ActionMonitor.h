#pragma once

#include "engine/core/DebugManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/data/ValueReference.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;
class GameObject;
class VariableDatabase;

// Runs the action sequences of an engine instance: starts a sequence at once, then advances it once per
// frame (UpdateActions, from the action processor in phase 1) until it completes. Keeps the stack of
// contexts that tells an action on whose behalf it runs, and the proxy variables that reach them.
class ActionMonitor : public Object
{
public:
    static constexpr int kParameterCount = 10;
    static constexpr uint64_t kFirstParameterVariable = 11;
    static constexpr uint64_t kReturnValueVariable = 100;

    // The context a sequence runs in. A default-constructed one draws a new context identifier; copies
    // keep it, which is how SetCurrentObject finds the copies of one run.
    struct ActionContext
    {
        ActionContext();

        uint64_t ownerObject = 0;
        uint64_t currentObject = 0;
        uint64_t clock = 0;
        DebugTag debugTag = DebugTag::None;
        ValueReference returnValue;
        uint64_t contextIdentifier = 0;
        std::array<double, kParameterCount> parameters{};
    };

    struct ActionWithContext
    {
        ActionWithContext(const Handle<ActionSequence>& sequence, const ActionContext& context)
            : sequence(sequence), context(context)
        {
        }
        Handle<ActionSequence> sequence;
        ActionContext context;
    };

    void Init() override;
    void SetupProxyVariables();

    /* Starting sequences: the first actions run inside the call */
    void RunAction(const Handle<ActionSequence>& sequence, const char* label, const Handle<GameObject>& object,
                   DebugTag tag);
    void RunActionWithCurrentContext(const Handle<ActionSequence>& sequence, const char* label);
    void RunActionWithCustomContext(const Handle<ActionSequence>& sequence, const char* label,
                                    const ActionContext& context);
    void AddAction(const ActionWithContext& action);
    // The sequence leaves the running list at the next UpdateActions.
    void RemoveAction(const ActionWithContext& action);

    /* Per frame */
    void UpdateActions();
    void PauseExecution();
    // Ends a pause taken in an earlier frame; one taken in this frame holds until the next.
    void ClearExecutionPaused();
    bool IsPaused() const { return mPaused; }

    /* The running context */
    // Null when no sequence is being run or updated. Valid until the next push or pop.
    const ActionContext* GetRunningContext() const;
    ActionContext* GetRunningContext();
    double GetParameter(int index) const;
    void SetParameter(int index, double value);
    // Reaches the running context and every copy of it (same owner and context identifier) on the stack
    // and among the running sequences. An empty handle clears the current object.
    void SetCurrentObject(const Handle<GameObject>& object);

    /* Queries */
    Handle<VariableDatabase> GetParameterDatabase() const { return mParameterDatabase; }
    size_t GetContextDepth() const { return mContextStack.size(); }
    const std::vector<ActionWithContext>& GetRunningActions() const { return mRunning; }
    const std::vector<ActionWithContext>& GetStartedActions() const { return mStarted; }

private:
    void RunInContext(const Handle<ActionSequence>& sequence, const char* label, const ActionContext& context);

    std::vector<ActionWithContext> mRunning;
    std::vector<ActionWithContext> mStarted;
    std::vector<ActionWithContext> mRemovals;
    std::vector<ActionContext> mContextStack;
    Handle<VariableDatabase> mParameterDatabase;
    bool mPaused = false;
    uint64_t mPauseFrame = 0;
};

// The monitor of the instance owning the pool; empty when there is none.
Handle<ActionMonitor> FindActionMonitor(int pool);
} // namespace Tvr
