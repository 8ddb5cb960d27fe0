#pragma once
// What the server's source files share: the HTTP server behind the server object, the record of one
// event-stream session's thread, and the body of every refusal.

#include "mcp/McpJson.h"
#include "mcp/McpProtocolServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// The HTTP library's server with its connection handling replaced. Every connection gets a thread of its
// own, up to a bound; a connection past the bound first closes one that waits on its client (one that has
// never had a request answered before one kept alive between requests, the longest waiting first), and
// only when none waits is it answered 503. A request's head is read whole before the HTTP layer sees it (a line or a
// head too long is refused with 414 or 431 and the connection closed); a connection that sends nothing or stalls
// mid-request is dropped after a few seconds; a whole request must arrive within a fixed time; a stop ends
// idle and stalled connections at once. So no slow, idle or trickling client can keep others out.
class McpHttpServer : public httplib::Server
{
public:
    // Connections served at once (the server listens on the loopback address only, where every client has
    // the same address: the bound is on all of them together).
    static constexpr size_t kMaxConnections = 256;
    // Requests on one kept-alive connection before it is closed.
    static constexpr size_t kMaxRequestsPerConnection = 1000;
    // A request line or a header line, with its line end, and a whole request head.
    static constexpr size_t kMaxHeadLineBytes = 8192;
    static constexpr size_t kMaxHeadBytes = 32 * 1024;

    McpHttpServer();
    ~McpHttpServer() override;
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }
    // The HTTP layer listens with a queue of five pending connections: a burst of clients past that waits
    // for the system's connection retries (seconds). Called once bound.
    void widenListenQueue();
    // Called from a handler that refused a request before reading its body: the connection closes after
    // this response, once what the client still sends has been read and dropped (for a bounded time), so
    // that the client reads the refusal instead of a reset connection.
    static void CloseAfterRefusal();
    // Called from a handler: the connection closes after this response (a stream that ended).
    static void CloseAfterResponse();

    struct Connection;
    struct Connections;

private:
    bool process_and_close_socket(socket_t sock) override;

    std::unique_ptr<Connections> mConnections;
};

struct McpProtocolServer::Http
{
    McpHttpServer server;
};

struct McpProtocolServer::SessionThread
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

// JSON-RPC error codes of the transport's own refusals, besides those of McpErrorCode.
namespace McpTransportError
{
// Refused by the server whatever the request says: a Host or Origin not allowed, a path or method the
// server has no endpoint for, no connection free.
constexpr int32_t kServerError = -32000;
// The session named ended (or never was): a new one begins with initialize.
constexpr int32_t kSessionNotFound = -32001;
} // namespace McpTransportError

// A time in seconds (a decimal number, fractions allowed) from the environment variable, up to the most
// given; the fallback when it is unset or not such a number.
std::chrono::milliseconds McpSecondsFromEnvironment(const char* name, std::chrono::milliseconds fallback,
                                                    std::chrono::milliseconds most);

// The compact text of a JSON-RPC error response: the body of every refusal.
std::string McpErrorBody(const McpJson& id, int32_t code, const std::string& message);
