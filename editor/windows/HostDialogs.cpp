#include "editor/windows/HostDialogs.h"

#include "platform/HostServices.h"

#include <algorithm>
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
        switch (Tvr::HostPlatform::ShowYesNoCancel(caption, WrapMessage(text).c_str()))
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

std::string HostDialogs::WrapMessage(const char* text, size_t width)
{
    const std::string source = text != nullptr ? text : "";
    // Characters, not bytes: a continuation byte of UTF-8 adds none.
    const auto length = [](const std::string& part)
    {
        size_t count = 0;
        for (const char c : part)
        {
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return count;
    };
    std::string wrapped;
    size_t start = 0;
    while (start <= source.size())
    {
        const size_t end = std::min(source.find('\n', start), source.size());
        std::string line;
        size_t at = start;
        while (at < end)
        {
            const size_t space = std::min(source.find(' ', at), end);
            std::string word = source.substr(at, space - at);
            at = space + 1;
            if (!line.empty() && length(line) + 1 + length(word) > width)
            {
                wrapped += line + '\n';
                line.clear();
            }
            // A word longer than a line is cut at the width, on a character's first byte.
            while (length(word) > width && width > 0)
            {
                size_t cut = 0;
                for (size_t count = 0; cut < word.size(); ++cut)
                {
                    if ((static_cast<unsigned char>(word[cut]) & 0xC0) != 0x80 && count++ == width)
                    {
                        break;
                    }
                }
                wrapped += (line.empty() ? "" : line + ' ') + word.substr(0, cut) + '\n';
                line.clear();
                word.erase(0, cut);
            }
            line += (line.empty() ? "" : " ") + word;
        }
        wrapped += line;
        if (end == source.size())
        {
            break;
        }
        wrapped += '\n';
        start = end + 1;
    }
    return wrapped;
}

std::unique_ptr<HostDialogs> HostDialogs::CreateDesktop(bool interface)
{
    return std::make_unique<DesktopDialogs>(interface);
}
