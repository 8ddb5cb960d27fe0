#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
class GameObject;
class TextComponent;

// Draws text boxes: keeps each box's size and bounds in step, follows embedded variables and typed
// input, bakes the glyph atlases the boxes need (each font and size at most once a frame), rebuilds a
// box's vertices when it changed and queues its mesh. When a game runs it also types the page out, moves
// and blinks the cursor object, fades characters in and starts a page's voice line.
class TextProcessor : public ProcessorKind<MakeTypeID("TEXT"), "TextProcessor", ProcessorPhase::Phase4>
{
public:
    // Where key sounds and voice lines go. The sound manager installs its own; until then nothing plays.
    struct SoundHooks
    {
        // A Sound Effect at the volume.
        void (*playKeySound)(int pool, const char* path, double volume) = nullptr;
        // Exclusive voice slot 1 with a 0.1-second cross-fade.
        void (*playVoice)(int pool, const char* path) = nullptr;
    };
    static void SetSoundHooks(const SoundHooks& hooks);
    static const SoundHooks& GetSoundHooks();

    void Init() override;
    void Process() override;

    int32_t GetLastBakeFrame() const { return mLastBakeFrame; }

    // Older scenes kept an outline and a drop shadow on the text itself: they move into the object's
    // outline component, which is added with those settings when the object has none (an existing one
    // keeps its own). The text's old flags are cleared either way, so this happens once.
    static void PatchLegacyOutline(const Handle<GameObject>& object, const Handle<TextComponent>& text);

private:
    int32_t mLastBakeFrame = -1;
};
} // namespace Tvr
