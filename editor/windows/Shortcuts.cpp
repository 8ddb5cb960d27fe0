#include "editor/windows/Shortcuts.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cstring>

namespace
{
// Windows virtual-key codes, the interface's key indices.
constexpr int kKeyControl = 0x11;
constexpr int kKeyLeftControl = 0xA2;
constexpr int kKeyRightControl = 0xA3;
constexpr int kKeyShift = 0x10;
constexpr int kKeyLeftShift = 0xA0;
constexpr int kKeyRightShift = 0xA1;
constexpr int kKeyAlt = 0x12;
constexpr int kKeyLeftAlt = 0xA4;
constexpr int kKeyRightAlt = 0xA5;

int KeyOfToken(const std::string& token)
{
    if (token == "F4")
    {
        return 0x73;
    }
    if (token.size() != 1)
    {
        return -1;
    }
    const char c = token[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    {
        return c;
    }
    switch (c)
    {
    case '.':
        return 0xBE;
    case '[':
        return 0xDB;
    case ']':
        return 0xDD;
    case '<':
        return 0x25;
    case '>':
        return 0x27;
    default:
        return -1;
    }
}

bool AnyDown(int generic, int left, int right)
{
    return ImGui::IsKeyDown(generic) || ImGui::IsKeyDown(left) || ImGui::IsKeyDown(right);
}

void (*sUndo)() = nullptr;
void (*sRedo)() = nullptr;

// The text field that has the keyboard, when the interface has one.
ImGuiInputTextState* FocusedTextField()
{
    if (!ImGui::GetIO().WantTextInput)
    {
        return nullptr;
    }
    return ImGui::GetInputTextState(ImGui::GetActiveID());
}

void RunEditCommand(void (*command)(), bool undo)
{
    ImGuiInputTextState* field = FocusedTextField();
    if (field != nullptr && (undo ? field->GetUndoAvailCount() : field->GetRedoAvailCount()) > 0)
    {
        return;
    }
    // A field left active would write its text back over what the command restores.
    if (ImGui::GetActiveID() != 0 && ImGui::GetInputTextState(ImGui::GetActiveID()) != nullptr)
    {
        ImGui::ClearActiveID();
    }
    if (command != nullptr)
    {
        command();
    }
}
} // namespace

void Shortcut::Parse(Shortcut& record)
{
    const std::string& text = record.text;
    record.ctrl = text.find("CTRL") != std::string::npos;
    record.shift = text.find("SHIFT") != std::string::npos;
    record.alt = text.find("ALT") != std::string::npos;
    const size_t plus = text.rfind('+');
    record.key = KeyOfToken(plus == std::string::npos ? text : text.substr(plus + 1));
}

void ShortcutTable::Register(const char* text, void (*action)(void*))
{
    Shortcut record;
    record.text = text != nullptr ? text : "";
    record.action = action;
    Shortcut::Parse(record);
    mShortcuts.push_back(std::move(record));
}

void ShortcutTable::Dispatch() const
{
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return;
    }
    const bool ctrl = AnyDown(kKeyControl, kKeyLeftControl, kKeyRightControl);
    const bool shift = AnyDown(kKeyShift, kKeyLeftShift, kKeyRightShift);
    const bool alt = AnyDown(kKeyAlt, kKeyLeftAlt, kKeyRightAlt);
    for (const Shortcut& shortcut : mShortcuts)
    {
        if (shortcut.ctrl == ctrl && shortcut.shift == shift && shortcut.alt == alt && shortcut.key >= 0 &&
            shortcut.action != nullptr && ImGui::IsKeyReleased(shortcut.key))
        {
            shortcut.action(nullptr);
        }
    }
}

void RegisterUndoShortcuts(ShortcutTable& table, void (*undo)(), void (*redo)())
{
    sUndo = undo;
    sRedo = redo;
    table.Register("CTRL+Z", [](void*) { RunEditCommand(sUndo, true); });
    table.Register("SHIFT+CTRL+Z", [](void*) { RunEditCommand(sRedo, false); });
}

bool InterfaceHasTextInput()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

namespace
{
ObjectShortcutCommands sObjectCommands;

void RunObjectCommand(void (*command)())
{
    if (command != nullptr && !InterfaceHasTextInput())
    {
        command();
    }
}

template <int Kind> void RunOrderCommand(void*)
{
    if (sObjectCommands.changeOrder != nullptr && !InterfaceHasTextInput())
    {
        sObjectCommands.changeOrder(Kind);
    }
}
} // namespace

void RegisterObjectShortcuts(ShortcutTable& table, const ObjectShortcutCommands& commands)
{
    sObjectCommands = commands;
    table.Register("CTRL+X", [](void*) { RunObjectCommand(sObjectCommands.cut); });
    table.Register("CTRL+C", [](void*) { RunObjectCommand(sObjectCommands.copy); });
    table.Register("CTRL+V", [](void*) { RunObjectCommand(sObjectCommands.paste); });
    table.Register("CTRL+D", [](void*) { RunObjectCommand(sObjectCommands.duplicate); });
    table.Register("CTRL+]", &RunOrderCommand<0>);
    table.Register("CTRL+[", &RunOrderCommand<1>);
    table.Register("CTRL+SHIFT+]", &RunOrderCommand<2>);
    table.Register("CTRL+SHIFT+[", &RunOrderCommand<3>);
}
