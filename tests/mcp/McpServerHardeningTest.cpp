// What an outside process can send the server: bodies nested to any depth, numbers past a double, chunked
// bodies of any size, connections that stall or idle, protocol headers and batches by version.
#include "tests/mcp/McpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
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
                break;
            }
            text.append(buffer, size_t(got));
        }
        return text;
    }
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
};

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
    // A stalled request is dropped in the end, without an answer to a request never finished.
    EXPECT_EQ(held.front()->ReadAll(15).find("200 OK"), std::string::npos);
    EXPECT_FALSE(held.front()->StillOpen());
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
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: \"id\" must be a string or a number"}},)"
        R"({"jsonrpc":"2.0","id":"b","error":{"code":-32601,"message":"Method not found: nope"}}])");
    const Reply onlyNotes =
        older.Post("/mcp", R"([{"jsonrpc":"2.0","method":"notifications/x"}])", {{"Mcp-Session-Id", older.session}});
    EXPECT_EQ(onlyNotes.status, 202);
    EXPECT_EQ(older.Post("/mcp", "[]", {{"Mcp-Session-Id", older.session}}).json["error"]["code"], -32600);
}
