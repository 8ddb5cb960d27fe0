#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Archive;
class GameObject;
class ReferenceMonitor;
class Scene;

// A snippet file ("snip"): a reusable tree of game objects, kept as an object-tree archive whose records
// are indexed by the identifier each object had when the snippet was saved. Every object of a saved or
// placed tree carries a snippet component naming this asset and that source identifier; that is how a
// reload finds the instances in a scene and rebuilds them.
//
// Background loads decode into a separate target on a worker; the archive and the index of a registered
// asset are replaced only on the main thread, so placing and refreshing never see them change underneath.
class SnippetAsset : public Asset
{
public:
    ~SnippetAsset() override;
    // Clears the refresh flag.
    void Init() override;

    // Builds the archive and the record index and sets the refresh flag. No bytes set the load-failed flag
    // and leave no archive; bytes the archive rejects still leave an archive of whatever it could read.
    // False when the archive took the bytes over.
    bool DecodeRawData(const uint8_t* data, int size) override;
    void Discard() override;
    bool Loaded() const override;
    // One snippet may serve the object pools of several engine instances.
    bool SharableAcrossPools() const override { return true; }
    // The encoded archive in a new buffer the caller owns (false); null and 0 without an archive.
    bool GetRawData(uint8_t** data, size_t& size, bool unused) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    // Takes the target's archive, index, refresh flag and what the decode found damaged.
    void TakeDecodedData(Asset& decoded) override;
    // Notes a file read only in part as damaged (so that nothing writes what was read over it unasked), and
    // one read whole as whole.
    void CompleteDecode() override;

    // Makes the tree under root the snippet's contents, tagging it first: the saved tree itself becomes an
    // instance. The caller writes GetRawData's buffer to the file.
    void ArchiveObjectHierarchy(const Handle<GameObject>& root);
    // Gives the object and its descendants a snippet component (an existing one keeps the asset it names)
    // and sets each component's source identifier to the object's identifier.
    void AddSnippetComponentToTree(const Handle<GameObject>& object);
    // Places a new copy of the tree into the scene, above everything already there, with the folder path
    // (may be null) put in front of each object's layer folder. The root, or empty for an empty scene
    // handle, an unloaded snippet or a snippet without object records.
    Handle<GameObject> CreateInstance(const Handle<Scene>& scene, const char* folderPath);
    // Rebuilds every instance of this snippet in the scene from the current contents, keeping each
    // instance root's placement, layer, enabled flag, parent, sibling position and selection, and the
    // identity of matched objects in the eyes of references. The instance whose root is kept (the tree the
    // snippet was just made from, which holds its contents already) is left as it is.
    void RefreshSceneInstances(const Handle<Scene>& scene, const GameObject* kept = nullptr);
    // Pairs the old instance's objects (from oldObject down, while they carry snippet components) with
    // the fresh copy by source identifier: each counterpart takes the old layer, and the monitor (may be
    // empty) learns that the old identifier became the counterpart's.
    void MatchObjects(const Handle<GameObject>& oldObject, std::vector<Handle<GameObject>>& fresh,
                      const Handle<ReferenceMonitor>& monitor);

    Handle<Archive> GetArchive() const { return mArchive; }
    const std::map<uint64_t, int32_t>& GetRecordIndexByIdentifier() const { return mRecordIndexByIdentifier; }
    // Set by every decode; cleared by placing and refreshing. The snippet processor reads it each frame.
    bool GetRefreshPending() const { return mRefreshPending.load(std::memory_order_acquire) != 0; }
    void SetRefreshPending(bool pending) { mRefreshPending.store(pending ? 1 : 0, std::memory_order_release); }

private:
    void BuildRecordIndex();

    Handle<Archive> mArchive;
    // Source identifier -> position among the archive's object records (and so in an unarchived copy).
    std::map<uint64_t, int32_t> mRecordIndexByIdentifier;
    // A decode may set it on a worker while the main thread reads it.
    std::atomic<uint8_t> mRefreshPending{0};
    // The last decode's archive rejected the bytes: only the entries before the damage were read.
    bool mDamaged = false;
};
} // namespace Tvr
