/*
 * Draws one form row per call, a label and then its control, and reports whether the value is
 * untouched, being edited or committed. The string-based editors first copy the incoming text to
 * out; every editor then calls FieldLabel, draws its control under an id made from the row's
 * fieldIndex and ends with PopLabelColumn, so the indent stack stays balanced. Column widths are
 * measured in one frame and used in the next, through values kept in ImGui's state storage. The
 * tracked inputs share one remembered item id, which decides when undo merging stops. Functions
 * that ask about the last item must run directly after the widget they ask about.
 */
#include "editor/shell/FieldEditors.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FilterCombo.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/shell/RichText.h"
#include "editor/undo/UndoManager.h"

#include <imgui/imgui_internal.h>
#include <imgui/imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
// Label indents pushed by FieldLabel and PushLabelColumn, one per editor being drawn.
std::vector<float> sLabelIndents;

// The text input last seen active, and the frame of the last check.
ImGuiID sTrackedInput = 0;
// ImGui's frame count is never negative, so -1 makes the first check run whatever the frame is.
int sTrackFrame = -1;

// Texts stored into field instances; they live until the next ImGui frame.
std::deque<std::string> sScratch;
// Starts at the value FieldScratchCopy uses when there is no ImGui context, so texts stored before
// the first context are kept until a real frame begins.
int sScratchFrame = -1;

ImVec4 ThemeVec(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}

// The storage belongs to the window being drawn, so two windows keep separate column widths, and a
// window has to be current when this is called.
ImGuiStorage* Storage()
{
    return ImGui::GetStateStorage();
}

// Labels measured in one frame size the column of the next.
void RollOver()
{
    // Only the first call in a frame moves the widths on; later calls find the frame number stored
    // and change nothing. With labels of 80 and 120 measured in frame 10, the first call in frame
    // 11 makes 120 the column's width and starts the next measurement from 0.
    ImGuiStorage* storage = Storage();
    const int frame = ImGui::GetFrameCount();
    int* stored = storage->GetIntRef(ImHashStr("tvrColumnFrame"), -1);
    if (*stored != frame)
    {
        *stored = frame;
        float* next = storage->GetFloatRef(ImHashStr("tvrNextLabelWidth"), 0.0f);
        storage->SetFloat(ImHashStr("tvrColumnWidth"), *next);
        *next = 0.0f;
    }
}

// Text and text-database rows dropped on the last item replace the text; true when one was taken.
bool AcceptReplacingDrops(std::string& out, bool projectFiles)
{
    // EndDragDropTarget may be called only after a BeginDragDropTarget that returned true, hence
    // the early return here and the single exit at the end.
    if (!ImGui::BeginDragDropTarget())
    {
        return false;
    }
    // ImGui carries one payload at a time and each test names a different type, so at most one of
    // the branches below replaces the text in a frame.
    bool dropped = false;
    if (projectFiles)
    {
        if (std::string path; AcceptProjectFileDrop(path) && !path.empty())
        {
            out = path;
            dropped = true;
        }
    }
    const std::string text = PayloadText(ImGui::AcceptDragDropPayload(kTextPayload));
    if (!text.empty())
    {
        out = text;
        dropped = true;
    }
    if (const auto* row = PayloadRecord<TextDatabaseRowPayload>(ImGui::AcceptDragDropPayload(kTextDatabaseRowPayload)))
    {
        // The key is a fixed array that may be full and lack a terminator, so it is read by its
        // size.
        const std::string key = RecordText(row->key, sizeof(row->key));
        if (!key.empty())
        {
            // A database row is stored as a reference and not as its text: the key greeting gives
            // "text:greeting".
            out = "text:" + key;
            dropped = true;
        }
    }
    ImGui::EndDragDropTarget();
    return dropped;
}

// Runs before an input is drawn and compares last frame's tracked input with the item active now.
// When they differ, the edit is over: the id is cleared first, so undo merging is stopped once for
// that edit and not again in each later frame.
void BeginTracking()
{
    // Many inputs are drawn in a frame and each calls this; only the first does the comparison.
    const int frame = ImGui::GetFrameCount();
    if (frame == sTrackFrame)
    {
        return;
    }
    sTrackFrame = frame;
    if (sTrackedInput != 0 && ImGui::GetActiveID() != sTrackedInput)
    {
        sTrackedInput = 0;
        Tvr::StopUndoMerging();
    }
}

// Mode 2 adds the Enter flag and the other modes strip it, even when the caller passed it. This
// keeps the meaning of the input's result tied to the mode alone: Enter pressed for 2, text
// changed for the rest.
ImGuiInputTextFlags ModeFlags(int32_t mode, ImGuiInputTextFlags flags)
{
    return mode == 2 ? (flags | ImGuiInputTextFlags_EnterReturnsTrue) : (flags & ~ImGuiInputTextFlags_EnterReturnsTrue);
}

// Returns the caller's buffer so that the id can be built inside a call's argument list. The
// pointer is good only as long as that buffer, and a second id built in the same buffer overwrites
// the first.
const char* Id(char* buffer, size_t size, const char* format, int32_t index)
{
    std::snprintf(buffer, size, format, index);
    return buffer;
}
} // namespace

// The texts sit in a deque because push_back leaves its existing elements where they are, so
// pointers handed out earlier in the frame stay valid. A vector would move the strings as it grew.
const char* FieldScratchCopy(const std::string& text)
{
    // Without an ImGui context the frame counts as -1, so calls made outside the interface do not
    // touch ImGui and do not clear each other's texts.
    const int frame = ImGui::GetCurrentContext() != nullptr ? ImGui::GetFrameCount() : -1;
    if (frame != sScratchFrame)
    {
        sScratch.clear();
        sScratchFrame = frame;
    }
    sScratch.push_back(text);
    return sScratch.back().c_str();
}

/* Label column */

float GetLabelColumnWidth()
{
    RollOver();
    const float available = ImGui::GetContentRegionAvail().x;
    const float widest = Storage()->GetFloat(ImHashStr("tvrColumnWidth"), 0.0f);
    // The widest label plus an 8 pixel gap, kept between 30 and 40 percent of the available width.
    // With 300 available, a widest label of 100 gives 108, one of 40 gives the lower bound 90, and
    // one of 200 gives the upper bound 120.
    return std::max(0.3f * available, std::min(0.4f * available, widest + 8.0f));
}

float GetNextLabelWidth()
{
    RollOver();
    return Storage()->GetFloat(ImHashStr("tvrNextLabelWidth"), 0.0f);
}

void SetNextLabelWidth(float width)
{
    // The roll-over has to come before the write. Otherwise a later call in the same frame would
    // take the new width for last frame's result, make it the column and reset it to 0.
    RollOver();
    Storage()->SetFloat(ImHashStr("tvrNextLabelWidth"), width);
}

// Keeps the maximum, so the order in which the labels of a form are drawn does not matter.
void GrowNextLabelWidth(float width)
{
    RollOver();
    float* next = Storage()->GetFloatRef(ImHashStr("tvrNextLabelWidth"), 0.0f);
    *next = std::max(*next, width);
}

int32_t LabelIndentDepth()
{
    return static_cast<int32_t>(sLabelIndents.size());
}

// Every path pushes exactly one indent, also when no label is drawn, so the caller owes one
// PopLabelColumn whatever this returns. The result only says whether a label was drawn. With
// columnMode the control lines up in the shared column or goes below the label; without it, the
// control always continues on the label's line.
bool FieldLabel(const char* text, bool show, bool columnMode)
{
    if (!show || text == nullptr || text[0] == '\0')
    {
        sLabelIndents.push_back(0.0f);
        return false;
    }
    char label[256];
    // The added space is part of the measured width, and a label longer than the buffer is cut.
    std::snprintf(label, sizeof(label), "%s ", text);
    const float available = ImGui::GetContentRegionAvail().x;
    const float width = ImGui::CalcTextSize(label, nullptr, false).x;
    // Only a label that fits under the 40 percent limit has a say in the next column. With 300
    // available that means up to 112 pixels; a longer one is wrapped or put on its own line and
    // does not push the column to its limit for all rows.
    if (columnMode && 0.4f * available >= width + 8.0f)
    {
        GrowNextLabelWidth(width);
    }
    float column = GetLabelColumnWidth();
    // A control needs at least 90 pixels beside the column. With 120 available and short labels
    // the column is 36, which leaves 84, so the label takes a line of its own.
    if (available - column < 90.0f)
    {
        column = 0.0f;
    }
    const bool fits = width + 8.0f <= column;
    if (columnMode && column > 0.0f && !fits)
    {
        // A word that would not fit even wrapped puts the label on a line of its own.
        float widest = 0.0f;
        const char* start = label;
        for (const char* p = label;; ++p)
        {
            // The terminator also ends a word, so the last one is measured too. The label's
            // trailing space leaves an empty final word of width 0, which does no harm to the
            // maximum.
            if (*p == ' ' || *p == '\0')
            {
                widest = std::max(widest, ImGui::CalcTextSize(start, p, false).x);
                start = p + 1;
            }
            if (*p == '\0')
            {
                break;
            }
        }
        // The same 8 pixel gap is taken off as in the wrap position below, so a word that passes
        // this test is not broken in the middle.
        if (widest > column - 8.0f)
        {
            column = 0.0f;
        }
    }
    ImGui::AlignTextToFramePadding();
    if (columnMode && column > 0.0f && !fits)
    {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column - 8.0f);
        ImGui::TextUnformatted(label);
        ImGui::PopTextWrapPos();
    }
    else
    {
        ImGui::TextUnformatted(label);
    }
    // With no column, a column-mode label simply ends its line and the control falls below it at
    // full width.
    if (column <= 0.0f)
    {
        if (!columnMode)
        {
            ImGui::SameLine();
        }
        sLabelIndents.push_back(0.0f);
    }
    else if (columnMode || fits)
    {
        // SameLine keeps the control at the height of the label's line, and Indent then sets its
        // horizontal position to the column. After a wrapped label this is what keeps the control
        // beside the text and not under it.
        ImGui::SameLine();
        ImGui::Indent(column);
        sLabelIndents.push_back(column);
    }
    else
    {
        ImGui::SameLine();
        sLabelIndents.push_back(0.0f);
    }
    return true;
}

// For rows without a label of their own that should still line up with the column. With 300
// available and a column of 108, a minimum of 200 exceeds the remaining 192, so the row uses the
// full width; a 0 is still pushed for the matching pop.
void PushLabelColumn(float minimumEditorWidth)
{
    const float column = GetLabelColumnWidth();
    const float available = ImGui::GetContentRegionAvail().x;
    if (minimumEditorWidth > available - column)
    {
        sLabelIndents.push_back(0.0f);
        return;
    }
    // ImGui reads an indent of 0 as its default spacing, so a zero column must not reach Indent.
    // PopLabelColumn has the same guard for Unindent.
    if (column > 0.0f)
    {
        ImGui::Indent(column);
    }
    sLabelIndents.push_back(column);
}

void PopLabelColumn()
{
    // A pop with nothing pushed is ignored, which can happen when ResetEditTracking clears the
    // stack inside a row.
    if (sLabelIndents.empty())
    {
        return;
    }
    const float indent = sLabelIndents.back();
    sLabelIndents.pop_back();
    if (indent > 0.0f)
    {
        ImGui::Unindent(indent);
    }
}

/* Tracked inputs */

void BeginEditTracking()
{
    BeginTracking();
}

// Reads the state of the last item, so nothing may be drawn between the input and this call. Modes
// 0 and 2 remember the input while it is active; mode 1 leaves the tracked id alone.
bool TrackEditFocus(int32_t mode, bool result)
{
    if (mode == 1)
    {
        return result;
    }
    if (ImGui::IsItemActive())
    {
        sTrackedInput = ImGui::GetItemID();
    }
    if (mode == 0)
    {
        return result;
    }
    // In mode 2 leaving the field after an edit counts like Enter, so a click elsewhere does not
    // lose the text.
    return result || ImGui::IsItemDeactivatedAfterEdit();
}

bool TrackedInputText(const char* label, int32_t mode, std::string* text, ImGuiInputTextFlags flags)
{
    BeginTracking();
    const bool result = ImGui::InputText(label, text, ModeFlags(mode, flags));
    return TrackEditFocus(mode, result);
}

// The buffer is edited in place and holds at most size - 1 characters and the terminator.
bool TrackedInputBuffer(const char* label, int32_t mode, char* buffer, size_t size, ImGuiInputTextFlags flags)
{
    BeginTracking();
    const bool result = ImGui::InputText(label, buffer, size, ModeFlags(mode, flags));
    return TrackEditFocus(mode, result);
}

bool TrackedInputWithHint(const char* label, int32_t mode, const char* hint, std::string* text,
                          ImGuiInputTextFlags flags)
{
    BeginTracking();
    const bool result = ImGui::InputTextWithHint(label, hint, text, ModeFlags(mode, flags));
    return TrackEditFocus(mode, result);
}

bool TrackedReferenceInput(const char* label, int32_t mode, std::string* text, int32_t referenceClass,
                           const ImVec4& textColor, const ImVec4& pillColor, float rightInset)
{
    BeginTracking();
    // This widget takes no input flags, so the mode affects only what TrackEditFocus makes of its
    // result.
    const bool result = EditorWidgets::ClickToEditText(label, *text, referenceClass, textColor, pillColor, rightInset);
    return TrackEditFocus(mode, result);
}

// True for the single frame in which the last item lost focus after its value was changed. It has
// to be asked before another item is drawn.
bool IsEditCommitted()
{
    return ImGui::IsItemDeactivatedAfterEdit();
}

// Undo merging is not stopped here and the scratch texts stay; only the focus tracking and the
// indent stack start again.
void ResetEditTracking()
{
    sTrackedInput = 0;
    sTrackFrame = -1;
    sLabelIndents.clear();
}

/* Field editors */

FieldChange StringFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                              bool show)
{
    // The result starts as the current value, so a caller that reads it after FieldChange::None
    // still gets the field's text. A null text is treated as empty.
    out = text != nullptr ? text : "";
    FieldLabel(label, show, true);
    char id[48];
    std::string copy = out;
    bool changed = false;
    bool committed = false;
    // As wide as the column leaves, like the other editors (ImGui's default follows the window, not the form).
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (TrackedInputText(Id(id, sizeof(id), "##_%d_text", context.fieldIndex), 0, &copy))
    {
        out = copy;
        changed = true;
    }
    // In the frame the field loses focus the input need not report a change, so the text is taken
    // over again here.
    if (IsEditCommitted())
    {
        out = copy;
        committed = true;
    }
    // The drop comes last and so wins over typed text. It is a complete change, hence committed
    // and not merely changed.
    if (AcceptReplacingDrops(out, false))
    {
        committed = true;
    }
    PopLabelColumn();
    return CombineFieldChange(changed, committed);
}

FieldChange TextFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                            bool show)
{
    out = text != nullptr ? text : "";
    std::string copy = out;
    FieldLabel(label, show, true);
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - style.WindowPadding.x - style.FramePadding.x -
                         style.ItemSpacing.x * 0.5f);
    // The class is taken from the text as it was before this frame's typing, so the field's
    // appearance follows an edit one frame later.
    const int32_t referenceClass = Tvr::ClassifyAddressableString(copy.c_str());
    const bool hasText = text != nullptr;
    float inset = 0.0f;
    if (hasText)
    {
        if (ReferenceOverlay* overlay = ReferenceOverlay::Current())
        {
            overlay->RecordFileReference(text);
        }
        // Keeps the text clear of the button drawn over the right end of the field: a 13 pixel
        // font reserves 21.
        inset = ImGui::GetFontSize() + 8.0f;
    }
    char id[48];
    Id(id, sizeof(id), "##_%d_text", context.fieldIndex);
    bool changed = false;
    bool committed = false;
    // The top of the field is noted before it is drawn, since the cursor moves on afterwards and
    // the clear button needs this position.
    const ImVec2 fieldMin = ImGui::GetCursorScreenPos();
    if (TrackedReferenceInput(id, 0, &copy, referenceClass, ThemeVec(60), ThemeVec(61), inset))
    {
        out = copy;
        changed = true;
    }
    // Read before the button is drawn, while the field is still the last item. The next call lets
    // the button take the mouse although it lies on top of the field.
    const bool editing = ImGui::IsItemActive();
    ImGui::SetItemAllowOverlap();
    if (IsEditCommitted())
    {
        out = copy;
        committed = true;
    }
    // Unlike in the plain string editor, project files are accepted here too, and a drop is
    // reported as Editing.
    if (AcceptReplacingDrops(out, true))
    {
        changed = true;
    }
    const float fieldRight = ImGui::GetItemRectMax().x;
    const float fieldHeight = ImGui::GetFontSize() + style.FramePadding.y * 2.0f;
    // Below the field and a label wrapped beside it: where the next row starts.
    const ImVec2 next = ImGui::GetCursorScreenPos();
    if (hasText)
    {
        const float side = ImGui::GetFontSize();
        // Centres the button in the field's height. With a 13 pixel font and a padding of 3 the
        // field is 19 high, so the button starts 3 below its top and 17 left of its right edge.
        const ImVec2 at(fieldRight - side - 4.0f, fieldMin.y + (fieldHeight - side) * 0.5f);
        // One click both ends the edit and clears: the field lets go before the button sees the press.
        if (editing && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImRect(at, at + ImVec2(side, side)).Contains(ImGui::GetIO().MousePos))
        {
            ImGui::ClearActiveID();
        }
        ImGui::SetCursorScreenPos(at);
        char closeId[48];
        if (PaneWidgets::CloseButton(Id(closeId, sizeof(closeId), "X_%d", context.fieldIndex), false))
        {
            out.clear();
            changed = true;
        }
        // The button was drawn by moving the cursor back into the field; without this the next row
        // would start from the button.
        ImGui::SetCursorScreenPos(next);
        ImGui::Spacing();
    }
    ImGui::PopItemWidth();
    PopLabelColumn();
    return CombineFieldChange(changed, committed);
}

FieldChange AutocompleteFieldEditor(const char* label, const char* const* text, const FieldRowContext& context,
                                    const char* const* choices, int32_t choiceCount, std::string& out, bool show)
{
    // Both the outer pointer and the text it points to may be null.
    out = text != nullptr && *text != nullptr ? *text : "";
    FieldLabel(label, show, true);
    bool committed = false;
    if (choices == nullptr || choiceCount <= 0)
    {
        int32_t none = -1;
        const char* const blank[] = {"NONE"};
        ImGui::Combo("##_blankCombo", &none, blank, 1);
    }
    else
    {
        // The state is built anew each frame from the current text, which is cut to the buffer's
        // size.
        FilterComboState state;
        state.items.assign(choices, choices + choiceCount);
        std::snprintf(state.buffer, sizeof(state.buffer), "%s", out.c_str());
        const int32_t referenceClass = Tvr::ClassifyAddressableString(state.buffer);
        // An empty ImGui label has no id of its own: the row's id stands in.
        char id[48];
        if (FilterCombo(Id(id, sizeof(id), "##_%d_text", context.fieldIndex), state, referenceClass, 0))
        {
            out = state.buffer;
            committed = true;
        }
    }
    if (AcceptReplacingDrops(out, false))
    {
        committed = true;
    }
    PopLabelColumn();
    return CombineFieldChange(false, committed);
}

FieldChange LabelFieldView(const char* label, const char* text, const FieldRowContext& context, bool show)
{
    (void)context;
    const bool drawn = FieldLabel(label, show, false);
    if (text != nullptr && text[0] != '\0')
    {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x -
                               ImGui::GetStyle().WindowPadding.x);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
    }
    else if (drawn)
    {
        // The label leaves the cursor on its own line for the text that should follow. With no
        // text the line has to be ended here, or the next row would continue on it.
        ImGui::NewLine();
    }
    PopLabelColumn();
    return FieldChange::None;
}

FieldChange MultilineFieldEditor(const char* label, const char* text, const FieldRowContext& context, std::string& out,
                                 bool show, float width, int32_t referenceMode)
{
    out = text != nullptr ? text : "";
    FieldLabel(label, show, true);
    char id[96];
    // Object 7, field 3 and scope "1" give "##mls_7_3_1", so the same field shown for two objects
    // keeps separate edit states.
    std::snprintf(id, sizeof(id), "##mls_%llu_%d_%s", static_cast<unsigned long long>(context.objectId),
                  context.fieldIndex, context.scopeText != nullptr ? context.scopeText : "");
    const float w = width > 0.0f ? width : ImGui::GetContentRegionAvail().x - ImGui::GetStyle().WindowPadding.x;
    std::string edited;
    const bool changed = MultilineTextWithReferences(id, out.c_str(), false, w, 2, edited);
    const bool committed = IsEditCommitted();
    if (changed || committed)
    {
        // The edit as typed, not the value the field was drawn with: the field commits what it shows.
        out = edited;
    }
    const bool dropped = AcceptTextReferenceDrop(id, referenceMode, out);
    PopLabelColumn();
    return CombineFieldChange(changed, committed || dropped);
}

FieldChange ChoiceFieldEditor(const char* label, int32_t* index, const FieldRowContext& context,
                              const char* const* choices, int32_t count, bool show, const char* unlisted)
{
    const bool hasChoices = choices != nullptr && count > 0;
    const int32_t current = *index;
    // An index outside the list is not corrected: the fallback text is shown and the stored index
    // stays until the user chooses an entry.
    const char* preview = hasChoices && current >= 0 && current < count ? choices[current]
                          : unlisted != nullptr                         ? unlisted
                                                                        : "";
    ImGui::BeginDisabled(!hasChoices);
    FieldLabel(label, show, true);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    char id[48];
    Id(id, sizeof(id), "##_%d_combo", context.fieldIndex);
    bool* sorted = Storage()->GetBoolRef(ImGui::GetID(id), false);
    // Alt is sampled only while the list is closed, so the order stays fixed while the user reads
    // it and does not depend on holding the key.
    if (!EditorWidgets::IsSearchableComboOpen(id))
    {
        *sorted = ImGui::GetIO().KeyAlt;
    }
    std::vector<int32_t> order;
    std::vector<const char*> shown;
    if (hasChoices)
    {
        order.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            // Maps each shown row to its index in choices. The sort rearranges this map and leaves
            // the caller's array alone.
            order[static_cast<size_t>(i)] = i;
        }
        if (*sorted)
        {
            // Ascending, ASCII case ignored (ImGui 1.86's ImStricmp answers with the opposite sign).
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b)
                             {
                                 const unsigned char* x = reinterpret_cast<const unsigned char*>(choices[a]);
                                 const unsigned char* y = reinterpret_cast<const unsigned char*>(choices[b]);
                                 // The unsigned bytes keep std::tolower within its valid range.
                                 // The loop also stops where y ends first, because the characters
                                 // then differ.
                                 while (*x != 0 && std::tolower(*x) == std::tolower(*y))
                                 {
                                     ++x;
                                     ++y;
                                 }
                                 return std::tolower(*x) < std::tolower(*y);
                             });
        }
        for (int32_t i : order)
        {
            shown.push_back(choices[i]);
        }
    }
    // Converts between stored index and shown row. With the choices pear and Apple sorted, order
    // is {1, 0}: a stored 0 is shown as row 1, and clicking row 0 stores 1.
    int32_t position = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        position = order[i] == current ? static_cast<int32_t>(i) : position;
    }
    bool committed = false;
    if (PaneWidgets::ThemedSearchableCombo(id, preview, &position, shown.data(), static_cast<int32_t>(shown.size())) &&
        position >= 0 && position < static_cast<int32_t>(order.size()))
    {
        *index = order[static_cast<size_t>(position)];
        committed = true;
    }
    PopLabelColumn();
    ImGui::PopItemWidth();
    ImGui::EndDisabled();
    return CombineFieldChange(false, committed);
}

FieldChange BoolFieldEditor(const char* label, bool* value, const FieldRowContext& context, bool show)
{
    if (FieldLabel(label, show, true))
    {
        // The switch is nudged down by a quarter of the font size to sit level with the label's
        // text, which is needed only when a label was drawn.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.25f);
    }
    char id[48];
    const bool toggled = EditorWidgets::Toggle(Id(id, sizeof(id), "##_%d_text", context.fieldIndex), value);
    PopLabelColumn();
    return CombineFieldChange(false, toggled);
}

FieldChange ColorFieldEditor(const char* label, float* color, const FieldRowContext& context, bool hsv, bool show)
{
    FieldLabel(label, show, true);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    char id[48];
    Id(id, sizeof(id), "##_%d_color", context.fieldIndex);
    bool changed = false;
    // With hsv the array is read and written as three HSV floats; otherwise it must hold four
    // floats, the last one being alpha.
    if (hsv)
    {
        changed = ImGui::ColorEdit3(id, color,
                                    ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_DisplayHSV |
                                        ImGuiColorEditFlags_Float | ImGuiColorEditFlags_InputHSV);
    }
    else
    {
        changed = ImGui::ColorEdit4(id, color,
                                    ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaPreviewHalf |
                                        ImGuiColorEditFlags_PickerHueWheel);
    }
    const bool committed = IsEditCommitted();
    ImGui::PopItemWidth();
    PopLabelColumn();
    return CombineFieldChange(changed, committed);
}
