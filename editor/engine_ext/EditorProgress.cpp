// Progress of long jobs (reported from any thread, forwarded on the main thread once per frame), single
// steps of a paused play-in-editor run, and the bracket that turns a series of sprite-animation changes
// into one undo step.
#include "editor/engine_ext/Editor.h"

#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/core/JobManager.h"

namespace Tvr
{
void Editor::BeginProgress(const char* title)
{
    mProgressFinished.exchange(false);
    if (GetEditorHooks().progressBegin != nullptr)
    {
        GetEditorHooks().progressBegin(title != nullptr ? title : "");
    }
}

void Editor::SetProgress(const char* text, float fraction)
{
    std::lock_guard<std::mutex> lock(mProgressLock);
    mProgressText = text != nullptr ? text : "";
    mProgressFraction = fraction;
    mProgressChanged = true;
    // Reported from a job's thread: an editor asleep while idle draws it now, not at the next input.
    JobManager::WakeMainThread();
}

bool Editor::EndProgress()
{
    const bool wasFinished = mProgressFinished.exchange(true);
    JobManager::WakeMainThread();
    return wasFinished;
}

void Editor::PumpProgress()
{
    {
        std::lock_guard<std::mutex> lock(mProgressLock);
        if (mProgressChanged)
        {
            if (GetEditorHooks().progressUpdate != nullptr)
            {
                GetEditorHooks().progressUpdate(mProgressText.c_str(), static_cast<double>(mProgressFraction));
            }
            mProgressChanged = false;
        }
    }
    if (mProgressFinished.exchange(false) && GetEditorHooks().progressEnd != nullptr)
    {
        GetEditorHooks().progressEnd();
    }
}

bool Editor::ConsumePendingStep()
{
    if (mPendingSingleSteps < 1)
    {
        return false;
    }
    --mPendingSingleSteps;
    ++mStepsTaken;
    return true;
}

void Editor::BeginFrameAnimationEdit(uint64_t objectId, const char* title)
{
    if (objectId == 0 || mAnimationEdit.has_value())
    {
        return;
    }
    mAnimationEdit.emplace(objectId, title);
}

void Editor::EndFrameAnimationEdit()
{
    if (!mAnimationEdit.has_value())
    {
        return;
    }
    Handle<AppRoot> root = Root();
    mAnimationEdit->Close(root.Valid() ? root->GetUndoManager() : Handle<UndoManager>());
    mAnimationEdit.reset();
}
} // namespace Tvr
