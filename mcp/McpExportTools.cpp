// The export tool: File > Export Package for a standalone game, into a folder the caller names instead of
// one chosen in the folder dialog. It runs on the server's thread that took the call: the checks and the
// start are one editor-thread step, then the export is polled, one editor frame per poll, until it has
// finished (the package builds over several frames behind the progress window).
#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/StandaloneBuildLoader.h"
#include "editor/shell/EditorShell.h"
#include "editor/undo/UndoProject.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectItems.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace
{
// How the last export ended, as GetGameExportOutcome answers it.
using ExportOutcome = Tvr::StandaloneBuildLoader::Outcome;
constexpr int32_t kStandaloneDeployKind = 2;
// A package holds every scene and asset of the game; a large one takes minutes, none takes this long.
constexpr std::chrono::minutes kExportLimit(15);

std::string ReadFolder(const McpJson& arguments)
{
    CheckSettingType(arguments, "folder", "a string");
    std::string folder = HasArgument(arguments, "folder") ? arguments["folder"].get<std::string>() : "";
    while (folder.size() > 1 && folder.back() == '/')
    {
        folder.pop_back();
    }
    std::error_code error;
    if (folder.empty() || !std::filesystem::path(folder).is_absolute() || !std::filesystem::is_directory(folder, error))
    {
        ThrowToolError(kToolUserError, "'" + folder + "' is not an existing folder.",
                       "The game's folder is made inside an existing folder, given as an absolute path.",
                       "Pass the absolute path of an existing folder outside the project folder.");
    }
    return folder;
}

// The project's standalone targets, as "name" (identifier), for an answer that asks for one.
std::string StandaloneTargets()
{
    std::string list;
    for (int32_t i = 0; i < Tvr::GetExportPackageCount(); ++i)
    {
        const uint64_t target = Tvr::GetExportPackageId(i);
        if (Tvr::GetExportPackageDeployKind(target) == kStandaloneDeployKind)
        {
            const char* name = Tvr::GetExportPackageNameAt(i);
            list += std::string(list.empty() ? "" : ", ") + "\"" + (name != nullptr ? name : "") + "\" (" +
                    IdentifierToJson(target).get<std::string>() + ")";
        }
    }
    return list.empty() ? "none: add a macOS, Windows or Linux target with create_export_target" : list;
}

// The checks and the start, on the editor thread; the game folder's path, and what was saved first.
std::string StartExport(const McpJson& arguments, std::string& savedFirst)
{
    RejectInPlayMode("export_package");
    if (!HasArgument(arguments, "identifier") ||
        (arguments["identifier"].is_string() && arguments["identifier"].get<std::string>().empty()))
    {
        ThrowToolError(kToolUserError, "The argument 'identifier' is missing.",
                       "export_package builds the export target it is given; the project's standalone targets are " +
                           StandaloneTargets() + ".",
                       "Pass one of those identifiers as 'identifier' (get_project_settings lists every target).");
    }
    const uint64_t target =
        ParseProjectItemId(arguments, "an export target", Tvr::GetExportPackageCount(), &Tvr::GetExportPackageId);
    const std::string folder = ReadFolder(arguments);
    if (Tvr::GetExportPackageDeployKind(target) != kStandaloneDeployKind)
    {
        const char* type = Tvr::GetExportPackageTypeName(Tvr::GetExportPackageType(target));
        ThrowToolError(kToolUnsupported,
                       std::string("export_package does not export '") + (type != nullptr ? type : "") + "' targets.",
                       "This tool builds standalone games (macOS, Windows and Linux targets) into a folder; other "
                       "targets write a package file or publish online.",
                       "Use File > Export Package in the editor for this target, or export a standalone target.");
    }
    // A game that cannot start is not exported: its first scene (the target's own, else the project's) must be
    // there and read as a scene.
    const std::string unstartable = Tvr::DescribeUnstartableExport(target);
    if (!unstartable.empty())
    {
        ThrowToolError(kToolStateError, unstartable,
                       "An exported game opens its first scene when it starts; without it the game exits at once.",
                       "Mend or restore the scene, or set another first scene with set_project_settings (firstScene) "
                       "or update_export_target (firstScene), then retry.");
    }
    if (Tvr::IsExportRunning() || Tvr::GetGameExportOutcome() == ExportOutcome::kRunning)
    {
        ThrowToolError(kToolStateError, "An export is already running.", "The editor builds one package at a time.",
                       "Wait until it has finished, then retry.");
    }
    EditorShell& shell = EditorShell::Get();
    if (shell.exportStandaloneInto == nullptr)
    {
        ThrowToolErrorPlain(kToolUnsupported, "This editor has no game export.");
    }
    // The game is built from the files on disk: unsaved edits are saved first, never left out silently.
    if (shell.hasUnsavedSceneEdits != nullptr && shell.hasUnsavedSceneEdits())
    {
        const std::string name = Tvr::GetCurrentScenePath();
        if (shell.saveBeforeExport == nullptr || !shell.saveBeforeExport())
        {
            ThrowToolError(kToolStateError, "The open scene has unsaved changes that could not be saved.",
                           "The export packages the files on disk, which would leave those changes out; a scene "
                           "never saved needs a file first.",
                           "Save the scene with save_scene (a path for a new scene), then retry.");
        }
        savedFirst = "Saved the open scene (" + name + ") first. ";
    }
    std::string gameFolder;
    switch (shell.exportStandaloneInto(target, folder.c_str(), gameFolder))
    {
    case GameFolderExport::Started:
        break;
    case GameFolderExport::InsideProject:
        ThrowToolError(kToolUserError, "'" + gameFolder + "' is inside the project folder.",
                       "A game inside the project would be scanned, watched and listed as the project's own files.",
                       "Choose an export folder outside the project folder.");
    case GameFolderExport::FolderExists:
        ThrowToolError(kToolUserError, "'" + gameFolder + "' exists already.",
                       "The game's folder is named after the project's title, and an existing one is not replaced.",
                       "Remove or rename that folder, or pass another 'folder'.");
    case GameFolderExport::CannotCreate:
        ThrowToolError(kToolUserError, "Could not create the export folder '" + gameFolder + "'.",
                       "The folder could not be made or is not writable.", "Pass a folder you can write to.");
    }
    // A package that cannot even be created fails at once; that failure is answered as any other.
    const int32_t outcome = Tvr::GetGameExportOutcome();
    if (outcome != ExportOutcome::kRunning && outcome != ExportOutcome::kFailedOutcome)
    {
        ThrowToolErrorPlain(kToolInternalError, "The export did not start; the editor's log says why.");
    }
    return gameFolder;
}

McpJson ExportPackageTool(const McpJson& arguments, const std::string&)
{
    std::string gameFolder;
    std::string savedFirst;
    RunOnEditorThread(
        [&]
        {
            gameFolder = StartExport(arguments, savedFirst);
            return McpJson();
        });
    const auto deadline = std::chrono::steady_clock::now() + kExportLimit;
    int32_t outcome = ExportOutcome::kRunning;
    std::string why;
    std::string warning;
    while (outcome == ExportOutcome::kRunning && std::chrono::steady_clock::now() < deadline)
    {
        const McpJson state = RunOnEditorThread(
            [&]
            {
                const int32_t now = Tvr::GetGameExportOutcome();
                why = now == ExportOutcome::kFailedOutcome || now == ExportOutcome::kRefused ||
                              now == ExportOutcome::kNotAssembled
                          ? Tvr::GetGameExportError()
                          : "";
                warning = now == ExportOutcome::kSucceeded ? Tvr::GetGameExportWarning() : "";
                return McpJson(now);
            });
        outcome = state.get<int32_t>();
    }
    switch (outcome)
    {
    case ExportOutcome::kSucceeded:
        return TextContent(savedFirst + "Exported the game to " + gameFolder +
                           (warning.empty() ? "" : ". Warning: " + warning));
    case ExportOutcome::kNotAssembled:
        ThrowToolError(kToolUserError, why,
                       "A standalone game is the exported data around the player program built for the target's "
                       "system, taken from the Players folder beside the editor; this build makes only Players/Linux "
                       "(docs/limits.md), and a player build there that is missing or damaged cannot be used.",
                       "Put a whole player build for that system into the Players folder beside tavrel-editor, or "
                       "export a Linux target; then export again.");
    case ExportOutcome::kFailedOutcome:
        ThrowToolError(kToolInternalError, "The export failed: " + why,
                       "The package was built over several frames and the export stopped before the game was "
                       "complete.",
                       "The editor's log says why; mend that and export again into a new folder.");
    case ExportOutcome::kRefused:
        ThrowToolError(kToolStateError, why,
                       "A game stops where it opens a scene it cannot read, so nothing was exported; the project's "
                       "files are as they were.",
                       "Mend or restore the scenes named, or change what names them, then export again into a new "
                       "folder.");
    case ExportOutcome::kCancelled:
        ThrowToolErrorPlain(kToolStateError, "The export was cancelled in the editor.");
    default:
        ThrowToolErrorPlain(kToolInternalError, "The export is still running after 15 minutes.");
    }
}
} // namespace

void RegisterExportTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("export_package")
            .setDescription("Export the game for a standalone export target (macOS, Windows or Linux), the same as "
                            "File > Export Package but without the folder dialog: a folder named after the project's "
                            "title is made inside 'folder' and holds the runnable game, which starts on the target's "
                            "firstScene when it has one, else on the project's first scene. Answers when the export "
                            "has finished; a game whose first scene or any scene it packs cannot be read is not "
                            "exported. An existing game folder is not replaced.")
            .addStringParam("identifier", "Export target identifier from get_project_settings", true)
            .addStringParam("folder",
                            "Absolute path of an existing folder outside the project folder, in which the game's "
                            "folder is made",
                            true)
            .build(),
        &ExportPackageTool);
}
