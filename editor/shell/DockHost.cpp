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
constexpr const char* kPayload = "TVR_DOCK_TAB";
constexpr int32_t kDeferFloat = 1;
constexpr int32_t kDeferClose = 2;
constexpr int32_t kDeferMove = 3;

bool ValidRatio(float ratio)
{
    return std::isfinite(ratio) && ratio > 0.0f && ratio < 1.0f;
}

// Six decimals where they read back as the same ratio, else every digit a float needs: a ratio that printed
// as 0.000000 made the next start throw the whole layout away.
std::string RatioText(float ratio)
{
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
    const float total =
        (node.split == DockHost::SplitX ? node.rect.GetWidth() : node.rect.GetHeight()) - DockHost::kSplitterSize;
    if (node.split == DockHost::SplitNone || total < 2.0f * DockHost::kMinimumSize)
    {
        return node.ratio;
    }
    return std::clamp(node.ratio, DockHost::kMinimumSize / total, 1.0f - DockHost::kMinimumSize / total);
}
} // namespace

DockHost& DockHost::Get()
{
    static DockHost sHost;
    return sHost;
}

void DockHost::Clear()
{
    mNodes.clear();
    mLastNode.clear();
    mRoot = 0;
    mNextId = 1;
    mFullScreen = false;
    mDeferred.clear();
    Changed();
}

DockHost::Node& DockHost::NewNode(uint32_t parent)
{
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
    root.central = true;
    mRoot = root.id;
    return mRoot;
}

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
    node->ratio = first ? ratio : 1.0f - ratio;
    for (auto& [name, last] : mLastNode)
    {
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

void DockHost::DockWindow(const std::string& name, uint32_t id)
{
    Node* node = FindNode(id);
    if (node == nullptr || node->split != SplitNone)
    {
        return;
    }
    if (std::find(node->windows.begin(), node->windows.end(), name) == node->windows.end())
    {
        RemoveFromLeaves(name);
        node->windows.push_back(name);
    }
    mLastNode.erase(name);
    Changed();
}

void DockHost::UndockWindow(const std::string& name)
{
    const uint32_t node = GetWindowNode(name);
    if (node == 0)
    {
        return;
    }
    RemoveFromLeaves(name);
    mLastNode[name] = node;
    // A window that leaves its stack comes to the front of the docked ones.
    mFocusRequest = name;
    Changed();
}

void DockHost::DockBack(const std::string& name)
{
    auto it = mLastNode.find(name);
    uint32_t target = it != mLastNode.end() ? it->second : 0;
    const Node* node = FindNode(target);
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
    node->resortFrames = 3;
    Changed();
}

void DockHost::SelectTab(const std::string& name)
{
    Node* node = FindNode(GetWindowNode(name));
    if (node != nullptr)
    {
        node->selected = name;
        node->pendingSelection = name;
    }
}

void DockHost::FocusWindow(const std::string& name)
{
    SelectTab(name);
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return;
    }
    ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    if (window != nullptr && window->WasActive && (!IsDocked(name) || GetSelectedTab(GetWindowNode(name)) == name))
    {
        ImGui::FocusWindow(window);
        mFocusRequest.clear();
    }
    else
    {
        mFocusRequest = name;
    }
}

void DockHost::TakeFocusRequest(const std::string& name)
{
    if (!mFocusRequest.empty() && mFocusRequest == name)
    {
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
        if (node.central && node.split == SplitNone)
        {
            return id;
        }
    }
    return 0;
}

uint32_t DockHost::GetWindowNode(const std::string& name) const
{
    for (const auto& [id, node] : mNodes)
    {
        if (std::find(node.windows.begin(), node.windows.end(), name) != node.windows.end())
        {
            return id;
        }
    }
    return 0;
}

bool DockHost::GetShownRect(const std::string& name, ImRect& rect) const
{
    const Node* node = FindNode(GetWindowNode(name));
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
    const float total = (x ? rect.GetWidth() : rect.GetHeight()) - kSplitterSize;
    float first = std::floor(total * node->ratio);
    if (total >= 2.0f * kMinimumSize)
    {
        first = std::clamp(first, kMinimumSize, total - kMinimumSize);
    }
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
    for (auto& [id, node] : mNodes)
    {
        node.rect = ImRect();
        node.contentRect = ImRect();
    }
    const uint32_t central = GetCentralNodeId();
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
        ImGui::PushID(static_cast<int>(leaf.id));
        ImGui::PushClipRect(bar.Min, bar.Max, true);
        ImGui::SetCursorScreenPos(bar.Min);
        ImGuiContext& g = *ImGui::GetCurrentContext();
        const ImGuiID barId = window->GetID("##DockTabs");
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
            const std::string pending = leaf.pendingSelection;
            for (const std::string& name : tabs)
            {
                const ImGuiTabItemFlags flags = name == pending ? ImGuiTabItemFlags_SetSelected : 0;
                const bool selected = ImGui::BeginTabItem(name.c_str(), nullptr, flags);
                if (selected && pending.empty() && leaf.selected != name)
                {
                    // A tab the user chose gets the focus, as a click into its window would; not one chosen
                    // with the right button, which opens the tab's menu (a focus change would close it).
                    leaf.selected = name;
                    if (!ImGui::IsMouseDown(ImGuiMouseButton_Right) && !ImGui::IsMouseReleased(ImGuiMouseButton_Right))
                    {
                        mFocusRequest = name;
                    }
                }
                if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_None))
                {
                    ImGui::SetDragDropPayload(kPayload, name.c_str(), name.size() + 1);
                    ImGui::TextUnformatted(name.c_str());
                    ImGui::EndDragDropSource();
                }
                ImGui::PushID(name.c_str());
                const ImRect tabRect = ImGui::GetCurrentContext()->LastItemData.Rect;
                if (ImGui::IsMouseReleased(ImGuiMouseButton_Right) && ImGui::IsWindowHovered() &&
                    ImGui::IsMouseHoveringRect(tabRect.Min, tabRect.Max))
                {
                    ImGui::OpenPopup("##TabMenu");
                }
                if (ImGui::BeginPopup("##TabMenu"))
                {
                    if (ImGui::MenuItem("Float"))
                    {
                        mDeferred.emplace_back(name, kDeferFloat);
                    }
                    if (ImGui::MenuItem("Close"))
                    {
                        mDeferred.emplace_back(name, kDeferClose);
                    }
                    ImGui::EndPopup();
                }
                ImGui::PopID();
                if (selected)
                {
                    ImGui::EndTabItem();
                }
            }
            ImGui::EndTabBar();
            if (!pending.empty() && leaf.pendingSelection == pending)
            {
                leaf.pendingSelection.clear();
            }
        }
        ImGui::PopClipRect();
        ImGui::PopID();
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
    if (!g.DragDropActive)
    {
        return;
    }
    if (ImGui::BeginDragDropTargetCustom(rect, ImGui::GetCurrentWindow()->GetID(static_cast<int>(node) + 0x4000)))
    {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kPayload))
        {
            const std::string name(static_cast<const char*>(payload->Data));
            if (GetWindowNode(name) != node)
            {
                DockWindow(name, node);
                SelectTab(name);
            }
        }
        ImGui::EndDragDropTarget();
    }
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
    ImGui::PushID(static_cast<int>(split.id));
    ImGui::SetCursorScreenPos(bar.Min);
    ImGui::InvisibleButton("##Splitter", bar.GetSize());
    const bool active = ImGui::IsItemActive();
    if (active || ImGui::IsItemHovered())
    {
        ImGui::SetMouseCursor(x ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    }
    if (active)
    {
        const float total = (x ? split.rect.GetWidth() : split.rect.GetHeight()) - kSplitterSize;
        const float delta = x ? ImGui::GetIO().MouseDelta.x : ImGui::GetIO().MouseDelta.y;
        if (total > 2.0f * kMinimumSize && delta != 0.0f)
        {
            const float size = std::clamp(total * split.ratio + delta, kMinimumSize, total - kMinimumSize);
            split.ratio = size / total;
            Changed();
        }
    }
    const ImGuiCol colour =
        active ? ImGuiCol_SeparatorActive : (ImGui::IsItemHovered() ? ImGuiCol_SeparatorHovered : ImGuiCol_Separator);
    // The dock space has no background of its own: the bar lies on the window colour, so that a faint
    // separator colour shows as a line and not as whatever the frame was cleared to.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(colour));
    ImGui::PopID();
}

// [SECTION] Settings

std::string DockHost::Serialize() const
{
    std::ostringstream out;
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
            stack.push_back(node->children[1]);
            stack.push_back(node->children[0]);
        }
    }
    for (const auto& [name, node] : mLastNode)
    {
        out << "Floating=" << node << ' ' << name << '\n';
    }
    return out.str();
}

bool DockHost::Parse(const std::string& text)
{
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
                uint32_t* slot = it->second.children[0] == 0 ? &it->second.children[0] : &it->second.children[1];
                if (*slot != 0)
                {
                    return false;
                }
                *slot = id;
            }
            nodes[id] = node;
            next = std::max(next, id + 1);
            continue;
        }
        const size_t space = value.find(' ');
        if (space == std::string::npos)
        {
            return false;
        }
        char* end = nullptr;
        const unsigned long id = std::strtoul(value.c_str(), &end, 10);
        const std::string name = value.substr(space + 1);
        if (end != value.c_str() + space || name.empty() || (isKnown && !isKnown(name)))
        {
            return false;
        }
        if (key == "Tab")
        {
            auto it = nodes.find(static_cast<uint32_t>(id));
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
        }
        else if (key == "Floating")
        {
            if (!names.insert(name).second)
            {
                return false;
            }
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
        if (node.split != SplitNone && (node.children[0] == 0 || node.children[1] == 0))
        {
            return false;
        }
        centrals += node.central && node.split == SplitNone ? 1 : 0;
    }
    if (centrals != 1)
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
    if (context == nullptr || ImGui::FindSettingsHandler("TavrelDock") != nullptr)
    {
        return;
    }
    ImGuiSettingsHandler handler;
    handler.TypeName = "TavrelDock";
    handler.TypeHash = ImHashStr("TavrelDock");
    handler.UserData = this;
    handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler* h, const char* name) -> void*
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        host->mSettingsText.clear();
        return std::strcmp(name, "Layout") == 0 ? host : nullptr;
    };
    handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line)
    {
        DockHost* host = static_cast<DockHost*>(entry);
        host->mSettingsText += line;
        host->mSettingsText += '\n';
    };
    handler.ApplyAllFn = [](ImGuiContext*, ImGuiSettingsHandler* h)
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        if (!host->mSettingsText.empty() && !host->Parse(host->mSettingsText))
        {
            std::fprintf(stderr, "WARNING: The saved dock layout is damaged or names unknown windows; the default "
                                 "layout is used\n");
            host->Clear();
        }
        host->mSettingsText.clear();
    };
    handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* h, ImGuiTextBuffer* out)
    {
        DockHost* host = static_cast<DockHost*>(h->UserData);
        if (host->IsEmpty())
        {
            return;
        }
        out->appendf("[%s][Layout]\n", h->TypeName);
        const std::string text = host->Serialize();
        out->append(text.c_str(), text.c_str() + text.size());
        out->append("\n");
    };
    context->SettingsHandlers.push_back(handler);
}
