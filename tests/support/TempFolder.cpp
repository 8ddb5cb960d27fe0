/*
 * Makes a uniquely named folder with mkdtemp, removes it recursively on destruction, and reads and
 * writes whole files as raw bytes.
 */
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tvr::Test
{
TempFolder::TempFolder(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    mPath = made != nullptr ? made : "";
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    if (!mPath.empty())
    {
        // With `ec`, a failed removal is ignored instead of throwing from the destructor.
        fs::remove_all(mPath, ec);
    }
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    // A failure here isn't reported.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace Tvr::Test
