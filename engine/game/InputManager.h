#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
// The controller buttons and the input axes by their index, as a project's virtual buttons and axes store
// them and the editor and its tools name them.
inline constexpr int32_t kControllerButtonCount = 14;
inline constexpr const char* kControllerButtonNames[kControllerButtonCount] = {"A",
                                                                               "B",
                                                                               "X",
                                                                               "Y",
                                                                               "Left Thumbstick Button",
                                                                               "Right Thumbstick Button",
                                                                               "Left Shoulder",
                                                                               "Right Shoulder",
                                                                               "DPad Up",
                                                                               "DPad Down",
                                                                               "DPad Left",
                                                                               "Dpad Right",
                                                                               "Dpad Start",
                                                                               "Dpad Back"};
inline constexpr int32_t kInputAxisCount = 10;
inline constexpr const char* kInputAxisNames[kInputAxisCount] = {
    "Left Stick X",  "Left Stick Y", "Right Stick X", "Right Stick Y", "Left Trigger",
    "Right Trigger", "Mouse X",      "Mouse Y",       "Touch Stick X", "Touch Stick Y"};

class AppRoot;
class CameraManager;
class StringObject;

// Engine key codes: bit n of a 64-bit key set stands for code n. The host maps its keys to these.
enum class Keycode : int32_t
{
    A = 0,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0 = 26,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Shift = 36,
    LeftArrow = 37,
    RightArrow = 38,
    UpArrow = 39,
    DownArrow = 40,
    Return = 41,
    Delete = 42,
    Tab = 43,
    Space = 44,
    Option = 45,
    Control = 46,
    Comma = 47,
    Period = 48,
    BackSlash = 49,
    ForwardSlash = 50,
    OpenBracket = 51,
    CloseBracket = 52,
    SemiColon = 53,
    Quote = 54,
    Minus = 55,
    Equals = 56,
    Tilde = 57,
    Escape = 58,
    Backspace = 59,
    // A platform key without an engine code; never set in a key set.
    None = 60,
};

enum class ControllerButton : int32_t
{
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    LeftThumbstick = 4,
    RightThumbstick = 5,
    LeftShoulder = 6,
    RightShoulder = 7,
    DPadUp = 8,
    DPadDown = 9,
    DPadLeft = 10,
    DPadRight = 11,
    Start = 12,
    Back = 13,
};

// The host sets 0 to 5; virtual axes make 6 to 9 from the mouse.
enum class ControllerAxis : int32_t
{
    LeftStickX = 0,
    LeftStickY = 1,
    RightStickX = 2,
    RightStickY = 3,
    LeftTrigger = 4,
    RightTrigger = 5,
    MouseX = 6,
    MouseY = 7,
    TouchStickX = 8,
    TouchStickY = 9,
};

// One engine instance's input for the current frame, fed by the host and read by processors, actions
// and the editor. Positions are in stage space unless named window space. The host sends held keys
// every frame; EndFrame turns the current state into the previous one. Main thread only.
class InputManager : public Object
{
public:
    static constexpr int kControllerCount = 4;
    static constexpr int kMouseButtonCount = 3;
    static constexpr int kControllerButtonCount = 14;
    static constexpr int kControllerAxisCount = 10;
    static constexpr int kKeyCount = 60;
    static constexpr uint64_t kKeyMask = (uint64_t(1) << kKeyCount) - 1;
    static constexpr uint64_t kControllerButtonMask = (uint64_t(1) << kControllerButtonCount) - 1;
    static constexpr uint64_t kMouseButtonMask = (uint64_t(1) << kMouseButtonCount) - 1;
    static constexpr uint64_t kControllerAxisMask = (uint64_t(1) << kControllerAxisCount) - 1;

    // A named binding of several physical inputs; the order of the members is the project file's.
    struct VirtualButton
    {
        Handle<StringObject> mName;
        uint64_t mIdentifier = 0;
        uint32_t mController = 0;
        uint64_t mControllerButtons = 0;
        uint64_t mKeys = 0;
        uint64_t mMouseButtons = 0;
        // 1: all bound inputs of one kind must be down together; 0: any one suffices.
        uint32_t mRequireAll = 0;
    };

    struct VirtualAxis
    {
        Handle<StringObject> mName;
        uint64_t mIdentifier = 0;
        uint32_t mController = 0;
        uint64_t mAxes = 0;
        bool mInvert = false;
    };

    // Hears every input event the manager receives, positions in stage space.
    class InputEventReceiver : public Object
    {
    public:
        virtual void OnMouseDown(float x, float y, int button) {}
        virtual void OnMouseUp(float x, float y, bool doubleClick, int button) {}
        virtual void OnMouseDrag(float x, float y, float dx, float dy, int button) {}
        virtual void OnMouseMove(float x, float y, float dx, float dy) {}
        virtual void OnKeyDown(uint64_t keys) {}
        virtual void OnKeyUp(uint64_t keys) {}
        virtual void OnMouseScroll(float factor) {}
    };

    /* Set-up and frame */
    void Init() override;
    void EndFrame();
    void Subscribe(const Handle<InputEventReceiver>& receiver);
    void Unsubscribe(const Handle<InputEventReceiver>& receiver);
    // A new manager in the pool with the same virtual buttons and axes, and none of the input state.
    Handle<InputManager> Duplicate(int pool) const;

    /* Mouse events, in window space; a button outside 0 to 2 is ignored */
    void MouseDownEvent(float x, float y, int button);
    // Inline, as are the key events: hosts send them by the thousand, mostly with nobody subscribed.
    void MouseUpEvent(float x, float y, bool doubleClick, int button)
    {
        if (!IsMouseButton(button))
        {
            return;
        }
        mButtonsDown[button] = false;
        mDoubleClick[button] = doubleClick;
        if (!mEventReceivers.empty())
        {
            TellMouseUp(x, y, doubleClick, button);
        }
    }
    void MouseDragEvent(float x, float y, float dx, float dy, int button);
    void MouseMoveEvent(float x, float y, float dx, float dy);
    void MouseScrollEvent(float amount);
    void SetWindowSpaceMousePosition(float x, float y);
    // For after the camera zoom or pan changed.
    void RefreshWindowSpaceMousePosition();
    void SetMousePosition(const Vector2& position);
    Vector2 ApplyZoom(Vector2 v) const;
    // 1 + level above 0, 1 / (1 - level) below; 1 for 0 and NaN.
    float NormalizeZoomLevel(float level) const;

    Vector2 GetMousePosition() const { return mMousePosition; }
    Vector2 GetPrevMousePosition() const { return mPreviousMousePosition; }
    Vector2 GetWindowSpaceMousePosition() const { return mWindowMousePosition; }
    // The movement of the last move or drag event, in stage units; kept across frames.
    Vector2 GetMouseDelta() const { return mMouseDelta; }
    Vector2 GetMouseDownPosition() const { return mPressPositions[0]; }

    void SetMouseVisibility(bool visible) { mMouseVisible = visible; }
    bool GetMouseVisibility() const { return mMouseVisible; }
    void SetMouseInStage(bool inside) { mMouseInStage = inside; }
    bool GetMouseInStageFlag() const { return mMouseInStage; }

    /* The primary mouse button as one game object sees it (0 for no particular object) */
    bool CanObjectReceiveMouseEvents(uint64_t objectId) const;
    bool GetMouseButton(uint64_t objectId) const;
    bool GetMouseButtonDown(uint64_t objectId) const;
    bool GetMouseButtonUp(uint64_t objectId) const;
    // An objectId of 0 skips the exclusive check.
    bool DoubleClick(uint64_t objectId) const;

    /* Exclusive mouse receivers; an identifier may be listed several times */
    void AddExclusiveMouseReceiver(uint64_t objectId);
    void RemoveExclusiveMouseReceiver(uint64_t objectId);
    bool IsExclusiveReceiver(uint64_t objectId) const;
    void ClearAllExclusiveReceivers() { mExclusiveReceivers.clear(); }

    /* Keys: events take key sets, queries take codes (modulo 64) */
    void KeyDownEvent(uint64_t keys)
    {
        // Code 60 and above stand for keys without an engine code and are never held.
        mKeysDown |= keys & kKeyMask;
        if (!mEventReceivers.empty())
        {
            TellKeyDown(keys);
        }
    }
    void KeyUpEvent(uint64_t keys)
    {
        mKeysDown &= ~keys;
        if (!mEventReceivers.empty())
        {
            TellKeyUp(keys);
        }
    }
    bool GetKey(Keycode key) const;
    bool GetKeyDown(Keycode key) const;
    bool GetKeyUp(Keycode key) const;
    void ConsumeKey(Keycode key);
    bool GetKeyConsumed(Keycode key) const;
    uint64_t GetKeysDown() const { return mKeysDown; }
    void TypingEvent(const char* text);
    // The text typed this frame.
    Handle<StringObject> GetTypedText() const { return mTypedText; }

    /* Controllers 0 to 3; others are ignored or answered with false and 0 */
    void SetControllerButtonState(int controller, ControllerButton button, bool down);
    void SetControllerAxisState(int controller, ControllerAxis axis, float value);
    bool GetButton(int controller, ControllerButton button) const;
    bool GetButtonDown(int controller, ControllerButton button) const;
    bool GetButtonUp(int controller, ControllerButton button) const;
    bool GetButtonConsumed(int controller, ControllerButton button) const;
    void ConsumeButton(int controller, ControllerButton button);
    float GetAxis(int controller, ControllerAxis axis) const;

    /* Virtual buttons and axes */
    // An identifier of 0 gets a new persistent identifier; re-registering keeps the index.
    uint64_t RegisterVirtualButton(const VirtualButton& button);
    uint64_t RegisterVirtualAxis(const VirtualAxis& axis);
    void RemoveVirtualButton(uint64_t id);
    void RemoveVirtualAxis(uint64_t id);
    // An empty record for an identifier that is not registered.
    VirtualButton GetRegisteredVirtualButton(uint64_t id) const;
    VirtualAxis GetRegisteredVirtualAxis(uint64_t id) const;
    uint64_t GetVirtualButtonIDByIndex(int index) const;
    int GetVirtualButtonIndexByID(uint64_t id) const;
    uint64_t GetVirtualAxisIDByIndex(int index) const;
    int GetVirtualAxisIndexByID(uint64_t id) const;
    int GetVirtualButtonCount() const { return static_cast<int>(mButtonOrder.size()); }
    int GetVirtualAxisCount() const { return static_cast<int>(mAxisOrder.size()); }
    // One name per button in index order; null when there are none. Valid until the next call or until
    // a name changes.
    const char* const* GetVirtualButtonNames();
    bool GetVirtualButton(uint64_t id) const;
    bool GetVirtualButtonDown(uint64_t id) const;
    bool GetVirtualButtonUp(uint64_t id) const;
    void ConsumeVirtualButton(uint64_t id);
    bool GetVirtualButtonConsumed(uint64_t id) const;
    float GetVirtualAxis(uint64_t id) const;

private:
    struct Controller
    {
        uint64_t mButtonsDown = 0;
        uint64_t mButtonsDownBefore = 0;
        uint64_t mButtonsConsumed = 0;
        std::array<float, kControllerAxisCount> mAxes{};
    };

    static bool IsController(int controller) { return controller >= 0 && controller < kControllerCount; }
    static bool IsMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }
    // The controller a binding reads, or null for an index outside 0 to 3.
    const Controller* BoundController(uint32_t controller) const;
    // One kind of input a virtual button binds (controller buttons, keys, mouse buttons): the bound bits,
    // and which bits of that kind are down now and were down the frame before.
    struct BoundInputs
    {
        uint64_t bound = 0;
        uint64_t down = 0;
        uint64_t downBefore = 0;
    };
    std::array<BoundInputs, 3> BoundInputsOf(const VirtualButton& button) const;
    Vector2 ToStageSpace(const Vector2& window) const;
    float CameraZoom() const;
    // The camera of the pool's instance, or null. Mouse events ask for it several times each: the
    // instance is looked up again (FindInstance) only after the table of instances changed.
    CameraManager* Camera() const;
    void FindInstance() const;
    // Calls tell with each subscribed receiver that is still valid, over a copy of the list. Out of
    // line, so that an event nobody listens to costs no more than its own bookkeeping.
    template <class Tell> [[gnu::noinline]] void TellReceivers(Tell tell) const;
    void TellMouseUp(float x, float y, bool doubleClick, int button) const;
    void TellKeyDown(uint64_t keys) const;
    void TellKeyUp(uint64_t keys) const;
    void MovePointer(float x, float y, float dx, float dy);
    // A copy, so that receivers may subscribe or unsubscribe while they are told.
    std::vector<Handle<InputEventReceiver>> Receivers() const;

    Vector2 mWindowMousePosition;
    Vector2 mMousePosition;
    Vector2 mPreviousMousePosition;
    Vector2 mMouseDelta;
    std::array<Vector2, kMouseButtonCount> mPressPositions{};
    std::array<bool, kMouseButtonCount> mButtonsDown{};
    std::array<bool, kMouseButtonCount> mButtonsDownBefore{};
    std::array<bool, kMouseButtonCount> mDoubleClick{};
    uint64_t mKeysDown = 0;
    uint64_t mKeysDownBefore = 0;
    uint64_t mKeysConsumed = 0;
    std::array<Controller, kControllerCount> mControllers{};
    std::map<uint64_t, VirtualButton> mVirtualButtons;
    std::map<uint64_t, VirtualAxis> mVirtualAxes;
    std::vector<uint64_t> mButtonOrder;
    std::vector<uint64_t> mAxisOrder;
    std::vector<const char*> mButtonNames;
    bool mMouseVisible = true;
    bool mMouseInStage = false;
    std::vector<uint64_t> mExclusiveReceivers;
    // Keyed by the receivers' unique identifiers.
    std::map<uint64_t, Handle<InputEventReceiver>> mEventReceivers;
    Handle<StringObject> mTypedText;
    mutable AppRoot* mInstance = nullptr;
    mutable uint64_t mInstanceTableVersion = 0;
};
} // namespace Tvr
