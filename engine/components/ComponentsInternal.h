#pragma once
// Archive and instance helpers shared by the component kinds of this folder.

#include "engine/core/Archive.h"
#include "engine/core/Handle.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
// The first child of the entry with the tag, read at the value's width; false when missing or short.
template <class T> bool ReadChild(const Archive& archive, int entry, int32_t tag, T& value)
{
    return archive.ReadValue(archive.FindChildIDByType(tag, entry), value);
}

// The lowest bit of a one-byte child; the fallback when it is missing or empty.
inline bool ReadFlagChild(const Archive& archive, int entry, int32_t tag, bool fallback)
{
    uint8_t byte = 0;
    return ReadChild(archive, entry, tag, byte) ? (byte & 1) != 0 : fallback;
}

// A value-reference child; a missing one unlinks the variable and keeps the literal.
void ReadReferenceChild(const Archive& archive, int entry, int32_t tag, ValueReference& reference, int pool);
// A value-reference child; a missing one gives the literal 0.
void ReadReferenceChildOrZero(const Archive& archive, int entry, int32_t tag, ValueReference& reference, int pool);

// Adds the component's entry (payload one byte 0) under parent; -1 when nothing could be added.
int AddComponentEntry(const Handle<Archive>& archive, uint32_t type, int parent);

// Whether the pool's engine instance runs a game (components read there start playing at once).
bool IsPlayerInstance(int pool);
} // namespace Tvr
