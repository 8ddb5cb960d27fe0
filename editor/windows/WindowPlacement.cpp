/*
 * Saves a window's size and position as tagged int32 values in an archive and puts a window back
 * from them. On restore, control runs from reading the values, through replacing unusable sizes,
 * to clamping against display bounds and finally placing and showing the window. The clamping is
 * plain arithmetic on its arguments, so it can be used without a window or a host.
 */
#include "editor/windows/WindowPlacement.h"

#include "editor/windows/ShakedownHarness.h"
#include "engine/core/Archive.h"
#include "platform/HostServices.h"

#include <algorithm>

namespace Tvr
{
namespace
{
constexpr int32_t kChunkWidth = MakeTypeID("SEWW");
constexpr int32_t kChunkHeight = MakeTypeID("SEWH");
constexpr int32_t kChunkX = MakeTypeID("SEWX");
constexpr int32_t kChunkY = MakeTypeID("SEWY");
} // namespace

void WriteWindowPlacement(Archive& archive, const WindowPlacement& placement)
{
    archive.AddValue(kChunkWidth, -1, placement.width);
    archive.AddValue(kChunkHeight, -1, placement.height);
    archive.AddValue(kChunkX, -1, placement.x);
    archive.AddValue(kChunkY, -1, placement.y);
}

bool ReadWindowPlacement(const Archive& archive, WindowPlacement& placement)
{
    // The non-short-circuiting |= matters: with || the reads after the first success would be
    // skipped.
    bool any = false;
    any |= archive.ReadFirstValue(kChunkWidth, placement.width);
    any |= archive.ReadFirstValue(kChunkHeight, placement.height);
    any |= archive.ReadFirstValue(kChunkX, placement.x);
    any |= archive.ReadFirstValue(kChunkY, placement.y);
    return any;
}

// With an area of 1920x1080 at 0,0, an 800x600 window at 1500,-50 would end at 2300, so x becomes
// 1920 - 800 = 1120 and y is raised to 0.
WindowPlacement FitPlacement(WindowPlacement placement, int areaX, int areaY, int areaWidth, int areaHeight)
{
    // Right and bottom first, then left and top: a window larger than the area keeps its top-left corner.
    placement.width = std::max(1, std::min(placement.width, areaWidth));
    placement.height = std::max(1, std::min(placement.height, areaHeight));
    // Summed in 64 bits because x comes from stored data and may lie near the int32 limit.
    if (int64_t{placement.x} + placement.width > int64_t{areaX} + areaWidth)
    {
        placement.x = static_cast<int32_t>(int64_t{areaX} + areaWidth - placement.width);
    }
    if (int64_t{placement.y} + placement.height > int64_t{areaY} + areaHeight)
    {
        placement.y = static_cast<int32_t>(int64_t{areaY} + areaHeight - placement.height);
    }
    placement.x = std::max(placement.x, areaX);
    placement.y = std::max(placement.y, areaY);
    return placement;
}

bool RestoreWindowPlacement(uint32_t windowId, const Archive& archive, WindowPlacement& placed)
{
    WindowPlacement placement;
    if (windowId == 0 || IsShakedownMode() || !ReadWindowPlacement(archive, placement))
    {
        return false;
    }
    int width = 0;
    int height = 0;
    HostPlatform::GetWindowContentSize(windowId, width, height);
    // Only the size falls back to the live window; an x or y the archive lacks stays 0.
    placement.width = placement.width > 0 ? placement.width : width;
    placement.height = placement.height > 0 ? placement.height : height;
    int area[4] = {};
    if (HostPlatform::GetNearestUsableBounds(placement.x, placement.y, placement.width, placement.height, area[0],
                                             area[1], area[2], area[3]))
    {
        placement = FitPlacement(placement, area[0], area[1], area[2], area[3]);
    }
    HostPlatform::PlaceWindow(windowId, placement.x, placement.y, placement.width, placement.height);
    HostPlatform::ShowWindow(windowId, true);
    // Written on success only, so a false result leaves the caller's value alone.
    placed = placement;
    return true;
}
} // namespace Tvr
