#pragma once
// What the hosts ask of the desktop: their window by SDL window id, folders and opening addresses. Main
// thread only.

#include <cstdint>
#include <string>

namespace Tvr::HostPlatform
{
/* The window, by its SDL id */
void SetWindowTitle(uint32_t windowId, const char* title);
// In window points.
void SetWindowContentSize(uint32_t windowId, int width, int height);
void GetWindowContentSize(uint32_t windowId, int& width, int& height);
// Drawable pixels per window point (2 on a doubled display).
float GetWindowBackingScale(uint32_t windowId);
// The usable area of the window's display in points (without panels); false when unknown.
bool GetUsableDisplaySize(uint32_t windowId, int& width, int& height);
void CenterWindow(uint32_t windowId);
// Moves the window's content to (x, y) and sizes it, in screen points.
void PlaceWindow(uint32_t windowId, int x, int y, int width, int height);
// The usable area (without panels) of the display nearest to the rectangle: the one it overlaps most,
// else the first. False when no display answers.
bool GetNearestUsableBounds(int x, int y, int width, int height, int& boundsX, int& boundsY, int& boundsWidth,
                            int& boundsHeight);
void RaiseWindow(uint32_t windowId);
bool IsWindowFullscreen(uint32_t windowId);
void SetWindowFullscreen(uint32_t windowId, bool fullscreen);
void ShowSystemCursor(bool visible);
// The desktop's own pointer shapes.
enum class SystemCursor
{
    Arrow,
    TextInput,
    SizeAll,
    SizeNS,
    SizeWE,
    SizeNESW,
    SizeNWSE,
    Hand,
    NotAllowed,
};
// Each shape is made once, at its first use, and kept until FreeSystemCursors.
void SetSystemCursor(SystemCursor cursor);
void FreeSystemCursors();
// Where an input method shows the text being composed, in window points: the caret's line (its candidate
// list goes below it).
void SetTextInputRect(int x, int y, int width, int height);
// Shows or hides the window itself.
void ShowWindow(uint32_t windowId, bool visible);
// The pointer position in window points, and whether it lies inside the window.
bool IsPointInsideWindow(uint32_t windowId, float x, float y);

/* Folders */
// The folder holding the running program, with no trailing '/'; empty when unknown.
std::string GetExecutableFolder();
// $XDG_DATA_HOME (used only when absolute) or $HOME/.local/share, with no trailing '/'; empty when
// neither is set.
std::string GetUserDataRoot();
// $XDG_CACHE_HOME (used only when absolute) or $HOME/.cache, the same way.
std::string GetUserCacheRoot();
// Creates the folder and any missing parents; false when it cannot be made or written into.
bool MakeWritableFolder(const std::string& folder);

/* Addresses */
// Opens the address with the user's default application; false when the desktop refuses.
bool OpenAddress(const char* url);
} // namespace Tvr::HostPlatform
