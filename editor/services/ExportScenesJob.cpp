#include "editor/services/ExportScenesJob.h"

#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/services/EditorPackageBuilder.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"

namespace Tvr
{
ExportScenesJob::~ExportScenesJob() = default;

void ExportScenesJob::Setup(const Handle<AppRoot>& root, const char* startScenePath,
                            const Handle<StorageInterface>& storage, int pool)
{
    mStorage = storage;
    mPool = pool;
    mFinished = false;
    if (startScenePath != nullptr && startScenePath[0] != '\0')
    {
        mPendingScenes.insert(root->GetAssetDatabase()->ConvertToRelativePath(startScenePath));
    }
    mAssetsJob = Handle<ExportAssetsJob>(ObjectTracker::CreateObject<ExportAssetsJob>(pool));
    mAssetsJob->Setup(root, storage, mPendingScenes, mExportedScenes, mCopiedAssets, mPendingSnippets,
                      mInstancedSnippets);
}

void ExportScenesJob::ProcessSingleItem()
{
    if (mFinished || !mAssetsJob->Done() || mAssetsJob->IsActive())
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(mPool);
    if (!root.Valid())
    {
        // The instance went away during the build: nothing is left to write for.
        mFinished = true;
        return;
    }
    Handle<EditorPackageBuilder> builder = EditorPackageBuilder::ForRoot(root);
    if (builder.Valid() && builder->IsCancelRequested())
    {
        // Whatever is pending is dropped: the builder throws the package away.
        mPendingScenes.clear();
        mPendingSnippets.clear();
    }
    else if (!mPendingScenes.empty())
    {
        ExportNextScene(root);
    }
    else if (!mPendingSnippets.empty())
    {
        InstantiatePendingSnippets(root);
    }
    if (NothingLeft())
    {
        mFinished = true;
        if (builder.Valid())
        {
            builder->FinishPackageBuild(mPool, mStorage);
        }
    }
}

void ExportScenesJob::ExportNextScene(const Handle<AppRoot>& root)
{
    const std::string path = *mPendingScenes.begin();
    mPendingScenes.erase(mPendingScenes.begin());
    mExportedScenes.insert(path);
    Handle<AssetDatabase> database = root->GetAssetDatabase();
    Handle<SceneAsset> scene = database->LoadAsset<SceneAsset>(path.c_str(), true);
    if (!scene.Valid() || !scene->Loaded())
    {
        // Counted as exported so that the build ends, but nothing is written for it; the builder refuses the
        // package, as the game would stop where it opens the scene.
        const std::string why = DescribeUnreadableScene(path.c_str());
        mUnreadableScenes.push_back(path + " " + (why.empty() ? "could not be read" : why));
        TVR_LOG_ERROR("The scene %s could not be read and is not in the exported package", path.c_str());
        return;
    }
    Handle<SceneManager> scenes = root->GetSceneManager();
    scenes->ConstructScene(scene);
    scenes->SelectScene(scene);
    if (Handle<Editor> editor = root->GetEditor(); editor.Valid())
    {
        editor->BeginProgress(path.c_str());
        editor->SetProgress("", 0.0f);
    }
    database->WriteAssetToDisk(Handle<Asset>(scene.Get()), path.c_str(), true, mStorage);
    QueueAssets(root, scene);
}

void ExportScenesJob::InstantiatePendingSnippets(const Handle<AppRoot>& root)
{
    Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(mPool));
    Handle<SceneAsset> asset = root->GetAssetDatabase()->GetOrCreateAsset<SceneAsset>(kTemporaryExportScene);
    if (!asset.Valid())
    {
        mPendingSnippets.clear();
        return;
    }
    asset->SetScene(scene);
    root->GetSceneManager()->ConstructScene(asset);
    root->GetSceneManager()->SelectScene(asset);
    for (const std::string& path : mPendingSnippets)
    {
        Handle<SnippetAsset> snippet = root->GetAssetDatabase()->LoadAsset<SnippetAsset>(path.c_str(), true);
        if (snippet.Valid() && snippet->Loaded())
        {
            snippet->CreateInstance(scene, nullptr);
        }
        mInstancedSnippets.insert(path);
    }
    mPendingSnippets.clear();
    QueueAssets(root, asset);
}

void ExportScenesJob::QueueAssets(const Handle<AppRoot>& root, const Handle<SceneAsset>& scene)
{
    mAssetsJob->Start(scene);
    Handle<JobManager> jobs = root->GetJobManager();
    if (jobs.Valid())
    {
        jobs->AddJob(Handle<Job>(mAssetsJob.Get()));
    }
    else
    {
        while (!mAssetsJob->Done())
        {
            mAssetsJob->ProcessSingleItem();
        }
    }
}

bool ExportScenesJob::NothingLeft() const
{
    return !mAssetsJob->IsActive() && mAssetsJob->Done() && mPendingScenes.empty() && mPendingSnippets.empty();
}

bool ExportScenesJob::Done() const
{
    // Only once the build has been finished here: a worker that ends between this job's items must not let
    // the job manager drop it before it finished the package.
    return mFinished || IsAborted();
}

float ExportScenesJob::PrecentComplete() const
{
    const size_t total = mPendingScenes.size() + mExportedScenes.size();
    return total == 0 ? 1.0f : static_cast<float>(mExportedScenes.size()) / static_cast<float>(total);
}
} // namespace Tvr
