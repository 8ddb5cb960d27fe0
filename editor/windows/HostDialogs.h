#pragma once
// The questions the editor host asks the user: Yes, No or Cancel (unsaved changes, a damaged file) and the
// open, save and folder dialogs. Behind an interface so that tests answer from a script: the program draws
// both inside its own window, with the interface, and hands the answer over when the user gives it.

#include "editor/windows/FileBrowser.h"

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
    using Answered = std::function<void(Answer answer)>;

    virtual ~HostDialogs() = default;
    // A warning with Yes, No and Cancel. The answer comes once, perhaps later (a question drawn over the following
    // frames): callers finish their command in it. Cancel at once when it cannot be shown (no interface, or
    // another question or file dialog is waiting for its answer: one at a time, as a modal one would be).
    virtual void Ask(const char* caption, const std::string& text, Answered answer) { answer(Answer::Cancel); }
    // Asks for a file or folder. The answer comes once, perhaps later (a dialog drawn over the following
    // frames): callers finish their command in it. Without a way to ask, it is cancelled at once.
    virtual void ChooseFile(const FileRequest& request, FileAnswer answer) { answer(std::string()); }
    // Once a frame inside the interface frame, after everything else: draws a dialog being shown.
    virtual void Draw() {}
    // A question or a file dialog is waiting for the user.
    virtual bool IsChoosing() const { return false; }

    // The editor's own question box and file browser, drawn with the interface; with interface false (no
    // interface is drawn) every question and file dialog is cancelled at once.
    static std::unique_ptr<HostDialogs> CreateDesktop(bool interface = true);
    // The question box's width at most, and its least gap to the window's edges: it lies wholly inside the
    // window however small, its text wrapped to its width.
    static constexpr float kQuestionWidth = 520.0f;
    static constexpr float kQuestionMargin = 16.0f;
    static constexpr float kQuestionButtonWidth = 96.0f;
};
