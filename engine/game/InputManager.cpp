/*
 * Keeps the current state of mouse, keys, controllers and typed text, and answers questions about
 * it by comparing it with the state saved at the last EndFrame. Host events change the state at
 * once and, for mouse and keys, are also passed to the subscribed receivers, with positions
 * converted to stage space through the camera. Virtual buttons and axes hold no state of their
 * own; they are worked out from the devices bound to them whenever they are asked for. EndFrame
 * therefore has to run once per frame, after the frame's input has been read, or presses and
 * releases are missed or repeated.
 */
#include "engine/game/InputManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/MapUtilities.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"

#include <algorithm>
#include <utility>

namespace Tvr
{
namespace
{
// A scroll of 30 is one step, which NormalizeZoomLevel turns into a factor of 2.
constexpr float kScrollUnitsPerStep = 30.0f;
// Dragging this share of the stage width away from the press point deflects a touch stick fully.
constexpr float kTouchStickReach = 0.1f;

// A code outside 0-63 names no key: it tests false and consumes nothing, rather than aliasing the key
// 64 codes below it.
uint64_t KeyBit(Keycode key)
{
    const uint32_t code = static_cast<uint32_t>(key);
    // Shifting a 64-bit value by 64 or more is undefined in C++, so the range is tested first. A
    // negative code becomes a large unsigned one and fails the test as well.
    return code < 64u ? uint64_t(1) << code : 0;
}

bool IsControllerButton(ControllerButton button)
{
    // The signed conversion lets a negative number be rejected here, before it can become a shift
    // count or an array index.
    const int32_t value = static_cast<int32_t>(button);
    return value >= 0 && value < InputManager::kControllerButtonCount;
}

bool IsControllerAxis(ControllerAxis axis)
{
    const int32_t value = static_cast<int32_t>(axis);
    return value >= 0 && value < InputManager::kControllerAxisCount;
}

uint64_t ButtonBit(ControllerButton button)
{
    // Needs a button that IsControllerButton accepts; the callers test that first.
    return uint64_t(1) << static_cast<uint32_t>(button);
}

// value ÷ divisor, a divisor of 0 leaving the value as it is.
float DivideOrKeep(float value, float divisor)
{
    return divisor != 0.0f ? value / divisor : value;
}

// Virtual buttons and axes are kept alike: by identifier, with their registration order beside them.

// Stores the entry under its own identifier, or a new one when it has none; a new identifier joins the
// order, a known one is replaced in place.
template <class Entry>
uint64_t RegisterEntry(std::map<uint64_t, Entry>& entries, std::vector<uint64_t>& order, const Entry& entry)
{
    const uint64_t id = entry.mIdentifier != 0 ? entry.mIdentifier : CreatePersistentIdentifier();
    // Has to be asked before entries[id] below, which inserts the identifier and would make each
    // entry look known.
    if (entries.find(id) == entries.end())
    {
        order.push_back(id);
    }
    Entry& stored = entries[id];
    stored = entry;
    // The copied entry may carry 0 as its identifier, so the one actually used is written back.
    stored.mIdentifier = id;
    return id;
}

template <class Entry> void RemoveEntry(std::map<uint64_t, Entry>& entries, std::vector<uint64_t>& order, uint64_t id)
{
    // The map and the order list must name the same identifiers; an unknown one leaves both
    // untouched.
    if (entries.erase(id) == 0)
    {
        return;
    }
    const auto it = std::find(order.begin(), order.end(), id);
    if (it != order.end())
    {
        order.erase(it);
    }
}

uint64_t IdentifierAt(const std::vector<uint64_t>& order, int index)
{
    // 0 stands for no entry, which is why RegisterEntry never stores anything under it.
    return index >= 0 && index < static_cast<int>(order.size()) ? order[static_cast<size_t>(index)] : 0;
}

int IndexOf(const std::vector<uint64_t>& order, uint64_t id)
{
    const auto it = std::find(order.begin(), order.end(), id);
    return it != order.end() ? static_cast<int>(it - order.begin()) : -1;
}
} // namespace

/* Set-up and frame */

void InputManager::Init()
{
    mWindowMousePosition = Vector2::ZERO;
    mMousePosition = Vector2::ZERO;
    mPreviousMousePosition = Vector2::ZERO;
    mMouseDelta = Vector2::ZERO;
    mPressPositions.fill(Vector2::ZERO);
    mButtonsDown.fill(false);
    mButtonsDownBefore.fill(false);
    mDoubleClick.fill(false);
    mKeysConsumed = 0;
    mMouseVisible = true;
    mTypedText = StringObject::CreateFromCString("", GetPool());
}

// Turns the current state into the previous one. A key pressed during frame 5 is in mKeysDown but
// not in mKeysDownBefore, so GetKeyDown holds until this call; in frame 6 the bit is in both and
// only GetKey holds. Consumed marks, double clicks and typed text last for one frame and are
// dropped here.
void InputManager::EndFrame()
{
    mKeysDownBefore = mKeysDown;
    mKeysConsumed = 0;
    mButtonsDownBefore = mButtonsDown;
    mDoubleClick.fill(false);
    for (Controller& controller : mControllers)
    {
        controller.mButtonsDownBefore = controller.mButtonsDown;
        controller.mButtonsConsumed = 0;
    }
    if (mTypedText.Valid() && mTypedText->Length() != 0)
    {
        mTypedText->Set("");
    }
}

void InputManager::Subscribe(const Handle<InputEventReceiver>& receiver)
{
    if (receiver.Valid())
    {
        // Keyed by the handle's unique identifier, so subscribing twice keeps one entry and the
        // receiver hears an event once.
        mEventReceivers[receiver.GetUniqueID()] = receiver;
    }
}

void InputManager::Unsubscribe(const Handle<InputEventReceiver>& receiver)
{
    mEventReceivers.erase(receiver.GetUniqueID());
}

std::vector<Handle<InputManager::InputEventReceiver>> InputManager::Receivers() const
{
    // A copy, so that a receiver may subscribe or unsubscribe from within its handler without
    // upsetting the loop that is calling it. One that is removed during an event can still hear
    // that event.
    std::vector<Handle<InputEventReceiver>> receivers;
    receivers.reserve(mEventReceivers.size());
    for (const auto& entry : mEventReceivers)
    {
        receivers.push_back(entry.second);
    }
    return receivers;
}

// Carries over the virtual bindings and their order. Receivers, exclusive receivers and the
// pressed state are not copied.
Handle<InputManager> InputManager::Duplicate(int pool) const
{
    Handle<InputManager> copy(ObjectTracker::CreateObject<InputManager>(pool));
    copy->mVirtualButtons = mVirtualButtons;
    copy->mVirtualAxes = mVirtualAxes;
    copy->mButtonOrder = mButtonOrder;
    copy->mAxisOrder = mAxisOrder;
    return copy;
}

/* Mouse */

void InputManager::FindInstance() const
{
    mInstance = AppRoot::FindInstance(GetPool());
    // Stored beside the pointer so that Camera can tell when the cached instance may be out of
    // date.
    mInstanceTableVersion = AppRoot::GetInstanceTableVersion();
}

inline CameraManager* InputManager::Camera() const
{
    // The raw instance pointer may be used only while the instance table is unchanged; any other
    // version forces a new lookup before the pointer is touched. A lookup that found nothing is
    // remembered in the same way, so it is not repeated for each event.
    if (AppRoot::GetInstanceTableVersion() != mInstanceTableVersion)
    {
        FindInstance();
    }
    if (mInstance == nullptr)
    {
        return nullptr;
    }
    const Handle<CameraManager>& camera = mInstance->CameraManagerHandle();
    return camera.Valid() ? camera.Get() : nullptr;
}

template <class Tell> void InputManager::TellReceivers(Tell tell) const
{
    for (const Handle<InputEventReceiver>& receiver : Receivers())
    {
        // Tested at each receiver's turn, since the handlers of earlier ones have run since the
        // list was made.
        if (receiver.Valid())
        {
            tell(*receiver);
        }
    }
}

float InputManager::CameraZoom() const
{
    const CameraManager* camera = Camera();
    return camera != nullptr ? camera->GetZoom() : 1.0f;
}

Vector2 InputManager::ToStageSpace(const Vector2& window) const
{
    const CameraManager* camera = Camera();
    return camera != nullptr ? camera->WindowSpaceToStageSpace(window) : window;
}

void InputManager::MouseDownEvent(float x, float y, int button)
{
    // The button indexes the arrays below, so an unknown one has to be turned away first.
    if (!IsMouseButton(button))
    {
        return;
    }
    mButtonsDown[button] = true;
    // Stored before the early return because the touch stick in GetVirtualAxis measures its drag
    // from here, receivers or not. The state is also complete before any receiver is told, so a
    // handler that asks for the button sees it down.
    mPressPositions[button] = ToStageSpace(Vector2(x, y));
    if (mEventReceivers.empty())
    {
        return;
    }
    const Vector2 press = mPressPositions[button];
    TellReceivers([&](InputEventReceiver& receiver) { receiver.OnMouseDown(press.x, press.y, button); });
}

void InputManager::TellMouseUp(float x, float y, bool doubleClick, int button) const
{
    // Only converts and reports; the button's state is not changed here.
    const Vector2 stage = ToStageSpace(Vector2(x, y));
    TellReceivers([&](InputEventReceiver& receiver) { receiver.OnMouseUp(stage.x, stage.y, doubleClick, button); });
}

void InputManager::MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    if (!IsMouseButton(button))
    {
        return;
    }
    MovePointer(x, y, dx, dy);
    if (mEventReceivers.empty())
    {
        return;
    }
    TellReceivers([&](InputEventReceiver& receiver)
                  { receiver.OnMouseDrag(mMousePosition.x, mMousePosition.y, mMouseDelta.x, mMouseDelta.y, button); });
}

void InputManager::MouseMoveEvent(float x, float y, float dx, float dy)
{
    MovePointer(x, y, dx, dy);
    if (mEventReceivers.empty())
    {
        return;
    }
    TellReceivers([&](InputEventReceiver& receiver)
                  { receiver.OnMouseMove(mMousePosition.x, mMousePosition.y, mMouseDelta.x, mMouseDelta.y); });
}

void InputManager::MouseScrollEvent(float amount)
{
    // An amount of 30 gives 2, 60 gives 3 and -30 gives 0.5.
    const float factor = NormalizeZoomLevel(amount / kScrollUnitsPerStep);
    // The camera may have moved since the last pointer event, so the stage position is worked out
    // again before receivers can read it.
    RefreshWindowSpaceMousePosition();
    TellReceivers([&](InputEventReceiver& receiver) { receiver.OnMouseScroll(factor); });
}

void InputManager::MovePointer(float x, float y, float dx, float dy)
{
    // SetWindowSpaceMousePosition and ApplyZoom in one, with one look at the camera.
    const CameraManager* camera = Camera();
    mWindowMousePosition = Vector2(x, y);
    mPreviousMousePosition = mMousePosition;
    mMousePosition = camera != nullptr ? camera->WindowSpaceToStageSpace(mWindowMousePosition) : mWindowMousePosition;
    // A movement is scaled but not shifted by the pan: 10 window pixels at zoom 2 are 5 stage
    // units.
    mMouseDelta = camera != nullptr ? Vector2(dx, dy) / camera->GetZoom() : Vector2(dx, dy);
}

void InputManager::SetWindowSpaceMousePosition(float x, float y)
{
    mWindowMousePosition = Vector2(x, y);
    mPreviousMousePosition = mMousePosition;
    mMousePosition = ToStageSpace(mWindowMousePosition);
}

void InputManager::RefreshWindowSpaceMousePosition()
{
    // The pointer rests in the window while the camera moves beneath it, so the stored window
    // position is converted again.
    mPreviousMousePosition = mMousePosition;
    mMousePosition = ToStageSpace(mWindowMousePosition);
}

void InputManager::SetMousePosition(const Vector2& position)
{
    mPreviousMousePosition = mMousePosition;
    // The window position is left alone, so the next refresh or pointer event replaces this value
    // with one derived from the window.
    mMousePosition = position;
}

Vector2 InputManager::ApplyZoom(Vector2 v) const
{
    return v / CameraZoom();
}

// Maps a signed level to a positive zoom factor. Level 1 gives 2 and level -1 gives 1 / (1 + 1) =
// 0.5, so equal scrolls in opposite directions cancel out, and a zoom multiplied by the factor
// keeps its sign.
float InputManager::NormalizeZoomLevel(float level) const
{
    if (level > 0.0f)
    {
        return level + 1.0f;
    }
    if (level < 0.0f)
    {
        return 1.0f / (1.0f - level);
    }
    return 1.0f;
}

/* The primary mouse button per game object */

bool InputManager::CanObjectReceiveMouseEvents(uint64_t objectId) const
{
    // With nobody registered as exclusive all objects receive the mouse; a single entry shuts out
    // every object that is not listed.
    return mExclusiveReceivers.empty() || IsExclusiveReceiver(objectId);
}

bool InputManager::GetMouseButton(uint64_t objectId) const
{
    return CanObjectReceiveMouseEvents(objectId) && mButtonsDown[0];
}

bool InputManager::GetMouseButtonDown(uint64_t objectId) const
{
    // Down now but not at the last EndFrame, so it holds for the frame of the press only.
    return CanObjectReceiveMouseEvents(objectId) && mButtonsDown[0] && !mButtonsDownBefore[0];
}

bool InputManager::GetMouseButtonUp(uint64_t objectId) const
{
    return CanObjectReceiveMouseEvents(objectId) && !mButtonsDown[0] && mButtonsDownBefore[0];
}

bool InputManager::DoubleClick(uint64_t objectId) const
{
    // Identifier 0 asks on behalf of no object and skips the exclusive test.
    if (objectId != 0 && !CanObjectReceiveMouseEvents(objectId))
    {
        return false;
    }
    return mDoubleClick[0];
}

/* Exclusive receivers */

void InputManager::AddExclusiveMouseReceiver(uint64_t objectId)
{
    // Duplicates are kept, and removal takes out one entry at a time: an object added twice stays
    // exclusive until it is removed twice.
    mExclusiveReceivers.push_back(objectId);
}

void InputManager::RemoveExclusiveMouseReceiver(uint64_t objectId)
{
    const auto it = std::find(mExclusiveReceivers.begin(), mExclusiveReceivers.end(), objectId);
    if (it != mExclusiveReceivers.end())
    {
        mExclusiveReceivers.erase(it);
    }
}

bool InputManager::IsExclusiveReceiver(uint64_t objectId) const
{
    return std::find(mExclusiveReceivers.begin(), mExclusiveReceivers.end(), objectId) != mExclusiveReceivers.end();
}

/* Keys and typing */

void InputManager::TellKeyDown(uint64_t keys) const
{
    TellReceivers([&](InputEventReceiver& receiver) { receiver.OnKeyDown(keys); });
}

void InputManager::TellKeyUp(uint64_t keys) const
{
    TellReceivers([&](InputEventReceiver& receiver) { receiver.OnKeyUp(keys); });
}

bool InputManager::GetKey(Keycode key) const
{
    return (mKeysDown & KeyBit(key)) != 0;
}

bool InputManager::GetKeyDown(Keycode key) const
{
    const uint64_t bit = KeyBit(key);
    // For an unknown key the bit is 0, the first test fails and the answer is false.
    return (mKeysDown & bit) != 0 && (mKeysDownBefore & bit) == 0;
}

bool InputManager::GetKeyUp(Keycode key) const
{
    const uint64_t bit = KeyBit(key);
    return (mKeysDown & bit) == 0 && (mKeysDownBefore & bit) != 0;
}

void InputManager::ConsumeKey(Keycode key)
{
    // Consuming is a mark for others to check through GetKeyConsumed; GetKey and GetKeyDown still
    // report the key.
    mKeysConsumed |= KeyBit(key);
}

bool InputManager::GetKeyConsumed(Keycode key) const
{
    return (mKeysConsumed & KeyBit(key)) != 0;
}

void InputManager::TypingEvent(const char* text)
{
    if (text == nullptr)
    {
        return;
    }
    if (!mTypedText.Valid())
    {
        mTypedText = StringObject::CreateFromCString("", GetPool());
    }
    // Several events within a frame add up to one text, which EndFrame empties.
    mTypedText->Append(text);
}

/* Controllers */

void InputManager::SetControllerButtonState(int controller, ControllerButton button, bool down)
{
    if (!IsController(controller) || !IsControllerButton(button))
    {
        return;
    }
    uint64_t& buttons = mControllers[controller].mButtonsDown;
    // Only this button's bit changes. The previous state is left for EndFrame, which is what makes
    // the change visible as a press or release.
    buttons = down ? (buttons | ButtonBit(button)) : (buttons & ~ButtonBit(button));
}

void InputManager::SetControllerAxisState(int controller, ControllerAxis axis, float value)
{
    if (!IsController(controller) || !IsControllerAxis(axis))
    {
        return;
    }
    mControllers[controller].mAxes[static_cast<size_t>(axis)] = value;
}

bool InputManager::GetButton(int controller, ControllerButton button) const
{
    return IsController(controller) && IsControllerButton(button) &&
           (mControllers[controller].mButtonsDown & ButtonBit(button)) != 0;
}

bool InputManager::GetButtonDown(int controller, ControllerButton button) const
{
    if (!IsController(controller) || !IsControllerButton(button))
    {
        return false;
    }
    const Controller& state = mControllers[controller];
    const uint64_t bit = ButtonBit(button);
    return (state.mButtonsDown & bit) != 0 && (state.mButtonsDownBefore & bit) == 0;
}

bool InputManager::GetButtonUp(int controller, ControllerButton button) const
{
    if (!IsController(controller) || !IsControllerButton(button))
    {
        return false;
    }
    const Controller& state = mControllers[controller];
    const uint64_t bit = ButtonBit(button);
    return (state.mButtonsDown & bit) == 0 && (state.mButtonsDownBefore & bit) != 0;
}

bool InputManager::GetButtonConsumed(int controller, ControllerButton button) const
{
    return IsController(controller) && IsControllerButton(button) &&
           (mControllers[controller].mButtonsConsumed & ButtonBit(button)) != 0;
}

void InputManager::ConsumeButton(int controller, ControllerButton button)
{
    if (IsController(controller) && IsControllerButton(button))
    {
        mControllers[controller].mButtonsConsumed |= ButtonBit(button);
    }
}

float InputManager::GetAxis(int controller, ControllerAxis axis) const
{
    if (!IsController(controller) || !IsControllerAxis(axis))
    {
        return 0.0f;
    }
    return mControllers[controller].mAxes[static_cast<size_t>(axis)];
}

/* Virtual buttons and axes: registration */

uint64_t InputManager::RegisterVirtualButton(const VirtualButton& button)
{
    return RegisterEntry(mVirtualButtons, mButtonOrder, button);
}

uint64_t InputManager::RegisterVirtualAxis(const VirtualAxis& axis)
{
    return RegisterEntry(mVirtualAxes, mAxisOrder, axis);
}

void InputManager::RemoveVirtualButton(uint64_t id)
{
    RemoveEntry(mVirtualButtons, mButtonOrder, id);
}

void InputManager::RemoveVirtualAxis(uint64_t id)
{
    RemoveEntry(mVirtualAxes, mAxisOrder, id);
}

InputManager::VirtualButton InputManager::GetRegisteredVirtualButton(uint64_t id) const
{
    const VirtualButton* button = FindMapped(mVirtualButtons, id);
    // An unknown identifier gives a default entry; the result is a copy, so changing it does not
    // alter the registration.
    return button != nullptr ? *button : VirtualButton();
}

InputManager::VirtualAxis InputManager::GetRegisteredVirtualAxis(uint64_t id) const
{
    const VirtualAxis* axis = FindMapped(mVirtualAxes, id);
    return axis != nullptr ? *axis : VirtualAxis();
}

uint64_t InputManager::GetVirtualButtonIDByIndex(int index) const
{
    return IdentifierAt(mButtonOrder, index);
}

int InputManager::GetVirtualButtonIndexByID(uint64_t id) const
{
    return IndexOf(mButtonOrder, id);
}

uint64_t InputManager::GetVirtualAxisIDByIndex(int index) const
{
    return IdentifierAt(mAxisOrder, index);
}

int InputManager::GetVirtualAxisIndexByID(uint64_t id) const
{
    return IndexOf(mAxisOrder, id);
}

const char* const* InputManager::GetVirtualButtonNames()
{
    // The array is rebuilt on each call, so a pointer from an earlier call must not be used
    // afterwards.
    mButtonNames.clear();
    for (const uint64_t id : mButtonOrder)
    {
        const VirtualButton* button = FindMapped(mVirtualButtons, id);
        const bool named = button != nullptr && button->mName.Valid();
        // A nameless button still takes its place with an empty string, so positions match those
        // of GetVirtualButtonIDByIndex.
        mButtonNames.push_back(named ? button->mName->CString() : "");
    }
    return mButtonNames.empty() ? nullptr : mButtonNames.data();
}

/* Virtual buttons and axes: state */

const InputManager::Controller* InputManager::BoundController(uint32_t controller) const
{
    // A binding to a controller number out of range gives null, and callers treat that as no
    // controller input.
    return controller < static_cast<uint32_t>(kControllerCount) ? &mControllers[controller] : nullptr;
}

namespace
{
uint64_t MouseButtonBits(const std::array<bool, InputManager::kMouseButtonCount>& buttons)
{
    uint64_t bits = 0;
    for (int i = 0; i < InputManager::kMouseButtonCount; ++i)
    {
        // Button n becomes bit n: buttons 0 and 2 held give binary 101, which is 5.
        bits |= buttons[i] ? uint64_t(1) << i : 0;
    }
    return bits;
}
} // namespace

// Brings the three kinds of input into one form of bound, current and previous bits, so the
// queries below can treat them alike. The masks strip bits that name no input. The order matters:
// GetVirtualButtonDown reaches for the mouse as entry 2.
std::array<InputManager::BoundInputs, 3> InputManager::BoundInputsOf(const VirtualButton& button) const
{
    const Controller* controller = BoundController(button.mController);
    return {{
        {button.mControllerButtons & kControllerButtonMask, controller != nullptr ? controller->mButtonsDown : 0,
         controller != nullptr ? controller->mButtonsDownBefore : 0},
        {button.mKeys & kKeyMask, mKeysDown, mKeysDownBefore},
        {button.mMouseButtons & kMouseButtonMask, MouseButtonBits(mButtonsDown), MouseButtonBits(mButtonsDownBefore)},
    }};
}

bool InputManager::GetVirtualButton(uint64_t id) const
{
    const VirtualButton* button = FindMapped(mVirtualButtons, id);
    if (button == nullptr)
    {
        return false;
    }
    // Kinds are tested one by one and never combined: with require-all, all bound keys held together
    // make the button held even while a bound controller button is up.
    for (const auto& [bound, down, downBefore] : BoundInputsOf(*button))
    {
        // Without this, a kind with nothing bound would pass the require-all test, since 0 & down
        // equals 0.
        if (bound == 0)
        {
            continue;
        }
        // With bits 0 and 1 bound, bound is 3. If only bit 0 is held, require-all compares 1 with
        // 3 and fails, while the other rule is content with any bit.
        if (button->mRequireAll != 0 ? (bound & down) == bound : (bound & down) != 0)
        {
            return true;
        }
    }
    return false;
}

bool InputManager::GetVirtualButtonDown(uint64_t id) const
{
    const VirtualButton* button = FindMapped(mVirtualButtons, id);
    if (button == nullptr)
    {
        return false;
    }
    const bool requireAll = button->mRequireAll != 0;
    // Under require-all a new press counts only once some kind is completely held. With bits 0 and
    // 1 bound and bit 0 already down, pressing bit 1 completes the set, and 3 & 3 & ~1 = 2 below
    // reports the press.
    if (requireAll && !GetVirtualButton(id))
    {
        return false;
    }
    std::array<BoundInputs, 3> kinds = BoundInputsOf(*button);
    if (requireAll)
    {
        // With require-all, the press of the lowest bound mouse button is the one that counts.
        uint64_t& mouse = kinds[2].bound;
        // A number and its two's complement share only the lowest set bit: binary 110 becomes 010.
        // No bound button stays 0. The reference writes the result back into kinds for the loop.
        mouse &= ~mouse + 1;
    }
    for (const auto& [bound, down, downBefore] : kinds)
    {
        // Without require-all, a second bound input pressed while the first is still held counts
        // as another press.
        if ((bound & down & ~downBefore) != 0)
        {
            return true;
        }
    }
    return false;
}

bool InputManager::GetVirtualButtonUp(uint64_t id) const
{
    const VirtualButton* button = FindMapped(mVirtualButtons, id);
    if (button == nullptr)
    {
        return false;
    }
    for (const auto& [bound, down, downBefore] : BoundInputsOf(*button))
    {
        // One released input is enough, with or without require-all, so a release can be reported
        // while GetVirtualButton still holds through another input.
        if ((bound & ~down & downBefore) != 0)
        {
            return true;
        }
    }
    return false;
}

void InputManager::ConsumeVirtualButton(uint64_t id)
{
    const VirtualButton* found = FindMapped(mVirtualButtons, id);
    if (found == nullptr)
    {
        return;
    }
    const VirtualButton& button = *found;
    if (button.mController < static_cast<uint32_t>(kControllerCount))
    {
        // The marks are set on the inputs themselves, so every other virtual button bound to one
        // of them reads as consumed too.
        mControllers[button.mController].mButtonsConsumed |= button.mControllerButtons & kControllerButtonMask;
    }
    // Mouse buttons have no consumed marks; a virtual button bound to the mouse alone is never
    // reported as consumed.
    mKeysConsumed |= button.mKeys & kKeyMask;
}

bool InputManager::GetVirtualButtonConsumed(uint64_t id) const
{
    const VirtualButton* found = FindMapped(mVirtualButtons, id);
    if (found == nullptr)
    {
        return false;
    }
    const VirtualButton& button = *found;
    if (const Controller* controller = BoundController(button.mController); controller != nullptr)
    {
        if ((button.mControllerButtons & kControllerButtonMask & controller->mButtonsConsumed) != 0)
        {
            return true;
        }
    }
    return (button.mKeys & kKeyMask & mKeysConsumed) != 0;
}

// Asks the bound sources in a fixed order, controller, then mouse, then touch stick, and takes the
// first value that is not exactly 0. A controller stick resting slightly off centre therefore
// hides the mouse and the touch stick.
float InputManager::GetVirtualAxis(uint64_t id) const
{
    const VirtualAxis* found = FindMapped(mVirtualAxes, id);
    if (found == nullptr)
    {
        return 0.0f;
    }
    const VirtualAxis& axis = *found;
    const auto bound = [&axis](ControllerAxis which)
    { return (axis.mAxes & (uint64_t(1) << static_cast<uint32_t>(which))) != 0; };

    float result = 0.0f;
    if (const Controller* controller = BoundController(axis.mController); controller != nullptr)
    {
        // Stops at the first bound axis with a value, so lower axis numbers win over higher ones.
        for (int i = 0; i < kControllerAxisCount && result == 0.0f; ++i)
        {
            if ((axis.mAxes & (uint64_t(1) << i)) != 0)
            {
                result = controller->mAxes[i];
            }
        }
    }

    const bool mouseX = bound(ControllerAxis::MouseX);
    const bool touchX = bound(ControllerAxis::TouchStickX);
    if (result == 0.0f && (mouseX || bound(ControllerAxis::MouseY)))
    {
        const Device::StageSettings stage = Device::GetStageSettings(GetPool());
        // The movement as a share of the stage: 51.2 units on a 1024 wide stage give 0.05. When
        // both mouse axes are bound only X is read.
        result = mouseX ? DivideOrKeep(mMouseDelta.x, static_cast<float>(stage.mStageWidth))
                        : DivideOrKeep(mMouseDelta.y, static_cast<float>(stage.mStageHeight));
    }
    // Needs the primary button held, because the press position is meaningful only during a drag.
    if (result == 0.0f && (touchX || bound(ControllerAxis::TouchStickY)) && mButtonsDown[0])
    {
        const Device::StageSettings stage = Device::GetStageSettings(GetPool());
        // A 1024 wide stage gives a reach of 102.4 units. The width serves both directions, so the
        // stick travels equally far in X and Y.
        const float reach = static_cast<float>(stage.mStageWidth) * kTouchStickReach;
        const Vector2 offset = mMousePosition - mPressPositions[0];
        // A drag of 51.2 units gives 0.5, and one beyond the reach is held at 1 or -1. A stage
        // width of 0 leaves the offset undivided, and the clamp still bounds it.
        result = std::clamp(DivideOrKeep(touchX ? offset.x : offset.y, reach), -1.0f, 1.0f);
    }
    return axis.mInvert ? -result : result;
}
} // namespace Tvr
