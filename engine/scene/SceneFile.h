#pragma once
// The scene document (extension "sne"): one archive whose root entries hold the scene's game objects,
// its colour channel assignments, its empty layer folders, its snapshots with their preview images, its
// own variables and lists, the origin location its positions were laid out for and the format version.

#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Archive;
class Scene;

// The version written into every scene file. A file without it (or with 0) stores child positions
// already multiplied by the parent's scale.
inline constexpr uint32_t sSceneVersion = 1;

class SceneFile
{
public:
    /* Root tags */
    static constexpr int kTagObject = MakeTypeID("GOBJ");
    static constexpr int kTagChannel = MakeTypeID("CCHI");
    static constexpr int kTagChannelObject = MakeTypeID("CCHD");
    static constexpr int kTagEmptyFolder = MakeTypeID("SEFD");
    static constexpr int kTagSnapshot = MakeTypeID("SNAP");
    static constexpr int kTagPreviewHeader = MakeTypeID("SNID");
    static constexpr int kTagPreviewData = MakeTypeID("SNDT");
    static constexpr int kTagVariables = MakeTypeID("VRDB");
    static constexpr int kTagLists = MakeTypeID("LIST");
    static constexpr int kTagOrigin = MakeTypeID("SCND");
    static constexpr int kTagVersion = MakeTypeID("SVER");

    static constexpr int kPreviewQuality = 50;

    // What the scene holds of its snapshots, which the file carries but the scene's public face does not
    // show: the writer asks for each snapshot record and its preview in list order.
    class SnapshotSource
    {
    public:
        virtual ~SnapshotSource() = default;
        virtual int GetSnapshotCount() const = 0;
        // Adds the index-th snapshot's 'SNAP' record at the archive root and returns its identifier.
        virtual uint64_t SerializeSnapshot(Handle<Archive> archive, int index) const = 0;
        // The snapshot's preview as tightly packed RGBA rows; false when it has none.
        virtual bool GetPreview(uint64_t identifier, uint32_t& width, uint32_t& height,
                                std::vector<unsigned char>& rgba) const = 0;
    };

    // A preview image as stored: the header's size and the compressed bytes, kept whatever they decode to.
    struct Preview
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<unsigned char> jpeg;
    };

    // What reading found that the scene keeps itself.
    struct ReadResult
    {
        // The 'SNAP' entries in archive order, for the scene to turn into snapshots.
        std::vector<int> snapshotEntries;
        // By snapshot identifier; a later preview replaces an earlier one. Filled only in an editor
        // instance of the editor build: players never load previews.
        std::map<uint64_t, Preview> previews;
        // The origin location the file was laid out for ('SCND', 0 when missing).
        uint32_t storedOrigin = 0;
        // True when 'SVER' was missing or 0.
        bool legacy = true;
    };

    // Builds a new archive in the scene's pool. With playerForm set, empty layer folders and preview
    // images are left out, and the flag is handed on to every object, the variables and the lists.
    static Handle<Archive> Write(const Handle<Scene>& scene, bool playerForm, const SnapshotSource* snapshots);
    // Adds the scene's entries to an archive that is expected to be empty.
    static void Write(const Handle<Scene>& scene, Handle<Archive> archive, bool playerForm,
                      const SnapshotSource* snapshots);
    // Fills a freshly constructed scene from a scene archive. Never fails: a damaged archive yields a
    // scene of whatever could be read, and an empty or invalid one a scene without objects.
    static ReadResult Read(const Handle<Scene>& scene, Handle<Archive> archive);
    // True exactly while Read runs; the editor consults it to hold back its paste-time name matching.
    static bool IsLoadInProgress();

    // Moves every root object by half the stage size so that the scene keeps its look when its origin
    // location changes (0 bottom-left, 1 centre), and the camera's pan with it. Nothing for equal
    // locations or without a project.
    static void ConvertOrigin(const Handle<Scene>& scene, uint32_t from, uint32_t to);

    // JPEG at the given quality; false (out empty) for an empty or unreadable image.
    static bool CompressJPEG(const unsigned char* rgba, uint32_t width, uint32_t height, int quality,
                             std::vector<unsigned char>& out);
};
} // namespace Tvr
