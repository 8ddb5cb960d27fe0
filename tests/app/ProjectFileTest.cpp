#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/PackageStorage.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Bytes = std::vector<uint8_t>;

using Tvr::Test::MemoryStorage;

// A stand-in import-settings kind: one u32 under its own entry type.
constexpr int kTypeXAIS = MakeTypeID("XAIS");
constexpr int kTypeXUNK = MakeTypeID("XUNK");
constexpr int kTypeXOBJ = MakeTypeID("XOBJ");

// A settings kind of the test's own: one 32-bit value stored as the entry's payload.
class TestImportSettings : public AssetImportSettings
{
public:
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<TestImportSettings>(pool); }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(kTypeXAIS); }
    void Serialize(Handle<Archive> archive, int parent, bool) const override
    {
        archive->AddValue(kTypeXAIS, parent, mValue);
    }
    void Deserialize(Handle<Archive> archive, int entry) override { archive->ReadValue(entry, mValue); }
    const StructDescription* Describe() const override { return nullptr; }
    uint32_t mValue = 0;
};

// A registered kind that is not import settings.
class NotImportSettings : public Object
{
public:
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<NotImportSettings>(pool); }
};

Handle<AssetImportSettings> MakeSettings(uint32_t value, int pool)
{
    auto* settings = ObjectTracker::CreateObject<TestImportSettings>(pool);
    settings->mValue = value;
    return Handle<AssetImportSettings>(settings);
}

uint32_t SettingsValue(const Handle<AssetImportSettings>& settings)
{
    auto* test = settings.Valid() ? dynamic_cast<TestImportSettings*>(settings.Get()) : nullptr;
    return test != nullptr ? test->mValue : 0xDEADu;
}

/* Archive building in the file's own terms: little-endian numbers, NUL-terminated strings, 1-byte markers */
int Put32(const Handle<Archive>& archive, const char (&type)[5], int parent, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return archive->Add(MakeTypeID(type), parent, bytes, 4, true);
}

int Put64(const Handle<Archive>& archive, const char (&type)[5], int parent, uint64_t value)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = uint8_t(value >> (8 * i));
    }
    return archive->Add(MakeTypeID(type), parent, bytes, 8, true);
}

int PutFloat(const Handle<Archive>& archive, const char (&type)[5], int parent, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Put32(archive, type, parent, bits);
}

int PutByte(const Handle<Archive>& archive, const char (&type)[5], int parent, uint8_t value)
{
    return archive->Add(MakeTypeID(type), parent, &value, 1, true);
}

int PutMarker(const Handle<Archive>& archive, const char (&type)[5], int parent)
{
    return PutByte(archive, type, parent, 0);
}

int PutText(const Handle<Archive>& archive, const char (&type)[5], int parent, const char* text)
{
    return archive->Add(MakeTypeID(type), parent, text, std::strlen(text) + 1, true);
}

int PutRaw(const Handle<Archive>& archive, const char (&type)[5], int parent, const Bytes& bytes)
{
    return archive->Add(MakeTypeID(type), parent, bytes.data(), bytes.size(), true);
}

int PutColor(const Handle<Archive>& archive, const char (&type)[5], int parent, const Color& color)
{
    const float values[4] = {color.r, color.g, color.b, color.a};
    uint8_t bytes[16];
    std::memcpy(bytes, values, 16);
    return archive->Add(MakeTypeID(type), parent, bytes, 16, true);
}

using Tvr::Test::EncodeArchive;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TypeMap::RegisterType(kTypeXAIS, &TestImportSettings::Factory);
        mRoot = MakeInstance();
        mProject = mRoot->GetProject();
        mMemory = ObjectTracker::CreateObject<MemoryStorage>(mRoot->GetPool());
        mStorage = Handle<StorageInterface>(mMemory);
    }

    void TearDown() override
    {
        mProject.Clear();
        mStorage.Clear();
        for (Handle<AppRoot>& root : mRoots)
        {
            const int pool = root->GetPool();
            root.Clear();
            AppRoot::DeleteInstance(pool);
        }
        mRoots.clear();
    }

    // A new engine instance whose project is freshly initialised, as a loading player's is.
    Handle<AppRoot> MakeInstance()
    {
        const int pool = ObjectTracker::GetInstance()->CreatePool();
        Handle<AppRoot> root(ObjectTracker::CreateObject<AppRoot>(pool));
        root->SharedSetup();
        mRoots.push_back(root);
        return root;
    }

    Handle<Project> LoadBytes(const Bytes& bytes)
    {
        Handle<Project> project = MakeInstance()->GetProject();
        mMemory->Put("in.tvp", bytes);
        EXPECT_TRUE(project->Load("in.tvp", mStorage));
        return project;
    }

    Handle<Project> LoadArchive(const Handle<Archive>& archive) { return LoadBytes(EncodeArchive(archive)); }

    Handle<Archive> Decode(const Bytes& bytes)
    {
        Handle<Archive> archive = NewArchive();
        auto* copy = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        EXPECT_TRUE(archive->DecodeBuffer(copy, bytes.size()));
        return archive;
    }

    Handle<Archive> NewArchive() { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mRoot->GetPool())); }

    Bytes SaveBytes(const Handle<Project>& project, uint64_t package = 0)
    {
        EXPECT_TRUE(project->Save("out.tvp", mStorage, package));
        return mMemory->BytesOf("out.tvp");
    }

    Handle<AssetImportSettings> MakeSettings(uint32_t value) { return ::Tvr::MakeSettings(value, mRoot->GetPool()); }

    // Every setting the file holds, with values that differ from the defaults.
    void Populate()
    {
        const int pool = mRoot->GetPool();
        mProject->GetProjectVariables()->Create("score", 7);
        mProject->GetProjectVariables()->Create("Enemies/Boss/Health", 100);
        const uint64_t list = mProject->GetProjectLists()->CreateList();
        mProject->GetProjectLists()->SetListName(list, "Inventory");
        Handle<NetworkSync> sync = mRoot->GetNetworkSync();
        sync->GetVariables()->Create("Shared/Gold", 12);
        sync->GetLists()->SetListName(sync->GetLists()->CreateList(), "Party");
        mProject->SetTitle("Quest");
        mProject->SetCompany("Studio");
        mProject->SetCopyright("(c) 2024 Studio");
        mProject->SetStartScenePath("Scenes/Start.scene");
        mProject->SetEditorPlaytestPeerEndpoint("10.0.0.2:7777");
        mProject->SetViewportSize({1280, 720});
        mProject->SetOriginLocation(Project::OriginLocation::BottomLeft);
        mProject->SetResizeBehavior(2);
        mProject->SetGridUnits(25);
        mProject->SetRulerUnits(200);
        mProject->SetAntiAliasing(true);
        mProject->SetUsageStatisticsEnabled(false);
        mProject->SetMCPServerEnabled(true);
        mProject->SetMCPServerPort(9090);
        mProject->SetImportSettingsForFile("Images/b.png", MakeSettings(22));
        mProject->SetImportSettingsForFile("Images/a.png", MakeSettings(11));
        mSlowClock = mProject->GetClock(mProject->AddClock("Slow", 0.5f)).identifier;
        Handle<InputManager> input = mRoot->GetInputManager();
        input->RegisterVirtualButton(InputManager::VirtualButton{StringObject::CreateFromCString("Jump", pool), 0x1111,
                                                                 2, 0x5, 0x8000000000000001ull, 0x2, 1});
        input->RegisterVirtualAxis(
            InputManager::VirtualAxis{StringObject::CreateFromCString("Steer", pool), 0x2222, 1, 0x3, true});
        mAchievement = mRoot->GetAchievementManager()->CreateNewAchievement(
            "Winner", AchievementManager::AchievementType::Percentage);
        mProject->GetProjectVariables()->UpdateValue(mAchievement, 0.25);
        const int light = mProject->AddChannel();
        const float lightColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        mProject->SetChannelColor(light, lightColor);
        mProject->SetChannelName(light, "Light");
        mProject->AddChannel();
        mWindows = mProject->CreateNewExportPackage();
        mProject->SetExportPackageName(mWindows, "Windows");
        mProject->SetExportPackageSteamAppID(mWindows, 480);
        mProject->SetExportPackageQualitySettings(mWindows, ExportQualitySettings{true, 2048});
        mProject->SetExternalDeploymentAddress(mWindows, "quest");
        mProject->SetExportPackageSignEnabled(mWindows, true);
        mProject->SetExportPackageSigningIdentity(mWindows, "Developer ID");
        mWeb = mProject->CreateNewExportPackage();
        mProject->SetExportPackageType(mWeb, Project::ExportPackageType::Web);
        mProject->SetExportPackageName(mWeb, "Web");
        mProject->SetExportPackageNotarizeEnabled(mWeb, true);
        mProject->SetExportPackageNotarizationProfile(mWeb, "notary");
        mProject->SetExportPackageStartScenePath(mWeb, "Scenes/Web.scene");
    }

    // The file of the populated project, entry by entry in the documented order. The databases write
    // their own entries.
    Bytes Golden()
    {
        Handle<Archive> a = NewArchive();
        mProject->GetProjectVariables()->Serialize(a, -1, false);
        const int system = PutMarker(a, "SYSV", -1);
        mProject->GetGlobalVariables()->Serialize(a, system, false);
        mProject->GetProjectLists()->Serialize(a, -1, false);
        const int shared = PutMarker(a, "NSYN", -1);
        mRoot->GetNetworkSync()->GetVariables()->Serialize(a, shared, false);
        mRoot->GetNetworkSync()->GetLists()->Serialize(a, shared, false);
        PutRaw(a, "SCRN", -1, {0x00, 0x05, 0, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0});
        PutText(a, "TITL", -1, "Quest");
        PutText(a, "CMPY", -1, "Studio");
        PutText(a, "COPY", -1, "(c) 2024 Studio");
        PutText(a, "STRT", -1, "Scenes/Start.scene");
        PutText(a, "EPEP", -1, "10.0.0.2:7777");
        PutRaw(a, "GRID", -1, {200, 0, 0, 0, 25, 0, 0, 0});
        PutByte(a, "ANTI", -1, 1);
        PutByte(a, "AENA", -1, 0);
        PutByte(a, "MCPE", -1, 1);
        Put32(a, "MCPP", -1, 9090);
        mRoot->GetAchievementManager()->Serialize(a, -1, false);
        const int imports = PutMarker(a, "IMPT", -1);
        Put32(a, "XAIS", PutText(a, "IPTH", imports, "Images/a.png"), 11);
        Put32(a, "XAIS", PutText(a, "IPTH", imports, "Images/b.png"), 22);
        const int clocks = PutMarker(a, "TLST", -1);
        const int slow = Put64(a, "TMID", clocks, mSlowClock);
        PutFloat(a, "TSCL", slow, 0.5f);
        PutText(a, "TNAM", slow, "Slow");
        const int button = PutMarker(a, "BENT", PutMarker(a, "BTTN", -1));
        Put64(a, "IDEN", button, 0x1111);
        Put32(a, "INDX", button, 2);
        Put64(a, "BTNS", button, 0x5);
        Put64(a, "KEYS", button, 0x8000000000000001ull);
        Put64(a, "MOUS", button, 0x2);
        Put32(a, "EXCL", button, 1);
        PutText(a, "BNAM", button, "Jump");
        const int axis = PutMarker(a, "AENT", PutMarker(a, "AXIS", -1));
        Put64(a, "IDEN", axis, 0x2222);
        Put32(a, "INDX", axis, 1);
        Put64(a, "CAXS", axis, 0x3);
        PutByte(a, "INVT", axis, 1);
        PutText(a, "ANAM", axis, "Steer");
        const int channels = PutMarker(a, "CHAL", -1);
        const int light = PutMarker(a, "CHAE", channels);
        Put32(a, "CHNI", light, 1);
        PutColor(a, "CHNC", light, Color(0.25f, 0.5f, 0.75f, 1.0f));
        PutText(a, "CHNN", light, "Light");
        const int second = PutMarker(a, "CHAE", channels);
        Put32(a, "CHNI", second, 2);
        PutColor(a, "CHNC", second, Project::GetInitialColor(2));
        PutText(a, "CHNN", second, "New Custom Channel");
        Put32(a, "NIDX", -1, 2);
        const int packages = PutMarker(a, "EPRT", -1);
        const int windows = Put64(a, "EPKG", packages, mWindows);
        Put32(a, "EPTY", windows, 1);
        Put32(a, "STID", windows, 480);
        PutByte(a, "CLMP", windows, 1);
        Put32(a, "IMAX", windows, 2048);
        PutText(a, "EPNM", windows, "Windows");
        PutText(a, "EPAD", windows, "quest");
        PutByte(a, "EPSG", windows, 1);
        PutByte(a, "EPNZ", windows, 0);
        PutText(a, "EPSI", windows, "Developer ID");
        const int web = Put64(a, "EPKG", packages, mWeb);
        Put32(a, "EPTY", web, 2);
        Put32(a, "STID", web, 0);
        PutByte(a, "CLMP", web, 0);
        Put32(a, "IMAX", web, 0);
        PutText(a, "EPNM", web, "Web");
        PutText(a, "EPSS", web, "Scenes/Web.scene");
        PutByte(a, "EPSG", web, 0);
        PutByte(a, "EPNZ", web, 1);
        PutText(a, "EPNP", web, "notary");
        return EncodeArchive(a);
    }

    std::vector<Handle<AppRoot>> mRoots;
    Handle<AppRoot> mRoot;
    Handle<Project> mProject;
    MemoryStorage* mMemory = nullptr;
    Handle<StorageInterface> mStorage;
    uint64_t mSlowClock = 0;
    uint64_t mAchievement = 0;
    uint64_t mWindows = 0;
    uint64_t mWeb = 0;
};

void ExpectPopulated(const Handle<Project>& loaded, uint64_t slowClock, uint64_t windows, uint64_t web)
{
    EXPECT_STREQ(loaded->GetTitle(), "Quest");
    EXPECT_STREQ(loaded->GetCompany(), "Studio");
    EXPECT_STREQ(loaded->GetCopyright(), "(c) 2024 Studio");
    EXPECT_STREQ(loaded->GetStartScenePath(), "Scenes/Start.scene");
    EXPECT_STREQ(loaded->GetEditorPlaytestPeerEndpoint(), "10.0.0.2:7777");
    EXPECT_EQ(loaded->GetStageWidth(), 1280);
    EXPECT_EQ(loaded->GetStageHeight(), 720);
    EXPECT_EQ(loaded->GetOriginLocation(), Project::OriginLocation::BottomLeft);
    EXPECT_EQ(loaded->GetResizeBehavior(), 2u);
    EXPECT_EQ(loaded->GetGridUnits(), 25);
    EXPECT_EQ(loaded->GetRulerUnits(), 200);
    EXPECT_TRUE(loaded->GetAntiAliasing());
    EXPECT_FALSE(loaded->GetUsageStatisticsEnabled());
    EXPECT_TRUE(loaded->GetMCPServerEnabled());
    EXPECT_EQ(loaded->GetMCPServerPort(), 9090u);

    Handle<VariableDatabase> variables = loaded->GetProjectVariables();
    EXPECT_EQ(variables->Get("score"), 7.0);
    EXPECT_EQ(variables->Get("Enemies/Boss/Health"), 100.0);
    EXPECT_NE(loaded->GetProjectLists()->GetListByExactName("Inventory"), 0u);
    Handle<VariableDatabase> globals = loaded->GetGlobalVariables();
    EXPECT_EQ(globals->GetIdentifier("time"), loaded->GetTimeVariableID());
    EXPECT_EQ(globals->Get(loaded->GetNetworkPlayerSlotVariableID()), -1.0);
    Handle<NetworkSync> sync = AppRoot::GetInstance(loaded->GetPool())->GetNetworkSync();
    EXPECT_EQ(sync->GetVariables()->Get("Shared/Gold"), 12.0);
    EXPECT_NE(sync->GetLists()->GetListByExactName("Party"), 0u);

    EXPECT_EQ(SettingsValue(loaded->GetImportSettingsForFile("Images/a.png")), 11u);
    EXPECT_EQ(SettingsValue(loaded->GetImportSettingsForFile("Images/b.png")), 22u);

    ASSERT_EQ(loaded->GetClockCount(), 2);
    EXPECT_EQ(loaded->GetClock(1).identifier, slowClock);
    EXPECT_FLOAT_EQ(loaded->GetClock(1).timeScale, 0.5f);
    EXPECT_STREQ(loaded->GetClockNames()[1], "Slow");
    Handle<TimeManager> time = AppRoot::GetInstance(loaded->GetPool())->GetTimeManager();
    ASSERT_TRUE(time->HasClock(slowClock));
    EXPECT_FLOAT_EQ(time->GetClock(slowClock).mTimeScale, 0.5f);

    Handle<AppRoot> root = AppRoot::GetInstance(loaded->GetPool());
    Handle<InputManager> input = root->GetInputManager();
    ASSERT_EQ(input->GetVirtualButtonCount(), 1);
    const InputManager::VirtualButton button = input->GetRegisteredVirtualButton(0x1111);
    ASSERT_TRUE(button.mName.Valid());
    EXPECT_STREQ(button.mName->CString(), "Jump");
    EXPECT_EQ(button.mController, 2u);
    EXPECT_EQ(button.mControllerButtons, 0x5u);
    EXPECT_EQ(button.mKeys, 0x8000000000000001ull);
    EXPECT_EQ(button.mMouseButtons, 0x2u);
    EXPECT_EQ(button.mRequireAll, 1u);
    ASSERT_EQ(input->GetVirtualAxisCount(), 1);
    const InputManager::VirtualAxis axis = input->GetRegisteredVirtualAxis(0x2222);
    ASSERT_TRUE(axis.mName.Valid());
    EXPECT_STREQ(axis.mName->CString(), "Steer");
    EXPECT_EQ(axis.mController, 1u);
    EXPECT_EQ(axis.mAxes, 0x3u);
    EXPECT_TRUE(axis.mInvert);

    Handle<AchievementManager> achievements = root->GetAchievementManager();
    ASSERT_EQ(achievements->GetAchievementCount(), 1);
    const uint64_t winner = achievements->GetAchievementID("Winner");
    EXPECT_EQ(achievements->GetAchievementType(winner), AchievementManager::AchievementType::Percentage);
    EXPECT_EQ(variables->Get(winner), 0.25);

    EXPECT_TRUE(loaded->IsChannelActive(1));
    EXPECT_TRUE(loaded->IsChannelActive(2));
    EXPECT_STREQ(loaded->GetChannelName(1)->CString(), "Light");
    EXPECT_TRUE(loaded->GetChannel(1).color.Equal(Color(0.25f, 0.5f, 0.75f, 1.0f)));
    EXPECT_EQ(loaded->GetNextChannelCursor(), 2u);

    ASSERT_EQ(loaded->GetExportPackageCount(), 2);
    EXPECT_EQ(loaded->FindExportPackage(windows), 0);
    EXPECT_EQ(loaded->FindExportPackage(web), 1);
    EXPECT_STREQ(loaded->GetExportPackageName(windows), "Windows");
    EXPECT_EQ(loaded->GetExportPackageSteamAppID(windows), 480u);
    EXPECT_TRUE(loaded->GetExportPackageQualitySettings(windows).clampImages);
    EXPECT_EQ(loaded->GetExportPackageQualitySettings(windows).maxImageDimension, 2048u);
    EXPECT_STREQ(loaded->GetExternalDeploymentAddress(windows), "quest");
    EXPECT_TRUE(loaded->GetExportPackageSignEnabled(windows));
    EXPECT_STREQ(loaded->GetExportPackageSigningIdentity(windows), "Developer ID");
    EXPECT_EQ(loaded->GetExportPackageType(web), Project::ExportPackageType::Web);
    EXPECT_TRUE(loaded->GetExportPackageNotarizeEnabled(web));
    EXPECT_STREQ(loaded->GetExportPackageNotarizationProfile(web), "notary");
    // The target's own first scene is kept; the other has none (null, not the empty text).
    EXPECT_STREQ(loaded->GetExportPackageStartScenePath(web), "Scenes/Web.scene");
    EXPECT_EQ(loaded->GetExportPackageStartScenePath(windows), nullptr);
}

TEST_F(ProjectFileTest, FullProjectMatchesTheDocumentedLayoutAndRoundTrips)
{
    Populate();
    const Bytes saved = SaveBytes(mProject);
    ASSERT_EQ(saved, Golden());

    Handle<Project> loaded = LoadBytes(saved);
    ExpectPopulated(loaded, mSlowClock, mWindows, mWeb);
    // Saving what was read gives the same file again.
    EXPECT_EQ(SaveBytes(loaded), saved);
}

TEST_F(ProjectFileTest, ExportFormHoldsOnePackageAndNoEditorEntries)
{
    Populate();
    const Bytes exportedBytes = SaveBytes(mProject, mWeb);
    Handle<Archive> archive = Decode(exportedBytes);
    const char editorOnly[][5] = {"EPEP", "EPAD", "EPSG", "EPNZ", "EPSI", "EPNP", "EPSS"};
    for (const auto& type : editorOnly)
    {
        EXPECT_EQ(archive->GetCount(MakeTypeID(type)), 0) << type;
    }
    EXPECT_EQ(archive->GetCount(MakeTypeID("EPKG")), 1);
    EXPECT_EQ(archive->GetCount(MakeTypeID("STRT")), 1);
    // The game exported for the web target starts on that target's own first scene.
    std::string start;
    EXPECT_TRUE(archive->ReadFirstString(MakeTypeID("STRT"), start));
    EXPECT_EQ("Scenes/Web.scene", start);
    EXPECT_TRUE(Decode(SaveBytes(mProject, mWindows))->ReadFirstString(MakeTypeID("STRT"), start));
    EXPECT_EQ("Scenes/Start.scene", start) << "a target without one starts on the project's";

    Handle<Project> exported = LoadBytes(exportedBytes);
    ASSERT_EQ(exported->GetExportPackageCount(), 1);
    EXPECT_EQ(exported->GetExportPackageType(mWeb), Project::ExportPackageType::Web);
    EXPECT_STREQ(exported->GetEditorPlaytestPeerEndpoint(), "");
    EXPECT_FALSE(exported->GetExportPackageNotarizeEnabled(mWeb));
    EXPECT_STREQ(exported->GetExportPackageNotarizationProfile(mWeb), "");

    // An identifier no package has: an empty package list, which loads as no packages at all.
    Handle<Project> none = LoadBytes(SaveBytes(mProject, 0x5A5A));
    EXPECT_EQ(none->GetExportPackageCount(), 0);
}

TEST_F(ProjectFileTest, PlaytestEndpointSurvivesWithoutAStartScene)
{
    mProject->SetEditorPlaytestPeerEndpoint("192.168.0.9:5001");
    Handle<Project> loaded = LoadBytes(SaveBytes(mProject));
    EXPECT_STREQ(loaded->GetStartScenePath(), "");
    EXPECT_STREQ(loaded->GetEditorPlaytestPeerEndpoint(), "192.168.0.9:5001");
}

TEST_F(ProjectFileTest, DefaultClockAloneWritesAnEmptyClockList)
{
    const Bytes bytes = SaveBytes(mProject);
    Handle<Archive> archive = Decode(bytes);
    const int clocks = archive->FindEntryIndex(MakeTypeID("TLST"), 0);
    ASSERT_GE(clocks, 0);
    EXPECT_EQ(archive->GetChildCount(clocks), 0);
    EXPECT_EQ(archive->GetCount(MakeTypeID("BTTN")), 0);
    EXPECT_EQ(archive->GetCount(MakeTypeID("CHAL")), 0);
    EXPECT_EQ(archive->GetCount(MakeTypeID("IMPT")), 0);

    Handle<Project> loaded = LoadBytes(bytes);
    ASSERT_EQ(loaded->GetClockCount(), 1);
    EXPECT_STREQ(loaded->GetClockNames()[0], "Default");
    EXPECT_EQ(AppRoot::GetInstance(loaded->GetPool())->GetTimeManager()->GetClockCount(), 1u);
}

TEST_F(ProjectFileTest, OldLayoutWithoutPackageListGetsWindowsAndWebPackages)
{
    Handle<Archive> a = NewArchive();
    PutRaw(a, "GRID", -1, {0x64, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00});
    Put32(a, "STID", -1, 77);
    Handle<Project> loaded = LoadArchive(a);

    EXPECT_EQ(loaded->GetRulerUnits(), 100);
    EXPECT_EQ(loaded->GetGridUnits(), 50);
    ASSERT_EQ(loaded->GetExportPackageCount(), 2);
    const Project::ExportPackage& windows = loaded->GetExportPackageAt(0);
    const Project::ExportPackage& web = loaded->GetExportPackageAt(1);
    EXPECT_EQ(windows.type, 1u);
    EXPECT_EQ(windows.steamAppID, 77u);
    EXPECT_FALSE(windows.qualitySettings.clampImages);
    EXPECT_EQ(windows.qualitySettings.maxImageDimension, 0u);
    EXPECT_STREQ(windows.name->CString(), "Windows");
    EXPECT_EQ(web.type, 2u);
    EXPECT_EQ(web.steamAppID, 0u);
    EXPECT_TRUE(web.qualitySettings.clampImages);
    EXPECT_EQ(web.qualitySettings.maxImageDimension, 1024u);
    EXPECT_STREQ(web.name->CString(), "Web");
    EXPECT_NE(windows.identifier, 0u);
    EXPECT_NE(web.identifier, 0u);
    EXPECT_NE(windows.identifier, web.identifier);
}

TEST_F(ProjectFileTest, OldTypeNumbersAreConverted)
{
    const struct
    {
        const char* label;
        bool hasEPTY;
        Bytes epty;
        bool hasTYPE;
        uint32_t legacy;
        uint32_t expected;
    } cases[] = {
        {"TYPE 1 (web)", false, {}, true, 1, 2},
        {"TYPE 2 (console)", false, {}, true, 2, 3},
        {"TYPE 3 (web service)", false, {}, true, 3, 4},
        {"TYPE 0 (computer)", false, {}, true, 0, 1},
        {"TYPE 9 (unknown)", false, {}, true, 9, 1},
        {"no TYPE", false, {}, false, 0, 1},
        {"EPTY wins over TYPE", true, {0, 0, 0, 0}, true, 1, 0},
        {"EPTY without data", true, {}, true, 2, 1},
    };
    Handle<Archive> a = NewArchive();
    const int packages = PutMarker(a, "EPRT", -1);
    uint64_t id = 100;
    for (const auto& row : cases)
    {
        const int package = Put64(a, "EPKG", packages, id++);
        if (row.hasEPTY)
        {
            PutRaw(a, "EPTY", package, row.epty);
        }
        if (row.hasTYPE)
        {
            Put32(a, "TYPE", package, row.legacy);
        }
    }
    Put64(a, "EPKG", packages, 0);   // identifier 0: skipped
    Put64(a, "XPKG", packages, 999); // another type: skipped
    Put32(a, "STID", -1, 55);        // only for files without EPRT
    Handle<Project> loaded = LoadArchive(a);

    ASSERT_EQ(loaded->GetExportPackageCount(), static_cast<int>(std::size(cases)));
    id = 100;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(static_cast<uint32_t>(loaded->GetExportPackageType(id)), row.expected);
        EXPECT_EQ(loaded->GetExportPackageSteamAppID(id), 0u);
        // Every text gets a string object, empty when its entry is absent; the start scene none.
        EXPECT_STREQ(loaded->GetExportPackageName(id), "");
        EXPECT_EQ(loaded->GetExportPackageStartScenePath(id), nullptr);
        ++id;
    }
}

TEST_F(ProjectFileTest, ChannelListReadsUsableEntriesOnly)
{
    // The loading project has a channel of its own that the file does not list.
    Handle<Project> target = MakeInstance()->GetProject();
    target->AddChannelToIndex(60);
    Handle<Archive> a = NewArchive();
    const int channels = PutMarker(a, "CHAL", -1);
    const int plain = PutMarker(a, "CHAE", channels);
    Put32(a, "CHNI", plain, 5); // no colour, no name
    const int tooHigh = PutMarker(a, "CHAE", channels);
    Put32(a, "CHNI", tooHigh, 128);
    const int noIdentifier = PutMarker(a, "CHAE", channels);
    PutText(a, "CHNN", noIdentifier, "lost");
    const int twice = PutMarker(a, "CHAE", channels);
    Put32(a, "CHNI", twice, 7);
    PutText(a, "CHNN", twice, "Twice");
    const int again = PutMarker(a, "CHAE", channels);
    Put32(a, "CHNI", again, 7);
    PutText(a, "CHNN", again, "Twice");
    const int other = PutMarker(a, "CHAX", channels);
    Put32(a, "CHNI", other, 9);
    Put32(a, "NIDX", -1, 300);
    mMemory->Put("in.tvp", EncodeArchive(a));
    ASSERT_TRUE(target->Load("in.tvp", mStorage));

    int* ids = nullptr;
    int count = 0;
    target->GetChannelIDs(&ids, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 7);
    EXPECT_EQ(ids[2], 7);
    EXPECT_TRUE(target->GetChannel(5).color.Equal(Color::WHITE));
    EXPECT_STREQ(target->GetChannelName(5)->CString(), "");
    EXPECT_FALSE(target->IsChannelActive(9));
    EXPECT_TRUE(target->IsChannelActive(60));
    EXPECT_EQ(target->GetNextChannelCursor(), 300u % 128u);

    target->DeleteChannel(7);
    target->GetChannelIDs(&ids, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], 5);
}

TEST_F(ProjectFileTest, GlobalVariablesFollowTheSystemEntry)
{
    // Without SYSV the initialised globals, built-ins included, stay.
    {
        Handle<Project> target = MakeInstance()->GetProject();
        target->GetGlobalVariables()->Create("extra", 3);
        const uint64_t time = target->GetTimeVariableID();
        mMemory->Put("in.tvp", EncodeArchive(NewArchive()));
        ASSERT_TRUE(target->Load("in.tvp", mStorage));
        EXPECT_TRUE(target->GetGlobalVariables()->Exists("extra"));
        EXPECT_EQ(target->GetTimeVariableID(), time);
        EXPECT_EQ(target->GetGlobalVariables()->GetIdentifier("time"), time);
    }
    // With SYSV the globals are replaced, and built-ins the file lacks are made again.
    {
        Handle<Archive> a = NewArchive();
        Handle<VariableDatabase> stored(ObjectTracker::CreateObject<VariableDatabase>(mRoot->GetPool()));
        stored->CreateExplicit(0x123456789, "time", 4.5);
        stored->CreateExplicit(0x987654321, "gravity", 9.8);
        stored->Serialize(a, PutMarker(a, "SYSV", -1), false);
        Handle<Project> loaded = LoadArchive(a);
        Handle<VariableDatabase> globals = loaded->GetGlobalVariables();
        EXPECT_EQ(loaded->GetTimeVariableID(), 0x123456789u);
        EXPECT_EQ(globals->Get("time"), 4.5);
        EXPECT_EQ(globals->Get("gravity"), 9.8);
        EXPECT_EQ(globals->Get(loaded->GetNetworkPlayerSlotVariableID()), -1.0);
        EXPECT_EQ(globals->GetIdentifier("mouseY"), loaded->GetMouseYVariableID());
        EXPECT_NE(loaded->GetMouseYVariableID(), 0u);
    }
}

TEST_F(ProjectFileTest, ShortEntriesTakeTheirDefaults)
{
    Handle<Archive> a = NewArchive();
    PutRaw(a, "SCRN", -1, {0x20, 0x03, 0, 0, 0x58, 0x02, 0, 0}); // 800 x 600, origin and resize cut off
    PutRaw(a, "GRID", -1, {10, 0, 0, 0});                        // ruler only
    PutRaw(a, "ANTI", -1, {});
    PutRaw(a, "MCPP", -1, {0x90, 0x1F});
    PutRaw(a, "TITL", -1, {'N', 'o', 'N', 'u', 'l'}); // text without its NUL
    PutRaw(a, "NIDX", -1, {3});
    const int clocks = PutMarker(a, "TLST", -1);
    PutRaw(a, "TMID", clocks, {1, 2, 3, 4});
    const int unscaled = Put64(a, "TMID", clocks, 0xABC);
    PutRaw(a, "TSCL", unscaled, {0, 0});
    const int buttons = PutMarker(a, "BTTN", -1);
    const int button = PutMarker(a, "BENT", buttons);
    PutRaw(a, "IDEN", button, {1, 0, 0, 0});
    PutRaw(a, "KEYS", button, {0xFF});
    PutMarker(a, "XENT", buttons);
    const int channel = PutMarker(a, "CHAE", PutMarker(a, "CHAL", -1));
    Put32(a, "CHNI", channel, 4);
    PutRaw(a, "CHNC", channel, {0, 0, 0, 0, 0, 0, 0, 0});
    const int packages = PutMarker(a, "EPRT", -1);
    PutRaw(a, "EPKG", packages, {1, 0, 0, 0});
    const int package = Put64(a, "EPKG", packages, 0x77);
    PutRaw(a, "STID", package, {5, 0});
    PutRaw(a, "IMAX", package, {});
    Handle<Project> loaded = LoadArchive(a);

    EXPECT_EQ(loaded->GetStageWidth(), 800);
    EXPECT_EQ(loaded->GetStageHeight(), 600);
    EXPECT_EQ(loaded->GetOriginLocation(), Project::OriginLocation::Center);
    EXPECT_EQ(loaded->GetResizeBehavior(), 3u);
    EXPECT_EQ(loaded->GetRulerUnits(), 10);
    EXPECT_EQ(loaded->GetGridUnits(), 50);
    EXPECT_FALSE(loaded->GetAntiAliasing());
    EXPECT_EQ(loaded->GetMCPServerPort(), 8080u);
    EXPECT_STREQ(loaded->GetTitle(), "NoNul");
    EXPECT_EQ(loaded->GetNextChannelCursor(), 0u);
    ASSERT_EQ(loaded->GetClockCount(), 2);
    EXPECT_EQ(loaded->GetClock(1).identifier, 0xABCu);
    EXPECT_FLOAT_EQ(loaded->GetClock(1).timeScale, 1.0f);
    EXPECT_STREQ(loaded->GetClockNames()[1], "");
    Handle<InputManager> input = AppRoot::GetInstance(loaded->GetPool())->GetInputManager();
    ASSERT_EQ(input->GetVirtualButtonCount(), 1);
    const InputManager::VirtualButton read = input->GetRegisteredVirtualButton(input->GetVirtualButtonIDByIndex(0));
    EXPECT_NE(read.mIdentifier, 0u); // a short identifier counts as none: a new one is given
    EXPECT_EQ(read.mKeys, 0u);
    ASSERT_TRUE(read.mName.Valid());
    EXPECT_STREQ(read.mName->CString(), "");
    EXPECT_TRUE(loaded->GetChannel(4).color.Equal(Color::WHITE));
    ASSERT_EQ(loaded->GetExportPackageCount(), 1);
    EXPECT_EQ(loaded->GetExportPackageSteamAppID(0x77), 0u);
    EXPECT_EQ(loaded->GetExportPackageQualitySettings(0x77).maxImageDimension, 0u);
}

// The axis and package switches read bit 0 of their byte; the root switches read any non-zero byte as on.
TEST_F(ProjectFileTest, SwitchBytesReadBitZeroOrAnyNonZeroByteAsTheirTableSays)
{
    struct Case
    {
        uint8_t byte;
        bool bitZero;
        bool nonZero;
    };
    const Case cases[] = {{0x00, false, false}, {0x01, true, true},  {0x02, false, true},
                          {0x03, true, true},   {0xFE, false, true}, {0xFF, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.byte));
        Handle<Archive> a = NewArchive();
        PutByte(a, "ANTI", -1, c.byte);
        PutByte(a, "AENA", -1, c.byte);
        PutByte(a, "MCPE", -1, c.byte);
        const int axis = PutMarker(a, "AENT", PutMarker(a, "AXIS", -1));
        Put64(a, "IDEN", axis, 0x55);
        PutByte(a, "INVT", axis, c.byte);
        const int package = Put64(a, "EPKG", PutMarker(a, "EPRT", -1), 0x77);
        PutByte(a, "CLMP", package, c.byte);
        PutByte(a, "EPSG", package, c.byte);
        PutByte(a, "EPNZ", package, c.byte);
        Handle<Project> loaded = LoadArchive(a);

        EXPECT_EQ(loaded->GetAntiAliasing(), c.nonZero);
        EXPECT_EQ(loaded->GetUsageStatisticsEnabled(), c.nonZero);
        EXPECT_EQ(loaded->GetMCPServerEnabled(), c.nonZero);
        Handle<InputManager> input = AppRoot::GetInstance(loaded->GetPool())->GetInputManager();
        ASSERT_EQ(input->GetVirtualAxisCount(), 1);
        EXPECT_EQ(input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(0)).mInvert, c.bitZero);
        EXPECT_EQ(loaded->GetExportPackageQualitySettings(0x77).clampImages, c.bitZero);
        EXPECT_EQ(loaded->GetExportPackageSignEnabled(0x77), c.bitZero);
        EXPECT_EQ(loaded->GetExportPackageNotarizeEnabled(0x77), c.bitZero);
    }
}

TEST_F(ProjectFileTest, ImportSettingsOfUnknownKindsAreSkipped)
{
    Handle<Archive> a = NewArchive();
    const int imports = PutMarker(a, "IMPT", -1);
    Put32(a, "XAIS", PutText(a, "IPTH", imports, "known.png"), 5);
    Put32(a, "XUNK", PutText(a, "IPTH", imports, "unknown.png"), 6);
    PutText(a, "IPTH", imports, "bare.png");
    Put32(a, "XAIS", PutText(a, "ZPTH", imports, "any-type.png"), 7);
    const Bytes bytes = EncodeArchive(a);
    ASSERT_FALSE(TypeMap::IsRegistered(kTypeXUNK));

    Handle<Project> loaded = LoadBytes(bytes);
    EXPECT_EQ(loaded->GetImportSettingsCount(), 2u);
    EXPECT_EQ(SettingsValue(loaded->GetImportSettingsForFile("known.png")), 5u);
    EXPECT_EQ(SettingsValue(loaded->GetImportSettingsForFile("any-type.png")), 7u);
    EXPECT_FALSE(loaded->GetImportSettingsForFile("unknown.png").Valid());
    EXPECT_FALSE(loaded->GetImportSettingsForFile("bare.png").Valid());

    // A registered kind that is not import settings is skipped too.
    TypeMap::RegisterType(kTypeXOBJ, &NotImportSettings::Factory);
    Handle<Archive> other = NewArchive();
    Put32(other, "XOBJ", PutText(other, "IPTH", PutMarker(other, "IMPT", -1), "object.png"), 1);
    EXPECT_EQ(LoadBytes(EncodeArchive(other))->GetImportSettingsCount(), 0u);
}

TEST_F(ProjectFileTest, ImageImportSettingsRoundTripThroughTheProjectFile)
{
    auto* image = ObjectTracker::CreateObject<ImageAssetImportSettings>(mRoot->GetPool());
    image->SetSmoothScaling(true);
    mProject->SetImportSettingsForFile("Images/hero.png", Handle<AssetImportSettings>(image));
    Handle<Project> loaded = LoadBytes(SaveBytes(mProject));
    auto* read = dynamic_cast<ImageAssetImportSettings*>(loaded->GetImportSettingsForFile("Images/hero.png").Get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetSmoothScaling());
    EXPECT_FALSE(read->GetRemoveAlphaFringing());
}

TEST_F(ProjectFileTest, DamagedFileLoadsWhatWasReadAndSaysSo)
{
    Populate();
    const Bytes saved = SaveBytes(mProject);

    {
        ::Tvr::Test::LogCapture log;
        Handle<Project> cut = LoadBytes(Bytes(saved.begin(), saved.end() - 40));
        EXPECT_TRUE(log.Contains("damaged"));
        // The early entries were read.
        EXPECT_STREQ(cut->GetTitle(), "Quest");
        EXPECT_EQ(cut->GetStageWidth(), 1280);
    }

    // Cuts through the entry table and, more densely, through the data after it, and a flipped byte here
    // and there, all load without reading past the data.
    ::Tvr::Test::LogCapture quiet;
    for (size_t length = 1; length < saved.size(); length += (length + 600 < saved.size() ? 41 : 3))
    {
        SCOPED_TRACE(length);
        Handle<Project> target = MakeInstance()->GetProject();
        mMemory->Put("cut.tvp", Bytes(saved.begin(), saved.begin() + static_cast<long>(length)));
        EXPECT_TRUE(target->Load("cut.tvp", mStorage));
        EXPECT_GE(target->GetClockCount(), 1);
        mRoots.back().Clear();
        AppRoot::DeleteInstance(target->GetPool());
        mRoots.pop_back();
    }
    for (size_t at = 16; at < saved.size(); at += 29)
    {
        SCOPED_TRACE(at);
        Bytes flipped = saved;
        flipped[at] ^= 0xA5;
        Handle<Project> target = MakeInstance()->GetProject();
        mMemory->Put("flip.tvp", flipped);
        EXPECT_TRUE(target->Load("flip.tvp", mStorage));
        mRoots.back().Clear();
        AppRoot::DeleteInstance(target->GetPool());
        mRoots.pop_back();
    }
}

TEST_F(ProjectFileTest, StorageFailuresChangeNothing)
{
    mProject->SetTitle("Kept");
    EXPECT_FALSE(mProject->Load("missing.tvp", mStorage));
    mMemory->Put("empty.tvp", Bytes());
    EXPECT_FALSE(mProject->Load("empty.tvp", mStorage));
    EXPECT_FALSE(mProject->Load("missing.tvp", Handle<StorageInterface>()));
    EXPECT_STREQ(mProject->GetTitle(), "Kept");
    EXPECT_EQ(mProject->GetExportPackageCount(), 0); // a real load would have made the old-layout pair

    mMemory->SetRefuseSaves(true);
    EXPECT_FALSE(mProject->Save("out.tvp", mStorage, 0));
    EXPECT_FALSE(mProject->Save("out.tvp", Handle<StorageInterface>(), 0));
}

size_t WriteHalf(const uint8_t* data, size_t size, std::FILE* file)
{
    return std::fwrite(data, 1, size / 2, file);
}

TEST_F(ProjectFileTest, PlainFileSaveReplacesTheOldFileOnlyWhenComplete)
{
    char pattern[] = "/tmp/tvr-project-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/Quest.tvp";
    Handle<StorageInterface> storage(ObjectTracker::CreateObject<GenericStorage>(mRoot->GetPool()));

    mProject->SetTitle("First");
    ASSERT_TRUE(mProject->Save(path.c_str(), storage, 0));
    const std::string first = ReadFile(path);
    mProject->SetTitle("Second, longer title");
    GenericStorage::SetWriteFunctionForTesting(&WriteHalf);
    EXPECT_FALSE(mProject->Save(path.c_str(), storage, 0));
    GenericStorage::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(ReadFile(path), first);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++files;
    }
    EXPECT_EQ(files, 1u);

    Handle<Project> loaded = MakeInstance()->GetProject();
    ASSERT_TRUE(loaded->Load(("file://" + path).c_str(), storage));
    EXPECT_STREQ(loaded->GetTitle(), "First");
    std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, ProjectFileInsideADataPackage)
{
    Populate();
    char pattern[] = "/tmp/tvr-project-package-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string package = std::string(pattern) + "/data.tvk";
    {
        Handle<PackageStorage> output(ObjectTracker::CreateObject<PackageStorage>(mRoot->GetPool()));
        ASSERT_TRUE(output->SetOutputPackage(package.c_str()));
        ASSERT_TRUE(mProject->Save("project.tvp", Handle<StorageInterface>(output.Get()), mWindows));
        output->CommitToDisk();
    }
    Handle<PackageStorage> input(ObjectTracker::CreateObject<PackageStorage>(mRoot->GetPool()));
    ASSERT_TRUE(input->AddSourcePackage(package.c_str()));
    Handle<Project> loaded = MakeInstance()->GetProject();
    ASSERT_TRUE(loaded->Load("project.tvp", Handle<StorageInterface>(input.Get())));
    EXPECT_STREQ(loaded->GetTitle(), "Quest");
    ASSERT_EQ(loaded->GetExportPackageCount(), 1);
    EXPECT_EQ(loaded->GetExportPackageSteamAppID(mWindows), 480u);
    EXPECT_STREQ(loaded->GetExternalDeploymentAddress(mWindows), "");
    EXPECT_FALSE(loaded->Load("Project.tvp", Handle<StorageInterface>(input.Get())));
    input.Clear();
    std::filesystem::remove_all(pattern);
}

// The fixture was written by the player build; both builds read it and write it back unchanged.
TEST_F(ProjectFileTest, FileFromTheOtherBuildReadsAndWritesBackUnchanged)
{
    const std::string text = ReadFile(std::string(TVR_TEST_DATA_DIR) + "/project/written-by-player.tvp");
    ASSERT_FALSE(text.empty());
    const Bytes fixture(text.begin(), text.end());
    Handle<Project> loaded = LoadBytes(fixture);
    ExpectPopulated(loaded, loaded->GetClock(1).identifier, loaded->GetExportPackageAt(0).identifier,
                    loaded->GetExportPackageAt(1).identifier);
    EXPECT_EQ(SaveBytes(loaded), fixture);
}
} // namespace
} // namespace Tvr
