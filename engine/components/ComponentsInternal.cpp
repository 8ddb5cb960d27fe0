/*
 * Reads value references from archive entries, adds a component's entry and tells whether a pool
 * runs a game. The two readers differ when the child is missing: one keeps the present literal,
 * the other hands null on.
 */
#include "engine/components/ComponentsInternal.h"

#include "engine/app/AppRoot.h"

namespace Tvr
{
void ReadReferenceChild(const Archive& archive, int entry, int32_t tag, ValueReference& reference, int pool)
{
    ValueReference::Info info;
    if (ReadChild(archive, entry, tag, info))
    {
        reference.DeserializeFromInfo(info, pool);
    }
    else
    {
        reference = ValueReference(reference.GetLiteral());
    }
}

void ReadReferenceChildOrZero(const Archive& archive, int entry, int32_t tag, ValueReference& reference, int pool)
{
    ValueReference::Info info;
    reference.DeserializeFromInfo(ReadChild(archive, entry, tag, info) ? &info : nullptr, pool);
}

int AddComponentEntry(const Handle<Archive>& archive, uint32_t type, int parent)
{
    const uint8_t zero = 0;
    return archive.Valid() ? archive->AddValue(static_cast<int>(type), parent, zero) : -1;
}

bool IsPlayerInstance(int pool)
{
    // A pool without an engine instance counts as not playing.
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetMode() == AppRoot::Mode::Player;
}
} // namespace Tvr
