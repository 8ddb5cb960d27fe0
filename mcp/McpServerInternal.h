#pragma once
// What the server's two source files share: the HTTP server behind the server object, and the record of
// one event-stream session's thread.

#include "mcp/McpProtocolServer.h"

#include <httplib.h>

struct McpProtocolServer::Http
{
    httplib::Server server;
};

struct McpProtocolServer::SessionThread
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};
