/*
 * Helpers without state of their own: what they work on comes in as arguments or is looked up by
 * pool during the call. For tags, SetTag prepares the comparable text that ObjectHasTag later
 * matches, and FindTaggedObjects supplies the candidates. A found object goes on through
 * AssignFoundObject, and RunBranch starts the sequence that follows from a test. Empty handles and
 * null fields are accepted and lead to no work or to a plain answer such as false or 0.
 */
#include "engine/actions/ObjectActionSupport.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/Asset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/Region.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
void WriteTextChild(const Handle<Archive>& archive, int type, int parent, const Handle<StringObject>& text)
{
    if (!text.Valid())
    {
        return;
    }
    // The length counts the closing NUL, so "Door" is stored as 5 bytes. A valid but empty text
    // still writes a one-byte child, which keeps it distinct from an empty handle, which writes
    // none.
    archive->Add(type, parent, text->CString(), std::strlen(text->CString()) + 1, true);
}

void SetText(Handle<StringObject>& text, const char* value, int pool)
{
    if (!text.Valid())
    {
        text = StringObject::CreateFromCString(value, pool);
    }
    else
    {
        // The existing string object is changed in place, so other handles to it see the new text
        // too. Null counts as empty text here.
        text->Set(value != nullptr ? value : "");
    }
}

void SetTag(Handle<StringObject>& tag, Handle<StringObject>& comparable, const char* value, int pool)
{
    SetText(tag, value, pool);
    SetText(comparable, value, pool);
    // Must come after the copy above, because it rewrites the raw text in place: " Door " becomes
    // "door", while the tag keeps what was typed.
    MakeComparableTag(comparable);
}

bool HasText(const Handle<StringObject>& text)
{
    return text.Valid() && text->CString()[0] != '\0';
}

const char* VariableNameOrNone(const ValueReference& value, int pool)
{
    const char* name = value.GetName(pool);
    return name != nullptr ? name : "(none)";
}

bool CheckOverlap(const Handle<GameObject>& first, const Handle<GameObject>& second)
{
    if (!first.Valid() || !second.Valid() || !first->GetEnabled() || !second->GetEnabled())
    {
        return false;
    }
    return first->GetWorldBounds().Intersects(second->GetWorldBounds());
}

bool ObjectHasTag(const GameObject& object, const Handle<StringObject>& comparable)
{
    std::vector<TagCarrier*> tags;
    FindComponentInterfaces(object, tags);
    return std::any_of(tags.begin(), tags.end(), [&comparable](TagCarrier* tag) { return tag->TagsMatch(comparable); });
}

void FindTaggedObjects(const Handle<Scene>& scene, std::vector<Handle<GameObject>>& out)
{
    // Cleared before the scene test, so a caller that reuses its vector gets an empty list, not
    // old results, when there is no scene.
    out.clear();
    if (!scene.Valid())
    {
        return;
    }
    scene->FindObjectsByComponentType(TagCarrier::kTypeIdentifier, out);
    // Sorting makes the result independent of the order in which the scene finds its objects.
    std::sort(out.begin(), out.end(),
              [](const Handle<GameObject>& a, const Handle<GameObject>& b)
              { return a->GetUniqueID() < b->GetUniqueID(); });
}

void AssignFoundObject(int pool, int32_t channel, const Handle<GameObject>& object)
{
    using Special = GameObjectReference::SpecialReferenceValues;
    if (channel == static_cast<int32_t>(Special::CurrentObject))
    {
        Handle<ActionMonitor> monitor = FindActionMonitor(pool);
        if (monitor.Valid())
        {
            monitor->SetCurrentObject(object);
        }
    }
    else if (channel != 0)
    {
        Handle<Scene> scene = FindCurrentScene(pool);
        if (scene.Valid())
        {
            scene->SetColorChannel(static_cast<Special>(static_cast<uint32_t>(channel)), object);
        }
    }
}

bool SequenceIdle(const Handle<ActionSequence>& sequence)
{
    // A negative current index means the sequence is not running. A missing sequence also counts
    // as idle, which is why RunBranch tests the handle separately.
    return !sequence.Valid() || sequence->GetCurrentIndex() < 0;
}

void RunBranch(int pool, const Handle<ActionSequence>& sequence, const char* label)
{
    // A call made while the branch is still running is dropped, not queued.
    if (!sequence.Valid() || !SequenceIdle(sequence))
    {
        return;
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (monitor.Valid())
    {
        monitor->RunActionWithCurrentContext(sequence, label);
    }
}

bool AssetSettled(const Handle<Asset>& asset)
{
    // A failed load with another one pending is not settled yet. An empty handle gives false
    // however long a caller waits, so waiting code has to handle that case itself.
    return asset.Valid() && (asset->Loaded() || (asset->IsLoadFailed() && !asset->IsLoadPending()));
}

void ShowReference(FieldInstance* field, const Handle<GameObjectReference>& reference, int pool)
{
    if (field != nullptr)
    {
        field->value.objectID = GetObjectIDFromReference(reference, pool);
    }
}

void TakeReference(const FieldInstance* field, const Handle<GameObjectReference>& reference)
{
    if (field != nullptr)
    {
        ApplyShownObjectID(reference, field->value.objectID);
    }
}

void ShowSequence(FieldInstance* field, const Handle<ActionSequence>& sequence)
{
    if (field != nullptr)
    {
        // 0 stands for no sequence.
        field->value.identifier = sequence.Valid() ? sequence->GetUniqueID() : 0;
    }
}
} // namespace Tvr
