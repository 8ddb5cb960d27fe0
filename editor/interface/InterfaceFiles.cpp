// Moving, renaming and trashing the project's own files and folders. Every path is checked to lie inside
// the project folder (after "." and ".." are resolved), so neither a dragged row nor a typed name can reach
// a file outside it; nothing is overwritten.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/actions/ChangeSceneAction.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionSequence.h"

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

// Moves by renaming, else (another file system) by copying and removing the original.
bool MovePath(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
    {
        return true;
    }
    if (error != std::errc::cross_device_link)
    {
        TVR_LOG_MESSAGE("Could not move %s to %s: %s", from.c_str(), to.c_str(), error.message().c_str());
        return false;
    }
    error.clear();
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error)
    {
        fs::remove_all(to);
        return false;
    }
    fs::remove_all(from, error);
    return !error;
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

// The path a reference to `path` takes after `from` became `to`: the same path for the file itself, the path
// below the new folder for a file inside a moved folder; empty when the reference is not affected.
std::string Repointed(const std::string& path, const std::string& from, const std::string& to)
{
    if (path == from)
    {
        return to;
    }
    if (path.size() > from.size() && path.compare(0, from.size(), from) == 0 && path[from.size()] == '/')
    {
        return to + path.substr(from.size());
    }
    return {};
}

// Every Change Scene action of the open scene, in the sequences its components hold and the sequences
// nested in their actions. A sequence is visited once, however many fields name it.
void CollectChangeSceneActions(const Handle<Scene>& scene, std::vector<Handle<ChangeSceneAction>>& found)
{
    std::vector<uint64_t> pending;
    std::set<uint64_t> seen;
    const auto sequencesOf = [&](const StructDescription* description, const FieldInstance* fields)
    {
        for (int32_t f = 0; description != nullptr && fields != nullptr && f < description->fieldCount; ++f)
        {
            if (description->fields[f].type == FieldType::ActionObject && fields[f].value.identifier != 0 &&
                seen.insert(fields[f].value.identifier).second)
            {
                pending.push_back(fields[f].value.identifier);
            }
        }
    };
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        if (!object.Valid())
        {
            continue;
        }
        const uint64_t id = object->GetUniqueID();
        for (int32_t i = 0; i < GetObjectInfo(id).componentCount; ++i)
        {
            sequencesOf(GetObjectComponentDescription(id, i), GetObjectComponentFields(id, i));
        }
    }
    // Bounded: a damaged scene may nest sequences without end.
    for (size_t visited = 0; !pending.empty() && visited < 100000; ++visited)
    {
        const uint64_t sequence = pending.back();
        pending.pop_back();
        const ActionList* list = GetActionSequenceInfo(sequence);
        for (int32_t a = 0; list != nullptr && a < list->count; ++a)
        {
            Handle<Object> action = FindObjectByUniqueID(GetActionObjectId(a, sequence));
            if (action.Valid() && dynamic_cast<ChangeSceneAction*>(action.Get()) != nullptr)
            {
                found.push_back(HandleCast<Object, ChangeSceneAction>(action));
            }
            const ActionDescription* kind = list->descriptions != nullptr ? list->descriptions[a] : nullptr;
            sequencesOf(kind != nullptr ? kind->description : nullptr,
                        list->fields != nullptr ? list->fields[a] : nullptr);
            // The list is rebuilt by the next GetActionSequenceInfo of the same sequence only.
        }
    }
}

// A move or rename made in the editor as one undo step: the file goes back and forth with the asset
// database's entries and the open scene's Change Scene actions that name it.
class UndoMoveProjectFile : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UMVF"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Shutdown() override
    {
        mPaths = Handle<UndoChangeAssetPath>();
        mActions.clear();
        UndoManager::Checkpoint::Shutdown();
    }

    std::string from;
    std::string to;
    Handle<UndoChangeAssetPath> mPaths;
    struct ActionPath
    {
        Handle<ChangeSceneAction> action;
        std::string before;
        std::string after;
    };
    std::vector<ActionPath> mActions;

    void Undo() override { Apply(to, from, true); }
    void Redo() override { Apply(from, to, false); }

private:
    void Apply(const std::string& source, const std::string& target, bool undo)
    {
        std::error_code error;
        // Only onto a free place: a file made there since is never overwritten.
        if (fs::exists(fs::symlink_status(source, error)) && !fs::exists(fs::symlink_status(target, error)) &&
            !MovePath(source, target))
        {
            TVR_LOG_MESSAGE("Could not move %s back to %s", source.c_str(), target.c_str());
        }
        if (mPaths.Valid())
        {
            undo ? mPaths->Undo() : mPaths->Redo();
        }
        for (const ActionPath& entry : mActions)
        {
            if (entry.action.Valid())
            {
                entry.action->SetScenePath((undo ? entry.before : entry.after).c_str());
            }
        }
    }
};

// The scene files of the project, other than the open one, whose bytes hold the old path: their references
// are not changed behind the author's back.
std::vector<std::string> ScenesNaming(const fs::path& project, const std::string& path, const std::string& open)
{
    std::vector<std::string> scenes;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(project, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        if (it.depth() > 32)
        {
            it.disable_recursion_pending();
        }
        const fs::path& file = it->path();
        if (!it->is_regular_file(error) || file.extension() != ".sne")
        {
            continue;
        }
        const std::string relative = ProjectRelative(file, project);
        if (relative == open || fs::file_size(file, error) > (64u << 20))
        {
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(path) != std::string::npos)
        {
            scenes.push_back(relative);
        }
    }
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

std::string sMoveWarning;

// After `source` became `destination` inside the project: repoints what refers to it, as one undo step
// titled after the move, and notes the closed scenes that still name it.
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
    Handle<UndoMoveProjectFile> record = CreateCheckpoint<UndoMoveProjectFile>(title.c_str(), root->GetPool());
    record->from = source.string();
    record->to = destination.string();
    record->mPaths = CreateCheckpoint<UndoChangeAssetPath>(title.c_str(), root->GetPool());
    std::vector<Handle<Asset>> all;
    assets->GetAllAssets(all);
    std::vector<std::string> refreshed;
    for (const Handle<Asset>& asset : all)
    {
        const std::string old = asset.Valid() ? asset->GetPath() : "";
        const std::string moved = Repointed(old, from, to);
        if (moved.empty() || assets->GetAsset(moved.c_str()).Valid())
        {
            continue;
        }
        assets->RenameAsset(asset, moved.c_str());
        record->mPaths->AddChange(asset, old.c_str(), moved.c_str());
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
    std::string open;
    if (Handle<Scene> scene = CurrentScene(); scene.Valid())
    {
        std::vector<Handle<ChangeSceneAction>> actions;
        CollectChangeSceneActions(scene, actions);
        for (const Handle<ChangeSceneAction>& action : actions)
        {
            const std::string before = action->GetScenePath() != nullptr ? action->GetScenePath() : "";
            const std::string after = Repointed(before, from, to);
            if (!after.empty())
            {
                action->SetScenePath(after.c_str());
                record->mActions.push_back({action, before, after});
            }
        }
        Handle<SceneAsset> asset =
            root->GetSceneManager().Valid() ? root->GetSceneManager()->GetCurrentSceneAsset() : Handle<SceneAsset>();
        open = asset.Valid() ? asset->GetPath() : "";
    }
    if ((record->mPaths->GetChangeCount() > 0 || !record->mActions.empty()) && root->GetUndoManager().Valid())
    {
        root->GetUndoManager()->AddCheckpoint(record);
    }
    const std::vector<std::string> stale = ScenesNaming(project, from, open);
    if (!stale.empty())
    {
        sMoveWarning = "These scenes still name " + from + ", which is now " + to + ":";
        for (const std::string& scene : stale)
        {
            sMoveWarning += "\n  " + scene;
        }
        sMoveWarning += "\nOpen each of them and choose Edit > Fix Broken Asset Paths to repoint them.";
        TVR_LOG_MESSAGE("%s", sMoveWarning.c_str());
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
    if (!MovePath(source, destination))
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
    if (!MovePath(source, destination))
    {
        return kFileFailed;
    }
    RepointMoved(source, destination, project, "Rename");
    return kFileDone;
}

std::string TakeFileMoveWarning()
{
    std::string warning;
    warning.swap(sMoveWarning);
    return warning;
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
        if (!written || !closed || !MovePath(source, trash / "files" / name))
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
