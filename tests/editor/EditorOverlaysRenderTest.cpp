// The editor stage's overlays drawn by the real back end on a headless context, against small golden
// images: a hit region under its render-bounds outline, and a selected object's distance constraint with
// its two pins, inside the stage frame.
#include "editor/engine_ext/EditorProcessors.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/HeadlessRenderSystem.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

namespace Tvr
{
namespace
{
using Tvr::Test::Rgba;

class EditorOverlaysRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        ASSERT_TRUE(mRender.Started());
        ASSERT_EQ(mRender.Root()->GetMode(), AppRoot::Mode::Editor);
        Project& project = *mRender.Root()->GetProject();
        project.SetRulersVisible(false);
        project.SetGridVisible(false);
        mScene = Tvr::Test::MakeCurrentScene(mRender.Root());
        ASSERT_TRUE(mScene.Valid());
    }

    void TearDown() override { mScene.Clear(); }

    Handle<GameObject> Add(const char* name, Vector2 position)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRender.Pool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        object->SetPosition(position);
        return object;
    }

    Tvr::Test::Image Draw()
    {
        for (int i = 0; i < 2; ++i)
        {
            mRender.Frame([&] { mScene->RunFrame(); });
        }
        return mRender.Stage();
    }

    Tvr::Test::HeadlessRenderSystem mRender{64, 64, TVR_SOURCE_DIR, false, true};
    Handle<Scene> mScene;
};

TEST_F(EditorOverlaysRenderTest, HitRegionOutlineAndConstraint)
{
    Handle<GameObject> region = Add("Region", {-12.0f, 0.0f});
    region->SetBounds(Region{{-10, -12}, {-10, 12}, {10, 12}, {10, -12}});
    region->AddComponent<HitRegionComponent>()->SetFillColor(Color(0.0f, 0.0f, 1.0f, 0.5f));
    Handle<RenderBoundsComponent> outline = region->AddComponent<RenderBoundsComponent>();
    outline->SetOnlyWhenSelected(false);

    Handle<GameObject> top = Add("Top", {14.0f, 16.0f});
    Handle<GameObject> bottom = Add("Bottom", {14.0f, -18.0f});
    Handle<PhysicsConstraintComponent> joint = top->AddComponent<PhysicsConstraintComponent>();
    SetGameObjectReferenceFromObjectID(joint->GetBodyAReference(), static_cast<int64_t>(top->GetUniqueID()));
    SetGameObjectReferenceFromObjectID(joint->GetBodyBReference(), static_cast<int64_t>(bottom->GetUniqueID()));
    mRender.Root()->GetSelectionManager()->SetSelection(top);

    const Tvr::Test::Image image = Draw();
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "overlays_region_constraint"));
    // The stage's origin is its centre. Half blue inside the region, and black between the two overlays.
    EXPECT_TRUE(Tvr::Test::Near(image.At(20, 32), Rgba{0, 0, 128, 255}, 6)) << image.At(20, 32);
    EXPECT_EQ(image.At(32, 32), (Rgba{0, 0, 0, 255}));
}

// Rulers along the top and left of the view with labels, the grid, and the corner handles of a selected
// text box, on a larger stage.
class EditorRulersRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTypes();
        ASSERT_TRUE(mRender.Started());
        Project& project = *mRender.Root()->GetProject();
        project.SetRulersVisible(true);
        project.SetGridVisible(true);
        project.SetRulerUnits(40);
        project.SetGridUnits(16);
        AssetDatabase::SetInternalAssetDirectory(TVR_INTERNAL_ASSETS_DIR);
        mScene = Tvr::Test::MakeCurrentScene(mRender.Root());
        AssetDatabase::SetInternalAssetDirectory("");
        ASSERT_TRUE(mScene.Valid());
    }

    void TearDown() override { mScene.Clear(); }

    Tvr::Test::HeadlessRenderSystem mRender{128, 96, TVR_SOURCE_DIR, false, true};
    Handle<Scene> mScene;
};

TEST_F(EditorRulersRenderTest, RulersGridAndHandles)
{
    Handle<GameObject> box(ObjectTracker::CreateObject<GameObject>(mRender.Pool()));
    box->GetName()->Set("Text box");
    mScene->AddObject(box);
    box->SetPosition({16.0f, -8.0f});
    box->SetBounds(Region{{-24, -16}, {-24, 16}, {24, 16}, {24, -16}});
    box->AddComponent<RenderBoundsComponent>()->SetBoundsMode(2);
    mRender.Root()->GetSelectionManager()->SetSelection(box);
    for (int i = 0; i < 2; ++i)
    {
        mRender.Frame([&] { mScene->RunFrame(); });
    }
    const Tvr::Test::Image image = mRender.Stage();
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "overlays_rulers_handles"));
    // The rulers' white backgrounds along the top and left edges of the view.
    EXPECT_TRUE(Tvr::Test::Near(image.At(100, 2), Rgba{255, 255, 255, 255}, 8)) << image.At(100, 2);
    EXPECT_TRUE(Tvr::Test::Near(image.At(2, 80), Rgba{255, 255, 255, 255}, 8)) << image.At(2, 80);
}
} // namespace
} // namespace Tvr
