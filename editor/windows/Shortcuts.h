#pragma once
// The editor's keyboard shortcuts. Each is made from the shortcut text its menu item shows ("CTRL+Z",
// "SHIFT+CTRL+Z") and fires when its key is released while exactly its modifiers are held, whether or not
// its menu item is enabled. The main menu registers one for every item that shows a shortcut.

#include <string>
#include <vector>

struct Shortcut
{
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    // The key as the interface's key table indexes it (a Windows virtual-key code); -1 when the text names
    // no key.
    int key = -1;
    void (*action)(void*) = nullptr;
    std::string text;

    // Sets the modifiers and the key from the text: "CTRL", "SHIFT" and "ALT" anywhere in it; the key is what
    // follows the last '+' (the whole text without one): a letter, a digit, '.', '[', ']', '<' (the left
    // arrow), '>' (the right arrow) or "F4".
    static void Parse(Shortcut& record);
    // Inside the interface's frame: its key was released this frame with exactly its modifiers down, and it
    // has an action.
    bool Fires() const;
};

class ShortcutTable
{
public:
    // A parsed record appended to the table.
    void Register(const char* text, void (*action)(void*));
    const std::vector<Shortcut>& GetShortcuts() const { return mShortcuts; }
    void Clear() { mShortcuts.clear(); }

private:
    std::vector<Shortcut> mShortcuts;
};
