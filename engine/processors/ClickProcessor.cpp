#include "engine/processors/ClickProcessor.h"

#include "engine/processors/DragProcessor.h"
#include "engine/scene/Scene.h"

namespace Tvr
{
void ClickProcessor::Process() {}

void ClickProcessor::OnSceneProcessorsCreated(const Scene& scene)
{
    mDragProcessor = scene.FindProcessor<DragProcessor>();
}
} // namespace Tvr
