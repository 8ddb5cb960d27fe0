#pragma once
// The "Sign in to Tavrel" window: connects the editor to the publishing service by a device code. It starts
// the request, opens the approval page in the browser once per code, shows the code while it waits, words
// a failure from its reason, and signs out. It reads and drives the account only through the editor
// interface. Main thread only.

#include "editor/shell/Pane.h"

#include <string>

class LoginPane : public ModalPane
{
public:
    LoginPane();
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;

    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 370.0f;
    static constexpr float kButtonWidth = 80.0f;

    // Set by "Connect", cleared once the attempt has an outcome.
    bool connectRequested = false;
    // The browser was opened for the code shown.
    bool approvalPageOpened = false;
    // Where the last draw put "Cancel", the button beside it ("Sign Out" or "Connect", zero when none) and
    // the link that opens the approval page again: left, top, right, bottom in screen pixels.
    float cancelRect[4] = {};
    float secondRect[4] = {};
    float reopenLinkRect[4] = {};

private:
    void DrawStatus();
    void DrawButtons();
    // The code the approval page was opened for: a new code opens the page again.
    std::string mOpenedForCode;
};
