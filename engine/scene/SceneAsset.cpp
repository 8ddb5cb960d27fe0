#include "engine/scene/SceneAsset.h"

#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/Scene.h"

#include <cstring>

namespace Tvr
{
namespace
{
// Whether the bytes begin as every archive does (its writer's own first bytes): a file that does not is no
// scene file at all, one that does was cut short or corrupted.
bool StartsLikeAnArchive(const uint8_t* data, int size)
{
    Archive empty;
    unsigned char* encoded = nullptr;
    size_t length = 0;
    empty.EncodeBuffer(&encoded, length);
    const bool same = encoded != nullptr && length >= 4 && size >= 4 && std::memcmp(encoded, data, 4) == 0;
    delete[] encoded;
    return same;
}
} // namespace

SceneAsset::~SceneAsset() = default;

bool SceneAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    bool bytesTaken = false;
    if (data != nullptr && size >= 1)
    {
        const bool looksLikeAnArchive = StartsLikeAnArchive(data, size);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
        // The archive owns the buffer whether or not it reads it.
        bytesTaken = true;
        if (archive->DecodeBuffer(data, static_cast<size_t>(size)))
        {
            mArchive = archive;
        }
        else
        {
            // Part of a scene would be another scene, with objects missing and references dangling: a damaged
            // file is not used at all, and the game stays where it is.
            if (looksLikeAnArchive)
            {
                TVR_LOG_MESSAGE("Scene %s is damaged: it is cut short or corrupt (%d bytes)", GetPath(), size);
            }
            else
            {
                TVR_LOG_MESSAGE("Scene %s is damaged: it is not a scene file", GetPath());
            }
            SetLoadFailed(true);
            mArchive.Clear();
        }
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
