/*
 * Focus is held as a number, not a handle, so it keeps no object alive, and GetFocusedObject
 * searches the current scene at each call.
 */
#include "engine/scene/FocusManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
void FocusManager::Init()
{
    mFocusedObject = 0;
}

void FocusManager::SetFocus(const Handle<GameObject>& object)
{
    mFocusedObject = object.Valid() ? object->GetPersistentIdentifier() : 0;
}

Handle<GameObject> FocusManager::GetFocusedObject() const
{
    return SceneManager::FindCurrentSceneObject(GetPool(), mFocusedObject);
}

bool FocusManager::HasFocus(const Handle<GameObject>& object) const
{
    // Without the zero test, an object with identifier 0 would match while nothing has focus.
    return mFocusedObject != 0 && object.Valid() && object->GetPersistentIdentifier() == mFocusedObject;
}
} // namespace Tvr
