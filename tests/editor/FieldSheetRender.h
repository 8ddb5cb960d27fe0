#pragma once
// Renders ImGui frames on a headless GPU and compares the last with a golden image of tests/editor/data.
// Apart from the field sheet's suite, which needs the engine's editor instance (whose headers clash with
// the platform layer's), so that only this file includes the GPU.
#include <gtest/gtest.h>

#include <functional>

class Pane;

namespace Tvr::Test
{
// A frame's drawing of the pane alone, in a window of that size at the corner without title or borders.
std::function<void()> PaneAlone(Pane& pane, int width, int height);

// Replaces the current ImGui context by one on the GPU for the frames and gives a fresh one without it back.
::testing::AssertionResult SheetMatchesGolden(int width, int height, bool dark, int frames,
                                              const std::function<void()>& draw, const char* name);
} // namespace Tvr::Test
