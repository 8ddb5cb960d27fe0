// The server's connections: one thread each, bounded in number, with time limits on idle waits and on
// every request, and ended at once by a stop.
#include "mcp/McpServerInternal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits before the first request and between kept-alive requests.
constexpr auto kIdleWait = std::chrono::seconds(5);
// A request that sends nothing for this long is dropped.
constexpr auto kReadStall = std::chrono::seconds(2);
// A whole request (head and body) arrives within this, however it trickles in.
constexpr auto kRequestDeadline = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(5);
// Waits are cut into slices so that a stop is seen within one.
constexpr int kSliceMilliseconds = 50;

thread_local bool tRefuseConnection = false;
thread_local bool tCloseAfterResponse = false;

// A thread for each connection, up to the bound; over it the connection is refused on the accepting
// thread (a quick 503 and close). shutdown waits until every connection thread has ended.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mRunning < McpHttpServer::kMaxConnections)
            {
                ++mRunning;
                try
                {
                    std::thread(
                        [this, fn = std::move(fn)]
                        {
                            fn();
                            // The waiter in shutdown cannot return before this lock is released, and
                            // nothing of this object is touched after it.
                            std::lock_guard<std::mutex> done(mMutex);
                            --mRunning;
                            mEnded.notify_all();
                        })
                        .detach();
                    return;
                }
                catch (const std::system_error&)
                {
                    --mRunning;
                }
            }
        }
        tRefuseConnection = true;
        fn();
        tRefuseConnection = false;
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mEnded.wait(lock, [this] { return mRunning == 0; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mEnded;
    size_t mRunning = 0;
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

// One connection's stream, buffered, whose reads give up on a stall, on the request's deadline and on a stop.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(socket_t sock, const McpHttpServer& server) : mSock(sock), mServer(server) {}

    // Until the next request's first bytes are here: false on time-out, the peer's close or a stop.
    bool waitForRequest()
    {
        if (mBegin < mEnd)
        {
            return true;
        }
        const auto limit = Clock::now() + kIdleWait;
        while (!mServer.stopping() && Clock::now() < limit)
        {
            const int ready = pollFor(POLLIN, kSliceMilliseconds);
            if (ready < 0)
            {
                return false;
            }
            if (ready > 0)
            {
                return fill() > 0;
            }
        }
        return false;
    }

    void beginRequest() { mDeadline = Clock::now() + kRequestDeadline; }

    bool is_readable() const override { return mBegin < mEnd || pollFor(POLLIN, 0) > 0; }

    bool is_writable() const override
    {
        if (pollFor(POLLOUT, static_cast<int>(std::chrono::duration_cast<milliseconds>(kWriteTimeout).count())) <= 0)
        {
            return false;
        }
        // Readable with nothing to read means the peer has closed.
        if (pollFor(POLLIN, 0) > 0 && mBegin == mEnd)
        {
            char byte;
            return recv(mSock, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
        }
        return true;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (mBegin == mEnd)
        {
            const auto stallLimit = Clock::now() + kReadStall;
            for (;;)
            {
                const auto now = Clock::now();
                if (mServer.stopping() || now >= stallLimit || now >= mDeadline)
                {
                    return -1;
                }
                const int ready = pollFor(POLLIN, kSliceMilliseconds);
                if (ready < 0)
                {
                    return -1;
                }
                if (ready > 0)
                {
                    break;
                }
            }
            const ssize_t got = fill();
            if (got <= 0)
            {
                return got;
            }
        }
        const size_t count = std::min(size, mEnd - mBegin);
        std::memcpy(ptr, mBuffer + mBegin, count);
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

    ssize_t fill()
    {
        ssize_t got;
        do
        {
            got = recv(mSock, mBuffer, sizeof(mBuffer), MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        mBegin = 0;
        mEnd = got > 0 ? static_cast<size_t>(got) : 0;
        return got;
    }

    socket_t mSock;
    const McpHttpServer& mServer;
    char mBuffer[4096];
    size_t mBegin = 0;
    size_t mEnd = 0;
    Clock::time_point mDeadline = Clock::now() + kRequestDeadline;
};

void CloseSocket(socket_t sock)
{
    shutdown(sock, SHUT_RDWR);
    close(sock);
}
} // namespace

McpHttpServer::McpHttpServer()
{
    new_task_queue = [] { return new ConnectionThreads(); };
}

void McpHttpServer::widenListenQueue()
{
    // A second listen on a listening socket only changes its queue length.
    ::listen(svr_sock_, SOMAXCONN);
}

void McpHttpServer::CloseAfterResponse()
{
    tCloseAfterResponse = true;
}

bool McpHttpServer::process_and_close_socket(socket_t sock)
{
    if (tRefuseConnection)
    {
        static const char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(sock, kBusy, sizeof(kBusy) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        CloseSocket(sock);
        return false;
    }
    ConnectionStream stream(sock, *this);
    bool served = true;
    for (size_t count = 0; count < kMaxRequestsPerConnection && stream.waitForRequest(); ++count)
    {
        stream.beginRequest();
        tCloseAfterResponse = false;
        bool closed = false;
        served = process_request(stream, count + 1 == kMaxRequestsPerConnection, closed, nullptr);
        if (!served || closed || tCloseAfterResponse || stopping())
        {
            break;
        }
    }
    tCloseAfterResponse = false;
    CloseSocket(sock);
    return served;
}
