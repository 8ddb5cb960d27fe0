#pragma once
// A ustar reader and writer behind a small C-style API: an archive is an mtar_t whose callbacks read,
// write, seek and close its stream, so the same code runs over a file or over a buffer in memory.
// Functions return MTAR_ESUCCESS (0) or one of the negative MTAR_E* codes. An mtar_t is one stream with
// one position: callers serialise their use of it.

#include <cstddef>

namespace Tvr
{
constexpr int MTAR_ESUCCESS = 0;
constexpr int MTAR_EFAILURE = -1;
constexpr int MTAR_EOPENFAIL = -2;
constexpr int MTAR_EREADFAIL = -3;
constexpr int MTAR_EWRITEFAIL = -4;
constexpr int MTAR_ESEEKFAIL = -5;
constexpr int MTAR_EBADCHKSUM = -6;
constexpr int MTAR_ENULLRECORD = -7;
constexpr int MTAR_ENOTFOUND = -8;
// The checksum matches but a field that decides the layout (the size) cannot be used.
constexpr int MTAR_EBADHEADER = -9;

// Member types, as stored in the header's type flag.
constexpr unsigned MTAR_TREG = '0';
constexpr unsigned MTAR_TLNK = '1';
constexpr unsigned MTAR_TSYM = '2';
constexpr unsigned MTAR_TCHR = '3';
constexpr unsigned MTAR_TBLK = '4';
constexpr unsigned MTAR_TDIR = '5';
constexpr unsigned MTAR_TFIFO = '6';

constexpr unsigned MTAR_RECORD_SIZE = 512;
// A ustar path is a 155-byte prefix, '/', and a 100-byte name.
constexpr unsigned MTAR_NAME_CAPACITY = 155 + 1 + 100;
constexpr unsigned MTAR_LINKNAME_CAPACITY = 100;

struct mtar_header_t
{
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned size = 0;
    unsigned mtime = 0;
    unsigned type = 0;
    // The whole path: a ustar header's prefix and name are joined with '/'. Bytes exactly as stored.
    char name[MTAR_NAME_CAPACITY + 1] = {};
    char linkname[MTAR_LINKNAME_CAPACITY + 1] = {};
};

struct mtar_t
{
    int (*read)(mtar_t* tar, void* data, unsigned size) = nullptr;
    int (*write)(mtar_t* tar, const void* data, unsigned size) = nullptr;
    int (*seek)(mtar_t* tar, unsigned pos) = nullptr;
    int (*close)(mtar_t* tar) = nullptr;
    void* stream = nullptr;
    // Byte offset in the stream; archives are limited to 4 GiB.
    unsigned pos = 0;
    // Bytes of the current member's data still to be read or written.
    unsigned remaining_data = 0;
    unsigned last_header = 0;
};

const char* mtar_strerror(int err);

// mode "r" (or "rb") reads the first header and fails with its error when it is not valid; "w" (or "wb")
// creates or truncates the file. On failure the archive is left closed.
int mtar_open(mtar_t* tar, const char* filename, const char* mode);
// A read-only archive over size bytes at data. The bytes are not copied: they must stay alive and unchanged
// until mtar_close. MTAR_EOPENFAIL when there is no buffer; otherwise the first header's error, as mtar_open.
int mtar_memory_open(mtar_t* tar, const void* data, size_t size);
int mtar_close(mtar_t* tar);

int mtar_seek(mtar_t* tar, unsigned pos);
int mtar_rewind(mtar_t* tar);
// Moves past the header at the current position and its data, padded to 512 bytes.
int mtar_next(mtar_t* tar);
// Positions the archive at the header of the last member named exactly name (later members replace earlier
// ones, as when a package is extracted), and fills h when it is not null.
int mtar_find(mtar_t* tar, const char* name, mtar_header_t* h);
// Reads the header at the current position and leaves the position there.
int mtar_read_header(mtar_t* tar, mtar_header_t* h);
// Reads the data of the member whose header is at the current position, in one call or in several
// consecutive ones; asking for more than the member holds fails. Back at the header once all is read.
int mtar_read_data(mtar_t* tar, void* ptr, unsigned size);

int mtar_write_header(mtar_t* tar, const mtar_header_t* h);
int mtar_write_file_header(mtar_t* tar, const char* name, unsigned size);
int mtar_write_dir_header(mtar_t* tar, const char* name);
// Writes member data after its header; once the declared size is complete, pads it to 512 bytes.
int mtar_write_data(mtar_t* tar, const void* data, unsigned size);
// Writes the end marker: two 512-byte records of zeros.
int mtar_finalize(mtar_t* tar);
} // namespace Tvr
