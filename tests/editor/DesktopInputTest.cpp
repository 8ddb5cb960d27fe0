// The editor's frame and the desktop's input: the Alt key on the stage.
#include "editor/engine_ext/EditorProcessors.h"
#include "engine/app/AppRoot.h"
#include "tests/editor/ShellFixture.h"

using namespace ShellTest;

namespace
{
class DesktopInputTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        Frame(8);
    }
    static float Zoom() { return Tvr::GetStageZoom(*Tvr::GetEditorRoot(false)); }
    // The middle of the stage's picture, in window points.
    static ImVec2 StageCentre()
    {
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        return ImVec2(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    }
};
} // namespace

// The zoom tool zooms in on a click and out on an Alt+click; choosing it with Alt held resets the zoom.
// While Alt is held the camera keys do not act: Alt+1 leaves the zoom alone.
TEST_F(DesktopInputTest, AltReachesTheStageTool)
{
    ASSERT_GT(EditorShell::Get().stageView->imageRect[0][2], 0.0f);
    Tvr::SetStageZoom(1.0);
    Tvr::SetZoomTool();
    const ImVec2 centre = StageCentre();
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f, Zoom(), 1e-4f);

    Key(kAlt, true);
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f * 0.9f, Zoom(), 1e-4f);
    Key('1', true);
    Key('1', false);
    EXPECT_NEAR(1.1f * 0.9f, Zoom(), 1e-4f);
    Tvr::SetZoomTool();
    EXPECT_FLOAT_EQ(1.0f, Zoom());
    Key(kAlt, false);
    Frame();

    // Alt let go: a click zooms in again.
    Click(centre.x, centre.y);
    Frame();
    EXPECT_NEAR(1.1f, Zoom(), 1e-4f);
    Tvr::SetSelectionTool();
}
