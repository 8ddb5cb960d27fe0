#pragma once
// One incoming JSON-RPC message. A message without an "id" member is a notification, which gets no
// response; an id is a string or a whole number of at most 64 bits, and is copied unchanged into the
// response.

#include "mcp/McpJson.h"

#include <cstddef>
#include <string>
#include <string_view>

struct McpRequest
{
    std::string jsonrpc = "2.0";
    McpJson id;
    std::string method;
    McpJson params;

    bool isNotification() const { return id.is_null(); }

    // The message must be an object with "jsonrpc" exactly "2.0", a string "method", an id (when present)
    // that is a string or a whole number within 64 bits, and params (when present) that are an object or an array.
    // Throws mcp::mcp_exception with -32600 naming what is wrong otherwise.
    static McpRequest fromJson(const McpJson& message);
    // The id of a message that may be malformed, for its error response: null unless a valid id.
    static McpJson idOf(const McpJson& message);
    // A client's answer to a request of the server ({"jsonrpc", "id", "result" or "error"}, no method).
    static bool isResponse(const McpJson& message);
};

// Deepest nesting of arrays and objects a message may have. Checked on the text before it is parsed, so
// that nothing deeper is ever built, copied or dumped (each of those recurses).
constexpr size_t kMcpMaxNesting = 64;
// False when arrays and objects nest deeper than the limit anywhere in the text (strings are skipped).
bool McpNestingWithin(std::string_view text, size_t limit);
