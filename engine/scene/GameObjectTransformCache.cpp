#include "engine/scene/GameObjectTransformCache.h"

#include "engine/scene/GameObject.h"

#include <cstring>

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
} // namespace

const GameObjectTransformCache::CachedTransformRecord*
GameObjectTransformCache::GetCachedTransform(const Handle<GameObject>& object)
{
    if (!object.Valid() || object->GetSlot() < 0)
    {
        return nullptr;
    }
    const auto slot = static_cast<size_t>(object->GetSlot());
    const size_t pageIndex = slot >> kPageShift;
    if (pageIndex >= mPages.size())
    {
        mPages.resize(pageIndex + 1);
    }
    if (mPages[pageIndex] == nullptr)
    {
        mPages[pageIndex] = std::make_unique<Page>();
    }
    CachedTransformRecord& record = mPages[pageIndex]->records[slot & (kPageRecords - 1)];

    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    object->GetWorldTransform(position, rotation, scale);
    // A slot is never reused within a pool, but the identifier also tells apart an object of another pool.
    const uint64_t identifier = object->GetUniqueID();
    if (record.mObjectID == identifier && SameBits(record.mPosition, position) &&
        SameBits(record.mRotation, rotation) && SameBits(record.mScale, scale) &&
        SameBits(record.mPivotOffset, object->GetOffsetFromPivot()) &&
        record.mBoundsRevision == object->GetBoundsRevision())
    {
        return &record;
    }
    if (record.mObjectID == kInvalidUniqueID)
    {
        ++mRecordCount;
    }
    record.mPosition = position;
    record.mRotation = rotation;
    record.mScale = scale;
    record.mPivotOffset = object->GetOffsetFromPivot();
    record.mBoundsRevision = object->GetBoundsRevision();
    record.mObjectID = identifier;
    record.mBounds = object->LocalToWorldSpace(object->GetBounds());
    return &record;
}

void GameObjectTransformCache::Remove(const GameObject& object)
{
    if (object.GetSlot() < 0)
    {
        return;
    }
    const auto slot = static_cast<size_t>(object.GetSlot());
    const size_t pageIndex = slot >> kPageShift;
    if (pageIndex >= mPages.size() || mPages[pageIndex] == nullptr)
    {
        return;
    }
    CachedTransformRecord& record = mPages[pageIndex]->records[slot & (kPageRecords - 1)];
    if (record.mObjectID != kInvalidUniqueID)
    {
        record = CachedTransformRecord();
        --mRecordCount;
    }
}

void GameObjectTransformCache::Clear()
{
    mPages.clear();
    mRecordCount = 0;
}
} // namespace Tvr
