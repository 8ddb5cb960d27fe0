#pragma once
// The editor's one MCP server (the shell owns the holder): started on the project's port with the editor's
// name, instructions, capabilities and tools, stopped when the project changes or the editor ends, and
// pumped once per editor frame so that tool calls run on the editor thread. Main thread only.
//
// A tool call may restart the server (opening a project does): a stop would wait for the server thread
// that waits for this very call. So a start or stop asked for while the pump runs a call is carried out
// once the pump has answered every call it took.

#include <cstdint>
#include <memory>

class McpProtocolServer;

class McpServerHolder
{
public:
    McpServerHolder();
    ~McpServerHolder();
    McpServerHolder(const McpServerHolder&) = delete;
    McpServerHolder& operator=(const McpServerHolder&) = delete;

    // Stops any server first. The caller has checked the port (1 to 65535; 0, for tests, lets the system
    // choose one).
    void StartMcpServer(int32_t port);
    // Fails every queued call with "Server is shutting down", then stops and destroys the server. Safe
    // without a server.
    void StopMcpServer();
    // The per-frame pump.
    void RunQueuedToolCalls();

    bool HasServer() const { return mServer != nullptr; }
    // Whether the server listens (false after a failed listen, e.g. a port another program holds).
    bool IsRunning() const;
    int32_t GetPort() const { return mPort; }
    McpProtocolServer* GetServer() const { return mServer.get(); }

    // Tests and benchmarks: registers tools of their own at every start, after the editor's.
    using ToolRegistrar = void (*)(McpProtocolServer& server);
    static void SetExtraToolRegistrar(ToolRegistrar registrar);

private:
    void RunDeferredRestart();

    std::unique_ptr<McpProtocolServer> mServer;
    int32_t mPort = 0;
    bool mPumping = false;
    bool mDeferredStop = false;
    int32_t mDeferredStartPort = -1;
};
