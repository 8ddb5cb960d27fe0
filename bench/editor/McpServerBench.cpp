// The editor's MCP server under its own client traffic, with the editor's frame simulated at 60 Hz (a frame
// thread that sleeps to the next 1/60 s tick, then runs the server's per-frame pump):
//   McpToolCall       one client's tools/call of a no-op tool that runs on the editor thread; its p50 and
//                     p99 latencies in milliseconds are counters. Reference: the same call answered on the
//                     server's thread (the HTTP and JSON part alone).
//   McpConcurrent     8 clients x 1,000 calls at once; "errors" and "lost" must stay 0.
//   McpIdleFrame      the CPU time (all threads) of an idle editor frame with the server running and pumped;
//                     Baseline: the same frame without a server.
#include "mcp/McpEditorTools.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/McpServerHolder.h"
#include "mcp/McpToolSchemaBuilder.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);

std::atomic<int64_t> sEditorCalls{0};

void RegisterBenchTools(McpProtocolServer& server)
{
    server.registerTool(McpToolSchemaBuilder("noop").setDescription("Nothing, on the editor thread").build(),
                        QueuedToolHandler(
                            [](const McpJson&, const std::string&)
                            {
                                ++sEditorCalls;
                                return TextContent("done");
                            }));
    server.registerTool(McpToolSchemaBuilder("noop_direct").setDescription("Nothing, on the server thread").build(),
                        [](const McpJson&, const std::string&)
                        {
                            ++sEditorCalls;
                            return TextContent("done");
                        });
}

// The editor: a holder started on a free port, pumped once per 1/60 s frame on a thread of its own.
class EditorFrames
{
public:
    explicit EditorFrames(bool withServer)
    {
        McpServerHolder::SetExtraToolRegistrar(&RegisterBenchTools);
        if (withServer)
        {
            mHolder.StartMcpServer(0);
        }
        mThread = std::thread(
            [this]
            {
                auto next = Clock::now();
                while (!mStop)
                {
                    next += kFrame;
                    std::this_thread::sleep_until(next);
                    if (mHolder.HasServer())
                    {
                        mHolder.RunQueuedToolCalls();
                    }
                    {
                        std::lock_guard<std::mutex> lock(mFrameMutex);
                        ++mFrames;
                    }
                    mFrameDone.notify_all();
                }
            });
    }
    ~EditorFrames()
    {
        mStop = true;
        mThread.join();
        mHolder.StopMcpServer();
        McpServerHolder::SetExtraToolRegistrar(nullptr);
    }
    int Port() const { return mHolder.GetServer()->boundPort(); }
    // Sleeps until the next frame has run.
    void WaitForFrame()
    {
        std::unique_lock<std::mutex> lock(mFrameMutex);
        const int64_t frame = mFrames;
        mFrameDone.wait(lock, [&] { return mFrames != frame; });
    }

private:
    std::mutex mFrameMutex;
    std::condition_variable mFrameDone;
    McpServerHolder mHolder;
    std::atomic<bool> mStop{false};
    int64_t mFrames = 0;
    std::thread mThread;
};

// A client with an initialized session on the streamable endpoint.
class Session
{
public:
    explicit Session(int port) : mClient("127.0.0.1", port)
    {
        mClient.set_keep_alive(true);
        mClient.set_tcp_nodelay(true);
        const auto reply = mClient.Post("/mcp",
                                        R"({"jsonrpc":"2.0","id":1,"method":"initialize",)"
                                        R"("params":{"protocolVersion":"2025-06-18"}})",
                                        "application/json");
        if (reply)
        {
            mHeaders.emplace("Mcp-Session-Id", reply->get_header_value("Mcp-Session-Id"));
        }
        mClient.Post("/mcp", mHeaders, R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "application/json");
    }
    // True when the call was answered with the tool's own text.
    bool Call(const char* tool)
    {
        const std::string body =
            std::string(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":")") + tool + "\"}}";
        const auto reply = mClient.Post("/mcp", mHeaders, body, "application/json");
        return reply && reply->status == 200 && reply->body.find(R"("isError":false)") != std::string::npos &&
               reply->body.find(R"("text":"done")") != std::string::npos;
    }

private:
    httplib::Client mClient;
    httplib::Headers mHeaders;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
    {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

void ToolCall(benchmark::State& state, const char* tool)
{
    EditorFrames editor(true);
    Session session(editor.Port());
    session.Call(tool);
    std::vector<double> milliseconds;
    int64_t good = 0;
    for (auto _ : state)
    {
        const auto begin = Clock::now();
        good += session.Call(tool) ? 1 : 0;
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(elapsed);
        milliseconds.push_back(elapsed * 1000.0);
    }
    state.counters["p50_ms"] = Percentile(milliseconds, 0.50);
    state.counters["p99_ms"] = Percentile(milliseconds, 0.99);
    state.counters["checksum"] = good == state.iterations() ? 1 : 0;
}

void McpToolCall_Tavrel(benchmark::State& state)
{
    ToolCall(state, "noop");
}

void McpToolCall_Reference(benchmark::State& state)
{
    ToolCall(state, "noop_direct");
}

void Concurrent(benchmark::State& state, const char* tool)
{
    constexpr int kClients = 8;
    const int calls = static_cast<int>(state.range(0));
    EditorFrames editor(true);
    int64_t errors = 0;
    int64_t lost = 0;
    for (auto _ : state)
    {
        sEditorCalls = 0;
        std::atomic<int64_t> good{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
        {
            clients.emplace_back(
                [&]
                {
                    Session session(editor.Port());
                    for (int n = 0; n < calls; ++n)
                    {
                        good += session.Call(tool) ? 1 : 0;
                    }
                });
        }
        for (std::thread& client : clients)
        {
            client.join();
        }
        errors += kClients * calls - good;
        lost += kClients * calls - sEditorCalls;
    }
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["checksum"] = errors == 0 && lost == 0 ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kClients * calls);
}

void McpConcurrent_Tavrel(benchmark::State& state)
{
    Concurrent(state, "noop");
}

void McpConcurrent_Reference(benchmark::State& state)
{
    Concurrent(state, "noop_direct");
}

double ProcessCpuSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One iteration is one idle frame; its time is the CPU every thread of the process used meanwhile.
void IdleFrame(benchmark::State& state, bool withServer)
{
    EditorFrames editor(withServer);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto _ : state)
    {
        const double before = ProcessCpuSeconds();
        editor.WaitForFrame();
        state.SetIterationTime(ProcessCpuSeconds() - before);
    }
    state.counters["checksum"] = 1;
}

void McpIdleFrame_Tavrel(benchmark::State& state)
{
    IdleFrame(state, true);
}

void McpIdleFrame_Baseline(benchmark::State& state)
{
    IdleFrame(state, false);
}
} // namespace

BENCHMARK(McpToolCall_Tavrel)
    ->Name("McpToolCall/Tavrel")
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(McpToolCall_Reference)
    ->Name("McpToolCall/Reference")
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(McpConcurrent_Tavrel)->Name("McpConcurrent/Tavrel")->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(McpConcurrent_Reference)
    ->Name("McpConcurrent/Reference")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(McpIdleFrame_Tavrel)
    ->Name("McpIdleFrame/Tavrel")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(McpIdleFrame_Baseline)
    ->Name("McpIdleFrame/Baseline")
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
