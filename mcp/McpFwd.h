#pragma once
// The editor's MCP server (JSON-RPC over HTTP, for outside AI tools), in reading order:
//   McpJson               the ordered JSON value of every message (McpJson.h)
//   mcp::mcp_exception    a JSON-RPC error code with its message, thrown by handlers
//   McpRequest            one incoming JSON-RPC request or notification
//   McpResponse           one outgoing JSON-RPC response
//   McpTool               a tool's name, description and input schema
//   McpLogger             the server's own log on standard error, with the access lines
//   McpTaskPool           the workers that answer messages posted to the event-stream transport
//   mcp::event_dispatcher a session's queue of event texts
//   McpProtocolServer     the server: HTTP routes, sessions, dispatch, initialize, tools/list and tools/call
//   McpToolSchemaBuilder  builds a tool record; CheckToolInputSchema walks its schema
//   ToolTaskQueue         hands tool calls from the server's threads to the editor thread and back
//   McpServerHolder       the editor's one server: start, stop, the per-frame pump, the editor's tools
// Nothing outside mcp/ includes these headers: the editor shell reaches the holder through hooks that
// McpShellHooks.cpp installs when the program starts.

#include <cstdint>

namespace mcp
{
class mcp_exception;
class event_dispatcher;
} // namespace mcp

struct McpRequest;
struct McpResponse;
struct McpTool;
class McpLogger;
class McpTaskPool;
class McpProtocolServer;
class McpToolSchemaBuilder;
class ToolTaskQueue;
class McpServerHolder;

// The JSON-RPC error codes the server sends.
namespace McpErrorCode
{
constexpr int32_t kInvalidRequest = -32600;
constexpr int32_t kMethodNotFound = -32601;
constexpr int32_t kInvalidParams = -32602;
constexpr int32_t kInternalError = -32603;
} // namespace McpErrorCode
