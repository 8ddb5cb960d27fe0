/*
 * Holds the vertex array shared by a context's meshes, the table of which mesh uses which run of
 * it, the frame's draw list and the texture handles given out by the host. Runs come from the free
 * list or the array's end, are registered under a mesh identifier and are marked when their
 * vertices change. A frame goes from StartFrame through DrawMesh to SubmitFrame, which orders the
 * records, flags those with changed vertices, and passes the vertices and then the draw list to
 * the host's callbacks. Textures are counted across contexts in one static map, and Reset gives
 * this context's share back.
 */
#include "engine/render/RenderContext.h"

#include "engine/render/RenderImageAccess.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Tvr
{
// The map is never deleted, so it can still be used by a context torn down while static objects
// are being destroyed.
std::map<uint64_t, RenderContext::SharedTexture>& RenderContext::sSharedTextures =
    *new std::map<uint64_t, RenderContext::SharedTexture>();

namespace
{
RenderImageAccess sImageAccess;

// A command record carries its RenderCommands value in vertexOffset instead of a place in the
// vertex array. Within a layer, clip capture, clip draw and outline come before ordinary meshes,
// in that order.
int CommandPriority(const Mesh& mesh)
{
    switch (static_cast<RenderCommands>(mesh.vertexOffset))
    {
    case RenderCommands::ClipCapture:
        return -3;
    case RenderCommands::ClipDraw:
        return -2;
    case RenderCommands::Outline:
        return -1;
    default:
        return 0;
    }
}

// The draw order's key: the layer, then the command priority.
uint64_t DrawSortKey(const Mesh& mesh)
{
    // Flipping the sign bit makes signed layers compare correctly as unsigned: -1 becomes
    // 0x7FFFFFFF and 0 becomes 0x80000000. The shift by 2 leaves room for the priority, moved from
    // -3..0 to 0..3, so an ordinary mesh in layer 0 has the key 0x200000003.
    const uint64_t layer = static_cast<uint32_t>(mesh.layer) ^ 0x80000000u;
    return (layer << 2) | static_cast<uint64_t>(CommandPriority(mesh) + 3);
}

unsigned char* MakeSquare(int size)
{
    unsigned char* pixels = new unsigned char[static_cast<size_t>(size) * size * 4];
    std::fill(pixels, pixels + static_cast<size_t>(size) * size * 4, static_cast<unsigned char>(255));
    return pixels;
}

// White with an alpha that falls off with the square of the distance from the centre; alpha computed in
// single precision and truncated.
unsigned char* MakeSoftDot()
{
    constexpr int kSize = 32;
    unsigned char* pixels = MakeSquare(kSize);
    for (int row = 0; row < kSize; ++row)
    {
        for (int column = 0; column < kSize; ++column)
        {
            const float dx = static_cast<float>(column) + 0.5f - 16.0f;
            const float dy = static_cast<float>(row) + 0.5f - 16.0f;
            // Clamped before it is squared: a corner pixel lies about 21.9 from the centre, and
            // its negative fall of -0.37 would square to an alpha of 34 instead of 0. The four
            // middle pixels get 232.
            const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
            pixels[(row * kSize + column) * 4 + 3] = static_cast<unsigned char>(255.0f * fall * fall);
        }
    }
    return pixels;
}

bool ImageUsable(const HandleBase& image)
{
    // Without an isImage hook no image counts as usable, and GetTextureHandle then ends with -1.
    const RenderImageAccess& access = RenderImageAccess::Get();
    return image.Valid() && access.isImage != nullptr && access.isImage(image);
}
} // namespace

/* RenderImageAccess */

const RenderImageAccess& RenderImageAccess::Get()
{
    return sImageAccess;
}

void RenderImageAccess::Install(const RenderImageAccess& access)
{
    sImageAccess = access;
}

void RenderImageAccess::Reset()
{
    sImageAccess = RenderImageAccess();
}

// Has to give the same order as DrawSortKey. Equal records compare false both ways, so only a
// stable sort keeps them as queued.
bool MeshSort(const Mesh& a, const Mesh& b)
{
    if (a.layer != b.layer)
    {
        return a.layer < b.layer;
    }
    return CommandPriority(a) < CommandPriority(b);
}

/* Creation and teardown */

void RenderContext::Init()
{
    MakeBuiltInTextures();
    mFullUploadPending = false;
    // This start with an end of 0 is the empty span, which MarkVertexRangeChanged widens with min
    // and max.
    mDirtyStart = kEmptyDirtyStart;
    mDirtyEnd = 0;
    mChangedRanges.clear();
    if (Tvr_Callback_RenderContextCreated created = HostCallbacks::Get().mRenderContextCreated)
    {
        created(GetPool());
    }
}

void RenderContext::MakeBuiltInTextures()
{
    const RenderImageAccess& access = RenderImageAccess::Get();
    if (access.getOrCreateImage == nullptr)
    {
        return;
    }
    mWhiteTexture = access.getOrCreateImage(GetPool(), "White", MakeSquare(8), 8, 8, 4);
    mErrorTexture = access.getOrCreateImage(GetPool(), "Error", MakeSquare(8), 8, 8, 4);
    mSoftDotTexture = access.getOrCreateImage(GetPool(), "SoftDot", MakeSoftDot(), 32, 32, 4);
}

void RenderContext::Shutdown()
{
    // Comes before the destroyed callback because it still makes clear and texture release calls
    // for this pool.
    Reset();
    if (Tvr_Callback_RenderContextDestroyed destroyed = HostCallbacks::Get().mRenderContextDestroyed)
    {
        destroyed(GetPool());
    }
}

void RenderContext::Reset()
{
    const HostCallbacks& host = HostCallbacks::Get();
    if (host.mClearGraphicsContext != nullptr)
    {
        host.mClearGraphicsContext(GetPool());
    }
    for (const auto& [key, texture] : mTextureHandles)
    {
        auto shared = sSharedTextures.find(key);
        if (shared == sSharedTextures.end())
        {
            continue;
        }
        // Compares the count from before the decrement: at 1 this context was the last user and
        // the host's texture is released, at 2 the entry stays with a count of 1.
        if (shared->second.refCount-- <= 1)
        {
            if (host.mTextureRelease != nullptr)
            {
                host.mTextureRelease(GetPool(), shared->second.textureId);
            }
            sSharedTextures.erase(shared);
        }
    }
    mTextureHandles.clear();
    mVertices.clear();
    mMeshes.Clear();
    // Goes together with the vertices, the mesh table and the free list, since all of them hold
    // offsets into the array just emptied.
    mSharedRuns.clear();
    mMeshRevision = NextMeshRevision();
    mFreeList.clear();
    // Ranges marked before the reset speak of vertices that are gone; a pending full upload makes
    // the next submission flag meshes without consulting them.
    mFullUploadPending = true;
}

/* Host callbacks */

void RenderContext::SetDrawMeshesCallback(Tvr_Callback_DrawMeshes callback)
{
    // The callback is stored in the HostCallbacks table without naming a context, so the host
    // tells contexts apart by the pool passed in each call. The setters below work the same way.
    HostCallbacks::Set(&HostCallbacks::mDrawMeshes, callback);
}

void RenderContext::SetClearGraphicsContextCallback(Tvr_Callback_ClearGraphicsContext callback)
{
    HostCallbacks::Set(&HostCallbacks::mClearGraphicsContext, callback);
}

void RenderContext::SetUploadCallback(Tvr_Callback_TextureUpload callback)
{
    HostCallbacks::Set(&HostCallbacks::mTextureUpload, callback);
}

void RenderContext::SetUpdateCallback(Tvr_Callback_TextureUpdate callback)
{
    HostCallbacks::Set(&HostCallbacks::mTextureUpdate, callback);
}

void RenderContext::SetReleaseTextureCallback(Tvr_Callback_TextureRelease callback)
{
    HostCallbacks::Set(&HostCallbacks::mTextureRelease, callback);
}

void RenderContext::SetVertexBufferUpdatedCallback(Tvr_Callback_VertexBufferChanged callback)
{
    HostCallbacks::Set(&HostCallbacks::mVertexBufferChanged, callback);
}

void RenderContext::SetContextCreatedCallback(Tvr_Callback_RenderContextCreated callback)
{
    HostCallbacks::Set(&HostCallbacks::mRenderContextCreated, callback);
}

void RenderContext::SetContextDestroyedCallback(Tvr_Callback_RenderContextDestroyed callback)
{
    HostCallbacks::Set(&HostCallbacks::mRenderContextDestroyed, callback);
}

/* Vertex runs */

int RenderContext::AllocateVerts(int count)
{
    const int offset = static_cast<int>(mVertices.size());
    if (count > 0)
    {
        // Growing can move the array, so pointers into mVertices do not survive this call; offsets
        // do.
        mVertices.resize(mVertices.size() + static_cast<size_t>(count));
    }
    mFullUploadPending = true;
    return offset;
}

// Takes the first entry of exactly this size and never splits a larger one. The entry leaves the
// list, so the run belongs to the caller, and its old vertices are still in it.
int RenderContext::FindFreeVertexOffset(int count)
{
    for (auto entry = mFreeList.begin(); entry != mFreeList.end(); ++entry)
    {
        if (entry->count == count)
        {
            const int offset = entry->offset;
            mFreeList.erase(entry);
            return offset;
        }
    }
    return -1;
}

void RenderContext::RegisterMesh(uint64_t id, int offset, int count)
{
    const MeshRunTable::Run* registered = mMeshes.Find(id);
    if (registered != nullptr && registered->sharedKey != 0 && registered->offset == offset &&
        registered->count == count)
    {
        // The mesh leaves its shared run but names it again as its own: the last user keeps it.
        auto shared = mSharedRuns.find(registered->sharedKey);
        // Only the sharing entry goes, not the run, whose vertices this mesh still uses. With the
        // entry gone, no later mesh can join a run that its owner may rewrite.
        if (shared != mSharedRuns.end() && --shared->second.users <= 0)
        {
            mSharedRuns.erase(shared);
        }
    }
    else if (registered != nullptr && registered->offset != -1 &&
             (registered->offset != offset || registered->count != count))
    {
        // Reached only when the mesh moves to another run. Giving back an unchanged range would
        // offer vertices still in use to the next FindFreeVertexOffset. The registered pointer
        // must not be read after this.
        DiscardMesh(id);
    }
    // A key of 0 marks the run as the mesh's own. An offset of -1 with a count of 0 is also stored
    // and records a mesh without vertices.
    mMeshes.Set(id, MeshRunTable::Run{offset, count, 0});
    mMeshRevision = NextMeshRevision();
    MarkVertexRangeChanged(offset, count);
}

void RenderContext::DiscardMesh(uint64_t id)
{
    const MeshRunTable::Run* registered = mMeshes.Find(id);
    if (registered == nullptr)
    {
        return;
    }
    // Copied because the pointer leads into the table entry that Erase removes.
    const MeshRunTable::Run run = *registered;
    mMeshes.Erase(id);
    mMeshRevision = NextMeshRevision();
    if (run.sharedKey != 0)
    {
        auto shared = mSharedRuns.find(run.sharedKey);
        // The run is given back only with its last user. The offset check makes sure the entry
        // found under the key describes this very run.
        if (shared != mSharedRuns.end() && shared->second.offset == run.offset && --shared->second.users <= 0)
        {
            mSharedRuns.erase(shared);
            FreeRun(run.offset, run.count);
        }
        return;
    }
    FreeRun(run.offset, run.count);
}

void RenderContext::FreeRun(int offset, int count)
{
    // A run of no vertices is not a run: nothing to give back.
    if (offset >= 0 && count > 0 && static_cast<size_t>(offset) + count == mVertices.size())
    {
        // A run at the end shortens the array: with 18 vertices, freeing 12..18 leaves 12. Freeing
        // 0..6 instead keeps the size and lists the run for reuse.
        mVertices.resize(static_cast<size_t>(offset));
    }
    else if (offset >= 0 && count > 0)
    {
        mFreeList.push_back({offset, count});
    }
}

namespace
{
// A hash of the vertices' bits, a 32-bit word at a time (every picture's first build hashes its run);
// never 0, which marks a run of a mesh's own.
uint64_t HashVertices(const RenderContext::Vertex* vertices, int count)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(count);
    const size_t words = static_cast<size_t>(count) * (sizeof(RenderContext::Vertex) / sizeof(uint32_t));
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertices);
    for (size_t i = 0; i < words; ++i)
    {
        uint32_t word = 0;
        // Works on bits rather than values, so 0.0 and -0.0 hash differently, just as the memcmp
        // in RegisterSharedMesh tells them apart.
        std::memcpy(&word, bytes + i * sizeof(uint32_t), sizeof(word));
        hash = (hash ^ word) * 0x100000001B3ull;
        // The multiplication carries differences only towards higher bits; the shift brings them
        // back down.
        hash ^= hash >> 29;
    }
    return hash != 0 ? hash : 1;
}
} // namespace

int RenderContext::RegisterSharedMesh(uint64_t id, const Vertex* vertices, int count)
{
    if (vertices == nullptr || count < 1)
    {
        // A mesh without vertices stays known to the table, with offset -1, and its former run is
        // given back.
        DiscardMesh(id);
        RegisterMesh(id, -1, 0);
        return -1;
    }
    const uint64_t key = HashVertices(vertices, count);
    const size_t bytes = static_cast<size_t>(count) * sizeof(Vertex);
    // Equal hashes do not prove equal vertices, so the bytes decide. The array's address is read
    // on each call, as it may have moved.
    auto holds = [&](int offset) { return std::memcmp(mVertices.data() + offset, vertices, bytes) == 0; };
    const MeshRunTable::Run* registered = mMeshes.Find(id);
    if (registered != nullptr && registered->sharedKey == key && registered->count == count &&
        holds(registered->offset))
    {
        // Registering the same vertices again changes nothing, so neither the revision nor the
        // dirty range moves.
        return registered->offset;
    }
    // The new run is taken before the old one is given back, so that a shared run both name stays.
    int offset = -1;
    uint64_t sharedKey = key;
    auto shared = mSharedRuns.find(key);
    if (shared != mSharedRuns.end() && shared->second.count == count && holds(shared->second.offset))
    {
        ++shared->second.users;
        offset = shared->second.offset;
    }
    else
    {
        offset = FindFreeVertexOffset(count);
        if (offset == -1)
        {
            offset = AllocateVerts(count);
        }
        // The source must not lie inside mVertices, because AllocateVerts may have moved that
        // array by now. Only a fresh copy is marked as changed; joining an existing run needs no
        // upload.
        std::memcpy(mVertices.data() + offset, vertices, bytes);
        MarkVertexRangeChanged(offset, count);
        if (shared == mSharedRuns.end())
        {
            mSharedRuns[key] = SharedRun{offset, count, 1};
        }
        else
        {
            // The key already belongs to a run with other contents, so this mesh keeps its copy as
            // its own and IsMeshShared reports false for it.
            sharedKey = 0;
        }
    }
    DiscardMesh(id);
    mMeshes.Set(id, MeshRunTable::Run{offset, count, sharedKey});
    mMeshRevision = NextMeshRevision();
    return offset;
}

bool RenderContext::IsMeshShared(uint64_t id) const
{
    // True even while this mesh is the run's only user, since another mesh can join it later.
    const MeshRunTable::Run* found = mMeshes.Find(id);
    return found != nullptr && found->sharedKey != 0;
}

int RenderContext::GetVertexOffsetForMesh(uint64_t id) const
{
    // An unknown mesh and one registered without vertices both give -1 here, and both give 0 as
    // their count.
    const MeshRunTable::Run* found = mMeshes.Find(id);
    return found == nullptr ? -1 : found->offset;
}

int RenderContext::GetVertexCountForMesh(uint64_t id) const
{
    const MeshRunTable::Run* found = mMeshes.Find(id);
    return found == nullptr ? 0 : found->count;
}

uint64_t RenderContext::NextMeshRevision()
{
    // One counter serves all contexts, so a revision remembered from one does not match another's.
    // The first value handed out is 1. Relaxed order is enough, as the numbers only have to be
    // distinct.
    static std::atomic<uint64_t> sRevisions{0};
    return sRevisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void RenderContext::GetMeshRun(uint64_t id, int& offset, int& count) const
{
    const MeshRunTable::Run* found = mMeshes.Find(id);
    offset = found == nullptr ? -1 : found->offset;
    count = found == nullptr ? 0 : found->count;
}

void RenderContext::MarkVertexRangeChanged(int start, int count)
{
    if (count < 1)
    {
        return;
    }
    mDirtyStart = std::min(mDirtyStart, start);
    mDirtyEnd = std::max(mDirtyEnd, start + count);
    // Kept beside the combined span: after 6..12 and 60..66 the span is 6..66, which is what gets
    // uploaded, while a mesh at 30..36 is still not flagged as changed.
    mChangedRanges.push_back({start, start + count});
}

/* Per frame */

void RenderContext::StartFrame()
{
    mDrawList.clear();
    mSortKeys.clear();
    // An empty list counts as sorted. mLastSortKey keeps its old value, which DrawMesh ignores
    // until a record is queued.
    mDrawListSorted = true;
}

void RenderContext::DrawMesh(const Mesh& mesh)
{
    // Holds for command records too: one with a count below 1 is dropped.
    if (mesh.vertexCount < 1)
    {
        return;
    }
    // The sort key is taken while the record is at hand, and an in-order frame is noticed as it is queued.
    // The keys are kept only once the frame is out of order (the sort reads them): a frame queued in order,
    // as tens of thousands of pictures of one layer are, needs only the last one.
    const uint64_t key = DrawSortKey(mesh);
    if (mDrawListSorted && !mDrawList.empty() && key < mLastSortKey)
    {
        mDrawListSorted = false;
        mSortKeys.reserve(mDrawList.capacity());
        for (const Mesh& queued : mDrawList)
        {
            // Fills in the keys skipped so far, so that mSortKeys[i] belongs to mDrawList[i]. With
            // keys 5, 7, 6 the third record stores 5 and 7 here and then adds its own 6. Equal
            // keys do not count as out of order.
            mSortKeys.push_back(DrawSortKey(queued));
        }
    }
    if (!mDrawListSorted)
    {
        mSortKeys.push_back(key);
    }
    mLastSortKey = key;
    mDrawList.push_back(mesh);
}

void RenderContext::ReserveDraws(size_t count)
{
    const size_t wanted = mDrawList.size() + count;
    if (wanted > mDrawList.capacity())
    {
        mDrawList.reserve(wanted);
    }
}

void RenderContext::MarkChangedVertices()
{
    // One bit per vertex of the dirty span (within the array, where every run lies): a run's test is then
    // a word or two, whatever the number of ranges.
    mChangedBits.clear();
    mBitsStart = std::max(mDirtyStart, 0);
    // Runs cut from the array's end after being marked lie past its size and are left out.
    mBitsEnd = std::min(mDirtyEnd, static_cast<int32_t>(mVertices.size()));
    if (mBitsEnd <= mBitsStart)
    {
        mBitsEnd = mBitsStart;
        return;
    }
    // Rounded up to whole words: a span of 66 vertices takes (66 + 63) / 64 = 2.
    mChangedBits.assign((static_cast<size_t>(mBitsEnd) - mBitsStart + 63) / 64, 0);
    for (const VertexRange& range : mChangedRanges)
    {
        ForEachWord(range.start, range.end,
                    [&](size_t word, uint64_t mask)
                    {
                        mChangedBits[word] |= mask;
                        return false;
                    });
    }
}

// Reads the bits MarkChangedVertices made in the same submission. With a full upload pending they
// are not built, and SubmitFrame does not call this.
bool RenderContext::RunOverlapsChanges(int offset, int count) const
{
    return ForEachWord(offset, static_cast<int64_t>(offset) + count,
                       [&](size_t word, uint64_t mask) { return (mChangedBits[word] & mask) != 0; });
}

void RenderContext::SortDrawOrder()
{
    // A least-significant-digit radix sort of the (layer, priority) keys over record positions is stable
    // by construction; digits every record shares are skipped, so a frame of a few layers costs one pass.
    const size_t n = mDrawList.size();
    mSortOrder.resize(n);
    mSortScratch.resize(n);
    uint64_t anyBits = 0;
    uint64_t allBits = ~uint64_t{0};
    for (size_t i = 0; i < n; ++i)
    {
        mSortOrder[i] = static_cast<uint32_t>(i);
        anyBits |= mSortKeys[i];
        allBits &= mSortKeys[i];
    }
    // Bits set in some keys but not in all. Ordinary meshes in layers 0 and 1 have the keys
    // 0x200000003 and 0x200000007, which differ by 4, so only the lowest digit is sorted.
    const uint64_t varying = anyBits ^ allBits;
    // A key has 34 bits, 32 for the layer and 2 for the priority, hence at most five passes.
    for (int shift = 0; shift < 34; shift += 8)
    {
        if (((varying >> shift) & 0xFF) == 0)
        {
            continue;
        }
        size_t counts[257] = {};
        for (size_t i = 0; i < n; ++i)
        {
            // Counted one place up, so that after the sums counts[d] is the first position for
            // digit d: digits 2, 1, 2 give position 0 to digit 1 and position 1 to digit 2.
            ++counts[((mSortKeys[i] >> shift) & 0xFF) + 1];
        }
        for (int digit = 0; digit < 256; ++digit)
        {
            counts[digit + 1] += counts[digit];
        }
        // Walks the order left by the lower digits, so records with equal digits keep it.
        for (uint32_t index : mSortOrder)
        {
            mSortScratch[counts[(mSortKeys[index] >> shift) & 0xFF]++] = index;
        }
        mSortOrder.swap(mSortScratch);
    }
}

template <class Visit> void RenderContext::ApplyDrawOrder(Visit visit)
{
    // Each record moves once, and is finished on the way while it is in the cache.
    const size_t n = mDrawList.size();
    mSortedList.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        mSortedList[i] = mDrawList[mSortOrder[i]];
        visit(mSortedList[i]);
    }
    // The index n - 1 below needs a record, which is certain because a list is out of order only
    // with two or more queued.
    mDrawList.swap(mSortedList);
    // In order again: records queued after this go on without keys until one comes out of order.
    mLastSortKey = mSortKeys[mSortOrder[n - 1]];
    mSortKeys.clear();
    mDrawListSorted = true;
}

void RenderContext::SubmitFrame()
{
    // Read up front, as ApplyDrawOrder sets mDrawListSorted back to true.
    const bool reorder = !mDrawListSorted;
    if (reorder)
    {
        SortDrawOrder();
    }
    const HostCallbacks& host = HostCallbacks::Get();
    if (host.mDrawMeshes == nullptr)
    {
        if (reorder)
        {
            ApplyDrawOrder([](Mesh&) {});
        }
        // Nothing draws (a headless run): the changes wait for a later submission as one full upload, so
        // that a run of any length does not keep a record of every change it made.
        mFullUploadPending = true;
        mDirtyStart = kEmptyDirtyStart;
        mDirtyEnd = 0;
        mChangedRanges.clear();
        return;
    }
    if (!mFullUploadPending)
    {
        MarkChangedVertices();
    }
    auto flag = [this](Mesh& mesh)
    {
        // Command records have no place in the vertex array, so their flag is left as queued.
        if (mesh.vertexOffset >= 0)
        {
            mesh.verticesChanged = mFullUploadPending || RunOverlapsChanges(mesh.vertexOffset, mesh.vertexCount);
        }
    };
    if (reorder)
    {
        ApplyDrawOrder(flag);
    }
    else
    {
        std::for_each(mDrawList.begin(), mDrawList.end(), flag);
    }
    const int vertexCount = static_cast<int>(mVertices.size());
    const float* vertices = reinterpret_cast<const float*>(mVertices.data());
    // The vertices go out before the draw call, so the host's buffer is current when the meshes
    // that read it arrive.
    if (host.mVertexBufferChanged != nullptr)
    {
        if (mFullUploadPending && vertexCount > 0)
        {
            host.mVertexBufferChanged(GetPool(), 0, vertices, vertexCount * static_cast<int>(sizeof(Vertex)));
        }
        else
        {
            // The array may have become shorter since the ranges were marked; if it now ends at or
            // before the dirty start, nothing is sent.
            const int end = std::min(mDirtyEnd, vertexCount);
            if (end > mDirtyStart)
            {
                // The start is passed in vertices but the size in bytes; the pointer advances 8
                // floats per vertex, so a span starting at 6 begins at float 48.
                host.mVertexBufferChanged(GetPool(), mDirtyStart, vertices + static_cast<size_t>(mDirtyStart) * 8,
                                          (end - mDirtyStart) * static_cast<int>(sizeof(Vertex)));
            }
        }
    }
    if (mDrawList.empty())
    {
        // An empty frame still reaches the host, with null lists.
        host.mDrawMeshes(GetPool(), nullptr, 0, nullptr, 0);
    }
    else
    {
        host.mDrawMeshes(GetPool(), mDrawList.data(), static_cast<int>(mDrawList.size()), vertices,
                         vertexCount * static_cast<int>(sizeof(Vertex)));
    }
    mFullUploadPending = false;
    mDirtyStart = kEmptyDirtyStart;
    mDirtyEnd = 0;
    mChangedRanges.clear();
}

/* Textures */

void RenderContext::SendImage(const HandleBase& image, int texture, int levelCount, int firstLevel)
{
    Tvr_Callback_TextureUpdate update = HostCallbacks::Get().mTextureUpdate;
    if (update == nullptr)
    {
        return;
    }
    const RenderImageAccess& access = RenderImageAccess::Get();
    // Callers pass 0 to send every level again, or 1 after an upload that already carried level 0.
    for (int level = firstLevel; level < levelCount; ++level)
    {
        const RenderImageLevel pixels = access.getLevel(image, level);
        update(GetPool(), texture, level, pixels.pixels, pixels.width, pixels.height, pixels.bytesPerPixel,
               levelCount > 1);
    }
}

bool RenderContext::HasTexture(const HandleBase& image) const
{
    const uint64_t key = image.GetUniqueID();
    // Also true when only another context has uploaded the image; GetTextureHandle then takes a
    // reference instead of uploading.
    return mTextureHandles.count(key) != 0 || sSharedTextures.count(key) != 0;
}

int RenderContext::GetTextureHandle(const HandleBase& image)
{
    const HostCallbacks& host = HostCallbacks::Get();
    const RenderImageAccess& access = RenderImageAccess::Get();
    int texture = -1;
    if (host.mTextureUpload != nullptr && ImageUsable(image))
    {
        const uint64_t key = image.GetUniqueID();
        if (auto known = mTextureHandles.find(key); known != mTextureHandles.end())
        {
            texture = known->second;
            // Changed pixels go to the same texture, so handles already in use stay valid.
            if (access.needsSending(image))
            {
                const int levels = access.prepareLevels(image);
                SendImage(image, texture, levels, 0);
                access.markSent(image);
            }
        }
        else if (auto shared = sSharedTextures.find(key); shared != sSharedTextures.end())
        {
            // One reference per context, taken when the image is first asked for here; later calls
            // find it in mTextureHandles and do not count again.
            ++shared->second.refCount;
            mTextureHandles[key] = shared->second.textureId;
            texture = shared->second.textureId;
        }
        else if (access.loaded(image))
        {
            const int levels = access.prepareLevels(image);
            const RenderImageLevel base = access.getLevel(image, 0);
            // The host gets level 0 and is told whether more follow; the others are sent below
            // under the handle returned here.
            texture =
                host.mTextureUpload(GetPool(), base.pixels, base.width, base.height, base.bytesPerPixel, levels > 1);
            if (levels > 1)
            {
                SendImage(image, texture, levels, 1);
            }
            access.markSent(image);
            sSharedTextures[key] = SharedTexture{texture, 1, image};
            mTextureHandles[key] = texture;
        }
    }
    if (texture != -1)
    {
        return texture;
    }
    // Ends the fallback: an image that cannot be shown, such as one not loaded yet, gets the error
    // texture, but the error texture itself gives -1 instead of asking for itself again.
    if (image.Equal(mErrorTexture))
    {
        return -1;
    }
    return GetTextureHandle(mErrorTexture);
}
} // namespace Tvr
