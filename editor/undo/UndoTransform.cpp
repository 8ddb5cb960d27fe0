#include "editor/undo/UndoTransform.h"

#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Region.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace Tvr
{
namespace
{
bool Same(const Vector2& a, const Vector2& b)
{
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}
} // namespace

bool SameTransformState(const TransformState& a, const TransformState& b)
{
    return Same(a.worldPosition, b.worldPosition) && Same(a.worldScale, b.worldScale) &&
           std::bit_cast<uint32_t>(a.worldRotation) == std::bit_cast<uint32_t>(b.worldRotation) &&
           Same(a.pivotOffset, b.pivotOffset) && a.boundsEditMode == b.boundsEditMode &&
           a.boundsPoints.size() == b.boundsPoints.size() &&
           std::equal(a.boundsPoints.begin(), a.boundsPoints.end(), b.boundsPoints.begin(), Same) &&
           a.hasLocal == b.hasLocal && a.parentIdentifier == b.parentIdentifier &&
           Same(a.localPosition, b.localPosition) && Same(a.localScale, b.localScale) &&
           std::bit_cast<uint32_t>(a.localRotation) == std::bit_cast<uint32_t>(b.localRotation) &&
           std::equal(a.boundValues.begin(), a.boundValues.end(), b.boundValues.begin(), b.boundValues.end(),
                      [](const TransformState::Bound& x, const TransformState::Bound& y) {
                          return x.index == y.index &&
                                 std::bit_cast<uint64_t>(x.value) == std::bit_cast<uint64_t>(y.value);
                      });
}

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
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        if (object->GetTransformVariable(i) != 0)
        {
            state.boundValues.push_back({i, object->GetTransformReference(i).Get(object->GetPool())});
        }
    }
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
    for (const TransformState::Bound& bound : state.boundValues)
    {
        ValueReference& value = object->GetTransformReference(bound.index);
        if (!value.IsLiteral() && value.Get(object->GetPool()) != bound.value)
        {
            value.Set(bound.value, object->GetPool());
        }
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
