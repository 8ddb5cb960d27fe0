#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// What the actions that hold their sequence while something goes on at a target object share: the target
// and the rows that keep it and, for the kinds that look below it too, whether the target's children count.
template <class Kind, int Type> class TargetWaitAction : public ActionKind<Kind, Type>
{
public:
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

protected:
    // The target, shown as an object reference with that caption.
    static constexpr SettingRow<Kind> TargetSetting(SettingTag tag, const char* label)
    {
        return Setting<&TargetWaitAction::mTarget, SettingMemberTraits<Handle<GameObjectReference> Kind::*>>(tag).Shown(
            label, FieldType::ObjectReference);
    }

    // Whether the target's children count (a flag byte read by its lowest bit), chosen as "Target only" or
    // "Target and children"; any other choice clears it.
    template <auto Member> static constexpr SettingRow<Kind> IncludeChildrenSetting(SettingTag tag)
    {
        return Setting<Member>(tag)
            .Choices("Include", kIncludeChoices)
            .Flags(kSettingLowBit)
            .Applies([](Kind& kind, const SettingRow<Kind>&, const FieldInstance& field, int)
                     { kind.*Member = field.value.integer == 1 ? 1 : 0; });
    }

    Handle<GameObjectReference> mTarget;

private:
    static constexpr const char* kIncludeChoices[] = {"Target only", "Target and children"};
};
} // namespace Tvr
