#pragma once
// Edits that are not field edits: the whole content of a Sprite Animation component, and the pixels of an
// image asset (with its file written back).

#include "editor/undo/UndoManager.h"
#include "engine/components/FrameAnimationComponent.h"

#include <string>
#include <vector>

namespace Tvr
{
class ImageAsset;

// What the record restores of a Sprite Animation component.
struct FrameAnimationState
{
    struct Event
    {
        int32_t eventType = 0;
        uint64_t objectId = ~0ull;
        std::string eventName;
        float eventTime = 0.0f;
    };
    struct Sequence
    {
        std::string sequenceName;
        std::vector<int32_t> frameIndices;
        std::vector<float> holdTimes;
        std::vector<Event> frameEvents;
        int32_t playMode = 0;
        int32_t transition = 0;
        float totalDuration = 0.0f;
    };

    std::vector<FrameAnimationComponent::FrameRect> frameRects;
    std::vector<FrameAnimationComponent::FrameRect> spriteRecords;
    std::vector<Sequence> sequences;
    int32_t playOnStart = -1;
    bool rewindWhenDisabled = false;

    // Empties the state, then fills it from the component of the object with that editor identifier.
    void Capture(uint64_t objectId);
    // Floats compare exactly; a NaN never equals anything.
    bool operator==(const FrameAnimationState& other) const;
    // Rebuilds the object's component from the state; nothing when it has none.
    void Apply(uint64_t objectId) const;
};

// The first Sprite Animation component of the game object with that editor identifier; empty when the
// object or the component is missing.
Handle<FrameAnimationComponent> FindFrameAnimationComponent(uint64_t objectId);

class UndoChangeFrameAnimation : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UFRA"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Setup(uint64_t objectId, const FrameAnimationState& beforeState, const FrameAnimationState& afterState);
    void Undo() override;
    void Redo() override;

private:
    uint64_t mObjectId = 0;
    FrameAnimationState mBefore;
    FrameAnimationState mAfter;
};

class UndoChangeImageBits : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UIMG"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Init() override;
    void Shutdown() override;

    // Takes ownership of the copy of the level-0 pixels made before the change (allocated with new[]).
    void Setup(const Handle<ImageAsset>& image, uint8_t* beforePixels);
    void Undo() override;
    void Redo() override;

    bool writeBack = false;

private:
    // The image's level 0 still holds exactly the bytes recorded; a reload with other dimensions is skipped.
    bool SizeMatches() const;
    void CopyIn(const uint8_t* pixels);
    void WriteFile() const;

    Handle<ImageAsset> mImage;
    uint8_t* mBeforePixels = nullptr;
    uint8_t* mAfterPixels = nullptr;
    uint64_t mPixelBytes = 0;
};

// An edit of a Sprite Animation component: opened with a title, closed after the changes; closing records
// one checkpoint when anything differs.
class FrameAnimationEdit
{
public:
    FrameAnimationEdit(uint64_t objectId, const char* title);
    // Into the current instance's history.
    void Close();
    // Into the given history (none: closes without a record).
    void Close(const Handle<UndoManager>& history);

private:
    uint64_t mObjectId = 0;
    std::string mTitle;
    FrameAnimationState mBefore;
    bool mOpen = false;
};

// "Remove Image Color": makes the colour at the pixel transparent, recorded with the file written back.
void RemoveImageColorWithUndo(const Handle<ImageAsset>& image, int x, int y, float tolerance);
} // namespace Tvr
