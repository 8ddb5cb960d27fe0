#include "engine/actions/SetObjectTransformAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTARG = MakeTypeID("TARG");

// The record of entries written before the fields became children.
constexpr uint64_t kOlderRecordSize = 96;

const char* const kModes[] = {"Set position, rotation, or scale", "Save position, rotation, or scale to variables"};
const char* const kConsider[] = {"Scale", "Dimensions"};

// Entries of the older form (no target child) hold the settings in a record of that size: the target at
// 0, the three switches at 8, then five value references from 16. The other settings read as their
// defaults, except the relative flag, which such a record leaves as it is.
template <auto Member, int64_t Offset> constexpr SettingRow<SetObjectTransformAction> WithOlderRecord(SettingTag tag)
{
    return OlderRecordSetting<Member, kTARG, kOlderRecordSize, Offset>(tag);
}

// Divides a component only when both it and its divisor are nonzero: a zero parent scale leaves the
// value as given instead of producing an infinity.
float DivideNonZero(float value, float divisor)
{
    return value != 0.0f && divisor != 0.0f ? value / divisor : value;
}

float Factor(float wanted, float size)
{
    return wanted != 0.0f && size != 0.0f ? wanted / size : wanted;
}

// The bounds size as save mode reads it: the stored region relative to the parent, else the world region.
Vector2 BoundsSize(const GameObject& object, bool relative)
{
    return relative ? object.GetBounds().GetSize() : object.GetWorldBounds().GetSize();
}
} // namespace

const SettingTable<SetObjectTransformAction>& SetObjectTransformAction::Settings()
{
    using Self = SetObjectTransformAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        WithOlderRecord<&Self::mMode, kOlderRecordDefault>("MODE").Choices("Mode", kModes).WrittenAt(13),
        WithOlderRecord<&Self::mTarget, 0>(kTARG).Shown("Target object", FieldType::ObjectReference),
        WithOlderRecord<&Self::mPosition, 8>("STPS")
            .Shown("Position", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(1),
        WithOlderRecord<&Self::mPositionX, 16>("POSX")
            .Shown("Position X", FieldType::Float)
            .When("STPS", kShownWhenOn)
            .WrittenAt(6),
        WithOlderRecord<&Self::mPositionY, 32>("POSY")
            .Shown("Position Y", FieldType::Float)
            .When("STPS", kShownWhenOn)
            .WrittenAt(7),
        WithOlderRecord<&Self::mRotation, 9>("STRT")
            .Shown("Rotation", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(2),
        WithOlderRecord<&Self::mRotationValue, 48>("ROTA")
            .Shown("Rotation", FieldType::Float)
            .When("STRT", kShownWhenOn)
            .WrittenAt(8),
        WithOlderRecord<&Self::mScale, 10>("STSC")
            .Shown("Scale", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(3),
        WithOlderRecord<&Self::mConsider, kOlderRecordDefault>("SMOD")
            .Choices("Consider", kConsider)
            .When("STSC", kShownWhenOn)
            .WrittenAt(4),
        WithOlderRecord<&Self::mScaleX, 64>("SCLX")
            .Shown("Scale X", FieldType::Float)
            .When("SMOD", kShownWhenOff)
            .WrittenAt(9),
        WithOlderRecord<&Self::mScaleY, 80>("SCLY")
            .Shown("Scale Y", FieldType::Float)
            .When("SMOD", kShownWhenOff)
            .WrittenAt(10),
        WithOlderRecord<&Self::mWidth, kOlderRecordDefault>("WIDT")
            .Shown("Width", FieldType::Float)
            .When("SMOD", kShownWhenOn)
            .WrittenAt(11),
        WithOlderRecord<&Self::mHeight, kOlderRecordDefault>("HIGT")
            .Shown("Height", FieldType::Float)
            .When("SMOD", kShownWhenOn)
            .WrittenAt(12),
        WithOlderRecord<&Self::mRelative, kOlderRecordKeeps>("LOCL")
            .Shown("Relative to parent object", FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(5),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void SetObjectTransformAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        return;
    }
    const int pool = GetPool();
    if (mMode == Save)
    {
        if (mPosition)
        {
            const Vector2 p = mRelative ? object->GetLocalPosition() : object->LocalToWorldSpace(Vector2::ZERO);
            mPositionX.Set(p.x, pool);
            mPositionY.Set(p.y, pool);
        }
        if (mRotation)
        {
            mRotationValue.Set(mRelative ? object->GetLocalRotation() : object->GetRotation(), pool);
        }
        if (mScale && mConsider == ScaleFactors)
        {
            const Vector2 s = mRelative ? object->GetLocalScale() : object->GetScale();
            mScaleX.Set(s.x, pool);
            mScaleY.Set(s.y, pool);
        }
        else if (mScale)
        {
            const Vector2 size = BoundsSize(*object.Get(), mRelative);
            mWidth.Set(size.x, pool);
            mHeight.Set(size.y, pool);
        }
        return;
    }

    if (mPosition)
    {
        const Vector2 p(static_cast<float>(mPositionX.Get(pool)), static_cast<float>(mPositionY.Get(pool)));
        object->SetLocalPosition(mRelative ? p : object->WorldToLocalSpace(p));
    }
    if (mRotation)
    {
        const float r = static_cast<float>(mRotationValue.Get(pool));
        if (mRelative)
        {
            object->SetLocalRotation(r);
        }
        else
        {
            object->SetRotation(r);
        }
    }
    if (mScale && mConsider == ScaleFactors)
    {
        const Vector2 s(static_cast<float>(mScaleX.Get(pool)), static_cast<float>(mScaleY.Get(pool)));
        if (mRelative)
        {
            object->SetLocalScale(s);
        }
        else
        {
            object->SetScale(s);
        }
    }
    else if (mScale)
    {
        const Vector2 size = BoundsSize(*object.Get(), mRelative);
        const float fx = Factor(static_cast<float>(mWidth.Get(pool)), size.x);
        const float fy = Factor(static_cast<float>(mHeight.Get(pool)), size.y);
        if (mRelative)
        {
            const Vector2 local = object->GetLocalScale();
            object->SetLocalScale(Vector2(fx * local.x, fy * local.y));
        }
        else
        {
            const Vector2 world = object->GetScale();
            const Handle<GameObject> parent = object->GetParent();
            const Vector2 parentScale = parent.Valid() ? parent->GetScale() : Vector2::ONE;
            object->SetLocalScale(
                Vector2(DivideNonZero(fx * world.x, parentScale.x), DivideNonZero(fy * world.y, parentScale.y)));
        }
    }
    // The body follows a moved or turned object at once; a new scale reaches it through its shapes.
    if (mPosition || mRotation)
    {
        if (PhysicsBodyControl* body = FindComponentInterface<PhysicsBodyControl>(*object.Get()))
        {
            body->SyncToGameObject(object);
        }
    }
}

Handle<StringObject> SetObjectTransformAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const int pool = GetPool();
    const char* name = GetGameObjectReferenceName(mTarget);
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale = Vector2::ONE;
    Vector2 size;
    if (mMode == Save)
    {
        summary->Format("Save %s ", name);
        if (object.Valid())
        {
            position = mRelative ? object->GetLocalPosition() : object->LocalToWorldSpace(Vector2::ZERO);
            rotation = mRelative ? object->GetLocalRotation() : object->GetRotation();
            scale = mRelative ? object->GetLocalScale() : object->GetScale();
            size = BoundsSize(*object.Get(), mRelative);
        }
    }
    else
    {
        summary->Format("%s -> ", name);
        position = Vector2(static_cast<float>(mPositionX.Get(pool)), static_cast<float>(mPositionY.Get(pool)));
        rotation = static_cast<float>(mRotationValue.Get(pool));
        scale = Vector2(static_cast<float>(mScaleX.Get(pool)), static_cast<float>(mScaleY.Get(pool)));
        size = Vector2(static_cast<float>(mWidth.Get(pool)), static_cast<float>(mHeight.Get(pool)));
    }
    const bool save = mMode == Save;
    if (mPosition)
    {
        summary->AppendFormat("position: (%g, %g) ", position.x, position.y);
        if (save)
        {
            summary->AppendFormat(" -> (%s, %s) ", VariableNameOrNone(mPositionX, pool),
                                  VariableNameOrNone(mPositionY, pool));
        }
    }
    if (mRotation)
    {
        summary->AppendFormat("rotation: %g ", rotation);
        if (save)
        {
            summary->AppendFormat(" -> %s ", VariableNameOrNone(mRotationValue, pool));
        }
    }
    if (mScale && mConsider == ScaleFactors)
    {
        summary->AppendFormat("scale: %g x %g ", scale.x, scale.y);
        if (save)
        {
            summary->AppendFormat(" -> (%s, %s) ", VariableNameOrNone(mScaleX, pool),
                                  VariableNameOrNone(mScaleY, pool));
        }
    }
    else if (mScale)
    {
        summary->AppendFormat("dimensions: %g x %g ", size.x, size.y);
        if (save)
        {
            summary->AppendFormat(" -> (%s, %s) ", VariableNameOrNone(mWidth, pool), VariableNameOrNone(mHeight, pool));
        }
    }
    return summary;
}
} // namespace Tvr
