#include "engine/app/FileProblems.h"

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
    int32_t read = 0;
    std::string unit;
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
    const std::string text = DescribeDamagedFile(path, read, unit);
    TVR_LOG_MESSAGE("%s", text.c_str());
    DamagedFile& file = sDamagedFiles[PathOrEmpty(path)];
    file.read = read;
    file.unit = unit != nullptr ? unit : "entries";
    file.pools.insert(pool);
    if (sNotice != nullptr)
    {
        sNotice(pool, path, read, unit);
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

int32_t GetDamagedFileReadCount(const char* path)
{
    const auto found = sDamagedFiles.find(PathOrEmpty(path));
    return found != sDamagedFiles.end() ? found->second.read : -1;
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
    const DamagedFile damage = found->second;
    if (sQuestion != nullptr && sQuestion(file.c_str(), damage.read, damage.unit.c_str(), sHeldBack))
    {
        sDamagedFiles.erase(file);
        return true;
    }
    const std::string text = DescribeDamagedFile(file.c_str(), damage.read, damage.unit.c_str());
    TVR_LOG_MESSAGE("%s: it was not written over", text.c_str());
    if (sHeldBack)
    {
        sRefusals.push_back(text);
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
