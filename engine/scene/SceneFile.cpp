/*
 * Converts a scene to and from a flat archive of tagged entries, and moves a scene between origin
 * locations. Write emits objects, channels, folders, snapshots, variables and lists; Read sorts
 * the root entries by tag and rebuilds in dependency order, objects first and layer numbers last.
 * Channels and folders are matched by their order among entries of the same tag, not by nesting,
 * so the writing and reading sides must change together. Snapshot entries and compressed previews
 * are handed back in the result instead of being applied to the scene.
 */
#include "engine/scene/SceneFile.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectFinder.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"

#include <stb/stb_image_write.h>

#include <climits>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
using Channel = GameObjectReference::SpecialReferenceValues;

// The built-in range includes its last channel while the custom range excludes its end, hence the
// different comparisons in the loops of Write: 5 to 14 with <=, 1024 to 1151 with <.
constexpr uint64_t kFirstBuiltInChannel = static_cast<uint64_t>(Channel::Red);
constexpr uint64_t kLastBuiltInChannel = static_cast<uint64_t>(Channel::Gray);
constexpr uint64_t kFirstCustomChannel = static_cast<uint64_t>(Channel::FirstCustomChannel);
constexpr uint64_t kEndCustomChannel = static_cast<uint64_t>(Channel::EndCustomChannel);
// A preview header holds the width in bytes 0 to 3, the height in 4 to 7 and the snapshot
// identifier in 8 to 15. WritePreview and ReadPreviews both depend on this layout.
constexpr size_t kPreviewHeaderSize = 16;
constexpr uint64_t kPreviewIdentifierOffset = 8;

bool sLoadInProgress = false;

// Keeps the load flag set for one read, also when reads nest.
class LoadFlag
{
public:
    // Remembers the earlier value, so that the end of an inner read puts back true and the outer
    // read still counts as in progress.
    LoadFlag() : mPrevious(sLoadInProgress) { sLoadInProgress = true; }
    ~LoadFlag() { sLoadInProgress = mPrevious; }
    LoadFlag(const LoadFlag&) = delete;
    LoadFlag& operator=(const LoadFlag&) = delete;

private:
    bool mPrevious;
};

// The entries of the root tags in archive order, gathered in one pass: asking the archive for the n-th
// entry of a type scans from the start each time, which would make a large scene quadratic to load.
struct RootEntries
{
    std::vector<int> objects;
    std::vector<int> channels;
    std::vector<int> channelObjects;
    // Two entries per folder, the layer and then the path, since both carry the same tag.
    std::vector<int> folders;
    std::vector<int> snapshots;
    std::vector<int> previews;
    // The first origin and version entries anywhere, as ReadFirstValue would find them.
    int origin = -1;
    // Stays -1 when the archive has no such entry.
    int version = -1;
};

// Stores entry indices only, not values, so they are valid just for this archive. Unknown tags are
// passed over.
RootEntries CollectEntries(const Archive& archive)
{
    RootEntries entries;
    const int count = archive.GetEntryCount();
    for (int index = 0; index < count; ++index)
    {
        switch (archive.GetType(index))
        {
        case SceneFile::kTagObject:
            entries.objects.push_back(index);
            break;
        case SceneFile::kTagChannel:
            entries.channels.push_back(index);
            break;
        case SceneFile::kTagChannelObject:
            entries.channelObjects.push_back(index);
            break;
        case SceneFile::kTagEmptyFolder:
            entries.folders.push_back(index);
            break;
        case SceneFile::kTagSnapshot:
            entries.snapshots.push_back(index);
            break;
        case SceneFile::kTagPreviewHeader:
            entries.previews.push_back(index);
            break;
        case SceneFile::kTagOrigin:
            // The first entry wins: with origins at indices 4 and 9, 4 is kept.
            entries.origin = entries.origin < 0 ? index : entries.origin;
            break;
        case SceneFile::kTagVersion:
            entries.version = entries.version < 0 ? index : entries.version;
            break;
        default:
            break;
        }
    }
    return entries;
}

// Writes both entries or neither. Read joins the i-th channel entry to the i-th object entry, so a
// lone one would shift every later pair.
void WriteChannel(const Scene& scene, Archive& archive, uint64_t channel)
{
    const Handle<GameObject> object = scene.GetColorChannel(static_cast<Channel>(channel));
    if (!object.Valid())
    {
        return;
    }
    archive.AddValue(SceneFile::kTagChannel, -1, static_cast<uint32_t>(channel));
    archive.AddValue(SceneFile::kTagChannelObject, -1, object->GetPersistentIdentifier());
}

void WritePreview(Archive& archive, const SceneFile::SnapshotSource& snapshots, uint64_t identifier)
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<unsigned char> rgba;
    // The size is computed in 64 bits so that large dimensions do not wrap before the comparison.
    // A 100 by 50 picture needs at least 20000 bytes; with fewer, the compressor would read past
    // the end.
    if (!snapshots.GetPreview(identifier, width, height, rgba) ||
        rgba.size() < static_cast<uint64_t>(width) * height * 4)
    {
        return;
    }
    std::vector<unsigned char> jpeg;
    if (!SceneFile::CompressJPEG(rgba.data(), width, height, SceneFile::kPreviewQuality, jpeg))
    {
        return;
    }
    unsigned char header[kPreviewHeaderSize];
    std::memcpy(header, &width, sizeof(width));
    std::memcpy(header + 4, &height, sizeof(height));
    std::memcpy(header + kPreviewIdentifierOffset, &identifier, sizeof(identifier));
    // The header and the JPEG bytes are locals, so the archive is told to copy them; pointers to
    // them would dangle after the return.
    const int entry = archive.Add(SceneFile::kTagPreviewHeader, -1, header, sizeof(header), true);
    if (entry >= 0)
    {
        // The picture hangs under its header entry, which is how ReadPreviews finds the data that
        // belongs to an identifier.
        archive.Add(SceneFile::kTagPreviewData, entry, jpeg.data(), jpeg.size(), true);
    }
}

// Keeps the pictures compressed. An entry without picture bytes or without a readable identifier
// is skipped, and a later one with the same identifier replaces the earlier.
void ReadPreviews(const Archive& archive, const std::vector<int>& entries, SceneFile::ReadResult& result)
{
    for (int entry : entries)
    {
        uint64_t identifier = 0;
        const int data = archive.FindChildIDByType(SceneFile::kTagPreviewData, entry);
        if (data < 0 || archive.GetLength(data) == 0 || !archive.ReadValue(entry, identifier, kPreviewIdentifierOffset))
        {
            continue;
        }
        SceneFile::Preview preview;
        archive.ReadValue(entry, preview.width);
        archive.ReadValue(entry, preview.height, sizeof(uint32_t));
        const auto* bytes = static_cast<const unsigned char*>(archive.Get(data));
        preview.jpeg.assign(bytes, bytes + archive.GetLength(data));
        result.previews[identifier] = std::move(preview);
    }
}

bool LoadsPreviews(int pool)
{
#ifdef TVR_EDITOR_BUILD
    // Only the editor's own instance shows previews; play-in-editor players never need them.
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetMode() == AppRoot::Mode::Editor;
#else
    (void)pool;
    return false;
#endif
}

// Files without a version stored child positions already multiplied by the parent's scale.
void ConvertLegacyPositions(const std::vector<Handle<GameObject>>& objects)
{
    for (const Handle<GameObject>& object : objects)
    {
        if (!object.Valid() || !object->GetParent().Valid())
        {
            continue;
        }
        const Vector2 position = object->GetLocalPosition();
        const Vector2 scale = object->GetParent()->GetScale();
        // Each axis is converted alone: a stored x of 20 under a parent scale of 2 becomes 10. A
        // parent scale of 0 leaves the stored value, which avoids dividing by zero.
        const Vector2 converted = {position.x != 0.0f && scale.x != 0.0f ? position.x / scale.x : position.x,
                                   position.y != 0.0f && scale.y != 0.0f ? position.y / scale.y : position.y};
        object->SetLocalPosition(converted);
    }
}

// Adds one chunk of encoder output to the end of the buffer; null or empty chunks add nothing.
void WriteAppend(std::vector<unsigned char>& out, const void* data, int size)
{
    if (data != nullptr && size > 0)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
}
} // namespace

// Creates the archive in the scene's own pool; an invalid scene gives an empty handle.
Handle<Archive> SceneFile::Write(const Handle<Scene>& scene, bool playerForm, const SnapshotSource* snapshots)
{
    if (!scene.Valid())
    {
        return Handle<Archive>();
    }
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(scene->GetPool()));
    Write(scene, archive, playerForm, snapshots);
    return archive;
}

// Adds to the archive it is given without clearing it. Every entry made directly here has parent
// -1, the root level, where Read looks for it.
void SceneFile::Write(const Handle<Scene>& scene, Handle<Archive> archive, bool playerForm,
                      const SnapshotSource* snapshots)
{
    if (!scene.Valid() || !archive.Valid())
    {
        return;
    }
    // Editor-internal objects (guidelines and the like) are not part of the document.
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        if (object.Valid() && object->IsHierarchyMember())
        {
            SerializeGameObject(object, archive, -1, playerForm);
        }
    }
    for (uint64_t channel = kFirstBuiltInChannel; channel <= kLastBuiltInChannel; ++channel)
    {
        WriteChannel(*scene, *archive, channel);
    }
    for (uint64_t channel = kFirstCustomChannel; channel < kEndCustomChannel; ++channel)
    {
        WriteChannel(*scene, *archive, channel);
    }
    if (!playerForm)
    {
        for (int i = 0; i < scene->GetEmptyFolderCount(); ++i)
        {
            const char* path = scene->GetEmptyFolderPath(i);
            // Skipping happens before the layer is written, since a layer without its path would
            // put the pairs of all later folders out of step.
            if (path == nullptr || path[0] == '\0')
            {
                continue;
            }
            archive->AddValue(kTagEmptyFolder, -1, static_cast<int32_t>(scene->GetEmptyFolderLayer(i)));
            CopyStringToArchive(archive, kTagEmptyFolder, path, -1);
        }
    }
    if (snapshots != nullptr)
    {
        const int count = snapshots->GetSnapshotCount();
        for (int i = 0; i < count; ++i)
        {
            // Snapshots are written in player form as well; only their pictures are left out. The
            // returned identifier ties the picture to its snapshot.
            const uint64_t identifier = snapshots->SerializeSnapshot(archive, i);
            if (!playerForm)
            {
                WritePreview(*archive, *snapshots, identifier);
            }
        }
    }
    if (scene->GetSceneVariables().Valid())
    {
        scene->GetSceneVariables()->Serialize(archive, -1, playerForm);
    }
    if (scene->GetListDatabase().Valid())
    {
        scene->GetListDatabase()->Serialize(archive, -1, playerForm);
    }
    archive->AddValue(kTagOrigin, -1, scene->GetOriginLocation());
    // The version is a constant for the life of the process, so the archive may point at it.
    archive->Add(kTagVersion, -1, &sSceneVersion, sizeof(sSceneVersion), false);
}

// Expects a scene that is not running a frame: additions would then only be recorded, and the
// finder built from GetObjects would miss them. An invalid scene or archive returns the default
// result.
SceneFile::ReadResult SceneFile::Read(const Handle<Scene>& scene, Handle<Archive> archive)
{
    // Set before the first check and cleared by its destructor, so every return path restores the
    // flag.
    LoadFlag flag;
    ReadResult result;
    if (!scene.Valid() || !archive.Valid())
    {
        return result;
    }
    const int pool = scene->GetPool();
    const RootEntries entries = CollectEntries(*archive);

    // All objects must exist before channels and parents are resolved, because an identifier may
    // name an object that comes later in the archive.
    for (int entry : entries.objects)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
        DeserializeGameObject(object, archive, entry);
        scene->AddObject(object);
    }
    // The finder's copy of the scene's objects: connecting parents must not see the set change under it.
    const ListGameObjectFinder finder(scene->GetObjects());
    // Refers into the finder, which therefore has to outlive every use of this list.
    const std::vector<Handle<GameObject>>& objects = finder.GetObjects();

    // Stops at the shorter list, so an unmatched entry at the end is ignored.
    for (size_t i = 0; i < entries.channelObjects.size() && i < entries.channels.size(); ++i)
    {
        uint32_t channel = 0;
        uint64_t identifier = 0;
        if (!archive->ReadValue(entries.channels[i], channel) ||
            !archive->ReadValue(entries.channelObjects[i], identifier))
        {
            continue;
        }
        scene->SetColorChannel(static_cast<Channel>(channel), finder.FindByIdentifier(identifier));
    }

    // Takes entries in twos: indices 7, 8, 12, 13 give the folders (7, 8) and (12, 13). A single
    // leftover entry is ignored.
    for (size_t k = 0; k + 1 < entries.folders.size(); k += 2)
    {
        int32_t layer = 0;
        std::string path;
        if (archive->ReadValue(entries.folders[k], layer) && archive->ReadString(entries.folders[k + 1], path))
        {
            scene->AddEmptyFolderData(path.c_str(), layer);
        }
    }

    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid())
        {
            object->ConnectParent(finder);
        }
    }
    // A separate pass, so that every object has been through ConnectParent before the first child
    // list is checked.
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid())
        {
            object->ValidateChildList();
        }
    }

    result.snapshotEntries = entries.snapshots;
    if (LoadsPreviews(pool))
    {
        ReadPreviews(*archive, entries.previews, result);
    }

    if (scene->GetSceneVariables().Valid())
    {
        scene->GetSceneVariables()->Deserialize(archive, -1, false);
    }
    if (scene->GetListDatabase().Valid())
    {
        scene->GetListDatabase()->Deserialize(archive, -1, Handle<GameObject>());
    }

    archive->ReadValue(entries.origin, result.storedOrigin);
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (project.Valid())
    {
        const auto projectOrigin = static_cast<uint32_t>(project->GetOriginLocation());
        if (result.storedOrigin != projectOrigin)
        {
            // Without a valid project there is no target location or stage size, and positions
            // stay as stored.
            ConvertOrigin(scene, result.storedOrigin, projectOrigin);
        }
    }

    // Starts at 0, so a file from which no version is read counts as legacy.
    uint32_t version = 0;
    archive->ReadValue(entries.version, version);
    result.legacy = version == 0;
    if (result.legacy)
    {
        // Does not clash with the origin conversion above: that one moves only objects without a
        // parent, this one only objects with one.
        ConvertLegacyPositions(objects);
    }

    // Comes after both objects and empty folders are in place, as they share one numbering: layers
    // 2, 5 and 9 become 0, 1 and 2.
    scene->RecomputeAllSceneLayers();
    return result;
}

// Lets code that Read calls into tell loading from ordinary changes.
bool SceneFile::IsLoadInProgress()
{
    return sLoadInProgress;
}

// Changes positions and the camera's pan only; the scene's own origin value is left to the caller.
void SceneFile::ConvertOrigin(const Handle<Scene>& scene, uint32_t from, uint32_t to)
{
    if (!scene.Valid() || from == to)
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(scene->GetPool());
    const Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (!project.Valid())
    {
        return;
    }
    // Half the stage in each direction: for a 1920 by 1080 stage the offset is (960, 540) towards
    // bottom-left and (-960, -540) towards any other location.
    const float factor = to == static_cast<uint32_t>(Project::OriginLocation::BottomLeft) ? 0.5f : -0.5f;
    const Vector2 offset = {static_cast<float>(project->GetStageWidth()) * factor,
                            static_cast<float>(project->GetStageHeight()) * factor};
    // Children follow their parents.
    const std::vector<Handle<GameObject>> objects = scene->GetObjects();
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid() && !object->GetParent().Valid())
        {
            // The offset is in world units, so it is added to the world position and the sum
            // converted back before it is stored.
            object->SetLocalPosition(object->WorldToLocalSpace(object->LocalToWorldSpace(Vector2::ZERO) + offset));
        }
    }
    // The root needs no check here, because a valid project could only have come from a valid
    // root.
    const Handle<CameraManager> camera = root->GetCameraManager();
    if (camera.Valid())
    {
        camera->SetPan(camera->GetPan() + offset);
    }
}

// Expects four bytes per pixel in rows without padding, width * height * 4 in total, which the
// caller must ensure. On failure the output is empty.
bool SceneFile::CompressJPEG(const unsigned char* rgba, uint32_t width, uint32_t height, int quality,
                             std::vector<unsigned char>& out)
{
    out.clear();
    // The encoder takes its dimensions as int, so larger values are refused before the casts
    // below.
    if (rgba == nullptr || width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
    {
        return false;
    }
    // Captures nothing, so that it converts to the plain function pointer stb expects; the output
    // vector travels through the context argument. The encoder delivers its data in several calls,
    // so each one appends.
    auto append = [](void* context, void* data, int size)
    { WriteAppend(*static_cast<std::vector<unsigned char>*>(context), data, size); };
    const int written =
        stbi_write_jpg_to_func(append, &out, static_cast<int>(width), static_cast<int>(height), 4, rgba, quality);
    // Chunks may have arrived before the encoder reported failure, so the partial picture is
    // dropped.
    if (written == 0)
    {
        out.clear();
        return false;
    }
    return true;
}
} // namespace Tvr
