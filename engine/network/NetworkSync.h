#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/network/NetworkBuffer.h"
#include "engine/network/SessionManager.h"
#include "engine/network/SystemChannelForwarder.h"

#include <cstdint>

namespace Tvr
{
class AppRoot;
class Archive;

// Replicates the session-shared variables and lists over system channel 1 of the session manager: every
// local change becomes a record, the records of a frame leave as one batch, received batches are applied
// without being echoed, and a client that joins asks the host for a snapshot. The project document keeps
// their starting state under one 'NSYN' entry.
class NetworkSync : public Object
{
public:
    static constexpr uint8_t kChannel = 1;

    enum Op : uint8_t
    {
        VariableCreated = 1,
        VariableValueChanged = 2,
        VariableRenamed = 3,
        VariableRemoved = 4,
        AllVariablesRemoved = 5,
        ListCreated = 6,
        ListRenamed = 7,
        ListRemoved = 8,
        AllListsRemoved = 9,
        RowChanged = 10,
        RowInserted = 11,
        RowRemoved = 12,
        ListCleared = 13,
        ListReplaced = 14,
        ListReordered = 15,
        ColumnNameChanged = 16,
        SnapshotRequest = 17,
        Snapshot = 18,
    };

    // Writes the local slot into the instance's "networkPlayerSlot"; the engine set-up installs it,
    // since the project lives above this layer.
    using PlayerSlotWriter = void (*)(AppRoot& root, int32_t slot);
    static void SetPlayerSlotWriter(PlayerSlotWriter writer);

    NetworkSync();
    // Creates the two shared databases in this object's pool.
    void Init() override;
    void Shutdown() override;

    // Nothing when the handle is the one already set.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }

    // Either may be empty.
    Handle<VariableDatabase> GetVariables() const { return mVariables; }
    Handle<ListDatabase> GetLists() const { return mLists; }
    // Replaces both databases by copies of the other's; nothing is sent.
    void PopulateFrom(const Handle<NetworkSync>& other);

    // Per frame: the session start, "networkPlayerSlot", sending the batch.
    void Update();
    void Dispatch();

    /* Archive form */
    // One 'NSYN' entry under the parent (-1 for the roots) holding the shared variables and lists; the
    // flag goes on to both databases.
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const;
    // Replaces the shared variables and lists with those of the parent's 'NSYN' child; nothing when the
    // parent has none, and a database whose entry is missing keeps its content.
    void Deserialize(Handle<Archive> archive, int parent);

    bool ShouldEmit() const;
    void EmitChange(Op op, uint64_t identifier, int index);
    void HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count, Transport::DeliveryMethod delivery);

    const NetworkBuffer& GetOutgoing() const { return mOutgoing; }

private:
    class VariableObserver : public VariableDatabase::ChangeObserver
    {
    public:
        explicit VariableObserver(NetworkSync* owner) : mOwner(owner) {}
        void OnVariableCreated(uint64_t identifier) override { Emit(VariableCreated, identifier); }
        void OnVariableRemoved(uint64_t identifier) override { Emit(VariableRemoved, identifier); }
        void OnVariableValueChanged(uint64_t identifier) override { Emit(VariableValueChanged, identifier); }
        void OnVariableRenamed(uint64_t identifier) override { Emit(VariableRenamed, identifier); }
        void OnAllVariablesRemoved() override { Emit(AllVariablesRemoved, 0); }

    private:
        void Emit(Op op, uint64_t identifier)
        {
            if (mOwner != nullptr)
            {
                mOwner->EmitChange(op, identifier, 0);
            }
        }
        NetworkSync* mOwner;
    };

    class ListObserver : public ListDatabase::ChangeObserver
    {
    public:
        explicit ListObserver(NetworkSync* owner) : mOwner(owner) {}
        void OnListCreated(uint64_t list) override { Emit(ListCreated, list, 0); }
        void OnListRemoved(uint64_t list) override { Emit(ListRemoved, list, 0); }
        void OnListRenamed(uint64_t list) override { Emit(ListRenamed, list, 0); }
        void OnAllListsRemoved() override { Emit(AllListsRemoved, 0, 0); }
        void OnRowChanged(uint64_t list, int row) override { Emit(RowChanged, list, row); }
        void OnRowInserted(uint64_t list, int row) override { Emit(RowInserted, list, row); }
        void OnRowRemoved(uint64_t list, int row) override { Emit(RowRemoved, list, row); }
        void OnReordered(uint64_t list) override { Emit(ListReordered, list, 0); }
        void OnCleared(uint64_t list) override { Emit(ListCleared, list, 0); }
        void OnReplacedAll(uint64_t list) override { Emit(ListReplaced, list, 0); }
        void OnColumnNameChanged(uint64_t list, int column) override { Emit(ColumnNameChanged, list, column); }

    private:
        void Emit(Op op, uint64_t list, int index)
        {
            if (mOwner != nullptr)
            {
                mOwner->EmitChange(op, list, index);
            }
        }
        NetworkSync* mOwner;
    };

    void OnSessionStarted();
    // False when the record cannot be read: the rest of the batch is dropped.
    bool ApplyOp(uint8_t op, NetworkBuffer& buffer, uint32_t sender);
    void AttachObservers();
    void DetachObservers();

    void WriteRow(NetworkBuffer& buffer, const ListDatabase::Row& row) const;
    bool ReadRow(NetworkBuffer& buffer, ListDatabase::Row& row);
    void WriteItem(NetworkBuffer& buffer, const ListDatabase::ListItem& item) const;
    bool ReadItem(NetworkBuffer& buffer, ListDatabase::ListItem& item);
    void WriteListPayload(NetworkBuffer& buffer, uint64_t list) const;
    bool ReadListPayload(NetworkBuffer& buffer, uint64_t list);
    void WriteSnapshotTo(NetworkBuffer& buffer) const;
    bool ApplySnapshotFrom(NetworkBuffer& buffer);

    Handle<VariableDatabase> mVariables;
    Handle<ListDatabase> mLists;
    Handle<SessionManager> mSessionManager;
    VariableObserver mVariableObserver;
    ListObserver mListObserver;
    SystemChannelForwarder<NetworkSync> mChannelHandler;
    NetworkBuffer mOutgoing;
    NetworkBuffer mSnapshotAnswer;
    NetworkBuffer mSnapshotRequest;
    bool mApplying = false;
    bool mObserversAttached = false;
    bool mWasInSession = false;
    int32_t mLastSlot = -1;
};
} // namespace Tvr
