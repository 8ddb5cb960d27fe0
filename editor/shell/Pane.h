#pragma once
// Every window of the editor's interface is a Pane: its identity (title and four-character id), its open
// flag and what its last draw learned about the window. The shell draws a pane with BeginWindow,
// DrawContents and EndWindow, always all three, whether or not the window turned out visible, and deletes
// closed editor windows only at the start of the next frame, never while ImGui still refers to them.

#include "engine/core/CoreFwd.h"

#include <cstdint>
#include <string>
#include <vector>

typedef int ImGuiWindowFlags;

// Four-character ids, as the engine makes its type ids (the preferences file keys its pane chunks by them).
constexpr int32_t PaneId(const char (&text)[5])
{
    return Tvr::MakeTypeID(text);
}

class Pane
{
public:
    Pane(int32_t id, const char* title);
    virtual ~Pane() = default;
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    virtual void OnSceneOpened() {}
    virtual void OnDoubleClick() {}
    virtual void RequestRefresh() { refreshRequested = true; }
    // The standard window: docked into the dock space on first use, with a close button only when floating.
    virtual void BeginWindow(const uint16_t* stageTextures);
    virtual void DrawContents(const uint16_t* stageTextures) {}
    // Records hovered, focused and the rectangle (framebuffer pixels), then ends the window.
    virtual void EndWindow(const uint16_t* stageTextures);
    virtual bool IsModal() const { return false; }
    // Whether the window shows (a docked one has its tab), and closing it from its tab's menu.
    virtual bool IsWindowOpen() const { return open; }
    virtual void CloseWindow() { open = false; }

    bool open = true;
    bool hovered = false;
    bool focused = false;
    bool visible = false;
    float rect[4] = {0, 0, 0, 0};
    bool refreshRequested = false;
    bool docked = false;
    const char* title;
    int32_t id;
    bool actionParameters = false;

protected:
    // The first-use size of a floating window.
    float mFirstUseWidth = 400.0f;
    float mFirstUseHeight = 300.0f;
    ImGuiWindowFlags mWindowFlags = 0;
};

// A fixed pane whose contents come later: its window shows one line of text.
class PlaceholderPane : public Pane
{
public:
    PlaceholderPane(int32_t id, const char* title, bool openAtStart);
    void DrawContents(const uint16_t* stageTextures) override;
};

// A modal pane: a modal popup opened while `open` is set; closing the popup clears it.
class ModalPane : public Pane
{
public:
    ModalPane(int32_t id, const char* title);
    void BeginWindow(const uint16_t* stageTextures) override;
    void EndWindow(const uint16_t* stageTextures) override;
    bool IsModal() const override { return true; }

    float width = 500.0f;
    float height = 170.0f;

protected:
    bool mPopupOpen = false;
};

// The stage of player 0 (the fixed "Stage" pane) or of an additional player 1-3 ("Player 2"..., 'STG1'...).
class StagePane : public Pane
{
public:
    explicit StagePane(int32_t playerIndex);
    void DrawContents(const uint16_t* stageTextures) override;
    int32_t playerIndex;

private:
    char mTitle[32];
};

// The sign-in window's stand-in while no pane library provides it.
class LoginPlaceholderPane : public ModalPane
{
public:
    LoginPlaceholderPane() : ModalPane(PaneId("LGIN"), "Sign in to Tavrel") {}
};

// The progress of a long task: a title, a line of text and a fraction.
class ProgressBar : public ModalPane
{
public:
    ProgressBar() : ModalPane(PaneId("PROG"), "Progress") {}
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    char titleText[256] = "";
    char text[256] = "";
    // Negative while the amount of work is not known: the bar then moves to and fro. Reaching 1 closes it.
    float fraction = 0.0f;
    // A task that can be stopped: while the query answers true the bar offers "Cancel", which calls cancel.
    bool (*cancellable)() = nullptr;
    void (*cancel)() = nullptr;
};

/* Pane windows */
// The ImGui name of an editor window that edits one item: the shown title, then "###" and the key the dock
// space and the layout file keep it by (the kind and the item's names), which stays the same from one opening
// to the next while the shown title may change. A key another open window has gets a number after it.
std::string ItemWindowTitle(const std::string& shown, const char* kind, const std::string& item);

// Begins the pane's window: a docked pane's window fills its tab stack below the tabs (no close button);
// a floating one is an ordinary window. Floating windows that are visible get the drop shadow. The caller
// calls EndPaneWindow in every case.
bool BeginPaneWindow(const char* name, bool* open, ImGuiWindowFlags flags);
void EndPaneWindow();
// Whether the current pane window was begun (EndPaneWindow ends only those).
bool IsPaneWindowBegun();
// A modal popup with the drop shadow; false (and nothing drawn) when it is not open.
bool BeginModalPopup(const char* name, bool* open, ImGuiWindowFlags flags);
// Nine pieces of the shadow image around the current window (the middle left out), drawn outside it.
void DrawWindowShadow(void* texture, float size, uint8_t alpha);
