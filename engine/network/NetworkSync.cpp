/*
 * Turns changes in two observed databases into byte records and turns received records back into
 * database changes. Outbound, the observers call EmitChange, which appends to mOutgoing until
 * Update hands the buffer to the session manager. Inbound, HandleSystemMessage relays the bytes if
 * this peer is the host, then loops ApplyOp over them with mApplying set, which keeps EmitChange
 * silent. Snapshots take a separate path through their own buffers and are sent at once. The Write
 * and Read helpers work in pairs and must agree on field order and width. Init has to run first,
 * because it creates the databases and attaches the observers.
 */
#include "engine/network/NetworkSync.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListReference.h"
#include "engine/data/ValueReference.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int kTypeNSYN = MakeTypeID("NSYN");
// Used only by Deserialize, as is the list type below, to see whether a database has an entry of
// its own before its reader runs.
constexpr int kTypeVRDB = MakeTypeID("VRDB");
constexpr int kTypeLIST = MakeTypeID("LIST");

// Shared by all instances of the class; while it is null, Update publishes no slot.
NetworkSync::PlayerSlotWriter sPlayerSlotWriter = nullptr;

// An empty handle becomes "", so a cell or column name without text still writes a string and the
// record keeps its shape.
const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}
} // namespace

void NetworkSync::SetPlayerSlotWriter(PlayerSlotWriter writer)
{
    sPlayerSlotWriter = writer;
}

// The observers merely store the owner pointer here. They report nothing until AttachObservers
// registers them with the databases that Init creates.
NetworkSync::NetworkSync() : mVariableObserver(this), mListObserver(this), mChannelHandler(this, kChannel) {}

void NetworkSync::Init()
{
    mSessionManager.Clear();
    mApplying = false;
    // Cleared before AttachObservers runs at the end, since the databases created below are new
    // and have no observer registered yet.
    mObserversAttached = false;
    mChannelHandler.Forget();
    mWasInSession = false;
    // Equals the value Update uses outside a session, so nothing is published until a session
    // supplies a different slot.
    mLastSlot = -1;
    const int pool = GetPool();
    mVariables = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(pool));
    mVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::NetworkSession));
    mLists = Handle<ListDatabase>(ObjectTracker::CreateObject<ListDatabase>(pool));
    mLists->SetSourceKind(static_cast<uint32_t>(ListSourceKind::Session));
    AttachObservers();
}

// The order matters: the session manager goes first so that no channel traffic is tied to this
// object, then the observers, while the handles still lead to the databases that hold them, and
// only then the databases and buffers.
void NetworkSync::Shutdown()
{
    SetSessionManager(Handle<SessionManager>());
    DetachObservers();
    mVariables.Clear();
    mLists.Clear();
    mOutgoing.Clear();
    mSnapshotAnswer.Clear();
    mSnapshotRequest.Clear();
}

void NetworkSync::AttachObservers()
{
    if (mVariables.Valid())
    {
        mVariables->AddChangeObserver(&mVariableObserver);
    }
    if (mLists.Valid())
    {
        mLists->AddChangeObserver(&mListObserver);
    }
    // Set even when a database is missing; DetachObservers checks each handle again for itself.
    mObserversAttached = true;
}

// The flag makes a second call do nothing, so Shutdown and PopulateFrom can call this without
// knowing the current state.
void NetworkSync::DetachObservers()
{
    if (!mObserversAttached)
    {
        return;
    }
    if (mVariables.Valid())
    {
        mVariables->RemoveChangeObserver(&mVariableObserver);
    }
    if (mLists.Valid())
    {
        mLists->RemoveChangeObserver(&mListObserver);
    }
    mObserversAttached = false;
}

void NetworkSync::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    // Move receives both the stored handle and the new one. When it reports a change, the queued
    // records are dropped, because they describe changes meant for the previous manager's session.
    if (mChannelHandler.Move(mSessionManager, sessionManager))
    {
        mOutgoing.Reset();
    }
}

void NetworkSync::PopulateFrom(const Handle<NetworkSync>& other)
{
    if (!other.Valid())
    {
        return;
    }
    // Remembered so that observers are attached to the copies only if they were attached before
    // the call.
    const bool attached = mObserversAttached;
    // Must come before the handles are replaced: afterwards the old databases could no longer be
    // reached, and they would keep pointers to this object's observers.
    DetachObservers();
    if (other->mVariables.Valid())
    {
        mVariables = other->mVariables->Duplicate(GetPool());
        // The source kind is set again on the copy, as in Init, so it counts as session data
        // whatever the source object's database was marked as. The lists below get the same
        // treatment.
        mVariables->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::NetworkSession));
    }
    if (other->mLists.Valid())
    {
        mLists = other->mLists->Duplicate(GetPool());
        mLists->SetSourceKind(static_cast<uint32_t>(ListSourceKind::Session));
    }
    if (attached)
    {
        AttachObservers();
    }
}

void NetworkSync::Update()
{
    // -1 stands for "no slot" and stays in place whenever there is no running session.
    int32_t slot = -1;
    if (mSessionManager.Valid() && mSessionManager->IsInSession())
    {
        // Only the step from outside to inside a session triggers the snapshot request. Leaving
        // clears the flag, so joining again asks again.
        if (!mWasInSession)
        {
            OnSessionStarted();
        }
        mWasInSession = true;
        slot = mSessionManager->GetLocalSlot();
    }
    else
    {
        mWasInSession = false;
    }
    // The slot is written on change only. While the instance is not valid, mLastSlot keeps its old
    // value, so the same difference is found and tried again on the next call. For example, going
    // from -1 to 2 writes once, and later frames with 2 write nothing.
    if (slot != mLastSlot && AppRoot::IsInstanceValid(GetPool()))
    {
        Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        if (root.Valid() && sPlayerSlotWriter != nullptr)
        {
            sPlayerSlotWriter(*root, slot);
        }
        mLastSlot = slot;
    }
    // Runs after the session check, so a client's snapshot request is sent ahead of the changes
    // queued up to this frame.
    if (mOutgoing.Size() > 0)
    {
        Dispatch();
    }
}

void NetworkSync::Dispatch()
{
    if (mSessionManager.Valid())
    {
        mSessionManager->DispatchSystemBatch(kChannel, mOutgoing, Transport::Reliable);
    }
    else
    {
        // Without a manager nobody can receive the records; dropping them keeps the buffer from
        // growing.
        mOutgoing.Reset();
    }
}

// A client alone asks for a snapshot, since the host's own state is the one being copied. The
// request bypasses mOutgoing and goes to the host only, so it is not mixed into a batch meant for
// everyone.
void NetworkSync::OnSessionStarted()
{
    if (!mSessionManager.Valid() || !mSessionManager->IsInSession() ||
        mSessionManager->GetRole() != SessionManager::RoleClient)
    {
        return;
    }
    mSnapshotRequest.Reset();
    mSnapshotRequest.Write(static_cast<uint8_t>(SnapshotRequest));
    mSessionManager->SendOnChannel(SessionManager::kHostPeerID, kChannel, mSnapshotRequest.Data(),
                                   mSnapshotRequest.Size(), Transport::Reliable);
}

// Outside a session changes stay local and are not queued; a client that joins later gets the
// host's state through the snapshot instead.
bool NetworkSync::ShouldEmit() const
{
    return !mApplying && mSessionManager.Valid() && mSessionManager->IsInSession();
}

// Appends one record: the op code, then the identifier if the op concerns a single variable or
// list, then the fields ApplyOp reads for that op. Every early return happens before the first
// Write, so the buffer never holds half a record, which would make the rest of the batch
// unreadable.
void NetworkSync::EmitChange(Op op, uint64_t identifier, int index)
{
    // The range covers codes 1 to 16. SnapshotRequest (17) and Snapshot (18) are refused, as they
    // are written directly by their senders.
    if (!ShouldEmit() || op < VariableCreated || op > ColumnNameChanged)
    {
        return;
    }
    NetworkBuffer& out = mOutgoing;
    switch (op)
    {
    case VariableCreated:
    {
        const char* name = mVariables.Valid() ? mVariables->GetName(identifier) : nullptr;
        // A variable without a name is not announced. A rename differs: there an empty name is
        // sent and only a null one is skipped.
        if (name == nullptr || *name == '\0')
        {
            return;
        }
        const double value = mVariables->Get(identifier);
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.WriteString(name);
        out.Write(value);
        break;
    }
    case VariableValueChanged:
    {
        const double value = mVariables.Valid() ? mVariables->Get(identifier) : 0.0;
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.Write(value);
        break;
    }
    case VariableRenamed:
    {
        const char* name = mVariables.Valid() ? mVariables->GetName(identifier) : nullptr;
        if (name == nullptr)
        {
            return;
        }
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.WriteString(name);
        break;
    }
    case VariableRemoved:
    case ListRemoved:
    case ListCleared:
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        break;
    case AllVariablesRemoved:
    case AllListsRemoved:
        out.Write(static_cast<uint8_t>(op));
        break;
    case ListCreated:
    case ListRenamed:
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.WriteString(mLists.Valid() ? mLists->GetListName(identifier) : nullptr);
        break;
    case RowChanged:
    case RowInserted:
    {
        const ListDatabase::List* list = mLists.Valid() ? mLists->GetList(identifier) : nullptr;
        // The row is looked up at emit time, so its index must still be in range. With 3 rows,
        // index 2 is written and index 3 writes nothing.
        if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->mRows.size())
        {
            return;
        }
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.Write(static_cast<uint32_t>(index));
        WriteRow(out, list->mRows[static_cast<size_t>(index)]);
        break;
    }
    case RowRemoved:
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        // The index is sent unchecked. A negative one turns into a large unsigned number, -1
        // becoming 4294967295, which the receiver ignores because it exceeds INT_MAX.
        out.Write(static_cast<uint32_t>(index));
        break;
    case ListReplaced:
    case ListReordered:
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        // Both ops carry the full list content, not a permutation, so the receiver needs no
        // knowledge of the earlier order.
        WriteListPayload(out, identifier);
        break;
    case ColumnNameChanged:
    {
        const ListDatabase::List* list = mLists.Valid() ? mLists->GetList(identifier) : nullptr;
        if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->mColumnNames.size())
        {
            return;
        }
        out.Write(static_cast<uint8_t>(op));
        out.Write(identifier);
        out.Write(static_cast<uint16_t>(index));
        out.WriteString(TextOf(list->mColumnNames[static_cast<size_t>(index)]));
        break;
    }
    default:
        break;
    }
}

void NetworkSync::HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                                      Transport::DeliveryMethod /*delivery*/)
{
    if (bytes == nullptr || count == 0 || !mSessionManager.Valid())
    {
        return;
    }
    // The host spreads a client's changes to the other clients; snapshot traffic is between two peers.
    if (mSessionManager->GetRole() == SessionManager::RoleHost && sender != SessionManager::kHostPeerID &&
        bytes[0] != SnapshotRequest && bytes[0] != Snapshot)
    {
        // The original bytes are passed on before they are applied here, leaving out the sender,
        // which already has these changes. Only the first byte decides, so a snapshot message has
        // to start with its op code, as both senders ensure.
        mSessionManager->BroadcastOnChannel(kChannel, bytes, count, Transport::Reliable, sender);
    }
    NetworkBuffer batch;
    batch.AdoptReadOnly(bytes, count);
    // Applying a record makes the databases notify the observers; with the flag set, ShouldEmit
    // refuses those calls. Without it each received change would be sent back out.
    mApplying = true;
    while (batch.BytesRemaining() > 0)
    {
        uint8_t op = 0;
        // A record that cannot be read leaves no way to find the next one: the rest is dropped.
        if (!batch.Read(op) || !ApplyOp(op, batch, sender))
        {
            break;
        }
    }
    mApplying = false;
}

// Each case reads all its fields before it looks at the databases. A missing database or an
// unknown identifier therefore still consumes the whole record and returns true, leaving the
// buffer at the next op code. False is returned when the position can no longer be relied on or a
// snapshot is refused.
bool NetworkSync::ApplyOp(uint8_t op, NetworkBuffer& buffer, uint32_t sender)
{
    VariableDatabase* variables = mVariables.Valid() ? mVariables.Get() : nullptr;
    ListDatabase* lists = mLists.Valid() ? mLists.Get() : nullptr;
    uint64_t id = 0;
    switch (op)
    {
    case VariableCreated:
    {
        double value = 0.0;
        const char* name = nullptr;
        if (!buffer.Read(id) || (name = buffer.ReadString()) == nullptr || !buffer.Read(value))
        {
            return false;
        }
        if (variables == nullptr)
        {
            return true;
        }
        // A creation for an identifier that already exists becomes an update of value and name, so
        // receiving it twice does no harm.
        if (variables->Exists(id))
        {
            variables->UpdateValue(id, value);
            variables->UpdateName(id, name);
        }
        else
        {
            variables->CreateExplicit(id, name, value);
        }
        return true;
    }
    case VariableValueChanged:
    {
        double value = 0.0;
        if (!buffer.Read(id) || !buffer.Read(value))
        {
            return false;
        }
        // A value for an unknown variable is dropped, not used to create one, because this record
        // carries no name.
        if (variables != nullptr && variables->Exists(id))
        {
            variables->UpdateValue(id, value);
        }
        return true;
    }
    case VariableRenamed:
    {
        const char* name = nullptr;
        if (!buffer.Read(id) || (name = buffer.ReadString()) == nullptr)
        {
            return false;
        }
        if (variables != nullptr && variables->Exists(id))
        {
            variables->UpdateName(id, name);
        }
        return true;
    }
    case VariableRemoved:
        if (!buffer.Read(id))
        {
            return false;
        }
        if (variables != nullptr && variables->Exists(id))
        {
            variables->Remove(id);
        }
        return true;
    case AllVariablesRemoved:
        if (variables != nullptr)
        {
            variables->RemoveAll();
        }
        return true;
    case ListCreated:
    case ListRenamed:
    {
        const char* name = nullptr;
        if (!buffer.Read(id) || (name = buffer.ReadString()) == nullptr)
        {
            return false;
        }
        if (lists == nullptr)
        {
            return true;
        }
        // Creation is skipped if the list is already there, and the record then acts as a rename
        // that leaves the rows alone.
        if (op == ListCreated && lists->GetList(id) == nullptr)
        {
            lists->CreateListWithID(id);
        }
        lists->SetListName(id, name);
        return true;
    }
    case ListRemoved:
        if (!buffer.Read(id))
        {
            return false;
        }
        if (lists != nullptr)
        {
            lists->DeleteList(id);
        }
        return true;
    case AllListsRemoved:
        if (lists != nullptr)
        {
            lists->RemoveAll();
        }
        return true;
    case RowChanged:
    case RowInserted:
    {
        uint32_t index = 0;
        ListDatabase::Row row;
        if (!buffer.Read(id) || !buffer.Read(index) || !ReadRow(buffer, row))
        {
            return false;
        }
        // Straight into the row storage: the observers are not told, so nothing is echoed.
        std::vector<ListDatabase::Row>* rows = lists != nullptr ? lists->GetRows(id) : nullptr;
        if (rows == nullptr)
        {
            return true;
        }
        // Replacing needs an existing row, while inserting may also append. With 3 rows,
        // RowChanged accepts 0 to 2 and RowInserted 0 to 3; a higher index drops the row but not
        // the rest of the batch.
        if (op == RowChanged && index < rows->size())
        {
            (*rows)[index] = std::move(row);
        }
        else if (op == RowInserted && index <= rows->size())
        {
            rows->insert(rows->begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
        }
        return true;
    }
    case RowRemoved:
    {
        uint32_t index = 0;
        if (!buffer.Read(id) || !buffer.Read(index))
        {
            return false;
        }
        // RemoveRow takes an int, so larger values are filtered out before the cast could make
        // them negative.
        if (lists != nullptr && index <= static_cast<uint32_t>(INT_MAX))
        {
            lists->RemoveRow(id, static_cast<int>(index));
        }
        return true;
    }
    case ListCleared:
        if (!buffer.Read(id))
        {
            return false;
        }
        if (lists != nullptr)
        {
            lists->ClearList(id);
        }
        return true;
    case ListReplaced:
    case ListReordered:
        return buffer.Read(id) && ReadListPayload(buffer, id);
    case ColumnNameChanged:
    {
        uint16_t index = 0;
        const char* name = nullptr;
        if (!buffer.Read(id) || !buffer.Read(index) || (name = buffer.ReadString()) == nullptr)
        {
            return false;
        }
        if (lists != nullptr)
        {
            lists->SetColumnName(id, index, name);
        }
        return true;
    }
    case SnapshotRequest:
        // Only the host answers, and only to the peer that asked. The answer has a buffer of its
        // own, so records waiting in mOutgoing are left untouched.
        if (mSessionManager.Valid() && mSessionManager->GetRole() == SessionManager::RoleHost && sender != 0)
        {
            mSnapshotAnswer.Reset();
            mSnapshotAnswer.Write(static_cast<uint8_t>(Snapshot));
            WriteSnapshotTo(mSnapshotAnswer);
            mSessionManager->SendOnChannel(sender, kChannel, mSnapshotAnswer.Data(), mSnapshotAnswer.Size(),
                                           Transport::Reliable);
        }
        return true;
    case Snapshot:
        // Only the host's snapshot may replace a client's state: from anyone else it would wipe the
        // shared data of the receiver.
        if (!mSessionManager.Valid() || mSessionManager->GetRole() != SessionManager::RoleClient ||
            sender != SessionManager::kHostPeerID)
        {
            return false;
        }
        return ApplySnapshotFrom(buffer);
    default:
        // Unknown codes carry no body: only the byte itself is skipped.
        return true;
    }
}

// Writes a kind byte followed by either a string or a variable identifier with a number. Any kind
// other than String and Asset goes out as 0, the value form.
void NetworkSync::WriteItem(NetworkBuffer& buffer, const ListDatabase::ListItem& item) const
{
    const auto kind = static_cast<ListDatabase::ItemKind>(item.mKind);
    if (kind == ListDatabase::ItemKind::String || kind == ListDatabase::ItemKind::Asset)
    {
        buffer.Write(static_cast<uint8_t>(item.mKind));
        buffer.WriteString(TextOf(item.mText));
        return;
    }
    buffer.Write(uint8_t{0});
    const ValueReference::Info info = item.mValue.SerializeToInfo();
    buffer.Write(info.variableIdentifier);
    buffer.Write(info.value);
}

bool NetworkSync::ReadItem(NetworkBuffer& buffer, ListDatabase::ListItem& item)
{
    uint8_t kind = 0;
    if (!buffer.Read(kind))
    {
        return false;
    }
    // Both text kinds have the same body, a single string.
    if (kind == 1 || kind == 2)
    {
        const char* text = buffer.ReadString();
        if (text == nullptr)
        {
            return false;
        }
        if (item.mText.Valid())
        {
            item.mText->Set(text);
        }
        else
        {
            item.mText = StringObject::CreateFromCString(text, GetPool());
        }
        // An asset arrives as its text: the receiver may not hold the asset.
        item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::String);
        return true;
    }
    // The body length of an unknown kind cannot be known, so reading has to stop.
    if (kind != 0)
    {
        return false;
    }
    ValueReference::Info info;
    if (!buffer.Read(info.variableIdentifier) || !buffer.Read(info.value))
    {
        return false;
    }
    item.mValue.DeserializeFromInfo(info, GetPool());
    item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Value);
    return true;
}

void NetworkSync::WriteRow(NetworkBuffer& buffer, const ListDatabase::Row& row) const
{
    // The count field has 16 bits. The same capped number drives the loop, so a row of 70000 cells
    // is written as 65535 cells with a matching count, and the reader stays aligned.
    const size_t count = std::min<size_t>(row.size(), UINT16_MAX);
    buffer.Write(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        WriteItem(buffer, row[i]);
    }
}

bool NetworkSync::ReadRow(NetworkBuffer& buffer, ListDatabase::Row& row)
{
    uint16_t count = 0;
    if (!buffer.Read(count))
    {
        return false;
    }
    row.clear();
    // Cell by cell: a forged count cannot make us allocate more than the bytes hold.
    for (uint16_t i = 0; i < count; ++i)
    {
        ListDatabase::ListItem item;
        if (!ReadItem(buffer, item))
        {
            return false;
        }
        row.push_back(std::move(item));
    }
    return true;
}

// Layout: a 32-bit row count, the rows, a 16-bit name count, the column names. A list that cannot
// be found is written as zero rows and zero names, so the record stays complete.
void NetworkSync::WriteListPayload(NetworkBuffer& buffer, uint64_t list) const
{
    const ListDatabase::List* found = mLists.Valid() ? mLists->GetList(list) : nullptr;
    if (found == nullptr)
    {
        buffer.Write(uint32_t{0});
        buffer.Write(uint16_t{0});
        return;
    }
    buffer.Write(static_cast<uint32_t>(found->mRows.size()));
    for (const ListDatabase::Row& row : found->mRows)
    {
        WriteRow(buffer, row);
    }
    const size_t names = std::min<size_t>(found->mColumnNames.size(), UINT16_MAX);
    buffer.Write(static_cast<uint16_t>(names));
    for (size_t i = 0; i < names; ++i)
    {
        buffer.WriteString(TextOf(found->mColumnNames[i]));
    }
}

bool NetworkSync::ReadListPayload(NetworkBuffer& buffer, uint64_t list)
{
    uint32_t rowCount = 0;
    if (!buffer.Read(rowCount))
    {
        return false;
    }
    // Rows are read one by one: a forged count cannot make us reserve more than the bytes hold.
    std::vector<ListDatabase::Row> rows;
    for (uint32_t i = 0; i < rowCount; ++i)
    {
        ListDatabase::Row row;
        if (!ReadRow(buffer, row))
        {
            return false;
        }
        rows.push_back(std::move(row));
    }
    if (mLists.Valid())
    {
        // The rows are stored before the names are read. If the names then fail to read, the new
        // rows stay and the caller drops the rest of the batch.
        mLists->SetRows(list, rows);
    }
    uint16_t nameCount = 0;
    if (!buffer.Read(nameCount))
    {
        return false;
    }
    // With no names sent, the list's present column names are left as they are, not cleared.
    if (nameCount == 0)
    {
        return true;
    }
    // The names are copied because all of them are needed at once, whatever happens to
    // ReadString's result on the next call.
    std::vector<std::string> names;
    for (uint16_t i = 0; i < nameCount; ++i)
    {
        const char* name = buffer.ReadString();
        if (name == nullptr)
        {
            return false;
        }
        names.emplace_back(name);
    }
    // Collected only after the name vector is complete: growing it moves the strings, which can
    // invalidate pointers taken earlier.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
    {
        pointers.push_back(name.c_str());
    }
    if (mLists.Valid())
    {
        mLists->SetColumnNameList(list, pointers.data(), static_cast<int>(pointers.size()));
    }
    return true;
}

void NetworkSync::WriteSnapshotTo(NetworkBuffer& buffer) const
{
    std::vector<VariableRecord> records;
    if (mVariables.Valid())
    {
        mVariables->GetNamesAndEmptyFolders(records);
    }
    // The count comes before the entries, so it needs a pass of its own. Records with identifier 0
    // are not variables and are left out of both passes: 5 records with 2 such entries write a
    // count of 3 and then 3 variables.
    uint32_t variableCount = 0;
    for (const VariableRecord& record : records)
    {
        variableCount += record.identifier != 0 ? 1 : 0;
    }
    buffer.Write(variableCount);
    for (const VariableRecord& record : records)
    {
        if (record.identifier == 0)
        {
            continue;
        }
        buffer.Write(record.identifier);
        buffer.WriteString(mVariables->GetName(record.identifier));
        buffer.Write(mVariables->Get(record.identifier));
    }
    // Stays empty without a list database, so a count of 0 is written and the loop that uses
    // mLists is not entered.
    std::vector<uint64_t> lists;
    if (mLists.Valid())
    {
        mLists->GetLists(lists);
    }
    buffer.Write(static_cast<uint32_t>(lists.size()));
    for (uint64_t list : lists)
    {
        buffer.Write(list);
        buffer.WriteString(mLists->GetListName(list));
        WriteListPayload(buffer, list);
    }
}

// Runs inside HandleSystemMessage with mApplying set, so neither the clearing nor the rebuilding
// is sent out. Both databases are emptied first, so that entries the host no longer has do not
// survive.
bool NetworkSync::ApplySnapshotFrom(NetworkBuffer& buffer)
{
    if (mVariables.Valid())
    {
        mVariables->RemoveAll();
    }
    if (mLists.Valid())
    {
        mLists->RemoveAll();
    }
    uint32_t variableCount = 0;
    if (!buffer.Read(variableCount))
    {
        return false;
    }
    for (uint32_t i = 0; i < variableCount; ++i)
    {
        uint64_t id = 0;
        double value = 0.0;
        const char* name = nullptr;
        if (!buffer.Read(id) || (name = buffer.ReadString()) == nullptr || !buffer.Read(value))
        {
            return false;
        }
        if (mVariables.Valid())
        {
            // The host's identifier is kept, since later records from other peers refer to the
            // variable by it.
            mVariables->CreateExplicit(id, name, value);
        }
    }
    uint32_t listCount = 0;
    if (!buffer.Read(listCount))
    {
        return false;
    }
    for (uint32_t i = 0; i < listCount; ++i)
    {
        uint64_t id = 0;
        const char* name = nullptr;
        if (!buffer.Read(id) || (name = buffer.ReadString()) == nullptr)
        {
            return false;
        }
        if (mLists.Valid())
        {
            // The list has to exist before its name and payload are set, as both address it by
            // identifier.
            mLists->CreateListWithID(id);
            mLists->SetListName(id, name);
        }
        if (!ReadListPayload(buffer, id))
        {
            return false;
        }
    }
    return true;
}

void NetworkSync::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return;
    }
    // The byte is only a placeholder value; the entry serves as the parent under which both
    // databases write. A negative result means there is no such parent, and nothing is written.
    const int entry = archive->AddValue(kTypeNSYN, parent, uint8_t{0});
    if (entry < 0)
    {
        return;
    }
    if (mVariables.Valid())
    {
        mVariables->Serialize(archive, entry, forPlay);
    }
    if (mLists.Valid())
    {
        mLists->Serialize(archive, entry, forPlay);
    }
}

// Loads into the databases that already exist, so Init must have run; an empty handle is skipped.
void NetworkSync::Deserialize(Handle<Archive> archive, int parent)
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->FindChildIDByType(kTypeNSYN, parent);
    if (entry < 0)
    {
        return;
    }
    // Without their own entry the databases keep what they hold: the variable reader would empty its
    // database first.
    if (mVariables.Valid() && archive->FindChildIDByType(kTypeVRDB, entry) >= 0)
    {
        mVariables->Deserialize(archive, entry, false);
    }
    if (mLists.Valid() && archive->FindChildIDByType(kTypeLIST, entry) >= 0)
    {
        mLists->Deserialize(archive, entry, Handle<GameObject>());
    }
}
} // namespace Tvr
