// The player host's window, folder and address services on SDL2 and Linux.
#include "platform/HostServices.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Tvr::HostPlatform
{
namespace
{
// The window functions below look their window up through here on each call, so no SDL_Window
// pointer is held between calls. An id whose window is gone gives null like id 0, and callers then
// do nothing or return a fallback.
SDL_Window* Find(uint32_t windowId)
{
    return windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr;
}
} // namespace

void SetWindowTitle(uint32_t windowId, const char* title)
{
    if (SDL_Window* window = Find(windowId))
    {
        SDL_SetWindowTitle(window, title != nullptr ? title : "");
    }
}

void SetWindowContentSize(uint32_t windowId, int width, int height)
{
    if (SDL_Window* window = Find(windowId))
    {
        // SDL rejects sizes that are not positive and would leave the window as it was, so a
        // request for 0 by -5 becomes 1 by 1.
        SDL_SetWindowSize(window, width > 0 ? width : 1, height > 0 ? height : 1);
    }
}

void GetWindowContentSize(uint32_t windowId, int& width, int& height)
{
    // Zeroed first so that an unknown window reads as 0 by 0; IsPointInsideWindow relies on this
    // to find no point inside it.
    width = 0;
    height = 0;
    if (SDL_Window* window = Find(windowId))
    {
        SDL_GetWindowSize(window, &width, &height);
    }
}

float GetWindowBackingScale(uint32_t windowId)
{
    SDL_Window* window = Find(windowId);
    if (window == nullptr)
    {
        return 1.0f;
    }
    int points = 0;
    int pointsHigh = 0;
    int pixels = 0;
    int pixelsHigh = 0;
    SDL_GetWindowSize(window, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(window, &pixels, &pixelsHigh);
    // Only the widths decide the scale: 2560 pixels over 1280 points give 2. A zero width on
    // either side gives 1, which also avoids dividing by zero.
    return points > 0 && pixels > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
}

bool GetUsableDisplaySize(uint32_t windowId, int& width, int& height)
{
    SDL_Window* window = Find(windowId);
    // Without a window, or when SDL cannot tell its display (a negative index), display 0 is asked
    // instead.
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
    {
        return false;
    }
    width = bounds.w;
    height = bounds.h;
    return true;
}

void PlaceWindow(uint32_t windowId, int x, int y, int width, int height)
{
    if (SDL_Window* window = Find(windowId))
    {
        // The size goes to SDL as given, without the lower bound of 1 that SetWindowContentSize
        // applies.
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, x, y);
    }
}

bool GetNearestUsableBounds(int x, int y, int width, int height, int& boundsX, int& boundsY, int& boundsWidth,
                            int& boundsHeight)
{
    const SDL_Rect wanted{x, y, width, height};
    // Starting below zero lets the first display with usable bounds win even when nothing
    // overlaps. Later ones need a strictly larger area, so overlaps of 0, 0 and 5000 pick the
    // third, and a tie keeps the lower index. If none answers, the outputs stay untouched.
    int64_t best = -1;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
    {
        SDL_Rect bounds{};
        if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        {
            continue;
        }
        SDL_Rect overlap{};
        // One factor is widened before multiplying, so the area of a large overlap cannot overflow
        // an int.
        const int64_t area =
            SDL_IntersectRect(&wanted, &bounds, &overlap) == SDL_TRUE ? int64_t{overlap.w} * overlap.h : 0;
        if (area > best)
        {
            best = area;
            boundsX = bounds.x;
            boundsY = bounds.y;
            boundsWidth = bounds.w;
            boundsHeight = bounds.h;
        }
    }
    return best >= 0;
}

void ShowWindow(uint32_t windowId, bool visible)
{
    if (SDL_Window* window = Find(windowId))
    {
        if (visible)
        {
            SDL_ShowWindow(window);
        }
        else
        {
            SDL_HideWindow(window);
        }
    }
}

void CenterWindow(uint32_t windowId)
{
    if (SDL_Window* window = Find(windowId))
    {
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void RaiseWindow(uint32_t windowId)
{
    if (SDL_Window* window = Find(windowId))
    {
        SDL_RaiseWindow(window);
    }
}

bool IsWindowFullscreen(uint32_t windowId)
{
    SDL_Window* window = Find(windowId);
    // SDL's desktop fullscreen flag includes this bit, so the mode SetWindowFullscreen chooses is
    // recognised as well as a real mode change.
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SetWindowFullscreen(uint32_t windowId, bool fullscreen)
{
    if (SDL_Window* window = Find(windowId))
    {
        // The desktop variant keeps the display's current mode instead of switching its
        // resolution; 0 returns to a window.
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

void ShowSystemCursor(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

namespace
{
// Tied to the last enumerator: a shape added after NotAllowed must be named here too.
constexpr int kSystemCursorCount = static_cast<int>(SystemCursor::NotAllowed) + 1;
SDL_Cursor* sSystemCursors[kSystemCursorCount] = {};
} // namespace

void SetSystemCursor(SystemCursor cursor)
{
    // Indexed by the enumerator's value, so the order must match SystemCursor exactly.
    static constexpr SDL_SystemCursor kShapes[kSystemCursorCount] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_NO};
    const int index = static_cast<int>(cursor);
    if (index < 0 || index >= kSystemCursorCount)
    {
        return;
    }
    // A failed creation leaves the slot null, so the next request for that shape tries again.
    if (sSystemCursors[index] == nullptr)
    {
        // Null without a display: nothing to show then.
        sSystemCursors[index] = SDL_CreateSystemCursor(kShapes[index]);
    }
    if (sSystemCursors[index] != nullptr)
    {
        SDL_SetCursor(sSystemCursors[index]);
    }
}

void FreeSystemCursors()
{
    for (SDL_Cursor*& cursor : sSystemCursors)
    {
        if (cursor != nullptr)
        {
            SDL_FreeCursor(cursor);
            // Cleared so that a second call frees nothing twice and a later SetSystemCursor makes
            // the shape anew.
            cursor = nullptr;
        }
    }
}

void SetTextInputRect(int x, int y, int width, int height)
{
    SDL_Rect rect{x, y, width, height};
    SDL_SetTextInputRect(&rect);
}

bool IsPointInsideWindow(uint32_t windowId, float x, float y)
{
    int width = 0;
    int height = 0;
    GetWindowContentSize(windowId, width, height);
    // The right and bottom edges are outside: in a window 800 wide, x = 799.5 is inside and 800 is
    // not.
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height);
}

std::string GetExecutableFolder()
{
    std::error_code error;
    // Linux keeps this link to the running binary, so the result does not depend on the working
    // directory or on argv. The error overload reports failure without throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

namespace
{
// An XDG base folder: the variable when it holds an absolute path (a relative one is invalid and ignored),
// else $HOME/fallback; with no trailing '/', empty when neither is set.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const auto trimmed = [](std::string folder)
    {
        // Stopping at one character keeps the root folder "/" from becoming empty.
        while (folder.size() > 1 && folder.back() == '/')
        {
            folder.pop_back();
        }
        return folder;
    };
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/')
    {
        return trimmed(xdg);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
    {
        return std::string();
    }
    const std::string root = trimmed(home);
    // The root is dropped before joining, so a HOME of "/" gives "/.cache" and not "//.cache";
    // "/home/user/" gives "/home/user/.cache".
    return (root == "/" ? std::string() : root) + "/" + fallback;
}
} // namespace

std::string GetUserDataRoot()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetUserCacheRoot()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

bool MakeWritableFolder(const std::string& folder)
{
    if (folder.empty())
    {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Creating a folder that already exists is no error, so the permissions are checked
    // separately: adding entries to a folder needs both write and search access.
    return !error && std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool OpenAddress(const char* url)
{
    // Success means only that the request was handed to the desktop, not that the address was
    // opened.
    return url != nullptr && SDL_OpenURL(url) == 0;
}
} // namespace Tvr::HostPlatform
