#pragma once
// The MCP server: an HTTP server on the loopback address with two transports (the streamable endpoint,
// one JSON-RPC message per POST answered in the same response; and the event stream with its message
// endpoint), the session tables, JSON-RPC dispatch with initialize and ping, and the tool table behind
// tools/list and tools/call. Handlers run on the HTTP layer's workers and the task pool, several at once.
// start, stop and the destructor belong to one thread (the editor's main thread). A stopped server is not
// started again.

#include "mcp/McpJson.h"
#include "mcp/McpRequest.h"
#include "mcp/McpTool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mcp
{
class event_dispatcher;
}
namespace httplib
{
struct Request;
struct Response;
class ContentReader;
} // namespace httplib
class McpTaskPool;

// (params, session id) -> result; throws mcp::mcp_exception for a JSON-RPC error.
using McpMethodHandler = std::function<McpJson(const McpJson& params, const std::string& sessionId)>;
// (arguments, session id) -> the "content" of the tool result; any exception makes the result an error.
using McpToolHandler = std::function<McpJson(const McpJson& arguments, const std::string& sessionId)>;

class McpProtocolServer
{
public:
    // Protocol versions answered as asked, in this order; any other is answered with the fallback.
    static constexpr const char* kProtocolVersions[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
    static constexpr const char* kFallbackProtocolVersion = "2025-06-18";
    // Request bodies above this are refused (413) before any handler reads them.
    static constexpr size_t kMaxBodyBytes = 8u * 1024u * 1024u;
    // Sessions kept at once, of both transports: opening one more closes the one idle longest, if it has
    // been left alone for kSessionGrace and is not inside a call; otherwise the new one is refused (503).
    static constexpr size_t kMaxSessions = 64;
    static constexpr std::chrono::milliseconds kSessionGrace{3000};
    // Messages posted to the event-stream transport that wait for a worker; one more is refused (503) until
    // some have been answered.
    static constexpr size_t kMaxQueuedMessages = 256;
    // A session without a message from its client for this long is closed (an open event stream does not
    // count: the server writes it). The environment variable TVR_MCP_IDLE_SECONDS sets another limit
    // (tests).
    static constexpr int32_t kDefaultIdleSeconds = 3600;

    /* Creation */
    // Port 0 lets the system choose a free port (tests); the editor passes 1 to 65535.
    McpProtocolServer(std::string hostName, int32_t port, std::string serverName, std::string serverVersion,
                      std::string sseEndpoint, std::string messageEndpoint, std::string streamableEndpoint);
    ~McpProtocolServer();
    McpProtocolServer(const McpProtocolServer&) = delete;
    McpProtocolServer& operator=(const McpProtocolServer&) = delete;

    /* Settings, before start */
    void setServerInfo(const std::string& name, const std::string& version);
    void setInstructions(const std::string& text);
    void setCapabilities(const McpJson& capabilities);
    void registerMethod(const std::string& name, McpMethodHandler handler);
    // The first tool also installs tools/list and tools/call.
    void registerTool(const McpTool& tool, McpToolHandler handler);
    // In name order.
    std::vector<McpTool> listTools() const;

    /* Life */
    // Non-blocking: returns true once the listener is bound and serving, or has failed (logged; the server
    // then reads as not running). Blocking: serves on the calling thread; false when listening failed.
    bool start(bool blocking);
    void stop();
    bool isRunning() const { return mRunning; }
    // The port actually listened on (the system's choice for port 0); 0 before a successful bind.
    int32_t boundPort() const { return mBoundPort; }

    /* Dispatch */
    // A request's response, or an empty object for a notification. Never throws for a handler's failure.
    McpJson processRequest(const McpRequest& request, const std::string& sessionId);
    // What the streamable endpoint answers to one POST body: the HTTP status, the body (empty for 202) and,
    // for an initialize, the new session's id. The session id and protocol version are the request's
    // headers (empty when absent). Never throws.
    struct HttpAnswer
    {
        int status = 200;
        std::string body;
        std::string newSessionId;
    };
    HttpAnswer answerStreamableBody(const std::string& body, const std::string& sessionId,
                                    const std::string& protocolVersionHeader);
    bool isSessionInitialized(const std::string& sessionId);
    void setSessionInitialized(const std::string& sessionId, bool flag);
    size_t sessionCount() const;
    static std::string newSessionId();

private:
    struct Http;
    struct SessionThread;

    /* Routes and transports */
    void installRoutes();
    void handleCorsPreflight(const httplib::Request& request, httplib::Response& response);
    void handleStreamablePost(const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& reader);
    void handleStreamableGet(const httplib::Request& request, httplib::Response& response);
    void handleStreamableDelete(const httplib::Request& request, httplib::Response& response);
    void handleSseGet(const httplib::Request& request, httplib::Response& response);
    void handleMessagePost(const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader);
    // The checks a request passes before its body is read; false with the refusal filled in: a Host that is
    // missing or not the loopback address's (400, 403), an Origin of another page (403), a path or method
    // no endpoint serves (404, 405), a body on a route that takes none (411), a body that is not JSON (415)
    // or longer than the limit (413).
    bool admitRequest(const httplib::Request& request, httplib::Response& response);
    void runListener();
    bool bindListener();
    void runMaintenance();
    void closeIdleSessions();
    void closeSession(const std::string& sessionId);
    void runSseSession(const std::string& sessionId, const std::string& endpointText,
                       std::shared_ptr<mcp::event_dispatcher> dispatcher);
    void answerOverSse(const McpRequest& request, const std::string& sessionId,
                       const std::shared_ptr<mcp::event_dispatcher>& dispatcher);
    std::shared_ptr<mcp::event_dispatcher> findSession(const std::string& sessionId) const;
    // Enters a new session (stamped active), closing the session idle longest when at kMaxSessions; false
    // (nothing entered) when every session there is in use.
    bool openSession(const std::string& sessionId, std::shared_ptr<mcp::event_dispatcher> dispatcher);
    // The refusal's text when openSession could not make room.
    static std::string SessionsFullText();
    void joinSessionThreads(std::vector<std::unique_ptr<SessionThread>> threads);
    // The protocol version the session negotiated; empty before its initialize.
    std::string sessionProtocol(const std::string& sessionId) const;
    HttpAnswer answerBatch(const McpJson& batch, const std::string& sessionId);

    /* Methods */
    McpJson handleInitialize(const McpRequest& request, const std::string& sessionId);
    McpJson handleToolsList(const McpJson& params, const std::string& sessionId);
    McpJson callTool(const McpJson& params, const std::string& sessionId);

    std::string mHostName;
    int32_t mPort;
    std::string mServerName;
    std::string mServerVersion;
    std::string mInstructions;
    McpJson mCapabilities;
    std::unique_ptr<Http> mHttp;
    std::thread mListenThread;
    std::map<std::string, std::unique_ptr<SessionThread>> mSseThreads;
    // Session threads already out of the table (their session was closed); joined by a later close or stop.
    std::vector<std::unique_ptr<SessionThread>> mRetiredThreads;
    std::map<std::string, std::shared_ptr<mcp::event_dispatcher>> mSessionDispatchers;
    std::string mSseEndpoint;
    std::string mMessageEndpoint;
    std::string mStreamableEndpoint;
    std::map<std::string, McpMethodHandler> mMethodTable;
    std::map<std::string, std::pair<McpTool, McpToolHandler>> mToolTable;
    mutable std::mutex mMutex;
    std::atomic<bool> mRunning{false};
    std::unique_ptr<McpTaskPool> mTaskPool;
    std::map<std::string, bool> mSessionInitialized;
    std::map<std::string, std::string> mSessionProtocols;
    std::chrono::milliseconds mIdleLimit{std::chrono::seconds(kDefaultIdleSeconds)};
    std::thread mMaintenanceThread;
    std::mutex mMaintenanceMutex;
    std::condition_variable mMaintenanceWake;

    // The listen thread's report to start: bound and serving, or failed.
    std::mutex mListenMutex;
    std::condition_variable mListenReady;
    bool mListenReported = false;
    std::atomic<bool> mListenFinished{false};
    std::atomic<int32_t> mBoundPort{0};
    bool mRoutesInstalled = false;
};
