#include "mcp/McpLogger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

McpLogger& McpLogger::instance()
{
    // Never destroyed: server threads that outlive static destruction may still log.
    static McpLogger* logger = new McpLogger();
    return *logger;
}

void McpLogger::writePrefix(std::ostream& line, McpLogLevel level)
{
    static const char* const kTags[] = {"\33[36m[DEBUG]\33[0m ", "\33[32m[INFO]\33[0m ", "\33[33m[WARNING]\33[0m ",
                                        "\33[31m[ERROR]\33[0m "};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    line << stamp << ' ' << kTags[static_cast<int32_t>(level)];
}

void McpLogger::write(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mOutput);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
