// Moving, renaming and trashing the project's own files and folders. Every path is checked to lie inside
// the project folder (after "." and ".." are resolved), so neither a dragged row nor a typed name can reach
// a file outside it; nothing is overwritten.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/interface/UndoRepointReferences.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace Tvr
{
namespace
{
namespace fs = std::filesystem;

// The editor instance's project folder, normalised; empty without a project.
fs::path ProjectFolder()
{
    Handle<AppRoot> root = EditorRoot();
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    const std::string folder = assets.Valid() ? assets->ConvertToAbsolutePath("") : std::string();
    if (folder.empty() || !fs::path(folder).is_absolute())
    {
        return {};
    }
    return fs::path(folder).lexically_normal();
}

// The path without a trailing separator, normalised.
fs::path Clean(const char* path)
{
    std::string text = path != nullptr ? path : "";
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
    {
        text.pop_back();
    }
    return fs::path(text).lexically_normal();
}

// Inside the folder (the folder itself not counted).
bool IsInside(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

bool IsInsideOrSame(const fs::path& path, const fs::path& folder)
{
    return path == folder || IsInside(path, folder);
}

// A plain file or folder name: no separators, not "." or "..", no control characters.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
    {
        return false;
    }
    for (const char c : name)
    {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
        {
            return false;
        }
    }
    return true;
}

// The desktop's trash folder: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
fs::path TrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
    {
        return fs::path(data) / "Trash";
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? fs::path(home) / ".local/share/Trash" : fs::path();
}

std::string PercentEncoded(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : path)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain)
        {
            text += c;
        }
        else
        {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
    }
    return text;
}

// The path relative to the project with '/' separators; empty outside it.
std::string ProjectRelative(const fs::path& path, const fs::path& project)
{
    return IsInside(path, project) ? path.lexically_relative(project).generic_string() : std::string();
}

// After `source` became `destination` inside the project: repoints what refers to it, as one undo step
// titled after the move, and says which files still name the old path.
void RepointMoved(const fs::path& source, const fs::path& destination, const fs::path& project, const char* verb)
{
    const std::string from = ProjectRelative(source, project);
    const std::string to = ProjectRelative(destination, project);
    Handle<AppRoot> root = EditorRoot();
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (from.empty() || to.empty() || !assets.Valid())
    {
        return;
    }
    const std::string title = std::string(verb) + " " + source.filename().string();
    Handle<UndoRepointReferences> record = CreateCheckpoint<UndoRepointReferences>(title.c_str(), root->GetPool());
    record->SetMove(source.string(), destination.string());
    Handle<UndoChangeAssetPath> paths = CreateCheckpoint<UndoChangeAssetPath>(title.c_str(), root->GetPool());
    const ReferenceChange change{ReferenceKind::FilePath, from, to};
    std::vector<Handle<Asset>> all;
    assets->GetAllAssets(all);
    std::vector<std::string> refreshed;
    for (const Handle<Asset>& asset : all)
    {
        const std::string old = asset.Valid() ? asset->GetPath() : "";
        const std::string moved = change.Apply(old);
        if (moved.empty() || assets->GetAsset(moved.c_str()).Valid())
        {
            continue;
        }
        assets->RenameAsset(asset, moved.c_str());
        paths->AddChange(asset, old.c_str(), moved.c_str());
        refreshed.push_back(moved);
    }
    for (const std::string& path : refreshed)
    {
        // An asset whose file was missing at the old path loads now at the new one.
        if (Handle<Asset> asset = assets->GetAsset(path.c_str()); asset.Valid() && asset->IsLoadFailed())
        {
            assets->RefreshAsset(path.c_str());
        }
    }
    record->SetAssetPaths(paths);
    record->Repoint({change});
    if (root->GetUndoManager().Valid())
    {
        root->GetUndoManager()->AddCheckpoint(record);
    }
    const std::vector<std::string>& unwritten = record->GetUnwritten();
    if (!unwritten.empty())
    {
        std::string text = "These files still name " + from + ", which is now " + to + ":";
        for (const std::string& file : unwritten)
        {
            text += "\n  " + file;
        }
        text += "\nOpen each scene named here, choose Edit > Fix Broken Asset Paths and save it; for the others, "
                "choose Edit > Fix Broken Asset Paths once they can be written.";
        AddFileMoveWarning(text);
    }
}

// The source checked: an existing file or folder inside the project.
int32_t CheckSource(const fs::path& source, const fs::path& project)
{
    if (project.empty())
    {
        return kFileNoProject;
    }
    if (!IsInside(source, project))
    {
        return kFileOutsideProject;
    }
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source, error)))
    {
        return kFileMissing;
    }
    return kFileDone;
}
} // namespace

int32_t MoveProjectFile(const char* path, const char* folder)
{
    const fs::path project = ProjectFolder();
    const fs::path source = Clean(path);
    const fs::path target = Clean(folder);
    if (const int32_t checked = CheckSource(source, project); checked != kFileDone)
    {
        return checked;
    }
    if (!IsInsideOrSame(target, project))
    {
        return kFileOutsideProject;
    }
    if (IsInsideOrSame(target, source))
    {
        return kFileIntoItself;
    }
    std::error_code error;
    if (!fs::is_directory(target, error))
    {
        return kFileMissing;
    }
    if (source.parent_path() == target)
    {
        return kFileDone;
    }
    const fs::path destination = target / source.filename();
    if (fs::exists(fs::symlink_status(destination, error)))
    {
        return kFileNameTaken;
    }
    if (!MovePathOnDisk(source.string(), destination.string()))
    {
        return kFileFailed;
    }
    RepointMoved(source, destination, project, "Move");
    return kFileDone;
}

int32_t RenameProjectFile(const char* path, const char* name)
{
    const fs::path project = ProjectFolder();
    const fs::path source = Clean(path);
    if (const int32_t checked = CheckSource(source, project); checked != kFileDone)
    {
        return checked;
    }
    const std::string newName = name != nullptr ? name : "";
    if (!IsPlainName(newName))
    {
        return kFileBadName;
    }
    if (newName == source.filename().string())
    {
        return kFileDone;
    }
    const fs::path destination = source.parent_path() / newName;
    std::error_code error;
    // A name that differs only in case is the same file on a case-insensitive disk: allowed onto itself.
    if (fs::exists(fs::symlink_status(destination, error)) && !fs::equivalent(source, destination, error))
    {
        return kFileNameTaken;
    }
    if (!MovePathOnDisk(source.string(), destination.string()))
    {
        return kFileFailed;
    }
    RepointMoved(source, destination, project, "Rename");
    return kFileDone;
}

int32_t MoveProjectFileToTrash(const char* path)
{
    const fs::path project = ProjectFolder();
    const fs::path source = Clean(path);
    if (const int32_t checked = CheckSource(source, project); checked != kFileDone)
    {
        return checked;
    }
    const fs::path trash = TrashFolder();
    std::error_code error;
    if (trash.empty())
    {
        return kFileFailed;
    }
    fs::create_directories(trash / "files", error);
    fs::create_directories(trash / "info", error);
    if (!fs::is_directory(trash / "files", error) || !fs::is_directory(trash / "info", error))
    {
        return kFileFailed;
    }
    // A free name in the trash: "name", then "name.2", "name.3", ...; the info file claims it first.
    const std::string base = source.filename().string();
    for (int32_t n = 1; n < 10000; ++n)
    {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const fs::path info = trash / "info" / (name + ".trashinfo");
        FILE* file = std::fopen(info.c_str(), "wx");
        if (file == nullptr)
        {
            continue;
        }
        if (fs::exists(fs::symlink_status(trash / "files" / name, error)))
        {
            std::fclose(file);
            fs::remove(info, error);
            continue;
        }
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        char date[32];
        std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
        const bool written = std::fprintf(file, "[Trash Info]\nPath=%s\nDeletionDate=%s\n",
                                          PercentEncoded(source.string()).c_str(), date) > 0;
        const bool closed = std::fclose(file) == 0;
        if (!written || !closed || !MovePathOnDisk(source.string(), (trash / "files" / name).string()))
        {
            fs::remove(info, error);
            return kFileFailed;
        }
        return kFileDone;
    }
    return kFileFailed;
}

int32_t MakeProjectFolder(const char* folder, std::string& made)
{
    made.clear();
    const fs::path project = Clean(ProjectFolder().string().c_str());
    const fs::path target = Clean(folder);
    if (ProjectFolder().empty())
    {
        return kFileNoProject;
    }
    std::error_code error;
    // Through links too: a folder that only looks as if it were in the project is refused.
    const fs::path real = fs::weakly_canonical(target, error);
    const fs::path realProject = fs::weakly_canonical(project, error);
    if (!IsInsideOrSame(target, project) || error || !IsInsideOrSame(real, realProject))
    {
        return kFileOutsideProject;
    }
    if (!fs::is_directory(target, error))
    {
        return kFileMissing;
    }
    std::string name = "New Folder";
    for (int n = 2; fs::exists(fs::symlink_status(target / name, error)); ++n)
    {
        if (n > 999)
        {
            return kFileNameTaken;
        }
        name = "New Folder " + std::to_string(n);
    }
    if (!fs::create_directory(target / name, error) || error)
    {
        return kFileFailed;
    }
    made = (target / name).string();
    return kFileDone;
}

const char* GetFileOperationText(int32_t result)
{
    switch (result)
    {
    case kFileDone:
        return "";
    case kFileNoProject:
        return "No project is open.";
    case kFileOutsideProject:
        return "Only files inside the project folder can be changed here.";
    case kFileMissing:
        return "The file is no longer there: it was moved or deleted outside the editor.";
    case kFileNameTaken:
        return "A file or folder of that name is there already.";
    case kFileIntoItself:
        return "A folder cannot be moved into itself.";
    case kFileBadName:
        return "That is not a file name: names cannot be empty, \".\" or \"..\", or hold \"/\" or \"\\\".";
    default:
        return "The file could not be changed.";
    }
}
} // namespace Tvr
