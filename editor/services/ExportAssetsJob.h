#pragma once
// The worker half of a package build: copies every asset the asset database holds at the start of a batch
// into the package, once per build, and notes the scenes and snippets those assets bring in for the
// scenes job. It works on the scenes job's path sets only between a Start and the end of its list, while
// the scenes job leaves them alone.

#include "engine/core/Handle.h"
#include "engine/core/Job.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tvr
{
class AppRoot;
class Asset;
class AssetDatabase;
class Editor;
class SceneAsset;
class StorageInterface;

// The scene that snippet batches are instantiated into; it is never written into a package.
inline constexpr char kTemporaryExportScene[] = "__temp export scene";

class ExportAssetsJob : public Job
{
public:
    using PathSet = std::set<std::string>;

    ~ExportAssetsJob() override;
    void Shutdown() override {}

    void Setup(const Handle<AppRoot>& root, const Handle<StorageInterface>& storage, PathSet& pendingScenes,
               PathSet& exportedScenes, PathSet& copiedAssets, PathSet& pendingSnippets, PathSet& instancedSnippets);
    // A new batch: every asset the database holds now, the scene's own file left out.
    void Start(const Handle<SceneAsset>& scene);

    void ProcessSingleItem() override;
    bool Done() const override;
    float PrecentComplete() const override;
    // Since Setup, in the order met: files the exported assets name that are missing or could not be read
    // (the package holds the placeholder the editor shows for them), and entries that could not be stored,
    // each as "<path> (<why>)". Read only while the job is idle.
    const std::vector<std::string>& GetMissingFiles() const { return mMissing; }
    const std::vector<std::string>& GetUnstoredFiles() const { return mUnstored; }

private:
    // True when the asset at index is copied by this batch (a path, not the batch's scene, not yet copied).
    bool IsCopyable(size_t index, std::string& relative) const;

    std::vector<Handle<Asset>> mAssets;
    std::atomic<size_t> mIndex{0};
    // The instance's database and progress display, not the instance: a job the instance holds must not
    // keep it alive.
    Handle<AssetDatabase> mDatabase;
    Handle<Editor> mEditor;
    Handle<StorageInterface> mStorage;
    PathSet* mPendingScenes = nullptr;
    PathSet* mExportedScenes = nullptr;
    PathSet* mCopiedAssets = nullptr;
    PathSet* mPendingSnippets = nullptr;
    PathSet* mInstancedSnippets = nullptr;
    Handle<SceneAsset> mScene;
    std::vector<std::string> mMissing;
    std::vector<std::string> mUnstored;
};
} // namespace Tvr
