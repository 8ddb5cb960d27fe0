#pragma once
// One outgoing JSON-RPC response: a result, or an error object {"code", "message"} (with "data" only when
// a caller gives a detail that is not empty).

#include "mcp/McpJson.h"

#include <cstdint>
#include <string>

struct McpResponse
{
    std::string jsonrpc = "2.0";
    McpJson id;
    McpJson result;
    McpJson error;

    static McpResponse makeSuccess(const McpJson& id, McpJson result);
    static McpResponse makeError(const McpJson& id, int32_t code, const std::string& message,
                                 const McpJson& detail = McpJson::object());
    McpJson toJson() const;
};
