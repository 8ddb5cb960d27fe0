/*
 * Draws the rows whose value is a number or a reference to a variable, object, channel or list,
 * together with the nested menu that picks a variable. The number and list cell editors collect
 * the variables in scope, draw their box and then run the picker beside it. The picker draws one
 * popup for each folder level, with MenuLevel and VariablePickerMenu calling each other, and
 * writes the choice through the caller's pointers. The levels a row has open are kept between
 * frames under the row's id, while the typed number, the type-ahead text and the last Enter frame
 * are shared by all rows. Each editor pairs FieldLabel with PopLabelColumn and answers with a
 * FieldChange.
 */
#include "editor/shell/FieldNumbers.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FolderTree.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/ReferenceOverlay.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/VariableDatabase.h"

#include <imgui/imgui_internal.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
// The number being typed into a drag field (Ctrl+click or double-click): the field takes it when the typing
// ends, not at each keystroke. Typed one key at a time, "0.95" passes through 0 and 0.9 on the way: taken as
// they came, they were changes the author never meant (and a pair of bounds that refuses the finished number
// was left holding the partial one).
struct TypedNumber
{
    // The drag field being typed into, or 0 when there is none.
    ImGuiID item = 0;
    // Set once a keystroke has changed the value; opening the text box and leaving it again is not
    // a change.
    bool edited = false;
    // The latest value the widget reported, already formatted for the field's out text.
    std::string text;
};
// One record is enough for all fields, since ImGui has one active item at a time.
TypedNumber sTypedNumber;

// Called right after the drag widget with what it reported; holds back what typing gives until it ends.
void HoldTypedNumber(bool& changed, bool& committed, std::string& out)
{
    // The id is that of the last item, so nothing may be drawn between the drag widget and this
    // call.
    const ImGuiID item = ImGui::GetItemID();
    // True while the drag field is shown as a text box. Each value typed is stored and the report
    // is withheld: typing 12 stores 1, then 12, and the caller sees no change until the box
    // closes.
    if (ImGui::TempInputIsActive(item))
    {
        if (sTypedNumber.item != item)
        {
            sTypedNumber = TypedNumber{item, false, std::string()};
        }
        if (changed)
        {
            sTypedNumber.edited = true;
            sTypedNumber.text = out;
        }
        changed = false;
        return;
    }
    // This field was not being typed into, so a normal drag passes through with its flags as they
    // are.
    if (sTypedNumber.item != item)
    {
        return;
    }
    // The typing ended this frame: Enter or a click elsewhere takes the last number typed, Escape none.
    const bool cancelled = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (committed && sTypedNumber.edited && !cancelled)
    {
        // The widget may report no new value in the frame that closes the box. The stored text is
        // used then; if it did report one, out already holds the newest.
        if (!changed)
        {
            out = sTypedNumber.text;
        }
        changed = true;
    }
    else
    {
        // Escape, or typing that changed nothing, must leave the value alone, so both reports are
        // dropped, also the one for the end of the edit.
        changed = false;
        committed = false;
    }
    sTypedNumber = TypedNumber{};
}

using Tvr::VariableRecord;

// One state per row, by id. A map keeps its elements in place, so a reference to one row's state
// survives the adding of others.
std::map<std::string, VariablePickerState> sPickerStates;

// The letters typed to jump to a menu entry. They belong to one menu level and are dropped when
// another level takes over or the user pauses too long.
struct TypeAhead
{
    std::string level;
    std::string typed;
    // Seconds since the last accepted letter, added up from the frame times.
    float elapsed = 0.0f;
};
TypeAhead sTypeAhead;
// The frame in which a menu level acted on Enter: one press acts on one level, not also on the level it opens.
int sEnterFrame = -1;

ImVec4 ThemeVec(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}

// The format must hold exactly one integer field; a result longer than 63 characters is cut.
std::string Format(const char* format, int32_t a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, a);
    return buffer;
}

std::string Format(const char* format, int32_t a, int32_t b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

// The variables in scope as the field offers them; released on destruction.
struct ScopedVariables
{
    Tvr::VariableList list;
    ScopedVariables() = default;
    // Copying is ruled out because two copies would release the same list twice.
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;
    ~ScopedVariables() { Tvr::FreeVariableList(list); }
    // A list without records counts as empty, so a loop up to Count() never reads through a null
    // pointer.
    int32_t Count() const { return list.records != nullptr ? list.count : 0; }
    const VariableRecord& operator[](int32_t i) const { return list.records[i]; }
};

const char* PathOf(const VariableRecord& record)
{
    return record.name != nullptr ? record.name : "";
}

// Returns the index of the first match, or -1. The test for a set identifier is the caller's: this
// compares whatever it is given.
int32_t FindVariable(const ScopedVariables& variables, uint64_t identifier)
{
    for (int32_t i = 0; i < variables.Count(); ++i)
    {
        if (variables[i].identifier == identifier)
        {
            return i;
        }
    }
    return -1;
}

std::string LastComponent(const char* path)
{
    // "player/stats/health" is shown as "health"; a path without a slash is shown whole.
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? std::string(slash + 1) : std::string(path);
}

// A variable appears in the tree as a path whose first child is an item and not a folder. That
// item's number goes to entry, and MenuLevel uses it as an index into the variable list; for a
// folder, or a path with no children, entry is -1 and the result is true.
bool IsFolderChild(const FolderTree& tree, const std::string& childPath, int32_t& entry)
{
    entry = -1;
    if (tree.GetChildCount(childPath.c_str()) > 0 && !tree.IsChildFolder(childPath.c_str(), 0))
    {
        entry = tree.GetChildItem(childPath.c_str(), 0);
    }
    return entry < 0;
}

// The id is hashed from the text and the level alone, without ImGui's id stack. This matters
// because one level opens the popup while the next one draws it from another place, and both must
// reach the same id. Field 4 at level 1 gives "##_4_1_combo".
ImGuiID LevelPopupId(int32_t fieldIndex, int32_t level)
{
    const std::string text = Format("##_%d_%d_combo", fieldIndex, level);
    return ImHashStr(text.c_str(), 0, static_cast<ImGuiID>(level));
}

// The scope object a variable dropped from the variables pane belongs to: the pane's object for object
// variables, none for the databases that no object scopes.
uint64_t DroppedScope(const VariableRowPayload& row)
{
    return row.group == 3 ? row.ownerObjectId : 0;
}

// A "VARIABLE_DB_ROW" dropped on the last item; folder rows (identifier -1) and empty rows are refused.
bool AcceptVariableDrop(uint64_t* variableId, uint64_t* objectId)
{
    if (!ImGui::BeginDragDropTarget())
    {
        return false;
    }
    // When the payload is refused, or only hovers, the caller's two identifiers are left as they
    // were.
    bool taken = false;
    if (const auto* row = PayloadRecord<VariableRowPayload>(ImGui::AcceptDragDropPayload(kVariableRowPayload)))
    {
        if (row->variableId != 0 && row->variableId != ~uint64_t{0})
        {
            *variableId = row->variableId;
            *objectId = DroppedScope(*row);
            taken = true;
        }
    }
    ImGui::EndDragDropTarget();
    return taken;
}

// Draws the rows of one folder inside a popup that is already open, applies a click, typed letters
// or Enter to them, and then draws the level opened from it. The identifiers and picked are
// written only for a variable; choosing a folder changes only the remembered path.
void MenuLevel(FolderTree& tree, VariablePickerState& state, const std::string& folderPath, int32_t level,
               const FieldRowContext& context, uint64_t* variableId, uint64_t* objectId,
               const Tvr::VariableList& variables, bool* picked, uint64_t currentVariable, std::string& outPath)
{
    const int32_t count = tree.GetChildCount(folderPath.c_str());
    std::vector<std::string> labels(static_cast<size_t>(count));
    std::vector<std::string> paths(static_cast<size_t>(count));
    std::vector<int32_t> entries(static_cast<size_t>(count), -1);
    // These point into the strings of labels. That vector has its full size from the start and
    // must not be resized while the pointers are in use.
    std::vector<const char*> labelPointers(static_cast<size_t>(count));
    int32_t highlighted = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        const char* label = tree.GetChildLabel(folderPath.c_str(), i);
        labels[k] = label != nullptr ? label : "";
        tree.GetChildPath(folderPath.c_str(), i, paths[k]);
        IsFolderChild(tree, paths[k], entries[k]);
        labelPointers[k] = labels[k].c_str();
        // Finds the row that leads to the current path: the variable itself or a folder above it.
        // The slash is added before comparing so that the folder "play" does not match
        // "player/health".
        if (highlighted < 0 && (outPath == paths[k] || outPath.rfind(paths[k] + "/", 0) == 0))
        {
            highlighted = i;
        }
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    // VariablePickerMenu places the next level's popup by this point, so it is set afresh before
    // the deeper level is drawn.
    state.anchor = ImGui::GetItemRectMin();
    if (highlighted >= 0)
    {
        // Moves the anchor down to the highlighted row. With a 13 pixel font, a spacing of 4 and a
        // padding of 8, row 2 adds 34 - 4 + 8 = 38, less the distance the list is scrolled.
        state.anchor.y += (ImGui::GetFontSize() + style.ItemSpacing.y) * static_cast<float>(highlighted) -
                          style.ItemSpacing.y + style.WindowPadding.y - ImGui::GetScrollY();
    }
    const std::string levelId = Format("##_%d_%d_combo", context.fieldIndex, level);
    int32_t match = -1;
    // Letters go to the deepest open level only. Without the test each open level would take the
    // same keys, and they would keep resetting each other's typed text.
    if (!ImGui::IsPopupOpen(LevelPopupId(context.fieldIndex, level + 1), ImGuiPopupFlags_None) && count > 0)
    {
        match = PickerTypeAheadMatch(levelId.c_str(), labelPointers.data(), count);
        // A match found in the frame the popup appears is ignored, so keys pressed before the menu
        // was visible do not move its highlight.
        if (match != -1 && !ImGui::IsWindowAppearing())
        {
            outPath = paths[static_cast<size_t>(match)];
            highlighted = match;
        }
        else
        {
            match = -1;
        }
    }
    bool openNext = false;
    bool chosen = false;
    // Takes row i. An entry outside the list writes no identifier, so a folder's -1 only changes
    // the path.
    auto take = [&](int32_t i)
    {
        const size_t k = static_cast<size_t>(i);
        const int32_t entry = entries[k];
        if (entry >= 0 && entry < variables.count)
        {
            *variableId = variables.records[entry].identifier;
            *objectId = variables.records[entry].ownerObjectIdentifier;
            *picked = true;
        }
        // Cuts the remembered path back to this level before adding the row. At level 1, with a, b
        // and c open, taking d leaves a and d, so deeper levels of the old branch are dropped.
        state.openPath.resize(static_cast<size_t>(level));
        state.openPath.push_back(labels[k]);
        highlighted = i;
    };
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        const std::string& label = labels[k];
        // A label that begins with a dash is drawn as a separator and skipped, so it can be
        // neither clicked nor taken by typing.
        if (!label.empty() && label[0] == '-')
        {
            ImGui::Separator();
            continue;
        }
        const bool folder = entries[k] < 0;
        // The row number goes into the id, because two rows may carry the same label.
        ImGui::PushID(i);
        // A folder must not close the menu when it is clicked, since its own level is about to
        // open beside it. A variable uses the normal behaviour.
        const bool clicked = PaneWidgets::ThemedPickerSelectable(label.empty() ? "UNKNOWN" : label.c_str(), 0,
                                                                 folder ? ImGuiSelectableFlags_DontClosePopups : 0);
        if (folder)
        {
            const ImVec2 max = ImGui::GetItemRectMax();
            const ImVec2 min = ImGui::GetItemRectMin();
            EditorWidgets::DrawArrow(ImGui::GetWindowDrawList(), ImVec2(max.x - 8.5f, (min.y + max.y) * 0.5f),
                                     ImGui::GetColorU32(ImGuiCol_Text), EditorWidgets::ArrowRight, 1.0f);
        }
        ImGui::PopID();
        // A typed match is taken at once: if it is a variable, the field already receives it while
        // the menu stays open. Only a click or Enter opens the next level or closes the menu.
        if (clicked || i == match)
        {
            take(i);
            if (clicked)
            {
                openNext = folder;
                chosen = !folder;
            }
        }
    }
    // The level that acts on Enter notes the frame. Its next level is drawn later in the same
    // frame and sees the same key press, which the frame number makes it skip.
    if (highlighted >= 0 && sEnterFrame != ImGui::GetFrameCount() &&
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true))
    {
        sEnterFrame = ImGui::GetFrameCount();
        const size_t k = static_cast<size_t>(highlighted);
        if (entries[k] < 0)
        {
            state.openPath.resize(static_cast<size_t>(level));
            state.openPath.push_back(labels[k]);
            openNext = true;
        }
        else
        {
            take(highlighted);
            chosen = true;
        }
    }
    if (openNext)
    {
        // The id passed here must be the one VariablePickerMenu uses for level + 1, or the popup
        // would be opened but never drawn.
        ImGui::OpenPopupEx(LevelPopupId(context.fieldIndex, level + 1), ImGuiPopupFlags_None);
    }
    if (chosen)
    {
        // An empty path also prevents the block below from drawing a further level.
        // VariablePickerCombo reads closeAll after the menus are drawn and closes the popups then.
        state.openPath.clear();
        state.closeAll = true;
    }
    // The path holds one label per open level, so an entry at this index means that a deeper level
    // hangs from this one.
    if (state.openPath.size() > static_cast<size_t>(level))
    {
        // At the top the folder path is empty and the label stands alone: "player". One level
        // down, "player" and "stats" give "player/stats".
        const std::string next = folderPath.empty() ? state.openPath[static_cast<size_t>(level)]
                                                    : folderPath + "/" + state.openPath[static_cast<size_t>(level)];
        // The nested popup has to be drawn before this one is ended, so that ImGui treats it as
        // its child and does not close the parent when the mouse goes there.
        VariablePickerMenu(tree, state, next, level + 1, context, variableId, objectId, variables, picked,
                           currentVariable, outPath);
    }
}
} // namespace

std::string FormatNumber(double value)
{
    char buffer[64];
    // A value within 0.0001 above its whole part is written without decimals; others get five
    // significant digits. So 3 gives "3", 2.5 gives "2.5" and 3.14159 gives "3.1416". The absolute
    // value makes the test work for negative numbers too.
    const double fraction = std::fabs(value - std::trunc(value));
    std::snprintf(buffer, sizeof(buffer), fraction < 0.0001 ? "%.0f" : "%.5g", value);
    return buffer;
}

// The first request for an id creates an empty state. The reference stays good until
// ResetPickerState clears the map.
VariablePickerState& GetVariablePickerState(const std::string& id)
{
    return sPickerStates[id];
}

void ResetPickerState()
{
    sPickerStates.clear();
    sTypeAhead = TypeAhead();
    sEnterFrame = -1;
    sTypedNumber = TypedNumber{};
}

// Collects this frame's letters and returns the label that shares the longest beginning with them,
// or -1. Call it once a frame for the level that has the keyboard, since each call also advances
// the time since the last key.
int32_t PickerTypeAheadMatch(const char* levelId, const char* const* labels, int32_t count)
{
    ImGuiIO& io = ImGui::GetIO();
    sTypeAhead.elapsed += io.DeltaTime;
    // Another level's letters, or letters typed too long ago, do not count towards a new search.
    if (sTypeAhead.level != levelId || sTypeAhead.elapsed > EditorWidgets::kTypeAheadReset)
    {
        sTypeAhead.typed.clear();
        sTypeAhead.elapsed = 0.0f;
    }
    sTypeAhead.level = levelId;
    // No text box is active while a menu is open, so the request for text input and the keyboard
    // is made here by hand. Otherwise the application could act on the same keys.
    io.WantTextInput = true;
    ImGui::CaptureKeyboardFromApp(true);
    for (const ImWchar c : io.InputQueueCharacters)
    {
        // Letters, digits and spaces in ASCII are collected; other characters are ignored and do
        // not restart the timer.
        if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        {
            sTypeAhead.typed.push_back(static_cast<char>(c));
            sTypeAhead.elapsed = 0.0f;
        }
    }
    if (sTypeAhead.typed.empty())
    {
        return -1;
    }
    int32_t best = -1;
    size_t bestLength = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* label = labels[i] != nullptr ? labels[i] : "";
        size_t n = 0;
        // Counts the leading characters that agree, ignoring case, and stops at the end of
        // whichever text is shorter.
        while (n < sTypeAhead.typed.size() && label[n] != '\0' &&
               std::tolower(static_cast<unsigned char>(label[n])) ==
                   std::tolower(static_cast<unsigned char>(sTypeAhead.typed[n])))
        {
            ++n;
        }
        // Only a longer match replaces the best one, so the first of equals wins. With Speed and
        // Spawn, typing sp gives Speed and spa gives Spawn; typing spx still gives Speed, as two
        // letters agree. A label sharing no first letter is never chosen.
        if (n > bestLength)
        {
            best = i;
            bestLength = n;
        }
    }
    return best;
}

void VariablePickerMenu(FolderTree& tree, VariablePickerState& state, const std::string& folderPath, int32_t level,
                        const FieldRowContext& context, uint64_t* variableId, uint64_t* objectId,
                        const Tvr::VariableList& variables, bool* picked, uint64_t currentVariable,
                        std::string& outPath)
{
    ImGui::SameLine();
    const float x = ImGui::GetCursorScreenPos().x;
    // An empty box at the right of the last item and at the height of the anchor; the popup is
    // placed by it, beside the row that opened it.
    const ImRect box(ImVec2(x, state.anchor.y), ImVec2(x, state.anchor.y + 2.0f * ImGui::GetStyle().FramePadding.y));
    const int32_t count = tree.GetChildCount(folderPath.c_str());
    // Draws nothing unless the level above has opened this popup. EndCombo belongs to the open
    // case only.
    if (EditorWidgets::comboPopup(LevelPopupId(context.fieldIndex, level), box, count, count / 2, 0))
    {
        MenuLevel(tree, state, folderPath, level, context, variableId, objectId, variables, picked, currentVariable,
                  outPath);
        EditorWidgets::EndCombo();
    }
}

// The picker's first level: it handles a dropped variable, the arrow with its popup, and the
// closing of all levels. The tree is filled only while the popup is open, so a closed picker costs
// little even with many variables.
void VariablePickerCombo(FolderTree& tree, VariablePickerState& state, const std::string& folderPath, int32_t level,
                         const FieldRowContext& context, uint64_t* variableId, uint64_t* objectId,
                         const Tvr::VariableList& variables, bool* picked, uint64_t currentVariable,
                         std::string& outPath)
{
    // The flag lives for one frame: MenuLevel sets it when a variable is chosen, and the end of
    // this function acts on it.
    state.closeAll = false;
    // While levels are open, the path shown follows them and not the current variable: player and
    // stats give "player/stats", which lets each level highlight its own row.
    if (!state.openPath.empty())
    {
        outPath.clear();
        for (size_t i = 0; i < state.openPath.size(); ++i)
        {
            outPath += (i > 0 ? "/" : "") + state.openPath[i];
        }
    }
    // The drop target is the item drawn just before the picker. This has to come before
    // BeginCombo, which would make the arrow the last item.
    if (AcceptVariableDrop(variableId, objectId))
    {
        *picked = true;
    }
    const std::string id = Format("##_%d_%d_combo", context.fieldIndex, level);
    // The count comes from the last time the tree was filled, because the rows are not known until
    // the popup is open.
    if (EditorWidgets::BeginCombo(id.c_str(), "", 0, state.itemCount, state.itemCount / 2, false,
                                  ImGuiComboFlags_NoPreview))
    {
        FolderTree fresh;
        // Swapping with an empty tree clears the caller's, so that each frame's items are added to
        // a clean one and never twice.
        tree.Swap(fresh);
        for (int32_t i = 0; i < variables.count && variables.records != nullptr; ++i)
        {
            const VariableRecord& record = variables.records[i];
            // The item's number is the record's index in the list, which is how MenuLevel gets
            // from a row back to a variable.
            tree.AddItem(PathOf(record), i);
            // The menu starts at the current variable, but only while the user has opened no
            // level; after that the user's path leads.
            if (currentVariable != 0 && record.identifier == currentVariable && state.openPath.empty())
            {
                outPath = PathOf(record);
            }
        }
        state.itemCount = tree.GetChildCount(folderPath.c_str());
        MenuLevel(tree, state, folderPath, level, context, variableId, objectId, variables, picked, currentVariable,
                  outPath);
        EditorWidgets::EndCombo();
    }
    // Only the picker's own menus close here: its first level and the levels opened from it, which lie above it
    // on the popup stack. They close once a variable is chosen, and on Escape unless a question or alert lies
    // over them (the Escape is its answer). The shell closes every menu on Escape before the panes are drawn,
    // and a click elsewhere closes them too: a picker that finds its menu closed forgets the levels it had
    // open, so that it opens afresh next time.
    const ImGuiID ownPopup = ImHashStr("##ComboPopup", 0, ImGui::GetID(id.c_str()));
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    int32_t own = -1;
    bool modalAbove = false;
    for (int32_t i = 0; i < g.OpenPopupStack.Size; ++i)
    {
        const ImGuiWindow* window = g.OpenPopupStack[i].Window;
        // The stack runs from the lowest popup to the topmost, so a modal window counts only after
        // the picker's own entry has been found.
        if (own >= 0 && window != nullptr && (window->Flags & ImGuiWindowFlags_Modal) != 0)
        {
            modalAbove = true;
        }
        if (own < 0 && g.OpenPopupStack[i].PopupId == ownPopup)
        {
            own = i;
        }
    }
    if (own < 0)
    {
        state.openPath.clear();
        return;
    }
    if (state.closeAll || (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true) && !modalAbove))
    {
        // Closes the picker's first popup and all those above it in one step, and gives the focus
        // back to the window below.
        ImGui::ClosePopupToLevel(own, true);
        state.openPath.clear();
    }
}

namespace
{
// The picker's arrow beside a number box, drawn 10 pixels into it; true when a variable was chosen, which
// is then in variableId and objectId.
bool PickerBesideBox(const FieldRowContext& context, const Tvr::VariableList& variables, uint64_t current,
                     uint64_t* variableId, uint64_t* objectId)
{
    ImGui::SameLine();
    // The picker's arrow overlaps the box's right end, which is why the callers allow overlap on
    // the box before they get here.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() - 10.0f);
    // Only the open levels outlive the frame. The tree and the path are built again each time.
    VariablePickerState& state = GetVariablePickerState(Format("##_%d_path", context.fieldIndex));
    FolderTree tree;
    bool picked = false;
    std::string path;
    VariablePickerCombo(tree, state, std::string(), 0, context, variableId, objectId, variables, &picked, current,
                        path);
    return picked;
}
} // namespace

// Shows either the name of a variable or a number to drag. A variable is drawn as a text box,
// where the first edit drops the reference and makes the field a number; the next frame then draws
// the drag widget. The picker sets the reference again.
FieldChange NumberValueField(bool isFloat, const char* label, float value, const FieldRowContext& context,
                             uint64_t* variableId, uint64_t* objectId, std::string& out,
                             const NumberFieldOptions& options)
{
    ScopedVariables variables;
    // In mode 1 the list stays empty, which also keeps the picker away below. Mode 3 still offers
    // variables, but without the action's parameters.
    if (options.valueMode != 1)
    {
        Tvr::GetVariablesInScope(variables.list, context.objectId,
                                 options.allowActionParameters && options.valueMode != 3, true);
    }
    std::string display = FormatNumber(value);
    uint64_t current = 0;
    bool found = false;
    if (*variableId != 0)
    {
        // A reference whose variable is not in scope is kept. The row then shows the number in the
        // normal text colour, still in a text box.
        const int32_t i = FindVariable(variables, *variableId);
        if (i >= 0)
        {
            display = LastComponent(PathOf(variables[i]));
            current = variables[i].identifier;
            found = true;
        }
    }
    else
    {
        // For a plain number out always holds its text. For a variable it is left as the caller
        // set it until the user edits the box.
        out = display;
    }
    FieldLabel(label, options.showLabel, true);
    ImGui::PushItemWidth(options.boxWidth);
    ImGui::PushStyleColor(ImGuiCol_Text, found ? ThemeVec(19) : ImGui::GetStyleColorVec4(ImGuiCol_Text));
    if (found)
    {
        if (ReferenceOverlay* overlay = ReferenceOverlay::Current())
        {
            overlay->RecordVariableReference(current);
        }
    }
    bool changed = false;
    bool committed = false;
    if (*variableId != 0 && options.valueMode != 1)
    {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s", display.c_str());
        if (TrackedInputBuffer(Format("##_%d_text", context.fieldIndex).c_str(), 0, buffer, sizeof(buffer),
                               ImGuiInputTextFlags_CharsDecimal))
        {
            // Any edit turns the field into a literal.
            out = buffer;
            *variableId = 0;
            changed = true;
        }
        ImGui::SetItemAllowOverlap();
        if (IsEditCommitted())
        {
            out = buffer;
            committed = true;
        }
    }
    else
    {
        const std::string id = Format("##_%d_slider", context.fieldIndex);
        // A tenth of the step per pixel of dragging: a step of 0.5 moves by 0.05. Without a step
        // the speed is 0.1.
        const float speed = options.step != 0.0f ? options.step / 10.0f : 0.1f;
        if (isFloat)
        {
            float v = value;
            const double fraction = std::fabs(static_cast<double>(v) - std::trunc(static_cast<double>(v)));
            // A field with a step shows two decimals. Otherwise the format follows the same rule
            // as FormatNumber, so the box reads the same as the text that is stored.
            const char* format = options.step != 0.0f ? "%.2f" : fraction < 0.0001 ? "%.0f" : "%.5g";
            if (ImGui::DragFloat(id.c_str(), &v, speed, options.minimum, options.maximum, format))
            {
                out = FormatNumber(v);
                *variableId = 0;
                changed = true;
            }
        }
        else
        {
            // The decimals are cut off and not rounded, so 2.9 is shown as 2. The stored value
            // keeps them until the user changes the field.
            int v = static_cast<int>(value);
            if (ImGui::DragInt(id.c_str(), &v, speed, static_cast<int>(options.minimum),
                               static_cast<int>(options.maximum), "%d"))
            {
                out = FormatNumber(v);
                *variableId = 0;
                changed = true;
            }
        }
        ImGui::SetItemAllowOverlap();
        committed = IsEditCommitted();
        // Comes after the commit was read and changes both flags, so that a half-typed number is
        // reported neither as a change nor as committed.
        HoldTypedNumber(changed, committed, out);
    }
    ImGui::PopStyleColor();
    ImGui::PopItemWidth();
    // With no variables in scope no arrow is drawn. A variable picked here counts as a complete
    // change, whatever the box reported in the same frame.
    if (variables.Count() > 0 && PickerBesideBox(context, variables.list, current, variableId, objectId))
    {
        changed = true;
        committed = true;
    }
    PopLabelColumn();
    return CombineFieldChange(changed, committed);
}

FieldChange IntValueField(const char* label, float value, const FieldRowContext& context, uint64_t* variableId,
                          uint64_t* objectId, std::string& out, const NumberFieldOptions& options)
{
    return NumberValueField(false, label, value, context, variableId, objectId, out, options);
}

FieldChange SliderValueField(const char* label, float value, const FieldRowContext& context, uint64_t* variableId,
                             uint64_t* objectId, std::string& out, const NumberFieldOptions& options)
{
    return NumberValueField(true, label, value, context, variableId, objectId, out, options);
}

/* Object references */

ObjectReferenceLists ObjectReferenceChoices()
{
    // Builds a choice for one of the negative values that stand for something other than a
    // concrete object. Its name is asked from the editor each time, and a missing name becomes an
    // empty label.
    auto special = [](int64_t value, int32_t colour)
    {
        const char* name = Tvr::GetIndirectReferenceName(static_cast<uint64_t>(value));
        return ObjectReferenceChoice{name != nullptr ? name : "", value, ThemeVec(colour), 2};
    };
    const ObjectReferenceChoice none{"(none)", kNoObjectReference, ThemeVec(20), 0};
    // The label "-" is what marks a separator, both when drawing and when searching. Its value is
    // 0, which is why searches have to test the label as well.
    const ObjectReferenceChoice separator{"-", 0, ImVec4(0, 0, 0, 0), 0};
    std::vector<ObjectReferenceChoice> channels;
    for (int32_t c = 0; c < 10; ++c)
    {
        // The ten channels run downwards from -6 to -15, with the theme colours 22 to 31 in the
        // same order.
        channels.push_back(special(-6 - c, 22 + c));
    }
    const int32_t* ids = nullptr;
    int32_t count = 0;
    Tvr::GetCustomChannelIds(ids, count);
    for (int32_t i = 0; ids != nullptr && i < count; ++i)
    {
        float rgba[4] = {1, 1, 1, 1};
        Tvr::GetCustomChannelColor(ids[i], rgba);
        // Custom channel 0 becomes -1025, channel 1 becomes -1026 and so on. IsListValue must
        // accept the same range, or the reference field would not find the entry for a stored
        // channel.
        channels.push_back(ObjectReferenceChoice{Tvr::GetCustomChannelName(ids[i]), -1025 - int64_t{ids[i]},
                                                 ImVec4(rgba[0], rgba[1], rgba[2], rgba[3]), 2});
    }
    ObjectReferenceLists lists;
    const ObjectReferenceChoice thisObject = special(kThisObjectReference, 20);
    const ObjectReferenceChoice currentObject = special(kCurrentObjectReference, 20);
    const ObjectReferenceChoice parentObject = special(kParentObjectReference, 20);
    const ObjectReferenceChoice layerFolder = special(kThisLayerFolderReference, 20);
    // The lists differ only in the entries before the separator; the loop below appends the same
    // channels to each.
    lists.all = {none, thisObject, currentObject, parentObject, separator};
    lists.layerFolder = {none, thisObject, currentObject, parentObject, layerFolder, separator};
    lists.channelTarget = {none, currentObject, separator};
    lists.restricted = {none, thisObject, parentObject, separator};
    for (auto* list : {&lists.all, &lists.layerFolder, &lists.channelTarget, &lists.restricted})
    {
        list->insert(list->end(), channels.begin(), channels.end());
    }
    return lists;
}

namespace
{
// The values an entry of the lists can stand for: -2 to -15, and the custom channels from -1025 to
// -1152, which are the channel ids 0 to 127. The value for no object is tested by the caller.
bool IsListValue(int64_t value)
{
    return (value <= -2 && value >= -15) || (value <= -1025 && value >= -1152);
}

// The entries of a combo popup; the index clicked, or -1.
int32_t DrawChoiceEntries(const std::vector<ObjectReferenceChoice>& list)
{
    int32_t clicked = -1;
    EditorWidgets::RowColors colours = PaneWidgets::ThemeColorSetB();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ObjectReferenceChoice& entry = list[i];
        ImGui::PushID(static_cast<int>(i));
        // A separator keeps its place in the numbering, so the index returned can be used on the
        // list directly.
        if (entry.label == "-")
        {
            ImGui::Separator();
        }
        else
        {
            colours.text = entry.colour;
            if (EditorWidgets::Selectable(entry.label.c_str(), entry.style, false, 0, colours))
            {
                clicked = static_cast<int32_t>(i);
            }
        }
        ImGui::PopID();
    }
    return clicked;
}
} // namespace

// Edits a reference held either as a value or, when byName is set, as a text in valueText. In
// combo mode the user picks from the list; otherwise the box is read-only and changes only by a
// drop or the clear button.
FieldChange ObjectReferenceFieldEditor(const char* label, const char* shownText, const FieldRowContext& context,
                                       int32_t referenceKind, int32_t* byName, int64_t* value, const char** valueText,
                                       bool comboMode, bool show, float width)
{
    FieldLabel(label, show, true);
    // The list chosen below is a reference into this object, which therefore has to live until the
    // function ends.
    const ObjectReferenceLists lists = ObjectReferenceChoices();
    const std::vector<ObjectReferenceChoice>& list = referenceKind == 1   ? lists.layerFolder
                                                     : referenceKind == 3 ? lists.restricted
                                                                          : lists.all;
    int32_t currentIndex = -1;
    std::string preview = shownText != nullptr ? shownText : "";
    if (comboMode)
    {
        // When the target is held by name the number says nothing about it, so it must not select
        // an entry.
        const int64_t v = *byName != 0 ? 0 : *value;
        if (*byName == 0 && (v == kNoObjectReference || IsListValue(v)))
        {
            for (size_t i = 0; i < list.size(); ++i)
            {
                // The separators are passed over by their label, so their value 0 cannot select
                // one.
                if (list[i].label != "-" && list[i].value == v)
                {
                    currentIndex = static_cast<int32_t>(i);
                }
            }
        }
        else if (preview.empty())
        {
            // With no entry for the value and no text to show, the row falls back to the first
            // entry, "(none)". Only the display changes, not the stored value.
            currentIndex = 0;
        }
    }
    ImVec4 previewColour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    int32_t previewStyle = 0;
    if (currentIndex >= 0)
    {
        // An entry's own label replaces the caller's text, so a channel is shown under its name
        // and in its colour.
        preview = list[static_cast<size_t>(currentIndex)].label;
        previewColour = list[static_cast<size_t>(currentIndex)].colour;
        previewStyle = list[static_cast<size_t>(currentIndex)].style;
    }
    ImGui::PushItemWidth(width < 0.0f ? ImGui::GetContentRegionAvail().x : width);
    const std::string id = Format("##_%d_text", context.fieldIndex);
    bool committed = false;
    if (comboMode)
    {
        if (ReferenceOverlay* overlay = ReferenceOverlay::Current())
        {
            overlay->RecordObjectReference(static_cast<uint64_t>(*value));
        }
        // The colour is meant for the closed box alone and is popped before the entries are drawn,
        // as they bring their own.
        ImGui::PushStyleColor(ImGuiCol_Text, previewColour);
        const bool open = EditorWidgets::BeginCombo(id.c_str(), preview.c_str(), previewStyle,
                                                    static_cast<int32_t>(list.size()), currentIndex);
        ImGui::PopStyleColor();
        if (open)
        {
            const int32_t clicked = DrawChoiceEntries(list);
            if (clicked >= 0)
            {
                *value = list[static_cast<size_t>(clicked)].value;
                *byName = 0;
                committed = true;
            }
            EditorWidgets::EndCombo();
        }
    }
    else
    {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), "%s", preview.c_str());
        ImGui::InputText(id.c_str(), buffer, sizeof(buffer), ImGuiInputTextFlags_ReadOnly);
    }
    // The box is measured now because the drop handling and the button below may change which item
    // is the last one.
    const ImRect box(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::BeginDragDropTarget())
    {
        // A reference holds one object, so a drag is refused unless exactly one object is
        // selected.
        if (Tvr::GetSelectionCount() == 1)
        {
            if (const auto* object = PayloadRecord<ObjectPayload>(ImGui::AcceptDragDropPayload(kObjectPayload)))
            {
                *value = static_cast<int64_t>(object->objectId);
                *byName = 0;
                committed = true;
            }
        }
        // The payload is looked at before it is accepted. A folder over a field that takes only
        // objects is thus not accepted at all and the field is not shown as a target.
        const ImGuiPayload* peek = ImGui::GetDragDropPayload();
        if (const auto* layer =
                peek != nullptr && peek->IsDataType(kLayerPayload) ? PayloadRecord<LayerPayload>(peek) : nullptr)
        {
            if (referenceKind == 1 || !layer->isFolder)
            {
                if (ImGui::AcceptDragDropPayload(kLayerPayload) != nullptr)
                {
                    // A folder is held by its path, anything else by the layer's object id. The
                    // path is a scratch copy that lasts only until the next ImGui frame, so the
                    // caller has to store it before then.
                    if (layer->isFolder)
                    {
                        *byName = 1;
                        *valueText = FieldScratchCopy(RecordText(layer->name, sizeof(layer->name)));
                    }
                    else
                    {
                        *value = static_cast<int64_t>(layer->layerId);
                        *byName = 0;
                    }
                    committed = true;
                }
            }
        }
        ImGui::EndDragDropTarget();
    }
    if (!comboMode && !preview.empty())
    {
        const float side = ImGui::GetFontSize();
        const ImVec2 backup = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(box.Max.x - side - 4.0f, box.Min.y + (box.GetHeight() - side) * 0.5f));
        if (PaneWidgets::CloseButton(Format("X_%d", context.fieldIndex).c_str(), false))
        {
            *value = kNoObjectReference;
            *byName = 0;
            committed = true;
        }
        // Puts the cursor back to where the next row starts, since the button was drawn inside the
        // box.
        ImGui::SetCursorScreenPos(backup);
        ImGui::Spacing();
    }
    ImGui::PopItemWidth();
    PopLabelColumn();
    return CombineFieldChange(false, committed);
}

FieldChange ChannelFieldEditor(const char* label, int64_t* value, const FieldRowContext& context, bool show)
{
    FieldLabel(label, show, true);
    const ObjectReferenceLists lists = ObjectReferenceChoices();
    const std::vector<ObjectReferenceChoice>& list = lists.channelTarget;
    // A value that matches no entry is shown as the first one, "(none)", but stays stored until
    // the user picks something.
    int32_t current = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].label != "-" && list[i].value == *value)
        {
            current = static_cast<int32_t>(i);
        }
    }
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    ImGui::PushStyleColor(ImGuiCol_Text, list[static_cast<size_t>(current)].colour);
    const bool open = EditorWidgets::BeginCombo(Format("##_%d_channel_combo", context.fieldIndex).c_str(),
                                                list[static_cast<size_t>(current)].label.c_str(),
                                                EditorWidgets::LabelPill, static_cast<int32_t>(list.size()), current);
    // Popped before the popup's rows are drawn, so that the current channel's colour does not
    // reach them.
    ImGui::PopStyleColor();
    bool committed = false;
    if (open)
    {
        const int32_t clicked = DrawChoiceEntries(list);
        if (clicked >= 0)
        {
            *value = list[static_cast<size_t>(clicked)].value;
            committed = true;
        }
        EditorWidgets::EndCombo();
    }
    ImGui::PopItemWidth();
    PopLabelColumn();
    return CombineFieldChange(false, committed);
}

FieldChange ListReferenceFieldEditor(const char* label, const char* currentName, const FieldRowContext& context,
                                     uint64_t* listId, int32_t* source, int64_t* owner, bool show)
{
    FieldLabel(label, show, true);
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    struct Entry
    {
        uint64_t id;
        int32_t source;
        int64_t owner;
        std::string label;
    };
    std::vector<Entry> entries;
    // Adds the lists of one source in their display order. A position without a list gives the id
    // 0 and is left out, so an entry's index can differ from its position in that order.
    auto walk = [&](int32_t src, uint64_t ownerId)
    {
        const int32_t count = Tvr::GetListOrderCount(src, ownerId);
        for (int32_t i = 0; i < count; ++i)
        {
            const uint64_t id = Tvr::GetListId(i, src, ownerId);
            if (id == 0)
            {
                continue;
            }
            const char* name = Tvr::GetListName(id, src, ownerId);
            entries.push_back(Entry{id, src, static_cast<int64_t>(ownerId), name != nullptr ? name : ""});
        }
    };
    // The first selected object's lists come first, then those of sources 0 and 1, which have no
    // owner. With nothing selected the object part is missing.
    const uint64_t selected = Tvr::GetSelectedObject(0);
    if (selected != Tvr::kNoObjectIdentifier)
    {
        walk(3, selected);
    }
    walk(0, Tvr::kNoObjectIdentifier);
    walk(1, Tvr::kNoObjectIdentifier);
    // The name comes from the caller and not from the entries, so a list that belongs to an object
    // not selected now is still named.
    const char* preview = currentName != nullptr && currentName[0] != '\0' ? currentName : "(no list selected)";
    bool committed = false;
    if (EditorWidgets::BeginCombo(Format("##_%d_lists", context.fieldIndex).c_str(), preview, 0,
                                  static_cast<int32_t>(entries.size()), 0))
    {
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const Entry& e = entries[i];
            // The owner is compared for source 3 only, since two objects can hold a list with the
            // same id. The other sources have no owner that could tell them apart.
            const bool isCurrent = e.id == *listId && e.source == *source && (e.source != 3 || e.owner == *owner);
            ImGui::PushID(static_cast<int>(i));
            if (PaneWidgets::ThemedSelectable(e.label.c_str(), 0, isCurrent))
            {
                *listId = e.id;
                *source = e.source;
                *owner = e.owner;
                committed = true;
            }
            ImGui::PopID();
        }
        EditorWidgets::EndCombo();
    }
    if (ImGui::BeginDragDropTarget())
    {
        if (const auto* row = PayloadRecord<ListReferencePayload>(ImGui::AcceptDragDropPayload(kListReferencePayload)))
        {
            *listId = row->listId;
            *source = row->source;
            *owner = static_cast<int64_t>(row->owner);
            committed = true;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopItemWidth();
    PopLabelColumn();
    return CombineFieldChange(false, committed);
}

// Edits a cell that is a variable (kind 0), a number (1) or a text (2). The kind is not chosen by
// the user: it follows from what is typed, and is worked out again at each change.
FieldChange ListCellEditor(const char* label, ListCellValue* cell, const FieldRowContext& context, bool show,
                           const char* dragAddress)
{
    ScopedVariables variables;
    Tvr::GetVariablesInScope(variables.list, context.objectId, cell->allowActionParameters, true);
    std::string display;
    ImVec4 colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    uint64_t current = 0;
    // The variable's id is looked up only for kind 0, so an id left over from an earlier kind has
    // no effect. A variable that is not in scope leaves the box empty.
    const int32_t found = cell->kind == 0 ? FindVariable(variables, cell->variableId) : -1;
    if (found >= 0)
    {
        display = LastComponent(PathOf(variables[found]));
        colour = ThemeVec(19);
        current = cell->variableId;
    }
    else if (cell->kind == 1)
    {
        display = FormatNumber(cell->number);
    }
    else if (cell->kind == 2)
    {
        // The box's buffer holds 255 characters and the terminator, so a longer text is shown cut.
        display = cell->text.substr(0, 255);
        colour = ThemeVec(21);
    }
    FieldLabel(label, show, true);
    ImGui::PushItemWidth(90.0f);
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", display.c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    bool changed = false;
    bool committed = false;
    if (TrackedInputBuffer(Format("##_%d_strVal", context.fieldIndex).c_str(), 0, buffer, sizeof(buffer)))
    {
        changed = true;
        float number = 0.0f;
        // Text made of nothing but spaces, or none at all, must not become a number. It is kept as
        // text unless it equals a variable's path.
        bool blank = true;
        for (const char* p = buffer; *p != '\0'; ++p)
        {
            blank = blank && std::isspace(static_cast<unsigned char>(*p)) != 0;
        }
        int32_t variable = -1;
        for (int32_t i = 0; i < variables.Count(); ++i)
        {
            // The full path has to be typed, although the box shows only its last part:
            // "player/health" finds the variable, "health" does not unless that is its whole path.
            if (variables[i].identifier != 0 && std::strcmp(PathOf(variables[i]), buffer) == 0)
            {
                variable = i;
            }
        }
        // The order decides between readings: a number first, then a variable, then text. So 12 is
        // a number even if a variable has that name.
        if (!blank && Tvr::AttemptFloatConversion(buffer, number))
        {
            cell->kind = 1;
            cell->number = number;
        }
        else if (variable >= 0)
        {
            cell->kind = 0;
            cell->variableId = variables[variable].identifier;
            cell->objectId = variables[variable].ownerObjectIdentifier;
        }
        else
        {
            cell->kind = 2;
            cell->text = buffer;
        }
    }
    // Lets the picker's arrow, which lies over the box's right end, take the mouse.
    ImGui::SetItemAllowOverlap();
    committed = IsEditCommitted();
    ImGui::PopStyleColor();
    if (dragAddress != nullptr && ImGui::BeginDragDropSource())
    {
        // The length includes the terminator, as the receivers of text payloads expect. ImGui
        // copies the data, so the address need not outlive this call.
        ImGui::SetDragDropPayload(kTextPayload, dragAddress, std::strlen(dragAddress) + 1);
        ImGui::TextUnformatted(dragAddress);
        ImGui::EndDragDropSource();
    }
    ImGui::PopItemWidth();
    // The picker works on copies, so the cell takes a variable, its owner and the kind together,
    // and only when something was picked.
    uint64_t variableId = cell->variableId;
    uint64_t objectId = cell->objectId;
    if (variables.Count() > 0 && PickerBesideBox(context, variables.list, current, &variableId, &objectId))
    {
        cell->kind = 0;
        cell->variableId = variableId;
        cell->objectId = objectId;
        changed = true;
        committed = true;
    }
    PopLabelColumn();
    return CombineFieldChange(changed, committed);
}
