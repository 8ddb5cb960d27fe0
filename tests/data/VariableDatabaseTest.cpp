/*
 * Checks the variable database through its public calls: names and their canonical forms, lookup,
 * expression bindings, notifications, listing order, and the archive form it is stored in. A
 * fixture gives each test a fresh database and an event list, which the static update callback and
 * the change observers fill with strings such as "changed:5", so one comparison covers both what
 * was notified and in what order. Helpers reduce listings and expression bindings to plain names
 * or values. The last test feeds the same steps to two databases, one set up at once and one with
 * deferred variables, and requires that everything observed of them is equal.
 */
#include "engine/data/VariableDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/ExpressionEvaluator.h"
#include "engine/core/ObjectTracker.h"
#include "engine/app/FileProblems.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Tvr::Archive;
using Tvr::Handle;
using Tvr::VariableDatabase;

// Shared by the hook and the observers because the update callback is a plain function with no
// context argument. It points at the running fixture's mEvents between SetUp and TearDown and is
// null otherwise.
std::vector<std::string>* gEvents = nullptr;

// Installed through a static function of the database class, so it is not tied to one instance: a
// write to whichever database is in use lands here. The null test covers calls made while no
// fixture has its list set.
void RecordHook(uint64_t identifier)
{
    if (gEvents != nullptr)
    {
        gEvents->push_back("hook:" + std::to_string(identifier));
    }
}

// Writes each notification as tag, event and identifier into the same list as the hook, so the
// relative order of hook and observer can be compared. It uses gEvents unchecked and therefore
// needs a fixture whose SetUp has run.
class RecordingObserver : public VariableDatabase::ChangeObserver
{
public:
    // The tag goes directly in front of the event name, so it brings its own separator: "first-"
    // gives "first-created:5".
    explicit RecordingObserver(std::string tag) : mTag(std::move(tag)) {}
    void OnVariableCreated(uint64_t identifier) override { Log("created", identifier); }
    void OnVariableRemoved(uint64_t identifier) override { Log("removed", identifier); }
    void OnVariableValueChanged(uint64_t identifier) override { Log("changed", identifier); }
    void OnVariableRenamed(uint64_t identifier) override { Log("renamed", identifier); }
    // This event has no identifier; 0 fills the place so that the text keeps the common form,
    // "all:0".
    void OnAllVariablesRemoved() override { Log("all", 0); }

private:
    void Log(const char* what, uint64_t identifier)
    {
        gEvents->push_back(mTag + what + ":" + std::to_string(identifier));
    }
    std::string mTag;
};

// GoogleTest builds a new fixture for each TEST_F, so identifiers, names and events never carry
// over between tests. What does carry over is static: the update callback and gEvents, which
// TearDown resets.
class VariableDatabaseTest : public ::testing::Test
{
protected:
    // The pool comes first because the database, and later the archives and strings of a test, are
    // created in it.
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mDatabase = Handle<VariableDatabase>(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        gEvents = &mEvents;
    }
    // The callback is static and would stay installed for the next test. gEvents is cleared here
    // because mEvents is destroyed with the fixture, and as the last member it goes before
    // mDatabase does.
    void TearDown() override
    {
        VariableDatabase::SetUpdateVariableCallback(nullptr);
        gEvents = nullptr;
    }

    Handle<Archive> NewArchive() { return Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool)); }

    // Returns the binding names in the order the database hands them out, which the tests compare
    // exactly. The names are copied into strings, so the result stays usable after the database
    // changes.
    std::vector<std::string> BindingNames() const
    {
        std::vector<Tvr::te_variable> map;
        mDatabase->AppendExpressionMap(map);
        std::vector<std::string> names;
        for (const Tvr::te_variable& binding : map)
        {
            names.emplace_back(binding.name);
        }
        return names;
    }

    // Builds the binding list anew on each call, so it sees the variables as they are now.
    // EXPECT_NE is used since the ASSERT macros need a function returning void; a failed compile
    // is reported with the expression and the error position.
    double Evaluate(const char* expression)
    {
        std::vector<Tvr::te_variable> map;
        mDatabase->AppendExpressionMap(map);
        int error = 0;
        Tvr::te_expr* compiled = Tvr::te_compile(expression, map.data(), static_cast<int>(map.size()), &error);
        EXPECT_NE(nullptr, compiled) << expression << " error at " << error;
        const double value = Tvr::te_eval(compiled);
        Tvr::te_free(compiled);
        return value;
    }

    // Gives the display order with empty folders included, which look like variables here because
    // only the name is kept. Tests that must tell them apart read the records and check for
    // identifier 0.
    std::vector<std::string> ListedNames()
    {
        std::vector<Tvr::VariableRecord> records;
        mDatabase->GetNamesAndEmptyFolders(records);
        std::vector<std::string> names;
        for (const Tvr::VariableRecord& record : records)
        {
            names.emplace_back(record.name);
        }
        return names;
    }

    int mPool = 0;
    Handle<VariableDatabase> mDatabase;
    std::vector<std::string> mEvents;
};

// The path form drops whitespace, lowers ASCII capitals, doubles each "_" and turns each "/" into
// a single "_". "Enemies/Boss Health_Max" thus becomes "enemies_bosshealth__max". The name form
// applies the same rules to the part after the last "/", giving "bosshealth__max".
TEST_F(VariableDatabaseTest, CanonicalFormsRemoveWhitespaceLowerCaseAndEncodeSeparators)
{
    struct Row
    {
        const char* name;
        const char* path;
        const char* canonicalName;
    };
    // The rows also fix what must not change: "%" stays, and bytes outside ASCII keep their case,
    // so "Ü" is not lowered.
    const Row rows[] = {
        {"Enemies/Boss Health_Max", "enemies_bosshealth__max", "bosshealth__max"},
        {"A/B", "a_b", "b"},
        {"A_B", "a__b", "a__b"},
        {" Sc\tore\r\n", "score", "score"},
        {"Folder / Sub Folder/ X", "folder_subfolder_x", "x"},
        {"100%f", "100%f", "100%f"},
        {"Ünïcode/Ä", "Ünïcode_Ä", "Ä"},
        // Every ASCII capital lowers, 'A' and 'Z' included; the bytes beside them stay.
        {"A", "a", "a"},
        {"Z", "z", "z"},
        {"@", "@", "@"},
        {"[", "[", "["},
        {"@AZ[`az{", "@az[`az{", "@az[`az{"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.path, mDatabase->CreateCanonicalPath(row.name)->CString());
        EXPECT_STREQ(row.canonicalName, mDatabase->CreateCanonicalName(row.name)->CString());
        // Canonicalize rewrites the string object it is given, so each row gets its own copy, and
        // the result must equal the path form, not the name form.
        Handle<Tvr::StringObject> text = Tvr::StringObject::CreateFromCString(row.name, mPool);
        VariableDatabase::Canonicalize(text);
        EXPECT_STREQ(row.path, text->CString());
    }
    // An empty handle has to be accepted; the check is simply that the call returns.
    VariableDatabase::Canonicalize(Handle<Tvr::StringObject>());
}

TEST_F(VariableDatabaseTest, ExactLookupIsCaseSensitiveAndCanonicalLookupPrefersTheFirstRegistered)
{
    // Both names are canonically "score". They remain two variables because creation compares
    // exact names, and the one created first answers canonical lookups.
    const uint64_t upper = mDatabase->Create("Score", 1);
    const uint64_t lower = mDatabase->Create("score", 2);
    const uint64_t boss = mDatabase->Create("Enemies/Boss Health", 3);
    ASSERT_NE(upper, lower);
    EXPECT_EQ(upper, mDatabase->GetIdentifier("Score"));
    EXPECT_EQ(lower, mDatabase->GetIdentifier("score"));
    EXPECT_EQ(0u, mDatabase->GetIdentifier("SCORE"));
    EXPECT_FALSE(mDatabase->Exists("SCORE"));
    EXPECT_EQ(upper, mDatabase->FindByNameOrPath("SCORE"));
    // A text without a folder can match the last part of a path: "boss health" becomes
    // "bosshealth", the canonical name of "Enemies/Boss Health". With a folder in the text the
    // whole path has to match.
    EXPECT_EQ(boss, mDatabase->FindByNameOrPath("boss health"));
    EXPECT_EQ(boss, mDatabase->FindByNameOrPath("enemies/BossHealth"));
    // A text naming a folder never falls back to a bare canonical name.
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath("Other/Boss Health"));
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath(nullptr));
    EXPECT_EQ(2.0, mDatabase->Get("score"));

    // The canonical forms pass to the other variable when their owner goes.
    mDatabase->Remove(upper);
    EXPECT_EQ(lower, mDatabase->FindByNameOrPath("SCORE"));
    EXPECT_EQ(0u, mDatabase->GetIdentifier("Score"));
}

// Doubling the underscore is what keeps the two apart: "A/B" has the path "a_b" and "A_B" has
// "a__b". With a single "_" for both, one variable would hide the other in expressions.
TEST_F(VariableDatabaseTest, FoldersAndUnderscoresDoNotCollide)
{
    const uint64_t folder = mDatabase->Create("A/B", 1);
    const uint64_t underscore = mDatabase->Create("A_B", 2);
    // Lookup texts are canonicalised too, so a canonical form with "_" is not found as itself.
    EXPECT_EQ(folder, mDatabase->FindByNameOrPath("a/b"));
    EXPECT_EQ(underscore, mDatabase->FindByNameOrPath("a_b"));
    // The lookup text goes through the same encoding, so "a__b" turns into "a____b", which neither
    // variable has. Expressions below use the canonical form directly, without encoding it again.
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath("a__b"));
    EXPECT_EQ(1.0, Evaluate("a_b"));
    EXPECT_EQ(2.0, Evaluate("a__b"));
}

TEST_F(VariableDatabaseTest, ExpressionBindingsListPathsThenDistinctNamesAndReadValuesInPlace)
{
    mDatabase->Create("Score", 1);
    EXPECT_EQ((std::vector<std::string>{"score"}), BindingNames());

    // Starts the second half from no variables, so "score" is not among the bindings compared
    // next.
    mDatabase->RemoveAll();
    const uint64_t flat = mDatabase->Create("enemies_boss", 4);
    mDatabase->Create("Enemies/Boss", 5);
    // Paths come first, then those canonical names that are not already bound. "enemies_boss" in
    // the root has the same path and name, "enemies__boss", and is bound once; "Enemies/Boss" adds
    // its path and then "boss". The expression below is therefore 4 + 5 * 10 = 54.
    EXPECT_EQ((std::vector<std::string>{"enemies__boss", "enemies_boss", "boss"}), BindingNames());
    EXPECT_EQ(4 + 5 * 10, Evaluate("enemies__boss + boss * 10"));
    // Value changes need no rebuild: the bindings point at the stored values.
    std::vector<Tvr::te_variable> map;
    mDatabase->AppendExpressionMap(map);
    Tvr::te_expr* compiled = Tvr::te_compile("enemies__boss", map.data(), static_cast<int>(map.size()), nullptr);
    ASSERT_NE(nullptr, compiled);
    // Written after compiling, with neither the map nor the expression rebuilt. The compiled
    // expression must yield 42 instead of the 4 it was created with.
    mDatabase->UpdateValue(flat, 42);
    EXPECT_EQ(42.0, Tvr::te_eval(compiled));
    Tvr::te_free(compiled);
}

TEST_F(VariableDatabaseTest, NamesStartingWithDigitOrUnderscoreAreBoundButNotAddressable)
{
    mDatabase->Create("2nd Place", 1);
    mDatabase->Create("_hidden", 2);
    EXPECT_EQ((std::vector<std::string>{"2ndplace", "__hidden"}), BindingNames());
    std::vector<Tvr::te_variable> map;
    mDatabase->AppendExpressionMap(map);
    // The names are present in the map, yet the parser does not accept an identifier that begins
    // with a digit or an underscore, so compiling fails with null. "_hidden" appears as "__hidden"
    // because its underscore is doubled.
    EXPECT_EQ(nullptr, Tvr::te_compile("2ndplace", map.data(), static_cast<int>(map.size()), nullptr));
    EXPECT_EQ(nullptr, Tvr::te_compile("__hidden", map.data(), static_cast<int>(map.size()), nullptr));
}

TEST_F(VariableDatabaseTest, CreateOverAnExistingNameStoresWithoutSetterAndNotifiesAsAValueChange)
{
    // The setter is passed as a plain function, so the lambda cannot capture and the counter must
    // be static. It is set to 0 on entry because a static keeps its value if the test is run again
    // in the same process.
    static int sSetterCalls = 0;
    sSetterCalls = 0;
    RecordingObserver observer("");
    const uint64_t identifier = mDatabase->Create("Score", 1);
    mDatabase->SetCustomGetterSetter(identifier, nullptr,
                                     [](double, uint64_t, Handle<Tvr::GameObjectReference>, int) { ++sSetterCalls; });
    // Registered only after the first Create, so that no "created" event is recorded and the list
    // shows just what the second Create causes.
    mDatabase->AddChangeObserver(&observer);
    VariableDatabase::SetUpdateVariableCallback(RecordHook);

    EXPECT_EQ(identifier, mDatabase->Create("Score", 7));
    EXPECT_EQ(7.0, mDatabase->Get(identifier));
    EXPECT_EQ(0, sSetterCalls);
    const std::string id = std::to_string(identifier);
    // The static hook runs before the observers. Creating over an existing name must report a
    // value change, not a creation, and returns the identifier the variable already has.
    EXPECT_EQ((std::vector<std::string>{"hook:" + id, "changed:" + id}), mEvents);
}

TEST_F(VariableDatabaseTest, CreateExplicitRefusesTakenAndZeroIdentifiers)
{
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);
    // The first call takes identifier 1. The next two, one for a taken identifier and one for 0,
    // must leave no trace: no event, no name, no value and no place in the listing.
    mDatabase->CreateExplicit(1, "This/X Position", 10);
    mDatabase->CreateExplicit(1, "Other", 20);
    mDatabase->CreateExplicit(0, "Zero", 30);
    EXPECT_STREQ("This/X Position", mDatabase->GetName(1));
    EXPECT_EQ(10.0, mDatabase->Get(1));
    EXPECT_EQ(0u, mDatabase->GetIdentifier("Other"));
    // The type is spelled out because Get also accepts a name: a bare 0 converts equally well to
    // an integer and to a null pointer, which makes the call ambiguous.
    EXPECT_EQ(0.0, mDatabase->Get(uint64_t{0}));
    EXPECT_EQ((std::vector<std::string>{"created:1"}), mEvents);
    EXPECT_EQ((std::vector<std::string>{"This/X Position"}), ListedNames());
}

TEST_F(VariableDatabaseTest, UnknownIdentifiersReadZeroIgnoreWritesAndNotifyNobodyExceptRemove)
{
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);
    VariableDatabase::SetUpdateVariableCallback(RecordHook);
    // Identifier 12345 was never created. Updating its value, name or accessors must neither
    // create it nor tell the hook or the observer.
    mDatabase->UpdateValue(12345, 3);
    mDatabase->UpdateName(12345, "Name");
    mDatabase->SetCustomGetterSetter(12345, nullptr, nullptr);
    EXPECT_EQ(0.0, mDatabase->Get(12345));
    EXPECT_EQ(nullptr, mDatabase->GetName(12345));
    EXPECT_EQ(nullptr, mDatabase->GetCanonicalName(0));
    EXPECT_FALSE(mDatabase->Exists(12345));
    EXPECT_TRUE(mEvents.empty());
    // Remove differs from the calls above: observers hear of it even if nothing was stored, so an
    // observer cannot assume that it knew the identifier.
    mDatabase->Remove(12345);
    EXPECT_EQ((std::vector<std::string>{"removed:12345"}), mEvents);
}

// Empty folders sit in the display order under identifier 0. Removing a variable takes its
// identifier out of that order, so without special care for 0 this call would wipe out the
// folders.
TEST_F(VariableDatabaseTest, RemovingIdentifierZeroKeepsEmptyFolders)
{
    const uint64_t identifiers[] = {0};
    const char* names[] = {"Enemies/Boss"};
    mDatabase->Reorder(identifiers, names, 1);
    mDatabase->Remove(0);
    EXPECT_EQ((std::vector<std::string>{"Enemies/Boss"}), ListedNames());
}

TEST_F(VariableDatabaseTest, RenameIsRefusedSilentlyForTakenNamesAndKeepsTheDisplayOrder)
{
    const uint64_t score = mDatabase->Create("Score", 1);
    const uint64_t lives = mDatabase->Create("Lives", 2);
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);
    // Three refused renames: to the name it already has, to a name another variable holds, and to
    // null. None of them raises an event.
    mDatabase->UpdateName(score, "Score");
    mDatabase->UpdateName(score, "Lives");
    mDatabase->UpdateName(score, nullptr);
    EXPECT_TRUE(mEvents.empty());

    mDatabase->UpdateName(score, "Stats/Points");
    EXPECT_EQ((std::vector<std::string>{"renamed:" + std::to_string(score)}), mEvents);
    EXPECT_EQ(0u, mDatabase->GetIdentifier("Score"));
    // The rename has to drop the old name from both the exact and the canonical lookup, and
    // register the new path "stats_points" and the new name "points".
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath("score"));
    EXPECT_EQ(score, mDatabase->FindByNameOrPath("points"));
    EXPECT_STREQ("points", mDatabase->GetCanonicalName(score));
    EXPECT_EQ((std::vector<std::string>{"Stats/Points", "Lives"}), ListedNames());
    // The bindings do not follow the display order: "Stats/Points" is still listed first, while
    // its path now comes after "lives". As before, "points" comes after the paths.
    EXPECT_EQ((std::vector<std::string>{"lives", "stats_points", "points"}), BindingNames());
    EXPECT_EQ(lives, mDatabase->GetIdentifier("Lives"));
}

TEST_F(VariableDatabaseTest, CustomSetterWritingItsOwnVariableDoesNotRecurse)
{
    // Statics again, since the setter lambda cannot capture. The raw pointer is only used inside
    // this test, while the fixture's handle keeps the database alive.
    static VariableDatabase* sDatabase = nullptr;
    static int sSetterCalls = 0;
    sDatabase = mDatabase.Get();
    sSetterCalls = 0;
    const uint64_t identifier = mDatabase->Create("Position", 0);
    mDatabase->SetCustomGetterSetter(identifier, nullptr,
                                     [](double value, uint64_t id, Handle<Tvr::GameObjectReference>, int)
                                     {
                                         ++sSetterCalls;
                                         // The object snaps to whole units and writes the variable back.
                                         sDatabase->UpdateValue(id, static_cast<int>(value));
                                     });
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);
    VariableDatabase::SetUpdateVariableCallback(RecordHook);

    // The setter receives 2.75 and writes 2 back through UpdateValue. That inner write stores and
    // notifies but must not call the setter again, hence one setter call and two hook and change
    // pairs. The final 2.0 shows that the outer write does not put 2.75 back afterwards.
    mDatabase->UpdateValue(identifier, 2.75);
    EXPECT_EQ(1, sSetterCalls);
    EXPECT_EQ(2.0, mDatabase->Get(identifier));
    const std::string id = std::to_string(identifier);
    EXPECT_EQ((std::vector<std::string>{"hook:" + id, "changed:" + id, "hook:" + id, "changed:" + id}), mEvents);

    // The setter is back in place for the next write.
    mDatabase->UpdateValue(identifier, 5.5);
    EXPECT_EQ(2, sSetterCalls);
}

TEST_F(VariableDatabaseTest, CustomGetterServesGetAndExpressionsThroughItsContext)
{
    // The stored value 1 is there to be told apart from the computed one: the getter returns twice
    // the identifier, so a read that bypassed it would show.
    const uint64_t identifier = mDatabase->Create("This/X Position", 1);
    mDatabase->SetCustomGetterSetter(
        identifier,
        [](uint64_t id, Handle<Tvr::GameObjectReference> owner, int pool) { return static_cast<double>(id) * 2.0; },
        nullptr);
    EXPECT_EQ(identifier * 2.0, mDatabase->Get(identifier));

    std::vector<Tvr::te_variable> map;
    mDatabase->AppendExpressionMap(map);
    ASSERT_EQ(2u, map.size());
    // A computed variable is bound as a closure, a function called with a context, where a plain
    // one is bound as a pointer to its value. There are two bindings, the path "this_xposition"
    // and the name "xposition".
    EXPECT_EQ(Tvr::TE_CLOSURE0, map[0].type);
    EXPECT_EQ(identifier * 2.0 + 1, Evaluate("xposition + 1"));

    // A copy keeps naming the source for its computed values; once the source is gone they read 0.
    Handle<VariableDatabase> copy = mDatabase->Duplicate(mPool);
    std::vector<Tvr::te_variable> copyMap;
    copy->AppendExpressionMap(copyMap);
    ASSERT_EQ(2u, copyMap.size());
    EXPECT_EQ(identifier * 2.0, VariableDatabase::CustomGetterCallback(copyMap[0].context));
    // Drops the source while the copy lives on. The context the copy handed out must remain usable
    // after that and notice that its database is gone, giving 0; a null context also gives 0.
    mDatabase = nullptr;
    EXPECT_EQ(0.0, VariableDatabase::CustomGetterCallback(copyMap[0].context));
    EXPECT_EQ(0.0, VariableDatabase::CustomGetterCallback(nullptr));
}

TEST_F(VariableDatabaseTest, ObserversAreCalledInOrderAndMayRemoveThemselves)
{
    // Changes the observer list while the database is walking through it: it takes out itself and
    // the observer after it. The walk must neither skip nor repeat an entry, nor call one that has
    // just been removed.
    class SelfRemovingObserver : public RecordingObserver
    {
    public:
        SelfRemovingObserver(VariableDatabase* database, RecordingObserver* next)
            : RecordingObserver("self-"), mDatabase(database), mNext(next)
        {
        }
        void OnVariableCreated(uint64_t identifier) override
        {
            // Records the event before removing itself, so the list proves that this observer was
            // reached.
            RecordingObserver::OnVariableCreated(identifier);
            mDatabase->RemoveChangeObserver(this);
            mDatabase->RemoveChangeObserver(mNext);
        }

    private:
        VariableDatabase* mDatabase;
        RecordingObserver* mNext;
    };
    RecordingObserver first("first-");
    RecordingObserver last("last-");
    SelfRemovingObserver middle(mDatabase.Get(), &last);
    mDatabase->AddChangeObserver(&first);
    // Adding the same observer twice must not make it hear each event twice, and the null that
    // follows is ignored.
    mDatabase->AddChangeObserver(&first);
    mDatabase->AddChangeObserver(nullptr);
    mDatabase->AddChangeObserver(&middle);
    mDatabase->AddChangeObserver(&last);
    mDatabase->CreateExplicit(5, "A", 0);
    mDatabase->CreateExplicit(6, "B", 0);
    // For variable 5 "first" and "self" are called, and "last" is not, as it was removed during
    // the same round. For variable 6 only "first" remains.
    EXPECT_EQ((std::vector<std::string>{"first-created:5", "self-created:5", "first-created:6"}), mEvents);
}

TEST_F(VariableDatabaseTest, ReorderRenamesIntoFoldersAndDropsLeftOutVariablesFromListing)
{
    const uint64_t a = mDatabase->Create("A", 1);
    const uint64_t b = mDatabase->Create("B", 2);
    const uint64_t c = mDatabase->Create("C", 3);
    // The two arrays are read in pairs. Identifier 0 makes its name an empty folder; any other
    // pair places the variable and gives it that name, so "B" moves to "Folder/B". C is in neither
    // array.
    const uint64_t identifiers[] = {0, b, a};
    const char* names[] = {"Empty", "Folder/B", "A"};
    mDatabase->Reorder(identifiers, names, 3);
    EXPECT_EQ((std::vector<std::string>{"Empty", "Folder/B", "A"}), ListedNames());
    EXPECT_EQ(b, mDatabase->FindByNameOrPath("folder/b"));
    // Left out: still readable, no longer listed.
    EXPECT_EQ(3.0, mDatabase->Get(c));

    // A negative count or a null array changes nothing, whereas a count of 0 is a valid order with
    // no entries and clears the listing.
    mDatabase->Reorder(identifiers, names, -1);
    mDatabase->Reorder(nullptr, names, 3);
    EXPECT_EQ((std::vector<std::string>{"Empty", "Folder/B", "A"}), ListedNames());
    mDatabase->Reorder(identifiers, names, 0);
    EXPECT_TRUE(ListedNames().empty());
}

TEST_F(VariableDatabaseTest, GetNamesHandsOutStablePrefixedAliasesAndSkipsBuiltIns)
{
    mDatabase->CreateExplicit(1, "This/X Position", 0);
    const uint64_t score = mDatabase->Create("Score", 1);
    mDatabase->SetSourceKind(static_cast<int32_t>(VariableDatabase::SourceKind::GameObject));
    const uint64_t folders[] = {0, 1, score};
    const char* names[] = {"Empty", "This/X Position", "Score"};
    mDatabase->Reorder(folders, names, 3);

    std::vector<Tvr::VariableRecord> first;
    // With the flag set, variable 1 is left out as a built-in one, and the folder is not a
    // variable, so one record remains. Its name has the given prefix and a "/" put in front:
    // "Parents/Score".
    mDatabase->GetNames(first, true, "Parents");
    ASSERT_EQ(1u, first.size());
    EXPECT_STREQ("Parents/Score", first[0].name);
    EXPECT_EQ(score, first[0].identifier);
    EXPECT_EQ(3, first[0].sourceKind);
    EXPECT_EQ(0u, first[0].ownerObjectIdentifier);

    std::vector<Tvr::VariableRecord> second;
    mDatabase->GetNames(second, true, "Parents");
    ASSERT_EQ(1u, second.size());
    // Compares the pointers, not the text: the same variable with the same prefix must get the
    // very same string on each call, so that callers may hold on to it.
    EXPECT_EQ(first[0].name, second[0].name);

    std::vector<Tvr::VariableRecord> all;
    // With the flag cleared the built-in variable comes back, but the folder still does not, which
    // gives two records for three places in the display order.
    mDatabase->GetNames(all, false, "");
    ASSERT_EQ(2u, all.size());
    EXPECT_STREQ("This/X Position", all[0].name);

    // The kept alias must not outlive the name it was made from, so after a rename the same
    // request yields the new text.
    mDatabase->UpdateName(score, "Points");
    std::vector<Tvr::VariableRecord> renamed;
    mDatabase->GetNames(renamed, true, "Parents");
    ASSERT_EQ(1u, renamed.size());
    EXPECT_STREQ("Parents/Points", renamed[0].name);
}

TEST_F(VariableDatabaseTest, EmptyAndWhitespaceNamesHaveNoCanonicalForm)
{
    // A name without visible characters is still a name: the variable gets an identifier and exact
    // lookup finds it. It has no canonical form, so it cannot be found that way and adds no
    // binding. Only a null name is refused, with identifier 0.
    const uint64_t empty = mDatabase->Create("", 1);
    const uint64_t blank = mDatabase->Create(" \t ", 2);
    EXPECT_NE(0u, empty);
    EXPECT_NE(0u, blank);
    EXPECT_EQ(0u, mDatabase->Create(nullptr, 3));
    EXPECT_EQ(empty, mDatabase->GetIdentifier(""));
    EXPECT_EQ(blank, mDatabase->GetIdentifier(" \t "));
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath("  "));
    EXPECT_TRUE(BindingNames().empty());
}

// The archive form written by hand from its definition: VRDB (u64 count), then per listed entry a VRNM
// holding the NUL-terminated name with a VREN (f64 value, u64 identifier) under it.
TEST_F(VariableDatabaseTest, SerializeMatchesTheArchiveFormByteForByte)
{
    // The identifiers have eight different bytes each, so a wrong byte order or a swapped half
    // would change the encoded result.
    mDatabase->CreateExplicit(0x1122334455667788ull, "Score", 2.5);
    mDatabase->CreateExplicit(0x0102030405060708ull, "Enemies/Boss Health", -1);
    // The order mixes a variable, a folder (0), another variable and 0x99, which no variable has.
    // It also differs from the order of creation, showing that the listing decides what is written
    // where.
    const uint64_t identifiers[] = {0x0102030405060708ull, 0, 0x1122334455667788ull, 0x99};
    const char* names[] = {"Enemies/Boss Health", "Enemies/Empty", "Score", "Missing"};
    mDatabase->Reorder(identifiers, names, 4);
    Handle<Archive> archive = NewArchive();
    mDatabase->Serialize(archive, -1, true);

    Handle<Archive> expected = NewArchive();
    // The count is 4 although only three entries follow: it is the length of the display order,
    // including 0x99, for which no entry is written.
    const unsigned char count[8] = {4, 0, 0, 0, 0, 0, 0, 0};
    const int vrdb = expected->Add(Tvr::MakeTypeID("VRDB"), -1, count, 8, true);
    // Each entry is the value and then the identifier, low byte first: 0x0102030405060708 is
    // stored as 8, 7, 6 and so on down to 1. The folder's identifier half is all zero.
    const unsigned char boss[16] = {0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 8, 7, 6, 5, 4, 3, 2, 1};
    const unsigned char folder[16] = {0, 0, 0, 0xE0, 0xFF, 0xFF, 0xEF, 0x47, 0, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char score[16] = {0, 0, 0, 0, 0, 0, 0x04, 0x40, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    const std::pair<const char*, const unsigned char*> entries[] = {
        {"Enemies/Boss Health", boss}, {"Enemies/Empty", folder}, {"Score", score}};
    for (const auto& [name, value] : entries)
    {
        // The length takes in the terminating NUL, which belongs to the stored name.
        const int vrnm = expected->Add(Tvr::MakeTypeID("VRNM"), vrdb, name, std::strlen(name) + 1, true);
        expected->Add(Tvr::MakeTypeID("VREN"), vrnm, value, 16, true);
    }

    EXPECT_EQ(Tvr::Test::EncodeArchive(archive), Tvr::Test::EncodeArchive(expected));

    // And back: the missing variable is not stored, the rest keeps its order, values and identifiers.
    Handle<VariableDatabase> read(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
    read->Deserialize(archive, -1, false);
    std::vector<Tvr::VariableRecord> records;
    read->GetNamesAndEmptyFolders(records);
    ASSERT_EQ(3u, records.size());
    EXPECT_STREQ("Enemies/Empty", records[1].name);
    EXPECT_EQ(0u, records[1].identifier);
    EXPECT_EQ(-1.0, read->Get(0x0102030405060708ull));
    EXPECT_EQ(0x1122334455667788ull, read->FindByNameOrPath("score"));
}

TEST_F(VariableDatabaseTest, EmptyDatabaseRoundTripsAsCountZeroAndClearsOnRead)
{
    Handle<Archive> archive = NewArchive();
    mDatabase->Serialize(archive, -1, false);
    const int vrdb = archive->FindChildIDByType(Tvr::MakeTypeID("VRDB"), -1);
    ASSERT_GE(vrdb, 0);
    // Starts at a value the archive does not contain, so the 0 expected below can only come from
    // the read.
    uint64_t count = 99;
    ASSERT_TRUE(archive->ReadValue(vrdb, count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(8u, archive->GetLength(vrdb));
    EXPECT_EQ(0, archive->GetChildCount(vrdb));

    Handle<VariableDatabase> target(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
    target->Create("Old", 1);
    RecordingObserver observer("");
    target->AddChangeObserver(&observer);
    target->Deserialize(archive, -1, false);
    // A read that replaces the contents reports the clearing as one event for the whole database,
    // with no separate "removed" for "Old".
    EXPECT_EQ((std::vector<std::string>{"all:0"}), mEvents);
    EXPECT_EQ(0u, target->GetIdentifier("Old"));
}

TEST_F(VariableDatabaseTest, DeserializeSkipsDamagedEntriesAndNamesEmptyOnes)
{
    Handle<Archive> archive = NewArchive();
    const int parent = archive->Add(Tvr::MakeTypeID("SCNE"), -1, "x", 1, true);
    // The count is far larger than the number of entries added below. Reading must end at the
    // entries that exist and not rely on this figure for its length.
    const int vrdb = archive->AddValue(Tvr::MakeTypeID("VRDB"), parent, uint64_t(0xFFFFFFFFFFFFull));
    // Adds one name entry and, unless value is null, its value entry below it. The lengths are
    // passed separately so that a case can cut a value short or leave off the terminator.
    auto addEntry = [&](const void* name, size_t nameLength, const void* value, size_t valueLength)
    {
        const int vrnm = archive->Add(Tvr::MakeTypeID("VRNM"), vrdb, name, nameLength, true);
        if (value != nullptr)
        {
            archive->Add(Tvr::MakeTypeID("VREN"), vrnm, value, valueLength, true);
        }
    };
    // Matches the stored layout of a value entry: eight bytes of value, then eight of identifier,
    // 16 in all with no padding between them.
    struct Stored
    {
        double value;
        uint64_t identifier;
    };
    const Stored unnamed{1.5, 11};
    const Stored untitledFolder{VariableDatabase::kEmptyFolderValue, 0};
    const Stored unterminated{2.5, 12};
    const Stored zeroIdentifier{3.5, 0};
    const Stored duplicate{4.5, 11};
    const Stored noName{5.5, 13};
    addEntry("", 1, &unnamed, sizeof(unnamed));
    addEntry("", 1, &untitledFolder, sizeof(untitledFolder));
    // Three bytes, so no terminator: the name must be taken by its length and still read as "Raw".
    addEntry("Raw", 3, &unterminated, sizeof(unterminated));
    // One byte short of the 16 a value entry needs, so the entry is dropped. The next ones are
    // dropped too: one has no value entry, the other has identifier 0 without the folder value.
    addEntry("Short", 6, &unnamed, 15);
    addEntry("NoValue", 8, nullptr, 0);
    addEntry("Zero", 5, &zeroIdentifier, sizeof(zeroIdentifier));
    // Identifier 11 was already read above. The later value 4.5 replaces 1.5, but the first name
    // and place stay, so "Again" is not listed.
    addEntry("Again", 6, &duplicate, sizeof(duplicate));
    // No name bytes at all, unlike the first two entries, which hold just a terminator and get a
    // substitute name. This one is skipped, as is the entry of an unknown type after it.
    addEntry(nullptr, 0, &noName, sizeof(noName));
    archive->Add(Tvr::MakeTypeID("XXXX"), vrdb, &noName, sizeof(noName), true);

    mDatabase->Deserialize(archive, parent, false);
    EXPECT_EQ((std::vector<std::string>{"Untitled Variable", "Untitled Folder", "Raw"}), ListedNames());
    EXPECT_EQ(4.5, mDatabase->Get(11));
    EXPECT_EQ(2.5, mDatabase->Get("Raw"));
    EXPECT_EQ(0.0, mDatabase->Get(uint64_t{0}));
    EXPECT_FALSE(mDatabase->Exists(13));
    EXPECT_EQ(11u, mDatabase->FindByNameOrPath("untitled variable"));
}

// A name another program wrote in Latin-1 is kept as stored (what names it by those bytes finds it) and said
// once, however often the file is read.
TEST_F(VariableDatabaseTest, ANameThatIsNotUtf8IsKeptAndSaidOnce)
{
    Handle<Archive> archive = NewArchive();
    const int parent = archive->Add(Tvr::MakeTypeID("PROJ"), -1, "x", 1, true);
    const int vrdb = archive->AddValue(Tvr::MakeTypeID("VRDB"), parent, uint64_t(2));
    struct Stored
    {
        double value;
        uint64_t identifier;
    };
    const Stored latin1{2.0, 21};
    const Stored plain{1.0, 22};
    // The single byte E9 is not valid UTF-8 when followed by "r". The length 8 is seven bytes of
    // name plus the NUL.
    const int first = archive->Add(Tvr::MakeTypeID("VRNM"), vrdb, "chapt\xE9r", 8, true);
    archive->Add(Tvr::MakeTypeID("VREN"), first, &latin1, sizeof(latin1), true);
    const int second = archive->Add(Tvr::MakeTypeID("VRNM"), vrdb, "chapter", 8, true);
    archive->Add(Tvr::MakeTypeID("VREN"), second, &plain, sizeof(plain), true);

    Tvr::Test::LogCapture log;
    // The problem count is shared by the whole process, so the test compares against its value
    // from before the reads instead of a fixed number.
    const uint64_t problems = Tvr::GetFileProblemCount();
    for (int read = 0; read < 3; ++read)
    {
        mDatabase->Deserialize(archive, parent, false);
    }
    EXPECT_EQ(2.0, mDatabase->Get("chapt\xE9r"));
    EXPECT_EQ(1.0, mDatabase->Get("chapter"));
    EXPECT_EQ(problems + 1, Tvr::GetFileProblemCount());
    const std::vector<std::string> lines = log.Messages();
    // The message itself must be valid UTF-8, so the bad byte shows up as EF BF BD, the
    // replacement character, while the stored name keeps E9. Three reads produce exactly one such
    // line.
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& line)
                               { return line.find("The variable \"chapt\xEF\xBF\xBDr\" has a name that is not UTF-8") !=
                                        std::string::npos; }));
}

TEST_F(VariableDatabaseTest, DeserializeReadsNothingFromMissingOrShortHeaders)
{
    struct Row
    {
        const char* label;
        size_t headerLength; // 0: no VRDB entry at all
        uint64_t count;
    };
    // In the last row the header is whole and says 0 while an entry exists beneath it: the entry
    // must not be read. The count thus limits the read from above, even though a count that is too
    // large does no harm.
    const Row rows[] = {{"absent", 0, 1}, {"short count", 4, 1}, {"count zero", 8, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        Handle<Archive> archive = NewArchive();
        const int parent = archive->Add(Tvr::MakeTypeID("PRNT"), -1, "x", 1, true);
        if (row.headerLength > 0)
        {
            // Copies only the first headerLength bytes of the count, which for "short count" is
            // half of it.
            const int vrdb = archive->Add(Tvr::MakeTypeID("VRDB"), parent, &row.count, row.headerLength, true);
            const int vrnm = archive->Add(Tvr::MakeTypeID("VRNM"), vrdb, "A", 2, true);
            const double stored[2] = {1.0, 0};
            uint64_t pair[2];
            // Puts the bit pattern of the double 1.0 in the first half unchanged; assigning it to
            // an integer would convert the value instead. The second half becomes identifier 77,
            // which the checks below look for.
            std::memcpy(pair, stored, sizeof(pair));
            pair[1] = 77;
            archive->Add(Tvr::MakeTypeID("VREN"), vrnm, pair, 16, true);
        }
        // A root-level database elsewhere must not be picked up for the parent's.
        Handle<VariableDatabase> other(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        other->CreateExplicit(88, "Elsewhere", 1);
        other->Serialize(archive, -1, false);

        Handle<VariableDatabase> target(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        // Present beforehand so that the empty display order shows a second rule: a replacing read
        // clears the database even when it finds nothing to read.
        target->Create("Old", 1);
        target->Deserialize(archive, parent, false);
        EXPECT_TRUE(target->GetDisplayOrder().empty());
        EXPECT_FALSE(target->Exists(77));
        EXPECT_FALSE(target->Exists(88));
    }
    mDatabase->Create("Kept", 1);
    // Without an archive the call does nothing, and existing variables stay.
    mDatabase->Deserialize(Handle<Archive>(), -1, true);
    EXPECT_TRUE(mDatabase->Exists("Kept"));
}

TEST_F(VariableDatabaseTest, MergeOverwritesKnownValuesSilentlyAndAppendsNewEntries)
{
    Handle<VariableDatabase> source(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
    source->CreateExplicit(100, "Shared", 5);
    source->CreateExplicit(200, "New", 6);
    const uint64_t order[] = {0, 100, 200};
    const char* names[] = {"Folder", "Shared", "New"};
    source->Reorder(order, names, 3);
    Handle<Archive> archive = NewArchive();
    source->Serialize(archive, -1, false);

    // Same identifier as in the source but another name and value, to show which of them a merge
    // takes over.
    mDatabase->CreateExplicit(100, "Shared Here", 1);
    const uint64_t listed[] = {0, 100};
    const char* listedNames[] = {"Folder", "Shared Here"};
    mDatabase->Reorder(listed, listedNames, 2);
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);
    VariableDatabase::SetUpdateVariableCallback(RecordHook);
    // Merging matches by identifier. Variable 100 takes the value 5 and keeps its name and place,
    // 200 is appended, and "Folder", which both sides have, is listed once.
    mDatabase->Deserialize(archive, -1, true);

    // Neither the hook nor the observer hears about a merge, even though a value has changed.
    EXPECT_TRUE(mEvents.empty());
    EXPECT_EQ(5.0, mDatabase->Get(100));
    EXPECT_STREQ("Shared Here", mDatabase->GetName(100));
    EXPECT_EQ((std::vector<std::string>{"Folder", "Shared Here", "New"}), ListedNames());
    EXPECT_EQ(6.0, Evaluate("new"));
}

TEST_F(VariableDatabaseTest, DuplicateIsIndependentAndKeepsSourceKindButNotObservers)
{
    mDatabase->SetSourceKind(1);
    const uint64_t score = mDatabase->Create("Score", 3);
    const uint64_t folder[] = {score, 0};
    const char* names[] = {"Score", "Folder"};
    mDatabase->Reorder(folder, names, 2);
    RecordingObserver observer("");
    mDatabase->AddChangeObserver(&observer);

    // A second pool shows that the copy belongs to the pool it was asked for, not to that of its
    // source.
    const int otherPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Handle<VariableDatabase> copy = mDatabase->Duplicate(otherPool);
    EXPECT_EQ(otherPool, copy->GetPool());
    EXPECT_EQ(1, copy->GetSourceKind());
    // The copy has the same identifiers, so the same number is used on both sides. Each change to
    // the copy must leave the source, its listing and its observer untouched.
    copy->UpdateName(score, "Points");
    copy->UpdateValue(score, 9);
    copy->Reorder(folder, names, 0);
    EXPECT_TRUE(mEvents.empty());

    EXPECT_STREQ("Score", mDatabase->GetName(score));
    EXPECT_EQ(3.0, mDatabase->Get(score));
    EXPECT_EQ(score, mDatabase->FindByNameOrPath("score"));
    EXPECT_EQ((std::vector<std::string>{"Score", "Folder"}), ListedNames());
    EXPECT_EQ(score, copy->FindByNameOrPath("points"));
    EXPECT_EQ(0u, copy->FindByNameOrPath("score"));
    // Bindings point at stored values, so this also shows that the source's bindings do not lead
    // into the copy, where the value is 9.
    EXPECT_EQ(3.0, Evaluate("score"));
}
TEST_F(VariableDatabaseTest, ManyVariablesStayFoundThroughRemovalsRenamesAndSharedCanonicalForms)
{
    // Enough entries for the indexes to grow several times; removing every third one and renaming every
    // fifth leaves entries whose lookups must still reach past the freed places.
    constexpr uint64_t kCount = 600;
    for (uint64_t i = 1; i <= kCount; ++i)
    {
        mDatabase->CreateExplicit(i, ("Group " + std::to_string(i % 7) + "/Item " + std::to_string(i)).c_str(), i);
    }
    for (uint64_t i = 3; i <= kCount; i += 3)
    {
        mDatabase->Remove(i);
    }
    // Multiples of 15 were removed by the loop before, so renaming them must be ignored and must
    // not bring them back.
    for (uint64_t i = 5; i <= kCount; i += 5)
    {
        mDatabase->UpdateName(i, ("Renamed/Item " + std::to_string(i)).c_str());
    }
    for (uint64_t i = 1; i <= kCount; ++i)
    {
        const std::string item = "item" + std::to_string(i);
        // Built in the form a user might type, not the canonical one. For 8 it is "group1/item8",
        // created as "Group 1/Item 8"; for 10 it is "Renamed/item10". Both the bare name and the
        // path must find the same variable.
        const std::string path = (i % 5 == 0 ? "Renamed/" : "group" + std::to_string(i % 7) + "/") + item;
        const uint64_t expected = i % 3 == 0 ? 0 : i;
        EXPECT_EQ(expected, mDatabase->FindByNameOrPath(item.c_str())) << item;
        EXPECT_EQ(expected, mDatabase->FindByNameOrPath(path.c_str())) << path;
    }
    // A canonical form shared by two variables passes to the lowest remaining identifier.
    mDatabase->CreateExplicit(9000, "Twin", 1);
    // All three names lose their spaces and capitals and become "twin". The identifiers fall as
    // they are created, so that first created and lowest identifier are different variables.
    mDatabase->CreateExplicit(8000, "t win", 2);
    mDatabase->CreateExplicit(7000, "T W I N", 3);
    EXPECT_EQ(9000u, mDatabase->FindByNameOrPath("twin"));
    mDatabase->Remove(9000);
    // 7000 wins over 8000 although it was created later. While the owner exists the first one
    // created keeps the form; identifiers decide only once it is gone.
    EXPECT_EQ(7000u, mDatabase->FindByNameOrPath("twin"));
    EXPECT_EQ(3.0, Evaluate("twin"));
}

TEST_F(VariableDatabaseTest, ReadingOverComputedVariablesLeavesPlainStoredOnes)
{
    mDatabase->CreateExplicit(1, "This/X Position", 0);
    mDatabase->CreateExplicit(2, "Speed", 0);
    Handle<Archive> archive = NewArchive();
    // Stored while both variables are plain and hold 0. The rename, the getters and the write that
    // follow are all things the read below has to undo.
    mDatabase->Serialize(archive, -1, false);
    mDatabase->UpdateName(2, "Velocity");
    const auto getter = [](uint64_t, Handle<Tvr::GameObjectReference>, int) { return 42.0; };
    mDatabase->SetCustomGetterSetter(1, getter, nullptr);
    mDatabase->SetCustomGetterSetter(2, getter, nullptr);
    mDatabase->UpdateValue(1, 5);

    mDatabase->Deserialize(archive, -1, false);
    for (const uint64_t identifier : {1u, 2u})
    {
        // The getter would give 42 here, so 0 shows that reading has removed it and that the
        // stored value counts again, not the 5 written before.
        EXPECT_EQ(0.0, mDatabase->Get(identifier)) << identifier;
    }
    EXPECT_STREQ("Speed", mDatabase->GetName(2));
    EXPECT_EQ(0u, mDatabase->FindByNameOrPath("velocity"));
    std::vector<Tvr::te_variable> map;
    mDatabase->AppendExpressionMap(map);
    for (const Tvr::te_variable& binding : map)
    {
        // The bindings must change back as well, from closures to pointers at the stored values.
        EXPECT_EQ(Tvr::TE_VARIABLE, binding.type) << binding.name;
    }
    EXPECT_EQ((std::vector<std::string>{"speed", "this_xposition", "xposition"}), BindingNames());
}
} // namespace

namespace
{
// Identifiers start at 1 and the array at 0, hence the subtraction: 1 gives "This/X Position".
// Identifiers outside 1 to 3 give null.
const char* DeferredName(uint64_t identifier)
{
    static const char* const kNames[] = {"This/X Position", "This/Local X Position", "This/Rotation"};
    return identifier >= 1 && identifier <= 3 ? kNames[identifier - 1] : nullptr;
}

// Gives 101 to 103 for the three variables, unlike the 0 they are created with, so a value read
// without the getter is noticed.
double DeferredGetter(uint64_t identifier, Handle<Tvr::GameObjectReference>, int)
{
    return 100.0 + static_cast<double>(identifier);
}

void DeferredSetter(double, uint64_t, Handle<Tvr::GameObjectReference>, int) {}

// Describes the variables by functions, so that names and accessors can be fetched when needed. It
// is handed over by address and, at file scope, outlives the databases that use it.
const VariableDatabase::DeferredVariables kDeferred{1, 3, DeferredName, DeferredGetter, DeferredSetter};

// Everything a caller can see of a database: its listing, lookups of every listed name and of a few
// others in every form, values, expression bindings and the stored bytes.
std::vector<std::string> Observe(VariableDatabase& database)
{
    std::vector<std::string> seen;
    // Stored first, before any other call could build what is deferred.
    Handle<Archive> archive(Tvr::ObjectTracker::CreateObject<Archive>(database.GetPool()));
    database.Serialize(archive, -1, false);
    const std::vector<unsigned char> bytes = Tvr::Test::EncodeArchive(archive);
    seen.push_back("bytes " + std::string(bytes.begin(), bytes.end()));
    std::vector<Tvr::VariableRecord> records;
    database.GetNamesAndEmptyFolders(records);
    // Fixed texts looked up whether or not such a variable is listed: different spellings of the
    // built-in names, and "Score" with "score" to tell exact lookup from canonical lookup.
    std::vector<std::string> names = {"this/xposition", "XPOSITION", "localxposition", "Score", "score", "x position"};
    for (const Tvr::VariableRecord& record : records)
    {
        seen.push_back(std::string(record.name) + "=" + std::to_string(record.identifier) + ":" +
                       std::to_string(database.Get(record.identifier)));
        names.push_back(record.name);
    }
    for (const std::string& name : names)
    {
        // Records both lookups for each text, since a shared name may resolve differently in the
        // two: first the canonical one, then the exact one.
        seen.push_back(name + "->" + std::to_string(database.FindByNameOrPath(name.c_str())) + "/" +
                       std::to_string(database.GetIdentifier(name.c_str())));
    }
    std::vector<Tvr::te_variable> bindings;
    database.AppendExpressionMap(bindings);
    for (const Tvr::te_variable& binding : bindings)
    {
        // The binding type is included so that a computed variable bound as a plain value would
        // count as a difference.
        seen.push_back(std::string("bind ") + binding.name + " " + std::to_string(binding.type));
    }
    return seen;
}

// The deferred variables as a database made them before deferring: created, then given accessors.
void SetUpEagerly(VariableDatabase& database)
{
    for (uint64_t identifier = 1; identifier <= 3; ++identifier)
    {
        // Variables already present, as after a read, keep their stored name and value; only
        // absent ones are created. The accessors are then set for all three in a second pass.
        if (!database.Exists(identifier))
        {
            database.CreateExplicit(identifier, DeferredName(identifier), 0.0);
        }
    }
    for (uint64_t identifier = 1; identifier <= 3; ++identifier)
    {
        database.SetCustomGetterSetter(identifier, DeferredGetter, DeferredSetter);
    }
}
} // namespace

// Deferred built-in variables must be indistinguishable from ones made at once: when set up on an empty
// database, and when read back from a file that begins with them, also beside user variables that share
// their names or canonical forms, values stored for them and a duplicate entry.
TEST_F(VariableDatabaseTest, DeferredVariablesBehaveAsVariablesMadeAtOnce)
{
    using Setup = void (*)(VariableDatabase&);
    // Each row applies the same changes to both databases after their setup. "alone" leaves them
    // as they are.
    const struct
    {
        const char* what;
        Setup fill;
    } rows[] = {
        {"alone", [](VariableDatabase&) {}},
        {"beside users",
         [](VariableDatabase& database)
         {
             // 0x10002 has exactly the name of built-in variable 1, and 0x10003 shares only its
             // canonical name "xposition". The last line writes to variable 1 itself, whose getter
             // goes on answering 101.
             database.CreateExplicit(0x10001, "Score", 4.0);
             database.CreateExplicit(0x10002, "This/X Position", 5.0);
             database.CreateExplicit(0x10003, "Other/x position", 6.0);
             database.UpdateValue(1, 7.5);
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Handle<VariableDatabase> eager(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        Handle<VariableDatabase> deferred(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        SetUpEagerly(*eager);
        deferred->SetUpDeferredVariables(&kDeferred);
        row.fill(*eager);
        row.fill(*deferred);
        EXPECT_EQ(Observe(*deferred), Observe(*eager));

        // Read back as a loaded game object reads its variables: over the set-up database, then the
        // accessors again. A duplicate entry of a built-in variable only sets its value.
        Handle<Archive> stored(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        eager->Serialize(stored, -1, false);
        const int list = stored->FindChildIDByType(Tvr::MakeTypeID("VRDB"), -1);
        // Adds a second entry for variable 3 beneath the list already written, with the header
        // count left as it was. The length 14 is the 13 characters and the NUL.
        const int duplicate = stored->Add(Tvr::MakeTypeID("VRNM"), list, "This/Rotation", 14, true);
        const struct
        {
            double value;
            uint64_t identifier;
        } again{9.25, 3};
        stored->AddValue(Tvr::MakeTypeID("VREN"), duplicate, again);
        Handle<VariableDatabase> eagerLoaded(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        Handle<VariableDatabase> deferredLoaded(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mPool));
        SetUpEagerly(*eagerLoaded);
        deferredLoaded->SetUpDeferredVariables(&kDeferred);
        eagerLoaded->Deserialize(stored, -1, false);
        deferredLoaded->Deserialize(stored, -1, false);
        // Reading leaves plain stored variables behind, so both sides need their accessors again.
        // Setting up twice on the same database must be harmless for the deferred form too.
        SetUpEagerly(*eagerLoaded);
        deferredLoaded->SetUpDeferredVariables(&kDeferred);
        EXPECT_EQ(Observe(*deferredLoaded), Observe(*eagerLoaded));
    }
}
