/*
 * Runs action sequences on behalf of objects and keeps unfinished ones going from pass to pass.
 * Each run pushes a context on a stack and the code inside reads the top one, so a nested run sees
 * its own owner and parameters. An unfinished sequence waits in mStarted with its context, moves
 * to mRunning at the next UpdateActions, and is updated there until it completes, is removed or
 * has no other holder. Init must come before any use of the parameter database, which it creates
 * and ties to the running context.
 */
#include "engine/sequence/ActionMonitor.h"

#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectClock.h"

#include <atomic>

namespace Tvr
{
namespace
{
struct ProxyVariable
{
    uint64_t identifier;
    const char* name;
};

// The parameter identifiers must stay in step with kFirstParameterVariable and kParameterCount:
// the getter and setter find the slot by subtraction, and an identifier they don't recognise reads
// as 0.0 and drops writes.
constexpr ProxyVariable kProxyVariables[] = {
    {11, "Parameters/Parameter 1"},
    {12, "Parameters/Parameter 2"},
    {13, "Parameters/Parameter 3"},
    {14, "Parameters/Parameter 4"},
    {15, "Parameters/Parameter 5"},
    {16, "Parameters/Parameter 6"},
    {17, "Parameters/Parameter 7"},
    {18, "Parameters/Parameter 8"},
    {19, "Parameters/Parameter 9"},
    {20, "Parameters/Parameter 10"},
    {ActionMonitor::kReturnValueVariable, "Return Value"},
};

// The entry's own reference and the counted one taken for the pass: anything below means that every
// outside holder (its component, its action, its object) has let go.
constexpr uint32_t kMonitorOnlyReferences = 3;
} // namespace

// A new context gets an identifier of its own, while a copy keeps the one it was copied from.
// SetCurrentObject relies on this to tell which contexts belong together.
ActionMonitor::ActionContext::ActionContext() : contextIdentifier(CreatePersistentIdentifier()) {}

Handle<ActionMonitor> FindActionMonitor(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
}

void ActionMonitor::Init()
{
    mParameterDatabase = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(GetPool()));
    mParameterDatabase->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::ActionParameters));
    SetupProxyVariables();
    mPaused = false;
}

// Existing variables are kept and only get their getter and setter again, so a repeated call
// creates no duplicates.
void ActionMonitor::SetupProxyVariables()
{
    for (const ProxyVariable& variable : kProxyVariables)
    {
        if (!mParameterDatabase->Exists(variable.identifier))
        {
            mParameterDatabase->CreateExplicit(variable.identifier, variable.name, 0.0);
        }
        mParameterDatabase->SetCustomGetterSetter(variable.identifier, &GetActionProxyVariable,
                                                  &SetActionProxyVariable);
    }
}

// The common path of the three run methods. The sequence runs at once, inside this call, and push
// and pop must stay paired around it or later queries would read the wrong context.
void ActionMonitor::RunInContext(const Handle<ActionSequence>& sequence, const char* label,
                                 const ActionContext& context)
{
    if (!sequence.Valid())
    {
        return;
    }
    mContextStack.push_back(context);
    sequence->Run(label);
    // Only a sequence that still has a current index is queued for updates; one that finished
    // within Run needs no entry.
    if (sequence->GetCurrentIndex() >= 0)
    {
        // The context as the first actions left it: a new current object or parameters travel on.
        mStarted.emplace_back(sequence, mContextStack.back());
    }
    mContextStack.pop_back();
}

void ActionMonitor::RunAction(const Handle<ActionSequence>& sequence, const char* label,
                              const Handle<GameObject>& object, DebugTag tag)
{
    // Starts with a fresh context identifier, so a current object set in this run does not spread
    // to the caller's context. Without an object the owner and clock keep the context's defaults.
    ActionContext context;
    context.debugTag = tag;
    if (object.Valid())
    {
        context.ownerObject = object->GetPersistentIdentifier();
        context.clock = ResolveObjectClock(*object);
    }
    RunInContext(sequence, label, context);
}

void ActionMonitor::RunActionWithCurrentContext(const Handle<ActionSequence>& sequence, const char* label)
{
    const ActionContext* running = GetRunningContext();
    // The copy keeps the owner and context identifier of the caller. Parameters written by the new
    // run stay in its copy, but a current object set there also reaches the caller through
    // SetCurrentObject.
    RunInContext(sequence, label, running != nullptr ? ActionContext(*running) : ActionContext());
}

void ActionMonitor::RunActionWithCustomContext(const Handle<ActionSequence>& sequence, const char* label,
                                               const ActionContext& context)
{
    // A copy first: the given context may live on the stack that the run pushes to.
    const ActionContext copy = context;
    RunInContext(sequence, label, copy);
}

// Queues the entry without calling Run on it; its first update comes with the next UpdateActions.
void ActionMonitor::AddAction(const ActionWithContext& action)
{
    mStarted.push_back(action);
}

// Takes effect at the next UpdateActions, so it may be called from inside a running step without
// disturbing the list being walked.
void ActionMonitor::RemoveAction(const ActionWithContext& action)
{
    mRemovals.push_back(action);
}

void ActionMonitor::UpdateActions()
{
    // Started entries join before the removals are applied, so a sequence started and removed
    // between two passes is dropped without an update.
    mRunning.insert(mRunning.end(), mStarted.begin(), mStarted.end());
    for (const ActionWithContext& removal : mRemovals)
    {
        for (auto it = mRunning.begin(); it != mRunning.end(); ++it)
        {
            if (it->sequence.Equal(removal.sequence))
            {
                // One removal takes out one entry, the first with that sequence whatever its
                // context; a sequence listed twice and removed once stays once.
                mRunning.erase(it);
                break;
            }
        }
    }
    mStarted.clear();
    mRemovals.clear();

    // Entries stay where they are and take back their context; the list is compacted only in a pass that
    // dropped some. Every handle copy asks the tracker under its lock, so the steady state copies none.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    const float gameTime = time.Valid() ? time->SecondsSinceStart() : 0.0f;
    std::vector<size_t> dropped;
    // The size holds for the whole pass: runs started by a step go to mStarted and removals to
    // mRemovals, so mRunning neither grows nor shrinks until the compaction.
    const size_t count = mRunning.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The entry's own reference keeps the sequence alive through the step. With only that reference
        // left (the counted one of the pass included, three in all), every outside holder has let go.
        ActionSequence* sequence = mRunning[i].sequence.Get();
        std::atomic_thread_fence(std::memory_order_acquire);
        // With a count of 1, 1 + 1 is below 3 and the entry is dropped; with a count of 2 somebody
        // else still holds the sequence and it is updated.
        if (sequence == nullptr || sequence->GetReferenceCount() + 1 < kMonitorOnlyReferences)
        {
            dropped.push_back(i);
            continue;
        }
        mContextStack.push_back(mRunning[i].context);
        sequence->Update(gameTime);
        if (sequence->Complete())
        {
            // Reset while the sequence's context is still on the stack, then dropped, so that it
            // holds no finished state when it is run again.
            sequence->Reset();
            dropped.push_back(i);
        }
        else
        {
            // So that changes made during this frame travel to the next one.
            mRunning[i].context = mContextStack.back();
        }
        mContextStack.pop_back();
    }
    if (!dropped.empty())
    {
        // The dropped indices were collected in rising order, so one cursor is enough: with four
        // entries and 1 and 3 dropped, entries 0 and 2 are kept in their order.
        std::vector<ActionWithContext> keep;
        keep.reserve(count - dropped.size());
        size_t next = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (next < dropped.size() && dropped[next] == i)
            {
                ++next;
                continue;
            }
            keep.push_back(mRunning[i]);
        }
        mRunning.swap(keep);
    }
}

void ActionMonitor::PauseExecution()
{
    // A repeated call while paused keeps the first pause frame.
    if (!mPaused)
    {
        mPaused = true;
        mPauseFrame = GetCurrentFrameNumber(GetPool());
    }
}

void ActionMonitor::ClearExecutionPaused()
{
    // Has no effect in the frame that paused: after a pause in frame 120, a call in frame 120
    // changes nothing and one in 121 ends it.
    if (mPauseFrame < GetCurrentFrameNumber(GetPool()))
    {
        mPaused = false;
    }
}

// Null when nothing is being run or updated. The pointer refers to an element of the stack, so
// fetch it again after anything that may push or pop a context.
const ActionMonitor::ActionContext* ActionMonitor::GetRunningContext() const
{
    return mContextStack.empty() ? nullptr : &mContextStack.back();
}

ActionMonitor::ActionContext* ActionMonitor::GetRunningContext()
{
    return mContextStack.empty() ? nullptr : &mContextStack.back();
}

// The index counts from 0, unlike the variable names: "Parameter 1" is index 0. An index out of
// range or a missing context reads as 0.0, and SetParameter ignores the same cases.
double ActionMonitor::GetParameter(int index) const
{
    const ActionContext* context = GetRunningContext();
    if (context == nullptr || index < 0 || index >= kParameterCount)
    {
        return 0.0;
    }
    return context->parameters[static_cast<size_t>(index)];
}

void ActionMonitor::SetParameter(int index, double value)
{
    ActionContext* context = GetRunningContext();
    if (context != nullptr && index >= 0 && index < kParameterCount)
    {
        context->parameters[static_cast<size_t>(index)] = value;
    }
}

// Contexts are held as copies, so the new object is written to each related one: the unbroken
// group at the top of the stack with the same owner and context identifier, and the matching
// entries of mRunning. An empty handle sets 0, which clears the current object.
void ActionMonitor::SetCurrentObject(const Handle<GameObject>& object)
{
    if (mContextStack.empty())
    {
        return;
    }
    const uint64_t owner = mContextStack.back().ownerObject;
    const uint64_t identifier = mContextStack.back().contextIdentifier;
    const uint64_t value = object.Valid() ? object->GetPersistentIdentifier() : 0;
    for (auto it = mContextStack.rbegin(); it != mContextStack.rend(); ++it)
    {
        if (it->ownerObject != owner || it->contextIdentifier != identifier)
        {
            // Stops at the first foreign context, so a matching one further down, below another
            // owner's run, keeps its current object.
            break;
        }
        it->currentObject = value;
    }
    // Other sequences of the same context read the change at their next step. The entry being
    // updated gets it as well when its stack context is copied back.
    for (ActionWithContext& running : mRunning)
    {
        if (running.context.ownerObject == owner && running.context.contextIdentifier == identifier)
        {
            running.context.currentObject = value;
        }
    }
}
} // namespace Tvr
