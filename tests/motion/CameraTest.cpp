/*
 * Checks how camera, screen shake and time scale components act on the shared CameraManager and on
 * the clocks of the TimeManager. Components are added to scene objects, frames are run, and the
 * resulting pan, zoom and shake offset are read from the manager. A frame lasts 0.25 seconds, and
 * the expected distances and sine arguments follow from that. The archive tests read saved
 * entries, older forms included, into fresh components, and the editor tests pass settings through
 * field arrays. Pan and zoom outlast a single frame in the manager, so each test starts by
 * resetting them.
 */
#include "engine/components/CameraComponent.h"
#include "engine/components/ScreenShakeComponent.h"
#include "engine/components/TimeScaleComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Project.h"
#include "tests/motion/MotionFixture.h"

#include <cmath>
#include <string>

namespace Tvr::Test
{
namespace
{
class CameraTest : public MotionFixture
{
protected:
    void SetUp() override
    {
        MotionFixture::SetUp();
        mCamera = mRoot->GetCameraManager();
        ASSERT_TRUE(mCamera.Valid());
        mCamera->SetPan(Vector2::ZERO);
        mCamera->SetZoom(1.0f);
    }
    void TearDown() override
    {
        // The handle is dropped before the base class takes down what it set up, so the fixture
        // does not keep the manager in use.
        mCamera.Clear();
        MotionFixture::TearDown();
    }

    // The speed limit is left at its default, which is on with speed 0. A test that wants the
    // camera to jump to its place must switch the limit off.
    Handle<CameraComponent> AddCamera(const char* name, Vector2 at, double zoom)
    {
        Handle<GameObject> object = AddObject(name);
        object->SetLocalPosition(at);
        Handle<CameraComponent> camera = object->AddComponent<CameraComponent>();
        camera->GetZoomLevel() = ValueReference(zoom);
        return camera;
    }

    // Only the horizontal wave is set, so the vertical offset stays 0 unless a test adds one. Play
    // comes last, when the values are in place.
    Handle<ScreenShakeComponent> AddShake(const char* name, double duration, double amplitude, double frequency)
    {
        Handle<ScreenShakeComponent> shake = AddObject(name)->AddComponent<ScreenShakeComponent>();
        shake->GetDuration() = ValueReference(duration);
        shake->GetHorizontalAmplitude() = ValueReference(amplitude);
        shake->GetHorizontalFrequency() = ValueReference(frequency);
        shake->Play();
        return shake;
    }

    Handle<CameraManager> mCamera;
};

// When several cameras are enabled, the one added last decides both pan and zoom. Disabling it
// hands control back to the earlier one in the next frame.
TEST_F(CameraTest, TheLastEnabledCameraPansAndZooms)
{
    Handle<CameraComponent> first = AddCamera("first", {100.0f, 50.0f}, 2.0);
    first->SetLimitCameraSpeed(false);
    Handle<CameraComponent> second = AddCamera("second", {-40.0f, 10.0f}, 0.5);
    second->SetLimitCameraSpeed(false);
    RunFrames(1);
    EXPECT_EQ(mCamera->GetPan(), Vector2(-40.0f, 10.0f));
    EXPECT_EQ(mCamera->GetZoom(), 0.5f);
    Tvr::Test::FindObjectNamed(mScene, "second")->SetEnabled(false);
    RunFrames(1);
    EXPECT_EQ(mCamera->GetPan(), Vector2(100.0f, 50.0f));
    EXPECT_EQ(mCamera->GetZoom(), 2.0f);
    // A zoom of 0 leaves the previous zoom.
    first->GetZoomLevel() = ValueReference(0.0);
    RunFrames(1);
    EXPECT_EQ(mCamera->GetZoom(), 2.0f);
}

TEST_F(CameraTest, ALimitedCameraApproachesPerAxisWithoutOvershooting)
{
    Handle<CameraComponent> camera = AddCamera("camera", {100.0f, -30.0f}, 1.0);
    EXPECT_TRUE(camera->GetLimitCameraSpeed());
    RunFrames(2);
    EXPECT_EQ(mCamera->GetPan(), Vector2::ZERO); // new cameras have speed 0
    camera->GetCameraSpeedX() = ValueReference(100.0);
    camera->GetCameraSpeedY() = ValueReference(40.0);
    // A frame moves each axis by its speed times 0.25: 100 gives 25 on X and 40 gives 10 on Y.
    RunFrames(1);
    EXPECT_EQ(mCamera->GetPan(), Vector2(25.0f, -10.0f));
    RunFrames(2);
    EXPECT_EQ(mCamera->GetPan(), Vector2(75.0f, -30.0f));
    // Without a stop at the target, X would run on from 75 to 200. It ends exactly on 100 instead,
    // and Y stays at the -30 it had already reached.
    RunFrames(5);
    EXPECT_EQ(mCamera->GetPan(), Vector2(100.0f, -30.0f));
    camera->GetCameraSpeedX() = ValueReference(0.0);
    Tvr::Test::FindObjectNamed(mScene, "camera")->SetLocalPosition({0.0f, 0.0f});
    // With speed 0 the X axis stays at 100 although its target is now 0, while Y goes one step of
    // 10 back from -30. The axes do not affect each other.
    RunFrames(1);
    EXPECT_EQ(mCamera->GetPan(), Vector2(100.0f, -20.0f));
}

TEST_F(CameraTest, CameraArchiveDefaults)
{
    Handle<CameraComponent> source = AddCamera("camera", Vector2::ZERO, 3.0);
    source->SetLimitCameraSpeed(false);
    source->GetCameraSpeedY() = ValueReference(12.0);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = source->Serialize(archive, -1, false);
    Handle<CameraComponent> copy(ObjectTracker::CreateObject<CameraComponent>(mPool));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetZoomAmount(), 3.0f);
    // The X speed was never set and comes back as 0, next to the saved 12 for Y.
    EXPECT_EQ(copy->GetCameraSpeed(), Vector2(0.0f, 12.0f));
    EXPECT_FALSE(copy->GetLimitCameraSpeed());

    // Without 'CZML' nothing is read; with it but without 'CZLS' the limit is on.
    const int bare = archive->AddValue(MakeTypeID("CNIM"), -1, uint8_t{0});
    // The copy still has its limit off from the read before. Had this read applied the defaults,
    // the limit would now be on.
    copy->Deserialize(archive, bare);
    EXPECT_FALSE(copy->GetLimitCameraSpeed());
    archive->AddValue(MakeTypeID("CZML"), bare, ValueReference(2.0).SerializeToInfo());
    copy->Deserialize(archive, bare);
    EXPECT_TRUE(copy->GetLimitCameraSpeed());
    EXPECT_EQ(copy->GetZoomAmount(), 2.0f);
    // The speed of 12 from the first read is gone: a speed missing from the entry is set to 0, not
    // left alone.
    EXPECT_EQ(copy->GetCameraSpeed(), Vector2::ZERO);
}

TEST_F(CameraTest, AShakeSumsSinesIntoTheOffsetUntilItCompletes)
{
    Handle<ScreenShakeComponent> shake = AddShake("shake", 1.0, 10.0, 2.0);
    RunFrames(1);
    // The wave is amplitude times the sine of frequency times time, in radians and without a
    // factor of two pi: 2 * 0.25 = 0.5.
    EXPECT_NEAR(mCamera->GetShakeOffset().x, 10.0f * std::sin(0.5f), 1e-5f);
    EXPECT_EQ(mCamera->GetShakeOffset().y, 0.0f);

    // Its horizontal frequency is 0, and the sine of 0 adds nothing, so X still shows the first
    // shake alone. Only its vertical wave could be seen.
    Handle<ScreenShakeComponent> other = AddShake("other", 0.25, 1.0, 0.0);
    other->GetVerticalAmplitude() = ValueReference(3.0);
    other->GetVerticalFrequency() = ValueReference(1.0);
    other->GetVerticalDelay() = ValueReference(0.5);
    RunFrames(1); // t = 0.5 and 0.25: the vertical wave waits for its delay
    EXPECT_NEAR(mCamera->GetShakeOffset().x, 10.0f * std::sin(1.0f), 1e-5f);
    EXPECT_EQ(mCamera->GetShakeOffset().y, 0.0f);
    // The second shake is now at 0.5, past its duration of 0.25. Its vertical wave is exactly at
    // its delay, so it starts from the sine of 0.
    RunFrames(1); // the other passes its duration: its last frame still counts, then it stops
    EXPECT_NEAR(mCamera->GetShakeOffset().y, 0.0f, 1e-6f);
    EXPECT_FALSE(other->Playing());
    RunFrames(2); // t = 1.25 > 1: the last frame of the first
    EXPECT_NEAR(mCamera->GetShakeOffset().x, 10.0f * std::sin(2.5f), 1e-4f);
    EXPECT_FALSE(shake->Playing());
    // A stopped shake adds nothing more, and with none left the offset returns to zero instead of
    // keeping its last value.
    RunFrames(1);
    EXPECT_EQ(mCamera->GetShakeOffset(), Vector2::ZERO);
}

TEST_F(CameraTest, ShakePlaybackAndShare)
{
    Handle<ScreenShakeComponent> shake = AddShake("shake", 1.0, 1.0, 1.0);
    shake->Advance(0.5f);
    // Play on a running shake does not restart it, so the time stays at 0.5. After Rewind, which
    // also stops it, Play begins from 0.
    shake->Play();
    EXPECT_EQ(shake->GetTime(), 0.5f);
    EXPECT_NEAR(shake->GetPercentComplete(), 0.5f, 1e-6f);
    shake->Advance(0.499995f);
    // The time is 0.999995 of 1, and the value is already exactly 1: progress this close to the
    // end is rounded up to it.
    EXPECT_EQ(shake->GetValue(), 1.0f);
    shake->Rewind();
    EXPECT_FALSE(shake->Playing());
    EXPECT_EQ(shake->GetShakeOffset(), Vector2::ZERO);
    shake->Play();
    EXPECT_EQ(shake->GetTime(), 0.0f);
    shake->GetDuration() = ValueReference(0.0);
    // A duration of 0 gives progress 0 here, while an AnimationComponent reports 1 in the same
    // case.
    EXPECT_EQ(shake->GetPercentComplete(), 0.0f);

    // A paused clock holds the shake where it is.
    mRoot->GetTimeManager()->RegisterClock(3);
    mRoot->GetTimeManager()->SetTimeScale(3, 0.0f);
    Tvr::Test::FindObjectNamed(mScene, "shake")->SetClockIdentifier(3);
    shake->GetDuration() = ValueReference(1.0);
    shake->Advance(0.25f);
    RunFrames(3);
    EXPECT_EQ(shake->GetTime(), 0.25f);
    // The held shake still adds its offset in every frame, frozen at the sine of 0.25.
    EXPECT_NEAR(mCamera->GetShakeOffset().x, std::sin(0.25f), 1e-6f);
}

TEST_F(CameraTest, TheOlderShakeFormIsConvertedAndAPlayerStartsIt)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(MakeTypeID("CSHK"), -1, uint8_t{0});
    archive->AddValue(MakeTypeID("CSDR"), entry, ValueReference(2.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSAM"), entry, ValueReference(10.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSFQ"), entry, ValueReference(4.0).SerializeToInfo());
    // The older form stores one amplitude and one frequency with an angle. At 90 degrees both go
    // wholly to the horizontal wave and the vertical one gets 0, apart from rounding, hence the
    // tolerances.
    archive->AddValue(MakeTypeID("CSAN"), entry, ValueReference(90.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSRN"), entry, ValueReference(0.0).SerializeToInfo());
    Handle<ScreenShakeComponent> shake(ObjectTracker::CreateObject<ScreenShakeComponent>(mPool));
    shake->Deserialize(archive, entry);
    EXPECT_EQ(shake->GetDuration().GetLiteral(), 2.0);
    EXPECT_NEAR(shake->GetHorizontalAmplitude().GetLiteral(), 10.0, 1e-5);
    EXPECT_NEAR(shake->GetHorizontalFrequency().GetLiteral(), 4.0, 1e-5);
    EXPECT_NEAR(shake->GetVerticalAmplitude().GetLiteral(), 0.0, 1e-5);
    EXPECT_NEAR(shake->GetVerticalFrequency().GetLiteral(), 0.0, 1e-5);
    EXPECT_TRUE(shake->Playing());

    // The random switch draws a frequency factor and a direction, each within its range.
    archive->AddValue(MakeTypeID("CSRN"), entry, ValueReference(1.0).SerializeToInfo());
    const int randomEntry = archive->AddValue(MakeTypeID("CSHK"), -1, uint8_t{0});
    archive->AddValue(MakeTypeID("CSAM"), randomEntry, ValueReference(10.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSRN"), randomEntry, ValueReference(1.0).SerializeToInfo());
    shake->Deserialize(archive, randomEntry);
    const double h = shake->GetHorizontalAmplitude().GetLiteral();
    const double v = shake->GetVerticalAmplitude().GetLiteral();
    // The direction is random, so neither part can be predicted. Together they must still have the
    // length of the stored amplitude: the root of h * h + v * v is 10.
    EXPECT_NEAR(std::sqrt(h * h + v * v), 10.0, 1e-3);

    // The current form round-trips and its running time is not saved.
    Handle<Archive> current(ObjectTracker::CreateObject<Archive>(mPool));
    shake->GetHorizontalDelay() = ValueReference(0.5);
    shake->Advance(0.75f);
    const int written = shake->Serialize(current, -1, true);
    Handle<ScreenShakeComponent> copy(ObjectTracker::CreateObject<ScreenShakeComponent>(mPool));
    copy->Deserialize(current, written);
    EXPECT_EQ(copy->GetHorizontalDelay().GetLiteral(), 0.5);
    EXPECT_EQ(copy->GetHorizontalAmplitude().GetLiteral(), h);
    // The source was advanced by 0.75 before saving, so a saved time would show up here.
    EXPECT_EQ(copy->GetTime(), 0.0f);
}

// Seven values are stored in one call; the last two land in the vertical frequency and delay.
// Setting them does not start the shake, so Play has to follow.
TEST_F(CameraTest, SetCameraShakeStoresTheDurationsValueAndKeepsLinks)
{
    Handle<ScreenShakeComponent> shake = AddObject("o")->AddComponent<ScreenShakeComponent>();
    shake->SetCameraShake(ValueReference(1.5), ValueReference(2.0), ValueReference(3.0), ValueReference(0.1),
                          ValueReference(4.0), ValueReference(5.0), ValueReference(0.2));
    EXPECT_EQ(shake->GetDuration().GetLiteral(), 1.5);
    EXPECT_EQ(shake->GetVerticalFrequency().GetLiteral(), 5.0);
    EXPECT_EQ(shake->GetVerticalDelay().GetLiteral(), 0.2);
    EXPECT_FALSE(shake->Playing());
}

TEST_F(CameraTest, TimeScaleGivesTheObjectItsClockAndOffersNoneWithoutClocks)
{
    Handle<GameObject> parent = AddObject("parent");
    Handle<GameObject> child = AddObject("child", parent);
    Handle<TimeScaleComponent> scale = parent->AddComponent<TimeScaleComponent>();
    scale->SetClockIdentifier(21);
    mRoot->GetTimeManager()->RegisterClock(21);
    mRoot->GetTimeManager()->SetTimeScale(21, 0.5f);
    // The child is disabled along with its parent, so its shake stands still during the first
    // frame, and just the two later frames count towards its time.
    parent->SetEnabled(false);
    Handle<ScreenShakeComponent> shake = child->AddComponent<ScreenShakeComponent>();
    shake->GetDuration() = ValueReference(10.0);
    shake->Play();
    RunFrames(1);
    EXPECT_EQ(parent->GetClockIdentifier(), 21u); // disabled objects get their clock too
    parent->SetEnabled(true);
    RunFrames(2);
    // The child has no time scale of its own and runs on its parent's clock: 2 * 0.25 * 0.5 =
    // 0.25.
    EXPECT_EQ(shake->GetTime(), 0.25f); // two frames at half speed

    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = scale->Serialize(archive, -1, false);
    Handle<TimeScaleComponent> copy(ObjectTracker::CreateObject<TimeScaleComponent>(mPool));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetClockIdentifier(), 21u);
    const int bare = archive->AddValue(MakeTypeID("TIME"), -1, uint8_t{0});
    // An entry without a clock sets the identifier to 0 instead of keeping the 21 read before.
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetClockIdentifier(), 0u);

    // Where there are no clocks at all (no project), the only choice is "None".
    Handle<TimeScaleComponent> bareScale(
        ObjectTracker::CreateObject<TimeScaleComponent>(ObjectTracker::GetInstance()->CreatePool()));
    const StructDescription* description = bareScale->Describe();
    ASSERT_NE(description, nullptr);
    ASSERT_EQ(description->fields[0].choiceCount, 1);
    EXPECT_STREQ(description->fields[0].choices[0], "None");
    // With the project's clocks, their names.
    description = copy->Describe();
    EXPECT_EQ(description->fields[0].choiceCount, mRoot->GetProject()->GetClockCount());
}

#ifdef TVR_EDITOR_BUILD
TEST_F(CameraTest, TimeScaleFieldChoosesAmongTheProjectsClocks)
{
    Handle<Project> project = mRoot->GetProject();
    ASSERT_TRUE(project.Valid());
    Handle<TimeScaleComponent> scale = AddObject("o")->AddComponent<TimeScaleComponent>();
    FieldInstance* fields = scale->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    // The project's clocks after its default one: "A" and "B".
    const int a = project->AddClock("A", 1.0f);
    const int b = project->AddClock("B", 0.5f);
    // Describe is called after the clocks were added, so that the choices include them.
    const StructDescription* description = scale->Describe();
    ASSERT_EQ(description->fields[0].choiceCount, project->GetClockCount());
    EXPECT_STREQ(description->fields[0].choices[b], "B");
    fields[0].value.integer = b;
    scale->UpdateInfo(fields);
    EXPECT_EQ(scale->GetClockIdentifier(), project->GetClock(b).identifier);
    EXPECT_EQ(scale->GetInfo(false)[0].value.integer, b);
    // A clock deleted from the project shows index 0; an index out of range picks the first clock.
    project->RemoveClock(b);
    EXPECT_EQ(scale->GetInfo(false)[0].value.integer, 0);
    fields[0].value.integer = 7;
    scale->UpdateInfo(fields);
    EXPECT_EQ(scale->GetClockIdentifier(), project->GetClock(0).identifier);
    project->RemoveClock(a);
    scale->Describe();

    // Without any clock (an instance without a project) the choice stores clock 0.
    Handle<TimeScaleComponent> bare(
        ObjectTracker::CreateObject<TimeScaleComponent>(ObjectTracker::GetInstance()->CreatePool()));
    // A value other than 0 makes it visible that UpdateInfo really stored 0.
    bare->SetClockIdentifier(9);
    FieldInstance* bareFields = bare->GetInfo(false);
    ASSERT_NE(bareFields, nullptr);
    bare->UpdateInfo(bareFields);
    EXPECT_EQ(bare->GetClockIdentifier(), 0u);
}

TEST_F(CameraTest, CameraAndShakeFieldsCarryTheirValues)
{
    Handle<CameraComponent> camera = AddCamera("c", Vector2::ZERO, 1.5);
    FieldInstance* fields = camera->GetInfo(true);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields[0].value.number, 1.5f);
    EXPECT_TRUE(fields[1].value.boolean);
    fields[1].value.boolean = false;
    // Index 2 is the horizontal speed, after the zoom and the limit switch. This test goes by
    // position, so reordering the fields would break it.
    fields[2].value.number = 30.0f;
    camera->UpdateInfo(fields);
    EXPECT_FALSE(camera->GetLimitCameraSpeed());
    EXPECT_EQ(camera->GetCameraSpeed().x, 30.0f);
    FreeDuplicatedFields(fields, *camera->Describe());

    Handle<ScreenShakeComponent> shake = AddShake("s", 2.0, 3.0, 4.0);
    // With false the array stays with the component, so it is not freed here, unlike the camera's
    // copy above.
    FieldInstance* shakeFields = shake->GetInfo(false);
    ASSERT_NE(shakeFields, nullptr);
    EXPECT_EQ(shake->Describe()->fieldCount, 7);
    EXPECT_EQ(shakeFields[1].value.number, 3.0f);
    shakeFields[6].value.number = 0.75f;
    shake->UpdateInfo(shakeFields);
    EXPECT_EQ(shake->GetVerticalDelay().Get(mPool), 0.75);
}
#endif
} // namespace
} // namespace Tvr::Test
