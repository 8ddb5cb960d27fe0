// The scene file tools: a new scene, opening and saving scenes without a prompt, and the project's files
// with their MIME types. Scene paths are project-local: a save never leaves the project folder.
#include "editor/engine_ext/EditorScene.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/SceneFileCheck.h"
#include "mcp/McpDataSources.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectFiles.h"
#include "mcp/McpProjectItems.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <cstdint>
#include <filesystem>

namespace
{
// What the editor said of the failure (the alerts it raised during the call), else the fallback.
std::string EditorSaid(const std::string& fallback)
{
    std::string said;
    for (const std::string& alert : TakeHeldAlerts())
    {
        said += (said.empty() ? "" : "\n") + alert;
    }
    return said.empty() ? fallback : said;
}

bool EndsWithSceneExtension(const std::string& path)
{
    if (path.size() < 4)
    {
        return false;
    }
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
    {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return tail == ".sne";
}

McpJson NewSceneTool(const McpJson&, const std::string&)
{
    RejectInPlayMode("new_scene");
    EditorShell::Get().NewScene(true);
    return TextContent("OK");
}

McpJson OpenSceneTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("open_scene");
    const std::string filename = ReadStringArgument(arguments, "filename");
    if (filename.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'filename' parameter");
    }
    ParseScenePathArgument(filename);
    const DirectoryItem* item = FindDirectoryItem(EditorShell::Get().projectTree, filename.c_str());
    const std::string before = Tvr::GetCurrentScenePath();
    if (!EditorShell::Get().OpenScene(item->fullPath.c_str(), true))
    {
        // The file is in the project (checked above): what stopped it is its content.
        ThrowToolError(kToolUserError, EditorSaid("The scene '" + filename + "' could not be opened."),
                       "The file is there but cannot be read as a scene: it is cut short, corrupt or not a scene "
                       "file. " +
                           (before.empty() ? std::string("The scene open before is still open.")
                                           : "The scene open before, '" + before + "', is still open."),
                       "Restore the file from a copy or version control, or open another scene (get_project_files "
                       "lists them).");
    }
    // What the editor's alert says on opening, the answer says too.
    const std::string missing =
        ListOfMissingFiles(MissingFilesOfScene(EditorShell::Get().projectTree->fullPath, filename));
    if (!missing.empty())
    {
        return TextContent("OK. The scene names files that are not in the project (moved or deleted outside the "
                           "editor); they show as placeholders:" +
                           missing);
    }
    return TextContent("OK");
}

McpJson SaveSceneTool(const McpJson& arguments, const std::string&)
{
    EditorShell& shell = EditorShell::Get();
    if (shell.playing)
    {
        ThrowToolError(kToolStateError, "Saving the scene is disabled in play mode.",
                       "Play-mode changes are ephemeral (the running player's state), so a save would overwrite "
                       "your real scene with temporary state.",
                       "Stop play mode (play_stop) first, then save.");
    }
    const std::string filename = ReadStringArgument(arguments, "filename");
    const std::string path = !filename.empty() ? filename : Tvr::GetCurrentScenePath();
    const std::string folder = shell.projectTree != nullptr ? shell.projectTree->fullPath : std::string();
    if (EndsWithSceneExtension(path) && IsProjectLocalPath(path))
    {
        if (folder.empty())
        {
            // Without a project folder the path would be taken from the editor's working folder.
            ThrowToolErrorPlain(kToolStateError, "No project is open, so the scene has no project folder to be "
                                                 "saved in.");
        }
        const std::string target = folder + path;
        std::error_code error;
        const bool folderThere = std::filesystem::is_directory(std::filesystem::path(target).parent_path(), error);
        if (!shell.SaveSceneAs(target.c_str()) || !std::filesystem::is_regular_file(target, error))
        {
            ThrowToolError(folderThere ? kToolStateError : kToolUserError,
                           EditorSaid("The scene could not be written to '" + path + "'."),
                           folderThere ? "The file cannot be written: it or its folder is read-only, or the disk "
                                         "is full."
                                       : "Its folder is not in the project, and save_scene makes no folders.",
                           folderThere ? "Make the file writable, or save to another path."
                                       : "Save into a folder that is there (get_project_files lists the project's "
                                         "files), or at the project's top level, e.g. \"" +
                                             std::filesystem::path(path).filename().string() + "\".");
        }
        // The editor's Save writes the project file with the scene: the project's variables and lists too.
        WriteProjectDataIfChanged();
        return TextContent("OK");
    }
    std::string message;
    if (filename.empty())
    {
        message = "This scene has never been saved, so it has no file yet.";
    }
    else if (!EndsWithSceneExtension(filename))
    {
        message = "'" + filename + "' does not end in .sne.";
    }
    else
    {
        message = "'" + filename + "' is not a project-local path: it is absolute or leaves the project folder.";
    }
    ThrowToolError(kToolUserError, message, "A scene is saved to a project-local .sne file.",
                   "Pass 'filename' as a project-local path ending in .sne, e.g. \"Intro.sne\" (save_scene makes "
                   "no folders: a path in a folder needs the folder to be there).");
}

// A JSON number as a 32-bit count (a fraction cut toward zero); false for any other kind.
bool ReadCount(const McpJson& arguments, const char* name, int32_t& value)
{
    if (!arguments.is_object() || !arguments.contains(name) || !arguments[name].is_number())
    {
        return false;
    }
    value = ReadInt32(arguments[name]);
    return true;
}

McpJson GetProjectFilesTool(const McpJson& arguments, const std::string&)
{
    McpJson files = McpJson::array();
    if (EditorShell::Get().projectTree != nullptr)
    {
        ListProjectFiles(*EditorShell::Get().projectTree, files);
    }
    const std::string glob = ReadStringArgument(arguments, "glob");
    const std::string mime = ReadStringArgument(arguments, "mimeType");
    McpJson kept = McpJson::array();
    for (McpJson& file : files)
    {
        // The pattern is matched against the relative path, as the file's URI names it.
        std::string path;
        ProjectPathFromUri(file["uri"].get<std::string>(), path);
        const std::string& type = file["mimeType"].get_ref<const std::string&>();
        if ((glob.empty() || MatchWildcard(glob, path)) && (mime.empty() || type.compare(0, mime.size(), mime) == 0))
        {
            kept.push_back(std::move(file));
        }
    }
    int32_t offset = 0;
    int32_t limit = 500;
    if (ReadCount(arguments, "offset", offset) && offset < 1)
    {
        offset = 0;
    }
    if (ReadCount(arguments, "limit", limit) && limit < 2)
    {
        limit = 1;
    }
    const int32_t total = static_cast<int32_t>(kept.size());
    McpJson page = McpJson::array();
    for (int32_t i = offset; i < total && static_cast<int32_t>(page.size()) < limit; ++i)
    {
        page.push_back(std::move(kept[static_cast<size_t>(i)]));
    }
    McpJson result = McpJson::object();
    result["totalMatches"] = total;
    result["offset"] = offset;
    const int32_t end = offset + static_cast<int32_t>(page.size());
    result["files"] = std::move(page);
    if (end < total)
    {
        result["nextOffset"] = end;
    }
    return TextContent(result.dump());
}
} // namespace

void RegisterSceneFileTools(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("new_scene")
                            .setDescription("Start a new, unsaved scene, the same as File > New Scene but without "
                                            "prompting. Unsaved changes in the current scene are discarded, so call "
                                            "save_scene first to keep them.")
                            .build(),
                        QueuedToolHandler(&NewSceneTool));
    server.registerTool(
        McpToolSchemaBuilder("open_scene")
            .setDescription("Open a scene, the same as File > Open Scene but without prompting. "
                            "Unsaved changes in the current scene are discarded, so call save_scene "
                            "first to keep them.")
            .addStringParam("filename", "Project-local path of the .sne scene, as get_project_files lists it", true)
            .build(),
        QueuedToolHandler(&OpenSceneTool));
    server.registerTool(McpToolSchemaBuilder("save_scene")
                            .setDescription("Save the scene without any prompt, to its current file or, with "
                                            "'filename', as a new file it then belongs to (File > Save As). A scene "
                                            "that was never saved needs 'filename'.")
                            .addStringParam("filename",
                                            "Project-local .sne path to save as. Omit to save to the scene's current "
                                            "file.",
                                            false)
                            .build(),
                        QueuedToolHandler(&SaveSceneTool));
    server.registerTool(
        McpToolSchemaBuilder("get_project_files")
            .setDescription("Returns files in the current project directory with their relative paths and MIME types. "
                            "The response is an object: 'totalMatches', 'offset', 'files', and 'nextOffset' when more "
                            "remain. Results are paged (500 by default) because an unfiltered listing on a real "
                            "project is large enough to be truncated -- filter with 'glob'/'mimeType' rather than "
                            "paging through everything.")
            .addStringParam("glob",
                            "Only return files whose relative path matches this pattern ('*' matches any characters "
                            "including '/', '?' matches one)",
                            false)
            .addStringParam("mimeType",
                            "Only return files whose MIME type starts with this string (e.g. 'image' or 'audio/wav')",
                            false)
            .addNumberParam("limit", "Maximum files to return (default 500; below 1 reads as 1)", false)
            .addIntegerParam("offset",
                             "Index of the first match to return (default 0); pass back 'nextOffset' to "
                             "continue",
                             INT32_MIN, INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetProjectFilesTool));
}
