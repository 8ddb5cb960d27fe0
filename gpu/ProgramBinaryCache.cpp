/*
 * Keeps linked GL programs on disk, so that a later run can hand the driver a ready binary instead
 * of compiling the sources. Open decides whether the cache can be used and records the folder and
 * a text describing the driver; it queries GL, so a context must be current. Both sources and that
 * text are hashed into a key that names the file, and Load and Store must be given the same
 * sources to meet at the same file. Load checks the file before the driver sees it, and a false
 * result leaves the caller to compile. Store reports nothing, since a failed write only costs a
 * later compile.
 */
#include "gpu/ProgramBinaryCache.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace Tvr::Gpu
{
namespace
{
// The file layout's version.
constexpr char kMagic[8] = {'T', 'V', 'R', 'P', 'R', 'G', '1', '\0'};
// Far above any program the engine links (a few kilobytes); a larger length is a damaged file.
constexpr uint32_t kMaxBinaryBytes = 16u << 20;

// Written and read as raw memory, so field order and widths are the file format. The fields add up
// to 32 bytes with no padding between them; a changed layout needs a new kMagic.
struct FileHeader
{
    char magic[8];
    uint64_t key;
    uint32_t format;
    uint32_t size;
    uint64_t checksum;
};

// Takes the running hash as an argument, so calls can be chained over several pieces of data as
// KeyFor does.
uint64_t Fnv1a(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;

std::string GlString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

void DrainGlErrors()
{
    // GL may hold several error flags, one returned per call. The bound ends the loop if
    // glGetError never reports GL_NO_ERROR, as can happen without a working context.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
} // namespace

void ProgramBinaryCache::Open(const std::string& folder, const std::string& linkSettings)
{
    // Cleared first, so that an early return leaves nothing from a previous Open.
    mFolder.clear();
    mDriver.clear();
    if (folder.empty() || (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")))
    {
        return;
    }
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
    {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK | X_OK) != 0)
    {
        TVR_LOG_MESSAGE("GPU: no program cache in %s (the folder cannot be made or written)", folder.c_str());
        return;
    }
    // Part of every key: after a driver update or a change of link settings, old files are no
    // longer looked up.
    mDriver = GlString(GL_VENDOR) + '\n' + GlString(GL_RENDERER) + '\n' + GlString(GL_VERSION) + '\n' + linkSettings;
    mFolder = folder;
    while (mFolder.size() > 1 && mFolder.back() == '/')
    {
        mFolder.pop_back();
    }
}

uint64_t ProgramBinaryCache::KeyFor(const std::string& vertexSource, const std::string& fragmentSource) const
{
    uint64_t key = Fnv1a(kFnvBasis, kMagic, sizeof(kMagic));
    // The + 1 hashes the terminating zero as a separator, so "ab" followed by "c" and "a" followed
    // by "bc" give different keys.
    key = Fnv1a(key, mDriver.data(), mDriver.size() + 1);
    key = Fnv1a(key, vertexSource.data(), vertexSource.size() + 1);
    return Fnv1a(key, fragmentSource.data(), fragmentSource.size());
}

std::string ProgramBinaryCache::PathFor(const std::string& vertexSource, const std::string& fragmentSource) const
{
    if (!IsOpen())
    {
        return std::string();
    }
    // 16 hex digits, ".bin" and the terminating zero take 21 bytes.
    char name[24];
    std::snprintf(name, sizeof(name), "%016llx.bin",
                  static_cast<unsigned long long>(KeyFor(vertexSource, fragmentSource)));
    return mFolder + "/" + name;
}

bool ProgramBinaryCache::Load(uint32_t program, const std::string& vertexSource,
                              const std::string& fragmentSource) const
{
    if (!IsOpen())
    {
        return false;
    }
    const std::string path = PathFor(vertexSource, fragmentSource);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    FileHeader header{};
    std::vector<unsigned char> binary;
    // The size is checked before it is used to allocate, and the stored key must match as well as
    // the file name.
    bool whole =
        std::fread(&header, sizeof(header), 1, file) == 1 && std::memcmp(header.magic, kMagic, sizeof(kMagic)) == 0 &&
        header.key == KeyFor(vertexSource, fragmentSource) && header.size > 0 && header.size <= kMaxBinaryBytes;
    if (whole)
    {
        binary.resize(header.size);
        unsigned char extra = 0;
        // Reading one more byte must fail: a file longer than its header says is rejected like a
        // truncated one.
        whole = std::fread(binary.data(), 1, binary.size(), file) == binary.size() &&
                std::fread(&extra, 1, 1, file) == 0 &&
                Fnv1a(kFnvBasis, binary.data(), binary.size()) == header.checksum;
    }
    std::fclose(file);
    GLint linked = 0;
    if (whole)
    {
        glProgramBinary(program, header.format, binary.data(), GLsizei(binary.size()));
        // The driver may refuse even an intact binary; the link status tells.
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    if (linked == 0)
    {
        // Damaged, or made by a driver that no longer takes it: the sources are compiled and stored afresh.
        DrainGlErrors();
        std::remove(path.c_str());
        return false;
    }
    return true;
}

void ProgramBinaryCache::Store(uint32_t program, const std::string& vertexSource,
                               const std::string& fragmentSource) const
{
    if (!IsOpen())
    {
        return;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint32_t(length) > kMaxBinaryBytes)
    {
        return;
    }
    std::vector<unsigned char> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0)
    {
        DrainGlErrors();
        return;
    }
    // The driver may write fewer bytes than the length it announced; only those are hashed and
    // stored.
    binary.resize(static_cast<size_t>(written));
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.key = KeyFor(vertexSource, fragmentSource);
    header.format = format;
    header.size = uint32_t(binary.size());
    header.checksum = Fnv1a(kFnvBasis, binary.data(), binary.size());

    const std::string path = PathFor(vertexSource, fragmentSource);
    // Written under a name of this process's own and then renamed within the same folder, so a
    // reader never opens a half-written file under the final name.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        return;
    }
    bool stored = std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                  std::fwrite(binary.data(), 1, binary.size(), file) == binary.size();
    // fclose comes first in the condition so that it runs even after a failed write; it also
    // flushes buffered data, so a full disk may show up only here.
    stored = std::fclose(file) == 0 && stored;
    if (!stored || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
    }
}
} // namespace Tvr::Gpu
