#include "editor/undo/UndoComponents.h"

#include "engine/app/AppRoot.h"
#include "engine/components/TextComponent.h"
#include "engine/core/DescribableObject.h"
#include "engine/core/Fields.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableScopes.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

#include <array>
#include <cmath>
#include <cstring>

namespace Tvr
{
/* Components added and removed */

void UndoChangeGameComponent::AddComponent(const Handle<GameObject>& object, int32_t index)
{
    Handle<GameComponent> component;
    if (object.Valid() && index >= 0 && index < static_cast<int32_t>(object->GetComponentList().size()))
    {
        component = object->GetComponentList()[static_cast<size_t>(index)];
    }
    Entry entry{object, index, component};
    if (object.Valid())
    {
        entry.boundsBefore = object->GetBounds();
    }
    mEntries.push_back(entry);
}

void UndoChangeGameComponent::Insert()
{
    // Last to first, so that entries recorded from the highest index down land at valid positions.
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
    {
        if (it->object.Get() == nullptr || it->component.Get() == nullptr)
        {
            continue;
        }
        // An index past the end (only edits outside the history can cause one) appends.
        it->object->InsertComponent(it->component, it->index);
    }
}

void UndoChangeGameComponent::Remove()
{
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() == nullptr)
        {
            continue;
        }
        const GameObject::ComponentList& list = entry.object->GetComponentList();
        if (entry.index < 0 || entry.index >= static_cast<int32_t>(list.size()))
        {
            continue;
        }
        const Handle<GameComponent> component = list[static_cast<size_t>(entry.index)];
        entry.object->RemoveComponent(component);
    }
}

void UndoChangeGameComponent::Undo()
{
    if (mode != kAdded)
    {
        Insert();
        return;
    }
    Remove();
    // Every later step is undone by now: what the bounds gained since the add came from the component.
    for (Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            entry.boundsAtUndo = entry.object->GetBounds();
            entry.hasBoundsAtUndo = true;
            entry.object->SetBounds(entry.boundsBefore);
        }
    }
}

void UndoChangeGameComponent::Redo()
{
    if (mode != kAdded)
    {
        Remove();
        return;
    }
    Insert();
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr && entry.hasBoundsAtUndo)
        {
            entry.object->SetBounds(entry.boundsAtUndo);
        }
    }
}

/* Reflected fields */

namespace
{
// A text box's bounds follow its size. The text pass sizes bounds from the box only in the frame after a
// size change, so a size set once this frame's text pass has run (the Inspector's edit, its undo) would leave
// the old bounds standing: cleared bounds are sized from the box whenever the pass comes.
void FitTextBoundsToBox(const Handle<GameObject>& object, const Handle<DescribableObject>& target)
{
    if (!object.Valid() || !target.Valid() || target->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
    {
        return;
    }
    const TextComponent& text = static_cast<const TextComponent&>(*target);
    const Region& bounds = object->GetBounds();
    if (bounds.GetPointCount() >= 3)
    {
        const Vector2 p0 = bounds.GetPoints()[0];
        const Vector2 p2 = bounds.GetPoints()[2];
        const float padding = text.GetPadding() * 2.0f;
        const Vector2 box = text.GetTextBoxSize();
        if (std::fabs(p2.x - p0.x + padding - box.x) < 0.5f && std::fabs(p2.y - p0.y + padding - box.y) < 0.5f)
        {
            return;
        }
    }
    object->SetBounds(Region());
}
} // namespace

void UndoChangeFields::Init()
{
    Checkpoint::Init();
    mFieldsBefore = nullptr;
    mFieldsAfter = nullptr;
    mDescription = nullptr;
}

void UndoChangeFields::Free(FieldInstance*& fields)
{
    if (fields != nullptr && mDescription != nullptr)
    {
        FreeDuplicatedFields(fields, *mDescription);
    }
    fields = nullptr;
}

void UndoChangeFields::Shutdown()
{
    Free(mFieldsBefore);
    Free(mFieldsAfter);
}

void UndoChangeFields::Setup(const Handle<DescribableObject>& target, const StructDescription* description,
                             FieldInstance* fieldsBefore)
{
    Free(mFieldsBefore);
    Free(mFieldsAfter);
    mTarget = target;
    mDescription = description;
    mFieldsBefore = fieldsBefore;
}

void UndoChangeFields::SetAfter(FieldInstance* fields)
{
    Free(mFieldsAfter);
    mFieldsAfter = fields;
}

void UndoChangeFields::Undo()
{
    if (mTarget.Valid() && mFieldsBefore != nullptr)
    {
        mTarget->RestoreInfo(mFieldsBefore);
        FitTextBoundsToBox(mOwner, mTarget);
    }
}

void UndoChangeFields::Redo()
{
    if (mTarget.Valid() && mFieldsAfter != nullptr)
    {
        mTarget->RestoreInfo(mFieldsAfter);
        FitTextBoundsToBox(mOwner, mTarget);
    }
}

/* Object info */

void StoredObjectInfo::Store(const ObjectInfo& source)
{
    info = source;
    info.name = nullptr;
    hasLayerPath = source.layerFolderPath != nullptr;
    layerPath = hasLayerPath ? source.layerFolderPath : "";
    info.layerFolderPath = nullptr;
}

namespace
{
std::array<ValueReference*, 5> Channels(GameObject& object)
{
    return {&object.GetPositionXReference(), &object.GetPositionYReference(), &object.GetRotationReference(),
            &object.GetScaleXReference(), &object.GetScaleYReference()};
}
} // namespace

void StoredObjectInfo::StoreExact(GameObject& object)
{
    const std::array<ValueReference*, 5> channels = Channels(object);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        exact[i].variable = channels[i]->GetVariableIdentifier();
        exact[i].literal = channels[i]->GetLiteral();
        exact[i].scope = VariableScopes::ReferenceValue(channels[i]->GetObjectReference());
    }
    hasExact = true;
}

void StoredObjectInfo::Apply(const Handle<GameObject>& object) const
{
    ObjectInfo applied = info;
    applied.name = nullptr;
    applied.layerFolderPath = hasLayerPath ? layerPath.c_str() : nullptr;
    UpdateObjectInfo(object, applied);
    if (!hasExact || !object.Valid())
    {
        return;
    }
    const std::array<ValueReference*, 5> channels = Channels(*object);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        channels[i]->UpdateIdentifierAndValue(exact[i].variable, exact[i].scope, exact[i].literal, object->GetPool());
        channels[i]->SetLiteralOfBinding(exact[i].literal);
    }
}

void UndoChangeObjectInfo::Undo()
{
    if (!object.Valid())
    {
        return;
    }
    infoBefore.Apply(object);
    if (nameBefore.Valid())
    {
        object->GetName()->Set(nameBefore->GetStdString());
    }
}

void UndoChangeObjectInfo::Redo()
{
    if (!object.Valid())
    {
        return;
    }
    infoAfter.Apply(object);
    if (nameAfter.Valid())
    {
        object->GetName()->Set(nameAfter->GetStdString());
    }
}

namespace
{
constexpr float kInfoThreshold = 1e-5f;

bool Differs(float a, float b)
{
    return std::fabs(a - b) >= kInfoThreshold;
}
} // namespace

bool RecordObjectInfoChange(const ObjectInfo& info, const Handle<GameObject>& object)
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid() || !object.Valid())
    {
        return false;
    }
    const ObjectInfo current = GetObjectInfo(object);
    const char* word = nullptr;
    int32_t field = 0;
    if (info.name != nullptr && (current.name == nullptr || std::strcmp(info.name, current.name) != 0))
    {
        word = "Name";
        field = 1;
    }
    else if (Differs(info.positionX, current.positionX) || Differs(info.positionY, current.positionY) ||
             info.variableIdentifiers[0] != current.variableIdentifiers[0] ||
             info.variableIdentifiers[1] != current.variableIdentifiers[1])
    {
        word = "Position";
    }
    else if (Differs(info.scaleX, current.scaleX) || Differs(info.scaleY, current.scaleY) ||
             info.variableIdentifiers[3] != current.variableIdentifiers[3] ||
             info.variableIdentifiers[4] != current.variableIdentifiers[4])
    {
        word = "Scale";
    }
    else if (Differs(info.rotation, current.rotation) || info.variableIdentifiers[2] != current.variableIdentifiers[2])
    {
        word = "Rotation";
    }
    else
    {
        return false;
    }
    const int pool = object->GetPool();
    Handle<StringObject> newName =
        field == 1 ? StringObject::CreateFromCString(info.name, pool) : Handle<StringObject>();
    Handle<UndoChangeObjectInfo> merged = manager->FindMergeable<UndoChangeObjectInfo>(object->GetUniqueID(), field);
    if (merged.Valid())
    {
        merged->infoAfter.Store(info);
        merged->nameAfter = newName;
        return true;
    }
    const std::string title = std::string("Change ") + word;
    Handle<UndoChangeObjectInfo> record =
        CreateCheckpoint<UndoChangeObjectInfo>(title.c_str(), GetCurrentInstancePool());
    record->object = object;
    record->infoBefore.Store(current);
    record->infoBefore.StoreExact(*object);
    record->infoAfter.Store(info);
    if (field == 1)
    {
        record->nameBefore = StringObject::CreateFromCString(current.name != nullptr ? current.name : "", pool);
        record->nameAfter = newName;
    }
    manager->AddMergeableCheckpoint(record, object->GetUniqueID(), field);
    return true;
}

void SetObjectInfoWithUndo(const Handle<GameObject>& object, const ObjectInfo& info)
{
    if (!object.Valid())
    {
        return;
    }
    RecordObjectInfoChange(info, object);
    UpdateObjectInfo(object, info);
}

/* Recorded component edits */

Handle<UndoChangeGameComponent> CreateAddComponentCheckpoint(const char* title)
{
    Handle<UndoChangeGameComponent> record = CreateCheckpoint<UndoChangeGameComponent>(title, GetCurrentInstancePool());
    record->mode = UndoChangeGameComponent::kAdded;
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        // Added at once: the entries appended afterwards belong to the record in the history.
        manager->AddCheckpoint(record);
    }
    return record;
}

void AddComponentWithUndo(const std::vector<Handle<GameObject>>& objects, uint32_t typeIdentifier, const char* title)
{
    Handle<UndoChangeGameComponent> record = CreateAddComponentCheckpoint(title);
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid() && object->AddComponentOfType(typeIdentifier).Valid())
        {
            record->AddComponent(object, static_cast<int32_t>(object->GetComponentList().size()) - 1);
        }
    }
}

bool DeleteComponentWithUndo(const Handle<GameObject>& object, int32_t index)
{
    if (!object.Valid() || index < 0 || index >= static_cast<int32_t>(object->GetComponentList().size()))
    {
        return false;
    }
    const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        const StructDescription* description = component.Valid() ? component->Describe() : nullptr;
        const std::string title =
            std::string("Delete ") +
            (description != nullptr && description->name != nullptr ? description->name : "Component");
        Handle<UndoChangeGameComponent> record =
            CreateCheckpoint<UndoChangeGameComponent>(title.c_str(), GetCurrentInstancePool());
        record->mode = UndoChangeGameComponent::kRemoved;
        record->AddComponent(object, index);
        manager->AddCheckpoint(record);
    }
    object->RemoveComponent(component);
    return true;
}

void SetObjectComponentFieldsWithUndo(const Handle<GameObject>& object, int32_t index, FieldInstance* fields)
{
    const StructDescription* description = GetComponentDescription(object, index);
    if (description == nullptr || fields == nullptr)
    {
        return;
    }
    int changed = -1;
    bool multiple = false;
    FindModifiedField(fields, description->fieldCount, changed, multiple);
    if (changed < 0)
    {
        // Nothing edited, nothing recorded, so nothing written either: a write-back changes more than the
        // edited values (a reference to an object deleted for now reads as none and would be stored as none),
        // and what no record holds no undo can give back.
        return;
    }
    // The values to apply, taken before anything refills the component's own array (which the caller may
    // have passed).
    FieldInstance* applied = DuplicateFields(fields, *description);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // Several fields at once make "Change Object"; a single field without a caption is titled by its kind,
    // but recorded all the same: every change of a file is an undo step.
    const char* label = description->fields[changed].label;
    const char* kindName = description->name != nullptr ? description->name : "Component";
    const char* word = multiple ? "Object" : label != nullptr ? label : kindName;
    if (manager.Valid())
    {
        const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
        FieldInstance* after = DuplicateFields(applied, *description);
        Handle<UndoChangeFields> merged = manager->FindMergeable<UndoChangeFields>(component->GetUniqueID(), 0);
        if (merged.Valid())
        {
            merged->SetAfter(after);
        }
        else
        {
            const std::string title = std::string("Change ") + word;
            Handle<UndoChangeFields> record =
                CreateCheckpoint<UndoChangeFields>(title.c_str(), GetCurrentInstancePool());
            record->Setup(Handle<DescribableObject>(component.Get()), description,
                          GetComponentFields(object, index, true));
            record->SetAfter(after);
            record->SetOwner(object);
            manager->AddMergeableCheckpoint(record, component->GetUniqueID(), 0);
        }
    }
    if (applied != nullptr)
    {
        UpdateComponentFields(object, applied, index);
        FreeDuplicatedFields(applied, *description);
        FitTextBoundsToBox(object,
                           Handle<DescribableObject>(object->GetComponentList()[static_cast<size_t>(index)].Get()));
    }
    ClearModified(fields, description->fieldCount);
}
} // namespace Tvr
