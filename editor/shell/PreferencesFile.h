#pragma once
// The editor's per-user preferences, "tavrel.prefs" in its local data folder: one engine archive of
// four-character chunks at the top level, in this order: 'PSUM', a checksum of all the others; the window
// placement (written by the host), one open flag per non-modal fixed pane, 'COLR', 'LPRJ', 'LBRF', 'ACID',
// 'PLFS', 'SFPS', 'ACCD' and, when there is one or the account is signed in, 'ACCU'. The account's token goes
// to the credential store, never into the file; a token found in an old file's 'ACCK' chunk is still read. The
// shell points the functions below at its own values. Main thread only.

#include "engine/core/CoreFwd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Tvr
{
class Archive;
class CredentialStore;

// The non-modal fixed panes, in the shell's pane order: the chunk of each keeps whether it is open.
inline constexpr std::array<int32_t, 15> kPreferencePaneIds = {
    MakeTypeID("STAG"), MakeTypeID("INSP"), MakeTypeID("PROJ"), MakeTypeID("SNAP"), MakeTypeID("TOOL"),
    MakeTypeID("OBJS"), MakeTypeID("LAYR"), MakeTypeID("VARS"), MakeTypeID("PSET"), MakeTypeID("TXDB"),
    MakeTypeID("LIST"), MakeTypeID("DBUG"), MakeTypeID("CHAN"), MakeTypeID("APAL"), MakeTypeID("NETW")};

// What the preferences read and write. A null value is neither read nor written (a null pane flag is
// written as closed); a missing hook does nothing.
struct PreferenceValues
{
    // Open flags, in the order of kPreferencePaneIds.
    std::array<bool*, kPreferencePaneIds.size()> paneOpen{};
    int32_t* colorScheme = nullptr;
    std::string* lastProjectPath = nullptr;
    // Where the New Project and Export folder browsers open.
    std::string* browseFolder = nullptr;
    bool* playInFullScreen = nullptr;
    bool* showFps = nullptr;

    // Adds the window's chunks first in the file.
    std::function<void(Archive& archive)> writeWindowPlacement;
    // Puts the window where a file that was read says.
    std::function<bool(const Archive& archive)> readWindowPlacement;
    // Sets a menu toggle ("Play In Full Screen", "Show FPS") to the state read.
    std::function<void(const char* name, bool state)> setMenuToggle;
    // Says that the file was damaged and was not used (every value keeps what it held); the path is where its
    // bytes are kept (the file's own name with ".damaged" added, or its own when it could not be moved).
    std::function<void(const std::string& path)> tellDamaged;
};

// localDataFolder + "tavrel.prefs" (the folder ends in a separator).
std::string PreferencesFilePath(const std::string& localDataFolder);

// Reads the file into the values and starts the usage statistics with its client identifier (a new one when
// it holds none). False, with every value left as it was and a new identifier, for a missing, empty or
// damaged file (one that does not decode, whose checksum does not match, or which without a checksum holds a
// chunk no older editor wrote: it is moved aside and tellDamaged hears of it). A chunk
// shorter than its value counts as missing; a pane without its chunk is closed.
bool ReadPreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials);

// Writes the values, the statistics identifier and the account to the file (replacing it as a whole) and
// the account's token to the credential store (removing the stored one when there is none). A file that
// cannot be written is skipped without a word.
void WritePreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials);

// Start-up: reads the file and, when that failed, writes one with the current values at once. Answers
// whether the dock layout is to be reset on the first frame (no file was read).
bool InitPreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials);
} // namespace Tvr
