/*
 * Records two kinds of edit as whole states before and after: the content of a Sprite Animation
 * component and the level-0 pixels of an image. For a component, FrameAnimationEdit captures the
 * state when it is constructed and again in Close, and a difference becomes one checkpoint whose
 * Undo and Redo rebuild the component from a state. For an image, the record owns a copy of the
 * old pixels and takes the new ones at the first undo. The component is looked up by object
 * identifier at each step, while the image is held by handle, and a step whose subject is missing
 * does nothing.
 */
#include "editor/undo/UndoAnimation.h"

#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <cstring>

namespace Tvr
{
namespace
{
bool SameRect(const FrameAnimationComponent::FrameRect& a, const FrameAnimationComponent::FrameRect& b)
{
    return a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.topLeftX == b.topLeftX && a.topLeftY == b.topLeftY &&
           a.bottomRightX == b.bottomRightX && a.bottomRightY == b.bottomRightY;
}

bool SameRects(const std::vector<FrameAnimationComponent::FrameRect>& a,
               const std::vector<FrameAnimationComponent::FrameRect>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!SameRect(a[i], b[i]))
        {
            return false;
        }
    }
    return true;
}

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Written as a negated equality so that a NaN counts as a difference, also against itself;
        // an edit that leaves one in a hold time is therefore recorded.
        if (!(a[i] == b[i]))
        {
            return false;
        }
    }
    return true;
}
} // namespace

Handle<FrameAnimationComponent> FindFrameAnimationComponent(uint64_t objectId)
{
    Handle<GameObject> object = FindGameObjectByID(objectId);
    return object.Valid() ? object->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
}

// Starting from a default state matters when the object or component is missing: two such captures
// compare equal, so an edit of nothing leaves no record.
void FrameAnimationState::Capture(uint64_t objectId)
{
    *this = FrameAnimationState();
    Handle<FrameAnimationComponent> component = FindFrameAnimationComponent(objectId);
    if (!component.Valid())
    {
        return;
    }
    frameRects = component->GetFrames();
    spriteRecords = component->GetSpriteLibrary();
    playOnStart = component->GetPlayOnStart();
    rewindWhenDisabled = component->GetRewindWhenDisabled();
    for (const FrameAnimationComponent::Sequence& source : component->GetSequences())
    {
        Sequence sequence;
        sequence.sequenceName = source.name.Valid() ? source.name->GetStdString() : "";
        sequence.frameIndices = source.frames;
        sequence.holdTimes = source.holds;
        sequence.playMode = static_cast<int32_t>(source.mode);
        sequence.transition = static_cast<int32_t>(source.transition);
        sequence.totalDuration = source.length;
        for (const FrameAnimationComponent::FrameEvent& event : source.events)
        {
            Event copy;
            copy.eventType = static_cast<int32_t>(event.type);
            // An event without a target reference is stored with all bits set, the same value a
            // default Event has, so both compare equal.
            copy.objectId = event.targetReference.Valid() ? event.targetReference->GetValue() : ~0ull;
            copy.eventName = event.name.Valid() ? event.name->GetStdString() : "";
            copy.eventTime = event.time;
            sequence.frameEvents.push_back(std::move(copy));
        }
        sequences.push_back(std::move(sequence));
    }
}

// The scalar flags and the sizes are compared before the contents, and the equal sizes are what
// lets the loops index both sides with one counter.
bool FrameAnimationState::operator==(const FrameAnimationState& other) const
{
    if (playOnStart != other.playOnStart || rewindWhenDisabled != other.rewindWhenDisabled ||
        sequences.size() != other.sequences.size() || !SameRects(frameRects, other.frameRects) ||
        !SameRects(spriteRecords, other.spriteRecords))
    {
        return false;
    }
    for (size_t i = 0; i < sequences.size(); ++i)
    {
        const Sequence& a = sequences[i];
        const Sequence& b = other.sequences[i];
        if (a.sequenceName != b.sequenceName || a.playMode != b.playMode || a.transition != b.transition ||
            !(a.totalDuration == b.totalDuration) || a.frameIndices != b.frameIndices ||
            !SameFloats(a.holdTimes, b.holdTimes) || a.frameEvents.size() != b.frameEvents.size())
        {
            return false;
        }
        for (size_t j = 0; j < a.frameEvents.size(); ++j)
        {
            const Event& x = a.frameEvents[j];
            const Event& y = b.frameEvents[j];
            if (x.eventType != y.eventType || x.objectId != y.objectId || !(x.eventTime == y.eventTime) ||
                x.eventName != y.eventName)
            {
                return false;
            }
        }
    }
    return true;
}

void FrameAnimationState::Apply(uint64_t objectId) const
{
    Handle<FrameAnimationComponent> component = FindFrameAnimationComponent(objectId);
    if (!component.Valid())
    {
        return;
    }
    // The calls below add to what the component holds, so without this the restored rectangles and
    // sequences would follow the current ones.
    component->ClearAll();
    for (const FrameAnimationComponent::FrameRect& rect : frameRects)
    {
        component->AddRect(rect);
    }
    component->SetSpriteLibrary(spriteRecords);
    for (const Sequence& sequence : sequences)
    {
        const int index = component->CreateSequence(sequence.sequenceName.c_str());
        // Frames and hold times are two parallel lists, and a frame needs both: with 5 indices and
        // 4 times, 4 frames are added.
        for (size_t j = 0; j < sequence.frameIndices.size() && j < sequence.holdTimes.size(); ++j)
        {
            component->AddFrame(index, sequence.frameIndices[j], sequence.holdTimes[j]);
        }
        for (const Event& event : sequence.frameEvents)
        {
            component->AddEvent(index, static_cast<ClipFrameEventType>(event.eventType), event.eventTime,
                                event.objectId, event.eventName.c_str());
        }
        component->SetMode(index, static_cast<ClipPlayMode>(sequence.playMode));
        component->SetTransition(index, static_cast<FrameAnimationComponent::Transition>(sequence.transition));
        // Set after the frames and events are in, so the recorded length is the one that stands
        // whatever adding them did to it.
        component->SetSequenceLength(index, sequence.totalDuration);
    }
    component->SetPlayOnStart(playOnStart);
    component->SetRewindWhenDisabled(rewindWhenDisabled);
    // Moves the revision on from its current value instead of restoring an old one, so whoever
    // compares revisions sees the rebuild as a change, on undo as well as on redo.
    component->SetRevision(component->GetRevision() + 1);
}

// Keeps the identifier and full copies of both states, so the record depends neither on the
// component object nor on the caller's states staying alive.
void UndoChangeFrameAnimation::Setup(uint64_t objectId, const FrameAnimationState& beforeState,
                                     const FrameAnimationState& afterState)
{
    mObjectId = objectId;
    mBefore = beforeState;
    mAfter = afterState;
}

void UndoChangeFrameAnimation::Undo()
{
    mBefore.Apply(mObjectId);
}

void UndoChangeFrameAnimation::Redo()
{
    mAfter.Apply(mObjectId);
}

// Must be constructed before the first change, since the state found now is what Undo goes back
// to.
FrameAnimationEdit::FrameAnimationEdit(uint64_t objectId, const char* title)
    : mObjectId(objectId), mTitle(title != nullptr ? title : ""), mOpen(true)
{
    mBefore.Capture(objectId);
}

void FrameAnimationEdit::Close()
{
    Handle<AppRoot> root = FindCurrentAppRoot();
    // Without an application root an empty history is passed on, which still closes the edit.
    Close(root.Valid() ? root->GetUndoManager() : Handle<UndoManager>());
}

void FrameAnimationEdit::Close(const Handle<UndoManager>& history)
{
    if (!mOpen)
    {
        return;
    }
    // Cleared before the checks, so a second Close does nothing even when the first one recorded
    // nothing.
    mOpen = false;
    FrameAnimationState after;
    after.Capture(mObjectId);
    if (mBefore == after || !history.Valid())
    {
        return;
    }
    Handle<UndoChangeFrameAnimation> record =
        CreateCheckpoint<UndoChangeFrameAnimation>(mTitle.c_str(), history->GetPool());
    record->Setup(mObjectId, mBefore, after);
    history->AddCheckpoint(record);
}

/* Image pixels */

void UndoChangeImageBits::Init()
{
    // The pointers are cleared without being freed, so this is for a record that owns no buffers
    // yet; Shutdown is what releases them.
    Checkpoint::Init();
    mBeforePixels = nullptr;
    mAfterPixels = nullptr;
    mPixelBytes = 0;
    writeBack = false;
}

void UndoChangeImageBits::Shutdown()
{
    delete[] mBeforePixels;
    delete[] mAfterPixels;
    mBeforePixels = nullptr;
    mAfterPixels = nullptr;
}

void UndoChangeImageBits::Setup(const Handle<ImageAsset>& image, uint8_t* beforePixels)
{
    delete[] mBeforePixels;
    mImage = image;
    mBeforePixels = beforePixels;
    mPixelBytes = 0;
    if (image.Valid() && !image->GetLevels().empty())
    {
        // A 64 by 32 image with 4 channels gives 8192 bytes. The factors are widened before
        // multiplying, so the product is not formed in int. An image without levels leaves 0,
        // which turns Undo and Redo into no-ops.
        mPixelBytes = static_cast<uint64_t>(image->GetWidth()) * static_cast<uint64_t>(image->GetHeight()) *
                      static_cast<uint64_t>(image->GetChannels());
    }
}

bool UndoChangeImageBits::SizeMatches() const
{
    if (!mImage.Valid() || mImage->GetLevels().empty() || mImage->GetPixels() == nullptr)
    {
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(mImage->GetWidth()) * static_cast<uint64_t>(mImage->GetHeight()) *
                           static_cast<uint64_t>(mImage->GetChannels());
    // The copies in Undo and CopyIn run over mPixelBytes, so a smaller image would be read and
    // written past its end.
    if (bytes != mPixelBytes)
    {
        TVR_LOG_MESSAGE("Image \"%s\" changed size since the edit (%llu bytes, recorded %llu): its pixels are not "
                        "restored",
                        mImage->GetPath(), static_cast<unsigned long long>(bytes),
                        static_cast<unsigned long long>(mPixelBytes));
        return false;
    }
    return true;
}

// Expects SizeMatches to have passed. Only level 0 is written, so the image is marked for a new
// upload and its smaller levels as outdated; the file comes last because it is encoded from the
// pixels just copied in.
void UndoChangeImageBits::CopyIn(const uint8_t* pixels)
{
    std::memcpy(mImage->GetPixels(), pixels, static_cast<size_t>(mPixelBytes));
    mImage->SetNeedsUpload(true);
    mImage->SetMipsDirty(true);
    if (writeBack)
    {
        WriteFile();
    }
}

void UndoChangeImageBits::WriteFile() const
{
    uint8_t* png = nullptr;
    size_t size = 0;
    mImage->CompressPNG(&png, size);
    if (png == nullptr || size == 0)
    {
        // The encoded buffer belongs to this function and is freed on both ways out. An empty
        // result returns before Save, which leaves the existing file as it is.
        delete[] png;
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AssetDatabase> database = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    Handle<StorageInterface> storage = root.Valid() ? root->GetPlainFileStorage() : Handle<StorageInterface>();
    if (database.Valid() && storage.Valid())
    {
        Handle<StringObject> path = StringObject::CreateFromCString(database->GetAssetDirectory(), GetPool());
        path->Append(mImage->GetPath());
        storage->Save(path->CString(), png, size);
    }
    delete[] png;
}

void UndoChangeImageBits::Undo()
{
    if (mBeforePixels == nullptr || mPixelBytes == 0 || !SizeMatches())
    {
        return;
    }
    if (mAfterPixels == nullptr)
    {
        // The first undo takes the state after the change.
        mAfterPixels = new uint8_t[mPixelBytes];
        // Must happen before CopyIn overwrites the pixels. Later undos keep this first copy, and
        // until one exists Redo has nothing to apply and returns.
        std::memcpy(mAfterPixels, mImage->GetPixels(), static_cast<size_t>(mPixelBytes));
    }
    CopyIn(mBeforePixels);
}

void UndoChangeImageBits::Redo()
{
    if (mAfterPixels == nullptr || mPixelBytes == 0 || !SizeMatches())
    {
        return;
    }
    CopyIn(mAfterPixels);
}

void RemoveImageColorWithUndo(const Handle<ImageAsset>& image, int x, int y, float tolerance)
{
    if (!image.Valid() || image->GetLevels().empty() || image->GetPixels() == nullptr)
    {
        return;
    }
    const size_t bytes = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()) *
                         static_cast<size_t>(image->GetChannels());
    auto* before = new uint8_t[bytes];
    // Copied before the conversion, which works on the image's own pixels. The buffer is freed
    // here on each early return below and passes to the record in Setup.
    std::memcpy(before, image->GetPixels(), bytes);
    image->ConvertClearColorToAlpha(x, y, tolerance);
    const size_t after = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()) *
                         static_cast<size_t>(image->GetChannels());
    // For instance, going from 3 to 4 channels would turn the 6144 bytes of a 64 by 32 image into
    // 8192. The conversion itself stands; only the record is given up.
    if (after != bytes)
    {
        // The record copies one size in and out; an edit that changed the size cannot be taken back by it.
        TVR_LOG_MESSAGE("Image \"%s\" changed size while its colour was removed: the edit is not recorded",
                        image->GetPath());
        delete[] before;
        return;
    }
    Handle<AppRoot> root = FindCurrentAppRoot();
    Handle<UndoManager> manager = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
    if (!manager.Valid())
    {
        delete[] before;
        return;
    }
    Handle<UndoChangeImageBits> record = CreateCheckpoint<UndoChangeImageBits>("Remove Image Color", root->GetPool());
    record->Setup(image, before);
    // Makes later undos and redos save the image as PNG too, so that the file follows the pixels.
    record->writeBack = true;
    manager->AddCheckpoint(record);
}
} // namespace Tvr
