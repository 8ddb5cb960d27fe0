/*
 * Checks how a player instance turns stage settings and window size into scales, offsets and
 * corners, how the camera maps between stage and window space, and how requests to the host and
 * keyboard focus behave. The engine reaches the tests through plain function pointers, so what it
 * reads and what it reports both live in globals: tests edit gStage before a query and look in
 * gRecorded after a call. The fixture resets both, along with the host callbacks, before it
 * creates the player, so each test starts from default stage settings and an empty record.
 * Callbacks a test needs are installed by that test itself.
 */
#include "engine/app/AppRoot.h"
#include "engine/app/HostCallbacks.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "engine/scene/FocusManager.h"
#include "engine/scene/GameObject.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// The stage that TestStage hands to the engine. Tests change its fields between two queries on the
// same device and expect the second answer to follow, with no call to announce the change.
Device::StageSettings gStage;

// Matches the signature of the stage source and ignores the pool, so every instance, player or
// not, sees the same gStage while this is installed. The settings are returned by value, so a
// caller holds a snapshot of that moment.
Device::StageSettings TestStage(int)
{
    return gStage;
}

// Collects what the recording callbacks receive, in call order. Assigning a fresh Recorded empties
// all of it at once, which tests also use midway to drop the notifications caused by their own
// preparation.
struct Recorded
{
    std::vector<std::pair<int, float>> zooms;
    std::vector<Vector2> pans;
    std::vector<std::string> urls;
    std::vector<int> windowModes;
    int quits = 0;
    std::vector<std::pair<uint64_t, bool>> adCompletions;
    std::vector<std::string> adPlacements;
};
Recorded gRecorded;

void RecordZoom(int pool, float zoom)
{
    gRecorded.zooms.emplace_back(pool, zoom);
}

void RecordPan(int, float x, float y)
{
    gRecorded.pans.emplace_back(x, y);
}

void RecordURL(const char* url)
{
    // The text is copied into a std::string here, so the record does not depend on how long the
    // engine keeps the pointer alive.
    gRecorded.urls.emplace_back(url);
}

void RecordWindowMode(int mode)
{
    gRecorded.windowModes.push_back(mode);
}

int FullScreenMode()
{
    // Zero is the value of Device::WindowMode::FullScreen: the host request test passes that mode
    // and expects a recorded 0, then reads this 0 back as FullScreen.
    return 0;
}

void RecordQuit()
{
    ++gRecorded.quits;
}

void RecordAdCompletion(uint64_t userData, bool shown)
{
    gRecorded.adCompletions.emplace_back(userData, shown);
}

// Plays a host whose ad ends at once: the completion runs before this function returns, with the
// caller's userData passed back unchanged and shown set to true. It calls the completion without
// checking it, because Device is expected not to reach the host when there is none.
void ShowAdAndFinish(const char* placement, uint64_t userData, Tvr_Callback_AdCompletion completion)
{
    gRecorded.adPlacements.emplace_back(placement);
    completion(userData, true);
}

// Compares each axis on its own within 0.001, for results that go through float scaling and
// division. The label tells which of several comparisons in a test failed.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// A player instance (player 0) with a stage the test chooses and no host callbacks.
class CameraDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks and the stage source are static and outlive a test, so they are put in a
        // known state before the player exists and anything can call them.
        HostCallbacks::Reset();
        gRecorded = Recorded();
        gStage = Device::StageSettings();
        Device::SetStageSettingsSource(&TestStage);
        mRoot = GetPlayerRoot(true, 0);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which
        // therefore has to cope with an empty mRoot.
        ASSERT_TRUE(mRoot.Valid());
        mDevice = mRoot->GetDevice();
        mCamera = mRoot->GetCameraManager();
    }

    void TearDown() override
    {
        HostCallbacks::Reset();
        Device::SetStageSettingsSource(nullptr);
        // The pool number has to be read while mRoot still refers to the instance. Zero stands for
        // "no player was created" and skips the deletion below.
        const int pool = mRoot.Valid() ? mRoot->GetPool() : 0;
        // All three handles are released before the instance is deleted, so the fixture holds
        // nothing that belongs to the pool when it goes away.
        mDevice.Clear();
        mCamera.Clear();
        mRoot.Clear();
        if (pool != 0)
        {
            AppRoot::DeleteInstance(pool);
        }
    }

    // An instance that is not a player: the editor's own in the editor build, a bare one otherwise.
    static Handle<AppRoot> CreateNonPlayerRoot()
    {
#ifdef TVR_EDITOR_BUILD
        Handle<AppRoot> root = GetEditorRoot(true);
#else
        // Outside the editor build the root gets a pool of its own and is set up by hand with
        // SharedSetup rather than through GetPlayerRoot, which is what keeps it from being a
        // player. The caller has to delete the instance, since the fixture only knows about mRoot.
        Handle<AppRoot> root(ObjectTracker::CreateObject<AppRoot>(ObjectTracker::GetInstance()->CreatePool()));
        root->SharedSetup();
#endif
        return root;
    }

    Handle<AppRoot> mRoot;
    Handle<Device> mDevice;
    Handle<CameraManager> mCamera;
};

// The stage is 1024 x 768 and the window 2048 x 768, so the ratios are 2 across and 1 down.
// Preserving the aspect takes the smaller, 1, and leaves (2048 - 1024) / 2 = 512 on each side.
// Growing takes the larger, 2, and the overflowing height gives an offset of 0, not a negative
// one. Stretching uses each ratio on its own axis. With a centred origin the offset is half the
// window, (1024, 384), whatever the scale.
TEST_F(CameraDeviceTest, ViewportScaleAndOffsetFitTheStageIntoAWideWindow)
{
    struct Row
    {
        const char* name;
        Device::ResizeBehaviour behaviour;
        uint32_t origin;
        Vector2 scale;
        Vector2 offset;
    };
    const Row rows[] = {
        {"preserve aspect", Device::ResizeBehaviour::PreserveAspect, 0, {1, 1}, {512, 0}},
        {"grow to fit", Device::ResizeBehaviour::GrowToFit, 0, {2, 2}, {0, 0}},
        {"stretch to fill", Device::ResizeBehaviour::StretchToFill, 0, {2, 1}, {0, 0}},
        {"dont resize", Device::ResizeBehaviour::DontResize, 0, {1, 1}, {512, 0}},
        {"match window", Device::ResizeBehaviour::MatchWindow, 0, {1, 1}, {512, 0}},
        {"centre, preserve aspect", Device::ResizeBehaviour::PreserveAspect, 1, {1, 1}, {1024, 384}},
        {"centre, grow to fit", Device::ResizeBehaviour::GrowToFit, 1, {2, 2}, {1024, 384}},
        {"centre, stretch to fill", Device::ResizeBehaviour::StretchToFill, 1, {2, 1}, {1024, 384}},
        {"centre, dont resize", Device::ResizeBehaviour::DontResize, 1, {1, 1}, {1024, 384}},
    };
    mDevice->SetWindowSize(Vector2(2048, 768));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        gStage.mResizeBehaviour = static_cast<uint32_t>(row.behaviour);
        gStage.mOriginLocation = row.origin;
        // Both outputs start at -1, a value no row expects, so a call that leaves them unwritten
        // fails instead of passing on leftovers.
        Vector2 scale(-1, -1);
        Vector2 offset(-1, -1);
        mDevice->GetViewportScaleAndOffset(&scale, &offset);
        ExpectNear(scale, row.scale, "scale");
        ExpectNear(offset, row.offset, "offset");
    }

    // A tall window letterboxes at the top and bottom instead.
    gStage.mOriginLocation = 0;
    gStage.mResizeBehaviour = static_cast<uint32_t>(Device::ResizeBehaviour::PreserveAspect);
    // Now the width limits: 512 / 1024 = 0.5 against 768 / 768 = 1. The stage is drawn 384 high,
    // which leaves (768 - 384) / 2 = 192 above and below.
    mDevice->SetWindowSize(Vector2(512, 768));
    Vector2 scale;
    Vector2 offset;
    mDevice->GetViewportScaleAndOffset(&scale, &offset);
    ExpectNear(scale, Vector2(0.5f, 0.5f), "tall scale");
    ExpectNear(offset, Vector2(0, 192), "tall offset");
}

// The same wide window that scales the player's stage must leave another kind of instance at scale
// 1 for every resize behaviour. Only the origin still matters: no offset for bottom-left, half the
// window for centre.
TEST_F(CameraDeviceTest, OnlyPlayerInstancesScaleTheStage)
{
    Handle<AppRoot> other = CreateNonPlayerRoot();
    ASSERT_TRUE(other.Valid());
    Handle<Device> device = other->GetDevice();
    device->SetWindowSize(Vector2(2048, 768));
    for (uint32_t behaviour = 0; behaviour <= 4; ++behaviour)
    {
        SCOPED_TRACE(behaviour);
        gStage.mResizeBehaviour = behaviour;
        Vector2 scale;
        Vector2 offset;
        gStage.mOriginLocation = 0;
        device->GetViewportScaleAndOffset(&scale, &offset);
        ExpectNear(scale, Vector2(1, 1), "bottom-left scale");
        ExpectNear(offset, Vector2(0, 0), "bottom-left offset");
        gStage.mOriginLocation = 1;
        device->GetViewportScaleAndOffset(&scale, &offset);
        ExpectNear(scale, Vector2(1, 1), "centre scale");
        ExpectNear(offset, Vector2(1024, 384), "centre offset");
    }
    // As in TearDown, the pool is read first and both handles are released before the instance is
    // deleted.
    const int pool = other->GetPool();
    device.Clear();
    other.Clear();
    AppRoot::DeleteInstance(pool);
}

TEST_F(CameraDeviceTest, DeviceReadsTheInstanceProject)
{
    // Removing the test's source makes the device fall back to the project of its own instance, so
    // gStage plays no part in this test.
    Device::SetStageSettingsSource(nullptr);
    Handle<Project> project = mRoot->GetProject();
    ASSERT_TRUE(project.Valid());
    // A fresh project: 1024 x 768 around a centred origin, letterboxed.
    EXPECT_EQ(mDevice->GetRealViewportSize(), Vector2(1024, 768));
    EXPECT_EQ(mDevice->GetViewportCenter(), Vector2(0, 0));

    project->SetViewportSize(Vector2(800, 600));
    project->SetResizeBehavior(static_cast<uint32_t>(Device::ResizeBehaviour::StretchToFill));
    mDevice->SetWindowSize(Vector2(1600, 600));
    Vector2 scale;
    Vector2 offset;
    mDevice->GetViewportScaleAndOffset(&scale, &offset);
    // An 800 x 600 stage in a 1600 x 600 window gives 1600 / 800 = 2 and 600 / 600 = 1. The
    // project's origin is still centred, so the offset is half the window, (800, 300).
    EXPECT_EQ(scale, Vector2(2, 1));
    EXPECT_EQ(offset, Vector2(800, 300));
    EXPECT_EQ(Device::GetStageSettings(mRoot->GetPool()).mStageWidth, 800);

    // Outside any instance the defaults hold.
    const int pool = ObjectTracker::GetInstance()->CreatePool();
    // This pool holds a Device but no AppRoot, so there is no project to ask, and the changes made
    // to the player's project above must not show up here.
    Handle<Device> loose(ObjectTracker::CreateObject<Device>(pool));
    EXPECT_EQ(loose->GetRealViewportSize(), Vector2(1024, 768));
}

// The scale is a ratio of window to stage, so a stage of zero width and height would divide by
// zero. The expected answer is scale 1 on both axes, which keeps infinities out of later
// coordinate maths.
TEST_F(CameraDeviceTest, StageWithoutAreaKeepsAFiniteScale)
{
    gStage.mStageWidth = 0;
    gStage.mStageHeight = 0;
    mDevice->SetWindowSize(Vector2(800, 600));
    for (uint32_t behaviour : {2u, 3u})
    {
        gStage.mResizeBehaviour = behaviour;
        Vector2 scale;
        Vector2 offset;
        mDevice->GetViewportScaleAndOffset(&scale, &offset);
        EXPECT_EQ(scale, Vector2(1, 1)) << behaviour;
    }
}

// With origin 0 the viewport runs from (0, 0) to its full size and its centre is half of that.
// With origin 1 the centre is (0, 0) and the corners lie half the size away, so 1024 x 768 gives
// (-512, -384) and (512, 384). The window's corners follow the same rule with its own 800 x 600.
TEST_F(CameraDeviceTest, ViewportCornersFollowTheOriginAndMatchWindow)
{
    mDevice->SetWindowSize(Vector2(800, 600));
    gStage.mOriginLocation = 0;
    EXPECT_EQ(mDevice->GetRealViewportSize(), Vector2(1024, 768));
    EXPECT_EQ(mDevice->GetViewportCenter(), Vector2(512, 384));
    EXPECT_EQ(mDevice->GetViewportBottomLeft(), Vector2(0, 0));
    EXPECT_EQ(mDevice->GetViewportTopRight(), Vector2(1024, 768));
    EXPECT_EQ(mDevice->GetWindowCenter(), Vector2(400, 300));
    EXPECT_EQ(mDevice->GetWindowTopRight(), Vector2(800, 600));

    gStage.mOriginLocation = 1;
    EXPECT_EQ(mDevice->GetViewportCenter(), Vector2(0, 0));
    EXPECT_EQ(mDevice->GetViewportBottomLeft(), Vector2(-512, -384));
    EXPECT_EQ(mDevice->GetViewportTopRight(), Vector2(512, 384));
    EXPECT_EQ(mDevice->GetWindowBottomLeft(), Vector2(-400, -300));

    // No origin has the value 7. Both corners then collapse to (0, 0) instead of following either
    // known layout.
    gStage.mOriginLocation = 7;
    EXPECT_EQ(mDevice->GetViewportTopRight(), Vector2(0, 0));
    EXPECT_EQ(mDevice->GetViewportBottomLeft(), Vector2(0, 0));

    gStage.mOriginLocation = 0;
    // Under MatchWindow the window takes the place of the stage, so the viewport size becomes 800
    // x 600 and its centre (400, 300), although gStage still holds the default size.
    gStage.mResizeBehaviour = static_cast<uint32_t>(Device::ResizeBehaviour::MatchWindow);
    EXPECT_EQ(mDevice->GetRealViewportSize(), Vector2(800, 600));
    EXPECT_EQ(mDevice->GetViewportCenter(), Vector2(400, 300));
}

TEST_F(CameraDeviceTest, WindowSizeIgnoresTinyChangesAndRecordsTheFrame)
{
    Handle<TimeManager> time = mRoot->GetTimeManager();
    time->SetFixedDelta(0.5f);
    time->NextFrame();
    time->NextFrame();
    const uint32_t frame = time->GetFrameCounter();
    mDevice->SetWindowSize(Vector2(640, 480));
    EXPECT_EQ(mDevice->GetWindowSize(), Vector2(640, 480));
    EXPECT_EQ(mDevice->GetWindowSizeFrame(), frame);

    // The frame moves on before the tiny change, so a device that stamped the frame without a real
    // resize would be caught by the comparison with the earlier frame number.
    time->NextFrame();
    mDevice->SetWindowSize(Vector2(640.001f, 480));
    EXPECT_EQ(mDevice->GetWindowSize(), Vector2(640, 480));
    EXPECT_EQ(mDevice->GetWindowSizeFrame(), frame);

    // One whole unit does count as a resize: the new size is stored together with the current
    // frame, whereas 0.001 above left both alone.
    mDevice->SetWindowSize(Vector2(641, 480));
    EXPECT_EQ(mDevice->GetWindowSize(), Vector2(641, 480));
    EXPECT_EQ(mDevice->GetWindowSizeFrame(), time->GetFrameCounter());
}

TEST_F(CameraDeviceTest, StageAndWindowSpaceRoundTripUnderPanAndZoom)
{
    gStage.mOriginLocation = 0;
    mCamera->ResetPan();
    EXPECT_EQ(mCamera->GetPan(), Vector2(512, 384));
    // Pan at the viewport centre and zoom 1: the spaces coincide.
    EXPECT_EQ(mCamera->StageSpaceToWindowSpace(Vector2(100, 200)), Vector2(100, 200));

    // A negative zoom belongs to the valid inputs and has to survive the round trip too. Zero is
    // absent because the way back from window space needs the inverse of the zoom.
    const float zooms[] = {0.25f, 1.0f, 2.0f, 3.5f, -1.5f};
    const Vector2 points[] = {{0, 0}, {100, -50}, {1024, 768}, {-3.25f, 7.5f}};
    mCamera->SetPan(Vector2(600, 300));
    for (float zoom : zooms)
    {
        mCamera->SetZoom(zoom);
        for (const Vector2& p : points)
        {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " point " << p.x << "," << p.y);
            ExpectNear(mCamera->WindowSpaceToStageSpace(mCamera->StageSpaceToWindowSpace(p)), p, "round trip");
        }
    }
    mCamera->SetZoom(2.0f);
    // The pan point lands on the viewport centre multiplied by the zoom: (512, 384) times 2 is
    // (1024, 768).
    ExpectNear(mCamera->StageSpaceToWindowSpace(Vector2(600, 300)), Vector2(1024, 768), "pan shown at the centre");
}

// A zero zoom could not be undone when going from window to stage space, so both ways of reaching
// it are refused. SetZoom drops the value, and IncrementZoom, whose result would be 3 * 0, also
// leaves the pan where it was.
TEST_F(CameraDeviceTest, ZoomOfZeroIsNeverStored)
{
    mCamera->SetZoom(3.0f);
    mCamera->SetZoom(0.0f);
    EXPECT_EQ(mCamera->GetZoom(), 3.0f);

    const Vector2 pan = mCamera->GetPan();
    mCamera->IncrementZoom(0.0f, Vector2(10, 20));
    EXPECT_EQ(mCamera->GetZoom(), 3.0f);
    ExpectNear(mCamera->GetPan(), pan, "pan unchanged");

    mCamera->ResetZoom();
    EXPECT_EQ(mCamera->GetZoom(), 1.0f);
}

TEST_F(CameraDeviceTest, IncrementZoomKeepsThePointUnderTheCursor)
{
    HostCallbacks::Set(&HostCallbacks::mZoomChanged, &RecordZoom);
    CameraManager::SetPanCenterChangedCallback(&RecordPan);
    gStage.mOriginLocation = 0;
    mCamera->SetPan(Vector2(400, 300));
    mCamera->SetZoom(1.5f);
    const Vector2 point(700, 100);
    const Vector2 before = mCamera->StageSpaceToWindowSpace(point);

    // Drops whatever the setup calls above reported, so the size checks below count only the
    // notifications of IncrementZoom.
    gRecorded = Recorded();
    // The first argument multiplies the zoom, 1.5 * 2 = 3, and the pan is moved so that the given
    // stage point keeps its place in the window. The host is told once about each, and the zoom
    // report carries the instance's pool.
    mCamera->IncrementZoom(2.0f, point);
    EXPECT_FLOAT_EQ(mCamera->GetZoom(), 3.0f);
    ExpectNear(mCamera->StageSpaceToWindowSpace(point), before, "same window position");
    ASSERT_EQ(gRecorded.zooms.size(), 1u);
    EXPECT_EQ(gRecorded.zooms[0].first, mRoot->GetPool());
    EXPECT_FLOAT_EQ(gRecorded.zooms[0].second, 3.0f);
    // The host hears the translation of its view: shake - (pan - centre).
    ASSERT_EQ(gRecorded.pans.size(), 1u);
    const Vector2 pan = mCamera->GetPan();
    ExpectNear(gRecorded.pans[0], Vector2(512, 384) - pan, "pan translation");

    mCamera->SetShakeOffset(Vector2(5, -5));
    ExpectNear(gRecorded.pans.back(), Vector2(5, -5) + Vector2(512, 384) - pan, "with shake");
}

TEST_F(CameraDeviceTest, OpenURLPassesOnlyWebAddresses)
{
    Device::SetOpenURLCallback(&RecordURL);
    Tvr::Test::LogCapture log;
    struct Row
    {
        const char* url;
        bool opened;
    };
    const Row rows[] = {
        {"https://example.test/x", true},
        {"HTTPS://EXAMPLE.TEST/", true},
        {"http://a", true},
        {"mailto:x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" https://leading.space", false},
        {"", false},
        {nullptr, false},
    };
    // The scheme is matched without regard to case and has to start at the first character, so a
    // leading space is enough for a refusal. A refused address never reaches the callback and is
    // logged word for word; a null one is logged as empty quotes.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url != nullptr ? row.url : "(null)");
        gRecorded.urls.clear();
        log.Clear();
        mDevice->OpenURL(row.url);
        if (row.opened)
        {
            ASSERT_EQ(gRecorded.urls.size(), 1u);
            EXPECT_EQ(gRecorded.urls[0], row.url);
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            EXPECT_TRUE(gRecorded.urls.empty());
            // Null is replaced before the string is built, because appending a null char pointer
            // to a std::string is undefined.
            const std::string expected = std::string("** Open URL refused: \"") + (row.url != nullptr ? row.url : "") +
                                         "\" is not an http or https address.";
            EXPECT_TRUE(log.Contains(expected));
        }
    }

    // Without a callback a web address is simply not opened.
    HostCallbacks::Reset();
    log.Clear();
    mDevice->OpenURL("https://example.test/");
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(CameraDeviceTest, HostRequestsAreSkippedOrAnsweredWithoutCallbacks)
{
    EXPECT_EQ(mDevice->GetWindowMode(), Device::WindowMode::Windowed);
    // With no callbacks installed the mode change and the quit have nothing to reach and only need
    // to return. The ad request does answer: its completion is called straight away with false, so
    // a caller waiting for the ad is not left hanging.
    mDevice->SetWindowMode(Device::WindowMode::FullScreen);
    mDevice->Quit();
    mDevice->ShowAd("level-end", 77, &RecordAdCompletion);
    ASSERT_EQ(gRecorded.adCompletions.size(), 1u);
    EXPECT_EQ(gRecorded.adCompletions[0], std::make_pair(uint64_t(77), false));

    Device::SetSetWindowModeCallback(&RecordWindowMode);
    Device::SetGetWindowModeCallback(&FullScreenMode);
    Device::SetQuitCallback(&RecordQuit);
    Device::SetShowAdCallback(&ShowAdAndFinish);
    mDevice->SetWindowMode(Device::WindowMode::FullScreen);
    EXPECT_EQ(gRecorded.windowModes, std::vector<int>{0});
    EXPECT_EQ(mDevice->GetWindowMode(), Device::WindowMode::FullScreen);
    mDevice->Quit();
    EXPECT_EQ(gRecorded.quits, 1);
    mDevice->ShowAd("start", 5, &RecordAdCompletion);
    EXPECT_EQ(gRecorded.adPlacements, std::vector<std::string>{"start"});
    EXPECT_EQ(gRecorded.adCompletions.back(), std::make_pair(uint64_t(5), true));

    // Without a completion nothing can report back: nothing is shown.
    Tvr::Test::LogCapture log;
    mDevice->ShowAd("none", 1, nullptr);
    EXPECT_EQ(gRecorded.adPlacements.size(), 1u);
    EXPECT_TRUE(log.Contains("completion"));
}

// The focus manager keeps an identifier, not the object, and looks it up in the current scene on
// each query. That is why removing the button makes the look-up fail while the identifier stays.
// Setting an empty handle is the way to clear the focus, which brings the identifier back to 0.
TEST_F(CameraDeviceTest, FocusIsFoundAgainByIdentifierInTheCurrentScene)
{
    Handle<Scene> scene = Tvr::Test::MakeCurrentScene(mRoot);
    ASSERT_TRUE(scene.Valid());
    const int pool = mRoot->GetPool();
    Handle<FocusManager> focus = mRoot->GetFocusManager();
    ASSERT_TRUE(focus.Valid());
    Handle<GameObject> button(ObjectTracker::CreateObject<GameObject>(pool));
    Handle<GameObject> other(ObjectTracker::CreateObject<GameObject>(pool));
    scene->AddObject(button);
    scene->AddObject(other);

    EXPECT_FALSE(focus->GetFocusedObject().Valid());
    EXPECT_FALSE(focus->HasFocus(button));
    focus->SetFocus(button);
    EXPECT_TRUE(focus->HasFocus(button));
    EXPECT_FALSE(focus->HasFocus(other));
    EXPECT_FALSE(focus->HasFocus(Handle<GameObject>()));
    EXPECT_TRUE(focus->GetFocusedObject().Equal(button));

    // The object leaves the scene: the focus stays but finds nothing.
    scene->RemoveObject(button);
    EXPECT_FALSE(focus->GetFocusedObject().Valid());
    EXPECT_EQ(focus->GetFocusedObjectID(), button->GetPersistentIdentifier());

    focus->SetFocus(Handle<GameObject>());
    EXPECT_EQ(focus->GetFocusedObjectID(), 0u);
    EXPECT_FALSE(focus->GetFocusedObject().Valid());
}
} // namespace
} // namespace Tvr
