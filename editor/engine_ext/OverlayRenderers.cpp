// The stage's drawing aids: render-bounds outlines, hit-region fills, and the physics shapes and
// constraints of the selected objects. They only draw; each mesh stays registered under its component
// and is rebuilt only when what it shows changed.
#include "editor/engine_ext/EditorProcessors.h"

#include "engine/app/AppRoot.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SelectionManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kPremultipliedBlend = 0;
constexpr int32_t kAlphaBlend = 1;
constexpr int32_t kInvertingBlend = 3;

const Color kShadowColor(0.0f, 0.0f, 0.0f, 1.0f);
const Color kShapeColor(1.0f, 0.5f, 0.0f, 0.7f);
const Color kPinColor(0.5f, 0.0f, 1.0f, 0.7f);
const Color kConstraintLineColor(0.5f, 0.0f, 1.0f, 1.0f);

// An overlay record over a vertex run: white texture, unit scale, above the game's own meshes.
Mesh OverlayRecord(int offset, int count, int texture, int32_t blend)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = count;
    mesh.textureId = texture;
    mesh.layer = kOverlayLayer;
    mesh.blendMode = blend;
    return mesh;
}

// A new block is registered; one rewritten in place only needs its range marked.
void PublishBuild(RenderContext& context, uint64_t meshId, bool newBlock, int offset, int count)
{
    if (newBlock)
    {
        context.RegisterMesh(meshId, offset, count);
    }
    context.MarkVertexRangeChanged(offset, count);
}

// Without a time manager the frame is 0, and builds are then stamped with 0.
uint32_t CurrentFrame(const AppRoot& root)
{
    const TimeManager* time = root.PeekTimeManager();
    return time != nullptr ? time->GetFrameCounter() : 0;
}

// The selected objects that are enabled with all their parents, as the selection stood at the start.
std::vector<Handle<GameObject>> EnabledSelection(const AppRoot& root)
{
    std::vector<Handle<GameObject>> objects;
    const Handle<SelectionManager> selection = root.GetSelectionManager();
    if (!selection.Valid())
    {
        return objects;
    }
    objects.reserve(selection->GetSelectedObjects().size());
    for (const Handle<GameObject>& object : selection->GetSelectedObjects())
    {
        if (object.Valid() && object->GetEnabled())
        {
            objects.push_back(object);
        }
    }
    return objects;
}
} // namespace

// Works in two stages for each pair: the outline mesh is brought up to date when the zoom, the
// world scale or the bounds revision differs from what mBuilt recorded, then it is drawn five
// times, as four black shifted copies and one tinted outline that share the same vertices.
void RenderBoundsProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const float zoom = GetStageZoom(*root);
    // Compared before the new zoom is stored, so just one pass sees a change. The line width is
    // baked into the vertices as GetWidth() times unit, which is why a new zoom outdates the
    // meshes.
    const bool zoomChanged = zoom != mLastZoom;
    mLastZoom = zoom;
    const float unit = ScreenUnit(zoom);
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const SelectedSet selected(root->GetSelectionManager().Get());
    const uint32_t frame = CurrentFrame(*root);
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        auto* bounds = ComponentAs<RenderBoundsComponent>(componentPairs[i].first);
        const Handle<GameObject> objectHandle = componentPairs[i].second;
        GameObject* object = objectHandle.Get();
        if (bounds == nullptr || object == nullptr)
        {
            continue;
        }
        // An enabled object is outlined without being selected unless its component asks for
        // selected objects only.
        const bool shown = object->GetEnabled() && (!bounds->GetOnlyWhenSelected() || selected.Contains(objectHandle));
        const bool empty = object->GetBounds().GetPointCount() == 0;
        // A zoom change rebuilds hidden outlines too, so that showing one later needs no rebuild.
        if (!zoomChanged && (!shown || empty))
        {
            continue;
        }
        const uint64_t meshId = bounds->GetUniqueID();
        int offset = context.GetVertexOffsetForMesh(meshId);
        int count = context.GetVertexCountForMesh(meshId);
        // The outline is the bounds at the world scale, as the game's hit test takes them; only rotation
        // and position are left to the draw.
        const DrawPlacement placement = PlaceAtPivot(*object);
        BuiltOutline& built = mBuilt[meshId];
        // The lookup above creates a default entry the first time a component is met; the offset
        // of -1, meaning no vertex block yet, forces that first build whatever the entry holds.
        // Position and rotation are left out of the test because the draw applies them.
        if (zoomChanged || offset == -1 || built.scale.x != placement.scale.x || built.scale.y != placement.scale.y ||
            built.boundsRevision != object->GetBoundsRevision())
        {
            const Region scaled = object->GetBounds().ApplyScale(placement.scale);
            // offset and count go in as the present block and come back as the one written, so the
            // publishing and drawing below must use the updated values.
            const bool newBlock =
                MeshUtils::CreateOrUpdateOutline(contextHandle, scaled, bounds->GetWidth() * unit, true, offset, count);
            PublishBuild(context, meshId, newBlock, offset, count);
            bounds->SetMeshFrame(static_cast<int32_t>(frame));
            built.scale = placement.scale;
            built.boundsRevision = object->GetBoundsRevision();
        }
        // The same flags are tested again because a zoom change lets hidden and empty outlines
        // through to the rebuild; they must not be drawn.
        if (!shown || empty)
        {
            continue;
        }
        // With unit 0.5 and an object at (100, 40) the black copies go to (99.5, 40), (100, 39.5),
        // (100.5, 40) and (100, 40.5), which leaves a thin rim around the tinted line at any zoom.
        static constexpr float kShifts[4][2] = {{-1.0f, 0.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
        for (const auto& shift : kShifts)
        {
            Mesh shadow = OverlayRecord(offset, count, white, kPremultipliedBlend);
            shadow.x = placement.position.x + shift[0] * unit;
            shadow.y = placement.position.y + shift[1] * unit;
            shadow.rotation = placement.rotation;
            shadow.tint = kShadowColor;
            context.DrawMesh(shadow);
        }
        Mesh outline = OverlayRecord(offset, count, white, kInvertingBlend);
        outline.x = placement.position.x;
        outline.y = placement.position.y;
        outline.rotation = placement.rotation;
        outline.tint = bounds->GetColor();
        context.DrawMesh(outline);
    }
}

// Fills the bounds polygon of every enabled object in the pairs, selected or not. Unlike the
// outline, the mesh is built at unit scale and the object's scale is applied by the draw, so
// moving, turning or resizing costs no rebuild; a new bounds revision does.
void RenderHitRegionProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const uint32_t frame = CurrentFrame(*root);
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        auto* region = ComponentAs<HitRegionComponent>(componentPairs[i].first);
        GameObject* object = componentPairs[i].second.Get();
        if (region == nullptr || object == nullptr || object->GetBounds().GetPointCount() == 0 || !object->GetEnabled())
        {
            continue;
        }
        const uint64_t meshId = region->GetUniqueID();
        int offset = context.GetVertexOffsetForMesh(meshId);
        int count = context.GetVertexCountForMesh(meshId);
        // Looked up with find so that a missing record counts as outdated and is not mistaken for
        // revision 0: a mesh that has vertices but no record here is tessellated once and then
        // recorded.
        auto built = mBuiltRevision.find(meshId);
        if (offset == -1 || built == mBuiltRevision.end() || built->second != object->GetBoundsRevision())
        {
            const bool newBlock =
                MeshUtils::TesselatePolygon(contextHandle, Vector2(1.0f, 1.0f), object->GetBounds(), offset, count);
            PublishBuild(context, meshId, newBlock, offset, count);
            region->SetMeshFrame(static_cast<int32_t>(frame));
            mBuiltRevision[meshId] = object->GetBoundsRevision();
        }
        const DrawPlacement placement = PlaceAtPivot(*object);
        Mesh fill = OverlayRecord(offset, count, white, kAlphaBlend);
        fill.x = placement.position.x;
        fill.y = placement.position.y;
        fill.scaleX = placement.scale.x;
        fill.scaleY = placement.scale.y;
        fill.rotation = placement.rotation;
        fill.tint = region->GetFillColor();
        context.DrawMesh(fill);
    }
}

// Takes its objects from the selection, not from componentPairs, so the shapes of unselected or
// disabled objects cost nothing here.
void RenderPhysicsShapeProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    for (const Handle<GameObject>& object : EnabledSelection(*root))
    {
        // An object may carry several shapes. Each gets a mesh under its own component's
        // identifier, so they do not overwrite one another, while all share the object's one
        // placement.
        std::vector<Handle<PhysicsShapeComponent>> shapes;
        object->GetComponents(shapes);
        if (shapes.empty())
        {
            continue;
        }
        const DrawPlacement placement = PlaceAtPivot(*object);
        for (const Handle<PhysicsShapeComponent>& shape : shapes)
        {
            // Shapes follow their object's size and settings without a change stamp: rebuilt every frame,
            // which only selected objects cost.
            const uint64_t meshId = shape->GetUniqueID();
            int offset = context.GetVertexOffsetForMesh(meshId);
            int count = context.GetVertexCountForMesh(meshId);
            const bool newBlock = MeshUtils::TesselatePolygon(contextHandle, Vector2(1.0f, 1.0f),
                                                              shape->GetShapeAsRegion(object), offset, count);
            PublishBuild(context, meshId, newBlock, offset, count);
            // The draw adds position and rotation but no scale, so the region returned by
            // GetShapeAsRegion must already have its final size. Setting scaleX and scaleY here,
            // as the hit-region fill does, would scale it once more.
            Mesh fill = OverlayRecord(offset, count, white, kAlphaBlend);
            fill.x = placement.position.x;
            fill.y = placement.position.y;
            fill.rotation = placement.rotation;
            fill.tint = kShapeColor;
            context.DrawMesh(fill);
        }
    }
}

// Forgets the shared pin circle: with a count of 0 the next Process builds it again before drawing
// a pin.
void RenderPhysicsConstraintProcessor::Init()
{
    mPinCircleOffset = -1;
    mPinCircleCount = 0;
}

// Walks the selected objects' constraints, places each pin in stage coordinates and marks it with
// the shared circle. The joining line is built from those stage positions directly, so its draw
// record carries no position or rotation, and the mesh has to be rebuilt when the pins move.
void RenderPhysicsConstraintProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid())
    {
        return;
    }
    const float zoom = GetStageZoom(*root);
    // The joining lines are built with unit as their width, so a changed zoom outdates them; the
    // pin circle is built without it and is left alone.
    const bool zoomChanged = zoom != mLastZoom;
    mLastZoom = zoom;
    const float unit = ScreenUnit(zoom);
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const uint32_t frame = CurrentFrame(*root);
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    // One circle serves every pin.
    const uint64_t circleId = GetUniqueID();
    // The context is asked as well as the cached count: once it no longer reports vertices under
    // this identifier, the cached offset must not be drawn from any more.
    if (mPinCircleCount == 0 || context.GetVertexCountForMesh(circleId) < 1)
    {
        // Starts from "no block" instead of the cached values, so the circle is not written into a
        // range that is no longer registered to it.
        int offset = -1;
        int count = 0;
        const bool newBlock = MeshUtils::CreateCircle(contextHandle, 10.0f, 36, offset, count);
        PublishBuild(context, circleId, newBlock, offset, count);
        mPinCircleOffset = offset;
        mPinCircleCount = count;
    }
    auto drawPin = [&](const Vector2& at)
    {
        Mesh pin = OverlayRecord(mPinCircleOffset, mPinCircleCount, white, kAlphaBlend);
        pin.x = at.x;
        pin.y = at.y;
        pin.tint = kPinColor;
        context.DrawMesh(pin);
    };
    // A pin of (10, 0) on a body at (100, 50) stays 10 units from that point at any angle and any
    // scale of the body.
    auto pinOf = [](const GameObject& body, const Vector2& pin)
    {
        // The pin turns with its body but does not scale with it.
        return body.GetPosition() + TurnVector(pin, body.GetRotation());
    };

    for (const Handle<GameObject>& object : EnabledSelection(*root))
    {
        std::vector<Handle<PhysicsConstraintComponent>> constraints;
        object->GetComponents(constraints);
        for (const Handle<PhysicsConstraintComponent>& constraint : constraints)
        {
            // Both references are resolved relative to the object that carries the constraint, so
            // that object has to be passed along with them.
            const Handle<GameObject> bodyA = ResolveGameObjectReference(object, constraint->GetBodyAReference());
            const Handle<GameObject> bodyB = ResolveGameObjectReference(object, constraint->GetBodyBReference());
            Vector2 pinA;
            if (bodyA.Valid())
            {
                pinA = pinOf(*bodyA, constraint->GetPinA(GetPool()));
                drawPin(pinA);
            }
            // Without a second body there is nothing to join. The first pin, if its body was
            // found, has already been drawn.
            if (!bodyB.Valid())
            {
                continue;
            }
            const Vector2 pinB = pinOf(*bodyB, constraint->GetPinB(GetPool()));
            // Every constraint marks both pins; only the kinds that hold a distance join them with a line.
            const int32_t type = constraint->GetContactType();
            if (type != 0 && type != 2 && type != 6)
            {
                drawPin(pinB);
                continue;
            }
            const uint64_t lineId = constraint->GetUniqueID();
            int offset = context.GetVertexOffsetForMesh(lineId);
            int count = context.GetVertexCountForMesh(lineId);
            // Kept squared to avoid a square root; the limit of 1 is the same either way. Pins 3
            // units apart in x and 4 in y give 25 and get a line.
            const float distanceSquared = pinA.DistanceSquared(pinB);
            LineBuild& build = mLineBuilds[lineId];
            if (distanceSquared < 1.0f)
            {
                // Pins this close draw no line.
                offset = -1;
                // This clears just the local count, which suppresses the draw below. The block
                // stays registered and is found again by its identifier on a later pass.
                count = 0;
            }
            else if (distanceSquared > 1.0f)
            {
                const Vector2 sum = pinA + pinB;
                if (count == 0 || sum.DistanceSquared(build.pinSum) > 0.1f || zoomChanged ||
                    constraint->GetLastChangeFrame() > build.frame)
                {
                    Region line;
                    line.AddPoint(pinA);
                    line.AddPoint(pinB);
                    const bool newBlock =
                        MeshUtils::CreateOrUpdateSegmentedLine(contextHandle, line, unit, offset, count);
                    PublishBuild(context, lineId, newBlock, offset, count);
                    // Recorded on a real build only, so small shifts add up against the last built
                    // sum instead of being forgotten each frame. The limit is squared: a sum
                    // shifted by (0.3, 0) gives 0.09 and keeps the mesh, one shifted by (0.4, 0)
                    // gives 0.16 and rebuilds it.
                    build.frame = frame;
                    build.pinSum = sum;
                }
            }
            drawPin(pinB);
            if (count > 0)
            {
                Mesh mesh = OverlayRecord(offset, count, white, kPremultipliedBlend);
                mesh.tint = kConstraintLineColor;
                context.DrawMesh(mesh);
            }
        }
    }
}
} // namespace Tvr
