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

bool ReadComponentFlag(const Archive& archive, int entry, int tag, bool& value)
{
    uint8_t byte = 0;
    if (!ReadComponentChild(archive, entry, tag, byte))
    {
        return false;
    }
    value = (byte & 1) != 0;
    return true;
}

bool ReadComponentBit(const Archive& archive, int entry, int tag)
{
    bool value = false;
    ReadComponentFlag(archive, entry, tag, value);
    return value;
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

bool ReadComponentText(const Archive& archive, int entry, int tag, std::string& text)
{
    const int child = FindComponentChild(archive, entry, tag);
    return child >= 0 && archive.GetLength(child) > 0 && archive.ReadString(child, text);
}

int AddComponentEntry(const Handle<Archive>& archive, uint32_t type, int parent)
{
    const uint8_t empty = 0;
    return archive.Valid() ? archive->AddValue(static_cast<int>(type), parent, empty) : -1;
}

int AddComponentReference(Archive& archive, int tag, int parent, const ValueReference& reference)
{
    return archive.AddValue(tag, parent, reference.SerializeToInfo());
}

int AddReferenceValue(Archive& archive, int tag, int parent, const Handle<GameObjectReference>& reference)
{
    return archive.AddValue(tag, parent, reference.Valid() ? reference->GetValue() : uint64_t{0});
}

void ReadReferenceValue(const Archive& archive, int entry, int tag, const Handle<GameObjectReference>& reference)
{
    uint64_t value = 0;
    ReadComponentChild(archive, entry, tag, value);
    if (reference.Valid())
    {
        reference->SetValue(value);
    }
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

bool ReadSequenceUnderMarker(const Handle<Archive>& archive, int entry, int tag, const Handle<ActionSequence>& sequence)
{
    const int marker = FindComponentChild(*archive.Get(), entry, tag);
    if (marker < 0)
    {
        return false;
    }
    ReadSequenceAt(archive, marker, 0, sequence);
    return true;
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
