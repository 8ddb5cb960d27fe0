#pragma once
// The desktop's light or dark preference, and its notices when that changes. GTK_THEME comes first (it
// names the theme for this program alone, its variant after a colon: "Adwaita:dark"), then the desktop
// portal's appearance setting (org.freedesktop.appearance color-scheme over the session bus); with no
// preference anywhere the editor is dark. Main thread only.

#include <cstdint>
#include <memory>

class DesktopTheme
{
public:
    enum class Scheme
    {
        NoPreference,
        Dark,
        Light,
    };
    // ":dark" or ":light" after the theme's name, or a theme named "…-dark".
    static Scheme FromGtkTheme(const char* value);
    // The portal's color-scheme: 1 prefers dark, 2 prefers light, anything else none.
    static Scheme FromPortalValue(uint32_t value);

    // Where the preference is read; tests put their own in place of the desktop's.
    struct Readers
    {
        Scheme (*gtkTheme)();
        Scheme (*portal)();
    };
    static Readers DesktopReaders();
    static void SetReaders(const Readers& readers);

    DesktopTheme();
    ~DesktopTheme();
    DesktopTheme(const DesktopTheme&) = delete;
    DesktopTheme& operator=(const DesktopTheme&) = delete;

    bool IsDark() const;
    // Listens for the portal's notices of a changed appearance (nothing when no session bus answers).
    void Watch();
    void StopWatching();
    // Once a frame: takes the notices that came; true once after each change of the appearance.
    bool PollChanged();
    // A notice of a change (the portal's, or a test's).
    void NoteChanged() { mChanged = true; }

private:
    struct Watcher;
    std::unique_ptr<Watcher> mWatcher;
    bool mChanged = false;
};
