#include "editor/windows/Shortcuts.h"

#include <imgui/imgui.h>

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

bool Shortcut::Fires() const
{
    if (ImGui::GetCurrentContext() == nullptr || key < 0 || action == nullptr)
    {
        return false;
    }
    return ctrl == AnyDown(kKeyControl, kKeyLeftControl, kKeyRightControl) &&
           shift == AnyDown(kKeyShift, kKeyLeftShift, kKeyRightShift) &&
           alt == AnyDown(kKeyAlt, kKeyLeftAlt, kKeyRightAlt) && ImGui::IsKeyReleased(key);
}

void ShortcutTable::Register(const char* text, void (*action)(void*))
{
    Shortcut record;
    record.text = text != nullptr ? text : "";
    record.action = action;
    Shortcut::Parse(record);
    mShortcuts.push_back(std::move(record));
}
