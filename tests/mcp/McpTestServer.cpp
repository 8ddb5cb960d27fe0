/*
 * Sets up both ends of an MCP conversation over HTTP: a server carrying a few small tools, and a
 * client that posts JSON-RPC messages to /mcp and returns the parsed replies. The handshake stores
 * the session identifier that later messages carry as a header. A queued tool answers only after
 * some thread has run the shared ToolTaskQueue, which PumpThread does in a loop. That queue is
 * reached through Get() and outlives a fixture, so each fixture opens it before starting its
 * server and closes it again at the end.
 */
#include "tests/mcp/McpTestServer.h"

#include "mcp/McpToolSchemaBuilder.h"

#include <chrono>
#include <stdexcept>

namespace McpTest
{
std::atomic<int>& NoopCalls()
{
    // One counter lasts for the whole process and is not reset between tests, so compare it with a
    // value read beforehand.
    static std::atomic<int> calls{0};
    return calls;
}

void RegisterTestTools(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("echo")
                            .setDescription("Echoes its arguments")
                            .addStringParam("text", "Any text", false)
                            .addNumberParam("count", "Any number", false)
                            .build(),
                        [](const McpJson& arguments, const std::string&) { return TextContent(arguments.dump()); });
    // The return type is spelled out because a body that only throws would be deduced as void.
    server.registerTool(McpToolSchemaBuilder("fail").setDescription("Throws").build(),
                        [](const McpJson&, const std::string&) -> McpJson { throw std::runtime_error("boom"); });
    server.registerTool(McpToolSchemaBuilder("noop").setDescription("Does nothing on the editor thread").build(),
                        QueuedToolHandler(
                            [](const McpJson&, const std::string&)
                            {
                                ++NoopCalls();
                                return TextContent("done");
                            }));
}

TestClient::TestClient(int port) : client("127.0.0.1", port)
{
    client.set_read_timeout(std::chrono::seconds(20));
    client.set_tcp_nodelay(true);
}

Reply TestClient::Post(const std::string& path, const std::string& body, const httplib::Headers& headers)
{
    Reply reply;
    const httplib::Result result = client.Post(path.c_str(), headers, body, "application/json");
    // A failed connection or a timeout returns the default reply, with status 0 and null json,
    // which tells it apart from an HTTP error status.
    if (!result)
    {
        return reply;
    }
    reply.status = result->status;
    reply.body = result->body;
    reply.headers = result->headers;
    // With exceptions turned off, a body that is not JSON, such as an empty one, gives a discarded
    // value instead of throwing.
    reply.json = McpJson::parse(result->body, nullptr, false);
    return reply;
}

Reply TestClient::Send(const McpJson& message)
{
    httplib::Headers headers;
    if (!session.empty())
    {
        headers.emplace("Mcp-Session-Id", session);
    }
    return Post("/mcp", message.dump(), headers);
}

Reply TestClient::Request(const std::string& method, const McpJson& params, int id)
{
    McpJson message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // Null means that the member is left out; pass an empty object to send empty params.
    if (!params.is_null())
    {
        message["params"] = params;
    }
    return Send(message);
}

Reply TestClient::Notify(const std::string& method)
{
    // Without an id the message is a JSON-RPC notification, which gets no JSON-RPC response.
    return Send({{"jsonrpc", "2.0"}, {"method", method}});
}

void TestClient::Handshake()
{
    const Reply reply = Request("initialize", {{"protocolVersion", "2025-06-18"}});
    const auto found = reply.headers.find("Mcp-Session-Id");
    session = found != reply.headers.end() ? found->second : std::string();
    Notify("notifications/initialized");
}

McpJson TestClient::CallTool(const std::string& name, const McpJson& arguments)
{
    McpJson params = {{"name", name}};
    if (!arguments.is_null())
    {
        params["arguments"] = arguments;
    }
    return Request("tools/call", params).json;
}

PumpThread::PumpThread()
    : mThread(
          [this]
          {
              // The thread may enter this loop before the constructor returns, so mStop has to
              // stay declared ahead of mThread.
              while (!mStop)
              {
                  ToolTaskQueue::Get().RunQueuedCalls();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
{
}

PumpThread::~PumpThread()
{
    // The flag comes before the join, which would otherwise wait for a loop that does not end.
    mStop = true;
    mThread.join();
}

ServerFixture::ServerFixture()
{
    ToolTaskQueue::Get().EndShutdown();
    server = std::make_unique<McpProtocolServer>("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    RegisterTestTools(*server);
    server->start(false);
}

ServerFixture::~ServerFixture()
{
    ToolTaskQueue::Get().BeginShutdown();
    server.reset();
}
} // namespace McpTest
