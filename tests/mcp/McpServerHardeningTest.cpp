// What an outside process can send the server: bodies nested to any depth, numbers past a double, chunked
// bodies of any size, heads past their bounds, connections that stall, idle or trickle past their deadline,
// protocol headers and batches by version, and more sessions than are kept.
#include "mcp/McpServerInternal.h"
#include "tests/mcp/McpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using McpTest::Reply;
using McpTest::ServerFixture;
using McpTest::TestClient;

namespace
{
// A raw connection to the server, for what an HTTP client would never send.
class RawConnection
{
public:
    explicit RawConnection(int port)
    {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawConnection() { close(mSocket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return mConnected; }
    bool Send(const std::string& text)
    {
        return send(mSocket, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // Everything until the server closes (or the deadline in seconds passes).
    std::string ReadAll(int seconds)
    {
        std::string text;
        char buffer[4096];
        for (int waited = 0; waited < seconds * 10;)
        {
            pollfd entry{mSocket, POLLIN, 0};
            if (poll(&entry, 1, 100) == 0)
            {
                ++waited;
                continue;
            }
            const ssize_t got = recv(mSocket, buffer, sizeof(buffer), 0);
            if (got <= 0)
            {
                mEnded = true;
                break;
            }
            text.append(buffer, size_t(got));
        }
        return text;
    }
    // What has arrived, without waiting.
    std::string ReadAvailable()
    {
        std::string text;
        char buffer[4096];
        for (;;)
        {
            const ssize_t got = recv(mSocket, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0)
            {
                text.append(buffer, size_t(got));
                continue;
            }
            mEnded = mEnded || got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            return text;
        }
    }
    // Whether a read has met the end of the connection.
    bool Ended() const { return mEnded; }
    // Still open from the server's side: nothing to read and no end of stream.
    bool StillOpen()
    {
        char byte;
        const ssize_t got = recv(mSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    int mSocket = -1;
    bool mConnected = false;
    bool mEnded = false;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// The JSON-RPC body of the only response in an answer that ends with its body.
McpJson BodyOf(const std::string& answer)
{
    const size_t start = answer.find("\r\n\r\n");
    return McpJson::parse(start == std::string::npos ? std::string() : answer.substr(start + 4), nullptr, false);
}

// A ping on the streamable endpoint, kept alive, as raw bytes.
std::string RawPing(const std::string& session)
{
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    return "POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nMcp-Session-Id: " + session +
           "\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping;
}

std::string Nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace

TEST(McpServerHardening, DeepNestingAndHugeNumbersAreRefusedAsJsonRpcErrors)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    const httplib::Headers session = {{"Mcp-Session-Id", client.session}};
    const std::string deep = R"({"jsonrpc":"2.0","method":"ping","id":)" + Nested(70000) + "}";
    for (const httplib::Headers& headers : {httplib::Headers{}, session})
    {
        const Reply reply = client.Post("/mcp", deep, headers);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json["error"]["code"], -32600) << reply.body;
        EXPECT_TRUE(reply.json["id"].is_null());
    }
    // Any field, over either transport; 64 levels are still a message.
    const std::string deepParams =
        R"({"jsonrpc":"2.0","method":"tools/list","id":1,"params":{"a":)" + Nested(65) + "}}";
    EXPECT_EQ(client.Post("/mcp", deepParams, session).json["error"]["code"], -32600);
    EXPECT_EQ(client.Post("/message?session_id=x", deep).json["error"]["code"], -32600);
    const std::string fits = R"({"jsonrpc":"2.0","method":"ping","id":1,"params":{"a":)" + Nested(62) + "}}";
    EXPECT_EQ(client.Post("/mcp", fits, session).status, 200);
    // A nested text in string arguments counts too.
    const McpJson inner = client.CallTool("echo", Nested(100));
    EXPECT_EQ(inner["error"]["code"], -32602);

    const Reply huge = client.Post("/mcp", R"({"jsonrpc":"2.0","method":"ping","id":1,"params":{"n":1e400}})", session);
    EXPECT_EQ(huge.status, 400);
    EXPECT_EQ(huge.json["error"]["code"], -32700);
    EXPECT_EQ(huge.headers.count("EXCEPTION_WHAT"), 0u);
    EXPECT_EQ(client.Request("ping").status, 200);
}

TEST(McpServerHardening, ChunkedBodiesAreBoundLikeTheOthers)
{
    ServerFixture fixture;
    RawConnection connection(fixture.port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.Send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"));
    // 16 MiB offered in 64 KiB chunks: the server answers 413 once past 8 MiB and stops reading.
    const std::string chunk(64 * 1024, ' ');
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", chunk.size());
    for (int i = 0; i < 256 && connection.Send(size + chunk + "\r\n"); ++i)
    {
    }
    const std::string answer = connection.ReadAll(10);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);

    // A chunked body on a route that reads none is refused before it is read.
    RawConnection other(fixture.port());
    other.Send("DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n");
    EXPECT_EQ(other.ReadAll(10).rfind("HTTP/1.1 411", 0), 0u);
    TestClient client(fixture.port());
    client.Handshake();
    EXPECT_EQ(client.Request("ping").status, 200);
}

TEST(McpServerHardening, StalledAndIdleConnectionsHoldNoOneElseUp)
{
    ServerFixture fixture;
    // Connections that began a request and stalled, and connections that never sent anything: more of each
    // than the HTTP layer has workers.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 40; ++i)
    {
        held.push_back(std::make_unique<RawConnection>(fixture.port()));
        held.back()->Send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100\r\n\r\n{");
    }
    for (int i = 0; i < 160; ++i)
    {
        held.push_back(std::make_unique<RawConnection>(fixture.port()));
    }
    TestClient client(fixture.port());
    client.Handshake();
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_EQ(client.Request("ping").status, 200);
    }
    // Answered while every held connection was still open (they are dropped only after seconds of silence).
    int open = 0;
    for (const auto& connection : held)
    {
        open += connection->StillOpen() ? 1 : 0;
    }
    EXPECT_EQ(open, int(held.size()));
    // A stalled request is dropped in the end, without an answer to a request never finished; so is a
    // connection that never sent anything, and one kept alive after its answer that sends nothing more.
    RawConnection keptAlive(fixture.port());
    ASSERT_TRUE(keptAlive.Send(RawPing(client.session)));
    EXPECT_EQ(held.front()->ReadAll(15).find("200 OK"), std::string::npos);
    EXPECT_FALSE(held.front()->StillOpen());
    held.back()->ReadAll(15);
    EXPECT_TRUE(held.back()->Ended());
    EXPECT_NE(keptAlive.ReadAll(15).find("200 OK"), std::string::npos);
    EXPECT_TRUE(keptAlive.Ended());
}

// At the connection bound a newcomer is served by closing a connection that waits on its client: one that
// never had an answer before one kept alive after its answer, the longest waiting first.
TEST(McpServerHardening, ConnectionsPastTheBoundCloseTheLongestWaiting)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    RawConnection keptAlive(fixture.port());
    ASSERT_TRUE(keptAlive.Send(RawPing(client.session)));
    ASSERT_NE(keptAlive.ReadAll(1).find("200 OK"), std::string::npos);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (size_t i = 0; i + 1 < McpHttpServer::kMaxConnections; ++i)
    {
        idle.push_back(std::make_unique<RawConnection>(fixture.port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Each newcomer, kept alive after its answer, closes one connection only: the oldest that never had an
    // answer.
    const auto begin = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawConnection>> newcomers;
    for (int i = 0; i < 4; ++i)
    {
        newcomers.push_back(std::make_unique<RawConnection>(fixture.port()));
        ASSERT_TRUE(newcomers.back()->Send(RawPing(client.session)));
        std::string answer;
        while (answer.find("\"result\"") == std::string::npos && !newcomers.back()->Ended() &&
               std::chrono::steady_clock::now() - begin < std::chrono::seconds(4))
        {
            answer += newcomers.back()->ReadAvailable();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(answer.find("200 OK"), std::string::npos) << i;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
    // Connections are ordered by their accept, but one whose thread has not yet begun to wait on its client
    // is passed over: the four closed are among the first opened, never among the last.
    std::vector<size_t> closed;
    for (size_t i = 0; i < idle.size(); ++i)
    {
        if (!idle[i]->StillOpen())
        {
            closed.push_back(i);
        }
    }
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_LT(closed.back(), 32u);
    EXPECT_TRUE(idle.back()->StillOpen());
    EXPECT_TRUE(keptAlive.StillOpen());
}

TEST(McpServerHardening, ProtocolVersionHeaderAndBatchesFollowTheNegotiatedVersion)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const Reply unsupported =
        client.Post("/mcp", ping, {{"Mcp-Session-Id", client.session}, {"MCP-Protocol-Version", "1999-01-01"}});
    EXPECT_EQ(unsupported.status, 400);
    EXPECT_EQ(unsupported.json["error"]["message"], "Bad Request: unsupported MCP-Protocol-Version 1999-01-01");
    EXPECT_EQ(
        client.Post("/mcp", ping, {{"Mcp-Session-Id", client.session}, {"MCP-Protocol-Version", "2025-06-18"}}).status,
        200);
    const std::string batch =
        R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/x"},)"
        R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"},{"jsonrpc":"2.0","id":"b","method":"nope"}])";
    EXPECT_EQ(client.Post("/mcp", batch, {{"Mcp-Session-Id", client.session}}).json["error"]["message"],
              "Expected a single JSON-RPC message");

    TestClient older(fixture.port());
    const Reply initialized = older.Request("initialize", {{"protocolVersion", "2025-03-26"}});
    older.session = initialized.headers.find("Mcp-Session-Id")->second;
    older.Notify("notifications/initialized");
    const Reply answered = older.Post("/mcp", batch, {{"Mcp-Session-Id", older.session}});
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(
        answered.body,
        R"([{"jsonrpc":"2.0","id":1,"result":{}},)"
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: \"id\" must be a string or an integer of at most 64 bits"}},)"
        R"({"jsonrpc":"2.0","id":"b","error":{"code":-32601,"message":"Method not found: nope"}}])");
    const Reply onlyNotes =
        older.Post("/mcp", R"([{"jsonrpc":"2.0","method":"notifications/x"}])", {{"Mcp-Session-Id", older.session}});
    EXPECT_EQ(onlyNotes.status, 202);
    EXPECT_EQ(older.Post("/mcp", "[]", {{"Mcp-Session-Id", older.session}}).json["error"]["code"], -32600);
}

TEST(McpServerHardening, HeadsPastTheirBoundsAreRefusedAndTheirConnectionsClosed)
{
    ServerFixture fixture;
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const auto request = [&](const std::string& target, const std::string& headers)
    {
        return "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + headers +
               "Content-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping;
    };
    // A header line of exactly n bytes with its line end; a request line of n bytes.
    const auto line = [](size_t n) { return "X-Pad: " + std::string(n - 9, 'a') + "\r\n"; };
    const auto target = [](size_t n) { return "/mcp?" + std::string(n - 21, 'q'); };
    std::string manyLines;
    for (int i = 0; i < 5; ++i)
    {
        manyLines += line(8000);
    }
    const struct
    {
        std::string head;
        int status; // 400: answered (a ping without a session), the next request on the connection too
    } rows[] = {
        {request("/mcp", line(8192)), 400}, {request("/mcp", line(8193)), 431}, {request(target(8192), ""), 400},
        {request(target(8193), ""), 414},   {request("/mcp", manyLines), 431},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.status);
        RawConnection connection(fixture.port());
        // A good request follows on the same connection: answered after a head that fits, never read after a
        // refused one.
        ASSERT_TRUE(connection.Send(row.head + request("/mcp", "Connection: close\r\n")));
        const std::string answer = connection.ReadAll(10);
        EXPECT_TRUE(connection.Ended()) << answer.substr(0, 300);
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(row.status), 0), 0u) << answer.substr(0, 300);
        if (row.status == 400)
        {
            EXPECT_EQ(Count(answer, "HTTP/1.1 "), 2u) << answer;
            continue;
        }
        EXPECT_EQ(Count(answer, "HTTP/1.1 "), 1u) << answer;
        McpJson body = BodyOf(answer);
        EXPECT_EQ(body["error"]["code"], -32600) << answer;
        EXPECT_TRUE(body["id"].is_null());
    }
}

// The limit's exact edge, over both transports and in a tool's argument text.
TEST(McpServerHardening, NestingOfExactlyTheLimitIsAnsweredAndOnePastItRefused)
{
    ServerFixture fixture;
    TestClient client(fixture.port());
    client.Handshake();
    // The message is one level and its params another.
    const auto message = [](size_t depth)
    { return R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":)" + Nested(depth - 2) + "}}"; };
    const httplib::Headers session = {{"Mcp-Session-Id", client.session}};
    EXPECT_EQ(client.Post("/mcp", message(kMcpMaxNesting), session).status, 200);
    EXPECT_EQ(client.Post("/mcp", message(kMcpMaxNesting + 1), session).json["error"]["code"], -32600);
    // The message endpoint checks nesting before it looks the session up.
    EXPECT_EQ(client.Post("/message?session_id=x", message(kMcpMaxNesting)).status, 404);
    EXPECT_EQ(client.Post("/message?session_id=x", message(kMcpMaxNesting + 1)).json["error"]["code"], -32600);
    const std::string tooDeep = "Invalid JSON arguments: nested too deeply";
    EXPECT_NE(client.CallTool("echo", Nested(kMcpMaxNesting)).dump().find("echo"), std::string::npos);
    EXPECT_EQ(client.CallTool("echo", Nested(kMcpMaxNesting)).dump().find(tooDeep), std::string::npos);
    EXPECT_EQ(client.CallTool("echo", Nested(kMcpMaxNesting + 1))["error"]["message"], tooDeep);
}

TEST(McpServerHardening, ARequestTricklingPastItsDeadlineIsEnded)
{
    ServerFixture fixture;
    RawConnection connection(fixture.port());
    ASSERT_TRUE(connection.Send("POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                                "Content-Length: 1000\r\n\r\n"));
    // A byte every 200 ms never stalls, and would finish the body only after 200 s.
    const auto begin = std::chrono::steady_clock::now();
    std::string answer;
    while (!connection.Ended() && std::chrono::steady_clock::now() - begin < std::chrono::seconds(30))
    {
        connection.Send(" ");
        answer += connection.ReadAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(connection.Ended());
    EXPECT_GE(took, std::chrono::seconds(9));
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
}

// At the bound the session left alone longest makes room, but only once it has been left alone for the
// grace: until then a newcomer is refused with a clear error, and a session that keeps calling is never
// closed for any number of newcomers.
TEST(McpServerHardening, SessionsPastTheBoundCloseTheIdlestAndNeverOneInUse)
{
    ServerFixture fixture;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (size_t i = 0; i < McpProtocolServer::kMaxSessions; ++i)
    {
        clients.push_back(std::make_unique<TestClient>(fixture.port()));
        clients.back()->Handshake();
        ASSERT_EQ(clients.back()->Request("tools/list").status, 200);
    }
    // Every session used within the grace (on a machine so slow that the round of calls outlasts it, the
    // round is made again): a newcomer is refused, saying why.
    auto beforeFirstUse = std::chrono::steady_clock::now();
    Reply refused;
    for (int round = 0; round < 5 && refused.status != 503; ++round)
    {
        beforeFirstUse = std::chrono::steady_clock::now();
        for (const auto& client : clients)
        {
            ASSERT_EQ(client->Request("ping").status, 200);
        }
        TestClient newcomer(fixture.port());
        refused = newcomer.Request("initialize", {{"protocolVersion", "2025-06-18"}});
        if (std::chrono::steady_clock::now() - beforeFirstUse >= McpProtocolServer::kSessionGrace)
        {
            refused = Reply();
        }
    }
    ASSERT_EQ(refused.status, 503) << refused.body;
    EXPECT_EQ(refused.json["error"]["code"], -32000);
    EXPECT_EQ(refused.json["id"], 1);
    EXPECT_NE(refused.json["error"]["message"].get<std::string>().find("64 sessions are open"), std::string::npos);
    EXPECT_EQ(refused.headers.count("Mcp-Session-Id"), 0u);

    // Client 5 keeps calling while newcomers knock; the first served is once the others were left alone for
    // the grace, and it takes the place of the one left alone longest.
    TestClient& working = *clients[5];
    std::vector<std::string> admitted;
    const auto deadline = beforeFirstUse + std::chrono::seconds(30);
    while (admitted.empty() && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_EQ(working.Request("ping").status, 200);
        TestClient knocking(fixture.port());
        const Reply reply = knocking.Request("initialize", {{"protocolVersion", "2025-06-18"}});
        if (reply.status == 200)
        {
            admitted.push_back(reply.headers.find("Mcp-Session-Id")->second);
        }
        else
        {
            ASSERT_EQ(reply.status, 503) << reply.body;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(admitted.size(), 1u);
    EXPECT_GE(std::chrono::steady_clock::now() - beforeFirstUse, McpProtocolServer::kSessionGrace);
    for (int i = 0; i < 8; ++i)
    {
        TestClient more(fixture.port());
        more.Handshake();
        ASSERT_EQ(more.Request("tools/list").status, 200) << i;
    }
    EXPECT_EQ(fixture.server->sessionCount(), McpProtocolServer::kMaxSessions);
    // The nine closed are the oldest nine but the working one; the rest are kept.
    for (size_t i = 0; i < clients.size(); ++i)
    {
        const bool closed = i < 10 && i != 5;
        EXPECT_EQ(clients[i]->Request("ping").status, closed ? 404 : 200) << i;
    }
}

// A flood of bare initialize (no call after it) beside a client calling every 200 ms: the client is served
// throughout, and every initialize is answered, with a session or with the refusal.
TEST(McpServerHardening, AFloodOfInitializeClosesNoWorkingClient)
{
    ServerFixture fixture;
    TestClient working(fixture.port());
    working.Handshake();
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    std::thread flood(
        [&]
        {
            TestClient flooding(fixture.port());
            while (!stop && accepted + refused + other < 20000)
            {
                const int status = flooding.Request("initialize", {{"protocolVersion", "2025-06-18"}}).status;
                (status == 200 ? accepted : status == 503 ? refused : other)++;
            }
        });
    const auto begin = std::chrono::steady_clock::now();
    int calls = 0;
    while (std::chrono::steady_clock::now() - begin < McpProtocolServer::kSessionGrace * 2)
    {
        EXPECT_EQ(working.Request("tools/list").status, 200) << "call " << calls;
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop = true;
    flood.join();
    EXPECT_EQ(other, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GE(accepted, int(McpProtocolServer::kMaxSessions) - 1);
    EXPECT_EQ(working.Request("ping").status, 200);
}

// With a short idle limit: a streamable session and an event stream left alone are closed (the stream's
// own heartbeats do not keep it), a session whose client keeps talking is not.
TEST(McpServerHardening, IdleSessionsAndStreamsAreClosed)
{
    setenv("TVR_MCP_IDLE_SECONDS", "1", 1);
    ServerFixture fixture;
    unsetenv("TVR_MCP_IDLE_SECONDS");
    TestClient idle(fixture.port());
    idle.Handshake();
    TestClient talking(fixture.port());
    talking.Handshake();
    RawConnection stream(fixture.port());
    ASSERT_TRUE(stream.Send("GET /sse HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    const auto begin = std::chrono::steady_clock::now();
    std::string events;
    while (!stream.Ended() && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20))
    {
        ASSERT_EQ(talking.Request("ping").status, 200);
        events += stream.ReadAvailable();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(stream.Ended()) << events;
    EXPECT_NE(events.find("event: endpoint"), std::string::npos) << events;
    EXPECT_EQ(idle.Request("ping").status, 404);
    EXPECT_EQ(talking.Request("ping").status, 200);
}

// Every refusal of the transport is a JSON-RPC error naming the problem, and a refusal before the body was
// read closes the connection (what followed is no request).
TEST(McpServerHardening, EveryRefusalIsAJsonRpcErrorNamingTheProblem)
{
    ServerFixture fixture;
    const std::string json = "Content-Type: application/json\r\n";
    const struct
    {
        std::string request;
        int status;
        int code;
        const char* names;
    } rows[] = {
        {"POST /mcp HTTP/1.1\r\n" + json + "Content-Length: 2\r\n\r\n{}", 400, -32600, "a Host header naming"},
        {"POST /mcp HTTP/1.1\r\nHost:\r\n" + json + "Content-Length: 2\r\n\r\n{}", 400, -32600,
         "a Host header naming localhost"},
        {"POST /mcp HTTP/1.1\r\nHost: tavrel.example\r\n" + json + "Content-Length: 2\r\n\r\n{}", 403, -32000,
         "'tavrel.example' names neither"},
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\nOrigin: http://example.com\r\n\r\n", 403, -32000,
         "origin 'http://example.com'"},
        {"GET /nowhere HTTP/1.1\r\nHost: localhost\r\n\r\n", 404, -32000, "nothing is served at /nowhere"},
        {"PUT /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\n{}", 405, -32000, "not PUT"},
        {"GET /message HTTP/1.1\r\nHost: localhost\r\n\r\n", 405, -32000, "not GET"},
        {"GET /mcp HTTP/1.1\r\nHost: localhost\r\n\r\n", 405, -32000, "opens no event stream"},
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}", 415,
         -32600, "must be application/json, not text/plain"},
        // Asked before the body is sent: refused without "100 Continue", so the body never comes.
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Expect: 100-continue\r\nContent-Length: 100000000\r\n\r\n",
         415, -32600, "must be application/json"},
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + json + "Content-Length: 9000000\r\n\r\n", 413, -32600,
         "larger than 8388608 bytes"},
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + json + "Content-Length: x\r\n\r\n", 400, -32600,
         "Content-Length must be"},
        {"DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nTransfer-Encoding: chunked\r\n\r\n", 411, -32600,
         "Length Required"},
        {"DELETE /mcp HTTP/1.1\r\nHost: localhost\r\n\r\n", 400, -32600, "Mcp-Session-Id header is required"},
        {"DELETE /mcp HTTP/1.1\r\nHost: localhost\r\nMcp-Session-Id: gone\r\n\r\n", 404, -32001, "Session not found"},
        {"POST /mcp HTTP/1.1\r\nHost: localhost\r\n" + json + "Content-Length: 5\r\n\r\n{oops", 400, -32700,
         "not valid JSON"},
        {"BREW /mcp HTTP/9\r\nHost: localhost\r\n\r\n", 400, -32600, "could not be read"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.request.substr(0, row.request.find("\r\n")));
        RawConnection connection(fixture.port());
        // A second request follows the first on the connection, "Connection: close" ends it.
        ASSERT_TRUE(connection.Send(row.request + "GET /mcp HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"));
        const std::string answer = connection.ReadAll(10);
        EXPECT_TRUE(connection.Ended());
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(row.status), 0), 0u) << answer.substr(0, 300);
        EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
        const std::string first = answer.substr(0, answer.find("HTTP/1.1 ", 1));
        EXPECT_NE(first.find("Content-Type: application/json"), std::string::npos) << first;
        McpJson body = BodyOf(first);
        EXPECT_EQ(body["jsonrpc"], "2.0") << first;
        EXPECT_EQ(body["error"]["code"], row.code) << first;
        EXPECT_NE(body["error"]["message"].get<std::string>().find(row.names), std::string::npos) << first;
    }
}

// Messages posted to an event stream faster than they are answered wait in a bounded queue: past it they
// are refused (503, a JSON-RPC error) instead of piling up, and every one taken is answered.
TEST(McpServerHardening, MessagesPostedFasterThanAnsweredAreBounded)
{
    ServerFixture fixture;
    RawConnection stream(fixture.port());
    ASSERT_TRUE(stream.Send("GET /sse HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    std::string events;
    const auto until = [&](const std::string& part, size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Count(events, part) < count && !stream.Ended() && std::chrono::steady_clock::now() < deadline)
        {
            events += stream.ReadAvailable();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Count(events, part) >= count;
    };
    ASSERT_TRUE(until("?session_id=", 1));
    const size_t at = events.find("?session_id=") + 12;
    const std::string path = "/message?session_id=" + events.substr(at, 36);
    TestClient client(fixture.port());
    ASSERT_EQ(
        client.Post(path, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})")
            .status,
        202);
    ASSERT_TRUE(until("\"id\":0,", 1));
    ASSERT_EQ(client.Post(path, R"({"jsonrpc":"2.0","method":"notifications/initialized"})").status, 202);
    while (!fixture.server->isSessionInitialized(events.substr(at, 36)))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // No pump runs: the workers wait on the editor thread, the rest of the calls queue behind them.
    const size_t posted = McpProtocolServer::kMaxQueuedMessages + 64;
    size_t accepted = 0;
    size_t refused = 0;
    for (size_t i = 1; i <= posted; ++i)
    {
        const Reply reply = client.Post(path, R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
                                                  R"(,"method":"tools/call","params":{"name":"noop"}})");
        if (reply.status == 503)
        {
            ++refused;
            EXPECT_EQ(reply.json["error"]["code"], -32000) << reply.body;
            EXPECT_EQ(reply.json["id"], i);
            continue;
        }
        ASSERT_EQ(reply.status, 202) << reply.body;
        ++accepted;
    }
    EXPECT_GT(refused, 0u);
    EXPECT_LE(accepted, McpProtocolServer::kMaxQueuedMessages + std::thread::hardware_concurrency());
    McpTest::PumpThread pump;
    EXPECT_TRUE(until("\"text\":\"done\"", accepted)) << Count(events, "\"text\":\"done\"") << " of " << accepted;
}
