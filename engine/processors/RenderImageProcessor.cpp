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

// A pass over thousands of objects scattered on the heap waits on memory at every object unless it asks
// for each picture's memory a few pictures ahead. Only the lines the pass reads are asked for: asking for
// every line of both objects overflows the core's queue of pending loads, and the requests that matter are
// dropped.
// Where, from the start of its component, a picture's pass reads: taken from the first image component met,
// so that pictures further on are asked for by address alone (the pass has not yet told their class).
class PictureLines
{
public:
    bool Known() const { return mKnown; }
    void Learn(RenderImageComponent& image)
    {
        const char* base = reinterpret_cast<const char*>(static_cast<const Object*>(&image));
        // The object's own header (its class and tracking slot, read by the handle's check and the class
        // test) comes first; the nine-slice borders lie just before the mesh frames.
        const void* fields[] = {static_cast<const Object*>(&image), &image.GetImage(), &image.GetTint(),
                                image.GetNinePatchBorders(), &image.GetDrawOffset()};
        for (size_t i = 0; i < kFields; ++i)
        {
            mOffsets[i] = static_cast<const char*>(fields[i]) - base;
        }
        mKnown = true;
    }
    void Prefetch(const void* component, const GameObject* object) const
    {
        if (component != nullptr)
        {
            for (const std::ptrdiff_t offset : mOffsets)
            {
                __builtin_prefetch(static_cast<const char*>(component) + offset);
            }
        }
        if (object != nullptr)
        {
            const char* at = reinterpret_cast<const char*>(object);
            for (size_t line = 0; line < GameObject::kHotBytes; line += 64)
            {
                __builtin_prefetch(at + line);
            }
        }
    }

private:
    static constexpr size_t kFields = 5;
    std::ptrdiff_t mOffsets[kFields] = {};
    bool mKnown = false;
};

// An axis-aligned rectangle whose first edge is vertical takes one grid cell; any other four corners are
// drawn as a finer grid so that the texture follows the bilinear shape.
int SubdivisionsFor(const Region& corners)
{
    const RegionPoints& p = corners.GetPoints();
    constexpr float kSnap = 1e-5f;
    const bool aligned = std::fabs(p[0].x - p[1].x) < kSnap && std::fabs(p[3].x - p[2].x) < kSnap &&
                         std::fabs(p[0].y - p[3].y) < kSnap && std::fabs(p[1].y - p[2].y) < kSnap;
    return aligned ? 1 : 8;
}

void BuildMesh(const Handle<RenderContext>& context, RenderImageComponent& image, const GameObject& object,
               uint64_t meshId, int& offset)
{
    RenderContext& render = *context.Get();
    const Region& bounds = object.GetBounds();
    if (!image.GetNinePatch() && bounds.GetPointCount() == 4)
    {
        // Pictures of one size and shape share their vertices: each draws them at its own place.
        int count = 0;
        MeshUtils::CreateSharedQuadFromRegion(context, meshId, bounds, SubdivisionsFor(bounds), offset, count);
        return;
    }
    int count = render.GetVertexCountForMesh(meshId);
    if (render.IsMeshShared(meshId))
    {
        // A shared run is never written in place: the builders below take a block of the mesh's own.
        offset = -1;
    }
    if (image.GetNinePatch())
    {
        const Vector2 authored = image.GetAuthoredImageSize();
        const float* borders = image.GetNinePatchBorders();
        MeshUtils::Create9PatchFromRegion(context, authored.x, authored.y, bounds.ApplyScale(object.GetScale()),
                                          Vector2(borders[0], borders[1]), Vector2(borders[2], borders[3]), offset,
                                          count);
    }
    else
    {
        MeshUtils::TesselatePolygon(context, image.GetAuthoredImageSize(), bounds, offset, count);
    }
    // Registered even when empty (a polygon without area): the empty run is not rebuilt every frame, and
    // its record, with no vertices, is dropped when queued.
    render.RegisterMesh(meshId, offset, count);
}
// The world transform and enabled state of the parent last met in a pass. Pictures under one parent
// mostly come in runs, and nothing the pass does moves or disables an object, so the parent's walk to the
// root is made once per run rather than once per picture.
class ParentRun
{
public:
    // Whether the object and all its ancestors are enabled; when so, its world transform.
    bool Place(const GameObject& object, Vector2& position, float& rotation, Vector2& scale)
    {
        if (!object.GetEnabledFlag())
        {
            return false;
        }
        const GameObject* parent = object.GetParentObject();
        if (parent == nullptr)
        {
            object.GetWorldTransform(position, rotation, scale);
            return true;
        }
        if (parent != mParent)
        {
            mParent = parent;
            mEnabled = parent->GetEnabled();
            if (mEnabled)
            {
                parent->GetWorldTransform(mPosition, mRotation, mScale);
            }
        }
        if (!mEnabled)
        {
            return false;
        }
        object.ComposeWorldTransform(mPosition, mRotation, mScale, position, rotation, scale);
        return true;
    }

private:
    const GameObject* mParent = nullptr;
    bool mEnabled = false;
    Vector2 mPosition;
    float mRotation = 0.0f;
    Vector2 mScale;
};

// The host textures of the images met in a pass. Nothing else runs within the pass that could change an
// image, so each image's texture is looked up (and sent when it changed) once per pass; pictures of a few
// images taking turns find theirs here without the context's look-up.
class PassTextures
{
public:
    int Find(RenderContext& context, const Handle<ImageAsset>& image)
    {
        const ImageAsset* key = image.Get();
        for (size_t i = 0; i < mCount; ++i)
        {
            if (mImages[i] == key)
            {
                return mTextures[i];
            }
        }
        const int texture = context.GetTextureHandle(image);
        // Past the table's room the oldest entry makes way.
        const size_t slot = mCount < kRoom ? mCount++ : (mNext++ % kRoom);
        mImages[slot] = key;
        mTextures[slot] = texture;
        return texture;
    }

private:
    static constexpr size_t kRoom = 8;
    const ImageAsset* mImages[kRoom] = {};
    int mTextures[kRoom] = {};
    size_t mCount = 0;
    size_t mNext = 0;
};

// Cell mapping changes the picture only with a positive cell width; a literal that is not positive is
// told without the call that resolves the component's three cell values.
bool MayMapCells(RenderImageComponent& image)
{
    if (!image.HasTextureValues())
    {
        return false;
    }
    const ValueReference& width = image.GetCellSizeX();
    return !width.IsLiteral() || width.GetLiteral() > 0.0;
}
} // namespace

void RenderImageProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(*this);
    if (!root.Valid())
    {
        return;
    }
    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const Handle<TimeManager> time = root->GetTimeManager();
    const int32_t frame = time.Valid() ? static_cast<int32_t>(time->GetFrameCounter()) : 0;
    const bool editor = root->GetMode() == AppRoot::Mode::Editor;
    const bool player = root->GetMode() == AppRoot::Mode::Player;
    const Handle<SelectionManager> selection = root->GetSelectionManager();
    const bool selectionDragging = editor && selection.Valid() && selection->IsDragging();
    const int pool = GetPool();

    if (mKnownContext != &context || mKnownRevision != context.GetMeshRevision())
    {
        mKnownRuns.clear();
        mKnownContext = &context;
        mKnownRevision = context.GetMeshRevision();
    }
    mKnownRuns.resize(componentPairs.size());
    context.ReserveDraws(componentPairs.size());
    ParentRun parents;
    PictureLines lines;
    PassTextures textures;
    // How many pictures ahead the pass asks for the memory of the components and objects it will read.
    constexpr int32_t kPrefetchAhead = 8;
    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        if (lines.Known() && i + kPrefetchAhead < static_cast<int32_t>(componentPairs.size()))
        {
            const auto& ahead = componentPairs[static_cast<size_t>(i + kPrefetchAhead)];
            lines.Prefetch(ahead.first.Get(), ahead.second.Get());
        }
        auto* image = AsImageComponent(componentPairs[i].first);
        GameObject* object = componentPairs[i].second.Get();
        if (image == nullptr || object == nullptr || !image->GetImage().Valid())
        {
            continue;
        }
        if (!lines.Known())
        {
            lines.Learn(*image);
        }
        if (MayMapCells(*image))
        {
            image->UpdateCellMapping();
        }
        bool sizeChanged = image->GetMeshFrame() < image->GetSizeFrame();
        if (object->GetBounds().GetPointCount() == 0 || sizeChanged)
        {
            const Vector2 half = image->GetSize() * 0.5f;
            object->SetBounds(Region{Vector2(-half.x, -half.y), Vector2(-half.x, half.y), Vector2(half.x, half.y),
                                     Vector2(half.x, -half.y)});
        }
        Vector2 worldPosition;
        float worldRotation = 0.0f;
        Vector2 worldScale;
        if (!parents.Place(*object, worldPosition, worldRotation, worldScale))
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
        KnownRun& known = mKnownRuns[static_cast<size_t>(i)];
        // Once this pass has built a mesh, the runs known before are not trusted again until the next pass
        // has looked them all up: a mesh may be drawn by more than one pair.
        if (known.meshId != meshId || context.GetMeshRevision() != mKnownRevision)
        {
            known.meshId = meshId;
            context.GetMeshRun(meshId, known.offset, known.count);
        }
        int offset = known.offset;
        int vertexCount = known.count;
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
            vertexCount = context.GetVertexCountForMesh(meshId);
            known = KnownRun{meshId, offset, vertexCount};
        }

        const DrawPlacement placement = PlaceAtPivot(*object, worldPosition, worldRotation, worldScale);
        Mesh mesh;
        mesh.vertexOffset = offset;
        mesh.vertexCount = vertexCount;
        mesh.textureId = textures.Find(context, image->GetImage());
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
        if (image->HasTextureValues())
        {
            mesh.parameters[0] = static_cast<float>(ReadValue(image->GetOffsetX(), pool));
            mesh.parameters[1] = static_cast<float>(ReadValue(image->GetOffsetY(), pool));
            mesh.parameters[2] = static_cast<float>(ReadValue(image->GetScaleX(), pool));
            mesh.parameters[3] = static_cast<float>(ReadValue(image->GetScaleY(), pool));
        }
        else
        {
            // The neutral mapping: the whole image.
            mesh.parameters[0] = 0.0f;
            mesh.parameters[1] = 0.0f;
            mesh.parameters[2] = 1.0f;
            mesh.parameters[3] = 1.0f;
        }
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
