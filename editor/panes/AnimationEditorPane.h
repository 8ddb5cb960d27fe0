#pragma once
// The sprite animation editor ("Sprite Animation Tool"): one floating window per game object that edits the
// object's sprite animation. The Sprites tab cuts the object's sheet into a library of sprites on a canvas;
// the Animate tab builds clips from them on a time line, sets frame lengths, play modes, frame events and
// pivot offsets, and previews the result. Each tab's panels are a dock space inside the window (the Animate
// tab's arranged by the author and kept in the layout file). The pane holds no document data of its own: it reads and
// changes the component through the editor interface, and every click, dialog or drag is one undo step (an edit opened
// with its title, closed at the end of the frame or, for drags, when the button is released). Closing the window hides
// it: the pane stays with the shell and the next "Edit Clips..." for the object shows it again as it was. Main thread
// only.

#include "editor/interface/EditorInterface.h"
#include "editor/panes/SpriteCanvas.h"
#include "editor/panes/SpriteSheetSlicer.h"
#include "editor/panes/TimelineWidget.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

struct ModalDialogResult;

class AnimationEditorPane : public Pane
{
public:
    enum Tool : int32_t
    {
        kSelect = 0,
        kDrag = 1,
        kSplit = 2,
        kDraw = 3,
    };
    enum CutMethod : int32_t
    {
        kCutAutomatic = 0,
        kCutFixedSize = 1,
    };

    // The panels of the two tabs' dock spaces, and the name the Animate tab's arrangement is kept under.
    static constexpr const char* kSheetPanel = "Sprite Sheet";
    static constexpr const char* kPreviewPanel = "Preview";
    static constexpr const char* kLibraryPanel = "Sprite Library";
    static constexpr const char* kTimelinePanel = "Timeline##AnimEditorTimeline";
    static constexpr const char* kAnimateDock = "AnimEditorAnimateDock";

    explicit AnimationEditorPane(uint64_t object);
    ~AnimationEditorPane() override;
    // Among the shell's sprite animation editors, the last one of the object; null without one.
    static AnimationEditorPane* Find(uint64_t object);
    // Shows and focuses the object's editor, made and registered with the shell when there is none.
    static AnimationEditorPane* Open(uint64_t object);

    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;
    void EndWindow(const uint16_t* stageTextures) override;
    bool IsWindowOpen() const override { return open && windowOpen; }
    void CloseWindow() override { windowOpen = false; }

    /* Sprites */
    void SelectSprite(int32_t index, bool rangeMode);
    void DeselectAllSprites();
    void LoadSprites(bool initial);
    void SortSpritesReadingOrder();
    void CommitSprites();
    int32_t SpriteAtPoint(const ImVec2& screen) const;
    void MergeSprites();
    void ShrinkSprites();
    void ClearSprites();
    void DeleteSelectedSprites();
    void OpenCutDialog();
    // What the Cut dialog's "Cut" does with the pane's method and cell size.
    void CutSprites();

    /* Clips */
    void AddSpritesAsFrames(int32_t clip, const std::vector<int32_t>& sprites, int32_t position);
    void OpenAddClipDialog();
    // The Add Clip dialog's OK with the name typed into it.
    void AddClip();
    void DuplicateClip();
    void DeleteClip();
    void ResetPivot();

    /* Time line */
    void RebuildTimeline();
    void RebuildTimelineKeepView();
    void FitTimelineToLength(float length);
    // The target zoom that shows a length of time, and the badge after it, in the usable width.
    void FitZoomToLength(float length);
    void ApplyTimelineEdits();
    void SelectTimelineItem(int32_t clip, int32_t event);
    void ClearTimelineSelection();

    // Opens the edit that the frame's changes go into (the first title of the frame wins); a continuous
    // edit stays open while the left button is held.
    void OpenEdit(const char* title, bool continuous = false);

    uint64_t objectId;
    // Whether the window shows; the pane itself stays with the shell while hidden.
    bool windowOpen = true;
    SpriteSheetSlicer slicer;
    SpriteCanvas canvas;
    TimelineWidget timeline;
    std::vector<int32_t> spriteSelection;
    int32_t spriteAnchor = -1;
    std::vector<int32_t> pendingSprites;
    bool addPending = false;
    bool firstFrame = true;
    float defaultFrameTime = 0.06f;
    float defaultFps = 1.0f / 0.06f;
    bool fpsUnit = false;
    int32_t currentClip = -1;
    bool playing = false;
    bool wasPlaying = false;
    uint32_t revision = 0;
    bool editOpen = false;
    bool continuousEdit = false;
    bool spritesDirty = false;
    bool hoveredOrFocused = false;
    int32_t activeTab = 0;
    // The Sprites tab's dock space holds the sheet alone; the Animate tab's is the one the author rearranges,
    // kept in the layout file: the last arrangement made is the one a new editor opens with.
    DockHost spritesDock;
    DockHost animateDock;
    bool dockLayoutBuilt = false;
    ImVec2 contentSize = ImVec2(0, 0);
    char addClipName[256] = "";

    /* Sprites tab */
    int32_t tool = kSelect;
    bool fitted = false;
    bool mouseOverPalette = false;
    int32_t cutMethod = kCutAutomatic;
    int32_t cutWidth = 0;
    int32_t cutHeight = 0;

    /* Time line panel */
    int32_t eventSelectionTrack = -1;
    std::vector<int32_t> eventSelection;
    int32_t eventAnchor = -1;
    int32_t lastFocusedTrack = -1;
    int32_t lastFocusedIndex = -1;
    float usableWidth = 0.0f;
    int32_t playModePopupClip = -1;
    int32_t framePopupClip = -1;
    int32_t framePopupFrame = -1;
    float framePopupLength = 0.0f;
    bool eventBoxHovered = false;

    /* Preview and library */
    bool onionSkin = false;
    float spriteCellSize = 64.0f;

    // The Animate tab's arrangement as it opens: split from the top at a half, the upper part from the left
    // at 0.36; Preview upper left, Sprite Library upper right, Timeline below.
    void BuildDefaultAnimateLayout();

private:
    void BuildDockLayouts();
    // The part of the window below the tab bar, the dock spaces' area.
    static ImRect DockArea();
    void FinishFrameEdits();
    void DrawAnimateTab(const Tvr::FrameAnimationInfo& info);
    void SyncClips();
    void DrawClipButtons();
    void AddSelectedSprites();

    void DrawSpritesTab();
    void DrawSprites();
    void DrawToolbar();
    void SelectTool();
    void DragTool();
    void SplitTool();
    void DrawTool();

    void DrawTimeline(const Tvr::FrameAnimationInfo& info);
    void UpdatePlayhead(const Tvr::FrameAnimationInfo& info);
    void DrawPlayControls(const Tvr::FrameAnimationInfo& info);
    void HandleTimelineDeleteKeys();
    void DrawPlayModePopup();
    void DrawFramePopup();
    void DrawEventProperties();
    void AcceptSpriteDrop(const ImVec2& min, const ImVec2& max);
    void SetBadges();

    void DrawPreview();
    void DrawSpriteLibrary();

    static void DrawAddClipDialog(void* pane);
    static void AddClipDialogDone(const ModalDialogResult& result);
    static void DrawCutDialog(void* pane);
    static void CutDialogDone(const ModalDialogResult& result);

    std::string mTitle;
    bool mFocusRequested = false;
    bool mBegun = false;
};

// Whether a text field has the keyboard (then the editor's keys leave it alone).
bool AnimationTextFieldActive();
// Delete or Backspace pressed this frame (auto-repeat included).
bool AnimationDeletePressed();
// A sprite of the library and the component's rectangle record (no pivot offset) for the same pixels.
SpriteRect SpriteFromRecord(const Tvr::FrameAnimationRect& record);
Tvr::FrameAnimationRect RecordFromSprite(const SpriteRect& sprite);
