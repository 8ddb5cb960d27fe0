#pragma once
// The questions the editor host asks the user: the unsaved-changes message box and the open, save and
// folder dialogs. Behind an interface so that tests answer from a script: the program uses the desktop's
// message box and the editor's own file browser.

#include "editor/windows/FileBrowser.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class HostDialogs
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel,
    };
    // The chosen path; empty when the dialog was cancelled.
    using FileAnswer = std::function<void(const std::string& chosen)>;

    virtual ~HostDialogs() = default;
    // A warning with Yes, No and Cancel; Cancel when it cannot be shown.
    virtual Answer AskYesNoCancel(const char* caption, const char* text) = 0;
    // Asks for a file or folder. The answer comes once, perhaps later (a dialog drawn over the following
    // frames): callers finish their command in it. Without a way to ask, it is cancelled at once.
    virtual void ChooseFile(const FileRequest& request, FileAnswer answer) { answer(std::string()); }
    // Once a frame inside the interface frame, after everything else: draws a dialog being shown.
    virtual void Draw() {}
    // A dialog is waiting for the user.
    virtual bool IsChoosing() const { return false; }

    // The desktop's message box (SDL) and the editor's file browser; with interface false (no interface
    // is drawn, as when running headless) every file dialog is cancelled at once.
    static std::unique_ptr<HostDialogs> CreateDesktop(bool interface = true);
    // The text broken into lines of at most width characters, at spaces where it can be and inside a word
    // longer than a line; its own line breaks are kept. The desktop's message box is as wide as its longest
    // line: a paragraph on one line would make it wider than the screen and put its buttons out of sight.
    static std::string WrapMessage(const char* text, size_t width = kMessageWidth);
    static constexpr size_t kMessageWidth = 64;
};
