#include "engine/render/MeshRunTable.h"

#include <utility>

namespace Tvr
{
namespace
{
// Identifiers are a pool number over consecutive slot numbers: mixed, so that neighbours spread over the table.
uint64_t Mix(uint64_t id)
{
    id ^= id >> 33;
    id *= 0xFF51AFD7ED558CCDull;
    id ^= id >> 33;
    id *= 0xC4CEB9FE1A85EC53ull;
    id ^= id >> 33;
    return id;
}

constexpr size_t kMinCapacity = 16;
} // namespace

size_t MeshRunTable::Home(uint64_t id) const
{
    return static_cast<size_t>(Mix(id)) & (mSlots.size() - 1);
}

size_t MeshRunTable::Locate(uint64_t id) const
{
    if (mSize == 0)
    {
        return mSlots.size();
    }
    const size_t mask = mSlots.size() - 1;
    for (size_t i = Home(id);; i = (i + 1) & mask)
    {
        const Slot& slot = mSlots[i];
        if (slot.Empty())
        {
            return mSlots.size();
        }
        if (slot.id == id)
        {
            return i;
        }
    }
}

const MeshRunTable::Run* MeshRunTable::Find(uint64_t id) const
{
    const size_t at = Locate(id);
    return at < mSlots.size() ? &mSlots[at].run : nullptr;
}

void MeshRunTable::Set(uint64_t id, const Run& run)
{
    // The offset that marks a free slot is stored as "no run".
    Run stored = run;
    if (stored.offset == kEmptyOffset)
    {
        stored.offset = -1;
    }
    if (const size_t at = Locate(id); at < mSlots.size())
    {
        mSlots[at].run = stored;
        return;
    }
    // At most seven eighths full, so that a probe ends soon at a free slot.
    if ((mSize + 1) * 8 > mSlots.size() * 7)
    {
        Rehash(mSlots.empty() ? kMinCapacity : mSlots.size() * 2);
    }
    const size_t mask = mSlots.size() - 1;
    size_t i = Home(id);
    while (!mSlots[i].Empty())
    {
        i = (i + 1) & mask;
    }
    mSlots[i] = Slot{id, stored};
    ++mSize;
}

void MeshRunTable::Erase(uint64_t id)
{
    size_t hole = Locate(id);
    if (hole >= mSlots.size())
    {
        return;
    }
    // Backward shift: each later member of the probe run that may sit in the hole moves into it, so that no
    // look-up stops early at the freed slot.
    const size_t mask = mSlots.size() - 1;
    for (size_t next = (hole + 1) & mask; !mSlots[next].Empty(); next = (next + 1) & mask)
    {
        const size_t home = Home(mSlots[next].id);
        // The member stays when its home lies cyclically in (hole, next].
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays)
        {
            mSlots[hole] = mSlots[next];
            hole = next;
        }
    }
    mSlots[hole] = Slot{0, Run{kEmptyOffset, 0, 0}};
    --mSize;
}

void MeshRunTable::Clear()
{
    std::vector<Slot>().swap(mSlots);
    mSize = 0;
}

void MeshRunTable::Rehash(size_t capacity)
{
    std::vector<Slot> old(capacity, Slot{0, Run{kEmptyOffset, 0, 0}});
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.Empty())
        {
            continue;
        }
        size_t i = Home(slot.id);
        while (!mSlots[i].Empty())
        {
            i = (i + 1) & mask;
        }
        mSlots[i] = slot;
    }
}
} // namespace Tvr
