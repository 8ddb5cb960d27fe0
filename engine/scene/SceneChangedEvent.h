#pragma once

#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class Scene;

// Tells the receivers subscribed under 'SCET' that the current scene of an engine instance changed.
class SceneChangedEvent : public Event
{
public:
    static constexpr uint64_t kEventIdentifier = MakeEventID("SCET");

    ~SceneChangedEvent() override;
    uint64_t GetEventIdentifier() const override { return kEventIdentifier; }

    // The new current scene; empty when the current scene was cleared.
    Handle<Scene> GetScene() const { return mScene; }
    void SetScene(const Handle<Scene>& scene) { mScene = scene; }

private:
    Handle<Scene> mScene;
};
} // namespace Tvr
