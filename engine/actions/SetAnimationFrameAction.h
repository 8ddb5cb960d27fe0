#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// The command names, in command order; the summary names a command by them.
extern const char* const sAnimCommandNames[8];

// Sends one playback command to every sprite animation, flipbook, animation and particle emitter of the
// target object, in component order; sprite-animation commands may name a clip (a sequence).
class SetAnimationFrameAction : public ActionKind<SetAnimationFrameAction, MakeTypeID("STAF")>
{
public:
    enum Command : uint32_t
    {
        SetFrame = 0,
        Pause = 1,
        Play = 2,
        Rewind = 3,
        Stop = 4,
        QueueNextClip = 5,
        SetTime = 6,
        PlayIfNotAlreadyPlaying = 7,
    };

    static const SettingTable<SetAnimationFrameAction>& Settings();

    void Run() override;

    // Offers the clips of the target's first sprite animation.
    FieldInstance* GetInfo(bool duplicate) override;
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    ValueReference& GetFrame() { return mFrame; }
    ValueReference& GetTime() { return mTime; }
    void SetCommand(uint32_t command) { mCommand = command; }
    uint32_t GetCommand() const { return mCommand; }
    void SetClip(int32_t clip) { mClip = clip; }
    int32_t GetClip() const { return mClip; }
    // The editor's clip names, rebuilt by GetInfo from the target's first sprite animation.
    const std::vector<const char*>& GetClipNames() const { return mClipNames; }

private:
    void RefreshClipNames();

    Handle<GameObjectReference> mTarget;
    ValueReference mFrame;
    ValueReference mTime;
    uint32_t mCommand = Play;
    int32_t mClip = -1;
    std::vector<std::string> mClipNameStore;
    std::vector<const char*> mClipNames;
};
} // namespace Tvr
