#include "editor/services/ExportAssetsJob.h"

#include "editor/engine_ext/Editor.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/SoundAsset.h"
#include "engine/scene/SceneAsset.h"

#include <cstring>

namespace Tvr
{
namespace
{
// The text after the last point, compared as it is; the whole path when it has none.
std::string ExtensionOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
} // namespace

ExportAssetsJob::~ExportAssetsJob() = default;

void ExportAssetsJob::Setup(const Handle<AppRoot>& root, const Handle<StorageInterface>& storage,
                            PathSet& pendingScenes, PathSet& exportedScenes, PathSet& copiedAssets,
                            PathSet& pendingSnippets, PathSet& instancedSnippets)
{
    mDatabase = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    mEditor = root.Valid() ? root->GetEditor() : Handle<Editor>();
    mStorage = storage;
    mPendingScenes = &pendingScenes;
    mExportedScenes = &exportedScenes;
    mCopiedAssets = &copiedAssets;
    mPendingSnippets = &pendingSnippets;
    mInstancedSnippets = &instancedSnippets;
    mMissing.clear();
    mUnstored.clear();
    mIndex.store(0);
}

void ExportAssetsJob::Start(const Handle<SceneAsset>& scene)
{
    mScene = scene;
    mAssets.clear();
    if (mDatabase.Valid())
    {
        mDatabase->GetAllAssets(mAssets);
    }
    mIndex.store(0);
}

bool ExportAssetsJob::IsCopyable(size_t index, std::string& relative) const
{
    const Handle<Asset>& asset = mAssets[index];
    if (!asset.Valid() || asset->GetPath()[0] == '\0' || asset.Get() == static_cast<Asset*>(mScene.Get()) ||
        std::strcmp(asset->GetPath(), kTemporaryExportScene) == 0)
    {
        return false;
    }
    // A scene the editor holds that was never saved ("New Scene 1", kept aside while the game is built) has
    // no file to pack: the game is built from the saved files, and it is none of them.
    if (dynamic_cast<const SceneAsset*>(asset.Get()) != nullptr && !mDatabase->AssetExists(asset->GetPath()))
    {
        return false;
    }
    relative = mDatabase->ConvertToRelativePath(asset->GetPath());
    return true;
}

void ExportAssetsJob::ProcessSingleItem()
{
    const size_t index = mIndex.load();
    if (index >= mAssets.size())
    {
        return;
    }
    const Handle<AssetDatabase>& database = mDatabase;
    const Handle<Editor>& editor = mEditor;
    std::string path;
    if (!IsAborted() && IsCopyable(index, path))
    {
        if (editor.Valid())
        {
            editor->SetProgress(path.c_str(), PrecentComplete());
        }
        const std::string extension = ExtensionOf(path);
        if (extension == "sne")
        {
            // The scenes job writes a scene's file when it opens the scene.
            if (mExportedScenes->count(path) == 0)
            {
                mPendingScenes->insert(path);
            }
        }
        else if (mCopiedAssets->count(path) == 0)
        {
            const Handle<Asset>& asset = mAssets[index];
            if (!asset->Loaded())
            {
                database->LoadAsset(asset, true);
            }
            size_t written = 0;
            const bool saved = database->WriteAssetToDisk(asset, path.c_str(), true, mStorage, &written);
            const bool empty = saved && written == 0 && !asset->IsLoadFailed();
            // The editor's built-in files (a font at each of its sizes) are none the author can restore: only the
            // project's own files are named.
            const bool own = !AssetDatabase::IsInternalPath(path.c_str());
            if (own && asset->IsLoadFailed())
            {
                mMissing.push_back(
                    path + (database->AssetExists(asset->GetPath()) ? " (it cannot be read)" : " (it is missing)"));
            }
            else if (own && empty && dynamic_cast<SoundAsset*>(asset.Get()) != nullptr)
            {
                // The sound's encoder takes only what decodes: its file is damaged, and the game plays nothing.
                mMissing.push_back(path + " (it does not decode as a sound)");
            }
            if (!saved)
            {
                mUnstored.push_back(path + " (it could not be written into the package)");
            }
            else if (empty && dynamic_cast<ImageAsset*>(asset.Get()) != nullptr)
            {
                // A picture that was read always encodes to some bytes: none is an encoder that failed.
                mUnstored.push_back(path + " (its picture could not be encoded for the package)");
            }
            mCopiedAssets->insert(path);
            if (extension == "snip" && mInstancedSnippets->count(path) == 0)
            {
                mPendingSnippets->insert(path);
            }
        }
    }
    mIndex.store(index + 1);
    std::string next;
    if (editor.Valid() && index + 1 < mAssets.size() && IsCopyable(index + 1, next) && mCopiedAssets->count(next) == 0)
    {
        editor->SetProgress(next.c_str(), PrecentComplete());
    }
}

bool ExportAssetsJob::Done() const
{
    return mIndex.load() >= mAssets.size() || IsAborted();
}

float ExportAssetsJob::PrecentComplete() const
{
    return mAssets.empty() ? 1.0f : static_cast<float>(mIndex.load()) / static_cast<float>(mAssets.size());
}
} // namespace Tvr
