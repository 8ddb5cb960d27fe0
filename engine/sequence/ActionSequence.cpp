/*
 * Steps through an ordered list of actions, using mCurrentIndex as the position and mActive as the
 * set of started actions that have not completed. Run moves the index from -1 to 0, and RunNext
 * starts records from there. Update steps the active ones and calls RunNext again once no blocking
 * action holds the list up. mActive stores positions in mRecords, not handles. Deserialize and
 * InitFromInfo replace the records and return the sequence to idle, while GetInfo builds arrays
 * that the sequence owns. Init has to come before Run, which writes to the name created there.
 */
#include "engine/sequence/ActionSequence.h"

// Sections: creation, editing, running, archive form, editor info.

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionMonitor.h"

#include <algorithm>
#include <cstdlib>

namespace Tvr
{
namespace
{
// Marks the entry that holds the action count; its children are the actions, followed by their
// kTypeACID enabled flags.
constexpr int32_t kTypeATSQ = MakeTypeID("ATSQ");
constexpr int32_t kTypeACID = MakeTypeID("ACID");

// Gives 0 when the instance or its time manager is absent, so callers need no test of their own.
float GameTime(const Handle<AppRoot>& root)
{
    return root.Valid() && root->GetTimeManager().Valid() ? root->GetTimeManager()->SecondsSinceStart() : 0.0f;
}

// An object the type map made, as an action; null (and the object released) for another kind.
Handle<Action> AsAction(Object* object)
{
    // Holds a count during the cast. After a failed cast the end of this handle releases the
    // object; after a good one the returned handle has already taken its own count.
    Handle<Object> held(object);
    Action* action = dynamic_cast<Action*>(object);
    return Handle<Action>(action);
}
} // namespace

/* Creation */

void ActionSequence::Init()
{
    mCurrentIndex = -1;
    mInfo = ActionList();
    // Run and RunNext use this string without testing the handle, so it must exist before the
    // first Run.
    mName = StringObject::CreateFromCString("", GetPool());
}

void ActionSequence::Shutdown()
{
    // The info arrays come from calloc and no handle owns them, so they have to be released by
    // hand.
    FreeInfo();
}

Handle<ActionSequence> ActionSequence::FindOrCreate(uint64_t uniqueIdentifier, int pool)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    {
        ScopedObjectMutex lock(tracker->GetMutex());
        // The low 32 bits are the slot and the high 32 bits the owner: 0x0000000300000007 gives
        // slot 7 and owner 3. A low half of 0x80000000 or more becomes negative and is turned away
        // by the test below.
        const int slot = static_cast<int>(static_cast<int32_t>(uniqueIdentifier & 0xFFFFFFFFu));
        const int owner = static_cast<int>(static_cast<int32_t>(uniqueIdentifier >> 32));
        if (slot >= 0 && tracker->IsValidLocked(slot, owner))
        {
            // The handle is taken under the lock, so the object cannot go between the test and the count.
            ActionSequence* sequence = dynamic_cast<ActionSequence*>(tracker->GetObjectLocked(slot, owner));
            // A live object of another kind fails the cast and falls through to Create, which runs
            // after the lock's scope has closed.
            if (sequence != nullptr)
            {
                return Handle<ActionSequence>(sequence);
            }
        }
    }
    return Create(pool);
}

Handle<ActionSequence> ActionSequence::Create(int pool)
{
    return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
}

/* Editing */

void ActionSequence::AppendRecord(const Handle<Action>& action)
{
    ActionRecord record;
    record.action = action;
    mRecords.push_back(record);
}

Handle<Action> ActionSequence::AddAction(int32_t type)
{
    Handle<Action> action = AsAction(TypeMap::CreateByType(type, GetPool()));
    // Nothing is appended for an empty handle, so mRecords.back() is the new action only when the
    // returned handle is valid. InitFromInfo relies on this.
    if (action.Valid())
    {
        AppendRecord(action);
    }
    return action;
}

void ActionSequence::InsertAction(const Handle<Action>& action, int index)
{
    // An index equal to the count appends: with 3 actions, 3 is accepted and 4 is ignored.
    if (!action.Valid() || index < 0 || index > GetActionCount())
    {
        return;
    }
    ActionRecord record;
    record.action = action;
    mRecords.insert(mRecords.begin() + index, record);
}

void ActionSequence::RemoveAction(int index)
{
    if (index < 0 || index >= GetActionCount())
    {
        return;
    }
    auto found = std::find(mActive.begin(), mActive.end(), index);
    if (found != mActive.end())
    {
        mActive.erase(found);
    }
    mRecords.erase(mRecords.begin() + index);
}

Handle<Action> ActionSequence::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
    {
        return Handle<Action>();
    }
    return mRecords[static_cast<size_t>(index)].action;
}

void ActionSequence::SetEnabled(int index, bool enabled)
{
    if (index >= 0 && index < GetActionCount())
    {
        mRecords[static_cast<size_t>(index)].enabled = enabled ? 1 : 0;
    }
}

int ActionSequence::MoveAction(int from, int to)
{
    const int count = GetActionCount();
    if (from < 0 || from >= count || to < 0 || to > count)
    {
        return -1;
    }
    // The copy's handle keeps the action alive between the erase and the insert.
    const ActionRecord kept = mRecords[static_cast<size_t>(from)];
    int final = to;
    // Neighbours are swapped in place, with the same result as an erase and insert. A target equal
    // to the count names no record to swap with, so it takes the other branch.
    if (std::abs(from - to) == 1 && to < count)
    {
        std::swap(mRecords[static_cast<size_t>(from)], mRecords[static_cast<size_t>(to)]);
    }
    else
    {
        // Erasing shortens the list by one, so a target equal to the count has to drop by one.
        // With A B C D, moving 0 to 4 gives B C D A and returns 3; moving 0 to 2 gives B C A D and
        // returns 2.
        const int shift = to == count ? 1 : 0;
        mRecords.erase(mRecords.begin() + from);
        final = to - shift;
        mRecords.insert(mRecords.begin() + final, kept);
    }
    // mCurrentIndex and mActive hold positions that the move may have given to other actions, so
    // the run state is dropped.
    Reset();
    return final;
}

/* Running */

void ActionSequence::Reset()
{
    mCurrentIndex = -1;
    mActive.clear();
}

bool ActionSequence::Complete() const
{
    // The index may lie beyond the count, because Update goes on raising it while trailing actions
    // finish. Reaching the end is therefore not enough: mActive must be empty too.
    return (mCurrentIndex == -1 || mCurrentIndex >= GetActionCount()) && mActive.empty();
}

void ActionSequence::Run(const char* label)
{
    // Only an idle sequence starts. A call during a run changes nothing, not even the label.
    if (mCurrentIndex != -1)
    {
        return;
    }
    mName->Set(label != nullptr ? label : "");
    mCurrentIndex = 0;
    RunNext();
}

void ActionSequence::RunNext()
{
    // Past the end nothing starts, so nothing needs the instance: a trailing sequence only waits for its
    // active list to empty.
    if (mCurrentIndex >= GetActionCount())
    {
        if (mCurrentIndex == GetActionCount() && mActive.empty())
        {
            mCurrentIndex = -1;
        }
        return;
    }
    const int pool = GetPool();
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
    Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
    const ActionMonitor::ActionContext* context = monitor.Valid() ? monitor->GetRunningContext() : nullptr;
    // Copied out before any action runs, because the context pointer lasts only until the next
    // push or pop and an action may start another sequence.
    const DebugTag tag = context != nullptr ? context->debugTag : DebugTag::None;

    Handle<StringObject> message;
    const char* ownerName = "none";
    if (debug.Valid())
    {
        Handle<SceneManager> scenes = root->GetSceneManager();
        Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
        const uint64_t owner = context != nullptr ? context->ownerObject : 0;
        Handle<GameObject> object =
            scene.Valid() && owner != 0 ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
        if (object.Valid() && object->GetName().Valid())
        {
            ownerName = object->GetName()->CString();
        }
        // One string is reused for the lines logged by this call.
        message = StringObject::CreateFromCString("", pool);
    }

    if (monitor.Valid() && monitor->IsPaused())
    {
        return;
    }
    while (mCurrentIndex < GetActionCount())
    {
        // Held for the step: an action may edit its own sequence while it runs.
        const ActionRecord record = mRecords[static_cast<size_t>(mCurrentIndex)];
        // A disabled record is passed over without a log line, and the index simply moves on.
        if (record.enabled == 1 && record.action.Valid())
        {
            if (debug.Valid())
            {
                Handle<StringObject> summary = record.action->GetSummary();
                const char* text = summary.Valid() ? summary->CString() : "";
                // With no owner found and the label "Open", the line starts "[none] (Open): ";
                // with an empty label it starts "[none]: ".
                if (mName->Length() > 0)
                {
                    message->Format("[%s] (%s): %s", ownerName, mName->CString(), text);
                }
                else
                {
                    message->Format("[%s]: %s", ownerName, text);
                }
                debug->LogEvent(message->CString(), tag);
            }
            record.action->Run();
            // The action may have shortened the list while it ran, so the index is tested again.
            // The time goes into the stored record, since the local one is a copy.
            if (mCurrentIndex < GetActionCount())
            {
                mRecords[static_cast<size_t>(mCurrentIndex)].lastRunTime = GameTime(root);
            }
            if (!record.action->Complete())
            {
                mActive.push_back(mCurrentIndex);
                if (record.action->Blocking())
                {
                    // Leaves the index on the blocking action; Update moves past it once it has
                    // completed.
                    break;
                }
            }
        }
        ++mCurrentIndex;
        // Tested after the increment, so an action that pauses execution is not started a second
        // time on resuming.
        if (monitor.Valid() && monitor->IsPaused())
        {
            break;
        }
    }
    // When the started actions all completed at once, the sequence is idle again before Run
    // returns.
    if (mCurrentIndex == GetActionCount() && mActive.empty())
    {
        mCurrentIndex = -1;
    }
}

void ActionSequence::Update()
{
    Update(GameTime(AppRoot::GetInstance(GetPool())));
}

void ActionSequence::Update(float gameTime)
{
    if (mCurrentIndex < 0)
    {
        return;
    }
    // The index can stand on a record not yet started, for instance after a pause stopped RunNext.
    // It is started without an increment, which would skip it.
    if (mActive.empty())
    {
        RunNext();
        return;
    }
    // Completed entries are dropped in place, so the others keep their order.
    const size_t count = mActive.size();
    // Number of entries kept so far, and the slot for the next one. If 2 completes in {0, 2, 3}, 3
    // moves into the second slot and the erase below leaves {0, 3}.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const int index = mActive[i];
        bool done = true;
        // An index whose record went while it ran (the editor removed it) has nothing left to wait for.
        if (index >= 0 && index < GetActionCount())
        {
            // Not held by a new handle: records change only between frames (the editor's edits), never while
            // the sequence steps, and every handle copy costs a tracker look-up on this per-frame path.
            ActionRecord& record = mRecords[static_cast<size_t>(index)];
            record.action->Update();
            record.lastRunTime = gameTime;
            done = record.action->Complete();
        }
        if (!done)
        {
            mActive[kept++] = index;
        }
    }
    // The range ends at the old count, so entries added during the loop would survive.
    mActive.erase(mActive.begin() + static_cast<std::ptrdiff_t>(kept),
                  mActive.begin() + static_cast<std::ptrdiff_t>(count));
    if (!mActive.empty())
    {
        // Testing the last entry is enough, because RunNext stops right after adding a blocking
        // action.
        const int last = mActive.back();
        if (last >= 0 && last < GetActionCount() && mRecords[static_cast<size_t>(last)].action->Blocking())
        {
            return;
        }
    }
    ++mCurrentIndex;
    RunNext();
}

/* Archive form */

void ActionSequence::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    if (!archive.Valid())
    {
        return;
    }
    const int32_t count = GetActionCount();
    // The stored count tells Deserialize where the actions end and the flags begin.
    const int entry = archive->AddValue(kTypeATSQ, parent, count);
    if (entry < 0)
    {
        return;
    }
    for (const ActionRecord& record : mRecords)
    {
        record.action->Serialize(archive, entry, playerForm);
    }
    // Flags follow in a second pass, in the same order: 3 actions take children 0 to 2 and their
    // flags 3 to 5.
    for (const ActionRecord& record : mRecords)
    {
        archive->AddValue(kTypeACID, entry, record.enabled);
    }
}

void ActionSequence::Deserialize(const Handle<Archive>& archive, int entry)
{
    // Cleared before the archive is checked, so a failed read leaves an empty, idle sequence.
    mRecords.clear();
    mActive.clear();
    mCurrentIndex = -1;
    int32_t count = 0;
    if (!archive.Valid() || entry < 0 || !archive->ReadValue(entry, count) || count < 0)
    {
        return;
    }
    const int children = archive->GetChildCount(entry);
    // Which record each stored position became; -1 for a skipped child, so that the enabled flags that
    // follow still land on the action stored at their position.
    std::vector<int> recordOfPosition;
    // Bounded by both numbers, so a count larger than the children present reads only what is
    // there.
    for (int position = 0; position < children && position < count; ++position)
    {
        const int child = archive->GetChildID(entry, position);
        Handle<Action> action = AsAction(TypeMap::CreateByType(archive->GetType(child), GetPool()));
        if (!action.Valid())
        {
            recordOfPosition.push_back(-1);
            continue;
        }
        action->Deserialize(archive, child);
        // Taken before the append, when the count equals the index the new record will get.
        recordOfPosition.push_back(GetActionCount());
        AppendRecord(action);
    }
    for (int position = count; position < children; ++position)
    {
        const int child = archive->GetChildID(entry, position);
        // A flag that is absent, unreadable or of another type leaves its action enabled.
        uint8_t enabled = 1;
        if (archive->GetType(child) != kTypeACID || !archive->ReadValue(child, enabled))
        {
            continue;
        }
        const size_t stored = static_cast<size_t>(position - count);
        // With a count of 3 and the first action skipped, the map is {-1, 0, 1}; the flag at child
        // 4 has stored position 1 and goes to record 0.
        if (stored < recordOfPosition.size() && recordOfPosition[stored] >= 0)
        {
            mRecords[static_cast<size_t>(recordOfPosition[stored])].enabled = enabled;
        }
    }
}

/* Editor info */

void ActionSequence::FreeInfo()
{
    // Freeing null does nothing and the pointers are cleared below, so repeated calls do no harm.
    // The count is left for the caller to set.
    std::free(mInfo.descriptions);
    std::free(mInfo.fields);
    std::free(mInfo.states);
    mInfo.descriptions = nullptr;
    mInfo.fields = nullptr;
    mInfo.states = nullptr;
}

ActionList* ActionSequence::GetInfo()
{
    const int count = GetActionCount();
    // The arrays are reused while the number of actions stays the same. A change frees them, which
    // ends the life of array pointers taken from an earlier result.
    if (mInfo.count != count)
    {
        FreeInfo();
        mInfo.count = 0;
    }
    if (count == 0)
    {
        return &mInfo;
    }
    if (mInfo.descriptions == nullptr)
    {
        mInfo.descriptions =
            static_cast<const ActionDescription**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
        mInfo.fields = static_cast<FieldInstance**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
        mInfo.states =
            static_cast<ActionList::State*>(std::calloc(static_cast<size_t>(count), sizeof(ActionList::State)));
    }
    mInfo.count = count;
    for (int i = 0; i < count; ++i)
    {
        const ActionRecord& record = mRecords[static_cast<size_t>(i)];
        mInfo.descriptions[i] = record.action->Describe();
        mInfo.fields[i] = record.action->GetInfo(false);
        mInfo.states[i].enabled = record.enabled;
        mInfo.states[i].lastRunTime = record.lastRunTime;
        mInfo.states[i].running = std::find(mActive.begin(), mActive.end(), i) != mActive.end() ? 1 : 0;
    }
    return &mInfo;
}

void ActionSequence::UpdateInfo(const ActionList* list)
{
    if (list == nullptr || list->count < 1)
    {
        return;
    }
    // Entries are matched by position, and surplus ones on either side are left alone.
    const int count = std::min(list->count, GetActionCount());
    for (int i = 0; i < count; ++i)
    {
        ActionRecord& record = mRecords[static_cast<size_t>(i)];
        record.action->UpdateInfo(list->fields[i]);
        const ActionDescription* description = list->descriptions[i];
        if (list->fields[i] != nullptr && description != nullptr && description->description != nullptr)
        {
            // Comes after the action has been handed the fields, so it can still see which were
            // marked as modified.
            ClearModified(list->fields[i], description->description->fieldCount);
        }
        record.enabled = list->states[i].enabled;
    }
}

void ActionSequence::InitFromInfo(const ActionList* list)
{
    if (list == nullptr)
    {
        return;
    }
    mRecords.clear();
    mActive.clear();
    for (int i = 0; i < list->count; ++i)
    {
        const ActionDescription* description = list->descriptions[i];
        if (description == nullptr || description->description == nullptr)
        {
            continue;
        }
        Handle<Action> action = AddAction(description->description->typeIdentifier);
        if (action.Valid())
        {
            action->UpdateInfo(list->fields[i]);
            // AddAction has just appended this record, so the last one belongs to the current
            // entry.
            mRecords.back().enabled = list->states[i].enabled;
        }
    }
    mCurrentIndex = -1;
    // Freed only after the loop, because the list passed in may be the one GetInfo returned.
    FreeInfo();
    // No action count equals -1, so the next GetInfo starts afresh; until then the list reads as
    // empty.
    mInfo.count = -1;
}
} // namespace Tvr
