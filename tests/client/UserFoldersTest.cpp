// The per-user data and cache folders the player keeps its saves and program binaries in: the XDG variable
// when it is absolute, else the folder under $HOME, never a trailing '/'.
#include "platform/HostServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets or unsets an environment variable for one scope and puts the previous state back at its
// end.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
        {
            // Copies the text, since the pointer from getenv may not survive the setenv or
            // unsetenv that follows.
            mOld = old;
        }
        if (value != nullptr)
        {
            setenv(name, value, 1);
        }
        else
        {
            unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        // An empty optional means the variable was unset; a variable that was set to an empty text
        // is set to that again.
        if (mOld)
        {
            setenv(mName, mOld->c_str(), 1);
        }
        else
        {
            unsetenv(mName);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the test passes literals.
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(UserFolders, XdgVariableWhenAbsoluteElseUnderHome)
{
    // In the second row the relative XDG value is passed over and "/home/u/" loses its slash
    // before "/.local/share" is added. With neither path absolute, the result is empty.
    const struct
    {
        const char* xdg;
        const char* home;
        const char* data;
        const char* cache;
    } cases[] = {
        {"/x/y//", "/home/u", "/x/y", "/x/y"},
        {"relative", "/home/u/", "/home/u/.local/share", "/home/u/.cache"},
        {nullptr, "/", "/.local/share", "/.cache"},
        {"", "relative", "", ""},
        {nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        const ScopedVariable home("HOME", c.home);
        const ScopedVariable data("XDG_DATA_HOME", c.xdg);
        const ScopedVariable cache("XDG_CACHE_HOME", c.xdg);
        EXPECT_EQ(Tvr::HostPlatform::GetUserDataRoot(), c.data);
        EXPECT_EQ(Tvr::HostPlatform::GetUserCacheRoot(), c.cache);
    }
}
} // namespace
