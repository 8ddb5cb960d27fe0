#pragma once
// The editor instance as the interface finds it in the benchmarks: a fresh instance in pool 0 with its
// history and usage statistics, and an empty scene open.
#include "editor/interface/EditorInterface.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

namespace Tvr::Bench
{
inline Handle<AppRoot> MakeEditorInstanceWithScene()
{
    AppRoot::DeleteInstance(0);
    Handle<AppRoot> root = GetEditorRoot(true);
    InstallEditorInterface(root);
    Handle<SceneAsset> asset(ObjectTracker::CreateObject<SceneAsset>(root->GetPool()));
    asset->SetScene(Handle<Scene>(ObjectTracker::CreateObject<Scene>(root->GetPool())));
    root->GetSceneManager()->ConstructScene(asset);
    root->GetSceneManager()->SelectScene(asset);
    return root;
}
} // namespace Tvr::Bench
