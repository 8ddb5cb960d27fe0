#pragma once
// Files of the game that cannot be used as they are: a package cut short, a file damaged or not in the form
// its kind reads. Each report is one log line naming the file and what is wrong, and is counted, so that a
// host can end a scripted run with an error while the game itself goes on without the file. Any thread.

#include <cstdint>

namespace Tvr
{
void ReportFileProblem(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Reports made since the process started.
uint64_t GetFileProblemCount();
} // namespace Tvr

#define TVR_REPORT_FILE_PROBLEM(format, ...)                                                                           \
    ::Tvr::ReportFileProblem(__FILE__, __LINE__, format __VA_OPT__(, ) __VA_ARGS__)
