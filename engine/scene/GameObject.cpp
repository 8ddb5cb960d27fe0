#include "engine/scene/GameObject.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectFinder.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ProxyVariables.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Tvr
{
// A scene of fifty thousand image objects holds fifty thousand of these: the layout (the rare parts in the
// Extras block, the byte members in the base's tail padding, the transform literals as floats, the four
// corners of the bounds inside the object) keeps an object at 216 bytes on a 64-bit system, 224 with the
// allocator's header, and no heap block of its own beside it. A member added inline costs a large scene its
// size in full.
static_assert(sizeof(void*) != 8 || sizeof(GameObject) <= 216, "a game object outgrew its layout");

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kChangeThreshold = 1e-8f;
// A stored child index comes from a file: past this many placeholders it can only be damage, and
// padding a child array to it would exhaust memory.
constexpr int32_t kMaxStoredChildIndex = 1 << 20;
constexpr int32_t kGameObjectScope = 3;
constexpr const char* kDefaultName = "Untitled Game Object";

// a / b per component, leaving a component as it is where it or its divisor is 0.
Vector2 DivideNonZero(const Vector2& a, const Vector2& b)
{
    return {a.x != 0.0f && b.x != 0.0f ? a.x / b.x : a.x, a.y != 0.0f && b.y != 0.0f ? a.y / b.y : a.y};
}

// An object's world transform as one value.
struct WorldTransform
{
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale = Vector2::ONE;
};

WorldTransform WorldTransformOf(const GameObject& object)
{
    WorldTransform transform;
    object.GetWorldTransform(transform.position, transform.rotation, transform.scale);
    return transform;
}
} // namespace

GameObject::GameObject() = default;

GameObject::~GameObject() = default;

void GameObject::Init()
{
    const Vector2 parentScale = mParent.Get() != nullptr ? mParent->GetScale() : Vector2::ONE;
    SetLocalScale(DivideNonZero(Vector2::ONE, parentScale));
    mLayer = -1;
    mSceneIdentifier = -1;
    mEnabled = 1;
    mHierarchyMember = 1;
    mInheritRotation = 1;
    mLocked = 0;
    mPersistentIdentifier = CreatePersistentIdentifier();
    mPivotOffset = Vector2::ZERO;
    // The name, the layer path, the variables and the lists come on first use (GetName, GetLayerPath,
    // GetVariables, GetLists), in the rare-parts block.
    if (mExtras != nullptr)
    {
        mExtras->name.Clear();
        mExtras->layerPath.Clear();
        mExtras->variables.Clear();
        mExtras->lists.Clear();
        mExtras->storedChildIndex = -1;
        mExtras->storedParentIdentifier = 0;
    }
    mInitialized = true;
    mFlags = 0;
}

const std::vector<Handle<GameObject>> GameObject::sNoChildren;

GameObject::Extras& GameObject::EditExtras() const
{
    if (mExtras == nullptr)
    {
        mExtras = std::make_unique<Extras>();
    }
    return *mExtras;
}

template <auto Member, class Value> void GameObject::SetExtraValue(Value value)
{
    static const Extras kDefaults;
    if (value != kDefaults.*Member || mExtras != nullptr)
    {
        EditExtras().*Member = value;
    }
}

void GameObject::SetClockIdentifier(uint64_t identifier)
{
    SetExtraValue<&Extras::clockIdentifier>(identifier);
}

void GameObject::SetStoredParentIdentifier(uint64_t identifier)
{
    SetExtraValue<&Extras::storedParentIdentifier>(identifier);
}

void GameObject::SetStoredChildIndex(int32_t index)
{
    SetExtraValue<&Extras::storedChildIndex>(index);
}

Handle<StringObject> GameObject::GetName() const
{
    if (!mInitialized)
    {
        return Handle<StringObject>();
    }
    Extras& extras = EditExtras();
    if (extras.name.Get() == nullptr)
    {
        extras.name = StringObject::CreateFromCString(kDefaultName, GetPool());
    }
    return extras.name;
}

const char* GameObject::NameText() const
{
    if (mExtras != nullptr && mExtras->name.Get() != nullptr)
    {
        return mExtras->name->CString();
    }
    return mInitialized ? kDefaultName : "";
}

Handle<StringObject> GameObject::GetLayerPath() const
{
    if (!mInitialized)
    {
        return Handle<StringObject>();
    }
    Extras& extras = EditExtras();
    if (extras.layerPath.Get() == nullptr)
    {
        extras.layerPath = StringObject::CreateFromCString("", GetPool());
    }
    return extras.layerPath;
}

Handle<VariableDatabase> GameObject::GetVariables() const
{
    if (!mInitialized)
    {
        return Handle<VariableDatabase>();
    }
    Extras& extras = EditExtras();
    if (extras.variables.Get() == nullptr)
    {
        const int pool = GetPool();
        extras.variables = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(pool));
        extras.variables->SetSourceKind(kGameObjectScope);
        // The identifier the object has now: a later change reaches the owner through
        // SetPersistentIdentifier or the reference monitor, as for a database made with the object.
        extras.variables->SetOwner(GameObjectReference::CreateMonitoredReference(mPersistentIdentifier, pool));
        const_cast<GameObject*>(this)->SetupProxyVariables();
    }
    return extras.variables;
}

Handle<ListDatabase> GameObject::GetLists() const
{
    if (!mInitialized)
    {
        return Handle<ListDatabase>();
    }
    Extras& extras = EditExtras();
    if (extras.lists.Get() == nullptr)
    {
        extras.lists = Handle<ListDatabase>(ObjectTracker::CreateObject<ListDatabase>(GetPool()));
        extras.lists->SetSourceKind(kGameObjectScope);
    }
    return extras.lists;
}

uint32_t GameObject::CurrentFrame() const
{
    // Asked for every layer, position and bounds change, thousands of times a frame: the instance is
    // looked up (under the instance table's lock) only when the table or the pool differs from the last
    // call on this thread. The table holds the instance while its version stays.
    struct LastInstance
    {
        uint64_t version = 0;
        int pool = 0;
        const AppRoot* root = nullptr;
    };
    thread_local LastInstance last;
    const uint64_t version = AppRoot::GetInstanceTableVersion();
    if (last.version != version || last.pool != GetPool())
    {
        last = LastInstance{version, GetPool(), AppRoot::FindInstance(GetPool())};
    }
    if (last.root == nullptr)
    {
        return 0;
    }
    const TimeManager* time = last.root->PeekTimeManager();
    return time != nullptr ? time->GetFrameCounter() : 0;
}

/* Properties */

void GameObject::SetLayer(int32_t layer)
{
    if (layer != mLayer)
    {
        mLayerChangeFrame = CurrentFrame();
    }
    mLayer = layer;
}

/* Scene and components */

void GameObject::RegisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene)
{
    if (scene.Valid())
    {
        scene->RegisterComponent(component, Handle<GameObject>(this));
    }
}

void GameObject::UnregisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene)
{
    if (scene.Valid())
    {
        scene->UnregisterComponent(component, Handle<GameObject>(this));
    }
}

void GameObject::AssignToScene(const Handle<Scene>& previous, const Handle<Scene>& next)
{
    // A copy: a processor may add or remove components while it is told about one.
    const std::vector<Handle<GameComponent>> components = mComponents;
    if (previous.Valid())
    {
        for (const Handle<GameComponent>& component : components)
        {
            UnregisterComponent(component, previous);
        }
    }
    // The object leaves the count of the scene it was assigned to (not necessarily the current one) and
    // joins the next one's before the next scene's processors hear of its components, so that a component
    // they add or remove meanwhile counts against the right scene.
    CountInScene(-1);
    if (!next.Valid())
    {
        mSceneIdentifier = -1;
        return;
    }
    mSceneIdentifier = static_cast<int64_t>(next.GetUniqueID());
    CountInScene(1);
    for (const Handle<GameComponent>& component : components)
    {
        RegisterComponent(component, next);
    }
}

Handle<Scene> GameObject::GetScene() const
{
    // Only the current scene of the pool's instance answers: objects of any other scene reach none.
    Handle<SceneManager> manager =
        mSceneIdentifier != -1 ? SceneManager::GetForPool(GetPool()) : Handle<SceneManager>();
    return manager.Valid() ? manager->GetSceneByID(static_cast<uint64_t>(mSceneIdentifier)) : Handle<Scene>();
}

bool GameObject::IsPointerKind(uint32_t typeIdentifier)
{
    // The scene includes no component kind: the kinds are known here by type identifier only.
    constexpr uint32_t kClickableType = static_cast<uint32_t>(MakeTypeID("CLIK"));
    constexpr uint32_t kDraggableType = static_cast<uint32_t>(MakeTypeID("DRAG"));
    constexpr uint32_t kButtonType = static_cast<uint32_t>(MakeTypeID("BUTT"));
    return typeIdentifier == kClickableType || typeIdentifier == kDraggableType || typeIdentifier == kButtonType;
}

void GameObject::CountPointerComponent(const GameComponent& component, int change)
{
    if (!IsPointerKind(component.GetTypeIdentifier()))
    {
        return;
    }
    // The scene counts the object while its own count is above zero.
    if (change > 0)
    {
        ++mPointerComponents;
        if (mPointerComponents == 1)
        {
            CountInScene(1);
        }
    }
    else if (mPointerComponents > 0)
    {
        if (mPointerComponents == 1)
        {
            CountInScene(-1);
        }
        --mPointerComponents;
    }
}

void GameObject::CountInScene(int change) const
{
    if (mSceneIdentifier == -1 || !HoldsPointerComponent())
    {
        return;
    }
    // By identifier rather than through the scene manager: the scene the object is assigned to need not be
    // the current one. Identifiers are never given twice, so a live object under it is that scene.
    Object* scene = ObjectTracker::GetInstance()->FindObject(static_cast<uint64_t>(mSceneIdentifier));
    if (scene != nullptr)
    {
        static_cast<Scene*>(scene)->CountPointerObject(change);
    }
}

void GameObject::AppendComponent(const Handle<GameComponent>& component)
{
    if (component.Get() == nullptr)
    {
        return;
    }
    mComponents.push_back(component);
    CountPointerComponent(*component, 1);
    Handle<Scene> scene = GetScene();
    if (scene.Valid())
    {
        RegisterComponent(component, scene);
    }
}

void GameObject::InsertComponent(const Handle<GameComponent>& component, int index)
{
    if (component.Get() == nullptr)
    {
        return;
    }
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), mComponents.size());
    mComponents.insert(mComponents.begin() + static_cast<std::ptrdiff_t>(at), component);
    CountPointerComponent(*component, 1);
    Handle<Scene> scene = GetScene();
    if (scene.Valid())
    {
        RegisterComponent(component, scene);
    }
}

Handle<GameComponent> GameObject::GetComponentOfType(uint32_t typeIdentifier) const
{
    for (const Handle<GameComponent>& component : mComponents)
    {
        if (component.Valid() && component->GetTypeIdentifier() == typeIdentifier)
        {
            return component;
        }
    }
    return Handle<GameComponent>();
}

Handle<GameComponent> GameObject::AddComponentOfType(uint32_t typeIdentifier)
{
    Object* created = TypeMap::CreateByType(static_cast<int>(typeIdentifier), GetPool());
    if (created == nullptr)
    {
        return Handle<GameComponent>();
    }
    // Only component kinds are registered under a component's type identifier.
    Handle<GameComponent> component(static_cast<GameComponent*>(created));
    AppendComponent(component);
    return component;
}

bool GameObject::RemoveComponent(const Handle<GameComponent>& component)
{
    auto it = std::find_if(mComponents.begin(), mComponents.end(),
                           [&](const Handle<GameComponent>& entry) { return entry.Get() == component.Get(); });
    if (component.Get() == nullptr || it == mComponents.end())
    {
        return false;
    }
    // Keeps the component alive until it has left its processors.
    Handle<GameComponent> removed = *it;
    mComponents.erase(it);
    CountPointerComponent(*removed, -1);
    UnregisterComponent(removed, GetScene());
    return true;
}

/* Hierarchy */

uint64_t GameObject::GetParentID() const
{
    return mParent.Get() != nullptr ? mParent->GetUniqueID() : 0;
}

int GameObject::GetChildIndex(const Handle<GameObject>& child) const
{
    if (child.Get() == nullptr)
    {
        return -1;
    }
    const std::vector<Handle<GameObject>>& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i].Get() == child.Get())
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool GameObject::IsDescendantOf(const Handle<GameObject>& ancestor) const
{
    if (ancestor.Get() == nullptr)
    {
        return false;
    }
    for (const GameObject* current = mParent.Get(); current != nullptr; current = current->mParent.Get())
    {
        if (current == ancestor.Get())
        {
            return true;
        }
        if (current == this)
        {
            // A cycle in damaged data: this object is above itself, but not below the ancestor.
            return false;
        }
    }
    return false;
}

void GameObject::AttachChild(const Handle<GameObject>& child, int index)
{
    if (child.Get() == nullptr || GetChildIndex(child) != -1)
    {
        return;
    }
    std::vector<Handle<GameObject>>& children = EditExtras().children;
    if (index >= 0 && index < GetChildCount())
    {
        Handle<GameObject>& slot = children[static_cast<size_t>(index)];
        if (!slot.Valid())
        {
            slot = child;
        }
        else
        {
            children.insert(children.begin() + index, child);
        }
        return;
    }
    children.push_back(child);
}

void GameObject::DetachChild(const Handle<GameObject>& child)
{
    const int index = GetChildIndex(child);
    if (index != -1)
    {
        std::vector<Handle<GameObject>>& children = mExtras->children;
        children.erase(children.begin() + index);
    }
}

void GameObject::MoveChild(const Handle<GameObject>& child, int index)
{
    const int current = GetChildIndex(child);
    if (current == -1)
    {
        return;
    }
    // A child was found, so the list exists.
    std::vector<Handle<GameObject>>& children = mExtras->children;
    const Handle<GameObject> moved = children[static_cast<size_t>(current)];
    if (index >= 0 && index < GetChildCount())
    {
        children.insert(children.begin() + index, moved);
        children.erase(children.begin() + (index <= current ? current + 1 : current));
        return;
    }
    children.erase(children.begin() + current);
    children.push_back(moved);
}

void GameObject::SetParent(const Handle<GameObject>& parent, int index)
{
    if (mHierarchyMember != 1)
    {
        return;
    }
    GameObject* newParent = parent.Valid() ? parent.Get() : nullptr;
    const Handle<GameObject> self(this);
    if (newParent != nullptr && newParent == mParent.Get())
    {
        newParent->MoveChild(self, index);
        return;
    }
    if (newParent == this || (newParent != nullptr && newParent->IsDescendantOf(self)))
    {
        // A tree with a cycle has no root to compute transforms from.
        TVR_LOG_MESSAGE("Refused to make game object '%s' a child of itself or of its own descendant", NameText());
        return;
    }

    const WorldTransform world = WorldTransformOf(*this);

    if (mParent.Get() != nullptr)
    {
        mParent->DetachChild(self);
    }
    if (newParent != nullptr)
    {
        mParent = parent;
        SetStoredParentIdentifier(newParent->GetPersistentIdentifier());
        newParent->AttachChild(self, index);
    }
    else
    {
        mParent.Clear();
        SetStoredParentIdentifier(0);
    }

    // A value bound to a variable keeps what its variable holds: the variable is the author's and other
    // objects may read it, so the move changes only the values that are the object's own.
    const Vector2 position = WorldToLocalSpace(world.position);
    SetLocalPosition(Vector2(OwnOrBound(kPositionXValue, position.x), OwnOrBound(kPositionYValue, position.y)));
    const WorldTransform parentWorld = newParent != nullptr ? WorldTransformOf(*newParent) : WorldTransform{};
    SetLocalRotation(
        OwnOrBound(kRotationValue,
                   world.rotation - (newParent != nullptr && mInheritRotation == 1 ? parentWorld.rotation : 0.0f)));
    const Vector2 scale = DivideNonZero(world.scale, parentWorld.scale);
    SetLocalScale(Vector2(OwnOrBound(kScaleXValue, scale.x), OwnOrBound(kScaleYValue, scale.y)));
}

float GameObject::OwnOrBound(int index, float computed) const
{
    return GetTransformVariable(index) != 0 ? ReadTransformValue(index) : computed;
}

void GameObject::RemoveChildren(const Handle<Scene>& scene)
{
    const std::vector<Handle<GameObject>> children = GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        if (!child.Valid())
        {
            continue;
        }
        child->SetParent(Handle<GameObject>(), -1);
        if (scene.Valid())
        {
            scene->RemoveObject(child);
        }
    }
}

void GameObject::ConnectParent(const GameObjectFinder& finder)
{
    if (GetStoredParentIdentifier() == 0)
    {
        mParent.Clear();
        return;
    }
    Handle<GameObject> parent = finder.FindByIdentifier(GetStoredParentIdentifier());
    const Handle<GameObject> self(this);
    if (parent.Valid() && (parent.Get() == this || parent->IsDescendantOf(self)))
    {
        TVR_LOG_MESSAGE("Game object '%s' names itself or its own descendant as its parent; it stays a root",
                        NameText());
        parent.Clear();
    }
    if (!parent.Valid())
    {
        mParent.Clear();
        SetStoredParentIdentifier(0);
        return;
    }
    mParent = parent;
    int32_t index = GetStoredChildIndex();
    if (index > kMaxStoredChildIndex)
    {
        TVR_LOG_MESSAGE("Game object '%s' has an implausible child index %d; it is appended instead", NameText(),
                        static_cast<int>(index));
        index = -1;
    }
    if (index >= 1 && index >= parent->GetChildCount())
    {
        parent->EditExtras().children.resize(static_cast<size_t>(index) + 1);
    }
    parent->AttachChild(self, index);
}

void GameObject::BreakFromHierarchy()
{
    mParent.Clear();
    if (mExtras != nullptr)
    {
        mExtras->children.clear();
    }
}

void GameObject::SetPersistentIdentifier(uint64_t identifier)
{
    const uint64_t oldIdentifier = mPersistentIdentifier;
    mPersistentIdentifier = identifier;
    if (mExtras != nullptr && mExtras->variables.Valid())
    {
        Handle<GameObjectReference> owner = mExtras->variables->GetOwner();
        if (owner.Valid() && owner->GetValue() == oldIdentifier)
        {
            owner->SetValue(identifier);
        }
    }
}

void GameObject::Individualize()
{
    if (mParent.Get() != nullptr)
    {
        SetStoredParentIdentifier(mParent->GetPersistentIdentifier());
    }
    const uint64_t oldIdentifier = mPersistentIdentifier;
    // Also when no batch monitor rewrites the owner reference, the object's own variables keep answering
    // for it.
    SetPersistentIdentifier(CreatePersistentIdentifier());
    Handle<ReferenceMonitor> monitor = SceneManager::GetTopReferenceMonitor(GetPool());
    if (monitor.Valid())
    {
        monitor->IdentifierChanged(oldIdentifier, mPersistentIdentifier);
    }
    // A child's Individualize may change this list: it is read afresh at each step.
    const size_t count = GetChildren().size();
    for (size_t i = 0; i < count && i < GetChildren().size(); ++i)
    {
        const Handle<GameObject> child = GetChildren()[i];
        if (child.Valid())
        {
            child->Individualize();
        }
    }
}

void GameObject::ValidateChildList()
{
    if (mExtras == nullptr)
    {
        return;
    }
    std::vector<Handle<GameObject>>& children = mExtras->children;
    for (size_t i = children.size(); i-- > 0;)
    {
        if (!children[i].Valid())
        {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

/* Transforms */

Vector2 GameObject::Rotate(const Vector2& v, float degrees)
{
    if (degrees == 0.0f)
    {
        return v;
    }
    const float theta = degrees * kDegreesToRadians;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

float GameObject::ReadBoundTransformValue(const ValueReference& value, uint8_t mark) const
{
    if ((mTransformEvaluation & mark) != 0)
    {
        ReportTransformCycle();
        return static_cast<float>(value.GetLiteral());
    }
    mTransformEvaluation |= mark;
    const double result = value.Get(GetPool());
    mTransformEvaluation &= static_cast<uint8_t>(~mark);
    return static_cast<float>(result);
}

void GameObject::WriteTransformValue(int index, float v)
{
    if (mTransformReferences == nullptr)
    {
        mTransformLiterals[index] = v;
        return;
    }
    ValueReference& value = mTransformReferences->values[index];
    if (value.IsLiteral())
    {
        value.SetLiteralOfBinding(v);
        return;
    }
    const auto mark = static_cast<uint8_t>(1u << index);
    if ((mTransformEvaluation & mark) != 0)
    {
        // The write came back round to this value: it keeps it as its own literal, which is also what
        // the cycle reads.
        ReportTransformCycle();
        value.SetLiteralOfBinding(v);
        return;
    }
    // Writing back what the variable already gives leaves it alone: the variable holds a double, and the
    // float it reads as would round it.
    if (ReadBoundTransformValue(value, mark) == v)
    {
        return;
    }
    mTransformEvaluation |= mark;
    value.Set(v, GetPool());
    mTransformEvaluation &= static_cast<uint8_t>(~mark);
}

void GameObject::ReportTransformCycle() const
{
    if (!mTransformCycleReported)
    {
        mTransformCycleReported = true;
        TVR_LOG_MESSAGE("Game object '%s' has a transform value that depends on itself through variables; it "
                        "reads as its own literal there",
                        NameText());
    }
}

ValueReference& GameObject::GetTransformReference(int index)
{
    if (mTransformReferences == nullptr)
    {
        mTransformReferences = std::make_unique<TransformReferences>();
        for (int i = 0; i < kTransformValueCount; ++i)
        {
            mTransformReferences->values[i].SetLiteralOfBinding(mTransformLiterals[i]);
        }
    }
    return mTransformReferences->values[index];
}

ValueReference::Info GameObject::GetTransformInfo(int index) const
{
    if (mTransformReferences != nullptr)
    {
        return mTransformReferences->values[index].SerializeToInfo();
    }
    return ValueReference(mTransformLiterals[index]).SerializeToInfo();
}

double GameObject::GetTransformLiteral(int index) const
{
    return mTransformReferences != nullptr ? mTransformReferences->values[index].GetLiteral()
                                           : mTransformLiterals[index];
}

uint64_t GameObject::GetTransformVariable(int index) const
{
    return mTransformReferences != nullptr ? mTransformReferences->values[index].GetVariableIdentifier() : 0;
}

const Handle<GameObjectReference>& GameObject::GetTransformObjectReference(int index) const
{
    static const Handle<GameObjectReference> kNone;
    return mTransformReferences != nullptr ? mTransformReferences->values[index].GetObjectReference() : kNone;
}

bool GameObject::StoreInlineLiteral(int index, double literal)
{
    const auto narrow = static_cast<float>(literal);
    if (mTransformReferences != nullptr ||
        std::bit_cast<uint64_t>(static_cast<double>(narrow)) != std::bit_cast<uint64_t>(literal))
    {
        return false;
    }
    mTransformLiterals[index] = narrow;
    return true;
}

void GameObject::SetTransformInfo(int index, const ValueReference::Info* info)
{
    if (mTransformReferences == nullptr && (info == nullptr || info->variableIdentifier == 0))
    {
        ValueReference literal;
        literal.DeserializeFromInfo(info, GetPool());
        if (StoreInlineLiteral(index, literal.GetLiteral()))
        {
            return;
        }
    }
    GetTransformReference(index).DeserializeFromInfo(info, GetPool());
}

void GameObject::UpdateTransformValue(int index, uint64_t variableIdentifier, uint64_t objectIdentifier, double value)
{
    if (variableIdentifier == 0 && StoreInlineLiteral(index, value))
    {
        return;
    }
    GetTransformReference(index).UpdateIdentifierAndValue(variableIdentifier, objectIdentifier, value, GetPool());
}

Vector2 GameObject::GetLocalPosition() const
{
    return {ReadTransformValue(kPositionXValue), ReadTransformValue(kPositionYValue)};
}

Vector2 GameObject::GetLocalScale() const
{
    return {ReadTransformValue(kScaleXValue), ReadTransformValue(kScaleYValue)};
}

float GameObject::GetLocalRotation() const
{
    return ReadTransformValue(kRotationValue);
}

float GameObject::GetRotation() const
{
    const float local = GetLocalRotation();
    if (mParent.Get() != nullptr && mInheritRotation == 1)
    {
        return local + mParent->GetRotation();
    }
    return local;
}

Vector2 GameObject::GetScale() const
{
    const Vector2 local = GetLocalScale();
    return mParent.Get() != nullptr ? local * mParent->GetScale() : local;
}

void GameObject::GetWorldTransform(Vector2& position, float& rotation, Vector2& scale) const
{
    if (mParent.Get() == nullptr)
    {
        position = GetLocalPosition();
        rotation = GetLocalRotation();
        scale = GetLocalScale();
        return;
    }
    const WorldTransform parent = WorldTransformOf(*mParent);
    ComposeWorldTransform(parent.position, parent.rotation, parent.scale, position, rotation, scale);
}

void GameObject::ComposeWorldTransform(const Vector2& parentPosition, float parentRotation, const Vector2& parentScale,
                                       Vector2& position, float& rotation, Vector2& scale) const
{
    position = parentPosition + Rotate(GetLocalPosition() * parentScale, parentRotation);
    rotation = GetLocalRotation() + (mInheritRotation == 1 ? parentRotation : 0.0f);
    scale = GetLocalScale() * parentScale;
}

Vector2 GameObject::LocalToWorldSpace(const Vector2& p) const
{
    const Vector2 v = GetLocalPosition() + p;
    if (mParent.Get() == nullptr)
    {
        return v;
    }
    const WorldTransform parent = WorldTransformOf(*mParent);
    return parent.position + Rotate(v * parent.scale, parent.rotation);
}

Region GameObject::LocalToWorldSpace(const Region& region) const
{
    const WorldTransform world = WorldTransformOf(*this);
    return region.ApplyScale(world.scale)
        .ApplyRotation(world.rotation)
        .ApplyOffset(world.position + Rotate(mPivotOffset * world.scale, world.rotation));
}

Vector2 GameObject::WorldToLocalSpace(const Vector2& w) const
{
    if (mParent.Get() == nullptr)
    {
        return w;
    }
    const WorldTransform parent = WorldTransformOf(*mParent);
    const Vector2 d = Rotate(w - parent.position, -parent.rotation);
    return {parent.scale.x != 0.0f ? d.x / parent.scale.x : d.x, parent.scale.y != 0.0f ? d.y / parent.scale.y : d.y};
}

void GameObject::SetPosition(const Vector2& w)
{
    SetLocalPosition(WorldToLocalSpace(w));
}

void GameObject::SetRotation(float degrees)
{
    if (mParent.Get() != nullptr && mInheritRotation == 1)
    {
        SetLocalRotation(degrees - mParent->GetRotation());
    }
    else
    {
        SetLocalRotation(degrees);
    }
}

void GameObject::SetScale(const Vector2& scale)
{
    SetLocalScale(DivideNonZero(scale, mParent.Get() != nullptr ? mParent->GetScale() : Vector2::ONE));
}

void GameObject::SetLocalPosition(const Vector2& position)
{
    if (GetLocalPosition().DistanceSquared(position) > kChangeThreshold)
    {
        mPositionChangeFrame = CurrentFrame();
    }
    WriteTransformValue(kPositionXValue, position.x);
    WriteTransformValue(kPositionYValue, position.y);
}

void GameObject::SetLocalRotation(float degrees)
{
    if (std::fabs(GetLocalRotation() - degrees) > kChangeThreshold)
    {
        mRotationChangeFrame = CurrentFrame();
    }
    WriteTransformValue(kRotationValue, degrees);
}

void GameObject::SetLocalScale(const Vector2& scale)
{
    if (GetLocalScale().DistanceSquared(scale) > kChangeThreshold)
    {
        mScaleChangeFrame = CurrentFrame();
    }
    WriteTransformValue(kScaleXValue, scale.x);
    WriteTransformValue(kScaleYValue, scale.y);
}

/* Bounds and pivot */

void GameObject::SetBounds(const Region& bounds)
{
    mBoundsChangeFrame = CurrentFrame();
    ++mBoundsRevision;
    if (&bounds != &mBounds)
    {
        mBounds = bounds;
    }
}

bool GameObject::PointInBounds(const Vector2& w) const
{
    return LocalToWorldSpace(mBounds).PointInRegion(w);
}

void GameObject::SetOffsetFromPivot(const Vector2& offset)
{
    const WorldTransform world = WorldTransformOf(*this);
    const Vector2 before = world.position + Rotate(mPivotOffset * world.scale, world.rotation);
    mPivotOffset = offset;
    const Vector2 after = world.position + Rotate(mPivotOffset * world.scale, world.rotation);
    const Vector2 displacement = after - before;
    const std::vector<Handle<GameObject>> children = GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        if (child.Valid())
        {
            child->SetLocalPosition(child->WorldToLocalSpace(child->GetPosition() + displacement));
        }
    }
}

void GameObject::MovePivot(const Vector2& p)
{
    const auto [position, rotation, scale] = WorldTransformOf(*this);
    const Vector2 anchor = position + Rotate(mPivotOffset * scale, rotation);
    const Vector2 d = anchor - p;
    // The new offset, turned by the world rotation and scaled, must lead from p back to the anchor: so
    // d is turned back by the rotation (by -r), and only then unscaled.
    const float theta = -rotation * kDegreesToRadians;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const Vector2 e(static_cast<float>(d.x * c + d.y * s), static_cast<float>(-d.x * s + d.y * c));
    // On an axis with zero world scale every offset lands on the same point: keep the old one.
    mPivotOffset = {scale.x != 0.0f ? e.x / scale.x : mPivotOffset.x, scale.y != 0.0f ? e.y / scale.y : mPivotOffset.y};
    const Vector2 previousPosition = position;
    SetLocalPosition(WorldToLocalSpace(p));
    const std::vector<Handle<GameObject>> children = GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        if (child.Valid())
        {
            child->SetLocalPosition(child->WorldToLocalSpace(child->GetPosition() + previousPosition - p));
        }
    }
}

/* Proxy variables */

void GameObject::SetupProxyVariables()
{
    if (mExtras == nullptr || !mExtras->variables.Valid())
    {
        return;
    }
    // Built when first looked at: most objects never read their transform by name.
    static const VariableDatabase::DeferredVariables kProxyVariables{
        kFirstProxyVariable, static_cast<uint32_t>(kLastProxyVariable - kFirstProxyVariable + 1), GetProxyVariableName,
        GetGameObjectProxyVariable, SetGameObjectProxyVariable};
    mExtras->variables->SetUpDeferredVariables(&kProxyVariables);
}

/* Free functions */

bool IsInternalObject(const GameObject& object)
{
    const Handle<StringObject> name = object.GetName();
    return name.Valid() && name->StartsWith("__");
}

bool IdentifierSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    if (a.Get() == nullptr || b.Get() == nullptr)
    {
        return a.Get() == nullptr && b.Get() != nullptr;
    }
    return a->GetPersistentIdentifier() < b->GetPersistentIdentifier();
}

void CollectParents(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out)
{
    if (object.Get() == nullptr)
    {
        return;
    }
    for (Handle<GameObject> parent = object->GetParent(); parent.Get() != nullptr; parent = parent->GetParent())
    {
        if (parent.Get() == object.Get())
        {
            break;
        }
        out.push_back(parent);
    }
}

void CollectChildrenRecursive(const Handle<GameObject>& object, std::vector<Handle<GameObject>>& out)
{
    VisitSubtree(object,
                 [&out](const Handle<GameObject>& current)
                 {
                     out.push_back(current);
                     return true;
                 });
}
} // namespace Tvr
