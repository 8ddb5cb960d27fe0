// Snapshots of the current scene through the interface: recording with a stage thumbnail, updating,
// renaming, deleting, previewing and editing which objects a snapshot holds.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoProject.h"
#include "engine/assets/ImageAsset.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"
#include "engine/scene/Snapshot.h"

#include <cstring>
#include <memory>

namespace Tvr
{
namespace
{
// Index lookup shared by the functions below; they test the returned handle, which covers a
// missing scene and an index without a snapshot alike.
Handle<Snapshot> SnapshotAt(int32_t index)
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
}

// The thumbnail of a width × height picture (channels per pixel) as RGBA, flipped when asked; invalid
// when the picture is unusable.
SnapshotImage MakeThumbnail(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, bool flip)
{
    SnapshotImage image;
    // Every early return hands back the default image, which callers recognise through Valid(), so
    // a bad picture costs the thumbnail and nothing else.
    if (pixels == nullptr || width <= 0 || height <= 0 || channels < 1 || channels > 4)
    {
        return image;
    }
    const int32_t thumbHeight = ThumbnailHeight(width, height);
    // The resized buffer is owned here and released on every return path; the caller's pixels are
    // only read.
    std::unique_ptr<uint8_t[]> resized(
        ImageAsset::ResizeImageBuffer(pixels, width, height, channels, kThumbnailWidth, thumbHeight));
    // A very wide picture can end here: 1000 × 5 gives 0.75, which is cut to a height of 0.
    if (!resized || thumbHeight <= 0)
    {
        return image;
    }
    image.width = static_cast<uint32_t>(kThumbnailWidth);
    image.height = static_cast<uint32_t>(thumbHeight);
    image.rgba.resize(static_cast<size_t>(kThumbnailWidth) * static_cast<size_t>(thumbHeight) * 4);
    for (int32_t y = 0; y < thumbHeight; ++y)
    {
        // Flipping is done on the small copy, row by row: with 84 rows, output row 0 reads source
        // row 83.
        const int32_t sourceRow = flip ? thumbHeight - 1 - y : y;
        for (int32_t x = 0; x < kThumbnailWidth; ++x)
        {
            // Both buffers are packed without row padding, but a source pixel takes as many bytes
            // as it has channels, while an output pixel takes 4.
            const uint8_t* in = resized.get() + (static_cast<size_t>(sourceRow) * kThumbnailWidth + x) * channels;
            uint8_t* out = image.rgba.data() + (static_cast<size_t>(y) * kThumbnailWidth + x) * 4;
            // Grey, grey with alpha, colour, colour with alpha.
            out[0] = in[0];
            out[1] = channels >= 3 ? in[1] : in[0];
            out[2] = channels >= 3 ? in[2] : in[0];
            // Two channels carry alpha in the second byte and four in the last; pictures with one
            // or three have none and become opaque.
            out[3] = channels == 4 ? in[3] : (channels == 2 ? in[1] : 255);
        }
    }
    return image;
}
} // namespace

// The height keeps the picture's proportions at a width of 150, with the fraction cut off: 1920 ×
// 1080 gives 0.5625 × 150 = 84.375, so 84. Unusable sizes give 0, which also avoids dividing by
// zero.
int32_t ThumbnailHeight(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
    {
        return 0;
    }
    return static_cast<int32_t>(static_cast<float>(height) / static_cast<float>(width) * 150.0f);
}

void RecordSnapshot(const uint8_t* pixels, int32_t width, int32_t height, bool flipVertically, int32_t channels,
                    int32_t baseIndex)
{
    TrackAnalyticsEvent("Snapshot_record");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    // A base that names no snapshot records every object, as no base does.
    const int32_t base = scene->GetSnapshot(baseIndex).Valid() ? baseIndex : -1;
    // The snapshot is recorded before the picture is looked at, so it exists even when no
    // thumbnail can be made. The image is then filed under the snapshot's identifier, not its
    // index.
    Handle<Snapshot> snapshot = RecordSnapshotWithUndo(base);
    SnapshotImage thumbnail = MakeThumbnail(pixels, width, height, channels, flipVertically);
    if (snapshot.Valid() && thumbnail.Valid())
    {
        scene->AddSnapshotImage(std::move(thumbnail), snapshot->GetIdentifier());
    }
}

// Expects four channels per pixel with the rows already in the order to be shown, as there are no
// parameters for either. When the picture is unusable the snapshot is still updated, but no new
// image is handed to the scene.
void UpdateSnapshot(int32_t index, const uint8_t* pixels, int32_t width, int32_t height)
{
    TrackAnalyticsEvent("Snapshot_update");
    Handle<Scene> scene = CurrentScene();
    Handle<Snapshot> snapshot = SnapshotAt(index);
    if (!snapshot.Valid())
    {
        return;
    }
    UpdateSnapshotWithUndo(index);
    // The picture is only read: the caller keeps and frees it.
    SnapshotImage thumbnail = MakeThumbnail(pixels, width, height, 4, false);
    if (thumbnail.Valid())
    {
        scene->AddSnapshotImage(std::move(thumbnail), snapshot->GetIdentifier());
    }
}

void RenameSnapshot(int32_t index, const char* name)
{
    QueueOncePerSessionAnalyticsEvent("Snapshot_set_name");
    RenameSnapshotWithUndo(index, name);
}

void DeleteSnapshot(int32_t index)
{
    TrackAnalyticsEvent("Snapshot_delete");
    DeleteSnapshotWithUndo(index);
}

void SelectSnapshot(int32_t index)
{
    TrackAnalyticsEvent("Snapshot_select");
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid())
    {
        scene->SelectSnapshot(index);
    }
}

// Counted under the same event as selecting a snapshot.
void DeselectSnapshot()
{
    TrackAnalyticsEvent("Snapshot_select");
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid())
    {
        scene->ClearSnapshot();
    }
}

// Works on the snapshot directly, whereas recording, updating, renaming and deleting go through
// the helpers that keep an undo step.
void AddSelectionToSnapshot(int32_t index)
{
    Handle<Snapshot> snapshot = SnapshotAt(index);
    if (snapshot.Valid())
    {
        for (const Handle<GameObject>& object : SelectedGameObjects())
        {
            snapshot->AddObject(object);
        }
    }
}

void RemoveSelectionFromSnapshot(int32_t index)
{
    Handle<Snapshot> snapshot = SnapshotAt(index);
    if (snapshot.Valid())
    {
        for (const Handle<GameObject>& object : SelectedGameObjects())
        {
            // Objects are removed by persistent identifier, not by the unique one that the
            // selection functions use.
            snapshot->RemoveObject(object->GetPersistentIdentifier());
        }
    }
}

void ClearSnapshotObjects(int32_t index)
{
    Handle<Snapshot> snapshot = SnapshotAt(index);
    if (snapshot.Valid())
    {
        snapshot->RemoveAllObjects();
    }
}

bool IsSceneSnapshotDirty(int32_t index)
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() && scene->IsSnapshotDirty(index);
}

// Takes the persistent identifier. Membership is read from the record's object handle: a record
// without a valid object means the object is not held.
bool IsObjectInSnapshot(uint64_t persistentIdentifier, int32_t index)
{
    Handle<Snapshot> snapshot = SnapshotAt(index);
    return snapshot.Valid() && snapshot->GetObjectRecord(persistentIdentifier).object.Valid();
}

int32_t GetSnapshotCount()
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() ? scene->GetSnapshotCount() : 0;
}

// Null stands for no snapshot or no name, so callers must test it before using the text.
const char* GetSnapshotName(int32_t index)
{
    Handle<Snapshot> snapshot = SnapshotAt(index);
    Handle<StringObject> name = snapshot.Valid() ? snapshot->GetName() : Handle<StringObject>();
    return name.Valid() ? name->CString() : nullptr;
}

// The outputs are written only when a valid image is found, so the caller has to initialise them
// to recognise failure. The pixels are RGBA, width × height × 4 bytes, and point into the image
// the scene holds: they must not be freed, nor used after that image is replaced or removed.
void GetSnapshotImagePixels(int32_t index, const uint8_t** pixels, int32_t& width, int32_t& height)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || pixels == nullptr)
    {
        return;
    }
    const SnapshotImage* image = scene->GetSnapshotImage(scene->GetSnapshotIdentifier(index));
    if (image != nullptr && image->Valid())
    {
        *pixels = image->rgba.data();
        width = static_cast<int32_t>(image->width);
        height = static_cast<int32_t>(image->height);
    }
}

bool IsSnapshotPreviewing()
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() && scene->IsPreviewingSnapshot();
}
} // namespace Tvr
