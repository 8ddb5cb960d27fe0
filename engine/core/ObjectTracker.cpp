#include "engine/core/ObjectTracker.h"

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

void ObjectTracker::AddObject(Object* object, int pool)
{
    ScopedObjectMutex lock(mMutex);
    Pool& slots = mPools[static_cast<size_t>(pool)];
    const size_t slot = slots.count;
    if ((slot & (kBlockSlots - 1)) == 0)
    {
        slots.blocks.push_back(std::make_unique_for_overwrite<Object*[]>(kBlockSlots));
    }
    slots.At(slot) = object;
    slots.count = slot + 1;
    object->SetAllocID(static_cast<int>(slot), pool);
}

void ObjectTracker::DestroyObject(int slot, int pool)
{
    Object* object = nullptr;
    {
        ScopedObjectMutex lock(mMutex);
        if (IsValidLocked(slot, pool))
        {
            Object*& entry = mPools[static_cast<size_t>(pool)].At(static_cast<size_t>(slot));
            object = entry;
            entry = nullptr;
            object->MarkUntracked();
        }
    }
    if (object != nullptr)
    {
        object->Shutdown();
        delete object;
    }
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
    if (slot < 0 || pool < 0 || static_cast<size_t>(pool) >= mPools.size())
    {
        return false;
    }
    const Pool& slots = mPools[static_cast<size_t>(pool)];
    return static_cast<size_t>(slot) < slots.count && slots.At(static_cast<size_t>(slot)) != nullptr;
}

Object* ObjectTracker::GetObjectLocked(int slot, int pool) const
{
    return IsValidLocked(slot, pool) ? mPools[static_cast<size_t>(pool)].At(static_cast<size_t>(slot)) : nullptr;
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
