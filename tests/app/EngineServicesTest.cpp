/*
 * Checks that setting up an engine instance fills the shared service tables through which the data
 * and debug layers find variables, lists, scene objects and logs, and that each entry leads to the
 * right manager of the right instance. The tables are process-wide while the look-ups take a pool
 * number or an object, so one table serves several instances. The fixture empties the tables
 * before it creates its instance; an entry that works afterwards was therefore installed by that
 * setup. The last tests cover the debug log, which differs between the editor build and the
 * others.
 */
#include "engine/setup/EngineServices.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/core/ExpressionUtils.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListReference.h"
#include "engine/data/ListServices.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include "tests/support/SceneBuilder.h"
#include "tests/support/ScopedEngineServices.h"

#include <gtest/gtest.h>

#include <string>

namespace Tvr
{
namespace
{
// Default-constructed tables have no functions in them, so this removes every service at once. It
// runs before an instance is created, to prove that setup fills the tables, and again after the
// instances are deleted, so nothing installed by one test carries over to the next.
void ClearServiceTables()
{
    VariableScopes::Install(VariableScopes::Access());
    GetListServices() = ListServices();
    DebugManager::SetServices(DebugManager::Services());
}

// Global so that the captureless lambda placed in the variable table can return it.
Handle<VariableDatabase> gFakeProject;

class EngineServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearServiceTables();
        mRoot = NewInstance();
        mPool = mRoot->GetPool();
    }

    void TearDown() override
    {
        mRoot.Clear();
        // Covers every instance a test created, in creation order. Tests that obtain a root by
        // other means than NewInstance have to add its pool to mPools themselves, or it outlives
        // the test.
        for (int pool : mPools)
        {
            AppRoot::DeleteInstance(pool);
        }
        ClearServiceTables();
        gFakeProject.Clear();
    }

    // Builds an instance that is neither editor nor player: an AppRoot in a pool of its own,
    // completed by SharedSetup. The pool is noted for TearDown, so callers only need to let go of
    // their handles.
    Handle<AppRoot> NewInstance()
    {
        const int pool = ObjectTracker::GetInstance()->CreatePool();
        Handle<AppRoot> root(ObjectTracker::CreateObject<AppRoot>(pool));
        root->SharedSetup();
        mPools.push_back(pool);
        return root;
    }

    Handle<Scene> MakeCurrentScene() { return Tvr::Test::MakeCurrentScene(mRoot); }

    // An identifier of 0 means the object keeps the one it was created with; tests pass a number
    // only when they look the object up by it. An invalid parent leaves the object at the top
    // level. The object always lives in the fixture's pool, so the scene has to belong to mRoot.
    Handle<GameObject> AddObject(const Handle<Scene>& scene, uint64_t persistentIdentifier,
                                 const Handle<GameObject>& parent)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        if (persistentIdentifier != 0)
        {
            object->SetPersistentIdentifier(persistentIdentifier);
        }
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        scene->AddObject(object);
        return object;
    }

    std::vector<int> mPools;
    Handle<AppRoot> mRoot;
    int mPool = 0;
};

// Compares what each scope function returns with the object the instance itself hands out, by
// identity rather than by content. Where nothing can be found, the answer is an empty handle or 0,
// never an object of another scope.
TEST_F(EngineServicesTest, VariableScopesReachTheInstancesManagers)
{
    Handle<Project> project = mRoot->GetProject();
    EXPECT_TRUE(VariableScopes::ProjectVariables(mPool).Equal(project->GetProjectVariables()));
    EXPECT_TRUE(VariableScopes::SystemVariables(mPool).Equal(project->GetGlobalVariables()));
    EXPECT_TRUE(VariableScopes::ActionParameters(mPool).Equal(mRoot->GetActionMonitor()->GetParameterDatabase()));
    // Scopes nothing can serve yet stay absent rather than pointing somewhere wrong.
    EXPECT_FALSE(VariableScopes::CopiedSceneVariables(mPool).Valid());
    EXPECT_FALSE(VariableScopes::IsReadingScene(mPool));

    // Asked before there is a current scene on purpose: the same call has to fail now and succeed
    // below, so the function must look up the scene at each call.
    EXPECT_FALSE(VariableScopes::SceneVariables(mPool).Valid());
    Handle<Scene> scene = MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    EXPECT_TRUE(VariableScopes::SceneVariables(mPool).Equal(scene->GetSceneVariables()));

    Handle<GameObject> parent = AddObject(scene, 501, Handle<GameObject>());
    Handle<GameObject> child = AddObject(scene, 502, parent);
    EXPECT_TRUE(VariableScopes::FindSceneObject(mPool, 502).Equal(child));
    // Identifier 0 means no object, and 999 belongs to nothing in the scene; both give an empty
    // handle.
    EXPECT_FALSE(VariableScopes::FindSceneObject(mPool, 0).Valid());
    EXPECT_FALSE(VariableScopes::FindSceneObject(mPool, 999).Valid());
    EXPECT_TRUE(VariableScopes::ObjectParent(child).Equal(parent));
    EXPECT_FALSE(VariableScopes::ObjectParent(parent).Valid());
    EXPECT_TRUE(VariableScopes::ObjectVariables(child).Equal(child->GetVariables()));
    EXPECT_FALSE(VariableScopes::ObjectVariables(Handle<GameObject>()).Valid());

    Handle<GameObjectReference> reference = VariableScopes::CreateMonitoredReference(502, mPool);
    EXPECT_EQ(VariableScopes::ReferenceValue(reference), 502u);
    // Written through the scope function and read from the reference itself, which shows that the
    // handle refers to the same object on both sides.
    VariableScopes::SetReferenceValue(reference, 501);
    EXPECT_EQ(reference->GetValue(), 501u);
    EXPECT_EQ(VariableScopes::ReferenceValue(Handle<GameObjectReference>()), 0u);
    // Nothing to compare here: writing through an empty reference just has to return without
    // effect.
    VariableScopes::SetReferenceValue(Handle<GameObjectReference>(), 1);

    // A pool without an engine instance has no scopes at all.
    const int lonelyPool = ObjectTracker::GetInstance()->CreatePool();
    EXPECT_FALSE(VariableScopes::ProjectVariables(lonelyPool).Valid());
    EXPECT_FALSE(VariableScopes::SceneVariables(lonelyPool).Valid());
    EXPECT_FALSE(VariableScopes::FindSceneObject(lonelyPool, 502).Valid());
}

// Variable and list look-ups of the data layer find what the scene model and project hold.
TEST_F(EngineServicesTest, NamesResolveThroughTheRealScopes)
{
    Handle<Scene> scene = MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    Handle<GameObject> parent = AddObject(scene, 0, Handle<GameObject>());
    Handle<GameObject> child = AddObject(scene, 0, parent);
    parent->GetVariables()->Create("Gold", 40);
    mRoot->GetProject()->GetProjectVariables()->Create("Lives", 3);

    Handle<VariableDatabase> found;
    ValueReference gold = ValueReference::FindVariable("Gold", child, mPool, found);
    EXPECT_TRUE(found.Equal(parent->GetVariables()));
    EXPECT_EQ(gold.Get(mPool), 40);
    ValueReference lives = ValueReference::FindVariable("Lives", child, mPool, found);
    EXPECT_TRUE(found.Equal(mRoot->GetProject()->GetProjectVariables()));
    EXPECT_EQ(lives.Get(mPool), 3);

    Handle<ListDatabase> projectLists = mRoot->GetProject()->GetProjectLists();
    projectLists->SetListName(projectLists->CreateList(), "Inventory");
    Handle<ListDatabase> sceneLists = scene->GetListDatabase();
    sceneLists->SetListName(sceneLists->CreateList(), "Route");
    const ListReference inventory = ListReference::FindListByName("Inventory", child, mPool);
    // A list number of 0 would mean that the name was not found. The source database is checked as
    // well, because a number alone does not say whether it refers to a project list or a scene
    // list.
    EXPECT_NE(inventory.mList, 0u);
    EXPECT_TRUE(inventory.GetSourceDatabase(mPool).Equal(projectLists));
    const ListReference route = ListReference::FindListByName("Route", child, mPool);
    EXPECT_NE(route.mList, 0u);
    EXPECT_TRUE(route.GetSourceDatabase(mPool).Equal(sceneLists));
}

TEST_F(EngineServicesTest, ListServicesReachScenesAndObjects)
{
    // A reference to the live table, not a copy, so the calls below use whatever is installed at
    // that moment.
    const ListServices& services = GetListServices();
    EXPECT_TRUE(services.getProjectLists(mPool).Equal(mRoot->GetProject()->GetProjectLists()));
    EXPECT_FALSE(services.getCurrentSceneLists(mPool).Valid());
    Handle<Scene> scene = MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    EXPECT_TRUE(services.getCurrentSceneLists(mPool).Equal(scene->GetListDatabase()));
    Handle<GameObject> object = AddObject(scene, 701, Handle<GameObject>());
    EXPECT_TRUE(services.getObjectLists(object).Equal(object->GetLists()));
    EXPECT_EQ(services.getObjectPersistentID(object), 701u);
    EXPECT_EQ(services.getObjectPersistentID(Handle<GameObject>()), 0u);
}

// Every instance installs the real tables, whatever a test installed before; a scoped installation made
// afterwards holds until its scope ends and then puts back what it replaced.
TEST_F(EngineServicesTest, EveryInstanceInstallsTheRealTablesAndScopedInstallationsRestoreThem)
{
    // The fakes fill one entry per table and leave the others empty. That makes two things visible
    // later: whether the filled entry was replaced, and whether the empty ones were set.
    gFakeProject = Handle<VariableDatabase>(ObjectTracker::CreateObject<VariableDatabase>(mPool));
    VariableScopes::Access access;
    access.projectVariables = [](int) { return gFakeProject; };
    ListServices lists;
    lists.getProjectLists = [](int) { return Handle<ListDatabase>(); };
    DebugManager::Services debug;
    debug.mFindDebugManager = [](int) { return Handle<DebugManager>(); };

    VariableScopes::Install(access);
    GetListServices() = lists;
    DebugManager::SetServices(debug);
    // Creating a second instance is what triggers the installation. The project entry must lead to
    // the real project again instead of gFakeProject, and entries the fakes left empty must now be
    // set.
    Handle<AppRoot> other = NewInstance();
    EXPECT_TRUE(VariableScopes::ProjectVariables(other->GetPool()).Equal(other->GetProject()->GetProjectVariables()));
    EXPECT_NE(VariableScopes::Get().sceneVariables, nullptr);
    EXPECT_NE(GetListServices().getCurrentSceneLists, nullptr);
    EXPECT_NE(DebugManager::GetServices().mFindTimeManager, nullptr);

    {
        // A scoped installation replaces the whole table and does not merge: the project entry is
        // the fake one, and the entries the fake left out are null, although the real table had
        // them a moment before.
        Tvr::Test::ScopedVariableScopes scopes(access);
        Tvr::Test::ScopedListServices listServices(lists);
        Tvr::Test::ScopedDebugServices debugServices(debug);
        EXPECT_TRUE(VariableScopes::ProjectVariables(other->GetPool()).Equal(gFakeProject));
        EXPECT_EQ(VariableScopes::Get().sceneVariables, nullptr);
        EXPECT_EQ(GetListServices().getCurrentSceneLists, nullptr);
        EXPECT_EQ(DebugManager::GetServices().mFindTimeManager, nullptr);
    }
    // The three guards have ended, so the real tables are back. The check uses the first
    // instance's pool, which shows that the tables installed for the second one serve both.
    EXPECT_TRUE(VariableScopes::ProjectVariables(mPool).Equal(mRoot->GetProject()->GetProjectVariables()));
    EXPECT_NE(GetListServices().getCurrentSceneLists, nullptr);
    EXPECT_NE(DebugManager::GetServices().mFindTimeManager, nullptr);
}

// Objects read from a scene file keep their stored identifiers; value references still find their variables.
TEST_F(EngineServicesTest, VariablesOfObjectsReadFromASceneFileResolve)
{
    Handle<Scene> source(ObjectTracker::CreateObject<Scene>(mPool));
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
    source->AddObject(object);
    object->GetVariables()->Create("Gold", 40);
    // The source scene is only written out and never made current. What FindSceneObject returns
    // must therefore be the object read back from the archive, found under the identifier stored
    // with it.
    Tvr::Test::ShowSceneArchive(mRoot, SceneFile::Write(source, false, nullptr));
    Handle<GameObject> loaded = VariableScopes::FindSceneObject(mPool, object->GetPersistentIdentifier());
    ASSERT_TRUE(loaded.Valid());
    Handle<VariableDatabase> found;
    ValueReference gold = ValueReference::FindVariable("Gold", loaded, mPool, found);
    // The variable has to come from the loaded object's own database, with its value of 40 intact
    // after the trip through the file format.
    EXPECT_TRUE(found.Equal(loaded->GetVariables()));
    EXPECT_EQ(gold.Get(mPool), 40);
}

#ifdef TVR_EDITOR_BUILD
TEST_F(EngineServicesTest, EditorAndItsPlayersLogIntoTheEditorsDebugLog)
{
    Tvr::Test::TempFolder folder;
    Handle<AppRoot> editor = GetEditorRoot(true);
    // The editor instance lives in pool 0 and was not made by NewInstance, so it is listed here
    // for TearDown to delete.
    mPools.push_back(0);
    Handle<DebugManager> editorLog = editor->GetDebugManager();
    ASSERT_TRUE(editorLog.Valid());
    EXPECT_TRUE(FindDebugManager(0).Equal(editorLog));
    // No pool has been pushed yet, so the current instance resolves to the editor. The fixture's
    // own instance has no debug log, and asking for it by pool gives an empty handle rather than
    // the editor's log.
    EXPECT_TRUE(FindDebugManager(DebugManager::kCurrentInstance).Equal(editorLog));
    EXPECT_FALSE(mRoot->GetDebugManager().Valid());
    EXPECT_FALSE(FindDebugManager(mPool).Valid());
    // These settings must be made before the player is created below, because the player is
    // expected to start with them: the same break flag, filter and log path, but in a log object
    // of its own.
    editorLog->SetDebugFileName((folder.Path() + "/Last Run Log").c_str());
    editorLog->SetBreakOnError(true);
    editorLog->SetLogFilter(0x30);

    // A math error goes to the current instance's log as an Error line.
    te_expr* compiled = nullptr;
    // The expression stops after its operator, so parsing returns a non-zero result and leaves the
    // compiled pointer null. The name passed last appears in the logged message.
    EXPECT_NE(ExpressionUtils::PreParseExpression(StringObject::CreateFromCString("1 +", 0), &compiled, {}, "Move"), 0);
    EXPECT_EQ(compiled, nullptr);
    ASSERT_EQ(editorLog->GetTotalLogCount(), 1);
    EXPECT_EQ(editorLog->GetLogTagAbsolute(0), DebugTag::Error);
    EXPECT_NE(std::string(editorLog->GetLogTextAbsolute(0)).find("** Math expression error in Move"),
              std::string::npos);

    Handle<AppRoot> player = GetEditorPlayerRoot(true, 1);
    ASSERT_TRUE(player.Valid());
    mPools.push_back(player->GetPool());
    Handle<DebugManager> playerLog = player->GetDebugManager();
    ASSERT_TRUE(playerLog.Valid());
    EXPECT_FALSE(playerLog.Equal(editorLog));
    EXPECT_TRUE(FindDebugManager(player->GetPool()).Equal(playerLog));
    EXPECT_TRUE(playerLog->GetBreakOnError());
    EXPECT_EQ(playerLog->GetLogFilter(), 0x30u);
    ASSERT_TRUE(playerLog->GetLogPath().Valid());
    EXPECT_EQ(playerLog->GetLogPath()->GetStdString(), editorLog->GetLogPath()->GetStdString());

    // With the player pushed as the current instance, errors land in the player's log.
    PushCurrentPool(player->GetPool());
    EXPECT_TRUE(FindDebugManager(DebugManager::kCurrentInstance).Equal(playerLog));
    PopCurrentPool();
    player.Clear();
}
#else
// Outside the editor build no debug log exists, whether it is asked for through the player, by
// pool or as the current instance. A math error is then reported only by the non-zero result and
// the null pointer, and the captured output stays free of it.
TEST_F(EngineServicesTest, PlayersKeepNoDebugLog)
{
    Handle<AppRoot> player = GetPlayerRoot(true, 0);
    mPools.push_back(player->GetPool());
    EXPECT_FALSE(player->GetDebugManager().Valid());
    EXPECT_FALSE(FindDebugManager(player->GetPool()).Valid());
    EXPECT_FALSE(FindDebugManager(DebugManager::kCurrentInstance).Valid());
    Tvr::Test::LogCapture capture;
    te_expr* compiled = nullptr;
    EXPECT_NE(ExpressionUtils::PreParseExpression(StringObject::CreateFromCString("1 +", 0), &compiled, {}, "Move"), 0);
    EXPECT_EQ(compiled, nullptr);
    EXPECT_FALSE(capture.Contains("Math expression error"));
    player.Clear();
}
#endif
} // namespace
} // namespace Tvr
