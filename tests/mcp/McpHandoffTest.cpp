// Tool calls handed to the editor thread and back, the editor's server holder (start, stop, the pump,
// a restart asked for from inside a call), the tool error texts, the schema builder and its check, the
// task pool and the logger.
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpException.h"
#include "mcp/McpLogger.h"
#include "mcp/McpTaskPool.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/ToolTaskQueue.h"
#include "tests/mcp/McpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

using McpTest::TestClient;

namespace
{
// The restart handler is registered through a plain function pointer and captures nothing, so it
// finds the fixture's holder here. HolderTest sets it before the server starts and clears it after
// the server stops; outside that span it is null.
McpServerHolder* sHolder = nullptr;

// An editor alert raised inside a call, as the host raises one for a file it could not write.
void RaiseAlert()
{
    // The callback fails the test if it runs: an alert raised inside a call is reported to the
    // client as text, and nobody presses its button.
    ShowAlert("The disk is full.", "OK", [](const AlertResult&) { ADD_FAILURE() << "no one answered the alert"; });
    SetAlertDetail("Free some space and try again.");
}

// A tool that restarts the holder's server from inside its call, as opening a project does; tools that
// raise an alert and then fail or succeed.
void RegisterRestartTool(McpProtocolServer& server)
{
    McpTest::RegisterTestTools(server);
    server.registerTool(McpToolSchemaBuilder("alert_then_fail").build(),
                        QueuedToolHandler(
                            [](const McpJson&, const std::string&) -> McpJson
                            {
                                RaiseAlert();
                                // Thrown with the alert already raised, so the failure has to
                                // carry both texts. The return type is spelled out because the
                                // body has no return statement and would otherwise deduce void.
                                ThrowToolErrorPlain(kToolStateError, "Nothing was written.");
                            }));
    server.registerTool(McpToolSchemaBuilder("alert_then_succeed").build(), QueuedToolHandler(
                                                                                [](const McpJson&, const std::string&)
                                                                                {
                                                                                    RaiseAlert();
                                                                                    return TextContent("OK");
                                                                                }));
    server.registerTool(McpToolSchemaBuilder("restart").setDescription("Restarts the server").build(),
                        QueuedToolHandler(
                            [](const McpJson&, const std::string&)
                            {
                                // Runs inside the pump, while the server being replaced still owes
                                // this call its answer. Port 0 lets the system pick a free port,
                                // so the new server may listen on another one than the old.
                                sHolder->StartMcpServer(0);
                                return TextContent("OK");
                            }));
}

// Gives each test a running server and lets the test body play the editor thread. A queued tool's
// call blocks its client until the pump runs, so tests start such calls with std::async and pump
// from the body; calling one directly from the body would wait for a pump that nobody turns.
class HolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The registrar and the pointer are set before the start, so that the server comes up with
        // the extra tools and a restart call finds its holder.
        McpServerHolder::SetExtraToolRegistrar(&RegisterRestartTool);
        sHolder = &holder;
        holder.StartMcpServer(0);
        ASSERT_TRUE(holder.IsRunning());
    }
    void TearDown() override
    {
        // The server goes first, so no call can reach the restart handler once the pointer is
        // cleared. A test that has already stopped the holder simply stops it once more here.
        holder.StopMcpServer();
        McpServerHolder::SetExtraToolRegistrar(nullptr);
        sHolder = nullptr;
    }
    // Read from the current server at each use, since a restart replaces it and may change the
    // port. Needs a holder that has a server.
    int Port() const { return holder.GetServer()->boundPort(); }
    // Pumps like the editor's frames until the future is ready (at most ten seconds).
    template <typename T> T PumpUntil(std::future<T>& future)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The one-millisecond wait is both the readiness test and the frame pacing: the loop
        // alternates between giving the worker time to queue its call and running what is queued.
        while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline)
        {
            holder.RunQueuedToolCalls();
        }
        // Rethrows here whatever the async body threw. It also empties the future, so each future
        // can be pumped just once.
        return future.get();
    }

    McpServerHolder holder;
};
} // namespace

// Shows that the server does not run a queued tool by itself: with nobody pumping, the call is
// still open after 200 ms and the counter still reads 0. Pumping then completes it exactly once.
TEST_F(HolderTest, ACallReturnsOnlyAfterThePumpRanIt)
{
    TestClient client(Port());
    client.Handshake();
    // The counter outlives a single test, so it is reset before anything is measured.
    McpTest::NoopCalls() = 0;
    auto call = std::async(std::launch::async, [&] { return client.CallTool("noop"); });
    EXPECT_EQ(call.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(McpTest::NoopCalls(), 0);
    const McpJson reply = PumpUntil(call);
    EXPECT_EQ(reply["result"]["content"][0]["text"], "done");
    EXPECT_EQ(McpTest::NoopCalls(), 1);
    // The editor's own tools are there too.
    EXPECT_EQ(client.Request("tools/list").json["result"]["tools"].size(), holder.GetServer()->listTools().size());
    EXPECT_GT(holder.GetServer()->listTools().size(), 6u);
    std::vector<std::string> names;
    // Fetched from the body with no pump running, so listing tools does not go through the editor
    // thread. The reply is kept in a local because the loop below walks a reference into it.
    const McpJson listed = client.Request("tools/list").json;
    for (const McpJson& tool : listed["result"]["tools"])
    {
        names.push_back(tool["name"]);
    }
    for (const char* name : {"noop", "echo", "get_scene_path", "open_project"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

// A call caught in the queue by a stop must end with an error instead of leaving its client
// waiting, and the queue must stay closed afterwards.
TEST_F(HolderTest, StoppingFailsWaitingCallsAndRefusesNewOnes)
{
    TestClient client(Port());
    client.Handshake();
    auto call = std::async(std::launch::async, [&] { return client.CallTool("noop"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the worker's call really is in the queue. Stopping earlier would test a refused
    // call rather than a waiting one, and since nothing pumps here the call cannot finish first.
    while (ToolTaskQueue::Get().PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    holder.StopMcpServer();
    EXPECT_FALSE(holder.HasServer());
    EXPECT_EQ(holder.GetPort(), 0);
    ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const McpJson reply = call.get();
    // The stop reaches the client as an ordinary tool result flagged as an error, not as a dropped
    // connection.
    EXPECT_EQ(reply["result"]["isError"], true);
    EXPECT_EQ(reply["result"]["content"][0]["text"], "Server is shutting down");
    try
    {
        // This is the thread that would have to pump, so a call accepted here would wait for
        // itself. The closed queue throws at once instead, with JSON-RPC's internal error code.
        RunOnEditorThread([] { return McpJson(); });
        ADD_FAILURE() << "a call after the stop was queued";
    }
    catch (const mcp::mcp_exception& e)
    {
        EXPECT_EQ(e.code(), -32603);
        EXPECT_STREQ(e.what(), "Server is shutting down");
    }
    // Stopping with no server left must pass quietly; TearDown does it yet again.
    holder.StopMcpServer();
}

// Replacing the server on the spot would take it away in the middle of its own call. The client
// must first receive "OK" from the old server, and the holder must then have a new one running.
TEST_F(HolderTest, ARestartAskedForInsideACallComesAfterItsAnswer)
{
    TestClient client(Port());
    client.Handshake();
    auto call = std::async(std::launch::async, [&] { return client.CallTool("restart"); });
    const McpJson reply = PumpUntil(call);
    EXPECT_EQ(reply["result"]["isError"], false) << reply.dump();
    EXPECT_EQ(reply["result"]["content"][0]["text"], "OK");
    ASSERT_TRUE(holder.HasServer());
    EXPECT_TRUE(holder.IsRunning());
    // A new server: it knows none of the old one's sessions.
    TestClient stale(Port());
    // The old session's identifier is put on a client that never shook hands with the new server,
    // which answers an unknown session with 404.
    stale.session = client.session;
    EXPECT_EQ(stale.Request("tools/list").status, 404);
    TestClient fresh(Port());
    fresh.Handshake();
    // A queued tool is called again to show that the queue takes work after the restart, not just
    // that the new server answers requests.
    auto again = std::async(std::launch::async, [&] { return fresh.CallTool("noop"); });
    EXPECT_EQ(PumpUntil(again)["result"]["isError"], false);
}

// A call never leaves an alert open in the editor, where no client can see or close it: what it says ends a
// failure's text, and follows a success's answer. Outside calls the alert opens as before.
TEST_F(HolderTest, AnAlertRaisedInACallIsAnsweredNotOpened)
{
    ModalDialog alert;
    // The pane is swapped for a local dialog so the test can watch its open flag. The shell is
    // shared and the dialog dies with the test, so the last line puts the former pane back.
    Pane* const shown = EditorShell::Get().fixedPanes[EditorShell::kAlert];
    EditorShell::Get().fixedPanes[EditorShell::kAlert] = &alert;
    TestClient client(Port());
    client.Handshake();
    auto failed = std::async(std::launch::async, [&] { return client.CallTool("alert_then_fail"); });
    const McpJson failure = PumpUntil(failed);
    EXPECT_EQ(failure["result"]["isError"], true);
    // The category and the tool's own text come first, then a line with the alert's message, then
    // its detail on a line of its own.
    EXPECT_EQ(failure["result"]["content"][0]["text"],
              "STATE_ERROR: Nothing was written.\nThe editor said: The disk is "
              "full.\nFree some space and try again.");
    auto succeeded = std::async(std::launch::async, [&] { return client.CallTool("alert_then_succeed"); });
    const McpJson success = PumpUntil(succeeded);
    EXPECT_EQ(success["result"]["isError"], false);
    // The success keeps its "OK" as the first item and the alert's text becomes a second one. The
    // assertion guards the index 1 used next.
    ASSERT_EQ(success["result"]["content"].size(), 2u) << success.dump();
    EXPECT_EQ(success["result"]["content"][1]["text"],
              "The editor also said: The disk is full.\nFree some space and try again.");
    // Neither call opened the dialog. The same flag turns true below, once ShowAlert runs outside
    // a call, which proves that the watched dialog is the one the shell uses.
    EXPECT_FALSE(alert.open);
    ShowAlert("Shown at the window.", "OK", nullptr);
    EXPECT_TRUE(alert.open);
    EXPECT_EQ(alert.message, "Shown at the window.");
    EditorShell::Get().fixedPanes[EditorShell::kAlert] = shown;
}

// Eight clients with a session each make fifty calls one after another, 8 * 50 = 400 in all, run
// by the single pumping thread. Answers are counted at the clients and runs in the tool, so a lost
// call and a doubled one both show.
TEST_F(HolderTest, ManyClientsAtOnceLoseNoCall)
{
    constexpr int kClients = 8;
    constexpr int kCalls = 50;
    McpTest::NoopCalls() = 0;
    std::vector<std::future<int>> clients;
    for (int i = 0; i < kClients; ++i)
    {
        clients.push_back(std::async(std::launch::async,
                                     [this]
                                     {
                                         TestClient client(Port());
                                         client.Handshake();
                                         int good = 0;
                                         for (int n = 0; n < kCalls; ++n)
                                         {
                                             // Only an explicit false counts as good, so a call
                                             // answered with an error leaves this client's sum
                                             // below 50.
                                             good += client.CallTool("noop")["result"]["isError"] == false ? 1 : 0;
                                         }
                                         return good;
                                     }));
    }
    int good = 0;
    for (auto& future : clients)
    {
        // The queue is shared, so pumping for one client serves all of them; those later in the
        // vector may have finished before their turn comes.
        good += PumpUntil(future);
    }
    EXPECT_EQ(good, kClients * kCalls);
    EXPECT_EQ(McpTest::NoopCalls(), kClients * kCalls);
}

TEST(McpToolErrors, TextsAndCodes)
{
    // Returns the code and text of what the helper throws. The pair of 0 and an empty text means
    // that nothing was thrown, and no expectation below matches it.
    const auto thrown = [](const std::function<void()>& raise)
    {
        try
        {
            raise();
        }
        catch (const mcp::mcp_exception& e)
        {
            return std::make_pair(e.code(), std::string(e.what()));
        }
        return std::make_pair(0, std::string());
    };
    // The category opens the text and decides the code: user and state errors give -32602,
    // internal errors -32603. Why and fix follow on lines of their own.
    EXPECT_EQ(thrown([] { ThrowToolError(kToolUserError, "m", "w", "f"); }),
              std::make_pair(-32602, std::string("USER_ERROR: m\nWhy: w\nFix: f")));
    // An empty part drops out together with its label and line break. The state error further down
    // shows that a fix still follows when only the why is empty.
    EXPECT_EQ(thrown([] { ThrowToolError(kToolInternalError, "m", "", ""); }),
              std::make_pair(-32603, std::string("INTERNAL_ERROR: m")));
    EXPECT_EQ(thrown([] { ThrowToolErrorPlain(7, "m"); }), std::make_pair(-32602, std::string("USER_ERROR: m")));
    EXPECT_EQ(thrown([] { ThrowToolError(kToolStateError, "m", "", "f"); }),
              std::make_pair(-32602, std::string("STATE_ERROR: m\nFix: f")));
    // Without a category in the text, the code picks one: -32603 gives INTERNAL_ERROR, while
    // -32602 and -32601 give USER_ERROR.
    EXPECT_EQ(CategorizeToolErrorMessage(-32602, "Game object not found: 1"), "USER_ERROR: Game object not found: 1");
    EXPECT_EQ(CategorizeToolErrorMessage(-32603, "bad"), "INTERNAL_ERROR: bad");
    EXPECT_EQ(CategorizeToolErrorMessage(-32601, "bad"), "USER_ERROR: bad");
    // Text that already opens with a category is kept as it is, even where the code alone would
    // have chosen INTERNAL_ERROR.
    EXPECT_EQ(CategorizeToolErrorMessage(-32603, "UNSUPPORTED:x"), "UNSUPPORTED:x");
}

// Works on the queue alone, without a server: a worker waits in RunOnEditorThread while the body
// pumps. What the call throws on the pumping thread must come out in the waiting one as an
// mcp_exception, whatever its type was.
TEST(McpToolErrors, ThePumpCategorizesWhatACallThrows)
{
    // The queue is one shared instance, and a holder stopped by an earlier test leaves it refusing
    // calls. Reopening it makes this test independent of the order in which tests run.
    ToolTaskQueue::Get().EndShutdown();
    // Foreign exceptions become -32603, and the thrown int gets a fixed text as it has none of its
    // own. An mcp_exception keeps its code and gains a prefix only when its text lacks one.
    const struct
    {
        std::function<McpJson()> call;
        int32_t code;
        const char* message;
    } cases[] = {
        {[]() -> McpJson { throw std::runtime_error("t"); }, -32603, "INTERNAL_ERROR: t"},
        {[]() -> McpJson { throw mcp::mcp_exception(-32602, "STATE_ERROR: kept"); }, -32602, "STATE_ERROR: kept"},
        {[]() -> McpJson { throw mcp::mcp_exception(-32602, "plain"); }, -32602, "USER_ERROR: plain"},
        {[]() -> McpJson { throw 42; }, -32603, "INTERNAL_ERROR: Unknown error"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.message);
        auto call = std::async(std::launch::async, [&] { return RunOnEditorThread(row.call); });
        while (call.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        {
            ToolTaskQueue::Get().RunQueuedCalls();
        }
        try
        {
            call.get();
            ADD_FAILURE() << "no failure";
        }
        catch (const mcp::mcp_exception& e)
        {
            EXPECT_EQ(e.code(), row.code);
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

TEST(McpSchemaBuilder, BuildsParametersInOrder)
{
    // The dumped text is compared, so key order counts too. With no parameters "properties" is
    // still there as an empty object, while "required" is left out.
    EXPECT_EQ(McpToolSchemaBuilder("t").setDescription("d").build().inputSchema.dump(),
              R"({"properties":{},"type":"object","additionalProperties":false})");
    const McpTool tool = McpToolSchemaBuilder("t")
                             .addStringParam("a", "first", false)
                             .addStringParam("b", "second", true)
                             .addArrayParam("tags", "d", "string", false)
                             .addSchemaParam("s", "own", {{"type", "integer"}}, false)
                             .addSchemaParam("r", "new", {{"description", "old"}, {"type", "number"}}, false)
                             .addObjectParam("o", "obj", {{"x", {{"type", "number"}}}}, false)
                             .addBooleanParam("f", "flag", false)
                             .addNumberParam("n", "num", true)
                             .build();
    // Properties follow the order of the calls, and "required" lists just b and n, the two added
    // with true. The description argument wins over one inside a given schema: r's "old" becomes
    // "new" in its first place, while s had none and gets it after its type.
    EXPECT_EQ(tool.inputSchema.dump(),
              R"({"properties":{"a":{"type":"string","description":"first"},)"
              R"("b":{"type":"string","description":"second"},)"
              R"("tags":{"type":"array","description":"d","items":{"type":"string"}},)"
              R"("s":{"type":"integer","description":"own"},"r":{"description":"new","type":"number"},)"
              R"("o":{"type":"object","description":"obj","properties":{"x":{"type":"number"}}},)"
              R"("f":{"type":"boolean","description":"flag"},"n":{"type":"number","description":"num"}},)"
              R"("type":"object","required":["b","n"],"additionalProperties":false})");
}

TEST(McpSchemaBuilder, CheckReportsWhatStrictClientsReject)
{
    Tvr::Test::LogCapture log;
    // An empty schema, and one that has "items" but no "type", are both accepted.
    CheckToolInputSchema("good", "schema",
                         McpJson::parse(R"({"type":"object","properties":{"a":{},"b":{"items":{"type":"string"}}}})"));
    EXPECT_TRUE(log.Messages().empty());
    // Both bad entries are reported, each with its own path, so the check goes on after the first.
    CheckToolInputSchema("bad", "schema", McpJson::parse(R"({"properties":{"tags":{"items":"string"},"p":null}})"));
    // An array in place of "properties" has no named entries to walk, so the report points at the
    // schema that holds it.
    CheckToolInputSchema("worse", "schema", McpJson::parse(R"({"properties":[1]})"));
    EXPECT_TRUE(log.Contains("MCP: tool 'bad' has an invalid input schema at schema/properties/tags/items: expected a "
                             "schema object, got string. Strict clients will reject this tool."));
    EXPECT_TRUE(log.Contains("at schema/properties/p: expected a schema object, got null."));
    EXPECT_TRUE(log.Contains("MCP: tool 'worse' has a non-object 'properties' at schema."));
}

TEST(McpTaskPool, RunsInOrderSurvivesThrowsAndDrainsOnDestruction)
{
    std::vector<int> order;
    std::future<void> thrown;
    {
        // One worker takes the tasks in the order they were queued, so the vector needs no lock.
        // The pool's destructor waits for that worker at the end of the scope, before the vector
        // is read.
        McpTaskPool pool(1);
        for (int i = 0; i < 5; ++i)
        {
            if (i == 2)
            {
                // Queued between tasks 1 and 2. Tasks 2 to 4 still run on the same worker, so the
                // exception ends up in the future and does not end the thread.
                thrown = pool.enqueue([]() -> void { throw std::runtime_error("task"); });
            }
            pool.enqueue(
                [&order, i]
                {
                    // Slows the worker down so that tasks are still queued when the pool is
                    // destroyed; all five must run all the same.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    order.push_back(i);
                });
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_THROW(thrown.get(), std::runtime_error);
    // A request for zero workers still gets at least one, without which queued tasks would never
    // run.
    EXPECT_GE(McpTaskPool(0).workerCount(), 1u);
}

TEST(McpLog, LinesAreWholeAndTagged)
{
    testing::internal::CaptureStderr();
    McpLogger::instance().log(McpLogLevel::Debug, "hidden");
    // Two threads log at once, and each expected text must appear unbroken whichever comes first.
    // The pieces are joined without separators, so "first ", 1 and " line" give "first 1 line".
    std::thread a([] { McpLogger::instance().warning("first ", 1, " line\nsecond"); });
    std::thread b([] { McpLogger::instance().error("Session not found: ", std::string()); });
    a.join();
    b.join();
    const std::string log = testing::internal::GetCapturedStderr();
    // The logger leaves out debug messages at the level in force here.
    EXPECT_EQ(log.find("hidden"), std::string::npos);
    EXPECT_NE(log.find(" \33[33m[WARNING]\33[0m first 1 line\nsecond\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" \33[31m[ERROR]\33[0m Session not found: \n"), std::string::npos) << log;
    // "YYYY-MM-DD HH:MM:SS " opens each line.
    ASSERT_GE(log.size(), 20u);
    // The date fills 0 to 9 with its first dash at 4, a blank sits at 10, the hours at 11 and 12,
    // the first colon at 13, and the blank after the seconds at 19, hence the 20 characters asked
    // for above.
    EXPECT_EQ(log[4], '-');
    EXPECT_EQ(log[13], ':');
    EXPECT_EQ(log[19], ' ');
}
