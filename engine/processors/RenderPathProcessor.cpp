/*
 * Walks the path components and queues line meshes in the white texture, coloured by tint. Paths
 * flagged as editor outlines take the first branch, which outlines the object's bounds and draws
 * the result four times with small shifts; the others are sampled along the curve into a segmented
 * line. Both branches look up the run by the path's unique id, rebuild it when stale, publish it
 * through FinishBuild and stamp the mesh frame that later staleness tests compare with. The zoom
 * is read once, ahead of the loop.
 */
#include "engine/processors/RenderPathProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/game/CameraManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace Tvr
{
namespace
{
// Place, rotation and layer stay as Mesh starts them; callers set what their vertices do not
// already contain. The opaque black tint remains unless a caller replaces it.
Mesh LineRecord(int offset, int count, int texture)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = count;
    mesh.textureId = texture;
    mesh.tint = Color(0.0f, 0.0f, 0.0f, 1.0f);
    mesh.blendMode = 0;
    mesh.filter = 0;
    return mesh;
}

// Publishes a build: a new block is registered; one rewritten in place only needs its range marked.
void FinishBuild(RenderContext& context, uint64_t meshId, bool newBlock, int offset, int count)
{
    if (newBlock)
    {
        context.RegisterMesh(meshId, offset, count);
    }
    context.MarkVertexRangeChanged(offset, count);
}
} // namespace

void RenderPathProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const Handle<CameraManager> camera = root->GetCameraManager();
    const float zoom = camera.Valid() ? camera->GetZoom() : 1.0f;
    const bool zoomChanged = zoom != mLastZoom;
    mLastZoom = zoom;
    // A zoom of 0 (or one that is not a number) would make every width infinite: such a view draws at
    // unit width instead.
    const float zoomUnit = std::isfinite(zoom) && zoom > 0.0f ? 1.0f / zoom : 1.0f;

    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    if (pairCount < 1)
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const Handle<TimeManager> time = root->GetTimeManager();
    const int32_t frame = time.Valid() ? static_cast<int32_t>(time->GetFrameCounter()) : 0;
    const bool editor = root->GetMode() == AppRoot::Mode::Editor;
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        auto* path = ComponentAs<PathComponent>(componentPairs[i].first);
        GameObject* object = componentPairs[i].second.Get();
        if (path == nullptr || object == nullptr)
        {
            continue;
        }
        const uint64_t meshId = path->GetUniqueID();
        const int64_t lastBuild = path->GetMeshFrame();

        if (path->GetEditorOutline())
        {
            if (!editor)
            {
                continue;
            }
            const bool enabled = object->GetEnabled();
            // A zoom change shows for one frame only, so a disabled outline is rebuilt in that
            // frame too; otherwise it would come back with a width for the old zoom.
            if (!zoomChanged && (object->GetBounds().GetPointCount() == 0 || !enabled))
            {
                continue;
            }
            int offset = context.GetVertexOffsetForMesh(meshId);
            int count = context.GetVertexCountForMesh(meshId);
            if (zoomChanged || offset == -1 || lastBuild < static_cast<int64_t>(object->GetScaleChangeFrame()) ||
                lastBuild < static_cast<int64_t>(object->GetBoundsChangeFrame()))
            {
                // The scale is baked into the vertices, because the records below set place and
                // rotation but no scale; hence a scale change forces a rebuild.
                const Region scaled = object->GetBounds().ApplyScale(object->GetScale());
                const bool newBlock =
                    MeshUtils::CreateOrUpdateOutline(contextHandle, scaled, zoomUnit, true, offset, count);
                FinishBuild(context, meshId, newBlock, offset, count);
                path->SetMeshFrame(frame);
            }
            if (!enabled)
            {
                continue;
            }
            const DrawPlacement placement = PlaceAtPivot(*object);
            // One run is drawn four times, shifted by one zoom unit both ways along each axis. At
            // zoom 2 the unit is 0.5, so the copies sit at x - 0.5, y - 0.5, x + 0.5 and y + 0.5.
            static constexpr float kShifts[4][2] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
            for (const auto& shift : kShifts)
            {
                Mesh mesh = LineRecord(offset, count, white);
                mesh.x = placement.position.x + shift[0] * zoomUnit;
                mesh.y = placement.position.y + shift[1] * zoomUnit;
                mesh.layer = kOverlayLayer;
                mesh.rotation = placement.rotation;
                context.DrawMesh(mesh);
            }
            continue;
        }

        // In the editor undrawn paths pass as well, to get their thin line.
        if ((!editor && !path->GetDraw()) || !object->GetEnabled())
        {
            continue;
        }
        int offset = context.GetVertexOffsetForMesh(meshId);
        int count = context.GetVertexCountForMesh(meshId);
        // The point-movement test walks every control point: it runs only when nothing earlier asked.
        if (zoomChanged || offset == -1 || lastBuild < static_cast<int64_t>(object->GetScaleChangeFrame()) ||
            path->GetSplineChanged() || path->DidSplinePointsMove())
        {
            Region points;
            points.GetPoints().reserve(101);
            // Rounding in the repeated float additions leaves t just below 1 after a hundred
            // steps, so one more point is taken close to the end of the curve.
            for (float t = 0.0f; t < 1.0f; t += kSampleStep)
            {
                points.AddPoint(path->GetPositionOnPath(t));
            }
            const float halfWidth =
                path->GetDraw() ? static_cast<float>(path->GetThickness().Get(path->GetPool())) : zoomUnit;
            const bool newBlock =
                MeshUtils::CreateOrUpdateSegmentedLine(contextHandle, points, halfWidth, offset, count);
            FinishBuild(context, meshId, newBlock, offset, count);
            path->SetMeshFrame(frame);
        }
        // The samples are already world points, so no place or rotation is set; adding the
        // object's would move the curve twice.
        Mesh mesh = LineRecord(offset, count, white);
        mesh.layer = object->GetLayer();
        if (path->GetDraw())
        {
            mesh.tint = path->GetColor();
        }
        context.DrawMesh(mesh);
        // Cleared only once the path has been queued: a change made while its object is disabled
        // stays flagged and is built when the path next gets here.
        path->SetSplineChanged(false);
    }
}
} // namespace Tvr
