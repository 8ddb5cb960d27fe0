// The editor light or dark as the desktop prefers: GTK_THEME's variant, then the desktop portal's
// appearance setting, read when the editor starts and again at the desktop's notice of a change; --light
// keeps the light mode. The desktop is a stand-in of the test's.
#include "editor/windows/DesktopTheme.h"
#include "editor/shell/EditorTheme.h"
#include "tests/editor/ShellFixture.h"
#include "tests/support/WaitFor.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <thread>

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

namespace
{
constexpr const char* kPortalXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

// A desktop portal of the test's own on a private session bus (a dbus-daemon of GLib's test kit): it answers
// the appearance setting as an older portal does (a variant in a variant) and sends change notices. It
// serves from a thread of its own while the test's side calls it synchronously.
class StandInPortal
{
public:
    explicit StandInPortal(uint32_t scheme) : mScheme(scheme)
    {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        mHadAddress = address != nullptr;
        mOldAddress = mHadAddress ? address : "";
        mBus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(mBus);
        mContext = g_main_context_new();
        mLoop = g_main_loop_new(mContext, FALSE);
        mThread = std::thread([this] { Serve(); });
        Tvr::Test::WaitFor([this] { return mReady.load(); },
                           [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    }
    ~StandInPortal()
    {
        g_main_context_invoke(
            mContext,
            [](gpointer loop) -> gboolean
            {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            mLoop);
        mThread.join();
        if (mConnection != nullptr)
        {
            g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
            g_object_unref(mConnection);
        }
        g_main_loop_unref(mLoop);
        g_main_context_unref(mContext);
        g_test_dbus_down(mBus);
        g_object_unref(mBus);
        mHadAddress ? setenv("DBUS_SESSION_BUS_ADDRESS", mOldAddress.c_str(), 1) : unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    bool Ready() const { return mReady.load() && mConnection != nullptr; }
    void SetScheme(uint32_t scheme) { mScheme = scheme; }
    void Notify(const char* space, const char* key)
    {
        g_dbus_connection_emit_signal(
            mConnection, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
            "SettingChanged", g_variant_new("(ssv)", space, key, g_variant_new_uint32(mScheme.load())), nullptr);
        g_dbus_connection_flush_sync(mConnection, nullptr, nullptr);
    }

private:
    void Serve()
    {
        g_main_context_push_thread_default(mContext);
        mConnection = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(mBus),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (mConnection != nullptr)
        {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
            static const GDBusInterfaceVTable kCalls = {&StandInPortal::OnCall, nullptr, nullptr, {}};
            g_dbus_connection_register_object(mConnection, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                              &kCalls, this, nullptr, nullptr);
            g_dbus_node_info_unref(info);
            GVariant* owned = g_dbus_connection_call_sync(
                mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (owned != nullptr)
            {
                g_variant_unref(owned);
            }
        }
        mReady = true;
        g_main_loop_run(mLoop);
        g_main_context_pop_thread_default(mContext);
    }
    static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        const gchar* space = "";
        const gchar* key = "";
        g_variant_get(parameters, "(&s&s)", &space, &key);
        if (std::strcmp(method, "Read") == 0 && std::strcmp(space, "org.freedesktop.appearance") == 0 &&
            std::strcmp(key, "color-scheme") == 0)
        {
            const uint32_t scheme = static_cast<StandInPortal*>(self)->mScheme.load();
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
            return;
        }
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "Requested setting not found");
    }

    std::atomic<uint32_t> mScheme;
    std::atomic<bool> mReady{false};
    GTestDBus* mBus = nullptr;
    GMainContext* mContext = nullptr;
    GMainLoop* mLoop = nullptr;
    GDBusConnection* mConnection = nullptr;
    std::thread mThread;
    bool mHadAddress = false;
    std::string mOldAddress;
};

// Frames of the editor's loop (10 ms apart) until the theme hears of a change, for at most that long: a change
// that must come is waited for as long as a busy machine needs, one that must not for a third of a second.
bool HeardChange(DesktopTheme& theme, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (theme.PollChanged())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

// The portal itself over a session bus: its setting read, its notices of the appearance heard and others
// not.
TEST(DesktopTheme, ThePortalIsReadAndHeardOverTheSessionBus)
{
    const char* gtk = std::getenv("GTK_THEME");
    const std::string oldGtk = gtk != nullptr ? gtk : "";
    unsetenv("GTK_THEME");
    {
        StandInPortal portal(2);
        ASSERT_TRUE(portal.Ready());
        DesktopTheme theme;
        EXPECT_EQ(Scheme::Light, DesktopTheme::DesktopReaders().portal());
        EXPECT_FALSE(theme.IsDark());
        theme.Watch();
        portal.SetScheme(1);
        portal.Notify("org.gnome.desktop.interface", "font-name");
        EXPECT_FALSE(HeardChange(theme, std::chrono::milliseconds(300))) << "another setting";
        portal.Notify("org.freedesktop.appearance", "color-scheme");
        EXPECT_TRUE(HeardChange(theme));
        EXPECT_TRUE(theme.IsDark());
        portal.SetScheme(0);
        EXPECT_TRUE(theme.IsDark()) << "no preference: dark";
        theme.StopWatching();
    }
    if (gtk != nullptr)
    {
        setenv("GTK_THEME", oldGtk.c_str(), 1);
    }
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
