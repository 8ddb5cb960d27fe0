/*
 * Keeps the ordered list of component and object pairs that a processor walks by index. Pairs join
 * at the end and leave by identifier, one at a time or in a batch, and both ways of removal close
 * the gap without reordering what remains.
 */
#include "engine/scene/ComponentProcessor.h"

#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace Tvr
{
ComponentProcessor::~ComponentProcessor() = default;

void ComponentProcessor::Add(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    componentPairs.emplace_back(component, object);
}

void ComponentProcessor::Remove(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    EraseFirst(PairKey{component.GetUniqueID(), object.GetUniqueID()});
}

void ComponentProcessor::EraseFirst(const PairKey& key)
{
    auto it =
        std::find_if(componentPairs.begin(), componentPairs.end(),
                     [&key](const ComponentPair& pair)
                     { return pair.first.GetUniqueID() == key.component && pair.second.GetUniqueID() == key.object; });
    if (it != componentPairs.end())
    {
        // Later pairs move down one index, so a walk in progress finds the next pair at the index
        // just removed.
        componentPairs.erase(it);
    }
}

void ComponentProcessor::RemovePairs(const std::vector<PairKey>& keys)
{
    if (keys.size() == 1)
    {
        EraseFirst(keys.front());
        return;
    }
    // Each key removes one more of its pairs, first ones first: as many Remove calls in a row would.
    struct KeyHash
    {
        size_t operator()(const PairKey& key) const
        {
            // With a plain XOR, (3, 5) and (5, 3) would collide, and each pair of equal
            // identifiers would give 0.
            return std::hash<uint64_t>()(key.component * 0x9E3779B97F4A7C15ull ^ key.object);
        }
    };
    std::unordered_map<PairKey, size_t, KeyHash> pending;
    pending.reserve(keys.size());
    for (const PairKey& key : keys)
    {
        ++pending[key];
    }
    // With A given twice, the list A B A A becomes B A: the count for A falls from 2 to 0, and the
    // last A stays.
    std::erase_if(componentPairs,
                  [&pending](const ComponentPair& pair)
                  {
                      auto found = pending.find(PairKey{pair.first.GetUniqueID(), pair.second.GetUniqueID()});
                      if (found == pending.end() || found->second == 0)
                      {
                          return false;
                      }
                      --found->second;
                      return true;
                  });
}

Handle<GameObject> ComponentProcessor::GetObjectAt(int index) const
{
    // A loop whose count was taken before the list shrank gets here with its last indexes.
    if (index < 0 || static_cast<size_t>(index) >= componentPairs.size())
    {
        return Handle<GameObject>();
    }
    return componentPairs[static_cast<size_t>(index)].second;
}
} // namespace Tvr
