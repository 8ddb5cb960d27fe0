#include "engine/app/FileProblems.h"

#include "engine/core/DebugManager.h"
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace Tvr
{
namespace
{
std::atomic<uint64_t> sProblems{0};

struct DamagedFile
{
    std::string description;
    // The engine instances that read it so: the file stays listed while one of them is there.
    std::set<int> pools;
};

// By path as the reader named the file; the writers name it the same way.
std::map<std::string, DamagedFile> sDamagedFiles;
DamagedFileNotice sNotice = nullptr;
DamagedFileQuestion sQuestion = nullptr;
bool sHeldBack = false;
std::vector<std::string> sRefusals;

std::string PathOrEmpty(const char* path)
{
    return path != nullptr ? path : "";
}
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
    // Said in the Debug Log too, where the author looks, once the main thread gets to it.
    QueueAuthoringProblem(text);
}

uint64_t GetFileProblemCount()
{
    return sProblems.load(std::memory_order_relaxed);
}

void SetDamagedFileHandlers(DamagedFileNotice notice, DamagedFileQuestion question)
{
    sNotice = notice;
    sQuestion = question;
}

std::string DescribeDamagedFile(const char* path, int32_t read, const char* unit)
{
    return PathOrEmpty(path) + " is damaged; only its first " + std::to_string(read) + " " +
           (unit != nullptr ? unit : "entries") + " were read";
}

void NoteDamagedFile(int pool, const char* path, int32_t read, const char* unit)
{
    NoteDamagedFile(pool, path, DescribeDamagedFile(path, read, unit));
}

void NoteDamagedFile(int pool, const char* path, const std::string& description)
{
    TVR_LOG_MESSAGE("%s", description.c_str());
    DamagedFile& file = sDamagedFiles[PathOrEmpty(path)];
    file.description = description;
    file.pools.insert(pool);
    if (sNotice != nullptr)
    {
        sNotice(pool, path, description.c_str());
    }
}

void NoteWholeFile(const char* path)
{
    sDamagedFiles.erase(PathOrEmpty(path));
}

void ForgetDamagedFilesOf(int pool)
{
    for (auto it = sDamagedFiles.begin(); it != sDamagedFiles.end();)
    {
        it->second.pools.erase(pool);
        it = it->second.pools.empty() ? sDamagedFiles.erase(it) : std::next(it);
    }
}

std::string GetDamagedFileDescription(const char* path)
{
    const auto found = sDamagedFiles.find(PathOrEmpty(path));
    return found != sDamagedFiles.end() ? found->second.description : std::string();
}

bool MayWriteOverDamagedFile(const char* path)
{
    const auto found = sDamagedFiles.find(PathOrEmpty(path));
    if (found == sDamagedFiles.end())
    {
        return true;
    }
    // Copies: the question may run code that changes the list.
    const std::string file = found->first;
    const std::string description = found->second.description;
    if (sQuestion != nullptr && sQuestion(file.c_str(), description.c_str(), sHeldBack))
    {
        sDamagedFiles.erase(file);
        return true;
    }
    TVR_LOG_MESSAGE("%s: it was not written over", description.c_str());
    if (sHeldBack)
    {
        sRefusals.push_back(description);
    }
    return false;
}

void HoldBackDamagedFileQuestions(bool hold)
{
    sHeldBack = hold;
}

std::vector<std::string> TakeDamagedFileRefusals()
{
    return std::exchange(sRefusals, {});
}
} // namespace Tvr
