/*
 * Checks which variable or function a name in an expression refers to when several scopes define
 * it. The fixture starts an engine root, makes a scene current and hangs three objects below each
 * other in it. Each test puts variables into chosen scopes and mostly reads the outcome through
 * Evaluate, which fills a map for one object, compiles the text against it and evaluates the
 * result. Evaluate builds its map anew on each call, so a variable created or removed shows in the
 * very next evaluation.
 */
#include "engine/scene/ExpressionMap.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"

#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
class ExpressionMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the root is created in the pool, the scene needs a root that has been
        // through SharedSetup, and AddObject needs the scene. A failed ASSERT here keeps the test
        // body from running, while TearDown still runs.
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
        mScene = MakeCurrentScene();
        ASSERT_TRUE(mScene.Valid());
        mGrandparent = AddObject(Handle<GameObject>());
        mParent = AddObject(mGrandparent);
        mChild = AddObject(mParent);
    }

    void TearDown() override
    {
        // The handles are let go before DeleteInstance, so the fixture no longer refers to
        // anything in the pool when the instance goes.
        mChild.Clear();
        mParent.Clear();
        mGrandparent.Clear();
        mScene.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    Handle<Scene> MakeCurrentScene() { return Tvr::Test::MakeCurrentScene(mRoot); }

    Handle<GameObject> AddObject(const Handle<GameObject>& parent)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        mScene->AddObject(object);
        return object;
    }

    // NaN when the expression does not compile.
    double Evaluate(const char* text, const Handle<GameObject>& object)
    {
        ExpressionMap map;
        SetupExpressionMap(map, object, mPool);
        te_expr* compiled = nullptr;
        ExpressionUtils::PreParseExpression(StringObject::CreateFromCString(text, mPool), &compiled, map, "test");
        // The compiled expression holds pointers into the map's variables and must be evaluated
        // while map is in scope. A failed compile leaves compiled null, which te_free accepts.
        const double value = compiled != nullptr ? te_eval(compiled) : std::nan("");
        te_free(compiled);
        return value;
    }

    int mPool = 0;
    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    Handle<GameObject> mGrandparent;
    Handle<GameObject> mParent;
    Handle<GameObject> mChild;
};

// Every scope holds "Level" with its own value; taking it away from the nearest scope uncovers the next.
TEST_F(ExpressionMapTest, NearerScopesHideFartherOnes)
{
    Handle<Project> project = mRoot->GetProject();
    struct Scope
    {
        const char* name;
        Handle<VariableDatabase> database;
        double value;
    };
    // Listed from the nearest scope to the farthest, which the loops below rely on. The values
    // differ, so a result tells which scope answered.
    std::vector<Scope> scopes = {
        {"object", mChild->GetVariables(), 1},
        {"parent", mParent->GetVariables(), 2},
        {"grandparent", mGrandparent->GetVariables(), 3},
        {"session", mRoot->GetNetworkSync()->GetVariables(), 4},
        {"scene", mScene->GetSceneVariables(), 5},
        {"project", project->GetProjectVariables(), 6},
        {"globals", project->GetGlobalVariables(), 7},
    };
    std::vector<uint64_t> identifiers;
    for (const Scope& scope : scopes)
    {
        ASSERT_TRUE(scope.database.Valid()) << scope.name;
        identifiers.push_back(scope.database->Create("Level", scope.value));
    }
    // With all seven in place the object's 1 gives 10; once that is removed the parent's 2 gives
    // 20, and so on to 70 for the globals. The text asks for "level" while the variables are
    // called "Level", so case must not matter either.
    for (size_t i = 0; i < scopes.size(); ++i)
    {
        EXPECT_EQ(Evaluate("level * 10", mChild), scopes[i].value * 10) << "seen from the " << scopes[i].name;
        scopes[i].database->Remove(identifiers[i]);
    }
    // NaN is unequal to itself, so EXPECT_EQ could not test for it.
    EXPECT_TRUE(std::isnan(Evaluate("level", mChild)));
}

TEST_F(ExpressionMapTest, ObjectScopesAreSeenOnlyFromTheObjectAndItsDescendants)
{
    // The slash and the space belong to the variable's name; the text must not be read as a
    // division. The child and the parent see 40 + 1 = 41, while the grandparent stands above the
    // holder and falls through to the scene's 9 + 1 = 10.
    mParent->GetVariables()->Create("Inventory/Gold Coins", 40);
    mScene->GetSceneVariables()->Create("Inventory/Gold Coins", 9);
    EXPECT_EQ(Evaluate("Inventory/Gold Coins + 1", mChild), 41);
    EXPECT_EQ(Evaluate("Inventory/Gold Coins + 1", mParent), 41);
    EXPECT_EQ(Evaluate("Inventory/Gold Coins + 1", mGrandparent), 10);
    EXPECT_EQ(Evaluate("Inventory/Gold Coins + 1", Handle<GameObject>()), 10);
}

// A variable named like a common function hides it; where no variable has the name, the function serves.
TEST_F(ExpressionMapTest, VariablesHideTheCommonFunctions)
{
    EXPECT_EQ(Evaluate("max(2, 5)", mChild), 5);
    mChild->GetVariables()->Create("Max", 3);
    EXPECT_EQ(Evaluate("max + 1", mChild), 4);
    EXPECT_EQ(Evaluate("max(2, 5)", mParent), 5);
}

// Inside an object's expressions "time" and "deltaTime" are the object's clock, not the global variables.
TEST_F(ExpressionMapTest, ObjectsReadTheirClockAheadOfTheGlobalTime)
{
    Handle<TimeManager> time = mRoot->GetTimeManager();
    // 0.25 has an exact binary form, so the float delta compares equal to the double 0.25 below.
    time->SetFixedDelta(0.25f);
    time->NextFrame();
    time->NextFrame();
    Handle<VariableDatabase> globals = mRoot->GetProject()->GetGlobalVariables();
    globals->Create("time", 100);
    globals->Create("deltaTime", 50);

    EXPECT_DOUBLE_EQ(Evaluate("time", mChild), time->GetClock(0).mElapsed);
    EXPECT_DOUBLE_EQ(Evaluate("deltaTime", mChild), 0.25);
    EXPECT_EQ(Evaluate("time", Handle<GameObject>()), 100);
    EXPECT_EQ(Evaluate("deltaTime", Handle<GameObject>()), 50);
    // The object's own variable is nearer still.
    mChild->GetVariables()->Create("time", 7);
    EXPECT_EQ(Evaluate("time", mChild), 7);
}

TEST_F(ExpressionMapTest, WithoutInstanceOrSceneOnlyTheReachableScopesAndFunctionsRemain)
{
    ExpressionMap functionsOnly;
    ExpressionUtils::AddCommonFunctions(functionsOnly);

    ExpressionMap map;
    // The entry is there to be thrown away: the size check below holds only if the setup empties
    // the map before filling it.
    map.push_back({"stale", nullptr, TE_VARIABLE, nullptr});
    // No engine root is created in this pool, so there is no project, session or scene to take
    // variables from.
    const int lonelyPool = ObjectTracker::GetInstance()->CreatePool();
    SetupExpressionMap(map, Handle<GameObject>(), lonelyPool);
    EXPECT_EQ(map.size(), functionsOnly.size());

    mRoot->GetProject()->GetProjectVariables()->Create("Lives", 3);
    // Selecting a null asset leaves the manager without a current scene; the project's variables
    // must still be found.
    mRoot->GetSceneManager()->SelectScene(Handle<SceneAsset>());
    ASSERT_FALSE(mRoot->GetSceneManager()->GetCurrentScene().Valid());
    EXPECT_EQ(Evaluate("lives", Handle<GameObject>()), 3);
}
} // namespace
} // namespace Tvr
