#pragma once

#include <cstdio>
#include <utility>

namespace Tvr
{
// The one owner of a C resource (a FILE*, a curl handle, a descriptor): Release runs exactly once for
// each resource taken, when the owner is destroyed, reset or assigned over, and never for Empty. Move
// only. The destructor only releases: it logs nothing and calls no manager, so order-sensitive teardown
// stays in the owning class's Shutdown.
template <class T, auto Release, T Empty = T{}> class UniqueResource
{
public:
    UniqueResource() = default;
    explicit UniqueResource(T resource) : mResource(resource) {}
    ~UniqueResource() { Reset(); }

    UniqueResource(UniqueResource&& other) noexcept : mResource(other.Detach()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other)
        {
            Reset(other.Detach());
        }
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    T Get() const { return mResource; }
    explicit operator bool() const { return mResource != Empty; }

    // Releases what is held, then holds resource.
    void Reset(T resource = Empty)
    {
        const T old = std::exchange(mResource, resource);
        if (old != Empty)
        {
            Release(old);
        }
    }
    // Hands the resource over without releasing it; the owner is empty afterwards.
    [[nodiscard]] T Detach() { return std::exchange(mResource, Empty); }

private:
    T mResource = Empty;
};

inline void CloseFile(std::FILE* file)
{
    std::fclose(file);
}

// A stdio stream closed with its owner. Where the result of closing matters (a write that must reach the
// disk), Detach and close it by hand.
using FileHandle = UniqueResource<std::FILE*, CloseFile>;
} // namespace Tvr
