#include "engine/components/ComponentArchive.h"

#include "engine/app/AppRoot.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"

#include <cstring>

namespace Tvr
{
int FindComponentChild(const Archive& archive, int entry, int tag)
{
    // A negative parent would name the archive's roots: a missing entry has no children.
    if (entry < 0 || entry >= archive.GetEntryCount())
    {
        return -1;
    }
    return archive.FindChildIDByType(tag, entry);
}

void ReadComponentReference(const Archive& archive, int entry, int tag, ValueReference& reference, int pool,
                            double missing)
{
    ValueReference::Info info;
    if (ReadComponentChild(archive, entry, tag, info))
    {
        reference.DeserializeFromInfo(info, pool);
    }
    else
    {
        reference = ValueReference(missing);
    }
}

int AddComponentEntry(const Handle<Archive>& archive, uint32_t type, int parent)
{
    const uint8_t empty = 0;
    return archive.Valid() ? archive->AddValue(static_cast<int>(type), parent, empty) : -1;
}

int AddComponentText(Archive& archive, int tag, int parent, const char* text)
{
    const char* stored = text != nullptr ? text : "";
    return archive.Add(tag, parent, stored, std::strlen(stored) + 1, true);
}

void AddSequenceUnderMarker(const Handle<Archive>& archive, int tag, int parent, const Handle<ActionSequence>& sequence,
                            bool forPlay)
{
    const uint8_t marker = 0;
    const int entry = archive->AddValue(tag, parent, marker);
    if (entry >= 0 && sequence.Valid())
    {
        sequence->Serialize(archive, entry, forPlay);
    }
}

void ReadSequenceAt(const Handle<Archive>& archive, int entry, int position, const Handle<ActionSequence>& sequence)
{
    if (!sequence.Valid())
    {
        return;
    }
    const bool present = entry >= 0 && position < archive->GetChildCount(entry);
    sequence->Deserialize(archive, present ? archive->GetChildID(entry, position) : -1);
}

bool IsPlayerInstance(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetMode() == AppRoot::Mode::Player;
}
} // namespace Tvr
