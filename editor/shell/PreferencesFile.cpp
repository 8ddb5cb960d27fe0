#include "editor/shell/PreferencesFile.h"

#include "editor/interface/EditorInterface.h"
#include "editor/windows/CredentialStore.h"
#include "editor/windows/EditorClient_Windows.h"
#include "engine/core/Archive.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Tvr
{
namespace
{
constexpr int32_t kChunkColorScheme = MakeTypeID("COLR");
constexpr int32_t kChunkLastProject = MakeTypeID("LPRJ");
constexpr int32_t kChunkBrowseFolder = MakeTypeID("LBRF");
constexpr int32_t kChunkClientId = MakeTypeID("ACID");
constexpr int32_t kChunkPlayInFullScreen = MakeTypeID("PLFS");
constexpr int32_t kChunkShowFps = MakeTypeID("SFPS");
constexpr int32_t kChunkSignedIn = MakeTypeID("ACCD");
constexpr int32_t kChunkToken = MakeTypeID("ACCK");
constexpr int32_t kChunkEmail = MakeTypeID("ACCU");

// The statistics client identifier: 21 characters and a NUL.
constexpr size_t kClientIdSize = 22;
// Far beyond any real preferences file: a larger one is not read into memory.
constexpr long kLargestFile = 16L * 1024 * 1024;

enum class FileState
{
    Missing,
    Damaged,
    Whole,
};

// The whole file, handed to the archive (which frees the buffer whether it decodes or not). A file that is
// there but does not decode, or whose checksum does not match, is damaged; a missing or empty one is not.
FileState DecodeFile(const std::string& path, Archive& archive)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return FileState::Missing;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        size = std::ftell(file);
    }
    if (size == 0)
    {
        std::fclose(file);
        return FileState::Missing;
    }
    if (size < 0 || size > kLargestFile || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return FileState::Damaged;
    }
    auto* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
    if (buffer == nullptr)
    {
        std::fclose(file);
        return FileState::Damaged;
    }
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    if (read != static_cast<size_t>(size))
    {
        delete[] buffer;
        return FileState::Damaged;
    }
    return archive.DecodeBuffer(buffer, read) && EditorClient_Windows::IsSealedWhole(archive) ? FileState::Whole
                                                                                              : FileState::Damaged;
}

void StartNewAnalyticsClient()
{
    char id[kClientIdSize] = {};
    MakeAnalyticsClientId(id, sizeof(id));
    StartAnalytics(id);
}

void ReadFlagInto(const Archive& archive, int32_t chunk, bool* value, const PreferenceValues& values,
                  const char* toggle)
{
    bool read = false;
    if (value == nullptr || !archive.ReadFirstFlag(chunk, read))
    {
        return;
    }
    *value = read;
    if (values.setMenuToggle)
    {
        values.setMenuToggle(toggle, read);
    }
}

void ReadAccount(const Archive& archive, CredentialStore* credentials)
{
    bool signedIn = false;
    if (!archive.ReadFirstFlag(kChunkSignedIn, signedIn))
    {
        return;
    }
    // A token in the file comes from an earlier version, which kept it there; the next write moves it.
    std::string token;
    if (!archive.ReadFirstString(kChunkToken, token) && credentials != nullptr)
    {
        credentials->Load(token);
    }
    std::string email;
    if (token.empty() || !archive.ReadFirstString(kChunkEmail, email))
    {
        return;
    }
    SetAccountCredentials(signedIn, token.c_str(), email.c_str());
}

// The file is written beside itself and then moved over the old one: a write cut short never leaves a
// damaged file behind, which would cost every preference at the next start.
void WriteFileWhole(const std::string& path, const unsigned char* bytes, size_t length)
{
    const std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        return;
    }
    const bool written = std::fwrite(bytes, 1, length, file) == length;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
    }
}
} // namespace

std::string PreferencesFilePath(const std::string& localDataFolder)
{
    return localDataFolder + "tavrel.prefs";
}

bool ReadPreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials)
{
    Archive archive;
    const FileState state = DecodeFile(path, archive);
    if (state != FileState::Whole)
    {
        // Nothing of a damaged file is used: a changed byte may have closed panes or moved the window anywhere.
        if (state == FileState::Damaged)
        {
            // The damaged bytes are kept beside it: the defaults written from now on never replace them.
            std::string kept = path + ".damaged";
            if (std::rename(path.c_str(), kept.c_str()) != 0)
            {
                kept = path;
            }
            if (values.tellDamaged)
            {
                values.tellDamaged(kept);
            }
        }
        StartNewAnalyticsClient();
        return false;
    }
    if (values.readWindowPlacement)
    {
        values.readWindowPlacement(archive);
    }
    for (size_t i = 0; i < values.paneOpen.size(); ++i)
    {
        bool open = false;
        if (values.paneOpen[i] != nullptr)
        {
            // Any byte but 0 opens the pane; without its chunk it is closed.
            *values.paneOpen[i] = archive.ReadFirstFlag(kPreferencePaneIds[i], open) && open;
        }
    }
    if (values.colorScheme != nullptr)
    {
        archive.ReadFirstValue(kChunkColorScheme, *values.colorScheme);
    }
    if (values.lastProjectPath != nullptr)
    {
        archive.ReadFirstString(kChunkLastProject, *values.lastProjectPath);
    }
    if (values.browseFolder != nullptr)
    {
        archive.ReadFirstString(kChunkBrowseFolder, *values.browseFolder);
    }
    ReadFlagInto(archive, kChunkPlayInFullScreen, values.playInFullScreen, values, "Play In Full Screen");
    ReadFlagInto(archive, kChunkShowFps, values.showFps, values, "Show FPS");

    const void* clientId = archive.BoundedPointer(archive.FindEntryIndex(kChunkClientId, 0), 0, kClientIdSize);
    if (clientId != nullptr)
    {
        char id[kClientIdSize + 1] = {};
        std::memcpy(id, clientId, kClientIdSize);
        StartAnalytics(id);
    }
    ReadAccount(archive, credentials);
    if (clientId == nullptr)
    {
        StartNewAnalyticsClient();
    }
    return true;
}

void WritePreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials)
{
    Archive archive;
    if (values.writeWindowPlacement)
    {
        values.writeWindowPlacement(archive);
    }
    for (size_t i = 0; i < values.paneOpen.size(); ++i)
    {
        archive.AddFlag(kPreferencePaneIds[i], -1, values.paneOpen[i] != nullptr && *values.paneOpen[i]);
    }
    if (values.colorScheme != nullptr)
    {
        archive.AddValue(kChunkColorScheme, -1, *values.colorScheme);
    }
    if (values.lastProjectPath != nullptr)
    {
        // The text and its NUL, so an empty path is one byte.
        archive.Add(kChunkLastProject, -1, values.lastProjectPath->c_str(), values.lastProjectPath->size() + 1, true);
    }
    if (values.browseFolder != nullptr)
    {
        archive.Add(kChunkBrowseFolder, -1, values.browseFolder->c_str(), values.browseFolder->size() + 1, true);
    }
    char clientId[kClientIdSize] = {};
    std::strncpy(clientId, GetAnalyticsClientId(), kClientIdSize - 1);
    archive.Add(kChunkClientId, -1, clientId, kClientIdSize, true);
    if (values.playInFullScreen != nullptr)
    {
        archive.AddFlag(kChunkPlayInFullScreen, -1, *values.playInFullScreen);
    }
    if (values.showFps != nullptr)
    {
        archive.AddFlag(kChunkShowFps, -1, *values.showFps);
    }

    bool signedIn = false;
    const char* token = nullptr;
    const char* email = nullptr;
    GetAccountCredentials(signedIn, token, email);
    archive.AddFlag(kChunkSignedIn, -1, signedIn);
    if (credentials != nullptr)
    {
        if (token != nullptr && token[0] != '\0')
        {
            credentials->Store(token);
        }
        else
        {
            credentials->Remove();
        }
    }
    // A signed-in account keeps its chunk even when the service gave no e-mail: the reader needs it.
    if (email != nullptr && (email[0] != '\0' || signedIn))
    {
        archive.Add(kChunkEmail, -1, email, std::strlen(email) + 1, true);
    }

    Archive sealed;
    EditorClient_Windows::SealPreferencesArchive(archive, sealed);
    unsigned char* buffer = nullptr;
    size_t length = 0;
    sealed.EncodeBuffer(&buffer, length);
    const std::unique_ptr<unsigned char[]> owned(buffer);
    if (buffer != nullptr && length > 0)
    {
        WriteFileWhole(path, buffer, length);
    }
}

bool InitPreferencesFile(const std::string& path, const PreferenceValues& values, CredentialStore* credentials)
{
    const bool read = ReadPreferencesFile(path, values, credentials);
    if (!read)
    {
        WritePreferencesFile(path, values, credentials);
    }
    return !read;
}
} // namespace Tvr
