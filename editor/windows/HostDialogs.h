#pragma once
// The questions the editor host asks the user through the desktop. Behind an interface so that tests
// answer from a script: the program uses the desktop's message box.

#include <memory>

class HostDialogs
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel,
    };

    virtual ~HostDialogs() = default;
    // A warning with Yes, No and Cancel; Cancel when it cannot be shown.
    virtual Answer AskYesNoCancel(const char* caption, const char* text) = 0;

    // The desktop's message box (SDL).
    static std::unique_ptr<HostDialogs> CreateDesktop();
};
