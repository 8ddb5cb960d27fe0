/*
 * Turns the program's folder into the search directory where the package is first looked for, and
 * answers path questions with plain '/' string work and stat. Initialize has to run before the
 * search directory is read; the data folder instead depends on the identifier held at the time of
 * the call.
 */
#include "player_macos/FileSystem_MacOS.h"

#include "client/host/Client.h"
#include "platform/HostServices.h"

#include <sys/stat.h>

void FileSystem_MacOS::Initialize(const char* executablePath, const char* assetFolder)
{
    const std::string executable = MakePathCollapsed(executablePath);
    if (gClient != nullptr)
    {
        gClient->Log_Debug("Initializing File System");
        gClient->Log_Debug("Executable Path: %s", executable.c_str());
    }
    std::string search = executable;
    if (assetFolder != nullptr)
    {
        if (search.empty() || search.back() != '/')
        {
            search += '/';
        }
        search += assetFolder;
        // Never empty here, even for an empty asset folder, since a '/' was ensured above.
        if (search.back() != '/')
        {
            search += '/';
        }
    }
    mSearchDirectory = MakePathCollapsed(search.c_str());
    if (gClient != nullptr)
    {
        gClient->Log_Debug("Search Directory: %s", mSearchDirectory.c_str());
    }
}

bool FileSystem_MacOS::FileExists(const char* path)
{
    struct stat info;
    // Folders count too, which the player's check for "shaders" relies on.
    return path != nullptr && stat(path, &info) == 0;
}

std::string FileSystem_MacOS::BuildOSPath(const char* directory, const char* name)
{
    std::string joined = directory != nullptr ? directory : "";
    joined += name != nullptr ? name : "";
    return joined;
}

std::string FileSystem_MacOS::GetApplicationLocalDataDirectory()
{
    const std::string root = Tvr::HostPlatform::GetUserDataRoot();
    // The identifier must stay a single component, or the folder could land outside the root.
    if (root.empty() || mIdentifier.empty() || mIdentifier.find('/') != std::string::npos || mIdentifier == "." ||
        mIdentifier == "..")
    {
        return std::string();
    }
    const std::string folder = root + "/" + mIdentifier;
    return Tvr::HostPlatform::MakeWritableFolder(folder) ? folder : std::string();
}

std::string FileSystem_MacOS::GetFileName(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    const size_t slash = text.rfind('/');
    // "a/b" gives "b" but "a/b/" gives an empty name, so LoadProjectWithPath strips trailing
    // slashes first.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}
