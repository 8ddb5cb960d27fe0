#pragma once
// What the interface's operation families share and nothing outside the interface uses.

#include "engine/core/Handle.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class AppRoot;
class Editor;
class FlipbookAsset;
class GameObject;
class Scene;
class SelectionManager;

// The instance the interface works on (never created here).
Handle<AppRoot> CurrentRoot();
// The current instance is the editor's own (mode 1).
bool IsEditorInstance();
// The editor's own instance, also while a play-in-editor player is current; empty when there is none.
Handle<AppRoot> EditorRoot();
// The editor instance's deployment manager and, once the export services installed their factory, its
// package builder.
void InstallExportManagers(const Handle<AppRoot>& editorRoot);
// The current instance's stage tool; empty for a play-in-editor player's instance, which has none.
Handle<Editor> CurrentStageTool();
// The editor instance's stage tool, also while a play-in-editor player is current.
Handle<Editor> EditorStageTool();
// The current instance's current scene; empty with none.
Handle<Scene> CurrentScene();
Handle<SelectionManager> CurrentSelection();
// The selected objects that are still alive, in selection order.
std::vector<Handle<GameObject>> SelectedGameObjects();
// The stored value of the object's render bounds, when it has them.
void SetRenderBoundsValue(const Handle<GameObject>& object, int32_t value);
// The object becomes the whole selection.
void SelectOnly(const Handle<GameObject>& object);
// A new object of the current scene showing the flipbook at (x, y) under the name, made the selection and
// recorded as "Add Flipbook"; empty without a scene or a flipbook.
Handle<GameObject> PlaceFlipbookObject(const Handle<FlipbookAsset>& flipbook, const char* name, int32_t x, int32_t y);
// The stage tool's and the undo history's scene-changed notifications reach the shell's callback.
void InstallStageToolHooks();
} // namespace Tvr
