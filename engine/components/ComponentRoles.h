#pragma once
// Roles that several component kinds play for another's processor: every drawing component takes the
// object's tint. The kinds implement the role beside GameComponent; users find them on an object through
// the role and never include the kinds.

#include "engine/core/Color.h"
#include "engine/core/Handle.h"

namespace Tvr
{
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
} // namespace Tvr
