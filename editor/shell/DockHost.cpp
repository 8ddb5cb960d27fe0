/*
 * Keeps a binary tree of dock nodes, in which a split has two children and a leaf holds a stack of
 * window names, and draws its tab bars, splitters and drop markers. Each frame Draw lays the tree
 * out, draws it and then carries out what tab menus and drags asked for, because the tree must not
 * lose nodes while it is being drawn. Windows and panels read the rectangles Draw left behind, so
 * they come after it. The tree is saved as lines of text by Serialize and read back by Parse; the
 * main host's settings handler stores its own tree and the ones kept for dock spaces inside
 * windows.
 */
#include "editor/shell/DockHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace
{
// What a tab's menu puts into mDeferred for Draw to carry out after the tree has been drawn.
constexpr int32_t kDeferFloat = 1;
constexpr int32_t kDeferClose = 2;
constexpr int32_t kDeferMove = 3;
// The share a window dropped on a side takes of its stack, and of the whole dock space.
constexpr float kStackSplitRatio = 0.5f;
constexpr float kOuterSplitRatio = 0.25f;
// What the settings file may hold of the dock spaces inside windows: a few trees of a few lines each.
constexpr size_t kMaxKeptLayouts = 32;
constexpr size_t kMaxKeptLayoutText = 64 * 1024;
constexpr const char* kMainEntry = "Layout";

// A tab's drag payload is its name; read no further than the payload reaches.
std::string TabPayloadName(const ImGuiPayload& payload)
{
    if (payload.Data == nullptr || payload.DataSize <= 0)
    {
        return std::string();
    }
    // The payload is sent with its terminator, so a name of 5 characters arrives as 6 bytes and
    // strnlen gives 5 back. Without a terminator the reading stops at the payload's size.
    const char* text = static_cast<const char*>(payload.Data);
    return std::string(text, strnlen(text, static_cast<size_t>(payload.DataSize)));
}

// The part of a rectangle towards dir of the given share.
ImRect SidePart(const ImRect& rect, ImGuiDir dir, float share)
{
    ImRect part = rect;
    // Whole pixels: a quarter of 1001 is 250. A left part then ends 250 after the left edge and a
    // right part starts 250 before the right one. Without a direction the whole rectangle comes
    // back.
    const float w = std::floor(rect.GetWidth() * share);
    const float h = std::floor(rect.GetHeight() * share);
    switch (dir)
    {
    case ImGuiDir_Left:
        part.Max.x = rect.Min.x + w;
        break;
    case ImGuiDir_Right:
        part.Min.x = rect.Max.x - w;
        break;
    case ImGuiDir_Up:
        part.Max.y = rect.Min.y + h;
        break;
    case ImGuiDir_Down:
        part.Min.y = rect.Max.y - h;
        break;
    default:
        break;
    }
    return part;
}

ImVec2 DirOffset(ImGuiDir dir)
{
    switch (dir)
    {
    case ImGuiDir_Left:
        return ImVec2(-1.0f, 0.0f);
    case ImGuiDir_Right:
        return ImVec2(1.0f, 0.0f);
    case ImGuiDir_Up:
        return ImVec2(0.0f, -1.0f);
    case ImGuiDir_Down:
        return ImVec2(0.0f, 1.0f);
    default:
        return ImVec2(0.0f, 0.0f);
    }
}

constexpr ImGuiDir kSides[] = {ImGuiDir_Left, ImGuiDir_Right, ImGuiDir_Up, ImGuiDir_Down};

// The bounds are excluded, because a share of 0 or 1 would leave one side of a split with nothing.
// NaN and infinity are refused as well.
bool ValidRatio(float ratio)
{
    return std::isfinite(ratio) && ratio > 0.0f && ratio < 1.0f;
}

// Six decimals where they read back as the same ratio, else every digit a float needs: a ratio that printed
// as 0.000000 made the next start throw the whole layout away.
std::string RatioText(float ratio)
{
    // 0.5 is written as 0.500000 and reads back equal. A third as a float does not survive six
    // decimals and is written as 0.333333343; nine significant digits are enough for any float.
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(ratio));
    if (std::strtof(text, nullptr) != ratio)
    {
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(ratio));
    }
    return text;
}

// Each side keeps at least the minimum pane size of the place the split last had.
float SavedRatio(const DockHost::Node& node)
{
    // Layout limits the drawn sizes but leaves the ratio alone, so the saved one is limited here
    // in the same way. A node that was not laid out has an empty rectangle and keeps its ratio.
    // The test against twice the minimum also keeps the clamp's lower bound from passing its upper
    // one.
    const float total =
        (node.split == DockHost::SplitX ? node.rect.GetWidth() : node.rect.GetHeight()) - DockHost::kSplitterSize;
    if (node.split == DockHost::SplitNone || total < 2.0f * DockHost::kMinimumSize)
    {
        return node.ratio;
    }
    return std::clamp(node.ratio, DockHost::kMinimumSize / total, 1.0f - DockHost::kMinimumSize / total);
}
} // namespace

// "Map###Scene/Map" gives "###Scene/Map", while "Console" stays as it is. A key gives itself
// again, so methods that already hold a key can pass it on to others that call this.
std::string DockHost::KeyOf(const std::string& window)
{
    // As ImGui takes a window's id: from its last "###".
    const size_t id = window.rfind("###");
    return id == std::string::npos ? window : window.substr(id);
}

// ImGui takes payload types of at most 32 characters; the prefix with the longest possible number
// stays below that.
DockHost::DockHost()
{
    // Unique per host: a tab of one dock space is no payload for another's stacks.
    static uint32_t sHosts = 0;
    mPayloadType = "TVR_DOCK_TAB_" + std::to_string(++sHosts);
}

DockHost& DockHost::Get()
{
    static DockHost sHost;
    return sHost;
}

// Empties the tree and everything pending on it, but not mKept: those are the layouts of dock
// spaces inside windows, not part of this tree.
void DockHost::Clear()
{
    mNodes.clear();
    mLastNode.clear();
    mRoot = 0;
    mNextId = 1;
    mFullScreen = false;
    mDeferred.clear();
    mDraggedWindow.clear();
    mFocusAfterPress.clear();
    mRemoveEmptyLeaves = false;
    Changed();
}

DockHost::Node& DockHost::NewNode(uint32_t parent)
{
    // Ids start at 1, since 0 stands for no node throughout: no parent, no root, window not
    // docked. Nodes live in a std::map, so a reference to one stays good when others are added.
    const uint32_t id = mNextId++;
    Node& node = mNodes[id];
    node.id = id;
    node.parent = parent;
    return node;
}

uint32_t DockHost::ResetRoot()
{
    Clear();
    Node& root = NewNode(0);
    root.central = hasCentral;
    mRoot = root.id;
    return mRoot;
}

// The node keeps its id and becomes the split, so the link from its parent needs no change. Its
// stack moves into new child b, and a is the new, empty leaf on the side of dir. It fails,
// changing nothing, for an unknown node, one already split or an invalid ratio.
bool DockHost::SplitNode(uint32_t id, ImGuiDir dir, float ratio, uint32_t* atDir, uint32_t* other)
{
    Node* node = FindNode(id);
    if (node == nullptr || node->split != SplitNone || !ValidRatio(ratio))
    {
        return false;
    }
    const bool first = dir == ImGuiDir_Left || dir == ImGuiDir_Up;
    const uint32_t a = NewNode(id).id;
    const uint32_t b = NewNode(id).id;
    node = FindNode(id);
    Node& rest = mNodes[b];
    rest.windows = std::move(node->windows);
    rest.selected = std::move(node->selected);
    rest.central = node->central;
    rest.hiddenTabBar = node->hiddenTabBar;
    node->windows.clear();
    node->selected.clear();
    node->central = false;
    node->hiddenTabBar = false;
    node->split = (dir == ImGuiDir_Left || dir == ImGuiDir_Right) ? SplitX : SplitY;
    node->children[0] = first ? a : b;
    node->children[1] = first ? b : a;
    // The ratio passed in is the new leaf's share, the stored one the first child's. A leaf of
    // 0.25 on the right makes the old stack the first child with 0.75.
    node->ratio = first ? ratio : 1.0f - ratio;
    for (auto& [name, last] : mLastNode)
    {
        // Windows that floated out of this stack now have their way back in b, which holds the
        // stack; the old id is a split and takes no windows.
        if (last == id)
        {
            last = b;
        }
    }
    if (atDir != nullptr)
    {
        *atDir = a;
    }
    if (other != nullptr)
    {
        *other = b;
    }
    Changed();
    return true;
}

// Puts a new split above the whole tree, with the old root as one child and a new, empty leaf as
// the other. The old nodes keep their ids, so the places remembered in mLastNode hold. A leaf of
// 0.25 at the bottom is the second child, and the stored ratio is 0.75.
bool DockHost::SplitDockSpace(ImGuiDir dir, float ratio, uint32_t* atDir)
{
    if (FindNode(mRoot) == nullptr || !ValidRatio(ratio) || dir == ImGuiDir_None)
    {
        return false;
    }
    const bool first = dir == ImGuiDir_Left || dir == ImGuiDir_Up;
    const uint32_t split = NewNode(0).id;
    const uint32_t leaf = NewNode(split).id;
    Node& node = mNodes[split];
    node.split = (dir == ImGuiDir_Left || dir == ImGuiDir_Right) ? SplitX : SplitY;
    node.children[0] = first ? leaf : mRoot;
    node.children[1] = first ? mRoot : leaf;
    node.ratio = first ? ratio : 1.0f - ratio;
    mNodes[mRoot].parent = split;
    mRoot = split;
    if (atDir != nullptr)
    {
        *atDir = leaf;
    }
    Changed();
    return true;
}

// Leaves an emptied stack standing, so no node disappears here and this may run while the tree is
// being drawn. With selected cleared, the next DrawLeaf picks the first open tab.
void DockHost::RemoveFromLeaves(const std::string& name)
{
    for (auto& [id, node] : mNodes)
    {
        auto it = std::find(node.windows.begin(), node.windows.end(), name);
        if (it != node.windows.end())
        {
            node.windows.erase(it);
            if (node.selected == name)
            {
                node.selected.clear();
            }
        }
    }
}

void DockHost::DockWindow(const std::string& window, uint32_t id)
{
    const std::string name = KeyOf(window);
    Node* node = FindNode(id);
    if (node == nullptr || node->split != SplitNone)
    {
        return;
    }
    // A window sits in at most one stack, so it is taken out of any other first. Docking it where
    // it already is keeps its place among the tabs.
    if (std::find(node->windows.begin(), node->windows.end(), name) == node->windows.end())
    {
        RemoveFromLeaves(name);
        node->windows.push_back(name);
    }
    // The remembered place is for floating windows only. Parse refuses a text that has the same
    // name both as a tab and as floating.
    mLastNode.erase(name);
    Changed();
}

void DockHost::RemoveEmptyLeaves()
{
    // A stack left with no window at all (a closed window keeps its place in it) gives its room back: its
    // sibling takes the place of the split that held both.
    for (bool removed = true; removed;)
    {
        // Erasing nodes ends the loop over the map, and the search starts again, since the
        // sibling's new place may change what can go next.
        removed = false;
        for (auto& [id, node] : mNodes)
        {
            // The central leaf stays even when empty, and so does a leaf that is the root, as it
            // has no sibling to take over.
            if (node.split != SplitNone || !node.windows.empty() || node.central || node.parent == 0)
            {
                continue;
            }
            // Copied, because id and node refer to the map element that is erased below. If split
            // 1 holds empty leaf 2 and leaf 3, then 3 takes the place of 1, and both 1 and 2 go.
            const uint32_t leaf = id;
            const uint32_t splitId = node.parent;
            Node& split = mNodes[splitId];
            const uint32_t sibling = split.children[0] == leaf ? split.children[1] : split.children[0];
            const uint32_t above = split.parent;
            mNodes[sibling].parent = above;
            if (above == 0)
            {
                mRoot = sibling;
            }
            else
            {
                Node& grand = mNodes[above];
                grand.children[grand.children[0] == splitId ? 0 : 1] = sibling;
            }
            // Floating windows that came from the removed leaf now return to its sibling. If that
            // is a split, DockBack finds it unfit and uses the central leaf.
            for (auto& [name, last] : mLastNode)
            {
                last = last == leaf ? sibling : last;
            }
            mNodes.erase(leaf);
            mNodes.erase(splitId);
            removed = true;
            break;
        }
    }
}

void DockHost::UndockWindow(const std::string& window)
{
    const std::string name = KeyOf(window);
    const uint32_t node = GetWindowNode(name);
    if (node == 0)
    {
        return;
    }
    RemoveFromLeaves(name);
    // Set before the empty leaves go: if the window was the last in its stack, RemoveEmptyLeaves
    // changes this very entry to the sibling.
    mLastNode[name] = node;
    RemoveEmptyLeaves();
    // A window that leaves its stack comes to the front of the docked ones.
    mFocusRequest = name;
    Changed();
}

void DockHost::DockBack(const std::string& window)
{
    const std::string name = KeyOf(window);
    auto it = mLastNode.find(name);
    uint32_t target = it != mLastNode.end() ? it->second : 0;
    const Node* node = FindNode(target);
    // The remembered stack may have been removed or split since. Without a central leaf the target
    // becomes 0, and both calls below then do nothing.
    if (node == nullptr || node->split != SplitNone)
    {
        target = GetCentralNodeId();
    }
    DockWindow(name, target);
    SelectTab(name);
}

void DockHost::OrderTabs(uint32_t id, const std::vector<std::string>& names)
{
    Node* node = FindNode(id);
    if (node == nullptr)
    {
        return;
    }
    // Moves each name found to the next position and lets the rest keep their order: A B C D
    // ordered by C, A becomes C A B D. Names not in this stack are passed over.
    size_t position = 0;
    for (const std::string& name : names)
    {
        auto it = std::find(node->windows.begin() + position, node->windows.end(), name);
        if (it == node->windows.end())
        {
            continue;
        }
        std::rotate(node->windows.begin() + position, it, it + 1);
        ++position;
    }
    // DrawLeaf counts this down, one per drawn tab bar: at 3 it submits the tabs in the new order,
    // at 2 it sets the reorderable flag, at 1 it takes the flag off again.
    node->resortFrames = 3;
    Changed();
}

void DockHost::SelectTab(const std::string& window)
{
    const std::string name = KeyOf(window);
    Node* node = FindNode(GetWindowNode(name));
    if (node != nullptr)
    {
        // selected is this host's record, pendingSelection the request to ImGui's tab bar. Without
        // the request the bar would still report its old tab, and DrawLeaf would take that for the
        // user's choice.
        node->selected = name;
        node->pendingSelection = name;
    }
}

void DockHost::FocusWindow(const std::string& window)
{
    const std::string name = KeyOf(window);
    SelectTab(name);
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return;
    }
    // ImGui hashes a name from its "###" on, so the key alone finds the window whatever title it
    // shows.
    ImGuiWindow* shown = ImGui::FindWindowByName(name.c_str());
    if (shown != nullptr && shown->WasActive && (!IsDocked(name) || GetSelectedTab(GetWindowNode(name)) == name))
    {
        ImGui::FocusWindow(shown);
        mFocusRequest.clear();
    }
    else
    {
        // A window not on screen yet cannot take the focus. The request waits until the window
        // calls TakeFocusRequest while it is being drawn; there is one slot, so a later request
        // replaces an earlier one.
        mFocusRequest = name;
    }
}

void DockHost::TakeFocusRequest(const std::string& window)
{
    const std::string name = KeyOf(window);
    if (!mFocusRequest.empty() && mFocusRequest == name)
    {
        // Focuses the current window, so the call belongs between that window's begin and end.
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        mFocusRequest.clear();
    }
}

void DockHost::SelectFirstTabs(uint32_t id)
{
    Node* node = FindNode(id);
    if (node == nullptr)
    {
        return;
    }
    if (node->split == SplitNone)
    {
        const std::vector<std::string> tabs = OpenTabs(*node);
        // A stack with fewer than two open tabs has nothing to choose and is left alone.
        if (tabs.size() > 1)
        {
            node->selected = tabs.front();
            node->pendingSelection = tabs.front();
        }
        return;
    }
    SelectFirstTabs(node->children[0]);
    SelectFirstTabs(node->children[1]);
}

const DockHost::Node* DockHost::FindNode(uint32_t id) const
{
    auto it = mNodes.find(id);
    return it != mNodes.end() ? &it->second : nullptr;
}

DockHost::Node* DockHost::FindNode(uint32_t id)
{
    auto it = mNodes.find(id);
    return it != mNodes.end() ? &it->second : nullptr;
}

uint32_t DockHost::GetCentralNodeId() const
{
    for (const auto& [id, node] : mNodes)
    {
        // A split does not count even if its flag is set, which a parsed text may contain;
        // SplitNode itself moves the flag down to the leaf that keeps the stack.
        if (node.central && node.split == SplitNone)
        {
            return id;
        }
    }
    return 0;
}

// Finds closed windows too, since they keep their place in the stack. GetShownRect tells whether a
// window is in front and has room.
uint32_t DockHost::GetWindowNode(const std::string& window) const
{
    const std::string name = KeyOf(window);
    for (const auto& [id, node] : mNodes)
    {
        if (std::find(node.windows.begin(), node.windows.end(), name) != node.windows.end())
        {
            return id;
        }
    }
    return 0;
}

bool DockHost::GetShownRect(const std::string& window, ImRect& rect) const
{
    const std::string name = KeyOf(window);
    const Node* node = FindNode(GetWindowNode(name));
    // True only for the tab in front of a stack that was laid out. In full screen only the central
    // leaf qualifies. When it is false, rect is left as it was.
    if (node == nullptr || node->selected != name || (mFullScreen && !node->central) ||
        node->contentRect.GetWidth() <= 0.0f || node->contentRect.GetHeight() <= 0.0f)
    {
        return false;
    }
    rect = node->contentRect;
    return true;
}

const std::string& DockHost::GetSelectedTab(uint32_t id) const
{
    // A reference is returned, so the answer for an unknown node needs a string that outlives the
    // call.
    static const std::string sNone;
    const Node* node = FindNode(id);
    return node != nullptr ? node->selected : sNone;
}

void DockHost::SetHiddenTabBar(uint32_t id, bool hidden)
{
    Node* node = FindNode(id);
    if (node != nullptr)
    {
        node->hiddenTabBar = hidden;
    }
}

std::vector<std::string> DockHost::OpenTabs(const Node& leaf) const
{
    std::vector<std::string> tabs;
    for (const std::string& name : leaf.windows)
    {
        // Without an isOpen callback every window in the stack counts as open.
        if (!isOpen || isOpen(name))
        {
            tabs.push_back(name);
        }
    }
    return tabs;
}

void DockHost::Changed()
{
    if (ImGui::GetCurrentContext() != nullptr)
    {
        ImGui::MarkIniSettingsDirty();
    }
}

bool DockHost::GetKeptLayout(const std::string& name, std::string& text) const
{
    // Kept layouts of all hosts sit in the main one, whose settings handler reads and writes them,
    // so this host's own mKept is not looked at.
    const DockHost& main = Get();
    auto it = main.mKept.find(name);
    if (it == main.mKept.end())
    {
        return false;
    }
    text = it->second;
    return true;
}

// [SECTION] Drawing

void DockHost::Layout(uint32_t id, const ImRect& rect)
{
    Node* node = FindNode(id);
    if (node == nullptr)
    {
        return;
    }
    node->rect = rect;
    node->contentRect = rect;
    if (node->split == SplitNone)
    {
        return;
    }
    const bool x = node->split == SplitX;
    // The splitter's thickness comes off before the share is taken. With 801 left and a ratio of
    // 0.25 the first child gets 200 whole pixels and the second the remaining 601.
    const float total = (x ? rect.GetWidth() : rect.GetHeight()) - kSplitterSize;
    float first = std::floor(total * node->ratio);
    // With room for two minimum panes neither child falls below the minimum; with less, the bare
    // ratio decides, as the clamp's bounds would cross. The stored ratio is not touched, so the
    // proportions come back when the window grows again.
    if (total >= 2.0f * kMinimumSize)
    {
        first = std::clamp(first, kMinimumSize, total - kMinimumSize);
    }
    // A rectangle narrower than the splitter makes total negative.
    first = std::max(0.0f, first);
    ImRect a = rect;
    ImRect b = rect;
    if (x)
    {
        a.Max.x = rect.Min.x + first;
        b.Min.x = a.Max.x + kSplitterSize;
    }
    else
    {
        a.Max.y = rect.Min.y + first;
        b.Min.y = a.Max.y + kSplitterSize;
    }
    Layout(node->children[0], a);
    Layout(node->children[1], b);
}

void DockHost::Draw(const ImRect& area)
{
    if (mRoot == 0)
    {
        return;
    }
    // Nodes that are not laid out in this frame, such as all but the central one in full screen,
    // must have no area, or GetShownRect and LeafAt would answer with an old place.
    for (auto& [id, node] : mNodes)
    {
        node.rect = ImRect();
        node.contentRect = ImRect();
    }
    mArea = area;
    mDroppedOnTarget = false;
    if (mRemoveEmptyLeaves)
    {
        RemoveEmptyLeaves();
        mRemoveEmptyLeaves = false;
    }
    const uint32_t central = GetCentralNodeId();
    // Full screen without a central leaf falls back to the whole tree.
    if (mFullScreen && central != 0)
    {
        Layout(central, area);
        DrawLeaf(*FindNode(central));
    }
    else
    {
        Layout(mRoot, area);
        DrawNode(mRoot);
    }
    // What the tab menus and drops asked for, now that no tab bar is being drawn.
    std::vector<std::pair<std::string, int32_t>> deferred;
    // Worked through from a list of its own, so that a closeWindow callback can change mDeferred
    // or even clear the host without disturbing the loop.
    deferred.swap(mDeferred);
    for (const auto& [name, what] : deferred)
    {
        if (what == kDeferFloat)
        {
            UndockWindow(name);
        }
        else if (what == kDeferClose && closeWindow)
        {
            closeWindow(name);
        }
    }
    if (mRemoveEmptyLeaves)
    {
        RemoveEmptyLeaves();
        mRemoveEmptyLeaves = false;
    }
    // After the drawing, since a drop here splits and removes nodes at once.
    UpdateWindowDrag();
    if (!mFocusAfterPress.empty() && !ImGui::IsMouseDown(ImGuiMouseButton_Left))
    {
        // A drop has asked for its own focus already.
        if (mFocusRequest.empty())
        {
            mFocusRequest = mFocusAfterPress;
        }
        mFocusAfterPress.clear();
    }
    UpdateKeptLayout();
}

void DockHost::UpdateKeptLayout()
{
    // After the frame's drops and drags, so that the record is the tree as drawn next.
    if (mKeptName.empty() || this == &Get())
    {
        return;
    }
    // Compared with this host's own last record: two editors open with different arrangements do not take turns
    // at the record every frame; the one rearranged last is the one kept.
    std::string text = Serialize();
    if (text != mKeptText)
    {
        // The record is compared as text, so any difference that Serialize writes counts: a tab, a
        // ratio, a selection or a floating window's last place.
        mKeptText = text;
        Get().mKept[mKeptName] = std::move(text);
        Changed();
    }
}

void DockHost::DrawNode(uint32_t id)
{
    Node* node = FindNode(id);
    if (node == nullptr)
    {
        return;
    }
    if (node->split == SplitNone)
    {
        DrawLeaf(*node);
        return;
    }
    DrawNode(node->children[0]);
    DrawNode(node->children[1]);
    // Drawn after both children, so that its grab area can take the mouse over them. The node is
    // still there because AcceptTabDrop puts off the removal of empty leaves.
    DrawSplitter(*FindNode(id));
}

void DockHost::DrawLeaf(Node& leaf)
{
    if (leaf.rect.GetWidth() <= 0.0f || leaf.rect.GetHeight() <= 0.0f)
    {
        return;
    }
    const std::vector<std::string> tabs = OpenTabs(leaf);
    if (tabs.empty())
    {
        leaf.selected.clear();
    }
    else if (std::find(tabs.begin(), tabs.end(), leaf.selected) == tabs.end())
    {
        // The selected window was closed or has left the stack, so the first open tab comes
        // forward, in the tab bar too.
        leaf.selected = tabs.front();
        leaf.pendingSelection = leaf.selected;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    if (tabs.empty() || leaf.hiddenTabBar)
    {
        leaf.contentRect = leaf.rect;
    }
    else
    {
        const float height = ImGui::GetFrameHeight();
        const ImRect bar(leaf.rect.Min, ImVec2(leaf.rect.Max.x, leaf.rect.Min.y + height));
        draw->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(ImGuiCol_TitleBg));
        // The node's id goes into the tab bar's id, which keeps the bars of different stacks apart
        // although their name is the same.
        ImGui::PushID(static_cast<int>(leaf.id));
        ImGui::PushClipRect(bar.Min, bar.Max, true);
        ImGui::SetCursorScreenPos(bar.Min);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImGuiID barId = window->GetID("##DockTabs");
        // BeginTabBar would place the bar at the cursor across the window. For a given rectangle
        // the bar is fetched from ImGui's pool and begun with BeginTabBarEx, which expects its ID
        // to be set.
        ImGuiTabBar* tabBar = g.TabBars.GetOrAddByKey(barId);
        tabBar->ID = barId;
        // The tabs were submitted in their new order last frame; switching the reorderable flag on for one
        // frame makes the tab bar sort them by that order (and switching it off sorts them once more).
        ImGuiTabBarFlags barFlags = ImGuiTabBarFlags_FittingPolicyScroll | ImGuiTabBarFlags_NoTooltip;
        if (leaf.resortFrames > 0)
        {
            barFlags |= leaf.resortFrames == 2 ? ImGuiTabBarFlags_Reorderable : 0;
            --leaf.resortFrames;
        }
        if (ImGui::BeginTabBarEx(tabBar, bar, barFlags))
        {
            // ImGui carries out a SetSelected request in the following frame, so in this one
            // BeginTabItem still reports the old tab. While a request is pending, that report is
            // therefore not taken for a user's choice.
            const std::string pending = leaf.pendingSelection;
            for (const std::string& name : tabs)
            {
                const ImGuiTabItemFlags flags = name == pending ? ImGuiTabItemFlags_SetSelected : 0;
                // A window whose shown title changes keeps its tab: the label's id is the part after "###".
                const std::string label = labelOf ? labelOf(name) : name;
                const bool selected = ImGui::BeginTabItem(label.c_str(), nullptr, flags);
                if (selected && pending.empty() && leaf.selected != name)
                {
                    // A tab the user chose gets the focus, as a click into its window would; not one chosen
                    // with the right button, which opens the tab's menu (a focus change would close it).
                    leaf.selected = name;
                    if (ImGui::IsMouseDown(ImGuiMouseButton_Left))
                    {
                        // Still held, the press may become a drag of the tab. Focusing another window now
                        // would make ImGui let go of the tab (it drops the active item of an unfocused
                        // window) before the pointer passed the drag threshold: the focus waits for the
                        // button to come up.
                        mFocusAfterPress = name;
                    }
                    else if (!ImGui::IsMouseDown(ImGuiMouseButton_Right) &&
                             !ImGui::IsMouseReleased(ImGuiMouseButton_Right))
                    {
                        mFocusRequest = name;
                    }
                }
                if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_None))
                {
                    // One byte more than the name, for its terminator.
                    ImGui::SetDragDropPayload(mPayloadType.c_str(), name.c_str(), name.size() + 1);
                    // The dragged label shows only what the tab shows, without the part from "##"
                    // on.
                    ImGui::TextUnformatted(label.c_str(), ImGui::FindRenderedTextEnd(label.c_str()));
                    ImGui::EndDragDropSource();
                }
                // Gives each tab its own "##TabMenu" popup; with a shared id the menu would open
                // for every tab in the loop.
                ImGui::PushID(name.c_str());
                const ImRect tabRect = ImGui::GetCurrentContext()->LastItemData.Rect;
                if (tabMenus && ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsWindowHovered() &&
                    ImGui::IsMouseHoveringRect(tabRect.Min, tabRect.Max))
                {
                    ImGui::OpenPopup("##TabMenu");
                }
                if (ImGui::BeginPopup("##TabMenu"))
                {
                    if (ImGui::MenuItem("Float"))
                    {
                        // Only noted here: floating the window now could erase the leaf whose tabs
                        // this loop is drawing.
                        mDeferred.emplace_back(name, kDeferFloat);
                    }
                    if (ImGui::MenuItem("Close"))
                    {
                        mDeferred.emplace_back(name, kDeferClose);
                    }
                    ImGui::EndPopup();
                }
                ImGui::PopID();
                // EndTabItem is due only when BeginTabItem returned true.
                if (selected)
                {
                    ImGui::EndTabItem();
                }
            }
            ImGui::EndTabBar();
            // Cleared only if it is still the request submitted above; a newer one stays for the
            // next frame.
            if (!pending.empty() && leaf.pendingSelection == pending)
            {
                leaf.pendingSelection.clear();
            }
        }
        ImGui::PopClipRect();
        ImGui::PopID();
        // Docked windows get what is left below the tab bar.
        leaf.contentRect = ImRect(ImVec2(leaf.rect.Min.x, bar.Max.y), leaf.rect.Max);
    }
    if (tabs.empty())
    {
        draw->AddRectFilled(leaf.rect.Min, leaf.rect.Max, ImGui::GetColorU32(ImGuiCol_WindowBg, 0.5f));
    }
    AcceptTabDrop(leaf.id, leaf.rect);
}

void DockHost::AcceptTabDrop(uint32_t node, const ImRect& rect)
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!g.DragDropActive || mDroppedOnTarget)
    {
        return;
    }
    // Over a drop target the tab goes where the target says, not into the stack under it.
    DropTarget target;
    if (g.DragDropPayload.IsDataType(mPayloadType.c_str()) &&
        FindDropTarget(TabPayloadName(g.DragDropPayload), g.IO.MousePos, target))
    {
        return;
    }
    if (ImGui::BeginDragDropTargetCustom(rect, ImGui::GetCurrentWindow()->GetID(static_cast<int>(node) + 0x4000)))
    {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(mPayloadType.c_str()))
        {
            const std::string name = TabPayloadName(*payload);
            // Dropped on the stack it is already in, a tab stays where it is.
            if (GetWindowNode(name) != node)
            {
                DockWindow(name, node);
                // The tree is being drawn: the stack the tab left is given up after the drawing.
                mRemoveEmptyLeaves = true;
                SelectTab(name);
            }
        }
        ImGui::EndDragDropTarget();
    }
}

// [SECTION] Drop targets

uint32_t DockHost::LeafAt(const ImVec2& point) const
{
    for (const auto& [id, node] : mNodes)
    {
        // A point on a splitter or outside the dock space gives 0. Leaves without an area were not
        // laid out in this frame and are passed over.
        if (node.split == SplitNone && node.rect.GetWidth() > 0.0f && node.rect.GetHeight() > 0.0f &&
            node.rect.Contains(point))
        {
            return id;
        }
    }
    return 0;
}

std::vector<DockHost::DropTarget> DockHost::GetDropTargets(const std::string& window, const ImVec2& mouse) const
{
    const std::string name = KeyOf(window);
    std::vector<DropTarget> targets;
    if (mRoot == 0 || mFullScreen || ImGui::GetCurrentContext() == nullptr)
    {
        return targets;
    }
    // With a font size of 16 a marker is 28 wide and the gap 7, so the side markers sit 35 from
    // the centre one. The stack then needs at least 112 in both directions for its sides to be
    // offered, and the dock space 168 for the outer markers.
    const float size = std::floor(ImGui::GetFontSize() * 1.75f);
    const float gap = std::floor(size * 0.25f);
    const uint32_t leafId = LeafAt(mouse);
    const Node* leaf = FindNode(leafId);
    if (leaf != nullptr)
    {
        const bool own = GetWindowNode(name) == leafId;
        const ImVec2 centre = ImFloor(leaf->rect.GetCenter());
        const ImRect square(centre - ImVec2(size, size) * 0.5f, centre + ImVec2(size, size) * 0.5f);
        // The centre marker means joining this stack, which says nothing for a window that is
        // already in it.
        if (!own)
        {
            targets.push_back({leafId, ImGuiDir_None, false, square});
        }
        // A stack too small for the cross, or whose only tab is the dragged one, offers no sides.
        const bool roomy = std::min(leaf->rect.GetWidth(), leaf->rect.GetHeight()) >= 4.0f * size;
        if (roomy && (!own || OpenTabs(*leaf).size() > 1))
        {
            for (const ImGuiDir dir : kSides)
            {
                const ImVec2 offset = DirOffset(dir) * (size + gap);
                targets.push_back({leafId, dir, false, ImRect(square.Min + offset, square.Max + offset)});
            }
        }
    }
    if (std::min(mArea.GetWidth(), mArea.GetHeight()) >= 6.0f * size)
    {
        const ImVec2 centre = ImFloor(mArea.GetCenter());
        for (const ImGuiDir dir : kSides)
        {
            ImVec2 at = centre;
            // The outer markers lie just inside the middle of each edge: at the sizes above their
            // centres are 14 + 7 = 21 from it.
            const float half = size * 0.5f + gap;
            if (dir == ImGuiDir_Left || dir == ImGuiDir_Right)
            {
                at.x = dir == ImGuiDir_Left ? mArea.Min.x + half : mArea.Max.x - half;
            }
            else
            {
                at.y = dir == ImGuiDir_Up ? mArea.Min.y + half : mArea.Max.y - half;
            }
            at = ImFloor(at);
            targets.push_back(
                {mRoot, dir, true, ImRect(at - ImVec2(size, size) * 0.5f, at + ImVec2(size, size) * 0.5f)});
        }
    }
    return targets;
}

ImRect DockHost::GetDropPreview(const DropTarget& target) const
{
    if (target.outer)
    {
        // The same shares as in Drop, so the preview shows the part the window will be given.
        return SidePart(mArea, target.dir, kOuterSplitRatio);
    }
    const Node* leaf = FindNode(target.node);
    if (leaf == nullptr)
    {
        return ImRect();
    }
    return target.dir == ImGuiDir_None ? leaf->rect : SidePart(leaf->rect, target.dir, kStackSplitRatio);
}

bool DockHost::FindDropTarget(const std::string& name, const ImVec2& mouse, DropTarget& target) const
{
    // Where markers overlap, the first in the list wins, and the stack's own come before the outer
    // ones.
    for (const DropTarget& candidate : GetDropTargets(name, mouse))
    {
        if (candidate.marker.Contains(mouse))
        {
            target = candidate;
            return true;
        }
    }
    return false;
}

void DockHost::DrawDropTargets(const std::string& name, const ImVec2& mouse) const
{
    // Over every window, the dragged one included.
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    DropTarget hovered;
    if (FindDropTarget(name, mouse, hovered))
    {
        const ImRect preview = GetDropPreview(hovered);
        draw->AddRectFilled(preview.Min, preview.Max, ImGui::GetColorU32(ImGuiCol_DragDropTarget, 0.25f));
        draw->AddRect(preview.Min, preview.Max, ImGui::GetColorU32(ImGuiCol_DragDropTarget), 0.0f, 0, 2.0f);
    }
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    for (const DropTarget& target : GetDropTargets(name, mouse))
    {
        const ImRect& box = target.marker;
        const bool over = box.Contains(mouse);
        draw->AddRectFilled(box.Min, box.Max, ImGui::GetColorU32(over ? ImGuiCol_ButtonActive : ImGuiCol_Button));
        draw->AddRect(box.Min, box.Max, ImGui::GetColorU32(ImGuiCol_Border));
        // The square's picture: the window's place in it, the whole for the centre, a band for a side.
        ImRect inner = box;
        // A negative amount shrinks the box: 28 wide loses 5 on each side and leaves 18, and a
        // side's band is then 7 wide.
        inner.Expand(-std::floor(box.GetWidth() * 0.2f));
        if (target.dir == ImGuiDir_None)
        {
            draw->AddRect(inner.Min, inner.Max, text);
        }
        else
        {
            const ImRect band = SidePart(inner, target.dir, 0.4f);
            draw->AddRect(inner.Min, inner.Max, text);
            draw->AddRectFilled(band.Min, band.Max, text);
        }
    }
}

void DockHost::Drop(const std::string& name, const DropTarget& target)
{
    uint32_t leaf = target.node;
    if (target.outer)
    {
        // leaf becomes the new, empty leaf, either at the edge of the dock space or beside the
        // target stack. With the centre marker it stays the target stack itself.
        if (!SplitDockSpace(target.dir, kOuterSplitRatio, &leaf))
        {
            return;
        }
    }
    else if (target.dir != ImGuiDir_None && !SplitNode(target.node, target.dir, kStackSplitRatio, &leaf, nullptr))
    {
        return;
    }
    DockWindow(name, leaf);
    // Must follow DockWindow: until then the new leaf is itself empty and would be removed. What
    // goes here is the stack the window left, if this was its last.
    RemoveEmptyLeaves();
    SelectTab(name);
    mFocusRequest = name;
    mDroppedOnTarget = true;
}

void DockHost::UpdateWindowDrag()
{
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImVec2 mouse = g.IO.MousePos;
    // Two kinds of drag end in Drop: a docked window's tab, carried as this host's payload, and
    // below that a floating window moved by ImGui.
    if (g.DragDropActive && g.DragDropPayload.IsDataType(mPayloadType.c_str()))
    {
        const std::string name = TabPayloadName(g.DragDropPayload);
        DropTarget target;
        if (ImGui::IsMouseDown(g.DragDropMouseButton))
        {
            DrawDropTargets(name, mouse);
        }
        else if (ImGui::IsMouseReleased(g.DragDropMouseButton) && FindDropTarget(name, mouse, target))
        {
            Drop(name, target);
        }
        return;
    }
    // ImGui moves a window while its button is held and lets it go in the frame the button comes up.
    ImGuiWindow* moving = g.MovingWindow != nullptr ? g.MovingWindow->RootWindow : nullptr;
    if (moving != nullptr)
    {
        const std::string name = KeyOf(moving->Name);
        // Noted only once the pointer has passed the drag threshold, so a click on a title bar
        // shows no markers. Without an isKnown callback no floating window is taken up.
        if (mDraggedWindow.empty() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && isKnown && isKnown(name) &&
            !IsDocked(name))
        {
            mDraggedWindow = name;
        }
        if (mDraggedWindow == name)
        {
            DrawDropTargets(name, mouse);
        }
        return;
    }
    if (mDraggedWindow.empty())
    {
        return;
    }
    DropTarget target;
    // Reached when ImGui has let the window go. It is docked only if the button came up in this
    // very frame over a marker; in any case the drag is forgotten below.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !IsDocked(mDraggedWindow) &&
        FindDropTarget(mDraggedWindow, mouse, target))
    {
        Drop(mDraggedWindow, target);
    }
    mDraggedWindow.clear();
}

void DockHost::DrawSplitter(Node& split)
{
    const Node* first = FindNode(split.children[0]);
    if (first == nullptr)
    {
        return;
    }
    const bool x = split.split == SplitX;
    ImRect bar = split.rect;
    if (x)
    {
        // The bar fills the gap Layout left, from the end of the first child on, so it matches the
        // sizes drawn and not the bare ratio.
        bar.Min.x = first->rect.Max.x;
        bar.Max.x = bar.Min.x + kSplitterSize;
    }
    else
    {
        bar.Min.y = first->rect.Max.y;
        bar.Max.y = bar.Min.y + kSplitterSize;
    }
    if (bar.GetWidth() <= 0.0f || bar.GetHeight() <= 0.0f)
    {
        return;
    }
    // The mouse takes the splitter a little into the stacks on both sides, over their docked windows too
    // (they lie above the dock space's own window): a gap of a few pixels is hard to hit.
    ImRect grab = bar;
    // Half of what the grab size has over the splitter goes to each side: 4 more gives 2 on both.
    // A grab size that is not larger adds nothing.
    const float reach = std::max(0.0f, std::floor((kSplitterGrabSize - kSplitterSize) * 0.5f));
    if (x)
    {
        grab.Min.x -= reach;
        grab.Max.x += reach;
    }
    else
    {
        grab.Min.y -= reach;
        grab.Max.y += reach;
    }
    // Kept inside the split's own rectangle, so it does not reach into neighbours outside this
    // split.
    grab.ClipWith(split.rect);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // ImGui gives hover only to items of the window under the mouse. For this one button the dock
    // space's window is put in as the hovered one, and the real one must be back before anything
    // else asks. A window that is not part of the dock space keeps the mouse.
    ImGuiWindow* const hoveredWindow = g.HoveredWindow;
    if (grab.Contains(g.IO.MousePos) && OwnsHoveredWindow(hoveredWindow, ImGui::GetCurrentWindow()))
    {
        g.HoveredWindow = ImGui::GetCurrentWindow();
    }
    ImGui::PushID(static_cast<int>(split.id));
    ImGui::SetCursorScreenPos(grab.Min);
    ImGui::InvisibleButton("##Splitter", grab.GetSize());
    const bool active = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    g.HoveredWindow = hoveredWindow;
    if (active || hovered)
    {
        ImGui::SetMouseCursor(x ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    }
    if (active)
    {
        const float total = (x ? split.rect.GetWidth() : split.rect.GetHeight()) - kSplitterSize;
        const float delta = x ? ImGui::GetIO().MouseDelta.x : ImGui::GetIO().MouseDelta.y;
        // With less room the clamp's bounds would cross. Otherwise, with a total of 1000, a ratio
        // of 0.3 and a movement of 20, the first side becomes 320 and the ratio 0.32, as long as
        // both sides keep the minimum. The next Layout shows it.
        if (total > 2.0f * kMinimumSize && delta != 0.0f)
        {
            const float size = std::clamp(total * split.ratio + delta, kMinimumSize, total - kMinimumSize);
            split.ratio = size / total;
            Changed();
        }
    }
    const ImGuiCol colour =
        active ? ImGuiCol_SeparatorActive : (hovered ? ImGuiCol_SeparatorHovered : ImGuiCol_Separator);
    // The dock space has no background of its own: the bar lies on the window colour, so that a faint
    // separator colour shows as a line and not as whatever the frame was cleared to.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(colour));
    ImGui::PopID();
}

bool DockHost::OwnsHoveredWindow(ImGuiWindow* hovered, ImGuiWindow* host) const
{
    // Over the host itself there is nothing to replace.
    if (hovered == nullptr || hovered == host || hovered->RootWindow == nullptr)
    {
        return false;
    }
    // A panel of a dock space inside the window is a child of it; a docked window of the main one is a window of
    // its own, known by name.
    if (hovered->RootWindow == host->RootWindow)
    {
        return true;
    }
    return hovered->RootWindow != host && IsDocked(hovered->RootWindow->Name);
}

bool DockHost::BeginPanel(const std::string& name, bool border, ImGuiWindowFlags flags)
{
    ImRect rect;
    if (!GetShownRect(name, rect))
    {
        // No child has been begun at this point, so EndPanel is called only after a true result.
        return false;
    }
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::BeginChild(name.c_str(), rect.GetSize(), border, flags);
    TakeFocusRequest(name);
    return true;
}

void DockHost::EndPanel()
{
    ImGui::EndChild();
}

// [SECTION] Settings

std::string DockHost::Serialize() const
{
    std::ostringstream out;
    // The global locale could group digits and write node 1234 as 1,234, which Parse would refuse.
    out.imbue(std::locale::classic());
    // Parents before children: the tree in pre-order.
    std::vector<uint32_t> stack;
    if (mRoot != 0)
    {
        stack.push_back(mRoot);
    }
    while (!stack.empty())
    {
        const uint32_t id = stack.back();
        stack.pop_back();
        const Node* node = FindNode(id);
        if (node == nullptr)
        {
            continue;
        }
        char line[128];
        std::snprintf(line, sizeof(line), "Node=%u %u %d %s %d\n", node->id, node->parent, node->split,
                      RatioText(SavedRatio(*node)).c_str(), node->central ? 1 : 0);
        out << line;
        for (const std::string& name : node->windows)
        {
            out << "Tab=" << node->id << ' ' << name << '\n';
        }
        if (!node->selected.empty())
        {
            out << "Selected=" << node->id << ' ' << node->selected << '\n';
        }
        if (node->split != SplitNone)
        {
            // The second child goes on the stack first, so the first comes out first. Parse fills
            // a parent's places in the order of the lines, so swapped lines would swap the sides.
            stack.push_back(node->children[1]);
            stack.push_back(node->children[0]);
        }
    }
    for (const auto& [name, node] : mLastNode)
    {
        // The node is the stack the window last sat in, which lets DockBack find it after a
        // restart.
        out << "Floating=" << node << ' ' << name << '\n';
    }
    return out.str();
}

bool DockHost::Parse(const std::string& text)
{
    // Everything is read into locals and moved into the host at the end, so a text refused halfway
    // leaves the present tree untouched.
    std::map<uint32_t, Node> nodes;
    std::map<std::string, uint32_t> last;
    std::set<std::string> names;
    uint32_t root = 0;
    uint32_t next = 1;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
        {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            return false;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "Node")
        {
            unsigned id = 0;
            unsigned parent = 0;
            int split = 0;
            float ratio = 0.0f;
            int central = 0;
            char extra = 0;
            // Exactly five values: the trailing %c takes anything that follows, which makes the
            // count 6 and refuses the line. A ratio matters only for a split; a leaf's is not
            // checked and becomes 0.5.
            if (std::sscanf(value.c_str(), "%u %u %d %f %d %c", &id, &parent, &split, &ratio, &central, &extra) != 5 ||
                id == 0 || nodes.count(id) != 0 || split < SplitNone || split > SplitY ||
                (split != SplitNone && !ValidRatio(ratio)))
            {
                return false;
            }
            Node node;
            node.id = id;
            node.parent = parent;
            node.split = split;
            node.ratio = split != SplitNone ? ratio : 0.5f;
            node.central = central != 0;
            if (parent == 0)
            {
                // A second node without a parent would be a second root.
                if (root != 0)
                {
                    return false;
                }
                root = id;
            }
            else
            {
                // The parent came first and is a split with a free place.
                auto it = nodes.find(parent);
                if (it == nodes.end() || it->second.split == SplitNone)
                {
                    return false;
                }
                // The first line naming a parent fills its first place, the next its second, and a
                // third is refused. As a parent has to be read before its children, no cycle can
                // arise.
                uint32_t* slot = it->second.children[0] == 0 ? &it->second.children[0] : &it->second.children[1];
                if (*slot != 0)
                {
                    return false;
                }
                *slot = id;
            }
            nodes[id] = node;
            // New ids start above the largest one read: after 1, 4 and 2 the next is 5.
            next = std::max(next, id + 1);
            continue;
        }
        const size_t space = value.find(' ');
        if (space == std::string::npos)
        {
            return false;
        }
        char* end = nullptr;
        // The number must end exactly at the first space, so "12x Name" is refused. Only that
        // space divides, and a name may hold more: "3 Scene View" is node 3 and "Scene View".
        const unsigned long id = std::strtoul(value.c_str(), &end, 10);
        const std::string name = value.substr(space + 1);
        // An editor window's key ("###Kind/Item") is kept while the window is not open: it comes back into
        // its place when it opens again. Any other name must be a window the editor has.
        const bool itemWindow = name.size() > 3 && name.compare(0, 3, "###") == 0;
        if (end != value.c_str() + space || name.empty() || (isKnown && !isKnown(name) && !itemWindow))
        {
            return false;
        }
        if (key == "Tab")
        {
            auto it = nodes.find(static_cast<uint32_t>(id));
            // The leaf's own line must come first. names is shared with the floating windows, so a
            // window turns up only once in the whole text.
            if (it == nodes.end() || it->second.split != SplitNone || !names.insert(name).second)
            {
                return false;
            }
            it->second.windows.push_back(name);
        }
        else if (key == "Selected")
        {
            auto it = nodes.find(static_cast<uint32_t>(id));
            if (it == nodes.end())
            {
                return false;
            }
            it->second.selected = name;
            // The tab bar, new after a start, would show its first tab.
            it->second.pendingSelection = name;
        }
        else if (key == "Floating")
        {
            if (!names.insert(name).second)
            {
                return false;
            }
            // The node is not checked, as its stack may be gone by now; DockBack tests it when it
            // is used.
            last[name] = static_cast<uint32_t>(id);
        }
        else
        {
            return false;
        }
    }
    if (root == 0)
    {
        return false;
    }
    int centrals = 0;
    for (const auto& [id, node] : nodes)
    {
        // Can be tested only after the last line, since a split's children follow it.
        if (node.split != SplitNone && (node.children[0] == 0 || node.children[1] == 0))
        {
            return false;
        }
        centrals += node.central && node.split == SplitNone ? 1 : 0;
    }
    // A host with a central area needs exactly one central leaf, another at most one.
    if (centrals > 1 || (hasCentral && centrals != 1))
    {
        return false;
    }
    mNodes = std::move(nodes);
    mLastNode = std::move(last);
    mRoot = root;
    mNextId = next;
    return true;
}

void DockHost::InstallSettingsHandler()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    // Does nothing without a context or when the context already has the handler. It has to be in
    // place before ImGui reads the settings file, or the saved entries find no one to take them.
    if (context == nullptr || ImGui::FindSettingsHandler("TavrelDock") != nullptr)
    {
        return;
    }
    // A new context reads its own file: nothing kept from the last one.
    mKept.clear();
    ImGuiSettingsHandler handler;
    handler.TypeName = "TavrelDock";
    handler.TypeHash = ImHashStr("TavrelDock");
    // The context keeps this pointer, so the host must live as long as the context uses the
    // handler.
    handler.UserData = this;
    handler.ReadInitFn = [](ImGuiContext*, ImGuiSettingsHandler* h)
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        host->mKept.clear();
        host->mSettingsText.clear();
    };
    handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler* h, const char* name) -> void*
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        // Both kinds of entry return the host, so this name is what tells ReadLineFn where the
        // following lines belong.
        host->mSettingsEntry = name;
        if (host->mSettingsEntry == kMainEntry)
        {
            host->mSettingsText.clear();
            return host;
        }
        // Another entry is the tree of a dock space inside a window, read when that window first draws.
        if (host->mSettingsEntry.empty() || host->mSettingsEntry.size() > 64 ||
            (host->mKept.count(host->mSettingsEntry) == 0 && host->mKept.size() >= kMaxKeptLayouts))
        {
            // For a null entry ImGui skips its lines. Names longer than 64 characters are refused,
            // and new ones once 32 are kept; a name already there can still be read again, and
            // then replaces its text.
            return nullptr;
        }
        host->mKept[host->mSettingsEntry].clear();
        return host;
    };
    handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line)
    {
        DockHost* host = static_cast<DockHost*>(entry);
        std::string& text =
            host->mSettingsEntry == kMainEntry ? host->mSettingsText : host->mKept[host->mSettingsEntry];
        // A line that would take the text past 65,536 bytes, its line end included, is dropped
        // whole.
        if (text.size() + std::strlen(line) + 1 <= kMaxKeptLayoutText)
        {
            text += line;
            text += '\n';
        }
    };
    handler.ApplyAllFn = [](ImGuiContext*, ImGuiSettingsHandler* h)
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        // Parsed only after the whole file has been read, since Parse judges the tree as a whole.
        // An empty text means there was no saved layout and leaves the tree alone.
        if (!host->mSettingsText.empty() && !host->Parse(host->mSettingsText))
        {
            constexpr const char* kMessage =
                "The saved dock layout (layout.ini) is damaged or names windows the editor does not have: the default "
                "layout is used.";
            if (host->tellDamagedLayout)
            {
                host->tellDamagedLayout(kMessage);
            }
            else
            {
                std::fprintf(stderr, "WARNING: %s\n", kMessage);
            }
            // Leaves no root, and Draw shows nothing until a tree is built again.
            host->Clear();
        }
        host->mSettingsText.clear();
    };
    handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* h, ImGuiTextBuffer* out)
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        if (!host->IsEmpty())
        {
            out->appendf("[%s][%s]\n", h->TypeName, kMainEntry);
            const std::string text = host->Serialize();
            out->append(text.c_str(), text.c_str() + text.size());
            out->append("\n");
        }
        // Kept layouts are written back even if their windows were not opened in this run;
        // otherwise saving would lose them.
        for (const auto& [name, text] : host->mKept)
        {
            if (!text.empty())
            {
                out->appendf("[%s][%s]\n", h->TypeName, name.c_str());
                out->append(text.c_str(), text.c_str() + text.size());
                out->append("\n");
            }
        }
    };
    context->SettingsHandlers.push_back(handler);
}
