#pragma once
// The engine's plain text log: each call becomes one line handed to the host's callbacks.
// Pass data through "%s", never as the format. LogError and a failed Assert stop a player process
// after the line is delivered, so engine code reports its own failures with LogMessage.

namespace Tvr
{
using LogCallback = void (*)(const char* line);

// Replaces both process-wide callbacks (either may be null). A line logged while its callback is
// null goes to standard error instead, so nothing is lost before the host has set up.
void SetLogCallbacks(LogCallback log, LogCallback error);

void LogMessage(const char* format, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));
void LogError(const char* format, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));
void Assert(bool condition, const char* format, const char* file, int line, ...)
    __attribute__((format(printf, 2, 5)));
void AssertWarning(bool condition, const char* format, const char* file, int line, ...)
    __attribute__((format(printf, 2, 5)));

// The part after the last '/' or '\', pointing into path itself.
const char* FileNameFromPath(const char* path);

// Raises SIGINT: the process ends, or stops in an attached debugger.
void Abort();
} // namespace Tvr

#define TVR_LOG_MESSAGE(format, ...) ::Tvr::LogMessage(format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define TVR_LOG_ERROR(format, ...) ::Tvr::LogError(format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define TVR_ASSERT(condition, format, ...)                                                                             \
    ::Tvr::Assert(static_cast<bool>(condition), format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define TVR_ASSERT_WARNING(condition, format, ...)                                                                     \
    ::Tvr::AssertWarning(static_cast<bool>(condition), format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
