#pragma once
// One incoming JSON-RPC message. An id that is null (or absent) makes it a notification, which gets no
// response; any other id, of any JSON type, is copied unchanged into the response.

#include "mcp/McpJson.h"

#include <string>

struct McpRequest
{
    std::string jsonrpc = "2.0";
    McpJson id;
    std::string method;
    McpJson params;

    bool isNotification() const { return id.is_null(); }

    // "jsonrpc" and "method" must be strings ("jsonrpc" is not compared with "2.0"); throws a standard
    // exception naming what is wrong otherwise, also when the message is not an object.
    static McpRequest fromJson(const McpJson& message);
};
