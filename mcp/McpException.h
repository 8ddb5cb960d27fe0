#pragma once
// How a handler ends a request with a JSON-RPC error: the code and the message, which is also what().

#include <cstdint>
#include <stdexcept>
#include <string>

namespace mcp
{
class mcp_exception : public std::runtime_error
{
public:
    mcp_exception(int32_t code, const std::string& message) : std::runtime_error(message), mCode(code) {}

    int32_t code() const { return mCode; }

private:
    int32_t mCode;
};
} // namespace mcp
