#include "editor/windows/HostDialogs.h"

#include "platform/HostServices.h"

namespace
{
class DesktopDialogs : public HostDialogs
{
public:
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
};
} // namespace

std::unique_ptr<HostDialogs> HostDialogs::CreateDesktop()
{
    return std::make_unique<DesktopDialogs>();
}
