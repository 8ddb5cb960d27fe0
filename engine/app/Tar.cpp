/*
 * Reads and writes tar archives through four callbacks (read, write, seek, close), which a disk
 * file and a memory buffer each fill in their own way. The open functions install the callbacks,
 * and the Stream helpers call them and keep the archive's position in step. Reading a header
 * leaves the position on that header, so a caller can look at a member, then read its data or move
 * to the next one. Writing goes strictly in order: a header, exactly the data it declared, then
 * the next header or the end marker. The count of data bytes still due, kept in the archive,
 * enforces that order and lets a member be read or written in pieces.
 */
#include "engine/app/Tar.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/types.h>
#include <unistd.h>

namespace Tvr
{
namespace
{
// Offsets and lengths of the ustar header fields.
constexpr size_t kNameOffset = 0, kNameLength = 100;
constexpr size_t kModeOffset = 100, kModeLength = 8;
constexpr size_t kOwnerOffset = 108, kOwnerLength = 8;
constexpr size_t kGroupOffset = 116, kGroupLength = 8;
constexpr size_t kSizeOffset = 124, kSizeLength = 12;
constexpr size_t kMtimeOffset = 136, kMtimeLength = 12;
constexpr size_t kChecksumOffset = 148, kChecksumLength = 8;
constexpr size_t kTypeOffset = 156;
constexpr size_t kLinkNameOffset = 157, kLinkNameLength = 100;
constexpr size_t kMagicOffset = 257;
constexpr size_t kVersionOffset = 263;
constexpr size_t kPrefixOffset = 345, kPrefixLength = 155;

// POSIX ustar magic. GNU's own format writes "ustar  \0" and keeps other data where the prefix would be,
// so only this magic has its prefix joined.
constexpr char kUstarMagic[6] = {'u', 's', 't', 'a', 'r', '\0'};

// The last offset an unsigned 32-bit position can hold. End positions are worked out in 64 bits
// and compared with this before they are stored, so they cannot wrap round to the start.
constexpr uint64_t kMaxPosition = UINT32_MAX;

// The stream behind an archive in memory. The bytes belong to the caller; only this small record
// is owned by the archive. offset never exceeds size, which MemoryRead relies on.
struct MemoryStream
{
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
};

using RawHeader = unsigned char[MTAR_RECORD_SIZE];

// Tar data fills whole records: with a multiple of 512, 700 becomes 1024, 512 stays 512 and 0
// stays 0. The 64-bit type keeps a size near 4 GiB from wrapping.
uint64_t RoundUp(uint64_t value, uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

int FileRead(mtar_t* tar, void* data, unsigned size)
{
    FILE* file = static_cast<FILE*>(tar->stream);
    return std::fread(data, 1, size, file) == size ? MTAR_ESUCCESS : MTAR_EREADFAIL;
}

int FileWrite(mtar_t* tar, const void* data, unsigned size)
{
    FILE* file = static_cast<FILE*>(tar->stream);
    return std::fwrite(data, 1, size, file) == size ? MTAR_ESUCCESS : MTAR_EWRITEFAIL;
}

// Reading reads at the archive's own position with pread: one call per read, where a seek and a
// buffered read would take two and fill a 4 KiB buffer for a 512-byte header.
int FileReadAt(mtar_t* tar, void* data, unsigned size)
{
    const int descriptor = fileno(static_cast<FILE*>(tar->stream));
    size_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. tar->pos
    // stays fixed meanwhile; StepStream moves it once the whole read has succeeded.
    while (done < size)
    {
        const ssize_t got = pread(descriptor, static_cast<char*>(data) + done, size - done,
                                  static_cast<off_t>(tar->pos) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        // 0 means the end of the file: a partly filled block counts as a failed read, not as a
        // short success.
        if (got <= 0)
        {
            return MTAR_EREADFAIL;
        }
        done += static_cast<size_t>(got);
    }
    return MTAR_ESUCCESS;
}

// The position lives in the archive: reading at it needs no seek of the file.
int FileSeekForReading(mtar_t*, unsigned)
{
    // Succeeds for any position, even beyond the end of the file; the next read there is what
    // fails.
    return MTAR_ESUCCESS;
}

int FileSeek(mtar_t* tar, unsigned pos)
{
    FILE* file = static_cast<FILE*>(tar->stream);
    // fseeko takes an off_t, so offsets above 2 GiB also work where long has 32 bits.
    return fseeko(file, static_cast<off_t>(pos), SEEK_SET) == 0 ? MTAR_ESUCCESS : MTAR_ESEEKFAIL;
}

int FileClose(mtar_t* tar)
{
    FILE* file = static_cast<FILE*>(tar->stream);
    // fclose flushes what stdio still buffers, so a full disk may show up only here. A writer has
    // to check this result as well as those of its writes.
    return std::fclose(file) == 0 ? MTAR_ESUCCESS : MTAR_EFAILURE;
}

int MemoryRead(mtar_t* tar, void* data, unsigned size)
{
    MemoryStream* memory = static_cast<MemoryStream*>(tar->stream);
    // Compared by subtraction, which cannot underflow because offset is at most size; offset +
    // size could overflow where size_t has 32 bits.
    if (size > memory->size - memory->offset)
    {
        return MTAR_EREADFAIL;
    }
    if (size > 0)
    {
        std::memcpy(data, memory->data + memory->offset, size);
    }
    memory->offset += size;
    return MTAR_ESUCCESS;
}

int MemoryWrite(mtar_t*, const void*, unsigned)
{
    // The buffer is the caller's and read-only, so an archive in memory refuses every write.
    return MTAR_EWRITEFAIL;
}

// Seeking to the very end is allowed (that is where reading stops); beyond it is not.
int MemorySeek(mtar_t* tar, unsigned pos)
{
    MemoryStream* memory = static_cast<MemoryStream*>(tar->stream);
    if (pos > memory->size)
    {
        return MTAR_ESEEKFAIL;
    }
    memory->offset = pos;
    return MTAR_ESUCCESS;
}

int MemoryClose(mtar_t* tar)
{
    delete static_cast<MemoryStream*>(tar->stream);
    return MTAR_ESUCCESS;
}

// Runs one read or write of size bytes and moves the position past them when it succeeds. Header positions
// are 32-bit: a step past the largest one fails with failure, as a package that grew past 4 GiB could not be
// read back.
template <class Step> int StepStream(mtar_t* tar, unsigned size, int failure, Step step)
{
    // Checked before the callback runs, so a refused step neither touches the stream nor moves the
    // position.
    if (static_cast<uint64_t>(tar->pos) + size > kMaxPosition)
    {
        return failure;
    }
    const int err = step();
    if (err == MTAR_ESUCCESS)
    {
        tar->pos += size;
    }
    return err;
}

int StreamRead(mtar_t* tar, void* data, unsigned size)
{
    return StepStream(tar, size, MTAR_EREADFAIL, [&] { return tar->read(tar, data, size); });
}

int StreamWrite(mtar_t* tar, const void* data, unsigned size)
{
    return StepStream(tar, size, MTAR_EWRITEFAIL, [&] { return tar->write(tar, data, size); });
}

int StreamSeek(mtar_t* tar, unsigned pos)
{
    // The stored position changes only when the stream accepted the seek, so the two do not drift
    // apart.
    const int err = tar->seek(tar, pos);
    if (err == MTAR_ESUCCESS)
    {
        tar->pos = pos;
    }
    return err;
}

int WriteZeros(mtar_t* tar, unsigned count)
{
    static const unsigned char zeros[MTAR_RECORD_SIZE] = {};
    while (count > 0)
    {
        // Goes out in pieces no larger than the static block: the 1024 bytes of an end marker take
        // two writes of 512.
        const unsigned chunk = count < MTAR_RECORD_SIZE ? count : MTAR_RECORD_SIZE;
        const int err = StreamWrite(tar, zeros, chunk);
        if (err != MTAR_ESUCCESS)
        {
            return err;
        }
        count -= chunk;
    }
    return MTAR_ESUCCESS;
}

// A numeric field: octal digits, optionally led by spaces and ended by spaces or NULs, or GNU's base-256
// form (first byte 0x80) for large positive values. An empty field reads as 0.
bool ParseNumber(const unsigned char* field, size_t length, uint64_t& value)
{
    value = 0;
    if (field[0] == 0x80)
    {
        for (size_t i = 1; i < length; ++i)
        {
            // Tested before the shift: once any of the top 8 bits is set, another byte would push
            // it out and give a wrong, smaller number.
            if (value > (UINT64_MAX >> 8))
            {
                return false;
            }
            value = (value << 8) | field[i];
        }
        return true;
    }
    size_t i = 0;
    while (i < length && field[i] == ' ')
    {
        ++i;
    }
    // Stops at the first byte that is not an octal digit: "0000644" and a NUL give 420.
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i)
    {
        if (value > (UINT64_MAX >> 3))
        {
            return false;
        }
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    }
    // What follows the digits may only be padding. A field such as "12x" or "0089" is refused
    // instead of being read as its leading digits.
    for (; i < length; ++i)
    {
        if (field[i] != ' ' && field[i] != '\0')
        {
            return false;
        }
    }
    return true;
}

// For fields that reading a member does not depend on: an unreadable or oversized mode, owner or
// time becomes 0 and the member stays usable. The size must not go through here, since a wrong 0
// would make the next data record be taken for a header.
unsigned ParseLenient(const unsigned char* field, size_t length)
{
    uint64_t value = 0;
    return ParseNumber(field, length, value) && value <= UINT32_MAX ? static_cast<unsigned>(value) : 0;
}

// The sum of the header's bytes with the checksum field counted as spaces. Some old writers summed
// signed chars, so both sums are offered.
void ComputeChecksums(const unsigned char* raw, uint64_t& unsignedSum, int64_t& signedSum)
{
    unsignedSum = 0;
    signedSum = 0;
    for (size_t i = 0; i < MTAR_RECORD_SIZE; ++i)
    {
        // The field cannot take part in its own sum, so its eight bytes count as spaces, 256 in
        // total, when writing as well as when checking.
        const bool inField = i >= kChecksumOffset && i < kChecksumOffset + kChecksumLength;
        const unsigned char byte = inField ? static_cast<unsigned char>(' ') : raw[i];
        unsignedSum += byte;
        // The sums differ only when a byte is 0x80 or above: 0xE9 adds 233 to one and takes 23
        // from the other.
        signedSum += static_cast<signed char>(byte);
    }
}

void CopyField(char* out, const unsigned char* field, size_t length)
{
    // A field filled to its last byte has no NUL, so the search is bounded by the field's length.
    // out needs room for length + 1 bytes.
    const size_t used = strnlen(reinterpret_cast<const char*>(field), length);
    std::memcpy(out, field, used);
    out[used] = '\0';
}

int RawToHeader(mtar_header_t* h, const unsigned char* raw)
{
    // A block of zeros is the end marker, not a damaged header. It has to be recognised before the
    // checksum test, which would reject it for having no digits.
    bool allZero = true;
    for (size_t i = 0; i < MTAR_RECORD_SIZE && allZero; ++i)
    {
        allZero = raw[i] == 0;
    }
    if (allZero)
    {
        return MTAR_ENULLRECORD;
    }

    // ParseNumber reads an empty field as 0 and also accepts base-256. Neither is a valid checksum
    // here, so at least one octal digit is required and a first byte of 0x80 is refused.
    uint64_t stored = 0;
    size_t digits = 0;
    for (size_t i = 0; i < kChecksumLength; ++i)
    {
        const unsigned char c = raw[kChecksumOffset + i];
        digits += c >= '0' && c <= '7' ? 1 : 0;
    }
    if (digits == 0 || raw[kChecksumOffset] == 0x80 || !ParseNumber(raw + kChecksumOffset, kChecksumLength, stored))
    {
        return MTAR_EBADCHKSUM;
    }
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    ComputeChecksums(raw, unsignedSum, signedSum);
    if (stored != unsignedSum && static_cast<int64_t>(stored) != signedSum)
    {
        return MTAR_EBADCHKSUM;
    }

    // Unlike the other numbers, a bad size rejects the header: the place of every later member
    // depends on it. Sizes above 32 bits are refused because they do not fit the header struct.
    uint64_t size = 0;
    if (!ParseNumber(raw + kSizeOffset, kSizeLength, size) || size > UINT32_MAX)
    {
        return MTAR_EBADHEADER;
    }

    // Reached only when every check has passed, so a rejected block leaves the caller's header as
    // it was.
    mtar_header_t header;
    header.size = static_cast<unsigned>(size);
    header.mode = ParseLenient(raw + kModeOffset, kModeLength);
    header.owner = ParseLenient(raw + kOwnerOffset, kOwnerLength);
    header.mtime = ParseLenient(raw + kMtimeOffset, kMtimeLength);
    header.type = raw[kTypeOffset];
    CopyField(header.linkname, raw + kLinkNameOffset, kLinkNameLength);

    // The slash between prefix and name is not stored and is put back here: prefix "ui/icons" and
    // name "ok.png" give "ui/icons/ok.png". With no prefix, used stays 0 and the name starts the
    // buffer.
    size_t used = 0;
    if (std::memcmp(raw + kMagicOffset, kUstarMagic, sizeof(kUstarMagic)) == 0 && raw[kPrefixOffset] != 0)
    {
        CopyField(header.name, raw + kPrefixOffset, kPrefixLength);
        used = std::strlen(header.name);
        header.name[used++] = '/';
    }
    CopyField(header.name + used, raw + kNameOffset, kNameLength);
    *h = header;
    return MTAR_ESUCCESS;
}

// Writes value as zero-padded octal in length - 1 digits followed by a NUL; false when it does not fit.
bool WriteOctal(unsigned char* field, size_t length, uint64_t value)
{
    field[length - 1] = '\0';
    // Fills from the last digit backwards: 436 in an 8-byte field becomes "0000664" and a NUL.
    // Whatever is left of value after the first digit did not fit; the field then holds only the
    // low digits.
    for (size_t i = length - 1; i-- > 0;)
    {
        field[i] = static_cast<unsigned char>('0' + (value & 7));
        value >>= 3;
    }
    return value == 0;
}

// Splits a path into the ustar prefix and name. The shortest prefix that lets the rest fit in the name
// field is taken; false when the path is empty or no '/' gives a prefix of at most 155 bytes and a
// non-empty name of at most 100.
bool SplitName(const char* path, size_t length, size_t& prefixLength)
{
    prefixLength = 0;
    if (length == 0)
    {
        return false;
    }
    if (length <= kNameLength)
    {
        return true;
    }
    // For a 120-byte path with slashes at 10 and 30, the first leaves 109 bytes, too many for the
    // name; the second leaves 89, so the prefix is 30 bytes long. A slash at 0 is skipped, as an
    // empty prefix would lose it when the header is read back.
    for (size_t i = 0; i < length && i <= kPrefixLength; ++i)
    {
        if (path[i] == '/' && i > 0 && length - i - 1 <= kNameLength && length - i - 1 > 0)
        {
            prefixLength = i;
            return true;
        }
    }
    return false;
}

int HeaderToRaw(unsigned char* raw, const mtar_header_t* h)
{
    // Fields not set below stay NUL, and text shorter than its field is already terminated.
    std::memset(raw, 0, MTAR_RECORD_SIZE);
    // Names beyond 100 bytes are kept whole through the ustar prefix; a path that fits neither field is
    // refused rather than cut, since a cut name would load as a different asset.
    const size_t nameLength = strnlen(h->name, sizeof(h->name));
    size_t prefixLength = 0;
    // A length equal to the whole array means that no NUL was found in it, so the name has no
    // known end and is refused too.
    if (nameLength == sizeof(h->name) || !SplitName(h->name, nameLength, prefixLength))
    {
        TVR_LOG_MESSAGE("Tar: the member name \"%.*s\" does not fit a ustar header (a name of up to 100 bytes, "
                        "or a '/' splitting it into up to 155 + 100)",
                        static_cast<int>(nameLength), h->name);
        return MTAR_EFAILURE;
    }
    const size_t linkLength = strnlen(h->linkname, sizeof(h->linkname));
    if (linkLength > kLinkNameLength)
    {
        TVR_LOG_MESSAGE("Tar: the link target of \"%s\" is over 100 bytes", h->name);
        return MTAR_EFAILURE;
    }
    // The + 1 steps over the slash at the split, which neither field stores; RawToHeader adds it
    // again.
    if (prefixLength > 0)
    {
        std::memcpy(raw + kPrefixOffset, h->name, prefixLength);
        std::memcpy(raw + kNameOffset, h->name + prefixLength + 1, nameLength - prefixLength - 1);
    }
    else
    {
        std::memcpy(raw + kNameOffset, h->name, nameLength);
    }
    if (!WriteOctal(raw + kModeOffset, kModeLength, h->mode) || !WriteOctal(raw + kOwnerOffset, kOwnerLength, h->owner))
    {
        TVR_LOG_MESSAGE("Tar: the mode or owner of \"%s\" does not fit a ustar header", h->name);
        return MTAR_EFAILURE;
    }
    WriteOctal(raw + kGroupOffset, kGroupLength, 0);
    // The result needs no check: the largest 32-bit size, 4294967295, is 37777777777 in octal,
    // exactly the 11 digits this field holds.
    WriteOctal(raw + kSizeOffset, kSizeLength, h->size);
    WriteOctal(raw + kMtimeOffset, kMtimeLength, h->mtime);
    raw[kTypeOffset] = static_cast<unsigned char>(h->type);
    std::memcpy(raw + kLinkNameOffset, h->linkname, linkLength);
    std::memcpy(raw + kMagicOffset, kUstarMagic, sizeof(kUstarMagic));
    raw[kVersionOffset] = '0';
    raw[kVersionOffset + 1] = '0';

    // The sum covers every other field, so it has to come last; a field changed after this makes
    // the header invalid.
    uint64_t unsignedSum = 0;
    int64_t signedSum = 0;
    ComputeChecksums(raw, unsignedSum, signedSum);
    // Six digits, a NUL and then a space, the usual layout of this field. Six are enough: 512
    // bytes of 255 add up to 130560, below 262144.
    WriteOctal(raw + kChecksumOffset, 7, unsignedSum);
    raw[kChecksumOffset + 7] = ' ';
    return MTAR_ESUCCESS;
}

// Reads the first header as a test that this is a tar at all. The position stays at 0, so the
// caller starts on the first member. On failure the stream is closed and the archive cleared; an
// archive that begins with its end marker fails as well, with MTAR_ENULLRECORD.
int OpenRead(mtar_t* tar)
{
    mtar_header_t h;
    const int err = mtar_read_header(tar, &h);
    if (err != MTAR_ESUCCESS)
    {
        mtar_close(tar);
    }
    return err;
}
} // namespace

const char* mtar_strerror(int err)
{
    switch (err)
    {
    case MTAR_ESUCCESS:
        return "success";
    case MTAR_EFAILURE:
        return "failure";
    case MTAR_EOPENFAIL:
        return "could not open";
    case MTAR_EREADFAIL:
        return "could not read";
    case MTAR_EWRITEFAIL:
        return "could not write";
    case MTAR_ESEEKFAIL:
        return "could not seek";
    case MTAR_EBADCHKSUM:
        return "bad checksum";
    case MTAR_ENULLRECORD:
        return "null record";
    case MTAR_ENOTFOUND:
        return "file not found";
    case MTAR_EBADHEADER:
        return "bad header";
    default:
        return "unknown error";
    }
}

int mtar_open(mtar_t* tar, const char* filename, const char* mode)
{
    *tar = mtar_t{};
    if (filename == nullptr || mode == nullptr)
    {
        return MTAR_EOPENFAIL;
    }
    // These four modes are the only ones: there is no appending, and opening for writing empties
    // an existing file.
    const bool reading = std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0;
    const bool writing = std::strcmp(mode, "w") == 0 || std::strcmp(mode, "wb") == 0;
    if (!reading && !writing)
    {
        return MTAR_EOPENFAIL;
    }
    FILE* file = std::fopen(filename, reading ? "rb" : "wb");
    if (file == nullptr)
    {
        return MTAR_EOPENFAIL;
    }
    // The callbacks and the stream must be in place before OpenRead, which already reads through
    // them.
    tar->read = reading ? FileReadAt : FileRead;
    tar->write = FileWrite;
    tar->seek = reading ? FileSeekForReading : FileSeek;
    tar->close = FileClose;
    tar->stream = file;
    return reading ? OpenRead(tar) : MTAR_ESUCCESS;
}

int mtar_memory_open(mtar_t* tar, const void* data, size_t size)
{
    *tar = mtar_t{};
    if (data == nullptr)
    {
        return MTAR_EOPENFAIL;
    }
    // The nothrow form turns a lack of memory into an error code, like the other failures here.
    // From OpenRead on, mtar_close frees this record, also when the first header is bad.
    MemoryStream* memory = new (std::nothrow) MemoryStream;
    if (memory == nullptr)
    {
        return MTAR_EOPENFAIL;
    }
    memory->data = static_cast<const unsigned char*>(data);
    memory->size = size;
    tar->read = MemoryRead;
    tar->write = MemoryWrite;
    tar->seek = MemorySeek;
    tar->close = MemoryClose;
    tar->stream = memory;
    return OpenRead(tar);
}

int mtar_close(mtar_t* tar)
{
    // The archive is cleared even when closing fails, since the stream is gone either way. A
    // second close then finds no callback and succeeds.
    const int err = tar->close != nullptr ? tar->close(tar) : MTAR_ESUCCESS;
    *tar = mtar_t{};
    return err;
}

int mtar_seek(mtar_t* tar, unsigned pos)
{
    // Drops a partly read member, so that the next mtar_read_data starts with a header again. pos
    // should therefore be the start of a header.
    tar->remaining_data = 0;
    return StreamSeek(tar, pos);
}

int mtar_rewind(mtar_t* tar)
{
    tar->remaining_data = 0;
    tar->last_header = 0;
    return StreamSeek(tar, 0);
}

int mtar_next(mtar_t* tar)
{
    mtar_header_t h;
    const int err = mtar_read_header(tar, &h);
    if (err != MTAR_ESUCCESS)
    {
        return err;
    }
    // The position still stands on the header just read. A member at 0 with 700 bytes of data is
    // followed by one at 0 + 512 + 1024 = 1536.
    const uint64_t next = tar->pos + MTAR_RECORD_SIZE + RoundUp(h.size, MTAR_RECORD_SIZE);
    if (next > kMaxPosition)
    {
        return MTAR_ESEEKFAIL;
    }
    return mtar_seek(tar, static_cast<unsigned>(next));
}

int mtar_find(mtar_t* tar, const char* name, mtar_header_t* h)
{
    int err = mtar_rewind(tar);
    if (err != MTAR_ESUCCESS)
    {
        return err;
    }
    bool found = false;
    unsigned foundPos = 0;
    mtar_header_t header;
    mtar_header_t foundHeader;
    // The scan goes on after a match, so with duplicate names the last member wins, as when a tar
    // is unpacked in order. The cost is a pass over every header on each call.
    while ((err = mtar_read_header(tar, &header)) == MTAR_ESUCCESS)
    {
        if (std::strcmp(header.name, name) == 0)
        {
            found = true;
            foundPos = tar->pos;
            foundHeader = header;
        }
        if ((err = mtar_next(tar)) != MTAR_ESUCCESS)
        {
            break;
        }
    }
    // A match counts even if the scan later ended in an error. Seeking back to its header lets
    // mtar_read_data follow directly.
    if (found)
    {
        err = mtar_seek(tar, foundPos);
        if (err == MTAR_ESUCCESS && h != nullptr)
        {
            *h = foundHeader;
        }
        return err;
    }
    // Both the end marker and the plain end of the data mean that the name is not there. Other
    // errors, such as a bad checksum, are passed on because the rest was not searched.
    return err == MTAR_ENULLRECORD || err == MTAR_EREADFAIL ? MTAR_ENOTFOUND : err;
}

int mtar_read_header(mtar_t* tar, mtar_header_t* h)
{
    RawHeader raw;
    tar->last_header = tar->pos;
    int err = StreamRead(tar, raw, MTAR_RECORD_SIZE);
    if (err != MTAR_ESUCCESS)
    {
        return err;
    }
    // Going back to the header is what lets mtar_next and mtar_read_data read it again from the
    // current position.
    err = StreamSeek(tar, tar->last_header);
    if (err != MTAR_ESUCCESS)
    {
        return err;
    }
    mtar_header_t header;
    err = RawToHeader(&header, raw);
    if (err == MTAR_ESUCCESS && h != nullptr)
    {
        *h = header;
    }
    return err;
}

int mtar_read_data(mtar_t* tar, void* ptr, unsigned size)
{
    int err = MTAR_ESUCCESS;
    // 0 means that no member is in progress: the header at the current position is read for the
    // size, then skipped. Later calls carry on in the data without reading it again.
    if (tar->remaining_data == 0)
    {
        mtar_header_t h;
        if ((err = mtar_read_header(tar, &h)) != MTAR_ESUCCESS)
        {
            return err;
        }
        if ((err = StreamSeek(tar, tar->pos + MTAR_RECORD_SIZE)) != MTAR_ESUCCESS)
        {
            return err;
        }
        tar->remaining_data = h.size;
    }
    // Reading on past the member would hand out the next header as data.
    err = size > tar->remaining_data ? MTAR_EREADFAIL : StreamRead(tar, ptr, size);
    if (err != MTAR_ESUCCESS)
    {
        // A failed read ends the member and returns to its header, so the next call starts from
        // its first byte.
        tar->remaining_data = 0;
        StreamSeek(tar, tar->last_header);
        return err;
    }
    tar->remaining_data -= size;
    // After the last byte the position goes back to the header: mtar_next can move on from there,
    // and another read delivers the same member again.
    return tar->remaining_data == 0 ? StreamSeek(tar, tar->last_header) : MTAR_ESUCCESS;
}

int mtar_write_header(mtar_t* tar, const mtar_header_t* h)
{
    // A header after an unfinished member would be read as that member's data.
    if (tar->remaining_data != 0)
    {
        TVR_LOG_MESSAGE("Tar: \"%.*s\" follows a member whose data was not completely written",
                        static_cast<int>(strnlen(h->name, sizeof(h->name))), h->name);
        return MTAR_EFAILURE;
    }
    RawHeader raw;
    int err = HeaderToRaw(raw, h);
    if (err != MTAR_ESUCCESS)
    {
        return err;
    }
    // The whole member, padding included, has to fit before its header is written; otherwise the
    // archive could end in a header whose data has no room.
    if (static_cast<uint64_t>(tar->pos) + MTAR_RECORD_SIZE + RoundUp(h->size, MTAR_RECORD_SIZE) > kMaxPosition)
    {
        return MTAR_EWRITEFAIL;
    }
    // Kept now because the write moves tar->pos past the header.
    const unsigned headerPos = tar->pos;
    if ((err = StreamWrite(tar, raw, MTAR_RECORD_SIZE)) != MTAR_ESUCCESS)
    {
        return err;
    }
    tar->last_header = headerPos;
    tar->remaining_data = h->size;
    return MTAR_ESUCCESS;
}

namespace
{
int WriteMemberHeader(mtar_t* tar, const char* name, unsigned type, unsigned mode, unsigned size)
{
    mtar_header_t h;
    // strcpy has no limit of its own, so the length is tested first. Whether the name can be split
    // into prefix and name is decided later, in HeaderToRaw.
    if (std::strlen(name) > MTAR_NAME_CAPACITY)
    {
        TVR_LOG_MESSAGE("Tar: the member name \"%s\" is longer than a ustar header can hold", name);
        return MTAR_EFAILURE;
    }
    std::strcpy(h.name, name);
    h.size = size;
    h.type = type;
    h.mode = mode;
    return mtar_write_header(tar, &h);
}
} // namespace

int mtar_write_file_header(mtar_t* tar, const char* name, unsigned size)
{
    return WriteMemberHeader(tar, name, MTAR_TREG, 0664, size);
}

int mtar_write_dir_header(mtar_t* tar, const char* name)
{
    // With a size of 0 no data is due, so the next header may follow at once, without a call to
    // mtar_write_data.
    return WriteMemberHeader(tar, name, MTAR_TDIR, 0775, 0);
}

int mtar_write_data(mtar_t* tar, const void* data, unsigned size)
{
    // Data may come in several calls, but never more than the header declared: the surplus would
    // lie where a reader expects padding or the next header.
    if (size > tar->remaining_data)
    {
        TVR_LOG_MESSAGE("Tar: %u bytes of data do not fit the %u the member header declared", size,
                        tar->remaining_data);
        return MTAR_EFAILURE;
    }
    if (size > 0)
    {
        const int err = StreamWrite(tar, data, size);
        if (err != MTAR_ESUCCESS)
        {
            return err;
        }
    }
    // Reached only after a successful write. A failed one leaves the count above 0, which makes
    // mtar_write_header and mtar_finalize refuse to go on.
    tar->remaining_data -= size;
    if (tar->remaining_data == 0)
    {
        // Pads the finished member to a full record: a header at 0 and 700 bytes end at 1212, so
        // 324 zeros bring the position to 1536, where the next header belongs.
        return WriteZeros(tar, static_cast<unsigned>(RoundUp(tar->pos, MTAR_RECORD_SIZE) - tar->pos));
    }
    return MTAR_ESUCCESS;
}

int mtar_finalize(mtar_t* tar)
{
    if (tar->remaining_data != 0)
    {
        TVR_LOG_MESSAGE("%s", "Tar: the last member's data was not completely written; no end marker written");
        return MTAR_EFAILURE;
    }
    // Two records of zeros end a tar; the reader here stops at the first. The stream stays open,
    // and mtar_close still has to flush it.
    return WriteZeros(tar, MTAR_RECORD_SIZE * 2);
}
} // namespace Tvr
