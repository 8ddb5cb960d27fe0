#include "editor/undo/UndoTransform.h"

#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Region.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
void UndoChangeTransform::CaptureTransform(TransformState& state, const Handle<GameObject>& object)
{
    state = TransformState();
    if (!object.Valid())
    {
        return;
    }
    state.worldPosition = object->LocalToWorldSpace(Vector2::ZERO);
    state.worldScale = object->GetScale();
    state.worldRotation = object->GetRotation();
    state.pivotOffset = object->GetOffsetFromPivot();
    state.boundsPoints = object->GetBounds().GetPoints();
    Handle<RenderBoundsComponent> bounds = object->GetComponent<RenderBoundsComponent>();
    state.boundsEditMode = bounds.Valid() ? bounds->GetBoundsMode() : -1;
    state.hasLocal = true;
    state.parentIdentifier = object->GetParentID();
    state.localPosition = object->GetLocalPosition();
    state.localScale = object->GetLocalScale();
    state.localRotation = object->GetLocalRotation();
}

void UndoChangeTransform::AddEntry(const TransformState& beforeState, const TransformState& afterState,
                                   const Handle<GameObject>& gameObject)
{
    mEntries.push_back(Entry{gameObject, beforeState, afterState});
}

void UndoChangeTransform::Apply(const TransformState& state, const Handle<GameObject>& object)
{
    // The entry's handle keeps the object alive even when it has left its scene; it still takes the values.
    if (object.Get() == nullptr)
    {
        return;
    }
    if (state.hasLocal && state.parentIdentifier == object->GetParentID())
    {
        object->SetLocalPosition(state.localPosition);
        object->SetLocalScale(state.localScale);
        object->SetLocalRotation(state.localRotation);
    }
    else
    {
        object->SetPosition(state.worldPosition);
        object->SetScale(state.worldScale);
        object->SetRotation(state.worldRotation);
    }
    // An unchanged offset moves the children by nothing, but through world terms that may still change
    // their last bits: leave them alone then.
    const Vector2 offset = object->GetOffsetFromPivot();
    if (offset.x != state.pivotOffset.x || offset.y != state.pivotOffset.y)
    {
        object->SetOffsetFromPivot(state.pivotOffset);
    }
    object->SetBounds(Region(state.boundsPoints));
    Handle<RenderBoundsComponent> bounds = object->GetComponent<RenderBoundsComponent>();
    if (bounds.Valid() && state.boundsEditMode >= 0)
    {
        bounds->SetBoundsMode(state.boundsEditMode);
    }
}

void UndoChangeTransform::Undo()
{
    for (const Entry& entry : mEntries)
    {
        Apply(entry.beforeState, entry.gameObject);
    }
}

void UndoChangeTransform::Redo()
{
    for (const Entry& entry : mEntries)
    {
        Apply(entry.afterState, entry.gameObject);
    }
}
} // namespace Tvr
