/*
 * Checks how a game project keeps its settings, channels, clocks, export packages, variables and
 * import settings, by driving a live Project and comparing it with literal values. A fixture
 * builds an AppRoot in an object pool of its own for each test, and the project comes from that
 * root after its setup. Tests reach the time manager and the databases through the same root and
 * project, so effects outside the project are checked too. The last tests pin what Reset keeps and
 * what Duplicate copies, shares or drops.
 */
#include "engine/game/Project.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/core/Color.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
// GoogleTest builds a new fixture object for each TEST_F, so each test gets its own pool, root and
// project, and edits to one project don't carry into the next test.
class ProjectTest : public ::testing::Test
{
protected:
    // The project is fetched only after SharedSetup has run on the root. A failed ASSERT_TRUE here
    // makes GoogleTest skip the test body, which is why the bodies use mProject without checking
    // it again.
    void SetUp() override
    {
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
        mProject = mRoot->GetProject();
        ASSERT_TRUE(mProject.Valid());
    }

    // The handles are members and would otherwise last until the fixture is destroyed, which is
    // after this call. Clearing them first means the fixture refers to nothing in the pool when
    // DeleteInstance takes the root down.
    void TearDown() override
    {
        mProject.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    // Identifies the pool that owns the root. Tests also pass it on when they create further
    // objects, so those live beside the project.
    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<Project> mProject;
};

TEST_F(ProjectTest, FreshProjectHoldsEveryDefault)
{
    const Project& project = *mProject;
    EXPECT_STREQ(project.GetTitle(), "");
    EXPECT_STREQ(project.GetCompany(), "");
    EXPECT_STREQ(project.GetCopyright(), "");
    EXPECT_STREQ(project.GetStartScenePath(), "");
    EXPECT_STREQ(project.GetEditorPlaytestPeerEndpoint(), "");
    EXPECT_EQ(project.GetStageWidth(), 1024);
    EXPECT_EQ(project.GetStageHeight(), 768);
    EXPECT_EQ(project.GetOriginLocation(), Project::OriginLocation::Center);
    EXPECT_EQ(project.GetResizeBehavior(), 3u);
    EXPECT_EQ(project.GetGridUnits(), 50);
    EXPECT_EQ(project.GetRulerUnits(), 100);
    EXPECT_FALSE(project.GetGridVisible());
    EXPECT_FALSE(project.GetRulersVisible());
    EXPECT_FALSE(project.GetAntiAliasing());
    EXPECT_TRUE(project.GetUsageStatisticsEnabled());
    EXPECT_FALSE(project.GetMCPServerEnabled());
    EXPECT_EQ(project.GetMCPServerPort(), 8080u);
    EXPECT_EQ(project.GetImportSettingsCount(), 0u);
    EXPECT_EQ(project.GetExportPackageCount(), 0);
    EXPECT_EQ(project.GetNextChannelCursor(), 0u);

    // The clock list is not empty on a fresh project: entry 0 is the "Default" clock with
    // identifier 0. The assertion is fatal because the next lines index into the list.
    ASSERT_EQ(project.GetClockCount(), 1);
    EXPECT_STREQ(project.GetClock(0).name->CString(), "Default");
    EXPECT_EQ(project.GetClock(0).identifier, 0u);
    EXPECT_FLOAT_EQ(project.GetClock(0).timeScale, 1.0f);
    EXPECT_STREQ(project.GetClockNames()[0], "Default");

    int* ids = nullptr;
    // Starting from -1 makes the later 0 proof that GetChannelIDs wrote the count. The pointer
    // check is weaker: it would also hold if the call left ids alone.
    int count = -1;
    mProject->GetChannelIDs(&ids, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids, nullptr);
    for (int id = 0; id < Project::kChannelCount; ++id)
    {
        // An unused slot can be read and answers with a null name and white, not with the colour
        // GetInitialColor would give for that number.
        const Project::ChannelDefinition channel = project.GetChannel(id);
        EXPECT_FALSE(channel.active);
        EXPECT_FALSE(channel.name.Valid());
        EXPECT_TRUE(channel.color.Equal(Color::WHITE));
    }

    ASSERT_TRUE(project.GetProjectVariables().Valid());
    ASSERT_TRUE(project.GetGlobalVariables().Valid());
    ASSERT_TRUE(project.GetProjectLists().Valid());
    EXPECT_EQ(project.GetProjectVariables()->GetSourceKind(), 1);
    EXPECT_EQ(project.GetGlobalVariables()->GetSourceKind(), 2);
    EXPECT_EQ(project.GetProjectLists()->GetSourceKind(), 1u);
    EXPECT_TRUE(project.GetProjectVariables()->GetDisplayOrder().empty());

    Handle<VariableDatabase> globals = project.GetGlobalVariables();
    // The slot number is the one built-in that starts at -1; the other five start at 0. These
    // values are exact in a double, so plain equality is enough below.
    const struct
    {
        const char* name;
        uint64_t identifier;
        double value;
    } builtIns[] = {
        {"time", project.GetTimeVariableID(), 0.0},
        {"deltaTime", project.GetDeltaTimeVariableID(), 0.0},
        {"realTime", project.GetRealTimeVariableID(), 0.0},
        {"mouseX", project.GetMouseXVariableID(), 0.0},
        {"mouseY", project.GetMouseYVariableID(), 0.0},
        {"networkPlayerSlot", project.GetNetworkPlayerSlotVariableID(), -1.0},
    };
    // The loop finds a built-in that is missing or misnamed, while this count finds an extra one
    // that the table doesn't list. A new built-in therefore needs both a row and a new count.
    EXPECT_EQ(globals->GetDisplayOrder().size(), 6u);
    for (const auto& builtIn : builtIns)
    {
        SCOPED_TRACE(builtIn.name);
        EXPECT_NE(builtIn.identifier, 0u);
        // The name lookup and the project's own accessor must lead to the same variable.
        EXPECT_EQ(globals->GetIdentifier(builtIn.name), builtIn.identifier);
        EXPECT_EQ(globals->Get(builtIn.identifier), builtIn.value);
    }

    // What the getters answer for a package that does not exist.
    EXPECT_EQ(project.GetExportPackageType(42), Project::ExportPackageType::Windows);
    // A package that exists but was never named also answers null, so a null name doesn't tell
    // whether the identifier is known. FindExportPackage does, with -1 for an unknown one.
    EXPECT_EQ(project.GetExportPackageName(42), nullptr);
    EXPECT_STREQ(project.GetExportPackageSigningIdentity(42), "");
    EXPECT_STREQ(project.GetExportPackageNotarizationProfile(42), "");
    EXPECT_STREQ(project.GetExternalDeploymentAddress(42), "");
    EXPECT_EQ(project.GetExportPackageStartScenePath(42), nullptr);
    EXPECT_EQ(project.GetExportPackageSteamAppID(42), 0u);
    EXPECT_FALSE(project.GetExportPackageSignEnabled(42));
    EXPECT_FALSE(project.GetExportPackageNotarizeEnabled(42));
    EXPECT_FALSE(project.GetExportPackageQualitySettings(42).clampImages);
    EXPECT_EQ(project.GetExportPackageQualitySettings(42).maxImageDimension, 0u);
}

// The cursor holds the last identifier handed out, and the search starts one past it. From the
// initial cursor 0 the first channel is therefore 1, and 0 is reached only after a full round.
TEST_F(ProjectTest, AddChannelHandsOutIdentifiersRoundRobinFromTheCursor)
{
    EXPECT_EQ(mProject->AddChannel(), 1);
    EXPECT_EQ(mProject->AddChannel(), 2);
    mProject->DeleteChannel(1);
    EXPECT_FALSE(mProject->IsChannelActive(1));
    // Channel 1 is free again, but the cursor stands at 2, so the next identifier is 3. A freed
    // number is not reused until the search comes round to it.
    EXPECT_EQ(mProject->AddChannel(), 3);
    ASSERT_TRUE(mProject->GetChannelName(3).Valid());
    EXPECT_STREQ(mProject->GetChannelName(3)->CString(), "New Custom Channel");
    EXPECT_TRUE(mProject->GetChannel(3).color.Equal(Project::GetInitialColor(3)));

    // The cursor comes round past 127 to 0, then to the freed 1.
    int last = 0;
    for (int expected = 4; expected <= 127; ++expected)
    {
        last = mProject->AddChannel();
        // Fatal, so that one wrong identifier ends the test instead of failing again on each of
        // the remaining rounds.
        ASSERT_EQ(last, expected);
    }
    EXPECT_EQ(mProject->AddChannel(), 0);
    EXPECT_EQ(mProject->AddChannel(), 1);
    // Channels 2 to 127 make 126, and 0 and 1 fill the last two of the 128 slots. The refused call
    // returns -1 and leaves the cursor at 1, the last identifier given.
    EXPECT_EQ(mProject->AddChannel(), -1);
    EXPECT_EQ(mProject->GetNextChannelCursor(), 1u);

    int* ids = nullptr;
    int count = 0;
    mProject->GetChannelIDs(&ids, &count);
    ASSERT_EQ(count, 128);
    // The list follows the order of adding, not the numbers. Deleting 1 took it off the front, so
    // 2 leads; 0 was added second to last and sits at index 126, and the renewed 1 comes at the
    // end.
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[127], 1);
}

TEST_F(ProjectTest, ChannelIdentifiersOutOfRangeChangeNothing)
{
    const int active = mProject->AddChannel();
    // 128 is the first number past the range. Taken modulo 128 it would become slot 0, and 200
    // would become slot 72, so these values also show that identifiers are rejected and not
    // wrapped.
    for (int id : {128, 200, -1, -128, INT32_MIN})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(mProject->IsChannelActive(id));
        EXPECT_FALSE(mProject->GetChannelName(id).Valid());
        // 9 lies outside the usual 0 to 1 range of a colour part, so a buffer that was written to
        // can't be mistaken for one left alone.
        float rgba[4] = {9, 9, 9, 9};
        mProject->GetChannelColor(id, rgba);
        EXPECT_EQ(rgba[0], 9.0f);
        const float red[4] = {1, 0, 0, 1};
        mProject->SetChannelColor(id, red);
        mProject->SetChannelName(id, "x");
        mProject->DeleteChannel(id);
        mProject->AddChannelToIndex(id);
        // This asks for an active channel outright, so the read that follows would show it if the
        // write had landed in any slot that the same identifier reads back.
        mProject->SetChannel(id, Project::ChannelDefinition{true, Handle<StringObject>(), Color::RED});
        EXPECT_FALSE(mProject->GetChannel(id).active);
    }
    int count = 0;
    int* ids = nullptr;
    mProject->GetChannelIDs(&ids, &count);
    // The one valid channel is still listed and active, so none of the rejected deletes or
    // additions reached the real slots.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(mProject->IsChannelActive(active));

    // An inactive channel in range is left alone as well.
    float rgba[4] = {9, 9, 9, 9};
    // AddChannel gave out 1 in this test, so slot 5 is a valid number that was never activated.
    mProject->GetChannelColor(5, rgba);
    EXPECT_EQ(rgba[3], 9.0f);
    mProject->SetChannelName(5, "ignored");
    EXPECT_FALSE(mProject->GetChannel(5).name.Valid());
}

TEST_F(ProjectTest, ChannelColourNameAndInitialColour)
{
    const int id = mProject->AddChannel();
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    mProject->SetChannelColor(id, rgba);
    float out[4] = {};
    mProject->GetChannelColor(id, out);
    // A bytewise comparison is fair because quarters and halves are exact in a float. Storage in
    // eight bits per part would turn 0.25 into 64/255 and fail here.
    EXPECT_EQ(std::memcmp(out, rgba, sizeof(rgba)), 0);
    Handle<StringObject> name = mProject->GetChannelName(id);
    mProject->SetChannelName(id, "Shadows");
    EXPECT_TRUE(mProject->GetChannelName(id).Equal(name)); // the text is set in the same object
    EXPECT_STREQ(name->CString(), "Shadows");

    // AddChannelToIndex neither lists the channel nor moves the cursor.
    mProject->AddChannelToIndex(40);
    // A channel can thus be active without appearing in GetChannelIDs, so that list can't be
    // relied on to name all the active channels.
    EXPECT_TRUE(mProject->IsChannelActive(40));
    int count = 0;
    int* ids = nullptr;
    mProject->GetChannelIDs(&ids, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mProject->GetNextChannelCursor(), 1u);

    for (int channel : {0, 1, 2, 77, 127})
    {
        SCOPED_TRACE(channel);
        // The hue is the fractional part of the channel number times this constant. Channel 2
        // gives 1.236 and so a hue of about 0.236; channel 77 gives 47.589 and about 0.589. The
        // product stays in double until the whole part is gone, and only then becomes a float.
        const double x = channel * 0.618033988749895;
        const Color expected = Color::HslToRgb(static_cast<float>(x - std::trunc(x)), 0.8f, 0.45f);
        const Color initial = Project::GetInitialColor(channel);
        EXPECT_TRUE(initial.Equal(expected));
        EXPECT_EQ(initial.a, 1.0f);
    }
    // Neighbouring numbers land far apart on the hue circle, at about 0.618 and 0.236.
    EXPECT_FALSE(Project::GetInitialColor(1).Equal(Project::GetInitialColor(2)));
}

// The rows tell truncation from its neighbours: rounding down would turn -3.7 into -4, and
// rounding to nearest would turn 0.99 into 1 and 1023.9 into 1024. They also show that negative
// and zero sizes are stored as they come, with no lower limit.
TEST_F(ProjectTest, SetViewportSizeTruncatesTowardZero)
{
    const struct
    {
        Vector2 size;
        int width;
        int height;
    } cases[] = {
        {{1023.9f, 767.2f}, 1023, 767},
        {{-3.7f, 0.99f}, -3, 0},
        {{640.0f, 480.0f}, 640, 480},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.width);
        mProject->SetViewportSize(row.size);
        EXPECT_EQ(mProject->GetStageWidth(), row.width);
        EXPECT_EQ(mProject->GetStageHeight(), row.height);
    }
}

TEST_F(ProjectTest, ExportPackageTablesAndFields)
{
    // Types are given as raw numbers so that values past the named ones can be tried. Both 6 and
    // the largest 32-bit value must answer with an empty string, not null.
    const struct
    {
        uint32_t type;
        const char* platform;
        const char* name;
    } tables[] = {
        {0, "macos", "macOS"},     {1, "windows", "Windows"}, {2, "web", "Web"},
        {3, "console", "Console"}, {5, "linux", "Linux"},     {6, "", ""},
        {0xFFFFFFFFu, "", ""},
    };
    for (const auto& row : tables)
    {
        SCOPED_TRACE(row.type);
        const auto type = static_cast<Project::ExportPackageType>(row.type);
        EXPECT_STREQ(Project::GetExportPackagePlatform(type), row.platform);
        EXPECT_STREQ(Project::GetExportPackageTypeName(type), row.name);
    }
    EXPECT_STREQ(Project::GetExportPackagePlatform(Project::ExportPackageType::WebService), "tavrels");
    EXPECT_STRNE(Project::GetExportPackageTypeName(Project::ExportPackageType::WebService), "");

    const uint64_t first = mProject->CreateNewExportPackage();
    const uint64_t second = mProject->CreateNewExportPackage();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // The result is a position counted from 0, so the second package is at 1.
    EXPECT_EQ(mProject->FindExportPackage(second), 1);
    EXPECT_EQ(mProject->GetExportPackageType(first), Project::ExportPackageType::Windows);
    // An existing package without string objects: null for name and start scene, empty for the others.
    EXPECT_EQ(mProject->GetExportPackageName(first), nullptr);
    EXPECT_EQ(mProject->GetExportPackageStartScenePath(first), nullptr);
    EXPECT_STREQ(mProject->GetExportPackageSigningIdentity(first), "");
    EXPECT_STREQ(mProject->GetExternalDeploymentAddress(first), "");

    // Only the first package is filled in, which lets the untouched second one show that a setter
    // finds its target by identifier.
    mProject->SetExportPackageType(first, Project::ExportPackageType::MacOS);
    mProject->SetExportPackageName(first, "Mac");
    mProject->SetExportPackageQualitySettings(first, ExportQualitySettings{true, 512});
    mProject->SetExportPackageSignEnabled(first, true);
    mProject->SetExportPackageSigningIdentity(first, "Developer ID");
    mProject->SetExportPackageNotarizeEnabled(first, true);
    mProject->SetExportPackageNotarizationProfile(first, "profile");
    mProject->SetExportPackageSteamAppID(first, 480);
    mProject->SetExportPackageStartScenePath(first, "Scenes/Intro.scene");
    mProject->SetExternalDeploymentAddress(first, "my-game");
    EXPECT_EQ(mProject->GetExportPackageType(first), Project::ExportPackageType::MacOS);
    EXPECT_STREQ(mProject->GetExportPackageName(first), "Mac");
    EXPECT_TRUE(mProject->GetExportPackageQualitySettings(first).clampImages);
    EXPECT_EQ(mProject->GetExportPackageQualitySettings(first).maxImageDimension, 512u);
    EXPECT_TRUE(mProject->GetExportPackageSignEnabled(first));
    EXPECT_STREQ(mProject->GetExportPackageSigningIdentity(first), "Developer ID");
    EXPECT_TRUE(mProject->GetExportPackageNotarizeEnabled(first));
    EXPECT_STREQ(mProject->GetExportPackageNotarizationProfile(first), "profile");
    EXPECT_EQ(mProject->GetExportPackageSteamAppID(first), 480u);
    EXPECT_STREQ(mProject->GetExportPackageStartScenePath(first), "Scenes/Intro.scene");
    EXPECT_STREQ(mProject->GetExternalDeploymentAddress(first), "my-game");
    // The second package is untouched, and setters for an unknown identifier do nothing.
    EXPECT_EQ(mProject->GetExportPackageName(second), nullptr);
    mProject->SetExportPackageName(12345, "nobody");
    mProject->SetExportPackageSteamAppID(12345, 7);
    // A setter given an unknown identifier doesn't create a package for it either.
    EXPECT_EQ(mProject->FindExportPackage(12345), -1);

    mProject->DeleteExportPackage(first);
    EXPECT_EQ(mProject->FindExportPackage(first), -1);
    // Deleting closes the gap, and the second package moves from position 1 to 0. Positions are
    // good only until the next deletion, while identifiers stay valid.
    EXPECT_EQ(mProject->FindExportPackage(second), 0);
    // Deleting the same identifier again must not take the remaining package with it.
    mProject->DeleteExportPackage(first);
    EXPECT_EQ(mProject->GetExportPackageCount(), 1);
}

// A target's own first scene is its exported game's alone: a player reading the project starts on the
// project's first scene, whatever its targets say.
TEST_F(ProjectTest, PlayersOfTheProjectStartOnItsOwnFirstScene)
{
    mProject->SetStartScenePath("Scenes/Main.scene");
    const uint64_t package = mProject->CreateNewExportPackage();
    mProject->SetExportPackageStartScenePath(package, "Scenes/Demo.scene");
    EXPECT_STREQ(mProject->GetStartScenePath(), "Scenes/Main.scene"); // no player instance

    // The player's root gets a pool of its own beside the fixture's. It is set up before
    // Duplicate, so the copy lands in a pool that already has a player instance.
    const int pool = ObjectTracker::GetInstance()->CreatePool();
    Handle<AppRoot> player(ObjectTracker::CreateObject<AppRoot>(pool));
    player->SetupForPlayer(Handle<StorageInterface>(), Handle<StorageInterface>());
    Handle<Project> copy = mProject->Duplicate(pool);
    EXPECT_STREQ(copy->GetStartScenePath(), "Scenes/Main.scene");
    // The package is found under its original identifier and still carries its own scene, so the
    // copy had the other path at hand and didn't use it as the project's.
    EXPECT_STREQ(copy->GetExportPackageStartScenePath(package), "Scenes/Demo.scene");
    // The order matches TearDown: handles first, then the instance. TearDown deals only with
    // mPool, so this pool's instance has to be deleted here.
    copy.Clear();
    player.Clear();
    AppRoot::DeleteInstance(pool);
}

// The test mode is read from the editor instance alone (a play-in-editor player's copy asks there; the
// editor's own tests cover that): an instance of its own pool setting it changes nothing.
TEST_F(ProjectTest, ActiveJoinEndpointDependsOnTheBuild)
{
    mProject->SetEditorPlaytestPeerEndpoint("192.168.1.20:7777");
    for (const int mode : {0, 1})
    {
        mRoot->SetNetworkPlayTest(mode);
#ifdef TVR_EDITOR_BUILD
        // The build decides the answer, and the mode set on this root doesn't. In neither build is
        // it the peer endpoint stored above.
        EXPECT_STREQ(mProject->GetActiveJoinEndpoint(), "5000");
#else
        EXPECT_STREQ(mProject->GetActiveJoinEndpoint(), "");
#endif
    }
    // The stored endpoint still belongs to the document and travels with a copy, even though it
    // isn't the active one here.
    EXPECT_STREQ(mProject->Duplicate(mPool)->GetEditorPlaytestPeerEndpoint(), "192.168.1.20:7777");
}

// AddClock registers a clock with the time manager, but its scale gets there only through
// SyncClocksToTimeManager. UpdateClock changes the project's record alone, while RemoveClock and
// ResetClocks unregister clocks at once.
TEST_F(ProjectTest, ClocksReachTheTimeManagerOnlyWhereSaid)
{
    Handle<TimeManager> time = mRoot->GetTimeManager();
    mProject->SyncClocksToTimeManager();
    EXPECT_EQ(time->GetClockCount(), 1u); // only the time manager's own clock 0

    const int slow = mProject->AddClock("Slow", 0.5f);
    const int fast = mProject->AddClock("Fast", 2.0f);
    EXPECT_EQ(slow, 1);
    EXPECT_EQ(fast, 2);
    // AddClock returns a position, but the time manager knows clocks by identifier. Both
    // identifiers are read now because positions shift once a clock is removed.
    const uint64_t slowID = mProject->GetClock(slow).identifier;
    const uint64_t fastID = mProject->GetClock(fast).identifier;
    ASSERT_TRUE(time->HasClock(slowID));
    EXPECT_FLOAT_EQ(time->GetClock(slowID).mTimeScale, 1.0f); // the scale arrives with the sync
    mProject->SyncClocksToTimeManager();
    EXPECT_FLOAT_EQ(time->GetClock(slowID).mTimeScale, 0.5f);
    EXPECT_FLOAT_EQ(time->GetClock(fastID).mTimeScale, 2.0f);

    // This is a copy of the record, so nothing changes in the project until UpdateClock hands it
    // back. The identifier is left as it was, which keeps the record tied to the same clock in the
    // time manager.
    Project::ClockRecord renamed = mProject->GetClock(fast);
    renamed.name = StringObject::CreateFromCString("Turbo", mPool);
    renamed.timeScale = 3.0f;
    mProject->UpdateClock(fast, renamed);
    EXPECT_STREQ(mProject->GetClockNames()[2], "Turbo");
    // 2.0 comes from the last sync; the 3.0 given to UpdateClock has not been passed on.
    EXPECT_FLOAT_EQ(time->GetClock(fastID).mTimeScale, 2.0f);

    mProject->RemoveClock(slow);
    EXPECT_FALSE(time->HasClock(slowID));
    ASSERT_EQ(mProject->GetClockCount(), 2);
    // With "Slow" gone from position 1, "Turbo" moves down from 2, so the value in fast no longer
    // points at it.
    EXPECT_STREQ(mProject->GetClockNames()[1], "Turbo");

    mProject->ResetClocks();
    EXPECT_EQ(mProject->GetClockCount(), 1);
    EXPECT_FALSE(time->HasClock(fastID));
}

TEST_F(ProjectTest, ImportSettingsMatchPathsExactly)
{
    Handle<AssetImportSettings> settings(ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool));
    Handle<AssetImportSettings> other(ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool));
    mProject->SetImportSettingsForFile("Images/Hero.png", settings);
    EXPECT_TRUE(mProject->GetImportSettingsForFile("Images/Hero.png").Equal(settings));
    // Paths differing only in case are different keys.
    EXPECT_FALSE(mProject->GetImportSettingsForFile("images/hero.png").Valid());
    // A path that is merely the beginning of a stored one must not match, which guards against
    // comparing by the length of the shorter text.
    EXPECT_FALSE(mProject->GetImportSettingsForFile("Images/Hero.pn").Valid());
    mProject->SetImportSettingsForFile("Images/Hero.png", other);
    // Setting the same path again replaces the entry and doesn't add a second one.
    EXPECT_EQ(mProject->GetImportSettingsCount(), 1u);
    EXPECT_TRUE(mProject->GetImportSettingsForFile("Images/Hero.png").Equal(other));
}

// Values are first moved away from their defaults, so that each check after Reset tells a restored
// value from one that was kept.
TEST_F(ProjectTest, ResetKeepsGlobalVariablesAndExportPackages)
{
    mProject->SetTitle("Title");
    mProject->SetViewportSize({10, 20});
    mProject->SetUsageStatisticsEnabled(false);
    mProject->SetGridVisible(true);
    mProject->GetProjectVariables()->Create("score", 3);
    mProject->GetProjectLists()->CreateList();
    mProject->GetGlobalVariables()->Create("extra", 1);
    mProject->AddChannel();
    mProject->AddClock("Slow", 0.5f);
    mProject->SetImportSettingsForFile(
        "a.png", Handle<AssetImportSettings>(ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool)));
    const uint64_t package = mProject->CreateNewExportPackage();

    mProject->Reset();
    EXPECT_STREQ(mProject->GetTitle(), "");
    EXPECT_EQ(mProject->GetStageWidth(), 1024);
    EXPECT_TRUE(mProject->GetUsageStatisticsEnabled());
    // Grid visibility survives as well. A fresh project has it off, so true can only be the value
    // set above.
    EXPECT_TRUE(mProject->GetGridVisible());
    EXPECT_TRUE(mProject->GetProjectVariables()->GetDisplayOrder().empty());
    std::vector<uint64_t> lists;
    mProject->GetProjectLists()->GetLists(lists);
    EXPECT_TRUE(lists.empty());
    EXPECT_FALSE(mProject->IsChannelActive(1));
    // The cursor goes back along with the channels, so numbering starts over.
    EXPECT_EQ(mProject->GetNextChannelCursor(), 0u);
    EXPECT_EQ(mProject->GetClockCount(), 1);
    EXPECT_EQ(mProject->GetImportSettingsCount(), 0u);
    EXPECT_TRUE(mProject->GetGlobalVariables()->Exists("extra"));
    EXPECT_TRUE(mProject->GetGlobalVariables()->Exists("time"));
    // The package keeps both its identifier and its position.
    EXPECT_EQ(mProject->FindExportPackage(package), 0);
}

TEST_F(ProjectTest, DuplicateCopiesTheDocumentIntoAnotherPool)
{
    // Each setting below differs from the value a fresh project has, for example 16 grid units
    // against 50, so a field that Duplicate left out would show up as its default.
    mProject->SetTitle("Quest");
    mProject->SetStartScenePath("Scenes/Start.scene");
    mProject->SetEditorPlaytestPeerEndpoint("host:1");
    mProject->SetViewportSize({800, 600});
    mProject->SetOriginLocation(Project::OriginLocation::BottomLeft);
    mProject->SetResizeBehavior(1);
    mProject->SetGridUnits(16);
    mProject->SetRulerUnits(32);
    mProject->SetAntiAliasing(true);
    mProject->SetUsageStatisticsEnabled(false);
    mProject->SetMCPServerEnabled(true);
    mProject->SetMCPServerPort(9000);
    mProject->SetGridVisible(true);
    const uint64_t score = mProject->GetProjectVariables()->Create("score", 12);
    mProject->AddClock("Slow", 0.5f);
    const int channel = mProject->AddChannel();
    const uint64_t package = mProject->CreateNewExportPackage();
    mProject->SetExportPackageName(package, "Windows");
    Handle<AssetImportSettings> settings(ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool));
    mProject->SetImportSettingsForFile("a.png", settings);

    const int pool = ObjectTracker::GetInstance()->CreatePool();
    // The target pool holds no AppRoot here, so making a copy doesn't depend on one being there.
    Handle<Project> copy = mProject->Duplicate(pool);
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(copy->GetPool(), pool);
    EXPECT_STREQ(copy->GetTitle(), "Quest");
    EXPECT_STREQ(copy->GetEditorPlaytestPeerEndpoint(), "host:1");
    EXPECT_EQ(copy->GetStageWidth(), 800);
    EXPECT_EQ(copy->GetStageHeight(), 600);
    EXPECT_EQ(copy->GetOriginLocation(), Project::OriginLocation::BottomLeft);
    EXPECT_EQ(copy->GetResizeBehavior(), 1u);
    EXPECT_EQ(copy->GetGridUnits(), 16);
    EXPECT_EQ(copy->GetRulerUnits(), 32);
    EXPECT_TRUE(copy->GetAntiAliasing());
    // The copy keeps the original's choice: usage statistics stay off.
    EXPECT_FALSE(copy->GetUsageStatisticsEnabled());
    EXPECT_TRUE(copy->GetMCPServerEnabled());
    EXPECT_EQ(copy->GetMCPServerPort(), 9000u);
    // Grid visibility was switched on in the original but isn't copied, although Reset keeps it.
    EXPECT_FALSE(copy->GetGridVisible());

    // Texts are shared, databases are new objects in the target pool.
    mProject->SetTitle("Renamed");
    // Only the original was renamed, yet the copy follows, because SetTitle changes the shared
    // text in place. A copy is therefore no snapshot of the texts.
    EXPECT_STREQ(copy->GetTitle(), "Renamed");
    ASSERT_FALSE(copy->GetProjectVariables().Equal(mProject->GetProjectVariables()));
    EXPECT_EQ(copy->GetProjectVariables()->GetPool(), pool);
    // Variable identifiers stay the same in the copied database, so one obtained from the original
    // finds its value here too.
    EXPECT_EQ(copy->GetProjectVariables()->Get(score), 12.0);
    EXPECT_EQ(copy->GetGlobalVariables()->GetPool(), pool);
    EXPECT_TRUE(copy->GetGlobalVariables()->Exists("networkPlayerSlot"));
    EXPECT_EQ(copy->GetProjectLists()->GetPool(), pool);

    // The copy refers to the very same settings object, which was created in mPool and not in the
    // target pool.
    EXPECT_TRUE(copy->GetImportSettingsForFile("a.png").Equal(settings));
    ASSERT_EQ(copy->GetClockCount(), 2);
    EXPECT_STREQ(copy->GetClockNames()[1], "Slow");
    EXPECT_TRUE(copy->IsChannelActive(channel));
    // With the cursor copied along with the channels, the copy goes on numbering from where the
    // original stands.
    EXPECT_EQ(copy->GetNextChannelCursor(), mProject->GetNextChannelCursor());
    EXPECT_STREQ(copy->GetExportPackageName(package), "Windows");
}
} // namespace
} // namespace Tvr
