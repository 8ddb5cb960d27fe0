#include "editor/services/PlayerZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
constexpr int kMethodStored = 0;
constexpr int kMethodDeflate = 8;
constexpr long kEndRecordSize = 22;
constexpr long kLongestComment = 65535;
constexpr size_t kCentralHeaderSize = 46;

// The zip library reads and writes through the file this code opened: its open answers that file, and its
// close leaves it to the caller, who opened it.
voidpf OpenGiven(voidpf opaque, const char*, int)
{
    return opaque;
}
uLong ReadGiven(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}
uLong WriteGiven(voidpf, voidpf stream, const void* buffer, uLong size)
{
    return static_cast<uLong>(std::fwrite(buffer, 1, size, static_cast<FILE*>(stream)));
}
long TellGiven(voidpf, voidpf stream)
{
    return std::ftell(static_cast<FILE*>(stream));
}
long SeekGiven(voidpf, voidpf stream, uLong offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    return std::fseek(static_cast<FILE*>(stream), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}
int CloseGiven(voidpf, voidpf)
{
    return 0;
}
int ErrorGiven(voidpf, voidpf stream)
{
    return std::ferror(static_cast<FILE*>(stream));
}

zlib_filefunc_def OnFile(FILE* file)
{
    zlib_filefunc_def functions{};
    functions.zopen_file = OpenGiven;
    functions.zread_file = ReadGiven;
    functions.zwrite_file = WriteGiven;
    functions.ztell_file = TellGiven;
    functions.zseek_file = SeekGiven;
    functions.zclose_file = CloseGiven;
    functions.zerror_file = ErrorGiven;
    functions.opaque = file;
    return functions;
}

uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Dword(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// One entry of the reader's current position into the writer; false on anything that would leave the entry
// out or spoil it.
bool CopyCurrentEntry(unzFile reader, zipFile writer, const std::string& oldPrefix, const std::string& newPrefix,
                      std::vector<PlayerZipEntry>& entries)
{
    unz_file_info info{};
    if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || info.size_filename == 0)
    {
        return false;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo(reader, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
    {
        return false;
    }
    if (name.compare(0, oldPrefix.size(), oldPrefix) == 0)
    {
        name = newPrefix + name.substr(oldPrefix.size());
    }
    entries.push_back({name, static_cast<uint16_t>(info.version), static_cast<uint32_t>(info.external_fa)});

    // The stored bytes as they are. Other compression methods than deflate would be written as stored
    // garbage: such an archive is refused rather than copied wrong.
    if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflate)
    {
        return false;
    }
    std::vector<uint8_t> bytes(info.compressed_size);
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(reader, &method, &level, 1) != UNZ_OK)
    {
        return false;
    }
    const int read = bytes.empty() ? 0 : unzReadCurrentFile(reader, bytes.data(), static_cast<unsigned>(bytes.size()));
    unzCloseCurrentFile(reader);
    if (static_cast<uLong>(std::max(read, 0)) != info.compressed_size)
    {
        return false;
    }

    zip_fileinfo file{};
    file.dosDate = info.dosDate;
    file.tmz_date.tm_sec = info.tmu_date.tm_sec;
    file.tmz_date.tm_min = info.tmu_date.tm_min;
    file.tmz_date.tm_hour = info.tmu_date.tm_hour;
    file.tmz_date.tm_mday = info.tmu_date.tm_mday;
    file.tmz_date.tm_mon = info.tmu_date.tm_mon;
    file.tmz_date.tm_year = info.tmu_date.tm_year;
    file.internal_fa = info.internal_fa;
    file.external_fa = info.external_fa;
    const bool deflated = info.compression_method == kMethodDeflate;
    if (zipOpenNewFileInZip2(writer, name.c_str(), &file, nullptr, 0, nullptr, 0, nullptr,
                             deflated ? kMethodDeflate : kMethodStored, deflated ? Z_DEFAULT_COMPRESSION : 0,
                             deflated ? 1 : 0) != ZIP_OK)
    {
        return false;
    }
    const bool written =
        bytes.empty() || zipWriteInFileInZip(writer, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    const int closed =
        deflated ? zipCloseFileInZipRaw(writer, info.uncompressed_size, info.crc) : zipCloseFileInZip(writer);
    return written && closed == ZIP_OK;
}

bool AddPackage(zipFile writer, const std::string& packagePath, const std::string& memberName)
{
    std::ifstream input(packagePath, std::ios::binary);
    if (!input)
    {
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad())
    {
        return false;
    }
    zip_fileinfo file{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    file.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    file.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    file.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    file.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    file.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    file.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    if (zipOpenNewFileInZip(writer, memberName.c_str(), &file, nullptr, 0, nullptr, 0, nullptr, kMethodDeflate, 1) !=
        ZIP_OK)
    {
        return false;
    }
    const bool written =
        bytes.empty() || zipWriteInFileInZip(writer, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(writer) == ZIP_OK && written;
}
} // namespace

FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

bool CopyPlayerZipEntries(std::vector<PlayerZipEntry>& entries, const std::string& sourcePath,
                          const std::string& destinationPath, const std::string& oldPrefix,
                          const std::string& newPrefix, const std::string& packagePath, const std::string& memberName)
{
    entries.clear();
    FILE* source = OpenFileUtf8(sourcePath, "rb");
    if (source == nullptr)
    {
        return false;
    }
    zlib_filefunc_def sourceFunctions = OnFile(source);
    unzFile reader = unzOpen2(sourcePath.c_str(), &sourceFunctions);
    if (reader == nullptr)
    {
        std::fclose(source);
        return false;
    }
    std::remove(destinationPath.c_str());
    FILE* destination = OpenFileUtf8(destinationPath, "wb");
    zlib_filefunc_def destinationFunctions = OnFile(destination);
    zipFile writer = destination != nullptr
                         ? zipOpen2(destinationPath.c_str(), APPEND_STATUS_CREATE, nullptr, &destinationFunctions)
                         : nullptr;
    bool ok = writer != nullptr;
    if (ok)
    {
        for (int status = unzGoToFirstFile(reader); ok && status == UNZ_OK; status = unzGoToNextFile(reader))
        {
            ok = CopyCurrentEntry(reader, writer, oldPrefix, newPrefix, entries);
        }
        if (ok && !packagePath.empty() && !memberName.empty())
        {
            ok = AddPackage(writer, packagePath, memberName);
        }
        // The central directory is written only for a complete copy.
        ok = zipClose(writer, nullptr) == ZIP_OK && ok;
    }
    if (destination != nullptr)
    {
        ok = std::fclose(destination) == 0 && ok;
    }
    unzClose(reader);
    std::fclose(source);
    return ok;
}

bool PatchZipCentralDirectory(const std::vector<PlayerZipEntry>& entries, const std::string& destinationPath)
{
    FILE* file = OpenFileUtf8(destinationPath, "r+b");
    if (file == nullptr)
    {
        return false;
    }
    const auto fail = [file]
    {
        std::fclose(file);
        return false;
    };
    if (std::fseek(file, 0, SEEK_END) != 0)
    {
        return fail();
    }
    const long size = std::ftell(file);
    const long tail = std::min(size, kEndRecordSize + kLongestComment);
    if (tail <= kEndRecordSize - 1 || std::fseek(file, size - tail, SEEK_SET) != 0)
    {
        return fail();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(tail));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        return fail();
    }
    // The last end record of the file: searched from the latest place one can start.
    long record = -1;
    for (long at = tail - kEndRecordSize; at >= 0; --at)
    {
        const uint8_t* p = bytes.data() + at;
        if (p[0] == 0x50 && p[1] == 0x4B && p[2] == 0x05 && p[3] == 0x06)
        {
            record = at;
            break;
        }
    }
    if (record < 0)
    {
        return fail();
    }
    const uint16_t count = Word(bytes.data() + record + 10);
    long offset = static_cast<long>(Dword(bytes.data() + record + 16));
    bool complete = true;
    for (uint16_t i = 0; i < count; ++i)
    {
        uint8_t header[kCentralHeaderSize];
        if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(header, 1, sizeof(header), file) != sizeof(header))
        {
            complete = false;
            break;
        }
        const uint16_t nameLength = Word(header + 28);
        std::string name(nameLength, '\0');
        if (nameLength > 0 && std::fread(name.data(), 1, name.size(), file) != name.size())
        {
            complete = false;
            break;
        }
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const PlayerZipEntry& candidate) { return candidate.name == name; });
        if (entry != entries.end())
        {
            const uint8_t version[2] = {static_cast<uint8_t>(entry->versionMadeBy),
                                        static_cast<uint8_t>(entry->versionMadeBy >> 8)};
            const uint8_t attributes[4] = {static_cast<uint8_t>(entry->externalAttributes),
                                           static_cast<uint8_t>(entry->externalAttributes >> 8),
                                           static_cast<uint8_t>(entry->externalAttributes >> 16),
                                           static_cast<uint8_t>(entry->externalAttributes >> 24)};
            if (std::fseek(file, offset + 4, SEEK_SET) != 0 || std::fwrite(version, 1, 2, file) != 2 ||
                std::fseek(file, offset + 38, SEEK_SET) != 0 || std::fwrite(attributes, 1, 4, file) != 4)
            {
                complete = false;
                break;
            }
        }
        offset += static_cast<long>(kCentralHeaderSize) + nameLength + Word(header + 30) + Word(header + 32);
    }
    const bool closed = std::fclose(file) == 0;
    return complete && closed;
}

bool UpdatePlayerZip(const std::string& sourcePath, const std::string& destinationPath, const std::string& oldPrefix,
                     const std::string& newPrefix, const std::string& packagePath, const std::string& memberName)
{
    std::vector<PlayerZipEntry> entries;
    return CopyPlayerZipEntries(entries, sourcePath, destinationPath, oldPrefix, newPrefix, packagePath, memberName) &&
           PatchZipCentralDirectory(entries, destinationPath);
}
