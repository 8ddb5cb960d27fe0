#include "engine/scene/GameObjectIterator.h"

#include "engine/scene/GameObject.h"

namespace Tvr
{
GameObjectIterator::GameObjectIterator(const GameObjectSet* roots) : mRoots(roots)
{
    if (mRoots != nullptr)
    {
        mRootPosition = mRoots->begin();
    }
}

void GameObjectIterator::AdvanceRoot()
{
    mCurrent.Clear();
    mChildCursor = -1;
    while (mRootPosition != mRoots->end())
    {
        ++mRootPosition;
        if (mRootPosition == mRoots->end())
        {
            return;
        }
        const Handle<GameObject>& candidate = *mRootPosition;
        if (candidate.Valid() && candidate->GetParent().Get() == nullptr)
        {
            mCurrent = candidate;
            return;
        }
    }
}

Handle<GameObject> GameObjectIterator::GetNext()
{
    if (mRoots == nullptr)
    {
        return Handle<GameObject>();
    }
    if (!mStarted)
    {
        mStarted = true;
        mRootPosition = mRoots->begin();
        // Skip empty members; a first member that has a parent is walked from, as any member would be.
        while (mRootPosition != mRoots->end() && !mRootPosition->Valid())
        {
            ++mRootPosition;
        }
        if (mRootPosition != mRoots->end())
        {
            mCurrent = *mRootPosition;
        }
        mChildCursor = -1;
        return mCurrent;
    }
    if (mCurrent.Get() == nullptr)
    {
        return Handle<GameObject>();
    }

    // Down: the first child that is not a placeholder.
    const std::vector<Handle<GameObject>>& children = mCurrent->GetChildren();
    for (size_t i = static_cast<size_t>(mChildCursor + 1); i < children.size(); ++i)
    {
        if (children[i].Valid())
        {
            mCurrent = children[i];
            mChildCursor = -1;
            return mCurrent;
        }
    }

    // Across and up: the next sibling of the nearest ancestor that has one.
    Handle<GameObject> node = mCurrent;
    Handle<GameObject> parent = node->GetParent();
    while (parent.Get() != nullptr)
    {
        const int index = parent->GetChildIndex(node);
        if (index != -1)
        {
            const std::vector<Handle<GameObject>>& siblings = parent->GetChildren();
            for (size_t i = static_cast<size_t>(index) + 1; i < siblings.size(); ++i)
            {
                if (siblings[i].Valid())
                {
                    mCurrent = siblings[i];
                    mChildCursor = -1;
                    return mCurrent;
                }
            }
        }
        node = parent;
        parent = node->GetParent();
    }

    AdvanceRoot();
    return mCurrent;
}
} // namespace Tvr
