#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/components/ComponentRoles.h"
#include "engine/components/SplinePoint.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class GameObject;

// A Catmull-Rom curve through control points that are child objects ("Spline Point") of the path's
// object, in list order, with the end points repeated. Followers move along it, navigation writes its
// routes into it, the path renderer draws it.
class PathComponent : public ComponentKind<PathComponent, MakeTypeID("PTHC")>, public TintTarget
{
public:
    // The points are the 'SPVI' children, each with its record under it, written first.
    static const SettingTable<PathComponent>& Settings();
    void Init() override;
    void Shutdown() override;

    /* Points */
    // A point 100 units right of the last one (at the object itself on an empty path), at the end.
    virtual void AddPoint(const Handle<GameObject>& pathObject);
    // Creates the point's object as a child of the path's object; nothing without a current scene.
    virtual void InsertPoint(const Handle<GameObject>& pathObject, int index, const Vector2& world);
    // Null outside 0 .. count - 1.
    virtual Handle<SplinePoint> GetPoint(int index) const;
    // Only while at least three points remain: a path never drops below two this way.
    virtual void RemovePoint(int index);
    // Makes the point list follow the objects with these persistent identifiers, in their order.
    virtual void UpdatePoints(const std::vector<uint64_t>& identifiers);
    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    // Moves, adds or destroys points so that they stand at the positions, in order.
    void SetPoints(const Handle<GameObject>& pathObject, const std::vector<Vector2>& positions);
    Handle<SplinePoint> CreatePoint(const Handle<GameObject>& pathObject, int index, const Vector2& world);
    // Detaches and removes the point's object from the current scene; the record stays with the caller.
    void DestroyPoint(const Handle<SplinePoint>& point);

    /* The curve */
    // A point's world position, taken at most once per frame.
    Vector2 GetPointPosition(int index) const;
    // The curve at t in 0 .. 1; (0, 0) for fewer than two points.
    Vector2 GetPositionOnPath(float t) const;
    // Whether a point's local position moved by more than about 0.03 units since the last call.
    bool DidSplinePointsMove();
    bool GetSplineChanged() const { return mSplineChanged; }
    // True also forgets every cached world position.
    void SetSplineChanged(bool changed);

    /* Settings */
    bool GetDraw() const { return mDraw; }
    void SetDraw(bool draw) { mDraw = draw; }
    ValueReference& GetThickness() { return mThickness; }
    Color GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }

    /* Drawing state, kept for the path drawing processor */
    // Frame number of the last build of the drawn line or marker outline; 0 when created.
    int32_t GetMeshFrame() const { return mMeshFrame; }
    void SetMeshFrame(int32_t frame) { mMeshFrame = frame; }
    // Set by the editor's path tool on its control-point markers: they get a dark rim instead of a line.
    bool GetEditorOutline() const { return mEditorOutline; }
    void SetEditorOutline(bool outline) { mEditorOutline = outline; }

    /* Tint: the line colour */
    Color GetTintColor() const override { return mColor; }
    void SetTintColor(const Color& color) override { mColor = color; }
    float GetOpacity() const override { return mColor.a; }
    void SetOpacity(float opacity) override { mColor.a = opacity; }

private:
    void InvalidateCache();

    std::vector<Handle<SplinePoint>> mPoints;
    bool mDraw = false;
    ValueReference mThickness;
    Color mColor = Color::BLACK;
    std::vector<Vector2> mLocalPositionCache;
    mutable std::vector<Vector2> mWorldPositionCache;
    mutable std::vector<int32_t> mCacheStamps;
    bool mSplineChanged = false;
    int32_t mMeshFrame = 0;
    bool mEditorOutline = false;
};
} // namespace Tvr
