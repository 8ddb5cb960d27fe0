#pragma once
// Scene builders shared by the tests (header-only: only suites that link the scene use it).

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

#include <cstddef>
#include <cstdint>

namespace Tvr::Test
{
// An empty scene read from its file form and made the instance's current scene, the way a player
// gets its scenes.
inline Handle<Scene> MakeCurrentScene(const Handle<AppRoot>& root)
{
    const int pool = root->GetPool();
    Handle<Scene> empty(ObjectTracker::CreateObject<Scene>(pool));
    Handle<Archive> archive = SceneFile::Write(empty, false, nullptr);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&bytes, size);
    Handle<SceneAsset> asset(ObjectTracker::CreateObject<SceneAsset>(pool));
    if (asset->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    asset->ConstructScene();
    root->GetSceneManager()->SelectScene(asset);
    return root->GetSceneManager()->GetCurrentScene();
}
} // namespace Tvr::Test
