/*
 * Parses a script file into an ordered list of steps and plays them against callbacks supplied by
 * the caller. Load has to come first, since it fills the list that Play walks with one cursor;
 * Play then expects frame numbers that do not go down. A step's frame is relative to a base that
 * moves whenever a wait for a scene succeeds. Failed checks are counted and printed while the run
 * carries on, and only a wait that times out drops the remaining steps.
 */
#include "player_macos/PlayerScript.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

bool PlayerScript::Load(const std::string& path, uint32_t windowId, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "Unable to read the script " + path;
        return false;
    }
    mPath = path;
    mSteps.clear();
    mNext = 0;
    std::string line;
    int number = 0;
    int lastFrame = 0;
    while (std::getline(file, line))
    {
        ++number;
        // Counting '\r' as blank lets empty lines of a file with CRLF endings be skipped too.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
        {
            continue;
        }
        Step step;
        step.line = number;
        if (!ParseLine(line, windowId, step))
        {
            error = path + ":" + std::to_string(number) + " is not a script line: " + line;
            return false;
        }
        if (step.frame < lastFrame)
        {
            error = path + ":" + std::to_string(number) + " goes back to frame " + std::to_string(step.frame) +
                    " after frame " + std::to_string(lastFrame);
            return false;
        }
        // Steps after a wait count from the frame its scene arrives, so the order check starts
        // over: "100 wait-scene A" may be followed by "5 screenshot a.png", while 5 after a plain
        // step at 100 is refused.
        lastFrame = step.kind == Kind::WaitScene ? 0 : step.frame;
        mSteps.push_back(std::move(step));
    }
    return true;
}

bool PlayerScript::ParseLine(const std::string& line, uint32_t windowId, Step& step) const
{
    using Tvr::HostPlatform::HostEventType;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> step.frame >> kind) || step.frame < 0)
    {
        return false;
    }
    bool read = false;
    if (kind == "mouse-down" || kind == "mouse-up" || kind == "mouse-move")
    {
        Tvr::HostPlatform::HostEvent& event = step.event;
        event.windowId = windowId;
        event.type = kind == "mouse-down" ? HostEventType::MouseDown
                     : kind == "mouse-up" ? HostEventType::MouseUp
                                          : HostEventType::MouseMove;
        event.clicks = 1;
        // Fractions of the window here; points when played, with the window's size of that frame.
        read = static_cast<bool>(words >> event.x >> event.y) && event.x >= 0.0f && event.x <= 1.0f &&
               event.y >= 0.0f && event.y <= 1.0f;
    }
    else if (kind == "key-down" || kind == "key-up")
    {
        step.event.windowId = windowId;
        step.event.type = kind == "key-down" ? HostEventType::KeyDown : HostEventType::KeyUp;
        read = static_cast<bool>(words >> step.event.keyCode);
    }
    else if (kind == "screenshot")
    {
        step.kind = Kind::Screenshot;
        // A plain file name: a script writes only into the folder the command line chose.
        read = static_cast<bool>(words >> step.text) && step.text.find('/') == std::string::npos && step.text != "." &&
               step.text != "..";
    }
    else if (kind == "expect-scene" || kind == "wait-scene")
    {
        step.kind = kind == "expect-scene" ? Kind::ExpectScene : Kind::WaitScene;
        // The rest of the line: scene paths may hold spaces.
        std::getline(words >> std::ws, step.text);
        while (!step.text.empty() && (step.text.back() == '\r' || step.text.back() == ' '))
        {
            step.text.pop_back();
        }
        read = !step.text.empty();
    }
    else if (kind == "expect-variable")
    {
        step.kind = Kind::ExpectVariable;
        read = static_cast<bool>(words >> step.scope >> step.text >> step.value) &&
               (step.scope == "project" || step.scope == "scene") && std::isfinite(step.value);
    }
    // A leftover word makes the line invalid, so "10 key-down 36 40" is refused rather than half
    // read. Scene steps have already taken the whole line by now.
    std::string rest;
    return read && !(words >> rest);
}

void PlayerScript::Fail(const Step& step, const std::string& what)
{
    ++mFailures;
    std::fprintf(stderr, "tavrel-player: %s:%d: %s\n", mPath.c_str(), step.line, what.c_str());
}

// Counts one failure however many steps are left. Moving the cursor to the end makes the script
// finished, so a second call adds nothing.
void PlayerScript::EndedEarly()
{
    if (!IsFinished())
    {
        Fail(mSteps[mNext], "the run ended before this step");
        mNext = mSteps.size();
    }
}

void PlayerScript::Play(int frame, const Player& player)
{
    while (mNext < mSteps.size())
    {
        // This reference points into mSteps, so the callbacks must not load the script again while
        // Play runs.
        const Step& step = mSteps[mNext];
        if (mBase + step.frame > frame)
        {
            return;
        }
        if (step.kind == Kind::WaitScene)
        {
            // The limit runs from the first frame on which the wait was due, not from the start of
            // the run; -1 means no wait is in progress.
            if (mWaitStart < 0)
            {
                mWaitStart = frame;
            }
            if (player.scenePath() == step.text)
            {
                // With the scene seen at frame 130, a following step at 5 plays at 135, and one at
                // 0 plays in this same call.
                mBase = frame;
                mWaitStart = -1;
                ++mNext;
                continue;
            }
            // The scene is compared first, so a wait begun at frame 100 still succeeds at frame
            // 1300 and fails only if the scene is absent then.
            if (frame - mWaitStart >= kWaitSceneFrames)
            {
                Fail(step, "the scene \"" + step.text + "\" did not come within " + std::to_string(kWaitSceneFrames) +
                               " frames (the scene is \"" + player.scenePath() + "\")");
                // Nothing after a wait that failed can mean what it was written for.
                mNext = mSteps.size();
            }
            return;
        }
        switch (step.kind)
        {
        case Kind::Input:
            player.input(step.event);
            break;
        case Kind::Screenshot:
            player.screenshot(step.text);
            break;
        case Kind::ExpectScene:
        {
            const std::string scene = player.scenePath();
            if (scene != step.text)
            {
                Fail(step, "expected the scene \"" + step.text + "\", the scene is \"" + scene + "\"");
            }
            break;
        }
        case Kind::ExpectVariable:
        {
            double value = 0.0;
            char text[160];
            if (!player.readVariable(step.scope, step.text, value))
            {
                Fail(step, "no " + step.scope + " variable \"" + step.text + "\"");
            }
            else if (!(std::fabs(value - step.value) <= 1e-4))
            {
                // The negated comparison above also lands here when the value is NaN, which a
                // plain "greater than" test would let pass.
                std::snprintf(text, sizeof(text), "expected %g, it is %g", step.value, value);
                Fail(step, step.scope + " variable \"" + step.text + "\": " + text);
            }
            break;
        }
        case Kind::WaitScene:
            break;
        }
        // A failed check moves on as well, so one run can report several failures.
        ++mNext;
    }
}
