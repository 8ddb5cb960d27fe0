#pragma once
// What the host and the stage panes hand each other every frame, per player index 0 to 3: before the panes
// are drawn the host puts each player's render-target texture in; while drawing, a stage pane writes the
// pixel size it wants, raises the resize flag once that size has settled, and records where its picture
// lies and whether the mouse is over it; after drawing the host rebuilds the targets asked for. Index 0 is
// the editor's own instance, or the running game's main player in play mode. Main thread only.

#include <cstdint>

struct StageViewFrame
{
    static constexpr int32_t kPlayerCount = 4;
    static constexpr uint16_t kNoTexture = 0xFFFF;

    uint16_t viewTexture[kPlayerCount] = {kNoTexture, kNoTexture, kNoTexture, kNoTexture};
    uint8_t resizeRequested[kPlayerCount] = {};
    int32_t viewWidth[kPlayerCount] = {};
    int32_t viewHeight[kPlayerCount] = {};
    // The picture's rectangle in window points (x, y from the top-left, width, height); a width of 0 when
    // the stage was not drawn this frame. The host maps the mouse into it.
    float imageRect[kPlayerCount][4] = {};
    // The mouse is over that stage's picture and no widget takes it: the engine's mouse presses go there.
    uint8_t hovered[kPlayerCount] = {};
};
