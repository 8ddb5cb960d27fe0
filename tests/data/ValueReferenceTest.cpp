/*
 * Tests a value that is either a literal number or a link to a variable, named by an identifier
 * and an optional object reference. Links are resolved through the accessor functions installed in
 * VariableScopes, and here those read a small fake world that the fixture builds for each test and
 * publishes through a global pointer. The accessors must therefore be installed before a test
 * creates a reference or resolves a link. The tests follow a value through lookup by identifier
 * and by name, saving and loading, exchange with editor fields, and pasting between scenes.
 */
#include "engine/data/ValueReference.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"

#include "tests/support/FakeObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
using Tvr::Handle;
using Tvr::ValueReference;
using Tvr::VariableDatabase;
using Tvr::VariableScopes;

// Stand-ins for the scene model's objects and references, reached only through the scope accessors.
struct FakeObject : Tvr::Object
{
    Handle<VariableDatabase> variables;
    // Empty for a top-level object, which ends the climb from a child to its ancestors.
    Handle<Tvr::GameObject> parent;
};

using Tvr::Test::FakeReference;
using Tvr::Test::Unwrap;
using Tvr::Test::Wrap;

// Holds what one engine instance would offer to a lookup. A database handle left empty stands for
// a scope that does not exist, as copied does outside the paste test.
struct World
{
    int pool = 0;
    Handle<VariableDatabase> scene;
    Handle<VariableDatabase> project;
    Handle<VariableDatabase> system;
    Handle<VariableDatabase> parameters;
    Handle<VariableDatabase> copied;
    // Keyed by the same persistent identifier that a reference stores, which is how a reference
    // leads to its object.
    std::map<uint64_t, Handle<Tvr::GameObject>> objects;
    bool readingScene = false;
};

// The accessor lambdas capture nothing, so this pointer is their only way to the running test's
// world. It is null outside a test, and they then answer with empty handles or false.
World* gWorld = nullptr;

// The member pointer picks the scope, so one check of world and pool serves all five database
// accessors. A foreign pool gets an empty handle, as if that scope did not exist.
Handle<VariableDatabase> In(int pool, Handle<VariableDatabase> World::*member)
{
    return gWorld != nullptr && gWorld->pool == pool ? gWorld->*member : Handle<VariableDatabase>();
}

VariableScopes::Access FakeAccess()
{
    VariableScopes::Access access;
    access.sceneVariables = [](int pool) { return In(pool, &World::scene); };
    access.projectVariables = [](int pool) { return In(pool, &World::project); };
    access.systemVariables = [](int pool) { return In(pool, &World::system); };
    access.actionParameters = [](int pool) { return In(pool, &World::parameters); };
    access.copiedSceneVariables = [](int pool) { return In(pool, &World::copied); };
    // Unlike its neighbours this one does not compare the pool.
    access.isReadingScene = [](int pool) { return gWorld != nullptr && gWorld->readingScene; };
    access.findSceneObject = [](int pool, uint64_t identifier)
    {
        // The count comes before the map is indexed, because operator[] would insert an empty
        // handle for an unknown identifier. The null check has to come first of all.
        if (gWorld == nullptr || gWorld->pool != pool || gWorld->objects.count(identifier) == 0)
        {
            return Handle<Tvr::GameObject>();
        }
        return gWorld->objects[identifier];
    };
    // The handle is read as a FakeObject, so it has to be one that AddObject made.
    access.objectVariables = [](const Handle<Tvr::GameObject>& object)
    { return Unwrap<FakeObject>(object)->variables; };
    access.objectParent = [](const Handle<Tvr::GameObject>& object) { return Unwrap<FakeObject>(object)->parent; };
    access.referenceValue = [](const Handle<Tvr::GameObjectReference>& reference)
    { return Unwrap<FakeReference>(reference)->value; };
    // Writes into the reference object itself, so every value that shares the reference sees the
    // new identifier.
    access.setReferenceValue = [](const Handle<Tvr::GameObjectReference>& reference, uint64_t value)
    { Unwrap<FakeReference>(reference)->value = value; };
    access.createMonitoredReference = [](uint64_t value, int pool)
    {
        FakeReference* reference = Tvr::ObjectTracker::CreateObject<FakeReference>(pool);
        reference->value = value;
        return Wrap<Tvr::GameObjectReference>(reference);
    };
    return access;
}

class ValueReferenceTest : public ::testing::Test
{
protected:
    // The pool comes first, because NewDatabase creates its objects in it. The world is published
    // and the accessors are installed last, when all the databases exist.
    void SetUp() override
    {
        mWorld.pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        // The numbers are the source kinds as this fixture uses them: 0 for the scene, 1 for the
        // project, 2 for the system, 3 for an object and 4 for action parameters.
        mWorld.scene = NewDatabase(0);
        mWorld.project = NewDatabase(1);
        mWorld.system = NewDatabase(2);
        mWorld.parameters = NewDatabase(4);
        gWorld = &mWorld;
        VariableScopes::Install(FakeAccess());
    }
    void TearDown() override
    {
        // An empty set of accessors replaces the fake ones, and the pointer is cleared because
        // mWorld is destroyed along with the fixture.
        VariableScopes::Install(VariableScopes::Access());
        gWorld = nullptr;
    }

    Handle<VariableDatabase> NewDatabase(int kind)
    {
        Handle<VariableDatabase> database(Tvr::ObjectTracker::CreateObject<VariableDatabase>(mWorld.pool));
        database->SetSourceKind(kind);
        return database;
    }

    // Goes through the installed accessors, so it works only while the fake ones are in place.
    Handle<Tvr::GameObjectReference> NewReference(uint64_t value)
    {
        return VariableScopes::CreateMonitoredReference(value, mWorld.pool);
    }

    // An object of the current scene with its own variables, owned by a reference naming it.
    Handle<Tvr::GameObject> AddObject(uint64_t persistentIdentifier, const Handle<Tvr::GameObject>& parent)
    {
        FakeObject* object = Tvr::ObjectTracker::CreateObject<FakeObject>(mWorld.pool);
        object->variables = NewDatabase(3);
        // The owner reference carries the identifier under which the object is registered below.
        // FindVariable can then hand out a reference that leads back to this object.
        object->variables->SetOwner(NewReference(persistentIdentifier));
        object->parent = parent;
        Handle<Tvr::GameObject> handle = Wrap<Tvr::GameObject>(object);
        // From here on findSceneObject can find the object. Adding a second one with the same
        // identifier would replace the first.
        mWorld.objects[persistentIdentifier] = handle;
        return handle;
    }

    static Handle<VariableDatabase> VariablesOf(const Handle<Tvr::GameObject>& object)
    {
        return Unwrap<FakeObject>(object)->variables;
    }

    // GoogleTest builds a new fixture for each test, so changes to the world do not carry over to
    // the next one.
    World mWorld;
};

TEST_F(ValueReferenceTest, LiteralNeedsNoEngineInstance)
{
    // Takes away the accessors that SetUp installed, so nothing below can reach a database.
    VariableScopes::Install(VariableScopes::Access());
    const int lonelyPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    ValueReference value;
    EXPECT_EQ(0.0, value.Get(lonelyPool));
    value.Set(2.5, lonelyPool);
    EXPECT_EQ(2.5, value.Get(lonelyPool));
    // A literal is read without regard to the pool, so even a number that was never created as a
    // pool will do.
    EXPECT_EQ(2.5, value.Get(12345));
    EXPECT_EQ(nullptr, value.GetName(lonelyPool));
    EXPECT_FALSE(value.FindVariableDatabase(lonelyPool).Valid());
    // A link with no scopes at all reads 0 and swallows writes.
    value.LinkToVariable(77, Handle<Tvr::GameObjectReference>());
    value.Set(9, lonelyPool);
    EXPECT_EQ(0.0, value.Get(lonelyPool));
    // Linking and writing through the link leave the stored literal as it was; Get simply stops
    // using it.
    EXPECT_EQ(2.5, value.GetLiteral());
}

TEST_F(ValueReferenceTest, ObjectVariablesAreFoundFromTheObjectOrAnyDescendant)
{
    Handle<Tvr::GameObject> boss = AddObject(500, Handle<Tvr::GameObject>());
    Handle<Tvr::GameObject> arm = AddObject(501, boss);
    // Only the boss holds the variable. The arm has a database of its own without it, so a lookup
    // from the arm has to climb.
    const uint64_t health = VariablesOf(boss)->Create("Health", 80);

    ValueReference fromBoss;
    fromBoss.LinkToVariable(health, NewReference(500));
    EXPECT_EQ(80.0, fromBoss.Get(mWorld.pool));
    EXPECT_STREQ("Health", fromBoss.GetName(mWorld.pool));

    ValueReference fromArm;
    fromArm.LinkToVariable(health, NewReference(501));
    // The lookup starts at object 501, does not find the identifier there and moves on to its
    // parent 500, so the 60 arrives in the boss's database.
    fromArm.Set(60, mWorld.pool);
    EXPECT_EQ(60.0, VariablesOf(boss)->Get(health));
    EXPECT_TRUE(fromArm.FindVariableDatabase(mWorld.pool).Equal(VariablesOf(boss)));

    // Without the object reference only the global scopes are searched: unresolved, it lands on the scene.
    ValueReference global;
    global.LinkToVariable(health, Handle<Tvr::GameObjectReference>());
    EXPECT_EQ(0.0, global.Get(mWorld.pool));
    EXPECT_TRUE(global.FindVariableDatabase(mWorld.pool).Equal(mWorld.scene));
    // The scene does not hold this identifier, so the write is dropped, and the boss keeps its 60.
    global.Set(5, mWorld.pool);
    EXPECT_EQ(60.0, VariablesOf(boss)->Get(health));

    // A reference naming an object outside the scene skips only the object step.
    const uint64_t score = mWorld.project->Create("Score", 3);
    ValueReference stray;
    // No object is registered under 999, so the object step yields nothing and the search goes on
    // to the project.
    stray.LinkToVariable(score, NewReference(999));
    EXPECT_EQ(3.0, stray.Get(mWorld.pool));
}

TEST_F(ValueReferenceTest, RemovedVariableReadsZeroIgnoresWritesAndHasNoName)
{
    const uint64_t score = mWorld.scene->Create("Score", 4);
    ValueReference value;
    value.LinkToVariable(score, Handle<Tvr::GameObjectReference>());
    EXPECT_EQ(4.0, value.Get(mWorld.pool));
    mWorld.scene->Remove(score);
    EXPECT_EQ(0.0, value.Get(mWorld.pool));
    // A write must not bring the removed variable back; the scene's database is still found, but
    // it no longer knows the identifier.
    value.Set(8, mWorld.pool);
    EXPECT_FALSE(mWorld.scene->Exists(score));
    EXPECT_EQ(nullptr, value.GetName(mWorld.pool));

    // With no current scene at all there is no database to land on.
    mWorld.scene = nullptr;
    // The scene is the last resort of the lookup, so without it the result is an empty handle, and
    // Get has to cope with that.
    EXPECT_FALSE(value.FindVariableDatabase(mWorld.pool).Valid());
    EXPECT_EQ(0.0, value.Get(mWorld.pool));
}

TEST_F(ValueReferenceTest, ResolutionOrderOfIdentifiersPutsTheSceneLast)
{
    // The same identifier in several scopes can only come from damaged data, but it shows the order.
    struct Row
    {
        const char* label;
        Handle<VariableDatabase> World::*owner;
    };
    // Each copy of the variable is named after its scope, so GetName tells which scope answered.
    // The member pointers let one loop fill all four databases.
    const Row order[] = {{"parameters", &World::parameters},
                         {"project", &World::project},
                         {"system", &World::system},
                         {"scene", &World::scene}};
    for (const Row& row : order)
    {
        (mWorld.*row.owner)->CreateExplicit(42, row.label, 0);
    }
    Handle<Tvr::GameObject> object = AddObject(700, Handle<Tvr::GameObject>());
    VariablesOf(object)->CreateExplicit(42, "object", 0);

    ValueReference value;
    // The object reference is what brings the object's own variables into the search, ahead of the
    // parameters.
    value.LinkToVariable(42, NewReference(700));
    // Peel the scopes away one by one, the object first.
    EXPECT_STREQ("object", value.GetName(mWorld.pool));
    // Each removal uncovers the next scope: object, parameters, project, system, scene. The value
    // itself is not touched, so each call has to resolve the link afresh.
    VariablesOf(object)->Remove(42);
    EXPECT_STREQ("parameters", value.GetName(mWorld.pool));
    mWorld.parameters->Remove(42);
    EXPECT_STREQ("project", value.GetName(mWorld.pool));
    mWorld.project->Remove(42);
    EXPECT_STREQ("system", value.GetName(mWorld.pool));
    mWorld.system->Remove(42);
    EXPECT_STREQ("scene", value.GetName(mWorld.pool));
}

TEST_F(ValueReferenceTest, FindVariableSearchesObjectsThenGlobalsWithTheSceneBeforeTheProject)
{
    Handle<Tvr::GameObject> parent = AddObject(800, Handle<Tvr::GameObject>());
    Handle<Tvr::GameObject> child = AddObject(801, parent);
    Handle<Tvr::GameObject> loner = AddObject(802, Handle<Tvr::GameObject>());
    const uint64_t objectScore = VariablesOf(parent)->Create("Score", 1);
    const uint64_t projectScore = mWorld.project->Create("Score", 2);
    const uint64_t sceneLives = mWorld.scene->Create("Stats/Lives", 3);
    mWorld.project->Create("Stats/Lives", 4);
    const uint64_t parameter = mWorld.parameters->Create("Parameters/Parameter 1", 5);
    mWorld.scene->Create("Parameter 1", 6);

    Handle<VariableDatabase> database;
    // Case does not matter in the name. The child has no such variable, so its parent answers, and
    // not the project, which has a Score too.
    ValueReference found = ValueReference::FindVariable("score", child, mWorld.pool, database);
    EXPECT_EQ(objectScore, found.GetVariableIdentifier());
    EXPECT_TRUE(database.Equal(VariablesOf(parent)));
    // The owner reference names the holder, so later reads start there.
    EXPECT_EQ(800u, found.SerializeToInfo().value);
    EXPECT_EQ(1.0, found.Get(mWorld.pool));

    found = ValueReference::FindVariable("Score", loner, mWorld.pool, database);
    EXPECT_EQ(projectScore, found.GetVariableIdentifier());
    EXPECT_TRUE(database.Equal(mWorld.project));
    // The match is global, so the result carries no object reference and later reads go straight
    // to the global scopes.
    EXPECT_FALSE(found.GetObjectReference().Valid());

    // Both the scene and the project have this name, and the scene's 3 wins over the project's 4.
    // By identifier the project would be asked before the scene.
    found = ValueReference::FindVariable("stats/lives", Handle<Tvr::GameObject>(), mWorld.pool, database);
    EXPECT_EQ(sceneLives, found.GetVariableIdentifier());
    EXPECT_EQ(3.0, found.Get(mWorld.pool));

    // Found although the folder part, the space and the capital are left out, and it is the action
    // parameter that comes back, not the scene's variable of similar name.
    found = ValueReference::FindVariable("parameter1", loner, mWorld.pool, database);
    EXPECT_EQ(parameter, found.GetVariableIdentifier());

    found = ValueReference::FindVariable("Nothing", child, mWorld.pool, database);
    EXPECT_TRUE(found.IsLiteral());
    EXPECT_EQ(0.0, found.GetLiteral());
    // The handle still held the database of the previous search, so a failed search has to clear
    // it.
    EXPECT_FALSE(database.Valid());
    found = ValueReference::FindVariable(nullptr, child, mWorld.pool, database);
    EXPECT_TRUE(found.IsLiteral());
}

TEST_F(ValueReferenceTest, InfoHoldsLiteralBitsOrIdentifierAndObject)
{
    ValueReference literal(2.5);
    const ValueReference::Info literalInfo = literal.SerializeToInfo();
    EXPECT_EQ(0u, literalInfo.variableIdentifier);
    // These are the bits of the double itself: 2.5 is 1.25 times 2, which gives the exponent field
    // 0x400 and a fraction starting with 4. An identifier of 0 marks the value field as a literal.
    EXPECT_EQ(0x4004000000000000ull, literalInfo.value);

    ValueReference linked;
    linked.LinkToVariable(1234, Handle<Tvr::GameObjectReference>());
    EXPECT_EQ(1234u, linked.SerializeToInfo().variableIdentifier);
    // For a link the same field holds the object's persistent identifier, and 0 means that there
    // is no object.
    EXPECT_EQ(0u, linked.SerializeToInfo().value);
    linked.LinkToVariable(1234, NewReference(555));
    EXPECT_EQ(555u, linked.SerializeToInfo().value);

    // Starts from 9 so that the check below proves that loading a link resets the old literal to
    // 0.
    ValueReference read(9.0);
    read.DeserializeFromInfo(ValueReference::Info{1234, 0}, mWorld.pool);
    EXPECT_EQ(1234u, read.GetVariableIdentifier());
    EXPECT_EQ(0.0, read.GetLiteral());
    EXPECT_FALSE(read.GetObjectReference().Valid());

    read.DeserializeFromInfo(ValueReference::Info{1234, 555}, mWorld.pool);
    EXPECT_EQ(555u, read.SerializeToInfo().value);

    read.DeserializeFromInfo(literalInfo, mWorld.pool);
    EXPECT_TRUE(read.IsLiteral());
    EXPECT_EQ(2.5, read.GetLiteral());
    // Loading a literal over a link must also drop the reference left from the load before it.
    EXPECT_FALSE(read.GetObjectReference().Valid());

    // NaN never equals itself, so the trip through the stored bits is checked with isnan.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ValueReference notANumber(nan);
    read.DeserializeFromInfo(notANumber.SerializeToInfo(), mWorld.pool);
    EXPECT_TRUE(std::isnan(read.GetLiteral()));

    // Null data gives the default, a literal 0, and does not keep the NaN loaded before.
    read.DeserializeFromInfo(nullptr, mWorld.pool);
    EXPECT_TRUE(read.IsLiteral());
    EXPECT_EQ(0.0, read.GetLiteral());
}

TEST_F(ValueReferenceTest, UpdateIdentifierAndValueWritesThroughTheSharedReference)
{
    ValueReference value;
    value.LinkToVariable(10, NewReference(100));
    // Copying a value does not duplicate its reference object; the rest of the test relies on both
    // pointing to the same one.
    const ValueReference earlierCopy = value;

    // The arguments are the variable identifier, the object identifier and the literal. Identifier
    // 0 makes the value a literal, yet the reference object is kept.
    value.UpdateIdentifierAndValue(0, 200, 7, mWorld.pool);
    EXPECT_TRUE(value.IsLiteral());
    EXPECT_EQ(7.0, value.Get(mWorld.pool));
    EXPECT_TRUE(value.GetObjectReference().Valid());

    value.UpdateIdentifierAndValue(11, 300, 7, mWorld.pool);
    EXPECT_EQ(11u, value.GetVariableIdentifier());
    // With an identifier given, the 7 is ignored and the literal becomes 0.
    EXPECT_EQ(0.0, value.GetLiteral());
    // The copy shares the reference object and follows the change.
    EXPECT_EQ(300u, earlierCopy.SerializeToInfo().value);

    // Object 0 makes this value let go of its reference but writes no 0 into the shared object, so
    // the copy stays at 300.
    value.UpdateIdentifierAndValue(12, 0, 7, mWorld.pool);
    EXPECT_FALSE(value.GetObjectReference().Valid());
    EXPECT_EQ(300u, earlierCopy.SerializeToInfo().value);

    // There is no reference left to write into, so a new one has to be made for 400.
    value.UpdateIdentifierAndValue(12, 400, 7, mWorld.pool);
    EXPECT_EQ(400u, value.SerializeToInfo().value);
}

TEST_F(ValueReferenceTest, FieldGlueTruncatesIntegersTowardZeroAndTakesEditsBack)
{
    const FieldInfo integerField{
        Tvr::MakeTypeID("INTF"), "Count", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0};
    const FieldInfo floatField{
        Tvr::MakeTypeID("FLTF"), "Speed", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0};
    struct Row
    {
        double literal;
        int32_t expected;
    };
    // Values beyond the 32-bit range are clamped to its ends. The lowest is written as a
    // subtraction because 2147483648 does not fit an int before the minus is applied.
    const Row rows[] = {{3.9, 3}, {-3.9, -3}, {0.0, 0}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.literal);
        FieldInstance instance{};
        // Mode and scope start with leftovers so that the checks below show them being
        // overwritten, not merely left at zero.
        instance.valueMode = 1;
        instance.variableScope = 99;
        ValueReference(row.literal).InitFieldInstance(&instance, &integerField);
        EXPECT_EQ(row.expected, instance.value.integer);
        EXPECT_EQ(0u, instance.variableId);
        EXPECT_EQ(0u, instance.variableScope);
        EXPECT_EQ(0, instance.valueMode);

        // Starts from another number so that the value read back can only come from the field. The
        // fraction is gone for good: 3.9 returns as 3.
        ValueReference back(123.0);
        back.UpdateByFieldInstance(&instance, &integerField, mWorld.pool);
        EXPECT_EQ(static_cast<double>(row.expected), back.Get(mWorld.pool));
    }
    FieldInstance nanInstance{};
    ValueReference(std::numeric_limits<double>::quiet_NaN()).InitFieldInstance(&nanInstance, &integerField);
    // Converting NaN to an integer is undefined in C++, so it needs a case of its own, which gives
    // 0.
    EXPECT_EQ(0, nanInstance.value.integer);

    FieldInstance floatInstance{};
    floatInstance.valueMode = 2;
    ValueReference(2.25).InitFieldInstance(&floatInstance, &floatField);
    // 2.25 and -0.5 are exact in a float, so plain equality is enough here.
    EXPECT_EQ(2.25f, floatInstance.value.number);
    // Mode 1 was reset to 0 in the rows above, but mode 2 is kept.
    EXPECT_EQ(2, floatInstance.valueMode);
    floatInstance.value.number = -0.5f;
    ValueReference fromFloat;
    fromFloat.UpdateByFieldInstance(&floatInstance, &floatField, mWorld.pool);
    EXPECT_EQ(-0.5, fromFloat.GetLiteral());

    // Linked: the slot is 0 and the object travels beside the identifier.
    ValueReference linked(5.0);
    linked.LinkToVariable(77, NewReference(600));
    // Shares the reference object, and so shows below whether an edit is written into it or
    // replaces it.
    const ValueReference sharing = linked;
    FieldInstance linkedInstance{};
    linked.InitFieldInstance(&linkedInstance, &integerField);
    EXPECT_EQ(0, linkedInstance.value.integer);
    EXPECT_EQ(77u, linkedInstance.variableId);
    EXPECT_EQ(600u, linkedInstance.variableScope);

    linkedInstance.variableId = 78;
    linkedInstance.variableScope = 601;
    linked.UpdateByFieldInstance(&linkedInstance, &integerField, mWorld.pool);
    EXPECT_EQ(78u, linked.GetVariableIdentifier());
    // For a link the 0 in the slot is only a filler and is not taken back, so the old literal 5
    // survives the edit.
    EXPECT_EQ(5.0, linked.GetLiteral());
    EXPECT_EQ(601u, sharing.SerializeToInfo().value);
    // Scope 0 means no object, and taking it back drops the reference.
    linkedInstance.variableScope = 0;
    linked.UpdateByFieldInstance(&linkedInstance, &integerField, mWorld.pool);
    EXPECT_FALSE(linked.GetObjectReference().Valid());

    // A null instance is ignored both ways, so the identifier from the last edit remains.
    linked.InitFieldInstance(nullptr, &integerField);
    linked.UpdateByFieldInstance(nullptr, &integerField, mWorld.pool);
    EXPECT_EQ(78u, linked.GetVariableIdentifier());
}

TEST_F(ValueReferenceTest, PastedGlobalLinksFollowTheDestinationScenesVariableOfTheSameName)
{
    Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mWorld.pool));
    root->SetupForEditor();
    // The instance installed the real scopes; the fixture's world stays in place.
    VariableScopes::Install(FakeAccess());
    // Stands for the scene the link was copied from. Its identifiers differ from the
    // destination's, and only the name Score exists in both.
    mWorld.copied = NewDatabase(0);
    mWorld.copied->CreateExplicit(10, "Score", 0);
    mWorld.copied->CreateExplicit(11, "Only In Source", 0);
    mWorld.scene->CreateExplicit(20, "Score", 0);

    struct Row
    {
        const char* label;
        ValueReference::Info info;
        bool readingScene;
        uint64_t expected;
    };
#ifdef TVR_EDITOR_BUILD
    const uint64_t remappedScore = 20;
#else
    const uint64_t remappedScore = 10; // only the editor's own instance remaps
#endif
    // In the first row 10 is looked up in the copied scene, gives the name Score, and that name
    // leads to 20 in the destination. The identifier stays as it is when the destination lacks the
    // name, the copied scene lacks the identifier, the link names an object, or a scene is being
    // read.
    const Row rows[] = {
        {"global score", {10, 0}, false, remappedScore}, {"missing in destination", {11, 0}, false, 11},
        {"unknown to the copy", {12, 0}, false, 12},     {"object variable", {10, 555}, false, 10},
        {"while a scene is read", {10, 0}, true, 10},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        // Set anew for each row before the value is loaded, because the remapping happens during
        // the load.
        mWorld.readingScene = row.readingScene;
        ValueReference value;
        value.DeserializeFromInfo(row.info, mWorld.pool);
        EXPECT_EQ(row.expected, value.GetVariableIdentifier());
    }
    // The checks in the loop are EXPECT, so a failed row does not skip this cleanup.
    Tvr::AppRoot::DeleteInstance(mWorld.pool);
}
} // namespace
