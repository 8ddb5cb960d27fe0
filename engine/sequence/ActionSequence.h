#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTracker.h"

#include <cstdint>
#include <vector>

struct FieldInstance;

namespace Tvr
{
class Action;
class Archive;
class StringObject;
struct ActionDescription;

// The editor's view of a sequence, rebuilt by GetInfo. The sequence owns the arrays. A count below 1 is
// an empty list.
struct ActionList
{
    struct State
    {
        uint8_t enabled = 1;
        float lastRunTime = 0.0f;
        uint8_t running = 0;
    };

    int32_t count = 0;
    const ActionDescription** descriptions = nullptr;
    FieldInstance** fields = nullptr;
    State* states = nullptr;
};

// An ordered list of actions run as one visual script. Run starts every action up to and including the
// first blocking one that does not complete at once; Update (from the action monitor, once per frame)
// advances the started ones and starts the next when the one waited for completes.
class ActionSequence : public Object
{
public:
    struct ActionRecord
    {
        Handle<Action> action;
        uint8_t enabled = 1;
        // Game time of the last start or update; only the editor's list shows it.
        float lastRunTime = 0.0f;
    };

    void Init() override;
    void Shutdown() override;

    // The live sequence with that unique identifier; a new empty sequence in the pool when the identifier
    // names no live object or an object of another kind (a stale or damaged binding).
    static Handle<ActionSequence> FindOrCreate(uint64_t uniqueIdentifier, int pool);
    // A new empty sequence in the pool.
    static Handle<ActionSequence> Create(int pool);

    /* Editing */
    // Empty for an unregistered type, or one whose kind is not an action.
    Handle<Action> AddAction(int32_t type);
    template <class T> Handle<T> AddAction();
    // Indexes outside 0 ... count are ignored (nothing is inserted).
    void InsertAction(const Handle<Action>& action, int index);
    // An index outside the list is ignored.
    void RemoveAction(int index);
    // Empty for an index outside the list.
    Handle<Action> GetAction(int index) const;
    // The final index; -1 and nothing moved when either index is outside the list (to may equal the count).
    int MoveAction(int from, int to);
    int GetActionCount() const { return static_cast<int>(mRecords.size()); }
    const std::vector<ActionRecord>& GetRecords() const { return mRecords; }
    void SetEnabled(int index, bool enabled);

    /* Running */
    void Run(const char* label);
    void RunNext();
    void Update();
    // The same step with the frame's game time already looked up (the monitor's pass).
    void Update(float gameTime);
    bool Complete() const;
    // Back to idle; the actions are not told.
    void Reset();
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<int32_t>& GetActiveList() const { return mActive; }
    const Handle<StringObject>& GetName() const { return mName; }

    /* Archive form */
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const;
    void Deserialize(const Handle<Archive>& archive, int entry);

    /* Editor */
    ActionList* GetInfo();
    void UpdateInfo(const ActionList* list);
    void InitFromInfo(const ActionList* list);

private:
    void AppendRecord(const Handle<Action>& action);
    void FreeInfo();

    std::vector<ActionRecord> mRecords;
    std::vector<int32_t> mActive;
    int32_t mCurrentIndex = -1;
    Handle<StringObject> mName;
    ActionList mInfo;
};

template <class T> Handle<T> ActionSequence::AddAction()
{
    Handle<T> action(ObjectTracker::CreateObject<T>(GetPool()));
    AppendRecord(Handle<Action>(action.Get()));
    return action;
}
} // namespace Tvr
