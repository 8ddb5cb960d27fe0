#include "editor/windows/HostDialogs.h"

#include "platform/HostServices.h"

#include <optional>
#include <utility>

namespace
{
class DesktopDialogs : public HostDialogs
{
public:
    explicit DesktopDialogs(bool interface) : mInterface(interface) {}

    Answer AskYesNoCancel(const char* caption, const char* text) override
    {
        switch (Tvr::HostPlatform::ShowYesNoCancel(caption, text))
        {
        case Tvr::HostPlatform::MessageBoxAnswer::Yes:
            return Answer::Yes;
        case Tvr::HostPlatform::MessageBoxAnswer::No:
            return Answer::No;
        default:
            return Answer::Cancel;
        }
    }

    void ChooseFile(const FileRequest& request, FileAnswer answer) override
    {
        // One dialog at a time, as a modal one would be; a second request while one shows is refused.
        if (!mInterface || mBrowser.has_value())
        {
            answer(std::string());
            return;
        }
        mBrowser.emplace(request);
        mAnswer = std::move(answer);
    }

    void Draw() override
    {
        if (!mBrowser.has_value() || !mBrowser->Draw())
        {
            return;
        }
        // The answer may ask for another dialog, so the finished one goes first.
        const std::string chosen = mBrowser->Chosen();
        FileAnswer answer = std::move(mAnswer);
        mBrowser.reset();
        mAnswer = nullptr;
        if (answer)
        {
            answer(chosen);
        }
    }

    bool IsChoosing() const override { return mBrowser.has_value(); }

private:
    bool mInterface;
    std::optional<FileBrowser> mBrowser;
    FileAnswer mAnswer;
};
} // namespace

std::unique_ptr<HostDialogs> HostDialogs::CreateDesktop(bool interface)
{
    return std::make_unique<DesktopDialogs>(interface);
}
