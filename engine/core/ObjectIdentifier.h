#pragma once
// Identifiers that outlive a run or cross an interface as plain numbers: persistent identifiers, the
// 64-bit hash step, and the signed object identifier by which fields, undo records and the editor
// interface pass a game object.
//
// Object identifiers: a non-negative value is an object's unique identifier (pool in the high 32 bits,
// slot below); -1 is no object; a special reference value v (1 to 14 for the object roles and built-in
// colour channels, 1024 to 1151 for the custom colour channels) travels as its complement ~v, so that
// neither -1 nor 0 can ever stand for one.

#include <cstdint>

namespace Tvr
{
constexpr int64_t kNoObjectID = -1;
constexpr uint64_t kHashOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

// Monotonic clock in nanoseconds shifted left by 16 bits, rand() modulo 65536 below. The top 16 bits of
// the clock are lost; identifiers made in the same nanosecond differ only by the random bits. Nothing
// records issued identifiers, so uniqueness is a matter of probability.
uint64_t CreatePersistentIdentifier();

// Replaces the clock CreatePersistentIdentifier reads (nanoseconds); null restores the monotonic clock.
using NanosecondClock = uint64_t (*)();
void SetPersistentIdentifierClock(NanosecondClock clock);

// Folds the data in one little-endian 32-bit word at a time, FNV style: hash = (hash ^ word) * kHashPrime.
// Bytes after the last whole word are ignored, so a size below 4 returns the hash unchanged.
uint64_t AccumulateHash(uint64_t hash, const void* data, int32_t size);

// 1 to 14, or 1024 plus a 7-bit custom channel index.
bool IsSpecialReferenceValue(uint64_t value);
// -2 to -15 and -1025 to -1152.
bool IsSpecialObjectID(int64_t identifier);

// ~value for a special reference value, -1 for anything else (0 included).
int64_t IndirectReferenceToObjectID(uint64_t value);
// ~identifier for a special object identifier, 0 for anything else.
uint64_t ObjectIDToIndirectReference(int64_t identifier);

// GetObjectIDFromReference and SetGameObjectReferenceFromObjectID convert between a game-object
// reference and an object identifier; they need the scene model's references, scenes and game objects,
// and are declared beside GameObjectReference.
} // namespace Tvr
