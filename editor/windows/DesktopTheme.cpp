/*
 * Decides between dark and light by asking two reader functions in turn, and separately notes when
 * the portal reports a change. The readers sit in one static table shared by all DesktopTheme
 * objects, so replacing them affects every instance. Watch subscribes on the session bus;
 * PollChanged runs the waiting callbacks, and a matching one sets the flag that PollChanged then
 * returns and clears. The notice's own value is discarded, so the new preference comes from
 * calling IsDark again.
 */
#include "editor/windows/DesktopTheme.h"

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// A portal that does not answer in this time counts as none: the editor starts regardless.
constexpr int kPortalTimeoutMs = 500;

DesktopTheme::Scheme ReadGtkTheme()
{
    return DesktopTheme::FromGtkTheme(std::getenv("GTK_THEME"));
}

// The session bus, or null when there is none; the caller owns the reference.
GDBusConnection* SessionBus()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error != nullptr)
    {
        g_error_free(error);
    }
    return bus;
}

// Blocks the calling thread while it waits for the reply. A missing bus, a failed call and a value
// that is not a uint32 all end as NoPreference.
DesktopTheme::Scheme ReadPortal()
{
    GDBusConnection* bus = SessionBus();
    if (bus == nullptr)
    {
        return DesktopTheme::Scheme::NoPreference;
    }
    GError* error = nullptr;
    // Not started for this question when it is not running: a desktop without a portal has no setting.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortalName, kPortalPath, kSettingsInterface, "Read", g_variant_new("(ss)", kAppearance, kColorScheme),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (error != nullptr)
    {
        g_error_free(error);
    }
    if (reply == nullptr)
    {
        return DesktopTheme::Scheme::NoPreference;
    }
    GVariant* value = nullptr;
    // The "v" format hands out a new reference, so the reply can be released at once while value
    // must be released at the end.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    // Older portals wrap the value in one more variant.
    while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT))
    {
        GVariant* inner = g_variant_get_variant(value);
        // The inner value has its own reference by now, so the wrapper can go. A uint32 1 inside
        // one extra variant takes one turn of this loop and then reads as Dark.
        g_variant_unref(value);
        value = inner;
    }
    DesktopTheme::Scheme scheme = DesktopTheme::Scheme::NoPreference;
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32))
    {
        scheme = DesktopTheme::FromPortalValue(g_variant_get_uint32(value));
    }
    if (value != nullptr)
    {
        g_variant_unref(value);
    }
    return scheme;
}

DesktopTheme::Readers sReaders = DesktopTheme::DesktopReaders();
} // namespace

// The portal's notices arrive in a main context of the watcher's own, which PollChanged runs without
// waiting: the editor's frame stays the only loop.
struct DesktopTheme::Watcher
{
    GMainContext* context = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;

    static void OnSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer owner)
    {
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // g_variant_get needs a format that matches the value's type, so a notice of another shape
        // is dropped before it is unpacked.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)")))
        {
            return;
        }
        // The "&s" strings point into parameters and must not be freed; "v" gives a reference of
        // its own, released below.
        g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
        if (value != nullptr)
        {
            g_variant_unref(value);
        }
        if (space != nullptr && key != nullptr && std::strcmp(space, kAppearance) == 0 &&
            std::strcmp(key, kColorScheme) == 0)
        {
            static_cast<DesktopTheme*>(owner)->NoteChanged();
        }
    }

    // Unsubscribing comes first and needs the bus, so the connection is released after it and the
    // context last.
    ~Watcher()
    {
        if (bus != nullptr)
        {
            if (subscription != 0)
            {
                g_dbus_connection_signal_unsubscribe(bus, subscription);
            }
            g_object_unref(bus);
        }
        if (context != nullptr)
        {
            // Whatever the unsubscription left to run goes before the context.
            while (g_main_context_iteration(context, FALSE))
            {
            }
            g_main_context_unref(context);
        }
    }
};

DesktopTheme::Scheme DesktopTheme::FromGtkTheme(const char* value)
{
    if (value == nullptr)
    {
        return Scheme::NoPreference;
    }
    const std::string_view text(value);
    // Once there is a colon, the text after the last one decides alone: "Name-dark:light" is
    // Light, and "Name-dark:" is NoPreference despite its ending.
    const size_t colon = text.rfind(':');
    if (colon != std::string_view::npos)
    {
        const std::string_view variant = text.substr(colon + 1);
        return variant == "dark" ? Scheme::Dark : variant == "light" ? Scheme::Light : Scheme::NoPreference;
    }
    constexpr std::string_view kDarkEnding = "-dark";
    // The length must exceed the ending's five characters, so "Name-dark" is Dark but a bare
    // "-dark" names no theme.
    return text.size() > kDarkEnding.size() && text.substr(text.size() - kDarkEnding.size()) == kDarkEnding
               ? Scheme::Dark
               : Scheme::NoPreference;
}

DesktopTheme::Scheme DesktopTheme::FromPortalValue(uint32_t value)
{
    return value == 1 ? Scheme::Dark : value == 2 ? Scheme::Light : Scheme::NoPreference;
}

DesktopTheme::Readers DesktopTheme::DesktopReaders()
{
    return {&ReadGtkTheme, &ReadPortal};
}

void DesktopTheme::SetReaders(const Readers& readers)
{
    sReaders = readers;
}

DesktopTheme::DesktopTheme() = default;

// Defined here because the unique_ptr needs the complete Watcher type to delete it.
DesktopTheme::~DesktopTheme() = default;

bool DesktopTheme::IsDark() const
{
    for (Scheme (*read)() : {sReaders.gtkTheme, sReaders.portal})
    {
        // A null reader counts as no preference. The loop returns at the first answer, so a
        // GTK_THEME that decides spares the blocking portal call.
        const Scheme scheme = read != nullptr ? read() : Scheme::NoPreference;
        if (scheme != Scheme::NoPreference)
        {
            return scheme == Scheme::Dark;
        }
    }
    return true;
}

void DesktopTheme::Watch()
{
    if (mWatcher != nullptr)
    {
        return;
    }
    // Kept local until the subscription is made: without a bus mWatcher stays null, and a later
    // Watch tries again.
    auto watcher = std::make_unique<Watcher>();
    watcher->bus = SessionBus();
    if (watcher->bus == nullptr)
    {
        return;
    }
    watcher->context = g_main_context_new();
    // A signal is delivered in the main context that was the thread's default when it was subscribed to.
    g_main_context_push_thread_default(watcher->context);
    watcher->subscription = g_dbus_connection_signal_subscribe(
        watcher->bus, nullptr, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
        &Watcher::OnSettingChanged, this, nullptr);
    g_main_context_pop_thread_default(watcher->context);
    mWatcher = std::move(watcher);
}

void DesktopTheme::StopWatching()
{
    mWatcher.reset();
}

bool DesktopTheme::PollChanged()
{
    if (mWatcher != nullptr && mWatcher->context != nullptr)
    {
        while (g_main_context_iteration(mWatcher->context, FALSE))
        {
        }
    }
    // Several notices taken in one poll give a single true. NoteChanged sets the same flag, so
    // this also works without a watcher.
    const bool changed = mChanged;
    mChanged = false;
    return changed;
}
