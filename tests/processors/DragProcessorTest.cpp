/*
 * Plays drags frame by frame with a simulated pointer and checks where the object ends up, which
 * object is held and which actions ran. A press picks the object, movement past a threshold starts
 * the drag, and a release ends it. Pointer changes take effect in the next frame, so the tests run
 * one after each step, and steps sharing a frame do so on purpose. Reading the log of runs also
 * empties it, so each check sees only what ran since the previous one.
 */
#include "engine/processors/DragProcessor.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/processors/InputProcessorFixture.h"

#include <cmath>
#include <string>

using Tvr::DraggableComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Region;
using Tvr::Vector2;

namespace
{
class DragProcessorTest : public Tvr::Test::InputProcessorFixture
{
protected:
    // The two probes log one word each, so the log shows whether the start and end actions ran and
    // in which order.
    Handle<DraggableComponent> MakeDraggable(const Handle<GameObject>& object)
    {
        Handle<DraggableComponent> draggable = object->AddComponent<DraggableComponent>();
        Probe(draggable->GetDragStartActions(), "grabbed");
        Probe(draggable->GetDragEndActions(), "dropped");
        return draggable;
    }

    // Set from the press on, before the threshold is passed, so a nonzero value does not mean that
    // the object is moving yet. It is 0 when nothing is held.
    uint64_t Dragged() const { return mScene->FindProcessor<Tvr::DragProcessor>()->GetDraggedObject()->GetValue(); }
};

::testing::AssertionResult Near(Vector2 actual, Vector2 expected)
{
    // Allows for rounding when a position passes through a parent's transform. A NaN fails the
    // comparison and is reported as a mismatch.
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

TEST_F(DragProcessorTest, ADragStartsPastTheThresholdAndKeepsTheGrabOffset)
{
    // Pressed at (0, 0), the token at (1, 2) has a grab offset of (1, 2), which every later
    // position includes: the pointer at (30, 40) puts it at (31, 42).
    Handle<GameObject> token = AddBox("Token", 1.0f, 2.0f, 5.0f);
    MakeDraggable(token);

    // A click without movement neither moves the object nor runs anything.
    MoveTo(0.0f, 0.0f);
    Frame();
    Press();
    Frame();
    EXPECT_EQ(Dragged(), token->GetPersistentIdentifier());
    Release();
    Frame();
    EXPECT_EQ(Dragged(), 0u);
    EXPECT_EQ(token->GetPosition(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(Runs(), "");

    // The nearest floats below and above the square root of 6 from the press point: the threshold is a
    // squared distance above 6, so the first does not start the drag and the second does, and the object
    // jumps to the pointer plus the grab offset in that frame.
    Press();
    Frame();
    MoveTo(2.44948959f, 0.0f);
    Frame();
    EXPECT_EQ(token->GetPosition(), Vector2(1.0f, 2.0f));
    EXPECT_EQ(Runs(), "");
    MoveTo(2.44949007f, 0.0f);
    Frame();
    EXPECT_EQ(Runs(), "grabbed");
    EXPECT_EQ(token->GetPosition(), Vector2(2.44949007f + 1.0f, 2.0f));
    MoveTo(30.0f, 40.0f);
    Frame();
    EXPECT_EQ(token->GetPosition(), Vector2(31.0f, 42.0f));
    // The release frame first places the object at the last pointer position, then ends the drag.
    MoveTo(50.0f, 60.0f);
    Release();
    Frame();
    EXPECT_EQ(token->GetPosition(), Vector2(51.0f, 62.0f));
    EXPECT_EQ(Runs(), "dropped");
    EXPECT_EQ(Dragged(), 0u);
}

TEST_F(DragProcessorTest, AChildFollowsThePointerInWorldSpace)
{
    // The parent moves, scales unevenly and turns its child, so a drag that wrote the pointer's
    // world position straight into the local one would fail. The child's local (4, 0) lies 4 * 2 =
    // 8 units from the parent in the world.
    Handle<GameObject> parent = AddObject("Parent");
    parent->SetLocalPosition(Vector2(50.0f, 50.0f));
    parent->SetLocalScale(Vector2(2.0f, 0.5f));
    parent->SetLocalRotation(30.0f);
    Handle<GameObject> child = AddBox("Child", 4.0f, 0.0f, 5.0f, 0, parent);
    MakeDraggable(child);
    const Vector2 start = child->GetPosition();

    // Grabbed at its own position, so the offset is zero and the child must move by exactly the
    // pointer's step.
    MoveTo(start);
    Frame();
    Press();
    Frame();
    MoveTo(start + Vector2(-20.0f, 15.0f));
    Frame();
    EXPECT_TRUE(Near(child->GetPosition(), start + Vector2(-20.0f, 15.0f)));
    EXPECT_TRUE(child->GetParent().Equal(parent));
}

TEST_F(DragProcessorTest, KeepWithinRegionPinsTheObjectToTheOutline)
{
    struct Case
    {
        const char* name;
        Region region;
        // 0: the region object; 1: an identifier of no object; 2: no reference at all.
        int reference;
        Vector2 expected;
    };
    const Region square{{-20.0f, -20.0f}, {-20.0f, 20.0f}, {20.0f, 20.0f}, {20.0f, -20.0f}};
    // Without a limit the token would follow the pointer to (100, 5). The square's nearest outline
    // point is (20, 5); a reference that finds no object, or a region without points, leaves the
    // drag free.
    const Case cases[] = {
        {"square", square, 0, Vector2(20.0f, 5.0f)},
        {"unresolved reference", square, 1, Vector2(100.0f, 5.0f)},
        {"no reference", square, 2, Vector2(100.0f, 5.0f)},
        // A region of two points is a segment: the object goes to its nearest point.
        {"two points", Region{{-20.0f, 0.0f}, {20.0f, 0.0f}}, 0, Vector2(20.0f, 0.0f)},
        {"no points", Region(), 0, Vector2(100.0f, 5.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, so each case replaces it to start with
        // an empty scene and an empty log.
        TearDown();
        SetUp();
        Handle<GameObject> fence = AddObject("Fence");
        fence->SetBounds(c.region);
        Handle<GameObject> token = AddBox("Token", 0.0f, 0.0f, 5.0f, 1);
        // Indexed by the case's reference field, so the order must match the meanings listed
        // there.
        const uint64_t references[] = {fence->GetPersistentIdentifier(), 0xDEAD, 0};
        MakeDraggable(token)->GetRegionReference()->SetValue(references[c.reference]);

        MoveTo(0.0f, 0.0f);
        Frame();
        Press();
        Frame();
        // One step both passes the threshold and leaves the region, so the limit has to apply in
        // the very frame that starts the drag.
        MoveTo(100.0f, 5.0f);
        Frame();
        EXPECT_TRUE(Near(token->GetPosition(), c.expected));
        Release();
        Frame();
        EXPECT_EQ(Runs(), "grabbed dropped");
    }
}

TEST_F(DragProcessorTest, NothingIsGrabbedThroughAHigherClickable)
{
    Handle<GameObject> token = AddBox("Token", 0.0f, 0.0f, 5.0f, 1);
    MakeDraggable(token);
    // The cover is clickable but not draggable and lies one layer above the token. It takes the
    // press, so even a move of 40 units starts no drag.
    Handle<GameObject> cover = AddBox("Cover", 0.0f, 0.0f, 5.0f, 2);
    cover->AddComponent<Tvr::ClickableComponent>();
    MoveTo(0.0f, 0.0f);
    Frame();
    Press();
    Frame();
    MoveTo(40.0f, 0.0f);
    Frame();
    EXPECT_EQ(Dragged(), 0u);
    EXPECT_EQ(token->GetPosition(), Vector2::ZERO);
    EXPECT_EQ(Runs(), "");
}

TEST_F(DragProcessorTest, ADragEndsQuietlyWhenItsObjectOrComponentGoes)
{
    for (const bool removeObject : {true, false})
    {
        SCOPED_TRACE(removeObject ? "object removed" : "component removed");
        TearDown();
        SetUp();
        Handle<GameObject> token = AddBox("Token", 0.0f, 0.0f, 5.0f);
        Handle<DraggableComponent> draggable = MakeDraggable(token);
        MoveTo(0.0f, 0.0f);
        Frame();
        Press();
        Frame();
        MoveTo(10.0f, 0.0f);
        Frame();
        // Confirms that the drag is running and empties the log, so the last check sees only what
        // follows the removal.
        EXPECT_EQ(Runs(), "grabbed");
        if (removeObject)
        {
            mScene->RemoveObject(token);
        }
        else
        {
            token->RemoveComponent(Handle<Tvr::GameComponent>(draggable.Get()));
        }
        // The button is still down. The drag must be dropped in this frame, and the token stays at
        // (10, 0) instead of following to (20, 0).
        MoveTo(20.0f, 0.0f);
        Frame();
        EXPECT_EQ(Dragged(), 0u);
        // The test's own handle still reaches the token after it has left the scene.
        EXPECT_EQ(token->GetPosition(), Vector2(10.0f, 0.0f));
        Release();
        Frame();
        EXPECT_EQ(Runs(), "") << "no end sequence without the object or its component";
    }
}
} // namespace
