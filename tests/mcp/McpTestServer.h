#pragma once
// A server on an ephemeral loopback port with a few tools of the tests' own, and a cpp-httplib client that
// speaks to it. Queued tools run when a pump thread (standing in for the editor's frame) runs the queue.

#include "mcp/McpEditorTools.h"
#include "mcp/McpJson.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/McpServerHolder.h"
#include "mcp/ToolTaskQueue.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace McpTest
{
// echo (its arguments back as text, on the server thread), fail (throws), noop (queued for the editor
// thread) and wait (queued; counts its calls).
void RegisterTestTools(McpProtocolServer& server);
std::atomic<int>& NoopCalls();

struct Reply
{
    int status = 0;
    std::string body;
    McpJson json;
    httplib::Headers headers;
};

class TestClient
{
public:
    explicit TestClient(int port);
    Reply Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {});
    // Streamable endpoint: one message with the session header when a session is known.
    Reply Send(const McpJson& message);
    Reply Request(const std::string& method, const McpJson& params = nullptr, int id = 1);
    Reply Notify(const std::string& method);
    // initialize, then notifications/initialized: the session is ready for every method.
    void Handshake();
    McpJson CallTool(const std::string& name, const McpJson& arguments = nullptr);

    httplib::Client client;
    std::string session;
};

// Runs the shared tool queue every millisecond until destroyed, like the editor's frames.
class PumpThread
{
public:
    PumpThread();
    ~PumpThread();

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A started server with the test tools; the tool queue accepts calls while it lives.
class ServerFixture
{
public:
    ServerFixture();
    ~ServerFixture();
    int port() const { return server->boundPort(); }

    std::unique_ptr<McpProtocolServer> server;
};
} // namespace McpTest
