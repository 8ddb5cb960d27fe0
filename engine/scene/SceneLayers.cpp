/*
 * Keeps the stacking order of a scene's objects and empty folders as layer numbers, where a higher
 * number sorts first. MoveLayer and RecomputeAllSceneLayers gather both kinds into a temporary
 * list, order it and write fresh numbers back through it. A folder with objects in it needs no
 * entry of its own: it exists through the objects' path strings, so moving between folders
 * rewrites strings. The record functions flatten the result into mRecords, a buffer they share and
 * rebuild on each call.
 */
#include "engine/scene/SceneLayers.h"

#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
namespace
{
// The two icon prefixes the editor puts before folder names: U+F07C or U+E185, then two spaces.
constexpr char kFolderIconPrefix[] = "\xEF\x81\xBC  ";
constexpr char kFolderIconPrefixAlternative[] = "\xEE\x86\x85  ";
constexpr size_t kFolderIconPrefixLength = 5;

std::string TextOf(const Handle<StringObject>& text)
{
    return text.Get() != nullptr ? text->GetStdString() : std::string();
}

// 64-bit so that the bonus cannot overflow a layer near the 32-bit limit.
int64_t LayerKey(const GameObject& object)
{
    return static_cast<int64_t>(object.GetLayer()) + (IsInternalObject(object) ? Scene::kInternalObjectLayerBonus : 0);
}

// The bare layer, without the bonus for internal objects that ItemKey adds: MoveLayer compares
// this value with the target's, while sorting goes by the key.
int32_t ItemLayer(const Scene::LayerFolderData& item)
{
    if (item.object.Valid())
    {
        return item.object->GetLayer();
    }
    return item.folder != nullptr ? item.folder->layer : 0;
}

int64_t ItemKey(const Scene::LayerFolderData& item)
{
    if (item.object.Valid())
    {
        return LayerKey(*item.object);
    }
    return item.folder != nullptr ? item.folder->layer : 0;
}

bool ItemHoldsSomething(const Scene::LayerFolderData& item)
{
    return item.object.Valid() || item.folder != nullptr;
}

// The order of LayerFolderSort, with each item's key worked out once instead of at every comparison.
void SortLayerItems(std::vector<Scene::LayerFolderData>& items)
{
    struct Keyed
    {
        // Needed beside the key: an empty item has key 0 and would otherwise sort ahead of items
        // on negative layers.
        bool holds;
        int64_t key;
        size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        keyed.push_back({ItemHoldsSomething(items[i]), ItemKey(items[i]), i});
    }
    // Stability settles ties. BuildLayerItems lists objects before folders, so an ordinary object
    // and a folder both on layer 3 stay in that order, and renumbering gives the object the higher
    // number.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b)
                     {
                         if (a.holds && b.holds)
                         {
                             return a.key > b.key;
                         }
                         return a.holds && !b.holds;
                     });
    std::vector<Scene::LayerFolderData> sorted;
    sorted.reserve(items.size());
    for (const Keyed& entry : keyed)
    {
        sorted.push_back(std::move(items[entry.index]));
    }
    items.swap(sorted);
}

void SetItemLayer(Scene::LayerFolderData& item, int32_t layer)
{
    if (item.object.Valid())
    {
        item.object->SetLayer(layer);
    }
    else if (item.folder != nullptr)
    {
        item.folder->layer = layer;
    }
}

bool HasComponentPoints(const GameObject& object)
{
    return object.GetBounds().GetPointCount() > 0;
}

// The first component in list order with one of these types decides, so component order matters:
// TEXT ahead of SNDC gives 5, the reverse gives 7. Other types are passed over, and if none
// matches, the object's bounds choose between 3 and 1.
int32_t RecordKind(const GameObject& object)
{
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (!component.Valid())
        {
            continue;
        }
        const int32_t type = static_cast<int32_t>(component->GetTypeIdentifier());
        if (type == MakeTypeID("CLIK") || type == MakeTypeID("DRAG"))
        {
            return 8;
        }
        if (type == MakeTypeID("EVNT"))
        {
            return HasComponentPoints(object) ? 3 : 6;
        }
        if (type == MakeTypeID("SNDC"))
        {
            return 7;
        }
        if (type == MakeTypeID("TEXT"))
        {
            return 5;
        }
        if (type == MakeTypeID("FLIP"))
        {
            return 4;
        }
        if (type == MakeTypeID("RDIM"))
        {
            return 2;
        }
    }
    return HasComponentPoints(object) ? 3 : 1;
}
} // namespace

/* Path functions */

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    if (path == folder)
    {
        return true;
    }
    // The character after the prefix must be a slash, so "Art/Trees" lies inside "Art" but
    // "Artwork" does not. The size test comes first and keeps that index in range.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string GetParentFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// An empty prefix stands for the root on either side. "Art/Trees" with "Art" replaced by "Old"
// gives "Old/Trees"; replaced by nothing it leaves "/Trees", whose slash is then removed. "Trees"
// taken from the root into "Old" gives "Old/Trees", while an empty path gives plain "Old".
std::string ReplacePathPrefix(const std::string& path, const std::string& oldPrefix, const std::string& newPrefix)
{
    if (oldPrefix.empty())
    {
        if (newPrefix.empty())
        {
            return path;
        }
        return path.empty() ? newPrefix : newPrefix + "/" + path;
    }
    if (path.size() < oldPrefix.size() || path.compare(0, oldPrefix.size(), oldPrefix) != 0)
    {
        return path;
    }
    std::string result = newPrefix + path.substr(oldPrefix.size());
    if (!result.empty() && result[0] == '/')
    {
        result.erase(0, 1);
    }
    return result;
}

// Returns a pointer into the text passed in, not a copy, so it lives as long as that text. Text
// shorter than the prefix is no problem, because strncmp stops at the terminator.
const char* SkipLayerFolderIconPrefix(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    if (std::strncmp(text, kFolderIconPrefix, kFolderIconPrefixLength) == 0 ||
        std::strncmp(text, kFolderIconPrefixAlternative, kFolderIconPrefixLength) == 0)
    {
        return text + kFolderIconPrefixLength;
    }
    return text;
}

bool RecordLayerSort(GameObjectRecord a, GameObjectRecord b)
{
    return a.layer > b.layer;
}

// Folder items are matched by path. An object item is matched by identifier when objectID is given
// and by its layer path when it is 0, which is how a folder with its subfolders is addressed.
bool IsLfdInTarget(const Scene::LayerFolderData& item, const Handle<StringObject>& path, uint64_t objectID)
{
    if (item.folder != nullptr && !item.object.Valid())
    {
        return path.Valid() && IsPathInsideFolder(TextOf(item.folder->path), path->GetStdString());
    }
    if (!item.object.Valid())
    {
        return false;
    }
    if (objectID == 0)
    {
        return path.Valid() && IsPathInsideFolder(TextOf(item.object->GetLayerPath()), path->GetStdString());
    }
    return item.object.GetUniqueID() == objectID;
}

/* Comparisons */

bool Scene::LayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    // Returning false for equal handles and for an empty first one keeps this a strict ordering,
    // which the standard sorts require. Empty handles end up last.
    if (!a.Valid() || a.Equal(b))
    {
        return false;
    }
    return !b.Valid() || LayerKey(*a) > LayerKey(*b);
}

bool Scene::ReverseLayerSort(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return LayerSort(b, a);
}

bool Scene::LayerFolderSort(const LayerFolderData& a, const LayerFolderData& b)
{
    const bool holdsA = ItemHoldsSomething(a);
    const bool holdsB = ItemHoldsSomething(b);
    if (!holdsA)
    {
        return false;
    }
    if (!holdsB)
    {
        return true;
    }
    if (a.object.Valid() && a.object.Equal(b.object))
    {
        return false;
    }
    return ItemKey(a) > ItemKey(b);
}

/* Renumbering */

void Scene::BuildLayerItems(std::vector<LayerFolderData>& items)
{
    items.clear();
    items.reserve(mObjects.size() + mEmptyFolders.size() + 1);
    for (const Handle<GameObject>& object : mObjects)
    {
        if (object.Get() != nullptr && object->IsHierarchyMember())
        {
            items.push_back({object, nullptr, 0});
        }
    }
    for (EmptyFolderData& folder : mEmptyFolders)
    {
        // A raw pointer, so that SetItemLayer writes through to the stored folder. It dangles once
        // mEmptyFolders reallocates.
        items.push_back({Handle<GameObject>(), &folder, 0});
    }
}

// Closes gaps and splits duplicates while keeping the order: items on layers 9, 4, 4 and 0 become
// 3, 2, 1 and 0. Objects that are not hierarchy members keep their number.
void Scene::RecomputeAllSceneLayers()
{
    std::vector<LayerFolderData> items;
    BuildLayerItems(items);
    SortLayerItems(items);
    int32_t layer = static_cast<int32_t>(items.size());
    for (LayerFolderData& item : items)
    {
        SetItemLayer(item, --layer);
    }
}

// Moves an object, or a folder with its contents, next to a target and renumbers the list from 0.
// A path selects the items when the identifier beside it is 0. With A4 B3 C2 D1 E0, moving E onto
// C gives D0 C1 E2 B3 A4, or D0 E1 C2 B3 A4 when behind is set.
void Scene::MoveLayer(const Handle<StringObject>& sourcePath, uint64_t sourceObjectID,
                      const Handle<StringObject>& targetPath, uint64_t targetObjectID, bool behind)
{
    // Items point into the folder list: the one folder this move may add must not move the others.
    mEmptyFolders.reserve(mEmptyFolders.size() + 1);
    std::vector<LayerFolderData> items;
    BuildLayerItems(items);

    std::string targetParent;
    std::string sourceParent;
    if (targetObjectID == 0)
    {
        // The parent, not the folder itself: a source dropped on folder "C/D" lands beside it,
        // inside "C".
        targetParent = GetParentFolder(TextOf(targetPath));
    }
    if (sourceObjectID == 0)
    {
        sourceParent = GetParentFolder(TextOf(sourcePath));
    }
    SortLayerItems(items);

    int32_t targetLayer = 0;
    size_t lastSource = 0;
    size_t sourceCount = 0;
    size_t targetCount = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        LayerFolderData& item = items[i];
        const bool isObject = item.object.Valid();
        // The source test goes first, so an item matching both counts as source. Dropping folder
        // "A" onto its subfolder "A/B" thus leaves no target items, and the function returns
        // before changing a layer or path.
        if (IsLfdInTarget(item, sourcePath, sourceObjectID))
        {
            item.group = 1;
            if (sourceObjectID != 0 && isObject && item.object.GetUniqueID() == sourceObjectID)
            {
                sourceParent = TextOf(item.object->GetLayerPath());
            }
            lastSource = i;
            ++sourceCount;
        }
        else if (IsLfdInTarget(item, targetPath, targetObjectID))
        {
            item.group = 2;
            if (targetObjectID != 0 && isObject && item.object.GetUniqueID() == targetObjectID)
            {
                targetParent = TextOf(item.object->GetLayerPath());
            }
            // Overwritten at each target item, so it ends as the layer of the last one in sorted
            // order, normally the lowest in the target folder.
            targetLayer = ItemLayer(item);
            ++targetCount;
        }
    }
    if (sourceCount == 0 || targetCount == 0)
    {
        return;
    }

    // The folder the source leaves keeps its place in the list, even when other objects still hold it.
    if (!sourceParent.empty() && sourceParent != targetParent)
    {
        const bool listed = std::any_of(items.begin(), items.end(),
                                        [&](const LayerFolderData& item) {
                                            return item.folder != nullptr && !item.object.Valid() &&
                                                   TextOf(item.folder->path) == sourceParent;
                                        });
        if (!listed)
        {
            // Has to precede the insert, which takes the address of this new entry.
            mEmptyFolders.push_back({StringObject::CreateFromStdString(sourceParent, GetPool()), 0});
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(lastSource),
                         LayerFolderData{Handle<GameObject>(), &mEmptyFolders.back(), 0});
        }
    }

    std::vector<LayerFolderData*> targets;
    std::vector<LayerFolderData*> sources;
    std::vector<LayerFolderData*> above;
    std::vector<LayerFolderData*> below;
    for (LayerFolderData& item : items)
    {
        if (item.group == 2)
        {
            targets.push_back(&item);
        }
        else if (item.group == 1)
        {
            sources.push_back(&item);
        }
        else if (ItemLayer(item) >= targetLayer)
        {
            // Unrelated items lying between target items fall in here too, so the target becomes
            // one unbroken block: with targets on layers 6 and 4, an item on 5 goes above both.
            above.push_back(&item);
        }
        else
        {
            below.push_back(&item);
        }
    }

    int32_t next = 0;
    auto number = [&next](std::vector<LayerFolderData*>& group)
    {
        // The groups are in descending order, so walking backwards hands out rising numbers
        // without disturbing the order inside a group.
        for (auto it = group.rbegin(); it != group.rend(); ++it)
        {
            SetItemLayer(**it, next++);
        }
    };
    number(below);
    if (!behind)
    {
        number(targets);
    }
    for (auto it = sources.rbegin(); it != sources.rend(); ++it)
    {
        LayerFolderData& item = **it;
        SetItemLayer(item, next++);
        if (item.object.Valid())
        {
            // The object's path string is its own: rewriting it in place moves the object.
            Handle<StringObject> path = item.object->GetLayerPath();
            if (path.Valid())
            {
                // Replacing just the parent part keeps the structure below a moved folder: when
                // "A/B" moves into "C", an object in "A/B/X" ends up in "C/B/X".
                path->Set(ReplacePathPrefix(path->GetStdString(), sourceParent, targetParent));
            }
        }
        else if (item.folder != nullptr && item.folder->path.Valid())
        {
            item.folder->path->Set(ReplacePathPrefix(item.folder->path->GetStdString(), sourceParent, targetParent));
        }
    }
    if (behind)
    {
        number(targets);
    }
    number(above);
}

// Takes the given objects out of the ascending order, puts them back as one block in the order
// passed, and numbers the hierarchy members from 0. With a0 b1 c2 d3 e4, moving b to layer 3
// inserts it at position 4 and gives a0 c1 d2 b3 e4.
void Scene::ChangeLayers(const std::vector<Handle<GameObject>>& objects, int layer)
{
    if (objects.empty())
    {
        return;
    }
    std::vector<Handle<GameObject>> ordered(mObjects.begin(), mObjects.end());
    std::stable_sort(ordered.begin(), ordered.end(), &Scene::ReverseLayerSort);
    for (Handle<GameObject>& object : ordered)
    {
        const bool moving = std::any_of(objects.begin(), objects.end(),
                                        [&](const Handle<GameObject>& moved) { return moved.Equal(object); });
        if (moving)
        {
            // Emptied rather than erased, so that the positions behind it still match the old
            // layers when the insert position is worked out.
            object.Clear();
        }
    }
    // Past the first moved object's own layer the position is one further on: its old place, now empty,
    // still counts.
    const Handle<GameObject>& first = objects.front();
    size_t position = static_cast<size_t>(std::max(layer, 0));
    if (first.Valid() && first->GetLayer() < layer)
    {
        ++position;
    }
    position = std::min(position, ordered.size());
    ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(position), objects.begin(), objects.end());

    int32_t next = 0;
    for (const Handle<GameObject>& object : ordered)
    {
        if (object.Valid() && object->IsHierarchyMember())
        {
            object->SetLayer(next++);
        }
    }
}

// Shifts the items between the old and the new layer by one, closing the gap the object leaves and
// opening one where it arrives. Going from 5 to 2, layers 2, 3 and 4 become 3, 4 and 5; going from
// 2 to 5, layers 3, 4 and 5 become 2, 3 and 4.
void Scene::ChangeLayer(const Handle<GameObject>& object, int layer, const Handle<StringObject>& path)
{
    if (!object.Valid() || object->GetLayer() == layer)
    {
        return;
    }
    const int32_t oldLayer = object->GetLayer();
    const int32_t newLayer = layer;
    object->SetLayer(newLayer);
    auto shifted = [oldLayer, newLayer](int32_t current)
    {
        if (oldLayer > newLayer && current >= newLayer && current < oldLayer)
        {
            return current + 1;
        }
        if (newLayer > oldLayer && current > oldLayer && current <= newLayer)
        {
            return current - 1;
        }
        return current;
    };
    for (const Handle<GameObject>& other : mObjects)
    {
        if (other.Get() != nullptr && !other.Equal(object))
        {
            other->SetLayer(shifted(other->GetLayer()));
        }
    }
    for (EmptyFolderData& folder : mEmptyFolders)
    {
        folder.layer = shifted(folder.layer);
    }
    Handle<StringObject> objectPath = object->GetLayerPath();
    if (objectPath.Valid())
    {
        objectPath->Set(path.Valid() ? path->CString() : "");
    }
}

// Objects still waiting to be added count too, so a layer chosen above the result does not collide
// with theirs. A scene without objects gives 0, the same as one whose top object is on layer 0.
int Scene::GetMaxLayer() const
{
    int32_t highest = 0;
    for (const std::vector<Handle<GameObject>>* list : {&mObjects, &mPendingAdditions})
    {
        for (const Handle<GameObject>& object : *list)
        {
            if (object.Get() != nullptr)
            {
                highest = std::max(highest, object->GetLayer());
            }
        }
    }
    return highest;
}

/* Empty folders */

void Scene::AddEmptyFolderData(const char* path, int layer)
{
    // Growing the vector can move the stored folders, so this must not run while an item list from
    // BuildLayerItems is in use.
    mEmptyFolders.push_back({StringObject::CreateFromCString(path != nullptr ? path : "", GetPool()), layer});
}

const char* Scene::GetEmptyFolderPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mEmptyFolders.size())
    {
        return nullptr;
    }
    const Handle<StringObject>& path = mEmptyFolders[static_cast<size_t>(index)].path;
    return path.Valid() ? path->CString() : nullptr;
}

int Scene::GetEmptyFolderLayer(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mEmptyFolders.size())
    {
        return -1;
    }
    return mEmptyFolders[static_cast<size_t>(index)].layer;
}

/* Record lists */

void Scene::AppendObjectRecords()
{
    mRecords.clear();
    for (const Handle<GameObject>& object : mObjects)
    {
        if (object.Get() == nullptr || !object->IsHierarchyMember())
        {
            continue;
        }
        GameObjectRecord record;
        const Handle<StringObject> name = object->GetName();
        const Handle<StringObject> path = object->GetLayerPath();
        // The strings stay alive through the object, which holds them.
        record.name = name.Valid() ? name->CString() : nullptr;
        record.layerFolderPath = path.Valid() ? path->CString() : nullptr;
        record.engineIdentifier = object.GetUniqueID();
        record.layer = object->GetLayer();
        record.enabled = object->GetEnabledFlag() ? 1 : 0;
        record.parentIdentifier = object->GetParentID();
        record.kind = RecordKind(*object);
        record.locked = object->GetLocked() ? 1 : 0;
        record.persistentIdentifier = object->GetPersistentIdentifier();
        mRecords.push_back(record);
    }
}

// The records pointer leads into mRecords and is left untouched when there are no records, so
// callers must go by count. The next call of either list function overwrites the records.
void Scene::GetGameObjectRecordList(GameObjectRecord*& records, int& count)
{
    AppendObjectRecords();
    count = static_cast<int>(mRecords.size());
    if (count >= 1)
    {
        records = mRecords.data();
    }
}

void Scene::GetGameObjectAndEmptyFolderRecordList(GameObjectRecord*& records, int& count)
{
    AppendObjectRecords();
    // Folders follow the objects here instead of being merged in by layer; RecordLayerSort is a
    // comparison that can order the combined list.
    for (const EmptyFolderData& folder : mEmptyFolders)
    {
        GameObjectRecord record;
        record.name = folder.path.Valid() ? folder.path->CString() : nullptr;
        record.layerFolderPath = record.name;
        // The invalid identifier and kind 0 tell a folder from an object, whose kind runs from 1
        // to 8.
        record.engineIdentifier = kInvalidUniqueID;
        record.layer = folder.layer;
        record.enabled = 0;
        record.parentIdentifier = kInvalidUniqueID;
        record.kind = 0;
        record.locked = 0;
        record.persistentIdentifier = 0;
        mRecords.push_back(record);
    }
    count = static_cast<int>(mRecords.size());
    if (count >= 1)
    {
        records = mRecords.data();
    }
}
} // namespace Tvr
