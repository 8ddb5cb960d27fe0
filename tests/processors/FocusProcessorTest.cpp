#include "engine/scene/FocusManager.h"
#include "tests/processors/InputProcessorFixture.h"

#include <string>

using Tvr::FocusableComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Keycode;

namespace
{
constexpr uint64_t Key(Keycode key)
{
    return uint64_t(1) << static_cast<int>(key);
}

class FocusProcessorTest : public Tvr::Test::InputProcessorFixture
{
protected:
    Handle<GameObject> AddFocusable(const char* name, float x, float y)
    {
        Handle<GameObject> object = AddBox(name, x, y);
        Handle<FocusableComponent> focusable = object->AddComponent<FocusableComponent>();
        Probe(focusable->GetAcquiredActions(), std::string(name) + ".in");
        Probe(focusable->GetLostActions(), std::string(name) + ".out");
        return object;
    }

    static void Link(const Handle<GameObject>& from, FocusableComponent::Neighbour which, const Handle<GameObject>& to)
    {
        from->GetComponent<FocusableComponent>()->SetNeighbour(which, to.Valid() ? to->GetPersistentIdentifier() : 0);
    }

    // Tab pressed (with Shift held when asked) for one frame and released in the next; the probes started.
    std::string Tab(bool shift = false)
    {
        const uint64_t keys = Key(Keycode::Tab) | (shift ? Key(Keycode::Shift) : 0);
        KeyDown(keys);
        Frame();
        KeyUp(keys);
        Frame();
        return Runs();
    }

    std::string Focused() const
    {
        const Handle<GameObject> focused = mRoot->GetFocusManager()->GetFocusedObject();
        return focused.Valid() ? focused->GetName()->CString() : "-";
    }
};

TEST_F(FocusProcessorTest, TabFollowsTheNeighboursFromTheTopLeftObject)
{
    // The top row: Right is added first but Left is less than 1e-5 higher and further left, so the row
    // starts at Left; Low is lower.
    Handle<GameObject> right = AddFocusable("Right", 10.0f, 50.0f);
    Handle<GameObject> low = AddFocusable("Low", -50.0f, 40.0f);
    Handle<GameObject> left = AddFocusable("Left", -10.0f, 50.000004f);
    Link(left, FocusableComponent::Next, right);
    Link(right, FocusableComponent::Previous, left);
    Link(right, FocusableComponent::Next, low);

    // Shift plays no part in the first pick.
    EXPECT_EQ(Tab(true), "Left.in");
    EXPECT_EQ(Focused(), "Left");
    EXPECT_EQ(Tab(), "Left.out Right.in");
    EXPECT_EQ(Tab(true), "Right.out Left.in");
    EXPECT_EQ(Tab(true), "") << "an unset neighbour leaves the focus";
    EXPECT_EQ(Focused(), "Left");

    // Holding Tab does not repeat: only the frame the key goes down counts.
    KeyDown(Key(Keycode::Tab));
    for (int i = 0; i < 3; ++i)
    {
        Frame();
    }
    KeyUp(Key(Keycode::Tab));
    Frame();
    EXPECT_EQ(Runs(), "Left.out Right.in");
}

TEST_F(FocusProcessorTest, NeighboursOutsideTheFocusablesAreHandledSafely)
{
    Handle<GameObject> self = AddFocusable("Self", 0.0f, 0.0f);
    Link(self, FocusableComponent::Next, self);
    EXPECT_EQ(Tab(), "Self.in");
    EXPECT_EQ(Tab(), "Self.out Self.in") << "an object that is its own next loses and regains the focus";

    // A neighbour that names no object of the scene leaves the focus where it is.
    self->GetComponent<FocusableComponent>()->SetNeighbour(FocusableComponent::Next, 0xDEAD);
    EXPECT_EQ(Tab(), "");
    EXPECT_EQ(Focused(), "Self");

    // A neighbour without a focusable component takes the focus and runs nothing of its own; from there
    // Tab does nothing.
    Handle<GameObject> plain = AddBox("Plain", 0.0f, 100.0f);
    Link(self, FocusableComponent::Next, plain);
    EXPECT_EQ(Tab(), "Self.out");
    EXPECT_EQ(Focused(), "Plain");
    EXPECT_EQ(Tab(), "");
    EXPECT_EQ(Focused(), "Plain");

    // A focused object that left the scene counts as nothing focused: the next Tab starts again.
    mScene->RemoveObject(plain);
    EXPECT_EQ(Tab(), "Self.in");
}
} // namespace
