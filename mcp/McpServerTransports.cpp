// The server's HTTP side: the routes with their access lines, the loopback checks every request passes,
// the streamable endpoint, the event-stream transport with its sessions and threads, and the idle sweep.
//   [SECTION] Routes and checks
//   [SECTION] Streamable endpoint
//   [SECTION] Event stream and message endpoint
//   [SECTION] Sessions
#include "mcp/EventDispatcher.h"
#include "mcp/McpException.h"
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

std::string McpErrorBody(const McpJson& id, int32_t code, const std::string& message)
{
    // A message may quote what the client sent (a header, a path): bytes that are not UTF-8 are replaced.
    return McpResponse::makeError(id, code, message).toJson().dump(-1, ' ', false, McpJson::error_handler_t::replace);
}

namespace
{
constexpr auto kFirstEventDelay = std::chrono::milliseconds(500);
constexpr int kHeartbeatMilliseconds = 5000;
// A stream's writer looks at its client this often: one that has gone ends its session within a second,
// not at the next heartbeat.
constexpr auto kWriterWait = std::chrono::milliseconds(1000);

// The idle sweep looks often enough to close a session soon after its limit: every minute, more often for
// a limit shorter than a few minutes.
std::chrono::milliseconds MaintenancePeriod(std::chrono::milliseconds idleLimit)
{
    return std::clamp<std::chrono::milliseconds>(idleLimit / 4, std::chrono::milliseconds(100),
                                                 std::chrono::seconds(60));
}

constexpr int32_t kParseError = -32700;

// A call of the session's client while it lives: the session counts as in use, and as active when it ends.
class CallMark
{
public:
    explicit CallMark(std::shared_ptr<mcp::event_dispatcher> dispatcher) : mDispatcher(std::move(dispatcher))
    {
        mDispatcher->update_activity();
        mDispatcher->begin_call();
    }
    ~CallMark()
    {
        mDispatcher->update_activity();
        mDispatcher->end_call();
    }
    CallMark(const CallMark&) = delete;
    CallMark& operator=(const CallMark&) = delete;

private:
    std::shared_ptr<mcp::event_dispatcher> mDispatcher;
};

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string TooLargeText()
{
    return "Payload Too Large: the body is larger than " + std::to_string(McpProtocolServer::kMaxBodyBytes) + " bytes";
}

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
        if (!AllDigits(port))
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

// The answer to a request naming a session that is not (or no longer) open: 404, as the transport asks, so
// that a client knows to begin a new session.
std::string SessionNotFound(const McpJson& id)
{
    return McpErrorBody(id, McpTransportError::kSessionNotFound,
                        "Session not found: it has ended or never existed; send initialize to begin a new session");
}

bool IsSupportedProtocol(const std::string& version)
{
    for (const char* known : McpProtocolServer::kProtocolVersions)
    {
        if (version == known)
        {
            return true;
        }
    }
    return false;
}

// Batches are part of the protocol up to 2025-03-26; later versions removed them.
bool ProtocolHasBatches(const std::string& version)
{
    return version == "2024-11-05" || version == "2025-03-26";
}

// Both transports read a body alike: nesting past the limit is -32600 (checked on the text, before anything
// is built), text that is not JSON (a number out of range included) is -32700; each is HTTP 400 with the
// JSON-RPC error as its body, and logged.
bool ParseBody(const std::string& text, McpJson& body, std::string& refusal)
{
    if (!McpNestingWithin(text, kMcpMaxNesting))
    {
        McpLogger::instance().error("Refused a request nested deeper than ", kMcpMaxNesting, " levels");
        refusal = McpErrorBody(nullptr, McpErrorCode::kInvalidRequest,
                               "Invalid Request: arrays and objects nest deeper than " +
                                   std::to_string(kMcpMaxNesting) + " levels");
        return false;
    }
    try
    {
        body = McpJson::parse(text);
        return true;
    }
    catch (const McpJson::exception& e)
    {
        McpLogger::instance().error("Failed to parse JSON request: ", e.what());
        refusal = McpErrorBody(nullptr, kParseError, "Parse error: the body is not valid JSON");
        return false;
    }
}

// A message that is not a valid request: the JSON-RPC error -32600 with the message's id when it has one.
bool ReadMessage(const McpJson& body, McpRequest& message, std::string& refusal)
{
    try
    {
        message = McpRequest::fromJson(body);
        return true;
    }
    catch (const mcp::mcp_exception& e)
    {
        McpLogger::instance().error("Failed to create request object: ", e.what());
        refusal = McpErrorBody(McpRequest::idOf(body), e.code(), e.what());
        return false;
    }
}

// Reads a POST body whatever its transfer coding, up to the size limit; false with the refusal filled in
// (the connection then closes, its unread rest being no request).
bool ReadBoundedBody(const httplib::ContentReader& reader, httplib::Response& response, std::string& body)
{
    bool tooLarge = false;
    const bool read = reader(
        [&](const char* data, size_t length)
        {
            if (body.size() + length > McpProtocolServer::kMaxBodyBytes)
            {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
    if (read)
    {
        return true;
    }
    tooLarge = tooLarge || response.status == 413;
    response.status = tooLarge ? 413 : 400;
    response.set_content(
        McpErrorBody(nullptr, McpErrorCode::kInvalidRequest,
                     tooLarge ? TooLargeText() : std::string("Bad Request: the body did not arrive whole in time")),
        "application/json");
    McpHttpServer::CloseAfterRefusal();
    return false;
}

// A refusal before the request's body (if any) was read: the connection closes after it, once what the
// client still sends of that body has been dropped.
void Refuse(const httplib::Request& request, httplib::Response& response, int status, int32_t code,
            const std::string& message)
{
    response.status = status;
    response.set_header("Connection", "close");
    response.set_content(McpErrorBody(nullptr, code, message), "application/json");
    const std::string length = request.get_header_value("Content-Length");
    if (request.has_header("Transfer-Encoding") || (!length.empty() && length != "0"))
    {
        McpHttpServer::CloseAfterRefusal();
    }
    else
    {
        McpHttpServer::CloseAfterResponse();
    }
}

// "application/json", with or without parameters (a charset).
bool IsJsonMediaType(const std::string& contentType)
{
    std::string type = Lowered(contentType.substr(0, contentType.find(';')));
    type.erase(std::remove(type.begin(), type.end(), ' '), type.end());
    return type == "application/json";
}

// What the HTTP layer answers by itself (a request it could not read, a body past the limit, a handler
// that failed) is answered with a JSON-RPC error too; the request may be half read, so the connection
// closes after it.
void DescribeLibraryRefusal(const httplib::Request&, httplib::Response& response)
{
    if (!response.body.empty())
    {
        return;
    }
    std::string message;
    int32_t code = McpErrorCode::kInvalidRequest;
    switch (response.status)
    {
    case 400:
        message = "Bad Request: the request line or its headers could not be read";
        break;
    case 413:
        message = TooLargeText();
        break;
    case 414:
        message = "URI Too Long: the request line is longer than " + std::to_string(McpHttpServer::kMaxHeadLineBytes) +
                  " bytes";
        break;
    default:
        code = McpTransportError::kServerError;
        message = "HTTP " + std::to_string(response.status) + ": the request could not be answered";
        break;
    }
    response.set_header("Connection", "close");
    response.set_content(McpErrorBody(nullptr, code, message), "application/json");
    McpHttpServer::CloseAfterRefusal();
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
    // Bodies with a length are refused past the limit by the HTTP layer; the readers below bound the others.
    http.set_payload_max_length(kMaxBodyBytes);
    // A reply's head and body are written apart: without this the body waits for the client's delayed
    // acknowledgement (tens of milliseconds per call).
    http.set_tcp_nodelay(true);
    // Every check that needs no body comes before the body is read, and before a client that asked to be
    // told ("Expect: 100-continue") sends it.
    http.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response)
        {
            return admitRequest(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                                   : httplib::Server::HandlerResponse::Handled;
        });
    http.set_expect_100_continue_handler([this](const httplib::Request& request, httplib::Response& response)
                                         { return admitRequest(request, response) ? 100 : response.status; });
    http.set_error_handler(&DescribeLibraryRefusal);
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure)
        {
            std::string what = "an unknown failure";
            try
            {
                std::rethrow_exception(failure);
            }
            catch (const std::exception& e)
            {
                what = e.what();
            }
            catch (...)
            {
            }
            McpLogger::instance().error("Exception while answering a request: ", what);
            response.status = 500;
            response.set_content(McpErrorBody(nullptr, McpErrorCode::kInternalError, "Internal error: " + what),
                                 "application/json");
        });
    using Handler = void (McpProtocolServer::*)(const httplib::Request&, httplib::Response&);
    using ReadingHandler =
        void (McpProtocolServer::*)(const httplib::Request&, httplib::Response&, const httplib::ContentReader&);
    const auto accessLine = [](const char* word, const httplib::Request& request, const httplib::Response& response)
    {
        McpLogger::instance().info(request.remote_addr, ":", request.remote_port, " - \"", word, " ", request.path,
                                   " HTTP/1.1\" ", response.status == -1 ? 200 : response.status);
    };
    const auto logged = [this, accessLine](const char* word, Handler handler)
    {
        return [this, word, handler, accessLine](const httplib::Request& request, httplib::Response& response)
        {
            (this->*handler)(request, response);
            accessLine(word, request, response);
        };
    };
    const auto loggedReading = [this, accessLine](const char* word, ReadingHandler handler)
    {
        return [this, word, handler, accessLine](const httplib::Request& request, httplib::Response& response,
                                                 const httplib::ContentReader& reader)
        {
            (this->*handler)(request, response, reader);
            accessLine(word, request, response);
        };
    };
    http.Options(".*", [this](const httplib::Request& request, httplib::Response& response)
                 { handleCorsPreflight(request, response); });
    http.Post(mMessageEndpoint, loggedReading("POST", &McpProtocolServer::handleMessagePost));
    http.Get(mSseEndpoint, logged("GET", &McpProtocolServer::handleSseGet));
    http.Post(mStreamableEndpoint, loggedReading("POST", &McpProtocolServer::handleStreamablePost));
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
        mHttp->server.widenListenQueue();
        return true;
    }
    if (!http.bind_to_port(host, mPort))
    {
        return false;
    }
    mBoundPort = mPort;
    mHttp->server.widenListenQueue();
    return true;
}

bool McpProtocolServer::admitRequest(const httplib::Request& request, httplib::Response& response)
{
    McpLogger& logger = McpLogger::instance();
    // A Host that is empty (the HTTP layer drops it) or missing names no loopback address either: a page
    // whose name was made to point here must not get past the check by leaving it out.
    const std::string host = request.get_header_value("Host");
    const std::string origin = request.get_header_value("Origin");
    if (host.empty())
    {
        logger.warning("Request refused, no Host header");
        Refuse(request, response, 400, McpErrorCode::kInvalidRequest,
               "Bad Request: a Host header naming localhost, 127.0.0.1 or [::1] is required");
        return false;
    }
    if (!IsLoopbackAuthority(host))
    {
        logger.warning("Request refused, Host not allowed: ", host);
        Refuse(request, response, 403, McpTransportError::kServerError,
               "Forbidden: the Host header '" + host + "' names neither localhost, 127.0.0.1 nor [::1]");
        return false;
    }
    if (!origin.empty() && !IsLoopbackOrigin(origin))
    {
        logger.warning("Request refused, Origin not allowed: ", origin);
        Refuse(request, response, 403, McpTransportError::kServerError,
               "Forbidden: requests from the origin '" + origin + "' are not allowed");
        return false;
    }
    // A preflight is answered on any path (it reads no body).
    if (request.method == "OPTIONS" && !request.has_header("Transfer-Encoding"))
    {
        return true;
    }
    const char* allowed = request.path == mStreamableEndpoint ? "GET, POST, DELETE, OPTIONS"
                          : request.path == mMessageEndpoint  ? "POST, OPTIONS"
                          : request.path == mSseEndpoint      ? "GET, OPTIONS"
                                                              : nullptr;
    if (allowed == nullptr)
    {
        Refuse(request, response, 404, McpTransportError::kServerError,
               "Not Found: nothing is served at " + request.path + "; the MCP endpoint is " + mStreamableEndpoint);
        return false;
    }
    const std::string methods = std::string(", ") + allowed + ",";
    if (request.method.empty() || methods.find(", " + request.method + ",") == std::string::npos)
    {
        response.set_header("Allow", allowed);
        Refuse(request, response, 405, McpTransportError::kServerError,
               "Method Not Allowed: " + request.path + " takes " + allowed + ", not " + request.method);
        return false;
    }
    // The HTTP layer would read a chunked body whole, whatever its size, before any route sees it: only the
    // two POST routes read bodies, and they read them bounded.
    const bool bodyRoute =
        request.method == "POST" && (request.path == mStreamableEndpoint || request.path == mMessageEndpoint);
    if (!bodyRoute)
    {
        if (request.has_header("Transfer-Encoding"))
        {
            Refuse(request, response, 411, McpErrorCode::kInvalidRequest,
                   "Length Required: only POST to " + mStreamableEndpoint + " or " + mMessageEndpoint +
                       " takes a body");
            return false;
        }
        return true;
    }
    if (request.has_header("Content-Type") && !IsJsonMediaType(request.get_header_value("Content-Type")))
    {
        Refuse(request, response, 415, McpErrorCode::kInvalidRequest,
               "Unsupported Media Type: the body must be application/json, not " +
                   request.get_header_value("Content-Type"));
        return false;
    }
    const std::string length = request.get_header_value("Content-Length");
    if (request.has_header("Content-Length") && !AllDigits(length))
    {
        Refuse(request, response, 400, McpErrorCode::kInvalidRequest,
               "Bad Request: Content-Length must be a decimal number of bytes");
        return false;
    }
    if (!length.empty() && (length.size() > 18 || std::stoull(length) > kMaxBodyBytes))
    {
        Refuse(request, response, 413, McpErrorCode::kInvalidRequest, TooLargeText());
        return false;
    }
    return true;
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

void McpProtocolServer::handleStreamablePost(const httplib::Request& request, httplib::Response& response,
                                             const httplib::ContentReader& reader)
{
    AllowOrigin(request, response);
    response.set_header("Access-Control-Expose-Headers", "Mcp-Session-Id");
    std::string body;
    if (!ReadBoundedBody(reader, response, body))
    {
        return;
    }
    const HttpAnswer answer = answerStreamableBody(body, request.get_header_value("Mcp-Session-Id"),
                                                   request.get_header_value("MCP-Protocol-Version"));
    if (!answer.newSessionId.empty())
    {
        response.set_header("Mcp-Session-Id", answer.newSessionId);
    }
    response.status = answer.status;
    if (!answer.body.empty())
    {
        response.set_content(answer.body, "application/json");
    }
}

namespace
{
// A reply as text; a reply that cannot be written (text that is not UTF-8) becomes an internal error.
std::string ReplyText(const McpJson& reply, const McpJson& id)
{
    try
    {
        return reply.dump();
    }
    catch (const McpJson::exception& e)
    {
        McpLogger::instance().error("Failed to serialize response: ", e.what());
        return McpErrorBody(id, McpErrorCode::kInternalError, "Failed to serialize the response");
    }
}
} // namespace

McpProtocolServer::HttpAnswer McpProtocolServer::answerStreamableBody(const std::string& text,
                                                                      const std::string& sessionId,
                                                                      const std::string& protocolVersionHeader)
{
    McpLogger& logger = McpLogger::instance();
    HttpAnswer answer;
    answer.status = 400;
    if (!protocolVersionHeader.empty() && !IsSupportedProtocol(protocolVersionHeader))
    {
        logger.error("Unsupported MCP-Protocol-Version: ", protocolVersionHeader);
        answer.body = McpErrorBody(nullptr, McpErrorCode::kInvalidRequest,
                                   "Bad Request: unsupported MCP-Protocol-Version " + protocolVersionHeader);
        return answer;
    }
    McpJson body;
    if (!ParseBody(text, body, answer.body))
    {
        return answer;
    }
    McpRequest message;
    const bool single = body.is_object();
    if (single && !McpRequest::isResponse(body) && !ReadMessage(body, message, answer.body))
    {
        return answer;
    }
    if (single && message.method == "initialize")
    {
        if (message.isNotification())
        {
            answer.body =
                McpErrorBody(nullptr, McpErrorCode::kInvalidRequest, "Invalid Request: initialize needs an id");
            return answer;
        }
        const std::string newId = newSessionId();
        if (!openSession(newId, std::make_shared<mcp::event_dispatcher>()))
        {
            logger.warning("Session refused: ", kMaxSessions, " sessions are open and in use");
            answer.status = 503;
            answer.body = McpErrorBody(message.id, McpTransportError::kServerError, SessionsFullText());
            return answer;
        }
        const McpJson reply = processRequest(message, newId);
        answer.newSessionId = newId;
        answer.status = 200;
        answer.body = ReplyText(reply, message.id);
        return answer;
    }
    const McpJson id = McpRequest::idOf(body);
    if (sessionId.empty())
    {
        logger.error("Request without Mcp-Session-Id");
        answer.body = McpErrorBody(id, McpErrorCode::kInvalidRequest, "Bad Request: Mcp-Session-Id header is required");
        return answer;
    }
    const std::shared_ptr<mcp::event_dispatcher> dispatcher = findSession(sessionId);
    if (!dispatcher)
    {
        logger.error("Session not found: ", sessionId);
        answer.status = 404;
        answer.body = SessionNotFound(id);
        return answer;
    }
    const CallMark mark(dispatcher);
    if (body.is_array())
    {
        if (ProtocolHasBatches(sessionProtocol(sessionId)))
        {
            return answerBatch(body, sessionId);
        }
        answer.body = McpErrorBody(nullptr, McpErrorCode::kInvalidRequest, "Expected a single JSON-RPC message");
        return answer;
    }
    if (!single)
    {
        answer.body = McpErrorBody(nullptr, McpErrorCode::kInvalidRequest, "Expected a single JSON-RPC message");
        return answer;
    }
    if (McpRequest::isResponse(body) || message.isNotification())
    {
        // Answers to requests of ours (there are none) and notifications get no reply.
        if (!McpRequest::isResponse(body))
        {
            processRequest(message, sessionId);
        }
        answer.status = 202;
        return answer;
    }
    answer.status = 200;
    answer.body = ReplyText(processRequest(message, sessionId), message.id);
    return answer;
}

McpProtocolServer::HttpAnswer McpProtocolServer::answerBatch(const McpJson& batch, const std::string& sessionId)
{
    HttpAnswer answer;
    if (batch.empty())
    {
        answer.status = 400;
        answer.body = McpErrorBody(nullptr, McpErrorCode::kInvalidRequest, "Invalid Request: an empty batch");
        return answer;
    }
    McpJson replies = McpJson::array();
    for (const McpJson& element : batch)
    {
        if (McpRequest::isResponse(element))
        {
            continue;
        }
        McpRequest message;
        try
        {
            message = McpRequest::fromJson(element);
        }
        catch (const mcp::mcp_exception& e)
        {
            replies.push_back(McpResponse::makeError(McpRequest::idOf(element), e.code(), e.what()).toJson());
            continue;
        }
        if (message.method == "initialize")
        {
            replies.push_back(McpResponse::makeError(message.id, McpErrorCode::kInvalidRequest,
                                                     "Invalid Request: initialize cannot be part of a batch")
                                  .toJson());
            continue;
        }
        McpJson reply = processRequest(message, sessionId);
        if (!message.isNotification())
        {
            replies.push_back(std::move(reply));
        }
    }
    if (replies.empty())
    {
        answer.status = 202;
        return answer;
    }
    answer.status = 200;
    answer.body = ReplyText(replies, nullptr);
    return answer;
}

void McpProtocolServer::handleStreamableGet(const httplib::Request&, httplib::Response& response)
{
    // This server never opens an event stream on the streamable path.
    response.set_header("Allow", "POST, DELETE");
    response.status = 405;
    response.set_content(McpErrorBody(nullptr, McpTransportError::kServerError,
                                      "Method Not Allowed: this server opens no event stream on " +
                                          mStreamableEndpoint + "; POST each message"),
                         "application/json");
}

void McpProtocolServer::handleStreamableDelete(const httplib::Request& request, httplib::Response& response)
{
    AllowOrigin(request, response);
    const std::string sessionId = request.get_header_value("Mcp-Session-Id");
    if (sessionId.empty())
    {
        response.status = 400;
        response.set_content(
            McpErrorBody(nullptr, McpErrorCode::kInvalidRequest, "Bad Request: Mcp-Session-Id header is required"),
            "application/json");
        return;
    }
    if (!findSession(sessionId))
    {
        response.status = 404;
        response.set_content(SessionNotFound(nullptr), "application/json");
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
    // Entered once its thread is in the table, so that a close finds both.
    if (!openSession(sessionId, dispatcher))
    {
        McpLogger::instance().warning("Event stream refused: ", kMaxSessions, " sessions are open and in use");
        dispatcher->close();
        closeSession(sessionId);
        response.status = 503;
        response.set_content(McpErrorBody(nullptr, McpTransportError::kServerError, SessionsFullText()),
                             "application/json");
        return;
    }
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, sessionId, dispatcher](size_t, httplib::DataSink& sink)
        {
            try
            {
                // What is written here is the server's, not the client's: it does not keep the session
                // from being idle.
                if (dispatcher->is_closed())
                {
                    // Closed elsewhere (a DELETE, the sweep, a stop, another session's admission): the
                    // stream ends in good order, and its connection with it.
                    sink.done();
                    McpHttpServer::CloseAfterResponse();
                    return true;
                }
                if (!sink.is_writable())
                {
                    McpLogger::instance().info("Event stream closed by its client: ", sessionId);
                    closeSession(sessionId);
                    return false;
                }
                bool writeFailed = false;
                const auto write = [&sink, &writeFailed](const std::string& text)
                {
                    writeFailed = !sink.write(text.data(), text.size());
                    return !writeFailed;
                };
                if (dispatcher->wait_event(write, kWriterWait))
                {
                    return true;
                }
                if (!writeFailed && dispatcher->is_closed())
                {
                    sink.done();
                    McpHttpServer::CloseAfterResponse();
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

void McpProtocolServer::handleMessagePost(const httplib::Request& request, httplib::Response& response,
                                          const httplib::ContentReader& reader)
{
    McpLogger& logger = McpLogger::instance();
    // Every answer below sets its body with its content type.
    AllowOrigin(request, response);
    response.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    std::string text;
    if (!ReadBoundedBody(reader, response, text))
    {
        return;
    }
    const std::string sessionId = request.get_param_value("session_id");
    std::string refusal;
    McpJson body;
    if (!ParseBody(text, body, refusal))
    {
        response.status = 400;
        response.set_content(refusal, "application/json");
        return;
    }
    if (sessionId.empty())
    {
        logger.error("Message without session_id");
        response.status = 400;
        response.set_content(
            McpErrorBody(McpRequest::idOf(body), McpErrorCode::kInvalidRequest, "Bad Request: session_id is required"),
            "application/json");
        return;
    }
    const std::shared_ptr<mcp::event_dispatcher> dispatcher = findSession(sessionId);
    if (!dispatcher)
    {
        logger.error("Session not found: ", sessionId);
        response.status = 404;
        response.set_content(SessionNotFound(McpRequest::idOf(body)), "application/json");
        return;
    }
    dispatcher->update_activity();
    if (McpRequest::isResponse(body))
    {
        response.status = 202;
        response.set_content("Accepted", "text/plain");
        return;
    }
    McpRequest message;
    if (!ReadMessage(body, message, refusal))
    {
        response.status = 400;
        response.set_content(refusal, "application/json");
        return;
    }
    if (mTaskPool->queuedCount() >= kMaxQueuedMessages)
    {
        logger.warning("Message refused: ", kMaxQueuedMessages, " messages wait to be answered");
        response.status = 503;
        response.set_content(McpErrorBody(message.id, McpTransportError::kServerError,
                                          "Service Unavailable: " + std::to_string(kMaxQueuedMessages) +
                                              " messages wait to be answered; send this one again once some are"),
                             "application/json");
        return;
    }
    // Queued counts as inside the call, until answered.
    auto mark = std::make_shared<CallMark>(dispatcher);
    if (!message.isNotification())
    {
        mTaskPool->enqueue([this, message, sessionId, dispatcher, mark]() mutable
                           {
                               answerOverSse(message, sessionId, dispatcher);
                               mark.reset();
                           });
    }
    else
    {
        mTaskPool->enqueue([this, message, sessionId, mark]() mutable
                           {
                               processRequest(message, sessionId);
                               mark.reset();
                           });
    }
    response.status = 202;
    response.set_content("Accepted", "text/plain");
}

void McpProtocolServer::answerOverSse(const McpRequest& request, const std::string& sessionId,
                                      const std::shared_ptr<mcp::event_dispatcher>& dispatcher)
{
    const McpJson reply = processRequest(request, sessionId);
    if (!dispatcher->send_event("event: message\r\ndata: " + ReplyText(reply, request.id) + "\r\n\r\n"))
    {
        McpLogger::instance().error("Failed to send response via SSE: session_id=", sessionId);
    }
}

// [SECTION] Sessions

bool McpProtocolServer::openSession(const std::string& sessionId, std::shared_ptr<mcp::event_dispatcher> dispatcher)
{
    dispatcher->update_activity();
    std::string evicted;
    std::shared_ptr<mcp::event_dispatcher> evictedDispatcher;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSessionDispatchers.size() >= kMaxSessions)
        {
            // The session idle longest makes room, but only one left alone for the grace and not inside a
            // call: a session just opened, or a client that keeps calling, is never closed for a newer one,
            // however many newcomers arrive (a flood of initialize is refused instead).
            const auto now = mcp::event_dispatcher::Clock::now();
            auto oldest = now - kSessionGrace;
            for (const auto& [id, session] : mSessionDispatchers)
            {
                const auto last = session->last_activity();
                if (!session->in_call() && last <= oldest)
                {
                    oldest = last;
                    evicted = id;
                }
            }
            if (evicted.empty())
            {
                return false;
            }
            // Out of the table at once, so that a newcomer opening beside this one makes room of its own.
            const auto found = mSessionDispatchers.find(evicted);
            evictedDispatcher = found->second;
            mSessionDispatchers.erase(found);
        }
        mSessionDispatchers[sessionId] = std::move(dispatcher);
    }
    if (evictedDispatcher)
    {
        McpLogger::instance().info("Closing session ", evicted, " (idle longest) to open another: at most ",
                                   kMaxSessions, " sessions are kept");
        evictedDispatcher->close();
        closeSession(evicted);
    }
    return true;
}

std::string McpProtocolServer::SessionsFullText()
{
    return "Service Unavailable: " + std::to_string(kMaxSessions) + " sessions are open and each was used within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kSessionGrace).count()) +
           " s; end one (DELETE with its Mcp-Session-Id) or try again once one has been left alone that long";
}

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
            mSessionProtocols.erase(sessionId);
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
            if (now - dispatcher->last_activity() > mIdleLimit)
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
            mMaintenanceWake.wait_for(lock, MaintenancePeriod(mIdleLimit), [this] { return !mRunning; });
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
