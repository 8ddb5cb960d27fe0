#include "engine/components/PhysicsShapeComponent.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kDefaultFriction = 0.30000001192092896;
constexpr double kDefaultBounciness = 0.6000000238418579;

const char* const kShapes[] = {"Sphere", "Rectangle", "Rounded Rectangle", "Capsule"};
const int32_t kSizedShapes[] = {1, 2, 3};
const int32_t kRoundShapes[] = {0};

// Points about centre at radius, for angles from `start` in `step` degrees: (r sin a, r cos a).
void AddArc(Region& region, const Vector2& centre, float radius, float start, float step, int count)
{
    for (int k = 0; k < count; ++k)
    {
        const float a = (start + step * static_cast<float>(k)) * kDegreesToRadians;
        region.AddPoint(centre + Vector2(radius * std::sin(a), radius * std::cos(a)));
    }
}
} // namespace

// The archive keeps the bounds flag last. Records without a value read the literal 1, without the flag off.
const SettingTable<PhysicsShapeComponent>& PhysicsShapeComponent::Settings()
{
    using Self = PhysicsShapeComponent;
    static const SettingRow<Self> rows[] = {
        SettingMissingAs<&Self::mWeight, 1>("MASS", 1.0).Shown("Weight (kg)", FieldType::Float),
        Setting<&Self::mCollisionShape>("SHAP", Sphere).Choices("Collision shape", kShapes),
        SettingMissingAs<&Self::mFriction, 1>("FRIC", kDefaultFriction)
            .Shown("Friction", FieldType::Float)
            .Range(0.0f, 1.0f, 0.01f),
        SettingMissingAs<&Self::mBounciness, 1>("BOUN", kDefaultBounciness)
            .Shown("Bounciness", FieldType::Float)
            .Range(0.0f, 1.0f, 0.01f),
        SettingMissingAs<&Self::mSizeToBounds, 0>("MACH", 1.0)
            .Shown("Size to object bounds", FieldType::Boolean)
            .WrittenAt(1),
        SettingMissingAs<&Self::mSizeX, 1>("SIZX", 1.0).Shown("Size X", FieldType::Float).When("SHAP", kSizedShapes),
        SettingMissingAs<&Self::mSizeY, 1>("SIZY", 1.0).Shown("Size Y", FieldType::Float).When("SHAP", kSizedShapes),
        SettingMissingAs<&Self::mRadius, 1>("RADS", 1.0).Shown("Radius", FieldType::Float).When("SHAP", kRoundShapes),
    };
    static const SettingTable<Self> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Physics Shape",
                       "Gives the object a collision shape (circle, rectangle, rounded rectangle or capsule) with a "
                       "weight, friction and bounciness, for the physics body on it or on an ancestor."),
        rows);
    return table;
}

void PhysicsShapeComponent::Init()
{
    ComponentKind::Init();
    mShape = b2_nullShapeId;
    mDensity = 0.0f;
}

void PhysicsShapeComponent::Shutdown()
{
    ComponentKind::Shutdown();
    if (b2Shape_IsValid(mShape))
    {
        b2DestroyShape(mShape, true);
    }
    mShape = b2_nullShapeId;
}

/* Shape */

void PhysicsShapeComponent::SetSizeToBounds(const Handle<GameObject>& holder)
{
    if (!holder.Valid() || holder->GetBounds().GetPointCount() == 0)
    {
        return;
    }
    const Region scaled = holder->GetBounds().ApplyScale(holder->GetScale());
    Vector2 low;
    Vector2 high;
    scaled.GetExtents(low, high);
    const Vector2 centroid = scaled.GetCentroid();
    const int pool = GetPool();
    mSizeX.Set(high.x - low.x, pool);
    mSizeY.Set(high.y - low.y, pool);
    mRadius.Set(centroid.Distance(high), pool);
}

void PhysicsShapeComponent::CreateShape(b2BodyId body, const Handle<GameObject>& holder,
                                        const Handle<GameObject>& bodyObject)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (!physics.Valid() || !holder.Valid() || !bodyObject.Valid())
    {
        return;
    }
    if (mSizeToBounds)
    {
        SetSizeToBounds(holder);
    }
    const int pool = GetPool();
    b2ShapeDef def = b2DefaultShapeDef();
    def.material.friction = static_cast<float>(mFriction.Get(pool));
    def.material.restitution = static_cast<float>(mBounciness.Get(pool));
    // A negative weight weighs nothing; Box2D takes no negative density.
    const float authoredWeight = static_cast<float>(mWeight.Get(pool));
    const float weight = authoredWeight > 0.0f && std::isfinite(authoredWeight) ? authoredWeight : 0.0f;
    const Vector2 size = physics->WorldToPhysicsPoint(
        Vector2(static_cast<float>(mSizeX.Get(pool)), static_cast<float>(mSizeY.Get(pool))));
    const float radius = physics->WorldToPhysicsLength(static_cast<float>(mRadius.Get(pool)));
    // The plain world-axis difference, not turned into the body's frame.
    const Vector2 offset = physics->WorldToPhysicsPoint(holder->GetPosition() - bodyObject->GetPosition());
    const b2Rot rotation = b2ComputeCosSin((holder->GetRotation() - bodyObject->GetRotation()) * kDegreesToRadians);
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    // Box2D cannot take a shape without area; NaN sizes fail these tests too.
    const bool sized = size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y);

    switch (mCollisionShape)
    {
    case Rectangle:
    {
        if (!sized)
        {
            return;
        }
        mDensity = weight / (size.x * size.y);
        def.density = mDensity;
        const b2Polygon box = b2MakeOffsetBox(hx, hy, offset, rotation);
        mShape = b2CreatePolygonShape(body, &def, &box);
        return;
    }
    case RoundedRectangle:
    {
        if (!sized)
        {
            return;
        }
        // The corners stay inside the given size; the density spreads the weight over the rounded area.
        const float r = std::min(std::max(size.x, size.y) / 12.0f, std::min(hx, hy));
        mDensity = weight / (size.x * size.y - (4.0f - kPi) * r * r);
        def.density = mDensity;
        const b2Polygon box = b2MakeOffsetRoundedBox(hx - r, hy - r, offset, rotation, r);
        mShape = b2CreatePolygonShape(body, &def, &box);
        return;
    }
    case Sphere:
    {
        if (!(radius > 0.0f) || !std::isfinite(radius))
        {
            return;
        }
        mDensity = weight / (kPi * radius * radius);
        def.density = mDensity;
        const b2Circle circle{offset, radius};
        mShape = b2CreateCircleShape(body, &def, &circle);
        return;
    }
    case Capsule:
    {
        if (!sized)
        {
            return;
        }
        b2Capsule capsule;
        float longHalf;
        if (hx <= hy)
        {
            capsule = b2Capsule{Vector2(offset.x, offset.y - hy + hx), Vector2(offset.x, offset.y + hy - hx), hx};
            longHalf = hy;
        }
        else
        {
            capsule = b2Capsule{Vector2(offset.x - hx + hy, offset.y), Vector2(offset.x + hx - hy, offset.y), hy};
            longHalf = hx;
        }
        const float r = capsule.radius;
        mDensity = weight / ((2.0f * longHalf + 1.3333334f * r) * kPi * r * r);
        def.density = mDensity;
        mShape = b2CreateCapsuleShape(body, &def, &capsule);
        return;
    }
    default:
        return;
    }
}

void PhysicsShapeComponent::SyncShape(const Handle<GameObject>& holder, b2BodyId)
{
    if (!b2Shape_IsValid(mShape) || !holder.Valid())
    {
        return;
    }
    const int pool = GetPool();
    b2Shape_SetFriction(mShape, static_cast<float>(mFriction.Get(pool)));
    b2Shape_SetRestitution(mShape, static_cast<float>(mBounciness.Get(pool)));
    const bool off = b2Shape_GetFilter(mShape).maskBits == 0;
    const bool enabled = holder->GetEnabled();
    if (!off && !enabled)
    {
        b2Filter filter = b2DefaultFilter();
        filter.maskBits = 0;
        b2Shape_SetFilter(mShape, filter);
        b2Shape_SetDensity(mShape, 0.0f, true);
    }
    else if (off && enabled)
    {
        b2Shape_SetFilter(mShape, b2DefaultFilter());
        b2Shape_SetDensity(mShape, mDensity, true);
    }
}

Region PhysicsShapeComponent::GetShapeAsRegion(const Handle<GameObject>& holder)
{
    if (mSizeToBounds)
    {
        SetSizeToBounds(holder);
    }
    const int pool = GetPool();
    const float w = static_cast<float>(mSizeX.Get(pool)) * 0.5f;
    const float h = static_cast<float>(mSizeY.Get(pool)) * 0.5f;
    Region region;
    switch (mCollisionShape)
    {
    case Sphere:
        AddArc(region, Vector2(), static_cast<float>(mRadius.Get(pool)), 0.0f, 10.0f, 36);
        break;
    case Rectangle:
        region = Region{{-w, -h}, {-w, h}, {w, h}, {w, -h}};
        break;
    case RoundedRectangle:
    {
        const float r = std::min(std::max(w, h) / 12.0f, std::min(w, h));
        const Vector2 centres[4] = {{w - r, -h + r}, {w - r, h - r}, {-w + r, h - r}, {-w + r, -h + r}};
        for (int k = 0; k < 32; ++k)
        {
            const int corner = k <= 8 ? 0 : k <= 16 ? 1 : k <= 24 ? 2 : 3;
            const float a = static_cast<float>(k) * 11.25f * kDegreesToRadians;
            region.AddPoint(centres[corner] + Vector2(r * std::sin(a), -r * std::cos(a)));
        }
        break;
    }
    case Capsule:
        if (mSizeX.Get(pool) <= mSizeY.Get(pool))
        {
            AddArc(region, Vector2(0.0f, w - h), w, 90.0f, 11.25f, 16);
            AddArc(region, Vector2(0.0f, h - w), w, 270.0f, 11.25f, 16);
        }
        else
        {
            AddArc(region, Vector2(h - w, 0.0f), h, 180.0f, 11.25f, 16);
            AddArc(region, Vector2(w - h, 0.0f), h, 0.0f, 11.25f, 16);
        }
        break;
    default:
        break;
    }
    return region;
}
} // namespace Tvr
