#pragma once
// The editor's dock space: a tree of splits whose leaves are tab stacks. A split divides its rectangle
// between two children by a ratio (left/top child first) and draws a splitter that the mouse drags; a
// leaf shows a tab bar of the open windows docked into it and lends the selected one its rectangle below
// the tabs. A tab dragged onto another stack moves its window there; a tab's context menu floats or
// closes the window, and a floating window's title bar menu docks it back. The tree is kept in ImGui's
// settings file as a "[TavrelDock][Layout]" section. The editor's per-item windows (action editors, list
// editors, dialog flows, sprite animation editors) dock as panes do, kept by their "###" keys: a key whose
// window is not open now keeps its place and the window comes back there when it opens. A section that names
// an unknown pane or holds an impossible split is dropped as a whole.
//
// A floating window dragged by its title bar, or a tab dragged out of its bar, shows drop targets over the
// stack under the mouse (its centre docks into the stack, its four sides split the stack) and on the dock
// space's outer edges (a split of the whole space); letting go on a target docks the window there, letting
// go anywhere else leaves it where it was.
//
// The central leaf keeps the stage: it can hide its tab bar, and in full screen it takes the whole area.
//
// The same host lays out a dock space inside one window (the sprite animation editor's panels): its
// panels are child windows of that window over their stacks (BeginPanel), it has no central leaf, its tabs
// have no menu (a panel neither floats nor closes), its tabs are dragged only within it, and its tree is
// kept in the settings file under a name of its own ("[TavrelDock][Name]"), apart from the main layout.
// Main thread only, inside the ImGui frame.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DockHost
{
public:
    enum Split : int32_t
    {
        SplitNone = 0,
        SplitX = 1, // children side by side
        SplitY = 2, // children one above the other
    };
    struct Node
    {
        uint32_t id = 0;
        uint32_t parent = 0;
        uint32_t children[2] = {0, 0};
        int32_t split = SplitNone;
        float ratio = 0.5f; // share of the first child
        bool central = false;
        bool hiddenTabBar = false;
        std::vector<std::string> windows; // tab order
        std::string selected;
        std::string pendingSelection;
        // Frames until ImGui's tab bar shows a changed tab order (it sorts its tabs only when told).
        int32_t resortFrames = 0;
        ImRect rect;        // whole node, this frame
        ImRect contentRect; // below the tabs
    };
    // The gap between two children, where the splitter is.
    static constexpr float kSplitterSize = 4.0f;
    // The splitter's grab area across the gap, reaching into the stacks on both sides.
    static constexpr float kSplitterGrabSize = 8.0f;
    static constexpr float kMinimumSize = 24.0f;

    DockHost();
    // The editor's main dock space.
    static DockHost& Get();

    // Asked while drawing: whether a window is open (only open windows get tabs), whether a name is a window
    // the editor has (settings naming others are refused), and closing a window from its tab menu.
    std::function<bool(const std::string&)> isOpen;
    std::function<bool(const std::string&)> isKnown;
    std::function<void(const std::string&)> closeWindow;
    // The ImGui name of an open window, whose shown part may change (the tab shows it); the name itself when unset.
    std::function<std::string(const std::string&)> labelOf;
    // Says that the saved layout could not be used (the default one is used instead); standard error when unset.
    std::function<void(const char* message)> tellDamagedLayout;
    // A window named "Shown Title###Kind/Item" is kept in the tree by the part from its last "###" on, which stays the
    // same while the shown title changes (the item renamed, marked modified); any other name is its own key.
    // Every call that takes a window's name takes either form.
    static std::string KeyOf(const std::string& window);

    // Whether the tree has a central leaf (the main dock space's, which keeps the stage): a dock space inside a
    // window has none, and every stack emptied gives its room back.
    bool hasCentral = true;
    // Whether a tab's right button opens its menu (Float, Close).
    bool tabMenus = true;

    /* Building */
    void Clear();
    bool IsEmpty() const { return mNodes.empty(); }
    // Replaces the tree with one central leaf.
    uint32_t ResetRoot();
    // Divides a leaf: the part towards dir (ImGuiDir_Left/Right/Up/Down) of the given ratio becomes a new
    // leaf, the rest another leaf that keeps the windows and the central mark. Returns false for a node
    // that is not a leaf or a ratio outside (0, 1).
    bool SplitNode(uint32_t node, ImGuiDir dir, float ratio, uint32_t* atDir, uint32_t* other);
    // Divides the whole dock space: a new leaf of the given ratio at its dir side, the old tree beside it.
    bool SplitDockSpace(ImGuiDir dir, float ratio, uint32_t* atDir);
    // Moves the window to the end of the leaf's tabs (from wherever it was, floating included).
    void DockWindow(const std::string& name, uint32_t node);
    // The window floats; it remembers its leaf for DockBack.
    void UndockWindow(const std::string& name);
    // A floating window back into the leaf it last had (else the central leaf).
    void DockBack(const std::string& name);
    // Reorders a leaf's tabs: the named windows first, in this order.
    void OrderTabs(uint32_t node, const std::vector<std::string>& names);
    void SelectTab(const std::string& name);
    // Selects the tab and gives the window ImGui's focus (at its next begin when it is not drawn yet).
    void FocusWindow(const std::string& name);
    // Called by the window's begin: gives it the focus asked for while it was not drawn.
    void TakeFocusRequest(const std::string& name);
    // The first tab of every leaf under node (and the node itself) becomes its selected tab.
    void SelectFirstTabs(uint32_t node);

    /* Queries */
    const Node* FindNode(uint32_t id) const;
    Node* FindNode(uint32_t id);
    uint32_t GetRootId() const { return mRoot; }
    uint32_t GetCentralNodeId() const;
    // The leaf holding the window; 0 when it floats or is unknown.
    uint32_t GetWindowNode(const std::string& name) const;
    bool IsDocked(const std::string& name) const { return GetWindowNode(name) != 0; }
    // Docked, its tab selected and its leaf shown this frame: the window's rectangle below the tabs.
    bool GetShownRect(const std::string& name, ImRect& rect) const;
    const std::string& GetSelectedTab(uint32_t node) const;
    void SetHiddenTabBar(uint32_t node, bool hidden);
    // Only the central leaf is laid out (over the whole area) while full screen holds.
    void SetFullScreen(bool fullScreen) { mFullScreen = fullScreen; }

    /* Drawing, inside the window that holds the dock space */
    void Draw(const ImRect& area);
    // For a dock space inside a window, after Draw: begins the panel as a child window over its stack below the
    // tabs; false (nothing begun) when another tab of its stack shows. EndPanel ends what BeginPanel began.
    bool BeginPanel(const std::string& name, bool border, ImGuiWindowFlags flags);
    void EndPanel();
    // Inside a docked window: a tab dropped on it moves into its leaf.
    void AcceptTabDrop(uint32_t node, const ImRect& rect);

    // A place a dragged window can be dropped: a leaf's centre (dir none) or side, or a side of the whole
    // dock space (outer), with the square drawn for it.
    struct DropTarget
    {
        uint32_t node = 0;
        ImGuiDir dir = ImGuiDir_None;
        bool outer = false;
        ImRect marker;
    };
    // The targets offered to the named window with the mouse at a point, from this frame's layout.
    std::vector<DropTarget> GetDropTargets(const std::string& name, const ImVec2& mouse) const;
    // Where the window would go: the part of the leaf or of the dock space it would take.
    ImRect GetDropPreview(const DropTarget& target) const;

    /* Settings */
    // Registers the "TavrelDock" section with the current ImGui context (once per context).
    void InstallSettingsHandler();
    std::string Serialize() const;
    // False (and the tree left as it was) for text that does not make a sound tree.
    bool Parse(const std::string& text);
    // This host's tree is kept in the main host's settings section under the name ("[TavrelDock][name]"),
    // recorded there after each Draw that changed it.
    void SetKeptName(const std::string& name) { mKeptName = name; }
    // The text kept under the name (read from the settings file or written by a host since); false without one.
    bool GetKeptLayout(const std::string& name, std::string& text) const;

private:
    Node& NewNode(uint32_t parent);
    void Layout(uint32_t node, const ImRect& rect);
    void DrawNode(uint32_t node);
    void DrawLeaf(Node& leaf);
    void DrawSplitter(Node& split);
    void RemoveFromLeaves(const std::string& name);
    void RemoveEmptyLeaves();
    void Changed();
    std::vector<std::string> OpenTabs(const Node& leaf) const;
    uint32_t LeafAt(const ImVec2& point) const;
    bool FindDropTarget(const std::string& name, const ImVec2& mouse, DropTarget& target) const;
    void DrawDropTargets(const std::string& name, const ImVec2& mouse) const;
    void Drop(const std::string& name, const DropTarget& target);
    // Follows a floating window moved by the mouse and a dragged tab; docks them when let go on a target.
    void UpdateWindowDrag();
    // A dock space inside a window: its tree as it now is, into the main host's record for the settings file.
    void UpdateKeptLayout();

    bool OwnsHoveredWindow(ImGuiWindow* hovered, ImGuiWindow* host) const;

    std::map<uint32_t, Node> mNodes;
    std::map<std::string, uint32_t> mLastNode;
    uint32_t mRoot = 0;
    uint32_t mNextId = 1;
    bool mFullScreen = false;
    // What the tab menus asked for, done after the tab bars were drawn.
    std::vector<std::pair<std::string, int32_t>> mDeferred;
    std::string mSettingsText;
    // The entry being read: "Layout" (this host's own) or another name kept for a dock space inside a window.
    std::string mSettingsEntry;
    // The main host's record of the dock spaces inside windows, by name (Serialize's text).
    std::map<std::string, std::string> mKept;
    std::string mKeptName;
    std::string mKeptText;
    // Tab drags are this host's own: a tab of one dock space does not drop into another.
    std::string mPayloadType;
    std::string mFocusRequest;
    // A tab chosen by a press that is still held: its window takes the focus once the button is up.
    std::string mFocusAfterPress;
    ImRect mArea;
    // The floating window being dragged past the drag threshold, until the button is let go.
    std::string mDraggedWindow;
    // A window was dropped on a target this frame: the stacks' own tab drops stand aside.
    bool mDroppedOnTarget = false;
    // A tab dropped into a stack while the tree was drawn may have left another stack empty.
    bool mRemoveEmptyLeaves = false;
};
