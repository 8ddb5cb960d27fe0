#include "editor/shell/WrappedTextInput.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

// ImGui's internal header brings its own instance of the stb text editor (in namespace ImStb, on ImGui's
// string type). This one edits a plain array of wide characters laid out in wrapped rows; the header is read
// a second time, in a namespace of its own, with this editor's definitions.
namespace WrappedStb
{
struct Text;
}
#undef INCLUDE_STB_TEXTEDIT_H
#undef STB_TEXTEDIT_STRING
#undef STB_TEXTEDIT_CHARTYPE
#undef STB_TEXTEDIT_GETWIDTH_NEWLINE
#undef STB_TEXTEDIT_UNDOSTATECOUNT
#undef STB_TEXTEDIT_UNDOCHARCOUNT
#undef STB_TEXTEDIT_POSITIONTYPE
#define STB_TEXTEDIT_STRING WrappedStb::Text
#define STB_TEXTEDIT_CHARTYPE ImWchar
#define STB_TEXTEDIT_GETWIDTH_NEWLINE (-1.0f)
#define STB_TEXTEDIT_UNDOSTATECOUNT 99
#define STB_TEXTEDIT_UNDOCHARCOUNT 999

namespace WrappedStb
{
#include <imgui/imstb_textedit.h>

struct Text
{
    std::vector<ImWchar> chars;
    ImFont* font = nullptr;
    float fontSize = 13.0f;
    float wrapWidth = 1.0f;
};

float Advance(const Text& text, ImWchar c)
{
    return text.font->GetCharAdvance(c) * (text.fontSize / text.font->FontSize);
}

bool IsBlank(ImWchar c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// One wrapped row from start: its length (a newline that ends it included) and its width. A word wider
// than the row breaks where the width runs out; blanks after a word stay on its row.
int RowLength(const Text& text, int start, float& width)
{
    const int n = static_cast<int>(text.chars.size());
    float w = 0.0f;
    int breakAt = -1;
    float widthAtBreak = 0.0f;
    int i = start;
    while (i < n)
    {
        const ImWchar c = text.chars[static_cast<size_t>(i)];
        if (c == '\n')
        {
            width = w;
            return i + 1 - start;
        }
        const float advance = Advance(text, c);
        if (IsBlank(c))
        {
            w += advance;
            ++i;
            breakAt = i;
            widthAtBreak = w;
            continue;
        }
        if (w + advance > text.wrapWidth && i > start)
        {
            if (breakAt > start)
            {
                width = widthAtBreak;
                return breakAt - start;
            }
            width = w;
            return i - start;
        }
        w += advance;
        ++i;
    }
    width = w;
    return n - start;
}

int StringLength(const Text* text)
{
    return static_cast<int>(text->chars.size());
}

void LayoutRow(StbTexteditRow* row, Text* text, int start)
{
    float width = 0.0f;
    row->num_chars = RowLength(*text, start, width);
    row->x0 = 0.0f;
    row->x1 = width;
    row->baseline_y_delta = text->fontSize;
    row->ymin = 0.0f;
    row->ymax = text->fontSize;
}

float CharWidth(Text* text, int line, int index)
{
    const ImWchar c = text->chars[static_cast<size_t>(line + index)];
    return c == '\n' ? STB_TEXTEDIT_GETWIDTH_NEWLINE : Advance(*text, c);
}

void DeleteChars(Text* text, int position, int count)
{
    text->chars.erase(text->chars.begin() + position, text->chars.begin() + position + count);
}

bool InsertChars(Text* text, int position, const ImWchar* chars, int count)
{
    text->chars.insert(text->chars.begin() + position, chars, chars + count);
    return true;
}
} // namespace WrappedStb

#define STB_TEXTEDIT_STRINGLEN(obj) WrappedStb::StringLength(obj)
#define STB_TEXTEDIT_LAYOUTROW(r, obj, n) WrappedStb::LayoutRow(r, obj, n)
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) WrappedStb::CharWidth(obj, n, i)
#define STB_TEXTEDIT_KEYTOTEXT(key) ((key) >= 0x200000 ? 0 : (key))
#define STB_TEXTEDIT_GETCHAR(obj, i) ((obj)->chars[static_cast<size_t>(i)])
#define STB_TEXTEDIT_NEWLINE '\n'
#define STB_TEXTEDIT_IS_SPACE(c) WrappedStb::IsBlank(static_cast<ImWchar>(c))
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) WrappedStb::DeleteChars(obj, i, n)
#define STB_TEXTEDIT_INSERTCHARS(obj, i, c, n) WrappedStb::InsertChars(obj, i, c, n)
#define STB_TEXTEDIT_K_LEFT 0x200000
#define STB_TEXTEDIT_K_RIGHT 0x200001
#define STB_TEXTEDIT_K_UP 0x200002
#define STB_TEXTEDIT_K_DOWN 0x200003
#define STB_TEXTEDIT_K_LINESTART 0x200004
#define STB_TEXTEDIT_K_LINEEND 0x200005
#define STB_TEXTEDIT_K_TEXTSTART 0x200006
#define STB_TEXTEDIT_K_TEXTEND 0x200007
#define STB_TEXTEDIT_K_DELETE 0x200008
#define STB_TEXTEDIT_K_BACKSPACE 0x200009
#define STB_TEXTEDIT_K_UNDO 0x20000A
#define STB_TEXTEDIT_K_REDO 0x20000B
#define STB_TEXTEDIT_K_WORDLEFT 0x20000C
#define STB_TEXTEDIT_K_WORDRIGHT 0x20000D
#define STB_TEXTEDIT_K_PGUP 0x20000E
#define STB_TEXTEDIT_K_PGDOWN 0x20000F
#define STB_TEXTEDIT_K_SHIFT 0x400000
#define STB_TEXTEDIT_IMPLEMENTATION

namespace WrappedStb
{
#include <imgui/imstb_textedit.h>
}

namespace
{
using WrappedStb::Text;

struct Box
{
    Text text;
    WrappedStb::STB_TexteditState stb{};
    bool editing = false;
    ImVec2 origin = ImVec2(0, 0); // screen position of the first row
    ImVec2 areaMin = ImVec2(0, 0);
    ImVec2 areaMax = ImVec2(0, 0);
    int frame = -1000;
};

std::unordered_map<ImGuiID, Box> sBoxes;

void ToWide(const std::string& text, std::vector<ImWchar>& out)
{
    out.assign(text.size() + 1, 0);
    const int count = ImTextStrFromUtf8(out.data(), static_cast<int>(out.size()), text.c_str(), nullptr);
    out.resize(static_cast<size_t>(count));
}

std::string ToUtf8(const ImWchar* begin, const ImWchar* end)
{
    std::string out(static_cast<size_t>(ImTextCountUtf8BytesFromStr(begin, end)) + 1, '\0');
    const int written = ImTextStrToUtf8(out.data(), static_cast<int>(out.size()), begin, end);
    out.resize(static_cast<size_t>(written));
    return out;
}

int ByteOffset(const Text& text, int index)
{
    const ImWchar* begin = text.chars.data();
    return ImTextCountUtf8BytesFromStr(begin, begin + index);
}

void Prepare(Text& text, float wrapWidth)
{
    text.font = ImGui::GetFont();
    text.fontSize = ImGui::GetFontSize();
    text.wrapWidth = std::max(1.0f, wrapWidth);
}

struct Row
{
    int start;
    int length;
};

std::vector<Row> Rows(const Text& text)
{
    std::vector<Row> rows;
    const int n = static_cast<int>(text.chars.size());
    int start = 0;
    while (start < n)
    {
        float width = 0.0f;
        const int length = std::max(1, WrappedStb::RowLength(text, start, width));
        rows.push_back(Row{start, length});
        start += length;
    }
    // An empty text, or one ending with a newline, has an empty last line.
    if (rows.empty() || text.chars.back() == '\n')
    {
        rows.push_back(Row{n, 0});
    }
    return rows;
}

float XOf(const Text& text, const Row& row, int index)
{
    float x = 0.0f;
    for (int i = row.start; i < index && i < row.start + row.length; ++i)
    {
        const ImWchar c = text.chars[static_cast<size_t>(i)];
        x += c == '\n' ? 0.0f : WrappedStb::Advance(text, c);
    }
    return x;
}

// The row holding the caret position: a position at a soft break starts the next row.
size_t RowOf(const std::vector<Row>& rows, int position)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        if (position < rows[r].start + rows[r].length)
        {
            return r;
        }
    }
    return rows.size() - 1;
}

// Nearest character boundary of a row to x (the earlier on ties); the index.
int IndexAtX(const Text& text, const Row& row, float x)
{
    float pen = 0.0f;
    int end = row.start + row.length;
    if (row.length > 0 && text.chars[static_cast<size_t>(end - 1)] == '\n')
    {
        --end;
    }
    for (int i = row.start; i < end; ++i)
    {
        const float advance = WrappedStb::Advance(text, text.chars[static_cast<size_t>(i)]);
        if (x <= pen + advance * 0.5f)
        {
            return i;
        }
        pen += advance;
    }
    return end;
}

void HandleKeys(Box& box, bool& changed)
{
    ImGuiIO& io = ImGui::GetIO();
    const int shift = io.KeyShift ? STB_TEXTEDIT_K_SHIFT : 0;
    const bool word = io.KeyCtrl;
    auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    auto key = [&](int k) { WrappedStb::stb_textedit_key(&box.text, &box.stb, k); };
    const size_t before = box.text.chars.size();
    std::vector<ImWchar> snapshot = box.text.chars;
    if (pressed(ImGuiKey_LeftArrow))
    {
        key((word ? STB_TEXTEDIT_K_WORDLEFT : STB_TEXTEDIT_K_LEFT) | shift);
    }
    else if (pressed(ImGuiKey_RightArrow))
    {
        key((word ? STB_TEXTEDIT_K_WORDRIGHT : STB_TEXTEDIT_K_RIGHT) | shift);
    }
    else if (pressed(ImGuiKey_UpArrow))
    {
        key(STB_TEXTEDIT_K_UP | shift);
    }
    else if (pressed(ImGuiKey_DownArrow))
    {
        key(STB_TEXTEDIT_K_DOWN | shift);
    }
    else if (pressed(ImGuiKey_Home))
    {
        key((word ? STB_TEXTEDIT_K_TEXTSTART : STB_TEXTEDIT_K_LINESTART) | shift);
    }
    else if (pressed(ImGuiKey_End))
    {
        key((word ? STB_TEXTEDIT_K_TEXTEND : STB_TEXTEDIT_K_LINEEND) | shift);
    }
    else if (pressed(ImGuiKey_Delete))
    {
        key(STB_TEXTEDIT_K_DELETE | shift);
    }
    else if (pressed(ImGuiKey_Backspace))
    {
        key(STB_TEXTEDIT_K_BACKSPACE | shift);
    }
    else if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter))
    {
        key('\n');
    }
    else if (io.KeyCtrl && pressed(ImGuiKey_A))
    {
        box.stb.select_start = 0;
        box.stb.select_end = box.stb.cursor = static_cast<int>(box.text.chars.size());
    }
    else if (io.KeyCtrl && (pressed(ImGuiKey_C) || pressed(ImGuiKey_X)))
    {
        const int from = std::min(box.stb.select_start, box.stb.select_end);
        const int to = std::max(box.stb.select_start, box.stb.select_end);
        if (from != to)
        {
            const std::string copied = ToUtf8(box.text.chars.data() + from, box.text.chars.data() + to);
            ImGui::SetClipboardText(copied.c_str());
            if (pressed(ImGuiKey_X))
            {
                WrappedStb::stb_textedit_cut(&box.text, &box.stb);
            }
        }
    }
    else if (io.KeyCtrl && pressed(ImGuiKey_V))
    {
        if (const char* clip = ImGui::GetClipboardText())
        {
            std::vector<ImWchar> wide;
            ToWide(clip, wide);
            if (!wide.empty())
            {
                WrappedStb::stb_textedit_paste(&box.text, &box.stb, wide.data(), static_cast<int>(wide.size()));
            }
        }
    }
    else if (io.KeyCtrl && pressed(ImGuiKey_Z))
    {
        key(STB_TEXTEDIT_K_UNDO);
    }
    else if (io.KeyCtrl && pressed(ImGuiKey_Y))
    {
        key(STB_TEXTEDIT_K_REDO);
    }
    if (!(io.KeyCtrl && !io.KeyAlt))
    {
        for (const ImWchar c : io.InputQueueCharacters)
        {
            if (c >= 32 && c != 127)
            {
                key(c);
            }
        }
    }
    io.InputQueueCharacters.resize(0);
    changed = box.text.chars.size() != before || box.text.chars != snapshot;
}
} // namespace

float WrappedTextWrapWidth(float boxWidth)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    return std::max(1.0f, boxWidth - style.FramePadding.x * 2.0f - style.ScrollbarSize);
}

int32_t WrappedTextLineCount(const char* text, float wrapWidth)
{
    Text t;
    ToWide(text != nullptr ? text : "", t.chars);
    Prepare(t, wrapWidth);
    return static_cast<int32_t>(Rows(t).size());
}

bool WrappedInputText(const char* label, std::string& text, const ImVec2& size)
{
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    const ImRect frame(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(frame, style.FramePadding.y);
    if (!ImGui::ItemAdd(frame, id, &frame, ImGuiItemFlags_Inputable))
    {
        return false;
    }
    const bool hovered = ImGui::ItemHoverable(frame, id);
    if (hovered)
    {
        g.MouseCursor = ImGuiMouseCursor_TextInput;
    }
    Box& box = sBoxes[id];
    box.frame = ImGui::GetFrameCount();
    box.areaMin = frame.Min + style.FramePadding;
    box.areaMax = frame.Max - style.FramePadding;
    box.origin = box.areaMin;
    Prepare(box.text, WrappedTextWrapWidth(size.x));
    ImGuiIO& io = g.IO;
    const bool clicked = hovered && io.MouseClicked[0];
    // Focus asked for by code (SetKeyboardFocusHere) arrives as the navigation's input activation, not as the
    // tabbing flag: without it a field opened by a click on its preview took no typing until clicked again.
    const bool focusedByCode =
        (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0 || g.NavActivateInputId == id;
    if ((clicked || focusedByCode) && g.ActiveId != id)
    {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
        ToWide(text, box.text.chars);
        WrappedStb::stb_textedit_initialize_state(&box.stb, 0);
        box.editing = true;
        if (!clicked)
        {
            box.stb.cursor = static_cast<int>(box.text.chars.size());
        }
    }
    else if (g.ActiveId == id && io.MouseClicked[0] && !hovered)
    {
        ImGui::ClearActiveID();
    }
    // Escape, Tab and Ctrl+Enter end the edit, keeping it (Enter alone makes a new line).
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (g.ActiveId == id && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false) || (io.KeyCtrl && enter)))
    {
        ImGui::ClearActiveID();
    }
    bool changed = false;
    const bool active = g.ActiveId == id;
    if (!active)
    {
        box.editing = false;
        ToWide(text, box.text.chars);
    }
    else
    {
        g.ActiveIdUsingKeyInputMask = ~0ull;
        g.WantTextInputNextFrame = 1;
        const ImVec2 local = io.MousePos - box.origin;
        if (clicked)
        {
            WrappedStb::stb_textedit_click(&box.text, &box.stb, local.x, local.y);
        }
        else if (io.MouseDown[0] && g.ActiveIdIsJustActivated == false && hovered)
        {
            WrappedStb::stb_textedit_drag(&box.text, &box.stb, local.x, local.y);
        }
        HandleKeys(box, changed);
        if (changed)
        {
            text = ToUtf8(box.text.chars.data(), box.text.chars.data() + box.text.chars.size());
            ImGui::MarkItemEdited(id);
        }
    }

    // Frame, selection, text and caret.
    ImGui::RenderNavHighlight(frame, id);
    ImGui::RenderFrame(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), true, style.FrameRounding);
    ImDrawList* list = window->DrawList;
    list->PushClipRect(frame.Min, frame.Max, true);
    const std::vector<Row> rows = Rows(box.text);
    const float lineHeight = box.text.fontSize;
    const int selectFrom = active ? std::min(box.stb.select_start, box.stb.select_end) : 0;
    const int selectTo = active ? std::max(box.stb.select_start, box.stb.select_end) : 0;
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const Row& row = rows[r];
        const float y = box.origin.y + static_cast<float>(r) * lineHeight;
        if (y > frame.Max.y || y + lineHeight < frame.Min.y)
        {
            continue;
        }
        const int end = row.start + row.length;
        if (selectFrom < selectTo && selectFrom < end && selectTo > row.start)
        {
            const float x0 = XOf(box.text, row, std::max(selectFrom, row.start));
            float x1 = XOf(box.text, row, std::min(selectTo, end));
            x1 = std::max(x1, x0 + lineHeight * 0.25f);
            list->AddRectFilled(ImVec2(box.origin.x + x0, y), ImVec2(box.origin.x + x1, y + lineHeight),
                                ImGui::GetColorU32(ImGuiCol_TextSelectedBg));
        }
        const std::string utf8 =
            ToUtf8(box.text.chars.data() + row.start, box.text.chars.data() + row.start + row.length);
        list->AddText(box.text.font, box.text.fontSize, ImVec2(box.origin.x, y), textColour, utf8.c_str(),
                      utf8.c_str() + utf8.size());
    }
    if (active)
    {
        const int cursor = std::clamp(box.stb.cursor, 0, static_cast<int>(box.text.chars.size()));
        const size_t r = RowOf(rows, cursor);
        const float x = box.origin.x + XOf(box.text, rows[r], cursor);
        const float y = box.origin.y + static_cast<float>(r) * lineHeight;
        list->AddLine(ImVec2(x, y), ImVec2(x, y + lineHeight), textColour, 1.0f);
    }
    list->PopClipRect();
    return changed;
}

bool WrappedTextArea(ImGuiID id, ImVec2& min, ImVec2& max)
{
    const auto found = sBoxes.find(id);
    if (found == sBoxes.end() || found->second.frame < ImGui::GetFrameCount() - 1)
    {
        return false;
    }
    min = found->second.areaMin;
    max = found->second.areaMax;
    return true;
}

bool WrappedTextCaretFromPoint(ImGuiID id, const std::string& text, const ImVec2& point, int32_t& bytePosition,
                               ImVec2& caret)
{
    const auto found = sBoxes.find(id);
    if (found == sBoxes.end() || found->second.frame < ImGui::GetFrameCount() - 1)
    {
        return false;
    }
    const Box& box = found->second;
    Text t = box.text;
    ToWide(text, t.chars);
    const std::vector<Row> rows = Rows(t);
    const float lineHeight = t.fontSize;
    const float line = std::floor((point.y - box.origin.y) / lineHeight);
    const size_t r = line < 0.0f ? 0 : std::min(rows.size() - 1, static_cast<size_t>(line));
    const int index = IndexAtX(t, rows[r], point.x - box.origin.x);
    bytePosition = ByteOffset(t, index);
    caret = ImVec2(box.origin.x + XOf(t, rows[r], index), box.origin.y + static_cast<float>(r) * lineHeight);
    return true;
}

void WrappedTextSetCursor(ImGuiID id, const std::string& text, int32_t bytePosition)
{
    const auto found = sBoxes.find(id);
    if (found == sBoxes.end() || !found->second.editing)
    {
        return;
    }
    Box& box = found->second;
    ToWide(text, box.text.chars);
    const int limit = static_cast<int>(text.size());
    const int bytes = bytePosition < 0 || bytePosition > limit ? limit : bytePosition;
    box.stb.cursor = ImTextCountCharsFromUtf8(text.c_str(), text.c_str() + bytes);
    box.stb.select_start = box.stb.select_end = box.stb.cursor;
}

void ResetWrappedTextInputs()
{
    sBoxes.clear();
}
