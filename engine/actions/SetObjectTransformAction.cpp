#include "engine/actions/SetObjectTransformAction.h"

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
constexpr int32_t kType = MakeTypeID("ATOT");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kSTPS = MakeTypeID("STPS");
constexpr int32_t kPOSX = MakeTypeID("POSX");
constexpr int32_t kPOSY = MakeTypeID("POSY");
constexpr int32_t kSTRT = MakeTypeID("STRT");
constexpr int32_t kROTA = MakeTypeID("ROTA");
constexpr int32_t kSTSC = MakeTypeID("STSC");
constexpr int32_t kSMOD = MakeTypeID("SMOD");
constexpr int32_t kSCLX = MakeTypeID("SCLX");
constexpr int32_t kSCLY = MakeTypeID("SCLY");
constexpr int32_t kWIDT = MakeTypeID("WIDT");
constexpr int32_t kHIGT = MakeTypeID("HIGT");
constexpr int32_t kLOCL = MakeTypeID("LOCL");

// The record of entries written before the fields became children.
constexpr uint64_t kOlderRecordSize = 96;

const char* const kModes[] = {"Set position, rotation, or scale", "Save position, rotation, or scale to variables"};
const char* const kConsider[] = {"Scale", "Dimensions"};

const FieldInfo kFields[] = {
    MakeField(kMODE, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kTARG, "Target object", FieldType::ObjectReference),
    MakeField(kSTPS, "Position", FieldType::Boolean),
    MakeField(kPOSX, "Position X", FieldType::Float, nullptr, 0, kSTPS, kShownWhenOn, 1),
    MakeField(kPOSY, "Position Y", FieldType::Float, nullptr, 0, kSTPS, kShownWhenOn, 1),
    MakeField(kSTRT, "Rotation", FieldType::Boolean),
    MakeField(kROTA, "Rotation", FieldType::Float, nullptr, 0, kSTRT, kShownWhenOn, 1),
    MakeField(kSTSC, "Scale", FieldType::Boolean),
    MakeField(kSMOD, "Consider", FieldType::StringList, kConsider, 2, kSTSC, kShownWhenOn, 1),
    MakeField(kSCLX, "Scale X", FieldType::Float, nullptr, 0, kSMOD, kShownWhenOff, 1),
    MakeField(kSCLY, "Scale Y", FieldType::Float, nullptr, 0, kSMOD, kShownWhenOff, 1),
    MakeField(kWIDT, "Width", FieldType::Float, nullptr, 0, kSMOD, kShownWhenOn, 1),
    MakeField(kHIGT, "Height", FieldType::Float, nullptr, 0, kSMOD, kShownWhenOn, 1),
    MakeField(kLOCL, "Relative to parent object", FieldType::Boolean),
};
const StructDescription sDescription = {kType, "Position, Rotation, Scale",
                                        "Gets or sets the object's position, rotation, and scale",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {1, &sDescription, 3};

const FieldInfo* FieldOf(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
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

SetObjectTransformAction::SetObjectTransformAction() : Action(kType, sInfo) {}

void SetObjectTransformAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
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

FieldInstance* SetObjectTransformAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    ShowReference(FindField(fields, sDescription, kTARG), mTarget, pool);
    FindField(fields, sDescription, kSTPS)->value.boolean = mPosition;
    FindField(fields, sDescription, kSTRT)->value.boolean = mRotation;
    FindField(fields, sDescription, kSTSC)->value.boolean = mScale;
    FindField(fields, sDescription, kSMOD)->value.integer = mConsider;
    FindField(fields, sDescription, kLOCL)->value.boolean = mRelative;
    const std::pair<int32_t, const ValueReference*> values[] = {
        {kPOSX, &mPositionX}, {kPOSY, &mPositionY}, {kROTA, &mRotationValue}, {kSCLX, &mScaleX},
        {kSCLY, &mScaleY},    {kWIDT, &mWidth},     {kHIGT, &mHeight}};
    for (const auto& [id, value] : values)
    {
        value->InitFieldInstance(FindField(fields, sDescription, id), FieldOf(id));
    }
    return FieldsForInfo(duplicate);
}

void SetObjectTransformAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    TakeReference(FindField(fields, sDescription, kTARG), mTarget);
    mPosition = FindField(fields, sDescription, kSTPS)->value.boolean;
    mRotation = FindField(fields, sDescription, kSTRT)->value.boolean;
    mScale = FindField(fields, sDescription, kSTSC)->value.boolean;
    mConsider = FindField(fields, sDescription, kSMOD)->value.integer;
    mRelative = FindField(fields, sDescription, kLOCL)->value.boolean;
    const std::pair<int32_t, ValueReference*> values[] = {
        {kPOSX, &mPositionX}, {kPOSY, &mPositionY}, {kROTA, &mRotationValue}, {kSCLX, &mScaleX},
        {kSCLY, &mScaleY},    {kWIDT, &mWidth},     {kHIGT, &mHeight}};
    for (const auto& [id, value] : values)
    {
        value->UpdateByFieldInstance(FindField(fields, sDescription, id), FieldOf(id), pool);
    }
}

void SetObjectTransformAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    archive->AddValue(kSTPS, entry, uint8_t(mPosition ? 1 : 0));
    archive->AddValue(kSTRT, entry, uint8_t(mRotation ? 1 : 0));
    archive->AddValue(kSTSC, entry, uint8_t(mScale ? 1 : 0));
    archive->AddValue(kSMOD, entry, mConsider);
    archive->AddValue(kLOCL, entry, uint8_t(mRelative ? 1 : 0));
    AddChildValueReference(*archive.Get(), entry, kPOSX, mPositionX);
    AddChildValueReference(*archive.Get(), entry, kPOSY, mPositionY);
    AddChildValueReference(*archive.Get(), entry, kROTA, mRotationValue);
    AddChildValueReference(*archive.Get(), entry, kSCLX, mScaleX);
    AddChildValueReference(*archive.Get(), entry, kSCLY, mScaleY);
    AddChildValueReference(*archive.Get(), entry, kWIDT, mWidth);
    AddChildValueReference(*archive.Get(), entry, kHIGT, mHeight);
    archive->AddValue(kMODE, entry, mMode);
}

void SetObjectTransformAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    if (archive->FindChildIDByType(kTARG, entry) < 0)
    {
        // The older fixed record; a short one is not read at all rather than read past its end.
        if (archive->GetLength(entry) < kOlderRecordSize)
        {
            return;
        }
        uint64_t target = 0;
        uint8_t switches[3] = {0, 0, 0};
        ValueReference::Info info[5];
        archive->ReadValue(entry, target, 0);
        archive->ReadValue(entry, switches, 8);
        for (int i = 0; i < 5; ++i)
        {
            archive->ReadValue(entry, info[i], 16 + 16 * static_cast<uint64_t>(i));
        }
        mTarget->SetValue(target);
        mPosition = (switches[0] & 1) != 0;
        mRotation = (switches[1] & 1) != 0;
        mScale = (switches[2] & 1) != 0;
        mPositionX.DeserializeFromInfo(info[0], pool);
        mPositionY.DeserializeFromInfo(info[1], pool);
        mRotationValue.DeserializeFromInfo(info[2], pool);
        mScaleX.DeserializeFromInfo(info[3], pool);
        mScaleY.DeserializeFromInfo(info[4], pool);
        mConsider = ScaleFactors;
        mWidth = ValueReference(0.0);
        mHeight = ValueReference(0.0);
        mMode = Set;
        return;
    }
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    mPosition = (ReadChildBit(*archive.Get(), entry, kSTPS, false) != 0);
    mRotation = (ReadChildBit(*archive.Get(), entry, kSTRT, false) != 0);
    mScale = (ReadChildBit(*archive.Get(), entry, kSTSC, false) != 0);
    mConsider = ReadChildInt32(*archive.Get(), entry, kSMOD, 0);
    mRelative = (ReadChildBit(*archive.Get(), entry, kLOCL, false) != 0);
    ReadChildValueReference(*archive.Get(), entry, kPOSX, mPositionX, pool);
    ReadChildValueReference(*archive.Get(), entry, kPOSY, mPositionY, pool);
    ReadChildValueReference(*archive.Get(), entry, kROTA, mRotationValue, pool);
    ReadChildValueReference(*archive.Get(), entry, kSCLX, mScaleX, pool);
    ReadChildValueReference(*archive.Get(), entry, kSCLY, mScaleY, pool);
    ReadChildValueReference(*archive.Get(), entry, kWIDT, mWidth, pool);
    ReadChildValueReference(*archive.Get(), entry, kHIGT, mHeight, pool);
    mMode = ReadChildInt32(*archive.Get(), entry, kMODE, 0);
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
