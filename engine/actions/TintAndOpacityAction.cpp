/*
 * Works in two directions between an object's drawing components and the action's value
 * references. In set mode Run reads the values and applies them to the components found on the
 * target; in save mode it reads one component and writes into the same references. The tint and
 * opacity flags are independent and limit what either mode touches. GetSummary follows the same
 * split and uses the same source component, so its text shows what a save would store at that
 * moment.
 */
#include "engine/actions/TintAndOpacityAction.h"

#include "engine/actions/ActionKinds.h"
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

// The position in this list is the mode: Run and GetSummary test for 1 as save and treat any other
// value as set, so the order must stay.
const char* const kModes[] = {"Set tint or opacity", "Save tint or opacity to variables"};

// The drawing component whose colour is saved: the first image, else the first text box, else the first
// path, whatever order the object holds them in.
const TintTarget* FirstTintSource(const GameObject& object)
{
    for (const int32_t kind : {MakeTypeID("RDIM"), MakeTypeID("TEXT"), MakeTypeID("PTHC")})
    {
        const Handle<GameComponent> component = object.GetComponentOfType(static_cast<uint32_t>(kind));
        // A component that does not offer TintTarget is passed over and the next kind is tried.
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
    // WrittenAt does not follow the order of the rows: the tint flag has 1, the opacity flag 2,
    // the four colour parts share 3, the opacity value has 4 and the mode 5.
    static const Row rows[] = {
        Setting<&Self::mMode>("MODE").Choices("Mode", kModes).WrittenAt(5),
        Setting<&Self::mTarget>("TARG").Shown("Target object", FieldType::ObjectReference),
        LowBitFlagSetting<&Self::mTint>("TINT").Shown("Tint", FieldType::Boolean).WrittenAt(1),
        Setting<&Self::mRed>("TRED").Shown("Red", FieldType::Float).When("TINT", kShownWhenOn).WrittenAt(3),
        Setting<&Self::mGreen>("TGRE").Shown("Green", FieldType::Float).When("TINT", kShownWhenOn).WrittenAt(3),
        Setting<&Self::mBlue>("TBLU").Shown("Blue", FieldType::Float).When("TINT", kShownWhenOn).WrittenAt(3),
        Setting<&Self::mAlpha>("TALP").Shown("Alpha", FieldType::Float).When("TINT", kShownWhenOn).WrittenAt(3),
        Decoration<Self>("INFO", "RGB values from 0 (black) to 1.0 (white)", FieldType::Label)
            .When("TINT", kShownWhenOn),
        LowBitFlagSetting<&Self::mOpacity>("OPCY").Shown("Opacity", FieldType::Boolean).WrittenAt(2),
        Setting<&Self::mOpacityValue>("OPVL")
            .Shown("Opacity", FieldType::Float)
            .When("OPCY", kShownWhenOn)
            .WrittenAt(4),
        Decoration<Self>("INF2", "If multiple components with tint or opacity exist on the target, the first is saved",
                         FieldType::Label)
            .When("MODE", kShownWhenOn),
        Decoration<Self>("INF3", "Sets tint and opacity values on all relevant components in the target.",
                         FieldType::Label)
            .When("MODE", kShownWhenOff),
    };
    static const SettingTable<Self> table(

        ActionFacts(kType), rows);
    return table;
}

void TintAndOpacityAction::Run()
{
    Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    // An unresolved target ends the run before the modes split, so a save then leaves its
    // variables as they were.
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
            // A target that exists but has no source still overwrites the variables, with white
            // here and 1.0 for opacity below.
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
        // Leaving here keeps a save from changing the object.
        return;
    }
    std::vector<TintTarget*> targets;
    FindComponentInterfaces(*object.Get(), targets);
    if (mTint)
    {
        // The references are read once, ahead of the loop, so the components all get the same
        // colour. With no components found, the loops do nothing.
        const Color color(static_cast<float>(mRed.Get(pool)), static_cast<float>(mGreen.Get(pool)),
                          static_cast<float>(mBlue.Get(pool)), static_cast<float>(mAlpha.Get(pool)));
        for (TintTarget* target : targets)
        {
            target->SetTintColor(color);
        }
    }
    // Opacity is a setting apart from the tint's alpha. With both flags on, the components are
    // gone through twice, tint first.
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
        // Format starts the text and the AppendFormat calls below extend it, so it has to come
        // first in both branches.
        summary->Format("Save %s ", name);
        // These zeros, like the opacity of 0 above, remain when the target cannot be resolved. A
        // target without a source shows white and 1 instead, the values Run would save.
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
        // In set mode, a target named Lamp with tint 1, 0.5, 0, 1 and opacity 0.25 gives "Lamp
        // tint: (1, 0.5, 0, 1) opacity: 0.25 ".
        summary->AppendFormat("tint: (%g, %g, %g, %g) ", color.r, color.g, color.b, color.a);
        if (save)
        {
            // In save mode the references are destinations, so their variable names follow the
            // arrow and the current colour stands before it.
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
