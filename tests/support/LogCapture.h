#pragma once

#include <string>
#include <vector>

namespace Tvr::Test
{
// Routes the engine log into vectors for the lifetime of the object, and restores the previous
// (empty) callbacks afterwards. Thread-safe: worker threads may log while a test runs.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages() const;
    std::vector<std::string> Errors() const;
    // True when any captured message or error contains the text.
    bool Contains(const std::string& text) const;
    void Clear();
};
} // namespace Tvr::Test
