/*
 * Checks how the input manager turns host events into per-frame answers: held, just pressed, just
 * released and consumed, for keys, mouse and controllers, and for the virtual buttons and axes
 * bound to them. Events and queries belong to one frame until EndFrame, which clears presses,
 * releases and consumption but keeps what is held. The fixture's manager lives in a pool without
 * an engine instance, so coordinates pass through unchanged. The last two tests use a player
 * instance with a zoomed camera to check the conversion to stage space. Stage sizes come from one
 * shared settings record served through a replaceable source.
 */
#include "engine/game/InputManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/setup/AppRootSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Events and bindings carry 64-bit masks in which the code is the bit number: Z has code 25 and
// gives 33554432. The cast before the shift matters, since a plain int has no room for the higher
// codes.
uint64_t Bit(Keycode key)
{
    return uint64_t(1) << static_cast<int>(key);
}

uint64_t Bit(ControllerButton button)
{
    return uint64_t(1) << static_cast<int>(button);
}

// An axis binding is a mask as well, so one virtual axis can name a stick, the mouse and the touch
// stick together.
uint64_t Bit(ControllerAxis axis)
{
    return uint64_t(1) << static_cast<int>(axis);
}

// Read anew each time the device asks, so a test can change the stage size halfway through, as the
// axis test does.
Device::StageSettings gStage;

// The argument is ignored, so each caller gets the same stage.
Device::StageSettings TestStage(int)
{
    return gStage;
}

// Writes each event down as one line of text, so a test can compare a whole sequence, order
// included, in a single check.
class RecordingReceiver : public InputManager::InputEventReceiver
{
public:
    void OnMouseDown(float x, float y, int button) override { mCalls.push_back(Describe("down", x, y, button)); }
    void OnMouseUp(float x, float y, bool doubleClick, int button) override
    {
        // A double click is recorded as "double" in place of "up", so one release gives one entry.
        mCalls.push_back(Describe(doubleClick ? "double" : "up", x, y, button));
    }
    void OnMouseDrag(float x, float y, float dx, float dy, int button) override
    {
        // Joins position and movement into one entry, such as "drag 55,100 b0 by 5,0 b0".
        mCalls.push_back(Describe("drag", x, y, button) + Describe(" by", dx, dy, button));
    }
    void OnMouseMove(float x, float y, float dx, float dy) override
    {
        // A move has no button; -1 stands in for it and appears as "b-1".
        mCalls.push_back(Describe("move", x, y, -1) + Describe(" by", dx, dy, -1));
    }
    void OnKeyDown(uint64_t keys) override { mCalls.push_back("keydown " + std::to_string(keys)); }
    void OnKeyUp(uint64_t keys) override { mCalls.push_back("keyup " + std::to_string(keys)); }
    // to_string prints six decimals, so a factor of 2 is recorded as "scroll 2.000000".
    void OnMouseScroll(float factor) override { mCalls.push_back("scroll " + std::to_string(factor)); }

    static std::string Describe(const char* what, float x, float y, int button)
    {
        char text[96];
        // %g drops trailing zeros, which makes 50.0 read as "50" in the expected texts. snprintf
        // cuts off whatever would not fit the buffer.
        std::snprintf(text, sizeof(text), "%s %g,%g b%d", what, x, y, button);
        return text;
    }

    std::vector<std::string> mCalls;
};

// A manager in a pool of its own, outside any engine instance: window and stage space coincide.
class InputManagerTest : public ::testing::Test
{
protected:
    // The stage goes back to its defaults before the source is installed, because an earlier test
    // may have changed it. A new pool and manager for each test keep held keys and registrations
    // from carrying over.
    void SetUp() override
    {
        gStage = Device::StageSettings();
        Device::SetStageSettingsSource(&TestStage);
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mInput = Handle<InputManager>(ObjectTracker::CreateObject<InputManager>(mPool));
    }

    // Takes the source out again, so that tests elsewhere in the process do not read this file's
    // stage.
    void TearDown() override { Device::SetStageSettingsSource(nullptr); }

    // Builds a binding named "Jump" without an identifier of its own. Tests that need another name
    // or a fixed identifier change the returned copy before registering it.
    InputManager::VirtualButton Button(uint64_t keys, uint64_t controllerButtons, uint64_t mouse, bool requireAll,
                                       uint32_t controller = 0)
    {
        InputManager::VirtualButton button;
        button.mName = StringObject::CreateFromCString("Jump", mPool);
        button.mController = controller;
        button.mControllerButtons = controllerButtons;
        button.mKeys = keys;
        button.mMouseButtons = mouse;
        button.mRequireAll = requireAll ? 1 : 0;
        return button;
    }

    int mPool = 0;
    Handle<InputManager> mInput;
};

TEST_F(InputManagerTest, KeyHeldAcrossFramesIsDownOnceAndUpOnce)
{
    const uint64_t a = Bit(Keycode::A);
    // The host repeats held keys every frame and reports the release once.
    struct Frame
    {
        bool held, released;
        bool key, down, up;
    };
    // The press shows only in the first of three held frames, although the host sends the key each
    // time. The release frame reads as up and no longer held, and the frame after it reads as
    // nothing.
    const Frame frames[] = {
        {true, false, true, true, false},  {true, false, true, false, false},   {true, false, true, false, false},
        {false, true, false, false, true}, {false, false, false, false, false},
    };
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        SCOPED_TRACE(i);
        const Frame& frame = frames[i];
        if (frame.held)
        {
            mInput->KeyDownEvent(a);
        }
        if (frame.released)
        {
            mInput->KeyUpEvent(a);
        }
        EXPECT_EQ(mInput->GetKey(Keycode::A), frame.key);
        EXPECT_EQ(mInput->GetKeyDown(Keycode::A), frame.down);
        EXPECT_EQ(mInput->GetKeyUp(Keycode::A), frame.up);
        EXPECT_FALSE(mInput->GetKey(Keycode::B));
        // Ends the frame after the checks, because it clears the press and release they look at.
        mInput->EndFrame();
    }
}

TEST_F(InputManagerTest, ConsumedKeysLastUntilTheEndOfTheFrame)
{
    mInput->KeyDownEvent(Bit(Keycode::Space));
    mInput->ConsumeKey(Keycode::Space);
    EXPECT_TRUE(mInput->GetKeyConsumed(Keycode::Space));
    EXPECT_FALSE(mInput->GetKeyConsumed(Keycode::Return));
    // Codes outside 0-63 name no key, not the key 64 below them; consuming one changes nothing.
    for (const int code : {static_cast<int>(Keycode::Space) + 64, static_cast<int>(Keycode::Return) + 64, 64, -1})
    {
        SCOPED_TRACE(code);
        const Keycode outside = static_cast<Keycode>(code);
        EXPECT_FALSE(mInput->GetKeyConsumed(outside));
        EXPECT_FALSE(mInput->GetKey(outside));
        EXPECT_FALSE(mInput->GetKeyDown(outside));
        mInput->ConsumeKey(outside);
    }
    // Had Return + 64 wrapped round to Return, the consumption in the loop would show up here.
    EXPECT_FALSE(mInput->GetKeyConsumed(Keycode::Return));
    mInput->EndFrame();
    // Only the consumption ends with the frame; the key itself is still held.
    EXPECT_FALSE(mInput->GetKeyConsumed(Keycode::Space));
    EXPECT_TRUE(mInput->GetKey(Keycode::Space));

    // Bits without an engine key never count as held.
    mInput->KeyDownEvent(~uint64_t(0));
    EXPECT_TRUE(mInput->GetKey(Keycode::Backspace));
    EXPECT_FALSE(mInput->GetKey(Keycode::None));
    // 64 set bits were sent, and only those within kKeyMask were stored.
    EXPECT_EQ(mInput->GetKeysDown(), InputManager::kKeyMask);
}

// The argument of these queries identifies who is asking, and 0 stands for no particular object.
// While the exclusive list is empty each asker gets the answer; once 42 is on it, both 7 and 0 are
// refused.
TEST_F(InputManagerTest, ExclusiveReceiversAloneSeeThePrimaryButton)
{
    mInput->MouseDownEvent(10, 10, 0);
    EXPECT_TRUE(mInput->GetMouseButton(0));
    EXPECT_TRUE(mInput->GetMouseButtonDown(7));

    mInput->AddExclusiveMouseReceiver(42);
    EXPECT_TRUE(mInput->GetMouseButton(42));
    EXPECT_TRUE(mInput->GetMouseButtonDown(42));
    EXPECT_FALSE(mInput->GetMouseButton(7));
    EXPECT_FALSE(mInput->GetMouseButton(0));
    EXPECT_FALSE(mInput->GetMouseButtonDown(0));

    mInput->EndFrame();
    EXPECT_TRUE(mInput->GetMouseButton(42));
    EXPECT_FALSE(mInput->GetMouseButtonDown(42));
    mInput->MouseUpEvent(10, 10, true, 0);
    EXPECT_TRUE(mInput->GetMouseButtonUp(42));
    EXPECT_FALSE(mInput->GetMouseButtonUp(7));
    // Unlike the other mouse queries, DoubleClick still answers 0 while an exclusive receiver
    // exists. An object that is not on the list is refused as usual.
    EXPECT_TRUE(mInput->DoubleClick(0));
    EXPECT_TRUE(mInput->DoubleClick(42));
    EXPECT_FALSE(mInput->DoubleClick(7));

    // Listed twice, removed once: still exclusive.
    mInput->AddExclusiveMouseReceiver(42);
    // The list keeps duplicates, so two additions need two removals. Removing 99, which was never
    // added, changes nothing.
    mInput->RemoveExclusiveMouseReceiver(42);
    EXPECT_TRUE(mInput->IsExclusiveReceiver(42));
    mInput->RemoveExclusiveMouseReceiver(99);
    mInput->RemoveExclusiveMouseReceiver(42);
    EXPECT_FALSE(mInput->IsExclusiveReceiver(42));
    EXPECT_TRUE(mInput->CanObjectReceiveMouseEvents(7));
    mInput->AddExclusiveMouseReceiver(5);
    // Empties the list at once, after which objects that were never on it receive the mouse again.
    mInput->ClearAllExclusiveReceivers();
    EXPECT_TRUE(mInput->CanObjectReceiveMouseEvents(7));

    mInput->EndFrame();
    EXPECT_FALSE(mInput->DoubleClick(0));
    EXPECT_FALSE(mInput->GetMouseButtonUp(0));
}

TEST_F(InputManagerTest, OutOfRangeIndicesAreIgnored)
{
    Handle<RecordingReceiver> receiver(ObjectTracker::CreateObject<RecordingReceiver>(mPool));
    // The receiver is there to prove that refused events are not passed on either.
    mInput->Subscribe(Handle<InputManager::InputEventReceiver>(receiver.Get()));
    // Mouse buttons run from 0 to 2, so 3 is the first number beyond them.
    for (int button : {-1, 3, 1000})
    {
        mInput->MouseDownEvent(5, 5, button);
        mInput->MouseUpEvent(5, 5, true, button);
        mInput->MouseDragEvent(5, 5, 1, 1, button);
    }
    EXPECT_TRUE(receiver->mCalls.empty());
    EXPECT_FALSE(mInput->DoubleClick(0));
    // The drag with a refused button must not move the pointer.
    EXPECT_EQ(mInput->GetMousePosition(), Vector2(0, 0));

    // Controllers run from 0 to 3. Writes to others are dropped, and reads answer false or 0.
    for (int controller : {-1, 4, 100})
    {
        mInput->SetControllerButtonState(controller, ControllerButton::A, true);
        mInput->SetControllerAxisState(controller, ControllerAxis::LeftStickX, 1.0f);
        mInput->ConsumeButton(controller, ControllerButton::A);
        EXPECT_FALSE(mInput->GetButton(controller, ControllerButton::A));
        EXPECT_FALSE(mInput->GetButtonConsumed(controller, ControllerButton::A));
        EXPECT_EQ(mInput->GetAxis(controller, ControllerAxis::LeftStickX), 0.0f);
    }
    // 10 is the first axis number that is refused.
    for (int axis : {-1, 10, 64})
    {
        mInput->SetControllerAxisState(0, static_cast<ControllerAxis>(axis), 1.0f);
        EXPECT_EQ(mInput->GetAxis(0, static_cast<ControllerAxis>(axis)), 0.0f);
    }
    // 14 is the first button number that is refused. 64 and 200 would also go past the width of
    // the mask.
    for (int button : {-1, 14, 64, 200})
    {
        mInput->SetControllerButtonState(0, static_cast<ControllerButton>(button), true);
        EXPECT_FALSE(mInput->GetButton(0, static_cast<ControllerButton>(button)));
    }
    // Looks through the valid controllers for a write that was clamped or wrapped into range
    // instead of being dropped.
    for (int controller = 0; controller < 4; ++controller)
    {
        EXPECT_FALSE(mInput->GetButton(controller, ControllerButton::A));
        EXPECT_EQ(mInput->GetAxis(controller, ControllerAxis::LeftStickX), 0.0f);
    }
}

// Uses a different controller for the button and for the axis, then asks the neighbours, so state
// shared between controllers would show.
TEST_F(InputManagerTest, ControllersKeepTheirOwnButtonsAndAxes)
{
    mInput->SetControllerButtonState(2, ControllerButton::Start, true);
    mInput->SetControllerAxisState(3, ControllerAxis::RightTrigger, 0.75f);
    EXPECT_TRUE(mInput->GetButton(2, ControllerButton::Start));
    EXPECT_TRUE(mInput->GetButtonDown(2, ControllerButton::Start));
    EXPECT_FALSE(mInput->GetButton(0, ControllerButton::Start));
    EXPECT_EQ(mInput->GetAxis(3, ControllerAxis::RightTrigger), 0.75f);
    EXPECT_EQ(mInput->GetAxis(2, ControllerAxis::RightTrigger), 0.0f);
    mInput->ConsumeButton(2, ControllerButton::Start);
    EXPECT_TRUE(mInput->GetButtonConsumed(2, ControllerButton::Start));

    mInput->EndFrame();
    EXPECT_FALSE(mInput->GetButtonDown(2, ControllerButton::Start));
    EXPECT_FALSE(mInput->GetButtonConsumed(2, ControllerButton::Start));
    // The release arrives in a later frame than the press and counts as up in that frame.
    mInput->SetControllerButtonState(2, ControllerButton::Start, false);
    EXPECT_TRUE(mInput->GetButtonUp(2, ControllerButton::Start));
    // Axis values stay until the host sends new ones.
    EXPECT_EQ(mInput->GetAxis(3, ControllerAxis::RightTrigger), 0.75f);
}

TEST_F(InputManagerTest, VirtualButtonHeldByKindWithAndWithoutRequireAll)
{
    const uint64_t ab = Bit(Keycode::A) | Bit(Keycode::B);
    const uint64_t any = mInput->RegisterVirtualButton(Button(ab, 0, 0, false));
    const uint64_t all = mInput->RegisterVirtualButton(Button(ab, 0, 0, true));
    // Require-all applies within one kind of input. This binding names one key and one controller
    // button, and the "A" row holds it with the controller untouched.
    const uint64_t mixed = mInput->RegisterVirtualButton(Button(Bit(Keycode::A), Bit(ControllerButton::A), 0, true));
    struct Row
    {
        const char* name;
        uint64_t keys;
        bool anyHeld, allHeld, mixedHeld;
    };
    const Row rows[] = {
        {"nothing", 0, false, false, false},         {"A", Bit(Keycode::A), true, false, true},
        {"B", Bit(Keycode::B), true, false, false},  {"A and B", ab, true, true, true},
        {"C", Bit(Keycode::C), false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Releases everything left from the row before. These checks ask only for held state, so
        // no EndFrame is needed between rows.
        mInput->KeyUpEvent(~uint64_t(0));
        mInput->KeyDownEvent(row.keys);
        EXPECT_EQ(mInput->GetVirtualButton(any), row.anyHeld);
        EXPECT_EQ(mInput->GetVirtualButton(all), row.allHeld);
        EXPECT_EQ(mInput->GetVirtualButton(mixed), row.mixedHeld);
    }

    // The controller kind alone holds the mixed button too; the kinds are never combined.
    mInput->KeyUpEvent(~uint64_t(0));
    mInput->SetControllerButtonState(0, ControllerButton::A, true);
    EXPECT_TRUE(mInput->GetVirtualButton(mixed));
    // Neither 0 nor an identifier that was never registered reads as held.
    EXPECT_FALSE(mInput->GetVirtualButton(0));
    EXPECT_FALSE(mInput->GetVirtualButton(12345));
}

// Binds one virtual button to Space and a controller button, then presses them in different frames
// to show how their presses and releases combine.
TEST_F(InputManagerTest, VirtualButtonPressAndReleaseFollowTheFrames)
{
    const uint64_t jump =
        mInput->RegisterVirtualButton(Button(Bit(Keycode::Space), Bit(ControllerButton::A), 0, false));
    mInput->SetControllerButtonState(0, ControllerButton::A, true);
    EXPECT_TRUE(mInput->GetVirtualButtonDown(jump));
    mInput->EndFrame();
    EXPECT_TRUE(mInput->GetVirtualButton(jump));
    EXPECT_FALSE(mInput->GetVirtualButtonDown(jump));
    // A second bound input going down counts as a new press.
    mInput->KeyDownEvent(Bit(Keycode::Space));
    EXPECT_TRUE(mInput->GetVirtualButtonDown(jump));
    mInput->EndFrame();
    mInput->SetControllerButtonState(0, ControllerButton::A, false);
    // Letting go of one bound input counts as a release even though Space still holds the button,
    // so up and held are both true in this frame.
    EXPECT_TRUE(mInput->GetVirtualButtonUp(jump));
    EXPECT_TRUE(mInput->GetVirtualButton(jump));

    // Mouse buttons with require-all: the first bound button that did not just go down ends the test.
    const uint64_t mouse = mInput->RegisterVirtualButton(Button(0, 0, 0b101, true));
    // The mask 0b101 names mouse buttons 0 and 2. Both go down in the same frame, so require-all
    // sees a press.
    mInput->MouseDownEvent(0, 0, 0);
    mInput->MouseDownEvent(0, 0, 2);
    EXPECT_TRUE(mInput->GetVirtualButtonDown(mouse));
    mInput->EndFrame();
    // Button 2 is released and pressed again while button 0 stays down. In the last frame both are
    // held but only button 2 is newly pressed, so the require-all binding is held without a press.
    mInput->MouseUpEvent(0, 0, false, 2);
    mInput->EndFrame();
    mInput->MouseDownEvent(0, 0, 2);
    EXPECT_TRUE(mInput->GetVirtualButton(mouse));
    EXPECT_FALSE(mInput->GetVirtualButtonDown(mouse));
    const uint64_t mouseAny = mInput->RegisterVirtualButton(Button(0, 0, 0b101, false));
    // Without require-all, the one new press of button 2 is enough.
    EXPECT_TRUE(mInput->GetVirtualButtonDown(mouseAny));
    mInput->MouseUpEvent(0, 0, false, 0);
    // A release needs only one of the bound buttons, even with require-all.
    EXPECT_TRUE(mInput->GetVirtualButtonUp(mouse));
}

TEST_F(InputManagerTest, ConsumingAVirtualButtonMarksItsKeysAndControllerButtons)
{
    const uint64_t fire = mInput->RegisterVirtualButton(Button(Bit(Keycode::F), Bit(ControllerButton::A), 0, false));
    EXPECT_FALSE(mInput->GetVirtualButtonConsumed(fire));
    // Consuming a single bound input is enough for the virtual button to read as consumed.
    mInput->ConsumeButton(0, ControllerButton::A);
    EXPECT_TRUE(mInput->GetVirtualButtonConsumed(fire));
    mInput->EndFrame();
    EXPECT_FALSE(mInput->GetVirtualButtonConsumed(fire));

    // In the other direction, consuming the virtual button marks both the key and the controller
    // button it is bound to.
    mInput->ConsumeVirtualButton(fire);
    EXPECT_TRUE(mInput->GetKeyConsumed(Keycode::F));
    EXPECT_TRUE(mInput->GetButtonConsumed(0, ControllerButton::A));
    mInput->EndFrame();

    // A binding to a controller outside 0 to 3 reads as never down and is never consumed.
    const uint64_t stray = mInput->RegisterVirtualButton(Button(0, Bit(ControllerButton::B), 0, false, 9));
    mInput->SetControllerButtonState(0, ControllerButton::B, true);
    mInput->ConsumeVirtualButton(stray);
    EXPECT_FALSE(mInput->GetVirtualButton(stray));
    EXPECT_FALSE(mInput->GetVirtualButtonDown(stray));
    EXPECT_FALSE(mInput->GetVirtualButtonConsumed(stray));
    // The stray binding must not land on a valid controller, as 9 taken modulo 4 would on
    // controller 1.
    for (int controller = 0; controller < 4; ++controller)
    {
        EXPECT_FALSE(mInput->GetButtonConsumed(controller, ControllerButton::B));
    }
}

// Index and identifier are two ways to reach a record. Out-of-range indexes answer with identifier
// 0 and unknown identifiers with index -1, so 0 can never be the identifier of a real record.
TEST_F(InputManagerTest, RegistrationKeepsIndexOrderAndAnswersUnknownIdentifiers)
{
    EXPECT_EQ(mInput->GetVirtualButtonNames(), nullptr);
    const uint64_t first = mInput->RegisterVirtualButton(Button(Bit(Keycode::A), 0, 0, false));
    EXPECT_NE(first, 0u);
    InputManager::VirtualButton second = Button(Bit(Keycode::B), 0, 0, false);
    // An identifier set by the caller is kept; a record that comes with 0 is given one by the
    // manager.
    second.mIdentifier = 777;
    second.mName = StringObject::CreateFromCString("Fire", mPool);
    EXPECT_EQ(mInput->RegisterVirtualButton(second), 777u);
    EXPECT_EQ(mInput->GetVirtualButtonCount(), 2);
    EXPECT_EQ(mInput->GetVirtualButtonIDByIndex(0), first);
    EXPECT_EQ(mInput->GetVirtualButtonIDByIndex(1), 777u);
    EXPECT_EQ(mInput->GetVirtualButtonIDByIndex(-1), 0u);
    EXPECT_EQ(mInput->GetVirtualButtonIDByIndex(2), 0u);
    EXPECT_EQ(mInput->GetVirtualButtonIndexByID(777), 1);
    EXPECT_EQ(mInput->GetVirtualButtonIndexByID(778), -1);

    // The names come as an array of C strings in index order. With nothing registered there is no
    // array, and the earlier call returned null.
    const char* const* names = mInput->GetVirtualButtonNames();
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "Jump");
    EXPECT_STREQ(names[1], "Fire");

    // Registering an identifier again replaces the record in place.
    InputManager::VirtualButton replaced = Button(Bit(Keycode::C), 0, 0, true);
    // The record keeps index 0 when it is replaced, so the order seen through indexes does not
    // change.
    replaced.mIdentifier = first;
    EXPECT_EQ(mInput->RegisterVirtualButton(replaced), first);
    EXPECT_EQ(mInput->GetVirtualButtonIndexByID(first), 0);
    EXPECT_EQ(mInput->GetRegisteredVirtualButton(first).mKeys, Bit(Keycode::C));
    EXPECT_EQ(mInput->GetRegisteredVirtualButton(first).mRequireAll, 1u);

    // An unknown identifier gives an empty record, with no name and zero fields.
    const InputManager::VirtualButton unknown = mInput->GetRegisteredVirtualButton(5);
    EXPECT_FALSE(unknown.mName.Valid());
    EXPECT_EQ(unknown.mIdentifier, 0u);
    EXPECT_EQ(unknown.mKeys, 0u);

    mInput->RemoveVirtualButton(first);
    // Removing the same identifier again does nothing. The remaining record then moves up from
    // index 1 to 0.
    mInput->RemoveVirtualButton(first);
    EXPECT_EQ(mInput->GetVirtualButtonCount(), 1);
    EXPECT_EQ(mInput->GetVirtualButtonIndexByID(777), 0);

    // Axes follow the same rules for identifiers and indexes, and an axis that was removed reads
    // as 0.
    InputManager::VirtualAxis axis;
    axis.mAxes = Bit(ControllerAxis::LeftStickX);
    const uint64_t steer = mInput->RegisterVirtualAxis(axis);
    EXPECT_NE(steer, 0u);
    EXPECT_EQ(mInput->GetVirtualAxisIDByIndex(0), steer);
    EXPECT_EQ(mInput->GetVirtualAxisIndexByID(steer), 0);
    EXPECT_EQ(mInput->GetVirtualAxisIDByIndex(1), 0u);
    EXPECT_EQ(mInput->GetRegisteredVirtualAxis(steer).mIdentifier, steer);
    mInput->RemoveVirtualAxis(steer);
    EXPECT_EQ(mInput->GetVirtualAxisCount(), 0);
    EXPECT_EQ(mInput->GetVirtualAxis(steer), 0.0f);

    // A copy for another pool takes the bindings and none of the state.
    mInput->KeyDownEvent(Bit(Keycode::B));
    const int otherPool = ObjectTracker::GetInstance()->CreatePool();
    Handle<InputManager> copy = mInput->Duplicate(otherPool);
    EXPECT_EQ(copy->GetPool(), otherPool);
    EXPECT_EQ(copy->GetVirtualButtonIDByIndex(0), 777u);
    EXPECT_TRUE(copy->GetRegisteredVirtualButton(777).mName.Equal(second.mName));
    // B is held in the original only, so the same binding answers false in the copy and true in
    // the original.
    EXPECT_FALSE(copy->GetVirtualButton(777));
    EXPECT_TRUE(mInput->GetVirtualButton(777));
}

TEST_F(InputManagerTest, VirtualAxisPrefersSticksThenMouseThenTouchStick)
{
    gStage.mStageWidth = 1000;
    gStage.mStageHeight = 500;
    InputManager::VirtualAxis axis;
    axis.mAxes = Bit(ControllerAxis::LeftStickX) | Bit(ControllerAxis::MouseX);
    const uint64_t look = mInput->RegisterVirtualAxis(axis);

    // A mouse axis is the movement divided by the stage size: 40 of 1000 in width gives 0.04.
    mInput->MouseMoveEvent(300, 200, 40, 10);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(look), 0.04f);
    // A stick away from 0 wins over the mouse. Once it is back at 0, the mouse movement counts
    // again.
    mInput->SetControllerAxisState(0, ControllerAxis::LeftStickX, -0.25f);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(look), -0.25f);
    // The movement is kept across frames until the next move.
    mInput->SetControllerAxisState(0, ControllerAxis::LeftStickX, 0.0f);
    mInput->EndFrame();
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(look), 0.04f);

    // The local record is reused as a template. The axis registered from it earlier keeps its own
    // mask and direction, as its later readings show.
    axis.mAxes = Bit(ControllerAxis::MouseY);
    axis.mInvert = true;
    const uint64_t lookY = mInput->RegisterVirtualAxis(axis);
    // 10 of 500 in height is 0.02, and the inverted axis turns the sign.
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(lookY), -0.02f);

    InputManager::VirtualAxis touch;
    touch.mAxes = Bit(ControllerAxis::TouchStickX);
    const uint64_t stick = mInput->RegisterVirtualAxis(touch);
    touch.mInvert = true;
    const uint64_t inverted = mInput->RegisterVirtualAxis(touch);
    touch.mInvert = false;
    touch.mAxes = Bit(ControllerAxis::TouchStickY);
    const uint64_t stickY = mInput->RegisterVirtualAxis(touch);

    // With no button pressed the touch stick rests at 0, even though the mouse has moved.
    EXPECT_EQ(mInput->GetVirtualAxis(stick), 0.0f);
    mInput->MouseDownEvent(100, 100, 0);
    // The touch stick measures from the point of the press. 50 to the right and 20 down to 80 read
    // as 0.5 and -0.2, so full deflection on this stage lies at a distance of 100.
    mInput->MouseDragEvent(150, 80, 50, -20, 0);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(stick), 0.5f);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(stickY), -0.2f);
    // 300 from the press would be 3.0, and the result is limited to 1. Inversion turns the limited
    // value into -1.
    mInput->MouseDragEvent(400, 100, 250, 20, 0);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(stick), 1.0f);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(inverted), -1.0f);
    mInput->MouseUpEvent(400, 100, false, 0);
    EXPECT_EQ(mInput->GetVirtualAxis(stick), 0.0f);

    // A stage without width leaves the movement undivided instead of dividing by zero.
    gStage.mStageWidth = 0;
    // The drag to 400 moved by 250, and that movement now comes back as it is.
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(look), 250.0f);
    mInput->MouseDownEvent(400, 100, 0);
    // Undivided as well, a drag of a single unit already reaches full deflection.
    mInput->MouseDragEvent(401, 100, 1, 0, 0);
    EXPECT_FLOAT_EQ(mInput->GetVirtualAxis(stick), 1.0f);
}

TEST_F(InputManagerTest, TypedTextCollectsUntilTheEndOfTheFrame)
{
    mInput->TypingEvent("h");
    // Continues the text of the same frame. The bytes C3 A9 are one UTF-8 character, and the
    // escape ends before the "l", which is no hex digit.
    mInput->TypingEvent("\xC3\xA9llo");
    mInput->TypingEvent(nullptr);
    EXPECT_STREQ(mInput->GetTypedText()->CString(), "h\xC3\xA9llo");
    mInput->EndFrame();
    // After the frame the text is empty, not null, so it can be read without a check.
    EXPECT_STREQ(mInput->GetTypedText()->CString(), "");
    EXPECT_TRUE(mInput->GetMouseVisibility());
    EXPECT_FALSE(mInput->GetMouseInStageFlag());
}

TEST_F(InputManagerTest, NormalizeZoomLevelMapsScrollStepsToFactors)
{
    // A level n of 0 or more gives 1 + n, and a negative one gives 1 / (1 - n): 3 becomes 4 and -3
    // becomes 0.25. Opposite levels cancel out, and a value that is not a number leaves the zoom
    // unchanged at 1.
    const std::pair<float, float> rows[] = {{1.0f, 2.0f},   {-1.0f, 0.5f},
                                            {0.0f, 1.0f},   {3.0f, 4.0f},
                                            {-3.0f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& [level, factor] : rows)
    {
        EXPECT_FLOAT_EQ(mInput->NormalizeZoomLevel(level), factor) << level;
    }
}

// A player instance whose camera is panned to the stage's centre and zoomed in twice.
Handle<AppRoot> ZoomedPlayerRoot()
{
    // The settings and their source are in place before the instance is requested. With this pan
    // and a zoom of 2, a window point becomes a stage point by halving: 100,200 gives 50,100.
    gStage = Device::StageSettings();
    gStage.mOriginLocation = 0;
    Device::SetStageSettingsSource(&TestStage);
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    if (root.Valid())
    {
        root->GetCameraManager()->SetPan(Vector2(512, 384));
        root->GetCameraManager()->SetZoom(2.0f);
    }
    return root;
}

// Events as an engine instance's camera sees them: the player's camera zoomed in and panned.
TEST(InputManagerCameraTest, ReceiversHearEventsInStageSpace)
{
    Handle<AppRoot> root = ZoomedPlayerRoot();
    ASSERT_TRUE(root.Valid());
    Handle<CameraManager> camera = root->GetCameraManager();
    Handle<InputManager> input = root->GetInputManager();

    Handle<RecordingReceiver> receiver(ObjectTracker::CreateObject<RecordingReceiver>(root->GetPool()));
    input->Subscribe(Handle<InputManager::InputEventReceiver>(receiver.Get()));
    // Subscribing the same receiver again has no effect: the expected list below holds one entry
    // for each event.
    input->Subscribe(Handle<InputManager::InputEventReceiver>(receiver.Get()));

    input->MouseDownEvent(100, 200, 0);
    EXPECT_EQ(input->GetMouseDownPosition(), Vector2(50, 100));
    // The press leaves the pointer position alone.
    EXPECT_EQ(input->GetMousePosition(), Vector2(0, 0));
    input->MouseDragEvent(110, 200, 10, 0, 0);
    // The drag to 110,200 in the window gives 55,100 on the stage, while the window position is
    // kept beside it unconverted.
    EXPECT_EQ(input->GetMousePosition(), Vector2(55, 100));
    EXPECT_EQ(input->GetWindowSpaceMousePosition(), Vector2(110, 200));
    // Movements are divided by the zoom as well, and the pan plays no part in them: 10 becomes 5.
    EXPECT_EQ(input->GetMouseDelta(), Vector2(5, 0));
    input->MouseMoveEvent(120, 0, 0, -4);
    EXPECT_EQ(input->GetPrevMousePosition(), Vector2(55, 100));
    EXPECT_EQ(input->GetMouseDelta(), Vector2(0, -2));
    input->MouseUpEvent(120, 0, true, 0);
    input->KeyDownEvent(Bit(Keycode::Z));
    input->KeyUpEvent(Bit(Keycode::Z));
    // Receivers hear a factor and not the raw scroll amount. 30 arrives as 2, the factor that
    // NormalizeZoomLevel gives for level 1.
    input->MouseScrollEvent(30);

    // The camera moved: the same window point is another stage point.
    camera->SetZoom(4.0f);
    // Converts the stored window point 120,0 again with the new zoom: 120 / 4 is 30.
    input->RefreshWindowSpaceMousePosition();
    EXPECT_EQ(input->GetMousePosition(), Vector2(30, 0));
    EXPECT_EQ(input->ApplyZoom(Vector2(8, 0)), Vector2(2, 0));

    // One entry for each event, in the order sent. The zoom change and the refresh add none.
    const std::vector<std::string> expected = {
        "down 50,100 b0",   "drag 55,100 b0 by 5,0 b0", "move 60,0 b-1 by 0,-2 b-1", "double 60,0 b0",
        "keydown 33554432", "keyup 33554432",           "scroll 2.000000",
    };
    EXPECT_EQ(receiver->mCalls, expected);

    // One call is enough to end the subscription, although Subscribe was called twice.
    input->Unsubscribe(Handle<InputManager::InputEventReceiver>(receiver.Get()));
    input->KeyDownEvent(Bit(Keycode::Z));
    EXPECT_EQ(receiver->mCalls.size(), expected.size());

    Device::SetStageSettingsSource(nullptr);
    // The pool number is read while the root is still held. The handles are then cleared before
    // the instance is deleted.
    const int pool = root->GetPool();
    camera.Clear();
    input.Clear();
    root.Clear();
    AppRoot::DeleteInstance(pool);
}

// An input manager keeps its pool's instance between events: it must notice the instance leaving.
TEST(InputManagerCameraTest, AnInstanceThatLeavesTakesItsCameraAlong)
{
    Handle<AppRoot> root = ZoomedPlayerRoot();
    ASSERT_TRUE(root.Valid());
    const int pool = root->GetPool();
    // A manager made by the test in the instance's pool, which the test goes on using after the
    // instance has been deleted.
    Handle<InputManager> input(ObjectTracker::CreateObject<InputManager>(pool));

    input->MouseMoveEvent(100, 200, 8, 0);
    EXPECT_EQ(input->GetMousePosition(), Vector2(50, 100));
    EXPECT_EQ(input->GetMouseDelta(), Vector2(4, 0));
    root->GetCameraManager()->SetZoom(4.0f);
    // The zoom changed without any notice to the manager, and 100,200 now has to become 25,50.
    input->MouseDownEvent(100, 200, 0);
    EXPECT_EQ(input->GetMouseDownPosition(), Vector2(25, 50)) << "the camera is read at every event";

    root.Clear();
    AppRoot::DeleteInstance(pool);
    Device::SetStageSettingsSource(nullptr);
    // With the instance gone there is no camera to convert with, so position and movement stay as
    // the host sent them.
    input->MouseMoveEvent(100, 200, 8, 0);
    EXPECT_EQ(input->GetMousePosition(), Vector2(100, 200));
    EXPECT_EQ(input->GetMouseDelta(), Vector2(8, 0));
    input->MouseDownEvent(30, 40, 0);
    EXPECT_EQ(input->GetMouseDownPosition(), Vector2(30, 40));
}
} // namespace
} // namespace Tvr
