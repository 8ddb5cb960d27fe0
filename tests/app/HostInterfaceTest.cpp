/*
 * Drives the plain functions a host program calls and checks their effect through the engine's own
 * objects. Those functions take no instance argument, so the fixture pushes a pool holding a
 * player instance before each test and pops it afterwards. The usual path writes a package to a
 * temporary folder, opens it with SetPlayerPackage, then calls LoadProject and LoadScene in that
 * order, since the later calls read from what the earlier ones opened. Host callbacks are
 * process-wide pointers, so lambdas record into globals and TearDown resets the table. The last
 * test runs without the fixture and uses an instance built on demand.
 */
#include "engine/setup/HostInterface.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/LoopbackBus.h"
#include "engine/app/PackageStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/AddressableStrings.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using Tvr::AppRoot;
using Tvr::Handle;

namespace
{
namespace fs = std::filesystem;

// A player instance of its own, current for the duration of each test, and a data package holding a
// project whose start scene is "Start.sne" (three objects) beside a second scene "Other.sne" (one).
class HostInterfaceTest : public ::testing::Test
{
protected:
    // The process number and the test name together keep parallel test processes out of each
    // other's folder. Clearing it first removes what an interrupted run with the same number may
    // have left.
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("tavrel-host-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mPool = MakePlayerInstance(true);
        Tvr::PushCurrentPool(mPool);
    }

    // The pool is popped before its instance is deleted, so a deleted instance is never the
    // current one. A test that pushes a pool of its own has to pop it before it returns, or this
    // pop would take the wrong entry. One test disposes of the engine itself, so DeleteInstance
    // also gets a pool whose instance is already gone.
    void TearDown() override
    {
        Tvr::PopCurrentPool();
        AppRoot::DeleteInstance(mPool);
        // The callback pointers outlive the instance. Without this reset, lambdas installed by one
        // test would still be called in the next.
        Tvr::HostCallbacks::Reset();
        // The error_code overload reports a failed removal instead of throwing, so leftover files
        // do not fail a test that passed.
        std::error_code error;
        fs::remove_all(mFolder, error);
    }

    // Builds the pool first, because the root and both storages are created inside it, and hands
    // back its number. That number is what the caller pushes to make the instance current and
    // later gives to DeleteInstance. With packageStorage false, a GenericStorage takes the
    // package's place, which gives an instance that cannot open packages.
    static int MakePlayerInstance(bool packageStorage)
    {
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Handle<AppRoot> root(Tvr::ObjectTracker::CreateObject<AppRoot>(pool));
        // Both branches are wrapped in the base handle because the conditional operator needs one
        // common type.
        Handle<Tvr::StorageInterface> package =
            packageStorage ? Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool))
                           : Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(pool));
        Handle<Tvr::StorageInterface> plain(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(pool));
        root->SetupForPlayer(package, plain);
        return pool;
    }

    // keep: the share of the encoded scene saved (1 for all of it).
    static void SaveScene(const Handle<Tvr::PackageStorage>& package, const char* name, int objects, double keep = 1.0)
    {
        Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(package->GetPool()));
        for (int n = 0; n < objects; ++n)
        {
            Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(package->GetPool()));
            // Names run from "Object 0" upwards, so the objects of one scene differ from each
            // other.
            object->GetName()->Set(("Object " + std::to_string(n)).c_str());
            scene->AddObject(object);
        }
        Handle<Tvr::Archive> archive = Tvr::SceneFile::Write(scene, true, nullptr);
        unsigned char* bytes = nullptr;
        size_t length = 0;
        // The encoder hands the buffer over to this function, which releases it with delete[] once
        // the bytes are stored.
        archive->EncodeBuffer(&bytes, length);
        // The share is truncated to whole bytes: a length of 1001 with keep 0.5 saves 500. A
        // failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_TRUE(package->Save(name, bytes, static_cast<size_t>(static_cast<double>(length) * keep)));
        delete[] bytes;
        scene->Shutdown();
    }

    // Writes the package that the loading tests open and returns its path. It creates its objects
    // in mPool, so it has to run while the fixture's instance exists. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::string MakePackage()
    {
        const std::string path = (mFolder / "data.tvk").string();
        Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(mPool));
        // The output file is named before the five saves, and CommitToDisk comes after the last of
        // them.
        EXPECT_TRUE(package->SetOutputPackage(path.c_str()));
        Handle<Tvr::Project> project(Tvr::ObjectTracker::CreateObject<Tvr::Project>(mPool));
        project->SetTitle("Host Test");
        project->SetCompany("Tavrel");
        project->SetStartScenePath("Start.sne");
        // The project test reads these values back, so a change here has to be made there too.
        // Ruler and grid units differ so that swapped fields would show.
        project->SetViewportSize({640.0f, 480.0f});
        project->SetRulerUnits(25);
        project->SetGridUnits(10);
        project->SetAntiAliasing(true);
        EXPECT_TRUE(project->Save("project.tvp", Handle<Tvr::StorageInterface>(package.Get()), 0));
        SaveScene(package, "Start.sne", 3);
        SaveScene(package, "Other.sne", 1);
        // Only the first half of the encoded scene is stored, which starts like a real scene and
        // then stops.
        SaveScene(package, "Half.sne", 3, 0.5);
        // Text in place of an encoded scene; the damaged-scene test expects a different message
        // for it than for the truncated file.
        const std::string noise = "these bytes are no scene, only text that says so at some length";
        EXPECT_TRUE(package->Save("Noise.sne", reinterpret_cast<const uint8_t*>(noise.data()), noise.size()));
        package->CommitToDisk();
        return path;
    }

    // The instance is looked up again on each call, so this follows whichever pool was pushed
    // last.
    static Handle<AppRoot> Root() { return Tvr::GetAppRoot(); }

    // Returns -1 when no scene is current, which keeps that case apart from a scene with 0
    // objects.
    static int CurrentObjectCount()
    {
        Handle<Tvr::Scene> scene = Root()->GetSceneManager()->GetCurrentScene();
        return scene.Valid() ? scene->GetObjectCount() : -1;
    }

    fs::path mFolder;
    // Names the instance under test; callbacks that report a pool are compared with it.
    int mPool = 0;
};

// The refused inputs come first, while no package has been opened yet, so their false results owe
// nothing to an earlier success.
TEST_F(HostInterfaceTest, PackageHandOverReportsWhetherThePackageOpened)
{
    const std::string package = MakePackage();
    EXPECT_FALSE(SetPlayerPackage((mFolder / "missing.tvk").c_str()));
    EXPECT_FALSE(SetPlayerPackage(nullptr));
    const unsigned char junk[16] = {};
    EXPECT_FALSE(SetPlayerPackageFromBuffer(junk, -1)) << "a negative size must not become a huge length";
    EXPECT_TRUE(SetPlayerPackage(package.c_str()));

    std::ifstream file(package, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The same package again, this time as bytes in memory. The string lives to the end of the
    // test, past the project and scene loads, and is offered once more to the second instance.
    EXPECT_TRUE(SetPlayerPackageFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size())));
    EXPECT_TRUE(LoadProject("project.tvp"));
    // Not a network storage: the address changes nothing and the package stays the source.
    EXPECT_TRUE(SetPlayerPackageFromURL("https://example.invalid/game/"));
    EXPECT_TRUE(LoadScene("Start.sne"));

    // An instance whose package storage is not a package cannot take one.
    const int other = MakePlayerInstance(false);
    // The host functions now address the second instance. It is popped again before it is deleted,
    // which leaves the fixture's pool on top for TearDown.
    Tvr::PushCurrentPool(other);
    EXPECT_FALSE(SetPlayerPackage(package.c_str()));
    EXPECT_FALSE(SetPlayerPackageFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size())));
    Tvr::PopCurrentPool();
    AppRoot::DeleteInstance(other);
}

TEST_F(HostInterfaceTest, LoadProjectThenFirstSceneFromPackage)
{
    ASSERT_TRUE(SetPlayerPackage(MakePackage().c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));

    // Title and company are different texts, so a mix-up of the two fields would fail here.
    const ProjectInfo info = GetProjectInfo();
    EXPECT_STREQ(info.title, "Host Test");
    EXPECT_STREQ(info.company, "Tavrel");
    EXPECT_STREQ(info.startScenePath, "Start.sne");
    EXPECT_EQ(info.rulerUnits, 25);
    EXPECT_EQ(info.gridUnits, 10);
    EXPECT_TRUE(info.antiAliasing);
    EXPECT_EQ(info.reserved, 0);
    int width = 0;
    int height = 0;
    // The project stores its viewport size as floats, and the host receives whole numbers.
    GetViewportSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    Handle<Tvr::CameraManager> camera = Root()->GetCameraManager();
    // Moves the zoom away from 1, so that the check after the load can tell a reset camera from an
    // untouched one.
    camera->SetZoom(3.0f);
    camera->SetPan({17.0f, -4.0f});
    ASSERT_TRUE(LoadScene(info.startScenePath));
    EXPECT_EQ(CurrentObjectCount(), 3);
    EXPECT_FLOAT_EQ(camera->GetZoom(), 1.0f) << "a loaded scene starts with the camera reset";

    // A second load replaces the scene: the count goes from 3 to 1, where adding to the first
    // scene would give 4.
    ASSERT_TRUE(LoadScene("Other.sne"));
    EXPECT_EQ(CurrentObjectCount(), 1);
}

TEST_F(HostInterfaceTest, MissingSceneFailsAndLeavesCameraAndCurrentSceneAlone)
{
    ASSERT_TRUE(SetPlayerPackage(MakePackage().c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    ASSERT_TRUE(LoadScene("Start.sne"));
    Handle<Tvr::CameraManager> camera = Root()->GetCameraManager();
    camera->SetZoom(2.5f);
    camera->SetPan({30.0f, 40.0f});

    // The paths cover a missing name, a missing name in a folder, a step to the parent in front of
    // a name the package does hold, an empty path and a list reference. Camera and object count
    // are checked after each one, so a load that resets before it fails shows up at the path that
    // caused it.
    for (const char* path : {"Nowhere.sne", "folder/Nowhere.sne", "../Start.sne", "", "list:scenes"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LoadScene(path));
        EXPECT_FLOAT_EQ(camera->GetZoom(), 2.5f);
        EXPECT_FLOAT_EQ(camera->GetPan().x, 30.0f);
        EXPECT_FLOAT_EQ(camera->GetPan().y, 40.0f);
        EXPECT_EQ(CurrentObjectCount(), 3);
    }
    EXPECT_FALSE(LoadScene(nullptr));
}

// A scene file of other bytes, or cut short, is not loaded (it would be an empty or a different scene) and
// is reported by name, with what is wrong; the current scene stays.
TEST_F(HostInterfaceTest, DamagedSceneFailsAndIsReportedByName)
{
    ASSERT_TRUE(SetPlayerPackage(MakePackage().c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    ASSERT_TRUE(LoadScene("Start.sne"));
    struct Row
    {
        const char* path;
        const char* what;
    };
    // The two kinds of damage must be told apart in the log: bytes that are no scene at all, and a
    // scene that ends too early.
    for (const Row& row : {Row{"Noise.sne", "Scene Noise.sne is damaged: it is not a scene file"},
                           Row{"Half.sne", "Scene Half.sne is damaged: it is cut short or corrupt"}})
    {
        SCOPED_TRACE(row.path);
        // A new capture for each row keeps the first row's lines from satisfying the second row's
        // checks.
        Tvr::Test::LogCapture log;
        // The count carries on from row to row, so only the difference is compared. One damaged
        // file adds exactly 1, although two log messages are expected for it.
        const uint64_t before = Tvr::GetFileProblemCount();
        EXPECT_FALSE(LoadScene(row.path));
        EXPECT_TRUE(log.Contains(row.what));
        EXPECT_TRUE(log.Contains(std::string("Loading of asset failed: ") + row.path));
        EXPECT_EQ(Tvr::GetFileProblemCount(), before + 1);
        EXPECT_EQ(CurrentObjectCount(), 3);
    }
}

// The asset folder is the path up to and including its last separator, where both slash and
// backslash count: "games/demo\\project.tvp" gives "games/demo\\". A path without a separator
// leaves the folder as it was, hence "kept/" in the first row.
TEST_F(HostInterfaceTest, LoadProjectSetsAssetFolderFromPathEvenWhenLoadFails)
{
    struct Row
    {
        const char* path;
        const char* folder;
    };
    const Row rows[] = {
        {"project.tvp", "kept/"},
        {"games/demo/project.tvp", "games/demo/"},
        {"games\\demo\\project.tvp", "games\\demo\\"},
        {"games/demo\\project.tvp", "games/demo\\"},
        {"games\\demo/project.tvp", "games\\demo/"},
        {"/project.tvp", "/"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        // Set again for each row, so that a folder left by the previous row cannot pass as this
        // row's result.
        Root()->GetAssetDatabase()->SetAssetDirectory("kept/");
        EXPECT_FALSE(LoadProject(row.path)) << "no package is open";
        EXPECT_STREQ(Root()->GetAssetDatabase()->GetAssetDirectory(), row.folder);
    }
    EXPECT_FALSE(LoadProject(nullptr));
}

TEST_F(HostInterfaceTest, RunFrameAdvancesSceneTimeBusClockAndEndsInputFrame)
{
    ASSERT_TRUE(SetPlayerPackage(MakePackage().c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    ASSERT_TRUE(LoadScene("Start.sne"));

    // The bus is process-wide and only moves forward: steps of an hour keep this test's times ahead of
    // anything another test set.
    Tvr::LoopbackBus* bus = Tvr::GetSharedLoopbackBus();
    SetFixedDelta(3600.0f);
    EXPECT_FLOAT_EQ(Root()->GetTimeManager()->GetFixedDelta(), 3600.0f);
    RunFrame();
    RunFrame();
    // Two frames of 3600 seconds each make 7200.
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 7200.0f);
    // The third frame gives the bus 7200 s as 7200000 ms and then moves the scene on to 10800 s,
    // so the bus stays one step behind.
    RunFrame();
    // The clock is read before the scene advances it.
    EXPECT_EQ(bus->GetCurrentTimeMs(), 7200000u);
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 10800.0f);

    Handle<Tvr::InputManager> input = Root()->GetInputManager();
    // The host passes keys as a 64-bit mask with the key code as the bit number. The one that is
    // shifted has to be 64 bits wide, because shifting a plain int would not reach the higher
    // codes.
    KeyDown(uint64_t{1} << static_cast<int>(Tvr::Keycode::E));
    EXPECT_TRUE(input->GetKeyDown(Tvr::Keycode::E));
    RunFrame();
    EXPECT_FALSE(input->GetKeyDown(Tvr::Keycode::E)) << "the input frame ends with the engine frame";
    EXPECT_TRUE(input->GetKey(Tvr::Keycode::E));
    KeyUp(uint64_t{1} << static_cast<int>(Tvr::Keycode::E));
    EXPECT_FALSE(input->GetKey(Tvr::Keycode::E));

    // Zero is kept as given and not replaced by a default step.
    SetFixedDelta(0.0f);
    EXPECT_FLOAT_EQ(Root()->GetTimeManager()->GetFixedDelta(), 0.0f);
    // Two readings may fall on the same tick, so the second only has to be no smaller than the
    // first.
    const uint64_t before = GetTimeInNanoseconds();
    EXPECT_GE(GetTimeInNanoseconds(), before);
}

// Every object created costs an allocation, a place in the tracker's table and a number that is never
// given again: a running game must create none frame after frame unless its content asks for it.
TEST_F(HostInterfaceTest, TheSampleGameAndReferencesResolvedEveryFrameCreateNoObjects)
{
    // TVR_EXAMPLES_DIR has to come from the build as a string literal naming the examples folder.
    const fs::path sample = fs::path(TVR_EXAMPLES_DIR) / "sample-game";
    const std::string path = (mFolder / "sample.tvk").string();
    {
        // The inner block ends the writer's handle before the same file is opened for playing.
        Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(mPool));
        ASSERT_TRUE(package->SetOutputPackage(path.c_str()));
        // The whole game as an export packs it: its pictures, sounds and flipbook too.
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(sample))
        {
            files.push_back(entry.path());
        }
        // Directory iteration has no specified order; sorting gives the package the same member
        // order on each run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
        {
            const std::string name = file.filename().string();
            // The project file is stored under the name that LoadProject asks for below. The other
            // files keep their names, so references between them still match.
            const std::string member = name == "sample-game.tvp" ? "project.tvp" : name;
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A file that cannot be opened also reads as zero bytes, so this catches it before an
            // empty member is packed.
            ASSERT_FALSE(bytes.empty()) << name;
            ASSERT_TRUE(package->Save(member.c_str(), bytes.data(), bytes.size()));
        }
        package->CommitToDisk();
    }
    ASSERT_TRUE(SetPlayerPackage(path.c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    // The shore: a path follower, a flipbook, a sprite animation and an outline run every frame.
    ASSERT_TRUE(LoadScene("Shore.sne"));
    // 1/64 is exact in binary floating point, so adding it up over thousands of frames brings in
    // no rounding drift.
    SetFixedDelta(1.0f / 64.0f);

    // A list the text below reads every frame, through a variable for its row.
    Handle<Tvr::ListDatabase> lists = Root()->GetProject()->GetProjectLists();
    const uint64_t scores = lists->CreateList();
    lists->SetListName(scores, "Scores");
    // The cells hold 0, 10, 20 and 30. The texts below count rows from 1, so Row = 1 reads 0 and
    // row 3 reads 20.
    for (int cell = 0; cell < 4; ++cell)
    {
        Tvr::ListDatabase::ListItem item;
        item.mValue = Tvr::ValueReference(cell * 10.0);
        lists->Push(scores, item);
    }
    Root()->GetProject()->GetProjectVariables()->Create("Row", 1.0);
    Handle<Tvr::Scene> scene = Root()->GetSceneManager()->GetCurrentScene();
    ASSERT_TRUE(scene.Valid());
    // front() on an empty list is undefined, so the test stops here if the scene has no objects.
    ASSERT_GT(scene->GetObjectCount(), 0);
    const Handle<Tvr::GameObject> object = scene->GetObjects().front();

    // The next free slot of every pool, found by creating one object in each.
    struct Probe : Tvr::Object
    {
    };
    auto nextSlots = []
    {
        std::vector<int> slots;
        Tvr::ObjectTracker* tracker = Tvr::ObjectTracker::GetInstance();
        for (int pool = 0; pool < tracker->GetPoolCount(); ++pool)
        {
            const Handle<Probe> probe(Tvr::ObjectTracker::CreateObject<Probe>(pool));
            // The probe takes a slot itself, so two readings differ by 1 even when nothing else
            // was created. If the first probe gets slot 50 the result is 51; the next probe then
            // gets 51 and gives 52. One object made in between would give 53.
            slots.push_back(probe->GetSlot() + 1);
        }
        return slots;
    };
    // The second text has spaces around the list name and must still resolve. Text without a
    // reference comes back unchanged.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"list:Scores[Row][1]", "0.000000"}, {"list: Scores [3][1]", "20.000000"}, {"plain words", "plain words"}};
    // Runs the frames and resolves the texts in each of them, as a game showing them would. A
    // failed ASSERT leaves only this lambda, which therefore has to return void.
    auto runFrames = [&](int frames)
    {
        std::vector<Tvr::ValueReference> dependencies;
        for (int frame = 0; frame < frames; ++frame)
        {
            RunFrame();
            for (const auto& [text, expected] : texts)
            {
                // Emptied for each text, so the list does not grow over thousands of frames.
                dependencies.clear();
                ASSERT_EQ(Tvr::ResolveAddressableString(text, object, mPool, &dependencies), expected);
            }
        }
    };
    // The first frames may set up what the game keeps (caches, built-in variables read once, what an
    // object makes on first use when its pictures arrive): they run until the loads are done.
    runFrames(100);
    // The limit of 2000 frames ends the wait even if loading never finishes.
    for (int frame = 0; frame < 2000 && Root()->GetAssetDatabase()->LoadingInProgress(); ++frame)
    {
        runFrames(1);
    }
    // Another 100 frames, for objects that are made only once the loaded pictures are in use.
    runFrames(100);
    const std::vector<int> before = nextSlots();
    runFrames(10000);
    const std::vector<int> after = nextSlots();
    // A pool created during the run would fail here, and the loop below relies on equal sizes for
    // its indexes.
    ASSERT_EQ(before.size(), after.size());
    for (size_t pool = 0; pool < before.size(); ++pool)
    {
        // Each probe took one slot of its own.
        EXPECT_EQ(after[pool] - before[pool], 1) << "pool " << pool;
    }
}

TEST_F(HostInterfaceTest, InputAndPointerFunctionsReachTheInputManager)
{
    Handle<Tvr::InputManager> input = Root()->GetInputManager();
    // Buttons and axes cross the host interface as plain integers, hence the casts from the
    // engine's enums.
    ControllerButtonState(1, static_cast<int>(Tvr::ControllerButton::B), true);
    EXPECT_TRUE(input->GetButton(1, Tvr::ControllerButton::B));
    ControllerButtonState(1, static_cast<int>(Tvr::ControllerButton::B), false);
    EXPECT_FALSE(input->GetButton(1, Tvr::ControllerButton::B));
    ControllerAxisMoved(0, static_cast<int>(Tvr::ControllerAxis::LeftStickY), -0.5f);
    EXPECT_FLOAT_EQ(input->GetAxis(0, Tvr::ControllerAxis::LeftStickY), -0.5f);
    // Out-of-range numbers from a host are ignored, not used as indexes.
    ControllerButtonState(99, 99, true);
    ControllerAxisMoved(-1, 1000, 1.0f);

    TypedKeys("hé");
    ASSERT_TRUE(input->GetTypedText().Valid());
    EXPECT_STREQ(input->GetTypedText()->CString(), "hé");
    // Null must be accepted here; only the call itself is tested.
    TypedKeys(nullptr);

    SetMouseVisibilityInStage(false);
    EXPECT_FALSE(GetMouseVisibilityInStage());
    SetMouseVisibilityInStage(true);
    EXPECT_TRUE(GetMouseVisibilityInStage());
    // The setter clears the stored flag, yet GetMouseInStage still answers true. The host query
    // and the flag are separate answers and must not be taken for each other.
    SetMouseInStage(false);
    EXPECT_FALSE(input->GetMouseInStageFlag());
    EXPECT_TRUE(GetMouseInStage());

    // No expectations follow, so these calls only have to return. Positions, movements and double
    // clicks are checked in the input manager's own tests.
    MouseDownEvent(10.0f, 20.0f, 0);
    MouseUpEvent(10.0f, 20.0f, true, 0);
    MouseDragEvent(11.0f, 21.0f, 1.0f, 1.0f, 2);
    MouseMovedEvent(12.0f, 22.0f, 1.0f, 1.0f);
    MouseScrolledEvent(-3.0f);
}

TEST_F(HostInterfaceTest, WindowAndViewportQueriesFollowTheDevice)
{
    SetWindowSize(800, 600);
    // Starting from -1 makes an output that was never written visible.
    int width = -1;
    int height = -1;
    GetWindowSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The device keeps fractions. 799.9 and 600.7 become 799 and 600, where rounding would give
    // 800 and 601.
    Root()->GetDevice()->SetWindowSize({799.9f, 600.7f});
    GetWindowSize(&width, &height);
    EXPECT_EQ(width, 799) << "truncated toward zero";
    EXPECT_EQ(height, 600);

    Handle<Tvr::Device> device = Root()->GetDevice();
    // The outputs are ordered left, top, right, bottom, while the device answers with two corners.
    // Bottom is less than top because stage y grows upwards.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    GetViewportSides(&left, &top, &right, &bottom);
    EXPECT_FLOAT_EQ(left, device->GetViewportBottomLeft().x);
    EXPECT_FLOAT_EQ(bottom, device->GetViewportBottomLeft().y);
    EXPECT_FLOAT_EQ(right, device->GetViewportTopRight().x);
    EXPECT_FLOAT_EQ(top, device->GetViewportTopRight().y);
    EXPECT_LT(left, right);
    EXPECT_LT(bottom, top);

    Tvr::Vector2 scale;
    Tvr::Vector2 offset;
    device->GetViewportScaleAndOffset(&scale, &offset);
    float sx = 0.0f, sy = 0.0f, ox = 0.0f, oy = 0.0f;
    GetViewportScaleAndOffset(&sx, &sy, &ox, &oy);
    EXPECT_FLOAT_EQ(sx, scale.x);
    EXPECT_FLOAT_EQ(sy, scale.y);
    EXPECT_FLOAT_EQ(ox, offset.x);
    EXPECT_FLOAT_EQ(oy, offset.y);

    // A zoom other than 1 makes the conversion change the point. The expected value comes from the
    // camera itself, so this checks that the host function passes the work on, not the arithmetic.
    Root()->GetCameraManager()->SetZoom(2.0f);
    const Tvr::Vector2 expected = Root()->GetCameraManager()->WindowSpaceToStageSpace({100.0f, 50.0f});
    float worldX = 0.0f, worldY = 0.0f;
    ViewportPixelsToWorld(100.0f, 50.0f, &worldX, &worldY);
    EXPECT_FLOAT_EQ(worldX, expected.x);
    EXPECT_FLOAT_EQ(worldY, expected.y);
}

// Callbacks are plain function pointers and their lambdas cannot capture, so the result goes into
// a global. It starts at -1, which is no pool.
int gClearedPool = -1;

TEST_F(HostInterfaceTest, GraphicsContextResetEmptiesTheCurrentInstancesRenderContext)
{
    SetClearGraphicsContextCallback([](int pool) { gClearedPool = pool; });
    Handle<Tvr::RenderContext> render = Root()->GetRenderContext();
    // Gives the context six vertices under mesh 1 so that the reset has something to drop.
    // Afterwards the mesh has no offset, which reads as -1.
    render->RegisterMesh(1, render->AllocateVerts(6), 6);
    ResetGraphicsContext();
    EXPECT_EQ(gClearedPool, mPool);
    EXPECT_EQ(render->GetVertexCount(), 0);
    EXPECT_EQ(render->GetVertexOffsetForMesh(1), -1);
}

int gZoomPool = -1;
float gZoom = 0.0f;
// Counts the calls that reach the callback; it must stay at 1 after the callback is switched off.
int gOpenedURLs = 0;

// Some callbacks are only checked for being stored, others are driven through the engine: zoom
// through the camera, the window mode through the device and the URL through OpenURL.
TEST_F(HostInterfaceTest, CallbackSettersStoreProcessWidePointersAndNullSwitchesOff)
{
    SetZoomChangedCallback(
        [](int pool, float zoom)
        {
            gZoomPool = pool;
            gZoom = zoom;
        });
    SetOpenURLCallback([](const char*) { ++gOpenedURLs; });
    SetQuitCallback([] {});
    SetSetWindowModeCallback([](int) {});
    SetGetWindowModeCallback([] { return 0; });
    SetPanCenterChangedCallback([](int, float, float) {});
    const Tvr::HostCallbacks& host = Tvr::HostCallbacks::Get();
    EXPECT_NE(host.mQuit, nullptr);
    EXPECT_NE(host.mSetWindowMode, nullptr);
    EXPECT_NE(host.mPanCenterChanged, nullptr);
    // The installed callback answers 0, and the device reports that as FullScreen.
    EXPECT_EQ(Root()->GetDevice()->GetWindowMode(), Tvr::Device::WindowMode::FullScreen);

    Root()->GetCameraManager()->SetZoom(1.5f);
    EXPECT_EQ(gZoomPool, mPool) << "camera callbacks name the instance's pool";
    EXPECT_FLOAT_EQ(gZoom, 1.5f);

    OpenURL("https://example.invalid/");
    EXPECT_EQ(gOpenedURLs, 1);
    // After null is set, the same OpenURL call has to return without reaching the old lambda.
    SetOpenURLCallback(nullptr);
    OpenURL("https://example.invalid/");
    EXPECT_EQ(gOpenedURLs, 1);

    SetTextureUploadCallback([](int, const unsigned char*, int, int, int, bool) { return 7; });
    SetTextureUpdateCallback([](int, int, int, const unsigned char*, int, int, int, bool) {});
    SetTextureReleaseCallback([](int, int) {});
    SetDrawMeshesCallback([](int, const Tvr::Mesh*, int, const float*, int) {});
    SetVertexBufferChangedCallback([](int, int, const float*, int) {});
    SetClearGraphicsContextCallback([](int) {});
    SetRenderContextCreatedCallback([](int) {});
    SetRenderContextDestroyedCallback([](int) {});
    const Tvr::HostCallbacks& render = Tvr::HostCallbacks::Get();
    ASSERT_NE(render.mTextureUpload, nullptr);
    // Calls the stored pointer directly. The lambda ignores its arguments, so null pixels and a
    // size of 0 do no harm, and 7 shows that the return value comes through.
    EXPECT_EQ(render.mTextureUpload(mPool, nullptr, 0, 0, 4, false), 7);
    EXPECT_NE(render.mTextureUpdate, nullptr);
    EXPECT_NE(render.mTextureRelease, nullptr);
    EXPECT_NE(render.mDrawMeshes, nullptr);
    EXPECT_NE(render.mVertexBufferChanged, nullptr);
    EXPECT_NE(render.mClearGraphicsContext, nullptr);
    EXPECT_NE(render.mRenderContextCreated, nullptr);
    EXPECT_NE(render.mRenderContextDestroyed, nullptr);
    SetDrawMeshesCallback(nullptr);
    EXPECT_EQ(Tvr::HostCallbacks::Get().mDrawMeshes, nullptr);
}

std::string gLogged;

TEST_F(HostInterfaceTest, LoggerCallbacksReceiveEngineLines)
{
    // Only the first of the two callbacks is given, so one may be null while the other is in use.
    SetLoggerCallbacks([](const char* text) { gLogged += text; }, nullptr);
    TVR_LOG_MESSAGE("host %s", "hello");
    // Switched off before the check, so later log lines no longer add to gLogged. The check
    // searches for the text because the captured line may hold more than the message.
    SetLoggerCallbacks(nullptr, nullptr);
    EXPECT_NE(gLogged.find("host hello"), std::string::npos);
}

TEST_F(HostInterfaceTest, WithoutAnInstanceEveryFunctionDoesNothing)
{
    // The package is written while the instance still exists, so the refusals below cannot be put
    // down to a missing file.
    const std::string package = MakePackage();
    // Removes the instance but leaves mPool pushed, so the calls below find a current pool with no
    // instance behind it.
    DisposeEngine();
    ASSERT_FALSE(AppRoot::IsInstanceValid(mPool));

    EXPECT_FALSE(SetPlayerPackage(package.c_str()));
    EXPECT_FALSE(SetPlayerPackageFromBuffer(nullptr, 0));
    EXPECT_FALSE(LoadProject("project.tvp"));
    EXPECT_FALSE(LoadScene("Start.sne"));
    RunFrame();
    KeyDown(1);
    MouseDownEvent(1.0f, 2.0f, 0);
    TypedKeys("x");
    SetWindowSize(10, 10);
    // Two different marker values: both size queries must leave their outputs untouched, not set
    // them to 0.
    int width = 42;
    int height = 43;
    GetWindowSize(&width, &height);
    GetViewportSize(&width, &height);
    EXPECT_EQ(width, 42);
    EXPECT_EQ(height, 43);
    float value = 5.0f;
    // The same variable serves all the outputs, so a write through any one of them would change
    // the 5.
    GetViewportSides(&value, &value, &value, &value);
    ViewportPixelsToWorld(1.0f, 1.0f, &value, &value);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(GetProjectInfo().title, nullptr);
    EXPECT_FLOAT_EQ(GetSecondsSinceStart(), 0.0f);
    EnableDebugTools(true);
    OpenURL("https://example.invalid/");
    // Disposing a second time, with nothing left to dispose of, must also return quietly.
    DisposeEngine();
}

TEST_F(HostInterfaceTest, EnableDebugToolsSwitchesTheCurrentScene)
{
    EnableDebugTools(true); // no scene yet: nothing happens
    ASSERT_TRUE(SetPlayerPackage(MakePackage().c_str()));
    ASSERT_TRUE(LoadProject("project.tvp"));
    ASSERT_TRUE(LoadScene("Start.sne"));
    // The setting is held by the scene, so both checks read it from the scene that is current.
    EnableDebugTools(true);
    EXPECT_TRUE(Root()->GetSceneManager()->GetCurrentScene()->GetDebugToolsEnabled());
    EnableDebugTools(false);
    EXPECT_FALSE(Root()->GetSceneManager()->GetCurrentScene()->GetDebugToolsEnabled());
}

#ifndef TVR_EDITOR_BUILD
// No pool is pushed here, so GetAppRoot builds the player's instance on demand and the next host
// call after disposal has to build another.
TEST(HostInterfacePlayer, DisposeEngineThenNextCallBuildsAFreshPlayerInstance)
{
    Handle<AppRoot> first = Tvr::GetAppRoot();
    ASSERT_TRUE(first.Valid());
    const uint64_t firstID = first->GetUniqueID();
    const int pool = first->GetPool();
    // The test gives up its own handle first, so nothing here still refers to the root when it is
    // disposed of. The two numbers noted before are enough for the checks.
    first.Clear();
    DisposeEngine();
    EXPECT_FALSE(AppRoot::IsInstanceValid(pool));
    SetWindowSize(320, 200);
    int width = 0;
    int height = 0;
    GetWindowSize(&width, &height);
    EXPECT_EQ(width, 320);
    Handle<AppRoot> second = Tvr::GetAppRoot();
    // A new identifier proves this is another object, although it lives in the pool with the same
    // number as before.
    EXPECT_NE(second->GetUniqueID(), firstID);
    EXPECT_EQ(second->GetPool(), pool);
}
#endif
} // namespace
