#pragma once
// Where game objects sit on the stage and their outlines: each touched object's whole placement before and
// after a drag, a nudge, a pivot move or a bounds fit.

#include "editor/undo/UndoManager.h"
#include "engine/core/Vector2.h"

#include <vector>

namespace Tvr
{
class GameObject;

// An object's placement in world terms, so that it comes back to the same place under whatever parent it
// has when the state is applied.
struct TransformState
{
    Vector2 worldPosition;
    Vector2 worldScale;
    float worldRotation = 0.0f;
    Vector2 pivotOffset;
    std::vector<Vector2> boundsPoints;
    // -1 when the object had no bounds component.
    int32_t boundsEditMode = -1;
    // The stored local values and the parent they belong to. Applied under that same parent they give back
    // the exact values (a round trip through world terms may lose the last bits); under another parent, or
    // for a state made without them, the world values are converted.
    bool hasLocal = false;
    uint64_t parentIdentifier = 0;
    Vector2 localPosition;
    Vector2 localScale;
    float localRotation = 0.0f;
    // Each value bound to a variable, with the variable's value as it stood (a double, which the float the
    // object reads would round): a change that wrote the variable gives it back exactly.
    struct Bound
    {
        int index = 0;
        double value = 0.0;
    };
    std::vector<Bound> boundValues;
};

// Every part equal, the floats bit for bit.
bool SameTransformState(const TransformState& a, const TransformState& b);

class UndoChangeTransform : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UTRN"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static void CaptureTransform(TransformState& state, const Handle<GameObject>& object);
    void AddEntry(const TransformState& beforeState, const TransformState& afterState,
                  const Handle<GameObject>& gameObject);
    void Undo() override;
    void Redo() override;

    size_t GetEntryCount() const { return mEntries.size(); }

private:
    struct Entry
    {
        Handle<GameObject> gameObject;
        TransformState beforeState;
        TransformState afterState;
    };
    static void Apply(const TransformState& state, const Handle<GameObject>& object);

    std::vector<Entry> mEntries;
};
} // namespace Tvr
