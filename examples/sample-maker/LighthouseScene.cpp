#include "engine/scene/Scene.h"
#include "examples/sample-maker/SampleMaker.h"

namespace Sample
{
bool MakeLighthouseScene(SampleContext& context)
{
    Tvr::Handle<Tvr::Scene> scene = context.NewScene();
    return context.SaveScene(scene, kLighthouseScene);
}
} // namespace Sample
