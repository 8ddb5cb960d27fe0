#pragma once
// The editor's own tools served on an ephemeral loopback port over the editor instance of
// InterfaceEditTest: a call goes through the HTTP client and the server on a helper thread while the test
// thread runs the editor's pump, one frame for each editor-thread step the call waits for.
#include "editor/shell/EditorShell.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpJson.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/ToolTaskQueue.h"
#include "tests/editor/InterfaceEditFixture.h"
#include "tests/mcp/McpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace McpTest
{
struct ToolResult
{
    bool isError = false;
    std::string text;
    McpJson content;
    // The text parsed as JSON (null when it is no JSON text).
    McpJson Json() const { return McpJson::parse(text, nullptr, false); }
};

class McpToolTest : public Tvr::Test::InterfaceEditTest
{
protected:
    void SetUp() override
    {
        InterfaceEditTest::SetUp();
        ToolTaskQueue::Get().EndShutdown();
        mServer =
            std::make_unique<McpProtocolServer>("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
        RegisterEditorTools(*mServer);
        mServer->start(false);
        mClient = std::make_unique<TestClient>(mServer->boundPort());
        mClient->Handshake();
    }
    void TearDown() override
    {
        ToolTaskQueue::Get().BeginShutdown();
        mClient.reset();
        mServer.reset();
        InterfaceEditTest::TearDown();
    }

    // One editor frame as far as the tools see it: background loads delivered, the queued calls, then the
    // queued input.
    void Pump()
    {
        mRoot->GetJobManager()->Update();
        mRoot->GetEventManager()->FireQueuedEvents();
        ToolTaskQueue::Get().RunQueuedCalls();
        ApplyQueuedInput();
    }
    ToolResult Call(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        std::future<McpJson> reply = std::async(std::launch::async, [&] { return mClient->CallTool(name, arguments); });
        // A frame runs only when a call waits for it, so that a test counts the frames itself.
        while (reply.wait_for(std::chrono::microseconds(200)) != std::future_status::ready)
        {
            if (ToolTaskQueue::Get().PendingCount() > 0)
            {
                Pump();
            }
        }
        const McpJson json = reply.get();
        ToolResult result;
        const McpJson& answer = json.contains("result") ? json["result"] : json;
        result.isError = answer.value("isError", false);
        result.content = answer.value("content", McpJson::array());
        if (!result.content.empty() && result.content[0].contains("text"))
        {
            result.text = result.content[0]["text"].get<std::string>();
        }
        else if (json.contains("error"))
        {
            result.isError = true;
            result.text = json["error"].value("message", "");
        }
        return result;
    }
    // The JSON-RPC reply to any method, pumped the same way.
    McpJson Request(const std::string& method, const McpJson& params)
    {
        std::future<McpJson> reply =
            std::async(std::launch::async, [&] { return mClient->Request(method, params).json; });
        while (reply.wait_for(std::chrono::microseconds(200)) != std::future_status::ready)
        {
            Pump();
        }
        return reply.get();
    }
    // The text of a call that must succeed.
    std::string Ok(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        const ToolResult result = Call(name, arguments);
        EXPECT_FALSE(result.isError) << name << " " << arguments.dump() << ": " << result.text;
        return result.text;
    }
    // The error text of a call that must fail.
    std::string Error(const std::string& name, const McpJson& arguments = McpJson::object())
    {
        const ToolResult result = Call(name, arguments);
        EXPECT_TRUE(result.isError) << name << " " << arguments.dump() << ": " << result.text;
        return result.text;
    }

    // The answer to an identifier that names no object of the edited scene.
    static std::string NotFound(const std::string& identifier)
    {
        return "USER_ERROR: Game object not found: " + identifier +
               "\nFix: Read the open scene's objects and their persistent identifiers with get_game_object_list, "
               "and pass one as the decimal string it gives.";
    }

    std::unique_ptr<McpProtocolServer> mServer;
    std::unique_ptr<TestClient> mClient;
};
} // namespace McpTest
