#pragma once
// Roles that one component kind plays for another's processor: a drawing component takes the object's
// tint, the picture shows a sprite animation's frame, event receivers and action libraries run what a
// frame event names. The kinds implement the role beside GameComponent; users find them on an object by
// the role's type identifier and never include the kind.

#include "engine/core/Color.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;
class GameObject;

// A component that draws its object in a colour: images, text boxes and paths.
class TintTarget
{
public:
    virtual Color GetTintColor() const = 0;
    virtual void SetTintColor(const Color& color) = 0;
    virtual void SetOpacity(float opacity) = 0;

protected:
    ~TintTarget() = default;
};

// Every drawing component of the object takes the colour (or the opacity); an object without one is left
// alone.
void SetTintColor(const Handle<GameObject>& object, const Color& color);
void SetOpacity(const Handle<GameObject>& object, float opacity);
// The tint of the object's first drawing component; white when it has none.
Color GetTintColor(const Handle<GameObject>& object);

// The picture ('RDIM') a sprite animation shows its frames in.
class SpriteSheetPicture
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("RDIM"));

    // The level-0 pixel size of the picture's image; false while no image is set or it is still loading.
    virtual bool GetLoadedImageSize(Vector2& size) const = 0;
    // Both switch the picture's cell mapping off first, so that the two never fight over the window.
    virtual void SetUVOffset(const Vector2& offset) = 0;
    virtual void SetUVScale(const Vector2& scale) = 0;
    virtual void SetSize(const Vector2& size) = 0;
    virtual void SetDrawOffset(const Vector2& offset) = 0;

protected:
    ~SpriteSheetPicture() = default;
};

// An event receiver ('EVNT'): what it listens for and the sequence it runs.
class EventReceiverRole
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("EVNT"));
    // The event type of receivers that listen for animation triggers.
    static constexpr int32_t kAnimationTrigger = 2;

    virtual int32_t GetEventType() const = 0;
    virtual Handle<ActionSequence> GetActionSequence() const = 0;

protected:
    ~EventReceiverRole() = default;
};

// An action library ('ACTL'): named sequences.
class ActionLibraryRole
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("ACTL"));

    // Empty when the library holds no action of that name.
    virtual Handle<ActionSequence> GetAction(const char* name) const = 0;

protected:
    ~ActionLibraryRole() = default;
};
} // namespace Tvr
