#pragma once
// The editor's file system: its own asset folder (the search directory), the open project's folder,
// the per-user local data folder with the interface's layout file, and the folder scan that builds the
// project tree. Paths use '/' between folders everywhere on this system; splitting also accepts '\\',
// because project data written elsewhere may carry it.

#include "client/host/FileSystem_Base.h"

#include <string>

struct FolderDescription;

class FileSystem_Windows : public FileSystem_Base
{
public:
    static constexpr char kSeparator = '/';

    // The search directory is executablePath + '/' + assetFolder + '/' (collapsed); the local data folder
    // is created with every missing parent, and the layout file sits in it.
    void Initialize(const char* executablePath, const char* assetFolder) override;
    // True when the path (as given, or under the search or project directory) names a file that opens.
    bool FileExists(const char* path) override;
    // Joins without changing any separator.
    std::string BuildOSPath(const char* directory, const char* name) override;
    // $XDG_CONFIG_HOME/tavrel/ (used only when absolute), else $HOME/.config/tavrel/, ending in '/'.
    // Without either (no home folder) the folder "tavrel/" under the system's temporary folder, so the
    // editor still has somewhere to keep its files.
    std::string GetApplicationLocalDataDirectory() override;
    // The part after the last '/' or '\\'; the whole path without either.
    std::string GetFileName(const char* path) override;

    // Rebuilds folder's children from the disk, recursively: dot names are left out, folders' paths end
    // in '/', children are sorted by name in natural order. A folder that cannot be read gives an empty
    // item (logged as a warning); a missing one leaves folder empty with its fullPath set.
    void ScanFolder(const std::string& folderPath, FolderDescription& folder);

    const std::string& GetLayoutFilePath() const { return mHostPath1; }

private:
    void ScanInto(const std::string& directory, FolderDescription& folder, int depth);
};
