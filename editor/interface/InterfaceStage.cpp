// The stage tool's choice, the stage view (zoom, grid, rulers, stage size), small questions about the
// stage, and the slots of the host's callbacks that the export and the debug manager call.
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Log.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tvr
{
namespace
{
// Null until the host hands a callback in through the setters below. The two signing slots are
// tested here before each call, while sNotarize is handed out as it stands, so whoever fetches it
// must test for null.
NotarizeCallback sNotarize = nullptr;
int32_t (*sSigningIdentityCount)() = nullptr;
const char* (*sSigningIdentityName)(int32_t index) = nullptr;

// An empty handle stands both for no root and for a root without a project, so callers test one
// handle only.
Handle<Project> CurrentProject()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

// The event is tracked before the stage tool is looked up, so a choice made with no stage tool
// still counts.
void ChooseTool(const char* event, int32_t tool)
{
    TrackAnalyticsEvent(event);
    if (Handle<Editor> editor = CurrentStageTool(); editor.Valid())
    {
        editor->SetTool(tool);
    }
}
} // namespace

void SetSelectionTool()
{
    ChooseTool("Tool_set_selection", Editor::kSelectionTool);
}

void SetRegionTool()
{
    ChooseTool("Tool_set_region", Editor::kRegionTool);
}

void SetTextBoxTool()
{
    ChooseTool("Tool_set_textbox", Editor::kTextBoxTool);
}

void SetZoomTool()
{
    ChooseTool("Tool_set_zoom", Editor::kZoomTool);
}

void SetMaskTool()
{
    ChooseTool("Tool_set_mask", Editor::kMaskTool);
}

// -1 means there is no stage tool to ask.
int32_t GetEditorTool()
{
    Handle<Editor> editor = CurrentStageTool();
    return editor.Valid() ? editor->GetTool() : -1;
}

// The upper bound is tested before the cast because converting a double beyond float's range is
// undefined. So 1e300 goes in as 0, as do NaN, infinity and -1, while 2.5 passes unchanged.
void SetStageZoom(double zoom)
{
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
    {
        return;
    }
    // A zoom the camera cannot use goes in as 0, which the camera ignores; the pan is reset as for any zoom.
    const bool usable = std::isfinite(zoom) && zoom > 0.0 && zoom <= std::numeric_limits<float>::max();
    editor->SetZoom(usable ? static_cast<float>(zoom) : 0.0f);
}

void SetGridVisible(bool visible)
{
    TrackAnalyticsEvent(visible ? "Grid_set_visible" : "Grid_set_hidden");
    if (Handle<Project> project = CurrentProject(); project.Valid())
    {
        project->SetGridVisible(visible);
    }
}

void SetRulerVisible(bool visible)
{
    TrackAnalyticsEvent(visible ? "Ruler_set_visible" : "Ruler_set_hidden");
    if (Handle<Project> project = CurrentProject(); project.Valid())
    {
        project->SetRulersVisible(visible);
    }
}

void SetViewportSize(int32_t width, int32_t height)
{
    // Refused before any undo step exists: 0 x 600 leaves a log line and no entry in the history.
    if (width < 1 || height < 1)
    {
        TVR_LOG_MESSAGE("Stage size %d x %d is not a size: ignored", width, height);
        return;
    }
    if (Handle<Project> project = CurrentProject(); project.Valid())
    {
        // Built before the setter runs and destroyed after it, so the size change falls within its
        // lifetime. Keep the setter inside this block.
        ProjectSettingsEdit step("Change Stage Size", 0, ProjectSettingsEdit::kStageSize);
        project->SetViewportSize({static_cast<float>(width), static_cast<float>(height)});
    }
}

bool IsMouseInStage()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    return input.Valid() && input->GetMouseInStageFlag();
}

// 0 also stands for no asset database, so it does not prove that a load is under way.
float GetAssetLoadingPercent()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    return assets.Valid() ? assets->GetLoadingPercentComplete() : 0.0f;
}

uint32_t GetCurrentFrameNumber()
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? time->GetFrameCounter() : 0;
}

void SetPausePlayerCallback(void (*callback)())
{
    DebugManager::SetPausePlayerCallback(callback);
}

void SetNotarizeCallback(NotarizeCallback callback)
{
    sNotarize = callback;
}

NotarizeCallback GetNotarizeCallback()
{
    return sNotarize;
}

// Both slots are replaced together; a null count turns signing off for IsSigningAvailable and
// GetSigningIdentityCount.
void SetSigningIdentityCallbacks(int32_t (*count)(), const char* (*name)(int32_t index))
{
    sSigningIdentityCount = count;
    sSigningIdentityName = name;
}

bool IsSigningAvailable()
{
    return sSigningIdentityCount != nullptr;
}

int32_t GetSigningIdentityCount()
{
    // The host is asked anew on each call and nothing is cached. A negative answer such as -1
    // becomes 0.
    return sSigningIdentityCount != nullptr ? std::max(sSigningIdentityCount(), 0) : 0;
}

// Never returns null. With a count of 2, indexes 0 and 1 reach the host, while -1 and 2 give an
// empty string.
const char* GetSigningIdentityName(int32_t index)
{
    if (sSigningIdentityName == nullptr || index < 0 || index >= GetSigningIdentityCount())
    {
        return "";
    }
    // The pointer is the host's own and is passed on without a copy.
    const char* name = sSigningIdentityName(index);
    return name != nullptr ? name : "";
}
} // namespace Tvr
