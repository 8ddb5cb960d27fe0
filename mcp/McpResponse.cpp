#include "mcp/McpResponse.h"

namespace
{
bool IsEmptyValue(const McpJson& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}
} // namespace

McpResponse McpResponse::makeSuccess(const McpJson& id, McpJson result)
{
    McpResponse response;
    response.id = id;
    response.result = std::move(result);
    return response;
}

McpResponse McpResponse::makeError(const McpJson& id, int32_t code, const std::string& message, const McpJson& detail)
{
    McpResponse response;
    response.id = id;
    response.error = McpJson::object();
    response.error["code"] = code;
    response.error["message"] = message;
    if (!IsEmptyValue(detail))
    {
        response.error["data"] = detail;
    }
    return response;
}

McpJson McpResponse::toJson() const
{
    McpJson json = McpJson::object();
    json["jsonrpc"] = jsonrpc;
    json["id"] = id;
    if (!IsEmptyValue(error))
    {
        json["error"] = error;
    }
    else
    {
        json["result"] = result;
    }
    return json;
}
