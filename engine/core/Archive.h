#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Tvr
{
// The engine's binary container: a tree of entries, each a four-character type with a byte blob.
// Documents read a single value as the first entry of its type anywhere in the archive, and a list
// as the children of the first parent entry of its type; an absent entry leaves the default.
//
// Blobs are untrusted once an archive came from a file: read them through the bounded readers
// (ReadValue, ReadFlag, ReadString, GetString), which check the entry's length before touching a byte
// and treat a payload shorter than the value as absent.
class Archive : public Object
{
public:
    struct Entry
    {
        int32_t type = 0;
        int32_t parent = -1;
        const unsigned char* data = nullptr;
        uint64_t size = 0;
        // The children's indexes: ChildCount() of them from childStart in the archive's child arena.
        uint32_t childStart = 0;
        // The count, and in the top bit kExactRoom: the list fills its room (as decoding lays lists out).
        // Otherwise its room is the count rounded up to a power of two, at least 4.
        uint32_t childCount = 0;

        static constexpr uint32_t kExactRoom = 0x80000000u;
        uint32_t ChildCount() const { return childCount & ~kExactRoom; }
    };

    ~Archive() override;
    void Init() override;
    void Shutdown() override;
    // The caller owns the new buffer and frees it with delete[].
    virtual void EncodeBuffer(unsigned char** out, size_t& length);
    // Takes over data, a heap array, whether it is accepted or not; decoded entries borrow from it.
    // Anything the archive held before is dropped first, so it pictures exactly this buffer.
    virtual bool DecodeBuffer(const unsigned char* data, size_t length);

    // Returns the new entry's index, or -1 (nothing added) for a parent that does not exist yet or
    // a null blob with a size. Without copy, the caller keeps the bytes alive as long as the archive.
    int Add(int type, int parent, const void* data, size_t size, bool copy);
    static size_t ComputePadding(size_t size);

    /* Queries by type: scan every entry in index order */
    int GetCount(int type) const;
    const void* GetAtIndex(int type, int n) const;
    int FindEntryIndex(int type, int n) const;
    int GetID(int type, int n) const { return FindEntryIndex(type, n); }

    /* Queries by entry index. These and the child queries below are inline: loaders call them
       several times for every entry they read. */
    const void* Get(int index) const { return InRange(index) ? EntryAt(index).data : nullptr; }
    const void* GetByID(int index) const { return Get(index); }
    uint64_t GetLength(int index) const { return InRange(index) ? EntryAt(index).size : 0; }
    int GetEntryCount() const { return static_cast<int>(mEntries.size()); }
    int GetType(int index) const { return InRange(index) ? EntryAt(index).type : -1; }
    int GetParent(int index) const { return InRange(index) ? EntryAt(index).parent : -1; }

    /* Children; any negative parent stands for the roots. Note that a lookup that found nothing (-1)
       therefore names the roots: check a found parent before listing its children. */
    int GetChildCount(int parent) const
    {
        int count = 0;
        ChildrenOf(parent, count);
        return count;
    }
    int GetChildID(int parent, int n) const
    {
        int count = 0;
        const int* children = ChildrenOf(parent, count);
        return n < 0 || n >= count ? -1 : children[n];
    }
    int GetChildType(int parent, int n) const
    {
        const int id = GetChildID(parent, n);
        return id < 0 ? -1 : EntryAt(id).type;
    }
    int FindChildIDByType(int type, int parent) const
    {
        int count = 0;
        const int* children = ChildrenOf(parent, count);
        for (int i = 0; i < count; ++i)
        {
            const Entry& entry = EntryAt(children[i]);
            // Roots keep the negative parent they were added with; readers look them up with -1.
            if (entry.type == type && (parent >= 0 || entry.parent == parent))
            {
                return children[i];
            }
        }
        return -1;
    }

    /* Bounded readers: false, with the value untouched, for a missing entry or a short payload */
    template <class T> bool ReadValue(int index, T& value, uint64_t offset = 0) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values can be read from a blob");
        const void* source = BoundedPointer(index, offset, sizeof(T));
        if (source == nullptr)
        {
            return false;
        }
        std::memcpy(&value, source, sizeof(T));
        return true;
    }
    template <class T> bool ReadFirstValue(int type, T& value) const
    {
        return ReadValue(FindEntryIndex(type, 0), value);
    }
    // A flag is one byte; any value but 0 is true.
    bool ReadFlag(int index, bool& value) const;
    bool ReadFirstFlag(int type, bool& value) const { return ReadFlag(FindEntryIndex(type, 0), value); }
    // The text up to the entry's first NUL byte, or its whole blob when it holds none.
    bool ReadString(int index, std::string& value) const;
    bool ReadString(int index, const Handle<StringObject>& value) const;
    bool ReadFirstString(int type, std::string& value) const { return ReadString(FindEntryIndex(type, 0), value); }
    // The blob as a C string when it holds a NUL within its length, else null.
    const char* GetString(int index) const;
    // The blob's bytes [offset, offset + size) when they lie wholly inside it, else null.
    const void* BoundedPointer(int index, uint64_t offset, uint64_t size) const
    {
        if (!InRange(index))
        {
            return nullptr;
        }
        const Entry& entry = EntryAt(index);
        if (entry.data == nullptr || offset > entry.size || size > entry.size - offset)
        {
            return nullptr;
        }
        return entry.data + offset;
    }

    /* Writers for plain values, always copied */
    template <class T> int AddValue(int type, int parent, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values can be stored in a blob");
        return Add(type, parent, &value, sizeof(T), true);
    }
    int AddFlag(int type, int parent, bool value);

private:
    void ReleaseStorage();
    // Appends the index of an entry to its parent's list (or the roots), growing the list in the arena.
    void AppendChild(int parent, int child);
    // Builds the entries of a buffer whose record table is in bounds; false at the first bad record,
    // keeping the entries before it.
    bool DecodeEntries(const unsigned char* data, uint64_t dataStart, uint64_t available, int32_t count);
    const int* ChildrenOf(int parent, int& count) const
    {
        if (parent < 0)
        {
            count = static_cast<int>(mRoots.size());
            return mRoots.data();
        }
        if (!InRange(parent))
        {
            count = 0;
            return nullptr;
        }
        const Entry& entry = EntryAt(parent);
        count = static_cast<int>(entry.ChildCount());
        return mChildArena.data() + entry.childStart;
    }
    bool InRange(int index) const { return index >= 0 && static_cast<size_t>(index) < mEntries.size(); }
    const Entry& EntryAt(int index) const { return mEntries[static_cast<size_t>(index)]; }

    std::vector<Entry> mEntries;
    std::vector<int> mRoots;
    // Every entry's child list in one array: a decoded archive lays the lists out end to end in one
    // allocation, instead of one small array per parent.
    std::vector<int> mChildArena;
    // Copies small blobs into the current chunk of the blob arena: one allocation per chunk instead of
    // one per entry, and the blobs of consecutive entries lie next to each other, so encoding reads them
    // in order. Null when no memory is left.
    unsigned char* CopyBlob(const void* data, size_t size);

    // Large copied blobs, one allocation each; all are freed with the archive.
    std::vector<unsigned char*> mOwnedBlobs;
    // The arena's chunks, in the order they were filled; chunks never move, so entries keep pointing
    // into them. Each blob is followed by its padding, already filled, exactly as in an encoded buffer.
    struct BlobChunk
    {
        unsigned char* bytes = nullptr;
        size_t size = 0;
    };
    std::vector<BlobChunk> mBlobChunks;
    size_t mChunkUsed = 0;
    const unsigned char* mHeldBuffer = nullptr;
    uint64_t mDataTotal = 0;
    uint64_t mPaddingTotal = 0;
};

// Stores the text and one NUL byte; an empty string object gives a 1-byte entry. -1 for an invalid handle.
int CopyStringToArchive(Handle<Archive> archive, int type, Handle<StringObject> text, int parent);
// -1 for an invalid archive or a null or empty text: an empty text is not stored at all.
int CopyStringToArchive(Handle<Archive> archive, int type, const char* text, int parent);
// Appends an outline of the parent's subtree, one line per entry: depth dashes, the four letters,
// the index and the size.
void VisitNode(Handle<Archive> archive, int parent, int depth, Handle<StringObject> out);
// The outline of the whole archive, in a new string in the archive's pool; an empty handle for an
// invalid archive.
Handle<StringObject> DumpArchive(Handle<Archive> archive);
} // namespace Tvr
