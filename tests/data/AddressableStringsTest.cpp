#include "engine/data/AddressableStrings.h"

#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/scene/GameObject.h"
#include "tests/support/ListItems.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
int gPool = 0;
Handle<ListDatabase> gProjectLists;
Handle<VariableDatabase> gProjectVariables;
Handle<DebugManager> gDebug;

using Tvr::Test::NumberCell;
using Tvr::Test::TextCell;

class AddressableStringsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvr-addressable-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        std::ofstream(mFolder / "Text Database.txt", std::ios::binary) << "greeting=Hello\n";

        gPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(gPool));
        Handle<StorageInterface> storage(ObjectTracker::CreateObject<GenericStorage>(gPool));
        mRoot->SetupForPlayer(storage, storage);
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());

        gDebug = Handle<DebugManager>(ObjectTracker::CreateObject<DebugManager>(gPool));
        gDebug->SetDebugFileName((mFolder / "Last Run Log").string().c_str());
        DebugManager::Services debugServices;
        debugServices.mFindDebugManager = [](int pool) { return pool == gPool ? gDebug : Handle<DebugManager>(); };
        DebugManager::SetServices(debugServices);

        gProjectLists = Handle<ListDatabase>(ObjectTracker::CreateObject<ListDatabase>(gPool));
        ListServices lists;
        lists.getProjectLists = [](int pool) { return pool == gPool ? gProjectLists : Handle<ListDatabase>(); };
        GetListServices() = lists;

        gProjectVariables = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(gPool));
        VariableScopes::Access access;
        access.projectVariables = [](int pool)
        { return pool == gPool ? gProjectVariables : Handle<VariableDatabase>(); };
        access.objectName = [](const Handle<GameObject>& object) { return object->GetName(); };
        VariableScopes::Install(access);

        gProjectVariables->Create("Row", 2);
        gProjectVariables->Create("Col", 1);
        gProjectVariables->Create("Name", 2);
        gProjectVariables->Create("NotANumber", std::nan(""));
        gProjectVariables->Create("Huge", 1e30);
        const uint64_t bonus = gProjectVariables->Create("Bonus", 7);

        // Scores: Ann 10 / Bob / Cy and a cell bound to Bonus; rows differ in length.
        const uint64_t scores = gProjectLists->CreateList();
        gProjectLists->SetListName(scores, "Scores");
        gProjectLists->Push(scores, TextCell("Ann", gPool));
        gProjectLists->AppendColumn(scores, NumberCell(10), 0);
        gProjectLists->Push(scores, TextCell("Bob", gPool));
        gProjectLists->Push(scores, TextCell("Cy", gPool));
        ListDatabase::ListItem bound;
        bound.mValue.LinkToVariable(bonus, Handle<GameObjectReference>());
        gProjectLists->AppendColumn(scores, bound, 2);
        gProjectLists->SetColumnName(scores, 0, "Name");
        gProjectLists->SetColumnName(scores, 1, "Points");

        mObject = Handle<GameObject>(ObjectTracker::CreateObject<GameObject>(gPool));
        mObject->GetName()->Set("Scoreboard");
    }

    void TearDown() override
    {
        VariableScopes::Install(VariableScopes::Access());
        GetListServices() = ListServices();
        DebugManager::SetServices(DebugManager::Services());
        mObject.Clear();
        gProjectLists.Clear();
        gProjectVariables.Clear();
        gDebug.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(gPool);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string Resolve(const char* text, std::vector<ValueReference>* dependencies = nullptr)
    {
        return ResolveAddressableString(text, mObject, gPool, dependencies);
    }

    // The debug-log lines written since the last call, from their "** " on.
    std::vector<std::string> TakeReports()
    {
        std::vector<std::string> lines;
        const int total = gDebug->GetTotalLogCount();
        for (int line = mReportsSeen; line < total; ++line)
        {
            const std::string text = gDebug->GetLogTextAbsolute(line);
            const size_t start = text.find("Error: ** ");
            lines.push_back(start == std::string::npos ? text : text.substr(start + 7));
        }
        mReportsSeen = total;
        return lines;
    }

    std::filesystem::path mFolder;
    Handle<AppRoot> mRoot;
    Handle<GameObject> mObject;
    int mReportsSeen = 0;
    ::Tvr::Test::LogCapture mLog;
};

TEST_F(AddressableStringsTest, ResolvesCellsAndTextKeys)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"list:Scores[2][Name]", "Bob"},
        {"list: Scores [ 1 ][ Points ]", "10.000000"},
        {"list:Scores[Row][Col]", "Bob"},
        // A column name comes before a variable of the same name.
        {"list:Scores[1][Name]", "Ann"},
        {"list:Scores[2.9][1]", "Bob"},
        {"list:Scores[3][2]", "7.000000"},
        {"text:  greeting  ", "Hello"},
        {"text:missing", ""},
        {"List:Scores[1][1]", "List:Scores[1][1]"},
        {"plain words", "plain words"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Resolve(row.text), row.expected);
    }
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(Resolve(nullptr), "");
}

TEST_F(AddressableStringsTest, FailuresKeepTheTextAndReportInTheAuthorsWords)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> messages;
    };
    const std::string rowNeither = "is neither a number nor a variable that is visible here.";
    const std::string columnNeither = "is not a number, a column name, or a variable that is visible here.";
    const Case cases[] = {
        {"list:Scores[0][1]", {"row 0 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[x][y]", {"row index 'x' " + rowNeither, "column index 'y' " + columnNeither}},
        {"list:Scores[1]", {"malformed; expected list: name[row][column]."}},
        {"list:", {"malformed; expected list: name[row][column]."}},
        {"list:Nobody[1][1]", {"no list named 'Nobody' is visible here."}},
        {"list:Scores[-1][1]", {"row -1 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[2][2]", {"column 2 is out of range; row 2 has 1 column(s), numbered from 1."}},
        // NaN and out-of-range values never reach an integer conversion.
        {"list:Scores[nan][1]", {"row 0 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[NotANumber][1]", {"row 0 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[1e30][1]", {"row 2147483647 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[Huge][1]", {"row 2147483647 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[-1e30][1]", {"row -2147483648 is out of range; list 'Scores' has 3 row(s), numbered from 1."}},
        {"list:Scores[1][inf]", {"column 2147483647 is out of range; row 1 has 2 column(s), numbered from 1."}},
        {"list:Scores[1e999][1]", {"row index '1e999' " + rowNeither}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Resolve(row.text), row.text);
        std::vector<std::string> expected;
        for (const std::string& message : row.messages)
        {
            expected.push_back(std::string("** Reference \"") + row.text + "\" in object 'Scoreboard': " + message);
        }
        EXPECT_EQ(TakeReports(), expected);
    }
}

TEST_F(AddressableStringsTest, ReportsNeedAnObjectAndStayWithinOneLine)
{
    EXPECT_EQ(ResolveAddressableString("list:Scores[0][1]", Handle<GameObject>(), gPool, nullptr),
              std::string("list:Scores[0][1]"));
    EXPECT_TRUE(TakeReports().empty());

    // A format character in the reference is text, and an overlong reference is cut, not overrun.
    const std::string longName(3000, 'A');
    const std::string reference = "list:%s%n" + longName + "[1][1]";
    EXPECT_EQ(Resolve(reference.c_str()), reference);
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("** Reference \"list:%s%nAAAA", 0), 0u);
    EXPECT_LT(gDebug->GetLogTextAbsolute(0) != nullptr ? std::string(gDebug->GetLogTextAbsolute(0)).size() : 0u, 1024u);
}

TEST_F(AddressableStringsTest, DependencyListsNameTheVariablesReadAndMarkFailures)
{
    const uint64_t row = gProjectVariables->GetIdentifier("Row");
    const uint64_t bonus = gProjectVariables->GetIdentifier("Bonus");

    std::vector<ValueReference> dependencies;
    EXPECT_EQ(Resolve("list:Scores[Row][1]", &dependencies), "Bob");
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].GetVariableIdentifier(), row);

    dependencies.clear();
    EXPECT_EQ(Resolve("list:Scores[3][2]", &dependencies), "7.000000");
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].GetVariableIdentifier(), bonus);

    dependencies.clear();
    EXPECT_EQ(Resolve("list:Scores[1][Name]", &dependencies), "Ann");
    EXPECT_TRUE(dependencies.empty());

    // An out-of-range result still depends on the row variable, then on the empty marker.
    dependencies.clear();
    EXPECT_EQ(Resolve("list:Scores[Row][9]", &dependencies), "list:Scores[Row][9]");
    ASSERT_EQ(dependencies.size(), 2u);
    EXPECT_EQ(dependencies[0].GetVariableIdentifier(), row);
    EXPECT_TRUE(dependencies[1].IsLiteral());
    EXPECT_EQ(dependencies[1].GetLiteral(), 0.0);
    EXPECT_FALSE(dependencies[1].GetObjectReference().Valid());

    dependencies.clear();
    Resolve("list:", &dependencies);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_TRUE(dependencies[0].IsLiteral());

    dependencies.clear();
    Resolve("text:greeting", &dependencies);
    EXPECT_TRUE(dependencies.empty());
}
} // namespace
} // namespace Tvr
