#pragma once

#include <string>

namespace Tvr::Test
{
// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder
{
public:
    explicit TempFolder(const char* prefix = "tvr-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Whole-file helpers for fixtures: the read gives "" for a missing file; the write makes parent folders.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
} // namespace Tvr::Test
