// The shell cannot include the server (the server sits above it): this installs the holder's operations
// into the shell when the program starts, from a static initialiser that nothing else references; the
// library's link options keep it.
#include "editor/shell/EditorShell.h"
#include "mcp/McpServerHolder.h"

namespace
{
const bool sInstalled = []
{
    McpServerHooks hooks;
    hooks.create = [] { return new McpServerHolder(); };
    hooks.destroy = [](McpServerHolder* holder) { delete holder; };
    hooks.start = [](McpServerHolder& holder, int32_t port) { holder.StartMcpServer(port); };
    hooks.stop = [](McpServerHolder& holder) { holder.StopMcpServer(); };
    hooks.pump = [](McpServerHolder& holder) { holder.RunQueuedToolCalls(); };
    hooks.hasServer = [](const McpServerHolder& holder) { return holder.HasServer(); };
    hooks.running = [](const McpServerHolder& holder) { return holder.IsRunning(); };
    EditorShell::SetMcpServerHooks(hooks);
    return true;
}();
} // namespace

extern "C" const int TvrMcpServerAnchor = 0;
