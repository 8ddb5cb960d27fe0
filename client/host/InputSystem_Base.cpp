/*
 * Turns recorded platform input into engine calls by comparing two frames, the current and the
 * previous one. Recording methods put events into a queue; Update drains what may go into the
 * current frame and then generates mouse, keyboard and controller calls in that order. BeginFrame
 * must run before the frame's input is applied, because presses, releases and movement are all
 * differences between the two frames. The mouse and the controller share one drag flag and one
 * virtual cursor, so either can carry on from where the other left the pointer.
 */
#include "client/host/InputSystem_Base.h"

#include "engine/core/Vector2.h"
#include "engine/setup/HostInterface.h"

// The initializer goes by position and must follow the field order of EngineInput. Several entries
// have the same signature, such as key down and key up, so swapping them would still compile.
InputSystem_Base::EngineInput InputSystem_Base::HostInterfaceInput()
{
    return EngineInput{
        MouseDownEvent, MouseUpEvent, MouseMovedEvent,       MouseDragEvent,      MouseScrolledEvent,       KeyDown,
        KeyUp,          TypedKeys,    ControllerButtonState, ControllerAxisMoved, GetViewportScaleAndOffset};
}

InputSystem_Base::InputSystem_Base() : mEngine(HostInterfaceInput()) {}

// The current frame is copied, not cleared: held buttons and the wheel total carry over, and until
// new input is applied no query reports a press or release. Typed text is cleared so that it
// reaches the engine once.
void InputSystem_Base::BeginFrame()
{
    mPrevious = mCurrent;
    mPreviousController = mController;
    mTypedText.clear();
    mQueue.FrameRead();
}

void InputSystem_Base::Update()
{
    // Also while suspended: the frame keeps up with the platform, so nothing stale is replayed later.
    ApplyQueuedInput();
    if (mSuspended != 0)
    {
        return;
    }
    mTargetPlayer = 0;
    GenerateInputFrame();
}

void InputSystem_Base::ApplyQueuedInput()
{
    // Tells the queue the present state of a channel. Channels below 8 are mouse buttons; key 65
    // is channel 73.
    const auto isHeld = [this](int channel)
    {
        return channel < kKeyChannel ? ButtonFlag(mCurrent, channel) != 0
                                     : mCurrent.platformKeys[channel - kKeyChannel] != 0;
    };
    mQueuedPresses = 0;
    mQueue.Drain(isHeld,
                 [this](const QueuedInput& input)
                 {
                     if (input.kind == QueuedInput::Kind::MouseButton)
                     {
                         // A reference into the current frame. The old state is compared before
                         // the store below, so only a change from up to down counts as a press.
                         uint8_t& now = ButtonFlag(mCurrent, input.code);
                         if (input.held != 0 && now == 0)
                         {
                             // One bit per button: button 2 sets the value 4.
                             mQueuedPresses |= static_cast<uint8_t>(1u << input.code);
                             if (input.code == 0)
                             {
                                 // Exactly two clicks count. A third click in a row arrives as 3
                                 // and clears the flag again.
                                 mCurrent.leftDoubleClick = input.clicks == 2 ? 1 : 0;
                             }
                             else if (input.code == 1)
                             {
                                 mCurrent.rightDoubleClick = input.clicks == 2 ? 1 : 0;
                             }
                         }
                         now = input.held;
                     }
                     else if (input.kind == QueuedInput::Kind::Key)
                     {
                         mCurrent.platformKeys[input.code] = input.held;
                     }
                     else if (input.kind == QueuedInput::Kind::Text)
                     {
                         mTypedText += input.text;
                     }
                     else if (input.kind == QueuedInput::Kind::Wheel)
                     {
                         // The wheel is a running total; a frame's turn is its difference from the
                         // previous frame.
                         mCurrent.wheel += input.code;
                         return;
                     }
                     // Button events carry their position too, so a click at a new place moves the
                     // pointer there even when no move was recorded.
                     if (input.kind == QueuedInput::Kind::Pointer || input.kind == QueuedInput::Kind::MouseButton)
                     {
                         mCurrent.pointerX = input.x;
                         mCurrent.pointerY = input.y;
                     }
                 });
}

void InputSystem_Base::GenerateInputFrame()
{
    GenerateMouseFrame();
    GenerateKeyboardFrame();
    GenerateJoystickFrame();
}

// Undoes the viewport's offset and then its scale: x 300 with offset 100 and scale 2 becomes 100.
// A scale of zero would divide by zero, so then just the offset is taken off.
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

    // Only the position is transformed; the movement handed to the engine below stays in window
    // pixels.
    Tvr::Vector2 p{now.pointerX, now.pointerY};
    TransformToWindowSpace(p);

    // A frame's moves came before its presses and releases (the queue holds a move made after a press back
    // for the next frame): the pointer travels first, and only with the buttons held as the frame began,
    // so a press at a new place is never a drag from the old one, and a drag's last step comes before its
    // release.
    const float dx = now.pointerX - before.pointerX;
    const float dy = now.pointerY - before.pointerY;
    if (dx != 0.0f || dy != 0.0f)
    {
        mEngine.mouseMoved(p.x, p.y, dx, dy);
        // The button must have been down when the frame began, so the frame of the press makes no
        // drag and the frame of the release still makes the last one.
        if (before.left != 0 && mDragging != 0)
        {
            mEngine.mouseDrag(p.x, p.y, dx, dy, 0);
        }
        // Two fingers on a trackpad hold the middle button and move in one frame: that is a drag.
        if (now.middle != 0 && (mQueuedPresses & (1u << 2)) == 0)
        {
            mEngine.mouseDrag(p.x, p.y, dx, dy, 2);
        }
        // The stick then continues from where the mouse is. The cursor is kept in window pixels,
        // before the transform.
        mVirtualCursor[0] = now.pointerX;
        mVirtualCursor[1] = now.pointerY;
    }

    // The queue lets the left button change at most once a frame: pressed or released, never both.
    const bool pressed = now.left != 0 && before.left == 0;
    // Down and up calls are made for the left button alone; the right button shows only in the
    // current frame and the queries.
    if (pressed)
    {
        mEngine.mouseDown(p.x, p.y, 0);
        mDragging = 1;
    }
    else if (now.left == 0 && before.left != 0)
    {
        mEngine.mouseUp(p.x, p.y, false, 0);
        mDragging = 0;
    }
    // The double click belongs to the frame of its press, not to every frame until the next press.
    if (now.leftDoubleClick != 0 && pressed)
    {
        mEngine.mouseUp(p.x, p.y, true, 0);
    }
    if (now.wheelDown != 0 || now.wheelUp != 0)
    {
        // The sign gives the direction: a total going from 5 to 3 scrolls by -2.
        mEngine.mouseScrolled(static_cast<float>(now.wheel - before.wheel));
    }
}

void InputSystem_Base::GenerateKeyboardFrame()
{
    for (int key = 0; key < kPlatformKeyCount; ++key)
    {
        const int code = VirtualKeyToKeyCode(key);
        // kNoKey is 60, equal to the key count, and is dropped here. The test also keeps the shift
        // below 64 bits and the index inside engineKeys.
        if (code < 0 || code >= kEngineKeyCount)
        {
            continue;
        }
        // The one must be 64 bits wide, as codes run up to 59. Code 5 gives the mask 32.
        const uint64_t mask = uint64_t{1} << code;
        const bool held = mCurrent.platformKeys[key] != 0;
        // Key down is repeated every frame while the key is held; key up is sent once, in the
        // frame of the release.
        if (held)
        {
            mEngine.keyDown(mask);
        }
        else if (mPrevious.platformKeys[key] != 0)
        {
            mEngine.keyUp(mask);
        }
        mCurrent.engineKeys[code] = held ? 1 : 0;
    }
    // Called in every generated frame, with an empty string when nothing was typed.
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
        // Sends the state of each button every frame, not just its changes.
        mEngine.controllerButton(0, i, pad.buttons[i] != 0);
    }
    // The left stick's values double as the cursor's step in pixels per frame: with the default
    // speed of 10 and scale 1, a stick at 0.5 moves it by 5. Triggers go out unscaled.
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
    // Stepped in window pixels first and transformed as a copy, so the viewport's scale does not
    // build up in the stored cursor.
    mVirtualCursor[0] += axes[0];
    mVirtualCursor[1] += axes[1];
    Tvr::Vector2 c{mVirtualCursor[0], mVirtualCursor[1]};
    TransformToWindowSpace(c);

    // Button 0 acts as the left mouse button at the virtual cursor. Unlike the mouse, the press
    // goes out before the move, at the place already stepped to, so a moving stick drags in the
    // press's own frame but not in the release's.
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
    // There is no dead zone here: even a slight deflection moves the cursor, so any filtering has
    // to happen before the controller block is filled.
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

void InputSystem_Base::QueuePointer(float x, float y)
{
    QueuedInput input;
    input.kind = QueuedInput::Kind::Pointer;
    input.x = x;
    input.y = y;
    // A move after a press, a release or a wheel turn waits for the next frame: each is taken where it was
    // made.
    mQueue.Push(input, {InputQueue::kNoChannel, false, kPointerKind, kButtonKind | kWheelKind});
}

void InputSystem_Base::QueueMouseButton(int button, bool held, float x, float y, int clicks)
{
    QueuedInput input;
    input.kind = QueuedInput::Kind::MouseButton;
    // Unknown buttons are recorded as the middle one, which keeps the code within the three button
    // channels.
    input.code = button >= 0 && button <= 2 ? button : 2;
    input.held = held ? 1 : 0;
    // Counts that do not fit a byte become 0. A plain cast would turn 258 into 2, a double click.
    input.clicks = static_cast<uint8_t>(clicks >= 0 && clicks <= 255 ? clicks : 0);
    input.x = x;
    input.y = y;
    mQueue.Push(input, {input.code, held, kButtonKind, mPressesFollowPointer ? kPointerKind : 0u});
}

void InputSystem_Base::QueuePlatformKey(int platformKey, bool held)
{
    // Checked before queuing, because the code later indexes platformKeys without another test.
    if (platformKey < 0 || platformKey >= kPlatformKeyCount)
    {
        return;
    }
    QueuedInput input;
    input.kind = QueuedInput::Kind::Key;
    input.code = platformKey;
    input.held = held ? 1 : 0;
    mQueue.Push(input, {kKeyChannel + platformKey, held, held ? kKeyPressKind : kKeyReleaseKind});
}

void InputSystem_Base::QueueWheel(int notches)
{
    if (notches == 0)
    {
        return;
    }
    QueuedInput input;
    input.kind = QueuedInput::Kind::Wheel;
    input.code = notches;
    mQueue.Push(input, {InputQueue::kNoChannel, false, kWheelKind, mPressesFollowPointer ? kPointerKind : 0u});
}

void InputSystem_Base::AppendTypedText(const char* text)
{
    if (text == nullptr || *text == '\0')
    {
        return;
    }
    QueuedInput input;
    input.kind = QueuedInput::Kind::Text;
    input.text = text;
    // Behind a waiting key press (its own key's, or one typed before it), past waiting releases, moves and
    // clicks.
    mQueue.Push(input, {InputQueue::kNoChannel, false, kTextKind, 0u, kKeyReleaseKind | kPointerKind | kButtonKind | kWheelKind});
}

// Treats each button other than 0 and 1 as the middle one, whereas ButtonOf answers false for
// numbers outside 0 to 2.
uint8_t& InputSystem_Base::ButtonFlag(InputFrame& frame, int button)
{
    return button == 0 ? frame.left : button == 1 ? frame.right : frame.middle;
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

// Compares the two frames, so the answer holds from Update until the next BeginFrame.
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
    // The held test comes first and also checks the range, so the previous frame is not indexed
    // with a bad button.
    return IsControllerButtonHeld(button) && mPreviousController.buttons[button] == 0;
}

bool InputSystem_Base::WasControllerButtonReleased(int button) const
{
    // Needs its own range check: IsControllerButtonHeld is false for a bad index as well as for a
    // button that is up.
    return button >= 0 && button < kControllerButtonCount && mController.buttons[button] == 0 &&
           mPreviousController.buttons[button] != 0;
}

// In window pixels, without the viewport transform. SetPreviousPointer changes the starting point
// and so the result.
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

// Affects the axis values sent to the engine; the virtual cursor follows the left stick alone.
void InputSystem_Base::SetRightStickScale(float x, float y)
{
    mRightStickScale[0] = x;
    mRightStickScale[1] = y;
}

// Takes window pixels. The next mouse movement overwrites the position.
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
