#include "engine/actions/TintAndOpacityAction.h"

#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <utility>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATNT");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kTARG = MakeTypeID("TARG");
constexpr int32_t kTINT = MakeTypeID("TINT");
constexpr int32_t kTRED = MakeTypeID("TRED");
constexpr int32_t kTGRE = MakeTypeID("TGRE");
constexpr int32_t kTBLU = MakeTypeID("TBLU");
constexpr int32_t kTALP = MakeTypeID("TALP");
constexpr int32_t kOPCY = MakeTypeID("OPCY");
constexpr int32_t kOPVL = MakeTypeID("OPVL");

const char* const kModes[] = {"Set tint or opacity", "Save tint or opacity to variables"};

const FieldInfo kFields[] = {
    MakeField(kMODE, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kTARG, "Target object", FieldType::ObjectReference),
    MakeField(kTINT, "Tint", FieldType::Boolean),
    MakeField(kTRED, "Red", FieldType::Float, nullptr, 0, kTINT, kShownWhenOn, 1),
    MakeField(kTGRE, "Green", FieldType::Float, nullptr, 0, kTINT, kShownWhenOn, 1),
    MakeField(kTBLU, "Blue", FieldType::Float, nullptr, 0, kTINT, kShownWhenOn, 1),
    MakeField(kTALP, "Alpha", FieldType::Float, nullptr, 0, kTINT, kShownWhenOn, 1),
    MakeField(MakeTypeID("INFO"), "RGB values from 0 (black) to 1.0 (white)", FieldType::Label, nullptr, 0, kTINT,
              kShownWhenOn, 1),
    MakeField(kOPCY, "Opacity", FieldType::Boolean),
    MakeField(kOPVL, "Opacity", FieldType::Float, nullptr, 0, kOPCY, kShownWhenOn, 1),
    MakeField(MakeTypeID("INF2"), "If multiple components with tint or opacity exist on the target, the first is saved",
              FieldType::Label, nullptr, 0, kMODE, kShownWhenOn, 1),
    MakeField(MakeTypeID("INF3"), "Sets tint and opacity values on all relevant components in the target.",
              FieldType::Label, nullptr, 0, kMODE, kShownWhenOff, 1),
};
const StructDescription sDescription = {kType, "Tint and Opacity", "Gets or sets the object's tint or opacity",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {1, &sDescription, 3};

const FieldInfo* FieldOf(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

// The drawing component whose colour is saved: the first image, else the first text box, else the first
// path, whatever order the object holds them in.
const TintTarget* FirstTintSource(const GameObject& object)
{
    for (const int32_t kind : {MakeTypeID("RDIM"), MakeTypeID("TEXT"), MakeTypeID("PTHC")})
    {
        const Handle<GameComponent> component = object.GetComponentOfType(static_cast<uint32_t>(kind));
        if (const TintTarget* target = component.Valid() ? dynamic_cast<TintTarget*>(component.Get()) : nullptr)
        {
            return target;
        }
    }
    return nullptr;
}
} // namespace

TintAndOpacityAction::TintAndOpacityAction() : Action(kType, sInfo) {}

void TintAndOpacityAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

void TintAndOpacityAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        return;
    }
    const int pool = GetPool();
    if (mMode == 1)
    {
        const TintTarget* source = FirstTintSource(*object.Get());
        if (mTint)
        {
            const Color color = source != nullptr ? source->GetTintColor() : Color::WHITE;
            mRed.Set(color.r, pool);
            mGreen.Set(color.g, pool);
            mBlue.Set(color.b, pool);
            mAlpha.Set(color.a, pool);
        }
        if (mOpacity)
        {
            mOpacityValue.Set(source != nullptr ? source->GetOpacity() : 1.0f, pool);
        }
        return;
    }
    std::vector<TintTarget*> targets;
    FindComponentInterfaces(*object.Get(), targets);
    if (mTint)
    {
        const Color color(static_cast<float>(mRed.Get(pool)), static_cast<float>(mGreen.Get(pool)),
                          static_cast<float>(mBlue.Get(pool)), static_cast<float>(mAlpha.Get(pool)));
        for (TintTarget* target : targets)
        {
            target->SetTintColor(color);
        }
    }
    if (mOpacity)
    {
        const float opacity = static_cast<float>(mOpacityValue.Get(pool));
        for (TintTarget* target : targets)
        {
            target->SetOpacity(opacity);
        }
    }
}

FieldInstance* TintAndOpacityAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    ShowReference(FindField(fields, sDescription, kTARG), mTarget, GetPool());
    FindField(fields, sDescription, kTINT)->value.boolean = mTint;
    FindField(fields, sDescription, kOPCY)->value.boolean = mOpacity;
    const std::pair<int32_t, const ValueReference*> values[] = {
        {kTRED, &mRed}, {kTGRE, &mGreen}, {kTBLU, &mBlue}, {kTALP, &mAlpha}, {kOPVL, &mOpacityValue}};
    for (const auto& [id, value] : values)
    {
        value->InitFieldInstance(FindField(fields, sDescription, id), FieldOf(id));
    }
    return FieldsForInfo(duplicate);
}

void TintAndOpacityAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    TakeReference(FindField(fields, sDescription, kTARG), mTarget);
    mTint = FindField(fields, sDescription, kTINT)->value.boolean;
    mOpacity = FindField(fields, sDescription, kOPCY)->value.boolean;
    const std::pair<int32_t, ValueReference*> values[] = {
        {kTRED, &mRed}, {kTGRE, &mGreen}, {kTBLU, &mBlue}, {kTALP, &mAlpha}, {kOPVL, &mOpacityValue}};
    for (const auto& [id, value] : values)
    {
        value->UpdateByFieldInstance(FindField(fields, sDescription, id), FieldOf(id), GetPool());
    }
}

void TintAndOpacityAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    archive->AddValue(kTINT, entry, uint8_t(mTint ? 1 : 0));
    archive->AddValue(kOPCY, entry, uint8_t(mOpacity ? 1 : 0));
    AddChildValueReference(*archive.Get(), entry, kTRED, mRed);
    AddChildValueReference(*archive.Get(), entry, kTGRE, mGreen);
    AddChildValueReference(*archive.Get(), entry, kTBLU, mBlue);
    AddChildValueReference(*archive.Get(), entry, kTALP, mAlpha);
    AddChildValueReference(*archive.Get(), entry, kOPVL, mOpacityValue);
    archive->AddValue(kMODE, entry, mMode);
}

void TintAndOpacityAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    ReadChildObjectReference(*archive.Get(), entry, kTARG, mTarget);
    mTint = (ReadChildBit(*archive.Get(), entry, kTINT, false) != 0);
    mOpacity = (ReadChildBit(*archive.Get(), entry, kOPCY, false) != 0);
    ReadChildValueReference(*archive.Get(), entry, kTRED, mRed, pool);
    ReadChildValueReference(*archive.Get(), entry, kTGRE, mGreen, pool);
    ReadChildValueReference(*archive.Get(), entry, kTBLU, mBlue, pool);
    ReadChildValueReference(*archive.Get(), entry, kTALP, mAlpha, pool);
    ReadChildValueReference(*archive.Get(), entry, kOPVL, mOpacityValue, pool);
    mMode = ReadChildInt32(*archive.Get(), entry, kMODE, 0);
}

Handle<StringObject> TintAndOpacityAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const int pool = GetPool();
    const char* name = GetGameObjectReferenceName(mTarget);
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    const bool save = mMode == 1;
    Color color;
    float opacity = 0.0f;
    if (save)
    {
        summary->Format("Save %s ", name);
        color = Color(0.0f, 0.0f, 0.0f, 0.0f);
        if (object.Valid())
        {
            const TintTarget* source = FirstTintSource(*object.Get());
            color = source != nullptr ? source->GetTintColor() : Color::WHITE;
            opacity = source != nullptr ? source->GetOpacity() : 1.0f;
        }
    }
    else
    {
        summary->Format("%s ", name);
        color = Color(static_cast<float>(mRed.Get(pool)), static_cast<float>(mGreen.Get(pool)),
                      static_cast<float>(mBlue.Get(pool)), static_cast<float>(mAlpha.Get(pool)));
        opacity = static_cast<float>(mOpacityValue.Get(pool));
    }
    if (mTint)
    {
        summary->AppendFormat("tint: (%g, %g, %g, %g) ", color.r, color.g, color.b, color.a);
        if (save)
        {
            summary->AppendFormat(" -> (%s, %s, %s, %s) ", VariableNameOrNone(mRed, pool),
                                  VariableNameOrNone(mGreen, pool), VariableNameOrNone(mBlue, pool),
                                  VariableNameOrNone(mAlpha, pool));
        }
    }
    if (mOpacity)
    {
        summary->AppendFormat("opacity: %g ", opacity);
        if (save)
        {
            summary->AppendFormat(" -> %s ", VariableNameOrNone(mOpacityValue, pool));
        }
    }
    return summary;
}
} // namespace Tvr
