#pragma once
// The MCP server's own log, apart from the engine's: one line per event on standard error, "local time,
// coloured level tag, message". A message is composed of parts (texts and integers) written one after the
// other with nothing between them. Any thread may log; the output lock is the innermost of the server.

#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>

enum class McpLogLevel : int32_t
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

class McpLogger
{
public:
    // The process's one logger, made on first use.
    static McpLogger& instance();

    template <typename... Parts> void log(McpLogLevel level, const Parts&... parts)
    {
        // Below the minimum nothing is composed and no time is read.
        if (static_cast<int32_t>(level) < static_cast<int32_t>(mMinimum))
        {
            return;
        }
        std::ostringstream line;
        writePrefix(line, level);
        (line << ... << parts);
        write(line.str());
    }
    template <typename... Parts> void info(const Parts&... parts) { log(McpLogLevel::Info, parts...); }
    template <typename... Parts> void warning(const Parts&... parts) { log(McpLogLevel::Warning, parts...); }
    template <typename... Parts> void error(const Parts&... parts) { log(McpLogLevel::Error, parts...); }

private:
    McpLogger() = default;
    static void writePrefix(std::ostream& line, McpLogLevel level);
    void write(const std::string& line);

    const McpLogLevel mMinimum = McpLogLevel::Info;
    std::mutex mOutput;
};
