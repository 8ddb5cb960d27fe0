/*
 * Lists the project's virtual buttons or virtual axes, depending on the tab, and lets the user
 * edit, add and delete them. Each entry reads its definition from Tvr, draws its fields over local
 * copies, writes a change straight back and reports whether the project needs saving. DrawRows
 * gathers these reports and saves at most once per frame, after the entries are drawn. Deletion
 * goes through an id the entries pass back, so the list keeps its length while it is walked.
 */
#include "editor/panes/ControllerSetupPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/actions/CheckKeyAction.h"
#include "engine/game/InputManager.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <string>

namespace
{
const char* const kControllers[] = {"1", "2", "3", "4"};
constexpr int32_t kControllerCount = 4;

// A stored controller outside 0..3 shows as the first.
int32_t ShownController(int32_t controller)
{
    return controller >= 0 && controller < kControllerCount ? controller : 0;
}

// The controller combo; true with the new choice in controller.
bool ControllerCombo(const char* id, int32_t& controller)
{
    // The choice is compared with the stored value, not the shown one. A stored 7 shows as "1";
    // picking "1" then gives 0, which differs from 7 and is written back.
    const int32_t shown = ShownController(controller);
    int32_t choice = shown;
    ImGui::SetNextItemWidth(200.0f);
    if (PaneWidgets::ThemedSearchableCombo(id, kControllers[shown], &choice, kControllers, kControllerCount, false) &&
        choice >= 0 && choice < kControllerCount && choice != controller)
    {
        controller = choice;
        return true;
    }
    return false;
}

// A multi-select combo over the names; true with the flipped bit in bits.
bool SetCombo(const char* id, uint64_t& bits, const char* const* names, int32_t count)
{
    // One flag per bit of the mask, so count may not exceed 64.
    bool checked[64] = {};
    for (int32_t k = 0; k < count; ++k)
    {
        checked[k] = (bits >> k) & 1u;
    }
    int32_t clicked = -1;
    ImGui::SetNextItemWidth(200.0f);
    const char* preview = ControllerSetupPane::SetPreview(bits, names, count);
    if (!PaneWidgets::ThemedSearchableComboMulti(id, preview, &clicked, checked, names, count, true) || clicked < 0 ||
        clicked >= count)
    {
        return false;
    }
    // Flips just the clicked bit: with binary 0101, clicking index 1 gives 0111 and index 2 gives
    // 0001. The 64-bit one is needed for indexes from 32 up.
    bits ^= uint64_t{1} << clicked;
    return true;
}

void RowLabel(const char* text)
{
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::TableNextColumn();
}
} // namespace

ControllerSetupPane::ControllerSetupPane() : Pane(PaneId("CNTL"), "Controller Setup")
{
    open = false;
    mFirstUseWidth = 420.0f;
    mFirstUseHeight = 640.0f;
}

// Names are looked up by bit number, so the array must cover all kKeyCount bits. The key combo is
// given kKeyCount and so leaves out the last name.
static_assert(Tvr::CheckKeyAction::kKeyNameCount == ControllerSetupPane::kKeyCount + 1,
              "the key check action names every key bit and one more");

const char* const* ControllerSetupPane::KeyNames()
{
    // The keys in the order of their bits, as the key check action names them.
    return Tvr::CheckKeyAction::kKeyNames;
}

// Bits at count or above are ignored. Binary 100 returns names[2], 110 returns "Multiple". The
// result is a literal or an entry of names, so the caller must not free it.
const char* ControllerSetupPane::SetPreview(uint64_t bits, const char* const* names, int32_t count)
{
    int32_t set = 0;
    int32_t only = -1;
    for (int32_t k = 0; k < count; ++k)
    {
        if ((bits >> k) & 1u)
        {
            ++set;
            only = k;
        }
    }
    return set == 0 ? "None" : set == 1 ? names[only] : "Multiple";
}

void ControllerSetupPane::DrawContents(const uint16_t*)
{
    if (visible)
    {
        DrawRows();
    }
}

void ControllerSetupPane::DrawRows()
{
    drawn.Clear();
    EditorShell& shell = EditorShell::Get();
    const UIImage& picture = shell.images[3];
    // 0xFFFF is bgfx's invalid handle, and the width test prevents a division by zero below. An
    // 800 by 400 picture in 400 pixels of room is drawn 200 high.
    if (picture.handle != 0xFFFF && picture.width > 0)
    {
        const float width = ImGui::GetContentRegionAvail().x;
        const float height = width * static_cast<float>(picture.height) / static_cast<float>(picture.width);
        ImGui::Image(ImGui_BgFX::MakeTextureId(picture.handle), ImVec2(width, height));
    }
    ImGui::NewLine();

    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 150.0f + style.ItemSpacing.x) * 0.5f);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 5.0f);
    ImGui::PushStyleColor(ImGuiCol_TabActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TabUnfocusedActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_TabRounding, 0.0f);
    // The border size is set directly in the style, so no pop restores it. style refers to the
    // same object, hence the copy.
    const float border = style.TabBorderSize;
    ImGui::GetStyle().TabBorderSize = 0.0f;
    if (ImGui::BeginTabBar("controller_tabBar"))
    {
        const bool buttonsTab = ImGui::BeginTabItem("Buttons");
        drawn.NoteLastItem("Buttons");
        if (buttonsTab)
        {
            currentTab = 1;
            ImGui::EndTabItem();
        }
        const bool axesTab = ImGui::BeginTabItem("Axes");
        drawn.NoteLastItem("Axes");
        if (axesTab)
        {
            currentTab = 0;
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::GetStyle().TabBorderSize = border;
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);

    bool changed = false;
    uint64_t doomed = 0;
    const bool buttons = currentTab == 1;
    const int32_t count = buttons ? Tvr::GetVirtualButtonCount() : Tvr::GetVirtualAxisCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The call stands left of the || so that it runs for each entry; the other way round,
        // entries after a changed one would not be drawn that frame.
        changed = (buttons ? DrawButton(i, doomed) : DrawAxis(i, doomed)) || changed;
    }
    // Zero stands for no deletion. The change is marked here because an entry's own result does
    // not cover its close button.
    if (doomed != 0)
    {
        buttons ? Tvr::DeleteVirtualButton(doomed) : Tvr::DeleteVirtualAxis(doomed);
        changed = true;
    }
    const char* addLabel = buttons ? "Add Virtual Button" : "Add Virtual Axis";
    const bool add = PaneWidgets::EditorButton(addLabel);
    drawn.NoteLastItem(addLabel);
    if (add)
    {
        // The new id is kept so that NameField can focus the field when the entry is next drawn.
        // The save below also covers changes from the entries above, so the return skips a second
        // one.
        createdLast = buttons ? Tvr::CreateVirtualButton() : Tvr::CreateVirtualAxis();
        shell.SaveProject();
        return;
    }
    if (changed)
    {
        shell.SaveProject();
    }
}

// Returns whether the table opened; only then may the caller fill it and call EndTable. The indent
// stays on in both cases, so the caller must undo it either way. tableFormat needs one %d for the
// index.
bool ControllerSetupPane::BeginEntry(int32_t i, uint64_t id, const char* tableFormat, uint64_t& doomed)
{
    char text[64];
    ImGui::Separator();
    ImGui::Indent();
    ImGui::SameLine(PaneWidgets::GetContentMaxLocal().x - ImGui::GetFrameHeight() - 5.0f);
    std::snprintf(text, sizeof(text), "X##%d", i);
    if (PaneWidgets::CloseButton(text, false))
    {
        doomed = id;
    }
    drawn.NoteLastItem(text);
    std::snprintf(text, sizeof(text), tableFormat, i);
    return ImGui::BeginTable(text, 2, ImGuiTableFlags_SizingFixedFit);
}

bool ControllerSetupPane::NameField(int32_t i, uint64_t id, const char* name, const char* fallback, char* buffer,
                                    size_t size, bool& finished)
{
    RowLabel("Name:");
    // An empty name shows the fallback, which is stored only once the user types. Longer text is
    // cut to fit: 255 bytes and the terminator with the buffers used here.
    std::snprintf(buffer, size, "%s", name != nullptr && name[0] != '\0' ? name : fallback);
    char text[32];
    std::snprintf(text, sizeof(text), "##pset_title_%d", i);
    ImGui::SetNextItemWidth(250.0f);
    // SetKeyboardFocusHere acts on the next widget, so it has to come before the input. Clearing
    // the id makes it happen once.
    if (createdLast == id)
    {
        ImGui::SetKeyboardFocusHere();
        createdLast = 0;
    }
    BeginEditTracking();
    const bool typed = ImGui::InputText(text, buffer, size);
    TrackEditFocus(0, typed);
    drawn.NoteLastItem(text);
    // Typing and finishing are reported apart: the callers write the name at each edit, but
    // finished, which leads to the save, is set here only when the field is left after an edit.
    finished = ImGui::IsItemDeactivatedAfterEdit() || finished;
    return typed;
}

bool ControllerSetupPane::DrawButton(int32_t i, uint64_t& doomed)
{
    const uint64_t id = Tvr::GetVirtualButtonId(i);
    const char* name = nullptr;
    int32_t controller = 0;
    bool requireAll = false;
    Tvr::GetVirtualButtonDefinition(id, name, controller, requireAll);
    // The definition's text may move when the name is written back: the rows below use this copy.
    const std::string stored = name != nullptr ? name : "";
    name = stored.c_str();
    uint64_t buttons = 0;
    uint64_t keys = 0;
    uint64_t mouse = 0;
    Tvr::GetVirtualButtonInputs(id, buttons, keys, mouse);
    bool changed = false;
    bool inputsChanged = false;
    char text[96];
    char buffer[256] = "";

    if (BeginEntry(i, id, "##_button_table_%d", doomed))
    {
        if (NameField(i, id, name, "Virtual Button Name", buffer, sizeof(buffer), changed))
        {
            Tvr::SetVirtualButtonDefinition(id, buffer, controller, requireAll);
            // Later writes in this frame pass name again, so it must point at the new text or they
            // would put the old one back. buffer outlives the table, as the toggle below it needs.
            name = buffer;
        }
        RowLabel("Use Controller:");
        std::snprintf(text, sizeof(text), "##pset_type_%d", i);
        const bool controllerChanged = ControllerCombo(text, controller);
        drawn.NoteLastItem(text);
        if (controllerChanged)
        {
            Tvr::SetVirtualButtonDefinition(id, name, controller, requireAll);
            changed = true;
        }
        RowLabel("Controller Buttons:");
        std::snprintf(text, sizeof(text), "##_buttons_menu_%d", i);
        inputsChanged =
            SetCombo(text, buttons, Tvr::kControllerButtonNames, Tvr::kControllerButtonCount) || inputsChanged;
        drawn.NoteLastItem(text);
        RowLabel("Keyboard Keys:");
        std::snprintf(text, sizeof(text), "##_keys_menu_%d", i);
        inputsChanged = SetCombo(text, keys, KeyNames(), kKeyCount) || inputsChanged;
        drawn.NoteLastItem(text);
        ImGui::EndTable();
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Mouse Buttons:");
    const char* const mouseLabels[3] = {"Left##_left_%d", "Right##_right_%d", "Middle##_middle_%d"};
    // Bits 0, 1 and 2 are left, right and middle. These toggles sit outside the table, so they are
    // drawn even when it does not open.
    for (int32_t bit = 0; bit < 3; ++bit)
    {
        ImGui::SameLine(0.0f, bit == 0 ? -1.0f : 20.0f);
        std::snprintf(text, sizeof(text), mouseLabels[bit], i);
        bool on = (mouse >> bit) & 1u;
        if (EditorWidgets::Toggle(text, &on))
        {
            mouse ^= uint64_t{1} << bit;
            inputsChanged = true;
        }
    }
    std::snprintf(text, sizeof(text), "##_%d_exclusive", i);
    if (EditorWidgets::Toggle(text, &requireAll))
    {
        Tvr::SetVirtualButtonDefinition(id, name, controller, requireAll);
        changed = true;
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Require all buttons to be pressed");
    ImGui::Unindent();
    if (inputsChanged)
    {
        // One call takes the three masks together, so it waits until the combos and toggles have
        // been drawn.
        Tvr::SetVirtualButtonInputs(id, buttons, keys, mouse);
    }
    return changed || inputsChanged;
}

// Here the input mask is part of the definition, so one setter takes everything. flag has no
// widget: it is read and passed back unchanged so that other edits keep it.
bool ControllerSetupPane::DrawAxis(int32_t i, uint64_t& doomed)
{
    const uint64_t id = Tvr::GetVirtualAxisId(i);
    const char* name = nullptr;
    int32_t controller = 0;
    bool flag = false;
    uint64_t axes = 0;
    Tvr::GetVirtualAxisDefinition(id, name, controller, flag, axes);
    const std::string stored = name != nullptr ? name : "";
    name = stored.c_str();
    bool changed = false;
    char text[96];
    char buffer[256] = "";

    if (BeginEntry(i, id, "##_axis_table_%d", doomed))
    {
        if (NameField(i, id, name, "Virtual Axis Name", buffer, sizeof(buffer), changed))
        {
            Tvr::SetVirtualAxisDefinition(id, buffer, controller, flag, axes);
            name = buffer;
        }
        RowLabel("Use Controller:");
        std::snprintf(text, sizeof(text), "##axis_type_%d", i);
        if (ControllerCombo(text, controller))
        {
            Tvr::SetVirtualAxisDefinition(id, name, controller, flag, axes);
            changed = true;
        }
        RowLabel("Axes:");
        std::snprintf(text, sizeof(text), "##_axis_menu_%d", i);
        const bool axesChanged = SetCombo(text, axes, Tvr::kInputAxisNames, Tvr::kInputAxisCount);
        drawn.NoteLastItem(text);
        if (axesChanged)
        {
            Tvr::SetVirtualAxisDefinition(id, name, controller, flag, axes);
            changed = true;
        }
        ImGui::EndTable();
    }
    ImGui::Unindent();
    return changed;
}
