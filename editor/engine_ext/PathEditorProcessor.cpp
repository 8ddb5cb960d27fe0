// Editing paths on the stage: every path's point list follows the children of its object; a selected
// path shows one handle per control point, moves a point when its handle is dragged, inserts a point where
// the author double-clicks inside it, and fits its object's outline around its points.
#include "editor/engine_ext/EditorProcessors.h"

#include "engine/app/AppRoot.h"
#include "engine/components/PathComponent.h"
#include "engine/components/SplinePoint.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
// The refitted outline keeps this margin around the points.
constexpr float kOutlineMargin = 15.0f;

// The newest of the three stamps decides: with 12, 40 and 7 the result is 40, which counts as
// moved when the last pass was at frame 39.
uint32_t LatestTransformChange(const GameObject& object)
{
    return std::max({object.GetPositionChangeFrame(), object.GetRotationChangeFrame(), object.GetScaleChangeFrame()});
}

// The index before which a point at m goes: after the last with fewer than two points, else where the
// curve passes closest to m (sampled every hundredth of its length).
int InsertionIndex(const PathComponent& path, int pointCount, const Vector2& m)
{
    if (pointCount <= 1)
    {
        return pointCount;
    }
    const Handle<SplinePoint> first = path.GetPoint(0);
    // The search starts at the first point itself, or at the curve's start when that point is
    // missing. The strict comparison below keeps the earliest of equally near samples.
    float best = first.Valid() ? m.DistanceSquared(first->GetPosition()) : m.DistanceSquared(path.GetPositionOnPath(0));
    float bestT = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += 0.01f)
    {
        const float distance = m.DistanceSquared(path.GetPositionOnPath(t));
        if (distance < best)
        {
            best = distance;
            bestT = t;
        }
    }
    // Treats the points as evenly spread over the curve: 5 points make 4 spans, so a bestT of 0.3
    // gives 1.2, rounded up to index 2, between points 1 and 2. A bestT of 0 gives index 0, before
    // the first point.
    return static_cast<int>(std::ceil(static_cast<float>(pointCount - 1) * bestT));
}
} // namespace

void PathProcessor::Process()
{
    // Hidden ahead of every early return, so that no handle stays on the stage after a change of
    // tool or selection. The handles still needed are enabled again further down.
    for (const Handle<GameObject>& handle : mSplinePointHandles)
    {
        handle->SetEnabled(false);
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetSelectionManager().Valid() || GetCurrentStageTool(GetPool()) != kSelectionTool)
    {
        return;
    }
    SelectionManager& selection = *root->GetSelectionManager();
    const Handle<InputManager> input = root->GetInputManager();
    const Handle<SceneManager> scenes = root->GetSceneManager();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    const TimeManager* time = root->PeekTimeManager();
    const uint32_t frame = time != nullptr ? time->GetFrameCounter() : 0;
    const float zoom = GetStageZoom(*root);

    for (size_t pair = 0; pair < componentPairs.size(); ++pair)
    {
        const Handle<PathComponent> path = HandleCast<GameComponent, PathComponent>(componentPairs[pair].first);
        const Handle<GameObject> object = componentPairs[pair].second;
        if (ComponentAs<PathComponent>(componentPairs[pair].first) == nullptr || !object.Valid() ||
            IsInternalObject(*object))
        {
            continue;
        }

        // The points follow the object's children; a child moved since the last pass changes the curve.
        uint32_t& lastUpdate = mLastUpdateFrames[path->GetUniqueID()];
        std::vector<uint64_t> identifiers;
        bool moved = false;
        for (const Handle<GameObject>& child : object->GetChildren())
        {
            if (!child.Valid())
            {
                continue;
            }
            identifiers.push_back(child->GetPersistentIdentifier());
            // A path met for the first time has a lastUpdate of 0, so a child with any later stamp
            // marks its curve as changed.
            moved = moved || LatestTransformChange(*child) > lastUpdate;
        }
        const int childCount = static_cast<int>(identifiers.size());
        if (moved)
        {
            path->SetSplineChanged(true);
        }
        // Writes through the reference into mLastUpdateFrames, so it has to come after the loop
        // that compares against the old value.
        lastUpdate = frame;
        // Done before the selection test, so unselected paths follow their children too.
        path->UpdatePoints(identifiers);

        if (!selection.IsSelected(object) || !object->GetEnabled())
        {
            continue;
        }

        if (input.Valid())
        {
            // A press arms the insertion and the double-click disarms it, so a double-click that
            // is still reported on the next pass adds no second point without a new press.
            if (!mInsertArmed && input->GetMouseButtonDown(0))
            {
                mInsertArmed = true;
            }
            if (mInsertArmed && input->DoubleClick(0))
            {
                mInsertArmed = false;
                const Vector2 m = input->GetMousePosition();
                if (object->PointInBounds(m))
                {
                    path->InsertPoint(object, InsertionIndex(*path, childCount, m), m);
                    path->SetSplineChanged(true);
                    selection.SetSelection(object);
                }
            }
        }

        // Read after the insertion, which may have changed the number of points.
        const int pointCount = path->GetPointCount();
        const Handle<GameObject> dragged = selection.GetSelectedControl();
        // The dragged position is written to the point before the handles are placed below; the
        // other way round, the handle would be put back at the point's old position and the drag
        // lost.
        if (pointCount >= 1 && dragged.Valid() && selection.IsDragging())
        {
            // The second bound is needed because handles are created further down, so there may be
            // fewer of them here than points.
            for (int i = 0; i < pointCount && static_cast<size_t>(i) < mSplinePointHandles.size(); ++i)
            {
                if (mSplinePointHandles[static_cast<size_t>(i)].Equal(dragged))
                {
                    const Handle<SplinePoint> point = path->GetPoint(i);
                    if (point.Valid())
                    {
                        point->SetPosition(dragged->GetPosition());
                        path->SetSplineChanged(true);
                    }
                    break;
                }
            }
        }

        // The list only grows: with 3 handles present, a path of 5 points adds 2. A shorter path
        // leaves the surplus hidden, as set at the start of the pass.
        while (mSplinePointHandles.size() < static_cast<size_t>(pointCount))
        {
            mSplinePointHandles.push_back(MakeHandleObject(GetPool(), "__Spline Point", true));
            UpdateHandleScale(*mSplinePointHandles.back(), zoom);
            if (scene.Valid())
            {
                scene->AddObject(mSplinePointHandles.back());
            }
        }
        for (int i = 0; i < pointCount; ++i)
        {
            const Handle<SplinePoint> point = path->GetPoint(i);
            if (!point.Valid())
            {
                continue;
            }
            GameObject& handle = *mSplinePointHandles[static_cast<size_t>(i)];
            UpdateHandleScale(handle, zoom);
            PlaceHandle(handle, point->GetPosition());
            handle.SetEnabled(true);
        }

        // Drags, insertions and moved children all arrive here through the spline-changed flag; an
        // object without bounds gets them even when nothing moved.
        if (pointCount >= 1 && (object->GetBounds().GetPointCount() == 0 || path->GetSplineChanged()))
        {
            float minX = 0.0f;
            float maxX = 0.0f;
            float minY = 0.0f;
            float maxY = 0.0f;
            bool any = false;
            for (int i = 0; i < pointCount; ++i)
            {
                const Handle<SplinePoint> point = path->GetPoint(i);
                if (!point.Valid())
                {
                    continue;
                }
                // Bounds are relative to the object, hence the local position here, while the
                // handles above are placed with GetPosition().
                const Vector2 p = point->GetLocalPosition();
                // The first valid point sets all four limits; starting from the zeros would
                // stretch the box to the object's origin.
                minX = any ? std::min(minX, p.x) : p.x;
                maxX = any ? std::max(maxX, p.x) : p.x;
                minY = any ? std::min(minY, p.y) : p.y;
                maxY = any ? std::max(maxY, p.y) : p.y;
                any = true;
            }
            if (any)
            {
                // Points at (0, 0) and (100, 40) give the corners (-15, -15), (-15, 55), (115, 55)
                // and (115, -15). The margin also gives a single point, or points in a straight
                // row, a box with an area.
                object->SetBounds(Region{Vector2(minX - kOutlineMargin, minY - kOutlineMargin),
                                         Vector2(minX - kOutlineMargin, maxY + kOutlineMargin),
                                         Vector2(maxX + kOutlineMargin, maxY + kOutlineMargin),
                                         Vector2(maxX + kOutlineMargin, minY - kOutlineMargin)});
            }
        }
    }
}
} // namespace Tvr
