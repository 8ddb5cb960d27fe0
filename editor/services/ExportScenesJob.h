#pragma once
// The main-thread half of a package build: opens one scene a frame (the smallest pending path first),
// writes it into the package and hands the assets it brought into the database to the assets job on a
// worker. Snippets that exported assets use are instantiated together in a temporary scene so that their
// own assets follow in the next batch. When nothing is pending and the worker is idle, the builder ends
// the build.

#include "editor/services/ExportAssetsJob.h"
#include "engine/core/Handle.h"
#include "engine/core/Job.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tvr
{
class AppRoot;
class StorageInterface;

class ExportScenesJob : public Job
{
public:
    ~ExportScenesJob() override;
    void Shutdown() override {}

    void Setup(const Handle<AppRoot>& root, const char* startScenePath, const Handle<StorageInterface>& storage,
               int pool);

    void ProcessSingleItem() override;
    bool Done() const override;
    float PrecentComplete() const override;

    const ExportAssetsJob::PathSet& GetExportedScenes() const { return mExportedScenes; }
    const ExportAssetsJob::PathSet& GetCopiedAssets() const { return mCopiedAssets; }
    // The scenes the game needs that could not be read, each as "<path> <why>", in the order they were met.
    const std::vector<std::string>& GetUnreadableScenes() const { return mUnreadableScenes; }
    // What the assets job met: see ExportAssetsJob.
    const std::vector<std::string>& GetMissingFiles() const { return mAssetsJob->GetMissingFiles(); }
    const std::vector<std::string>& GetUnstoredFiles() const { return mAssetsJob->GetUnstoredFiles(); }

private:
    bool NothingLeft() const;
    void ExportNextScene(const Handle<AppRoot>& root);
    void InstantiatePendingSnippets(const Handle<AppRoot>& root);
    void QueueAssets(const Handle<AppRoot>& root, const Handle<class SceneAsset>& scene);

    // The instance is found by its pool at each step: a job the instance holds must not keep it alive.
    Handle<StorageInterface> mStorage;
    int mPool = 0;
    ExportAssetsJob::PathSet mPendingScenes;
    ExportAssetsJob::PathSet mExportedScenes;
    ExportAssetsJob::PathSet mCopiedAssets;
    Handle<ExportAssetsJob> mAssetsJob;
    ExportAssetsJob::PathSet mInstancedSnippets;
    ExportAssetsJob::PathSet mPendingSnippets;
    std::vector<std::string> mUnreadableScenes;
    bool mFinished = false;
};
} // namespace Tvr
