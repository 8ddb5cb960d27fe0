#pragma once
// Looking a value up in a standard map (std::map, std::unordered_map) by pointer.

namespace Tvr
{
// The value stored under the key, or null when the map holds none; const when the map is.
template <class Map, class Key> auto FindMapped(Map& map, const Key& key) -> decltype(&map.find(key)->second)
{
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}
} // namespace Tvr
