#pragma once
// Between the platform's input and the engine: the platform side records raw input (pointer, buttons, wheel
// notches, keys and typed text queued in arrival order); once per frame
// Update applies the queue, compares the frame with the previous one and makes the engine's input calls.
// A virtual cursor driven by the left stick lets a controller click and drag like a mouse.
// Main thread only. Per frame: BeginFrame, the platform records, Update.
//
// The engine reads buttons and keys as held or not once per frame: the queue (InputTransitionQueue) lets
// each change at most once per frame, so a press and its release inside one frame both reach it. Typed text
// waits with the key presses before it: a game never gets a character before the press of the key that typed
// it. It may pass the releases (and pointer and button changes) that wait, so a burst of typing is not held
// back a frame per key by the releases between its presses.

#include "client/host/HostFwd.h"
#include "client/host/InputTransitionQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tvr
{
struct Vector2;
}

class InputSystem_Base
{
public:
    static constexpr int kPlatformKeyCount = 256;
    static constexpr int kEngineKeyCount = 60;
    static constexpr int kNoKey = 60;
    static constexpr int kControllerButtonCount = 14;

    struct InputFrame
    {
        // Window pixels, origin at the bottom-left corner of the window's content.
        float pointerX = 0.0f;
        float pointerY = 0.0f;
        int32_t wheel = 0;
        uint8_t left = 0;
        uint8_t right = 0;
        uint8_t middle = 0;
        uint8_t wheelUp = 0;
        uint8_t wheelDown = 0;
        // The last press of that button was a double click.
        uint8_t leftDoubleClick = 0;
        uint8_t rightDoubleClick = 0;
        uint8_t platformKeys[kPlatformKeyCount] = {};
        uint8_t engineKeys[kEngineKeyCount] = {};
    };

    struct ControllerBlock
    {
        uint8_t connected = 0;
        // Sticks -1..1 with y upward, triggers 0..1.
        float leftX = 0.0f;
        float leftY = 0.0f;
        float rightX = 0.0f;
        float rightY = 0.0f;
        float leftTrigger = 0.0f;
        float rightTrigger = 0.0f;
        uint8_t buttons[kControllerButtonCount] = {};
    };

    // The engine functions the frames call: the host interface unless a test records them instead.
    struct EngineInput
    {
        void (*mouseDown)(float x, float y, int button);
        void (*mouseUp)(float x, float y, bool doubleClick, int button);
        void (*mouseMoved)(float x, float y, float dx, float dy);
        void (*mouseDrag)(float x, float y, float dx, float dy, int button);
        void (*mouseScrolled)(float amount);
        void (*keyDown)(uint64_t mask);
        void (*keyUp)(uint64_t mask);
        void (*typedKeys)(const char* text);
        void (*controllerButton)(int controller, int button, bool pressed);
        void (*controllerAxis)(int controller, int axis, float value);
        void (*viewportScaleAndOffset)(float* scaleX, float* scaleY, float* offsetX, float* offsetY);
    };
    static EngineInput HostInterfaceInput();

    InputSystem_Base();
    virtual ~InputSystem_Base() = default;

    // The engine key code of a platform key code; kNoKey for keys the engine does not know.
    virtual int VirtualKeyToKeyCode(int platformKey) = 0;

    /* Per frame */
    // Before the platform's events: the current frame becomes the previous one; held states persist.
    void BeginFrame();
    // After the events and the controller were read.
    void Update();
    void GenerateInputFrame();
    void GenerateMouseFrame();
    void GenerateKeyboardFrame();
    void GenerateJoystickFrame();
    void TransformToWindowSpace(Tvr::Vector2& point) const;

    /* Recording by the platform side */
    InputFrame& GetCurrentFrame() { return mCurrent; }
    const InputFrame& GetPreviousFrame() const { return mPrevious; }
    // Trackpad scrolling moves the pointer from where it is now: the movement is measured from there.
    void SetPreviousPointer(float x, float y)
    {
        mPrevious.pointerX = x;
        mPrevious.pointerY = y;
    }
    ControllerBlock& GetController() { return mController; }
    // Queued, applied by the next Update that can (see above). Positions are window pixels as in the
    // input frame; clicks is the platform's click count of a press (2 for a double click).
    void QueuePointer(float x, float y);
    void QueueMouseButton(int button, bool held, float x, float y, int clicks);
    // Codes outside 0 to 255 are ignored.
    void QueuePlatformKey(int platformKey, bool held);
    // Whole notches of the wheel (positive away from the user). Like a press, a turn that comes after a
    // pointer move waits for the next frame when presses follow the pointer: it belongs to the place the
    // pointer turned it at, which the host then has seen.
    void QueueWheel(int notches);
    // Queued after the key press that typed it (the platform's order).
    void AppendTypedText(const char* text);
    size_t GetQueuedInputCount() const { return mQueue.Size(); }
    // The text the last Update handed to the engine.
    const std::string& GetTypedText() const { return mTypedText; }

    /* Queries over the two frames */
    bool IsMouseButtonHeld(int button) const;
    bool WasMouseButtonPressed(int button) const;
    bool WasMouseButtonReleased(int button) const;
    bool IsControllerButtonHeld(int button) const;
    bool WasControllerButtonPressed(int button) const;
    bool WasControllerButtonReleased(int button) const;
    void GetPointerMovement(float& dx, float& dy) const;

    /* Settings */
    void SetEngineInput(const EngineInput& calls) { mEngine = calls; }
    void SetSuspended(bool suspended) { mSuspended = suspended; }
    // A press or release that comes after a pointer move in one frame waits for the next frame, so that a
    // host which routes presses by what was under the pointer in the frame before (the editor's stages) has
    // seen the pointer at the press's place first.
    void SetPressesFollowPointer(bool follow) { mPressesFollowPointer = follow; }
    void SetLeftStickScale(float x, float y);
    void SetRightStickScale(float x, float y);
    void SetCursorSpeed(float speed) { mCursorSpeed = speed; }
    void SetRightStickMultiplier(float multiplier) { mRightStickMultiplier = multiplier; }
    void SetVirtualCursor(float x, float y);
    void GetVirtualCursor(float& x, float& y) const;
    int GetTargetPlayer() const { return mTargetPlayer; }
    bool IsDragging() const { return mDragging != 0; }

private:
    struct QueuedInput
    {
        enum class Kind : uint8_t
        {
            Pointer,
            MouseButton,
            Key,
            Text,
            Wheel,
        };
        Kind kind = Kind::Pointer;
        uint8_t held = 0;
        uint8_t clicks = 0;
        int code = 0; // the button, the platform key or the wheel's notches
        float x = 0.0f;
        float y = 0.0f;
        std::string text;
    };

    static bool ButtonOf(const InputFrame& frame, int button);
    static uint8_t& ButtonFlag(InputFrame& frame, int button);
    // Moves queued input into the current frame, but for the changes that have to wait for the next frame.
    void ApplyQueuedInput();

    EngineInput mEngine;

    // Channels: the mouse buttons 0 to 2, then the platform keys from kKeyChannel.
    static constexpr int kKeyChannel = 8;
    using InputQueue = InputTransitionQueue<QueuedInput>;
    static constexpr uint32_t kPointerKind = 1;
    static constexpr uint32_t kButtonKind = 2;
    static constexpr uint32_t kKeyPressKind = 4;
    static constexpr uint32_t kKeyReleaseKind = 8;
    static constexpr uint32_t kTextKind = 16;
    static constexpr uint32_t kWheelKind = 32;
    InputQueue mQueue;
    bool mPressesFollowPointer = false;
    // The buttons the queue pressed in this frame (bit per button).
    uint8_t mQueuedPresses = 0;
    InputFrame mCurrent;
    InputFrame mPrevious;
    ControllerBlock mController;
    ControllerBlock mPreviousController;
    float mLeftStickScale[2] = {1.0f, 1.0f};
    float mRightStickScale[2] = {1.0f, 1.0f};
    float mVirtualCursor[2] = {0.0f, 0.0f};
    float mCursorSpeed = 10.0f;
    float mRightStickMultiplier = 10.0f;
    uint8_t mSuspended = 0;
    uint8_t mDragging = 0;
    std::string mTypedText;
    int32_t mTargetPlayer = 0;
};
