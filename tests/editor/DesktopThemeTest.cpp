// The editor light or dark as the desktop prefers: GTK_THEME's variant, then the desktop portal's
// appearance setting, read when the editor starts and again at the desktop's notice of a change; --light
// keeps the light mode. The desktop is a stand-in of the test's.
#include "editor/windows/DesktopTheme.h"
#include "editor/shell/EditorTheme.h"
#include "tests/editor/ShellFixture.h"

using namespace ShellTest;
using Scheme = DesktopTheme::Scheme;

namespace
{
Scheme sGtkTheme = Scheme::NoPreference;
Scheme sPortal = Scheme::NoPreference;

class DesktopThemeTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        sGtkTheme = Scheme::NoPreference;
        sPortal = Scheme::NoPreference;
        DesktopTheme::SetReaders({[] { return sGtkTheme; }, [] { return sPortal; }});
        ClientCommon_Windows::SetThemeHandler(&ApplyEditorStyle);
        // No session bus to listen on: the test gives the notices itself.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        mOldBus = bus != nullptr ? bus : "";
        mHadBus = bus != nullptr;
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tvr-no-bus", 1);
    }
    void TearDown() override
    {
        // Later tests find the dark palette, as the editor starts without a window.
        if (ImGui::GetCurrentContext() != nullptr)
        {
            ApplyEditorStyle(true);
        }
        ShellFixture::TearDown();
        ClientCommon_Windows::SetThemeHandler(nullptr);
        DesktopTheme::SetReaders(DesktopTheme::DesktopReaders());
        if (mHadBus)
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", mOldBus.c_str(), 1);
        }
        else
        {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    std::string mOldBus;
    bool mHadBus = false;
};
} // namespace

TEST(DesktopTheme, PreferencesFromGtkThemeAndThePortal)
{
    const struct
    {
        const char* gtkTheme;
        Scheme scheme;
    } themes[] = {{"Adwaita:dark", Scheme::Dark},     {"Adwaita:light", Scheme::Light},
                  {"Adwaita-dark", Scheme::Dark},     {"Adwaita", Scheme::NoPreference},
                  {"Adwaita:", Scheme::NoPreference}, {"-dark", Scheme::NoPreference},
                  {"", Scheme::NoPreference},         {nullptr, Scheme::NoPreference}};
    for (const auto& row : themes)
    {
        EXPECT_EQ(row.scheme, DesktopTheme::FromGtkTheme(row.gtkTheme)) << (row.gtkTheme ? row.gtkTheme : "null");
    }
    EXPECT_EQ(Scheme::NoPreference, DesktopTheme::FromPortalValue(0));
    EXPECT_EQ(Scheme::Dark, DesktopTheme::FromPortalValue(1));
    EXPECT_EQ(Scheme::Light, DesktopTheme::FromPortalValue(2));
    EXPECT_EQ(Scheme::NoPreference, DesktopTheme::FromPortalValue(7));

    // GTK_THEME first, then the portal; dark when neither prefers.
    const struct
    {
        Scheme gtkTheme;
        Scheme portal;
        bool dark;
    } orders[] = {{Scheme::Light, Scheme::Dark, false},
                  {Scheme::Dark, Scheme::Light, true},
                  {Scheme::NoPreference, Scheme::Light, false},
                  {Scheme::NoPreference, Scheme::NoPreference, true}};
    static Scheme sFirst;
    static Scheme sSecond;
    DesktopTheme::SetReaders({[] { return sFirst; }, [] { return sSecond; }});
    DesktopTheme theme;
    for (const auto& row : orders)
    {
        sFirst = row.gtkTheme;
        sSecond = row.portal;
        EXPECT_EQ(row.dark, theme.IsDark());
    }
    DesktopTheme::SetReaders(DesktopTheme::DesktopReaders());
}

// The desktop's own readers without a desktop: GTK_THEME from the environment, no portal on a bus that is
// not there, and nothing to listen to.
TEST(DesktopTheme, WithoutASessionBusOnlyGtkThemeCounts)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string oldBus = bus != nullptr ? bus : "";
    const char* gtk = std::getenv("GTK_THEME");
    const std::string oldGtk = gtk != nullptr ? gtk : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tvr-no-bus", 1);
    DesktopTheme theme;
    setenv("GTK_THEME", "Adwaita:light", 1);
    EXPECT_FALSE(theme.IsDark());
    unsetenv("GTK_THEME");
    EXPECT_TRUE(theme.IsDark());
    theme.Watch();
    EXPECT_FALSE(theme.PollChanged());
    theme.NoteChanged();
    EXPECT_TRUE(theme.PollChanged());
    EXPECT_FALSE(theme.PollChanged()) << "one change, one notice";
    bus != nullptr ? setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1) : unsetenv("DBUS_SESSION_BUS_ADDRESS");
    gtk != nullptr ? setenv("GTK_THEME", oldGtk.c_str(), 1) : unsetenv("GTK_THEME");
}

TEST_F(DesktopThemeTest, TheEditorFollowsTheDesktopAtStartAndAtItsNotices)
{
    sPortal = Scheme::Light;
    mTheme = ClientCommon_Windows::ThemeChoice::Desktop;
    Start();
    Frame();
    EXPECT_FALSE(EditorTheme::IsDark());
    const ImVec4 lightWindow = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    EXPECT_GT(lightWindow.x, 0.5f);
    EXPECT_FLOAT_EQ(4.0f, ImGui::GetStyle().WindowRounding);

    // Read again only when the desktop says it changed.
    sPortal = Scheme::Dark;
    Frame(2);
    EXPECT_FALSE(EditorTheme::IsDark());
    mClient->GetDesktopTheme().NoteChanged();
    Frame();
    EXPECT_TRUE(EditorTheme::IsDark());
    EXPECT_LT(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, 0.5f);
    Stop();

    // The light mode asked for holds against the desktop and its notices.
    mTheme = ClientCommon_Windows::ThemeChoice::Light;
    Start();
    Frame();
    EXPECT_FALSE(EditorTheme::IsDark());
    mClient->GetDesktopTheme().NoteChanged();
    Frame();
    EXPECT_FALSE(EditorTheme::IsDark());
}
