#include "engine/scene/Scene.h"
#include "examples/sample-maker/SampleMaker.h"

namespace Sample
{
bool MakeTitleScene(SampleContext& context)
{
    Tvr::Handle<Tvr::Scene> scene = context.NewScene();
    return context.SaveScene(scene, kTitleScene);
}
} // namespace Sample
