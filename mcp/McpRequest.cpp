#include "mcp/McpRequest.h"

McpRequest McpRequest::fromJson(const McpJson& message)
{
    McpRequest request;
    request.jsonrpc = message.at("jsonrpc").get<std::string>();
    if (message.is_object())
    {
        const auto id = message.find("id");
        if (id != message.end() && !id->is_null())
        {
            request.id = *id;
        }
    }
    request.method = message.at("method").get<std::string>();
    if (message.is_object())
    {
        const auto params = message.find("params");
        if (params != message.end())
        {
            request.params = *params;
        }
    }
    return request;
}
