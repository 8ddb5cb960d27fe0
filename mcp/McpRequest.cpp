#include "mcp/McpRequest.h"

#include "mcp/McpException.h"
#include "mcp/McpFwd.h"

namespace
{
[[noreturn]] void Refuse(const std::string& why)
{
    throw mcp::mcp_exception(McpErrorCode::kInvalidRequest, "Invalid Request: " + why);
}

// A number id must be a whole number of at most 64 bits: one past that (or with a fraction or an exponent)
// is read as a double, whose text would come back as another number, and the client could not match
// its answer.
bool IsValidId(const McpJson& id)
{
    return id.is_string() || id.is_number_integer();
}
} // namespace

McpRequest McpRequest::fromJson(const McpJson& message)
{
    if (!message.is_object())
    {
        Refuse("a message is a JSON object");
    }
    const auto version = message.find("jsonrpc");
    if (version == message.end() || !version->is_string() || *version != "2.0")
    {
        Refuse("\"jsonrpc\" must be \"2.0\"");
    }
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string())
    {
        Refuse("\"method\" must be a string");
    }
    McpRequest request;
    const auto id = message.find("id");
    if (id != message.end())
    {
        // A null id would read as a notification, which it is not: MCP forbids it.
        if (!IsValidId(*id))
        {
            Refuse("\"id\" must be a string or an integer of at most 64 bits");
        }
        request.id = *id;
    }
    request.method = method->get<std::string>();
    const auto params = message.find("params");
    if (params != message.end())
    {
        if (!params->is_object() && !params->is_array())
        {
            Refuse("\"params\" must be an object or an array");
        }
        request.params = *params;
    }
    return request;
}

McpJson McpRequest::idOf(const McpJson& message)
{
    if (message.is_object())
    {
        const auto id = message.find("id");
        if (id != message.end() && IsValidId(*id))
        {
            return *id;
        }
    }
    return nullptr;
}

bool McpRequest::isResponse(const McpJson& message)
{
    return message.is_object() && !message.contains("method") && message.contains("id") &&
           (message.contains("result") || message.contains("error"));
}

bool McpNestingWithin(std::string_view text, size_t limit)
{
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
            {
                ++i;
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
            {
                return false;
            }
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }
    return true;
}
