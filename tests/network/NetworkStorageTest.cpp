/*
 * Runs the engine's file loading over HTTP against a server inside the test process and checks the
 * bytes, the failures and the paths requested. The fixture gives the network manager its jobs and
 * events, hands the manager to the storage and points the storage at the server. Blocking loads
 * answer in one call, while background loads go through start, polling and completion, all keyed
 * by file name. The server records the requests it gets, so the tests can also prove that an
 * operation sent none.
 */
#include "engine/network/NetworkStorage.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/network/CurlInitialization.h"
#include "engine/network/NetworkManager.h"

#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The editor build has no network storage.
#if !defined(TVR_EDITOR_BUILD) || !TVR_EDITOR_BUILD

namespace
{
using namespace std::chrono_literals;

// A cpp-httplib server on 127.0.0.1 and a free port, serving a few fixed answers and recording the paths
// it was asked for.
class FileServer
{
public:
    // The handler captures this and uses mMutex and mPaths; both are declared before mServer, so
    // they exist by the time a request can arrive.
    FileServer()
        : mServer(
              [this](httplib::Server& server)
              {
                  server.Get(".*",
                             [this](const httplib::Request& request, httplib::Response& response)
                             {
                                 {
                                     // httplib runs handlers on worker threads while the test
                                     // thread reads mPaths. The inner block releases the lock
                                     // before the answer is built.
                                     std::lock_guard<std::mutex> lock(mMutex);
                                     mPaths.push_back(request.path);
                                 }
                                 if (request.path == "/game/project.tvp")
                                 {
                                     response.set_content("project bytes", "application/octet-stream");
                                 }
                                 else if (request.path == "/game/Scenes/my scene.sne")
                                 {
                                     response.set_content("scene bytes", "application/octet-stream");
                                 }
                                 else if (request.path == "/game/empty.txt")
                                 {
                                     // A success status with no body: the status alone must not
                                     // pass for a loaded file.
                                     response.status = 200;
                                 }
                                 else
                                 {
                                     response.status = 404;
                                     // The body makes this an error that a check for received
                                     // bytes alone would take for a file.
                                     response.set_content("<html>not found</html>", "text/html");
                                 }
                             });
              })
    {
    }
    bool Ready() const { return mServer.Ready(); }
    std::string Base() const { return mServer.Url("/game/"); }
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPaths;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mPaths;
    // Last, so it stops serving before the recorded paths go.
    Tvr::Test::LocalHttpServer mServer;
};

class NetworkStorageTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { Tvr::CurlInitialization::Shutdown(); }

    void SetUp() override
    {
        ASSERT_TRUE(mServer.Ready());
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mJobs = Tvr::Handle<Tvr::JobManager>(Tvr::ObjectTracker::CreateObject<Tvr::JobManager>(mPool));
        mEvents = Tvr::Handle<Tvr::EventManager>(Tvr::ObjectTracker::CreateObject<Tvr::EventManager>(mPool));
        mManager = Tvr::Handle<Tvr::NetworkManager>(Tvr::ObjectTracker::CreateObject<Tvr::NetworkManager>(mPool));
        mManager->SetServices(mJobs, mEvents);
        mStorage = Tvr::Handle<Tvr::NetworkStorage>(Tvr::ObjectTracker::CreateObject<Tvr::NetworkStorage>(mPool));
        mStorage->SetNetworkManager(mManager);
        mStorage->SetBaseURL(mServer.Base().c_str());
    }
    void TearDown() override
    {
        // Released from user to used: the storage was given the manager, and the manager was given
        // the jobs and events.
        mStorage.Clear();
        mManager.Clear();
        mEvents.Clear();
        mJobs.Clear();
    }

    // Polls the background protocol as the asset loader does (bounded): true when the load succeeded,
    // with the bytes in text.
    bool Background(const char* name, std::string& text)
    {
        mStorage->StartLoad(name);
        // 2000 rounds of 5 ms bound the wait to about ten seconds of sleeping.
        for (int i = 0; i < 2000; ++i)
        {
            // Errors are asked for first, since LoadComplete stays false for a failed load and
            // would keep this loop polling.
            if (mStorage->LoadError(name))
            {
                // The record must be closed on failure too; the flag is true here and false after
                // a successful load.
                mStorage->CompleteLoad(name, true);
                return false;
            }
            uint8_t* data = nullptr;
            uint64_t size = 0;
            if (mStorage->LoadComplete(name, &data, &size))
            {
                // A second call hands out the same copy.
                uint8_t* again = nullptr;
                uint64_t againSize = 0;
                EXPECT_TRUE(mStorage->LoadComplete(name, &again, &againSize));
                EXPECT_EQ(again, data);
                text.assign(reinterpret_cast<char*>(data), size);
                mStorage->CompleteLoad(name, false);
                // The buffer belongs to the caller, who frees it here with the array form of
                // delete once its bytes are copied.
                delete[] data;
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        // A timeout also returns false, so the explicit failure keeps a test that expects false
        // from passing on silence.
        ADD_FAILURE() << "no answer for " << name;
        return false;
    }

    FileServer mServer;
    int mPool = 0;
    Tvr::Handle<Tvr::JobManager> mJobs;
    Tvr::Handle<Tvr::EventManager> mEvents;
    Tvr::Handle<Tvr::NetworkManager> mManager;
    Tvr::Handle<Tvr::NetworkStorage> mStorage;
};
} // namespace

TEST_F(NetworkStorageTest, BlockingLoadsJudgeBodyAndStatus)
{
    struct Case
    {
        const char* name;
        bool loads;
        const char* bytes;
    };
    const Case cases[] = {
        {"project.tvp", true, "project bytes"},
        {"Scenes/my scene.sne", true, "scene bytes"},
        // An empty body and an error page with a body are both failures.
        {"empty.txt", false, ""},
        {"missing.png", false, ""},
    };
    for (const Case& c : cases)
    {
        // Starting from a non-null pointer and size 99 shows that a failed load writes null and 0
        // itself instead of leaving the outputs alone.
        uint8_t sentinel = 0;
        uint8_t* data = &sentinel;
        uint64_t size = 99;
        EXPECT_EQ(mStorage->Load(c.name, &data, &size), c.loads) << c.name;
        if (c.loads)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.bytes);
            delete[] data;
        }
        else
        {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
        }
    }
    // The space went out as %20, and the server decoded it back.
    const auto paths = mServer.Paths();
    // One path per case: the failed loads were not tried again. paths[1] is the second case.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[1], "/game/Scenes/my scene.sne");

    // Exists answers true here and Save refuses, both without a request: the count below stays at
    // 4.
    EXPECT_TRUE(mStorage->Exists("anything/at/all.png"));
    EXPECT_FALSE(mStorage->Save("project.tvp", reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_EQ(mServer.Paths().size(), 4u);
}

TEST_F(NetworkStorageTest, BackgroundLoadsAndTheirErrors)
{
    std::string text;
    EXPECT_TRUE(Background("project.tvp", text));
    EXPECT_EQ(text, "project bytes");
    EXPECT_TRUE(Background("Scenes/my scene.sne", text));
    EXPECT_EQ(text, "scene bytes");
    EXPECT_FALSE(Background("empty.txt", text));
    EXPECT_FALSE(Background("missing.png", text));
    // Every record is gone once completed.
    EXPECT_EQ(mStorage->GetRequestForURL("project.tvp"), -1);
    EXPECT_FALSE(mStorage->LoadError("project.tvp"));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    // A name that was never started is not complete, and CompleteLoad still accepts it.
    EXPECT_FALSE(mStorage->LoadComplete("never.png", &data, &size));
    mStorage->CompleteLoad("never.png", true);

    // An error answer that arrives between the caller's LoadError and LoadComplete is not handed out as the
    // file: LoadComplete stays false and the next LoadError reports it.
    for (const char* name : {"missing.png", "empty.txt"})
    {
        mStorage->StartLoad(name);
        const int request = mStorage->GetRequestForURL(name);
        ASSERT_GE(request, 0);
        // Waits on the manager, not the storage, so LoadComplete below is the first storage call
        // to meet the finished answer.
        for (int i = 0; i < 2000 && !mManager->IsRequestComplete(request); ++i)
        {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(mManager->IsRequestComplete(request)) << name;
        EXPECT_FALSE(mStorage->LoadComplete(name, &data, &size)) << name;
        EXPECT_TRUE(mStorage->LoadError(name)) << name;
        mStorage->CompleteLoad(name, true);
    }

    // A load started and completed at once, before its answer: the request is cleared, nothing leaks.
    mStorage->StartLoad("project.tvp");
    // 0 counts as a request number; -1 means that the name has no request.
    EXPECT_GE(mStorage->GetRequestForURL("project.tvp"), 0);
    mStorage->CompleteLoad("project.tvp", true);
    EXPECT_EQ(mStorage->GetRequestForURL("project.tvp"), -1);
}

TEST_F(NetworkStorageTest, WithoutANetworkManagerLoadsFailAtOnce)
{
    // Only SetNetworkManager is left out; the base URL is set, so the missing manager is what
    // makes the loads fail.
    auto storage = Tvr::Handle<Tvr::NetworkStorage>(
        Tvr::ObjectTracker::CreateObject<Tvr::NetworkStorage>(Tvr::ObjectTracker::GetInstance()->CreatePool()));
    storage->SetBaseURL(mServer.Base().c_str());
    uint8_t* data = nullptr;
    uint64_t size = 0;
    EXPECT_FALSE(storage->Load("project.tvp", &data, &size));
    // The loader polling this name is told of the failure instead of waiting for ever.
    storage->StartLoad("project.tvp");
    // The failure is kept under the name with no request behind it, so LoadError is true while the
    // request number is -1.
    EXPECT_EQ(storage->GetRequestForURL("project.tvp"), -1);
    EXPECT_TRUE(storage->LoadError("project.tvp"));
    EXPECT_FALSE(storage->LoadComplete("project.tvp", &data, &size));
    storage->CompleteLoad("project.tvp", true);
    EXPECT_FALSE(storage->LoadError("project.tvp"));
    // No path was recorded, so the failures come from the storage itself.
    EXPECT_TRUE(mServer.Paths().empty());
}

#endif
