#pragma once
// Test-only: includes cpp-httplib, so only the network tests use it.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace Tvr::Test
{
// A cpp-httplib server on 127.0.0.1 and a free port (or the port given). Its listen thread is running
// before the constructor returns, and the destructor stops it until that thread has ended: a stop that
// comes before the accept loop is lost.
class LocalHttpServer
{
public:
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;
    explicit LocalHttpServer(const std::function<void(httplib::Server&)>& routes, int port = 0)
    {
        // One request per connection: a connection the client keeps open would hold up stopping.
        mServer.set_keep_alive_max_count(1);
        routes(mServer);
        if (port == 0)
        {
            mPort = mServer.bind_to_any_port("127.0.0.1");
        }
        else
        {
            mPort = mServer.bind_to_port("127.0.0.1", port) ? port : -1;
        }
        if (mPort <= 0)
        {
            return;
        }
        mThread = std::thread(
            [this]
            {
                mServer.listen_after_bind();
                mEnded.store(true);
            });
        for (int i = 0; i < 2000 && !mServer.is_running() && !mEnded.load(); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~LocalHttpServer()
    {
        if (!mThread.joinable())
        {
            return;
        }
        while (!mEnded.load())
        {
            mServer.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mThread.join();
    }

    bool Ready() const { return mPort > 0 && mServer.is_running(); }
    int Port() const { return mPort; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }

private:
    httplib::Server mServer;
    int mPort = -1;
    std::thread mThread;
    std::atomic<bool> mEnded{false};
};
} // namespace Tvr::Test
