#pragma once
// The editor's keyboard shortcuts. Each is made from the shortcut text its menu item shows ("CTRL+Z",
// "SHIFT+CTRL+Z") and fires when its key is released while exactly its modifiers are held, whether or not
// its menu item is enabled. The main menu registers one for every item that shows a shortcut; until the
// menu exists the editor registers undo and redo on their own.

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
};

class ShortcutTable
{
public:
    // A parsed record appended to the table.
    void Register(const char* text, void (*action)(void*));
    // Once a frame, inside the interface's frame: every shortcut, in the order registered, whose key was
    // released this frame with exactly its modifiers down runs its action with a null argument.
    void Dispatch() const;
    const std::vector<Shortcut>& GetShortcuts() const { return mShortcuts; }
    void Clear() { mShortcuts.clear(); }

private:
    std::vector<Shortcut> mShortcuts;
};

// The Edit menu's "Undo" ("CTRL+Z") and "Redo" ("SHIFT+CTRL+Z") on the keyboard. A text field that has the
// keyboard and its own edits to undo (or redo) takes the key itself; otherwise the field is let go and the
// command runs. The commands are the editor's (its undo history lives above this folder).
void RegisterUndoShortcuts(ShortcutTable& table, void (*undo)(), void (*redo)());

// The Edit menu's object commands on the keyboard: "CTRL+X", "CTRL+C", "CTRL+V", "CTRL+D", and the draw
// order ("CTRL+]" forward, "CTRL+[" backward, "CTRL+SHIFT+]" to front, "CTRL+SHIFT+[" to back). None acts
// while a text field has the keyboard: the field takes the key itself.
struct ObjectShortcutCommands
{
    void (*cut)() = nullptr;
    void (*copy)() = nullptr;
    void (*paste)() = nullptr;
    void (*duplicate)() = nullptr;
    void (*changeOrder)(int kind) = nullptr;
};
void RegisterObjectShortcuts(ShortcutTable& table, const ObjectShortcutCommands& commands);
// Whether an interface text field has the keyboard; false without an interface.
bool InterfaceHasTextInput();
