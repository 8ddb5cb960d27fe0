/*
 * Builds the menu tree from paths, finds items in it and draws it as the main menu bar. Adding an
 * item creates the submenus missing on its path and registers its shortcut with the shell. Each
 * draw walks the tree again and checks every item's conditions against the player and the
 * selection, so changes to names, toggles or the enabled flag show at the next draw.
 */
#include "editor/shell/MainMenu.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/WidgetSheet.h"

#include <cstring>

namespace
{
// The icon font's arrows shown for '<' and '>' in shortcut texts.
constexpr const char* kLeftArrow = "\xEF\x81\xA0";  // U+F060
constexpr const char* kRightArrow = "\xEF\x81\xA1"; // U+F061

// Replaces the first '<' and the first '>'; any further ones stay as they are.
std::string ShownShortcut(std::string text)
{
    const size_t left = text.find('<');
    if (left != std::string::npos)
    {
        text.replace(left, 1, kLeftArrow);
    }
    const size_t right = text.find('>');
    if (right != std::string::npos)
    {
        text.replace(right, 1, kRightArrow);
    }
    return text;
}

MenuItem* FindChild(MenuModel& level, const std::string& name)
{
    for (auto& item : level)
    {
        if (item->name == name)
        {
            return item.get();
        }
    }
    return nullptr;
}

// What an item becomes is decided in order: children make it a submenu, whatever its other fields
// say, then a '#' anywhere in its name makes it a separator, then comes a toggle, and last a plain
// entry.
void DrawItem(MenuItem& item, const EditorWidgets::RowColors& colors)
{
    const bool on = item.enabled && MenuConditionsHold(item.conditions);
    if (!item.children.empty())
    {
        if (EditorWidgets::BeginMenuEx(item.name.c_str(), colors, nullptr, on))
        {
            for (auto& child : item.children)
            {
                DrawItem(*child, colors);
            }
            // Belongs to a menu that was opened; ImGui does not allow it after a begin that
            // returned false.
            ImGui::EndMenu();
        }
        return;
    }
    if (item.name.find('#') != std::string::npos)
    {
        ImGui::Separator();
        return;
    }
    if (item.checkable)
    {
        if (EditorWidgets::Toggle(item.name.c_str(), &item.toggleState) && item.action != nullptr)
        {
            // A toggle's action receives the address of its new state, not the user data that
            // plain entries pass.
            item.action(&item.toggleState);
        }
        return;
    }
    if (EditorWidgets::MenuItemEx(item.name.c_str(), colors, nullptr, item.shortcutText.c_str(), false, on) &&
        item.action != nullptr)
    {
        item.action(item.userData);
    }
}
} // namespace

MenuItem* AddMenuItem(MenuModel& model, const char* name, const char* path, const char* shortcut, void (*action)(void*),
                      void* userData, bool checkable, int32_t conditions)
{
    std::string shown;
    if (shortcut != nullptr && shortcut[0] != '\0')
    {
        // Registered with the text as given; the arrows are only for display in the menu.
        EditorShell::Get().RegisterShortcut(shortcut, action);
        shown = ShownShortcut(shortcut);
    }
    MenuModel* level = &model;
    MenuItem* parent = nullptr;
    const std::string route = path != nullptr ? path : "";
    size_t start = 0;
    // An empty path skips the loop and puts the item at the top level. "A/B" finds or creates A,
    // then B inside it, and a trailing "/" adds no further level.
    while (start < route.size())
    {
        size_t end = route.find('/', start);
        if (end == std::string::npos)
        {
            end = route.size();
        }
        const std::string component = route.substr(start, end - start);
        MenuItem* found = FindChild(*level, component);
        if (found == nullptr)
        {
            auto submenu = std::make_unique<MenuItem>();
            submenu->name = component;
            submenu->parent = parent;
            found = submenu.get();
            level->push_back(std::move(submenu));
        }
        parent = found;
        level = &found->children;
        start = end + 1;
    }
    auto item = std::make_unique<MenuItem>();
    item->parent = parent;
    item->name = name != nullptr ? name : "";
    item->shortcutText = shown;
    item->action = action;
    item->userData = userData;
    item->checkable = checkable;
    item->conditions = conditions;
    // Taken before the move empties the owning pointer; the item itself stays where it is on the
    // heap.
    MenuItem* added = item.get();
    level->push_back(std::move(item));
    return added;
}

MenuItem* FindMenuItem(MenuModel& model, const char* path)
{
    MenuModel* level = &model;
    MenuItem* found = nullptr;
    const std::string route = path != nullptr ? path : "";
    size_t start = 0;
    // The equal sign matters: an empty path or a trailing "/" still looks for a child with an
    // empty name, where AddMenuItem would stop. For "File" the search ends after one round, with
    // start at 5 and the size 4.
    while (start <= route.size())
    {
        size_t end = route.find('/', start);
        if (end == std::string::npos)
        {
            end = route.size();
        }
        found = FindChild(*level, route.substr(start, end - start));
        if (found == nullptr)
        {
            return nullptr;
        }
        level = &found->children;
        start = end + 1;
    }
    return found;
}

// Every flag that is set must hold, so 0 always passes. A paused player still counts as playing.
bool MenuConditionsHold(int32_t conditions)
{
    const bool playing = Tvr::IsPlayerInstanceCurrent();
    const bool paused = playing && Tvr::IsPlayerPaused();
    if ((conditions & kMenuNotPlaying) != 0 && playing)
    {
        return false;
    }
    if ((conditions & kMenuPlaying) != 0 && !playing)
    {
        return false;
    }
    if ((conditions & kMenuPaused) != 0 && !paused)
    {
        return false;
    }
    if ((conditions & kMenuSelection) != 0 && Tvr::GetSelectionCount() <= 0)
    {
        return false;
    }
    // Holds while stopped or paused, unlike kMenuNotPlaying, which also fails during a pause.
    if ((conditions & kMenuNotRunning) != 0 && playing && !paused)
    {
        return false;
    }
    return true;
}

void DrawMainMenuBar(MenuModel& model)
{
    if (!ImGui::BeginMenuBar())
    {
        return;
    }
    const EditorWidgets::RowColors colors = ThemeRowColors();
    for (auto& item : model)
    {
        DrawItem(*item, colors);
    }
    ImGui::EndMenuBar();
}

// Sets the shown state without calling the item's action; a name not found under "Run" is ignored.
void SetMenuToggleState(MenuModel& model, const char* name, bool state)
{
    const std::string path = std::string("Run/") + (name != nullptr ? name : "");
    if (MenuItem* item = FindMenuItem(model, path.c_str()); item != nullptr)
    {
        item->toggleState = state;
    }
}

// Works through the shell's pointers because the names change here: an item now called "Undo Move"
// would not be found as "Undo". A null title means there is nothing to undo or redo and greys the
// entry out.
void UpdateUndoLabels(const char* undoTitle, const char* redoTitle)
{
    EditorShell& shell = EditorShell::Get();
    if (shell.undoItem != nullptr)
    {
        shell.undoItem->name = undoTitle != nullptr ? shell.FormatTemp("Undo %s", undoTitle) : "Undo";
        shell.undoItem->enabled = undoTitle != nullptr;
    }
    if (shell.redoItem != nullptr)
    {
        shell.redoItem->name = redoTitle != nullptr ? shell.FormatTemp("Redo %s", redoTitle) : "Redo";
        shell.redoItem->enabled = redoTitle != nullptr;
    }
}
