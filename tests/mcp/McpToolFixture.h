#pragma once
// The editor's tools called as a client calls them: the editor's server on an ephemeral loopback port, a
// client session, and each call's queued part run by this thread's pump (standing in for the editor's
// frames), on the editor instance with an open scene.
#include "mcp/McpJson.h"
#include "mcp/McpServerHolder.h"
#include "tests/editor/InterfaceEditFixture.h"
#include "tests/mcp/McpTestServer.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace McpTest
{
struct ToolReply
{
    bool isError = false;
    std::string text;
};

class ToolFixture : public Tvr::Test::InterfaceEditTest
{
protected:
    void SetUp() override
    {
        InterfaceEditTest::SetUp();
        mHolder.StartMcpServer(0);
        ASSERT_TRUE(mHolder.IsRunning());
        mClient = std::make_unique<TestClient>(mHolder.GetServer()->boundPort());
        mClient->Handshake();
    }
    void TearDown() override
    {
        mClient.reset();
        mHolder.StopMcpServer();
        InterfaceEditTest::TearDown();
    }

    ToolReply Call(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        McpJson params = {{"name", name}, {"arguments", arguments}};
        const McpJson result = Request("tools/call", params)["result"];
        return {result.value("isError", false), result["content"][0]["text"].get<std::string>()};
    }
    // The reply to any method, its queued part pumped like a tool's.
    McpJson Request(const std::string& method, const McpJson& params)
    {
        auto call = std::async(std::launch::async, [&] { return mClient->Request(method, params).json; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (call.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline)
        {
            mHolder.RunQueuedToolCalls();
        }
        return call.get();
    }
    // The text of a call that must succeed.
    std::string Ok(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        const ToolReply reply = Call(name, arguments);
        EXPECT_FALSE(reply.isError) << name << " " << arguments.dump() << ": " << reply.text;
        return reply.text;
    }
    // The text of a call that must fail.
    std::string Error(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        const ToolReply reply = Call(name, arguments);
        EXPECT_TRUE(reply.isError) << name << " " << arguments.dump() << " should fail: " << reply.text;
        return reply.text;
    }

    McpServerHolder mHolder;
    std::unique_ptr<TestClient> mClient;
};
} // namespace McpTest
