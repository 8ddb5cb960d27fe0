#pragma once
// The editor's one shared alert: a modal message with an optional detail, toggles, text fields, contents of
// the caller's own and a row of buttons (drawn from the last added to the first, so the first is at the
// right). Preparing a new alert replaces the pending one, shown or not; choosing a button closes it and then
// calls the completion callback, which may prepare and open the next alert. Main thread only.

#include "editor/shell/Pane.h"

#include <string>
#include <vector>

struct ImGuiWindow;

// What a completion callback receives; it lives only during the call.
struct ModalDialogResult
{
    // The index in the order the buttons were added.
    int32_t button = 0;
    std::vector<bool> checks;
    std::vector<std::string> inputs;
    void* userData = nullptr;
};
// The mark beside the message: most alerts warn or ask; one that reports work done says so.
enum class AlertMark
{
    Warning,
    Done,
};

// The alert wrappers' name for the same record.
using AlertResult = ModalDialogResult;
using AlertCallback = void (*)(const ModalDialogResult& result);

class ModalDialog : public ModalPane
{
public:
    static constexpr float kButtonWidth = 120.0f;

    ModalDialog();
    // Message and callback set, everything else cleared (size 500 x 170); does not open the dialog.
    void Prepare(const char* message, AlertCallback callback);
    void AddButton(const char* label);
    void AddCheckBox(const char* label);
    void AddTextInput(const char* hint);
    void SetDetail(const char* text);

    // Centred on the current (dock-space host) window every frame, and the popup asked for while open.
    void BeginWindow(const uint16_t* stageTextures) override;
    // The popup itself, begun and ended here.
    void DrawContents(const uint16_t* stageTextures) override;
    // Records what the popup's draw learned; ends nothing.
    void EndWindow(const uint16_t* stageTextures) override;

    std::string message;
    std::string detail;
    std::vector<std::string> buttons;
    std::vector<std::string> checkBoxes;
    std::vector<std::string> textInputs;
    std::vector<std::string> inputTexts;
    std::vector<bool> checkStates;
    AlertCallback callback = nullptr;
    AlertMark mark = AlertMark::Warning;
    void (*contents)(void* userData) = nullptr;
    // Handed to the contents callback and in the result.
    void* userData = nullptr;
    // Where the last draw put (screen min x, min y, max x, max y) the message with its detail, and the button row.
    float textsRect[4] = {0, 0, 0, 0};
    float buttonsRect[4] = {0, 0, 0, 0};

private:
    ImGuiWindow* mPopupWindow = nullptr;
    // The height that holds the texts and the button row below them, as the last draw measured it.
    float mFitHeight = 0.0f;
};

void ShowAlert(const char* message, const char* firstButton, AlertCallback callback);
// An alert with an OK button whose message goes to the log as a warning too (a refused request).
void ShowWarning(const char* message);
// A message for the author with an OK button: while such a plain alert is still open, unanswered, the message is
// added to it below the others, so that several things said in one step (two damaged files read as a project
// opens) are all seen; otherwise a new alert.
void TellInAlert(const char* message);
void AddAlertButton(const char* label);
void AddAlertCheckBox(const char* label);
void AddAlertTextInput(const char* hint);
void SetAlertDetail(const char* text);
void SetAlertMark(AlertMark mark);
void SetAlertSize(float width, float height);
void SetAlertContents(void (*callback)(void* userData), void* userData);

// While alerts are held (a tool call of the MCP server runs), the alert functions above open nothing: no
// one at the window asked for it, and the caller cannot see or dismiss it. What each alert says is kept
// for the call's answer instead, and its callback is never called, as for an alert another replaced.
void HoldAlerts(bool hold);
// The texts of the alerts raised while held since the last call (message, then detail, on lines of their
// own), oldest first.
std::vector<std::string> TakeHeldAlerts();
