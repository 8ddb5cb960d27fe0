// libFuzzer harness for the MCP server's reading of one POST body on the streamable endpoint: the nesting
// check, the JSON parse, the message checks, batches, dispatch and the tool argument check, with an
// initialized session, a batch-capable (2025-03-26) session and no session. The server is never started:
// the body is answered as the endpoint answers it, without the HTTP layer.
#include "mcp/McpProtocolServer.h"
#include "mcp/McpToolSchemaBuilder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
struct Fixture
{
    Fixture()
    {
        server->registerTool(McpToolSchemaBuilder("echo")
                                 .addStringParam("text", "t", false)
                                 .addIntegerParam("row", "r", 0, 100, false)
                                 .addNumberParam("x", "x", false)
                                 .addBooleanParam("flag", "f", false)
                                 .addArrayParam("list", "l", "integer", false)
                                 .build(),
                             [](const McpJson& arguments, const std::string&)
                             {
                                 McpJson item = {{"type", "text"}, {"text", arguments.dump()}};
                                 return McpJson::array({item});
                             });
        server->registerTool(McpToolSchemaBuilder("none").build(),
                             [](const McpJson&, const std::string&) { return McpJson::array(); });
        current = Open("2025-06-18");
        older = Open("2025-03-26");
    }

    std::string Open(const char* version)
    {
        const std::string initialize = std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize",)") +
                                       R"("params":{"protocolVersion":")" + version + R"("}})";
        const std::string id = server->answerStreamableBody(initialize, "", "").newSessionId;
        server->answerStreamableBody(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", id, "");
        // In use: the sessions the inputs open (an initialize body) make room among themselves, not by
        // closing these.
        server->answerStreamableBody(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})", id, "");
        return id;
    }

    std::unique_ptr<McpProtocolServer> server =
        std::make_unique<McpProtocolServer>("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    std::string current;
    std::string older;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    const std::string body(reinterpret_cast<const char*>(data), size);
    for (const std::string* session : {&fixture.current, &fixture.older})
    {
        const McpProtocolServer::HttpAnswer answer = fixture.server->answerStreamableBody(body, *session, "");
        // Every answer is a status with, but for 202, a body.
        if (answer.status != 202 && answer.body.empty())
        {
            __builtin_trap();
        }
    }
    fixture.server->answerStreamableBody(body, "", "2025-06-18");
    return 0;
}
