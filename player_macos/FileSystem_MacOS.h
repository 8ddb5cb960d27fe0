#pragma once
// The player's file system: '/' paths joined as they are, the search directory inside the program's
// folder, and the per-user data folder for save games.

#include "client/host/FileSystem_Base.h"

#include <string>

class FileSystem_MacOS : public FileSystem_Base
{
public:
    // The search directory becomes the collapsed executable path, '/', the asset folder and '/'.
    void Initialize(const char* executablePath, const char* assetFolder) override;
    void Shutdown() override {}
    bool FileExists(const char* path) override;
    std::string BuildOSPath(const char* directory, const char* name) override;
    // The user's data folder (XDG) followed by the application identifier, created when missing; no
    // trailing '/'. Empty when there is no such folder or it cannot be made or written into.
    std::string GetApplicationLocalDataDirectory() override;
    std::string GetFileName(const char* path) override;

    // The last component of the data folder.
    void SetApplicationIdentifier(const char* identifier) { mIdentifier = identifier != nullptr ? identifier : ""; }

private:
    std::string mIdentifier = "tavrel-player";
};
