#include "client/host/InputSystem_Base.h"

#include "engine/core/Vector2.h"
#include "engine/setup/HostInterface.h"

#include <algorithm>
#include <iterator>

InputSystem_Base::EngineInput InputSystem_Base::HostInterfaceInput()
{
    return EngineInput{
        MouseDownEvent, MouseUpEvent, MouseMovedEvent,       MouseDragEvent,      MouseScrolledEvent,       KeyDown,
        KeyUp,          TypedKeys,    ControllerButtonState, ControllerAxisMoved, GetViewportScaleAndOffset};
}

InputSystem_Base::InputSystem_Base() : mEngine(HostInterfaceInput()) {}

void InputSystem_Base::BeginFrame()
{
    mPrevious = mCurrent;
    mPreviousController = mController;
    mCurrent.leftPressed = 0;
    std::fill(std::begin(mCurrent.platformKeysPressed), std::end(mCurrent.platformKeysPressed), uint8_t{0});
    mTypedText.clear();
}

void InputSystem_Base::Update()
{
    if (mSuspended != 0)
    {
        return;
    }
    mTargetPlayer = 0;
    GenerateInputFrame();
}

void InputSystem_Base::GenerateInputFrame()
{
    GenerateMouseFrame();
    GenerateKeyboardFrame();
    GenerateJoystickFrame();
}

void InputSystem_Base::TransformToWindowSpace(Tvr::Vector2& point) const
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    mEngine.viewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
    point.x = scaleX != 0.0f ? (point.x - offsetX) / scaleX : point.x - offsetX;
    point.y = scaleY != 0.0f ? (point.y - offsetY) / scaleY : point.y - offsetY;
}

void InputSystem_Base::GenerateMouseFrame()
{
    InputFrame& now = mCurrent;
    const InputFrame& before = mPrevious;
    now.wheelUp = before.wheel < now.wheel ? 1 : 0;
    now.wheelDown = before.wheel > now.wheel ? 1 : 0;

    Tvr::Vector2 p{now.pointerX, now.pointerY};
    TransformToWindowSpace(p);

    // A press and its release inside one frame still make a click, and a release followed by a new
    // press inside one frame ends the old press before the new one starts.
    const bool pressedInFrame = now.leftPressed != 0;
    if (pressedInFrame && before.left != 0)
    {
        mEngine.mouseUp(p.x, p.y, false, 0);
        mDragging = 0;
    }
    if (pressedInFrame || (now.left != 0 && before.left == 0))
    {
        mEngine.mouseDown(p.x, p.y, 0);
        mDragging = 1;
    }
    if (now.left == 0 && (before.left != 0 || pressedInFrame))
    {
        mEngine.mouseUp(p.x, p.y, false, 0);
        mDragging = 0;
    }
    // The double click belongs to the frame of its press, not to every frame until the next press.
    if (now.leftDoubleClick != 0 && now.leftPressed != 0)
    {
        mEngine.mouseUp(p.x, p.y, true, 0);
    }
    if (now.wheelDown != 0 || now.wheelUp != 0)
    {
        mEngine.mouseScrolled(static_cast<float>(now.wheel - before.wheel));
    }

    const float dx = now.pointerX - before.pointerX;
    const float dy = now.pointerY - before.pointerY;
    if (dx == 0.0f && dy == 0.0f)
    {
        return;
    }
    mEngine.mouseMoved(p.x, p.y, dx, dy);
    if (now.left != 0 && mDragging != 0)
    {
        mEngine.mouseDrag(p.x, p.y, dx, dy, 0);
    }
    if (now.middle != 0)
    {
        mEngine.mouseDrag(p.x, p.y, dx, dy, 2);
    }
    mVirtualCursor[0] = now.pointerX;
    mVirtualCursor[1] = now.pointerY;
}

void InputSystem_Base::GenerateKeyboardFrame()
{
    for (int key = 0; key < kPlatformKeyCount; ++key)
    {
        const int code = VirtualKeyToKeyCode(key);
        if (code < 0 || code >= kEngineKeyCount)
        {
            continue;
        }
        const uint64_t mask = uint64_t{1} << code;
        const bool held = mCurrent.platformKeys[key] != 0;
        // A tap inside one frame still reaches the engine, as a press and then a release.
        const bool tapped = !held && mCurrent.platformKeysPressed[key] != 0;
        if (held || tapped)
        {
            mEngine.keyDown(mask);
        }
        if (!held && (tapped || mPrevious.platformKeys[key] != 0))
        {
            mEngine.keyUp(mask);
        }
        mCurrent.engineKeys[code] = held ? 1 : 0;
    }
    mEngine.typedKeys(mTypedText.c_str());
}

void InputSystem_Base::GenerateJoystickFrame()
{
    const ControllerBlock& pad = mController;
    if (pad.connected == 0)
    {
        return;
    }
    for (int i = 0; i < kControllerButtonCount; ++i)
    {
        mEngine.controllerButton(0, i, pad.buttons[i] != 0);
    }
    const float axes[6] = {
        pad.leftX * mLeftStickScale[0] * mCursorSpeed,
        pad.leftY * mLeftStickScale[1] * mCursorSpeed,
        pad.rightX * mRightStickScale[0] * mRightStickMultiplier,
        pad.rightY * mRightStickScale[1] * mRightStickMultiplier,
        pad.leftTrigger,
        pad.rightTrigger,
    };
    for (int k = 0; k < 6; ++k)
    {
        mEngine.controllerAxis(0, k, axes[k]);
    }
    mVirtualCursor[0] += axes[0];
    mVirtualCursor[1] += axes[1];
    Tvr::Vector2 c{mVirtualCursor[0], mVirtualCursor[1]};
    TransformToWindowSpace(c);

    const bool aNow = pad.buttons[0] != 0;
    const bool aBefore = mPreviousController.buttons[0] != 0;
    if (aNow && !aBefore)
    {
        mEngine.mouseDown(c.x, c.y, 0);
        mDragging = 1;
    }
    else if (!aNow && aBefore)
    {
        mEngine.mouseUp(c.x, c.y, false, 0);
        mDragging = 0;
    }
    if (axes[0] * axes[0] + axes[1] * axes[1] > 0.0f)
    {
        mEngine.mouseMoved(c.x, c.y, axes[0], axes[1]);
        if (aNow)
        {
            // The controller's drags are reported as button 1.
            mEngine.mouseDrag(c.x, c.y, axes[0], axes[1], 1);
        }
    }
}

void InputSystem_Base::SetPlatformKey(int platformKey, bool held)
{
    if (platformKey >= 0 && platformKey < kPlatformKeyCount)
    {
        mCurrent.platformKeys[platformKey] = held ? 1 : 0;
        if (held)
        {
            mCurrent.platformKeysPressed[platformKey] = 1;
        }
    }
}

void InputSystem_Base::AppendTypedText(const char* text)
{
    if (text != nullptr)
    {
        mTypedText += text;
    }
}

bool InputSystem_Base::ButtonOf(const InputFrame& frame, int button)
{
    switch (button)
    {
    case 0:
        return frame.left != 0;
    case 1:
        return frame.right != 0;
    case 2:
        return frame.middle != 0;
    default:
        return false;
    }
}

bool InputSystem_Base::IsMouseButtonHeld(int button) const
{
    return ButtonOf(mCurrent, button);
}

bool InputSystem_Base::WasMouseButtonPressed(int button) const
{
    return ButtonOf(mCurrent, button) && !ButtonOf(mPrevious, button);
}

bool InputSystem_Base::WasMouseButtonReleased(int button) const
{
    return !ButtonOf(mCurrent, button) && ButtonOf(mPrevious, button);
}

bool InputSystem_Base::IsControllerButtonHeld(int button) const
{
    return button >= 0 && button < kControllerButtonCount && mController.buttons[button] != 0;
}

bool InputSystem_Base::WasControllerButtonPressed(int button) const
{
    return IsControllerButtonHeld(button) && mPreviousController.buttons[button] == 0;
}

bool InputSystem_Base::WasControllerButtonReleased(int button) const
{
    return button >= 0 && button < kControllerButtonCount && mController.buttons[button] == 0 &&
           mPreviousController.buttons[button] != 0;
}

void InputSystem_Base::GetPointerMovement(float& dx, float& dy) const
{
    dx = mCurrent.pointerX - mPrevious.pointerX;
    dy = mCurrent.pointerY - mPrevious.pointerY;
}

void InputSystem_Base::SetLeftStickScale(float x, float y)
{
    mLeftStickScale[0] = x;
    mLeftStickScale[1] = y;
}

void InputSystem_Base::SetRightStickScale(float x, float y)
{
    mRightStickScale[0] = x;
    mRightStickScale[1] = y;
}

void InputSystem_Base::SetVirtualCursor(float x, float y)
{
    mVirtualCursor[0] = x;
    mVirtualCursor[1] = y;
}

void InputSystem_Base::GetVirtualCursor(float& x, float& y) const
{
    x = mVirtualCursor[0];
    y = mVirtualCursor[1];
}
