#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
// The byte buffer every session message and channel record is built and parsed in. Writable, it owns a
// growable array and appends to it; read-only, it walks bytes someone else owns (a received message)
// without copying them. Values are written as their raw little-endian bytes; a string is a u16 length,
// the bytes and a zero byte.
class NetworkBuffer
{
public:
    NetworkBuffer() = default;
    explicit NetworkBuffer(size_t capacity);
    NetworkBuffer(const NetworkBuffer& other);
    NetworkBuffer& operator=(const NetworkBuffer& other);

    // Empties the owned bytes but keeps their storage for the next message; writable again.
    void Reset();
    // Frees the storage; writable again.
    void Clear();

    // Ignored for a count of 0 or in read-only mode.
    void WriteBytes(const void* bytes, size_t count);
    template <class T> void Write(const T& value) { WriteBytes(&value, sizeof(T)); }
    // A null text is written as an empty one; longer texts are cut to 65535 bytes.
    void WriteString(const char* text);
    // Points the read view at the owned bytes again.
    void Sync();

    // False, with the cursor and the destination untouched, when fewer than count bytes remain.
    bool ReadBytes(void* destination, size_t count);
    template <class T> bool Read(T& value) { return ReadBytes(&value, sizeof(T)); }
    bool Skip(size_t count);
    const uint8_t* PeekBytes(size_t count) const;
    // A pointer at the text inside the buffer's bytes; null when the string is short or unterminated.
    const char* ReadString();

    const uint8_t* Data() const;
    size_t Size() const;
    size_t ReadCursor() const { return mCursor; }
    size_t BytesRemaining() const { return mViewSize - mCursor; }
    size_t Capacity() const { return mStorage.capacity(); }
    bool IsReadOnly() const { return mReadOnly != 0; }

    // Reads walk the given bytes, which must outlive the reads; writes are ignored until Reset.
    void AdoptReadOnly(const uint8_t* bytes, size_t count);

private:
    std::vector<uint8_t> mStorage;
    const uint8_t* mView = nullptr;
    uint64_t mViewSize = 0;
    uint64_t mCursor = 0;
    uint8_t mReadOnly = 0;
};
} // namespace Tvr
