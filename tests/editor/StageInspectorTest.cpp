// The Stage and Inspector panes in the running editor (headless, on the sample game): the stage shows the
// editor instance's render target and takes the mouse, selecting and dragging objects through the stage
// tool; the Inspector follows the selection and edits it through simulated input, one undo step a change.
#include "editor/panes/InspectorPane.h"
#include "editor/panes/StageViewPane.h"
#include "engine/app/AppRoot.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "tests/editor/ShellFixture.h"

#include <cmath>
#include <string>

namespace
{
using namespace ShellTest;

class StageInspectorTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        EditorShell::Get().OpenScene((mProject + "/Shore.sne").c_str(), true);
        // The layout settles and the render target takes the pane's size.
        Frame(8);
    }

    static StageViewPane* Stage() { return dynamic_cast<StageViewPane*>(Fixed(EditorShell::kStage)); }
    static InspectorPane* Inspector() { return dynamic_cast<InspectorPane*>(Fixed(EditorShell::kInspector)); }
    static Tvr::Handle<Tvr::AppRoot> Editor() { return Tvr::GetEditorRoot(false); }

    // Where a stage point shows in the window, in points from its top-left corner.
    static ImVec2 WindowPoint(Tvr::Vector2 stage)
    {
        const Tvr::Vector2 w = Editor()->GetCameraManager()->StageSpaceToWindowSpace(stage);
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        return ImVec2(rect[0] + w.x * scaleX + offsetX, rect[1] + rect[3] - (w.y * scaleY + offsetY));
    }

    // The topmost selectable object at a stage point that shows inside the stage picture.
    Tvr::Handle<Tvr::GameObject> ObjectUnder(Tvr::Vector2 stage)
    {
        Tvr::Handle<Tvr::SelectionManager> selection = Editor()->GetSelectionManager();
        return selection.Valid() ? selection->FindObjectAtPoint(stage) : Tvr::Handle<Tvr::GameObject>();
    }

    // A point of an unlocked object that the stage shows, and the object.
    bool PickTarget(Tvr::Vector2& point, Tvr::Handle<Tvr::GameObject>& object)
    {
        Tvr::Handle<Tvr::Scene> scene = Editor()->GetSceneManager()->GetCurrentScene();
        if (!scene.Valid())
        {
            return false;
        }
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        for (const Tvr::Handle<Tvr::GameObject>& candidate : scene->GetObjects())
        {
            if (!candidate.Valid())
            {
                continue;
            }
            const Tvr::Vector2 at = candidate->GetPosition();
            const ImVec2 shown = WindowPoint(at);
            Tvr::Handle<Tvr::GameObject> top = ObjectUnder(at);
            if (top.Valid() && top.Equal(candidate) && !Tvr::GetObjectInfo(candidate->GetUniqueID()).locked &&
                shown.x > rect[0] + 20 && shown.x < rect[0] + rect[2] - 60 && shown.y > rect[1] + 20 &&
                shown.y < rect[1] + rect[3] - 60)
            {
                point = at;
                object = candidate;
                return true;
            }
        }
        return false;
    }

    int32_t Steps() const { return Editor()->GetUndoManager()->GetCheckpointCount(); }
    void Undo() { Editor()->GetUndoManager()->Undo(); }
};

TEST_F(StageInspectorTest, StageShowsTheEditorsRenderTargetAtThePanesPixelSize)
{
    ASSERT_NE(nullptr, Stage());
    const StageViewFrame& frame = *EditorShell::Get().stageView;
    EXPECT_NE(StageViewFrame::kNoTexture, frame.viewTexture[0]);
    EXPECT_GT(frame.viewWidth[0], 100);
    EXPECT_GT(frame.viewHeight[0], 100);
    float width = 0.0f;
    float height = 0.0f;
    Stage()->GetAppliedSize(width, height);
    EXPECT_EQ(static_cast<float>(frame.viewWidth[0]), width);
    EXPECT_EQ(static_cast<float>(frame.viewHeight[0]), height);
    EXPECT_EQ(StageViewPane::ToPixels(1e12f), INT32_MIN);
    EXPECT_EQ(StageViewPane::ToPixels(std::nanf("")), INT32_MIN);
}

TEST_F(StageInspectorTest, ClickingAnObjectSelectsItAndTheInspectorFollows)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const ImVec2 at = WindowPoint(point);
    Click(at.x, at.y);
    Frame();
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
    EXPECT_TRUE(Stage()->hovered);
    EXPECT_EQ(1, Inspector()->GetShownView());
    EXPECT_EQ(object->GetUniqueID(), Inspector()->GetShownObject());

    // A click on the Inspector's own window reaches no object on the stage.
    const Pane* inspector = Inspector();
    Click(inspector->rect[0] + inspector->rect[2] * 0.5f, inspector->rect[1] + inspector->rect[3] - 20.0f);
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
}

TEST_F(StageInspectorTest, DraggingOnTheStageMovesTheObjectInOneUndoStep)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const Tvr::Vector2 before = object->GetPosition();
    const int32_t steps = Steps();
    const ImVec2 from = WindowPoint(point);
    Drag(from, ImVec2(from.x + 40.0f, from.y + 30.0f));
    const Tvr::Vector2 after = object->GetPosition();
    EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y), 20.0f);
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame();
    EXPECT_NEAR(before.x, object->GetPosition().x, 1e-3);
    EXPECT_NEAR(before.y, object->GetPosition().y, 1e-3);
}

TEST_F(StageInspectorTest, TypingANameInTheInspectorRenamesInOneUndoStep)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const ImVec2 at = WindowPoint(point);
    Click(at.x, at.y);
    Frame();
    const std::string before = Tvr::GetObjectName(object->GetUniqueID());
    const int32_t steps = Steps();

    // The name field is the Inspector's first row, right of its label column.
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    ASSERT_NE(nullptr, window);
    const ImRect content = window->ContentRegionRect;
    const ImVec2 field(content.Min.x + content.GetWidth() * 0.6f, content.Min.y + ImGui::GetFrameHeight() * 0.5f);
    Click(field.x, field.y);
    Chord({kControl}, 'A');
    Tvr::HostPlatform::HostEvent text;
    text.type = Tvr::HostPlatform::HostEventType::TextInput;
    text.text = "Renamed";
    Send(text);
    Frame();
    Key(0x0D, true);
    Key(0x0D, false);
    Frame();
    EXPECT_STREQ("Renamed", Tvr::GetObjectName(object->GetUniqueID()));
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame();
    EXPECT_EQ(before, Tvr::GetObjectName(object->GetUniqueID()));
}

TEST_F(StageInspectorTest, AnObjectDeletedWhileShownLeavesAnEmptyInspector)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const ImVec2 at = WindowPoint(point);
    Click(at.x, at.y);
    Frame();
    const uint64_t id = object->GetUniqueID();
    ASSERT_EQ(id, Inspector()->GetShownObject());
    object = Tvr::Handle<Tvr::GameObject>();
    ASSERT_TRUE(Tvr::DeleteObject(id));
    Frame(2);
    EXPECT_NE(1, Inspector()->GetShownView());
    // Undone, the object is back and can be chosen again; redone, the stale selection shows nothing.
    Undo();
    Frame(2);
    Editor()->GetUndoManager()->Redo();
    Frame(2);
    EXPECT_NE(1, Inspector()->GetShownView());
}
} // namespace
