#pragma once
// The stage's direct-manipulation tool of the editor instance, and the editing state that goes with it:
// mouse gestures of the five stage tools, the per-frame stage keys (camera, nudging, deletion), the
// in-memory clipboards of objects, components and actions, the action palette's catalogue, the draw-order
// and asset-path commands, the progress state of long jobs and the sprite-animation edit bracket. One
// lives in the editor instance, made by its set-up and subscribed to its input manager, so mouse events
// arrive in stage space.
//
// Main thread only, except the progress operations, which any thread may call.

#include "editor/undo/UndoAnimation.h"
#include "editor/undo/UndoTransform.h"
#include "engine/core/Handle.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/game/InputManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Tvr
{
class Action;
class ActionSequence;
class AppRoot;
class Archive;
class FontAsset;
class GameComponent;
class GameObject;
class ImageAsset;
class Scene;
class UndoChangeAssetPath;
class VariableDatabase;

// The hooks the shell installs; an unset hook is skipped.
struct EditorHooks
{
    void (*sceneChanged)(class Editor& editor) = nullptr;
    void (*selectionChanged)() = nullptr;
    void (*toolChanged)() = nullptr;
    // True while the user interface has the keyboard: keys then delete nothing.
    bool (*keyboardCaptured)() = nullptr;
    void (*progressBegin)(const char* title) = nullptr;
    void (*progressUpdate)(const char* text, double fraction) = nullptr;
    void (*progressEnd)() = nullptr;
    // Switches the interface's tool; by default the Editor's own SetTool.
    void (*setTool)(int tool) = nullptr;
};
void SetEditorHooks(const EditorHooks& hooks);
const EditorHooks& GetEditorHooks();

// The object's world outline (bounds scaled, turned about their centroid, then placed at the bounds
// origin) and its inverse: stores a world outline as the object's local bounds.
Region GetWorldSpaceBounds(const GameObject& object);
void SetWorldSpaceBounds(GameObject& object, const Region& worldRegion);
// The object's name; empty with none.
std::string NameOf(const GameObject& object);
// World position plus the pivot offset scaled and turned with the object.
Vector2 GetBoundsOrigin(const GameObject& object);

class Editor : public InputManager::InputEventReceiver
{
public:
    enum Tool : int32_t
    {
        kSelectionTool = 0,
        kRegionTool = 1,
        kTextBoxTool = 2,
        kZoomTool = 3,
        kMaskTool = 4,
    };
    enum DrawOrder : int32_t
    {
        kBringForward = 0,
        kSendBackward = 1,
        kBringToFront = 2,
        kSendToBack = 3,
    };

    ~Editor() override;
    void Init() override;

    // The editor instance's Editor; empty without one.
    static Handle<Editor> GetForEditorRoot();

    /* Stage tool */
    void OnMouseDown(float x, float y, int button) override;
    void OnMouseUp(float x, float y, bool doubleClick, int button) override;
    void OnMouseDrag(float x, float y, float dx, float dy, int button) override;
    void OnMouseMove(float x, float y, float dx, float dy) override;
    void OnMouseScroll(float factor) override;
    void SetTool(int tool);
    int GetTool() const { return mTool; }
    Handle<GameObject> BeginRegion(int x, int y);
    void FinishRegion();
    Handle<GameObject> GetRegionUnderConstruction() const { return mRegion; }
    Handle<GameObject> CreateTextBox(const Vector2& position, const Vector2& size);

    /* Stage keys and camera */
    void HandleStageKeys();
    void SetZoom(float zoom);
    void ResetZoom();

    /* Clipboard */
    void CopyObject(const Handle<GameObject>& object);
    void CopyObjects();
    void CutObject(const Handle<GameObject>& object);
    void CutObjects();
    void PasteObject();
    void DuplicateObject(const Handle<GameObject>& object);
    void DuplicateObjects();
    void CopyComponent(const Handle<GameComponent>& component, const Handle<GameObject>& owner);
    bool HasCopiedComponent() const { return mComponentClipboard.Valid(); }
    Handle<GameComponent> PasteComponent(const Handle<GameObject>& target);
    void CopyAction(const Handle<Action>& action, const Handle<GameObject>& owner);
    bool HasCopiedAction() const { return mActionClipboard.Valid(); }
    Handle<Action> PasteAction(const Handle<GameObject>& target);
    Handle<Action> DuplicateAction(const Handle<Action>& action, const Handle<GameObject>& sourceOwner,
                                   const Handle<GameObject>& targetOwner);
    bool HasCopiedObjects() const { return mObjectClipboard.Valid(); }
    // Recreates the archive's objects in the current scene with fresh identifiers; with a title the
    // creation is one undo step; on top puts them above every layer of the scene.
    void InstantiateArchive(const Handle<Archive>& archive, std::vector<Handle<GameObject>>& created, const char* title,
                            bool onTop);
    void MakeUniqueName(const Handle<GameObject>& object);
    Handle<GameObject> FindNameClash(const Handle<GameObject>& object) const;
    Handle<VariableDatabase> GetClipboardVariables() const { return mClipboardVariables; }

    /* Editing commands */
    void ChangeDrawOrder(int kind);
    // 1 when at least one asset was repointed; the changes go into the record when one is given.
    int FixBrokenAssetPaths(const Handle<UndoChangeAssetPath>& record);
    void MoveActionToSequence(const Handle<ActionSequence>& source, int sourceIndex,
                              const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                              int targetIndex, const Handle<GameObject>& targetOwner);
    // One default action of every palette kind in name order, made on first use; the palette hands out
    // copies of its actions.
    Handle<ActionSequence> GetActionCatalogue();
    Handle<FontAsset> GetDefaultFont();
    void NotifySceneChanged();

    /* Progress (any thread), stepping and sprite-animation edits */
    void BeginProgress(const char* title);
    void SetProgress(const char* text, float fraction);
    bool EndProgress();
    // Main thread, once a frame: hands the latest stored status and the end of a finished job to the shell.
    void PumpProgress();
    bool ConsumePendingStep();
    void RequestSingleStep() { mPendingSingleSteps = 1; }
    // Whether a requested step has yet to run, and how many steps have run since Init (so that a caller
    // tells one pending step from the next).
    bool HasPendingStep() const { return mPendingSingleSteps >= 1; }
    uint64_t GetStepsTaken() const { return mStepsTaken; }
    void SetPlayPaused(bool paused) { mPlayPaused = paused; }
    bool IsPlayPaused() const { return mPlayPaused; }
    // A bracket around changes to one object's sprite animation: closing it records one undo step when the
    // animation differs. A begin while one is open is ignored; cancelling closes it without a step.
    void BeginFrameAnimationEdit(uint64_t objectId, const char* title);
    void EndFrameAnimationEdit();
    void CancelFrameAnimationEdit() { mAnimationEdit.reset(); }
    bool HasFrameAnimationEdit() const { return mAnimationEdit.has_value(); }

private:
    Handle<AppRoot> Root() const;
    Handle<Scene> CurrentScene() const;
    void SwitchToSelectionTool();
    void CallToolChanged() const;
    void CallSelectionChanged() const;
    void CaptureSelectionBefore();
    void RecordTransformChange(const char* title, const std::vector<Handle<GameObject>>& objects);
    void HandleCameraKeys();
    void MaskPreview();
    void MaskRelease(float x, float y);
    void FinishNudge();
    void RemoveAsCut(const std::vector<Handle<GameObject>>& objects);
    void RestoreMaskPixels();

    int32_t mTool = kSelectionTool;
    Handle<GameObject> mRegion;
    Handle<GameObject> mTextBox;
    Vector2 mPressPosition;
    Handle<Archive> mObjectClipboard;
    Handle<Archive> mActionClipboard;
    uint64_t mClipboardSource = 0;
    Handle<Archive> mComponentClipboard;
    bool mNudging = false;
    std::vector<TransformState> mBeforeStates;
    // The last press of the selection tool took the selection's places before (mBeforeStates): only then
    // does a drag move it, so that every move is recorded.
    bool mSelectionDragArmed = false;
    std::optional<FrameAnimationEdit> mAnimationEdit;
    Handle<ActionSequence> mActionCatalogue;
    std::vector<Handle<GameObject>> mNudgedObjects;
    Handle<ImageAsset> mMaskImage;
    std::unique_ptr<uint8_t[]> mMaskSavedPixels;
    size_t mMaskSavedSize = 0;
    Vector2 mMaskPixel;
    float mMaskTolerance = 0.0f;
    bool mPlayPaused = false;
    Handle<VariableDatabase> mClipboardVariables;
    int32_t mPendingSingleSteps = -1;
    uint64_t mStepsTaken = 0;

    std::mutex mProgressLock;
    std::string mProgressText;
    float mProgressFraction = 0.0f;
    bool mProgressChanged = false;
    std::atomic<bool> mProgressFinished{false};
};

// Makes the editor instance's Editor; installed as the engine set-up's factory before main.
Handle<Editor> CreateEditor(int pool);
} // namespace Tvr
