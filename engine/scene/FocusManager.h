#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
class GameObject;

// Which game object has the keyboard and controller focus. The object is kept by persistent identifier
// and found again in whatever scene is current, so a scene change does not clear the focus.
class FocusManager : public Object
{
public:
    void Init() override;

    // An invalid handle clears the focus.
    void SetFocus(const Handle<GameObject>& object);
    // Empty when nothing has focus, there is no current scene, or the scene has no such object.
    Handle<GameObject> GetFocusedObject() const;
    bool HasFocus(const Handle<GameObject>& object) const;
    // Persistent identifier of the focused game object; 0 when nothing has focus.
    uint64_t GetFocusedObjectID() const { return mFocusedObject; }

private:
    uint64_t mFocusedObject = 0;
};
} // namespace Tvr
