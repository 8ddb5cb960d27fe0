// Every tool the editor registers has an input schema that strict clients accept: an object schema whose
// properties and items are schema objects (the server's own start-up check), and whose required names are
// declared.
#include "mcp/McpEditorTools.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

// Registers the editor's tools on a server that is not started, so the schemas are checked without
// a port, a client or an open project.
TEST(McpToolSchemas, EveryRegisteredToolHasASchemaStrictClientsAccept)
{
    McpProtocolServer server("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
    RegisterEditorTools(server);
    const std::vector<McpTool> tools = server.listTools();
    std::vector<std::string> names;
    for (const McpTool& tool : tools)
    {
        names.push_back(tool.name);
        // A fresh capture for each tool ties a logged complaint to that tool. It has to exist
        // before the check runs, since the check reports through the log.
        Tvr::Test::LogCapture log;
        CheckToolInputSchema(tool.name, "schema", tool.inputSchema);
        EXPECT_FALSE(log.Contains("MCP: tool")) << tool.name;
        // This one is fatal because the lines below look up keys, which throws on a value that is
        // not an object.
        ASSERT_TRUE(tool.inputSchema.is_object()) << tool.name;
        EXPECT_EQ(tool.inputSchema["type"], "object") << tool.name;
        // The fallback is true, so a schema that leaves the key out fails just like one that
        // allows extra properties.
        EXPECT_EQ(tool.inputSchema.value("additionalProperties", true), false) << tool.name;
        EXPECT_FALSE(tool.description.empty()) << tool.name;
        // A schema without a required list falls back to an empty array, and the loop body does
        // not run.
        for (const McpJson& required : tool.inputSchema.value("required", McpJson::array()))
        {
            EXPECT_TRUE(tool.inputSchema["properties"].contains(required.get<std::string>()))
                << tool.name << " requires " << required;
        }
    }
    // The loop above passes for whatever is registered, even nothing, so these names catch a tool
    // that was dropped or renamed. A newly added tool does not fail here; add its name to have its
    // presence checked.
    for (const char* expected : {"play_start",
                                 "play_stop",
                                 "play_pause",
                                 "play_resume",
                                 "play_step",
                                 "get_play_state",
                                 "get_log",
                                 "submit_input",
                                 "take_screenshot",
                                 "add_to_scene",
                                 "create_game_object",
                                 "duplicate_game_object",
                                 "delete_game_object",
                                 "create_snippet",
                                 "set_game_object_parent",
                                 "set_game_object_enabled",
                                 "set_game_object_draw_order",
                                 "set_game_object_transform",
                                 "get_game_object_list",
                                 "get_game_object_components_list",
                                 "get_component_list",
                                 "add_components",
                                 "remove_components",
                                 "update_components",
                                 "get_frame_animation",
                                 "set_frame_animation",
                                 "open_project",
                                 "get_scene_path"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
}
