#include "editor/shell/Alert.h"

#include "editor/shell/EditorShell.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>
#include <imgui/imgui_stdlib.h>

ModalDialog::ModalDialog() : ModalPane(PaneId("MODL"), "Alert")
{
    width = 500.0f;
    height = 170.0f;
}

void ModalDialog::Prepare(const char* text, AlertCallback done)
{
    message = text != nullptr ? text : "";
    callback = done;
    detail.clear();
    buttons.clear();
    checkBoxes.clear();
    textInputs.clear();
    checkStates.clear();
    inputTexts.clear();
    width = 500.0f;
    height = 170.0f;
    contents = nullptr;
    contentsUserData = nullptr;
}

void ModalDialog::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    ImGui::TextWrapped("%s", message.c_str());
    if (!detail.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s", detail.c_str());
        ImGui::PopStyleColor();
    }
    checkStates.resize(checkBoxes.size(), false);
    inputTexts.resize(textInputs.size());
    for (size_t i = 0; i < checkBoxes.size(); ++i)
    {
        bool state = checkStates[i];
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Checkbox(checkBoxes[i].c_str(), &state))
        {
            checkStates[i] = state;
        }
        ImGui::PopID();
    }
    for (size_t i = 0; i < textInputs.size(); ++i)
    {
        ImGui::PushID(static_cast<int>(i + 1000));
        ImGui::InputText(textInputs[i].c_str(), &inputTexts[i]);
        ImGui::PopID();
    }
    if (contents != nullptr)
    {
        contents(contentsUserData);
    }
    const std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
    // Right-aligned at the bottom, the first button at the right.
    const ImGuiStyle& style = ImGui::GetStyle();
    float total = 0.0f;
    for (const std::string& label : labels)
    {
        total += ImGui::CalcTextSize(label.c_str()).x + style.FramePadding.x * 2.0f + style.ItemSpacing.x;
    }
    const float bottom = ImGui::GetWindowHeight() - ImGui::GetFrameHeight() - style.WindowPadding.y;
    ImGui::SetCursorPos(ImVec2(
        ImMax(style.WindowPadding.x, ImGui::GetWindowWidth() - total - style.WindowPadding.x + style.ItemSpacing.x),
        ImMax(ImGui::GetCursorPosY(), bottom)));
    int32_t chosen = -1;
    for (size_t k = labels.size(); k-- > 0;)
    {
        ImGui::PushID(static_cast<int>(k));
        if (ImGui::Button(labels[k].c_str()))
        {
            chosen = static_cast<int32_t>(k);
        }
        ImGui::PopID();
        if (k > 0)
        {
            ImGui::SameLine();
        }
    }
    if (chosen >= 0)
    {
        AlertResult result;
        result.button = chosen;
        result.checks = checkStates;
        result.inputs = inputTexts;
        const AlertCallback done = callback;
        open = false;
        ImGui::CloseCurrentPopup();
        if (done != nullptr)
        {
            done(result);
        }
    }
}

namespace
{
ModalDialog* Alert()
{
    return EditorShell::Get().GetAlert();
}
} // namespace

void ShowAlert(const char* message, const char* firstButton, AlertCallback callback)
{
    ModalDialog* alert = Alert();
    if (alert == nullptr)
    {
        return;
    }
    alert->Prepare(message, callback);
    if (firstButton != nullptr)
    {
        alert->buttons.emplace_back(firstButton);
    }
    alert->open = true;
}

void AddAlertButton(const char* label)
{
    if (ModalDialog* alert = Alert(); alert != nullptr && label != nullptr)
    {
        alert->buttons.emplace_back(label);
    }
}

void AddAlertCheckBox(const char* label)
{
    if (ModalDialog* alert = Alert(); alert != nullptr && label != nullptr)
    {
        alert->checkBoxes.emplace_back(label);
        alert->checkStates.push_back(false);
    }
}

void AddAlertTextInput(const char* label)
{
    if (ModalDialog* alert = Alert(); alert != nullptr && label != nullptr)
    {
        alert->textInputs.emplace_back(label);
        alert->inputTexts.emplace_back();
    }
}

void SetAlertDetail(const char* text)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->detail = text != nullptr ? text : "";
    }
}

void SetAlertSize(float width, float height)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->width = width;
        alert->height = height;
    }
}

void SetAlertContents(void (*callback)(void* userData), void* userData)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->contents = callback;
        alert->contentsUserData = userData;
    }
}
