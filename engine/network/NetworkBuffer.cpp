#include "engine/network/NetworkBuffer.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
namespace
{
constexpr size_t kMaxStringLength = 65535;
}

NetworkBuffer::NetworkBuffer(size_t capacity)
{
    mStorage.reserve(capacity);
}

NetworkBuffer::NetworkBuffer(const NetworkBuffer& other)
{
    *this = other;
}

NetworkBuffer& NetworkBuffer::operator=(const NetworkBuffer& other)
{
    if (this == &other)
    {
        return *this;
    }
    mStorage = other.mStorage;
    mReadOnly = other.mReadOnly;
    mCursor = other.mCursor;
    if (mReadOnly != 0)
    {
        mView = other.mView;
        mViewSize = other.mViewSize;
    }
    else
    {
        Sync();
    }
    return *this;
}

void NetworkBuffer::Reset()
{
    mStorage.clear();
    mView = nullptr;
    mViewSize = 0;
    mCursor = 0;
    mReadOnly = 0;
}

void NetworkBuffer::Clear()
{
    std::vector<uint8_t>().swap(mStorage);
    mView = nullptr;
    mViewSize = 0;
    mCursor = 0;
    mReadOnly = 0;
}

void NetworkBuffer::WriteBytes(const void* bytes, size_t count)
{
    if (count == 0 || mReadOnly != 0 || bytes == nullptr)
    {
        return;
    }
    const size_t needed = mStorage.size() + count;
    if (needed > mStorage.capacity())
    {
        mStorage.reserve(std::max(mStorage.capacity() * 2, needed));
    }
    const auto* source = static_cast<const uint8_t*>(bytes);
    mStorage.insert(mStorage.end(), source, source + count);
    Sync();
}

void NetworkBuffer::WriteString(const char* text)
{
    const size_t length = text != nullptr ? std::min(std::strlen(text), kMaxStringLength) : 0;
    const auto prefix = static_cast<uint16_t>(length);
    Write(prefix);
    WriteBytes(text, length);
    const uint8_t zero = 0;
    Write(zero);
}

void NetworkBuffer::Sync()
{
    mView = mStorage.empty() ? nullptr : mStorage.data();
    mViewSize = mStorage.size();
}

bool NetworkBuffer::ReadBytes(void* destination, size_t count)
{
    if (BytesRemaining() < count)
    {
        return false;
    }
    if (count > 0)
    {
        if (destination == nullptr || mView == nullptr)
        {
            return false;
        }
        std::memcpy(destination, mView + mCursor, count);
    }
    mCursor += count;
    return true;
}

bool NetworkBuffer::Skip(size_t count)
{
    if (BytesRemaining() < count)
    {
        return false;
    }
    mCursor += count;
    return true;
}

const uint8_t* NetworkBuffer::PeekBytes(size_t count) const
{
    if (mView == nullptr || BytesRemaining() < count)
    {
        return nullptr;
    }
    return mView + mCursor;
}

const char* NetworkBuffer::ReadString()
{
    if (BytesRemaining() < 2)
    {
        return nullptr;
    }
    if (mView == nullptr)
    {
        mCursor += 2;
        return nullptr;
    }
    const uint16_t length = static_cast<uint16_t>(mView[mCursor] | (mView[mCursor + 1] << 8));
    mCursor += 2;
    if (BytesRemaining() < static_cast<size_t>(length) + 1 || mView[mCursor + length] != 0)
    {
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(mView + mCursor);
    mCursor += static_cast<uint64_t>(length) + 1;
    return text;
}

const uint8_t* NetworkBuffer::Data() const
{
    if (mReadOnly != 0)
    {
        return mView;
    }
    return mStorage.empty() ? nullptr : mStorage.data();
}

size_t NetworkBuffer::Size() const
{
    return mReadOnly != 0 ? mViewSize : mStorage.size();
}

void NetworkBuffer::AdoptReadOnly(const uint8_t* bytes, size_t count)
{
    std::vector<uint8_t>().swap(mStorage);
    mView = bytes;
    mViewSize = bytes != nullptr ? count : 0;
    mCursor = 0;
    mReadOnly = 1;
}
} // namespace Tvr
