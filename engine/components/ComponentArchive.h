#pragma once
// Reading and writing the child entries of a component's archive entry. Every child is optional: the
// readers answer false (the value untouched) for a missing child or one whose payload is shorter than the
// value, and never look at the archive's roots when the component entry itself is missing.

#include "engine/core/Archive.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class ActionSequence;
class GameObjectReference;
class StringObject;
class ValueReference;

// The first child of the entry with that tag; -1 when there is none or the entry is missing.
int FindComponentChild(const Archive& archive, int entry, int tag);

template <class T> bool ReadComponentChild(const Archive& archive, int entry, int tag, T& value)
{
    const int child = FindComponentChild(archive, entry, tag);
    return child >= 0 && archive.ReadValue(child, value);
}
// A 16-byte value-reference child; a missing or short one gives the literal `missing`, linked to no variable.
void ReadComponentReference(const Archive& archive, int entry, int tag, ValueReference& reference, int pool,
                            double missing = 0.0);

// The component's own entry under the parent with the one-byte payload 0 most kinds carry; -1 when nothing
// was added (an invalid archive included).
int AddComponentEntry(const Handle<Archive>& archive, uint32_t type, int parent);

// A text child with its terminating NUL; -1 when nothing was added.
int AddComponentText(Archive& archive, int tag, int parent, const char* text);
// A marker child of one zero byte with the sequence's own entry tree under it.
void AddSequenceUnderMarker(const Handle<Archive>& archive, int tag, int parent, const Handle<ActionSequence>& sequence,
                            bool forPlay);
// The sequence from the child at that position under the entry; a missing child empties it.
void ReadSequenceAt(const Handle<Archive>& archive, int entry, int position, const Handle<ActionSequence>& sequence);

// Whether the pool's engine instance runs a game: components read there start playing at once.
bool IsPlayerInstance(int pool);
} // namespace Tvr
