/*
 * Draws the sign-in popup from a state held by the editor interface: signed in, waiting for
 * approval, failed or not connected. Each visible frame polls for the approval first and then
 * picks the logo, the texts and the buttons from the result. "Connect" starts a request and sets
 * connectRequested; DrawStatus later opens the approval page for the code and writes the
 * preferences once the sign-in has come through. BeginWindow has to run before DrawContents,
 * because it sets visible and opens the popup that the contents are drawn into.
 */
#include "editor/panes/LoginPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "editor/interface/TavrelWebLoader.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/setup/HostInterface.h"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
// The colour constants index the editor theme, the logo constants the shell's images.
constexpr int32_t kLinkColour = 16;
constexpr int32_t kErrorColour = 17;
constexpr int32_t kLogoSignedOut = 1;
constexpr int32_t kLogoSignedIn = 2;
constexpr float kLogoWidth = 100.0f;
constexpr float kLogoHeight = 96.0f;

ImVec4 ThemeColour(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}

void CentredText(const char* text, const ImVec4* colour = nullptr)
{
    // Measured before drawing, since the start depends on the width: a text 100 pixels wide in the
    // 320 pixel window starts at 110.
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
    if (colour != nullptr)
    {
        // Passed through "%s" so that a percent sign in the text is not read as a format.
        ImGui::TextColored(*colour, "%s", text);
    }
    else
    {
        ImGui::TextUnformatted(text);
    }
}

bool CentredLink(const char* text)
{
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - width) * 0.5f);
    return PaneWidgets::TextLink(text, ThemeColour(kLinkColour), false, false);
}

// Call it directly after the widget, because ImGui reports the rectangle of the last item
// submitted.
void KeepItemRect(float (&rect)[4])
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    rect[0] = min.x;
    rect[1] = min.y;
    rect[2] = max.x;
    rect[3] = max.y;
}
} // namespace

LoginPane::LoginPane() : ModalPane(PaneId("LGIN"), "Sign in to Tavrel")
{
    width = kWidth;
    height = kHeight;
}

void LoginPane::BeginWindow(const uint16_t*)
{
    // The pane's open flag and ImGui's popup state are separate. A pane opened from elsewhere gets
    // its popup here, at its next BeginWindow.
    if (open && !ImGui::IsPopupOpen(title))
    {
        ImGui::OpenPopup(title);
    }
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    // Set on every frame, so the window stays centred when the main window is resized.
    ImGui::SetNextWindowPos(ImVec2(centre.x - kWidth * 0.5f, centre.y - kHeight * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight), ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    mPopupOpen = BeginModalPopup(
        title, nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    // The padding is read when the window begins, so it can be restored at once without affecting
    // the contents.
    ImGui::PopStyleVar();
    visible = mPopupOpen;
    // Brings the two states together in both directions: a popup that ImGui has closed clears the
    // flag, and a cleared flag closes the popup.
    if (!mPopupOpen)
    {
        open = false;
    }
    else if (!open)
    {
        ImGui::CloseCurrentPopup();
    }
}

void LoginPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    // Comes before anything reads the login state, so that an approval found by this poll shows in
    // the same frame.
    Tvr::PollLoginApproval();

    const UIImage& logo = EditorShell::Get().images[Tvr::IsSignedIn() ? kLogoSignedIn : kLogoSignedOut];
    ImGui::SetCursorPos(ImVec2((ImGui::GetWindowWidth() - kLogoWidth) * 0.5f, 48.0f));
    // A handle of 0xFFFF is bgfx's invalid one. The size tests keep the scale below from dividing
    // by zero.
    if (logo.handle != 0xFFFF && logo.width > 0 && logo.height > 0)
    {
        // The picture keeps its proportions inside the logo's box (the signed-in one is a wide wordmark).
        const float scale =
            std::min(kLogoWidth / static_cast<float>(logo.width), kLogoHeight / static_cast<float>(logo.height));
        // A 400 by 96 picture gets the scale min(0.25, 1) = 0.25, so it is drawn 100 by 24 and
        // starts 36 pixels below the top of the box.
        const ImVec2 size(static_cast<float>(logo.width) * scale, static_cast<float>(logo.height) * scale);
        const ImVec2 at = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(at.x + (kLogoWidth - size.x) * 0.5f, at.y + (kLogoHeight - size.y) * 0.5f));
        ImGui::Image(ImGui_BgFX::MakeTextureId(logo.handle), size);
        ImGui::SetCursorPos(at);
    }
    // Takes the whole box whatever the picture's size, or without one, so the texts below start at
    // the same height in each state.
    ImGui::Dummy(ImVec2(kLogoWidth, kLogoHeight));
    ImGui::NewLine();

    DrawStatus();
    DrawButtons();

    if (Tvr::IsAwaitingLoginApproval())
    {
        // Drawn last, because moving the cursor to the middle of the window any earlier would
        // shift the texts and buttons.
        const ImVec2 content = ImGui::GetContentRegionMax();
        ImGui::SetCursorPos(ImVec2(content.x * 0.5f - 10.0f, content.y * 0.5f - 10.0f));
        PaneWidgets::LoadingSpinner("##spinner", 20.0f, 6, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    }
}

void LoginPane::DrawStatus()
{
    const std::string service = Tvr::TavrelWebLoader::GetServiceName();
    if (Tvr::IsSignedIn())
    {
        CentredText("Connected.");
        CentredText(Tvr::GetAccountEmail());
        if (connectRequested)
        {
            // Cleared on the first signed-in frame, so the preferences are written once per
            // attempt and not on every frame.
            connectRequested = false;
            approvalPageOpened = false;
            // The preferences keep the account (its token in the credential store).
            EditorShell::Get().WritePreferences();
        }
    }
    else if (!Tvr::IsAwaitingLoginApproval())
    {
        if (Tvr::HasLoginFailed())
        {
            const ImVec4 error = ThemeColour(kErrorColour);
            // The first reason that holds gives the text; the last one covers a failure without a
            // known reason.
            const char* text = Tvr::IsLoginConnectionError() ? "Connection Error: check internet connection."
                               : Tvr::WasLoginRefused()      ? "The request was refused in the browser."
                               : Tvr::DidLoginCodeExpire()   ? "That code expired. Try connecting again."
                                                             : "Could not connect this editor.";
            CentredText(text, &error);
        }
        else
        {
            CentredText("Not connected.");
        }
        connectRequested = false;
        approvalPageOpened = false;
    }
    else if (const char* code = Tvr::GetLoginUserCode(); code[0] != '\0')
    {
        // A code that is not empty means the request has been answered. Until then the last branch
        // shows "Contacting".
        CentredText("Approve this editor in your browser.");
        ImGui::NewLine();
        const ImVec4 link = ThemeColour(kLinkColour);
        CentredText(code, &link);
        ImGui::NewLine();
        CentredText("Waiting for approval...");
        // The flag stops the browser from opening on every frame, and the comparison opens it
        // again when a new code arrives while the flag is still set.
        if (!approvalPageOpened || mOpenedForCode != code)
        {
            approvalPageOpened = true;
            mOpenedForCode = code;
            OpenURL(Tvr::GetLoginVerificationUrl());
        }
        const bool again = CentredLink("Open the approval page again...");
        KeepItemRect(reopenLinkRect);
        if (again)
        {
            OpenURL(Tvr::GetLoginVerificationUrl());
        }
    }
    else
    {
        CentredText(("Contacting " + service + "...").c_str());
    }

    if (!Tvr::IsSignedIn() && !Tvr::IsAwaitingLoginApproval())
    {
        // A wrap position of 0 wraps at the right edge of the window's content.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(("Connecting opens " + service +
                                " in your browser, where you approve this editor. Your password is never typed here.")
                                   .c_str());
        ImGui::PopTextWrapPos();
        if (PaneWidgets::TextLink("Create a Tavrel account...", ThemeColour(kLinkColour), false, false))
        {
            OpenURL((Tvr::OnlineServiceSettings::GetWebServiceAddress() + "/auth/login").c_str());
        }
    }
}

void LoginPane::DrawButtons()
{
    ImGui::NewLine();
    const bool signedIn = Tvr::IsSignedIn();
    const bool waiting = Tvr::IsAwaitingLoginApproval();
    // While the login is waiting only "Cancel" is drawn, so the rectangle of an earlier second
    // button must not linger.
    std::fill(std::begin(secondRect), std::end(secondRect), 0.0f);
    const bool cancel = ImGui::Button("Cancel", ImVec2(kButtonWidth, 0.0f));
    KeepItemRect(cancelRect);
    if (cancel)
    {
        if (waiting)
        {
            // Closing the window while waiting also ends the request; in the other states "Cancel"
            // just closes it.
            Tvr::CancelLogin();
            approvalPageOpened = false;
        }
        open = false;
    }
    if (signedIn)
    {
        ImGui::SameLine();
        const bool signOut = ImGui::Button("Sign Out", ImVec2(kButtonWidth, 0.0f));
        KeepItemRect(secondRect);
        if (signOut)
        {
            Tvr::SignOut();
            EditorShell::Get().WritePreferences();
        }
    }
    else if (!waiting)
    {
        ImGui::SameLine();
        const bool connect = ImGui::Button("Connect", ImVec2(kButtonWidth, 0.0f));
        KeepItemRect(secondRect);
        if (connect)
        {
            // Cleared so that the new attempt opens the page even if it is given the same code as
            // the last one.
            approvalPageOpened = false;
            Tvr::RequestLogin();
            connectRequested = true;
        }
    }
}
