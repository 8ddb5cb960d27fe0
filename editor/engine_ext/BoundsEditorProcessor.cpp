// Resizing, scaling and reshaping objects on the stage by their corner handles, and moving pivots by the
// pivot handle. The selection manager drags the handle objects; this processor turns where the dragged
// handle now is into the object's new outline, scale, position or pivot, then puts every handle back on
// the outline. The stage tool records the drag for undo when the mouse is released.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorProcessors.h"

#include "engine/app/AppRoot.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Region.h"
#include "engine/game/InputManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"

#include <cmath>
#include <vector>

namespace Tvr
{
namespace
{
constexpr Keycode kShiftKey = static_cast<Keycode>(36);
constexpr Keycode kControlKey = static_cast<Keycode>(46);

enum EditMode : int32_t
{
    kNoEditing = 0,
    kFreeShape = 1,
    kResize = 2,
    kScale = 3,
    kImageScale = 4,
};

// Points beyond the outline's end read as (0, 0) and are never written.
Vector2 PointAt(const Region& region, int index)
{
    return index >= 0 && static_cast<size_t>(index) < region.GetPointCount() ? region.GetPoints()[index]
                                                                             : Vector2::ZERO;
}

void SetPointAt(Region& region, int index, const Vector2& point)
{
    if (index >= 0 && static_cast<size_t>(index) < region.GetPointCount())
    {
        region.GetPoints()[index] = point;
    }
}

// Keeps a four-point outline rectangular after corner i moved: its two neighbours follow it.
void ApplyRectangleRule(Region& l, int i)
{
    const Vector2 p0 = PointAt(l, 0);
    const Vector2 p1 = PointAt(l, 1);
    const Vector2 p2 = PointAt(l, 2);
    const Vector2 p3 = PointAt(l, 3);
    switch (i)
    {
    case 0:
        SetPointAt(l, 1, {p0.x, p1.y});
        SetPointAt(l, 3, {p3.x, p0.y});
        break;
    case 1:
        SetPointAt(l, 2, {p2.x, p1.y});
        SetPointAt(l, 0, {p1.x, p0.y});
        break;
    case 2:
        SetPointAt(l, 3, {p2.x, p3.y});
        SetPointAt(l, 1, {p1.x, p2.y});
        break;
    case 3:
        SetPointAt(l, 0, {p0.x, p3.y});
        SetPointAt(l, 2, {p3.x, p2.y});
        break;
    default:
        break;
    }
}

Vector2 Reciprocal(const Vector2& s)
{
    return {s.x != 0.0f ? 1.0f / s.x : 1.0f, s.y != 0.0f ? 1.0f / s.y : 1.0f};
}

// World outline into the object's unrotated, unscaled frame about c, and back (exact inverses).
Region ToLocal(const Region& world, const Vector2& c, float rotation, const Vector2& scale)
{
    return world.ApplyOffset(Vector2::ZERO - c)
        .ApplyRotationWithCentroid(-rotation, Vector2::ZERO)
        .ApplyScale(Reciprocal(scale));
}

Region ToWorld(const Region& local, const Vector2& c, float rotation, const Vector2& scale)
{
    return local.ApplyScale(scale).ApplyRotationWithCentroid(rotation, Vector2::ZERO).ApplyOffset(c);
}

// The scale factor along one axis from a new and an old extent. An extent of zero on either side gives no
// factor (1): a corner dropped on its opposite corner must not collapse the object to a zero scale that
// no later drag could undo.
float ScaleRatio(float now, float before)
{
    return now != 0.0f && before != 0.0f ? now / before : 1.0f;
}

// The new pivot that keeps corner q in place when the object scales by (rx, ry) about its own axes.
Vector2 ScaledAbout(const Vector2& q, const Vector2& p, const Vector2& ratio, float rotation)
{
    const Vector2 d = TurnVector(p - q, -rotation);
    return q + TurnVector(Vector2(ratio.x * d.x, ratio.y * d.y), rotation);
}

// Width over height of the object's first image, 1 without one.
float ImageAspect(const GameObject& object)
{
    const Handle<RenderImageComponent> image = object.GetComponent<RenderImageComponent>();
    if (!image.Valid())
    {
        return 1.0f;
    }
    const Vector2 size = image->GetSize();
    return size.y != 0.0f ? size.x / size.y : 0.0f;
}

Handle<GameObject> MakeBoundsPoint(int pool)
{
    Handle<GameObject> handle = MakeHandleObject(pool, "__Bounds Point", true);
    Handle<RenderBoundsComponent> bounds = handle->AddComponent<RenderBoundsComponent>();
    bounds->SetOnlyWhenSelected(false);
    bounds->SetWidth(0.5f);
    bounds->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    return handle;
}
} // namespace

void BoundsEditorProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetSelectionManager().Valid())
    {
        return;
    }
    SelectionManager& selection = *root->GetSelectionManager();
    const Handle<InputManager> input = root->GetInputManager();
    const bool shift = input.Valid() && input->GetKey(kShiftKey);
    const bool control = input.Valid() && input->GetKey(kControlKey);
    const Handle<SceneManager> scenes = root->GetSceneManager();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    const float zoom = GetStageZoom(*root);

    for (const Handle<GameObject>& handle : mBoundsPointHandles)
    {
        if (handle.Valid())
        {
            handle->SetEnabled(false);
        }
    }

    const Handle<GameObject> dragged = selection.GetSelectedControl();
    const bool dragging = dragged.Valid() && selection.IsDragging();

    if (mPivotHandle.Valid())
    {
        const Handle<GameObject> first = selection.GetSelected(0);
        const bool bare = first.Valid() && first->GetBounds().GetPointCount() == 0;
        if (dragging && dragged.Equal(mPivotHandle) && selection.GetSelectedCount() == 1 && first.Valid() &&
            (control || bare))
        {
            if (bare && !control)
            {
                first->SetPosition(mPivotHandle->GetPosition());
            }
            else
            {
                first->MovePivot(mPivotHandle->GetPosition());
            }
        }
        mPivotHandle->SetEnabled(false);
    }

    if (GetCurrentStageTool(GetPool()) != kSelectionTool)
    {
        return;
    }

    const SelectedSet selected(&selection);
    std::vector<GameObject*> placing;
    for (size_t pair = 0; pair < componentPairs.size(); ++pair)
    {
        auto* bounds = ComponentAs<RenderBoundsComponent>(componentPairs[pair].first);
        const Handle<GameObject> objectHandle = componentPairs[pair].second;
        GameObject* object = objectHandle.Get();
        if (bounds == nullptr || object == nullptr || !selected.Contains(objectHandle) || !object->GetEnabled() ||
            object->GetBounds().GetPointCount() == 0)
        {
            continue;
        }
        const int32_t mode = bounds->GetBoundsMode();
        if (mode == kNoEditing)
        {
            continue;
        }

        if (dragging)
        {
            const Region stored = object->GetBounds();
            Region world = object->GetWorldBounds();
            const Vector2 c = world.GetCentroid();
            const float rotation = object->GetRotation();
            const Vector2 scale = object->GetScale();
            int corner = -1;
            for (size_t i = 0; i < world.GetPointCount() && i < mBoundsPointHandles.size(); ++i)
            {
                if (mBoundsPointHandles[i].Valid() && mBoundsPointHandles[i].Equal(dragged))
                {
                    corner = static_cast<int>(i);
                    break;
                }
            }
            int opposite = 0;
            if (corner >= 0)
            {
                world.GetPoints()[static_cast<size_t>(corner)] =
                    mBoundsPointHandles[static_cast<size_t>(corner)]->GetPosition();
                opposite = (corner + 2) % 4;
            }

            if ((mode == kResize || mode == kScale) && corner >= 0)
            {
                Region local = ToLocal(world, c, rotation, scale);
                ApplyRectangleRule(local, corner);
                if (shift)
                {
                    const float aspect = ImageAspect(*object);
                    if (aspect > 0.0f)
                    {
                        const Vector2 li = PointAt(local, corner);
                        const Vector2 lj = PointAt(local, opposite);
                        const float dx = li.x - lj.x;
                        const float dy = dx / aspect;
                        // Corners 0 and 2 lie on one diagonal, 1 and 3 on the other.
                        const float sign = corner % 2 == 0 ? 1.0f : -1.0f;
                        SetPointAt(local, corner, {lj.x + dx, lj.y + sign * dy});
                        ApplyRectangleRule(local, corner);
                    }
                }
                const Region moved = ToWorld(local, c, rotation, scale);
                const float nx = PointAt(local, corner).x - PointAt(local, opposite).x;
                const float ny = PointAt(local, corner).y - PointAt(local, opposite).y;
                const float ox = PointAt(stored, corner).x - PointAt(stored, opposite).x;
                const float oy = PointAt(stored, corner).y - PointAt(stored, opposite).y;
                const Vector2 position = object->GetPosition();
                const Vector2 anchor = PointAt(world, opposite);
                if (mode == kResize)
                {
                    const Vector2 ratio(nx != 0.0f && ox != 0.0f ? nx / ox : nx,
                                        ny != 0.0f && oy != 0.0f ? ny / oy : ny);
                    const Vector2 shiftBy = moved.GetCentroid() - c;
                    if (shiftBy.DistanceSquared(Vector2::ZERO) >= 1e-5f)
                    {
                        const Vector2 pivot = ScaledAbout(anchor, position, ratio, rotation);
                        object->SetPosition(position + shiftBy);
                        SetWorldSpaceBounds(*object, moved);
                        object->MovePivot(pivot);
                    }
                }
                else
                {
                    const Vector2 ratio(ScaleRatio(nx, ox), ScaleRatio(ny, oy));
                    if (std::fabs(ratio.x - 1.0f) >= 1e-5f || std::fabs(ratio.y - 1.0f) >= 1e-5f)
                    {
                        object->MovePivot(anchor);
                        object->SetScale(Vector2(scale.x * ratio.x, scale.y * ratio.y));
                        object->MovePivot(ScaledAbout(anchor, position, ratio, rotation));
                    }
                }
            }
            else if (mode == kImageScale && corner >= 0 && !control)
            {
                Region local = ToLocal(world, c, rotation, scale);
                ApplyRectangleRule(local, corner);
                const float nx = PointAt(local, corner).x - PointAt(local, opposite).x;
                const float ny = PointAt(local, corner).y - PointAt(local, opposite).y;
                const float ox = PointAt(stored, corner).x - PointAt(stored, opposite).x;
                const float oy = PointAt(stored, corner).y - PointAt(stored, opposite).y;
                Vector2 newScale(scale.x * ScaleRatio(nx, ox), scale.y * ScaleRatio(ny, oy));
                if (shift)
                {
                    newScale.y = newScale.x;
                }
                const Vector2 ratio(ScaleRatio(newScale.x, scale.x), ScaleRatio(newScale.y, scale.y));
                if (std::fabs(ratio.x - 1.0f) >= 1e-5f || std::fabs(ratio.y - 1.0f) >= 1e-5f)
                {
                    const Vector2 position = object->GetPosition();
                    const Vector2 anchor = PointAt(world, opposite);
                    object->MovePivot(anchor);
                    object->SetScale(newScale);
                    object->MovePivot(ScaledAbout(anchor, position, ratio, rotation));
                }
            }
            else
            {
                // One point moves alone (or none, when another control is dragged); the object's position
                // follows the outline's average.
                object->SetPosition(object->GetPosition() + (world.GetCentroid() - c));
                SetWorldSpaceBounds(*object, world);
            }
        }

        const size_t count = object->GetBounds().GetPointCount();
        while (mBoundsPointHandles.size() < count)
        {
            mBoundsPointHandles.push_back(MakeBoundsPoint(GetPool()));
            if (scene.Valid())
            {
                scene->AddObject(mBoundsPointHandles.back());
            }
        }
        if (!mPivotHandle.Valid())
        {
            mPivotHandle = MakeBoundsPoint(GetPool());
            mPivotHandle->GetName()->Set("__Pivot");
            UpdateHandleScale(*mPivotHandle, zoom);
            if (scene.Valid())
            {
                scene->AddObject(mPivotHandle);
            }
        }
        placing.push_back(object);
    }

    // Each handle ends where the last object that has it puts it, so the handles are placed from the last
    // object back: an object's outline is only worked out while it still has a handle no later one placed.
    // With many objects selected, that is what keeps the pass cheap.
    if (placing.empty())
    {
        return;
    }
    PlaceHandle(*mPivotHandle, placing.back()->GetPosition());
    if (control)
    {
        mPivotHandle->SetEnabled(true);
        UpdateHandleScale(*mPivotHandle, zoom);
    }
    size_t placed = 0;
    for (auto object = placing.rbegin(); object != placing.rend(); ++object)
    {
        const size_t count = (*object)->GetBounds().GetPointCount();
        if (count <= placed)
        {
            continue;
        }
        const Region world = (*object)->GetWorldBounds();
        for (size_t i = placed; i < count; ++i)
        {
            GameObject& handle = *mBoundsPointHandles[i];
            UpdateHandleScale(handle, zoom);
            PlaceHandle(handle, world.GetPoints()[i]);
            handle.SetEnabled(true);
        }
        placed = count;
    }
}
} // namespace Tvr
