#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"

#include <cstdint>
#include <map>

namespace Tvr
{
class GameObject;

// World transforms and bounds of objects, for code that needs many of them per frame (hit tests). A
// record is refilled whenever anything it was computed from changed: the world position, rotation or
// scale (compared exactly), the pivot offset or the bounds.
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
    void Remove(uint64_t persistentIdentifier) { mRecords.erase(persistentIdentifier); }
    void Clear() { mRecords.clear(); }
    size_t GetRecordCount() const { return mRecords.size(); }

private:
    std::map<uint64_t, CachedTransformRecord> mRecords;
};
} // namespace Tvr
