#pragma once
// The interface's side of the desktop: the pointer takes the shape the interface asks for (or hides while
// the interface draws its own, or while a running game hides it over the stage), and an input method shows
// the text being composed at the caret of the focused text field. Main thread only, while the interface's
// context exists.

#include "platform/HostServices.h"

class ImGuiPlatform
{
public:
    // What reaches the desktop; tests record the calls instead.
    struct DesktopCalls
    {
        void (*showCursor)(bool visible);
        void (*setCursor)(Tvr::HostPlatform::SystemCursor cursor);
        void (*setTextInputRect)(int x, int y, int width, int height);
    };
    static DesktopCalls DesktopDefaults();
    static void SetDesktopCalls(const DesktopCalls& calls);
    // Whether the mouse is over the stage and whether the running game shows the pointer there; without
    // them the pointer is never hidden for the game.
    struct StageQueries
    {
        bool (*mouseInStage)();
        bool (*pointerVisibleInStage)();
    };
    static void SetStageQueries(const StageQueries& queries);

    // After the interface's context was made: declares the pointer shapes and takes the input-method
    // hook. The first update after it always sets the pointer.
    static void Init();
    static void Shutdown();
    // Once a frame after the interface was drawn (its pointer request holds until the frame is rendered).
    // False when the interface's settings forbid pointer changes.
    static bool UpdateMouseCursor();
    // The interface's input-method hook: the caret's top-left corner in window points.
    static void SetImeData(int x, int y);
};
