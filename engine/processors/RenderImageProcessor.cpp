#include "engine/processors/RenderImageProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SelectionManager.h"

#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace Tvr
{
namespace
{
constexpr int32_t kFourCornerBoundsMode = 4;

// The pair's component as an image component; null when another class was registered under its type.
// The exact class is told by its type information alone; only another class pays for the full cast.
RenderImageComponent* AsImageComponent(const HandleBase& component)
{
    if (!component.Valid())
    {
        return nullptr;
    }
    auto* base = static_cast<GameComponent*>(component.Get());
    return typeid(*base) == typeid(RenderImageComponent) ? static_cast<RenderImageComponent*>(base)
                                                         : dynamic_cast<RenderImageComponent*>(base);
}

// A value that is most often a literal, read without the call that resolves a bound variable.
double ReadValue(const ValueReference& value, int pool)
{
    return value.IsLiteral() ? value.GetLiteral() : value.Get(pool);
}

// Asks for the cache lines of an object a few pictures before the pass reaches it: a pass over thousands
// of objects scattered on the heap otherwise waits on memory at every object it reads.
void PrefetchObject(const void* object, size_t bytes)
{
    if (object == nullptr)
    {
        return;
    }
    const char* at = static_cast<const char*>(object);
    for (size_t line = 0; line < bytes; line += 64)
    {
        __builtin_prefetch(at + line);
    }
}

// An axis-aligned rectangle whose first edge is vertical takes one grid cell; any other four corners are
// drawn as a finer grid so that the texture follows the bilinear shape.
int SubdivisionsFor(const Region& corners)
{
    const std::vector<Vector2>& p = corners.GetPoints();
    constexpr float kSnap = 1e-5f;
    const bool aligned = std::fabs(p[0].x - p[1].x) < kSnap && std::fabs(p[3].x - p[2].x) < kSnap &&
                         std::fabs(p[0].y - p[3].y) < kSnap && std::fabs(p[1].y - p[2].y) < kSnap;
    return aligned ? 1 : 8;
}

void BuildMesh(const Handle<RenderContext>& context, RenderImageComponent& image, const GameObject& object,
               uint64_t meshId, int& offset)
{
    RenderContext& render = *context.Get();
    int count = render.GetVertexCountForMesh(meshId);
    const Region& bounds = object.GetBounds();
    if (image.GetNinePatch())
    {
        const Vector2 authored = image.GetAuthoredImageSize();
        const float* borders = image.GetNinePatchBorders();
        MeshUtils::Create9PatchFromRegion(context, authored.x, authored.y, bounds.ApplyScale(object.GetScale()),
                                          Vector2(borders[0], borders[1]), Vector2(borders[2], borders[3]), offset,
                                          count);
    }
    else if (bounds.GetPointCount() == 4)
    {
        MeshUtils::CreateQuadFromRegion(context, bounds, SubdivisionsFor(bounds), offset, count);
    }
    else
    {
        MeshUtils::TesselatePolygon(context, image.GetAuthoredImageSize(), bounds, offset, count);
    }
    // Registered even when empty (a polygon without area): the empty run is not rebuilt every frame, and
    // its record, with no vertices, is dropped when queued.
    render.RegisterMesh(meshId, offset, count);
}
} // namespace

void RenderImageProcessor::Process()
{
    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    if (pairCount < 1)
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool(), true);
    if (!root.Valid() || !root->GetRenderContext().Valid())
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const Handle<TimeManager> time = root->GetTimeManager();
    const int32_t frame = time.Valid() ? static_cast<int32_t>(time->GetFrameCounter()) : 0;
    const bool editor = root->GetMode() == AppRoot::Mode::Editor;
    const bool player = root->GetMode() == AppRoot::Mode::Player;
    const Handle<SelectionManager> selection = root->GetSelectionManager();
    const bool selectionDragging = editor && selection.Valid() && selection->IsDragging();
    const int pool = GetPool();

    const ImageAsset* lastImage = nullptr;
    int lastTexture = -1;
    // How many pictures ahead the pass asks for the memory of the components and objects it will read.
    constexpr int32_t kPrefetchAhead = 8;
    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        if (i + kPrefetchAhead < static_cast<int32_t>(componentPairs.size()))
        {
            const auto& ahead = componentPairs[static_cast<size_t>(i + kPrefetchAhead)];
            PrefetchObject(ahead.first.Get(), sizeof(RenderImageComponent));
            PrefetchObject(ahead.second.Get(), sizeof(GameObject));
        }
        auto* image = AsImageComponent(componentPairs[i].first);
        GameObject* object = componentPairs[i].second.Get();
        if (image == nullptr || object == nullptr || !image->GetImage().Valid())
        {
            continue;
        }
        image->UpdateCellMapping();
        bool sizeChanged = image->GetMeshFrame() < image->GetSizeFrame();
        if (object->GetBounds().GetPointCount() == 0 || sizeChanged)
        {
            const Vector2 half = image->GetSize() * 0.5f;
            object->SetBounds(Region{Vector2(-half.x, -half.y), Vector2(-half.x, half.y), Vector2(half.x, half.y),
                                     Vector2(half.x, -half.y)});
        }
        if (!object->GetEnabled())
        {
            continue;
        }
        if (editor && object->GetBounds().GetPointCount() == 4)
        {
            Handle<RenderBoundsComponent> boundsComponent = object->GetComponent<RenderBoundsComponent>();
            if (boundsComponent.Valid() && boundsComponent->GetBoundsMode() != kFourCornerBoundsMode)
            {
                boundsComponent->SetBoundsMode(kFourCornerBoundsMode);
            }
        }
        const uint64_t meshId = image->GetUniqueID();
        int offset = context.GetVertexOffsetForMesh(meshId);
        const int64_t lastBuild = image->GetMeshFrame();
        if (image->GetNinePatch() && lastBuild < static_cast<int64_t>(object->GetScaleChangeFrame()))
        {
            sizeChanged = true;
        }
        if (offset == -1 || sizeChanged || lastBuild < image->GetNinePatchFrame() ||
            lastBuild < static_cast<int64_t>(object->GetBoundsChangeFrame()))
        {
            BuildMesh(contextHandle, *image, *object, meshId, offset);
            image->SetMeshFrame(frame);
        }

        const DrawPlacement placement = PlaceAtPivot(*object);
        Mesh mesh;
        mesh.vertexOffset = offset;
        mesh.vertexCount = context.GetVertexCountForMesh(meshId);
        // Pictures of one image often come in runs: nothing else runs within this pass that could change
        // the image, so its texture is looked up (and sent when it changed) once per run.
        if (image->GetImage().Get() != lastImage)
        {
            lastImage = image->GetImage().Get();
            lastTexture = context.GetTextureHandle(image->GetImage());
        }
        mesh.textureId = lastTexture;
        mesh.x = placement.position.x + image->GetDrawOffset().x;
        mesh.y = placement.position.y + image->GetDrawOffset().y;
        if (image->GetNinePatch())
        {
            mesh.scaleX = 1.0f;
            mesh.scaleY = 1.0f;
        }
        else
        {
            mesh.scaleX = placement.scale.x;
            mesh.scaleY = placement.scale.y;
        }
        mesh.layer = object->GetLayer();
        mesh.rotation = placement.rotation;
        mesh.tint = image->GetTint();
        mesh.tint.a *= image->GetOpacity();
        if (selectionDragging && selection->IsSelected(componentPairs[i].second))
        {
            mesh.tint.a *= 0.5f;
        }
        mesh.parameters[0] = static_cast<float>(ReadValue(image->GetOffsetX(), pool));
        mesh.parameters[1] = static_cast<float>(ReadValue(image->GetOffsetY(), pool));
        mesh.parameters[2] = static_cast<float>(ReadValue(image->GetScaleX(), pool));
        mesh.parameters[3] = static_cast<float>(ReadValue(image->GetScaleY(), pool));
        mesh.identifier = 0;
        mesh.masked = false;
        mesh.ignoreZoom = player && IgnoresZoom(object->GetFlags());
        mesh.ignorePan = player && IgnoresPan(object->GetFlags());
        mesh.verticesChanged = false;
        mesh.blendMode = image->GetBlending();
        mesh.filter = image->GetFiltering();
        context.DrawMesh(mesh);
    }
}
} // namespace Tvr
