// The server object: construction, the tables, start and stop, dispatch with initialize, and the tool
// registry behind tools/list and tools/call. The HTTP routes and the two transports are in
// McpServerTransports.cpp.
//   [SECTION] Creation and settings
//   [SECTION] Start and stop
//   [SECTION] Dispatch and initialize
//   [SECTION] Tools
#include "mcp/McpProtocolServer.h"

#include "mcp/EventDispatcher.h"
#include "mcp/McpException.h"
#include "mcp/McpFwd.h"
#include "mcp/McpLogger.h"
#include "mcp/McpResponse.h"
#include "mcp/McpServerInternal.h"
#include "mcp/McpTaskPool.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"

#include <chrono>
#include <csignal>
#include <random>

// [SECTION] Creation and settings

McpProtocolServer::McpProtocolServer(std::string hostName, int32_t port, std::string serverName,
                                     std::string serverVersion, std::string sseEndpoint, std::string messageEndpoint,
                                     std::string streamableEndpoint)
    : mHostName(std::move(hostName)), mPort(port), mServerName(std::move(serverName)),
      mServerVersion(std::move(serverVersion)), mHttp(std::make_unique<Http>()), mSseEndpoint(std::move(sseEndpoint)),
      mMessageEndpoint(std::move(messageEndpoint)), mStreamableEndpoint(std::move(streamableEndpoint)),
      mTaskPool(std::make_unique<McpTaskPool>(std::thread::hardware_concurrency()))
{
    // A client that vanishes mid-write must make the write fail, not end the editor.
    std::signal(SIGPIPE, SIG_IGN);
    // The idle limit is taken from the environment when the server is constructed, with
    // kDefaultIdleSeconds as the default.
    mIdleLimit = McpSecondsFromEnvironment("TVR_MCP_IDLE_SECONDS", std::chrono::seconds(kDefaultIdleSeconds),
                                           std::chrono::seconds(kDefaultIdleSeconds));
}

// The task pool is reset by hand after the stop, while the mutex and the tables still exist. Left
// to member destruction, the remaining tasks could run when some of the members they use are
// already gone.
McpProtocolServer::~McpProtocolServer()
{
    // An exception that leaves a destructor ends the process, so whatever stop throws is
    // swallowed.
    try
    {
        stop();
    }
    catch (...)
    {
    }
    // Tasks still queued run now, against a server that no longer serves.
    mTaskPool.reset();
}

// Both values change under one lock, and handleInitialize reads them under the same lock, so a
// client never gets the new name with the old version.
void McpProtocolServer::setServerInfo(const std::string& name, const std::string& version)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mServerName = name;
    mServerVersion = version;
}

// The text is sent in the initialize answer; while it is empty, that answer has no instructions
// field.
void McpProtocolServer::setInstructions(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInstructions = text;
}

// Stored as given and copied into each initialize answer, so a change reaches only clients that
// initialize afterwards.
void McpProtocolServer::setCapabilities(const McpJson& capabilities)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCapabilities = capabilities;
}

// A second registration under the same name replaces the first. Handlers named "initialize" or
// "ping" would never be called, as processRequest answers those two before it looks in this table.
void McpProtocolServer::registerMethod(const std::string& name, McpMethodHandler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMethodTable[name] = std::move(handler);
}

// Counts the sessions that have a dispatcher, whether or not they have finished initializing.
size_t McpProtocolServer::sessionCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSessionDispatchers.size();
}

// Builds 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, joined by four dashes, which gives
// the 36 characters reserved below.
std::string McpProtocolServer::newSessionId()
{
    // Every digit from the system's random source: a session id is all a client shows to be its session.
    std::random_device random;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (int group : {8, 4, 4, 4, 12})
    {
        // The dash goes before every group but the first, so the id neither starts nor ends with
        // one.
        if (!id.empty())
        {
            id += '-';
        }
        for (int i = 0; i < group; ++i)
        {
            // The source yields 32-bit values, and the shift keeps the top four bits, a number
            // from 0 to 15. A value of 0xC0000000, for example, gives 12 and so the digit c.
            id += kDigits[random() >> 28];
        }
    }
    return id;
}

// [SECTION] Start and stop

bool McpProtocolServer::start(bool blocking)
{
    // A second start while the server runs changes nothing and counts as success.
    if (mRunning)
    {
        return true;
    }
    McpLogger::instance().info("Starting MCP server on ", mHostName, ":", mPort);
    // The HTTP object is made once in the constructor and survives a stop, so a restart must not
    // install the routes again.
    if (!mRoutesInstalled)
    {
        installRoutes();
        mRoutesInstalled = true;
    }
    if (!blocking)
    {
        // These flags are set before the threads exist: the maintenance thread lives only while
        // mRunning is true, and the two listen flags may still hold the values of an earlier run.
        mRunning = true;
        mListenFinished = false;
        mListenReported = false;
        mMaintenanceThread = std::thread([this] { runMaintenance(); });
        mListenThread = std::thread([this] { runListener(); });
        // The HTTP layer ignores a stop that comes before its accept loop runs: wait (at most about two
        // seconds) until the listener serves or has failed, so that a stop right after this one is kept.
        {
            std::unique_lock<std::mutex> lock(mListenMutex);
            // The predicate also covers a listener that reports before this wait begins, whose
            // notification nobody would have heard.
            mListenReady.wait_for(lock, std::chrono::seconds(2), [this] { return mListenReported; });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The report above comes after the bind but before the accept loop, and nothing signals
        // the start of that loop, so it is polled. A failed listener sets mListenFinished and ends
        // the wait early.
        while (!mListenFinished && !mHttp->server.is_running() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // In this mode true means the threads were started. A listener that could not serve shows
        // in the log and in mRunning, which it sets back to false.
        return true;
    }
    // Blocking mode starts neither the maintenance thread nor the listener thread: the caller's
    // own thread runs the accept loop and returns once that loop ends.
    mRunning = true;
    McpLogger::instance().info("Starting server in blocking mode");
    const bool served = bindListener() && mHttp->server.listen_after_bind();
    if (!served)
    {
        mRunning = false;
        McpLogger::instance().error("Failed to start server on ", mHostName, ":", mPort);
        return false;
    }
    return true;
}

// Body of the listener thread. It gives two signals: mListenReported once the bind has succeeded
// or failed, and mListenFinished when the thread has nothing more to do with the HTTP layer.
void McpProtocolServer::runListener()
{
    McpLogger::instance().info("Starting server in separate thread");
    const bool bound = bindListener();
    {
        // The flag is changed under the mutex the waiter holds while testing it. Otherwise the
        // change could fall between the waiter's test and its sleep, and the notification would be
        // lost.
        std::lock_guard<std::mutex> lock(mListenMutex);
        mListenReported = true;
    }
    mListenReady.notify_all();
    // A failed bind skips the accept loop, and both failures share the handling below.
    const bool served = bound && mHttp->server.listen_after_bind();
    if (!served)
    {
        McpLogger::instance().error("Failed to start server on ", mHostName, ":", mPort);
        // The maintenance thread sleeps until the server stops running: it is told at once.
        {
            std::lock_guard<std::mutex> lock(mMaintenanceMutex);
            mRunning = false;
        }
        mMaintenanceWake.notify_all();
    }
    // Set on success and failure alike, as the last step: start and stop both poll this flag and
    // would otherwise wait for an accept loop that never comes.
    mListenFinished = true;
}

namespace
{
// Joins a thread, or detaches it when it is the calling thread or cannot be joined.
void JoinOrDetach(std::thread& thread)
{
    // A thread that was never started or was already joined is not joinable, so stop can run more
    // than once.
    if (!thread.joinable())
    {
        return;
    }
    // A thread that joins itself would wait for its own end, which the standard library reports as
    // an exception. This case arises when stop is called from the thread being ended.
    if (thread.get_id() == std::this_thread::get_id())
    {
        thread.detach();
        return;
    }
    try
    {
        thread.join();
    }
    catch (...)
    {
        // A thread whose join failed is still joinable, and destroying a joinable std::thread ends
        // the process.
        thread.detach();
    }
}
} // namespace

// The order matters: mark the server as not running, stop the HTTP layer, take the sessions out of
// the tables, close their dispatchers, and only then wait for the threads. Waiting first could
// mean waiting for threads that nobody has told to end.
void McpProtocolServer::stop()
{
    if (!mRunning)
    {
        // Ends what a failed listen left behind; silent.
        JoinOrDetach(mMaintenanceThread);
        JoinOrDetach(mListenThread);
        std::vector<std::unique_ptr<SessionThread>> retired;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The list is taken under the lock but joined without it, so a session thread that
            // needs mMutex to finish can still get it.
            retired.swap(mRetiredThreads);
        }
        joinSessionThreads(std::move(retired));
        return;
    }
    McpLogger::instance().info("Stopping MCP server on ", mHostName, ":", mPort);
    {
        std::lock_guard<std::mutex> lock(mMaintenanceMutex);
        // Written under the mutex of the maintenance thread, so the wake-up below cannot slip in
        // between its check of mRunning and its sleep.
        mRunning = false;
    }
    mMaintenanceWake.notify_all();
    // One stop of the HTTP layer, once its accept loop runs (an earlier one would be lost).
    while (!mListenFinished)
    {
        // The loop ends in one of two ways: the accept loop runs and is told to stop, or the
        // listener finishes on its own, as after a failed bind.
        if (mHttp->server.is_running())
        {
            mHttp->server.stop();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::shared_ptr<mcp::event_dispatcher>> dispatchers;
    std::vector<std::unique_ptr<SessionThread>> threads;
    {
        // Everything is moved or copied out in one locked step. The shared pointers keep the
        // dispatchers alive after the tables are cleared, and close then runs without the lock.
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [id, dispatcher] : mSessionDispatchers)
        {
            dispatchers.push_back(dispatcher);
        }
        for (auto& [id, thread] : mSseThreads)
        {
            threads.push_back(std::move(thread));
        }
        for (auto& thread : mRetiredThreads)
        {
            threads.push_back(std::move(thread));
        }
        // With these tables empty no old session counts as initialized, so after a restart every
        // client has to initialize again.
        mSessionDispatchers.clear();
        mSseThreads.clear();
        mRetiredThreads.clear();
        mSessionInitialized.clear();
        mSessionProtocols.clear();
    }
    for (const auto& dispatcher : dispatchers)
    {
        if (!dispatcher->is_closed())
        {
            dispatcher->close();
        }
    }
    // The maintenance thread goes first and the listener last, after the session threads have had
    // their limited time to end.
    JoinOrDetach(mMaintenanceThread);
    joinSessionThreads(std::move(threads));
    JoinOrDetach(mListenThread);
    McpLogger::instance().info("MCP server stopped");
}

// Takes ownership of the records. Threads that end in time are joined and their records freed; the
// others are detached.
void McpProtocolServer::joinSessionThreads(std::vector<std::unique_ptr<SessionThread>> threads)
{
    // std::thread has no timed join: each thread reports its end, and is waited for up to one second in all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (std::unique_ptr<SessionThread>& entry : threads)
    {
        // An empty record or a thread already joined needs no waiting; its record is simply freed
        // with the vector.
        if (!entry || !entry->thread.joinable())
        {
            continue;
        }
        bool ended = false;
        // The deadline is shared by all threads: if the first takes 0.7 seconds, 0.3 remain for
        // the rest. Once it has passed, the remaining threads are detached without another wait.
        if (std::chrono::steady_clock::now() < deadline)
        {
            std::unique_lock<std::mutex> lock(entry->mutex);
            // Returns the value of done, so a thread that ended earlier passes at once and false
            // means the time ran out.
            ended = entry->ended.wait_until(lock, deadline, [&] { return entry->done; });
        }
        if (ended && entry->thread.get_id() != std::this_thread::get_id())
        {
            entry->thread.join();
            continue;
        }
        if (!ended)
        {
            McpLogger::instance().warning("Thread join timeout reached, detaching remaining threads");
        }
        entry->thread.detach();
        // The detached thread still reports its end into its record: the record is left to it.
        entry.release();
    }
}

// [SECTION] Dispatch and initialize

McpJson McpProtocolServer::processRequest(const McpRequest& request, const std::string& sessionId)
{
    // Notifications get no JSON-RPC response, so they return an empty object with neither result
    // nor error. Only notifications/initialized has an effect; others are dropped without an
    // error.
    if (request.isNotification())
    {
        if (request.method == "notifications/initialized")
        {
            setSessionInitialized(sessionId, true);
        }
        return McpJson::object();
    }
    McpLogger& logger = McpLogger::instance();
    logger.info("Processing method call: ", request.method);
    try
    {
        // initialize and ping come before the session check: a new session could otherwise never
        // initialize, since everything after the check needs an initialized one.
        if (request.method == "initialize")
        {
            return handleInitialize(request, sessionId);
        }
        if (request.method == "ping")
        {
            return McpResponse::makeSuccess(request.id, McpJson::object()).toJson();
        }
        if (!isSessionInitialized(sessionId))
        {
            logger.warning("Session not initialized: ", sessionId);
            return McpResponse::makeError(request.id, McpErrorCode::kInvalidRequest, "Session not initialized")
                .toJson();
        }
        // The handler is copied under the lock and called without it. handleToolsList and callTool
        // lock mMutex themselves, and locking a std::mutex twice on one thread is not allowed, so
        // a call under the lock could hang.
        McpMethodHandler handler;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const auto found = mMethodTable.find(request.method);
            if (found != mMethodTable.end())
            {
                handler = found->second;
            }
        }
        if (!handler)
        {
            logger.warning("Method not found: ", request.method);
            return McpResponse::makeError(request.id, McpErrorCode::kMethodNotFound,
                                          "Method not found: " + request.method)
                .toJson();
        }
        logger.info("Calling method handler: ", request.method);
        McpJson result = handler(request.params, sessionId);
        logger.info("Method call successful: ", request.method);
        return McpResponse::makeSuccess(request.id, std::move(result)).toJson();
    }
    catch (const mcp::mcp_exception& e)
    {
        // Keeps the code the handler chose. An unknown tool name, for example, reaches the client
        // as kInvalidParams and not as the internal error that the general case below reports.
        logger.error("MCP exception: ", e.what(), ", code: ", e.code());
        return McpResponse::makeError(request.id, e.code(), e.what()).toJson();
    }
    catch (const std::exception& e)
    {
        logger.error("Exception while processing request: ", e.what());
        return McpResponse::makeError(request.id, McpErrorCode::kInternalError,
                                      std::string("Internal error: ") + e.what())
            .toJson();
    }
    catch (...)
    {
        logger.error("Unknown exception while processing request");
        return McpResponse::makeError(request.id, McpErrorCode::kInternalError, "Unknown internal error").toJson();
    }
}

// Agrees on a protocol version and describes the server. It does not mark the session as
// initialized; that happens when the client sends notifications/initialized.
McpJson McpProtocolServer::handleInitialize(const McpRequest& request, const std::string& sessionId)
{
    McpLogger& logger = McpLogger::instance();
    const McpJson& params = request.params;
    // The order of the tests counts: params must be known to be an object that has the key before
    // it is indexed, because indexing a constant JSON object with a missing key is undefined.
    if (!params.is_object() || !params.contains("protocolVersion") || !params["protocolVersion"].is_string())
    {
        logger.error("Missing or invalid protocolVersion parameter");
        return McpResponse::makeError(request.id, McpErrorCode::kInvalidParams,
                                      "Expected string for 'protocolVersion' parameter")
            .toJson();
    }
    const std::string requested = params["protocolVersion"].get<std::string>();
    logger.info("Client requested protocol version: ", requested);
    std::string negotiated;
    // Versions are compared as exact text, with no notion of newer or older.
    for (const char* version : kProtocolVersions)
    {
        if (requested == version)
        {
            negotiated = version;
            break;
        }
    }
    // An unknown version is not an error: the server answers with its own fallback version and
    // leaves it to the client whether to go on.
    if (negotiated.empty())
    {
        negotiated = kFallbackProtocolVersion;
        logger.warning("Client requested unknown protocol version: ", requested,
                       ", responding with server version: ", negotiated);
    }
    std::string clientName = "UnknownClient";
    std::string clientVersion = "UnknownVersion";
    // The client's name and version only go into the log, so missing or mistyped ones keep their
    // placeholders and do not fail the request.
    const auto clientInfo = params.find("clientInfo");
    if (clientInfo != params.end() && clientInfo->is_object())
    {
        const auto name = clientInfo->find("name");
        if (name != clientInfo->end() && name->is_string())
        {
            clientName = name->get<std::string>();
        }
        const auto version = clientInfo->find("version");
        if (version != clientInfo->end() && version->is_string())
        {
            clientVersion = version->get<std::string>();
        }
    }
    logger.info("Client connected: ", clientName, " ", clientVersion);
    McpJson result = McpJson::object();
    result["protocolVersion"] = negotiated;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The version is kept only for a session that has a dispatcher, so a session already
        // closed leaves no entry behind. The answer is the same either way.
        if (mSessionDispatchers.count(sessionId) != 0)
        {
            mSessionProtocols[sessionId] = negotiated;
        }
        result["capabilities"] = mCapabilities;
        McpJson serverInfo = McpJson::object();
        serverInfo["version"] = mServerVersion;
        serverInfo["name"] = mServerName;
        result["serverInfo"] = std::move(serverInfo);
        if (!mInstructions.empty())
        {
            result["instructions"] = mInstructions;
        }
    }
    logger.info("Initialization successful, waiting for notifications/initialized notification");
    return McpResponse::makeSuccess(request.id, std::move(result)).toJson();
}

// Returns an empty string for an unknown session and for one that has not negotiated a version
// yet.
std::string McpProtocolServer::sessionProtocol(const std::string& sessionId) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mSessionProtocols.find(sessionId);
    return found != mSessionProtocols.end() ? found->second : std::string();
}

// An empty id, an unknown session and a failure while looking all count as not initialized, so
// processRequest refuses the request in each case.
bool McpProtocolServer::isSessionInitialized(const std::string& sessionId)
{
    if (sessionId.empty())
    {
        return false;
    }
    try
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Uses find because indexing the map would add an entry for every unknown id that is asked
        // about.
        const auto found = mSessionInitialized.find(sessionId);
        return found != mSessionInitialized.end() && found->second;
    }
    catch (const std::exception& e)
    {
        McpLogger::instance().error("Exception checking if session is initialized: ", e.what());
        return false;
    }
}

void McpProtocolServer::setSessionInitialized(const std::string& sessionId, bool flag)
{
    McpLogger& logger = McpLogger::instance();
    if (sessionId.empty())
    {
        logger.warning("Cannot set initialization state for empty session_id");
        return;
    }
    try
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The flag is stored only for a session with a dispatcher. A late notification for a
        // closed session therefore cannot bring back its entry.
        if (mSessionDispatchers.find(sessionId) == mSessionDispatchers.end())
        {
            logger.warning("Cannot set initialization state for non-existent session: ", sessionId);
            return;
        }
        mSessionInitialized[sessionId] = flag;
    }
    catch (const std::exception& e)
    {
        logger.error("Exception setting session initialization state: ", e.what());
    }
}

// [SECTION] Tools

void McpProtocolServer::registerTool(const McpTool& tool, McpToolHandler handler)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Registering a name again replaces both the schema and the handler.
    mToolTable[tool.name] = {tool, std::move(handler)};
    // The two tool methods are added with the first tool, and only if no handler has taken their
    // names. A server without tools thus answers tools/list with "Method not found", and a handler
    // set through registerMethod is kept.
    if (mMethodTable.find("tools/list") == mMethodTable.end())
    {
        mMethodTable["tools/list"] = [this](const McpJson& params, const std::string& sessionId)
        { return handleToolsList(params, sessionId); };
    }
    if (mMethodTable.find("tools/call") == mMethodTable.end())
    {
        mMethodTable["tools/call"] = [this](const McpJson& params, const std::string& sessionId)
        { return callTool(params, sessionId); };
    }
}

// Returns copies, so the caller can go through them without the lock while tools are being
// registered.
std::vector<McpTool> McpProtocolServer::listTools() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<McpTool> tools;
    tools.reserve(mToolTable.size());
    for (const auto& [name, entry] : mToolTable)
    {
        tools.push_back(entry.first);
    }
    return tools;
}

// Returns all tools in one answer and ignores the parameters. The lock is taken inside listTools,
// so it must not be held here.
McpJson McpProtocolServer::handleToolsList(const McpJson&, const std::string&)
{
    McpJson tools = McpJson::array();
    for (const McpTool& tool : listTools())
    {
        tools.push_back(tool.toJson());
    }
    McpJson result = McpJson::object();
    result["tools"] = std::move(tools);
    return result;
}

// Reports failure in two ways. A malformed call or an unknown tool throws and becomes a JSON-RPC
// error; a standard exception from the argument check or the handler becomes a normal result with
// isError set and the message as its text.
McpJson McpProtocolServer::callTool(const McpJson& params, const std::string& sessionId)
{
    if (!params.is_object() || !params.contains("name"))
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Missing 'name' parameter");
    }
    if (!params["name"].is_string())
    {
        throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "'name' must be a string");
    }
    const std::string name = params["name"].get<std::string>();
    McpTool tool;
    McpToolHandler handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mToolTable.find(name);
        if (found == mToolTable.end())
        {
            throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Tool not found: " + name);
        }
        // Tool and handler are copied so that the call runs without the lock and is not disturbed
        // if the same name is registered again meanwhile.
        tool = found->second.first;
        handler = found->second.second;
    }
    // Without arguments the value is an empty array and not an object, which is why the code below
    // tests is_object before it walks the members.
    McpJson arguments = params.contains("arguments") ? params["arguments"] : McpJson::array();
    // Arguments may also arrive as JSON text: the string {"index": 1} is parsed into the object
    // with that member.
    if (arguments.is_string())
    {
        // The depth is measured on the raw text, before parsing, so a value nested too deeply is
        // never built.
        if (!McpNestingWithin(arguments.get_ref<const std::string&>(), kMcpMaxNesting))
        {
            throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Invalid JSON arguments: nested too deeply");
        }
        try
        {
            arguments = McpJson::parse(arguments.get<std::string>());
        }
        catch (const McpJson::exception&)
        {
            throw mcp::mcp_exception(McpErrorCode::kInvalidParams, "Invalid JSON arguments: the text is not JSON");
        }
    }
    McpJson result = McpJson::object();
    result["isError"] = false;
    try
    {
        // Runs inside the try block, so arguments that break the schema come back as a tool result
        // the client can read. The null members are still present at this point.
        CheckToolArguments(tool, arguments);
        // A null argument reads as not given, for every tool alike: dropped here, so that no handler reads it
        // as a value of the wrong type.
        if (arguments.is_object())
        {
            for (auto member = arguments.begin(); member != arguments.end();)
            {
                // erase returns the iterator after the removed member; advancing the erased one
                // would be invalid. For update_clock, {"index": 1, "name": null} becomes {"index":
                // 1}, and the clock keeps its name.
                member = member->is_null() ? arguments.erase(member) : std::next(member);
            }
        }
        result["content"] = handler(arguments, sessionId);
    }
    catch (const std::exception& e)
    {
        // Overrides the false set above. An exception not derived from std::exception is not
        // caught here and ends in processRequest as an internal error.
        result["isError"] = true;
        McpJson item = McpJson::object();
        item["type"] = "text";
        // The JSON library's own texts name its internals, not the argument: never shown as they are. What
        // the handler met is named by its path where the schema tells which value it was.
        const bool wrongShape =
            dynamic_cast<const McpJson::exception*>(&e) != nullptr || std::string(e.what()) == kWrongArgumentShape;
        // Left empty when the error was of another kind or the schema does not tell which value
        // was wrong.
        const std::string mismatch = wrongShape ? DescribeArgumentTypeMismatch(tool, arguments) : std::string();
        // Picks the most exact text there is: the named mismatch, then the general wrong-shape
        // text, and for all other errors the exception's own message.
        item["text"] = !mismatch.empty() ? mismatch : wrongShape ? std::string(kWrongArgumentShape) : e.what();
        McpJson content = McpJson::array();
        content.push_back(std::move(item));
        result["content"] = std::move(content);
    }
    return result;
}
