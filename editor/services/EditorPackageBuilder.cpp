#include "editor/services/EditorPackageBuilder.h"

#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/ExternalDeploymentManager.h"
#include "editor/services/ExportScenesJob.h"
#include "editor/services/Mp3Encoder.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"

#include <vector>

namespace Tvr
{
namespace
{
// "a; b; c"
std::string JoinedList(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
    {
        text += (text.empty() ? "" : "; ") + item;
    }
    return text;
}
} // namespace

Handle<EditorPackageBuilder> EditorPackageBuilder::ForRoot(const Handle<AppRoot>& root)
{
    Handle<EditorPackageBuilder> builder;
    if (root.Valid() && root->GetPackageBuilder().Valid())
    {
        if (auto* editorBuilder = dynamic_cast<EditorPackageBuilder*>(root->GetPackageBuilder().Get()))
        {
            builder = Handle<EditorPackageBuilder>(editorBuilder);
        }
    }
    return builder;
}

EditorPackageBuilder::~EditorPackageBuilder() = default;

void EditorPackageBuilder::Init()
{
    SetBuildInProgress(false);
}

Handle<AppRoot> EditorPackageBuilder::Root() const
{
    return AppRoot::GetInstance(GetPool());
}

void EditorPackageBuilder::BuildPackage(uint64_t target, const char* startScenePath,
                                        const Handle<StorageInterface>& storage, int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (IsBuildInProgress() || !root.Valid() || !root->GetAssetDatabase().Valid() || !root->GetSceneManager().Valid())
    {
        return;
    }
    SetBuildInProgress(true);
    mCancelRequested.store(false);
    // Every editor instance has a sound manager from its set-up, and the sounds' encoder needs nothing of
    // it, so a build never makes one.

    Handle<AssetDatabase> database = root->GetAssetDatabase();
    Handle<SceneManager> scenes = root->GetSceneManager();
    // The build opens each scene it packs from its file, in this instance; the editor's own scene and its
    // history stay aside meanwhile, so that neither an unsaved edit nor a step is lost.
    mOpenAsset = scenes->GetCurrentSceneAsset();
    mOpenScene = mOpenAsset.Valid() ? mOpenAsset->GetScene() : Handle<Scene>();
    if (Handle<UndoManager> history = root->GetUndoManager(); history.Valid())
    {
        history->Hold();
    }
    scenes->SelectScene(Handle<SceneAsset>());
    database->SetSynchronousLoading(true);
    if (Handle<Editor> editor = root->GetEditor(); editor.Valid())
    {
        editor->BeginProgress("Export Package");
    }
    Handle<Project> project = root->GetProject();
    SetExportQualitySettings(project.Valid() ? project->GetExportPackageQualitySettings(target)
                                             : ExportQualitySettings());
    mTarget = target;

    mScenesJob = Handle<ExportScenesJob>(ObjectTracker::CreateObject<ExportScenesJob>(pool));
    mScenesJob->SetName("Export Package");
    mScenesJob->Setup(root, startScenePath, storage, pool);
    if (root->GetJobManager().Valid())
    {
        root->GetJobManager()->RunOnMainThread(Handle<Job>(mScenesJob.Get()));
    }
}

void EditorPackageBuilder::CancelPackageBuild()
{
    if (IsBuildInProgress())
    {
        mCancelRequested.store(true);
    }
}

void EditorPackageBuilder::ReopenScene()
{
    Handle<AppRoot> root = Root();
    Handle<SceneManager> scenes = root->GetSceneManager();
    Handle<SceneAsset> scene = mOpenAsset;
    if (scene.Valid() && mOpenScene.Valid())
    {
        // The build may have read the file into the same asset: the editor's objects replace what it read.
        scene->SetScene(mOpenScene);
        // The asset stays what the database names by its path (a build that dropped it made another).
        if (scene->GetPath() != nullptr && scene->GetPath()[0] != '\0' &&
            root->GetAssetDatabase()->GetAsset(scene->GetPath()).Get() != scene.Get())
        {
            root->GetAssetDatabase()->AddAsset(Handle<Asset>(scene.Get()), scene->GetPath());
        }
    }
    else
    {
        scene = root->GetAssetDatabase()->CreateAsset<SceneAsset>("New Scene");
        if (scene.Valid())
        {
            scene->SetScene(Handle<Scene>(ObjectTracker::CreateObject<Scene>(root->GetPool())));
        }
    }
    mOpenAsset = Handle<SceneAsset>();
    mOpenScene = Handle<Scene>();
    if (scene.Valid())
    {
        scenes->ConstructScene(scene);
        scenes->SelectScene(scene);
    }
    if (Handle<UndoManager> history = root->GetUndoManager(); history.Valid())
    {
        history->Release();
    }
}

void EditorPackageBuilder::FinishPackageBuild(int /*pool*/, const Handle<StorageInterface>& storage)
{
    if (!IsBuildInProgress())
    {
        return;
    }
    Handle<AppRoot> root = Root();
    if (Handle<Editor> editor = root->GetEditor(); editor.Valid())
    {
        editor->EndProgress();
    }
    root->GetAssetDatabase()->SetSynchronousLoading(false);
    ReopenScene();
    const bool cancelled = mCancelRequested.load();
    // A package without a scene the game opens would stop the game there: it is not finished, and the
    // deployment says which scenes and why.
    std::string refusal;
    const std::vector<std::string> unreadable =
        mScenesJob.Valid() ? mScenesJob->GetUnreadableScenes() : std::vector<std::string>();
    if (!cancelled && !unreadable.empty())
    {
        refusal = "The game was not exported: it needs scenes that cannot be read. ";
        for (size_t i = 0; i < unreadable.size(); ++i)
        {
            refusal += unreadable[i] + (i + 1 < unreadable.size() ? "; " : ". ");
        }
        refusal += "Mend or restore them, or change what names them, and export again.";
    }
    // An entry that could not be stored would fail to load in the game: the package is not finished either.
    const std::vector<std::string> unstored =
        mScenesJob.Valid() ? mScenesJob->GetUnstoredFiles() : std::vector<std::string>();
    if (!cancelled && refusal.empty() && !unstored.empty())
    {
        refusal = "The game was not exported: " + JoinedList(unstored) +
                  ". Check that the disk has room and the files are whole, then export again.";
    }
    // Missing files are the author's to mend, and the game runs without them: it is exported, and told.
    std::string warning;
    if (!cancelled && refusal.empty() && mScenesJob.Valid() && !mScenesJob->GetMissingFiles().empty())
    {
        warning = "The game was exported without files it names (a picture shows as the placeholder there, a sound "
                  "plays nothing): " +
                  JoinedList(mScenesJob->GetMissingFiles()) +
                  ". Restore them, or fix the paths with Edit > Fix Broken Asset Paths, and export again.";
    }
    if (!cancelled && refusal.empty() && root->GetProject().Valid())
    {
        root->GetProject()->Save("project.tvp", storage, mTarget);
    }
    if (storage.Valid())
    {
        storage->CommitToDisk();
    }
    SetBuildInProgress(false);
    mScenesJob = Handle<ExportScenesJob>();
    Handle<ExternalDeploymentManager> deployment = root->GetExternalDeploymentManager();
    if (!deployment.Valid())
    {
        return;
    }
    if (cancelled)
    {
        deployment->ExportCancelled();
    }
    else if (!refusal.empty())
    {
        deployment->ExportRefused(refusal);
    }
    else
    {
        deployment->Continue(warning);
    }
}

namespace
{
Handle<PackageBuilder> MakeEditorPackageBuilder(int pool)
{
    return Handle<PackageBuilder>(ObjectTracker::CreateObject<EditorPackageBuilder>(pool));
}
} // namespace

void InstallExportServices()
{
    SetPackageBuilderFactory(&MakeEditorPackageBuilder);
    SoundAsset::SetEncoder(&Mp3Encoder::EncodeSound);
    Handle<AppRoot> root = GetEditorRoot(false);
    if (root.Valid() && !root->GetPackageBuilder().Valid())
    {
        root->SetPackageBuilder(MakeEditorPackageBuilder(root->GetPool()));
    }
}
} // namespace Tvr
