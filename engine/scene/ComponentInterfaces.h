#pragma once
// What the scene's own code reads and writes on component kinds it finds by type identifier. The scene
// includes no component kind: a kind that the scene model works with implements one of these next to
// GameComponent, and the scene finds it on an object by its type identifier (FindComponentInterface).

#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;
class FlipbookAsset;
class ImageAsset;
class SnippetAsset;

// The component ('SNIP') that marks an object as part of a saved or placed snippet.
class SnippetMarker
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("SNIP"));

    virtual uint64_t GetSnippetObjectIdentifier() const = 0;
    virtual void SetSnippetObjectIdentifier(uint64_t identifier) = 0;
    virtual Handle<SnippetAsset> GetSnippetAsset() const = 0;
    virtual void SetSnippetAsset(const Handle<SnippetAsset>& asset) = 0;

protected:
    ~SnippetMarker() = default;
};

// The component ('RBND') that makes the editor draw an object's bounds outline.
class BoundsOutline
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("RBND"));

    virtual void SetWidth(float width) = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual void SetOnlyWhenSelected(bool onlyWhenSelected) = 0;

protected:
    ~BoundsOutline() = default;
};

// The component ('TIME') that gives its object one of the project's clocks.
class TimeScaleClock
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("TIME"));

    // 0: the object follows its ancestors' clock again.
    virtual uint64_t GetClockIdentifier() const = 0;

protected:
    ~TimeScaleClock() = default;
};

// The component ('EVNT') that runs one sequence when an event of its type happens to its object; the event
// type 2 is "Trigger", what a plain trigger starts.
class EventReceiverScript
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("EVNT"));
    static constexpr uint32_t kTriggerEvent = 2;
    static constexpr uint32_t kEnabledEvent = 3;
    static constexpr uint32_t kDisabledEvent = 4;
    virtual const Handle<ActionSequence>& GetActions() const = 0;
    virtual uint32_t GetEventType() const = 0;
    // The enabled state the event processor compares the object's state against.
    virtual void SetEnabledLastSeen(bool enabled) = 0;

protected:
    ~EventReceiverScript() = default;
};

// The component ('ACTL') that holds named sequences, which named triggers start.
class NamedActionLibrary
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("ACTL"));
    // The sequence of the first command whose name equals name ignoring ASCII case; empty when none does.
    virtual Handle<ActionSequence> GetAction(const char* name) const = 0;

protected:
    ~NamedActionLibrary() = default;
};

// A component that draws its object in a colour: images, text boxes and paths. An image keeps its
// opacity apart from its tint; a text box or a path keeps it as its colour's alpha.
class TintTarget
{
public:
    virtual Color GetTintColor() const = 0;
    virtual void SetTintColor(const Color& color) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetOpacity(float opacity) = 0;

protected:
    ~TintTarget() = default;
};

// The component ('TAGS') that gives its object a tag scripts look for.
class TagCarrier
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("TAGS"));

    // False without a tag; otherwise whether the comparable tag equals the text (already comparable).
    virtual bool TagsMatch(const Handle<StringObject>& comparable) const = 0;

protected:
    ~TagCarrier() = default;
};

// Trims the text and lower-cases its ASCII letters in place: the form in which tags are compared.
inline void MakeComparableTag(const Handle<StringObject>& text)
{
    if (!text.Valid())
    {
        return;
    }
    text->Trim();
    text->ToLower();
}

// The component ('PHYS') that makes its object a rigid body. Values in stage units; pushes given before
// the body exists wait for it.
class PhysicsBodyControl
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("PHYS"));

    virtual void ApplyImpulse(float x, float y) = 0;
    virtual void ApplyForce(float x, float y) = 0;
    virtual void SetVelocity(float x, float y) = 0;
    virtual void ApplyAngularImpulse(float impulse) = 0;
    virtual void ApplyTorque(float torque) = 0;
    virtual void SetAngularVelocity(float velocity) = 0;
    virtual void SetGravityModifier(float scale) = 0;
    virtual Vector2 GetVelocity() const = 0;
    // Moves an existing body to the object's world position and rotation.
    virtual void SyncToGameObject(const Handle<GameObject>& object) = 0;

protected:
    ~PhysicsBodyControl() = default;
};

// The component ('RDIM') that draws one image.
class ImageTarget
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("RDIM"));

    virtual void SetImage(const Handle<ImageAsset>& image) = 0;

protected:
    ~ImageTarget() = default;
};

// The component ('FLIP') that plays a flipbook.
class FlipbookTarget
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("FLIP"));

    virtual void SetAsset(const Handle<FlipbookAsset>& flipbook) = 0;

protected:
    ~FlipbookTarget() = default;
};

// Every component of the object that implements Interface, in component order.
template <class Interface> void FindComponentInterfaces(const GameObject& object, std::vector<Interface*>& out)
{
    out.clear();
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (Interface* found = component.Valid() ? dynamic_cast<Interface*>(component.Get()) : nullptr)
        {
            out.push_back(found);
        }
    }
}

// The interface of the object's first component of Interface's kind; null when the object has none or the
// kind registered under that identifier does not implement it.
template <class Interface> Interface* FindComponentInterface(const GameObject& object)
{
    const Handle<GameComponent> component = object.GetComponentOfType(Interface::kTypeIdentifier);
    return component.Valid() ? dynamic_cast<Interface*>(component.Get()) : nullptr;
}

// Every component of the object of Interface's kind, in component order, with the interface it implements.
template <class Interface>
void CollectComponentInterfaces(const GameObject& object, std::vector<Handle<GameComponent>>& out)
{
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (component.Valid() && component->GetTypeIdentifier() == Interface::kTypeIdentifier &&
            dynamic_cast<Interface*>(component.Get()) != nullptr)
        {
            out.push_back(component);
        }
    }
}

// As FindComponentInterface, adding a component of the kind (through the type map) when the object has none.
template <class Interface> Interface* FindOrAddComponentInterface(GameObject& object)
{
    Handle<GameComponent> component = object.GetComponentOfType(Interface::kTypeIdentifier);
    if (!component.Valid())
    {
        component = object.AddComponentOfType(Interface::kTypeIdentifier);
    }
    return component.Valid() ? dynamic_cast<Interface*>(component.Get()) : nullptr;
}
} // namespace Tvr
