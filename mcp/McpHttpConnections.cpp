// The server's connections: one thread each, bounded in number (a new connection past the bound closes
// the one that has waited longest on its client), with each request's head read and bounded before the
// HTTP layer parses it, time limits on idle waits and on every request, and ended at once by a stop.
#include "mcp/McpFwd.h"
#include "mcp/McpLogger.h"
#include "mcp/McpServerInternal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits before the first request and between kept-alive requests (TVR_MCP_CONNECTION_IDLE_SECONDS sets
// another, for tests).
milliseconds IdleWait()
{
    static const milliseconds wait =
        McpSecondsFromEnvironment("TVR_MCP_CONNECTION_IDLE_SECONDS", std::chrono::seconds(5), std::chrono::hours(1));
    return wait;
}
// A request that sends nothing for this long is dropped.
constexpr auto kReadStall = std::chrono::seconds(2);
// A whole request (head and body) arrives within this, however it trickles in.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// After a refusal whose request was left unread, what the client still sends is read and dropped for at
// most this long (and this much) before the connection closes.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 16u * 1024u * 1024u;
// Connections closed to admit new ones end within milliseconds; this many more threads than the bound may
// run meanwhile.
constexpr size_t kEvictionSlack = 64;
// How long a connection past the bound waits for one to close, or to begin waiting on its client.
constexpr auto kAdmissionWait = milliseconds(250);
// Waits are cut into slices so that a stop is seen within one.
constexpr int kSliceMilliseconds = 50;
constexpr size_t kReceiveChunk = 16 * 1024;

enum class AfterResponse
{
    kKeep,
    kClose,
    kDrainAndClose,
};

thread_local bool tRefuseConnection = false;
// When the accepting thread took the connection now being served: connection threads start in any order
// on a busy machine, so the longest waiting is told by the accept, not by when its thread first ran.
thread_local std::chrono::steady_clock::time_point tAcceptedAt{};
thread_local AfterResponse tAfterResponse = AfterResponse::kKeep;

// "HTTP/1.1 <status> <reason>" with a JSON-RPC error as its body, closing the connection.
std::string RefusalText(int status, const char* reason, int32_t code, const std::string& message)
{
    const std::string body = McpErrorBody(nullptr, code, message);
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void CloseSocket(socket_t sock)
{
    shutdown(sock, SHUT_RDWR);
    close(sock);
}
} // namespace

// One connection as the table sees it. Lives on its thread's stack between add and remove.
struct McpHttpServer::Connection
{
    socket_t sock = INVALID_SOCKET;
    // The accept, or the end of its last response: how long the connection has been waiting on its client
    // without a finished request.
    Clock::time_point since = Clock::now();
    // Blocked until its client sends (or reads) something.
    bool waiting = false;
    // Has had a request answered: a client that speaks HTTP, kept alive between its requests.
    bool answered = false;
    bool evicted = false;
};

// The live connections and their threads. A connection past the bound evicts a connection that waits on
// its client (its socket is shut down, which wakes its thread at once): one that has never had a request
// answered (idle since it connected, or trickling its first request in) before one kept alive between
// requests, and of those the one that has waited longest. One that is being answered is never evicted.
struct McpHttpServer::Connections
{
    // True when a thread may start for one more connection (under the mutex).
    bool admit()
    {
        if (running - evicting >= kMaxConnections)
        {
            evictLongestWaiting();
        }
        return running - evicting < kMaxConnections && running < kMaxConnections + kEvictionSlack;
    }

    void evictLongestWaiting()
    {
        Connection* oldest = nullptr;
        for (Connection* entry : live)
        {
            if (entry->waiting && !entry->evicted &&
                (oldest == nullptr ||
                 std::tie(entry->answered, entry->since) < std::tie(oldest->answered, oldest->since)))
            {
                oldest = entry;
            }
        }
        if (oldest != nullptr)
        {
            oldest->evicted = true;
            ++evicting;
            // The socket stays open (its thread closes it after remove), so this names no other socket.
            shutdown(oldest->sock, SHUT_RDWR);
        }
    }

    void add(Connection& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        live.insert(&entry);
    }

    void remove(Connection& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        live.erase(&entry);
        if (entry.evicted)
        {
            --evicting;
        }
    }

    void setWaiting(Connection& entry, bool waiting)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            entry.waiting = waiting;
        }
        if (waiting)
        {
            changed.notify_all();
        }
    }

    void setAnswered(Connection& entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entry.since = Clock::now();
        entry.answered = true;
    }

    std::mutex mutex;
    // A thread has ended, or a connection has begun to wait on its client.
    std::condition_variable changed;
    size_t running = 0;
    size_t evicting = 0;
    std::set<Connection*> live;
};

namespace
{
// A thread for each connection the table admits; past it the connection is refused on the accepting
// thread (a quick 503 and close). shutdown waits until every connection thread has ended.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    explicit ConnectionThreads(McpHttpServer::Connections& connections) : mConnections(connections) {}

    void enqueue(std::function<void()> fn) override
    {
        const Clock::time_point accepted = Clock::now();
        {
            std::unique_lock<std::mutex> lock(mConnections.mutex);
            // Connections that have only just been taken do not wait on their clients yet: a burst of them
            // is given a moment before a newcomer is refused.
            if (mConnections.changed.wait_for(lock, kAdmissionWait, [this] { return mConnections.admit(); }))
            {
                ++mConnections.running;
                try
                {
                    std::thread(
                        [this, accepted, fn = std::move(fn)]
                        {
                            tAcceptedAt = accepted;
                            fn();
                            // The waiter in shutdown cannot return before this lock is released, and
                            // nothing of this object is touched after it.
                            std::lock_guard<std::mutex> done(mConnections.mutex);
                            --mConnections.running;
                            mConnections.changed.notify_all();
                        })
                        .detach();
                    return;
                }
                catch (const std::system_error&)
                {
                    --mConnections.running;
                }
            }
        }
        tRefuseConnection = true;
        fn();
        tRefuseConnection = false;
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(mConnections.mutex);
        mConnections.changed.wait(lock, [this] { return mConnections.running == 0; });
    }

private:
    McpHttpServer::Connections& mConnections;
};

std::string AddressText(const sockaddr_storage& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
    {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    }
    else if (address.ss_family == AF_INET6)
    {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
        port = ntohs(in6->sin6_port);
    }
    return text;
}

// What the head of a request turned out to be once read.
enum class Head
{
    kComplete,
    kRequestLineTooLong,
    kHeaderTooLarge,
    kLost, // closed, stalled, past its deadline or stopped
};

// One connection's stream, buffered, whose reads give up on a stall, on the request's deadline and on a stop,
// and which tells the table whenever it waits on the client.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(McpHttpServer::Connection& entry, McpHttpServer::Connections& table, const McpHttpServer& server)
        : mEntry(entry), mTable(table), mSock(entry.sock), mServer(server)
    {
    }

    // Until the next request's first bytes are here: false on time-out, the peer's close or a stop.
    bool waitForRequest()
    {
        if (buffered() > 0)
        {
            return true;
        }
        return awaitInput(Clock::now() + IdleWait()) && receive() > 0;
    }

    void beginRequest() { mDeadline = Clock::now() + kRequestDeadline; }
    void endResponse() { mTable.setAnswered(mEntry); }

    // Reads until the request's head (its request line, its header lines and the empty line) is buffered
    // whole, refusing a line or a head past the bounds before the HTTP layer sees any of it.
    Head readHead()
    {
        size_t lineStart = mBegin;
        size_t scanned = mBegin;
        bool firstLine = true;
        for (;;)
        {
            for (; scanned < mBuffer.size(); ++scanned)
            {
                if (mBuffer[scanned] != '\n')
                {
                    continue;
                }
                const size_t length = scanned + 1 - lineStart;
                if (length > McpHttpServer::kMaxHeadLineBytes)
                {
                    return firstLine ? Head::kRequestLineTooLong : Head::kHeaderTooLarge;
                }
                const bool empty = length == 1 || (length == 2 && mBuffer[lineStart] == '\r');
                if (empty || scanned + 1 - mBegin > McpHttpServer::kMaxHeadBytes)
                {
                    // An empty first line is no request: the HTTP layer refuses it.
                    return empty ? Head::kComplete : Head::kHeaderTooLarge;
                }
                firstLine = false;
                lineStart = scanned + 1;
            }
            if (scanned - lineStart > McpHttpServer::kMaxHeadLineBytes)
            {
                return firstLine ? Head::kRequestLineTooLong : Head::kHeaderTooLarge;
            }
            if (scanned - mBegin > McpHttpServer::kMaxHeadBytes)
            {
                return Head::kHeaderTooLarge;
            }
            const size_t kept = mBegin;
            if (!awaitInput(readLimit()) || receive() <= 0)
            {
                return Head::kLost;
            }
            // A receive may have moved the unread bytes to the front.
            lineStart -= kept - mBegin;
            scanned -= kept - mBegin;
        }
    }

    // Writes all of the text; false when the client has gone or does not read.
    bool writeAll(const std::string& text)
    {
        for (size_t sent = 0; sent < text.size();)
        {
            const ssize_t wrote = write(text.data() + sent, text.size() - sent);
            if (wrote <= 0)
            {
                return false;
            }
            sent += static_cast<size_t>(wrote);
        }
        return true;
    }

    // Ends the sending side, then reads and drops what the client still sends (for a bounded time and
    // size), so that a client still writing its refused request reads the answer instead of a reset.
    void drain()
    {
        shutdown(mSock, SHUT_WR);
        const auto limit = Clock::now() + kLingerTime;
        size_t dropped = 0;
        mTable.setWaiting(mEntry, true);
        char scratch[kReceiveChunk];
        while (!mServer.stopping() && Clock::now() < limit && dropped < kLingerBytes)
        {
            const int ready = pollFor(POLLIN, kSliceMilliseconds);
            if (ready < 0)
            {
                break;
            }
            if (ready == 0)
            {
                continue;
            }
            const ssize_t got = recv(mSock, scratch, sizeof(scratch), MSG_DONTWAIT);
            if (got <= 0 && !(got < 0 && (errno == EINTR || errno == EAGAIN)))
            {
                break;
            }
            dropped += got > 0 ? static_cast<size_t>(got) : 0;
        }
        mTable.setWaiting(mEntry, false);
    }

    bool is_readable() const override { return buffered() > 0 || pollFor(POLLIN, 0) > 0; }

    bool is_writable() const override
    {
        if (pollFor(POLLOUT, 0) <= 0)
        {
            // A client that does not read holds this thread no longer than the write time-out, and may
            // meanwhile be closed to admit another.
            mTable.setWaiting(mEntry, true);
            const int ready =
                pollFor(POLLOUT, static_cast<int>(std::chrono::duration_cast<milliseconds>(kWriteTimeout).count()));
            mTable.setWaiting(mEntry, false);
            if (ready <= 0)
            {
                return false;
            }
        }
        // Readable with nothing to read means the peer has closed.
        if (pollFor(POLLIN, 0) > 0 && buffered() == 0)
        {
            char byte;
            return recv(mSock, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        }
        return true;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (buffered() == 0)
        {
            if (!awaitInput(readLimit()))
            {
                return -1;
            }
            const ssize_t got = receive();
            if (got <= 0)
            {
                return got;
            }
        }
        const size_t count = std::min(size, buffered());
        std::memcpy(ptr, mBuffer.data() + mBegin, count);
        mBegin += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
        {
            return -1;
        }
        ssize_t sent;
        do
        {
            sent = send(mSock, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        port = 0;
        if (getpeername(mSock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        {
            ip = AddressText(address, port);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        port = 0;
        if (getsockname(mSock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        {
            ip = AddressText(address, port);
        }
    }

    socket_t socket() const override { return mSock; }

private:
    size_t buffered() const { return mBuffer.size() - mBegin; }

    // A read mid-request waits no longer than a stall, nor past the request's deadline.
    Clock::time_point readLimit() const { return std::min(Clock::now() + kReadStall, mDeadline); }

    // Until the socket has something to read (true), or the limit, a stop or an error (false).
    bool awaitInput(Clock::time_point limit) const
    {
        int ready = pollFor(POLLIN, 0);
        if (ready != 0)
        {
            return ready > 0;
        }
        mTable.setWaiting(mEntry, true);
        while (ready == 0 && !mServer.stopping() && Clock::now() < limit)
        {
            ready = pollFor(POLLIN, kSliceMilliseconds);
        }
        mTable.setWaiting(mEntry, false);
        return ready > 0 && !mServer.stopping();
    }

    int pollFor(short events, int milliseconds) const
    {
        pollfd entry{mSock, events, 0};
        int ready;
        do
        {
            ready = poll(&entry, 1, milliseconds);
        } while (ready < 0 && errno == EINTR);
        if (ready > 0 && (entry.revents & (POLLERR | POLLNVAL)) != 0)
        {
            return -1;
        }
        return ready;
    }

    // Appends what the socket holds to the buffer (its read part dropped first); the byte count, 0 at the
    // peer's close, negative on an error.
    ssize_t receive()
    {
        mBuffer.erase(0, mBegin);
        mBegin = 0;
        const size_t had = mBuffer.size();
        mBuffer.resize(had + kReceiveChunk);
        ssize_t got;
        do
        {
            got = recv(mSock, mBuffer.data() + had, kReceiveChunk, MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        mBuffer.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
        return got;
    }

    McpHttpServer::Connection& mEntry;
    McpHttpServer::Connections& mTable;
    socket_t mSock;
    const McpHttpServer& mServer;
    std::string mBuffer;
    size_t mBegin = 0;
    Clock::time_point mDeadline = Clock::now() + kRequestDeadline;
};

// Answers a head the HTTP layer must not parse; true when it was refused.
bool RefuseHead(Head head, ConnectionStream& stream)
{
    const std::string limit = std::to_string(McpHttpServer::kMaxHeadLineBytes);
    if (head == Head::kRequestLineTooLong)
    {
        McpLogger::instance().error("Refused a request line longer than ", limit, " bytes");
        stream.writeAll(RefusalText(414, "URI Too Long", McpErrorCode::kInvalidRequest,
                                    "URI Too Long: the request line is longer than " + limit + " bytes"));
        return true;
    }
    if (head == Head::kHeaderTooLarge)
    {
        McpLogger::instance().error("Refused a request with a header line longer than ", limit, " bytes or a head of ",
                                    "more than ", McpHttpServer::kMaxHeadBytes, " bytes");
        stream.writeAll(RefusalText(431, "Request Header Fields Too Large", McpErrorCode::kInvalidRequest,
                                    "Request Header Fields Too Large: a header line is longer than " + limit +
                                        " bytes, or the headers together longer than " +
                                        std::to_string(McpHttpServer::kMaxHeadBytes)));
        return true;
    }
    return false;
}
} // namespace

milliseconds McpSecondsFromEnvironment(const char* name, milliseconds fallback, milliseconds most)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
    {
        return fallback;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(seconds > 0) || seconds * 1000 > static_cast<double>(most.count()))
    {
        return fallback;
    }
    return milliseconds(static_cast<int64_t>(seconds * 1000));
}

McpHttpServer::McpHttpServer() : mConnections(std::make_unique<Connections>())
{
    new_task_queue = [this] { return new ConnectionThreads(*mConnections); };
}

McpHttpServer::~McpHttpServer() = default;

void McpHttpServer::widenListenQueue()
{
    // A second listen on a listening socket only changes its queue length.
    ::listen(svr_sock_, SOMAXCONN);
}

void McpHttpServer::CloseAfterRefusal()
{
    tAfterResponse = AfterResponse::kDrainAndClose;
}

void McpHttpServer::CloseAfterResponse()
{
    if (tAfterResponse == AfterResponse::kKeep)
    {
        tAfterResponse = AfterResponse::kClose;
    }
}

bool McpHttpServer::process_and_close_socket(socket_t sock)
{
    if (tRefuseConnection)
    {
        McpLogger::instance().warning("Refused a connection: all ", kMaxConnections, " connections are being answered");
        const std::string busy = RefusalText(503, "Service Unavailable", McpTransportError::kServerError,
                                             "Service Unavailable: all " + std::to_string(kMaxConnections) +
                                                 " connections are being answered; try again shortly");
        send(sock, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // What the client already sent is dropped first: closing over unread bytes would reset the
        // connection before the client reads the answer.
        char scratch[kReceiveChunk];
        for (int i = 0; i < 4 && recv(sock, scratch, sizeof(scratch), MSG_DONTWAIT) > 0; ++i)
        {
        }
        CloseSocket(sock);
        return false;
    }
    Connection entry;
    entry.sock = sock;
    if (tAcceptedAt != Clock::time_point{})
    {
        entry.since = tAcceptedAt;
    }
    mConnections->add(entry);
    bool served = true;
    bool drain = false;
    {
        ConnectionStream stream(entry, *mConnections, *this);
        for (size_t count = 0; count < kMaxRequestsPerConnection && stream.waitForRequest(); ++count)
        {
            stream.beginRequest();
            const Head head = stream.readHead();
            if (head == Head::kLost || RefuseHead(head, stream))
            {
                drain = head != Head::kLost;
                break;
            }
            tAfterResponse = AfterResponse::kKeep;
            bool closed = false;
            served = process_request(stream, count + 1 == kMaxRequestsPerConnection, closed, nullptr);
            stream.endResponse();
            drain = tAfterResponse == AfterResponse::kDrainAndClose;
            if (!served || closed || tAfterResponse != AfterResponse::kKeep || stopping())
            {
                break;
            }
        }
        tAfterResponse = AfterResponse::kKeep;
        if (drain && served)
        {
            stream.drain();
        }
    }
    // Out of the table before the socket closes: an eviction never shuts down a socket number reused since.
    mConnections->remove(entry);
    CloseSocket(sock);
    return served;
}
