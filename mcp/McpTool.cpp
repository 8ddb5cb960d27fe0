#include "mcp/McpTool.h"

McpJson McpTool::toJson() const
{
    McpJson json = McpJson::object();
    json["name"] = name;
    json["description"] = description;
    json["inputSchema"] = inputSchema;
    return json;
}
