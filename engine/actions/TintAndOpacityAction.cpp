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

#include <vector>

namespace Tvr
{
namespace
{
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

const SettingTable<TintAndOpacityAction>& TintAndOpacityAction::Settings()
{
    using Self = TintAndOpacityAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        Setting<&Self::mMode>(kMODE).Choices("Mode", kModes).WrittenAt(5),
        Setting<&Self::mTarget>(kTARG).Shown("Target object", FieldType::ObjectReference),
        LowBitFlagSetting<&Self::mTint>(kTINT).Shown("Tint", FieldType::Boolean).WrittenAt(1),
        Setting<&Self::mRed>(kTRED).Shown("Red", FieldType::Float).When(kTINT, kShownWhenOn).WrittenAt(3),
        Setting<&Self::mGreen>(kTGRE).Shown("Green", FieldType::Float).When(kTINT, kShownWhenOn).WrittenAt(3),
        Setting<&Self::mBlue>(kTBLU).Shown("Blue", FieldType::Float).When(kTINT, kShownWhenOn).WrittenAt(3),
        Setting<&Self::mAlpha>(kTALP).Shown("Alpha", FieldType::Float).When(kTINT, kShownWhenOn).WrittenAt(3),
        Decoration<Self>(MakeTypeID("INFO"), "RGB values from 0 (black) to 1.0 (white)", FieldType::Label)
            .When(kTINT, kShownWhenOn),
        LowBitFlagSetting<&Self::mOpacity>(kOPCY).Shown("Opacity", FieldType::Boolean).WrittenAt(2),
        Setting<&Self::mOpacityValue>(kOPVL).Shown("Opacity", FieldType::Float).When(kOPCY, kShownWhenOn).WrittenAt(4),
        Decoration<Self>(MakeTypeID("INF2"),
                         "If multiple components with tint or opacity exist on the target, the first is saved",
                         FieldType::Label)
            .When(kMODE, kShownWhenOn),
        Decoration<Self>(MakeTypeID("INF3"), "Sets tint and opacity values on all relevant components in the target.",
                         FieldType::Label)
            .When(kMODE, kShownWhenOff),
    };
    static const SettingTable<Self> table(
        WithoutResetBeforeRead(
            ActionFacts(kType, "Tint and Opacity", "Gets or sets the object's tint or opacity", 1, 3)),
        rows);
    return table;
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
