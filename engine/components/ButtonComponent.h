#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"

namespace Tvr
{
class ActionSequence;
class GameObject;
class GameObjectReference;

// A push button drawn by three other objects of the scene: it shows one of its idle, hover and down
// objects at a time by writing their own enabled flags, and runs its sequence when a press completes. It
// keeps no state of its own while it has a down object: the pressed state is the down object's enabled
// flag. An unset hover or down object is the idle object for that state, so a button made of one picture
// still clicks; without a down object of its own the press is remembered in a flag. State objects that are
// not in the current scene are skipped by every operation.
class ButtonComponent : public ComponentKind<ButtonComponent, MakeTypeID("BUTT")>
{
public:
    static constexpr int kTagIdle = MakeTypeID("IDLE");
    static constexpr int kTagHover = MakeTypeID("HOVR");
    static constexpr int kTagDown = MakeTypeID("DOWN");
    static constexpr int kTagActions = MakeTypeID("ACTN");

    // The sequence is edited in place through its identifier; the three references are read back.
    static const SettingTable<ButtonComponent>& Settings();
    void Init() override;

    /* Per frame, from the button processor */
    // Whether the world point lies in the world bounds of any of the three state objects, shown or not.
    bool InBounds(float x, float y) const;
    // Shows the idle object.
    void SetIdle(const Handle<GameObject>& object);
    // Shows the hover object; when the down object is enabled (with its ancestors) a press has just been
    // released over the button, and the sequence runs for the button's object first.
    void SetHover(const Handle<GameObject>& object);
    // Shows the down object.
    void SetDown(const Handle<GameObject>& object);

    const Handle<GameObjectReference>& GetIdleReference() const { return mIdle; }
    const Handle<GameObjectReference>& GetHoverReference() const { return mHover; }
    const Handle<GameObjectReference>& GetDownReference() const { return mDown; }
    const Handle<ActionSequence>& GetActions() const { return mActions; }

private:
    // The referenced object in the current scene; empty when unset or absent.
    Handle<GameObject> Resolve(const Handle<GameObjectReference>& reference) const;
    // The object shown for the hover or down state: its own, or the idle object when it has none set.
    Handle<GameObject> StateObject(const Handle<GameObjectReference>& reference) const;

    Handle<GameObjectReference> mIdle;
    Handle<GameObjectReference> mHover;
    Handle<GameObjectReference> mDown;
    Handle<ActionSequence> mActions;
    // A press in progress, for a button whose down object is the idle one.
    bool mPressed = false;
};
} // namespace Tvr
