/*
 * Keeps one record per game object with its world transform and world-space bounds, and recomputes
 * the bounds only when an input differs from what the record was filled from. A lookup reads the
 * object's current transform, finds its entry (an index into the record deque) by slot or, for a
 * second pool, by unique identifier, then compares or refills. Removal puts the index on a free
 * list that later lookups draw from before the deque grows. Hit tests ask the record itself, which
 * tries its bounding box before the region.
 */
#include "engine/scene/GameObjectTransformCache.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tvr
{
namespace
{
// Bitwise equality, so that an unchanged NaN does not force a refill every time and -0 versus 0 does.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool SameBits(const Vector2& a, const Vector2& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
// The box of the record's bounds; an unbounded box where a coordinate is NaN, which then leaves every point
// to the region's own test.
void SetBox(GameObjectTransformCache::CachedTransformRecord& record)
{
    // Starting inverted means a region without points keeps min above max, so the box refuses
    // every point whose coordinates are numbers.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector2 min(kInfinity, kInfinity);
    Vector2 max(-kInfinity, -kInfinity);
    for (const Vector2& point : record.mBounds.GetPoints())
    {
        if (std::isnan(point.x) || std::isnan(point.y))
        {
            min = Vector2(-kInfinity, -kInfinity);
            max = Vector2(kInfinity, kInfinity);
            break;
        }
        min = Vector2(std::min(min.x, point.x), std::min(min.y, point.y));
        max = Vector2(std::max(max.x, point.x), std::max(max.y, point.y));
    }
    record.mBoundsMin = min;
    record.mBoundsMax = max;
}
} // namespace

bool GameObjectTransformCache::CachedTransformRecord::Contains(Vector2 point) const
{
    // Region::PointInRegion counts an edge only where point.y > its lower end and point.y <= its upper
    // end, and only where point.x <= its right end: outside those limits of the whole region no edge
    // counts, so the answer is exactly false. Written as negations so that a NaN falls through to the
    // region's own test.
    if (point.y <= mBoundsMin.y || point.y > mBoundsMax.y || point.x > mBoundsMax.x)
    {
        return false;
    }
    return mBounds.PointInRegion(point);
}

GameObjectTransformCache::GameObjectTransformCache() = default;

GameObjectTransformCache::~GameObjectTransformCache() = default;

uint32_t* GameObjectTransformCache::FindEntry(const GameObject& object, bool create)
{
    const int slot = object.GetSlot();
    if (slot < 0)
    {
        return nullptr;
    }
    // Only a creating call binds the table to a pool. A plain lookup before that falls through to
    // the map, which is still empty, and finds nothing.
    if (mTablePool == -1 && create)
    {
        mTablePool = object.GetPool();
    }
    if (object.GetPool() != mTablePool)
    {
        const uint64_t key = object.GetUniqueID();
        auto found = mOtherPools.find(key);
        if (found == mOtherPools.end())
        {
            if (!create)
            {
                return nullptr;
            }
            found = mOtherPools.emplace(key, kNoRecord).first;
        }
        return &found->second;
    }
    // The high bits of the slot pick the page and the low ten the place in it: slot 2500 is page
    // 2, place 452.
    const auto page = static_cast<size_t>(static_cast<uint32_t>(slot) >> kPageShift);
    if (page >= mPages.size() || mPages[page] == nullptr)
    {
        if (!create)
        {
            return nullptr;
        }
        if (page >= mPages.size())
        {
            mPages.resize(page + 1);
        }
        mPages[page] = std::make_unique<uint32_t[]>(kPageSlots);
        // make_unique zeroes the array, and 0 is a valid record index, so each place must be
        // marked as having no record.
        std::fill_n(mPages[page].get(), kPageSlots, kNoRecord);
    }
    return &mPages[page][static_cast<uint32_t>(slot) & (kPageSlots - 1)];
}

const GameObjectTransformCache::CachedTransformRecord*
GameObjectTransformCache::GetCachedTransform(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return nullptr;
    }
    const GameObject& target = *object.Get();
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    target.GetWorldTransform(position, rotation, scale);

    uint32_t* entry = FindEntry(target, true);
    if (entry == nullptr)
    {
        return nullptr;
    }
    const uint64_t objectID = target.GetUniqueID();
    if (*entry != kNoRecord)
    {
        // A changed object is refilled in this same record, so pointers handed out earlier see the
        // new values.
        const CachedTransformRecord& record = mRecords[*entry];
        if (record.mObjectID == objectID && SameBits(record.mPosition, position) &&
            SameBits(record.mRotation, rotation) && SameBits(record.mScale, scale) &&
            SameBits(record.mPivotOffset, target.GetOffsetFromPivot()) &&
            record.mBoundsRevision == target.GetBoundsRevision())
        {
            return &record;
        }
    }
    else if (!mFreeRecords.empty())
    {
        *entry = mFreeRecords.back();
        mFreeRecords.pop_back();
    }
    else
    {
        *entry = static_cast<uint32_t>(mRecords.size());
        // The index stored above is the size before growth: with 5 records, the new one is number
        // 5.
        mRecords.emplace_back();
    }
    CachedTransformRecord& record = mRecords[*entry];
    record.mPosition = position;
    record.mRotation = rotation;
    record.mScale = scale;
    record.mPivotOffset = target.GetOffsetFromPivot();
    record.mBoundsRevision = target.GetBoundsRevision();
    record.mObjectID = objectID;
    record.mBounds = target.LocalToWorldSpace(target.GetBounds());
    SetBox(record);
    return &record;
}

void GameObjectTransformCache::Remove(const GameObject& object)
{
    uint32_t* entry = FindEntry(object, false);
    if (entry == nullptr || *entry == kNoRecord)
    {
        return;
    }
    CachedTransformRecord& record = mRecords[*entry];
    // The record stays in the deque so that other indices and pointers hold; the identifier is
    // invalidated and the region emptied until reuse.
    record.mObjectID = kInvalidUniqueID;
    record.mBounds = Region();
    mFreeRecords.push_back(*entry);
    *entry = kNoRecord;
    // Erasing destroys the entry that was just written, so it comes last. Table pages are kept,
    // with the place marked empty.
    if (object.GetPool() != mTablePool)
    {
        mOtherPools.erase(object.GetUniqueID());
    }
}

void GameObjectTransformCache::Clear()
{
    // Every record pointer handed out before dangles after this, and the next object met decides
    // the table's pool anew.
    mRecords.clear();
    mFreeRecords.clear();
    mPages.clear();
    mOtherPools.clear();
    mTablePool = -1;
}
} // namespace Tvr
