#pragma once
// The editor's tools as the server offers them, and what every tool shares: the hand-off wrapper that runs
// a tool's function on the editor thread, the one-text-item result, the play-mode guard.

#include "mcp/McpJson.h"
#include "mcp/McpProtocolServer.h"

#include <chrono>
#include <string>
#include <vector>

using McpToolFunction = McpJson (*)(const McpJson& arguments, const std::string& sessionId);

// Registers the editor's tools with their schemas.
void RegisterEditorTools(McpProtocolServer& server);
// The tool groups, each in a file of its own (McpComponentTools.cpp, ...).
void RegisterComponentTools(McpProtocolServer& server);
void RegisterObjectCreationTools(McpProtocolServer& server);
void RegisterObjectArrangementTools(McpProtocolServer& server);
void RegisterObjectQueryTools(McpProtocolServer& server);
void RegisterPlayTools(McpProtocolServer& server);
void RegisterInputTools(McpProtocolServer& server);
void RegisterScreenshotTool(McpProtocolServer& server);
void RegisterAddToSceneTool(McpProtocolServer& server);
void RegisterFrameAnimationTools(McpProtocolServer& server);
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
void RegisterExportTools(McpProtocolServer& server);
// resources/list, resources/read and resources/templates/list; registered after all tools.
void RegisterResourceMethods(McpProtocolServer& server);
// A handler that runs the function on the editor thread during its next pump and answers its result.
McpToolHandler QueuedToolHandler(McpToolFunction function);
// [{"type": "text", "text": text}]
McpJson TextContent(const std::string& text);
// One text item more for each alert the editor raised during a call that succeeded (a warning the call's
// own answer does not carry).
void AppendEditorAlerts(McpJson& content, const std::vector<std::string>& alerts);
// Once per editor frame, after the queued calls: delivers the input submit_input queued to the running game.
void ApplyQueuedInput();
// How long take_screenshot waits for the frame (10 s); tests shorten it.
void SetScreenshotTimeout(std::chrono::milliseconds timeout);
// Throws the STATE_ERROR that names the tool when the editor is playing.
void RejectInPlayMode(const std::string& toolName);
