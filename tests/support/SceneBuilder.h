#pragma once
// Scene builders shared by the tests (header-only: only suites that link the scene use it).

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

#include <cstddef>
#include <cstdint>

namespace Tvr::Test
{
// The scene of a scene archive, read through a scene asset and made the instance's current scene, the
// way a player gets its scenes from their files.
inline Handle<Scene> ShowSceneArchive(const Handle<AppRoot>& root, const Handle<Archive>& archive)
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&bytes, size);
    Handle<SceneAsset> asset(ObjectTracker::CreateObject<SceneAsset>(root->GetPool()));
    if (asset->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    asset->ConstructScene();
    root->GetSceneManager()->SelectScene(asset);
    return root->GetSceneManager()->GetCurrentScene();
}

// An empty scene made the instance's current scene the same way.
inline Handle<Scene> MakeCurrentScene(const Handle<AppRoot>& root)
{
    Handle<Scene> empty(ObjectTracker::CreateObject<Scene>(root->GetPool()));
    return ShowSceneArchive(root, SceneFile::Write(empty, false, nullptr));
}

// The first of the scene's objects with that name; empty when none has it.
inline Handle<GameObject> FindObjectNamed(const Handle<Scene>& scene, const char* name)
{
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        if (object->GetName()->Equals(name))
        {
            return object;
        }
    }
    return Handle<GameObject>();
}
} // namespace Tvr::Test
