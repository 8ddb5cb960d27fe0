#include "engine/core/Archive.h"

#include "engine/core/FieldID.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <new>

namespace Tvr
{
namespace
{
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordSize = 32;
constexpr unsigned char kFiller = 0xEF;
constexpr unsigned char kMagic[4] = {'R', 'A', 'Z', 'Q'};
constexpr uint32_t kVersion = 1;

// The format is little-endian whatever the host is. On a little-endian host a field is one plain move;
// the byte loops serve other hosts (the compiler does not always fuse them into one store).
template <class T> void StoreLittle(unsigned char* at, T value)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(at, &value, sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            at[i] = static_cast<unsigned char>(value >> (8 * i));
        }
    }
}

template <class T> T LoadLittle(const unsigned char* at)
{
    T value = 0;
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(&value, at, sizeof(T));
    }
    else
    {
        for (size_t i = 0; i < sizeof(T); ++i)
        {
            value |= static_cast<T>(at[i]) << (8 * i);
        }
    }
    return value;
}

void StoreU32(unsigned char* at, uint32_t value)
{
    StoreLittle(at, value);
}

void StoreU64(unsigned char* at, uint64_t value)
{
    StoreLittle(at, value);
}

uint32_t LoadU32(const unsigned char* at)
{
    return LoadLittle<uint32_t>(at);
}

uint64_t LoadU64(const unsigned char* at)
{
    return LoadLittle<uint64_t>(at);
}
} // namespace

Archive::~Archive()
{
    // An archive that never went through a pool (or whose Shutdown did not run) still frees its bytes.
    ReleaseStorage();
}

void Archive::Init()
{
    mHeldBuffer = nullptr;
    mDataTotal = 0;
    mPaddingTotal = 0;
}

void Archive::Shutdown()
{
    ReleaseStorage();
}

void Archive::ReleaseStorage()
{
    for (unsigned char* blob : mOwnedBlobs)
    {
        delete[] blob;
    }
    mOwnedBlobs.clear();
    for (const BlobChunk& chunk : mBlobChunks)
    {
        delete[] chunk.bytes;
    }
    mBlobChunks.clear();
    mChunkUsed = 0;
    mEntries.clear();
    mRoots.clear();
    mChildArena.clear();
    delete[] mHeldBuffer;
    mHeldBuffer = nullptr;
    mDataTotal = 0;
    mPaddingTotal = 0;
}

size_t Archive::ComputePadding(size_t size)
{
    return size == 0 ? 0 : (8 - size % 8) % 8;
}

int Archive::Add(int type, int parent, const void* data, size_t size, bool copy)
{
    const size_t count = mEntries.size();
    if (count >= static_cast<size_t>(INT_MAX))
    {
        TVR_LOG_MESSAGE("Archive: entry limit reached, entry %d not added", type);
        return -1;
    }
    if (parent >= 0 && static_cast<size_t>(parent) >= count)
    {
        TVR_LOG_MESSAGE("Archive: parent %d does not exist (%zu entries), entry not added", parent, count);
        return -1;
    }
    if (data == nullptr && size > 0)
    {
        TVR_LOG_MESSAGE("Archive: entry of %zu bytes without data not added", size);
        return -1;
    }
    // Child lists are placed by 32-bit positions; a list that moves takes at most twice its size.
    if (parent >= 0 &&
        mChildArena.size() + 2 * static_cast<size_t>(mEntries[static_cast<size_t>(parent)].ChildCount()) + 8 >
            UINT32_MAX)
    {
        TVR_LOG_MESSAGE("Archive: child list limit reached, entry %d not added", type);
        return -1;
    }

    Entry entry;
    entry.type = type;
    entry.parent = parent;
    entry.size = size;
    if (copy)
    {
        unsigned char* bytes = CopyBlob(data, size);
        if (bytes == nullptr)
        {
            TVR_LOG_MESSAGE("Archive: no memory for an entry of %zu bytes", size);
            return -1;
        }
        entry.data = bytes;
    }
    else
    {
        entry.data = static_cast<const unsigned char*>(data);
    }

    const int index = static_cast<int>(count);
    mEntries.push_back(entry);
    AppendChild(parent, index);
    mDataTotal += size;
    mPaddingTotal += ComputePadding(size);
    return index;
}

namespace
{
constexpr size_t kFirstChunk = 4096;
constexpr size_t kLargestChunk = 256 * 1024;
// Blobs this large gain nothing from sharing a chunk, and would waste most of one.
constexpr size_t kOwnAllocation = 16 * 1024;
} // namespace

unsigned char* Archive::CopyBlob(const void* data, size_t size)
{
    unsigned char* bytes = nullptr;
    if (size >= kOwnAllocation)
    {
        bytes = new (std::nothrow) unsigned char[size];
        if (bytes == nullptr)
        {
            return nullptr;
        }
        mOwnedBlobs.push_back(bytes);
    }
    else
    {
        const size_t padding = ComputePadding(size);
        const size_t room = size + padding;
        if (mBlobChunks.empty() || mBlobChunks.back().size - mChunkUsed < room)
        {
            // Chunks double up to their largest size, so a small archive stays small; a blob larger than
            // the next chunk would be gets a chunk of its own size, never a write past the chunk's end.
            const size_t doubled =
                mBlobChunks.empty() ? kFirstChunk : std::min(mBlobChunks.back().size * 2, kLargestChunk);
            const size_t next = std::max(doubled, room);
            unsigned char* chunk = new (std::nothrow) unsigned char[next];
            if (chunk == nullptr)
            {
                return nullptr;
            }
            mBlobChunks.push_back({chunk, next});
            mChunkUsed = 0;
        }
        bytes = mBlobChunks.back().bytes + mChunkUsed;
        std::memset(bytes + size, kFiller, padding);
        mChunkUsed += room;
    }
    if (size > 0)
    {
        std::memcpy(bytes, data, size);
    }
    return bytes;
}

void Archive::AppendChild(int parent, int child)
{
    if (parent < 0)
    {
        mRoots.push_back(child);
        return;
    }
    Entry& entry = mEntries[static_cast<size_t>(parent)];
    const uint32_t count = entry.ChildCount();
    const bool full =
        (entry.childCount & Entry::kExactRoom) != 0 || count == 0 || (count >= 4 && std::has_single_bit(count));
    if (full)
    {
        // The list moves to the arena's end with room to grow; its old place is left unused.
        const size_t room = std::max<size_t>(4, std::bit_ceil(static_cast<size_t>(count) + 1));
        const size_t start = mChildArena.size();
        mChildArena.resize(start + room);
        std::copy_n(mChildArena.begin() + static_cast<std::ptrdiff_t>(entry.childStart), count,
                    mChildArena.begin() + static_cast<std::ptrdiff_t>(start));
        entry.childStart = static_cast<uint32_t>(start);
        entry.childCount = count;
    }
    mChildArena[entry.childStart + static_cast<size_t>(entry.childCount++)] = child;
}

void Archive::EncodeBuffer(unsigned char** out, size_t& length)
{
    length = 0;
    if (out == nullptr)
    {
        return;
    }
    *out = nullptr;

    const size_t count = mEntries.size();
    const size_t total = kHeaderSize + kRecordSize * count + mDataTotal + mPaddingTotal;
    unsigned char* buffer = new (std::nothrow) unsigned char[total];
    if (buffer == nullptr)
    {
        TVR_LOG_MESSAGE("Archive: no memory to encode %zu bytes", total);
        return;
    }

    // Every byte is written exactly once: fields, blobs, and 0xEF in the fillers and the padding.
    std::memcpy(buffer, kMagic, 4);
    StoreU32(buffer + 4, kVersion);
    StoreU32(buffer + 8, static_cast<uint32_t>(count));
    StoreU32(buffer + 12, 0);

    unsigned char* record = buffer + kHeaderSize;
    unsigned char* dataArea = record + kRecordSize * count;
    uint64_t offset = 0;

    // Blobs copied into the arena lie there back to back with their padding already filled, in the
    // order of their entries: each stretch of them goes out in one copy. The arena's allocations are
    // replayed to recognise them, since other entries (borrowed or large blobs) may sit in between.
    size_t chunk = 0;
    size_t chunkUsed = 0;
    const unsigned char* runStart = nullptr;
    const unsigned char* runEnd = nullptr;
    uint64_t runOffset = 0;
    auto flushRun = [&]
    {
        if (runEnd != runStart)
        {
            std::memcpy(dataArea + runOffset, runStart, static_cast<size_t>(runEnd - runStart));
        }
        runStart = runEnd = nullptr;
    };

    for (size_t i = 0; i < count; ++i, record += kRecordSize)
    {
        const Entry& entry = mEntries[i];
        StoreU32(record, static_cast<uint32_t>(entry.type));
        StoreU32(record + 4, static_cast<uint32_t>(i));
        StoreU32(record + 8, static_cast<uint32_t>(entry.parent));
        std::memset(record + 12, kFiller, 4);
        StoreU64(record + 16, offset);
        StoreU64(record + 24, entry.size);

        const size_t size = static_cast<size_t>(entry.size);
        const size_t padding = ComputePadding(size);
        const size_t room = size + padding;

        bool inArena = false;
        if (size < kOwnAllocation && chunk < mBlobChunks.size())
        {
            size_t nextChunk = chunk;
            size_t nextUsed = chunkUsed;
            if (mBlobChunks[nextChunk].size - nextUsed < room)
            {
                ++nextChunk;
                nextUsed = 0;
            }
            if (nextChunk < mBlobChunks.size() && entry.data == mBlobChunks[nextChunk].bytes + nextUsed)
            {
                inArena = true;
                if (nextChunk != chunk || runStart == nullptr)
                {
                    flushRun();
                    runStart = runEnd = entry.data;
                    runOffset = offset;
                }
                runEnd += room;
                chunk = nextChunk;
                chunkUsed = nextUsed + room;
            }
        }
        if (!inArena)
        {
            flushRun();
            if (size > 0)
            {
                std::memcpy(dataArea + offset, entry.data, size);
            }
            std::memset(dataArea + offset + size, kFiller, padding);
        }
        offset += room;
    }
    flushRun();

    *out = buffer;
    length = total;
}

bool Archive::DecodeBuffer(const unsigned char* data, size_t length)
{
    // Entries of an earlier decode borrow from the buffer freed here, and the totals must match the
    // entries for encoding to size its buffer right: start from an empty archive.
    ReleaseStorage();
    mHeldBuffer = data;

    if (data == nullptr || length < kHeaderSize + 1 || std::memcmp(data, kMagic, 4) != 0)
    {
        return false;
    }
    const int32_t version = static_cast<int32_t>(LoadU32(data + 4));
    if (version >= 2)
    {
        return false;
    }
    const int32_t count = static_cast<int32_t>(LoadU32(data + 8));
    if (count < 1)
    {
        return true;
    }

    // All positions are 64-bit and compared by subtraction, so no offset or size can wrap around.
    const uint64_t dataStart = kHeaderSize + kRecordSize * static_cast<uint64_t>(count);
    const uint64_t available = dataStart <= length ? length - dataStart : 0;
    if (dataStart > length)
    {
        // The record table itself runs past the end.
        return false;
    }
    return DecodeEntries(data, dataStart, available, count);
}

bool Archive::DecodeEntries(const unsigned char* data, uint64_t dataStart, uint64_t available, int32_t count)
{
    // First the records are checked and every parent's children counted, so that each child list gets
    // its exact room in the arena; then the entries are made in order, as Add would make them.
    mEntries.reserve(static_cast<size_t>(count));
    uint64_t rootCount = 0;
    // Summed in locals: kept in the members, every entry's store would wait on the one before.
    uint64_t dataTotal = 0;
    uint64_t paddingTotal = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = data + kHeaderSize + kRecordSize * static_cast<size_t>(i);
        const int32_t parent = static_cast<int32_t>(LoadU32(record + 8));
        const uint64_t offset = LoadU64(record + 16);
        const uint64_t size = LoadU64(record + 24);
        // A parent must be an earlier entry: the writer never makes anything else.
        if (offset > available || size > available - offset || parent >= i)
        {
            break;
        }
        Entry& entry = mEntries.emplace_back();
        entry.type = static_cast<int32_t>(LoadU32(record));
        entry.parent = parent;
        entry.data = data + dataStart + offset;
        entry.size = size;
        if (parent >= 0)
        {
            ++mEntries[static_cast<size_t>(parent)].childCount;
        }
        else
        {
            ++rootCount;
        }
        dataTotal += size;
        paddingTotal += ComputePadding(static_cast<size_t>(size));
    }
    mDataTotal += dataTotal;
    mPaddingTotal += paddingTotal;
    const auto valid = static_cast<int32_t>(mEntries.size());
    // Each list gets exactly its room, and counts up again as it is filled. Lists are laid out in
    // entry order, and a parent comes before its children, so an entry's room is placed when the walk
    // reaches it, before any child is filed there.
    mChildArena.resize(static_cast<size_t>(valid) - rootCount);
    mRoots.reserve(rootCount);
    size_t start = 0;
    for (int32_t i = 0; i < valid; ++i)
    {
        Entry& entry = mEntries[static_cast<size_t>(i)];
        entry.childStart = static_cast<uint32_t>(start);
        start += entry.childCount;
        entry.childCount = Entry::kExactRoom;
        const int32_t parent = entry.parent;
        if (parent >= 0)
        {
            Entry& owner = mEntries[static_cast<size_t>(parent)];
            mChildArena[owner.childStart + static_cast<size_t>(owner.ChildCount())] = i;
            ++owner.childCount;
        }
        else
        {
            mRoots.push_back(i);
        }
    }
    return valid == count;
}

int Archive::GetCount(int type) const
{
    int found = 0;
    for (const Entry& entry : mEntries)
    {
        found += entry.type == type ? 1 : 0;
    }
    return found;
}

int Archive::FindEntryIndex(int type, int n) const
{
    if (n < 0)
    {
        return -1;
    }
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        if (mEntries[i].type == type && n-- == 0)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const void* Archive::GetAtIndex(int type, int n) const
{
    const int index = FindEntryIndex(type, n);
    return index < 0 ? nullptr : mEntries[static_cast<size_t>(index)].data;
}

bool Archive::ReadFlag(int index, bool& value) const
{
    const void* byte = BoundedPointer(index, 0, 1);
    if (byte == nullptr)
    {
        return false;
    }
    value = *static_cast<const unsigned char*>(byte) != 0;
    return true;
}

bool Archive::ReadString(int index, std::string& value) const
{
    const char* text = static_cast<const char*>(BoundedPointer(index, 0, 1));
    if (text == nullptr)
    {
        return false;
    }
    const size_t size = static_cast<size_t>(mEntries[static_cast<size_t>(index)].size);
    const void* end = std::memchr(text, 0, size);
    value.assign(text, end == nullptr ? size : static_cast<size_t>(static_cast<const char*>(end) - text));
    return true;
}

bool Archive::ReadString(int index, const Handle<StringObject>& value) const
{
    std::string text;
    if (!value.Valid() || !ReadString(index, text))
    {
        return false;
    }
    value->Set(text);
    return true;
}

const char* Archive::GetString(int index) const
{
    const char* text = static_cast<const char*>(BoundedPointer(index, 0, 1));
    if (text == nullptr ||
        std::memchr(text, 0, static_cast<size_t>(mEntries[static_cast<size_t>(index)].size)) == nullptr)
    {
        return nullptr;
    }
    return text;
}

int Archive::AddFlag(int type, int parent, bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return Add(type, parent, &byte, 1, true);
}

int CopyStringToArchive(Handle<Archive> archive, int type, Handle<StringObject> text, int parent)
{
    if (!archive.Valid() || !text.Valid())
    {
        return -1;
    }
    return archive->Add(type, parent, text->CString(), static_cast<size_t>(text->Length()) + 1, true);
}

int CopyStringToArchive(Handle<Archive> archive, int type, const char* text, int parent)
{
    if (!archive.Valid() || text == nullptr || text[0] == '\0')
    {
        return -1;
    }
    return archive->Add(type, parent, text, std::strlen(text) + 1, true);
}

void VisitNode(Handle<Archive> archive, int parent, int depth, Handle<StringObject> out)
{
    if (!archive.Valid() || !out.Valid())
    {
        return;
    }
    // Depth-first with an explicit stack: a damaged file can nest entries as deep as it has entries.
    struct Frame
    {
        int parent;
        int position;
        int depth;
    };
    std::vector<Frame> stack{{parent, 0, depth}};
    std::string text;
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.position >= archive->GetChildCount(frame.parent))
        {
            stack.pop_back();
            continue;
        }
        const int id = archive->GetChildID(frame.parent, frame.position++);
        const int level = frame.depth;
        char letters[5];
        FieldIDToString(archive->GetType(id), letters);
        if (level > 0)
        {
            text.append(static_cast<size_t>(level), '-');
            text.push_back(' ');
        }
        text.append(letters);
        char line[64];
        std::snprintf(line, sizeof(line), " (%d, size: %zu)\n", id, static_cast<size_t>(archive->GetLength(id)));
        text.append(line);
        stack.push_back({id, 0, level + 1});
    }
    out->Append(text.c_str());
}

Handle<StringObject> DumpArchive(Handle<Archive> archive)
{
    if (!archive.Valid())
    {
        return Handle<StringObject>();
    }
    Handle<StringObject> outline = StringObject::CreateFromCString("", archive->GetPool());
    VisitNode(archive, -1, 0, outline);
    return outline;
}
} // namespace Tvr
