// The server's HTTP side: the routes with their access lines, the loopback checks every request passes,
// the streamable endpoint, the event-stream transport with its sessions and threads, and the idle sweep.
//   [SECTION] Routes and checks
//   [SECTION] Streamable endpoint
//   [SECTION] Event stream and message endpoint
//   [SECTION] Sessions
#include "mcp/EventDispatcher.h"
#include "mcp/McpFwd.h"
#include "mcp/McpLogger.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/McpResponse.h"
#include "mcp/McpServerInternal.h"
#include "mcp/McpTaskPool.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace
{
const char kInvalidJsonBody[] = "{\"error\":\"Invalid JSON\"}";
const char kInvalidRequestBody[] = "{\"error\":\"Invalid request format\"}";
const char kSessionNotFoundBody[] = "{\"error\":\"Session not found\"}";
const char kForbiddenBody[] = "{\"error\":\"Forbidden\"}";
constexpr auto kFirstEventDelay = std::chrono::milliseconds(500);
constexpr int kHeartbeatMilliseconds = 5000;
constexpr auto kWriterWait = std::chrono::milliseconds(10000);
constexpr auto kIdleLimit = std::chrono::seconds(3600);
constexpr auto kMaintenancePeriod = std::chrono::seconds(60);

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "localhost", "127.0.0.1" or "[::1]", with or without a port: the names a page served from this machine
// uses. Any other Host is a name that was made to point here (DNS rebinding).
bool IsLoopbackAuthority(const std::string& authority)
{
    std::string host = Lowered(authority);
    const size_t colon = host.rfind(':');
    const size_t bracket = host.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        {
            return false;
        }
        host.resize(colon);
    }
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool IsLoopbackOrigin(const std::string& origin)
{
    const std::string lowered = Lowered(origin);
    for (const char* scheme : {"http://", "https://"})
    {
        const std::string prefix = scheme;
        if (lowered.compare(0, prefix.size(), prefix) == 0)
        {
            return IsLoopbackAuthority(lowered.substr(prefix.size()));
        }
    }
    return false;
}

// Cross-origin answers name the page's own (loopback) origin, never "*": other origins were refused.
void AllowOrigin(const httplib::Request& request, httplib::Response& response)
{
    const std::string origin = request.get_header_value("Origin");
    if (!origin.empty())
    {
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
    }
}

// Both transports read a body alike: not JSON is 400 "Invalid JSON", not a message 400 "Invalid request
// format", each logged.
bool ParseBody(const httplib::Request& request, httplib::Response& response, McpJson& body)
{
    try
    {
        body = McpJson::parse(request.body);
        return true;
    }
    catch (const McpJson::parse_error& e)
    {
        McpLogger::instance().error("Failed to parse JSON request: ", e.what());
        response.status = 400;
        response.set_content(kInvalidJsonBody, "application/json");
        return false;
    }
}

bool ReadMessage(const McpJson& body, httplib::Response& response, McpRequest& message)
{
    try
    {
        message = McpRequest::fromJson(body);
        return true;
    }
    catch (const std::exception& e)
    {
        McpLogger::instance().error("Failed to create request object: ", e.what());
        response.status = 400;
        response.set_content(kInvalidRequestBody, "application/json");
        return false;
    }
}

void ReuseAddressOnly(socket_t sock)
{
    // A restart may rebind a port whose old connections linger, but never share a port another listener holds.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}
} // namespace

// [SECTION] Routes and checks

void McpProtocolServer::installRoutes()
{
    httplib::Server& http = mHttp->server;
    http.set_socket_options(&ReuseAddressOnly);
    http.set_payload_max_length(kMaxBodyBytes);
    // A reply's head and body are written apart: without this the body waits for the client's delayed
    // acknowledgement (tens of milliseconds per call).
    http.set_tcp_nodelay(true);
    // An idle kept-alive connection holds its worker, and a stop waits for every worker: one second at most.
    http.set_keep_alive_timeout(1);
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response)
        {
            return admitRequest(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                                   : httplib::Server::HandlerResponse::Handled;
        });
    using Handler = void (McpProtocolServer::*)(const httplib::Request&, httplib::Response&);
    const auto logged = [this](const char* word, Handler handler)
    {
        return [this, word, handler](const httplib::Request& request, httplib::Response& response)
        {
            (this->*handler)(request, response);
            McpLogger::instance().info(request.remote_addr, ":", request.remote_port, " - \"", word, " ", request.path,
                                       " HTTP/1.1\" ", response.status == -1 ? 200 : response.status);
        };
    };
    http.Options(".*", [this](const httplib::Request& request, httplib::Response& response)
                 { handleCorsPreflight(request, response); });
    http.Post(mMessageEndpoint, logged("POST", &McpProtocolServer::handleMessagePost));
    http.Get(mSseEndpoint, logged("GET", &McpProtocolServer::handleSseGet));
    http.Post(mStreamableEndpoint, logged("POST", &McpProtocolServer::handleStreamablePost));
    http.Get(mStreamableEndpoint, [this](const httplib::Request& request, httplib::Response& response)
             { handleStreamableGet(request, response); });
    http.Delete(mStreamableEndpoint, logged("DELETE", &McpProtocolServer::handleStreamableDelete));
}

bool McpProtocolServer::bindListener()
{
    httplib::Server& http = mHttp->server;
    // "localhost" is bound as the IPv4 loopback address alone: one address family, never a public one.
    const std::string host = mHostName == "localhost" ? "127.0.0.1" : mHostName;
    if (mPort == 0)
    {
        const int port = http.bind_to_any_port(host);
        if (port <= 0)
        {
            return false;
        }
        mBoundPort = port;
        return true;
    }
    if (!http.bind_to_port(host, mPort))
    {
        return false;
    }
    mBoundPort = mPort;
    return true;
}

bool McpProtocolServer::admitRequest(const httplib::Request& request, httplib::Response& response)
{
    const std::string host = request.get_header_value("Host");
    const std::string origin = request.get_header_value("Origin");
    const bool hostAllowed = host.empty() || IsLoopbackAuthority(host);
    const bool originAllowed = origin.empty() || IsLoopbackOrigin(origin);
    if (hostAllowed && originAllowed)
    {
        return true;
    }
    if (!originAllowed)
    {
        McpLogger::instance().warning("Request refused, Origin not allowed: ", origin);
    }
    else
    {
        McpLogger::instance().warning("Request refused, Host not allowed: ", host);
    }
    response.status = 403;
    response.set_content(kForbiddenBody, "application/json");
    return false;
}

void McpProtocolServer::handleCorsPreflight(const httplib::Request& request, httplib::Response& response)
{
    AllowOrigin(request, response);
    response.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Content-Type, Mcp-Session-Id, MCP-Protocol-Version");
    response.set_header("Access-Control-Expose-Headers", "Mcp-Session-Id");
    response.status = 204;
}

// [SECTION] Streamable endpoint

void McpProtocolServer::handleStreamablePost(const httplib::Request& request, httplib::Response& response)
{
    McpLogger& logger = McpLogger::instance();
    AllowOrigin(request, response);
    response.set_header("Access-Control-Expose-Headers", "Mcp-Session-Id");
    McpJson body;
    if (!ParseBody(request, response, body))
    {
        return;
    }
    if (!body.is_object())
    {
        response.status = 400;
        response.set_content(
            McpResponse::makeError(nullptr, McpErrorCode::kInvalidRequest, "Expected a single JSON-RPC message")
                .toJson()
                .dump(),
            "application/json");
        return;
    }
    McpRequest message;
    if (!ReadMessage(body, response, message))
    {
        return;
    }
    const std::string sessionId = request.get_header_value("Mcp-Session-Id");
    if (message.method == "initialize")
    {
        const std::string newId = newSessionId();
        auto dispatcher = std::make_shared<mcp::event_dispatcher>();
        dispatcher->update_activity();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSessionDispatchers[newId] = dispatcher;
        }
        const McpJson reply = processRequest(message, newId);
        response.set_header("Mcp-Session-Id", newId);
        response.status = 200;
        response.set_content(reply.dump(), "application/json");
        return;
    }
    const std::shared_ptr<mcp::event_dispatcher> dispatcher = findSession(sessionId);
    if (!dispatcher)
    {
        if (message.method == "ping")
        {
            response.status = 200;
            response.set_content(processRequest(message, sessionId).dump(), "application/json");
            return;
        }
        logger.error("Session not found: ", sessionId);
        response.status = 404;
        response.set_content(kSessionNotFoundBody, "application/json");
        return;
    }
    dispatcher->update_activity();
    if (message.isNotification())
    {
        processRequest(message, sessionId);
        response.status = 202;
        return;
    }
    const McpJson reply = processRequest(message, sessionId);
    std::string text;
    try
    {
        text = reply.dump();
    }
    catch (const McpJson::type_error& e)
    {
        text = McpResponse::makeError(message.id, McpErrorCode::kInternalError,
                                      std::string("Failed to serialize response: ") + e.what())
                   .toJson()
                   .dump();
    }
    response.status = 200;
    response.set_content(text, "application/json");
}

void McpProtocolServer::handleStreamableGet(const httplib::Request&, httplib::Response& response)
{
    // This server never opens an event stream on the streamable path.
    response.set_header("Allow", "POST, DELETE");
    response.status = 405;
}

void McpProtocolServer::handleStreamableDelete(const httplib::Request& request, httplib::Response& response)
{
    AllowOrigin(request, response);
    const std::string sessionId = request.get_header_value("Mcp-Session-Id");
    if (!findSession(sessionId))
    {
        response.status = 404;
        response.set_content(kSessionNotFoundBody, "application/json");
        return;
    }
    closeSession(sessionId);
    response.status = 200;
}

// [SECTION] Event stream and message endpoint

void McpProtocolServer::handleSseGet(const httplib::Request& request, httplib::Response& response)
{
    const std::string sessionId = newSessionId();
    const std::string endpointText = mMessageEndpoint + "?session_id=" + sessionId;
    // The content type comes with the stream below.
    response.set_header("Cache-Control", "no-cache");
    response.set_header("Connection", "keep-alive");
    AllowOrigin(request, response);
    auto dispatcher = std::make_shared<mcp::event_dispatcher>();
    dispatcher->update_activity();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSessionDispatchers[sessionId] = dispatcher;
    }
    auto entry = std::make_unique<SessionThread>();
    SessionThread* record = entry.get();
    record->thread = std::thread(
        [this, sessionId, endpointText, dispatcher, record]
        {
            runSseSession(sessionId, endpointText, dispatcher);
            {
                std::lock_guard<std::mutex> lock(record->mutex);
                record->done = true;
            }
            record->ended.notify_all();
        });
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSseThreads[sessionId] = std::move(entry);
    }
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, sessionId, dispatcher](size_t, httplib::DataSink& sink)
        {
            try
            {
                if (dispatcher->is_closed())
                {
                    // Closed elsewhere (a DELETE, the sweep, a stop): the stream ends in good order.
                    sink.done();
                    return true;
                }
                dispatcher->update_activity();
                bool writeFailed = false;
                const auto write = [&sink, &writeFailed](const std::string& text)
                {
                    writeFailed = !sink.write(text.data(), text.size());
                    return !writeFailed;
                };
                if (dispatcher->wait_event(write, kWriterWait))
                {
                    dispatcher->update_activity();
                    return true;
                }
                if (!writeFailed && dispatcher->is_closed())
                {
                    sink.done();
                    return true;
                }
                McpLogger::instance().warning("Failed to wait for event, closing connection: ", sessionId);
                closeSession(sessionId);
                return false;
            }
            catch (const std::exception& e)
            {
                McpLogger::instance().error("SSE content provider exception: ", e.what());
                closeSession(sessionId);
                return false;
            }
        });
}

void McpProtocolServer::runSseSession(const std::string& sessionId, const std::string& endpointText,
                                      std::shared_ptr<mcp::event_dispatcher> dispatcher)
{
    McpLogger& logger = McpLogger::instance();
    try
    {
        // Every sleep ends early when the session closes, so that a stop never waits for a heartbeat.
        if (!dispatcher->wait_closed_for(kFirstEventDelay))
        {
            dispatcher->send_event("event: endpoint\r\ndata: " + endpointText + "\r\n\r\n");
            dispatcher->update_activity();
            for (int64_t n = 0; mRunning && !dispatcher->is_closed(); ++n)
            {
                const auto interval = std::chrono::milliseconds(kHeartbeatMilliseconds + std::rand() % 500);
                if (dispatcher->wait_closed_for(interval) || !mRunning)
                {
                    break;
                }
                try
                {
                    if (!dispatcher->send_event("event: heartbeat\r\ndata: " + std::to_string(n) + "\r\n\r\n"))
                    {
                        logger.warning("Failed to send heartbeat, client may have closed connection: ", sessionId);
                        break;
                    }
                }
                catch (const std::exception& e)
                {
                    logger.error("Failed to send heartbeat: ", e.what());
                    break;
                }
                dispatcher->update_activity();
            }
        }
        closeSession(sessionId);
    }
    catch (const std::exception& e)
    {
        logger.error("SSE session thread exception: ", sessionId, ", ", e.what());
        closeSession(sessionId);
    }
}

void McpProtocolServer::handleMessagePost(const httplib::Request& request, httplib::Response& response)
{
    McpLogger& logger = McpLogger::instance();
    // Every answer below sets its body with its content type.
    AllowOrigin(request, response);
    response.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    const std::string sessionId = request.get_param_value("session_id");
    std::shared_ptr<mcp::event_dispatcher> dispatcher = sessionId.empty() ? nullptr : findSession(sessionId);
    if (dispatcher)
    {
        dispatcher->update_activity();
    }
    McpJson body;
    if (!ParseBody(request, response, body))
    {
        return;
    }
    dispatcher = findSession(sessionId);
    if (!dispatcher)
    {
        // A body that is not an object cannot be a ping: it is refused like any other message here.
        if (body.is_object() && body.contains("method") && body["method"] == "ping")
        {
            response.status = 202;
            response.set_content("Accepted", "text/plain");
            return;
        }
        logger.error("Session not found: ", sessionId);
        response.status = 404;
        response.set_content(kSessionNotFoundBody, "application/json");
        return;
    }
    McpRequest message;
    if (!ReadMessage(body, response, message))
    {
        return;
    }
    if (!message.isNotification())
    {
        mTaskPool->enqueue([this, message, sessionId, dispatcher] { answerOverSse(message, sessionId, dispatcher); });
    }
    else
    {
        mTaskPool->enqueue([this, message, sessionId] { processRequest(message, sessionId); });
    }
    response.status = 202;
    response.set_content("Accepted", "text/plain");
}

void McpProtocolServer::answerOverSse(const McpRequest& request, const std::string& sessionId,
                                      const std::shared_ptr<mcp::event_dispatcher>& dispatcher)
{
    const McpJson reply = processRequest(request, sessionId);
    if (!dispatcher->send_event("event: message\r\ndata: " + reply.dump() + "\r\n\r\n"))
    {
        McpLogger::instance().error("Failed to send response via SSE: session_id=", sessionId);
    }
}

// [SECTION] Sessions

std::shared_ptr<mcp::event_dispatcher> McpProtocolServer::findSession(const std::string& sessionId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mSessionDispatchers.find(sessionId);
    return found != mSessionDispatchers.end() ? found->second : nullptr;
}

void McpProtocolServer::closeSession(const std::string& sessionId)
{
    try
    {
        std::shared_ptr<mcp::event_dispatcher> dispatcher;
        std::vector<std::unique_ptr<SessionThread>> finished;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const auto found = mSessionDispatchers.find(sessionId);
            if (found != mSessionDispatchers.end())
            {
                dispatcher = found->second;
                mSessionDispatchers.erase(found);
            }
            const auto thread = mSseThreads.find(sessionId);
            if (thread != mSseThreads.end())
            {
                // Not waited for here (it may be the calling thread): kept until it has ended.
                mRetiredThreads.push_back(std::move(thread->second));
                mSseThreads.erase(thread);
            }
            mSessionInitialized.erase(sessionId);
            // Threads of earlier sessions that have ended are joined now, so that the list stays short.
            for (auto it = mRetiredThreads.begin(); it != mRetiredThreads.end();)
            {
                std::unique_lock<std::mutex> threadLock((*it)->mutex);
                const bool done = (*it)->done && (*it)->thread.get_id() != std::this_thread::get_id();
                threadLock.unlock();
                if (done)
                {
                    finished.push_back(std::move(*it));
                    it = mRetiredThreads.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
        if (dispatcher && !dispatcher->is_closed())
        {
            dispatcher->close();
        }
        for (const auto& entry : finished)
        {
            if (entry->thread.joinable())
            {
                entry->thread.join();
            }
        }
    }
    catch (const std::exception& e)
    {
        McpLogger::instance().warning("Exception while cleaning up session resources: ", sessionId, ", ", e.what());
    }
    catch (...)
    {
        McpLogger::instance().warning("Unknown exception while cleaning up session resources: ", sessionId);
    }
}

void McpProtocolServer::closeIdleSessions()
{
    if (!mRunning)
    {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> idle;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& [id, dispatcher] : mSessionDispatchers)
        {
            if (now - dispatcher->last_activity() > kIdleLimit)
            {
                idle.push_back(id);
            }
        }
    }
    for (const std::string& id : idle)
    {
        McpLogger::instance().info("Closing inactive session: ", id);
        closeSession(id);
    }
}

void McpProtocolServer::runMaintenance()
{
    while (mRunning)
    {
        {
            std::unique_lock<std::mutex> lock(mMaintenanceMutex);
            mMaintenanceWake.wait_for(lock, kMaintenancePeriod, [this] { return !mRunning; });
        }
        if (!mRunning)
        {
            break;
        }
        try
        {
            closeIdleSessions();
        }
        catch (const std::exception& e)
        {
            McpLogger::instance().error("Exception in maintenance thread: ", e.what());
        }
        catch (...)
        {
            McpLogger::instance().error("Unknown exception in maintenance thread");
        }
    }
}
