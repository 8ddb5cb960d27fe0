#pragma once
// What the server's source files share: the HTTP server behind the server object, and the record of one
// event-stream session's thread.

#include "mcp/McpProtocolServer.h"

#include <httplib.h>

// The HTTP library's server with its connection handling replaced: every connection gets a thread of its
// own (up to a bound; beyond it a connection is answered 503 and closed at once), a connection that sends
// nothing or stalls mid-request is dropped after a few seconds, a whole request must arrive within a fixed
// time, and a stop ends idle and stalled connections at once. So no slow or idle client can hold the
// threads that other requests need.
class McpHttpServer : public httplib::Server
{
public:
    // Connections served at once (the server listens on the loopback address only, where every client has
    // the same address: the bound is on all of them together).
    static constexpr size_t kMaxConnections = 256;
    // Requests on one kept-alive connection before it is closed.
    static constexpr size_t kMaxRequestsPerConnection = 1000;

    McpHttpServer();
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }
    // The HTTP layer listens with a queue of five pending connections: a burst of clients past that waits
    // for the system's connection retries (seconds). Called once bound.
    void widenListenQueue();
    // Called from a handler: the connection closes after this response (its body was left unread).
    static void CloseAfterResponse();

private:
    bool process_and_close_socket(socket_t sock) override;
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
