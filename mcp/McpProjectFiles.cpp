#include "mcp/McpProjectFiles.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectTree.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace
{
// The path with every link followed; empty when it does not resolve (missing, a broken link, a loop).
std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
    {
        return std::string();
    }
    std::string text = resolved;
    std::free(resolved);
    return text;
}

bool IsWithin(const std::string& realPath, const std::string& realFolder)
{
    if (realFolder == "/")
    {
        return true;
    }
    return realPath.compare(0, realFolder.size(), realFolder) == 0 &&
           (realPath.size() == realFolder.size() || realPath[realFolder.size()] == '/');
}

// Whether the path, its links followed, stays in the folder (given with its links followed). A path not
// there yet is judged by the deepest part that is: what is missing holds no link. Something there that does
// not resolve (a broken link, which a write would follow, or a loop) is outside.
bool ResolvesWithin(std::string path, const std::string& realFolder)
{
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    for (;;)
    {
        const std::string real = RealPath(path);
        if (!real.empty())
        {
            return IsWithin(real, realFolder);
        }
        struct stat info;
        const size_t cut = path.find_last_of('/');
        if (lstat(path.c_str(), &info) == 0 || cut == std::string::npos || cut == 0)
        {
            return false;
        }
        path.resize(cut);
    }
}

void ListFilesWithin(const FolderDescription& folder, const std::string& realProject, McpJson& records)
{
    for (const auto& child : folder.children)
    {
        if (child->kind == 1)
        {
            ListFilesWithin(static_cast<const FolderDescription&>(*child), realProject, records);
            continue;
        }
        const auto& file = static_cast<const FileDescription&>(*child);
        // A path that is not UTF-8 cannot be written into a JSON answer (nor named in a request): leaving it
        // out keeps the rest of the listing. A link to a file outside the project is no project file.
        if (SanitizeUtf8(file.relativePath) != file.relativePath ||
            (!realProject.empty() && !ResolvesWithin(file.fullPath, realProject)))
        {
            continue;
        }
        McpJson record = McpJson::object();
        record["uri"] = ProjectFileUri(file.relativePath);
        record["name"] = file.name;
        record["mimeType"] = MimeTypeForExtension(file.extension);
        records.push_back(std::move(record));
    }
}
} // namespace

void ListProjectFiles(const FolderDescription& folder, McpJson& records)
{
    // A folder that is not there (any more) holds no link to follow.
    ListFilesWithin(folder, RealPath(folder.fullPath), records);
}

bool ResolvesInsideProject(const std::string& relativePath)
{
    const FolderDescription* project = EditorShell::Get().projectTree;
    if (project == nullptr || project->fullPath.empty())
    {
        return true;
    }
    const std::string realProject = RealPath(project->fullPath);
    return realProject.empty() || ResolvesWithin(project->fullPath + relativePath, realProject);
}

const char* MimeTypeForExtension(const std::string& extension)
{
    static const struct
    {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {"png", "image/png"},  {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"},  {"webp", "image/webp"}, {"tga", "image/x-tga"}, {"psd", "image/vnd.adobe.photoshop"},
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"},   {"ogg", "audio/ogg"},   {"flac", "audio/flac"},
        {"txt", "text/plain"}, {"csv", "text/csv"},    {"ttf", "font/ttf"},    {"otf", "font/otf"}};
    for (const auto& entry : kTypes)
    {
        if (extension == entry.extension)
        {
            return entry.type;
        }
    }
    return "application/octet-stream";
}

std::string ProjectFileUri(const std::string& relativePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:///";
    for (const char c : relativePath)
    {
        const auto byte = static_cast<unsigned char>(c);
        // RFC 3986's unreserved characters stand as they are; "/" separates the segments.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/')
        {
            uri += c;
            continue;
        }
        uri += '%';
        uri += kHex[byte >> 4];
        uri += kHex[byte & 15];
    }
    return uri;
}

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}
} // namespace

bool ProjectPathFromUri(const std::string& uri, std::string& path)
{
    path.clear();
    if (uri.compare(0, 8, "file:///") == 0)
    {
        for (size_t i = 8; i < uri.size(); ++i)
        {
            if (uri[i] != '%')
            {
                path += uri[i];
                continue;
            }
            const int high = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
            const int low = high >= 0 ? HexValue(uri[i + 2]) : -1;
            // A decoded NUL would cut the path short where the file system reads it.
            if (low < 0 || (high == 0 && low == 0))
            {
                return false;
            }
            path += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    else
    {
        // The older listings wrote "file://" and the path unencoded; a bare path is the path itself.
        path = uri.compare(0, 7, "file://") == 0 ? uri.substr(7) : uri;
    }
    return !path.empty() && path.find('\0') == std::string::npos && IsProjectLocalPath(path);
}

namespace
{
// The open project's .tvp: the folder's one project file; empty when it has none or several.
std::string OpenProjectFile()
{
    const EditorShell& shell = EditorShell::Get();
    if (shell.projectTree == nullptr || shell.projectTree->fullPath.empty())
    {
        return std::string();
    }
    std::string found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(shell.projectTree->fullPath, error))
    {
        if (entry.path().extension() == ".tvp" && entry.is_regular_file(error))
        {
            if (!found.empty())
            {
                return std::string();
            }
            found = entry.path().string();
        }
    }
    return found;
}

} // namespace

bool WriteProjectDataIfChanged()
{
    const std::string file = OpenProjectFile();
    if (file.empty() || !Tvr::ProjectFileDiffersFromProject(file.c_str()))
    {
        return false;
    }
    EditorShell::Get().SaveProject();
    if (Tvr::ProjectFileDiffersFromProject(file.c_str()))
    {
        std::string said;
        for (const std::string& alert : TakeHeldAlerts())
        {
            said += (said.empty() ? "" : " ") + alert;
        }
        ThrowToolError(kToolStateError,
                       "The project file " + file + " could not be written" + (said.empty() ? "." : ": " + said),
                       "The project's variables, lists or settings changed since it was written, and the file "
                       "is read-only, its disk is full, or it is damaged and was kept.",
                       "Make the project file writable, then call save_scene (which writes it) before going on.");
    }
    return true;
}
