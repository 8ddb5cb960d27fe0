/*
 * Shows the catalogue of actions as a scrolling list grouped by category, from which rows are
 * dragged into action editors. A table of category names on top jumps to a group. The catalogue's
 * entries are sorted once into mEntries and reused until the catalogue's id changes, while the
 * list behind them is fetched in each frame. The sorted order must hold, as the drawing loop
 * starts a group wherever the category differs from the entry before.
 */
#include "editor/panes/ActionPalettePane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/core/Fields.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cstring>

namespace
{
// Indexed by an action's category number, so the order matters, and kCategoryCount must match the
// number of names because it guards the lookups.
constexpr const char* kCategoryNames[] = {"NONE",    "ANIMATION", "SOUND", "VISUAL",  "INTERACTION",
                                          "CONTROL", "SENSING",   "LOGIC", "PLATFORM"};
constexpr int32_t kCategoryCount = 9;

ImVec4 ToImVec4(const ThemeColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}
} // namespace

ActionPalettePane::ActionPalettePane() : ActionPaneBase(PaneId("APAL"), "Action Palette")
{
    mFirstUseWidth = 350.0f;
    mFirstUseHeight = 640.0f;
    // Closed at start, like the shell's own stand-in for it; every row starts closed.
    open = false;
    expandAllRequest = true;
    expandAllState = false;
}

const char* ActionPalettePane::CategoryName(int32_t category)
{
    return category >= 0 && category < kCategoryCount ? kCategoryNames[category] : nullptr;
}

void ActionPalettePane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    drawnRows.clear();
    drawnItems.clear();
    // A jump is applied in the frame of the click and again in the next, when row heights have settled.
    int32_t jump = mJumpAgain;
    mJumpAgain = 0;
    if (ImGui::BeginTable("ActionPalette_CatTable", 3))
    {
        // Runs one step past the last name: eight names leave the last cell of the three by three
        // grid empty, and the ninth pass enters that cell and stops.
        for (int32_t category = 1; category <= kCategoryCount; ++category)
        {
            ImGui::TableNextColumn();
            if (category == kCategoryCount)
            {
                break;
            }
            const char* name = kCategoryNames[category];
            const float width = ImGui::CalcTextSize(name).x;
            // Centres the name in its cell: 60 pixels of text in 100 move right by 20. A name
            // wider than the cell starts at its left edge.
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                                 std::max((ImGui::GetContentRegionAvail().x - width) * 0.5f, 0.0f));
            if (PaneWidgets::ThemedSelectable(name, 0, false, 0, ImVec2(width, 0)))
            {
                jump = category;
                mJumpAgain = category;
            }
            NoteItem(name, 0, category);
        }
        ImGui::EndTable();
    }
    ImGui::Separator();

    Tvr::ActionList* info = Tvr::GetActionCatalogueInfo();
    const uint64_t catalogue = Tvr::GetActionCatalogueSequenceId();
    // Entries hold indices and name pointers taken from the old catalogue, so they must go when it
    // is replaced.
    if (catalogue != mCatalogue)
    {
        mEntries.clear();
        mCatalogue = catalogue;
    }
    if (mEntries.empty() && info != nullptr)
    {
        for (int32_t i = 0; i < info->count; ++i)
        {
            const Tvr::ActionDescription* description = info->descriptions[i];
            if (description == nullptr || description->description == nullptr)
            {
                continue;
            }
            const char* name = description->description->name;
            // The index into the catalogue is kept, because sorting changes the order of the
            // entries but not that of the list.
            mEntries.push_back(Entry{i, description->category, name != nullptr ? name : ""});
        }
        std::sort(mEntries.begin(), mEntries.end(),
                  [](const Entry& a, const Entry& b)
                  { return a.category != b.category ? a.category < b.category : std::strcmp(a.name, b.name) < 0; });
    }
    if (mEntries.empty() || info == nullptr)
    {
        return;
    }

    const ImGuiStyle& style = ImGui::GetStyle();
    if (ImGui::BeginChild("ActionPalette_Child", ImVec2(0, 0)))
    {
        // Palette rows are three quarters of the editor's text size.
        ImGui::SetWindowFontScale(0.75f);
        // Starting from 0 means that entries of category 0 get no header.
        int32_t previous = 0;
        for (const Entry& entry : mEntries)
        {
            // The entries are older than the list fetched in this frame, so an index beyond its
            // end is passed over.
            if (entry.index < 0 || entry.index >= info->count)
            {
                continue;
            }
            if (entry.category != previous)
            {
                ImGui::NewLine();
                // A category without entries has no header, so a jump to it does nothing.
                if (entry.category == jump)
                {
                    // The category's header becomes the top line.
                    ImGui::SetScrollFromPosY(ImGui::GetCursorPosY() - ImGui::GetScrollY(), 0.01f);
                }
                ImGui_BgFX::PushFont(ImGui_BgFX::kFontLarge);
                const char* header = CategoryName(entry.category);
                PaneWidgets::ClosableSectionHeader(header != nullptr ? header : "", false);
                ImGui::PopFont();
                previous = entry.category;
            }
            ImGui::BeginGroup();
            const Tvr::ActionDescription* description = info->descriptions[entry.index];
            DrawActionRow(description, info->fields[entry.index], static_cast<uint64_t>(-1), mCatalogue, entry.index,
                          ToImVec4(EditorTheme::GetActionCategoryColor(entry.category)), nullptr);
            ImGui::Dummy(ImVec2(0.0f, style.FramePadding.y));
            ImGui::EndGroup();
            const ImGuiDragDropFlags flags =
                ImGuiDragDropFlags_SourceNoPreviewTooltip | ImGuiDragDropFlags_SourceNoDisableHover |
                ImGuiDragDropFlags_SourceNoHoldToOpenOthers | ImGuiDragDropFlags_SourceAllowNullID;
            if (ImGui::BeginDragDropSource(flags))
            {
                // Naming the catalogue as the source sequence makes an action editor treat the
                // drop as coming from another sequence, not as a reorder.
                const ActionRowPayload row{0, mCatalogue, entry.index};
                ImGui::SetDragDropPayload(kActionRowPayload, &row, sizeof(row));
                ImGui::EndDragDropSource();
            }
        }
    }
    ImGui::EndChild();
}
