// The server through cpp-httplib's client on an ephemeral loopback port: lifecycle, the streamable endpoint,
// dispatch and initialize, tools/list and tools/call, the loopback checks and the event-stream transport.
#include "mcp/McpException.h"
#include "mcp/McpLogger.h"
#include "tests/mcp/McpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using McpTest::Reply;
using McpTest::ServerFixture;
using McpTest::TestClient;

namespace
{
// Returns how often part occurs in text. The search resumes one character after each hit, not
// after the whole match, so overlapping hits count too: "aa" in "aaa" gives 2.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}
} // namespace

// Runs stop, start, start, stop, stop on one server. The calls that change nothing (the stop
// before the first start, the second start and the last stop) must leave no log line, which is why
// the text is counted rather than just searched for.
TEST(McpServerLifecycle, StopTwiceAndSecondStartAreSilent)
{
    // Port 0 lets the system choose a free port, so tests can run side by side; boundPort() then
    // reports the port really taken.
    McpProtocolServer server("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    testing::internal::CaptureStderr();
    server.stop();
    EXPECT_TRUE(server.start(false));
    EXPECT_TRUE(server.isRunning());
    EXPECT_GT(server.boundPort(), 0);
    EXPECT_TRUE(server.start(false));
    server.stop();
    server.stop();
    const std::string log = testing::internal::GetCapturedStderr();
    // The log names the port that was asked for, 0, and not the one boundPort() returns.
    EXPECT_EQ(CountOf(log, "Starting MCP server on localhost:0"), 1) << log;
    EXPECT_EQ(CountOf(log, "Starting server in separate thread"), 1) << log;
    EXPECT_EQ(CountOf(log, "Stopping MCP server on "), 1) << log;
    EXPECT_EQ(CountOf(log, "MCP server stopped"), 1) << log;
    EXPECT_FALSE(server.isRunning());
}

// Calls stop with no pause after start, twenty times over, so that a stop arriving while the
// server's thread is still coming up has many chances to hang or to be lost.
TEST(McpServerLifecycle, StopRightAfterStartEndsEveryTime)
{
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
    {
        McpProtocolServer server("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
        server.start(false);
        server.stop();
        EXPECT_FALSE(server.isRunning());
    }
    // The clock is read once after the loop, so the limit holds for all twenty rounds together:
    // about one second a round on average.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
}

TEST(McpServerLifecycle, PortInUseLogsTheErrorAndShutsDownCleanly)
{
    // The holder keeps its port for the whole test, which makes the second server's bind fail. It
    // starts before the capture, so its own start lines are not in the checked log.
    ServerFixture holder;
    const int taken = holder.port();
    testing::internal::CaptureStderr();
    {
        // The inner block ends the second server's life before the captured text is fetched, so
        // whatever its destructor logs is checked as well.
        McpProtocolServer server("localhost", taken, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
        EXPECT_TRUE(server.start(false));
        // start(false) returns true here although nothing is listening; a caller learns of the
        // failed bind from isRunning() or from the error line.
        EXPECT_FALSE(server.isRunning());
        server.stop();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[ERROR]\33[0m Failed to start server on localhost:" + std::to_string(taken)), std::string::npos)
        << log;
    // A server that never ran has nothing to stop, so neither the explicit stop() nor the
    // destructor may log a stop.
    EXPECT_EQ(log.find("Stopping MCP server"), std::string::npos) << log;
    // The first server still answers.
    TestClient client(taken);
    client.Handshake();
    EXPECT_EQ(client.Request("ping").status, 200);
}

TEST(McpServerLifecycle, StopEndsOpenStreamsAndForgetsSessions)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    // The receiver always returns true, so this client never ends the stream itself. Get can only
    // return once the server closes the connection, and that is what the join below measures.
    std::thread stream(
        [&]
        {
            httplib::Client sse("127.0.0.1", fixture.port());
            sse.Get("/sse", [](const char*, size_t) { return true; });
        });
    // The handshake made the first session and the open stream makes the second. Waiting for two
    // ensures that stop() meets a stream that is really open; without the wait it could run before
    // the GET arrives.
    while (fixture.server->sessionCount() < 2)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto begin = std::chrono::steady_clock::now();
    fixture.server->stop();
    stream.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_EQ(fixture.server->sessionCount(), 0u);
}

// A preflight is answered before any route matters: "/nowhere" gets the same 204 and headers as
// the real endpoint. The allowed origin is the caller's own origin sent back, not a wildcard.
TEST(McpServerHttp, PreflightOnAnyPathAnswersTheCorsHeaders)
{
    ServerFixture fixture;
    httplib::Client client("127.0.0.1", fixture.port());
    for (const char* path : {"/mcp", "/nowhere"})
    {
        SCOPED_TRACE(path);
        const auto result = client.Options(path, {{"Origin", "http://localhost:6274"}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 204);
        EXPECT_EQ(result->body, "");
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "http://localhost:6274");
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "GET, POST, DELETE, OPTIONS");
        EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"),
                  "Content-Type, Mcp-Session-Id, MCP-Protocol-Version");
        EXPECT_EQ(result->get_header_value("Access-Control-Expose-Headers"), "Mcp-Session-Id");
    }
}

const char kInitialize[] =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})";

// Posts the same valid initialize with different headers, so the status depends on Origin and Host
// alone. A loopback origin passes with any port (3000 and 8080 are not the server's), but its host
// must match as a whole: "localhost.example.com" begins like a loopback name and still gets 403.
// An origin of "null" is refused, while a request with no Origin header passes.
TEST(McpServerHttp, RequestsFromOtherOriginsAndRebindingHostsAreRefused)
{
    ServerFixture fixture;
    const std::string port = std::to_string(fixture.port());
    const struct
    {
        const char* name;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"no origin", {}, 200},
        {"loopback origin", {{"Origin", "http://localhost:3000"}}, 200},
        {"loopback address origin", {{"Origin", "http://127.0.0.1:" + port}}, 200},
        {"IPv6 loopback origin", {{"Origin", "http://[::1]:8080"}}, 200},
        {"other origin", {{"Origin", "https://example.com"}}, 403},
        {"look-alike origin", {{"Origin", "http://localhost.example.com"}}, 403},
        {"null origin", {{"Origin", "null"}}, 403},
        {"rebinding host", {{"Host", "attacker.example:" + port}}, 403},
        {"empty host", {{"Host", ""}}, 400},
        {"loopback host", {{"Host", "localhost:" + port}}, 200},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        TestClient client(fixture.port());
        const Reply reply = client.Post("/mcp", kInitialize, row.headers);
        EXPECT_EQ(reply.status, row.status);
        if (row.status != 200)
        {
            // Refusals carry a JSON-RPC error too: -32000 with a 403 and -32600 with a 400. If the
            // reply object has no code, the lookup yields 0, which matches neither, so the row
            // fails with the body printed.
            EXPECT_EQ(reply.json.value("/error/code"_json_pointer, 0), row.status == 403 ? -32000 : -32600)
                << reply.body;
        }
    }
}

TEST(McpServerHttp, BodiesOverTheLimitAreRefused)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    // One byte past the limit is the smallest body that must be refused. Spaces alone are not
    // valid JSON either, so 413 rather than 400 shows that the size is judged before the body is
    // parsed.
    const std::string big(McpProtocolServer::kMaxBodyBytes + 1, ' ');
    EXPECT_EQ(client.Post("/mcp", big).status, 413);
    // A normal exchange afterwards shows that the refusal did not harm the server for later
    // requests.
    client.Handshake();
    EXPECT_EQ(client.Request("ping").status, 200);
}

TEST(McpStreamable, InitializeMakesANewSessionEachTime)
{
    ServerFixture fixture;
    fixture.server->setServerInfo("Tavrel MCP Server", "1.0.0");
    fixture.server->setCapabilities({{"tools", McpJson::object()}, {"resources", McpJson::object()}});
    fixture.server->setInstructions("Read the errors.");
    TestClient client(fixture.port());
    const Reply first = client.Request("initialize", {{"protocolVersion", "2025-03-26"}}, 7);
    ASSERT_EQ(first.status, 200);
    // The whole body is compared as text, so key order is part of the expectation. McpJson keeps
    // keys in the order they were added: "version" stands before "name", which sorting would
    // reverse. The id 7 must come back as sent.
    EXPECT_EQ(first.json.dump(),
              R"({"jsonrpc":"2.0","id":7,"result":{"protocolVersion":"2025-03-26","capabilities":{"tools":{},)"
              R"("resources":{}},"serverInfo":{"version":"1.0.0","name":"Tavrel MCP Server"},)"
              R"("instructions":"Read the errors."}})");
    const std::string id = first.headers.find("Mcp-Session-Id")->second;
    EXPECT_EQ(id.size(), 36u);
    // The second initialize carries the id of a live session. It must neither reuse nor replace
    // that session, so a new id comes back and the count rises to 2.
    client.session = id;
    const Reply second = client.Request("initialize", {{"protocolVersion", "2025-03-26"}});
    EXPECT_NE(second.headers.find("Mcp-Session-Id")->second, id);
    EXPECT_EQ(fixture.server->sessionCount(), 2u);
}

TEST(McpStreamable, ProtocolVersionsAreEchoedOrAnsweredWithTheFallback)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    // The first two versions are known and come back unchanged; "1999-01-01" is not, so the server
    // offers "2025-06-18" instead of failing the request.
    const struct
    {
        McpJson params;
        std::string expected;
    } cases[] = {
        {{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
        {{{"protocolVersion", "2025-11-25"}}, "2025-11-25"},
        {{{"protocolVersion", "1999-01-01"}}, "2025-06-18"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.params.dump());
        EXPECT_EQ(client.Request("initialize", row.params).json["result"]["protocolVersion"], row.expected);
    }
    // Null params and a version given as a number get the same error. It travels with status 200,
    // because the HTTP exchange worked and only the JSON-RPC call failed.
    for (const McpJson& params : {McpJson(), McpJson({{"protocolVersion", 20250326}})})
    {
        SCOPED_TRACE(params.dump());
        const Reply reply = client.Request("initialize", params, 3);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json.dump(), R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,)"
                                     R"("message":"Expected string for 'protocolVersion' parameter"}})");
    }
}

// Before the notification arrives, a session answers ping and refuses other methods. The gate
// comes before the method lookup: "no/such" first yields "Session not initialized" and only later
// "Method not found".
TEST(McpStreamable, MethodsWaitForTheInitializedNotification)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Request("initialize", {{"protocolVersion", "2025-06-18"}});
    // The first initialize reply is dropped and the second one's session is used, so the test
    // works on a session that has had no notification yet.
    client.session =
        client.Request("initialize", {{"protocolVersion", "2025-06-18"}}).headers.find("Mcp-Session-Id")->second;
    EXPECT_EQ(client.Request("tools/list").json["error"]["code"], -32600);
    EXPECT_EQ(client.Request("no/such").json["error"]["message"], "Session not initialized");
    EXPECT_EQ(client.Request("ping", nullptr, 4).json.dump(), R"({"jsonrpc":"2.0","id":4,"result":{}})");
    // Sent as a request, the notification's name is no handshake.
    EXPECT_EQ(client.Request("notifications/initialized").json["error"]["code"], -32600);
    const Reply notified = client.Notify("notifications/initialized");
    EXPECT_EQ(notified.status, 202);
    EXPECT_EQ(notified.body, "");
    EXPECT_EQ(client.Request("no/such").json["error"]["message"], "Method not found: no/such");
    // With the gate open the same request reaches the method lookup, and the code changes from
    // -32600 to -32601: the name exists as a notification but not as a callable method.
    EXPECT_EQ(client.Request("notifications/initialized").json["error"]["code"], -32601);
}

const char kParseError[] =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: the body is not valid JSON"}})";
// The id is null in this answer because the id itself was unusable, so there is nothing valid to
// send back.
const char kBadId[] =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: \"id\" must be a string or an integer of at most 64 bits"}})";

TEST(McpStreamable, BadMessagesGetTheTransportsAnswers)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    // Errors found after a valid id was read repeat that id ("x" stays "x"); the others answer
    // with null. The number rows follow from parsing: 1e400 overflows a double, so the parser
    // rejects the body; 1e3 parses, but as a floating-point value, and is refused although it
    // equals 1000. 18446744073709551615 is the largest unsigned 64-bit value and
    // -9223372036854775808 the smallest signed one; one step below the latter is refused.
    const struct
    {
        const char* body;
        int status;
        const char* answer;
    } cases[] = {
        {"{\"jsonrpc\":", 400, kParseError},
        {"{\"jsonrpc\":\"2.0\",\"id\":1e400,\"method\":\"ping\"}", 400, kParseError},
        {"[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]", 400,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected a single JSON-RPC message"}})"},
        {"\"ping\"", 400,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected a single JSON-RPC message"}})"},
        {R"({"id":1,"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid Request: \"jsonrpc\" must be \"2.0\""}})"},
        {R"({"jsonrpc":"1.0","id":"x","method":"ping"})", 400,
         R"({"jsonrpc":"2.0","id":"x","error":{"code":-32600,"message":"Invalid Request: \"jsonrpc\" must be \"2.0\""}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":5})", 400,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid Request: \"method\" must be a string"}})"},
        {R"({"jsonrpc":"2.0","id":{"a":[1]},"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", 400, kBadId},
        // Null is no id and no notification either.
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping","params":3})", 400,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid Request: \"params\" must be an object or an array"}})"},
        // Ids past 64 bits would come back as other numbers; the largest that fit come back as sent.
        {R"({"jsonrpc":"2.0","id":99999999999999999999,"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":-9223372036854775809,"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":1e3,"method":"ping"})", 400, kBadId},
        {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})", 200,
         R"({"jsonrpc":"2.0","id":18446744073709551615,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":-9223372036854775808,"method":"ping"})", 200,
         R"({"jsonrpc":"2.0","id":-9223372036854775808,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", 200, R"({"jsonrpc":"2.0","id":0,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", 200, R"({"jsonrpc":"2.0","id":"a","result":{}})"},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled"})", 202, ""},
        // A client's answer to a request of the server's is taken without reply.
        {R"({"jsonrpc":"2.0","id":7,"result":{}})", 202, ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.body);
        // Post sends the raw text, which Request could not do for malformed messages, so the
        // session header has to be added by hand. With a valid session, each refusal is due to the
        // body alone.
        const Reply reply = client.Post("/mcp", row.body, {{"Mcp-Session-Id", client.session}});
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.body, row.answer);
    }
    // Malformed JSON is refused before any session is looked up.
    EXPECT_EQ(client.Post("/mcp", "{", {{"Mcp-Session-Id", "no-such-session"}}).status, 400);
}

TEST(McpStreamable, SessionsAreFoundByTheirHeaderAndEndedByDelete)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    // The header name is written in lower case here on purpose, since HTTP header names are
    // matched without regard to case. The three tools are the fixture's echo, fail and noop.
    EXPECT_EQ(
        client.Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", {{"mcp-session-id", client.session}})
            .json["result"]["tools"]
            .size(),
        3u);
    TestClient stranger(fixture.port());
    stranger.session = "no-such-session";
    const Reply lost = stranger.Request("tools/list");
    EXPECT_EQ(lost.status, 404);
    EXPECT_EQ(lost.json["error"]["code"], -32001) << lost.body;
    EXPECT_EQ(lost.json["id"], 1);
    // Ping is allowed before a session is initialized, but it still needs a session that exists.
    EXPECT_EQ(stranger.Request("ping").status, 404);
    // An unknown id and a missing one are different errors: 404 tells the client to initialize
    // again, 400 that its request lacks the header.
    stranger.session.clear();
    const Reply bare = stranger.Request("ping");
    EXPECT_EQ(bare.status, 400);
    EXPECT_EQ(bare.body, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Bad Request: Mcp-Session-Id )"
                         R"(header is required"}})");
    // None of the stranger's refused requests may have created a session, so only the handshake's
    // remains.
    EXPECT_EQ(fixture.server->sessionCount(), 1u);

    const auto get = client.client.Get("/mcp");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST, DELETE");
    const httplib::Headers headers = {{"Mcp-Session-Id", client.session}};
    // The first DELETE ends the session; repeating it gives 404 because the id is no longer known.
    // The last check of the test shows that ordinary requests with that id fail the same way.
    EXPECT_EQ(client.client.Delete("/mcp", headers)->status, 200);
    const auto again = client.client.Delete("/mcp", headers);
    EXPECT_EQ(again->status, 404);
    EXPECT_EQ(McpJson::parse(again->body)["error"]["code"], -32001) << again->body;
    const auto unnamed = client.client.Delete("/mcp");
    EXPECT_EQ(unnamed->status, 400);
    EXPECT_EQ(unnamed->body, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Bad Request: )"
                             R"(Mcp-Session-Id header is required"}})");
    EXPECT_EQ(client.Request("tools/list").status, 404);
}

TEST(McpStreamable, AHandlerThatThrowsBecomesAnInternalError)
{
    ServerFixture fixture;
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    fixture.server->registerMethod(
        "test/throw", [](const McpJson&, const std::string&) -> McpJson { throw std::runtime_error("kaput"); });
    fixture.server->registerMethod("test/mcp",
                                   [](const McpJson& params, const std::string&) -> McpJson
                                   { throw mcp::mcp_exception(-32602, params.dump()); });
    TestClient client(fixture.port());
    client.Handshake();
    // An ordinary exception becomes -32603 with its text after a prefix, whereas mcp_exception
    // keeps its own code and message unchanged.
    EXPECT_EQ(client.Request("test/throw").json["error"].dump(),
              R"({"code":-32603,"message":"Internal error: kaput"})");
    // The handler throws its params as the message, so this also shows that a request with null
    // params reaches the handler as JSON null.
    EXPECT_EQ(client.Request("test/mcp", nullptr).json["error"].dump(), R"({"code":-32602,"message":"null"})");
    EXPECT_EQ(client.Request("ping").status, 200);
}

TEST(McpTools, ListIsSortedByName)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    // The cursor does not page the list: all three tools come back although one is sent.
    const McpJson tools = client.Request("tools/list", {{"cursor", "next"}}).json["result"]["tools"];
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0]["name"], "echo");
    EXPECT_EQ(tools[1]["name"], "fail");
    EXPECT_EQ(tools[2]["name"], "noop");
    EXPECT_EQ(
        tools[1].dump(),
        R"({"name":"fail","description":"Throws","inputSchema":{"properties":{},"type":"object","additionalProperties":false}})");
}

// Separates two kinds of failure. A tool that throws, or gets an undeclared argument, yields a
// normal result with isError set and the reason as text; a call that cannot be matched to a tool
// or read at all yields a JSON-RPC error with code -32602.
TEST(McpTools, CallsAreCheckedAndTheirFailuresAreToolResults)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    const auto text = [](const McpJson& reply) { return reply["result"]["content"][0]["text"].get<std::string>(); };

    EXPECT_EQ(client.CallTool("echo").dump(),
              R"({"jsonrpc":"2.0","id":1,"result":{"isError":false,"content":[{"type":"text","text":"[]"}]}})");
    EXPECT_EQ(text(client.CallTool("echo", {{"text", "hi"}, {"count", 2}})), R"({"text":"hi","count":2})");
    // Arguments may also arrive as a string holding JSON. The space after the colon is gone from
    // the echo, so the string was parsed and written out again, not passed through.
    EXPECT_EQ(text(client.CallTool("echo", "{\"count\": 3}")), R"({"count":3})");

    // Both "colour" and "size" are undeclared, but the message names only the first one. The
    // declared "text" does not save the call.
    const McpJson undeclared = client.CallTool("echo", "{\"text\":\"a\",\"colour\":1,\"size\":2}");
    EXPECT_EQ(undeclared["result"]["isError"], true);
    EXPECT_EQ(text(undeclared), "USER_ERROR: 'echo' has no parameter 'colour'.\nWhy: an undeclared argument is "
                                "ignored, so the call would look like it succeeded while doing something other "
                                "than what you asked.\nFix: use one of: text, count.");
    EXPECT_EQ(text(client.CallTool("fail")), "boom");
    EXPECT_EQ(client.CallTool("fail")["result"]["isError"], true);

    EXPECT_EQ(client.Request("tools/call", McpJson::object()).json["error"].dump(),
              R"({"code":-32602,"message":"Missing 'name' parameter"})");
    EXPECT_EQ(client.CallTool("nothing")["error"].dump(), R"({"code":-32602,"message":"Tool not found: nothing"})");
    const McpJson unreadable = client.CallTool("echo", "{not json");
    EXPECT_EQ(unreadable["error"]["code"], -32602);
    // rfind with position 0 tests for a prefix. What follows is the detail of the parse failure,
    // which the test leaves open.
    EXPECT_EQ(unreadable["error"]["message"].get<std::string>().rfind("Invalid JSON arguments: ", 0), 0u);
    EXPECT_EQ(client.Request("tools/call", {{"name", 5}}).json["error"].dump(),
              R"({"code":-32602,"message":"'name' must be a string"})");
}

TEST(McpTools, ServerWithoutToolsHasNoToolMethods)
{
    McpProtocolServer server("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    server.start(false);
    TestClient client(server.boundPort());
    client.Handshake();
    // With no tool registered the method itself is absent, so the answer is "method not found" and
    // not an empty list.
    EXPECT_EQ(client.Request("tools/list").json["error"]["code"], -32601);
}

namespace
{
// Reads an event stream on its own thread and keeps what arrived.
class StreamReader
{
public:
    // The thread starts inside the constructor and runs until the stream ends, collecting text
    // that WaitFor searches from the test's thread.
    explicit StreamReader(int port)
        : mThread(
              [this, port]
              {
                  httplib::Client client("127.0.0.1", port);
                  // Longer than WaitFor's ten seconds, so a quiet stream does not break off while
                  // a test is still waiting on it.
                  client.set_read_timeout(std::chrono::seconds(20));
                  client.Get("/sse",
                             [this](const char* data, size_t size)
                             {
                                 std::lock_guard<std::mutex> lock(mMutex);
                                 mText.append(data, size);
                                 mChanged.notify_all();
                                 // Returning false makes httplib abandon the request. The flag is
                                 // only looked at when data arrives, so a stop request takes
                                 // effect with the next chunk.
                                 return !mStop;
                             });
              })
    {
    }
    ~StreamReader()
    {
        // Without the join the thread would still be joinable when destroyed, which terminates the
        // program. The wait ends with the next chunk, the server's close or the read timeout.
        mStop = true;
        Join();
    }
    // Waits until the server has ended the stream.
    void Join()
    {
        // Lets a test call Join itself and the destructor call it again; joining a thread twice
        // would throw.
        if (mThread.joinable())
        {
            mThread.join();
        }
    }
    // Waits (at most ten seconds) until the stream holds the text; returns everything read so far.
    std::string WaitFor(const std::string& part)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The condition is tested before sleeping, so text that came earlier is found at once.
        // After a timeout the caller gets the text without the part, and its own expectation fails
        // with no endless wait.
        mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mText.find(part) != std::string::npos; });
        return mText;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mText;
    // Atomic because the destructor sets it without taking the mutex while the reader thread may
    // be reading it.
    std::atomic<bool> mStop{false};
    // Must stay the last member: members are built in declaration order, and the thread uses the
    // mutex, the condition, the text and the flag as soon as it starts.
    std::thread mThread;
};
} // namespace

const char kSessionNotFound[] =
    R"({"jsonrpc":"2.0","id":1,"error":{"code":-32001,"message":"Session not found: it has ended or never existed; )"
    R"(send initialize to begin a new session"}})";

TEST(McpEventStream, SessionsTalkThroughTheMessageEndpoint)
{
    ServerFixture fixture;
    McpTest::PumpThread pump;
    StreamReader stream(fixture.port());
    // A blank line ends an event, so this waits for the complete first event, which tells the
    // client where to post its messages.
    const std::string opening = stream.WaitFor("\r\n\r\n");
    const std::string prefix = "event: endpoint\r\ndata: /message?session_id=";
    ASSERT_EQ(opening.rfind(prefix, 0), 0u) << opening;
    // Takes the 36 characters that InitializeMakesANewSessionEachTime checks as the length of a
    // session id.
    const std::string id = opening.substr(prefix.size(), 36);
    const std::string path = "/message?session_id=" + id;
    TestClient client(fixture.port());

    const Reply accepted = client.Post(path, R"({"jsonrpc":"2.0","id":1,"method":"initialize",)"
                                             R"("params":{"protocolVersion":"2024-11-05"}})");
    EXPECT_EQ(accepted.status, 202);
    EXPECT_EQ(accepted.body, "Accepted");
    // The POST itself only returns 202 and "Accepted"; the JSON-RPC answer arrives as a message
    // event on the open stream, so the two have to be checked separately.
    EXPECT_NE(stream.WaitFor("\"id\":1,")
                  .find("event: message\r\ndata: {\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{"
                        "\"protocolVersion\":\"2024-11-05\""),
              std::string::npos);
    EXPECT_EQ(client.Post(path, R"({"jsonrpc":"2.0","method":"notifications/initialized"})").status, 202);
    // The 202 only acknowledges receipt. The tool call below would be refused on a session that is
    // not yet initialized, so the test waits until the notification has taken effect.
    while (!fixture.server->isSessionInitialized(id))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.Post(path, R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"noop"}})");
    EXPECT_NE(stream.WaitFor("\"id\":2,")
                  .find(R"({"jsonrpc":"2.0","id":2,"result":{"isError":false,"content":)"
                        R"([{"type":"text","text":"done"}]}})"),
              std::string::npos);

    // The rows fix the order of the checks: unreadable JSON gives 400 even for an unknown session,
    // then the session is looked up, and only then is the message's shape judged. So "[1]" gets
    // 404 with the id "gone" and 400 with the live one. path.c_str() stays valid because path is
    // const and outlives the table.
    const struct
    {
        const char* path;
        const char* body;
        int status;
        const char* answer;
    } cases[] = {
        {"/message?session_id=gone", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", 404, kSessionNotFound},
        {"/message", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", 400,
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Bad Request: session_id is required"}})"},
        {"/message?session_id=gone", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", 404, kSessionNotFound},
        {"/message?session_id=gone", "{oops", 400, kParseError},
        {"/message?session_id=gone", "[1]", 404,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32001,"message":"Session not found: it has ended or never )"
         R"(existed; send initialize to begin a new session"}})"},
        {path.c_str(), "[1]", 400,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: a message is a JSON object"}})"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.body);
        const Reply reply = client.Post(row.path, row.body);
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(reply.body, row.answer);
    }
    // The stop ends the stream at once (its reader would otherwise wait for the next heartbeat).
    const auto begin = std::chrono::steady_clock::now();
    fixture.server->stop();
    stream.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
}

TEST(McpLog, AccessLinesShowMethodPathAndStatus)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    // Capturing starts after the fixture is up, which keeps its start lines out of the checked
    // text. The handshake then supplies both the 200 for initialize and the 202 for the
    // notification.
    testing::internal::CaptureStderr();
    client.Handshake();
    client.Post("/message?session_id=abc", R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    client.client.Get("/mcp");
    client.client.Options("/mcp");
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string from = "127.0.0.1:";
    EXPECT_NE(log.find(" - \"POST /mcp HTTP/1.1\" 200"), std::string::npos) << log;
    EXPECT_NE(log.find(" - \"POST /mcp HTTP/1.1\" 202"), std::string::npos) << log;
    EXPECT_NE(log.find("\33[32m[INFO]\33[0m 127.0.0.1:"), std::string::npos) << log;
    // The request was sent with a query, but the expected line goes straight from the path to the
    // protocol, so the session id is not logged.
    EXPECT_NE(log.find(" - \"POST /message HTTP/1.1\" 404"), std::string::npos) << log;
    // The GET and the OPTIONS request are both answered by the server, yet neither may leave an
    // access line.
    EXPECT_EQ(log.find("\"GET /mcp"), std::string::npos) << log;
    EXPECT_EQ(log.find("OPTIONS"), std::string::npos) << log;
}
