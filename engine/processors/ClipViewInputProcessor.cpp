#include "engine/processors/ClipViewInputProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/core/Region.h"
#include "engine/game/CameraManager.h"
#include "engine/game/InputManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
// The focal object of a view that can take input: enabled, passing clicks through, with a real region
// (three points at least) and a focal object; otherwise an empty handle.
Handle<GameObject> UsableFocal(const Handle<ClipViewComponent>& view, const Handle<GameObject>& object,
                               const Handle<Scene>& scene)
{
    if (!view.Valid() || !object.Valid() || !object->GetEnabled() || !view->GetPassClicksThrough() ||
        object->GetBounds().GetPointCount() < 3)
    {
        return Handle<GameObject>();
    }
    return ResolveFocalPoint(view, scene);
}
} // namespace

void ClipViewInputProcessor::Init()
{
    mCapturedView = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mPressedOutside = false;
    mRemappedLastFrame = false;
}

void ClipViewInputProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !mCapturedView.Valid())
    {
        return;
    }
    const Handle<InputManager> input = root->GetInputManager();
    const Handle<SceneManager> scenes = root->GetSceneManager();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    const Handle<CameraManager> camera = root->GetCameraManager();
    if (!input.Valid() || !scene.Valid() || !camera.Valid())
    {
        return;
    }
    // Always from the host's raw pointer: a position remapped in an earlier frame is never remapped again.
    const Vector2 stage = camera->WindowSpaceToStageSpace(input->GetWindowSpaceMousePosition());
    Vector2 mapped;
    const bool remapped = FindMappedPointer(*input.Get(), scene, stage, mapped);
    if (remapped)
    {
        input->SetMousePosition(mapped);
    }
    else if (mRemappedLastFrame)
    {
        // The host sends no event while the pointer rests, so the focal-space point written last frame
        // would otherwise stay the pointer after leaving or releasing the view.
        input->SetMousePosition(stage);
    }
    mRemappedLastFrame = remapped;
}

bool ClipViewInputProcessor::FindMappedPointer(InputManager& input, const Handle<Scene>& scene, Vector2 stage,
                                               Vector2& mapped)
{
    const bool held = input.GetMouseButton(0);

    if (mCapturedView->GetValue() != 0)
    {
        // Captured: the view keeps the pointer, inside its region or not, until the button is released.
        const Handle<GameObject> object = scene->FindObjectByReference(mCapturedView);
        const Handle<ClipViewComponent> view =
            object.Valid() ? object->GetComponent<ClipViewComponent>() : Handle<ClipViewComponent>();
        const Handle<GameObject> focal = UsableFocal(view, object, scene);
        if (!focal.Valid())
        {
            mCapturedView->SetValue(0);
            mPressedOutside = held;
            return false;
        }
        mapped = RemapWorldPointToFocal(*object.Get(), *focal.Get(), stage);
        if (!held)
        {
            mCapturedView->SetValue(0);
        }
        return true;
    }

    if (mPressedOutside)
    {
        mPressedOutside = held;
        return false;
    }

    // The topmost view under the pointer by plain layer; on equal layers the earlier pair.
    Handle<GameObject> winner;
    Handle<GameObject> winnerFocal;
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        const Handle<ClipViewComponent> view(ComponentAs<ClipViewComponent>(componentPairs[i].first));
        const Handle<GameObject>& object = componentPairs[i].second;
        const Handle<GameObject> focal = UsableFocal(view, object, scene);
        if (!focal.Valid() || !input.CanObjectReceiveMouseEvents(object->GetPersistentIdentifier()) ||
            (winner.Valid() && object->GetLayer() <= winner->GetLayer()) ||
            !object->LocalToWorldSpace(object->GetBounds()).PointInRegion(stage))
        {
            continue;
        }
        winner = object;
        winnerFocal = focal;
    }
    if (!winner.Valid())
    {
        if (input.GetMouseButtonDown(0))
        {
            mPressedOutside = true;
        }
        return false;
    }
    mapped = RemapWorldPointToFocal(*winner.Get(), *winnerFocal.Get(), stage);
    const uint64_t identifier = winner->GetPersistentIdentifier();
    if (input.GetMouseButtonDown(identifier))
    {
        mCapturedView->SetValue(identifier);
    }
    return true;
}
} // namespace Tvr
