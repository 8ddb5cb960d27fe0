#pragma once
// The action fixture with quarter-second frames and helpers for the motion and screen kinds: a sequence
// started on an owner, the frame at which a probe after the action under test ran, the error lines the
// debug log took.

#include "engine/core/DebugManager.h"
#include "engine/scene/GameObject.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/TempFolder.h"

#include <string>
#include <vector>

namespace Tvr::Test
{
class MotionActionsFixture : public ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        mRoot->GetTimeManager()->SetFixedDelta(0.25f);
        mOwner = AddObject("Owner");
    }

    void TearDown() override
    {
        mOwner.Clear();
        ActionFixture::TearDown();
        if (mEditor.Valid())
        {
            mEditor.Clear();
            AppRoot::DeleteInstance(0);
            DebugManager::SetPausePlayerCallback(nullptr);
        }
    }

    // In the editor build, a play-in-editor instance, whose debug manager keeps the lines the kinds log;
    // the plain player has no debug log. Call before adding objects.
    void UseLoggingInstance()
    {
#ifdef TVR_EDITOR_BUILD
        mEditor = GetEditorRoot(true);
        mEditor->GetDebugManager()->SetDebugFileName((mLogFolder / "log").c_str());
        mOwner.Clear();
        UseInstance(GetEditorPlayerRoot(true, 1));
        mRoot->GetTimeManager()->SetFixedDelta(0.25f);
        mOwner = AddObject("Owner");
#endif
    }
    bool HasLog() const
    {
        return mRoot->GetDebugManager().Valid();
    }

    // Starts the sequence on the owner; its probe "done" follows the actions under test.
    void Start(const Handle<ActionSequence>& sequence)
    {
        AddProbe(sequence, "done", 0, false);
        mMonitor->RunAction(sequence, "Start", mOwner, DebugTag::Start);
    }

    bool Done() const
    {
        for (const std::string& line : ProbeLog())
        {
            if (line == "done run")
            {
                return true;
            }
        }
        return false;
    }

    // Frames run until the probe ran (0: it ran already, inside RunAction); -1 past the limit.
    int FramesUntilDone(int limit)
    {
        for (int frame = 0; frame <= limit; ++frame)
        {
            if (Done())
            {
                return frame;
            }
            RunFrame();
        }
        return -1;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            RunFrame();
        }
    }

    template <class T> int CountComponents(const Handle<GameObject>& object) const
    {
        std::vector<Handle<T>> found;
        object->GetComponents<T>(found);
        return static_cast<int>(found.size());
    }

    uint64_t LogLines() const
    {
        return HasLog() ? mRoot->GetDebugManager()->GetLineCount() : 0;
    }
    std::vector<std::string> ErrorsSince(uint64_t first) const
    {
        std::vector<std::string> errors;
        Handle<DebugManager> debug = mRoot->GetDebugManager();
        if (!debug.Valid())
        {
            return errors;
        }
        for (uint64_t line = first; line < debug->GetLineCount(); ++line)
        {
            if (debug->GetLogTagAbsolute(static_cast<int>(line)) == DebugTag::Error)
            {
                errors.emplace_back(debug->GetLogTextAbsolute(static_cast<int>(line)));
            }
        }
        return errors;
    }

    Handle<GameObject> mOwner;
    Handle<AppRoot> mEditor;
    TempFolder mLogFolder;
};
} // namespace Tvr::Test
