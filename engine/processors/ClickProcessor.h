#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
class DragProcessor;

// Hover, press and click events of clickable objects.
class ClickProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("CLIK")); }
    const char* GetName() const override { return "ClickProcessor"; }

    // Takes the scene's drag processor: a press on a draggable object is the drag's, not a click.
    void OnSceneProcessorsCreated(const Scene& scene) override;
    void SetDragProcessor(const Handle<DragProcessor>& dragProcessor) { mDragProcessor = dragProcessor; }
    Handle<DragProcessor> GetDragProcessor() const { return mDragProcessor; }

private:
    Handle<DragProcessor> mDragProcessor;
};
} // namespace Tvr
