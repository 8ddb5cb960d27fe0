// The host's side of exporting a game: the export menu's commands that choose where the game goes and
// start the deployment, and the assemble-game step that builds a runnable game around the exported data
// package from the player builds beside the editor.

#include "editor/windows/EditorClient_Windows.h"

#include "client/host/HostFwd.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/core/TextUtilities.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
EditorClient_Windows::ExportOperations sExport;
std::string sPlayersFolder;

// "file://" and the path with every byte outside the unreserved set and '/' percent-encoded.
std::string FileAddress(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : path)
    {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
        {
            address += static_cast<char>(c);
        }
        else
        {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

Tvr::Handle<Tvr::Project> EditorProject()
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    return root.Valid() ? root->GetProject() : Tvr::Handle<Tvr::Project>();
}

bool IsSteamTarget(uint64_t target)
{
    Tvr::Handle<Tvr::Project> project = EditorProject();
    return project.Valid() && project->GetExportPackageSteamAppID(target) != 0;
}

std::string PlatformOf(uint64_t target)
{
    Tvr::Handle<Tvr::Project> project = EditorProject();
    return project.Valid() ? Tvr::Project::GetExportPackagePlatform(project->GetExportPackageType(target)) : "";
}

// An export of a game that cannot start (no first scene, or one missing or unreadable) would end only after its
// browser had been answered and the game's folder made, leaving a game that exits at once: it is refused before
// either, with the place to mend it.
bool RefuseUnstartableGame(uint64_t target)
{
    const std::string message = sExport.describeUnstartable != nullptr ? sExport.describeUnstartable(target) : "";
    if (message.empty())
    {
        return false;
    }
    if (gClient != nullptr)
    {
        gClient->Log_Error("%s", message.c_str());
    }
    if (sExport.alert != nullptr)
    {
        sExport.alert(message.c_str());
    }
    return true;
}

std::string ModuleFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : program.parent_path().string();
}

// Whether path is the folder or lies below it, after resolving both as far as they exist.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty())
    {
        return false;
    }
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(path, error);
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error)
    {
        return false;
    }
    auto a = inner.begin();
    for (auto b = outer.begin(); b != outer.end(); ++b, ++a)
    {
        if (b->empty())
        {
            continue;
        }
        if (a == inner.end() || *a != *b)
        {
            return false;
        }
    }
    return true;
}

bool IsExecutableFile(const fs::path& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) != 0;
}

// The folder's files that match, sorted by name: the system lists them in no particular order.
std::vector<fs::path> FindFiles(const std::string& folder, bool (*matches)(const fs::path& path))
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (matches(it->path()))
        {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool HasExeExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".exe" && fs::is_regular_file(path);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Puts the found player program at wanted (deleting what is there first); true when it is there.
bool RenamePlayer(const fs::path& found, const fs::path& wanted, bool ignoreCase)
{
    const bool same = ignoreCase ? SameNameIgnoringCase(found.filename().string(), wanted.filename().string())
                                 : found.filename() == wanted.filename();
    if (same)
    {
        return true;
    }
    std::error_code error;
    fs::remove(wanted, error);
    fs::rename(found, wanted, error);
    return !error;
}
} // namespace

void EditorClient_Windows::SetExportOperations(const ExportOperations& operations)
{
    sExport = operations;
}

void EditorClient_Windows::SetPlayersFolder(const std::string& folder)
{
    sPlayersFolder = folder;
}

std::string EditorClient_Windows::GetPlayersFolder()
{
    return sPlayersFolder.empty() ? ModuleFolder() + "/Players" : sPlayersFolder;
}

std::string EditorClient_Windows::GetGameName()
{
    Tvr::Handle<Tvr::Project> project = EditorProject();
    return Tvr::SanitizeFileName(project.Valid() ? project->GetTitle() : nullptr);
}

bool EditorClient_Windows::SaveBeforeExport()
{
    // Settings edits are in the project file already: only edits of the scene itself call for a save. A tool
    // cannot answer a save browser: a scene never saved is refused, not exported stale.
    return !HasUnsavedSceneEdits() || (!mScenePath.empty() && SaveSceneCommand() == 1);
}

void EditorClient_Windows::SaveBeforeExport(std::function<void()> exportNow)
{
    if (!HasUnsavedSceneEdits())
    {
        exportNow();
        return;
    }
    const std::string scene = mScenePath.empty() ? std::string("Untitled Scene") : mScenePath;
    const std::string question =
        "Save changes to " + scene + " before exporting? The game is built from the files as saved.";
    AskUser("Unsaved Changes", question,
            [this, scene, exportNow](HostDialogs::Answer answer)
            {
                switch (answer)
                {
                case HostDialogs::Answer::Yes:
                    // A scene never saved asks for its file: the export is chosen again once it has one.
                    if (SaveSceneCommand() == 1)
                    {
                        exportNow();
                    }
                    break;
                case HostDialogs::Answer::No:
                    Log_Warning("Exported without the unsaved changes to %s", scene.c_str());
                    exportNow();
                    break;
                case HostDialogs::Answer::Cancel:
                    break;
                }
            });
}

void EditorClient_Windows::StartDeployment(const char* location, uint64_t target)
{
    if (sExport.startDeployment == nullptr)
    {
        return;
    }
    // The build puts the editor's scene and its history back as they were: whether it is saved stays as is.
    sExport.startDeployment(location, target);
}

void EditorClient_Windows::ExportGameToFolder(uint64_t target)
{
    if (mDialogs == nullptr || RefuseUnstartableGame(target))
    {
        return;
    }
    SaveBeforeExport([this, target] { ChooseGameFolder(target); });
}

void EditorClient_Windows::ChooseGameFolder(uint64_t target)
{
    FileRequest request;
    request.kind = FileRequest::Kind::Folder;
    request.title = "Choose where to create the game folder";
    request.folder = BrowseStartFolder();
    mDialogs->ChooseFile(request,
                         [this, target](const std::string& parent)
                         {
                             if (parent.empty())
                             {
                                 return;
                             }
                             mBrowseFolder = parent;
                             std::string gameFolder;
                             const char* message = nullptr;
                             switch (StartGameExport(target, parent, true, gameFolder))
                             {
                             case GameExportStart::InsideProject:
                                 message = "Choose an export folder outside the project folder.";
                                 break;
                             case GameExportStart::CannotCreate:
                             case GameExportStart::FolderExists:
                                 message = "Could not create the export folder.";
                                 break;
                             case GameExportStart::Started:
                                 mMenuExportFolder = gameFolder;
                                 break;
                             }
                             if (message != nullptr && sExport.alert != nullptr)
                             {
                                 sExport.alert(message);
                             }
                         });
}

EditorClient_Windows::GameExportStart EditorClient_Windows::StartGameExport(uint64_t target, const std::string& parent,
                                                                            bool replaceExisting,
                                                                            std::string& gameFolder)
{
    gameFolder = parent + "/" + GetGameName();
    // A game inside the project would be scanned, watched and listed as the project's own files.
    if (IsInsideFolder(gameFolder, mProjectFolder))
    {
        Log_Error("The export folder %s is inside the project folder.", gameFolder.c_str());
        return GameExportStart::InsideProject;
    }
    std::error_code error;
    if (!replaceExisting && fs::symlink_status(gameFolder, error).type() != fs::file_type::not_found)
    {
        return GameExportStart::FolderExists;
    }
    fs::create_directories(gameFolder, error);
    if (error || !fs::is_directory(gameFolder) || ::access(gameFolder.c_str(), W_OK) != 0)
    {
        Log_Error("%s", "Could not create the export folder.");
        return GameExportStart::CannotCreate;
    }
    StartDeployment(gameFolder.c_str(), target);
    return GameExportStart::Started;
}

void EditorClient_Windows::ExportPackageFileCommand(uint64_t target)
{
    if (mDialogs == nullptr || RefuseUnstartableGame(target))
    {
        return;
    }
    SaveBeforeExport([this, target] { ChoosePackageFile(target); });
}

void EditorClient_Windows::ChoosePackageFile(uint64_t target)
{
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "Export Package";
    request.filters = {{"Tavrel Package", "*.tvk"}};
    request.folder = BrowseStartFolder();
    mDialogs->ChooseFile(request,
                         [this, target](const std::string& path)
                         {
                             if (path.empty())
                             {
                                 return;
                             }
                             mBrowseFolder = fs::path(path).parent_path().string();
                             if (IsInsideFolder(path, mProjectFolder))
                             {
                                 Log_Error("The package %s would be inside the project folder.", path.c_str());
                                 if (sExport.alert != nullptr)
                                 {
                                     sExport.alert("Choose a place for the package outside the project folder.");
                                 }
                                 return;
                             }
                             StartDeployment(path.c_str(), target);
                         });
}

void EditorClient_Windows::ExportForPublishingCommand(uint64_t target)
{
    if (RefuseUnstartableGame(target))
    {
        return;
    }
    SaveBeforeExport([this, target] { PublishFromTemporaryFolder(target); });
}

void EditorClient_Windows::PublishFromTemporaryFolder(uint64_t target)
{
    std::error_code error;
    std::string folder = fs::temp_directory_path(error).string();
    if (error || folder.empty())
    {
        return;
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
    {
        folder.pop_back();
    }
    // A folder of this export's own: a fixed name in the shared temporary folder would be written through
    // whatever another user left there, and two editors publishing at once would share one package.
    std::string made = folder + "/tavrel-publish-XXXXXX";
    if (mkdtemp(made.data()) == nullptr)
    {
        TVR_LOG_ERROR("The package for publishing has no folder in %s", folder.c_str());
        return;
    }
    StartDeployment(made.c_str(), target);
}

bool EditorClient_Windows::ExportPlayerForTarget(const char* packagePath, uint64_t target, std::string& why)
{
    const std::string package = packagePath != nullptr ? packagePath : "";
    const size_t separator = package.find_last_of("/\\");
    const std::string gameFolder = separator == std::string::npos ? package : package.substr(0, separator);
    const std::string platform = PlatformOf(target);
    // What the folder held before the game was assembled in it, the package aside: a failed assembly takes
    // away everything else, so that no half-made game is left behind.
    std::vector<fs::path> before = FindFiles(gameFolder, [](const fs::path&) { return true; });
    before.erase(std::remove(before.begin(), before.end(), fs::path(package)), before.end());
    why.clear();
    bool ok = false;
    if (platform == "macos")
    {
        ok = ExportMacGame(package, gameFolder, target, why);
    }
    else if (platform == "linux")
    {
        ok = ExportLinuxGame(package, gameFolder, why);
    }
    else
    {
        ok = ExportWindowsGame(gameFolder, target, why);
    }
    if (ok)
    {
        return true;
    }
    Log_Error("The game could not be assembled in %s: %s.", gameFolder.c_str(), why.c_str());
    std::error_code error;
    for (const fs::path& entry : FindFiles(gameFolder, [](const fs::path&) { return true; }))
    {
        if (std::find(before.begin(), before.end(), entry) == before.end())
        {
            fs::remove_all(entry, error);
        }
    }
    if (fs::is_empty(gameFolder, error))
    {
        fs::remove(gameFolder, error);
    }
    return false;
}

bool EditorClient_Windows::ExportMacGame(const std::string& packagePath, const std::string& gameFolder, uint64_t target,
                                         std::string& why)
{
    const bool steam = IsSteamTarget(target);
    const std::string source = GetPlayersFolder() + (steam ? "/MacOSSteam.zip" : "/MacOS.zip");
    const std::string oldBundle = steam ? "Tavrel Player Steam.app" : "Tavrel Player.app";
    const std::string name = GetGameName();
    const std::string zipPath = gameFolder + "/" + name + ".zip";
    std::error_code error;
    fs::remove(zipPath, error);
    std::string failure = "no archive writer is set up";
    bool ok = false;
    try
    {
        ok = sExport.updatePlayerZip != nullptr &&
             sExport.updatePlayerZip(source, zipPath, oldBundle, name + ".app", packagePath, "data.tvk", failure);
    }
    catch (const std::bad_alloc&)
    {
        failure = "out of memory";
    }
    catch (const std::exception& caught)
    {
        failure = caught.what();
    }
    if (ok)
    {
        fs::remove(packagePath, error);
    }
    else
    {
        why = "the macOS game could not be built from the player " + source + ": " + failure;
    }
    return ok;
}

bool EditorClient_Windows::ExportWindowsGame(const std::string& gameFolder, uint64_t target, std::string& why)
{
    const std::string source = GetPlayersFolder() + (IsSteamTarget(target) ? "/WindowsSteam" : "/Windows");
    if (!CopyFolderRecursive(source, gameFolder))
    {
        why = "the player could not be copied from " + source + " (a Windows player build belongs there)";
        return false;
    }
    const std::vector<fs::path> found = FindFiles(gameFolder, &HasExeExtension);
    if (found.empty())
    {
        why = "the player in " + source + " has no program (.exe)";
        return false;
    }
    // Windows compares file names without regard to case: a player already named so needs no rename.
    if (!RenamePlayer(found.front(), fs::path(gameFolder) / (GetGameName() + ".exe"), true))
    {
        why = "the player's program could not be renamed after the game";
        return false;
    }
    return true;
}

bool EditorClient_Windows::ExportLinuxGame(const std::string& packagePath, const std::string& gameFolder,
                                           std::string& why)
{
    const std::string source = GetPlayersFolder() + "/Linux";
    if (!CopyFolderRecursive(source, gameFolder))
    {
        why = "the player could not be copied from " + source;
        return false;
    }
    // The player's program is the one executable file at the top of its folder.
    const std::vector<fs::path> found = FindFiles(gameFolder, &IsExecutableFile);
    if (found.empty())
    {
        why = "the player in " + source + " has no program (an executable file)";
        return false;
    }
    if (!RenamePlayer(found.front(), fs::path(gameFolder) / GetGameName(), false))
    {
        why = "the player's program could not be renamed after the game";
        return false;
    }
    // The player looks for its package in the Assets folder beside it.
    std::error_code error;
    const fs::path assets = fs::path(gameFolder) / "Assets";
    fs::create_directories(assets, error);
    fs::rename(packagePath, assets / "data.tvk", error);
    if (error)
    {
        why = "the game data could not be moved into " + assets.string();
        return false;
    }
    return true;
}

bool EditorClient_Windows::CopyFolderRecursive(const std::string& source, const std::string& destination)
{
    std::error_code error;
    fs::create_directory(destination, error);
    if (error && !fs::is_directory(destination))
    {
        return false;
    }
    fs::directory_iterator it(source, error);
    if (error)
    {
        return false;
    }
    bool result = true;
    for (fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
        {
            return false;
        }
        const fs::path from = it->path();
        const std::string to = destination + "/" + from.filename().string();
        std::error_code copyError;
        if (it->is_directory(copyError))
        {
            result = CopyFolderRecursive(from.string(), to) && result;
        }
        else
        {
            // Permissions come along: the player's program stays executable.
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError);
            result = !copyError && result;
        }
    }
    return result;
}

bool EditorClient_Windows::OpenFolderOnDesktop(const std::string& folder)
{
    std::error_code error;
    if (folder.empty() || folder[0] != '/' || !fs::is_directory(folder, error))
    {
        TVR_LOG_ERROR("The folder %s could not be shown: it is not there", folder.c_str());
        return false;
    }
    std::string program = "xdg-open";
    std::string address = FileAddress(fs::path(folder).lexically_normal().string());
    char* const argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    {
        TVR_LOG_ERROR("The folder %s could not be shown: xdg-open could not be started", folder.c_str());
        return false;
    }
    // The opener hands the folder to the file manager and exits; it is reaped aside so that it leaves no
    // zombie and the editor does not wait on it.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}
