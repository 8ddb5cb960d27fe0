/*
 * Fills and draws one modal dialog at a time. ShowAlert resets the dialog, gives it its first
 * button and marks it open; the AddAlert and SetAlert functions then change that same dialog, so
 * they must come after it, since the reset would clear what they set. In a frame, BeginWindow
 * places the popup, DrawContents draws it and takes the answer, and EndWindow records its
 * rectangle. While alerts are held, the same calls reach a second dialog that ShowAlert does not
 * open, and its texts are collected for TakeHeldAlerts.
 */
#include "editor/shell/Alert.h"

#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/ImGui_BgFX.h"

#include <algorithm>
#include <cstdio>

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
    checkStates.clear();
    textInputs.clear();
    inputTexts.clear();
    width = 500.0f;
    height = 170.0f;
    // The height measured for the previous alert must not size this one; its own first draw
    // measures again.
    mFitHeight = 0.0f;
    contents = nullptr;
    userData = nullptr;
    mark = AlertMark::Warning;
}

void ModalDialog::AddButton(const char* label)
{
    // A null label adds nothing. An alert left without buttons gets an OK from DrawContents.
    if (label != nullptr)
    {
        buttons.emplace_back(label);
    }
}

void ModalDialog::AddCheckBox(const char* label)
{
    if (label != nullptr)
    {
        checkBoxes.emplace_back(label);
        // Labels and states share an index, so both lists grow together.
        checkStates.push_back(false);
    }
}

void ModalDialog::AddTextInput(const char* hint)
{
    if (hint != nullptr)
    {
        textInputs.emplace_back(hint);
        inputTexts.emplace_back();
    }
}

void ModalDialog::SetDetail(const char* text)
{
    detail = text != nullptr ? text : "";
}

void ModalDialog::BeginWindow(const uint16_t*)
{
    ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    if (ImGuiWindow* host = ImGui::GetCurrentContext()->CurrentWindow; host != nullptr)
    {
        centre = host->Pos + host->Size * 0.5f;
    }
    // Taller when the texts need it, up to the window's height less a margin; beyond that they scroll.
    const float tallest = std::max(height, ImGui::GetMainViewport()->WorkSize.y - 40.0f);
    // With height 170, a measured 300 and a work area 720 high, tallest is 680 and the window gets
    // 300; a measured 900 would give 680. The measure comes from the previous draw, so the window
    // grows one frame after its texts do.
    const float shown = std::min(std::max(height, mFitHeight), tallest);
    ImGui::SetNextWindowPos(ImVec2(centre.x - width * 0.5f, centre.y - shown * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, shown), ImGuiCond_Always);
    // open is what the dialog wants, the popup is what ImGui has. This brings the second into line
    // with the first and does not ask again for a popup that is already up.
    if (open && !ImGui::IsPopupOpen(title))
    {
        ImGui::OpenPopup(title);
    }
}

void ModalDialog::DrawContents(const uint16_t*)
{
    // Cleared first, so that EndWindow can tell a frame in which the popup was not drawn.
    mPopupWindow = nullptr;
    visible = BeginModalPopup(
        title, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    if (!visible)
    {
        return;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    mPopupWindow = window;
    const ImGuiStyle& style = ImGui::GetStyle();

    // The accent bar along the top edge, over the window's padding.
    const ThemeColor accent = EditorTheme::GetStyleColor(StyleColor::TabSelectedOverline);
    // The false keeps the clip rectangle from being cut to the window's current one, which would
    // hide the bar where it crosses the padding.
    window->DrawList->PushClipRect(window->Pos, window->Pos + window->Size, false);
    window->DrawList->AddRectFilled(window->Pos, window->Pos + ImVec2(window->Size.x, 5.0f),
                                    ImGui::GetColorU32(ImVec4(accent.r, accent.g, accent.b, accent.a)),
                                    style.WindowRounding, ImDrawFlags_RoundCornersTop);
    window->DrawList->PopClipRect();

    ImGui::SetCursorPosY(style.WindowPadding.y + 20.0f);
    const bool withIcon = contents == nullptr;
    const float available = ImGui::GetContentRegionAvail().x;
    // Beside an icon the block takes nine tenths of the width and is centred: of 480 available it
    // gets 432, with 24 on each side.
    const float textWidth = withIcon ? available * 0.9f : available;
    ImGui::Indent((available - textWidth) * 0.5f);
    const float blockLeft = ImGui::GetCursorPosX();
    const float textLeft = blockLeft + (withIcon ? ImGui::GetFontSize() * 2.0f + style.ItemSpacing.x : 0.0f);
    const float wrapAt = blockLeft + textWidth;

    // The message (large) and the detail, wrapping at the block's right edge.
    const ImVec2 messageStart(textLeft, ImGui::GetCursorPosY());
    ImGui::SetCursorPosX(textLeft);
    ImGui::PushTextWrapPos(wrapAt);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontLarge);
    ImGui::TextUnformatted(message.c_str());
    ImGui::PopFont();
    if (!detail.empty())
    {
        ImGui::SetCursorPosX(textLeft);
        ImGui::TextUnformatted(detail.c_str());
    }
    ImGui::PopTextWrapPos();
    // Cursor positions count from the top of the scrolled contents, so the scroll is taken off to
    // get screen positions. The bottom is the last text's, message or detail, and has to be read
    // before the icon becomes the last item.
    textsRect[0] = window->Pos.x - window->Scroll.x + textLeft;
    textsRect[1] = window->Pos.y - window->Scroll.y + messageStart.y;
    textsRect[2] = window->Pos.x - window->Scroll.x + wrapAt;
    textsRect[3] = ImGui::GetItemRectMax().y;
    float iconBottom = 0.0f;
    if (withIcon)
    {
        // The icon is drawn beside texts already laid out: the cursor goes back up for it and then
        // returns below them. iconBottom remembers how far down it reached, for a message shorter
        // than the icon.
        const ImVec2 below = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(blockLeft, messageStart.y));
        ImGui_BgFX::PushFontScaled(ImGui_BgFX::kFontLarge, 2.0f);
        ImGui::TextUnformatted(Icons::Icon(mark == AlertMark::Done ? Icons::kCircleCheck : Icons::kWarning).c_str());
        ImGui::PopFont();
        iconBottom = ImGui::GetCursorPosY();
        ImGui::SetCursorPos(below);
    }

    // Without a button the dialog could not be answered. From here on the list holds at least one,
    // which the row's width and rectangle below rely on.
    if (buttons.empty())
    {
        buttons.emplace_back("OK");
    }
    // The lists are public and may have been filled directly, so the states and texts are brought
    // to the labels' length before they are indexed.
    checkStates.resize(checkBoxes.size(), false);
    inputTexts.resize(textInputs.size());
    char id[32];
    for (size_t i = 0; i < checkBoxes.size(); ++i)
    {
        ImGui::SetCursorPosX(textLeft);
        ImGui::TextUnformatted(checkBoxes[i].c_str());
        ImGui::SameLine();
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetFontSize() * 0.25f);
        std::snprintf(id, sizeof(id), "##check_%d", static_cast<int>(i));
        // A vector of bool has no bool to point at, so the toggle works on a copy that is written
        // back.
        bool state = checkStates[i];
        if (EditorWidgets::Toggle(id, &state))
        {
            checkStates[i] = state;
        }
    }
    for (size_t i = 0; i < textInputs.size(); ++i)
    {
        ImGui::SetCursorPosX(textLeft);
        ImGui::SetNextItemWidth(wrapAt - textLeft);
        std::snprintf(id, sizeof(id), "##text_%d", static_cast<int>(i));
        TrackedInputWithHint(id, 1, textInputs[i].c_str(), &inputTexts[i]);
    }
    ImGui::Unindent((available - textWidth) * 0.5f);
    if (contents != nullptr)
    {
        contents(userData);
    }

    // The button row, right-aligned at the bottom, the first added at the right.
    // It never covers what is above it: a long message pushes it down, and the window grows to hold it.
    const int32_t count = static_cast<int32_t>(buttons.size());
    const float rowWidth = (kButtonWidth + style.ItemSpacing.x) * static_cast<float>(count - 1) + kButtonWidth;
    const float buttonHeight = ImGui::GetFontSize() + style.FramePadding.y * 2.0f;
    // In a window 170 high with padding 8 and buttons 24 high, the row would start at 138.
    // Contents ending at 200 with spacing 4 push it to 204, and the measured height becomes 204 +
    // 24 + 8 = 236. At that height the row starts at 204 again, so the size settles.
    const float rowTop = std::max(window->Size.y - style.WindowPadding.y - buttonHeight,
                                  std::max(ImGui::GetCursorPosY(), iconBottom) + style.ItemSpacing.y);
    mFitHeight = rowTop + buttonHeight + style.WindowPadding.y;
    ImGui::SetCursorPos(ImVec2(style.WindowPadding.x + available - rowWidth, rowTop));
    int32_t chosen = -1;
    for (int32_t k = count - 1; k >= 0; --k)
    {
        // The index as id keeps two buttons with the same label apart.
        ImGui::PushID(k);
        if (ImGui::Button(buttons[static_cast<size_t>(k)].c_str(), ImVec2(kButtonWidth, 0.0f)))
        {
            chosen = k;
        }
        ImGui::PopID();
        // The first one drawn is the leftmost and gives the row's minimum; the last one drawn
        // gives the maximum after the loop.
        if (k == count - 1)
        {
            buttonsRect[0] = ImGui::GetItemRectMin().x;
            buttonsRect[1] = ImGui::GetItemRectMin().y;
        }
        if (k > 0)
        {
            ImGui::SameLine();
        }
    }
    buttonsRect[2] = ImGui::GetItemRectMax().x;
    buttonsRect[3] = ImGui::GetItemRectMax().y;
    // An alert with its one button (OK) is answered by Return and Escape too, from the frame after it
    // appeared (the key that raised it is not its answer). With more buttons a key would have to guess which.
    if (chosen < 0 && count == 1 && textInputs.empty() && !ImGui::IsWindowAppearing() &&
        (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)))
    {
        chosen = 0;
    }
    hovered = ImGui::IsWindowHovered();
    focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
    if (chosen >= 0)
    {
        // Everything the callback needs is copied and open is cleared before the call. A callback
        // that shows another alert runs Prepare on this same dialog, which empties these lists,
        // and sets open again, which must not be undone afterwards.
        ModalDialogResult result;
        result.button = chosen;
        result.checks = checkStates;
        result.inputs = inputTexts;
        result.userData = userData;
        const AlertCallback done = callback;
        open = false;
        ImGui::CloseCurrentPopup();
        // The callback may prepare and open the next alert.
        if (done != nullptr)
        {
            done(result);
        }
    }
    ImGui::EndPopup();
}

void ModalDialog::EndWindow(const uint16_t*)
{
    if (mPopupWindow == nullptr)
    {
        hovered = false;
        focused = false;
        return;
    }
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // Position and size, not two corners, in framebuffer pixels: at scale 2 a popup at (100, 50)
    // of 500 x 170 gives 200, 100, 1000, 340.
    rect[0] = mPopupWindow->Pos.x * scale.x;
    rect[1] = mPopupWindow->Pos.y * scale.y;
    rect[2] = mPopupWindow->Size.x * scale.x;
    rect[3] = mPopupWindow->Size.y * scale.y;
    mPopupWindow = nullptr;
}

namespace
{
struct HeldAlerts
{
    bool holding = false;
    // The alert being prepared while held, and the texts of those before it.
    ModalDialog* last = nullptr;
    std::vector<std::string> texts;
};

HeldAlerts& Held()
{
    static HeldAlerts held;
    return held;
}

// Kept apart from the shell's dialog, so that an alert raised while held leaves one already on
// screen as it is.
ModalDialog& HeldDialog()
{
    static ModalDialog dialog;
    return dialog;
}

// Collects late, when the next alert comes or the holding changes, because the detail is set only
// after ShowAlert has returned. Message "A" with detail "B" becomes "A\nB". Clearing last keeps
// the same alert from being collected twice.
void KeepHeldAlertText()
{
    HeldAlerts& held = Held();
    if (held.last == nullptr)
    {
        return;
    }
    std::string text = held.last->message;
    if (!held.last->detail.empty())
    {
        text += (text.empty() ? "" : "\n") + held.last->detail;
    }
    held.texts.push_back(std::move(text));
    held.last = nullptr;
}

ModalDialog* Alert()
{
    return Held().holding ? &HeldDialog() : EditorShell::Get().GetAlert();
}
} // namespace

void HoldAlerts(bool hold)
{
    KeepHeldAlertText();
    Held().holding = hold;
}

std::vector<std::string> TakeHeldAlerts()
{
    KeepHeldAlertText();
    std::vector<std::string> texts = std::move(Held().texts);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    Held().texts.clear();
    return texts;
}

void ShowAlert(const char* message, const char* firstButton, AlertCallback callback)
{
    if (Held().holding)
    {
        KeepHeldAlertText();
        HeldDialog().Prepare(message, nullptr);
        Held().last = &HeldDialog();
        return;
    }
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->Prepare(message, callback);
        alert->AddButton(firstButton);
        alert->open = true;
    }
}

void ShowWarning(const char* message)
{
    ShowAlert(message, "OK", nullptr);
    if (gClient != nullptr)
    {
        // The log line is written while alerts are held too. The message goes in as an argument,
        // so a percent sign in it is not read as a format.
        gClient->Log_Warning("%s", message != nullptr ? message : "");
    }
}

void TellInAlert(const char* message)
{
    ModalDialog* alert = Alert();
    // An alert with a callback, toggles, fields or other buttons asks something of its own and is
    // not added to. No buttons counts as plain, since the draw puts in the OK. Held alerts are not
    // marked open, so each message then becomes a text of its own.
    const bool plain = alert != nullptr && alert->open && alert->callback == nullptr && alert->contents == nullptr &&
                       alert->checkBoxes.empty() && alert->textInputs.empty() &&
                       (alert->buttons.empty() || (alert->buttons.size() == 1 && alert->buttons[0] == "OK"));
    if (!plain)
    {
        ShowAlert(message, "OK", nullptr);
        return;
    }
    constexpr float kLargestHeight = 520.0f;
    alert->detail += (alert->detail.empty() ? "" : "\n\n") + std::string(message != nullptr ? message : "");
    // Each added message raises the height by 70: 170, 240 and so on, reaching 520 with the fifth.
    // BeginWindow still makes the window taller if the texts need it.
    alert->height = std::min(kLargestHeight, alert->height + 70.0f);
}

void AddAlertButton(const char* label)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->AddButton(label);
    }
}

void AddAlertCheckBox(const char* label)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->AddCheckBox(label);
    }
}

void AddAlertTextInput(const char* hint)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->AddTextInput(hint);
    }
}

void SetAlertDetail(const char* text)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->SetDetail(text);
    }
}

void SetAlertMark(AlertMark mark)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        alert->mark = mark;
    }
}

void SetAlertSize(float width, float height)
{
    // A size that is not a positive number keeps the one there is.
    if (ModalDialog* alert = Alert(); alert != nullptr && width > 0.0f && height > 0.0f)
    {
        alert->width = width;
        // A least height: BeginWindow goes above it when the measured contents need more.
        alert->height = height;
    }
}

void SetAlertContents(void (*callback)(void* userData), void* userData)
{
    if (ModalDialog* alert = Alert(); alert != nullptr)
    {
        // Contents of the caller's own also take away the icon and give the texts the full width.
        // The pointer is kept as it is, so what it points to must last until the alert is answered
        // or replaced.
        alert->contents = callback;
        alert->userData = userData;
    }
}
