#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/NavigationGrid.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// Marks its object as a walkable space: the world bounds of the region objects it names, rasterised at a
// cell size of 0.66 times the minimum gap. The grid is rebuilt on demand, at most once a frame and only
// when a region or the gap changed; every rebuild raises the version, which tells the navigation
// requests on this space to plan again.
class NavigationSpaceComponent : public ComponentKind<NavigationSpaceComponent, MakeTypeID("NVSP")>
{
public:
    /* Fields and archive */
    // The regions are every child of 'NSRL', whatever its stored count says; a missing gap reads 0.
    static const SettingTable<NavigationSpaceComponent>& Settings();
    void Init() override;

    /* Grid */
    // One world-space region per reference: the object's world bounds, or an empty region for an
    // unresolved or disabled object.
    void GatherRegions(const Handle<GameObject>& spaceObject, std::vector<Region>& out) const;
    void Refresh(const Handle<GameObject>& spaceObject);
    bool RegionsMatch(const std::vector<Region>& regions) const;
    bool FindPath(const Vector2& start, const Vector2& goal, float radius, bool stayAwayFromWalls,
                  std::vector<Vector2>& points);

    /* Settings and state */
    // Appends a reference to the object (by its persistent identifier).
    void AddRegion(const Handle<GameObject>& region);
    const std::vector<Handle<GameObjectReference>>& GetRegions() const { return mRegions; }
    ValueReference& GetMinimumGapReference() { return mMinimumGap; }
    const NavigationGrid& GetGrid() const { return mGrid; }
    float GetBuiltCellSize() const { return mBuiltCellSize; }
    uint32_t GetVersion() const { return mVersion; }

    static constexpr double kCellSizeFactor = 0.6600000262260437;
    static constexpr int32_t kMaxRegions = 256;

private:
    std::vector<Handle<GameObjectReference>> mRegions;
    ValueReference mMinimumGap;
    NavigationGrid mGrid;
    std::vector<Region> mBuiltRegions;
    float mBuiltCellSize = -1.0f;
    uint32_t mVersion = 0;
    uint32_t mRefreshFrame = UINT32_MAX;
};
} // namespace Tvr
