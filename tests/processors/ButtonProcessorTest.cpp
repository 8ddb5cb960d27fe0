#include "tests/processors/InputProcessorFixture.h"

#include <string>

using Tvr::ButtonComponent;
using Tvr::GameObject;
using Tvr::Handle;

namespace
{
// A button whose idle, hover and down objects are three 20-unit squares side by side around (0, 0),
// (30, 0) and (60, 0); the button object itself has no region. Its action is one probe.
class ButtonProcessorTest : public Tvr::Test::InputProcessorFixture
{
protected:
    void SetUp() override
    {
        InputProcessorFixture::SetUp();
        mButtonObject = AddObject("Button");
        mIdle = AddBox("Idle", 0.0f, 0.0f);
        mHover = AddBox("Hover", 30.0f, 0.0f);
        mDown = AddBox("Down", 60.0f, 0.0f);
        Handle<ButtonComponent> button = mButtonObject->AddComponent<ButtonComponent>();
        button->GetIdleReference()->SetValue(mIdle->GetPersistentIdentifier());
        button->GetHoverReference()->SetValue(mHover->GetPersistentIdentifier());
        button->GetDownReference()->SetValue(mDown->GetPersistentIdentifier());
        Probe(button->GetActions(), "press");
        // As authored: only the idle object shown. A down object shown at the start would count as a press.
        ForceIdle();
    }

    // Which state objects are shown, as "idle hover down" letters ("i--").
    std::string Shown() const
    {
        std::string shown;
        shown += mIdle->GetEnabledFlag() ? "i" : "-";
        shown += mHover->GetEnabledFlag() ? "h" : "-";
        shown += mDown->GetEnabledFlag() ? "d" : "-";
        return shown;
    }

    // Shows the idle state behind the processor's back, to see whether it writes the state again.
    void ForceIdle()
    {
        mIdle->SetEnabled(true);
        mHover->SetEnabled(false);
        mDown->SetEnabled(false);
    }

    Handle<GameObject> mButtonObject;
    Handle<GameObject> mIdle;
    Handle<GameObject> mHover;
    Handle<GameObject> mDown;
};

TEST_F(ButtonProcessorTest, StatesFollowThePointerOnlyWhenItMovesOrTheButtonChanges)
{
    MoveTo(2.0f, 2.0f);
    Frame();
    EXPECT_EQ(Shown(), "-h-");
    Press();
    Frame();
    EXPECT_EQ(Shown(), "--d");

    // Held still, or moved by less than 1e-5: no calls, so a state set meanwhile stays.
    ForceIdle();
    Frame();
    MoveTo(2.000001f, 2.0f);
    Frame();
    EXPECT_EQ(Shown(), "i--");
    MoveTo(40.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "--d") << "the hover object's region counts as the button's";

    // Released over the button: the press completes and the action runs once.
    Release();
    Frame();
    Frame();
    EXPECT_EQ(Shown(), "-h-");
    EXPECT_EQ(Runs(), "press");

    // Pressed, dragged off and released outside: back to idle without the action.
    Press();
    Frame();
    MoveTo(200.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "i--");
    Release();
    Frame();
    EXPECT_EQ(Shown(), "i--");
    EXPECT_EQ(Runs(), "");

    // Pressed outside and moved onto the button while held: the down state, completed on release.
    Press();
    Frame();
    MoveTo(0.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "--d");
    Release();
    Frame();
    EXPECT_EQ(Runs(), "press");
}

TEST_F(ButtonProcessorTest, ExclusiveReceiversAndDisabledButtons)
{
    // Another object holds the mouse: the button stays idle under the pointer.
    Tvr::InputManager& input = Input();
    input.AddExclusiveMouseReceiver(0xE);
    MoveTo(1.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "i--");

    // The button's object is the receiver: it hovers, and since the held query for no particular object
    // answers false, it shows hover even while the mouse button is down.
    input.ClearAllExclusiveReceivers();
    input.AddExclusiveMouseReceiver(mButtonObject->GetPersistentIdentifier());
    MoveTo(2.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "-h-");
    Press();
    MoveTo(3.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "-h-");
    Release();
    Frame();
    input.ClearAllExclusiveReceivers();

    // A disabled button object is left as it is.
    mButtonObject->SetEnabled(false);
    MoveTo(200.0f, 0.0f);
    Frame();
    EXPECT_EQ(Shown(), "-h-");
    EXPECT_EQ(Runs(), "");
}
} // namespace
