#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Tvr
{
class GameObject;

// World transforms and bounds of objects, for code that needs many of them per frame (hit tests). A
// record is refilled whenever anything it was computed from changed: the world position, rotation or
// scale (compared exactly), the pivot offset or the bounds. Comparing the values themselves, rather than
// trusting every writer to report a change, also sees transforms bound to variables change.
//
// Records are found through the object's slot in its pool (slots are never reused), in a table of pages
// made as slots are met: no search per object.
class GameObjectTransformCache
{
public:
    struct CachedTransformRecord
    {
        Vector2 mPosition;
        float mRotation = 0.0f;
        Vector2 mScale;
        Region mBounds;
        // The box around mBounds, so that most points are refused without reading the region's points.
        Vector2 mBoundsMin;
        Vector2 mBoundsMax;
        // What the record was computed from, besides the world transform above.
        Vector2 mPivotOffset;
        uint64_t mBoundsRevision = 0;
        uint64_t mObjectID = kInvalidUniqueID;

        // mBounds.PointInRegion(point), answered from the box alone where the box decides it.
        bool Contains(Vector2 point) const;
    };

    GameObjectTransformCache();
    ~GameObjectTransformCache();
    GameObjectTransformCache(const GameObjectTransformCache&) = delete;
    GameObjectTransformCache& operator=(const GameObjectTransformCache&) = delete;

    // Null for an empty handle. The record stays valid until Clear or the object's Remove.
    const CachedTransformRecord* GetCachedTransform(const Handle<GameObject>& object);
    void Remove(const GameObject& object);
    void Clear();
    size_t GetRecordCount() const { return mRecords.size() - mFreeRecords.size(); }

private:
    static constexpr uint32_t kPageShift = 10;
    static constexpr uint32_t kPageSlots = 1u << kPageShift;
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

    // The record index of the object's entry; kNoRecord when it has none. Null when the object can have
    // no entry in the table (no slot).
    uint32_t* FindEntry(const GameObject& object, bool create);

    // A deque keeps the records in place as it grows: callers hold record pointers across later calls.
    std::deque<CachedTransformRecord> mRecords;
    std::vector<uint32_t> mFreeRecords;
    // The slot table serves the pool of the first object met; objects of any other pool (rare) are kept
    // by unique identifier.
    int mTablePool = -1;
    std::vector<std::unique_ptr<uint32_t[]>> mPages;
    std::unordered_map<uint64_t, uint32_t> mOtherPools;
};
} // namespace Tvr
