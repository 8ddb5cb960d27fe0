/*
 * Keeps a list of point records, each tied to a child game object, and evaluates a smooth curve
 * through the positions of those objects. Edits go through the current scene: a point's object is
 * created or detached there and its record is then added to or dropped from the list. Most list
 * changes end in InvalidateCache, which raises the changed flag and voids the world positions
 * remembered for the current frame. Curve evaluation reads positions only through that per-frame
 * cache, while movement detection keeps a separate cache of local positions. The settings table
 * saves, loads and shows the same list.
 */
#include "engine/components/PathComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
constexpr int32_t kTypeSPVI = MakeTypeID("SPVI");
// Declared size of the caption list, not a limit on the path: adding and loading points never
// check against it.
constexpr int kPointListSize = 256;
const int32_t kWhenOne[] = {1};

// Null when the pool has no manager; the methods that create or destroy point objects take that as
// a reason to do nothing in the scene.
Handle<Scene> CurrentScene(int pool)
{
    const Handle<SceneManager> manager = SceneManager::GetForPool(pool);
    return manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
}

// Serves as the stamp for cached world positions; 0 stands in when there is no time manager.
int32_t CurrentFrame(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? static_cast<int32_t>(time->GetFrameCounter()) : 0;
}
} // namespace

const SettingTable<PathComponent>& PathComponent::Settings()
{
    using Row = SettingRow<PathComponent>;
    // Both statics are built on the first call, the rows before the table that takes them, and
    // every later call returns the same table.
    static const Row rows[] = {
        // The points' object names, shown as a caption list.
        CustomSetting<PathComponent>(kTypeSPVI)
            .ShownAs("PSCP", "Control Points", FieldType::Label)
            .ArraySize(kPointListSize)
            .Resets([](PathComponent& kind, const Row&) { kind.mPoints.clear(); })
            .Writes(
                [](const PathComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    int pointEntry = -1;
                    for (const Handle<SplinePoint>& point : kind.mPoints)
                    {
                        // A null point still gets its entry, only without a record under it, so
                        // the number and order of points survive saving.
                        pointEntry = io.archive->AddValue(tag, parent, uint8_t{0});
                        if (point.Valid() && pointEntry >= 0)
                        {
                            point->Serialize(io.archive, pointEntry, io.forPlay);
                        }
                    }
                    // The last point's entry, or -1 for an empty path.
                    return pointEntry;
                })
            .Reads(
                [](PathComponent& kind, const Row&, const SettingIO& io, int)
                {
                    const Archive& archive = *io.archive;
                    // Loading replaces the list instead of adding to it.
                    kind.mPoints.clear();
                    const int children = archive.GetChildCount(io.entry);
                    for (int n = 0; n < children; ++n)
                    {
                        // Other kinds of children may sit under the same entry; they are skipped,
                        // and the points keep their relative order.
                        if (archive.GetChildType(io.entry, n) != kTypeSPVI)
                        {
                            continue;
                        }
                        Handle<SplinePoint> point(ObjectTracker::CreateObject<SplinePoint>(kind.GetPool()));
                        point->Deserialize(io.archive, archive.GetChildID(io.entry, n));
                        kind.mPoints.push_back(point);
                        kind.InvalidateCache();
                    }
                })
            .Shows(
                [](const PathComponent& kind, const Row&, FieldInstance& field, int)
                {
                    // Cut to the room the field offers: with 300 points and a capacity of 256,
                    // only the first 256 are captioned. A point whose object can't be found keeps
                    // its slot with a null text, so caption i always belongs to point i.
                    const int count = std::min(kind.GetPointCount(), field.entryCapacity);
                    for (int i = 0; field.value.entries != nullptr && i < count; ++i)
                    {
                        const Handle<SplinePoint>& point = kind.mPoints[static_cast<size_t>(i)];
                        const Handle<GameObject> object = point.Valid() ? point->FindObject() : Handle<GameObject>();
                        field.value.entries[i].value.text = object.Valid() ? object->GetName()->CString() : nullptr;
                    }
                    field.entryCount = count;
                }),
        LowBitFlagSetting<&PathComponent::mDraw>("RNDR").Shown("Draw", FieldType::Boolean),
        // A changed thickness redraws the curve.
        Setting<&PathComponent::mThickness>("THIC", 1.0)
            .Shown("Thickness", FieldType::Float)
            .When("RNDR", kWhenOne)
            .Applies(
                [](PathComponent& kind, const Row& self, const FieldInstance& field, int pool)
                {
                    if (field.modified)
                    {
                        kind.InvalidateCache();
                    }
                    SettingCodec<ValueReference>::Apply(kind.mThickness, field, self.field, pool);
                }),
        ColorSetting<&PathComponent::mColor>("COLR", Color::BLACK)
            .Shown("Color", FieldType::Color)
            .When("RNDR", kWhenOne),
    };
    static const SettingTable<PathComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Path", "A smooth curve through control points."), rows);
    return table;
}

void PathComponent::Init()
{
    ComponentKind::Init();
    // Initialising clears the marker flag, so it has to be set after this call.
    mEditorOutline = false;
}

void PathComponent::Shutdown()
{
    ComponentKind::Shutdown();
    // Drops the records only; the points' game objects are not taken out of the scene here.
    mPoints.clear();
}

void PathComponent::InvalidateCache()
{
    mSplineChanged = true;
    // No frame counted from 0 matches -1, so the next read of each point fetches its position
    // again, even within the same frame.
    std::fill(mCacheStamps.begin(), mCacheStamps.end(), -1);
}

// Passing false lowers the flag after a change has been handled and leaves the cached positions
// valid.
void PathComponent::SetSplineChanged(bool changed)
{
    mSplineChanged = changed;
    if (changed)
    {
        InvalidateCache();
    }
}

void PathComponent::AddPoint(const Handle<GameObject>& pathObject)
{
    Vector2 world = pathObject.Valid() ? pathObject->LocalToWorldSpace(Vector2::ZERO) : Vector2::ZERO;
    // If the last record is null, the new point falls back to the path object's origin, as on an
    // empty path.
    if (!mPoints.empty() && mPoints.back().Valid())
    {
        world = mPoints.back()->GetPosition() + Vector2(100.0f, 0.0f);
    }
    InsertPoint(pathObject, GetPointCount(), world);
}

void PathComponent::InsertPoint(const Handle<GameObject>& pathObject, int index, const Vector2& world)
{
    if (!CurrentScene(GetPool()).Valid() || !pathObject.Valid())
    {
        return;
    }
    // The index first counts among the object's children, then among the points. With 5 children
    // of which 2 are points, index 4 makes the object child 4 but puts the record at position 2,
    // the end of the list.
    index = std::clamp(index, 0, pathObject->GetChildCount());
    const Handle<SplinePoint> point = CreatePoint(pathObject, index, world);
    // The object may hold children that are not points: the list takes the index only up to its end.
    const size_t at = std::min(static_cast<size_t>(index), mPoints.size());
    mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(at), point);
    InvalidateCache();
}

// Only builds the record and its object; the caller puts the record in the list. Without a current
// scene the record comes back valid but tied to no object.
Handle<SplinePoint> PathComponent::CreatePoint(const Handle<GameObject>& pathObject, int index, const Vector2& world)
{
    const Handle<Scene> scene = CurrentScene(GetPool());
    Handle<SplinePoint> point(ObjectTracker::CreateObject<SplinePoint>(GetPool()));
    if (!scene.Valid())
    {
        return point;
    }
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    // The parent comes before the position, because the world position is converted through the
    // object's place in the hierarchy.
    object->SetParent(pathObject, index);
    object->GetName()->Set("Spline Point");
    object->SetLocalPosition(object->WorldToLocalSpace(world));
    scene->AddObject(object);
    point->SetPositionGameObject(object->GetPersistentIdentifier());
    return point;
}

Handle<SplinePoint> PathComponent::GetPoint(int index) const
{
    return index >= 0 && index < GetPointCount() ? mPoints[static_cast<size_t>(index)] : Handle<SplinePoint>();
}

void PathComponent::RemovePoint(int index)
{
    if (index < 0 || index >= GetPointCount() || GetPointCount() < 3)
    {
        return;
    }
    // The object goes first, while the list still holds the record that leads to it.
    DestroyPoint(mPoints[static_cast<size_t>(index)]);
    mPoints.erase(mPoints.begin() + index);
    InvalidateCache();
}

void PathComponent::DestroyPoint(const Handle<SplinePoint>& point)
{
    const Handle<Scene> scene = CurrentScene(GetPool());
    const Handle<GameObject> object = point.Valid() ? point->FindObject() : Handle<GameObject>();
    if (!scene.Valid() || !object.Valid())
    {
        return;
    }
    object->SetParent(Handle<GameObject>(), -1);
    scene->RemoveObject(object);
}

void PathComponent::SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions)
{
    if (!CurrentScene(GetPool()).Valid() || !pathObject.Valid())
    {
        return;
    }
    // Surplus points leave from the end, so the remaining ones keep their objects and are merely
    // moved. Unlike RemovePoint this has no lower limit: an empty list of positions empties the
    // path.
    while (mPoints.size() > positions.size())
    {
        DestroyPoint(mPoints.back());
        mPoints.pop_back();
    }
    for (size_t i = 0; i < positions.size(); ++i)
    {
        if (i < mPoints.size())
        {
            if (mPoints[i].Valid())
            {
                mPoints[i]->SetPosition(positions[i]);
            }
        }
        else
        {
            mPoints.push_back(CreatePoint(pathObject, pathObject->GetChildCount(), positions[i]));
        }
    }
    InvalidateCache();
}

// Builds the order slot by slot. With points A, B, C and identifiers C, A: C is found at 2 and
// moved to 0, giving C, A, B; A is already at 1; the final cut drops B. Records that are dropped
// leave their game objects in the scene.
void PathComponent::UpdatePoints(const std::vector<uint64_t>& identifiers)
{
    for (size_t k = 0; k < identifiers.size(); ++k)
    {
        size_t found = mPoints.size();
        for (size_t i = 0; i < mPoints.size(); ++i)
        {
            if (mPoints[i].Valid() && mPoints[i]->GetPositionGameObjectIdentifier() == identifiers[k])
            {
                found = i;
                break;
            }
        }
        if (found == mPoints.size())
        {
            // An unknown identifier gets a new record for an object that already exists, so
            // nothing is created in the scene.
            Handle<SplinePoint> point(ObjectTracker::CreateObject<SplinePoint>(GetPool()));
            point->SetPositionGameObject(identifiers[k]);
            mPoints.push_back(point);
            found = mPoints.size() - 1;
        }
        if (found != k)
        {
            const Handle<SplinePoint> point = mPoints[found];
            mPoints.erase(mPoints.begin() + static_cast<std::ptrdiff_t>(found));
            mPoints.insert(mPoints.begin() + static_cast<std::ptrdiff_t>(std::min(k, mPoints.size())), point);
            InvalidateCache();
        }
    }
    if (mPoints.size() > identifiers.size())
    {
        mPoints.resize(identifiers.size());
        InvalidateCache();
    }
}

Vector2 PathComponent::GetPointPosition(int index) const
{
    // A size mismatch shows that points were added or removed since the last read; all entries
    // then start out stale. This precedes the index check, so both caches match the list before
    // they are indexed.
    if (mWorldPositionCache.size() != mPoints.size() || mCacheStamps.size() != mPoints.size())
    {
        mWorldPositionCache.assign(mPoints.size(), Vector2::ZERO);
        mCacheStamps.assign(mPoints.size(), -1);
    }
    if (index < 0 || index >= GetPointCount())
    {
        return Vector2::ZERO;
    }
    const size_t i = static_cast<size_t>(index);
    const int32_t frame = CurrentFrame(GetPool());
    // A point moved later in the same frame still reads its old position until the next frame or a
    // call to InvalidateCache.
    if (mCacheStamps[i] != frame)
    {
        mWorldPositionCache[i] = mPoints[i].Valid() ? mPoints[i]->GetPosition() : Vector2::ZERO;
        mCacheStamps[i] = frame;
    }
    return mWorldPositionCache[i];
}

Vector2 PathComponent::GetPositionOnPath(float t) const
{
    const int count = GetPointCount();
    if (count <= 1)
    {
        return Vector2::ZERO;
    }
    const int last = count - 1;
    // The whole part of f picks the segment and the rest is the place within it. With 4 points and
    // t = 0.5, f is 1.5, so i = 1 and u = 0.5, halfway between points 1 and 2.
    const float f = t * static_cast<float>(last);
    const int i = static_cast<int>(std::floor(f));
    const float u = f - static_cast<float>(i);
    // Clamping repeats the end points and keeps t = 1 in range: i is then the last index and both
    // later neighbours fall back to it.
    const int i0 = std::clamp(i - 1, 0, last);
    const int i1 = std::clamp(i, 0, last);
    const int i2 = std::clamp(i + 1, 0, last);
    const int i3 = std::clamp(i + 2, 0, last);
    const float u2 = u * u;
    const float u3 = u2 * u;
    // The weights add up to 1 for any u. At u = 0 only w1 is left, so the curve passes exactly
    // through its points; at u = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float w0 = (-u3 + 2.0f * u2 - u) / 2.0f;
    const float w1 = (3.0f * u3 - 5.0f * u2 + 2.0f) / 2.0f;
    const float w2 = (-3.0f * u3 + 4.0f * u2 + u) / 2.0f;
    const float w3 = (u3 - u2) / 2.0f;
    const Vector2 p0 = GetPointPosition(i0);
    const Vector2 p1 = GetPointPosition(i1);
    const Vector2 p2 = GetPointPosition(i2);
    const Vector2 p3 = GetPointPosition(i3);
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

bool PathComponent::DidSplinePointsMove()
{
    // A changed point count counts as movement; the positions are taken afresh as the base for the
    // next call.
    if (mLocalPositionCache.size() != mPoints.size())
    {
        mLocalPositionCache.clear();
        for (const Handle<SplinePoint>& point : mPoints)
        {
            mLocalPositionCache.push_back(point.Valid() ? point->GetLocalPosition() : Vector2::ZERO);
        }
        return true;
    }
    bool moved = false;
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        const Vector2 local = mPoints[i].Valid() ? mPoints[i]->GetLocalPosition() : Vector2::ZERO;
        // The stored position is replaced only once the limit is passed, so slow drift adds up
        // over several calls and is reported in the end. The loop runs on after a hit to update
        // every moved point.
        if (local.DistanceSquared(mLocalPositionCache[i]) > 0.001f)
        {
            mLocalPositionCache[i] = local;
            moved = true;
        }
    }
    return moved;
}
} // namespace Tvr
