#include "engine/scene/GameObjectRecord.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>
#include <array>

namespace Tvr
{
namespace
{
using namespace RecordTag;

// Offsets of the packed record of old files.
constexpr uint64_t kLegacyLayerOffset = 80;
constexpr uint64_t kLegacyIdentifierOffset = 88;
constexpr uint64_t kLegacyBoundsCountOffset = 96;
constexpr uint64_t kLegacyParentOffset = 104;
constexpr uint64_t kLegacyEnabledOffset = 112;
constexpr uint64_t kLegacyInheritRotationOffset = 113;
constexpr uint64_t kLegacyPivotOffset = 116;

constexpr std::array<int, 5> kTransformTags = {kPositionX, kPositionY, kRotation, kScaleX, kScaleY};

// Tags of the record's own children; every other child is a component.
bool IsRecordTag(int type)
{
    return type == kObjectInfo || type == kLists || type == kVariables || type == kBounds || type == kLayerPath ||
           type == kName;
}

// The byte's bit 0, or the fallback when the entry is missing or empty.
uint8_t ReadBit(const Archive& archive, int entry, uint8_t fallback)
{
    uint8_t value = 0;
    return archive.ReadValue(entry, value) ? static_cast<uint8_t>(value & 1u) : fallback;
}

void SetText(const Handle<StringObject>& target, const char* text)
{
    if (target.Valid() && text != nullptr)
    {
        target->Set(text);
    }
}

// The object's position among its parent's children; -1 without a parent or when it is not listed.
int32_t FindChildIndex(const GameObject& object)
{
    const Handle<GameObject> parent = object.GetParent();
    if (!parent.Valid())
    {
        return -1;
    }
    const std::vector<Handle<GameObject>>& children = parent->GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i].Get() == &object)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The bounds count as stored decides how many points to take, but never more than the entry holds: a
// damaged count must not read past the blob or allocate for points that are not there.
void ReadBounds(GameObject& object, const Archive& archive, int entry, int64_t count)
{
    const int bounds = archive.FindChildIDByType(kBounds, entry);
    if (count < 1 || bounds < 0)
    {
        return;
    }
    const uint64_t available = archive.GetLength(bounds) / (2 * sizeof(float));
    const uint64_t taken = std::min<uint64_t>(static_cast<uint64_t>(count), available);
    Region region;
    region.GetPoints().reserve(static_cast<size_t>(taken));
    for (uint64_t i = 0; i < taken; ++i)
    {
        float point[2] = {0.0f, 0.0f};
        archive.ReadValue(bounds, point, i * sizeof(point));
        region.AddPoint({point[0], point[1]});
    }
    object.SetBounds(region);
}

// The packed record of files from before the 'INFO' form. A blob shorter than the record gives the
// fields that lie wholly inside it; the rest keep their values.
void ReadLegacyRecord(GameObject& object, const Archive& archive, int entry, int32_t& boundsCount)
{
    boundsCount = 0;
    const uint64_t length = archive.GetLength(entry);
    if (length == 0)
    {
        return;
    }
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        ValueReference::Info info;
        if (archive.ReadValue(entry, info, static_cast<size_t>(i) * sizeof(ValueReference::Info)))
        {
            object.SetTransformInfo(i, &info);
        }
    }
    int32_t layer = 0;
    if (archive.ReadValue(entry, layer, kLegacyLayerOffset))
    {
        object.SetLayer(layer);
    }
    uint64_t identifier = 0;
    if (archive.ReadValue(entry, identifier, kLegacyIdentifierOffset))
    {
        object.SetPersistentIdentifier(identifier);
    }
    archive.ReadValue(entry, boundsCount, kLegacyBoundsCountOffset);
    uint64_t parent = 0;
    if (archive.ReadValue(entry, parent, kLegacyParentOffset))
    {
        object.SetStoredParentIdentifier(parent);
    }
    // Old files stored the whole byte: any value but 0 is enabled. It is kept as 1, because the next save
    // writes the 'INFO' form, which reads only bit 0, and a stored 2 would come back disabled.
    uint8_t enabled = 0;
    if (archive.ReadValue(entry, enabled, kLegacyEnabledOffset))
    {
        object.SetEnabled(enabled != 0);
    }
    if (length == kLegacyRecordLongSize)
    {
        uint8_t inherit = 0;
        archive.ReadValue(entry, inherit, kLegacyInheritRotationOffset);
        object.SetInheritRotation(inherit != 0);
        float pivot[2] = {0.0f, 0.0f};
        archive.ReadValue(entry, pivot, kLegacyPivotOffset);
        object.SetOffsetFromPivot({pivot[0], pivot[1]});
    }
    object.SetLocked(false);
}

void ReadInfoRecord(GameObject& object, const Archive& archive, int info, int32_t& boundsCount)
{
    // One pass over the children: the first entry of each tag counts.
    std::array<int, 5> transformEntries = {-1, -1, -1, -1, -1};
    int layer = -1, identifier = -1, count = -1, parent = -1, enabled = -1, inherit = -1, pivot = -1, locked = -1,
        flags = -1, childIndex = -1;
    const int children = archive.GetChildCount(info);
    for (int n = 0; n < children; ++n)
    {
        const int child = archive.GetChildID(info, n);
        const int type = archive.GetType(child);
        auto first = [&](int& slot)
        {
            if (slot < 0)
            {
                slot = child;
            }
        };
        for (size_t i = 0; i < kTransformTags.size(); ++i)
        {
            if (type == kTransformTags[i])
            {
                first(transformEntries[i]);
            }
        }
        switch (type)
        {
        case kLayer:
            first(layer);
            break;
        case kIdentifier:
            first(identifier);
            break;
        case kBoundsCount:
            first(count);
            break;
        case kParentIdentifier:
            first(parent);
            break;
        case kEnabled:
            first(enabled);
            break;
        case kInheritRotation:
            first(inherit);
            break;
        case kPivotOffset:
            first(pivot);
            break;
        case kLocked:
            first(locked);
            break;
        case kFlags:
            first(flags);
            break;
        case kChildIndex:
            first(childIndex);
            break;
        default:
            break;
        }
    }

    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        ValueReference::Info value;
        const bool found = archive.ReadValue(transformEntries[static_cast<size_t>(i)], value);
        object.SetTransformInfo(i, found ? &value : nullptr);
    }
    int32_t layerValue = 0;
    archive.ReadValue(layer, layerValue);
    object.SetLayer(layerValue);
    uint64_t identifierValue = 0;
    archive.ReadValue(identifier, identifierValue);
    object.SetPersistentIdentifier(identifierValue);
    uint32_t countValue = 0;
    archive.ReadValue(count, countValue);
    boundsCount = static_cast<int32_t>(std::min<uint32_t>(countValue, INT32_MAX));
    uint64_t parentValue = 0;
    archive.ReadValue(parent, parentValue);
    object.SetStoredParentIdentifier(parentValue);
    object.SetEnabled(ReadBit(archive, enabled, 1) != 0);
    object.SetInheritRotation(ReadBit(archive, inherit, 1) != 0);
    float pivotValue[2] = {0.0f, 0.0f};
    archive.ReadValue(pivot, pivotValue);
    object.SetOffsetFromPivot({pivotValue[0], pivotValue[1]});
    object.SetLocked(ReadBit(archive, locked, 0) != 0);
    uint64_t flagsValue = 0;
    archive.ReadValue(flags, flagsValue);
    object.SetFlags(flagsValue);
    int32_t childIndexValue = -1;
    archive.ReadValue(childIndex, childIndexValue);
    object.SetStoredChildIndex(childIndexValue);
}

// Recreates each component child through the type map. A tag no kind answers to, or one that names
// something other than a component, is skipped and so lost on the next save.
void ReadComponents(GameObject& object, const Handle<Archive>& archive, int entry)
{
    const int children = archive->GetChildCount(entry);
    for (int n = 0; n < children; ++n)
    {
        const int child = archive->GetChildID(entry, n);
        const int type = archive->GetType(child);
        if (IsRecordTag(type))
        {
            continue;
        }
        Object* created = TypeMap::CreateByType(type, object.GetPool());
        if (created == nullptr)
        {
            continue;
        }
        // The handle owns what was created, so anything that is not a component is released again.
        HandleBase owner(created);
        auto* component = dynamic_cast<GameComponent*>(created);
        if (component == nullptr)
        {
            continue;
        }
        Handle<GameComponent> handle(component);
        handle->Deserialize(archive, child);
        object.AppendComponent(handle);
    }
}

bool InRange(const GameObject& object, int index)
{
    return index >= 0 && index < static_cast<int>(object.GetComponentList().size()) &&
           object.GetComponentList()[static_cast<size_t>(index)].Valid();
}
} // namespace

void SerializeGameObject(const Handle<GameObject>& handle, Handle<Archive> archive, int parent, bool forPlay)
{
    if (!handle.Valid() || !archive.Valid())
    {
        return;
    }
    GameObject& object = *handle;
    const unsigned char zero = 0;
    const int record = archive->Add(kGameObject, parent, &zero, 1, true);
    if (record < 0)
    {
        return;
    }
    const int info = archive->Add(kObjectInfo, record, &zero, 1, true);
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        archive->AddValue(kTransformTags[static_cast<size_t>(i)], info, object.GetTransformInfo(i));
    }
    const GameObject::ComponentList& components = object.GetComponentList();
    const Region& bounds = object.GetBounds();
    archive->AddValue(kLayer, info, object.GetLayer());
    archive->AddValue(kComponentCount, info, static_cast<uint32_t>(components.size()));
    archive->AddValue(kIdentifier, info, object.GetPersistentIdentifier());
    archive->AddValue(kBoundsCount, info, static_cast<uint32_t>(bounds.GetPointCount()));
    archive->AddValue(kParentIdentifier, info, object.GetStoredParentIdentifier());
    archive->AddValue(kEnabled, info, static_cast<uint8_t>(object.GetEnabledFlag() ? 1 : 0));
    archive->AddValue(kInheritRotation, info, static_cast<uint8_t>(object.GetInheritRotation() ? 1 : 0));
    const Vector2 pivot = object.GetOffsetFromPivot();
    const float pivotValue[2] = {pivot.x, pivot.y};
    archive->AddValue(kPivotOffset, info, pivotValue);
    archive->AddValue(kLocked, info, static_cast<uint8_t>(object.GetLocked() ? 1 : 0));
    archive->AddValue(kFlags, info, object.GetFlags());
    archive->AddValue(kChildIndex, info, FindChildIndex(object));

    for (const Handle<GameComponent>& component : components)
    {
        if (component.Valid())
        {
            component->Serialize(archive, record, forPlay);
        }
    }
    if (bounds.GetPointCount() > 0)
    {
        std::vector<float> points;
        points.reserve(bounds.GetPointCount() * 2);
        for (const Vector2& point : bounds.GetPoints())
        {
            points.push_back(point.x);
            points.push_back(point.y);
        }
        archive->Add(kBounds, record, points.data(), points.size() * sizeof(float), true);
    }
    const Handle<StringObject> name = object.GetName();
    if (name.Valid() && name->Length() > 0)
    {
        CopyStringToArchive(archive, kName, name, record);
    }
    const Handle<StringObject> path = object.GetLayerPath();
    if (path.Valid() && path->Length() > 0)
    {
        CopyStringToArchive(archive, kLayerPath, path, record);
    }
    if (object.GetVariables().Valid())
    {
        object.GetVariables()->Serialize(archive, record, forPlay);
    }
    if (object.GetLists().Valid())
    {
        object.GetLists()->Serialize(archive, record, forPlay);
    }
}

void DeserializeGameObject(const Handle<GameObject>& handle, Handle<Archive> archive, int entry)
{
    if (!handle.Valid() || !archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    GameObject& object = *handle;
    int32_t boundsCount = 0;
    const int info = archive->FindChildIDByType(kObjectInfo, entry);
    if (info < 0)
    {
        ReadLegacyRecord(object, *archive, entry, boundsCount);
    }
    else
    {
        ReadInfoRecord(object, *archive, info, boundsCount);
    }
    ReadBounds(object, *archive, entry, boundsCount);

    const int path = archive->FindChildIDByType(kLayerPath, entry);
    std::string text;
    if (path >= 0 && archive->ReadString(path, text))
    {
        SetText(object.GetLayerPath(), text.c_str());
    }
    const int name = archive->FindChildIDByType(kName, entry);
    if (name >= 0 && archive->ReadString(name, text))
    {
        SetText(object.GetName(), text.c_str());
    }

    const int pool = object.GetPool();
    const Handle<VariableDatabase> variables = object.GetVariables();
    if (variables.Valid())
    {
        variables->Deserialize(archive, entry, false);
        variables->SetOwner(GameObjectReference::CreateMonitoredReference(object.GetPersistentIdentifier(), pool));
        object.SetupProxyVariables();
    }
    const Handle<ListDatabase> lists = object.GetLists();
    if (lists.Valid())
    {
        lists->Deserialize(archive, entry, handle);
    }
    ReadComponents(object, archive, entry);
}

uint64_t DeserializePersistentID(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return 0;
    }
    uint64_t identifier = 0;
    const int info = archive->FindChildIDByType(kObjectInfo, entry);
    if (info < 0)
    {
        archive->ReadValue(entry, identifier, kLegacyIdentifierOffset);
    }
    else
    {
        archive->ReadValue(archive->FindChildIDByType(kIdentifier, info), identifier);
    }
    return identifier;
}

ObjectInfo GetObjectInfo(const Handle<GameObject>& handle)
{
    ObjectInfo info;
    if (!handle.Valid())
    {
        return info;
    }
    GameObject& object = *handle;
    const Handle<StringObject> name = object.GetName();
    const Handle<StringObject> path = object.GetLayerPath();
    info.name = name.Valid() ? name->CString() : nullptr;
    info.layerFolderPath = path.Valid() ? path->CString() : nullptr;
    const int pool = object.GetPool();
    float* values[GameObject::kTransformValueCount] = {&info.positionX, &info.positionY, &info.rotation, &info.scaleX,
                                                       &info.scaleY};
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        const uint64_t variable = object.GetTransformVariable(i);
        // A bound value reads its variable; only then has the object its references.
        *values[i] = static_cast<float>(variable != 0 ? object.GetTransformReference(i).Get(pool)
                                                      : object.GetTransformLiteral(i));
        info.variableIdentifiers[i] = variable;
        const Handle<GameObjectReference>& objectReference = object.GetTransformObjectReference(i);
        info.objectIdentifiers[i] = variable != 0 && objectReference.Valid() ? objectReference->GetValue() : 0;
    }
    info.layer = object.GetLayer();
    info.inheritRotation = object.GetInheritRotation() ? 1 : 0;
    info.locked = object.GetLocked() ? 1 : 0;
    info.componentCount = static_cast<int32_t>(object.GetComponentList().size());
    return info;
}

void UpdateObjectInfo(const Handle<GameObject>& handle, const ObjectInfo& info)
{
    if (!handle.Valid())
    {
        return;
    }
    GameObject& object = *handle;
    SetText(object.GetName(), info.name);
    SetText(object.GetLayerPath(), info.layerFolderPath);
    const float values[GameObject::kTransformValueCount] = {info.positionX, info.positionY, info.rotation, info.scaleX,
                                                            info.scaleY};
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        object.UpdateTransformValue(i, info.variableIdentifiers[i], info.objectIdentifiers[i],
                                    static_cast<double>(values[i]));
    }
    object.SetInheritRotation(info.inheritRotation != 0);
    object.SetLocked(info.locked != 0);
}

void SetLayerPath(const Handle<GameObject>& object, const char* path)
{
    if (object.Valid())
    {
        SetText(object->GetLayerPath(), path);
    }
}

const StructDescription* GetComponentDescription(const Handle<GameObject>& object, int index)
{
    if (!object.Valid() || !InRange(*object, index))
    {
        return nullptr;
    }
    return object->GetComponentList()[static_cast<size_t>(index)]->Describe();
}

FieldInstance* GetComponentFields(const Handle<GameObject>& object, int index, bool duplicate)
{
    if (!object.Valid() || !InRange(*object, index))
    {
        return nullptr;
    }
    return object->GetComponentList()[static_cast<size_t>(index)]->GetInfo(duplicate);
}

void UpdateComponentFields(const Handle<GameObject>& object, FieldInstance* fields, int index)
{
    if (!object.Valid() || !InRange(*object, index))
    {
        return;
    }
    const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
    component->UpdateInfo(fields);
    const StructDescription* description = component->Describe();
    if (fields != nullptr && description != nullptr)
    {
        ClearModified(fields, description->fieldCount);
    }
}
} // namespace Tvr
