#pragma once
// A registered tool as clients see it in tools/list.

#include "mcp/McpJson.h"

#include <string>

struct McpTool
{
    std::string name;
    std::string description;
    McpJson inputSchema;

    McpJson toJson() const;
};
