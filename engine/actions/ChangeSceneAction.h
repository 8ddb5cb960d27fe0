#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class SceneAsset;

// Replaces the running scene by another scene file. It asks the scene manager to load, construct and
// select the scene; requests made during a frame take effect when the frame is over. With wait, it holds
// its sequence until the scene is built and no load is pending and selects it then; without, it asks for
// construction and selection as soon as the file is loaded (at once when it already is), leaving its
// sequence free meanwhile.
class ChangeSceneAction : public ActionKind<ChangeSceneAction, MakeTypeID("ATCS")>
{
public:
    static const SettingTable<ChangeSceneAction>& Settings();

    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mComplete != 0; }

    Handle<StringObject> GetSummary() override;

    // Keeps the scene asset handle in step with the path: the registered (unloaded) asset for a plain
    // path, none for an empty or addressable one.
    void GetOrCreateSceneAssetReference();

    // Null while the action has no path string.
    const char* GetScenePath() const;
    void SetScenePath(const char* path);
    const Handle<SceneAsset>& GetSceneAsset() const { return mSceneAsset; }
    bool GetWait() const { return mWait != 0; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }

private:
    // Requests construction and selection of the loaded asset together and completes.
    void RequestChange();
    // A load that failed or could not start can never bring the scene: said once, then given up.
    bool GiveUpOnFailedLoad();

    Handle<StringObject> mScenePath;
    Handle<SceneAsset> mSceneAsset;
    uint8_t mWait = 1;
    uint8_t mComplete = 0;
};
} // namespace Tvr
