// The editor's tools. Every function here runs on the editor thread (through QueuedToolHandler) and acts
// only through the editor shell and the editor interface.
#include "mcp/McpEditorTools.h"

#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectFolder.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpProjectFiles.h"
#include "mcp/McpServerHolder.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
    {
        return false;
    }
    for (size_t i = 0; i < suffix.size(); ++i)
    {
        const unsigned char a = static_cast<unsigned char>(text[text.size() - suffix.size() + i]);
        if (std::tolower(a) != std::tolower(static_cast<unsigned char>(suffix[i])))
        {
            return false;
        }
    }
    return true;
}

// The member's text, empty without it; a member that is not a string throws the JSON library's type error.
std::string ReadFilename(const McpJson& arguments)
{
    if (arguments.is_object() && arguments.contains("filename"))
    {
        return arguments["filename"].get<std::string>();
    }
    return std::string();
}

McpJson OpenProjectTool(const McpJson& arguments, const std::string&)
{
    RejectInPlayMode("open_project");
    std::string folder = ReadFilename(arguments);
    if (folder.empty())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'filename' parameter");
    }
    const std::string named = folder.size() > 4 && EndsWithNoCase(folder, ".tvp") ? folder : std::string();
    if (!named.empty())
    {
        const size_t separator = folder.find_last_of("/\\");
        if (separator != std::string::npos)
        {
            folder.resize(separator);
        }
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
    {
        folder.pop_back();
    }
    // The folder's project file as the editor's own opening finds it, whatever its name: a folder without
    // one would open as an empty project, and one with several would wait on a question nobody answers.
    const std::vector<std::string> projectFiles = ProjectFilesInFolder(folder);
    if (projectFiles.empty())
    {
        ThrowToolError(kToolUserError, "'" + folder + "' is not a Tavrel project folder.",
                       "A project folder holds a project file (.tvp), whatever its name; this one holds none (or "
                       "does not exist).",
                       "Pass the absolute path of the project folder, or of the .tvp file inside it.");
    }
    // The name is matched as its extension is, without regard to case ("Game.TVP" names "game.tvp").
    const auto lower = [](std::string text)
    {
        for (char& letter : text)
        {
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        }
        return text;
    };
    if (!named.empty() && projectFiles.size() == 1 &&
        lower(std::filesystem::path(named).filename().string()) !=
            lower(std::filesystem::path(projectFiles[0]).filename().string()))
    {
        ThrowToolError(kToolUserError, "'" + named + "' does not exist. Nothing was opened.",
                       "Its folder's project file is '" + std::filesystem::path(projectFiles[0]).filename().string() +
                           "'.",
                       "Pass that file, or the folder itself.");
    }
    if (projectFiles.size() > 1)
    {
        std::string names;
        for (const std::string& file : projectFiles)
        {
            names += (names.empty() ? "'" : ", '") + file.substr(file.find_last_of("/\\") + 1) + "'";
        }
        ThrowToolError(kToolUserError, "'" + folder + "' holds several project files: " + names + ". Nothing was opened.",
                       "A project folder holds one project file; with several the editor asks which one, which "
                       "this tool cannot answer.",
                       "Open the folder in the editor and choose the file, or keep one .tvp file in the folder.");
    }
    // Restarts this server with the new project's settings once this call is answered.
    EditorShell& shell = EditorShell::Get();
    const int32_t thisPort = shell.mcpServer != nullptr ? shell.mcpServer->GetPort() : 0;
    // The project's data not yet in its file (variables and lists made since the last save) would be lost
    // with the switch: written first, or the switch refused saying why.
    const std::string kept = WriteProjectDataIfChanged()
                                 ? " The project's unsaved variables, lists and settings were first written to its "
                                   "project file."
                                 : "";
    shell.OpenProject(folder.c_str(), true);
    const uint32_t port = Tvr::GetMcpServerPort();
    if (!Tvr::IsMcpServerEnabled() || port < 1 || port > 65535)
    {
        return TextContent("OK. The project is open, but its MCP server is switched off, so this server stops once "
                           "this answer is sent and no other starts: switch the MCP server on in the editor's "
                           "Project Settings to drive the editor again." +
                           kept);
    }
    if (static_cast<int32_t>(port) != thisPort)
    {
        return TextContent("OK. The project is open; its MCP server listens on port " + std::to_string(port) +
                           ", not on port " + std::to_string(thisPort) +
                           " that this session uses, which stops once this answer is sent: connect to "
                           "http://127.0.0.1:" +
                           std::to_string(port) + "/mcp to go on." + kept);
    }
    // The server restarts with the opened project even on the same port: this session is not the new server's.
    return TextContent("OK. The project is open; its MCP server listens on port " + std::to_string(port) +
                       " as this one does, but restarts with the project, so this session stops once this answer "
                       "is sent: connect again to http://127.0.0.1:" +
                       std::to_string(port) + "/mcp (a new session) to go on." + kept);
}

McpJson GetScenePathTool(const McpJson&, const std::string&)
{
    const std::string path = Tvr::GetCurrentScenePath();
    if (path.empty())
    {
        return TextContent("No scene open");
    }
    // A new scene is named "New Scene N" until it is saved: that name is no file of the project.
    if (!EndsWithNoCase(path, ".sne"))
    {
        return TextContent(path + " (a new scene that has not been saved, so it has no file yet; save_scene with a "
                                  "'filename' such as \"Intro.sne\" gives it one)");
    }
    return TextContent(path);
}
} // namespace

McpToolHandler QueuedToolHandler(McpToolFunction function)
{
    return [function](const McpJson& arguments, const std::string& sessionId)
    {
        // The caller waits until the call has run, so the arguments outlive it.
        std::vector<std::string> alerts;
        McpJson content = RunOnEditorThread([&] { return function(arguments, sessionId); }, &alerts);
        AppendEditorAlerts(content, alerts);
        return content;
    };
}

void AppendEditorAlerts(McpJson& content, const std::vector<std::string>& alerts)
{
    for (const std::string& alert : alerts)
    {
        content.push_back(TextContent("The editor also said: " + alert)[0]);
    }
}

McpJson TextContent(const std::string& text)
{
    McpJson item = McpJson::object();
    item["type"] = "text";
    item["text"] = text;
    McpJson content = McpJson::array();
    content.push_back(std::move(item));
    return content;
}

void RejectInPlayMode(const std::string& toolName)
{
    if (EditorShell::Get().playing)
    {
        ThrowToolError(kToolStateError, toolName + " is disabled in play mode.",
                       "Edits made while the player is running apply to the running player's state, not the real "
                       "scene, and are discarded when play stops.",
                       "Call play_stop first, then retry.");
    }
}

void RegisterEditorTools(McpProtocolServer& server)
{
    server.registerTool(
        McpToolSchemaBuilder("open_project")
            .setDescription("Open a project, the same as File > Open Project but without prompting. It starts with a "
                            "new, unsaved scene. Unsaved changes in the current scene are discarded, so call "
                            "save_scene first to keep them.")
            .addStringParam("filename", "Absolute path of the project folder, or of the .tvp file inside it", true)
            .build(),
        QueuedToolHandler(&OpenProjectTool));
    server.registerTool(
        McpToolSchemaBuilder("get_scene_path")
            .setDescription("Get the project-local path of the current scene; a new scene that has no file "
                            "yet is answered by its name and says so")
            .build(),
        QueuedToolHandler(&GetScenePathTool));
    RegisterVariableTools(server);
    RegisterListTools(server);
    RegisterListContentTools(server);
    RegisterTextDatabaseTools(server);
    RegisterActionQueryTools(server);
    RegisterActionEditTools(server);
    RegisterProjectSettingsTools(server);
    RegisterInputBindingTools(server);
    RegisterAchievementTools(server);
    RegisterSceneFileTools(server);
    RegisterObjectCreationTools(server);
    RegisterObjectArrangementTools(server);
    RegisterObjectQueryTools(server);
    RegisterComponentTools(server);
    RegisterFrameAnimationTools(server);
    RegisterPlayTools(server);
    RegisterInputTools(server);
    RegisterScreenshotTool(server);
    RegisterAddToSceneTool(server);
    RegisterExportTools(server);
    // After every tool: the resource methods.
    RegisterResourceMethods(server);
}
