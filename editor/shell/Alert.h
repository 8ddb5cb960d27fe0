#pragma once
// The editor's one shared alert: a modal question or message with buttons (drawn from the last added to
// the first, so the first is at the right), check boxes and text inputs. Preparing a new alert replaces
// the pending one; choosing a button closes it and calls the completion callback with the result.

#include "editor/shell/Pane.h"

#include <string>
#include <vector>

struct AlertResult
{
    int32_t button = 0;
    std::vector<bool> checks;
    std::vector<std::string> inputs;
};
using AlertCallback = void (*)(const AlertResult& result);

class ModalDialog : public ModalPane
{
public:
    ModalDialog();
    void Prepare(const char* message, AlertCallback callback);
    void DrawContents(const uint16_t* stageTextures) override;

    std::string message;
    AlertCallback callback = nullptr;
    std::string detail;
    std::vector<std::string> buttons;
    std::vector<std::string> checkBoxes;
    std::vector<std::string> textInputs;
    void (*contents)(void* userData) = nullptr;
    void* contentsUserData = nullptr;
    // The states of the check boxes and texts of the inputs while the alert is shown.
    std::vector<bool> checkStates;
    std::vector<std::string> inputTexts;
};

void ShowAlert(const char* message, const char* firstButton, AlertCallback callback);
void AddAlertButton(const char* label);
void AddAlertCheckBox(const char* label);
void AddAlertTextInput(const char* label);
void SetAlertDetail(const char* text);
void SetAlertSize(float width, float height);
void SetAlertContents(void (*callback)(void* userData), void* userData);
