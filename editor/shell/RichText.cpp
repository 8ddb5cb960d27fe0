#include "editor/shell/RichText.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/WrappedTextInput.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/data/TextMarkup.h"

#include <imgui/imgui_internal.h>
#include <imgui/imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

using Tvr::MarkupSpanRecord;

namespace
{
std::map<std::string, std::string> sBuffers;
std::set<std::string> sPendingCommits;
std::set<std::string> sStartRequests;

struct ActiveEdit
{
    ImGuiID id = 0;
    std::string idText;
    bool focusRequest = false;
    bool wasActive = false;
    bool dirty = false;
    int32_t mode = 0;
    float previousHeight = 0.0f;
};
ActiveEdit sActive;

struct Layout
{
    ImGuiID hash = 0;
    bool hasHash = false;
    int frame = 0;
    float scale = 1.0f;
    std::vector<MarkupSpanRecord> spans;
};
std::map<std::string, Layout> sLayouts;
int sHousekeepingFrame = -1;

ImVec4 ThemeVec(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}

void Housekeeping()
{
    const int frame = ImGui::GetFrameCount();
    if (frame == sHousekeepingFrame)
    {
        return;
    }
    sHousekeepingFrame = frame;
    if (ImGui::GetDragDropPayload() == nullptr)
    {
        sStartRequests.clear();
    }
    for (auto it = sLayouts.begin(); it != sLayouts.end();)
    {
        it = it->second.frame < frame - 1 ? sLayouts.erase(it) : std::next(it);
    }
}

Layout& LayoutFor(const char* id, const char* text)
{
    Layout& layout = sLayouts[id];
    const ImGuiID hash = ImHashStr(text);
    if (!layout.hasHash || layout.hash != hash)
    {
        Tvr::TextMarkupTags tags;
        Tvr::ParseTextMarkup(tags, text);
        layout.spans.assign(tags.records, tags.records + (tags.records != nullptr ? tags.count : 0));
        Tvr::FreeTextMarkupTags(tags);
        layout.hash = hash;
        layout.hasHash = true;
        layout.scale = 1.0f;
        for (const MarkupSpanRecord& span : layout.spans)
        {
            layout.scale = span.size > 1.0f ? 1.3f : layout.scale;
        }
    }
    layout.frame = ImGui::GetFrameCount();
    return layout;
}

void ClearActive()
{
    sActive = ActiveEdit();
}

ImFont* FontSlot(int slot)
{
    ImFont* font = ImGui_BgFX::GetFont(slot);
    return font != nullptr ? font : ImGui::GetFont();
}

// One piece of a span on one line: a reference's pill behind it, then its text on the line's bottom.
void DrawRun(ImDrawList* list, ImFont* font, float size, ImU32 colour, const MarkupSpanRecord& span, const char* begin,
             const char* end, const ImVec2& at, float lineHeight, bool first, bool last, ImU32 pill)
{
    const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
    if (span.kind == MarkupSpanRecord::REFERENCE)
    {
        const ImVec2 min(at.x - (first ? 6.0f : 0.0f), at.y);
        const ImVec2 max(at.x + width + (last ? 6.0f : 0.0f), at.y + lineHeight);
        const ImDrawFlags corners = first && last ? ImDrawFlags_RoundCornersAll
                                    : first       ? ImDrawFlags_RoundCornersLeft
                                    : last        ? ImDrawFlags_RoundCornersRight
                                                  : ImDrawFlags_RoundCornersNone;
        list->AddRectFilled(min, max, pill, corners == ImDrawFlags_RoundCornersNone ? 0.0f : lineHeight * 0.5f,
                            corners);
    }
    const int firstVertex = list->VtxBuffer.Size;
    const float bottom = at.y + lineHeight;
    list->AddText(font, size, ImVec2(at.x, bottom - size), colour, begin, end);
    if (span.italic != 0)
    {
        for (int i = firstVertex; i < list->VtxBuffer.Size; ++i)
        {
            ImDrawVert& v = list->VtxBuffer[i];
            v.pos.x += 0.22f * (bottom - v.pos.y);
        }
    }
}
} // namespace

float RichTextHeight(const char* text, float width, int32_t lines)
{
    // The wrapped layout counts the empty line after a final newline itself.
    const float f = ImGui::GetFontSize();
    const float wrapped = static_cast<float>(WrappedTextLineCount(text, WrappedTextWrapWidth(width))) * f;
    return std::max(static_cast<float>(lines) * f, std::max(f, wrapped)) + 2.0f * ImGui::GetStyle().FramePadding.y;
}

std::string GetRichTextBuffer(const char* id)
{
    const auto found = sBuffers.find(id);
    return found != sBuffers.end() ? found->second : std::string();
}

void ResetRichTextState()
{
    sBuffers.clear();
    sPendingCommits.clear();
    sStartRequests.clear();
    sLayouts.clear();
    ClearActive();
    sHousekeepingFrame = -1;
}

void BeginRichTextEdit(const char* id, const char* text)
{
    if (sActive.id != 0 && sActive.mode == kRichReferenceMode && sActive.dirty && sActive.idText != id)
    {
        // The field that loses the edit reports its text the next time it is drawn.
        sPendingCommits.insert(sActive.idText);
    }
    const int32_t mode = sActive.mode;
    ClearActive();
    sActive.id = ImGui::GetID(id);
    sActive.idText = id;
    sActive.focusRequest = true;
    sActive.mode = mode;
    sBuffers[id] = text != nullptr ? text : "";
}

bool IsRichTextEditActive(const char* id)
{
    return (sActive.id != 0 && sActive.idText == id) || sStartRequests.count(id) != 0;
}

void InsertIntoRichTextEdit(const char* id, int32_t position, const char* insert, std::string& out)
{
    std::string& buffer = sBuffers[id];
    const size_t at =
        position < 0 || static_cast<size_t>(position) > buffer.size() ? buffer.size() : static_cast<size_t>(position);
    const std::string inserted = insert != nullptr ? insert : "";
    buffer.insert(at, inserted);
    out = buffer;
    // The box being edited shows the insertion with its caret after it.
    if (GImGui != nullptr && GImGui->CurrentWindow != nullptr)
    {
        WrappedTextSetCursor(ImGui::GetID(id), buffer, static_cast<int32_t>(at + inserted.size()));
    }
}

int32_t RichTextDropCaret(const char* id, const char* text)
{
    const ImGuiID boxId = ImGui::GetID(id);
    ImVec2 areaMin;
    ImVec2 areaMax;
    if (!WrappedTextArea(boxId, areaMin, areaMax))
    {
        // Not being edited: it switches into editing in the next frame and the drop appends at the end.
        sStartRequests.insert(id);
        sBuffers[id] = text != nullptr ? text : "";
        return -1;
    }
    int32_t position = -1;
    ImVec2 caret;
    if (!WrappedTextCaretFromPoint(boxId, text != nullptr ? text : "", ImGui::GetIO().MousePos, position, caret))
    {
        return -1;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRectFullScreen();
    list->AddLine(caret, ImVec2(caret.x, caret.y + ImGui::GetFontSize()), ImGui::GetColorU32(ImGuiCol_Text), 1.0f);
    list->PopClipRect();
    // Near the window's top or bottom edge the window scrolls, at up to 400 px a second.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float mouseY = ImGui::GetIO().MousePos.y;
    const float top = window->InnerRect.Min.y;
    const float bottom = window->InnerRect.Max.y;
    const float step = 400.0f * ImGui::GetIO().DeltaTime;
    if (mouseY < top + 20.0f)
    {
        ImGui::SetScrollY(window->Scroll.y - std::min(1.0f, (top + 20.0f - mouseY) / 20.0f) * step);
    }
    else if (mouseY > bottom - 20.0f)
    {
        ImGui::SetScrollY(window->Scroll.y + std::min(1.0f, (mouseY - (bottom - 20.0f)) / 20.0f) * step);
    }
    return position;
}

bool AcceptTextReferenceDrop(const char* id, int32_t referenceMode, std::string& text)
{
    Housekeeping();
    if (!ImGui::BeginDragDropTarget())
    {
        return false;
    }
    const bool rich = referenceMode == kRichReferenceMode;
    const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
    int32_t position = -1;
    if (dragged != nullptr && (dragged->IsDataType(kTextPayload) || dragged->IsDataType(kTextDatabaseRowPayload) ||
                               (rich && dragged->IsDataType(kVariableRowPayload))))
    {
        position = RichTextDropCaret(id, text.c_str());
    }
    const ImGuiDragDropFlags flags = ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
    std::string insert;
    const std::string dropped = PayloadText(ImGui::AcceptDragDropPayload(kTextPayload, flags));
    if (!dropped.empty())
    {
        insert = rich ? "<ref=\"" + dropped + "\">" : dropped;
    }
    if (const auto* row =
            PayloadRecord<TextDatabaseRowPayload>(ImGui::AcceptDragDropPayload(kTextDatabaseRowPayload, flags)))
    {
        const std::string key = RecordText(row->key, sizeof(row->key));
        if (!key.empty())
        {
            insert = rich ? "<ref=\"text:" + key + "\">" : "text:" + key;
        }
    }
    if (rich)
    {
        if (const auto* row =
                PayloadRecord<VariableRowPayload>(ImGui::AcceptDragDropPayload(kVariableRowPayload, flags)))
        {
            const std::string path = RecordText(row->path, sizeof(row->path));
            if (row->variableId != 0 && !path.empty())
            {
                insert = "<var=\"" + path + "\">";
            }
        }
    }
    ImGui::EndDragDropTarget();
    if (insert.empty())
    {
        return false;
    }
    if (sBuffers.find(id) == sBuffers.end())
    {
        sBuffers[id] = text;
    }
    InsertIntoRichTextEdit(id, position, insert.c_str(), text);
    return true;
}

bool MultilineTextWithReferences(const char* id, const char* text, bool commitOnDeactivation, float width,
                                 int32_t minimumLines, std::string& out)
{
    Housekeeping();
    out = text != nullptr ? text : "";
    std::string& buffer = sBuffers[id];
    if (ImGui::GetActiveID() != ImGui::GetID(id))
    {
        buffer = out;
    }
    const float w = std::max(1.0f, width > 0.0f ? width : ImGui::GetContentRegionAvail().x);
    const float height = RichTextHeight(buffer.c_str(), w, minimumLines);
    BeginEditTracking();
    const bool changed = WrappedInputText(id, buffer, ImVec2(w, height));
    if (commitOnDeactivation)
    {
        const bool result = ImGui::IsItemDeactivatedAfterEdit();
        out = buffer;
        return result;
    }
    const bool result = TrackEditFocus(0, changed);
    if (changed || ImGui::IsItemDeactivatedAfterEdit())
    {
        out = buffer;
    }
    return result;
}

bool RichTextInput(const char* id, int32_t referenceMode, float width, int32_t editLines, float previewHeight,
                   std::string& out)
{
    std::string& buffer = sBuffers[id];
    out = buffer;
    if (sActive.focusRequest)
    {
        ImGui::SetKeyboardFocusHere();
        sActive.focusRequest = false;
    }
    const std::string before = buffer;
    BeginEditTracking();
    bool inputResult = false;
    bool enter = false;
    float boxHeight = 0.0f;
    const ImGuiStyle& style = ImGui::GetStyle();
    if (editLines > 1)
    {
        boxHeight = std::min(static_cast<float>(editLines) * ImGui::GetFontSize() + 2.0f * style.FramePadding.y,
                             RichTextHeight(buffer.c_str(), width, 1));
        inputResult = WrappedInputText(id, buffer, ImVec2(width, boxHeight));
    }
    else
    {
        ImGui::SetNextItemWidth(width);
        enter = ImGui::InputText(id, &buffer, ImGuiInputTextFlags_EnterReturnsTrue);
        inputResult = buffer != before;
        boxHeight = ImGui::GetItemRectSize().y;
    }
    const bool thisEdit = sActive.id != 0 && sActive.idText == id;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (previewHeight > 0.0f && thisEdit && editLines > 1)
    {
        const float previous = sActive.previousHeight > 0.0f ? sActive.previousHeight : previewHeight;
        const float growth = boxHeight - previous;
        const float below = ImGui::GetItemRectMax().y - window->InnerRect.Max.y;
        if (growth > 0.0f && below > 0.0f)
        {
            ImGui::SetScrollY(window->Scroll.y + std::min(growth, below));
        }
        sActive.previousHeight = boxHeight;
    }
    if (ImGui::IsItemActive() && thisEdit)
    {
        sActive.wasActive = true;
    }
    if (thisEdit && buffer != before)
    {
        sActive.dirty = true;
        sActive.mode = referenceMode;
    }
    bool result = false;
    if (referenceMode != kRichReferenceMode)
    {
        result = TrackEditFocus(0, inputResult);
    }
    const bool ended = (thisEdit && sActive.wasActive && !ImGui::IsItemActive()) || (editLines <= 1 && enter);
    if (ended)
    {
        if ((referenceMode == kRichReferenceMode && sActive.dirty) || (editLines <= 1 && enter))
        {
            result = true;
        }
        if (thisEdit)
        {
            const float extra = boxHeight - previewHeight;
            ClearActive();
            if (previewHeight > 0.0f && extra > 0.0f)
            {
                ImGui::SetScrollY(std::max(0.0f, window->Scroll.y - extra));
            }
        }
    }
    if (result)
    {
        out = buffer;
    }
    return result;
}

bool CollapsibleRichTextField(const char* id, const char* text, int32_t referenceMode, float width,
                              int32_t previewLines, int32_t editLines, std::string& out, int32_t growToLines)
{
    Housekeeping();
    out = text != nullptr ? text : "";
    if (sPendingCommits.erase(id) != 0)
    {
        out = sBuffers[id];
        return true;
    }
    const float w = std::max(1.0f, width > 0.0f ? width : ImGui::GetContentRegionAvail().x);
    Layout& layout = LayoutFor(id, out.c_str());
    const float lineHeight = ImGui::GetFontSize() * layout.scale;
    int32_t shownLines = previewLines;
    if (growToLines > previewLines)
    {
        const int32_t needed =
            DrawRichTextPreview(nullptr, out.c_str(), layout.spans.data(), static_cast<int32_t>(layout.spans.size()),
                                ImVec2(), w, lineHeight, growToLines + 1);
        shownLines = std::clamp(needed, previewLines, growToLines);
    }
    const float previewHeight = static_cast<float>(shownLines) * lineHeight + 2.0f * ImGui::GetStyle().FramePadding.y;
    if (sStartRequests.count(id) != 0 && !(sActive.id != 0 && sActive.idText == id))
    {
        BeginRichTextEdit(id, out.c_str());
        // A drop starts the edit: the caret goes to the end.
        sActive.focusRequest = true;
    }
    if (sActive.id != 0 && sActive.idText == id)
    {
        return RichTextInput(id, referenceMode, w, editLines, previewHeight, out);
    }
    const std::string buttonId = std::string(id) + "##collapsed";
    const ImVec2 topLeft = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton(buttonId.c_str(), ImVec2(w, previewHeight), ImGuiButtonFlags_PressedOnClick))
    {
        BeginRichTextEdit(id, out.c_str());
        sActive.mode = referenceMode;
    }
    DrawRichTextPreview(ImGui::GetWindowDrawList(), out.c_str(), layout.spans.data(),
                        static_cast<int32_t>(layout.spans.size()),
                        ImVec2(topLeft.x, topLeft.y + ImGui::GetStyle().FramePadding.y), w, lineHeight, shownLines);
    return false;
}

int32_t DrawRichTextPreview(ImDrawList* list, const char* text, const MarkupSpanRecord* spans, int32_t spanCount,
                            const ImVec2& topLeft, float width, float lineHeight, int32_t maximumLines)
{
    if (text == nullptr || spans == nullptr)
    {
        return 0;
    }
    const size_t length = std::strlen(text);
    const float baseSize = ImGui::GetFontSize();
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    int32_t line = 0;
    float x = 0.0f;
    // Where the last line shown ends, for the "..." of a text cut short.
    float lastLineEnd = 0.0f;
    bool stopped = false;
    // A line break alone cuts nothing: the text is cut only when something is left to draw below the last line.
    auto newLine = [&]
    {
        if (line == maximumLines - 1)
        {
            lastLineEnd = x;
        }
        ++line;
        x = 0.0f;
    };
    auto beyond = [&]
    {
        stopped = line >= maximumLines;
        return stopped;
    };
    for (int32_t s = 0; s < spanCount && !stopped; ++s)
    {
        const MarkupSpanRecord& span = spans[s];
        const size_t start = std::min(length, static_cast<size_t>(std::max(0, span.start)));
        const size_t end = std::min(length, static_cast<size_t>(std::max(span.start, span.end)));
        ImFont* font = span.bold != 0 ? FontSlot(ImGui_BgFX::kFontSmallBold) : ImGui::GetFont();
        float size = span.size > 1.0f                         ? baseSize * 1.3f
                     : (span.size > 0.0f && span.size < 1.0f) ? baseSize * 0.6f
                                                              : baseSize;
        ImU32 colour = span.hasColor != 0
                           ? ImGui::GetColorU32(ImVec4(span.color.r, span.color.g, span.color.b, span.color.a))
                           : textColour;
        const ImU32 pill = ImGui::GetColorU32(ThemeVec(61));
        const char* icon = nullptr;
        switch (span.kind)
        {
        case MarkupSpanRecord::VARIABLE:
            colour = ImGui::GetColorU32(ThemeVec(19));
            break;
        case MarkupSpanRecord::PAGE_BREAK:
            icon = "\xef\x87\x9d"; // U+F1DD
            break;
        case MarkupSpanRecord::CLEAR:
            icon = "\xef\x84\xad"; // U+F12D
            break;
        case MarkupSpanRecord::WAIT:
            icon = "\xef\x80\x97"; // U+F017
            break;
        case MarkupSpanRecord::REFERENCE:
            colour = ImGui::GetColorU32(ThemeVec(60));
            x += 6.0f;
            break;
        default:
            break;
        }
        if (icon != nullptr)
        {
            size = baseSize * 0.75f;
            const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, icon).x;
            if (x + w > width && x > 0.0f)
            {
                newLine();
            }
            if (beyond())
            {
                break;
            }
            if (list != nullptr)
            {
                list->AddText(font, size, ImVec2(topLeft.x + x, topLeft.y + line * lineHeight + lineHeight - size),
                              ImGui::GetColorU32(ThemeVec(42)), icon);
            }
            x += w;
            continue;
        }
        const char* p = text + start;
        const char* spanEnd = text + end;
        bool first = true;
        while (p < spanEnd && !stopped)
        {
            if (*p == '\n')
            {
                ++p;
                newLine();
                continue;
            }
            const char* lineEnd = p;
            while (lineEnd < spanEnd && *lineEnd != '\n')
            {
                ++lineEnd;
            }
            const float remaining = std::max(1.0f, width - x);
            const char* wrap = font->CalcWordWrapPositionA(size / font->FontSize, p, lineEnd, remaining);
            if (wrap == p)
            {
                if (x > 0.0f)
                {
                    newLine();
                    continue;
                }
                // A piece that fits nowhere is drawn by the character.
                wrap = p + std::max(1, ImTextCountUtf8BytesFromChar(p, lineEnd));
            }
            if (beyond())
            {
                break;
            }
            const bool last = wrap >= spanEnd || (wrap == lineEnd && lineEnd == spanEnd);
            if (list != nullptr)
            {
                DrawRun(list, font, size, colour, span, p, wrap,
                        ImVec2(topLeft.x + x, topLeft.y + static_cast<float>(line) * lineHeight), lineHeight, first,
                        last, pill);
            }
            x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, wrap).x;
            first = false;
            p = wrap;
            while (p < lineEnd && *p == ' ')
            {
                ++p;
            }
            if (p < lineEnd)
            {
                newLine();
            }
        }
        if (span.kind == MarkupSpanRecord::REFERENCE)
        {
            x += 6.0f;
        }
    }
    if (stopped && list != nullptr)
    {
        const float dots = ImGui::CalcTextSize("...").x;
        const float at = std::min(lastLineEnd, width - dots);
        list->AddText(
            ImVec2(topLeft.x + std::max(0.0f, at), topLeft.y + static_cast<float>(maximumLines - 1) * lineHeight),
            textColour, "...");
    }
    return stopped ? maximumLines : line + 1;
}
