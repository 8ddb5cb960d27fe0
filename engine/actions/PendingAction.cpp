/*
 * Carries an action's archive entry from Deserialize to Serialize as a private deep copy and never
 * interprets it, apart from the wait flag that Blocking may look up. Both directions go through
 * CopyArchiveEntry, which recurses and keeps the children in order.
 */
#include "engine/actions/PendingAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ActionValues.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
} // namespace

int CopyArchiveEntry(const Archive& from, int entry, Archive& to, int parent)
{
    const uint64_t length = from.GetLength(entry);
    // The entry is added before its children because they need its new index as their parent. An
    // entry without data is passed as null with length 0.
    const int copy =
        to.Add(from.GetType(entry), parent, length > 0 ? from.Get(entry) : nullptr, static_cast<size_t>(length), true);
    if (copy < 0)
    {
        return -1;
    }
    const int children = from.GetChildCount(entry);
    for (int i = 0; i < children; ++i)
    {
        CopyArchiveEntry(from, from.GetChildID(entry, i), to, copy);
    }
    return copy;
}

bool PendingAction::Blocking()
{
    const ActionKindRow* row = FindActionKindRow(mType);
    if (row == nullptr)
    {
        return false;
    }
    switch (row->blocking)
    {
    case BlockingAnswer::Always:
        return true;
    case BlockingAnswer::Never:
        return false;
    // Neither answer is fixed by the row, so both are decided by the stored flag below.
    case BlockingAnswer::WaitField:
    case BlockingAnswer::OwnRule:
        break;
    }
    bool wait = false;
    if (mStored.Valid())
    {
        mStored->ReadFlag(mStored->FindChildIDByType(kTypeWAIT, 0), wait);
    }
    return wait;
}

const ActionDescription* PendingAction::Describe()
{
    return GetTableDescription(mType);
}

void PendingAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    if (!archive.Valid())
    {
        return;
    }
    // An action that was never read has no copy, so it falls through to a fresh entry of its type.
    if (mStored.Valid() && mStored->GetEntryCount() > 0)
    {
        CopyArchiveEntry(*mStored.Get(), 0, *archive.Get(), parent);
        return;
    }
    AddActionEntry(archive, static_cast<int32_t>(mType), parent);
}

void PendingAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    // A new archive for each read keeps the copied entry at index 0, where Blocking and Serialize
    // expect it. A rejected entry returns above and leaves the earlier copy in place.
    mStored = Handle<Archive>(ObjectTracker::CreateObject<Archive>(GetPool()));
    CopyArchiveEntry(*archive.Get(), entry, *mStored.Get(), -1);
}
} // namespace Tvr
