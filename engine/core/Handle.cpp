#include "engine/core/Handle.h"

#include "engine/core/ObjectTracker.h"

namespace Tvr
{
HandleBase::HandleBase(Object* object)
{
    if (object != nullptr)
    {
        mIdentifier = object->GetUniqueID();
        mTarget = object;
        object->AddReference();
    }
}

HandleBase::HandleBase(const HandleBase& other)
{
    CopyFrom(other);
}

HandleBase::~HandleBase()
{
    Clear();
}

void HandleBase::CopyFrom(const HandleBase& other)
{
    mIdentifier = other.mIdentifier;
    // The other handle holds a reference, so its target is alive and the check needs no lock.
    if (other.mTarget != nullptr && other.mTarget->IsTrackedAs(other.mIdentifier))
    {
        mTarget = other.mTarget;
        mTarget->AddReference();
    }
    else
    {
        mTarget = nullptr;
    }
}

HandleBase& HandleBase::operator=(const HandleBase& other)
{
    if (this != &other)
    {
        // Take the new reference before dropping the old one, so that assigning a handle that shares
        // our target cannot destroy it in between.
        HandleBase copy(other);
        Clear();
        mIdentifier = copy.mIdentifier;
        mTarget = copy.mTarget;
        copy.mTarget = nullptr;
    }
    return *this;
}

HandleBase& HandleBase::operator=(const NullType*)
{
    Clear();
    return *this;
}

void HandleBase::Clear()
{
    if (mTarget != nullptr)
    {
        Object* target = mTarget;
        mTarget = nullptr;
        target->ReleaseReference();
    }
}

bool HandleBase::Valid() const
{
    // A handle with a target holds a reference to it: no lock needed.
    return mTarget != nullptr && mTarget->IsTrackedAs(mIdentifier);
}
} // namespace Tvr
