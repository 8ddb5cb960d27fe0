#pragma once
// The scene's snapshots as thumbnail tiles with editable names. Selecting a tile previews that snapshot on
// the stage (the stage then edits it); leaving a snapshot whose recorded state differs from the scene asks
// first. "+" records a new snapshot from the next rendered frame and "Update Snapshot" re-records the
// selected one: the host captures the frame and refreshes the pane, which then reloads its tiles and
// carries out the switch that waited for it. The pane owns the tiles' textures. Main thread only.

#include "editor/shell/Alert.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

class SnapshotsPane : public Pane
{
public:
    struct Tile
    {
        uint16_t texture = 0xFFFF;
        std::string name;
        int32_t width = 150;
        int32_t height = 100;
    };

    SnapshotsPane();
    ~SnapshotsPane() override;

    void OnSceneOpened() override;
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    // Deletes the selected snapshot and selects the one that moves into its place, else none.
    void DeleteSelectedSnapshot();

    const std::vector<Tile>& GetTiles() const { return mTiles; }

    // The selected snapshot, -1 for none (the stage and the Objects pane mark it).
    int32_t selected = -1;
    // The snapshot a waiting switch selects (-1: leave the snapshot).
    int32_t pendingIndex = -1;
    // A switch waits for the alert's answer or for the host's next refresh.
    bool pendingSwitch = false;

private:
    void ReloadTiles();
    void ReleaseTiles();
    // The tiles follow the scene when its snapshots changed behind the pane (an undo or a redo).
    void FollowScene();
    void SwitchTo(int32_t target);
    void Select(int32_t target);
    void CarryOutPendingSwitch();
    void DrawTiles(int32_t& clicked, int32_t& renamed, std::string& newName);
    void DrawBottomBar();
    static void OnSwitchAnswer(const ModalDialogResult& result);

    std::vector<Tile> mTiles;
    // The name field being typed in keeps its text here until the rename is committed.
    int32_t mEditing = -1;
    char mEditBuffer[256] = "";
};
