#pragma once
// The editor's tools as the server offers them, and what every tool shares: the hand-off wrapper that runs
// a tool's function on the editor thread, the one-text-item result, the play-mode guard.

#include "mcp/McpJson.h"
#include "mcp/McpProtocolServer.h"

#include <string>

using McpToolFunction = McpJson (*)(const McpJson& arguments, const std::string& sessionId);

// Registers the editor's tools with their schemas.
void RegisterEditorTools(McpProtocolServer& server);
// Each group of tools registers itself.
void RegisterVariableTools(McpProtocolServer& server);
void RegisterListTools(McpProtocolServer& server);
void RegisterListContentTools(McpProtocolServer& server);
void RegisterTextDatabaseTools(McpProtocolServer& server);
void RegisterActionQueryTools(McpProtocolServer& server);
void RegisterActionEditTools(McpProtocolServer& server);
void RegisterProjectSettingsTools(McpProtocolServer& server);
void RegisterInputBindingTools(McpProtocolServer& server);
void RegisterAchievementTools(McpProtocolServer& server);
void RegisterSceneFileTools(McpProtocolServer& server);
// resources/list, resources/read and resources/templates/list; registered after all tools.
void RegisterResourceMethods(McpProtocolServer& server);
// A handler that runs the function on the editor thread during its next pump and answers its result.
McpToolHandler QueuedToolHandler(McpToolFunction function);
// [{"type": "text", "text": text}]
McpJson TextContent(const std::string& text);
// Throws the STATE_ERROR that names the tool when the editor is playing.
void RejectInPlayMode(const std::string& toolName);
