/*
 * Lists the regular files ending in exactly ".tvp" directly inside one folder, without descending
 * into subfolders.
 */
#include "editor/windows/ProjectFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<std::string> ProjectFilesInFolder(const std::string& folder)
{
    std::vector<std::string> projectFiles;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (entry.path().extension() == ".tvp" && entry.is_regular_file(error))
        {
            projectFiles.push_back(entry.path().string());
        }
    }
    std::sort(projectFiles.begin(), projectFiles.end());
    return projectFiles;
}
