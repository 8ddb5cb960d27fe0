#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tvr
{
class GameObject;

// World transforms and bounds of objects, for code that needs many of them per frame (hit tests). A
// record is refilled whenever anything it was computed from changed: the world position, rotation or
// scale (compared exactly), the pivot offset or the bounds. Records are found by the object's slot in its
// pool, in pages made as slots are first used, so a look-up is two array steps.
class GameObjectTransformCache
{
public:
    struct CachedTransformRecord
    {
        Vector2 mPosition;
        float mRotation = 0.0f;
        Vector2 mScale;
        Region mBounds;
        // What the record was computed from, besides the world transform above.
        Vector2 mPivotOffset;
        uint64_t mBoundsRevision = 0;
        uint64_t mObjectID = kInvalidUniqueID;
    };

    // Null for an empty handle. The record stays valid until Clear or Remove.
    const CachedTransformRecord* GetCachedTransform(const Handle<GameObject>& object);
    void Remove(const GameObject& object);
    void Clear();
    size_t GetRecordCount() const { return mRecordCount; }

private:
    static constexpr int kPageShift = 8;
    static constexpr size_t kPageRecords = size_t{1} << kPageShift;
    struct Page
    {
        std::array<CachedTransformRecord, kPageRecords> records;
    };
    std::vector<std::unique_ptr<Page>> mPages;
    size_t mRecordCount = 0;
};
} // namespace Tvr
