#include "editor/shell/WidgetSheet.h"

#include "editor/shell/EditorTheme.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"

#include <cstdio>

namespace
{
ImVec4 Vec(const ThemeColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}

const char* const kItems[] = {"Apple", "Banana", "Bar", "Cherry", "Date", "Elderberry"};
constexpr int32_t kItemCount = 6;
} // namespace

EditorWidgets::RowColors ThemeRowColors()
{
    return {Vec(EditorTheme::GetColor(7)),  Vec(EditorTheme::GetColor(8)),  Vec(EditorTheme::GetColor(9)),
            Vec(EditorTheme::GetColor(10)), Vec(EditorTheme::GetColor(11)), Vec(EditorTheme::GetColor(12))};
}

void DrawMainMenuBar(WidgetSheetState& state)
{
    if (!ImGui::BeginMainMenuBar())
    {
        return;
    }
    const EditorWidgets::RowColors colors = ThemeRowColors();
    if (EditorWidgets::BeginMenuEx("File", colors, nullptr))
    {
        if (EditorWidgets::MenuItemEx("Quit", colors, nullptr, "Ctrl+Q"))
        {
            state.quitRequested = true;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void DrawWidgetSheet(WidgetSheetState& state, int repeat)
{
    using namespace EditorWidgets;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = ImGui::GetFrameHeight();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + top));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, viewport->Size.y - top));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar |
                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (!ImGui::Begin("Widget Sheet", nullptr, flags))
    {
        ImGui::End();
        return;
    }
    const RowColors colors = ThemeRowColors();
    for (int r = 0; r < repeat; ++r)
    {
        ImGui::PushID(r);
        ImGui::BeginGroup();
        // Rows in the three label styles; the second is selected.
        const char* rows[] = {"Plain row", "Underlined row", "Pill row##pill"};
        for (int32_t i = 0; i < 3; ++i)
        {
            if (Selectable(rows[i], i, state.selectedRow == i, 0, colors, ImVec2(150, 0), i == 0))
            {
                state.selectedRow = i;
            }
        }
        if (TreeNodeEx("Folder", colors, ImGuiTreeNodeFlags_DefaultOpen))
        {
            TreeNodeEx("Leaf", colors, ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen);
            ImGui::TreePop();
        }
        ImGui::SetNextItemWidth(150);
        if (BeginCombo("Combo", kItems[state.comboIndex], LabelPlain, kItemCount, state.comboIndex))
        {
            for (int32_t i = 0; i < kItemCount; ++i)
            {
                if (Selectable(kItems[i], LabelPlain, i == state.comboIndex, 0, colors))
                {
                    state.comboIndex = i;
                }
            }
            EndCombo();
        }
        ImGui::SetNextItemWidth(150);
        searchableCombo("Search", kItems[state.searchIndex], &state.searchIndex, kItems, kItemCount, true, colors);
        ImGui::SetNextItemWidth(150);
        searchableComboMulti("Multi", kItems[state.multiIndex], &state.multiIndex, state.checked, kItems, 4, false,
                             colors);
        ImGui::EndGroup();
        ImGui::SameLine();
        ImGui::BeginGroup();
        const char* strip[] = {"Left", "Middle", "Right"};
        ButtonStrip("Strip", &state.strip, strip, 3, 4.0f, 2.0f, 0.0f, true);
        ColorTag("Tag", Vec(EditorTheme::GetColor(48)), Vec(EditorTheme::GetColor(7)));
        ImGui::SameLine();
        ColorTag("Category", Vec(EditorTheme::GetActionCategoryColor(3)), Vec(EditorTheme::GetColor(7)));
        ImGui::SetNextItemWidth(150);
        ClickToEditText("##edit", state.editable, LabelPlain, Vec(EditorTheme::GetColor(60)),
                        Vec(EditorTheme::GetColor(48)));
        Toggle("On", &state.toggles[0]);
        Toggle("Off", &state.toggles[1]);
        TextWithUnderline("Underlined", ImGui::GetColorU32(Vec(EditorTheme::GetColor(17))));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        HalfRoundedFrame(p, p + ImVec2(40, 20), ImGui::GetColorU32(ImGuiCol_Button), true, true, 8.0f);
        HalfRoundedFrame(p + ImVec2(40, 0), p + ImVec2(80, 20), ImGui::GetColorU32(ImGuiCol_ButtonActive), false, true,
                         8.0f);
        for (int32_t d = 0; d < 4; ++d)
        {
            DrawArrow(ImGui::GetWindowDrawList(), p + ImVec2(90.0f + 18.0f * float(d), 2.0f),
                      ImGui::GetColorU32(ImGuiCol_Text), d, 1.0f);
        }
        ImGui::Dummy(ImVec2(170, 22));
        Text(Icons::Icon(Icons::kFileText) + " notes.txt  " + Icons::Icon(Icons::kFileCsv) + " table.csv");
        ImGui::EndGroup();
        ImGui::PopID();
        // Repeats flow left to right while they fit.
        if (r + 1 < repeat && ImGui::GetContentRegionAvail().x > 700.0f)
        {
            ImGui::SameLine();
        }
    }
    ImGui::End();
}
