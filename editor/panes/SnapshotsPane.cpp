/*
 * Shows the scene's snapshots as a grid of thumbnails with editable names, above a bar of buttons
 * that record, delete, update and edit them. At the start of a frame the tile list is brought in
 * line with the scene; clicks and renames are then collected while drawing and acted on
 * afterwards. Recording and updating are only requested from the shell, so a selection that must
 * follow them waits in pendingIndex and pendingSwitch until a frame begins with refreshRequested
 * set. The same pair holds a switch while the alert about unapplied changes is open.
 */
#include "editor/panes/SnapshotsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/ImGui_BgFX.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const ImVec2 kActionButton(170.0f, 25.0f);
const ImVec2 kSmallButton(25.0f, 25.0f);
const ImVec2 kUpdateButton(125.0f, 25.0f);
// A pane wider than this shows its action buttons on one line, when they fit there side by side.
constexpr float kWideWidth = 510.0f;
constexpr float kBarLeft = 20.0f;
// Kept apart from -1, which is a real click result meaning "leave the snapshot".
constexpr int32_t kNoClick = -2;

// The x where the three buttons that "+" and "-" leave room for begin on the one line.
float MinimumRowStart()
{
    return kBarLeft + kSmallButton.x * 2.0f + ImGui::GetStyle().ItemSpacing.x * 2.0f;
}

// The three buttons, a space and "Update Snapshot".
float RowWidth()
{
    return kActionButton.x * 3.0f + ImGui::GetStyle().ItemSpacing.x * 3.0f + kUpdateButton.x;
}

// The fixed width alone is not enough, as the row grows with the style's spacing. With a spacing
// of 8 the row starts at 20 + 50 + 16 = 86 and takes 510 + 24 + 125 = 659, so the content must
// reach to 745.
bool IsWide()
{
    const ImVec2 contentMin = PaneWidgets::GetContentMinLocal();
    const ImVec2 contentMax = PaneWidgets::GetContentMaxLocal();
    return contentMax.x - contentMin.x > kWideWidth && MinimumRowStart() + RowWidth() <= contentMax.x;
}

SnapshotsPane* Answering(const ModalDialogResult& result)
{
    return static_cast<SnapshotsPane*>(result.userData);
}
} // namespace

SnapshotsPane::SnapshotsPane() : Pane(PaneId("SNAP"), "Snapshots")
{
    mFirstUseWidth = 200.0f;
    mFirstUseHeight = 512.0f;
}

SnapshotsPane::~SnapshotsPane()
{
    ReleaseTiles();
    // An alert still waiting to answer must not reach a pane that is gone.
    if (ModalDialog* alert = EditorShell::Get().GetAlert(); alert != nullptr && alert->userData == this)
    {
        alert->callback = nullptr;
        alert->userData = nullptr;
    }
}

void SnapshotsPane::OnSceneOpened()
{
    ReloadTiles();
    // The snapshots of the scene before are gone with it.
    selected = -1;
    // A switch left pending would select by an index that counted the old scene's snapshots.
    pendingIndex = -1;
    pendingSwitch = false;
    mEditing = -1;
}

// The pane destroys its textures explicitly before it drops the tiles that hold their handles.
// 0xFFFF marks a tile without a texture.
void SnapshotsPane::ReleaseTiles()
{
    for (Tile& tile : mTiles)
    {
        EditorClient_Windows::DestroyThumbnailTexture(tile.texture);
        tile.texture = 0xFFFF;
    }
    mTiles.clear();
}

// Builds one tile per snapshot in scene order, so an index into mTiles is also the snapshot's
// index in the scene. The other methods rely on this.
void SnapshotsPane::ReloadTiles()
{
    ReleaseTiles();
    const int32_t count = Tvr::GetSnapshotCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Tile tile;
        const char* name = Tvr::GetSnapshotName(i);
        tile.name = name != nullptr ? name : "";
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        Tvr::GetSnapshotImagePixels(i, &pixels, width, height);
        if (pixels != nullptr && width > 0 && height > 0)
        {
            tile.texture = EditorClient_Windows::CreateThumbnailTexture(pixels, width, height);
        }
        // Without a texture the tile keeps its initial size, which DrawTiles uses for an outlined
        // placeholder.
        if (tile.texture != 0xFFFF)
        {
            tile.width = width;
            tile.height = height;
        }
        mTiles.push_back(std::move(tile));
    }
}

// Catches changes made outside the pane, such as an undo. Names are compared with the scene on
// every call, but images are reloaded only when the count differs; a new image under an unchanged
// count needs refreshRequested.
void SnapshotsPane::FollowScene()
{
    const int32_t count = Tvr::GetSnapshotCount();
    if (count != static_cast<int32_t>(mTiles.size()))
    {
        ReloadTiles();
        mEditing = -1;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = Tvr::GetSnapshotName(i);
        // The tile being renamed keeps its old name, against which DrawTiles compares the typed
        // text.
        if (i != mEditing)
        {
            mTiles[static_cast<size_t>(i)].name = name != nullptr ? name : "";
        }
    }
    if (selected >= count)
    {
        // Its snapshot went away (an undo of its recording): the scene keeps its own state.
        selected = -1;
        Tvr::DeselectSnapshot();
    }
}

void SnapshotsPane::BeginWindow(const uint16_t* stageTextures)
{
    if (refreshRequested)
    {
        // The reload is unconditional because an updated snapshot leaves the count unchanged. It
        // must precede the pending switch, whose index is checked against the new list.
        ReloadTiles();
        mEditing = -1;
        CarryOutPendingSwitch();
    }
    FollowScene();
    Pane::BeginWindow(stageTextures);
    refreshRequested = false;
}

// Does nothing unless a switch is waiting, and clears the flag so that it happens once. If a
// recording was expected at index 3 but there are still only 3 tiles, no snapshot is selected.
void SnapshotsPane::CarryOutPendingSwitch()
{
    if (!pendingSwitch)
    {
        return;
    }
    pendingSwitch = false;
    Select(pendingIndex < static_cast<int32_t>(mTiles.size()) ? pendingIndex : -1);
}

// Switches without asking about unapplied changes; SwitchTo does the asking. A negative target
// means no snapshot.
void SnapshotsPane::Select(int32_t target)
{
    selected = target;
    if (target >= 0)
    {
        Tvr::SelectSnapshot(target);
    }
    else
    {
        Tvr::DeselectSnapshot();
    }
}

// With unapplied changes on the current snapshot the target is only stored, and OnSwitchAnswer
// decides what becomes of it. Otherwise the switch happens at once.
void SnapshotsPane::SwitchTo(int32_t target)
{
    if (selected >= 0 && Tvr::IsSceneSnapshotDirty(selected))
    {
        pendingIndex = target;
        pendingSwitch = true;
        ShowAlert("Apply changes to this snapshot?", "Apply", &OnSwitchAnswer);
        AddAlertButton("Discard");
        AddAlertButton("Cancel");
        if (ModalDialog* alert = EditorShell::Get().GetAlert(); alert != nullptr)
        {
            // The callback is given no object of its own, so the pane travels as userData; the
            // destructor takes it back.
            alert->userData = this;
        }
        return;
    }
    Select(target);
}

void SnapshotsPane::OnSwitchAnswer(const ModalDialogResult& result)
{
    SnapshotsPane* pane = Answering(result);
    if (pane == nullptr)
    {
        return;
    }
    // Buttons are numbered in the order SwitchTo adds them: 0 is "Apply", 1 is "Discard".
    switch (result.button)
    {
    case 0:
        // FollowScene may have dropped the selection while the alert was open. Then there is
        // nothing to update and no refresh to wait for.
        if (pane->selected >= 0)
        {
            // The switch follows the host's refresh after the update.
            EditorShell::Get().RequestSnapshotUpdate(&pane->selected);
        }
        else
        {
            pane->CarryOutPendingSwitch();
        }
        break;
    case 1:
        pane->CarryOutPendingSwitch();
        break;
    default:
        // Cancel: stay, and forget the switch so that a later refresh does not carry it out.
        pane->pendingSwitch = false;
        pane->pendingIndex = -1;
        break;
    }
}

// Keeps the index, so the following snapshot becomes the selected one. Of three snapshots,
// deleting 1 selects the former 2, while deleting 2 leaves none selected.
void SnapshotsPane::DeleteSelectedSnapshot()
{
    if (selected < 0 || selected >= static_cast<int32_t>(mTiles.size()))
    {
        return;
    }
    Tvr::DeleteSnapshot(selected);
    // Removing just this tile keeps the list in step with the scene, so FollowScene need not
    // reload every image.
    EditorClient_Windows::DestroyThumbnailTexture(mTiles[static_cast<size_t>(selected)].texture);
    mTiles.erase(mTiles.begin() + selected);
    mEditing = -1;
    if (selected < static_cast<int32_t>(mTiles.size()))
    {
        Tvr::SelectSnapshot(selected);
    }
    else
    {
        Tvr::DeselectSnapshot();
        selected = -1;
    }
}

// Only reports what the user did, so that the tile list does not change while it is being walked.
void SnapshotsPane::DrawTiles(int32_t& clicked, int32_t& renamed, std::string& newName)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const int32_t count = static_cast<int32_t>(mTiles.size());
    if (count > 0)
    {
        // The first tile's width stands for all. The spacing after the last tile is counted too:
        // tiles of 100 with a spacing of 8 in a width of 430 give 430 / 108, cut to 3 per line.
        const float step = static_cast<float>(mTiles[0].width) + style.ItemSpacing.x;
        const int32_t perLine = std::max(1, static_cast<int32_t>(ImGui::GetContentRegionAvail().x / step));
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ThemeColor frame = EditorTheme::GetColor(15);
        char id[32];
        for (int32_t i = 0; i < count; ++i)
        {
            Tile& tile = mTiles[static_cast<size_t>(i)];
            const ImVec2 size(static_cast<float>(tile.width), static_cast<float>(tile.height));
            const ImVec2 local = ImGui::GetCursorPos();
            const ImVec2 screen = ImGui::GetCursorScreenPos();
            ImGui::PushID(i);
            if (tile.texture != 0xFFFF)
            {
                ImGui::Image(ImGui_BgFX::MakeTextureId(tile.texture), size, ImVec2(0, 0), ImVec2(1, 1));
            }
            else
            {
                ImGui::Dummy(size);
                list->AddRect(screen, screen + size, ImGui::GetColorU32(ImGuiCol_Border), 0.0f, 0, 1.0f);
            }
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            {
                // A click on the selected tile leaves its snapshot.
                clicked = i == selected ? -1 : i;
            }
            ImGui::PopID();
            if (i == selected)
            {
                list->AddRect(screen - ImVec2(1.5f, 1.5f), screen + size + ImVec2(1.5f, 1.5f),
                              ImGui::GetColorU32(ImVec4(frame.r, frame.g, frame.b, frame.a)), 0.0f, 0, 3.0f);
            }

            // The name below the tile; typed text stays in the pane's buffer until the rename is committed.
            ImGui::SetCursorPosX(local.x);
            ImGui::SetNextItemWidth(size.x);
            std::snprintf(id, sizeof(id), "##snapshottxt_%d", static_cast<int>(i));
            const bool editingThis = mEditing == i;
            char shown[256];
            std::snprintf(shown, sizeof(shown), "%s", tile.name.c_str());
            char* buffer = editingThis ? mEditBuffer : shown;
            const bool committed = TrackedInputBuffer(id, 2, buffer, sizeof(mEditBuffer));
            const bool active = ImGui::IsItemActive();
            // In the frame where the field becomes active its text moves to mEditBuffer, which the
            // field uses from the next frame on.
            if (active && !editingThis)
            {
                std::memcpy(mEditBuffer, shown, sizeof(mEditBuffer));
                mEditing = i;
            }
            if (committed && tile.name != buffer)
            {
                renamed = i;
                newName = buffer;
            }
            if (!active && (editingThis || mEditing == i))
            {
                mEditing = -1;
            }

            if (i + 1 < count)
            {
                if ((i + 1) % perLine != 0)
                {
                    // The name field has moved the cursor down, so it is set back to the top of
                    // this tile for its neighbour.
                    ImGui::SetCursorPos(ImVec2(local.x + size.x + style.ItemSpacing.x, local.y));
                }
                else
                {
                    ImGui::NewLine();
                }
            }
        }
    }
    // Clicking the free space below the tiles leaves the snapshot.
    const ImVec2 rest = ImGui::GetContentRegionAvail();
    // ImGui asserts on an invisible button with a zero side, hence the size test.
    if (rest.x > 0.0f && rest.y > 0.0f && ImGui::InvisibleButton("##cancel_area", rest))
    {
        clicked = -1;
    }
}

void SnapshotsPane::DrawBottomBar()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 contentMin = PaneWidgets::GetContentMinLocal();
    const ImVec2 contentMax = PaneWidgets::GetContentMaxLocal();
    const bool wide = IsWide();
    // Must equal the height that DrawContents keeps free below the tiles.
    const float bar = wide ? 50.0f : 150.0f;
    ImGui::SetCursorPos(ImVec2(kBarLeft, contentMax.y - bar));
    ImGui::Separator();
    ImGui::SetCursorPosX(kBarLeft);
    if (PaneWidgets::EditorButton("+", kSmallButton))
    {
        const int32_t base = selected;
        // The new snapshot comes after the last one: it is selected once the host has recorded it.
        pendingIndex = static_cast<int32_t>(mTiles.size());
        pendingSwitch = true;
        EditorShell::Get().RequestSnapshotRecord(&base);
    }
    ImGui::SameLine();
    if (PaneWidgets::EditorButton("-", kSmallButton))
    {
        DeleteSelectedSnapshot();
    }
    // Read after "-" has acted. That button stays enabled without a selection, where it does
    // nothing.
    const bool none = selected < 0;
    ImGui::BeginDisabled(none);
    if (wide)
    {
        // Centred, unless that would put them over "+" and "-" or leave "Update Snapshot" no room.
        const float middle = (contentMin.x + contentMax.x) * 0.5f;
        const float centred = middle - (kActionButton.x * 3.0f + style.ItemSpacing.x * 2.0f) * 0.5f;
        // With content from 8 to 760 and a spacing of 8, the centred start is 121 but "Update
        // Snapshot" allows at most 760 - 659 = 101, so 101 is used.
        ImGui::SameLine(std::max(std::min(centred, contentMax.x - RowWidth()), MinimumRowStart()));
    }
    int32_t action = -1;
    const char* const labels[] = {"Add Selected Objects", "Remove Selected Objects", "Remove All"};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (wide && i > 0)
        {
            ImGui::SameLine();
        }
        if (!wide)
        {
            ImGui::SetCursorPosX(kBarLeft);
        }
        if (PaneWidgets::EditorButton(labels[i], kActionButton))
        {
            action = i;
        }
    }
    if (wide)
    {
        ImGui::SameLine(contentMax.x - kUpdateButton.x);
    }
    else
    {
        ImGui::SetCursorPosX(kBarLeft);
    }
    if (PaneWidgets::EditorButton("Update Snapshot", kUpdateButton))
    {
        action = 3;
    }
    ImGui::EndDisabled();
    // The selection may have gone with "-" above.
    if (selected < 0)
    {
        return;
    }
    switch (action)
    {
    case 0:
        Tvr::AddSelectionToSnapshot(selected);
        break;
    case 1:
        Tvr::RemoveSelectionFromSnapshot(selected);
        break;
    case 2:
        Tvr::ClearSnapshotObjects(selected);
        break;
    case 3:
        // No switch is set up here, so the current selection stays.
        EditorShell::Get().RequestSnapshotUpdate(&selected);
        break;
    default:
        break;
    }
}

void SnapshotsPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    const float bar = IsWide() ? 50.0f : 150.0f;
    int32_t clicked = kNoClick;
    int32_t renamed = -1;
    std::string newName;
    // ImGui takes a child height of zero or less as a request to fill the remaining space, which
    // would leave the bar no room.
    const float childHeight = std::max(1.0f, ImGui::GetContentRegionAvail().y - bar);
    if (ImGui::BeginChild("Snapshot_Child", ImVec2(0.0f, childHeight), true))
    {
        DrawTiles(clicked, renamed, newName);
    }
    // ImGui requires EndChild even when BeginChild returns false.
    ImGui::EndChild();
    // What the tiles asked for, now that they are drawn.
    if (renamed >= 0)
    {
        // One click can both commit a name and pick another tile. The rename goes first, while its
        // index still matches the tiles as drawn.
        Tvr::RenameSnapshot(renamed, newName.c_str());
        mTiles[static_cast<size_t>(renamed)].name = newName;
    }
    if (clicked != kNoClick)
    {
        SwitchTo(clicked);
    }
    // Drawn last because "-" removes a tile, which would shift the indices collected above.
    DrawBottomBar();
}
