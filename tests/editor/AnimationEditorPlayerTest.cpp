// A sprite animation made in the editor by simulated input, saved into the game and played by
// tavrel-player --headless (named by TVR_PLAYER): at chosen frames the player shows the frame that the
// editor's preview shows at the same time.
#include "editor/shell/TextFunctions.h"
#include "engine/app/AppRoot.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/editor/AnimationEditorFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace ShellTest;

namespace
{
class AnimationEditorPlayerTest : public AnimationEditorFixture
{
};

// How many pixels of the picture are within a few steps of the colour.
int CountColour(const Tvr::Test::Image& image, const Tvr::Test::Rgba& colour)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const Tvr::Test::Rgba c = image.At(x, y);
            count += std::abs(c.r - colour.r) <= 6 && std::abs(c.g - colour.g) <= 6 && std::abs(c.b - colour.b) <= 6;
        }
    }
    return count;
}
} // namespace

TEST_F(AnimationEditorPlayerTest, SavedClipPlaysTheSameFramesInThePlayer)
{
    const char* player = std::getenv("TVR_PLAYER");
    if (player == nullptr || player[0] == '\0')
    {
        GTEST_SKIP() << "run by editor.animation.player";
    }
    StartWithSheet();
    ASSERT_NE(nullptr, mPane);
    ShowTab("Animate");
    AddClip("Walk");
    ClickAt(LibraryCell(0));
    ClickWith(LibraryCell(3), {kShift});
    ASSERT_TRUE(ClickTimelineButton("Add Selected"));
    Frame(2);
    ASSERT_EQ(4, Tvr::GetFrameAnimationFrameCount(mObject, 0));
    // Every frame a quarter of a second long, through the Frame popup; the clip loops and plays on start.
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(Icons::kExpand) + "##_fit").c_str()));
    Frame(40);
    const ImVec2 first = FramePoint(0, 0);
    MouseMove(first.x, first.y);
    MouseButton(first.x, first.y, true, 1);
    MouseButton(first.x, first.y, false, 1);
    Frame(2);
    ASSERT_TRUE(ClickInPopup("##_frameLength", 110.0f));
    TypeText("0.25");
    ASSERT_TRUE(ClickNthInPopup(0, 20.0f));
    Frame(2);
    Tvr::FrameAnimationSequenceInfo walk;
    ASSERT_NEAR(1.0f, Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 0).length, 1e-5f);
    ASSERT_TRUE(ClickTimelineButton((Icons::Icon(Icons::kExpand) + "##_fit").c_str()));
    Frame(40);
    ClickAt(
        ImVec2(mPane->timeline.TimeToScreen(1.0f) + 8.0f + mPane->timeline.trackHeight * 0.5f, TrackTop(0) + 10.0f));
    Frame(2);
    ASSERT_TRUE(ClickNthInPopup(1, 30.0f)) << "Loop";
    Frame(2);
    ASSERT_EQ(1, Tvr::GetFrameAnimationSequenceInfo(walk, mObject, 0).playMode);
    Tvr::SetFrameAnimationPlayOnStart(mObject, 0);

    // Which block the editor's preview shows at each chosen player frame (one fixed 1/60 s step a frame).
    const int frames[] = {7, 22, 37, 52, 67};
    std::vector<int> shown;
    for (const int frame : frames)
    {
        Tvr::SetFrameAnimationTime(mObject, static_cast<float>(frame) / 60.0f);
        Tvr::FrameAnimationRect rect;
        Tvr::GetFrameAnimationCurrentFrameRect(rect, mObject);
        shown.push_back(static_cast<int>(rect.topLeftX) / 32 + 4 * (static_cast<int>(rect.topLeftY) / 32));
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0}), shown);

    // The scene saved as the game's start scene, the project file as the player reads it, all packed.
    ASSERT_TRUE(Tvr::SaveCurrentScene((mProject + "/Animated.sne").c_str()));
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetEditorRoot(false);
    root->GetProject()->SetStartScenePath("Animated.sne");
    const std::filesystem::path work = mRoot / "player";
    std::filesystem::create_directories(work / "shots");
    ASSERT_TRUE(root->GetProject()->Save((work / "project.tvp").c_str(), root->GetPackageStorage(), 0));
    std::ofstream(work / "script.txt") << "7 screenshot f7.png\n22 screenshot f22.png\n37 screenshot f37.png\n"
                                          "52 screenshot f52.png\n67 screenshot f67.png\n";
    const std::string pack = "cd '" + mProject + "' && cp '" + (work / "project.tvp").string() +
                             "' project.tvp && tar --format=ustar -cf '" + (work / "data.tvk").string() +
                             "' project.tvp Animated.sne walker-sheet.png";
    ASSERT_EQ(0, std::system(pack.c_str()));
    const std::string run = "XDG_DATA_HOME='" + (work / "data").string() + "' '" + player + "' --headless --script '" +
                            (work / "script.txt").string() + "' --screenshots '" + (work / "shots").string() + "' '" +
                            (work / "data.tvk").string() + "' > '" + (work / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(0, std::system(run.c_str())) << std::ifstream(work / "log.txt").rdbuf();
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        const Tvr::Test::Image shot =
            Tvr::Test::LoadPng((work / "shots" / ("f" + std::to_string(frames[i]) + ".png")).string());
        ASSERT_GT(shot.width, 0) << "frame " << frames[i];
        for (int block = 0; block < 4; ++block)
        {
            const int count = CountColour(shot, BlockColour(block));
            if (block == shown[i])
            {
                EXPECT_GT(count, 200) << "frame " << frames[i] << " shows block " << block;
            }
            else
            {
                EXPECT_EQ(0, count) << "frame " << frames[i] << " does not show block " << block;
            }
        }
    }
}
