#include "mcp/McpServerHolder.h"

#include "mcp/McpEditorTools.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"

namespace
{
McpServerHolder::ToolRegistrar sExtraTools = nullptr;

const char kInstructions[] =
    "Tavrel is a 2D game engine and editor. You drive the EDITOR here.\n\n"
    "Errors are authoritative. Each error is tagged with a category: USER_ERROR (fix your input; the error states "
    "the rule and the fix), STATE_ERROR (legal call, wrong mode), UNSUPPORTED (not implemented), INTERNAL_ERROR (a "
    "genuine bug worth reporting). Read the error; do not theorize about engine internals (float precision, "
    "memory, threading) -- you cannot see them and such theories are almost always wrong. If a call fails "
    "unexpectedly, report the exact error text rather than inventing a mechanism.\n\n"
    "64-bit identifiers (object and sub-sequence references) are always passed as strings; a JSON number would "
    "lose precision. Field entries whose metadata has requires64BitString expect a string value.\n\n"
    "get_component_list and get_action_list carry the constraints you need: field types, ranges, enum value "
    "names, an action's waitType (whether it blocks), and for the few special cases a directlyInsertable/insertVia "
    "flag (some components, e.g. Button and Region, are built as whole objects by an Add-menu builder, not "
    "attached as bare components) and commonlyMisunderstood notes. Consult them before guessing.\n\n"
    "To debug gameplay, read get_log: it records the events and actions the running (or most recent) play "
    "session executed -- Start/Trigger/Click/etc. plus Error -- so you can confirm what actually ran instead of "
    "guessing. It omits high-volume Idle events by default; request them via the tags parameter, and use "
    "aroundIndex to read unfiltered context around an entry of interest.";
} // namespace

McpServerHolder::McpServerHolder() = default;

McpServerHolder::~McpServerHolder()
{
    StopMcpServer();
}

void McpServerHolder::SetExtraToolRegistrar(ToolRegistrar registrar)
{
    sExtraTools = registrar;
}

void McpServerHolder::StartMcpServer(int32_t port)
{
    if (mPumping)
    {
        mDeferredStop = true;
        mDeferredStartPort = port;
        return;
    }
    StopMcpServer();
    ToolTaskQueue::Get().EndShutdown();
    mPort = port;
    mServer = std::make_unique<McpProtocolServer>("localhost", port, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    mServer->setServerInfo("Tavrel MCP Server", "1.0.0");
    mServer->setInstructions(kInstructions);
    McpJson capabilities = McpJson::object();
    capabilities["tools"] = McpJson::object();
    capabilities["resources"] = McpJson::object();
    mServer->setCapabilities(capabilities);
    RegisterEditorTools(*mServer);
    if (sExtraTools != nullptr)
    {
        sExtraTools(*mServer);
    }
    for (const McpTool& tool : mServer->listTools())
    {
        CheckToolInputSchema(tool.name, "schema", tool.inputSchema);
    }
    mServer->start(false);
}

void McpServerHolder::StopMcpServer()
{
    if (mPumping)
    {
        mDeferredStop = true;
        mDeferredStartPort = -1;
        return;
    }
    // Calls queued or waiting end now, so that no server thread is left waiting for the editor.
    ToolTaskQueue::Get().BeginShutdown();
    if (mServer)
    {
        try
        {
            mServer->stop();
        }
        catch (...)
        {
        }
        try
        {
            mServer.reset();
        }
        catch (...)
        {
            mServer.release();
        }
    }
    mPort = 0;
}

void McpServerHolder::RunQueuedToolCalls()
{
    mPumping = true;
    ToolTaskQueue::Get().RunQueuedCalls();
    ApplyQueuedInput();
    mPumping = false;
    RunDeferredRestart();
}

void McpServerHolder::RunDeferredRestart()
{
    if (!mDeferredStop)
    {
        return;
    }
    const int32_t port = mDeferredStartPort;
    mDeferredStop = false;
    mDeferredStartPort = -1;
    if (port >= 0)
    {
        StartMcpServer(port);
    }
    else
    {
        StopMcpServer();
    }
}

bool McpServerHolder::IsRunning() const
{
    return mServer != nullptr && mServer->isRunning();
}
