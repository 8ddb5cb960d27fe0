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
    if (!object.Valid())
    {
        return nullptr;
    }
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    object->GetWorldTransform(position, rotation, scale);

    auto [it, inserted] = mRecords.try_emplace(object->GetPersistentIdentifier());
    CachedTransformRecord& record = it->second;
    if (!inserted && record.mObjectID == object->GetUniqueID() && SameBits(record.mPosition, position) &&
        SameBits(record.mRotation, rotation) && SameBits(record.mScale, scale) &&
        SameBits(record.mPivotOffset, object->GetOffsetFromPivot()) &&
        record.mBoundsRevision == object->GetBoundsRevision())
    {
        return &record;
    }
    record.mPosition = position;
    record.mRotation = rotation;
    record.mScale = scale;
    record.mPivotOffset = object->GetOffsetFromPivot();
    record.mBoundsRevision = object->GetBoundsRevision();
    record.mObjectID = object->GetUniqueID();
    record.mBounds = object->LocalToWorldSpace(object->GetBounds());
    return &record;
}
} // namespace Tvr
