#include "engine/app/FileProblems.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace Tvr
{
namespace
{
std::atomic<uint64_t> sProblems{0};
} // namespace

void ReportFileProblem(const char* file, int line, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    sProblems.fetch_add(1, std::memory_order_relaxed);
    LogMessage("%s", file, line, text);
}

uint64_t GetFileProblemCount()
{
    return sProblems.load(std::memory_order_relaxed);
}
} // namespace Tvr
