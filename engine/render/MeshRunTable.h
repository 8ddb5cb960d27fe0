#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
// The render context's table of registered meshes: a mesh identifier to the run of the vertex array the mesh
// draws from. One flat array probed in line (no node per mesh): tens of thousands of image objects register
// one mesh each, and every one of them is looked up every frame.
class MeshRunTable
{
public:
    struct Run
    {
        int32_t offset = -1;
        int32_t count = 0;
        // The key of the shared run the mesh holds; 0 for a run of its own.
        uint64_t sharedKey = 0;
    };

    // The mesh's run, or null for a mesh that is not registered. The pointer lasts until the next Set or
    // Erase.
    const Run* Find(uint64_t id) const;
    // Registers the mesh or replaces its run.
    void Set(uint64_t id, const Run& run);
    // Forgets the mesh; nothing for one that is not registered.
    void Erase(uint64_t id);
    // Forgets every mesh and gives the array back.
    void Clear();
    size_t Size() const { return mSize; }
    size_t Capacity() const { return mSlots.size(); }

private:
    struct Slot
    {
        uint64_t id = 0;
        Run run;
        bool Empty() const { return run.offset == kEmptyOffset; }
    };
    // No run starts here: the mark of a free slot.
    static constexpr int32_t kEmptyOffset = INT32_MIN;

    size_t Home(uint64_t id) const;
    // The slot holding the mesh, or Capacity() when none does.
    size_t Locate(uint64_t id) const;
    void Rehash(size_t capacity);

    std::vector<Slot> mSlots;
    size_t mSize = 0;
};
} // namespace Tvr
