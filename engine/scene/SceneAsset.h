#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"

#include <cstddef>
#include <cstdint>

namespace Tvr
{
class Archive;
class Scene;

// A scene file. Decoding turns the bytes into an archive; the scene itself is built from that archive
// only when asked (ConstructScene), on the main thread. Every engine instance loads its own scene assets.
//
// Background loads decode into a separate decode target on a worker and the result is moved over on the
// main thread, so the scene and archive handles of a registered asset are only ever touched there.
class SceneAsset : public Asset
{
public:
    ~SceneAsset() override;

    // Builds the archive from the bytes, which the archive keeps. No bytes set the load-failed flag and
    // leave no archive. Either way the scene is dropped. True only when the bytes were not taken over.
    bool DecodeRawData(const uint8_t* data, int size) override;
    // Drops the scene; a decoded archive that was never built stays.
    void Discard() override;
    // A scene or a decoded archive.
    bool Loaded() const override;
    bool SharableAcrossPools() const override { return false; }
    // The scene encoded as a scene file, in a new buffer the caller owns; null and 0 without a scene.
    bool GetRawData(uint8_t** data, size_t& size, bool playerForm) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    // Takes the target's archive (or its lack of one) and drops the scene, as a decode in place would.
    void TakeDecodedData(Asset& decoded) override;

    // Builds the scene from the decoded archive and lets go of the archive. Nothing without an archive or
    // when the scene exists already.
    void ConstructScene();
    bool Constructed() const;
    Handle<Scene> GetScene() const;
    Handle<Archive> GetArchive() const;
    // Gives the asset a scene made elsewhere (the editor's new, empty scene); any archive is dropped.
    void SetScene(const Handle<Scene>& scene);

private:
    Handle<Scene> mScene;
    Handle<Archive> mArchive;
};
} // namespace Tvr
