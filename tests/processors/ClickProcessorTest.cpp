#include "engine/processors/ClickProcessor.h"
#include "engine/core/StringObject.h"
#include "engine/scene/HitTest.h"
#include "tests/processors/InputProcessorFixture.h"

#include <sstream>
#include <string>
#include <vector>

using Tvr::ClickableComponent;
using Tvr::DraggableComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Vector2;
using ClickType = Tvr::ClickableComponent::ClickType;

namespace
{
// A and B side by side, each with one clickable of every pointer event (B has a second "Click" last);
// E is a point of empty stage.
class ClickProcessorTest : public Tvr::Test::InputProcessorFixture
{
protected:
    void SetUp() override
    {
        InputProcessorFixture::SetUp();
        mA = AddClickables("A", 0.0f);
        mB = AddClickables("B", 100.0f);
        AddClickable(mB, ClickType::Click, "B.click2");
    }

    Handle<GameObject> AddClickables(const char* name, float x)
    {
        Handle<GameObject> object = AddBox(name, x, 0.0f);
        const std::string prefix = std::string(name) + ".";
        AddClickable(object, ClickType::Click, prefix + "click");
        AddClickable(object, ClickType::DoubleClick, prefix + "double");
        AddClickable(object, ClickType::ButtonDown, prefix + "down");
        AddClickable(object, ClickType::ButtonUp, prefix + "up");
        AddClickable(object, ClickType::HoverOn, prefix + "on");
        AddClickable(object, ClickType::HoverOff, prefix + "off");
        return object;
    }

    Handle<GameObject> Named(const std::string& name) const { return name == "A" ? mA : mB; }

    // Runs the script, one frame per word; '+' joins steps into one frame. Steps: A, B or E moves the
    // pointer onto A, B or empty stage; down, up; dbl presses and releases as a double click; offX disables
    // X; delX removes X from the scene; exclX registers X as an exclusive mouse receiver (exclE: an object
    // that is not in the scene). Returns the probes started, in order.
    std::string Play(const std::string& script)
    {
        std::istringstream words(script);
        std::string word;
        while (words >> word)
        {
            std::istringstream steps(word);
            std::string step;
            while (std::getline(steps, step, '+'))
            {
                if (step == "A" || step == "B")
                {
                    MoveTo(Named(step)->GetPosition());
                }
                else if (step == "E")
                {
                    MoveTo(300.0f, 300.0f);
                }
                else if (step == "down")
                {
                    Press();
                }
                else if (step == "up")
                {
                    Release();
                }
                else if (step == "dbl")
                {
                    Press();
                    Release(true);
                }
                else if (step.rfind("off", 0) == 0)
                {
                    Named(step.substr(3))->SetEnabled(false);
                }
                else if (step.rfind("del", 0) == 0)
                {
                    mScene->RemoveObject(Named(step.substr(3)));
                }
                else if (step == "exclE")
                {
                    Input().AddExclusiveMouseReceiver(0xE);
                }
                else if (step.rfind("excl", 0) == 0)
                {
                    Input().AddExclusiveMouseReceiver(Named(step.substr(4))->GetPersistentIdentifier());
                }
                else
                {
                    ADD_FAILURE() << "unknown step " << step;
                }
            }
            Frame();
        }
        return Runs();
    }

    Handle<GameObject> mA;
    Handle<GameObject> mB;
};

TEST_F(ClickProcessorTest, ScriptedPointerEventsReachTheRightClickables)
{
    struct Case
    {
        const char* script;
        const char* runs;
    };
    const Case cases[] = {
        // Press on A, release on B: B's "Button Up", then A's through the cancel; no click anywhere.
        {"A down B up", "A.on A.down B.on A.off B.up A.up"},
        // Press and release on A: "Click" and "Button Up" once each, in component order.
        {"A down up", "A.on A.down A.click A.up"},
        // Two "Click" clickables on one object both run, in component order.
        {"B down up", "B.on B.down B.click B.up B.click2"},
        // A press that began on empty stage gives no click.
        {"E down A up", "A.on A.up"},
        // Moving from A straight onto B: B's "Hover On" before A's "Hover Off".
        {"A B", "A.on B.on A.off"},
        {"A dbl", "A.on A.double"},
        // Exclusive receivers: only they are hit; hover and double click reach them, button events do not.
        {"exclA+B A down up dbl", "A.on A.double"},
        // A press in progress when another object becomes exclusive ends without a cancel.
        {"A down exclE up", "A.on A.down A.off"},
        // A pressed object that is disabled while held is cancelled at once, and only once.
        {"A down offA up", "A.on A.down A.off A.up"},
        // Deleted hovered or pressed objects get nothing more.
        {"A down delA up", "A.on A.down"},
        {"A delA B", "A.on B.on"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        TearDown();
        SetUp();
        EXPECT_EQ(Play(c.script), c.runs);
    }
}

TEST_F(ClickProcessorTest, ARunningSequenceIsNotRestarted)
{
    // A "Button Down" sequence that lasts three updates: pressing again while it runs starts nothing.
    Handle<GameObject> slow = AddBox("Slow", 0.0f, 100.0f);
    Handle<ClickableComponent> clickable = slow->AddComponent<ClickableComponent>();
    clickable->SetClickType(static_cast<uint32_t>(ClickType::ButtonDown));
    AddProbe(clickable->GetActions(), "slow", 3, true);
    MoveTo(slow->GetPosition());
    for (int i = 0; i < 2; ++i)
    {
        Press();
        Frame();
        Release();
        Frame();
    }
    EXPECT_EQ(Runs(), "slow");
}

// A draggable object that carries a clickable of the type Drag: the click processor follows the drag
// processor's grab, and the clickable's three sequences run around the draggable's own two.
TEST_F(ClickProcessorTest, ADraggedObjectKeepsThePointerUntilTheRelease)
{
    Handle<GameObject> fence = AddBox("Fence", 0.0f, -100.0f, 20.0f);
    Handle<GameObject> token = AddBox("Token", 0.0f, -100.0f, 5.0f, 1);
    Handle<DraggableComponent> draggable = token->AddComponent<DraggableComponent>();
    draggable->GetRegionReference()->SetValue(fence->GetPersistentIdentifier());
    Probe(draggable->GetDragStartActions(), "T.grabbed");
    Probe(draggable->GetDragEndActions(), "T.dropped");
    Handle<ClickableComponent> drag = AddClickable(token, ClickType::Drag, "T.dragging");
    Probe(drag->GetDragStartActions(), "T.dragStart");
    Probe(drag->GetDragEndActions(), "T.dragEnd");
    AddClickable(token, ClickType::HoverOff, "T.off");

    MoveTo(0.0f, -100.0f);
    Frame();
    Press();
    Frame();
    EXPECT_EQ(Runs(), "T.dragStart");
    // Far outside the fence: the token is pinned to the fence's edge, away from the pointer, but keeps
    // the pointer, so it gets no "Hover Off" and its dragging sequence runs each frame it moved.
    MoveTo(0.0f, 0.0f);
    Frame();
    EXPECT_EQ(token->GetPosition(), Vector2(0.0f, -80.0f));
    EXPECT_EQ(Runs(), "T.grabbed T.dragging");
    MoveTo(0.0f, 5.0f);
    Frame();
    EXPECT_EQ(Runs(), "T.dragging");
    // Released: the drag ends first, so the ordinary hit test finds the pointer over A, off the token.
    Release();
    Frame();
    EXPECT_EQ(Runs(), "T.dropped A.on T.off A.up T.dragEnd");
    EXPECT_FALSE(mScene->FindProcessor<Tvr::ClickProcessor>()->GetPressedObject().Valid());
}

TEST_F(ClickProcessorTest, TheTopmostObjectThatTakesThePointerIsHit)
{
    // At one point: A (layer 0, clickable), a plain picture above it, a button object above that, and an
    // editor-internal draggable, whose "__" name lifts it 10,000 layers.
    const Vector2 point = mA->GetPosition();
    Handle<GameObject> picture = AddBox("Picture", point.x, point.y, 10.0f, 9);
    Handle<GameObject> button = AddBox("Button", point.x, point.y, 10.0f, 5);
    button->AddComponent<Tvr::ButtonComponent>();
    Handle<GameObject> internal = AddBox("__Internal", point.x, point.y, 10.0f, 1);
    internal->AddComponent<DraggableComponent>();
    // A twin of the button on the same layer: equal ranks keep the scene's order.
    Handle<GameObject> twin = AddBox("Twin", point.x, point.y, 10.0f, 5);
    twin->AddComponent<ClickableComponent>();

    std::vector<Handle<GameObject>> hits;
    const auto pick = [&]
    {
        mScene->FindObjectsByPoint(point, hits);
        const Handle<GameObject> sorted = Tvr::FindFirstClickable(hits, Input());
        const Handle<GameObject> direct = Tvr::FindFirstClickableByPoint(*mScene.Get(), point, Input());
        EXPECT_TRUE(sorted.Equal(direct)) << "the list and the single pass disagree";
        return direct.Valid() ? std::string(direct->GetName()->CString()) : std::string("-");
    };
    EXPECT_EQ(pick(), "__Internal");
    internal->SetEnabled(false);
    EXPECT_EQ(pick(), "Button");
    Input().AddExclusiveMouseReceiver(mA->GetPersistentIdentifier());
    EXPECT_EQ(pick(), "A");
    Input().ClearAllExclusiveReceivers();
    button->SetEnabled(false);
    twin->SetEnabled(false);
    EXPECT_EQ(pick(), "A") << "a picture without pointer components does not cover a clickable";
    picture->SetBounds(Tvr::Region{{-1.0f, -1.0f}, {-1.0f, 1.0f}});
    mA->SetBounds(Tvr::Region{{-1.0f, -1.0f}, {1.0f, 1.0f}});
    EXPECT_EQ(pick(), "-") << "regions of fewer than three points contain nothing";
}
} // namespace

namespace
{
// The hit test reads a count the object keeps of its pointer components: the count must follow every way a
// component joins or leaves the list, in the scene and before the object joins it.
TEST_F(ClickProcessorTest, PointerComponentsJoiningAndLeavingTheListAreSeenByTheHitTest)
{
    mScene->RemoveObject(mA);
    mScene->RemoveObject(mB);
    Handle<GameObject> picture = AddBox("Picture", 300.0f, 300.0f);
    const Vector2 point = picture->GetPosition();
    const auto hit = [&](const Handle<GameObject>& object)
    { return Tvr::FindFirstClickableByPoint(*mScene.Get(), point, Input()).Equal(object); };
    EXPECT_FALSE(hit(picture));
    const Handle<Tvr::GameComponent> clickable(picture->AddComponent<ClickableComponent>().Get());
    const Handle<Tvr::GameComponent> draggable(picture->AddComponent<DraggableComponent>().Get());
    EXPECT_TRUE(hit(picture));
    picture->RemoveComponent(clickable);
    EXPECT_TRUE(hit(picture)) << "the draggable still takes the pointer";
    picture->RemoveComponent(draggable);
    EXPECT_FALSE(hit(picture));
    EXPECT_FALSE(picture->RemoveComponent(draggable)) << "a second removal counts nothing";
    picture->InsertComponent(draggable, 0);
    EXPECT_TRUE(hit(picture)) << "a component put back at an index";
    picture->RemoveComponent(draggable);

    // Made outside the scene with its button, then added: its components are not yet registered anywhere.
    Handle<GameObject> outside(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
    outside->AddComponent<Tvr::ButtonComponent>();
    outside->SetLocalPosition(point);
    outside->SetBounds(Tvr::Region{{-5.0f, -5.0f}, {-5.0f, 5.0f}, {5.0f, 5.0f}, {5.0f, -5.0f}});
    mScene->AddObject(outside);
    EXPECT_TRUE(hit(outside));
    EXPECT_EQ(mScene->GetPointerObjectCount(), 1u);

    // Leaving and joining the scene, and a second pointer object that stays while the first one goes.
    picture->AddComponent<ClickableComponent>();
    picture->SetLayer(outside->GetLayer() + 1);
    EXPECT_TRUE(hit(picture));
    mScene->RemoveObject(picture);
    EXPECT_TRUE(hit(outside));
    mScene->RemoveObject(outside);
    EXPECT_EQ(mScene->GetPointerObjectCount(), 0u);
    mScene->AddObject(picture);
    EXPECT_TRUE(hit(picture));
    EXPECT_EQ(mScene->GetPointerObjectCount(), 1u);
}
} // namespace
