/*
 * Exercises the HTTP request code at three levels: the manager against a real server on the local
 * machine, the request job with transfers worked by hand, and the text encoders and header parser
 * alone. Requests run on job threads, while their completion events are queued and reach the
 * recorder only when a test fires the event queue. Tests therefore start requests, wait for a
 * number of completions and then read status, body and headers by request number. The job tests
 * need no server or thread, because their transfers finish only when the test says so.
 */
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/network/CurlInitialization.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkRequestCompletedEvent.h"
#include "engine/network/NetworkRequestJob.h"
#include "engine/network/NetworkRequestJobCurl.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// The test server's library is built without the thread sanitizer, so the hand-over between its listen
// thread and its worker pool looks unsynchronised. Its reports say nothing about the engine.
extern "C" const char* __tsan_default_suppressions()
{
    // The sanitizer runtime finds this function by its name, which is why it has C linkage and
    // stands outside the namespaces. A "race:" entry drops race reports whose stack touches that
    // library.
    return "race:libcpp-httplib.so\n";
}
#endif

namespace
{
using namespace std::chrono_literals;
using Headers = Tvr::NetworkManager::HeaderItems;

using LocalServer = Tvr::Test::LocalHttpServer;

// A port nothing listens on: bound once without listening, then released.
int ClosedPort()
{
    const int socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. The getsockname call below reads the chosen number
    // back into the same structure, in network byte order, so it is converted before being
    // returned.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    ::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socketHandle);
    return ntohs(address.sin_port);
}

// Collects the completion events. The two vectors grow together, so one index names a request and
// the thread that delivered it. There is no lock, as events are expected only from
// FireQueuedEvents on the test's own thread.
struct CompletionRecorder : Tvr::EventManager::EventReceiver
{
    std::vector<int> requests;
    std::vector<std::thread::id> threads;

    uint64_t GetEventIdentifier() const override { return Tvr::NetworkRequestCompletedEvent::kEventIdentifier; }
    void ReceiveEvent(Tvr::Handle<Tvr::Event> event) override
    {
        // The cast relies on GetEventIdentifier above, which subscribes the recorder to this one
        // kind of event.
        requests.push_back(static_cast<Tvr::NetworkRequestCompletedEvent*>(event.Get())->GetRequestIdentifier());
        threads.push_back(std::this_thread::get_id());
    }
};

// Gives an empty string for null data, so tests that must tell null from an empty body ask
// GetRequestData itself. The size is passed along, so zero bytes inside a body do not cut it
// short.
std::string BodyOf(const Tvr::NetworkManager& manager, int request)
{
    const uint8_t* data = manager.GetRequestData(request);
    return data == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(data), manager.GetRequestDataSize(request));
}

// A marker stands for a missing text, so that a header that is absent and one with an empty value
// compare differently.
std::string TextOf(const Tvr::Handle<Tvr::StringObject>& text)
{
    return text.Valid() ? text->GetStdString() : std::string("<none>");
}

class HttpRequestTest : public ::testing::Test
{
protected:
    // Curl's setup is shared by the process, so it is shut down once after the last test of the
    // suite and not in TearDown.
    static void TearDownTestSuite() { Tvr::CurlInitialization::Shutdown(); }

    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mJobs = Tvr::Handle<Tvr::JobManager>(Tvr::ObjectTracker::CreateObject<Tvr::JobManager>(mPool));
        mEvents = Tvr::Handle<Tvr::EventManager>(Tvr::ObjectTracker::CreateObject<Tvr::EventManager>(mPool));
        mManager = Tvr::Handle<Tvr::NetworkManager>(Tvr::ObjectTracker::CreateObject<Tvr::NetworkManager>(mPool));
        // The manager needs the job manager to run requests and the event manager to announce
        // them, so both are created first and handed over before any request is made.
        mManager->SetServices(mJobs, mEvents);
        mRecorder = Tvr::Handle<CompletionRecorder>(Tvr::ObjectTracker::CreateObject<CompletionRecorder>(mPool));
        mEvents->Subscribe(Tvr::Handle<Tvr::EventManager::EventReceiver>(mRecorder.Get()));
    }

    void TearDown() override
    {
        // The recorder leaves the event manager before either is let go. The manager is cleared
        // ahead of the jobs and events it was given, the reverse of the order in SetUp.
        mEvents->Unsubscribe(Tvr::Handle<Tvr::EventManager::EventReceiver>(mRecorder.Get()));
        mManager.Clear();
        mRecorder.Clear();
        mEvents.Clear();
        mJobs.Clear();
    }

    // Runs the main thread's event delivery until `count` completions arrived (bounded).
    bool WaitForCompletions(size_t count)
    {
        // At most 2000 rounds of 5 ms, about ten seconds, so a request that never completes fails
        // the test instead of hanging it. The count covers everything since SetUp, which is why a
        // second wait in a test asks for 2 and not 1.
        for (int i = 0; i < 2000 && mRecorder->requests.size() < count; ++i)
        {
            mEvents->FireQueuedEvents();
            std::this_thread::sleep_for(5ms);
        }
        // One more delivery after the count is reached picks up events queued in the meantime, so
        // a duplicate has a chance to show up in the recorder.
        mEvents->FireQueuedEvents();
        return mRecorder->requests.size() >= count;
    }

    Tvr::Handle<Tvr::StringObject> Text(const char* text) { return Tvr::StringObject::CreateFromCString(text, mPool); }

    int mPool = 0;
    Tvr::Handle<Tvr::JobManager> mJobs;
    Tvr::Handle<Tvr::EventManager> mEvents;
    Tvr::Handle<Tvr::NetworkManager> mManager;
    Tvr::Handle<CompletionRecorder> mRecorder;
};

// The routes that several tests share. Paths registered with Get do not answer a POST and the echo
// path answers only POST, so a request sent with the wrong method shows up as a wrong status or
// body.
void StandardRoutes(httplib::Server& server)
{
    server.Get("/hello",
               [](const httplib::Request&, httplib::Response& response)
               {
                   response.set_header("X-Custom", "one");
                   response.set_header("X-Custom", "two");
                   response.set_header("Set-Cookie", "session=abc; Path=/; HttpOnly");
                   // A cookie without an equals sign, placed between two proper ones. It has to
                   // vanish from the cookie text without disturbing its neighbours.
                   response.set_header("Set-Cookie", "plain");
                   response.set_header("Set-Cookie", "theme=dark; Max-Age=60");
                   response.set_content("hello body", "text/plain");
               });
    server.Get("/missing",
               [](const httplib::Request&, httplib::Response& response)
               {
                   response.status = 404;
                   response.set_content("not here", "text/plain");
               });
    // The pattern holds a real space because the server decodes the path before matching it. A
    // request reaches this route with %20 in its address.
    server.Get("/a dir/b.txt", [](const httplib::Request&, httplib::Response& response)
               { response.set_content("spaced", "text/plain"); });
    // Echoes what arrived, one "name=value" line per item of interest.
    server.Post("/echo",
                [](const httplib::Request& request, httplib::Response& response)
                {
                    std::string text = "method=" + request.method + "\n";
                    text += "body=" + request.body + "\n";
                    text += "type=" + request.get_header_value("Content-Type") + "\n";
                    text += "agent=" + request.get_header_value("User-Agent") + "\n";
                    text += "cookie=" + request.get_header_value("Cookie") + "\n";
                    // Prints 1 if a header named Injected arrived as a line of its own, otherwise
                    // 0.
                    text += "injected=" + std::to_string(request.has_header("Injected")) + "\n";
                    response.set_content(text, "text/plain");
                });
    server.Get("/slow",
               [](const httplib::Request&, httplib::Response& response)
               {
                   // Long enough for a test to clear the request or drop the manager while the
                   // transfer is still going on. Tests that wait for a late answer sleep 400 ms to
                   // outlast it.
                   std::this_thread::sleep_for(300ms);
                   response.set_content("late", "text/plain");
               });
}

TEST_F(HttpRequestTest, AsyncRequestsCompleteOnAWorkerAndAnnounceThemselvesOnTheMainThread)
{
    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());

    const int hello = mManager->MakeAsyncRequest(server.Url("/hello").c_str(), Headers(), {});
    const int missing = mManager->MakeAsyncRequest(server.Url("/missing").c_str(), Headers(), {});
    // Headers are a flat list in which names and values alternate, so the number of entries must
    // be even.
    Headers headers = {Text("Content-Type"), Text("application/json"), Text("User-Agent"), Text("Tavrel-Test/1.0")};
    // No method is named anywhere: the body decides it. This call has one and arrives as POST,
    // while the two above pass none and reach Get routes.
    const int echo =
        mManager->MakeAsyncRequestWithCookies(server.Url("/echo").c_str(), headers, Text("{\"a\":1}"), Text("k=v"));
    EXPECT_EQ(hello, 0);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(echo, 2);

    ASSERT_TRUE(WaitForCompletions(3));
    // The three requests run side by side and may finish in any order, so the events are counted
    // per request instead of being compared as a list.
    std::map<int, int> seen;
    for (int request : mRecorder->requests)
    {
        ++seen[request];
    }
    EXPECT_EQ(seen, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}})) << "exactly one event per request";
    for (std::thread::id thread : mRecorder->threads)
    {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }

    EXPECT_TRUE(mManager->IsRequestComplete(hello));
    EXPECT_EQ(mManager->GetRequestStatusCode(hello), 200);
    EXPECT_EQ(BodyOf(*mManager, hello), "hello body");
    EXPECT_EQ(TextOf(mManager->GetHeaderValue(hello, "X-Custom")), " one") << "first of two, space kept";
    EXPECT_EQ(TextOf(mManager->GetHeaderValue(hello, "x-custom")), "<none>") << "names compare case-sensitively";
    // Each Set-Cookie line is cut at its first semicolon, so "session=abc; Path=/; HttpOnly"
    // leaves "session=abc". The entry without a value is skipped, and every kept one is followed
    // by "; ", also the last.
    EXPECT_EQ(TextOf(mManager->GetCookies(hello)), "session=abc; theme=dark; ");

    // A non-2xx answer keeps its body, and callers can tell it by the status.
    EXPECT_EQ(mManager->GetRequestStatusCode(missing), 404);
    EXPECT_EQ(BodyOf(*mManager, missing), "not here");
    // An answer without any Set-Cookie line gives no text object at all, not an empty one.
    EXPECT_EQ(TextOf(mManager->GetCookies(missing)), "<none>");

    EXPECT_EQ(mManager->GetRequestStatusCode(echo), 200);
    EXPECT_EQ(BodyOf(*mManager, echo), "method=POST\nbody={\"a\":1}\ntype=application/json\nagent=Tavrel-Test/1.0\n"
                                       "cookie=k=v\ninjected=0\n");
}

TEST_F(HttpRequestTest, SyncRequestIsCompleteWhenTheCallReturnsAndSpacesTravelAsPercent20)
{
    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());

    // The whole address is passed, so the encoder must leave the scheme, the port and the slashes
    // alone and change only the space.
    Tvr::Handle<Tvr::StringObject> url = mManager->EncodeURI(server.Url("/a dir/b.txt").c_str());
    EXPECT_NE(url->GetStdString().find("/a%20dir/b.txt"), std::string::npos) << url->CString();

    const int request = mManager->MakeSyncRequest(url, Headers(), {});
    EXPECT_TRUE(mManager->IsRequestComplete(request));
    EXPECT_EQ(mManager->GetRequestStatusCode(request), 200);
    EXPECT_EQ(BodyOf(*mManager, request), "spaced");
    // The completion event is queued for the main thread's next delivery.
    EXPECT_EQ(mEvents->GetQueuedEventCount(), 1u);
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(mRecorder->requests, std::vector<int>{request});
}

// An identifier that names no request reads as complete. A caller polling in a loop therefore
// comes to an end, and learns from status 0 and null data that there is nothing to fetch.
TEST_F(HttpRequestTest, UnknownClearedAndUnanswerableRequestsReadAsCompleteWithNothing)
{
    EXPECT_TRUE(mManager->IsRequestComplete(99));
    EXPECT_TRUE(mManager->IsRequestComplete(-1));
    EXPECT_EQ(mManager->GetRequestData(99), nullptr);
    EXPECT_EQ(mManager->GetRequestDataSize(99), 0u);
    EXPECT_EQ(mManager->GetRequestStatusCode(99), 0);
    EXPECT_EQ(TextOf(mManager->GetHeaderValue(99, "X")), "<none>");
    EXPECT_FLOAT_EQ(mManager->GetUploadProgress(99), 0.0f);
    mManager->ClearRequest(99);

    // Nothing listens there: the request completes, with no status and no data.
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    const int unreachable = mManager->MakeSyncRequest(closed.c_str(), Headers(), {});
    // The lookups above and the clearing of request 99 have not used up a number: the first real
    // request is still 0.
    EXPECT_EQ(unreachable, 0);
    EXPECT_TRUE(mManager->IsRequestComplete(unreachable));
    EXPECT_EQ(mManager->GetRequestStatusCode(unreachable), 0);
    EXPECT_EQ(mManager->GetRequestDataSize(unreachable), 0u);

    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());
    const int hello = mManager->MakeSyncRequest(server.Url("/hello").c_str(), Headers(), {});
    EXPECT_EQ(hello, 1);
    // Clearing takes away the status and the body but not the number. The next request gets 2, so
    // an old number held by a caller can never come to mean a newer request.
    mManager->ClearRequest(hello);
    EXPECT_TRUE(mManager->IsRequestComplete(hello));
    EXPECT_EQ(mManager->GetRequestStatusCode(hello), 0);
    EXPECT_EQ(mManager->GetRequestData(hello), nullptr);
    EXPECT_EQ(mManager->GetRequestDataSize(hello), 0u);
    EXPECT_EQ(mManager->MakeSyncRequest(server.Url("/hello").c_str(), Headers(), {}), 2) << "never reused";
}

// Curl itself can read file addresses, so the manager has to limit the schemes. The file really
// exists and has content, so a size of 0 cannot be explained by a missing file.
TEST_F(HttpRequestTest, OnlyWebAddressesAreFetched)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tavrel-http-local.txt";
    // The stream is a temporary that is destroyed at the end of the statement. The text is
    // therefore flushed and the file closed before the request is made.
    std::ofstream(file) << "local secret";
    const std::string url = "file://" + file.string();
    const int request = mManager->MakeSyncRequest(url.c_str(), Headers(), {});
    EXPECT_TRUE(mManager->IsRequestComplete(request));
    EXPECT_EQ(mManager->GetRequestDataSize(request), 0u);
    std::filesystem::remove(file);
}

// A line break inside a value would end the header line, and the rest would reach the server as a
// header named Injected. The body "x" is there only to make the request a POST, which the echo
// route needs.
TEST_F(HttpRequestTest, HeaderValuesCannotAddHeaderLinesOfTheirOwn)
{
    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());
    // The capture has to exist before the request is made, because the message about the line
    // break is written while the request is handled.
    Tvr::Test::LogCapture log;
    Headers headers = {Text("User-Agent"), Text("ok\r\nInjected: yes")};
    const int request = mManager->MakeSyncRequest(server.Url("/echo").c_str(), headers, Text("x"));
    EXPECT_NE(BodyOf(*mManager, request).find("injected=0"), std::string::npos) << BodyOf(*mManager, request);
    EXPECT_TRUE(log.Contains("line break"));
}

TEST_F(HttpRequestTest, ClearingARunningRequestLetsTheJobFinish)
{
    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());
    const int slow = mManager->MakeAsyncRequest(server.Url("/slow").c_str(), Headers(), {});
    // The worker may be inside the transfer at this moment. The request must read as complete at
    // once, while the job keeps going until the transfer has ended.
    mManager->ClearRequest(slow);
    EXPECT_TRUE(mManager->IsRequestComplete(slow));

    // A synchronous request runs the job until every request is done: the cleared one must count.
    const int hello = mManager->MakeSyncRequest(server.Url("/hello").c_str(), Headers(), {});
    EXPECT_EQ(BodyOf(*mManager, hello), "hello body");
    ASSERT_TRUE(WaitForCompletions(1));
    // The slow route answers after 300 ms. By the end of this sleep its answer has had time to
    // arrive, and the next delivery would bring out an event wrongly queued for the cleared
    // request.
    std::this_thread::sleep_for(400ms);
    mEvents->FireQueuedEvents();
    EXPECT_EQ(mRecorder->requests, std::vector<int>{hello}) << "a cleared request announces nothing";
    EXPECT_TRUE(mManager->GetRequestJob()->Done());
}

TEST_F(HttpRequestTest, ARangeOfAFileIsUploadedAsTheBody)
{
    // The route runs on a server thread and the check on the test thread, so the received body is
    // guarded by this lock on both sides.
    std::mutex receivedLock;
    std::string received;
    LocalServer server(
        [&](httplib::Server& routes)
        {
            routes.Put("/upload",
                       [&](const httplib::Request& request, httplib::Response& response)
                       {
                           {
                               std::lock_guard<std::mutex> lock(receivedLock);
                               received = request.body;
                           }
                           response.status = 201;
                       });
        });
    ASSERT_TRUE(server.Ready());
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tavrel-http-upload.bin";
    std::ofstream(file, std::ios::binary) << "0123456789abcdefghijklmnopqrstuvwxyz";

    Headers headers = {Text("Content-Range"), Text("bytes 5-14/36")};
    // Offset 5 and length 10 select the bytes 5 to 14, "56789abcde", out of the 36 in the file.
    // The Content-Range header is supplied by the caller and has to be kept in step with these two
    // arguments by hand.
    const int request = mManager->UploadFileRange(server.Url("/upload").c_str(), headers, file.c_str(), 5, 10);
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(mManager->GetRequestStatusCode(request), 201);
    EXPECT_FLOAT_EQ(mManager->GetUploadProgress(request), 1.0f);
    {
        std::lock_guard<std::mutex> lock(receivedLock);
        EXPECT_EQ(received, "56789abcde");
    }

    Tvr::Test::LogCapture log;
    // A file that cannot be opened still produces a completion event, so callers waiting for one
    // are not left hanging. The failure itself is seen in the log.
    const int missing = mManager->UploadFileRange(server.Url("/upload").c_str(), headers, "/nonexistent/file", 0, 4);
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_TRUE(mManager->IsRequestComplete(missing));
    EXPECT_TRUE(log.Contains("could not open"));
    std::filesystem::remove(file);
}

TEST_F(HttpRequestTest, ARequestStillRunningWhenTheManagerGoesDoesNotCallBackIntoIt)
{
    LocalServer server(StandardRoutes);
    ASSERT_TRUE(server.Ready());
    // This handle keeps the job alive after the manager is gone, so the test can watch it come to
    // rest.
    Tvr::Handle<Tvr::NetworkRequestJob> job = mManager->GetRequestJob();
    mManager->MakeAsyncRequest(server.Url("/slow").c_str(), Headers(), {});
    mManager.Clear(); // last reference: Shutdown, then deletion while the worker is in the job
    // Waits up to about two seconds for the worker to leave the job. The event manager belongs to
    // the fixture and is still there, so an event queued by mistake would be delivered further
    // down and recorded.
    for (int i = 0; i < 400 && job->IsActive(); ++i)
    {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(job->IsActive());
    std::this_thread::sleep_for(400ms);
    mEvents->FireQueuedEvents();
    EXPECT_TRUE(mRecorder->requests.empty());
}

// The component encoder is meant for a single value and also escapes separators such as & and /,
// while the URI encoder leaves the separators of a full address in place. A space becomes + in the
// first and %20 in the second. Bytes are escaped one by one with lowercase hex digits, so a
// two-byte UTF-8 letter gives two escapes. Both escape the percent sign, so text that is already
// encoded gets encoded again: %20 would turn into %2520.
TEST(HttpEncodingTest, EncodersKeepTheirOwnCharacterSets)
{
    struct Case
    {
        const char* text;
        const char* component;
        const char* uri;
    };
    const Case cases[] = {
        {"a b", "a+b", "a%20b"},
        {"a&b=c", "a%26b%3dc", "a&b=c"},
        {"\xC3\xA9", "%c3%a9", "%c3%a9"},
        {"http://h/p?q=1#f", "http%3a%2f%2fh%2fp%3fq%3d1%23f", "http://h/p?q=1#f"},
        {"!'()*-._~", "!'()*-._~", "!'()*-._~"},
        {"$+,;@", "%24%2b%2c%3b%40", "$+,;@"},
        {"%\"<>[]\\^`{|}", "%25%22%3c%3e%5b%5d%5c%5e%60%7b%7c%7d", "%25%22%3c%3e%5b%5d%5c%5e%60%7b%7c%7d"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Tvr::NetworkRequestJob::EncodeURIComponent(c.text, 0)->GetStdString(), c.component) << c.text;
        EXPECT_EQ(Tvr::NetworkRequestJob::EncodeURI(c.text, 0)->GetStdString(), c.uri) << c.text;
    }
}

// Names and values are stored alternately in one list. The status line has no colon and adds
// nothing, and neither does the blank line that ends the headers. "Date: Mon, 12:30:00" is split
// only at its first colon, so the time stays whole and the space before "Mon" is kept.
TEST(HttpEncodingTest, HeaderLinesSplitAtTheFirstColonAndLoseTheirLineEnd)
{
    Tvr::NetworkRequestJob::Request request;
    const char* lines[] = {"HTTP/1.1 200 OK\r\n", "Date: Mon, 12:30:00\r\n", "Empty:\r\n", "X:y", "\r\n"};
    for (const char* line : lines)
    {
        Tvr::NetworkRequestJob::AppendResponseHeaderLine(&request, line, std::strlen(line));
    }
    EXPECT_EQ(request.responseHeaders, (std::vector<std::string>{"Date", " Mon, 12:30:00", "Empty", "", "X", ""}));
}

// A job whose transfers are started and finished by the test.
class ManualRequestJob : public Tvr::NetworkRequestJob
{
public:
    // Stands in for the real transfer and returns at once. The request stays in progress until the
    // test calls MarkRequestComplete, which makes the number of running transfers predictable.
    void MakeRequest(Request* request) override
    {
        started.push_back(request->identifier);
        records[request->identifier] = request;
        if (request->kind == RequestKind::FileRangeUpload)
        {
            // ReadUploadBytes takes its bytes from this open file, so even a transfer that sends
            // nothing has to open it first.
            request->uploadFile.Reset(std::fopen(request->uploadPath->CString(), "rb"));
        }
    }

    // Keeps the order in which transfers were started, so tests can check which waiting request
    // came next.
    std::vector<int> started;
    // Borrowed pointers to the job's own records, kept so that tests can feed bytes into a request
    // or read from it.
    std::map<int, Request*> records;
};

// The job stands alone, without a manager or a job thread. Whatever a worker would do, the test
// does by calling ProcessSingleItem.
Tvr::Handle<ManualRequestJob> MakeManualJob()
{
    return Tvr::Handle<ManualRequestJob>(Tvr::ObjectTracker::CreateObject<ManualRequestJob>(0));
}

// Adding a request starts it at once while fewer than ten transfers run, so 0 to 9 start and 10
// and 11 wait. Completing a transfer only frees its place; the next step of the job fills it, one
// request at a time.
TEST(HttpRequestJobTest, TenTransfersRunAtOnceAndTheRestStartOldestFirstAsOthersFinish)
{
    Tvr::Handle<ManualRequestJob> job = MakeManualJob();
    Tvr::Handle<Tvr::StringObject> url = Tvr::StringObject::CreateFromCString("http://127.0.0.1:1/", 0);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(job->AddRequest(url, nullptr, nullptr), i);
    }
    EXPECT_EQ(job->started, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    job->ProcessSingleItem();
    EXPECT_EQ(job->started.size(), 10u) << "no room yet";

    job->MarkRequestComplete(3);
    job->MarkRequestComplete(7);
    job->ProcessSingleItem();
    EXPECT_EQ(job->started.back(), 10) << "one per step";
    EXPECT_EQ(job->started.size(), 11u);
    job->ProcessSingleItem();
    EXPECT_EQ(job->started.back(), 11);

    // A synchronous request starts at once, whatever the count.
    const int sync = job->AddRequest(url, {}, {}, nullptr, nullptr, true, {});
    // This is request 12 and the eleventh transfer running, since 10 and 11 have taken the places
    // of 3 and 7. The caller is blocked until it is done, so it may not wait for a free place.
    EXPECT_EQ(job->started.back(), sync);
    EXPECT_FALSE(job->Done());
    // Of thirteen requests, 3 and 7 have finished, so the fraction is 2 / 13.
    EXPECT_NEAR(job->PrecentComplete(), 2.0f / 13.0f, 1e-6);
}

// A cleared request will never be marked complete, so it has to be counted as finished right away.
// Otherwise Done would stay false and the job would never end.
TEST(HttpRequestJobTest, ClearedRequestsCountAsDoneSoTheJobEnds)
{
    Tvr::Handle<ManualRequestJob> job = MakeManualJob();
    EXPECT_TRUE(job->Done()) << "nothing to do";
    // Without requests the fraction would be 0 / 0, so an empty job counts as fully complete.
    EXPECT_FLOAT_EQ(job->PrecentComplete(), 1.0f);
    Tvr::Handle<Tvr::StringObject> url = Tvr::StringObject::CreateFromCString("http://127.0.0.1:1/", 0);
    for (int i = 0; i < 11; ++i)
    {
        job->AddRequest(url, nullptr, nullptr);
    }
    // Ten requests are running and number 10 is waiting. Clearing one of each kind covers both
    // cases: with the nine completed below, all eleven are accounted for, and the place held by
    // request 0 is given back.
    job->ClearRequest(10); // still waiting
    job->ClearRequest(0);  // in transfer
    for (int i = 1; i < 10; ++i)
    {
        job->MarkRequestComplete(i);
    }
    EXPECT_TRUE(job->Done());
    EXPECT_EQ(job->GetTransfersRunning(), 0);
    job->ProcessSingleItem();
    EXPECT_EQ(job->started.size(), 10u) << "the cleared waiting request never starts";
}

TEST(HttpRequestJobTest, TheJobIsQueuedOnceUntilItReportsDone)
{
    Tvr::Handle<ManualRequestJob> job = MakeManualJob();
    Tvr::Handle<Tvr::StringObject> url = Tvr::StringObject::CreateFromCString("http://127.0.0.1:1/", 0);
    job->AddRequest(url, nullptr, nullptr);
    // The first claim gets true and has to queue the job. Further requests are picked up by the
    // job already queued, so a second claim gets false and the same job is not put in the queue
    // twice.
    EXPECT_TRUE(job->ClaimScheduling());
    job->AddRequest(url, nullptr, nullptr);
    EXPECT_FALSE(job->ClaimScheduling()) << "queued or running already";
    job->MarkRequestComplete(0);
    job->MarkRequestComplete(1);
    // The job reports done here, before the third request arrives. From then on no run is left to
    // pick up new work, so the next claim must succeed again.
    EXPECT_TRUE(job->Done());
    job->AddRequest(url, nullptr, nullptr);
    EXPECT_TRUE(job->ClaimScheduling()) << "a request after the job ended queues it again";
}

// Progress is the number of bytes read for sending divided by the length of the range, not by the
// size of the file. Out of 400, the first 100 give 0.25.
TEST(HttpRequestJobTest, UploadProgressFollowsTheBytesReadForSending)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tavrel-http-progress.bin";
    std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
    Tvr::Handle<ManualRequestJob> job = MakeManualJob();
    Tvr::Handle<Tvr::StringObject> url = Tvr::StringObject::CreateFromCString("http://127.0.0.1:1/", 0);
    Tvr::Handle<Tvr::StringObject> path = Tvr::StringObject::CreateFromCString(file.c_str(), 0);

    const int range = job->AddUploadRequest(url, {}, path, 0, 400, nullptr, nullptr);
    char buffer[100];
    EXPECT_EQ(Tvr::NetworkRequestJob::ReadUploadBytes(job->records[range], buffer, sizeof(buffer)), 100u);
    EXPECT_FLOAT_EQ(job->GetUploadProgress(range), 0.25f);
    char big[1000];
    // The buffer holds 1000 bytes and the file has 900 left, but only 300 of the range remain. The
    // read stops there, and the next one returns 0, which marks the end of the body.
    EXPECT_EQ(Tvr::NetworkRequestJob::ReadUploadBytes(job->records[range], big, sizeof(big)), 300u) << "range end";
    EXPECT_EQ(Tvr::NetworkRequestJob::ReadUploadBytes(job->records[range], big, sizeof(big)), 0u);
    EXPECT_FLOAT_EQ(job->GetUploadProgress(range), 1.0f);

    // A range of length 0 has no fraction to compute. It reads as 0 while the request is open and
    // as 1 once it is complete.
    const int empty = job->AddUploadRequest(url, {}, path, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(job->GetUploadProgress(empty), 0.0f);
    job->MarkRequestComplete(empty);
    EXPECT_FLOAT_EQ(job->GetUploadProgress(empty), 1.0f);
    std::filesystem::remove(file);
}

TEST(HttpRequestJobTest, CompletionCallsTheCallbackWithTheBytesOnce)
{
    Tvr::Handle<ManualRequestJob> job = MakeManualJob();
    Tvr::Handle<Tvr::StringObject> url = Tvr::StringObject::CreateFromCString("http://127.0.0.1:1/", 0);
    struct Seen
    {
        std::vector<std::string> calls;
    } seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer. Its state
    // travels through the user pointer, which must stay valid for as long as the job may call
    // back.
    auto callback = [](int request, const uint8_t* bytes, size_t count, void* user)
    {
        std::string text = std::to_string(request) + ":";
        // An empty body is handed over as a null pointer, so a callback has to check for null
        // before it reads.
        text += bytes == nullptr ? "null" : std::string(reinterpret_cast<const char*>(bytes), count);
        static_cast<Seen*>(user)->calls.push_back(text);
    };
    const int withBody = job->AddRequest(url, callback, &seen);
    const int empty = job->AddRequest(url, callback, &seen);
    Tvr::NetworkRequestJob::AppendResponseBytes(job->records[withBody], "abc", 3);
    // Both outputs start with values the job would not produce. A running request sets the count
    // to 0, whereas an unknown one must leave 42 in place, so the two cases can be told apart.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>("untouched");
    size_t count = 42;
    job->GetResponse(withBody, bytes, count);
    EXPECT_EQ(count, 0u) << "nothing is shown while the transfer runs";
    job->MarkRequestComplete(withBody);
    job->MarkRequestComplete(empty);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"0:abc", "1:null"}));

    count = 42;
    job->GetResponse(99, bytes, count);
    EXPECT_EQ(count, 42u) << "left as it was";
    // The recorder was declared after the job and is destroyed first, so the job is told to drop
    // its pointer to it. Doing so must not cause a further call, and the count stays at 2.
    job->ForgetUser(&seen);
    EXPECT_EQ(seen.calls.size(), 2u);
}
} // namespace

// A manager given a response limit keeps answers up to it whole; a longer answer is cut off as it arrives
// and the request completes as if none had come: status 0 and no body.
TEST_F(HttpRequestTest, AnAnswerOverTheResponseLimitIsRefused)
{
    LocalServer server(
        [](httplib::Server& routes)
        {
            routes.Get("/small", [](const httplib::Request&, httplib::Response& response)
                       { response.set_content(std::string(1000, 's'), "text/plain"); });
            routes.Get("/large",
                       [](const httplib::Request&, httplib::Response& response)
                       {
                           // A total of 100 MiB, far over the limit, sent in pieces of 64 KiB so
                           // that the client can break off on the way. Each piece is the smallest
                           // of what is asked for, the piece size and what is left, so the body
                           // ends exactly at the total.
                           constexpr size_t kTotal = 100u * 1024 * 1024;
                           response.set_content_provider(
                               kTotal, "text/plain",
                               [](size_t offset, size_t length, httplib::DataSink& sink)
                               {
                                   static const std::string kPiece(64 * 1024, 'l');
                                   return sink.write(kPiece.data(), std::min({length, kPiece.size(), kTotal - offset}));
                               });
                       });
        });
    ASSERT_TRUE(server.Ready());
    // The limit equals the size of the small answer, which shows that a body of exactly the limit
    // is still accepted.
    mManager->SetResponseLimit(1000);
    const int small = mManager->MakeAsyncRequest(server.Url("/small").c_str(), Headers(), {});
    const int large = mManager->MakeAsyncRequest(server.Url("/large").c_str(), Headers(), {});
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(200, mManager->GetRequestStatusCode(small));
    EXPECT_EQ(1000u, mManager->GetRequestDataSize(small));
    EXPECT_EQ(0, mManager->GetRequestStatusCode(large));
    EXPECT_EQ(0u, mManager->GetRequestDataSize(large));
    EXPECT_EQ(nullptr, mManager->GetRequestData(large));

    // A limit of 0 means no limit rather than no bytes, so the same 1000-byte answer arrives
    // whole.
    mManager->SetResponseLimit(0);
    const int unlimited = mManager->MakeAsyncRequest(server.Url("/small").c_str(), Headers(), {});
    ASSERT_TRUE(WaitForCompletions(3));
    EXPECT_EQ(1000u, mManager->GetRequestDataSize(unlimited));
}
