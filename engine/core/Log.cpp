#include "engine/core/Log.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>

// Lines longer than their buffers are cut on purpose: the host receives at most the buffer's length.
#pragma GCC diagnostic ignored "-Wformat-truncation"

namespace Tvr
{
namespace
{
std::atomic<LogCallback> sLogCallback{nullptr};
std::atomic<LogCallback> sErrorCallback{nullptr};

void Deliver(const std::atomic<LogCallback>& slot, const char* line)
{
    LogCallback callback = slot.load(std::memory_order_acquire);
    if (callback != nullptr)
    {
        callback(line);
    }
    else
    {
        std::fprintf(stderr, "%s\n", line);
    }
}

// vsnprintf cuts at the buffer and always terminates; a negative result (an encoding error) leaves an
// empty message rather than stale stack bytes.
void FormatInto(char* buffer, size_t size, const char* format, va_list args)
{
    if (std::vsnprintf(buffer, size, format, args) < 0)
    {
        buffer[0] = '\0';
    }
}

void FinishFailure()
{
#ifndef TVR_EDITOR_BUILD
    Abort();
#endif
}
} // namespace

void SetLogCallbacks(LogCallback log, LogCallback error)
{
    sLogCallback.store(log, std::memory_order_release);
    sErrorCallback.store(error, std::memory_order_release);
}

void LogMessage(const char* format, const char* file, int line, ...)
{
    char message[4096];
    va_list args;
    va_start(args, line);
    FormatInto(message, sizeof(message), format, args);
    va_end(args);
    char text[2048];
    std::snprintf(text, sizeof(text), "%s:%d: %s", FileNameFromPath(file), line, message);
    Deliver(sLogCallback, text);
}

namespace
{
enum class FailureLayout
{
    Error,
    Assert,
    Warning
};

// The three failure lines share their 1024-byte buffers and differ only in layout and destination.
void DeliverFailure(FailureLayout layout, const char* format, const char* file, int line, va_list args)
{
    char message[1024];
    FormatInto(message, sizeof(message), format, args);
    char text[1024];
    const char* name = FileNameFromPath(file);
    switch (layout)
    {
    case FailureLayout::Error:
        std::snprintf(text, sizeof(text), "%s:%d: %s", name, line, message);
        break;
    case FailureLayout::Assert:
        std::snprintf(text, sizeof(text), "ASSERT FAILED: %s (%s:%d)", message, name, line);
        break;
    case FailureLayout::Warning:
        std::snprintf(text, sizeof(text), "WARNING ASSERT: %s (%s:%d)", message, name, line);
        break;
    }
    Deliver(layout == FailureLayout::Warning ? sLogCallback : sErrorCallback, text);
}
} // namespace

void LogError(const char* format, const char* file, int line, ...)
{
    va_list args;
    va_start(args, line);
    DeliverFailure(FailureLayout::Error, format, file, line, args);
    va_end(args);
    FinishFailure();
}

void Assert(bool condition, const char* format, const char* file, int line, ...)
{
    if (condition)
    {
        return;
    }
    va_list args;
    va_start(args, line);
    DeliverFailure(FailureLayout::Assert, format, file, line, args);
    va_end(args);
    FinishFailure();
}

void AssertWarning(bool condition, const char* format, const char* file, int line, ...)
{
    if (condition)
    {
        return;
    }
    va_list args;
    va_start(args, line);
    DeliverFailure(FailureLayout::Warning, format, file, line, args);
    va_end(args);
}

const char* FileNameFromPath(const char* path)
{
    if (path == nullptr)
    {
        return "";
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
    {
        if (*p == '/' || *p == '\\')
        {
            name = p + 1;
        }
    }
    return name;
}

void Abort()
{
    // No handler of the engine's own: the process ends, or an attached debugger stops here and may
    // continue past it.
    std::raise(SIGINT);
}
} // namespace Tvr
