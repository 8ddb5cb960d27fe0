// SDL2 events through the player's event handling and input system, checked against the engine input
// calls they make. Events are pushed into SDL's own queue and read back by the platform layer, as the
// player's main loop does; the engine's input functions are replaced by a recorder.
#include "client/host/InputSystem_Base.h"
#include "platform/HostEvents.h"
#include "player_macos/ClientCommon_MacOS.h"
#include "player_macos/InputSystem_MacOS.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> sCalls;

// Two decimals are enough to tell the cases apart and keep the expected texts short.
double R(float value)
{
    return std::round(static_cast<double>(value) * 100.0) / 100.0 + 0.0;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// Window space equals window pixels: scale 1, no offset.
InputSystem_Base::EngineInput Recorder()
{
    InputSystem_Base::EngineInput calls;
    calls.mouseDown = [](float x, float y, int b) { sCalls.push_back(Format("down %d %g %g", b, R(x), R(y))); };
    calls.mouseUp = [](float x, float y, bool d, int b)
    { sCalls.push_back(Format("up %d %g %g%s", b, R(x), R(y), d ? " double" : "")); };
    calls.mouseMoved = [](float x, float y, float dx, float dy)
    { sCalls.push_back(Format("move %g %g %g %g", R(x), R(y), R(dx), R(dy))); };
    calls.mouseDrag = [](float x, float y, float dx, float dy, int b)
    { sCalls.push_back(Format("drag %d %g %g %g %g", b, R(x), R(y), R(dx), R(dy))); };
    calls.mouseScrolled = [](float amount) { sCalls.push_back(Format("scroll %g", R(amount))); };
    calls.keyDown = [](uint64_t mask) { sCalls.push_back(Format("keydown %d", __builtin_ctzll(mask))); };
    calls.keyUp = [](uint64_t mask) { sCalls.push_back(Format("keyup %d", __builtin_ctzll(mask))); };
    calls.typedKeys = [](const char* text)
    {
        std::string shown;
        for (const char* c = text; *c != '\0'; ++c)
        {
            shown += (*c >= 32 && *c < 127) ? std::string(1, *c) : Format("\\%d", static_cast<unsigned char>(*c));
        }
        sCalls.push_back("typed \"" + shown + "\"");
    };
    calls.controllerButton = [](int c, int b, bool p)
    {
        if (p)
        {
            sCalls.push_back(Format("button %d %d", c, b));
        }
    };
    calls.controllerAxis = [](int c, int a, float v) { sCalls.push_back(Format("axis %d %d %g", c, a, R(v))); };
    calls.viewportScaleAndOffset = [](float* sx, float* sy, float* ox, float* oy)
    {
        *sx = 1.0f;
        *sy = 1.0f;
        *ox = 0.0f;
        *oy = 0.0f;
    };
    return calls;
}

class InputSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tvr::HostPlatform::StartHostEvents()) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        mInput.SetEngineInput(Recorder());
        gInputSystem = &mInput;
        // A window of 100 pixels' height: SDL's y 30 is the input system's 70.
        mClient.SetWindowGeometry(0, 1.0f, 100);
        sCalls.clear();
    }

    void TearDown() override
    {
        for (SDL_Joystick* joystick : mOwned)
        {
            SDL_JoystickClose(joystick);
        }
        for (SDL_JoystickID id : mVirtualPads)
        {
            DetachPad(id);
        }
        gInputSystem = nullptr;
        Tvr::HostPlatform::StopHostEvents();
    }

    // One player frame: begin, drain the queue through the event handling, read the pads, update.
    // Typed text is sent every frame; most cases leave it out. `during` records straight into the frame.
    std::vector<std::string> Frame(bool withTyped = false, const std::function<void()>& during = {})
    {
        sCalls.clear();
        mInput.BeginFrame();
        if (during)
        {
            during();
        }
        Tvr::HostPlatform::HostEvent event;
        while (Tvr::HostPlatform::PollHostEvent(event))
        {
            mClient.HandleEvent(event, false);
        }
        mClient.ReadJoystickState();
        mInput.Update();
        std::vector<std::string> calls;
        for (const std::string& call : sCalls)
        {
            if (withTyped || call.rfind("typed", 0) != 0)
            {
                calls.push_back(call);
            }
        }
        return calls;
    }

    static void PushKey(SDL_Scancode scancode, bool down, bool repeat = false)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
    }

    static void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        SDL_PushEvent(&event);
    }

    static void PushButton(uint8_t button, bool down, int x, int y, int clicks = 1)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        event.button.clicks = static_cast<uint8_t>(clicks);
        SDL_PushEvent(&event);
    }

    static void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }

    static void PushWheel(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.x = x;
        event.wheel.y = y;
        SDL_PushEvent(&event);
    }

    // A wheel event with SDL's precise amounts, as devices that scroll smoothly send them.
    static void PushPreciseWheel(float x, float y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.x = static_cast<Sint32>(x);
        event.wheel.y = static_cast<Sint32>(y);
        event.wheel.preciseX = x;
        event.wheel.preciseY = y;
        SDL_PushEvent(&event);
    }

    static void PushFinger(SDL_FingerID finger, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        event.tfinger.touchId = 77; // a device SDL does not list as a screen
        event.tfinger.fingerId = finger;
        SDL_PushEvent(&event);
    }

    static void PushPinch(float spread)
    {
        SDL_Event event{};
        event.type = SDL_MULTIGESTURE;
        event.mgesture.touchId = 77;
        event.mgesture.numFingers = 2;
        event.mgesture.dDist = spread;
        SDL_PushEvent(&event);
    }

    // A virtual game controller that SDL maps (six axes, the fifteen standard buttons).
    SDL_Joystick* AttachPad()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        mVirtualPads.push_back(SDL_JoystickInstanceID(joystick));
        mOwned.push_back(joystick);
        Frame(); // the device-added event opens it in the player's slots
        return joystick;
    }

    void DetachPad(SDL_JoystickID id)
    {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
        {
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
            {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }

    InputSystem_MacOS mInput;
    ClientCommon_MacOS mClient;
    std::vector<SDL_JoystickID> mVirtualPads;
    std::vector<SDL_Joystick*> mOwned;
};

using Calls = std::vector<std::string>;

TEST_F(InputSystemTest, HeldKeySendsKeyDownEveryFrameAndOneKeyUp)
{
    PushKey(SDL_SCANCODE_D, true);
    EXPECT_EQ(Frame(), Calls({"keydown 3"}));
    EXPECT_EQ(Frame(), Calls({"keydown 3"}));
    PushKey(SDL_SCANCODE_D, true, true); // key repeat changes nothing
    EXPECT_EQ(Frame(), Calls({"keydown 3"}));
    PushKey(SDL_SCANCODE_D, false);
    EXPECT_EQ(Frame(), Calls({"keyup 3"}));
    EXPECT_EQ(Frame(), Calls());
    // A tap whose press and release arrive in one frame is still a press and a release, a frame apart,
    // as the engine reads keys once a frame.
    PushKey(SDL_SCANCODE_D, true);
    PushKey(SDL_SCANCODE_D, false);
    EXPECT_EQ(Frame(), Calls({"keydown 3"}));
    EXPECT_EQ(Frame(), Calls({"keyup 3"}));
    EXPECT_EQ(Frame(), Calls());
}

TEST_F(InputSystemTest, KeysReachTheEngineByTheirEngineCodes)
{
    struct Row
    {
        SDL_Scancode scancode;
        int engineCode; // -1: no engine call
    };
    const Row rows[] = {
        {SDL_SCANCODE_A, 0},      {SDL_SCANCODE_Z, 25},      {SDL_SCANCODE_0, 26},         {SDL_SCANCODE_9, 35},
        {SDL_SCANCODE_KP_7, 33},  {SDL_SCANCODE_LSHIFT, 36}, {SDL_SCANCODE_RSHIFT, 36},    {SDL_SCANCODE_LEFT, 37},
        {SDL_SCANCODE_UP, 39},    {SDL_SCANCODE_RETURN, 41}, {SDL_SCANCODE_KP_ENTER, 41},  {SDL_SCANCODE_DELETE, 42},
        {SDL_SCANCODE_TAB, 43},   {SDL_SCANCODE_SPACE, 44},  {SDL_SCANCODE_RALT, 45},      {SDL_SCANCODE_LCTRL, 46},
        {SDL_SCANCODE_GRAVE, 57}, {SDL_SCANCODE_ESCAPE, 58}, {SDL_SCANCODE_BACKSPACE, 59}, {SDL_SCANCODE_F1, -1},
        {SDL_SCANCODE_LGUI, -1},  {SDL_SCANCODE_HOME, -1},   {SDL_SCANCODE_KP_PLUS, -1},   {SDL_SCANCODE_AUDIOMUTE, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(SDL_GetScancodeName(row.scancode));
        PushKey(row.scancode, true);
        const Calls down = Frame();
        PushKey(row.scancode, false);
        const Calls up = Frame();
        if (row.engineCode < 0)
        {
            EXPECT_EQ(down, Calls());
            EXPECT_EQ(up, Calls());
        }
        else
        {
            EXPECT_EQ(down, Calls({"keydown " + std::to_string(row.engineCode)}));
            EXPECT_EQ(up, Calls({"keyup " + std::to_string(row.engineCode)}));
        }
    }
}

TEST_F(InputSystemTest, KeyTableCoversMacKeyCodesAndRejectsCodesOutOfRange)
{
    struct Row
    {
        int macCode;
        int engineCode;
    };
    const Row rows[] = {{0x00, 0},  {0x01, 18}, {0x0B, 1},  {0x1D, 26}, {0x12, 27},  {0x52, 26}, {0x5C, 35},
                        {0x33, 59}, {0x75, 42}, {0x3A, 45}, {0x3D, 45}, {0x41, 48},  {0x4B, 50}, {0x4E, 55},
                        {0x51, 56}, {0x7E, 39}, {0x37, 60}, {0x39, 60}, {0x7A, 60},  {0x0A, 60}, {126, 39},
                        {127, 60},  {255, 60},  {256, 60},  {-1, 60},   {100000, 60}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.macCode);
        EXPECT_EQ(mInput.VirtualKeyToKeyCode(row.macCode), row.engineCode);
    }
    // Every engine code but "no key" is reachable from some macOS code.
    std::vector<bool> reached(60, false);
    for (int code = 0; code < 127; ++code)
    {
        const int engine = mInput.VirtualKeyToKeyCode(code);
        if (engine < 60)
        {
            reached[engine] = true;
        }
    }
    for (int engine = 0; engine < 60; ++engine)
    {
        EXPECT_TRUE(reached[engine]) << engine;
    }
}

TEST_F(InputSystemTest, TypedTextGoesOutEveryFrameWithBackspaceAndReturnAsControlCharacters)
{
    PushText("h");
    PushText("é");
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_BACKSPACE, false);
    PushKey(SDL_SCANCODE_RETURN, false);
    const Calls first = Frame(true);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "typed \"h\\195\\169\\127\\127\\13\"");
    // The releases come a frame after their presses; the text is not sent again.
    EXPECT_EQ(Frame(true), Calls({"keyup 41", "keyup 59", "typed \"\""}));
}

TEST_F(InputSystemTest, ClickMoveAndDragArriveInWindowSpaceWithYUpward)
{
    PushMotion(10, 30);
    EXPECT_EQ(Frame(), Calls({"move 10 70 10 70"}));
    EXPECT_EQ(Frame(), Calls()); // no movement: no move or drag calls
    PushButton(SDL_BUTTON_LEFT, true, 10, 30);
    EXPECT_EQ(Frame(), Calls({"down 0 10 70"}));
    EXPECT_EQ(Frame(), Calls()); // held without moving
    PushMotion(15, 20);
    EXPECT_EQ(Frame(), Calls({"move 15 80 5 10", "drag 0 15 80 5 10"}));
    PushButton(SDL_BUTTON_LEFT, false, 15, 20);
    EXPECT_EQ(Frame(), Calls({"up 0 15 80"}));
    // Right presses are recorded but reach the engine as nothing; middle drags as button 2.
    PushButton(SDL_BUTTON_RIGHT, true, 15, 20);
    EXPECT_EQ(Frame(), Calls());
    PushButton(SDL_BUTTON_RIGHT, false, 15, 20);
    PushButton(SDL_BUTTON_MIDDLE, true, 15, 20);
    PushMotion(16, 20);
    EXPECT_EQ(Frame(), Calls());
    EXPECT_EQ(Frame(), Calls({"move 16 80 1 0", "drag 2 16 80 1 0"}));
    EXPECT_TRUE(mInput.IsMouseButtonHeld(2));
}

TEST_F(InputSystemTest, DoubleClickIsReportedOnceOnTheFrameOfItsPress)
{
    PushButton(SDL_BUTTON_LEFT, true, 5, 50, 1);
    PushButton(SDL_BUTTON_LEFT, false, 5, 50, 1);
    EXPECT_EQ(Frame(), Calls({"move 5 50 5 50", "down 0 5 50"}));
    EXPECT_EQ(Frame(), Calls({"up 0 5 50"}));
    PushButton(SDL_BUTTON_LEFT, true, 5, 50, 2);
    EXPECT_EQ(Frame(), Calls({"down 0 5 50", "up 0 5 50 double"}));
    EXPECT_EQ(Frame(), Calls());
    PushButton(SDL_BUTTON_LEFT, false, 5, 50, 2);
    EXPECT_EQ(Frame(), Calls({"up 0 5 50"}));
    EXPECT_EQ(Frame(), Calls());
}

// Everything that arrives within one frame reaches the engine, in order: each button and key changes at
// most once a frame, and what would undo a change of this frame waits for the next one, together with
// everything that came after it. A move made after a press waits too, so the press is taken where it was
// made; the moves a frame takes come before its press, which is then no drag from the old place.
TEST_F(InputSystemTest, InputWithinOneFrameIsSpreadOverFramesInOrder)
{
    PushMotion(10, 30);
    PushButton(SDL_BUTTON_LEFT, true, 10, 30);
    PushButton(SDL_BUTTON_LEFT, false, 10, 30);
    PushMotion(20, 30);
    PushButton(SDL_BUTTON_LEFT, true, 20, 30);
    PushKey(SDL_SCANCODE_A, true);
    PushButton(SDL_BUTTON_LEFT, false, 20, 30);
    PushKey(SDL_SCANCODE_A, false);
    EXPECT_EQ(Frame(), Calls({"move 10 70 10 70", "down 0 10 70"}));
    EXPECT_EQ(Frame(), Calls({"up 0 10 70"}));
    EXPECT_EQ(Frame(), Calls({"move 20 70 10 0", "down 0 20 70", "keydown 0"}));
    EXPECT_EQ(Frame(), Calls({"up 0 20 70", "keyup 0"}));
    EXPECT_EQ(Frame(), Calls());
    EXPECT_EQ(mInput.GetQueuedInputCount(), 0u);

    // A press, a move and a release in one batch: pressed where it was made, dragged a frame later, and
    // released after the drag's last step.
    PushButton(SDL_BUTTON_LEFT, true, 20, 30);
    PushMotion(30, 30);
    PushMotion(40, 30);
    PushButton(SDL_BUTTON_LEFT, false, 40, 30);
    EXPECT_EQ(Frame(), Calls({"down 0 20 70"}));
    EXPECT_EQ(Frame(), Calls({"move 40 70 20 0", "drag 0 40 70 20 0", "up 0 40 70"}));

    // A press that changes nothing (a key repeat, a second press of a held button) never holds the queue.
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(Frame(), Calls({"keydown 0"}));
    PushKey(SDL_SCANCODE_A, true, true);
    PushKey(SDL_SCANCODE_A, true);
    PushMotion(30, 30);
    EXPECT_EQ(Frame(), Calls({"move 30 70 -10 0", "keydown 0"}));
    EXPECT_EQ(mInput.GetQueuedInputCount(), 0u);
}

// A host that routes presses by what was under the pointer a frame before (the editor) has a press that comes
// with a move wait for the next frame: the pointer is seen at the new place first.
TEST_F(InputSystemTest, PressesCanFollowThePointerByAFrame)
{
    mInput.SetPressesFollowPointer(true);
    PushMotion(10, 30);
    PushMotion(50, 30);
    PushButton(SDL_BUTTON_LEFT, true, 50, 30);
    PushButton(SDL_BUTTON_LEFT, false, 50, 30);
    EXPECT_EQ(Frame(), Calls({"move 50 70 50 70"}));
    EXPECT_EQ(Frame(), Calls({"down 0 50 70"}));
    EXPECT_EQ(Frame(), Calls({"up 0 50 70"}));
    EXPECT_EQ(Frame(), Calls());
    mInput.SetPressesFollowPointer(false);
}

TEST_F(InputSystemTest, WheelNotchesScrollByTheirCount)
{
    PushWheel(0, 1);
    PushWheel(0, 1);
    EXPECT_EQ(Frame(), Calls({"scroll 2"}));
    PushWheel(0, -1);
    EXPECT_EQ(Frame(), Calls({"scroll -1"}));
    PushWheel(3, 0); // sideways counts as down
    EXPECT_EQ(Frame(), Calls({"scroll -1"}));
    EXPECT_EQ(Frame(), Calls());
}

TEST_F(InputSystemTest, SmoothScrollingCountsOncePerEventAndPinchesZoomByForty)
{
    // Fractions from a smooth device: each event moves the count by one, its sign from the vertical amount.
    PushPreciseWheel(0.0f, 0.3f);
    PushPreciseWheel(0.0f, 0.05f);
    EXPECT_EQ(Frame(), Calls({"scroll 2"}));
    PushPreciseWheel(0.4f, 0.0f);
    PushPreciseWheel(0.0f, -0.2f);
    EXPECT_EQ(Frame(), Calls({"scroll -2"}));
    // A pinch adds forty times its magnification to the count, and the sum is cut toward zero: 0 + 2.4
    // gives 2, then 2 - 1.2 gives 0, and 0 + 0.4 stays 0.
    PushPinch(0.06f);
    EXPECT_EQ(Frame(), Calls({"scroll 2"}));
    PushPinch(-0.03f);
    EXPECT_EQ(Frame(), Calls({"scroll -2"}));
    PushPinch(0.01f);
    EXPECT_EQ(Frame(), Calls());
}

TEST_F(InputSystemTest, TwoFingersOnATrackpadDragWithTheMiddleButtonUntilTheyLift)
{
    PushMotion(10, 30);
    EXPECT_EQ(Frame(), Calls({"move 10 70 10 70"}));
    PushFinger(1, true);
    PushFinger(2, true);
    // Eight pixels per unit: one right and two up moves the pointer 8 right and 16 down.
    PushPreciseWheel(1.0f, 2.0f);
    EXPECT_EQ(Frame(), Calls({"move 18 54 8 -16", "drag 2 18 54 8 -16"}));
    EXPECT_TRUE(mInput.IsMouseButtonHeld(2));
    PushPreciseWheel(0.0f, -0.5f);
    EXPECT_EQ(Frame(), Calls({"move 18 58 0 4", "drag 2 18 58 0 4"}));
    // Lifting a finger ends the drag; the wheel is a wheel again.
    PushFinger(2, false);
    EXPECT_EQ(Frame(), Calls()); // the middle button reaches the engine only as drags
    EXPECT_FALSE(mInput.IsMouseButtonHeld(2));
    PushPreciseWheel(0.0f, 1.0f);
    EXPECT_EQ(Frame(), Calls({"scroll 1"}));
    PushFinger(1, false);
    EXPECT_EQ(Frame(), Calls());
}

TEST_F(InputSystemTest, MovingToADisplayOfAnotherScaleResizesLikeAResize)
{
    for (const Uint8 change : {SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_DISPLAY_CHANGED})
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change;
        event.window.windowID = 3;
        SDL_PushEvent(&event);
        // SDL's poll may come back empty once before a pushed event shows.
        Tvr::HostPlatform::HostEvent host;
        for (int poll = 0; poll < 10 && host.windowId != 3; ++poll)
        {
            Tvr::HostPlatform::PollHostEvent(host);
        }
        EXPECT_EQ(host.windowId, 3u) << int(change);
        EXPECT_EQ(host.type, Tvr::HostPlatform::HostEventType::WindowResized) << int(change);
    }
}

TEST_F(InputSystemTest, KeysOfAnotherWindowAndSuppressedInputAreNotRecorded)
{
    mClient.SetWindowGeometry(7, 1.0f, 100);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = 8;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&event);
    EXPECT_EQ(Frame(), Calls());

    Tvr::HostPlatform::HostEvent down;
    down.type = Tvr::HostPlatform::HostEventType::KeyDown;
    down.windowId = 7;
    down.keyCode = 0x00;
    EXPECT_EQ(Frame(false, [&] { mClient.HandleEvent(down, false); }), Calls({"keydown 0"}));
    Tvr::HostPlatform::HostEvent up = down;
    up.type = Tvr::HostPlatform::HostEventType::KeyUp;
    // With input suppressed a press is ignored and a release still counts.
    EXPECT_EQ(Frame(false,
                    [&]
                    {
                        mClient.HandleEvent(up, true);
                        mClient.HandleEvent(down, true);
                    }),
              Calls({"keyup 0"}));
}

TEST_F(InputSystemTest, ControllerStickDrivesAVirtualCursorAndButtonAClicks)
{
    SDL_Joystick* pad = AttachPad();
    ASSERT_EQ(Tvr::HostPlatform::GetOpenControllerCount(), 1);
    mInput.SetVirtualCursor(100.0f, 100.0f);

    // Full right: 10 window pixels per frame, reported as axis 0 = 10.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Calls calls = Frame();
    EXPECT_EQ(calls, Calls({"axis 0 0 10", "axis 0 1 0", "axis 0 2 0", "axis 0 3 0", "axis 0 4 0", "axis 0 5 0",
                            "move 110 100 10 0"}));
    float x = 0.0f;
    float y = 0.0f;
    mInput.GetVirtualCursor(x, y);
    EXPECT_NEAR(x, 110.0f, 0.001f);

    // Fully up (SDL counts y downward), right stick ×10, triggers 0..1.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    calls = Frame();
    EXPECT_EQ(calls, Calls({"axis 0 0 0", "axis 0 1 10", "axis 0 2 5", "axis 0 3 0", "axis 0 4 0", "axis 0 5 1",
                            "move 110 110 0 10"}));

    // Button A is a left click at the cursor; dragging with it reports button 1.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768); // a released trigger
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    calls = Frame();
    EXPECT_EQ(calls, Calls({"button 0 0", "axis 0 0 0", "axis 0 1 0", "axis 0 2 0", "axis 0 3 0", "axis 0 4 0",
                            "axis 0 5 0", "down 0 110 110"}));
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    calls = Frame();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "move 110 100 0 -10");
    EXPECT_EQ(calls.back(), "drag 1 110 100 0 -10");
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    calls = Frame();
    EXPECT_EQ(calls.back(), "up 0 110 100");
}

TEST_F(InputSystemTest, ControllerButtonsFollowTheirIndexOrder)
{
    SDL_Joystick* pad = AttachPad();
    const SDL_GameControllerButton order[14] = {
        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_BACK,
    };
    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE(i);
        SDL_JoystickSetVirtualButton(pad, order[i], 1);
        const Calls calls = Frame();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "button 0 " + std::to_string(i));
        SDL_JoystickSetVirtualButton(pad, order[i], 0);
    }
}

TEST_F(InputSystemTest, DeadZonesHoldSmallDeflectionsAndTheLaterPadWins)
{
    SDL_Joystick* first = AttachPad();
    SDL_Joystick* second = AttachPad();
    ASSERT_EQ(Tvr::HostPlatform::GetOpenControllerCount(), 2);

    // Inside the dead zones (7849 left, 8689 right): nothing moves.
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 7800);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_RIGHTX, 8600);
    Frame();
    Tvr::HostPlatform::ControllerState state = Tvr::HostPlatform::ReadControllers();
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.leftX, 0.0f);
    EXPECT_EQ(state.rightX, 0.0f);

    // Outside, the first pad's stick counts while the second's rests; the second's buttons and
    // triggers win.
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    state = Tvr::HostPlatform::ReadControllers();
    EXPECT_NEAR(state.leftX, 0.5f, 0.001f);
    EXPECT_FALSE(state.buttons[1]);
    EXPECT_TRUE(state.buttons[3]);
    EXPECT_EQ(state.leftTrigger, 0.0f);

    // The second pad's stick outside its dead zone replaces the first's.
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame();
    state = Tvr::HostPlatform::ReadControllers();
    EXPECT_FLOAT_EQ(state.leftX, -1.0f);
}

TEST_F(InputSystemTest, DisconnectedPadStopsControllerCalls)
{
    AttachPad();
    EXPECT_FALSE(Frame().empty());
    DetachPad(mVirtualPads.back());
    mVirtualPads.pop_back();
    Frame(); // the removal event closes it
    EXPECT_EQ(Tvr::HostPlatform::GetOpenControllerCount(), 0);
    EXPECT_EQ(Frame(), Calls());
}

TEST_F(InputSystemTest, SuspendedInputMakesNoCalls)
{
    mInput.SetSuspended(true);
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(Frame(true), Calls());
    mInput.SetSuspended(false);
    EXPECT_EQ(Frame(), Calls({"keydown 0"}));
}
} // namespace
