#include "editor/windows/FileSystem_Windows.h"

#include "client/host/Client.h"
#include "client/host/File_Disk.h"
#include "editor/windows/ProjectTree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
// A link loop or an absurdly deep tree would otherwise recurse for ever.
constexpr int kMaxDepth = 64;

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithSeparator(std::string path)
{
    if (path.empty() || path.back() != FileSystem_Windows::kSeparator)
    {
        path += FileSystem_Windows::kSeparator;
    }
    return path;
}
} // namespace

void FileSystem_Windows::Initialize(const char* executablePath, const char* assetFolder)
{
    std::string path = MakePathCollapsed(executablePath != nullptr ? executablePath : "");
    if (assetFolder != nullptr && assetFolder[0] != '\0')
    {
        path = path.empty() ? path : WithSeparator(path);
        path += assetFolder;
        path = WithSeparator(path);
    }
    mSearchDirectory = MakePathCollapsed(path.c_str());

    const std::string local = GetApplicationLocalDataDirectory();
    std::error_code error;
    std::filesystem::create_directories(local, error);
    if (error && gClient != nullptr)
    {
        gClient->Log_Warning("Unable to create the local data folder %s: %s", local.c_str(), error.message().c_str());
    }
    mHostPath1 = local + "layout.ini";
}

bool FileSystem_Windows::FileExists(const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    struct stat info;
    if (IsAbsolute(path))
    {
        return stat(path, &info) == 0 && S_ISREG(info.st_mode);
    }
    File_Disk* file = FileRead(path);
    if (file != nullptr)
    {
        delete file;
        return true;
    }
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::string FileSystem_Windows::BuildOSPath(const char* directory, const char* name)
{
    std::string joined = directory != nullptr ? directory : "";
    joined += name != nullptr ? name : "";
    return joined;
}

std::string FileSystem_Windows::GetApplicationLocalDataDirectory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config))
    {
        return WithSeparator(config) + "tavrel/";
    }
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
    {
        return WithSeparator(home) + ".config/tavrel/";
    }
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return WithSeparator(error ? std::string("/tmp") : temporary.string()) + "tavrel/";
}

std::string FileSystem_Windows::GetFileName(const char* path)
{
    const std::string text = path != nullptr ? path : "";
    const size_t cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

void FileSystem_Windows::ScanFolder(const std::string& folderPath, FolderDescription& folder)
{
    folder.ClearChildren();
    folder.fullPath = WithSeparator(folderPath);
    ScanInto(folder.fullPath, folder, 0);
}

void FileSystem_Windows::ScanInto(const std::string& directory, FolderDescription& folder, int depth)
{
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
    {
        if (errno != ENOENT && gClient != nullptr)
        {
            gClient->Log_Warning("Unable to read the folder %s: %s", directory.c_str(), std::strerror(errno));
        }
        return;
    }
    // The project directory is cut from the front of every path below it, with its separator.
    std::string project = mProjectDirectory;
    const bool relativeToProject =
        !project.empty() && directory.compare(0, WithSeparator(project).size(), WithSeparator(project)) == 0;
    const size_t cut = relativeToProject ? WithSeparator(project).size() : 0;

    std::vector<FolderDescription*> folders;
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
        {
            continue; // hidden, and "." and ".."
        }
        std::string full = directory + entry->d_name;
        bool isFolder = entry->d_type == DT_DIR;
        bool descend = isFolder;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info;
            isFolder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            // A link to a folder is listed but not entered: links may loop.
            descend = isFolder && entry->d_type == DT_UNKNOWN;
        }
        std::unique_ptr<DirectoryItem> item;
        if (isFolder)
        {
            full += kSeparator;
            auto created = std::make_unique<FolderDescription>();
            if (descend)
            {
                folders.push_back(created.get());
            }
            item = std::move(created);
        }
        else
        {
            auto file = std::make_unique<FileDescription>();
            file->extension = GetFileExtension(entry->d_name);
            item = std::move(file);
        }
        item->name = SanitizeUtf8(entry->d_name);
        item->relativePath = full.substr(cut);
        item->fullPath = std::move(full);
        item->parent = &folder;
        folder.children.push_back(std::move(item));
    }
    closedir(dir);
    folder.SortChildren();
    if (depth >= kMaxDepth)
    {
        return;
    }
    for (FolderDescription* child : folders)
    {
        ScanInto(child->fullPath, *child, depth + 1);
    }
}
