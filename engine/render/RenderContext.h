#pragma once

#include "engine/app/HostCallbacks.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRunTable.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace Tvr
{
// One engine instance's side of drawing: every mesh of the instance is a run in one vertex array, the
// frame's draw records are queued here, and the frame leaves through the host's drawing callbacks with
// only the changed span of the array. Images become host textures shared by every context of the
// process. Main thread only; the context identifier handed to the host is the instance's pool.
class RenderContext : public Object
{
public:
    // 32 bytes, the layout the host declares for its vertex buffer.
    struct Vertex
    {
        float x = 0.0f;
        float y = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        float a = 0.0f;
    };
    struct FreeListEntry
    {
        int32_t offset = 0;
        int32_t count = 0;
    };
    struct VertexRange
    {
        int32_t start = 0;
        // One past the last changed vertex.
        int32_t end = 0;
    };
    struct SharedTexture
    {
        int32_t textureId = -1;
        // Contexts whose texture table holds the image.
        int32_t refCount = 0;
        // Keeps the image, and so its identifier, alive while a host texture stands for it: a new image
        // can never take over the identifier and be served the old pixels.
        HandleBase image;
    };

    static constexpr int32_t kEmptyDirtyStart = 2147483647;

    /* Creation and teardown */
    // Makes the built-in images "White", "Error" and "SoftDot" (or takes the ones the asset database
    // already has) and tells the host the context exists.
    void Init() override;
    void Shutdown() override;
    // Drops every mesh and every texture this context uses; the next submission sends the whole array.
    void Reset();

    /* Host callbacks (one process-wide table, shared with the host interface's setters) */
    static void SetDrawMeshesCallback(Tvr_Callback_DrawMeshes callback);
    static void SetClearGraphicsContextCallback(Tvr_Callback_ClearGraphicsContext callback);
    static void SetUploadCallback(Tvr_Callback_TextureUpload callback);
    static void SetUpdateCallback(Tvr_Callback_TextureUpdate callback);
    static void SetReleaseTextureCallback(Tvr_Callback_TextureRelease callback);
    static void SetVertexBufferUpdatedCallback(Tvr_Callback_VertexBufferChanged callback);
    static void SetContextCreatedCallback(Tvr_Callback_RenderContextCreated callback);
    static void SetContextDestroyedCallback(Tvr_Callback_RenderContextDestroyed callback);

    /* Vertex runs */
    // count zero-filled vertices at the end of the array; the offset of the first. The next submission
    // sends the whole array.
    int AllocateVerts(int count);
    // The oldest freed run of exactly count vertices, taken off the free list; -1 when there is none.
    int FindFreeVertexOffset(int count);
    // Publishes a run under the identifier: a run registered before under it with another offset or
    // count is given back first. The run is marked changed.
    void RegisterMesh(uint64_t id, int offset, int count);
    // Publishes the vertices under the identifier in a run shared with every other mesh registered with
    // exactly the same vertices, made (and marked changed) only for the first of them: thousands of
    // pictures of one size then hold one run between them rather than one each, in this array and in the
    // host's vertex buffer. The run is read-only: its offset is not the caller's to write into. The
    // identifier's earlier run is given back; the run's offset.
    int RegisterSharedMesh(uint64_t id, const Vertex* vertices, int count);
    // Whether the identifier's run is a shared one (see above).
    bool IsMeshShared(uint64_t id) const;
    // Gives the run back: the array shrinks when it is the last run, otherwise the run joins the free
    // list; a shared run only when its last mesh gave it back. An identifier that is not registered
    // changes nothing.
    void DiscardMesh(uint64_t id);
    int GetVertexOffsetForMesh(uint64_t id) const;
    int GetVertexCountForMesh(uint64_t id) const;
    // Both of the above in one look-up: -1 and 0 for an identifier that is not registered.
    void GetMeshRun(uint64_t id, int& offset, int& count) const;
    // Changes whenever a run is registered or discarded: what a caller looked up stays true while it holds.
    // Unique across contexts, so that one context's revision never vouches for another's runs.
    uint64_t GetMeshRevision() const { return mMeshRevision; }
    void MarkVertexRangeChanged(int start, int count);
    // Writers stay within runs they own.
    Vertex* GetVertices() { return mVertices.data(); }
    const std::vector<Vertex>& GetVertexArray() const { return mVertices; }
    int GetVertexCount() const { return static_cast<int>(mVertices.size()); }
    const std::vector<FreeListEntry>& GetFreeList() const { return mFreeList; }

    /* Per frame */
    void StartFrame();
    // Queues a copy; a record with fewer than one vertex is dropped.
    void DrawMesh(const Mesh& mesh);
    // Room for count more records this frame: a caller that knows how many it will queue keeps the draw
    // list at its size rather than at the next power of two (and the first frame from copying it as it
    // grows).
    void ReserveDraws(size_t count);
    // Sorts the records, sends the changed vertices, then the records.
    void SubmitFrame();
    const std::vector<Mesh>& GetDrawList() const { return mDrawList; }

    /* Textures */
    // The host texture for the image, uploaded the first time any context asks for it and sent again
    // when its pixels changed; the "Error" texture for an image that cannot be shown, and -1 only when
    // that one cannot be shown either.
    int GetTextureHandle(const HandleBase& image);
    // Whether a host texture of the image exists (this context's or another's): asking for it needs no upload.
    bool HasTexture(const HandleBase& image) const;
    const HandleBase& GetWhiteTexture() const { return mWhiteTexture; }
    const HandleBase& GetErrorTexture() const { return mErrorTexture; }
    const HandleBase& GetSoftDotTexture() const { return mSoftDotTexture; }
    // Process-wide, keyed by the image's unique identifier: one host texture per image, shared by every
    // context. Never freed, so no context outlives it at exit.
    static std::map<uint64_t, SharedTexture>& sSharedTextures;

private:
    // Stable by (layer, command priority): records that compare equal keep their queue order. The order
    // is found on the keys alone, then applied to the records in one pass.
    void SortDrawOrder();
    template <class Visit> void ApplyDrawOrder(Visit visit);
    void MarkChangedVertices();
    // Calls visit(word, mask) for the words of the changed-vertex bits that [start, end) covers, clipped
    // to the span the bits hold; true as soon as a visit answers true.
    template <class Visit> bool ForEachWord(int64_t start, int64_t end, Visit visit) const
    {
        start = std::max<int64_t>(start, mBitsStart);
        end = std::min<int64_t>(end, mBitsEnd);
        while (start < end)
        {
            const auto bit = static_cast<size_t>(start - mBitsStart);
            const int64_t inWord = std::min<int64_t>(64 - static_cast<int64_t>(bit % 64), end - start);
            const uint64_t mask = inWord == 64 ? ~uint64_t{0} : ((uint64_t{1} << inWord) - 1) << (bit % 64);
            if (visit(bit / 64, mask))
            {
                return true;
            }
            start += inWord;
        }
        return false;
    }
    bool RunOverlapsChanges(int offset, int count) const;
    void SendImage(const HandleBase& image, int texture, int levelCount, int firstLevel);
    void MakeBuiltInTextures();

    std::vector<Vertex> mVertices;
    struct SharedRun
    {
        int32_t offset = 0;
        int32_t count = 0;
        // Meshes registered on it.
        int32_t users = 0;
    };
    // The runs of the array that hold vertices shared by several meshes, by a hash of those vertices. Two
    // vertex lists of one hash that differ are rare: the second gets a run of its own.
    std::unordered_map<uint64_t, SharedRun> mSharedRuns;
    // Gives the array's span back: shrinks the array when it ends it, else frees it to the free list.
    void FreeRun(int offset, int count);
    // Offset and count of every registered mesh, in one table: nothing walks it in order, and one look-up
    // per registration keeps rebuilding thousands of meshes cheap.
    MeshRunTable mMeshes;
    uint64_t mMeshRevision = NextMeshRevision();
    static uint64_t NextMeshRevision();
    std::vector<Mesh> mDrawList;
    std::map<uint64_t, int32_t> mTextureHandles;
    std::vector<FreeListEntry> mFreeList;
    // Held as plain handles: the image kind reaches the context only through RenderImageAccess.
    HandleBase mWhiteTexture;
    HandleBase mErrorTexture;
    HandleBase mSoftDotTexture;
    bool mFullUploadPending = false;
    int32_t mDirtyStart = kEmptyDirtyStart;
    int32_t mDirtyEnd = 0;
    std::vector<VertexRange> mChangedRanges;
    // Scratch kept between frames so that submission allocates nothing in the steady state.
    std::vector<uint64_t> mChangedBits;
    int32_t mBitsStart = 0;
    int32_t mBitsEnd = 0;
    // Whether the queued records arrived in order, the key of the last one and, once they did not, the sort
    // key of each.
    std::vector<uint64_t> mSortKeys;
    uint64_t mLastSortKey = 0;
    bool mDrawListSorted = true;
    std::vector<uint32_t> mSortOrder;
    std::vector<uint32_t> mSortScratch;
    std::vector<Mesh> mSortedList;
};

static_assert(sizeof(RenderContext::Vertex) == 32, "the host's vertex layout is eight floats");
} // namespace Tvr
