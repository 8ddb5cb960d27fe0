/*
 * Shows one player's rendered stage in a window and reports its size, place and hover state
 * through the StageViewFrame shared by way of EditorShell. Each frame runs BeginWindow,
 * DrawContents and EndWindow in that order: the first pushes a style that the last pops, and the
 * hover test needs the window still open. DrawContents asks for a new render target once the size
 * has settled, then draws the texture and records where it lies. Drops, the snapshot frame and the
 * engine's mouse flag belong to player 0 alone.
 */
#include "editor/panes/StageViewPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/InspectorPane.h"
#include "editor/services/FlipbookLoaderJob.h"
#include "editor/shell/Alert.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/ShakedownHarness.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/setup/HostInterface.h"

#include <imgui/imgui_internal.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kFlipbookTolerance = 0.7f;
constexpr float kSnapshotFrameThickness = 10.0f;
constexpr int32_t kThemeSnapshotFrame = 15;
constexpr int32_t kThemeFrameRateText = 62;

ImU32 ThemeColour(int32_t index)
{
    const ThemeColor colour = EditorTheme::GetColor(index);
    return ImGui::GetColorU32(ImVec4(colour.r, colour.g, colour.b, colour.a));
}

// Dereferences the shell's pointer directly, so stageView must be set before a pane is drawn.
// Panes write only their own playerIndex entries in it.
StageViewFrame& Frame()
{
    return *EditorShell::Get().stageView;
}

// A dropped project file becomes the object its kind makes; other kinds make nothing, and the user is told.
void AddFileToScene(const std::string& path, int32_t x, int32_t y)
{
    // The extension is passed on without its dot and is empty for a name that has none;
    // "walk.idle.png" gives "png".
    const size_t dot = path.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    switch (Tvr::GetFileType(extension.c_str()))
    {
    case Tvr::FileType::Image:
    case Tvr::FileType::Aseprite:
        Tvr::AddImageToScene(path.c_str(), x, y);
        break;
    case Tvr::FileType::Sound:
    case Tvr::FileType::AudioSet:
        Tvr::AddSoundToScene(path.c_str(), x, y);
        break;
    case Tvr::FileType::Flipbook:
        Tvr::AddFlipbookToScene(path.c_str(), x, y);
        break;
    case Tvr::FileType::Snippet:
        Tvr::AddSnippetToScene(path.c_str(), x, y);
        break;
    case Tvr::FileType::Font:
        Tvr::AddFontToScene(path.c_str(), x, y);
        break;
    default:
    {
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        ShowWarning(("\"" + name +
                     "\" cannot be placed on the stage: only images, sounds, flipbooks, snippets and "
                     "fonts make objects.")
                        .c_str());
        break;
    }
    }
}
} // namespace

StageViewPane::StageViewPane(int32_t player) : StagePane(player) {}

StageViewPane::~StageViewPane()
{
    // The instance of player 0 is not this pane's to dispose of, so only the additional players
    // are released here.
    if (playerIndex > 0)
    {
        Tvr::DisposePlayerInstance(playerIndex);
    }
}

int32_t StageViewPane::ToPixels(float value)
{
    // Converting a float outside the integer's range is undefined in C++, so such values return
    // the smallest integer instead. The test is written as a negation so that NaN, which fails
    // every comparison, is caught too. The upper bound is exclusive because the largest int32_t
    // rounds up to 2147483648 as a float. 12.9 gives 12 and 3e9 gives the smallest integer.
    if (!(value >= static_cast<float>(std::numeric_limits<int32_t>::min()) &&
          value < static_cast<float>(std::numeric_limits<int32_t>::max())))
    {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

void StageViewPane::BeginWindow(const uint16_t*)
{
    // Must come before the window begins, as ImGui reads the padding there. The flag lets
    // EndWindow pop exactly what was pushed.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    mPaddingPushed = true;
    if (playerIndex == 0)
    {
        // Applies only when ImGui has no stored place for the window, so a saved layout wins.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize, ImGuiCond_FirstUseEver);
    }
    else if (!mPlaced)
    {
        int width = 0;
        int height = 0;
        GetViewportSize(&width, &height);
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        const float offset = 80.0f * static_cast<float>(playerIndex);
        // A further player's window opens at half the viewport's size, converted from framebuffer
        // pixels to ImGui units: 1920 x 1080 at scale 2 gives 480 x 270. Each player is shifted by
        // another 80 units, so player 2 starts at (160, 160). mPlaced limits this to the first
        // frame; otherwise the window would jump back whenever the user moved it.
        ImGui::SetNextWindowSize(
            ImVec2(static_cast<float>(width) / scale.x * 0.5f, static_cast<float>(height) / scale.y * 0.5f),
            ImGuiCond_Always);
        ImGui::SetNextWindowPos(ImVec2(offset, offset), ImGuiCond_Always);
        mPlaced = true;
    }
    docked = DockHost::Get().IsDocked(title);
    // The main stage has no close button while it is docked; the other players' windows always
    // have one.
    const bool closable = playerIndex > 0 || !docked;
    visible =
        BeginPaneWindow(title, closable ? &open : nullptr, ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
}

void StageViewPane::DrawContents(const uint16_t* stageTextures)
{
    if (!visible || !IsPaneWindowBegun())
    {
        return;
    }
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    SizeTarget(size.x, size.y);

    StageViewFrame& frame = Frame();
    const uint16_t texture = stageTextures != nullptr ? stageTextures[playerIndex] : StageViewFrame::kNoTexture;
    if (texture != StageViewFrame::kNoTexture && size.x > 0.0f && size.y > 0.0f)
    {
        // The render target's rows run from the bottom up, as OpenGL stores them.
        ImGui::Image(ImGui_BgFX::MakeTextureId(texture, true), size, ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
    }
    else
    {
        // Takes the picture's place in the layout, so there is still an item for a drop to land
        // on. The minimum of 1 keeps that item from being empty.
        ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    }
    // Position and size in ImGui units, not framebuffer pixels; a negative free region is stored
    // as zero.
    frame.imageRect[playerIndex][0] = start.x;
    frame.imageRect[playerIndex][1] = start.y;
    frame.imageRect[playerIndex][2] = std::max(size.x, 0.0f);
    frame.imageRect[playerIndex][3] = std::max(size.y, 0.0f);
    if (playerIndex == 0)
    {
        // Must directly follow the image or its placeholder, because ImGui attaches a drop target
        // to the last item submitted.
        AcceptDrops(start.x, start.y, size.y);
    }

    EditorShell& shell = EditorShell::Get();
    if (shell.playing && shell.showFps)
    {
        DrawFrameRate(start.x + 10.0f, start.y + 10.0f);
    }
    else
    {
        // Clears the measurement while the rate is hidden. Without it, the whole pause would count
        // as one very long frame when the display returns.
        mFrameCount = 0.0f;
        mWindowSeconds = 0.0f;
        mLastFrameTime = 0;
        mFramesPerSecond = 0.0f;
    }

    const Pane* snapshots = shell.fixedPanes[EditorShell::kSnapshots];
    if (playerIndex == 0 && !shell.playing && snapshots != nullptr && snapshots->open && Tvr::IsSnapshotPreviewing())
    {
        // ImGui centres a line on its path: inset by half the thickness, all of it lies on the stage.
        const float inset = kSnapshotFrameThickness * 0.5f;
        ImGui::GetWindowDrawList()->AddRect(ImVec2(start.x + inset, start.y + inset),
                                            ImVec2(start.x + size.x - inset, start.y + size.y - inset),
                                            ThemeColour(kThemeSnapshotFrame), 0.0f, 0, kSnapshotFrameThickness);
    }
}

void StageViewPane::SizeTarget(float width, float height)
{
    // The capture mode's pictures are the window's size, whatever the pane's: it sizes nothing then.
    if (IsShakedownMode())
    {
        return;
    }
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const float pixelWidth = width * scale.x;
    const float pixelHeight = height * scale.y;
    StageViewFrame& frame = Frame();
    // The player learns the new view size at once, every frame; only the rebuild of the render
    // target waits for the size to settle.
    frame.viewWidth[playerIndex] = ToPixels(pixelWidth);
    frame.viewHeight[playerIndex] = ToPixels(pixelHeight);
    Tvr::SetPlayerInstanceWindowSize(playerIndex, frame.viewWidth[playerIndex], frame.viewHeight[playerIndex]);

    // A new size is asked for only once it has been seen on three frames running: a splitter being
    // dragged does not rebuild the render target every frame.
    if (pixelWidth == mAppliedWidth && pixelHeight == mAppliedHeight)
    {
        // Also reached when the size returns to the applied one before settling, which cancels the
        // wait without a request.
        mStableFrames = 0;
    }
    else if (pixelWidth != mCandidateWidth || pixelHeight != mCandidateHeight)
    {
        mCandidateWidth = pixelWidth;
        mCandidateHeight = pixelHeight;
        mStableFrames = 0;
    }
    else if (++mStableFrames > 1)
    {
        // The frame that first shows a size only stores it as the candidate, the second raises the
        // counter to 1 and the third to 2, which passes the test. Any other size in between starts
        // the count again.
        mAppliedWidth = mCandidateWidth;
        mAppliedHeight = mCandidateHeight;
        mStableFrames = 0;
        frame.resizeRequested[playerIndex] = 1;
    }
}

void StageViewPane::AcceptDrops(float imageX, float imageY, float imageHeight)
{
    // EndDragDropTarget may be called only when this returned true, hence the early return.
    if (!ImGui::BeginDragDropTarget())
    {
        return;
    }
    if (std::string path; AcceptProjectFileDrop(path))
    {
        // The drop lands where the mouse is on the stage: its pixels from the picture's bottom-left corner,
        // through the viewport and the camera.
        EditorShell& shell = EditorShell::Get();
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        float x = (mouse.x - imageX) * scale.x;
        // Screen y runs down while the stage's y runs up, so the distance is taken from the
        // picture's bottom. With the picture at y 20, height 600 and the mouse at 120, that is 500
        // units, or 1000 pixels at scale 2.
        float y = (imageY + imageHeight - mouse.y) * scale.y;
        // Undoes the viewport's scale and offset, the offset first. An axis with scale zero is
        // only shifted, which avoids the division.
        x = scaleX != 0.0f ? (x - offsetX) / scaleX : x - offsetX;
        y = scaleY != 0.0f ? (y - offsetY) / scaleY : y - offsetY;
        // Holds the viewport position only for a moment: the conversion below overwrites both
        // values with world coordinates.
        shell.stageDropPosition[0] = x;
        shell.stageDropPosition[1] = y;
        ViewportPixelsToWorld(x, y, &shell.stageDropPosition[0], &shell.stageDropPosition[1]);
        const int32_t dropX = ToPixels(shell.stageDropPosition[0]);
        const int32_t dropY = ToPixels(shell.stageDropPosition[1]);
        // A folder's path ends with "/"; the tree is walked by its names alone.
        std::string lookup = path;
        while (!lookup.empty() && lookup.back() == '/')
        {
            lookup.pop_back();
        }
        DirectoryItem* item = lookup.empty() || shell.projectTree == nullptr
                                  ? nullptr
                                  : FindDirectoryItem(shell.projectTree, lookup.c_str());
        // The cast below relies on this kind meaning that the item is a FolderDescription.
        if (item != nullptr && item->kind == 1)
        {
            // A folder: its images in the folder's order become one flipbook.
            std::vector<std::string> children;
            for (const auto& child : static_cast<FolderDescription*>(item)->children)
            {
                // Only the folder's direct children are looked at; nested folders are not entered.
                if (child->kind == 0)
                {
                    children.push_back(child->relativePath);
                }
            }
            // The pointers are collected only after children is complete. Adding a string could
            // move the earlier ones in memory and leave their c_str() pointers dangling.
            std::vector<const char*> paths;
            for (const std::string& child : children)
            {
                paths.push_back(child.c_str());
            }
            if (!paths.empty())
            {
                Tvr::AddFlipbookFromImagesToScene(paths.data(), static_cast<int32_t>(paths.size()), kFlipbookTolerance,
                                                  dropX, dropY);
            }
        }
        else if (!path.empty() && path.back() != '/')
        {
            // Only a path without a trailing slash arrives here, so a folder that is not found in
            // the tree adds nothing.
            AddFileToScene(path, dropX, dropY);
        }
    }
    ImGui::EndDragDropTarget();
}

void StageViewPane::DrawFrameRate(float x, float y)
{
    const uint64_t now = GetTimeInNanoseconds();
    if (mLastFrameTime != 0)
    {
        // The difference is taken in whole nanoseconds before the conversion, since a float could
        // not hold the full clock value precisely enough to show one frame's length.
        mWindowSeconds += static_cast<float>(static_cast<double>(now - mLastFrameTime) / 1e9);
        // The rate is worked out about once a second, and the last result is shown in between, so
        // the number stays readable. At 25 ms a frame the first reading is 41 frames over 1.025 s,
        // which gives 40. Until then it shows 0.
        if (mWindowSeconds > 1.0f)
        {
            mFramesPerSecond = mFrameCount / mWindowSeconds;
            mFrameCount = 0.0f;
            mWindowSeconds -= 1.0f;
        }
    }
    mLastFrameTime = now;
    mFrameCount += 1.0f;
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    ImGui::GetWindowDrawList()->AddText(ImVec2(x, y), ThemeColour(kThemeFrameRateText),
                                        EditorShell::Get().FormatTemp("FPS: %g", mFramesPerSecond));
    ImGui::PopFont();
}

void StageViewPane::EndWindow(const uint16_t* stageTextures)
{
    // Stands outside the window test because BeginWindow pushes the padding even when the window
    // turns out to be hidden.
    if (mPaddingPushed)
    {
        ImGui::PopStyleVar();
        mPaddingPushed = false;
    }
    bool refined = false;
    bool clicked = false;
    if (IsPaneWindowBegun())
    {
        // These queries concern ImGui's current window, so they must run before the base class
        // ends it.
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        // A widget dragged across the stage keeps the mouse: the stage is not hovered then. Nor is it behind a
        // question or alert, the frame it is asked in too (before its window is drawn over the stage): the
        // wheel, moves and presses go to the stage it hovers.
        refined = !EditorShell::ModalHasInput() && ImGui::IsWindowHovered() && !ImGui::IsAnyItemHovered() &&
                  (!ImGui::IsAnyItemActive() || g.ActiveId == window->MoveId);
        // The MoveId exception above matters here: pressing on empty window space makes ImGui
        // activate the window's own move id, and without the exception the stage would lose its
        // hover during the press.
        clicked = refined && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows))
        {
            // Keys reach the engine and the stage tool, not the interface.
            ImGui::CaptureKeyboardFromApp(false);
        }
    }
    Pane::EndWindow(stageTextures);
    // Assigned after the base call, so that this stricter result is the one that remains.
    hovered = refined;
    // Also runs when the window was not begun; refined is then false and clears what an earlier
    // frame reported.
    Frame().hovered[playerIndex] = refined ? 1 : 0;
    if (playerIndex == 0)
    {
        SetMouseInStage(refined);
        if (clicked)
        {
            // Stores the frame number of a press on the main stage, which InspectorPane can
            // compare with the current frame.
            InspectorPane::sObjectChosenFrame = ImGui::GetFrameCount();
        }
    }
}
