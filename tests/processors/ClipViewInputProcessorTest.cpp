#include "engine/processors/ClipViewInputProcessor.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/processors/InputProcessorFixture.h"

#include <cmath>
#include <string>

using Tvr::ClickableComponent;
using Tvr::ClipViewComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Region;
using Tvr::Vector2;
using ClickType = Tvr::ClickableComponent::ClickType;

namespace
{
// A pass-through view around (0, 0), 20 units wide, looking at a focal object at (500, 500) next to which
// sits a clickable; a second focal object waits at (-500, 500) for a second view.
class ClipViewInputProcessorTest : public Tvr::Test::InputProcessorFixture
{
protected:
    void SetUp() override
    {
        InputProcessorFixture::SetUp();
        mFocal = AddObject("Focal");
        mFocal->SetLocalPosition(Vector2(500.0f, 500.0f));
        mOtherFocal = AddObject("Other focal");
        mOtherFocal->SetLocalPosition(Vector2(-500.0f, 500.0f));
        mView = AddView("View", mFocal, 1);
        Handle<GameObject> target = AddBox("Target", 505.0f, 500.0f, 3.0f);
        AddClickable(target, ClickType::HoverOn, "T.on");
        AddClickable(target, ClickType::Click, "T.click");
    }

    Handle<GameObject> AddView(const char* name, const Handle<GameObject>& focal, int layer)
    {
        Handle<GameObject> view = AddBox(name, 0.0f, 0.0f, 10.0f, layer);
        Handle<ClipViewComponent> clip = view->AddComponent<ClipViewComponent>();
        clip->GetFocalPoint()->SetValue(focal->GetPersistentIdentifier());
        clip->SetPassClicksThrough(true);
        return view;
    }

    Vector2 Pointer() { return Input().GetMousePosition(); }
    uint64_t Captured() const
    {
        return mScene->FindProcessor<Tvr::ClipViewInputProcessor>()->GetCapturedView()->GetValue();
    }

    Handle<GameObject> mFocal;
    Handle<GameObject> mOtherFocal;
    Handle<GameObject> mView;
};

TEST_F(ClipViewInputProcessorTest, HoverAndClicksActInFocalSpace)
{
    // Hovering remaps every frame and captures nothing: the clickable beside the focal object is hovered.
    MoveTo(5.0f, 0.0f);
    Frame();
    EXPECT_EQ(Pointer(), Vector2(505.0f, 500.0f));
    EXPECT_EQ(Captured(), 0u);
    Frame();
    EXPECT_EQ(Pointer(), Vector2(505.0f, 500.0f)) << "each frame starts from the host's pointer";
    Press();
    Frame();
    EXPECT_EQ(Captured(), mView->GetPersistentIdentifier());
    Release();
    Frame();
    EXPECT_EQ(Captured(), 0u);
    EXPECT_EQ(Runs(), "T.on T.click");
}

TEST_F(ClipViewInputProcessorTest, APressCapturesTheViewAndAPressOutsideSuspendsRemapping)
{
    // Pressed inside and dragged out: still mapped through the view, beyond its edge.
    MoveTo(5.0f, 0.0f);
    Press();
    Frame();
    MoveTo(30.0f, -20.0f);
    Frame();
    EXPECT_EQ(Pointer(), Vector2(530.0f, 480.0f));
    Release();
    Frame();
    EXPECT_EQ(Captured(), 0u);
    EXPECT_EQ(Pointer(), Vector2(530.0f, 480.0f)) << "the release frame is still the view's";
    // With no further event from the host the pointer is its own again, not left in focal space.
    Frame();
    EXPECT_EQ(Pointer(), Vector2(30.0f, -20.0f));

    // Pressed outside and dragged across the view: no remapping until the release.
    Press();
    Frame();
    MoveTo(5.0f, 0.0f);
    Frame();
    EXPECT_EQ(Pointer(), Vector2(5.0f, 0.0f));
    Release();
    Frame();
    Frame();
    EXPECT_EQ(Pointer(), Vector2(505.0f, 500.0f));

    // A captured view that becomes unusable lets go; the press then counts as made outside.
    Press();
    Frame();
    mView->GetComponent<ClipViewComponent>()->SetPassClicksThrough(false);
    Frame();
    EXPECT_EQ(Captured(), 0u);
    EXPECT_TRUE(mScene->FindProcessor<Tvr::ClipViewInputProcessor>()->GetPressedOutside());
    Release();
    Frame();
    EXPECT_FALSE(mScene->FindProcessor<Tvr::ClipViewInputProcessor>()->GetPressedOutside());
}

TEST_F(ClipViewInputProcessorTest, TheHighestUsableViewUnderThePointerWins)
{
    struct Case
    {
        const char* name;
        int secondLayer;
        // 0 nothing else; 1 the first view's focal object disabled; 2 the first view reduced to two points;
        // 3 the first view's focal reference unresolved; 4 only the second view an exclusive receiver.
        int change;
        Vector2 expected;
    };
    const Case cases[] = {
        {"higher layer wins", 2, 0, Vector2(-495.0f, 500.0f)},
        {"equal layers: the earlier view", 1, 0, Vector2(505.0f, 500.0f)},
        {"lower layer loses", 0, 0, Vector2(505.0f, 500.0f)},
        {"disabled focal object", 0, 1, Vector2(-495.0f, 500.0f)},
        {"two-point region", 0, 2, Vector2(-495.0f, 500.0f)},
        {"unresolved focal reference", 0, 3, Vector2(-495.0f, 500.0f)},
        {"exclusive receiver", 0, 4, Vector2(-495.0f, 500.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Handle<GameObject> second = AddView("Second", mOtherFocal, c.secondLayer);
        switch (c.change)
        {
        case 1:
            mFocal->SetEnabled(false);
            break;
        case 2:
            mView->SetBounds(Region{{-10.0f, -10.0f}, {10.0f, 10.0f}});
            break;
        case 3:
            mView->GetComponent<ClipViewComponent>()->GetFocalPoint()->SetValue(0xDEAD);
            break;
        case 4:
            Input().AddExclusiveMouseReceiver(second->GetPersistentIdentifier());
            break;
        default:
            break;
        }
        MoveTo(5.0f, 0.0f);
        Frame();
        EXPECT_EQ(Pointer(), c.expected);
    }
}

TEST_F(ClipViewInputProcessorTest, RemappingFollowsTheViewsTransform)
{
    // A view scaled by 2 and turned by 90 degrees, its bounds 10 by 4 off-centre, shows a 20 by 8 window
    // (the world size of its region) around the focal object, unturned.
    Handle<GameObject> view = AddObject("Turned");
    view->SetLocalPosition(Vector2(100.0f, 0.0f));
    view->SetLocalScale(Vector2(2.0f, 2.0f));
    view->SetLocalRotation(90.0f);
    view->SetBounds(Region{{0.0f, 0.0f}, {0.0f, 4.0f}, {10.0f, 4.0f}, {10.0f, 0.0f}});
    // The local point (10, 4) is the box's far corner: u = v = 0.5. Rotate then scale it into the world.
    const Vector2 corner =
        Vector2(100.0f, 0.0f) + GameObject::Rotate(Vector2(10.0f, 4.0f) * Vector2(2.0f, 2.0f), 90.0f);
    const Vector2 size = view->LocalToWorldSpace(view->GetBounds()).GetSize();
    const Vector2 mapped = Tvr::RemapWorldPointToFocal(*view.Get(), *mFocal.Get(), corner);
    EXPECT_NEAR(mapped.x, 500.0f + size.x * 0.5f, 1e-3f);
    EXPECT_NEAR(mapped.y, 500.0f + size.y * 0.5f, 1e-3f);

    // A box without width maps every X to the focal object's X.
    view->SetBounds(Region{{0.0f, 0.0f}, {0.0f, 4.0f}, {0.0f, 2.0f}});
    for (const float x : {-50.0f, 0.0f, 75.0f})
    {
        EXPECT_FLOAT_EQ(Tvr::RemapWorldPointToFocal(*view.Get(), *mFocal.Get(), Vector2(x, 3.0f)).x, 500.0f);
    }
}
} // namespace
