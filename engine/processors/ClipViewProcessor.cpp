#include "engine/processors/ClipViewProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
// The view's region mesh: the bounds triangulated, or with a feather an inset core and a band fading to
// transparent along the inside of the edge; texture coordinates span the region's bounding box. The
// feathered form passes through a core block of its own, which is handed back under the scratch
// identifier once the band's builder has copied it: it would otherwise stay taken for good.
void BuildViewMesh(const Handle<RenderContext>& context, const Region& bounds, float feather, uint64_t scratchId,
                   int& offset, int& count)
{
    const Vector2 unit(1.0f, 1.0f);
    if (feather <= 0.0f)
    {
        MeshUtils::TesselatePolygon(context, unit, bounds, offset, count);
    }
    else
    {
        const Region inset = MeshUtils::OffsetPolygon(bounds, MeshUtils::BorderSide::Inside, feather);
        int coreOffset = -1;
        int coreCount = 0;
        MeshUtils::TesselatePolygon(context, unit, inset, coreOffset, coreCount);
        offset = coreOffset;
        count = coreCount;
        const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        if (MeshUtils::AddBorderToMesh(context, bounds, MeshUtils::BorderSide::Inside, feather, clear, offset, count))
        {
            context->RegisterMesh(scratchId, coreOffset, coreCount);
            context->DiscardMesh(scratchId);
        }
    }
    MeshUtils::StampParametricUVs(context, bounds, offset, count);
}
} // namespace

void ClipViewProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(*this);
    if (!root.Valid() || !root->GetSceneManager().Valid())
    {
        return;
    }
    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    const Handle<Scene> scene = root->GetSceneManager()->GetCurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const Handle<TimeManager> time = root->GetTimeManager();
    const int32_t frame = time.Valid() ? static_cast<int32_t>(time->GetFrameCounter()) : 0;
    const bool player = root->GetMode() == AppRoot::Mode::Player;

    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        auto* view = ComponentAs<ClipViewComponent>(componentPairs[i].first);
        const GameObject* object = componentPairs[i].second.Get();
        if (view == nullptr || object == nullptr || !object->GetEnabled() || object->GetBounds().GetPointCount() < 3)
        {
            continue;
        }
        const uint64_t meshId = view->GetUniqueID();
        int offset = context.GetVertexOffsetForMesh(meshId);
        int count = context.GetVertexCountForMesh(meshId);
        if (offset == -1 ||
            static_cast<int64_t>(view->GetMeshFrame()) < static_cast<int64_t>(object->GetBoundsChangeFrame()) ||
            view->GetFeather() != view->GetMeshFeather())
        {
            BuildViewMesh(contextHandle, object->GetBounds(), view->GetFeather(), GetUniqueID(), offset, count);
            context.RegisterMesh(meshId, offset, count);
            view->SetMeshFrame(frame);
            view->SetMeshFeather(view->GetFeather());
        }

        // The capture is centred on the focal object when it exists and is enabled, else on the view.
        Vector2 centre = object->GetPosition();
        int32_t captureLayer = object->GetLayer();
        const Handle<GameObjectReference>& focalReference = view->GetFocalPoint();
        if (focalReference.Valid())
        {
            const Handle<GameObject> focal = scene->FindObjectByReference(focalReference);
            if (focal.Valid() && focal->GetEnabled())
            {
                centre = focal->GetPosition();
                captureLayer = focal->GetLayer();
            }
        }
        Mesh capture = CommandRecord(RenderCommands::ClipCapture, meshId);
        capture.x = centre.x;
        capture.y = centre.y;
        const Vector2 size = object->GetWorldBounds().GetSize();
        capture.scaleX = size.x;
        capture.scaleY = size.y;
        capture.layer = captureLayer;

        // The clip-draw command carries the drawn run's offset and count.
        const DrawPlacement placement = PlaceAtPivot(*object);
        Mesh draw = CommandRecord(RenderCommands::ClipDraw, meshId);
        draw.vertexCount = count;
        draw.textureId = offset;
        draw.x = placement.position.x;
        draw.y = placement.position.y;
        draw.scaleX = placement.scale.x;
        draw.scaleY = placement.scale.y;
        draw.layer = object->GetLayer();
        draw.rotation = placement.rotation;
        draw.tint = Color(1.0f, 1.0f, 1.0f, 1.0f);
        draw.ignoreZoom = player && IgnoresZoom(object->GetFlags());
        draw.ignorePan = player && IgnoresPan(object->GetFlags());
        draw.blendMode = 1;

        context.DrawMesh(capture);
        context.DrawMesh(draw);
    }
}
} // namespace Tvr
