#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Tvr
{
// A vector that holds up to N elements inside itself and moves them to the heap, as a vector does, only
// past that. For the small lists every game object carries (its bounds' four corners, its component list,
// mostly one long): kept inline, a scene of tens of thousands of objects makes no heap block for each, which
// with the allocator's header costs more than the elements. Iterators are pointers; like a vector's, any
// change of the element count may invalidate them.
template <class T, uint32_t N> class InlineVector
{
    static_assert(N > 0, "an inline vector holds at least one element inside itself");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() = default;
    InlineVector(std::initializer_list<T> items) { Append(items.begin(), items.end()); }
    explicit InlineVector(const std::vector<T>& items) { Append(items.begin(), items.end()); }
    InlineVector(const InlineVector& other) { Append(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { Take(other); }
    InlineVector& operator=(const InlineVector& other)
    {
        if (this != &other)
        {
            clear();
            Append(other.begin(), other.end());
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            Take(other);
        }
        return *this;
    }
    ~InlineVector() { Release(); }

    // A copy as a plain vector, for callers that keep the elements apart from their owner.
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t capacity() const { return mCapacity; }
    T* data() { return OnHeap() ? mStorage.heap : mStorage.items; }
    const T* data() const { return OnHeap() ? mStorage.heap : mStorage.items; }
    iterator begin() { return data(); }
    iterator end() { return data() + mSize; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + mSize; }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[mSize - 1]; }
    const T& back() const { return data()[mSize - 1]; }

    void reserve(size_t count)
    {
        if (count > mCapacity)
        {
            Grow(count);
        }
    }
    void clear()
    {
        std::destroy_n(data(), mSize);
        mSize = 0;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (mSize == mCapacity)
        {
            // Made first: an argument may refer to an element that growing moves.
            T made(std::forward<Args>(args)...);
            Grow(static_cast<size_t>(mCapacity) * 2);
            return *std::construct_at(data() + mSize++, std::move(made));
        }
        return *std::construct_at(data() + mSize++, std::forward<Args>(args)...);
    }
    void pop_back() { std::destroy_at(data() + --mSize); }
    iterator insert(const_iterator position, const T& item)
    {
        const auto index = static_cast<size_t>(position - data());
        push_back(item);
        T* items = data();
        std::rotate(items + index, items + mSize - 1, items + mSize);
        return items + index;
    }
    iterator erase(const_iterator position)
    {
        const auto index = static_cast<size_t>(position - data());
        T* items = data();
        std::move(items + index + 1, items + mSize, items + index);
        pop_back();
        return items + index;
    }

    bool operator==(const InlineVector& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator==(const std::vector<T>& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    bool OnHeap() const { return mCapacity > N; }
    template <class Iterator> void Append(Iterator first, Iterator last)
    {
        reserve(mSize + static_cast<size_t>(std::distance(first, last)));
        for (; first != last; ++first)
        {
            std::construct_at(data() + mSize++, *first);
        }
    }
    void Grow(size_t count)
    {
        T* grown = std::allocator<T>().allocate(count);
        std::uninitialized_move_n(data(), mSize, grown);
        const uint32_t size = mSize;
        Release();
        mStorage.heap = grown;
        mSize = size;
        mCapacity = static_cast<uint32_t>(count);
    }
    // Destroys the elements and gives the heap room back: empty, with the inline room only.
    void Release()
    {
        std::destroy_n(data(), mSize);
        if (OnHeap())
        {
            std::allocator<T>().deallocate(mStorage.heap, mCapacity);
        }
        mSize = 0;
        mCapacity = N;
    }
    // Leaves other empty, with the inline room only.
    void Take(InlineVector& other)
    {
        if (other.OnHeap())
        {
            mStorage.heap = other.mStorage.heap;
            mSize = other.mSize;
            mCapacity = other.mCapacity;
        }
        else
        {
            std::uninitialized_move_n(other.mStorage.items, other.mSize, mStorage.items);
            mSize = other.mSize;
            std::destroy_n(other.mStorage.items, other.mSize);
        }
        other.mSize = 0;
        other.mCapacity = N;
    }

    union Storage
    {
        Storage() {}
        ~Storage() {}
        T items[N];
        T* heap;
    } mStorage;
    uint32_t mSize = 0;
    uint32_t mCapacity = N;
};
} // namespace Tvr
