#pragma once
// A scripted run of the player: input played into the window at set frames, screenshots taken on the
// way, and checks of the scene and variables the game has reached. One step a line:
//   <frame> mouse-down|mouse-up|mouse-move <x> <y>   x and y as fractions of the window from its top-left
//   <frame> key-down|key-up <macOS key code>
//   <frame> screenshot <file name>                    the frame drawn then, as a PNG in the screenshot folder
//   <frame> expect-scene <scene path>                 the current scene must be this one
//   <frame> expect-variable project|scene <name> <number>   within 1e-4
//   <frame> wait-scene <scene path>                   from that frame, holds the script until the scene is
//                                                     current
// Frames count from the start (frame 0 comes before the first drawn frame) and, after a wait-scene, from
// the frame its scene became current; they never go back within such a stretch. Lines starting with '#'
// are comments.

#include "platform/HostEvents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlayerScript
{
public:
    // A wait for a scene that has not come after this many frames fails the run: a game that never gets
    // there must not hold a scripted run for ever.
    static constexpr int kWaitSceneFrames = 1200;

    // What the script needs of the player, so that it can be played without one.
    struct Player
    {
        std::function<void(const Tvr::HostPlatform::HostEvent&)> input;
        // Asks for the coming frame to be written to the named file (a plain name: no folders).
        std::function<void(const std::string&)> screenshot;
        std::function<std::string()> scenePath;
        std::function<bool(const std::string& scope, const std::string& name, double& value)> readVariable;
    };

    // False, with what is wrong in error, for a file that cannot be read, a line it does not know or
    // frames that go back.
    bool Load(const std::string& path, uint32_t windowId, std::string& error);
    bool IsEmpty() const { return mSteps.empty(); }

    // Plays every step due before frame `frame` is drawn.
    void Play(int frame, const Player& player);
    // Every step played (or the run given up on a wait that timed out).
    bool IsFinished() const { return mNext >= mSteps.size(); }
    // Failed checks and timed-out waits, each already reported on standard error.
    int GetFailures() const { return mFailures; }
    // The run ended (the game quit, the window closed) with steps left: reported and counted as a failure,
    // since the checks among them were never made.
    void EndedEarly();

private:
    enum class Kind
    {
        Input,
        Screenshot,
        ExpectScene,
        ExpectVariable,
        WaitScene,
    };
    struct Step
    {
        Kind kind = Kind::Input;
        int frame = 0;
        int line = 0;
        Tvr::HostPlatform::HostEvent event;
        std::string text; // scene path, file name or variable name
        std::string scope;
        double value = 0.0;
    };

    bool ParseLine(const std::string& line, uint32_t windowId, Step& step) const;
    void Fail(const Step& step, const std::string& what);

    std::string mPath;
    std::vector<Step> mSteps;
    size_t mNext = 0;
    int mBase = 0;
    int mWaitStart = -1;
    int mFailures = 0;
};
