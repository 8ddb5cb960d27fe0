/*
 * Gathers paths in mPending and moves them to mDroppedPaths on completion, so an unfinished drop
 * never shows in GetDroppedPaths.
 */
#include "editor/windows/DropManager_Windows.h"

void DropManager_Windows::DragEnter()
{
    mPending.clear();
    mDropCompleted = false;
}

void DropManager_Windows::DragLeave()
{
    mPending.clear();
    mDropCompleted = false;
}

void DropManager_Windows::AddPath(const std::string& path)
{
    if (!path.empty())
    {
        mPending.push_back(path);
    }
}

void DropManager_Windows::Drop()
{
    // A completion without any path (text was dropped, say) hands nothing over.
    if (mPending.empty())
    {
        return;
    }
    mDroppedPaths = std::move(mPending);
    // A moved-from vector's contents are unspecified; clearing makes sure the next drop starts
    // empty.
    mPending.clear();
    mDropCompleted = true;
}

std::vector<std::string> DropManager_Windows::TakeDroppedPaths()
{
    std::vector<std::string> paths = std::move(mDroppedPaths);
    mDroppedPaths.clear();
    mDropCompleted = false;
    return paths;
}
