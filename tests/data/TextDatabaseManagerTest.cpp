/*
 * Runs the text database manager on real files in a temporary folder and checks which databases it
 * loads, how they chain for lookups and which asset paths they remap. Each test starts with files
 * for the default language, French and German, and nothing is loaded until a test asks for it. The
 * manager, the asset database and the event manager come from the same root, so a switch made on
 * the manager shows in the remapped paths. Its event shows in the counter after the queue is
 * fired, which is why tests drain the queue before they count.
 */
#include "engine/data/TextDatabaseManager.h"

#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextKeyChangedEvent.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Counts text change events that carry no key. Events about a single changed key arrive under the
// same identifier and are left out, so edits of texts do not disturb the count of switches.
class TextChangeCounter : public EventManager::EventReceiver
{
public:
    uint64_t GetEventIdentifier() const override { return TextKeyChangedEvent::kEventIdentifier; }
    void ReceiveEvent(Handle<Event> event) override
    {
        // The static cast relies on GetEventIdentifier above: the receiver is subscribed under the
        // identifier of this event type, so no other type is expected here.
        const TextKeyChangedEvent* changed = static_cast<TextKeyChangedEvent*>(event.Get());
        if (!changed->mKey.Valid())
        {
            ++mWithoutKey;
        }
    }

    int mWithoutKey = 0;
};

// Copies the names so that a result stays usable after the manager changes its list. The list is
// null before the first load, which the loop condition tests ahead of any read; the result is then
// empty.
std::vector<std::string> ListNames(TextDatabaseManager& manager)
{
    std::vector<std::string> names;
    const char** list = manager.GetTextDatabaseList();
    for (int32_t i = 0; list != nullptr && i < manager.GetTextDatabaseCount(); ++i)
    {
        names.emplace_back(list[i]);
    }
    return names;
}

class TextDatabaseManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the string has to be writable and
        // holds the real folder name afterwards. Each test gets a folder of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "tvr-textmgr-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;

        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        Handle<StorageInterface> storage(ObjectTracker::CreateObject<GenericStorage>(mPool));
        mRoot->SetupForPlayer(storage, storage);
        mAssets = mRoot->GetAssetDatabase();
        // The folder path ends without a separator, so one is added for the asset directory.
        mAssets->SetAssetDirectory((mFolder.string() + "/").c_str());
        mManager = mRoot->GetTextDatabaseManager();
        mCounter = Handle<TextChangeCounter>(ObjectTracker::CreateObject<TextChangeCounter>(mPool));
        // Subscribed before any database is loaded, so the counter misses none of the events fired
        // during a test.
        mRoot->GetEventManager()->Subscribe(Handle<EventManager::EventReceiver>(mCounter.Get()));

        // Each line has its part: "greeting" is replaced by both languages, "onlyDefault" by
        // neither, and "blank" is emptied by French. The last line has a path on both sides, which
        // makes it a substitute for an asset.
        WriteFile("Text Database.txt", "greeting=Hello\n"
                                       "onlyDefault=From default\n"
                                       "blank=Not blank\n"
                                       "images/door.png=images/door_default.png\n");
        // Only French replaces the bell sound. Whether that path is still remapped tells if French
        // substitutes survived a switch.
        WriteFile("Text Database (French).txt", "greeting=Bonjour\n"
                                                "blank=\n"
                                                "images/door.png=images/door_fr.png\n"
                                                "sounds/bell.wav=sounds/bell_fr.wav\n");
        // German has neither "blank" nor "onlyDefault", so for those keys a lookup shows which
        // databases lie beneath it.
        WriteFile("Text Database (German).txt", "greeting=Hallo\n"
                                                "images/door.png=images/door_de.png\n");
    }

    // Unsubscribing needs the event manager, which is reached through mRoot, so it comes before
    // the handles are cleared. The handles are given up before the instance is deleted, and the
    // folder goes last. The error code overload keeps a failed removal from throwing out of the
    // teardown.
    void TearDown() override
    {
        mRoot->GetEventManager()->Unsubscribe(Handle<EventManager::EventReceiver>(mCounter.Get()));
        mCounter.Clear();
        mManager.Clear();
        mAssets.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Binary mode keeps line ends as given on all platforms. Opening truncates an existing file,
    // so a second call with the same name replaces it, and the temporary stream closes the file
    // before the function returns.
    void WriteFile(const char* name, const std::string& content) const
    {
        std::ofstream(mFolder / name, std::ios::binary) << content;
    }

    // The manager's own switch events: those without key delivered since the last call.
    int FireAndCountSwitches()
    {
        // A switch queues its event instead of delivering it, so the counter does not move until
        // the queue is fired.
        mRoot->GetEventManager()->FireQueuedEvents();
        const int count = mCounter->mWithoutKey;
        mCounter->mWithoutKey = 0;
        return count;
    }

    // A path without a substitute comes back unchanged.
    std::string Remapped(const char* path) const { return mAssets->GetRemappedPath(path); }

    std::filesystem::path mFolder;
    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<AssetDatabase> mAssets;
    Handle<TextDatabaseManager> mManager;
    Handle<TextChangeCounter> mCounter;
    ::Tvr::Test::LogCapture mLog;
};

TEST_F(TextDatabaseManagerTest, FirstLookupLoadsDefaultOverTheBuiltInDatabase)
{
    EXPECT_EQ(mManager->GetTextDatabaseList(), nullptr);
    // Asking whether a database is there must not load it: the answer is false although the file
    // lies in the folder. The switch frame of -1 below means that no switch has happened yet.
    EXPECT_FALSE(mManager->HasTextDatabase("Default"));
    EXPECT_EQ(mManager->GetSwitchFrame(), -1);

    // No language was ever set. The first lookup makes "Default" current, reads its file and puts
    // the built-in database beneath it.
    const Handle<TextDatabase> current = mRoot->GetTextDatabaseManager()->GetCurrentTextDatabase();
    ASSERT_TRUE(current.Valid());
    EXPECT_STREQ(current->GetName(), "Default");
    EXPECT_STREQ(current->GetText("greeting"), "Hello");
    EXPECT_TRUE(current->GetFallback().Equal(mManager->GetBuiltInTextDatabase()));
    EXPECT_EQ(ListNames(*mManager), std::vector<std::string>{"Default"});
    // The built-in database is reached as a fallback but is not a listed one, so it has no index.
    EXPECT_EQ(mManager->GetTextDatabaseIndex("Built In"), -1);
}

TEST_F(TextDatabaseManagerTest, LanguageFallsBackToDefaultThenBuiltInButAnEmptyTextStays)
{
    mManager->SetCurrentTextDatabase("French");
    const Handle<TextDatabase> current = mManager->GetCurrentTextDatabase();
    ASSERT_TRUE(current.Valid());
    EXPECT_STREQ(mManager->GetCurrentTextDatabaseName(), "French");
    EXPECT_STREQ(current->GetText("greeting"), "Bonjour");
    EXPECT_STREQ(current->GetText("onlyDefault"), "From default");
    // Neither file has this key, so the text comes from the last link of the chain. rfind with
    // position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_EQ(std::string(current->GetText("Lorem Ipsum")).rfind("Lorem ipsum dolor", 0), 0u);
    EXPECT_STREQ(current->GetText("missing everywhere"), "");
    // French holds the key with an empty text, and a key that is found ends the search. Otherwise
    // "Not blank" would come through from the default database.
    EXPECT_STREQ(current->GetText("blank"), "");
    // "Default" is always first, whatever loaded it.
    EXPECT_EQ(ListNames(*mManager), (std::vector<std::string>{"Default", "French"}));
}

// The key of a new text box's own: from the object's name, held by no loaded database and never the shared
// new box key, whose empty entry (as older projects hold) leaves the built-in placeholder showing.
TEST_F(TextDatabaseManagerTest, UnusedKeysAndTheSharedNewBoxKey)
{
    const Handle<TextDatabase> current = mManager->GetCurrentTextDatabase();
    // French is loaded here but is not in the current chain, and its keys count as taken all the
    // same. "Sign" is in the current database and "Sign 2" in French, so the first case below gets
    // "Sign 3".
    mManager->GetTextDatabase("French")->SetText("Sign 2", "Panneau");
    current->SetText("Sign", "A sign");
    // Names are cleaned before they are numbered. In "a=b##c" the equals sign goes and the double
    // hash becomes a single one, giving "ab#c"; a name of spaces becomes "Text". "Lorem Ipsum"
    // gets a number because the built-in database holds it.
    const struct
    {
        const char* name;
        const char* key;
    } cases[] = {
        {"Sign", "Sign 3"}, {"Title", "Title"}, {"a=b##c", "ab#c"}, {"  ", "Text"}, {"Lorem Ipsum", "Lorem Ipsum 2"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(mManager->MakeUnusedKey(c.name), c.key) << c.name;
    }

    // Both keys get an empty text, but only the shared one then counts as providing none. It still
    // exists here while its lookup goes on to the built-in text; "blank" keeps its empty text.
    current->SetText("Lorem Ipsum", "");
    current->SetText("blank", "");
    EXPECT_TRUE(current->Exists("Lorem Ipsum"));
    EXPECT_FALSE(current->ProvidesText("Lorem Ipsum"));
    EXPECT_TRUE(current->ProvidesText("blank"));
    EXPECT_EQ(std::string(current->GetText("Lorem Ipsum")).rfind("Lorem ipsum dolor", 0), 0u);
    EXPECT_STREQ(current->GetText("blank"), "");
}

TEST_F(TextDatabaseManagerTest, SwitchingQueuesOneEventRecordsTheFrameAndRemapsPaths)
{
    // Loads all three databases and drains the queue first, so that the counts below come from the
    // switches alone.
    mManager->GetCurrentTextDatabase();
    mManager->GetTextDatabase("French");
    mManager->GetTextDatabase("German");
    FireAndCountSwitches();
    // Moves the frame counter on, so that the recorded frame cannot be mistaken for a start value.
    mRoot->GetTimeManager()->NextFrame();
    mRoot->GetTimeManager()->NextFrame();
    const int32_t frame = static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter());

    mManager->SetCurrentTextDatabase("French");
    EXPECT_EQ(FireAndCountSwitches(), 1);
    EXPECT_EQ(mManager->GetSwitchFrame(), frame);
    // The switch is recorded by the manager; the database that became current reports no change of
    // its own.
    EXPECT_EQ(mManager->GetCurrentTextDatabase()->GetChangeFrame(), -1);
    EXPECT_EQ(Remapped("images/door.png"), "images/door_fr.png");
    EXPECT_EQ(Remapped("sounds/bell.wav"), "sounds/bell_fr.wav");

    // From one language to another the previous language's substitutes go.
    mManager->SetCurrentTextDatabase("German");
    EXPECT_EQ(FireAndCountSwitches(), 1);
    EXPECT_EQ(Remapped("images/door.png"), "images/door_de.png");
    EXPECT_EQ(Remapped("sounds/bell.wav"), "sounds/bell.wav");
    // Setting a language builds the chain anew, so German rests on Default and not on French,
    // which was current before.
    EXPECT_TRUE(mManager->GetTextDatabase("German")->GetFallback().Equal(mManager->GetTextDatabase("Default")));

    mManager->SetCurrentTextDatabase("Default");
    EXPECT_EQ(FireAndCountSwitches(), 1);
    EXPECT_EQ(Remapped("images/door.png"), "images/door_default.png");
    EXPECT_STREQ(mManager->GetCurrentTextDatabaseName(), "Default");

    // Again while current: no remapping changes, but the event and the frame still come.
    mRoot->GetTimeManager()->NextFrame();
    mManager->SetCurrentTextDatabase("Default");
    EXPECT_EQ(FireAndCountSwitches(), 1);
    // The earlier switches all ran in the same frame and the counter moved on once since, hence
    // one more.
    EXPECT_EQ(mManager->GetSwitchFrame(), frame + 1);
    EXPECT_EQ(Remapped("images/door.png"), "images/door_default.png");
}

TEST_F(TextDatabaseManagerTest, PushChainsOnTopAndIgnoresNamesAlreadyInTheChain)
{
    mManager->SetCurrentTextDatabase("French");
    // Loaded now and drained below, so that pushing it later counts as one switch without events
    // of its loading.
    mManager->GetTextDatabase("German");
    FireAndCountSwitches();
    const int32_t frameBefore = mManager->GetSwitchFrame();
    // Without a new frame, a push that wrongly recorded a switch would store the same number and
    // go unnoticed.
    mRoot->GetTimeManager()->NextFrame();

    // These are the three links of the present chain, from the current database down to the
    // built-in one.
    for (const char* name : {"French", "Default", "Built In"})
    {
        SCOPED_TRACE(name);
        mManager->PushTextDatabase(name);
        EXPECT_EQ(FireAndCountSwitches(), 0);
        EXPECT_EQ(mManager->GetSwitchFrame(), frameBefore);
        EXPECT_STREQ(mManager->GetCurrentTextDatabaseName(), "French");
    }

    // The chain is now German, French, Default, Built In. Unlike setting, pushing keeps what was
    // current as the fallback.
    mManager->PushTextDatabase("German");
    EXPECT_EQ(FireAndCountSwitches(), 1);
    EXPECT_EQ(mManager->GetSwitchFrame(), frameBefore + 1);
    const Handle<TextDatabase> current = mManager->GetCurrentTextDatabase();
    EXPECT_STREQ(current->GetName(), "German");
    EXPECT_TRUE(current->GetFallback().Equal(mManager->GetTextDatabase("French")));
    EXPECT_STREQ(current->GetText("greeting"), "Hallo");
    // German lacks this key and French holds it empty, so the search ends at French and does not
    // reach "Not blank".
    EXPECT_STREQ(current->GetText("blank"), "");
    EXPECT_STREQ(current->GetText("onlyDefault"), "From default");
    // Pushing records on top of what is there.
    EXPECT_EQ(Remapped("images/door.png"), "images/door_de.png");
    EXPECT_EQ(Remapped("sounds/bell.wav"), "sounds/bell_fr.wav");

    // After the reset the French bell is gone although French is still in the chain, while the
    // door of the current database stays.
    mManager->ResetAssetRemaps();
    EXPECT_EQ(Remapped("images/door.png"), "images/door_de.png");
    EXPECT_EQ(Remapped("sounds/bell.wav"), "sounds/bell.wav");
}

TEST_F(TextDatabaseManagerTest, LanguageWithoutFileBecomesAnEmptyListedDatabase)
{
    mManager->SetCurrentTextDatabase("Klingon");
    // The missing file is reported by name, but the switch still takes place with an empty
    // database.
    EXPECT_TRUE(mLog.Contains("Text Database (Klingon).txt"));
    const Handle<TextDatabase> current = mManager->GetCurrentTextDatabase();
    ASSERT_TRUE(current.Valid());
    EXPECT_STREQ(current->GetName(), "Klingon");
    EXPECT_TRUE(current->GetKeyList().empty());
    // The new database has no keys, so its lookups go on to the default one.
    EXPECT_STREQ(current->GetText("greeting"), "Hello");
    EXPECT_EQ(ListNames(*mManager), (std::vector<std::string>{"Default", "Klingon"}));
    EXPECT_EQ(mManager->GetTextDatabaseIndex("Klingon"), 1);
    // A null name gives an empty handle; it does not create a database as an unknown name does.
    EXPECT_FALSE(mManager->GetTextDatabase(nullptr).Valid());
}

TEST_F(TextDatabaseManagerTest, RemovedFilesDropTheirDatabasesAndDefaultComesBackEmpty)
{
    mManager->SetCurrentTextDatabase("French");
    mManager->GetTextDatabase("German");
    const std::string remappedBefore = Remapped("images/door.png");
    // Two files disappear while their databases are loaded. The file of French, the current one,
    // stays, so its database and its remappings have to come through untouched.
    std::filesystem::remove(mFolder / "Text Database.txt");
    std::filesystem::remove(mFolder / "Text Database (German).txt");

    mManager->CheckForRemovedTextDBs();
    EXPECT_EQ(ListNames(*mManager), std::vector<std::string>{"French"});
    EXPECT_STREQ(mManager->GetCurrentTextDatabaseName(), "French");
    EXPECT_EQ(Remapped("images/door.png"), remappedBefore);

    // Without its file the default database is empty, as a new project's is, and no load of it fails.
    const Handle<TextDatabase> recreated = mManager->GetTextDatabase("Default");
    EXPECT_FALSE(mLog.Contains("Loading of asset failed: Text Database.txt"));
    ASSERT_TRUE(recreated.Valid());
    EXPECT_TRUE(recreated->GetKeyList().empty());
    // The built-in database beneath has no "greeting" either, so the lookup ends with an empty
    // text.
    EXPECT_STREQ(recreated->GetText("greeting"), "");
    // Default was created after French this time and still takes the first place.
    EXPECT_EQ(ListNames(*mManager), (std::vector<std::string>{"Default", "French"}));
}

TEST_F(TextDatabaseManagerTest, ResetForgetsEverythingAndReadsTheFilesAgain)
{
    mManager->SetCurrentTextDatabase("French");
    // Kept to compare after the reset: the built-in database has to be the same object, not an
    // equal new one.
    const Handle<TextDatabase> builtIn = mManager->GetBuiltInTextDatabase();
    const int32_t frame = mManager->GetSwitchFrame();
    // The file changes while its old content is loaded. A text asset left over from the first load
    // would give "Hello" at the end of the test.
    WriteFile("Text Database.txt", "greeting=Hello again\n");

    mManager->ResetAllTextDBs();
    EXPECT_EQ(mManager->GetTextDatabaseList(), nullptr);
    // The name falls back to "Default" although no database is loaded, as the null list above
    // shows.
    EXPECT_STREQ(mManager->GetCurrentTextDatabaseName(), "Default");
    // Not even the substitute from the default file is left, because that file has not been read
    // again yet.
    EXPECT_EQ(Remapped("images/door.png"), "images/door.png");
    EXPECT_TRUE(mManager->GetBuiltInTextDatabase().Equal(builtIn));
    // A reset is not recorded as a switch, so the frame of the switch to French remains.
    EXPECT_EQ(mManager->GetSwitchFrame(), frame);

    // The text asset of the first load is not reused: the file changed since.
    EXPECT_STREQ(mRoot->GetTextDatabaseManager()->GetCurrentTextDatabase()->GetText("greeting"), "Hello again");
}
} // namespace
} // namespace Tvr
