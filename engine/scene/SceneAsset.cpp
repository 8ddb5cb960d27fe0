#include "engine/scene/SceneAsset.h"

#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/Scene.h"

namespace Tvr
{
SceneAsset::~SceneAsset() = default;

bool SceneAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    bool bytesTaken = false;
    if (data != nullptr && size >= 1)
    {
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
        // A damaged file still gives the entries that could be read; the archive owns the buffer either way.
        archive->DecodeBuffer(data, static_cast<size_t>(size));
        mArchive = archive;
        bytesTaken = true;
    }
    else
    {
        SetLoadFailed(true);
        mArchive.Clear();
    }
    mScene.Clear();
    // An empty file still arrives as a buffer; nothing kept it, so the caller must free it.
    return !bytesTaken;
}

void SceneAsset::Discard()
{
    mScene.Clear();
}

bool SceneAsset::Loaded() const
{
    return mScene.Valid() || mArchive.Valid();
}

bool SceneAsset::GetRawData(uint8_t** data, size_t& size, bool playerForm)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    size = 0;
    if (data == nullptr || !mScene.Valid())
    {
        return false;
    }
    Handle<Archive> archive = mScene->Serialize(playerForm);
    if (archive.Valid())
    {
        archive->EncodeBuffer(data, size);
    }
    return false;
}

void SceneAsset::TakeDecodedData(Asset& decoded)
{
    SceneAsset& source = static_cast<SceneAsset&>(decoded);
    mArchive = source.mArchive;
    source.mArchive.Clear();
    source.mScene.Clear();
    mScene.Clear();
}

void SceneAsset::ConstructScene()
{
    if (!mArchive.Valid() || mScene.Valid())
    {
        return;
    }
    Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(GetPool()));
    scene->Deserialize(mArchive);
    mScene = scene;
    mArchive.Clear();
}

bool SceneAsset::Constructed() const
{
    return mScene.Valid();
}

Handle<Scene> SceneAsset::GetScene() const
{
    return mScene;
}

Handle<Archive> SceneAsset::GetArchive() const
{
    return mArchive;
}
void SceneAsset::SetScene(const Handle<Scene>& scene)
{
    mScene = scene;
    mArchive.Clear();
}
} // namespace Tvr
