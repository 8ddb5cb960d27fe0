#include "engine/game/AchievementManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/game/Project.h"
#include "engine/game/SteamNetworkingStandIn.h"
#include "engine/game/SteamPlatform.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
using Type = AchievementManager::AchievementType;
using Report = SteamPlatform::AchievementReport;

constexpr int32_t kTypeACHM = MakeTypeID("ACHM");
constexpr int32_t kTypeACH1 = MakeTypeID("ACH1");
constexpr int32_t kTypeACHN = MakeTypeID("ACHN");

Handle<VariableDatabase> ProjectVariablesOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetProject()->GetProjectVariables() : Handle<VariableDatabase>();
}

class AchievementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        VariableScopes::Access access;
        access.projectVariables = ProjectVariablesOf;
        VariableScopes::Install(access);
        mPool = GetPlayerPool(0);
        mAchievements = mRoot->GetAchievementManager();
        mVariables = mRoot->GetProject()->GetProjectVariables();
        mSteam = Handle<SteamPlatform>(ObjectTracker::CreateObject<SteamPlatform>(mPool));
        mSteam->SetStartSucceeds(true);
        mSteam->SetStoredAchievements({{"Coins", false}, {"Gems", false}});
        mSteam->Connect();
        mAchievements->SetPlatformForTesting(HandleCast<SteamPlatform, Platform>(mSteam));
    }

    void TearDown() override
    {
        mAchievements = nullptr;
        mVariables = nullptr;
        mSteam = nullptr;
        mRoot = nullptr;
        AppRoot::DeleteInstance(mPool);
        VariableScopes::Install(VariableScopes::Access());
    }

    double Progress(uint64_t id) const { return mAchievements->GetAchievementValue(id).Get(mPool); }

    // Writes the achievements into a new archive and reads that archive back from its bytes.
    Handle<Archive> RoundTrip() const
    {
        Handle<Archive> written(ObjectTracker::CreateObject<Archive>(mPool));
        mAchievements->Serialize(written, -1, false);
        unsigned char* bytes = nullptr;
        size_t length = 0;
        written->EncodeBuffer(&bytes, length);
        Handle<Archive> read(ObjectTracker::CreateObject<Archive>(mPool));
        EXPECT_TRUE(read->DecodeBuffer(bytes, length));
        return read;
    }

    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<AchievementManager> mAchievements;
    Handle<VariableDatabase> mVariables;
    Handle<SteamPlatform> mSteam;
};

TEST_F(AchievementTest, CreateFindsNamesIgnoringCaseAndMakesOneProgressVariable)
{
    const uint64_t preset = mVariables->Create("Ach_Gems", 5.0);
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::Percentage);
    ASSERT_NE(coins, 0u);
    EXPECT_EQ(mAchievements->CreateNewAchievement("Coins", Type::Incremental), coins);
    EXPECT_EQ(mAchievements->CreateNewAchievement("COINS", Type::AllOrNothing), coins);
    EXPECT_EQ(mAchievements->GetAchievementID("coins"), coins);
    EXPECT_EQ(mAchievements->GetAchievementCount(), 1);
    EXPECT_EQ(mAchievements->GetAchievementType(coins), Type::Percentage);
    EXPECT_STREQ(mVariables->GetName(coins), "Ach_Coins");
    EXPECT_EQ(Progress(coins), 0.0);

    // A variable of that name already there is taken over and reset.
    const uint64_t gems = mAchievements->CreateNewAchievement("Gems", Type::AllOrNothing);
    EXPECT_EQ(gems, preset);
    EXPECT_EQ(Progress(gems), 0.0);

    EXPECT_EQ(mAchievements->GetAchievement(0), coins);
    EXPECT_EQ(mAchievements->GetAchievement(1), gems);
    EXPECT_EQ(mAchievements->GetAchievement(-1), 0u);
    EXPECT_EQ(mAchievements->GetAchievement(2), 0u);
    EXPECT_EQ(mAchievements->GetAchievementIndex(gems), 1);

    // Unknown identifiers and names give the defaults and change nothing.
    const uint64_t unknown = 12345;
    EXPECT_EQ(mAchievements->GetAchievementID("Stars"), 0u);
    EXPECT_EQ(mAchievements->GetAchievementIndex(unknown), -1);
    EXPECT_EQ(mAchievements->GetAchievementName(unknown), nullptr);
    EXPECT_EQ(mAchievements->GetAchievementType(unknown), Type::AllOrNothing);
    EXPECT_TRUE(mAchievements->GetAchievementValue(unknown).IsLiteral());
    mAchievements->SetAchievementValue(unknown, 0.5f);
    mAchievements->SetAchievementName(unknown, "X");
    mAchievements->DeleteAchievement(unknown);
    EXPECT_EQ(mAchievements->GetAchievementCount(), 2);
}

TEST_F(AchievementTest, ProgressOnlyRises)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    mAchievements->SetAchievementValue(coins, 0.5f);
    mAchievements->SetAchievementValue(coins, 0.25f);
    EXPECT_EQ(Progress(coins), 0.5);
    mAchievements->SetAchievementValue(coins, 0.75f);
    EXPECT_EQ(Progress(coins), 0.75);
    // The progress is the variable: scripts may set it directly, downwards too.
    mVariables->UpdateValue(coins, 0.1);
    EXPECT_EQ(Progress(coins), 0.1);
}

TEST_F(AchievementTest, SyncReportsUntilCompleteThenOnceMoreAndNeverAgain)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    mAchievements->CreateNewAchievement("Gems", Type::AllOrNothing);
    mAchievements->SetAchievementValue(coins, 0.5f);

    mAchievements->SyncAchievements();
    mAchievements->SyncAchievements();
    mAchievements->SetAchievementValue(coins, 1.0f);
    mAchievements->SyncAchievements();
    EXPECT_TRUE(mAchievements->IsAchievementUnlocked(coins));
    mAchievements->SyncAchievements();

    auto asPairs = [](const std::vector<Report>& reports)
    {
        std::vector<std::pair<std::string, float>> out;
        for (const Report& report : reports)
        {
            out.emplace_back(report.name, report.progress);
        }
        return out;
    };
    const std::vector<std::pair<std::string, float>> expected = {
        {"Coins", 0.5f}, {"Gems", 0.0f}, {"Coins", 0.5f}, {"Gems", 0.0f},
        {"Coins", 1.0f}, {"Gems", 0.0f}, {"Gems", 0.0f},
    };
    EXPECT_EQ(asPairs(mSteam->GetAchievementReports()), expected);
    // The store unlocks on any positive progress; zero progress is not acted on.
    EXPECT_TRUE(mSteam->IsAchievementAchieved("Coins"));
    EXPECT_FALSE(mSteam->IsAchievementAchieved("Gems"));
}

TEST_F(AchievementTest, RenameAndDeleteFollowTheProgressVariable)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    const uint64_t stars = mAchievements->CreateNewAchievement("Stars", Type::AllOrNothing);
    mAchievements->SetAchievementName(coins, "Gold");
    EXPECT_STREQ(mAchievements->GetAchievementName(coins), "Gold");
    EXPECT_STREQ(mVariables->GetName(coins), "Ach: Gold");
    EXPECT_EQ(mAchievements->GetAchievementID("gold"), coins);
    const uint64_t silver = mAchievements->CreateNewAchievement("Silver", Type::AllOrNothing);
    EXPECT_STREQ(mVariables->GetName(silver), "Ach_Silver");

    // A long name is cut in the variable only.
    const std::string longName(300, 'x');
    const uint64_t longOne = mAchievements->CreateNewAchievement(longName.c_str(), Type::AllOrNothing);
    EXPECT_EQ(std::string(mVariables->GetName(longOne)), "Ach_" + std::string(251, 'x'));
    EXPECT_EQ(std::string(mAchievements->GetAchievementName(longOne)), longName);

    mAchievements->DeleteAchievement(coins);
    EXPECT_FALSE(mVariables->Exists(coins));
    EXPECT_EQ(mAchievements->GetAchievementCount(), 3);
    EXPECT_EQ(mAchievements->GetAchievementIndex(stars), 0);
}

TEST_F(AchievementTest, ArchiveRoundTripKeepsRecordsAndDerivesUnlocked)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::Percentage);
    const uint64_t gems = mAchievements->CreateNewAchievement("Gems", Type::Incremental);
    const uint64_t star = mAchievements->CreateNewAchievement("Star", Type::AllOrNothing);
    mAchievements->SetAchievementValue(coins, 0.5f);
    mAchievements->SetAchievementValue(gems, 1.0f);
    mAchievements->SetAchievementValue(star, 2.0f);

    Handle<Archive> archive = RoundTrip();
    const int entry = archive->FindEntryIndex(kTypeACH1, 0);
    ASSERT_EQ(archive->GetLength(entry), 48u);
    unsigned char expectedTail[32] = {};
    std::memset(expectedTail + 8, 0xFF, 8);
    uint64_t identifier = 0;
    ASSERT_TRUE(archive->ReadValue(entry, identifier));
    EXPECT_EQ(identifier, coins);
    EXPECT_EQ(std::memcmp(archive->BoundedPointer(entry, 16, 32), expectedTail, 32), 0);

    mAchievements->Deserialize(archive, -1);
    ASSERT_EQ(mAchievements->GetAchievementCount(), 3);
    EXPECT_EQ(mAchievements->GetAchievement(0), coins);
    EXPECT_EQ(mAchievements->GetAchievementType(gems), Type::Incremental);
    EXPECT_STREQ(mAchievements->GetAchievementName(star), "Star");
    EXPECT_EQ(Progress(coins), 0.5);
    // Only progress above 1.0 loads as unlocked: exactly 1.0 is reported once more.
    EXPECT_FALSE(mAchievements->IsAchievementUnlocked(gems));
    EXPECT_TRUE(mAchievements->IsAchievementUnlocked(star));
    mAchievements->SyncAchievements();
    ASSERT_EQ(mSteam->GetAchievementReports().size(), 2u);
    EXPECT_EQ(mSteam->GetAchievementReports()[1].name, "Gems");
    EXPECT_EQ(mSteam->GetAchievementReports()[1].progress, 1.0f);
}

TEST_F(AchievementTest, LoadingRecreatesAchievementsWhoseVariableIsGone)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::Percentage);
    const uint64_t gold = mAchievements->CreateNewAchievement("Gold", Type::AllOrNothing);
    mAchievements->SetAchievementName(gold, "Gold Bar");
    mAchievements->SetAchievementValue(coins, 0.5f);
    Handle<Archive> archive = RoundTrip();
    mVariables->Remove(coins);
    mVariables->Remove(gold);

    mAchievements->Deserialize(archive, -1);
    ASSERT_EQ(mAchievements->GetAchievementCount(), 2);
    const uint64_t newCoins = mAchievements->GetAchievementID("Coins");
    ASSERT_NE(newCoins, 0u);
    EXPECT_NE(newCoins, coins);
    EXPECT_STREQ(mVariables->GetName(newCoins), "Ach_Coins");
    EXPECT_EQ(Progress(newCoins), 0.0);
    EXPECT_EQ(mAchievements->GetAchievementType(newCoins), Type::Percentage);
    EXPECT_STREQ(mVariables->GetName(mAchievements->GetAchievementID("Gold Bar")), "Ach_Gold Bar");
}

TEST_F(AchievementTest, ReadingToleratesMissingAndMalformedEntries)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::Percentage);

    // No achievements entry: the records stay.
    Handle<Archive> none(ObjectTracker::CreateObject<Archive>(mPool));
    none->AddValue(MakeTypeID("OTHR"), -1, static_cast<uint8_t>(0));
    mAchievements->Deserialize(none, -1);
    mAchievements->Deserialize(Handle<Archive>(), -1);
    EXPECT_EQ(mAchievements->GetAchievementCount(), 1);

    // A short entry is skipped; an entry of any type with only the identifier and literal is read with
    // the default type and an empty name.
    Handle<Archive> odd(ObjectTracker::CreateObject<Archive>(mPool));
    const int list = odd->AddValue(kTypeACHM, -1, static_cast<uint8_t>(0));
    odd->AddValue(kTypeACH1, list, static_cast<uint32_t>(7));
    const uint64_t pair[2] = {coins, 0};
    odd->AddValue(MakeTypeID("XXXX"), list, pair);
    const int named = odd->AddValue(kTypeACH1, list, pair);
    odd->Add(kTypeACHN, named, "unterminated", 12, true);
    mAchievements->Deserialize(odd, -1);
    ASSERT_EQ(mAchievements->GetAchievementCount(), 2);
    EXPECT_STREQ(mAchievements->GetAchievementName(mAchievements->GetAchievement(0)), "");
    EXPECT_EQ(mAchievements->GetAchievementType(coins), Type::AllOrNothing);
    // Both records name the same variable; the second is found by its name.
    EXPECT_EQ(mAchievements->GetAchievementID("unterminated"), coins);
}

TEST_F(AchievementTest, DuplicateCopiesRecordsSharingTheirNames)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::Incremental);
    Handle<AchievementManager> copy(ObjectTracker::CreateObject<AchievementManager>(mPool));
    copy->CreateNewAchievement("Old", Type::AllOrNothing);
    copy->Duplicate(mAchievements);
    ASSERT_EQ(copy->GetAchievementCount(), 1);
    EXPECT_EQ(copy->GetAchievement(0), coins);
    EXPECT_EQ(copy->GetAchievementType(coins), Type::Incremental);
    EXPECT_EQ(copy->GetAchievementName(coins), mAchievements->GetAchievementName(coins));
}

TEST_F(AchievementTest, StorePlatformSetsProgressFromStoredStatsOnlyInsideUpdate)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    const uint64_t gems = mAchievements->CreateNewAchievement("Gems", Type::AllOrNothing);
    mAchievements->SetAchievementValue(gems, 0.5f);

    Handle<SteamPlatform> steam(ObjectTracker::CreateObject<SteamPlatform>(mPool));
    steam->SetStartSucceeds(true);
    steam->SetStoredAchievements({{"Coins", true}, {"Gems", false}, {"Unknown", true}});
    steam->Connect();
    EXPECT_TRUE(steam->IsConnected());
    EXPECT_EQ(Progress(coins), 0.0);

    steam->Update();
    EXPECT_EQ(Progress(coins), 1.0);
    // A stored "not achieved" never lowers local progress.
    EXPECT_EQ(Progress(gems), 0.5);

    // The statistics arrive once per request.
    mVariables->UpdateValue(coins, 0.0);
    steam->Update();
    EXPECT_EQ(Progress(coins), 0.0);
    EXPECT_TRUE(steam->LoadAchievements());
    steam->Update();
    EXPECT_EQ(Progress(coins), 1.0);
}

TEST_F(AchievementTest, StorePlatformThatCannotStartOnlyRecordsReports)
{
    Handle<SteamPlatform> steam(ObjectTracker::CreateObject<SteamPlatform>(mPool));
    steam->SetStoredAchievements({{"Coins", true}});
    Tvr::Test::LogCapture log;
    steam->Connect();
    EXPECT_FALSE(steam->IsConnected());
    EXPECT_TRUE(log.Messages().empty()) << "a missing service is not reported";
    EXPECT_FALSE(steam->IsCallbackRegistered(SteamPlatform::kUserStatsReceived));
    EXPECT_FALSE(steam->LoadAchievements());

    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    steam->Update();
    EXPECT_EQ(Progress(coins), 0.0);
    steam->SaveAchievement("Coins", 1.0f);
    ASSERT_EQ(steam->GetAchievementReports().size(), 1u);
    EXPECT_EQ(steam->GetStoreStatsCount(), 0);
}
TEST_F(AchievementTest, StorePlatformTakesOnlyItsOwnSuccessfulStatisticsThroughItsCallbacks)
{
    const uint64_t coins = mAchievements->CreateNewAchievement("Coins", Type::AllOrNothing);
    SteamNetworkingStandIn& service = SteamNetworkingStandIn::Get();
    const size_t registeredBefore = service.GetRegisteredCallbackCount();
    Handle<SteamPlatform> steam(ObjectTracker::CreateObject<SteamPlatform>(mPool));
    steam->SetStartSucceeds(true);
    steam->SetServiceAppID(4000);
    steam->SetStoredAchievements({{"Coins", true}});
    EXPECT_EQ(steam->GetAppID(), 0u);
    steam->Connect();
    EXPECT_EQ(steam->GetAppID(), 4000u);
    for (const int32_t number : {1101, 1102, 1103, 337})
    {
        EXPECT_TRUE(steam->IsCallbackRegistered(number)) << number;
    }
    // Starting again listens once, not twice.
    steam->Connect();
    EXPECT_EQ(service.GetRegisteredCallbackCount(), registeredBefore + 4);
    steam->Update();
    EXPECT_EQ(Progress(coins), 1.0);

    struct Case
    {
        const char* name;
        SteamPlatform::UserStatsReceived answer;
        double progress;
    };
    const Case cases[] = {
        {"another application", {4001, SteamPlatform::kResultOK}, 0.0},
        {"a failed result", {4000, 2}, 0.0},
        {"this game's success", {4000, SteamPlatform::kResultOK}, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mVariables->UpdateValue(coins, 0.0);
        steam->PostUserStatsReceived(c.answer);
        steam->Update();
        EXPECT_EQ(Progress(coins), c.progress);
    }
    // A request the service answers with a failure changes nothing either.
    mVariables->UpdateValue(coins, 0.0);
    steam->SetStatsRequestResult(2);
    EXPECT_TRUE(steam->LoadAchievements());
    steam->Update();
    EXPECT_EQ(Progress(coins), 0.0);

    // Shut down, the platform no longer listens: later statistics are not delivered.
    steam->Shutdown();
    EXPECT_FALSE(steam->IsCallbackRegistered(SteamPlatform::kUserStatsReceived));
    EXPECT_EQ(service.GetRegisteredCallbackCount(), registeredBefore);
    steam->PostUserStatsReceived({4000, SteamPlatform::kResultOK});
    steam->Update();
    EXPECT_EQ(Progress(coins), 0.0);

    // A platform that goes without being shut down takes its registrations with it.
    Handle<SteamPlatform> dropped(ObjectTracker::CreateObject<SteamPlatform>(mPool));
    dropped->SetStartSucceeds(true);
    dropped->Connect();
    EXPECT_EQ(service.GetRegisteredCallbackCount(), registeredBefore + 4);
    dropped.Clear();
    EXPECT_EQ(service.GetRegisteredCallbackCount(), registeredBefore);
}
} // namespace
} // namespace Tvr
