#pragma once
// The main menu: a tree of items addressed by '/'-separated paths, each with an optional shortcut text
// (also registered as a keyboard shortcut), an action, enable conditions evaluated every frame, and
// optionally an on/off toggle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MenuItem;
using MenuModel = std::vector<std::unique_ptr<MenuItem>>;

// Enable conditions (an item is enabled when `enabled` is set and every listed condition holds).
enum MenuCondition : int32_t
{
    kMenuNotPlaying = 1,
    kMenuPlaying = 2,
    kMenuPaused = 4,
    kMenuSelection = 8,
    kMenuNotRunning = 16, // not (playing and not paused)
};

struct MenuItem
{
    MenuItem* parent = nullptr;
    MenuModel children;
    std::string name;
    std::string shortcutText;
    void (*action)(void*) = nullptr;
    void* userData = nullptr;
    bool checkable = false;
    bool toggleState = false;
    bool enabled = true;
    int32_t conditions = 0;
    int32_t index = -1;
};

// Adds an item under the path (submenus made as needed); a non-empty shortcut is registered with the shell.
MenuItem* AddMenuItem(MenuModel& model, const char* name, const char* path, const char* shortcut, void (*action)(void*),
                      void* userData, bool checkable, int32_t conditions);
MenuItem* FindMenuItem(MenuModel& model, const char* path);
bool MenuConditionsHold(int32_t conditions);
void DrawMainMenuBar(MenuModel& model);
void SetMenuToggleState(MenuModel& model, const char* name, bool state);
void UpdateUndoLabels(const char* undoTitle, const char* redoTitle);
