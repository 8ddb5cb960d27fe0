#pragma once
// The editor's engine step, once per host frame: the shared loopback clock, the stage keys, then the frame
// of the current engine instance and of play-in-editor players 1 to 3, each with its pool current.
//
// The editor instance's stage tool gives the stage keys, the play-paused flag and the pending single
// steps; a hook installed through EditorFrameHooks takes the place of the tool's own operation.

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
