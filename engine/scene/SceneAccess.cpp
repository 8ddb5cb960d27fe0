#include "engine/scene/SceneAccess.h"

namespace Tvr
{
namespace
{
SceneAccess gSceneAccess;
}

void InstallSceneAccess(const SceneAccess& access)
{
    gSceneAccess = access;
}

const SceneAccess& GetSceneAccess()
{
    return gSceneAccess;
}
} // namespace Tvr
