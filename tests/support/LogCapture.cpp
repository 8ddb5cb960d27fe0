#include "tests/support/LogCapture.h"

#include "engine/core/Log.h"

#include <mutex>

namespace Tvr::Test
{
namespace
{
std::mutex sMutex;
std::vector<std::string> sMessages;
std::vector<std::string> sErrors;

void OnLog(const char* line)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sMessages.emplace_back(line);
}

void OnError(const char* line)
{
    std::lock_guard<std::mutex> lock(sMutex);
    sErrors.emplace_back(line);
}
} // namespace

LogCapture::LogCapture()
{
    Clear();
    SetLogCallbacks(&OnLog, &OnError);
}

LogCapture::~LogCapture()
{
    SetLogCallbacks(nullptr, nullptr);
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sMessages;
}

std::vector<std::string> LogCapture::Errors() const
{
    std::lock_guard<std::mutex> lock(sMutex);
    return sErrors;
}

bool LogCapture::Contains(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(sMutex);
    for (const auto* list : {&sMessages, &sErrors})
    {
        for (const std::string& line : *list)
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
    }
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(sMutex);
    sMessages.clear();
    sErrors.clear();
}
} // namespace Tvr::Test
