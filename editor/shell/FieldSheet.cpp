/*
 * Lays the given forms out as cells of one table in a window covering the main viewport and draws
 * them through FieldTable::DrawSection. Each form gets its own ID scope and a fresh row context
 * carrying its object id. The result names a single form and its change for the whole frame.
 */
#include "editor/shell/FieldSheet.h"

#include <cstdio>

FieldSheetResult DrawFieldSheet(const std::vector<FieldForm>& forms, int32_t columns)
{
    FieldSheetResult result;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar |
                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("Field Sheet", nullptr, flags) && columns > 0 &&
        ImGui::BeginTable("##forms", columns, ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchSame))
    {
        for (size_t i = 0; i < forms.size(); ++i)
        {
            ImGui::TableNextColumn();
            const FieldForm& form = forms[i];
            ImGui::PushID(static_cast<int>(i));
            FieldRowContext context;
            context.objectId = form.objectId;
            const FieldChange change = FieldTable::DrawSection(context, form.description, form.fields);
            ImGui::PopID();
            // Equal changes pass the comparison, so when two forms report the same change in one
            // frame the later one is returned.
            if (change != FieldChange::None && static_cast<int32_t>(change) >= static_cast<int32_t>(result.change))
            {
                result.change = change;
                result.form = static_cast<int32_t>(i);
            }
        }
        ImGui::EndTable();
    }
    ImGui::End();
    return result;
}
