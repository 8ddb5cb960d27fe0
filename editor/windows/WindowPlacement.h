#pragma once
// The editor window's placement in the preferences: the client width and height and the window's position
// ('SEWW', 'SEWH', 'SEWX', 'SEWY', int32 each, in screen points). The host installs these as the
// preferences' window hooks: one writes the chunks, the other puts the window back inside the work area of
// the display nearest to where it was.

#include <cstdint>

namespace Tvr
{
class Archive;

struct WindowPlacement
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// Adds the four chunks at the archive's top level, in the order width, height, x, y.
void WriteWindowPlacement(Archive& archive, const WindowPlacement& placement);
// The chunks the archive holds; a missing or short one keeps its value. False when none was read.
bool ReadWindowPlacement(const Archive& archive, WindowPlacement& placement);
// Never larger than the work area, and moved back inside it.
WindowPlacement FitPlacement(WindowPlacement placement, int areaX, int areaY, int areaWidth, int areaHeight);
// Restores the window from the archive: a size missing or not positive keeps the window's current one, the
// result is fitted into the nearest display's usable area, and the window is placed and shown. Nothing
// (false) in shakedown mode, whose captures need the start-up size, without a window or without any chunk.
bool RestoreWindowPlacement(uint32_t windowId, const Archive& archive, WindowPlacement& placed);
} // namespace Tvr
