#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tvr
{
class GameComponent;
class GameObject;
class Scene;

// Gives one component kind its behaviour: the scene hands it every component of that kind with the
// object that carries it, and calls Process once per frame in the processor's phase, lower priorities
// first. Main thread only.
class ComponentProcessor : public Object
{
public:
    // When in the frame a processor runs: 1 to 4 after the render context started its frame (4 is the
    // last chance to queue meshes), 5 after the frame was submitted.
    enum class ProcessPhase : int32_t
    {
        Phase1 = 1,
        Phase2 = 2,
        Phase3 = 3,
        Phase4 = 4,
        Phase5 = 5,
    };

    // The type identifier of a processor that serves no component kind; it still runs every frame.
    static constexpr uint32_t kNoComponentType = 0xFFFFFFFFu;
    static constexpr int32_t kDefaultPriority = 100;

    using ComponentPair = std::pair<HandleBase, Handle<GameObject>>;
    // A pair by the unique identifiers of its component and object.
    struct PairKey
    {
        uint64_t component = 0;
        uint64_t object = 0;
        bool operator==(const PairKey&) const = default;
    };

    ~ComponentProcessor() override;

    virtual void Process() = 0;
    virtual ProcessPhase GetProcessPhase() const { return ProcessPhase::Phase2; }
    virtual uint32_t GetTypeIdentifier() const = 0;
    virtual const char* GetName() const = 0;
    virtual int32_t GetPhasePriority() const { return kDefaultPriority; }
    // Called once every processor of the scene exists, for a processor that works with another one.
    virtual void OnSceneProcessorsCreated(const Scene& scene) {}
    // Rebuilds in the scene what the processor made from shared assets (snippet instances), whether or
    // not a reload is pending. The scene calls it when it becomes current.
    virtual void SynchronizeWithScene(const Handle<Scene>& scene) {}

    // Registering the same pair twice keeps it twice.
    void Add(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    // Removes the first pair with both identifiers; the others keep their order.
    void Remove(const Handle<GameComponent>& component, const Handle<GameObject>& object);
    // The same as calling Remove for each key in turn, in one pass over the list.
    void RemovePairs(const std::vector<PairKey>& keys);
    // Callers iterate from 0 to GetPairCount() - 1; an index outside gives an empty handle.
    Handle<GameObject> GetObjectAt(int index) const;
    int GetPairCount() const { return static_cast<int>(componentPairs.size()); }
    const std::vector<ComponentPair>& GetPairs() const { return componentPairs; }

private:
    void EraseFirst(const PairKey& key);

protected:
    // Walked by index in Process: pairs added meanwhile are first visited in the next frame, and each
    // access is checked against the current size, since a processor's work may shorten the list.
    std::vector<ComponentPair> componentPairs;
};
} // namespace Tvr
