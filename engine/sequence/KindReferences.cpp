/*
 * Keeps one process-wide list per type of the archive entries in which a component or action kind
 * stores file paths and text keys, and uses those lists to scan archives. Settings tables register
 * their lists when they are built, and a lookup of an unknown type makes an object of it to get
 * its table built. CollectArchiveReferences goes through those lists, while
 * CollectArchiveListTexts recognises list database texts by the tags of their parents alone. One
 * mutex guards the registry, and pointers into it are used after the lock is released, so lists
 * must not be changed or erased once stored.
 */
#include "engine/sequence/KindReferences.h"

#include "engine/core/Archive.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionKind.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace Tvr
{
namespace
{
struct Registry
{
    std::mutex mutex;
    // Nodes never move, so a list handed out stays where it is.
    std::map<int32_t, std::vector<KindReference>> lists;
    // Registered types that turned out to be no component or action kind.
    std::set<int32_t> others;
};

Registry& TheRegistry()
{
    // Constructed on the first call, so a table built during static initialisation in another
    // source file can already register.
    static Registry registry;
    return registry;
}

// A null result alone is ambiguous: other is true for a type already found to be no kind, false
// for one not looked at yet.
const std::vector<KindReference>* Known(Registry& registry, int32_t type, bool& other)
{
    std::lock_guard<std::mutex> lock(registry.mutex);
    other = registry.others.count(type) != 0;
    const auto found = registry.lists.find(type);
    return found != registry.lists.end() ? &found->second : nullptr;
}
} // namespace

void RegisterKindReferences(int32_t type, std::vector<KindReference> references)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.lists.emplace(type, std::move(references));
}

const std::vector<KindReference>* GetKindReferences(int32_t type, int pool)
{
    Registry& registry = TheRegistry();
    bool other = false;
    if (const std::vector<KindReference>* known = Known(registry, type, other); known != nullptr || other)
    {
        return known;
    }
    // Not remembered in others, so a type registered later is still looked up afresh.
    if (!TypeMap::IsRegistered(type))
    {
        return nullptr;
    }
    // A kind's table is built the first time one of the kind is made; the new one is let go at once.
    Object* created = TypeMap::CreateByType(type, pool);
    // The mutex must not be held here: creating the object may build its table, which calls
    // RegisterKindReferences and locks the same mutex. Being declared before the lock below, owner
    // also releases the object after that lock is gone.
    const HandleBase owner(created);
    const bool kind = dynamic_cast<GameComponent*>(created) != nullptr || dynamic_cast<Action*>(created) != nullptr;
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!kind)
    {
        registry.others.insert(type);
        return nullptr;
    }
    // A kind without a table of its own names nothing.
    return &registry.lists.emplace(type, std::vector<KindReference>()).first->second;
}

std::vector<ArchiveReference> CollectArchiveReferences(const Archive& archive, int pool)
{
    std::vector<ArchiveReference> found;
    const auto visitKind = [&](int entry)
    {
        const int32_t type = archive.GetType(entry);
        const std::vector<KindReference>* references = GetKindReferences(type, pool);
        for (size_t i = 0; references != nullptr && i < references->size(); ++i)
        {
            const KindReference& reference = (*references)[i];
            const int index =
                reference.tag == kSettingPayload ? entry : archive.FindChildIDByType(reference.tag, entry);
            std::string text;
            // The index test comes first because FindChildIDByType may have found no child.
            if (index >= 0 && archive.GetLength(index) > 0 && archive.ReadString(index, text))
            {
                found.push_back({entry, index, type, &reference, std::move(text)});
            }
        }
    };
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const int type = archive.GetType(i);
        if (type == RecordTag::kGameObject)
        {
            // Any child of a kind is a component, as reading the record takes it.
            for (int n = 0; n < archive.GetChildCount(i); ++n)
            {
                visitKind(archive.GetChildID(i, n));
            }
        }
        else if (type == ActionKindDetail::kSequenceTag)
        {
            // The first children, as many as the sequence counts, are its actions.
            int32_t actions = 0;
            archive.ReadValue(i, actions);
            for (int n = 0; n < actions && n < archive.GetChildCount(i); ++n)
            {
                visitKind(archive.GetChildID(i, n));
            }
        }
    }
    return found;
}

std::vector<ArchiveListText> CollectArchiveListTexts(const Archive& archive)
{
    std::vector<ArchiveListText> found;
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const int32_t type = archive.GetType(i);
        if (type != ListDatabase::kTagString && type != ListDatabase::kTagAsset)
        {
            continue;
        }
        // Accepts a text only as the child of a list that is itself the child of a database; each
        // parent is checked for -1 before its type is read.
        const int list = archive.GetParent(i);
        if (list < 0 || archive.GetType(list) != ListDatabase::kTagList || archive.GetParent(list) < 0 ||
            archive.GetType(archive.GetParent(list)) != ListDatabase::kTagDatabase)
        {
            continue;
        }
        std::string text;
        if (archive.GetLength(i) > 0 && archive.ReadString(i, text) && !text.empty())
        {
            found.push_back({i, type == ListDatabase::kTagAsset, std::move(text)});
        }
    }
    return found;
}
} // namespace Tvr
