#include "engine/components/ButtonComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <utility>

namespace Tvr
{
namespace
{
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

void SetOwnEnabled(const Handle<GameObject>& object, bool enabled)
{
    if (object.Valid())
    {
        object->SetEnabled(enabled);
    }
}

// Whether the state names an object of its own.
bool HasOwn(const Handle<GameObjectReference>& reference)
{
    return reference.Valid() && reference->GetValue() != 0;
}
} // namespace

const SettingTable<ButtonComponent>& ButtonComponent::Settings()
{
    static const SettingRow<ButtonComponent> rows[] = {
        Setting<&ButtonComponent::mIdle>(kTagIdle).Shown("Idle Object", FieldType::ObjectReference),
        Setting<&ButtonComponent::mHover>(kTagHover).Shown("Hover Object", FieldType::ObjectReference),
        Setting<&ButtonComponent::mDown>(kTagDown).Shown("Down Object", FieldType::ObjectReference),
        SequenceSetting<&ButtonComponent::mActions>(kTagActions).ShownAs("CLAT", "Action", FieldType::ActionObject),
    };
    static const SettingTable<ButtonComponent> table(
        ComponentFacts(MakeTypeID("BUTT"), "Button",
                       "Turns the object into a push button shown by an idle, a hover and a down object, and runs its "
                       "actions when a press completes."),
        rows);
    return table;
}

void ButtonComponent::Init()
{
    ComponentKind::Init();
    mActions = ActionSequence::Create(GetPool());
    const StructDescription& description = *Settings().Description();
    for (const int32_t tag : {kTagIdle, kTagHover, kTagDown})
    {
        if (FieldInstance* reference = FindField(FieldArray(), description, tag))
        {
            reference->referenceMode = kReferenceModeSceneObjects;
        }
    }
}

Handle<GameObject> ButtonComponent::Resolve(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid() || reference->GetValue() == 0)
    {
        return Handle<GameObject>();
    }
    return SceneManager::FindCurrentSceneObject(GetPool(), reference->GetValue());
}

Handle<GameObject> ButtonComponent::StateObject(const Handle<GameObjectReference>& reference) const
{
    return Resolve(HasOwn(reference) ? reference : mIdle);
}

bool ButtonComponent::InBounds(float x, float y) const
{
    const Vector2 point(x, y);
    bool inside = false;
    for (const Handle<GameObjectReference>* reference : {&mIdle, &mHover, &mDown})
    {
        const Handle<GameObject> object = Resolve(*reference);
        if (object.Valid() && object->GetWorldBounds().PointInRegion(point))
        {
            inside = true;
        }
    }
    return inside;
}

void ButtonComponent::SetIdle(const Handle<GameObject>&)
{
    mPressed = false;
    SetOwnEnabled(StateObject(mHover), false);
    SetOwnEnabled(StateObject(mDown), false);
    SetOwnEnabled(Resolve(mIdle), true);
}

void ButtonComponent::SetHover(const Handle<GameObject>& object)
{
    const Handle<GameObject> down = StateObject(mDown);
    const bool pressed = HasOwn(mDown) ? down.Valid() && down->GetEnabled() : mPressed && down.Valid();
    mPressed = false;
    if (pressed)
    {
        const Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
        if (monitor.Valid() && mActions.Valid())
        {
            monitor->RunAction(mActions, Settings().Description()->name, object, DebugTag::Click);
        }
    }
    SetOwnEnabled(down, false);
    SetOwnEnabled(Resolve(mIdle), false);
    SetOwnEnabled(StateObject(mHover), true);
}

void ButtonComponent::SetDown(const Handle<GameObject>&)
{
    mPressed = true;
    SetOwnEnabled(Resolve(mIdle), false);
    SetOwnEnabled(StateObject(mHover), false);
    SetOwnEnabled(StateObject(mDown), true);
}
} // namespace Tvr
