#include "engine/scene/Scene.h"
#include "examples/sample-maker/SampleMaker.h"

namespace Sample
{
bool MakeLampRoomScene(SampleContext& context)
{
    Tvr::Handle<Tvr::Scene> scene = context.NewScene();
    return context.SaveScene(scene, kLampRoomScene);
}
} // namespace Sample
