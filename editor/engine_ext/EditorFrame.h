#pragma once
// The editor's engine step, once per host frame: the shared loopback clock, the stage keys, then the frame
// of the current engine instance and of play-in-editor players 1 to 3, each with its pool current.
//
// The stage tool (its keys, its play-paused flag and its pending single steps) is not built yet: it
// plugs in through EditorFrameHooks. With no hooks every instance runs unpaused.

namespace Tvr
{
struct EditorFrameHooks
{
    // The current instance's per-frame stage keys; called only while that instance is the editor's.
    void (*handleStageKeys)() = nullptr;
    // The editor's play-paused flag.
    bool (*isPlayPaused)() = nullptr;
    // True, using one up, when a single step is pending.
    bool (*consumePendingStep)() = nullptr;
};
void SetEditorFrameHooks(const EditorFrameHooks& hooks);

void RunEditorFrame();
} // namespace Tvr
