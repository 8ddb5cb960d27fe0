#pragma once
// The editor's package builder: writes the data package of an export target from the project's start scene
// and everything the exported scenes bring into the asset database, over several frames (ExportScenesJob
// on the main thread, ExportAssetsJob on a worker), then the project document, and tells the deployment
// manager to go on. While it builds, images re-encode for the package and sounds become MP3.
// Main thread only, except what the assets job reads (the building flag and the quality settings).

#include "engine/app/PackageBuilder.h"
#include "engine/core/Handle.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Tvr
{
class AppRoot;
class ExportScenesJob;
class Scene;
class SceneAsset;
class StorageInterface;

class EditorPackageBuilder : public PackageBuilder
{
public:
    // The root's builder when it is the editor's; empty otherwise.
    static Handle<EditorPackageBuilder> ForRoot(const Handle<AppRoot>& root);

    ~EditorPackageBuilder() override;
    void Init() override;

    // Ignored while a build runs.
    void BuildPackage(uint64_t target, const char* startScenePath, const Handle<StorageInterface>& storage,
                      int pool) override;
    void FinishPackageBuild(int pool, const Handle<StorageInterface>& storage);
    // Stops a running build after the item in progress: the partial package is deleted and the deployment
    // goes back to idle without a message.
    void CancelPackageBuild() override;
    bool IsCancelRequested() const { return mCancelRequested.load(); }
    uint64_t GetTarget() const { return mTarget; }

private:
    Handle<AppRoot> Root() const;
    void ReopenScene();

    // The scene the editor had open, with its unsaved edits, and the objects it held; put back as they were
    // once the build has opened the saved files.
    Handle<SceneAsset> mOpenAsset;
    Handle<Scene> mOpenScene;
    uint64_t mTarget = 0;
    std::atomic<bool> mCancelRequested{false};
    Handle<ExportScenesJob> mScenesJob;
};

// Installs the editor's package builder (for every editor instance from now on, and the current one) and
// the MP3 encoder of exported sounds.
void InstallExportServices();
} // namespace Tvr
