/*
 * Builds a game's archive out of a player archive: entries are copied without recompressing them,
 * those under one prefix are moved to another, and the game's package is added as a further
 * member. UpdatePlayerZip runs two passes that must keep their order. The copy writes and closes
 * the new archive and records each copied entry's name, creator version and external attributes;
 * the patch then reopens the file and puts those values into its central directory. Failures
 * travel back as false plus a text in the failure string.
 */
#include "editor/services/PlayerZip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>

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
    // The stream handed to every later callback is this same FILE pointer, which OnFile stored as
    // opaque.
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
    // The library expects 0 or -1 here, so any other fseek failure value is folded into -1.
    return std::fseek(static_cast<FILE*>(stream), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}
int CloseGiven(voidpf, voidpf)
{
    // Reporting success without closing keeps one fclose per file, in the code that opened it. A
    // real close here would make the caller's later fclose a double close.
    return 0;
}
int ErrorGiven(voidpf, voidpf stream)
{
    return std::ferror(static_cast<FILE*>(stream));
}

// Builds the callback table that ties the zip library to one open FILE. The file must stay open
// until the reader or writer made from the table has been closed.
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

// Zip fields are little-endian whatever the host is: the bytes 34 12 give 0x1234.
uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Dword(const uint8_t* bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Entries are copied through a buffer of this size, whatever size their headers claim.
constexpr size_t kChunkSize = 64 * 1024;

// One entry of the reader's current position into the writer; false (with the reason) on anything that
// would leave the entry out or spoil it. sourceSize bounds every size the entry claims.
bool CopyCurrentEntry(unzFile reader, zipFile writer, const std::string& oldPrefix, const std::string& newPrefix,
                      long sourceSize, std::vector<uint8_t>& buffer, std::vector<PlayerZipEntry>& entries,
                      std::string& failure)
{
    unz_file_info info{};
    // The first call passes no name buffer and only learns the length; the second fills a string
    // of exactly that size.
    if (unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || info.size_filename == 0)
    {
        failure = "an entry of the player archive has no name or cannot be read";
        return false;
    }
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo(reader, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
    {
        failure = "an entry of the player archive cannot be read";
        return false;
    }
    const std::string sourceName = name;
    // Names that don't start with the old prefix stay as they are. With "Player.app/" and
    // "Game.app/", the entry "Player.app/data/a.bin" becomes "Game.app/data/a.bin". An empty old
    // prefix matches every name, so the new one is simply put in front.
    if (name.compare(0, oldPrefix.size(), oldPrefix) == 0)
    {
        name = newPrefix + name.substr(oldPrefix.size());
    }
    // Recorded under the new name, because the patch looks entries up by the names it finds in the
    // finished archive.
    entries.push_back({name, static_cast<uint16_t>(info.version), static_cast<uint32_t>(info.external_fa)});

    // The stored bytes as they are. Other compression methods than deflate would be written as stored
    // garbage: such an archive is refused rather than copied wrong.
    if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflate)
    {
        failure = "the player archive's entry " + sourceName + " uses a compression method that is not copied";
        return false;
    }
    if (info.compressed_size > static_cast<uLong>(sourceSize))
    {
        failure = "the player archive's entry " + sourceName + " claims " + std::to_string(info.compressed_size) +
                  " bytes, more than the whole archive (" + std::to_string(sourceSize) + " bytes): it is damaged";
        return false;
    }
    int method = 0;
    int level = 0;
    // The last argument asks for raw reading: the reads below return the compressed bytes as
    // stored, not inflated ones.
    if (unzOpenCurrentFile2(reader, &method, &level, 1) != UNZ_OK)
    {
        failure = "the player archive's entry " + sourceName + " cannot be opened";
        return false;
    }
    // The size check above ignores where the data starts, which is known only once the entry is
    // open. In a 1,000-byte archive, 200 bytes claimed at position 900 pass the first check but
    // end at 1,100 and are refused here.
    if (unzGetCurrentFileZStreamPos64(reader) + info.compressed_size > static_cast<ZPOS64_T>(sourceSize))
    {
        unzCloseCurrentFile(reader);
        failure = "the player archive's entry " + sourceName + " is cut short: it is damaged";
        return false;
    }

    zip_fileinfo file{};
    // The writer uses a nonzero dosDate as it is and falls back to the separate date fields only
    // when it is 0.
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
    // A deflated entry is opened raw, so its bytes pass through untouched and the level compresses
    // nothing. A stored entry goes through the normal path, where the writer computes size and CRC
    // itself.
    if (zipOpenNewFileInZip2(writer, name.c_str(), &file, nullptr, 0, nullptr, 0, nullptr,
                             deflated ? kMethodDeflate : kMethodStored, deflated ? Z_DEFAULT_COMPRESSION : 0,
                             deflated ? 1 : 0) != ZIP_OK)
    {
        unzCloseCurrentFile(reader);
        failure = "the game's archive cannot be written";
        return false;
    }
    uLong copied = 0;
    bool written = true;
    while (written && copied < info.compressed_size)
    {
        // At most one buffer per pass: a 150,000-byte entry is copied as 65,536, 65,536 and 18,928
        // bytes.
        const uLong want = std::min<uLong>(info.compressed_size - copied, buffer.size());
        const int read = unzReadCurrentFile(reader, buffer.data(), static_cast<unsigned>(want));
        // Running out early isn't reported here; the byte count is compared after both sides have
        // been closed.
        if (read <= 0)
        {
            break;
        }
        written = zipWriteInFileInZip(writer, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
        copied += static_cast<uLong>(read);
    }
    unzCloseCurrentFile(reader);
    // In raw mode the writer never sees the uncompressed data, so the original size and CRC must
    // be supplied from the source's header.
    const int closed =
        deflated ? zipCloseFileInZipRaw(writer, info.uncompressed_size, info.crc) : zipCloseFileInZip(writer);
    // Write errors are checked before the byte count, because a failed write also stops the loop
    // early and would otherwise be blamed on the source archive.
    if (!written || closed != ZIP_OK)
    {
        failure = "the game's archive cannot be written";
        return false;
    }
    if (copied != info.compressed_size)
    {
        failure = "the player archive's entry " + sourceName + " is cut short: it is damaged";
        return false;
    }
    return true;
}

// Compresses the package file into a new member in buffer-sized pieces. The member isn't recorded
// in the entries list, which holds only what was copied from the player archive.
bool AddPackage(zipFile writer, const std::string& packagePath, const std::string& memberName,
                std::vector<uint8_t>& buffer, std::string& failure)
{
    std::ifstream input(packagePath, std::ios::binary);
    if (!input)
    {
        failure = "the game's package " + packagePath + " cannot be read";
        return false;
    }
    zip_fileinfo file{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // dosDate stays 0 here, so the writer takes the member's time from these fields. The tm
    // structure counts years from 1900, hence the addition.
    file.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    file.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    file.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    file.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    file.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    file.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // Level 1 is deflate's fastest setting.
    if (zipOpenNewFileInZip(writer, memberName.c_str(), &file, nullptr, 0, nullptr, 0, nullptr, kMethodDeflate, 1) !=
        ZIP_OK)
    {
        failure = "the game's archive cannot be written";
        return false;
    }
    bool written = true;
    while (written && input)
    {
        input.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize read = input.gcount();
        // The final read usually comes up short and sets the stream's fail state, yet gcount still
        // reports its bytes, which must be written before the loop ends. A package that fills the
        // last buffer exactly yields one extra read of 0 bytes, which counts as success.
        written = read <= 0 || zipWriteInFileInZip(writer, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
    }
    const bool closed = zipCloseFileInZip(writer) == ZIP_OK;
    // Reaching the end of the file sets eof and fail but not bad, so this catches only real read
    // errors.
    if (input.bad())
    {
        failure = "the game's package " + packagePath + " cannot be read";
        return false;
    }
    if (!written || !closed)
    {
        failure = "the game's archive cannot be written";
        return false;
    }
    return true;
}
} // namespace

FILE* OpenFileUtf8(const std::string& path, const char* mode)
{
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

// Writes the destination archive and fills the entries list for the patch. Both output parameters
// are cleared first, so nothing from an earlier call survives. After a false result the list may
// be partial and the destination incomplete, so neither should be used.
bool CopyPlayerZipEntries(std::vector<PlayerZipEntry>& entries, const std::string& sourcePath,
                          const std::string& destinationPath, const std::string& oldPrefix,
                          const std::string& newPrefix, const std::string& packagePath, const std::string& memberName,
                          std::string& failure)
{
    entries.clear();
    failure.clear();
    FILE* source = OpenFileUtf8(sourcePath, "rb");
    long sourceSize = -1;
    // The size is measured before the library gets the file, since it is the limit against which
    // the entries' claimed sizes are tested.
    if (source != nullptr && std::fseek(source, 0, SEEK_END) == 0)
    {
        sourceSize = std::ftell(source);
        std::rewind(source);
    }
    if (source == nullptr || sourceSize < 0)
    {
        if (source != nullptr)
        {
            std::fclose(source);
        }
        failure = "the player archive " + sourcePath + " cannot be read";
        return false;
    }
    zlib_filefunc_def sourceFunctions = OnFile(source);
    unzFile reader = unzOpen2(sourcePath.c_str(), &sourceFunctions);
    if (reader == nullptr)
    {
        std::fclose(source);
        failure = "the player archive " + sourcePath + " is not a zip archive, or is damaged";
        return false;
    }
    // Removing the old file makes the open below create a new one instead of truncating it, so a
    // process that still has the old file open keeps its contents. Nothing to remove is not an
    // error.
    std::remove(destinationPath.c_str());
    FILE* destination = OpenFileUtf8(destinationPath, "wb");
    zlib_filefunc_def destinationFunctions = OnFile(destination);
    zipFile writer = destination != nullptr
                         ? zipOpen2(destinationPath.c_str(), APPEND_STATUS_CREATE, nullptr, &destinationFunctions)
                         : nullptr;
    bool ok = writer != nullptr;
    if (!ok)
    {
        failure = "the game's archive " + destinationPath + " cannot be written";
    }
    else
    {
        std::vector<uint8_t> buffer(kChunkSize);
        unz_global_info global{};
        // An empty archive is treated as a list already at its end; looking for a first entry
        // there would fail and be reported as damage.
        int status = unzGetGlobalInfo(reader, &global) == UNZ_OK && global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE
                                                                                             : unzGoToFirstFile(reader);
        for (; ok && status == UNZ_OK; status = unzGoToNextFile(reader))
        {
            ok = CopyCurrentEntry(reader, writer, oldPrefix, newPrefix, sourceSize, buffer, entries, failure);
        }
        // The loop also advances the reader after a failed copy, so ok is tested first to keep
        // that copy's reason from being overwritten.
        if (ok && status != UNZ_END_OF_LIST_OF_FILE)
        {
            ok = false;
            failure = "the player archive's list of entries is damaged";
        }
        // Leaving either name empty gives a copy without a package.
        if (ok && !packagePath.empty() && !memberName.empty())
        {
            ok = AddPackage(writer, packagePath, memberName, buffer, failure);
        }
        // The central directory is written only for a complete copy.
        const bool closed = zipClose(writer, nullptr) == ZIP_OK;
        if (ok && !closed)
        {
            failure = "the game's archive " + destinationPath + " cannot be written";
        }
        ok = closed && ok;
    }
    // Closed after the writer, whose closing still writes to the file. The fclose result matters
    // because buffered data may reach the disk only now; an earlier failure keeps its own text.
    if (destination != nullptr && std::fclose(destination) != 0 && ok)
    {
        ok = false;
        failure = "the game's archive " + destinationPath + " cannot be written";
    }
    // The reader goes before the file it reads through.
    unzClose(reader);
    std::fclose(source);
    return ok;
}

// Overwrites two fields in the central headers of a closed archive, in place, so no size or offset
// changes. The high byte of the creator version names the system that defines the external
// attributes; Unix permissions, for example, are understood only if both are right. Headers whose
// name isn't in the list are left alone.
bool PatchZipCentralDirectory(const std::vector<PlayerZipEntry>& entries, const std::string& destinationPath)
{
    FILE* file = OpenFileUtf8(destinationPath, "r+b");
    if (file == nullptr)
    {
        return false;
    }
    // Used by the exits before the header loop; from there on, errors clear a flag and share the
    // single close at the end.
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
    // The end record is 22 bytes plus a comment of at most 65,535, so it must start within the
    // last 65,557 bytes.
    const long tail = std::min(size, kEndRecordSize + kLongestComment);
    // Refuses a file too short for an end record, and also a failed ftell, whose -1 becomes the
    // tail.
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
    // Going backwards finds the last signature first. A 1,000-byte archive without a comment
    // matches at once, at 1,000 - 22 = 978. Starting there also keeps the whole fixed record
    // inside the buffer.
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
    // Within the end record, the total number of entries is at byte 10 and the central directory's
    // offset, counted from the start of the file, at byte 16.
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
        // The name directly follows the fixed header, so this read continues without a seek.
        if (nameLength > 0 && std::fread(name.data(), 1, name.size(), file) != name.size())
        {
            complete = false;
            break;
        }
        // The first match wins, so entries sharing a name all receive the values recorded for the
        // first of them.
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const PlayerZipEntry& candidate) { return candidate.name == name; });
        if (entry != entries.end())
        {
            // Split into bytes by hand to get little-endian order on any host: 0x031E is written
            // as 1E 03.
            const uint8_t version[2] = {static_cast<uint8_t>(entry->versionMadeBy),
                                        static_cast<uint8_t>(entry->versionMadeBy >> 8)};
            const uint8_t attributes[4] = {static_cast<uint8_t>(entry->externalAttributes),
                                           static_cast<uint8_t>(entry->externalAttributes >> 8),
                                           static_cast<uint8_t>(entry->externalAttributes >> 16),
                                           static_cast<uint8_t>(entry->externalAttributes >> 24)};
            // Creator version and external attributes sit at bytes 4 and 38 of the header. The
            // seek is also required by C between reading and writing the same stream, just as the
            // one at the top of the loop is before the next read.
            if (std::fseek(file, offset + 4, SEEK_SET) != 0 || std::fwrite(version, 1, 2, file) != 2 ||
                std::fseek(file, offset + 38, SEEK_SET) != 0 || std::fwrite(attributes, 1, 4, file) != 4)
            {
                complete = false;
                break;
            }
        }
        // Name, extra field and comment vary in length, so all three count towards the next
        // header: with a 20-byte name and nothing else it lies 46 + 20 = 66 bytes further on.
        offset += static_cast<long>(kCentralHeaderSize) + nameLength + Word(header + 30) + Word(header + 32);
    }
    // Closing flushes the patched bytes, so a failure here means the patch may not have been
    // written.
    const bool closed = std::fclose(file) == 0;
    return complete && closed;
}

bool UpdatePlayerZip(const std::string& sourcePath, const std::string& destinationPath, const std::string& oldPrefix,
                     const std::string& newPrefix, const std::string& packagePath, const std::string& memberName,
                     std::string& failure)
{
    // Strings and buffers allocate throughout both passes; callers get false and a text instead of
    // an exception.
    try
    {
        std::vector<PlayerZipEntry> entries;
        if (!CopyPlayerZipEntries(entries, sourcePath, destinationPath, oldPrefix, newPrefix, packagePath, memberName,
                                  failure))
        {
            return false;
        }
        // Needs the finished, closed archive because it opens the file again by path. The patch
        // returns no reason of its own, so the text is supplied here.
        if (!PatchZipCentralDirectory(entries, destinationPath))
        {
            failure = "the game's archive " + destinationPath + " cannot be finished";
            return false;
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // This handler has to stand before the general one, since bad_alloc derives from
        // std::exception and would be caught there.
        failure = "out of memory while the game's archive was written";
    }
    catch (const std::exception& error)
    {
        failure = error.what();
    }
    return false;
}
