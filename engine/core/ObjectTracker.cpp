#include "engine/core/ObjectTracker.h"

#include <bit>

namespace Tvr
{
ObjectTracker::ObjectTracker()
{
    mPools.emplace_back();
}

ObjectTracker* ObjectTracker::GetInstance()
{
    // Never destroyed: objects may still be released while static destructors run.
    static ObjectTracker* sInstance = new ObjectTracker();
    return sInstance;
}

int ObjectTracker::CreatePool()
{
    ScopedObjectMutex lock(mMutex);
    mPools.emplace_back();
    return static_cast<int>(mPools.size()) - 1;
}

int ObjectTracker::GetPoolCount()
{
    ScopedObjectMutex lock(mMutex);
    return static_cast<int>(mPools.size());
}

namespace
{
constexpr uint32_t kMinimumCapacity = 256;
constexpr uint32_t kLastNumber = 0x7FFFFFFFu;
} // namespace

Object* ObjectTracker::Pool::Find(uint32_t number) const
{
    if (capacity == 0)
    {
        return nullptr;
    }
    const uint32_t mask = capacity - 1;
    for (uint32_t i = Home(number);; i = (i + 1) & mask)
    {
        Object* entry = table[i];
        // Every object in the table is alive (it leaves before it is deleted), so its number can be read.
        if (entry == nullptr || static_cast<uint32_t>(entry->GetSlot()) == number)
        {
            return entry;
        }
    }
}

void ObjectTracker::Pool::Insert(Object* object)
{
    // Up to seven eighths full: object numbers mostly come in runs, which the multiplicative hash spreads
    // evenly over the table, so probe runs stay short far past the half-full mark a random key would need,
    // and a scene of many objects holds half the table. Only creation, deletion and look-ups by identifier
    // probe; handles never do.
    if ((live + 1) * 8 > static_cast<size_t>(capacity) * 7)
    {
        Resize(capacity == 0 ? kMinimumCapacity : capacity * 2);
    }
    // Numbers are never given twice, so the new one cannot be in the table: the first free place is its.
    const uint32_t mask = capacity - 1;
    uint32_t i = Home(static_cast<uint32_t>(object->GetSlot()));
    while (table[i] != nullptr)
    {
        i = (i + 1) & mask;
    }
    table[i] = object;
    ++live;
}

void ObjectTracker::Pool::Remove(uint32_t number)
{
    const uint32_t mask = capacity - 1;
    uint32_t hole = Home(number);
    while (static_cast<uint32_t>(table[hole]->GetSlot()) != number)
    {
        hole = (hole + 1) & mask;
    }
    table[hole] = nullptr;
    --live;
    // Close the gap: a later entry of the run moves back into the hole unless its home lies cyclically
    // after the hole, up to where it stands.
    for (uint32_t i = (hole + 1) & mask; table[i] != nullptr; i = (i + 1) & mask)
    {
        const uint32_t home = Home(static_cast<uint32_t>(table[i]->GetSlot()));
        const bool staysPut = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (!staysPut)
        {
            table[hole] = table[i];
            table[i] = nullptr;
            hole = i;
        }
    }
    if (capacity > kMinimumCapacity && live * 8 < capacity)
    {
        Resize(capacity / 2);
    }
}

void ObjectTracker::Pool::Resize(uint32_t newCapacity)
{
    std::unique_ptr<Object*[]> old = std::move(table);
    const uint32_t oldCapacity = capacity;
    table = std::make_unique<Object*[]>(newCapacity);
    capacity = newCapacity;
    shift = 32 - static_cast<uint32_t>(std::countr_zero(newCapacity));
    const uint32_t mask = capacity - 1;
    for (uint32_t k = 0; k < oldCapacity; ++k)
    {
        if (Object* entry = old[k])
        {
            uint32_t i = Home(static_cast<uint32_t>(entry->GetSlot()));
            while (table[i] != nullptr)
            {
                i = (i + 1) & mask;
            }
            table[i] = entry;
        }
    }
}

void ObjectTracker::AddObject(Object* object, int pool)
{
    ScopedObjectMutex lock(mMutex);
    Pool& slots = mPools[static_cast<size_t>(pool)];
    if (slots.next > kLastNumber)
    {
        // Every number of the pool has been used: a number given twice could make a stale identifier name
        // a new object, so the object stays out of the pool and no identifier ever finds it.
        object->SetAllocID(-1, pool);
        return;
    }
    object->SetAllocID(static_cast<int>(slots.next), pool);
    ++slots.next;
    slots.Insert(object);
}

void ObjectTracker::DestroyObject(int slot, int pool)
{
    Object* object = nullptr;
    {
        ScopedObjectMutex lock(mMutex);
        object = GetObjectLocked(slot, pool);
        if (object != nullptr)
        {
            mPools[static_cast<size_t>(pool)].Remove(static_cast<uint32_t>(slot));
            object->MarkUntracked();
        }
    }
    if (object != nullptr)
    {
        object->Shutdown();
        delete object;
    }
}

size_t ObjectTracker::GetPoolRoom(int pool)
{
    ScopedObjectMutex lock(mMutex);
    return pool >= 0 && static_cast<size_t>(pool) < mPools.size() ? mPools[static_cast<size_t>(pool)].capacity : 0;
}

bool ObjectTracker::IsValid(uint64_t identifier)
{
    return IsValid(static_cast<int32_t>(identifier & 0xFFFFFFFFu), static_cast<int32_t>(identifier >> 32));
}

bool ObjectTracker::IsValid(int slot, int pool)
{
    ScopedObjectMutex lock(mMutex);
    return IsValidLocked(slot, pool);
}

bool ObjectTracker::IsValidLocked(int slot, int pool) const
{
    return GetObjectLocked(slot, pool) != nullptr;
}

Object* ObjectTracker::GetObjectLocked(int slot, int pool) const
{
    if (slot < 0 || pool < 0 || static_cast<size_t>(pool) >= mPools.size())
    {
        return nullptr;
    }
    return mPools[static_cast<size_t>(pool)].Find(static_cast<uint32_t>(slot));
}

Object* ObjectTracker::FindObject(uint64_t identifier)
{
    ScopedObjectMutex lock(mMutex);
    return GetObjectLocked(static_cast<int32_t>(identifier & 0xFFFFFFFFu), static_cast<int32_t>(identifier >> 32));
}

void Object::LastReferenceReleased()
{
    ObjectTracker::GetInstance()->DestroyObject(mSlot, mPool);
}
} // namespace Tvr
