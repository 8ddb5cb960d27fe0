#include "tests/motion/MotionDemoScene.h"
#include "tests/motion/MotionFixture.h"

#include <vector>

namespace Tvr::Test
{
namespace
{
using MotionDemoSceneTest = MotionFixture;

// The positions of the walker and the box, and the box's rotation, after each of the frames.
std::vector<float> RunAndTrace(const Handle<AppRoot>& root, const Handle<Archive>& archive, int frames)
{
    Handle<Scene> scene = ShowSceneArchive(root, archive);
    Handle<GameObject> walker = FindObjectNamed(scene, "Walker");
    Handle<GameObject> box = FindObjectNamed(scene, "Box");
    std::vector<float> trace;
    for (int i = 0; i < frames; ++i)
    {
        scene->RunFrame();
        trace.insert(trace.end(),
                     {walker->GetPosition().x, walker->GetPosition().y, box->GetPosition().y, box->GetRotation()});
    }
    return trace;
}

TEST_F(MotionDemoSceneTest, ReadInAPlayerItMovesAndRunsTheSameTwice)
{
    SetStep(1.0f / 60.0f);
    const Handle<Archive> archive = BuildMotionDemoScene(mRoot);
    const std::vector<float> first = RunAndTrace(mRoot, archive, 240);
    const std::vector<float> second = RunAndTrace(mRoot, archive, 240);
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 960u);
    // The walker left the path's start, and after 4 s at 150 units per second it has turned back
    // (the path is about 960 units long); the box bobs between 150 and 250 (overshooting a little).
    EXPECT_NE(first[0], first[4]);
    EXPECT_GT(first[2], 140.0f);
    EXPECT_LT(first[2], 260.0f);
    EXPECT_NE(first[3], first[959]);
}
} // namespace
} // namespace Tvr::Test
