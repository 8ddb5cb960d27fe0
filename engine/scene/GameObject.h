#pragma once

#include "engine/core/Handle.h"
#include "engine/core/InlineVector.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tvr
{
class GameObjectFinder;
class GameObjectReference;
class ListDatabase;
class Scene;
class StringObject;
class VariableDatabase;

// The node of a scene: a named object with a transform, bounds around a pivot offset, a draw-order
// layer, components, children and its own variables and lists.
//
// Transforms: angles are in degrees, and a positive rotation r turns (x, y) into
// (x cos r + y sin r, -x sin r + y cos r). A child's position always turns and scales with its parent;
// its own orientation follows the parent's only with inherit rotation set. World values are computed up
// to the root on every query; GameObjectTransformCache keeps them for hot paths.
//
// A parent and its children hold counted handles to each other: the scene breaks those cycles with
// BreakFromHierarchy when it shuts down. Main thread only.
class GameObject : public Object
{
public:
    static constexpr uint32_t kTypeIdentifier = 0x474F424A; // 'GOBJ'
    static constexpr uint32_t GetTypeIdentifier() { return kTypeIdentifier; }

    GameObject();
    ~GameObject() override;
    void Init() override;
    void Shutdown() override {}

    /* Properties */
    // The name ("Untitled Game Object" until set) and the layer-folder path (empty until set): like the
    // variables and lists, each string is made when first asked for.
    Handle<StringObject> GetName() const;
    Handle<StringObject> GetLayerPath() const;
    int32_t GetLayer() const { return mLayer; }
    // Marks the layer changed only when it really changes.
    void SetLayer(int32_t layer);
    bool GetEnabledFlag() const { return mEnabled != 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    // False when this object or any ancestor is disabled. Inline: drawing and hit tests ask it of every
    // object every frame.
    bool GetEnabled() const { return mEnabled != 0 && (mParent.Get() == nullptr || mParent->GetEnabled()); }
    bool IsHierarchyMember() const { return mHierarchyMember != 0; }
    void SetHierarchyMember(bool member) { mHierarchyMember = member ? 1 : 0; }
    bool GetInheritRotation() const { return mInheritRotation != 0; }
    void SetInheritRotation(bool inherit) { mInheritRotation = inherit ? 1 : 0; }
    bool GetLocked() const { return mLocked != 0; }
    void SetLocked(bool locked) { mLocked = locked ? 1 : 0; }
    uint64_t GetFlags() const { return mFlags; }
    void SetFlags(uint64_t flags) { mFlags = flags; }
    uint64_t GetPersistentIdentifier() const { return mPersistentIdentifier; }
    // For loaders; a live object that changes identity goes through Individualize instead. The object's
    // own variables follow it.
    void SetPersistentIdentifier(uint64_t identifier);
    // The object's own clock (0: its nearest ancestor's, else the default clock). Not stored: the
    // time-scale processor writes it every frame.
    uint64_t GetClockIdentifier() const { return mExtras != nullptr ? mExtras->clockIdentifier : 0; }
    void SetClockIdentifier(uint64_t identifier);
    uint64_t GetStoredParentIdentifier() const { return mExtras != nullptr ? mExtras->storedParentIdentifier : 0; }
    void SetStoredParentIdentifier(uint64_t identifier);
    int32_t GetStoredChildIndex() const { return mExtras != nullptr ? mExtras->storedChildIndex : -1; }
    void SetStoredChildIndex(int32_t index);
    // The object's own variables and lists. Most objects never use them: each is made the first time it
    // is asked for, so that every reader sees one database from then on.
    Handle<VariableDatabase> GetVariables() const;
    Handle<ListDatabase> GetLists() const;

    /* Change frames: the time manager's frame number of each property's last change */
    uint32_t GetPositionChangeFrame() const { return mPositionChangeFrame; }
    uint32_t GetRotationChangeFrame() const { return mRotationChangeFrame; }
    uint32_t GetScaleChangeFrame() const { return mScaleChangeFrame; }
    uint32_t GetLayerChangeFrame() const { return mLayerChangeFrame; }
    uint32_t GetBoundsChangeFrame() const { return mBoundsChangeFrame; }
    // Counts every SetBounds, also several within one frame.
    uint64_t GetBoundsRevision() const { return mBoundsRevision; }

    /* Transform value references, which may be bound to variables */
    ValueReference& GetPositionXReference() { return GetTransformReference(kPositionXValue); }
    ValueReference& GetPositionYReference() { return GetTransformReference(kPositionYValue); }
    ValueReference& GetRotationReference() { return GetTransformReference(kRotationValue); }
    ValueReference& GetScaleXReference() { return GetTransformReference(kScaleXValue); }
    ValueReference& GetScaleYReference() { return GetTransformReference(kScaleYValue); }

    /* Transform values as stored */
    // Each transform value is a literal or bound to a variable. Few objects bind any: the literals live in
    // the object, and the five references, bindings and literals, in a block of their own that the first
    // request for a reference makes. Readers and writers of records go through the forms below, which make
    // the block only for a binding.
    static constexpr int kPositionXValue = 0;
    static constexpr int kPositionYValue = 1;
    static constexpr int kRotationValue = 2;
    static constexpr int kScaleXValue = 3;
    static constexpr int kScaleYValue = 4;
    static constexpr int kTransformValueCount = 5;
    ValueReference& GetTransformReference(int index);
    // The value as its reference holds it: the literal, or the variable and the object scope of a binding.
    ValueReference::Info GetTransformInfo(int index) const;
    // The literal (a binding's own literal, else 0) and the bound variable (0 for a literal).
    double GetTransformLiteral(int index) const;
    uint64_t GetTransformVariable(int index) const;
    const Handle<GameObjectReference>& GetTransformObjectReference(int index) const;
    // As ValueReference::DeserializeFromInfo and UpdateIdentifierAndValue on the value's reference.
    void SetTransformInfo(int index, const ValueReference::Info* info);
    void UpdateTransformValue(int index, uint64_t variableIdentifier, uint64_t objectIdentifier, double value);

    /* Scene and components */
    void RegisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene);
    void UnregisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene);
    void AssignToScene(const Handle<Scene>& previous, const Handle<Scene>& next);
    int64_t GetSceneID() const { return mSceneIdentifier; }
    Handle<Scene> GetScene() const;
    // Most objects carry one component: the list holds one inside the object before it needs a heap block.
    using ComponentList = InlineVector<Handle<GameComponent>, 1>;
    const ComponentList& GetComponentList() const { return mComponents; }
    // Whether the list holds a component of a kind that takes the pointer (clickable, draggable, button):
    // kept as the list changes, so that a per-frame pass over every object reads it beside the transform
    // instead of walking each object's components.
    bool HoldsPointerComponent() const { return mPointerComponents > 0; }
    static bool IsPointerKind(uint32_t typeIdentifier);
    // Appends a component made elsewhere (a loader, the editor) and registers it with the object's scene.
    void AppendComponent(const Handle<GameComponent>& component);
    // Puts a component made elsewhere (or one taken off before) at the index of the list, appending for an
    // index past the end, and registers it with the object's scene.
    void InsertComponent(const Handle<GameComponent>& component, int index);
    // Unregisters the component from the object's scene and takes it off the list; false when absent.
    bool RemoveComponent(const Handle<GameComponent>& component);

    // The first component of the kind; empty when the object has none.
    Handle<GameComponent> GetComponentOfType(uint32_t typeIdentifier) const;
    // A new component of the registered kind (type map), appended like AddComponent; empty for a kind
    // the type map does not know.
    Handle<GameComponent> AddComponentOfType(uint32_t typeIdentifier);

    template <class T> Handle<T> GetComponent() const
    {
        for (const Handle<GameComponent>& component : mComponents)
        {
            if (component.Valid() && component->GetTypeIdentifier() == T::kTypeIdentifier)
            {
                return HandleCast<GameComponent, T>(component);
            }
        }
        return Handle<T>();
    }

    template <class T> void GetComponents(std::vector<Handle<T>>& out) const
    {
        out.clear();
        for (const Handle<GameComponent>& component : mComponents)
        {
            if (component.Valid() && component->GetTypeIdentifier() == T::kTypeIdentifier)
            {
                out.push_back(HandleCast<GameComponent, T>(component));
            }
        }
    }

    // A new T in the object's pool, appended and registered with the object's scene. An object may
    // hold several components of one kind.
    template <class T> Handle<T> AddComponent()
    {
        Handle<T> component(ObjectTracker::CreateObject<T>(GetPool()));
        AppendComponent(Handle<GameComponent>(component.Get()));
        return component;
    }

    /* Hierarchy */
    Handle<GameObject> GetParent() const { return mParent; }
    // The parent without a counted copy, for passes over every object; null for a root.
    GameObject* GetParentObject() const { return mParent.Get(); }
    // The parent's unique identifier, 0 for a root.
    uint64_t GetParentID() const;
    const std::vector<Handle<GameObject>>& GetChildren() const
    {
        return mExtras != nullptr ? mExtras->children : sNoChildren;
    }
    int GetChildCount() const { return static_cast<int>(GetChildren().size()); }
    int GetChildIndex(const Handle<GameObject>& child) const;
    bool IsDescendantOf(const Handle<GameObject>& ancestor) const;
    // These three edit the child array only; the child's parent field is SetParent's business.
    void AttachChild(const Handle<GameObject>& child, int index);
    void DetachChild(const Handle<GameObject>& child);
    void MoveChild(const Handle<GameObject>& child, int index);
    // Re-parents the object (an empty handle makes it a root) keeping its world position, rotation and
    // scale, except for values bound to variables: those keep their variables' values, and no variable is
    // written. Objects outside the hierarchy are left alone.
    void SetParent(const Handle<GameObject>& parent, int index);
    void RemoveChildren(const Handle<Scene>& scene);
    // Rebuilds the parent link from the stored parent identifier after loading.
    void ConnectParent(const GameObjectFinder& finder);
    void BreakFromHierarchy();
    // New persistent identifiers for the object and its subtree, reported to the current monitor.
    void Individualize();
    // Drops the placeholders ConnectParent left empty.
    void ValidateChildList();

    /* Transforms */
    Vector2 GetLocalPosition() const;
    Vector2 GetLocalScale() const;
    float GetLocalRotation() const;
    float GetRotation() const;
    Vector2 GetScale() const;
    Vector2 GetPosition() const { return LocalToWorldSpace(Vector2::ZERO); }
    // The world point that lies at p from the local position, in the parent's units.
    Vector2 LocalToWorldSpace(const Vector2& p) const;
    // A region in the object's own space (like the bounds) placed in the world.
    Region LocalToWorldSpace(const Region& region) const;
    // The local position at which the object would stand at world point w.
    Vector2 WorldToLocalSpace(const Vector2& w) const;
    // Position, rotation and scale in the world in one walk to the root.
    void GetWorldTransform(Vector2& position, float& rotation, Vector2& scale) const;
    // The same for this object placed under a parent whose world transform the caller already has (a pass
    // over many siblings computes their parent's once); the parent's own values give GetWorldTransform's
    // result bit for bit.
    void ComposeWorldTransform(const Vector2& parentPosition, float parentRotation, const Vector2& parentScale,
                               Vector2& position, float& rotation, Vector2& scale) const;
    void SetPosition(const Vector2& w);
    void SetRotation(float degrees);
    void SetScale(const Vector2& scale);
    void SetLocalPosition(const Vector2& position);
    void SetLocalRotation(float degrees);
    void SetLocalScale(const Vector2& scale);

    /* Bounds and pivot */
    const Region& GetBounds() const { return mBounds; }
    void SetBounds(const Region& bounds);
    Region GetWorldBounds() const { return LocalToWorldSpace(mBounds); }
    bool PointInBounds(const Vector2& w) const;
    Vector2 GetOffsetFromPivot() const { return mPivotOffset; }
    // Moves the bounds against the position; the children move with the bounds.
    void SetOffsetFromPivot(const Vector2& offset);
    // Moves the position (the pivot) to world point p; the bounds and the children stay in place.
    void MovePivot(const Vector2& p);

    /* Proxy variables */
    void SetupProxyVariables();

    // Turns v by degrees about the origin in the engine's sense; 0 returns v unchanged.
    static Vector2 Rotate(const Vector2& v, float degrees);

    // How many bytes from its start a pass over many objects reads of each (see the member order).
    static constexpr size_t kHotBytes = 256;

private:
    uint32_t CurrentFrame() const;
    // The name for a message, without making the string.
    const char* NameText() const;

    // A transform value bound to a variable may lead back to itself (its own proxy variable, or a chain
    // through other objects' proxies). Each value carries a mark while it is read or written; meeting
    // the mark again ends the cycle at the value's literal. The value at index i carries the mark 1 << i.
    // Most transforms are literals: those are read inline, without the variable look-up.
    float ReadTransformValue(int index) const
    {
        if (mTransformReferences == nullptr)
        {
            return mTransformLiterals[index];
        }
        const ValueReference& value = mTransformReferences->values[index];
        return value.IsLiteral() ? static_cast<float>(value.GetLiteral())
                                 : ReadBoundTransformValue(value, static_cast<uint8_t>(1u << index));
    }
    float ReadBoundTransformValue(const ValueReference& value, uint8_t mark) const;
    // The value as it stands when it is bound to a variable, else the one computed for it.
    float OwnOrBound(int index, float computed) const;
    void WriteTransformValue(int index, float v);
    // Keeps the literal inline when there is no block and a float holds it exactly; false otherwise.
    bool StoreInlineLiteral(int index, double literal);
    void ReportTransformCycle() const;
    // Keeps the count of pointer-kind components as one joins (+1) or leaves (-1) the list.
    void CountPointerComponent(const GameComponent& component, int change);
    // Adds change to the pointer-object count of the scene the object is assigned to, if it holds a pointer
    // component and that scene is alive.
    void CountInScene(int change) const;

    // The byte-sized members come first: the compiler places them in the tail padding of Object (its last
    // three bytes), where at the end they would round the object up by eight bytes.
    mutable uint8_t mTransformEvaluation = 0;
    mutable bool mTransformCycleReported = false;
    bool mInitialized = false;
    // What a drawing or hit-test pass reads of every object comes first, next to the transform values,
    // so that such a pass touches the object's first four cache lines only.
    Handle<GameObject> mParent;
    int32_t mLayer = -1;
    uint8_t mEnabled = 1;
    uint8_t mHierarchyMember = 1;
    uint8_t mInheritRotation = 1;
    uint8_t mLocked = 0;
    uint64_t mFlags = 0;
    Vector2 mPivotOffset;
    uint32_t mPositionChangeFrame = 0;
    uint32_t mRotationChangeFrame = 0;
    uint32_t mScaleChangeFrame = 0;
    uint32_t mLayerChangeFrame = 0;
    uint32_t mBoundsChangeFrame = 0;
    // Components of the list whose kind takes the pointer (fills the padding before the next member).
    uint32_t mPointerComponents = 0;
    uint64_t mBoundsRevision = 0;
    Region mBounds;
    struct TransformReferences
    {
        ValueReference values[kTransformValueCount];
    };
    // Null while every transform value is a plain literal of mTransformLiterals; once made, the block holds
    // all five values and the literals here are no longer read. The literals are floats, as every transform
    // value reads: a literal that a float does not hold exactly (one read from a file) makes the block, so
    // that it is written back as it was read.
    std::unique_ptr<TransformReferences> mTransformReferences;
    float mTransformLiterals[kTransformValueCount] = {};
    uint64_t mPersistentIdentifier = 0;
    ComponentList mComponents;
    int64_t mSceneIdentifier = -1;
    // The parts most objects never set: the name and the layer path (until a loader, the editor or a script
    // gives them), the variables and lists (until first used), the children, the clock of a time-scale
    // component and the loader's parent link. A scene of many plain image objects is the case that counts:
    // kept inline these were 112 of an object's 320 bytes, so they live in a block made by the first write
    // of one of them (or the first request for a string or database, which makes it), and reads of an
    // object without the block answer the defaults. Never dropped once made; empty, as the strings and
    // databases are, before Init.
    struct Extras
    {
        Handle<StringObject> name;
        Handle<StringObject> layerPath;
        Handle<VariableDatabase> variables;
        Handle<ListDatabase> lists;
        std::vector<Handle<GameObject>> children;
        uint64_t clockIdentifier = 0;
        uint64_t storedParentIdentifier = 0;
        int32_t storedChildIndex = -1;
    };
    Extras& EditExtras() const;
    // Writes one plain value of the rare parts: an object without the block gets one only for a value other
    // than the member's default.
    template <auto Member, class Value> void SetExtraValue(Value value);
    static const std::vector<Handle<GameObject>> sNoChildren;
    mutable std::unique_ptr<Extras> mExtras;
};

// The editor's own objects (handles, guidelines), never the author's, are told apart by name alone: it begins
// with "__".
bool IsInternalObject(const GameObject& object);
inline bool IsInternalObject(const Handle<GameObject>& object)
{
    return object.Valid() && IsInternalObject(*object);
}

// Orders by persistent identifier.
bool IdentifierSort(const Handle<GameObject>& a, const Handle<GameObject>& b);
// Appends the parent, the grandparent and so on up to the root; not the object itself.
void CollectParents(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out);
// Appends the object and its whole subtree in pre-order, skipping empty handles and what lies below them.
void CollectChildrenRecursive(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out);

// Calls visit on the object and its whole subtree in pre-order (each child's subtree in child order),
// skipping empty handles. visit returns false to leave out what lies below the object it was given. The
// walk keeps its own stack: a deep chain of objects read from a file must not exhaust the call stack.
template <class Visit> void VisitSubtree(const Handle<GameObject>& root, Visit visit)
{
    std::vector<Handle<GameObject>> pending{root};
    while (!pending.empty())
    {
        const Handle<GameObject> current = pending.back();
        pending.pop_back();
        if (!current.Valid() || !visit(current))
        {
            continue;
        }
        const std::vector<Handle<GameObject>>& children = current->GetChildren();
        for (size_t i = children.size(); i-- > 0;)
        {
            pending.push_back(children[i]);
        }
    }
}
} // namespace Tvr
