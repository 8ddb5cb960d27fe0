#pragma once
// The program's folders and the path functions every host shares; opens disk files by name relative to
// the search directory. The path functions are pure: they neither touch the disk nor change their input.

#include "client/host/HostFwd.h"

#include <string>

class FileSystem_Base
{
public:
    virtual ~FileSystem_Base() = default;

    virtual void Initialize(const char* executablePath, const char* assetFolder) {}
    virtual void Shutdown() {}
    virtual bool FileExists(const char* path) { return false; }
    // The base form joins and turns every '/' into '\\' (the Windows form). Hosts that open files with '/'
    // paths override it.
    virtual std::string BuildOSPath(const char* directory, const char* name);
    // Empty when the host has no such folder.
    virtual std::string GetApplicationLocalDataDirectory() { return std::string(); }
    virtual std::string GetFileName(const char* path) { return std::string(); }

    /* Files by name; the caller owns the result, null when it did not open */
    // The search directory first, then the project directory.
    File_Disk* FileRead(const char* name);
    File_Disk* FileWrite(const char* name);
    // An existing file only.
    File_Disk* FileReadWrite(const char* name);

    /* Paths */
    static std::string SlashesToBackSlashes(const char* path);
    // Drops "./" components and folds "folder/../" away; '/' and '\\' both separate and stay as they are.
    static std::string MakePathCollapsed(const char* path);
    // The text after the last dot (the last character never counts as the dot); the whole path without one.
    static std::string GetFileExtension(const char* path);

    /* Folders */
    const std::string& GetSearchDirectory() const { return mSearchDirectory; }
    const std::string& GetProjectDirectory() const { return mProjectDirectory; }
    void SetProjectDirectory(const char* folder) { mProjectDirectory = folder != nullptr ? folder : ""; }

protected:
    File_Disk* Open(const std::string& directory, const char* name, FileMode_t mode);

    std::string mSearchDirectory;
    std::string mProjectDirectory;
    // For the host's own use (the editor keeps its layout file's path in the first).
    std::string mHostPath1;
    std::string mHostPath2;
};
