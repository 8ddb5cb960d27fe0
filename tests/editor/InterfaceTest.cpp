// The editor interface on the editor's real engine instance: identifiers, usage events (counted by a
// local capture server), components, objects, selection and layers, each change through its undo step.
#include "editor/interface/AnalyticsManager.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/Fields.h"
#include "engine/data/ListDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/editor/EditorInstanceFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SceneBuilder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
namespace
{
// Counts the usage events posted to it, by name.
class CaptureServer
{
public:
    CaptureServer()
        : mServer(
              [this](httplib::Server& server)
              {
                  // Only posts to this path are kept, and the reply is an empty JSON object.
                  server.Post("/i/v0/e/",
                              [this](const httplib::Request& request, httplib::Response& response)
                              {
                                  // The server library runs its handlers on threads of its own, so
                                  // the bodies are touched only while this mutex is held.
                                  std::lock_guard<std::mutex> lock(mMutex);
                                  mBodies.push_back(request.body);
                                  response.set_content("{}", "application/json");
                              });
              })
    {
    }
    std::string Address() const { return mServer.Url(""); }
    // Waits until at least count events arrived (or the deadline passed), then answers the bodies.
    std::vector<std::string> Bodies(size_t count)
    {
        // The lock is taken afresh for each look and released during the sleep, so the handler can
        // append in between. A wait that runs out is not reported here: the caller gets a shorter
        // list and its counts fail.
        Tvr::Test::WaitFor(
            [&]
            {
                std::lock_guard<std::mutex> lock(mMutex);
                return mBodies.size() >= count;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        std::lock_guard<std::mutex> lock(mMutex);
        // A copy goes out, so callers can search it without holding the lock.
        return mBodies;
    }
    // Counts bodies, not occurrences: a body adds one at most. The closing quote in the searched
    // text keeps a name from matching a longer one that starts with it, and the match relies on
    // there being no space after the colon.
    size_t CountOf(const std::vector<std::string>& bodies, const std::string& name) const
    {
        size_t count = 0;
        for (const std::string& body : bodies)
        {
            count += body.find("\"event\":\"" + name + "\"") != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    LocalHttpServer mServer;
    std::mutex mMutex;
    std::vector<std::string> mBodies;
};
} // namespace

// Fixture for all the tests below. Its helpers build objects straight on the engine, past the
// editor interface, so they leave no undo step and a test can count from zero the steps made by
// the calls it is about.
class InterfaceTest : public EditorInstanceTest
{
protected:
    // Makes an object in the editor's pool, puts it in the scene and answers its identifier, whose
    // upper 32 bits are the pool and lower 32 bits the slot. A parent of 0 leaves it at the top
    // level.
    uint64_t AddObject(const char* name, uint64_t parent = 0, const char* layerPath = nullptr)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        object->GetName()->Set(name);
        mScene->AddObject(object);
        if (parent != 0)
        {
            // Index -1 appends: two children added one after the other end up at 0 and 1.
            object->SetParent(FindGameObjectByUniqueID(parent), -1);
        }
        if (layerPath != nullptr)
        {
            SetLayerPath(object, layerPath);
        }
        return object->GetUniqueID();
    }
    // Tests keep identifiers and resolve them again at each use, so the same number works before a
    // deletion and after its undo.
    Handle<GameObject> Object(uint64_t identifier) { return FindGameObjectByUniqueID(identifier); }

    // Points the analytics at the capture server, then sets the project's own switch. The two are
    // separate: with on false the manager is enabled and has an address, so only the switch can be
    // what holds events back. The client identifier is fixed because a test looks for it in the
    // posted text.
    void EnableStatistics(CaptureServer& server, bool on)
    {
        Handle<AnalyticsManager> analytics = mRoot->GetAnalyticsManager();
        analytics->SetServiceAddress(server.Address().c_str());
        analytics->Enable("0000000001.0000000002");
        mRoot->GetProject()->SetUsageStatisticsEnabled(on);
    }
};

/* Foundations */

TEST_F(InterfaceTest, IdentifiersResolveOnlyToLiveObjectsOfTheirKind)
{
    const uint64_t box = AddObject("Box");
    const uint64_t pool = box >> 32;
    const uint64_t slot = box & 0xFFFFFFFFu;
    // Most entries spoil one half of a good identifier and keep the other. 0x80000000 is negative
    // when read as a signed 32-bit number, while 0x7FFFFFF0 is positive but far beyond the slots
    // in use, so both ends of the range check are covered.
    const struct
    {
        const char* what;
        uint64_t identifier;
    } stale[] = {
        {"none", 0x0000000000000000ull | 0xFFFFFFFFull},      {"negative slot", (pool << 32) | 0x80000000ull},
        {"negative pool", (0x80000000ull << 32) | slot},      {"pool that does not exist", (77ull << 32) | slot},
        {"slot past the pool", (pool << 32) | 0x7FFFFFF0ull}, {"all bits", kNoObjectIdentifier},
    };
    // A look-up, a change and a query each get the bad identifiers, since each must refuse on its
    // own. The layer query answers -1 for them.
    for (const auto& entry : stale)
    {
        EXPECT_FALSE(FindObjectByUniqueID(entry.identifier).Valid()) << entry.what;
        EXPECT_FALSE(DeleteObject(entry.identifier)) << entry.what;
        EXPECT_EQ(-1, GetObjectLayer(entry.identifier)) << entry.what;
    }
    // The refused deletions must not have hit the good object, whose pool or slot several entries
    // share.
    EXPECT_TRUE(FindObjectByUniqueID(box).Valid());

    // A component's identifier names a live object of another kind: never taken for a game object.
    ASSERT_TRUE(AddComponentToObject(box, TagComponent::kTypeIdentifier));
    const uint64_t component = Object(box)->GetComponentList()[0]->GetUniqueID();
    EXPECT_TRUE(FindObjectByUniqueID(component).Valid());
    EXPECT_FALSE(FindGameObjectByUniqueID(component).Valid());
    EXPECT_FALSE(AddComponentToObject(component, TagComponent::kTypeIdentifier));
    EXPECT_FALSE(DeleteObject(component));
    EXPECT_EQ(nullptr, GetObjectName(component));

    // A destroyed object's identifier stays dead while its pool grows.
    Handle<GameObject> gone(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
    // Read before the handle is dropped, since afterwards there is nothing left to ask.
    const uint64_t goneIdentifier = gone->GetUniqueID();
    // The object was not put in a scene, so this handle was what kept it alive.
    gone = Handle<GameObject>();
    std::vector<Handle<GameObject>> many;
    // Two hundred new objects give the pool ample chance to use the freed slot again; the old
    // identifier must not resolve to whatever lands there.
    for (int i = 0; i < 200; ++i)
    {
        many.emplace_back(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
    }
    EXPECT_FALSE(FindObjectByUniqueID(goneIdentifier).Valid());
    // The answer for a dead identifier is all zero, scale included, so a zero scale here does not
    // describe a real object.
    ObjectInfo info = GetObjectInfo(goneIdentifier);
    EXPECT_EQ(nullptr, info.name);
    EXPECT_EQ(0.0f, info.positionX);
    EXPECT_EQ(0.0f, info.scaleX);
}

TEST_F(InterfaceTest, FileStemsAndListSources)
{
    // Both slashes separate folders, even mixed in one path, and only the last dot starts the
    // extension: Art\Hero.walk.png loses its folder, then .png, and leaves Hero.walk. A name that
    // is nothing but an extension leaves an empty stem.
    const struct
    {
        const char* path;
        const char* stem;
    } cases[] = {
        {"Art\\Hero.walk.png", "Hero.walk"},
        {"plain", "plain"},
        {"Art\\.png", ""},
        {"Art/Hero.png", "Hero"},
        {"Art/Sub\\Mixed.v2.ogg", "Mixed.v2"},
        {"C:\\Game\\Art\\Tree.PNG", "Tree"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.stem, FileStemFromPath(entry.path)) << entry.path;
    }

    const uint64_t box = AddObject("Box");
    // The first argument picks the owner of the lists: 0 the scene, 1 the project, 3 the object
    // named by the second argument. 2 and 4 give an invalid handle, as does 3 with an identifier
    // that has no object behind it.
    EXPECT_EQ(mScene->GetListDatabase().Get(), GetListDatabaseForSource(0, 0).Get());
    EXPECT_EQ(mRoot->GetProject()->GetProjectLists().Get(), GetListDatabaseForSource(1, 0).Get());
    EXPECT_EQ(Object(box)->GetLists().Get(), GetListDatabaseForSource(3, box).Get());
    EXPECT_FALSE(GetListDatabaseForSource(3, box + 999).Valid());
    EXPECT_FALSE(GetListDatabaseForSource(2, 0).Valid());
    EXPECT_FALSE(GetListDatabaseForSource(4, 0).Valid());

    // Room for 21 characters and the terminator. The dot at index 10 splits them into ten before
    // and ten after.
    char client[22];
    MakeAnalyticsClientId(client, sizeof(client));
    EXPECT_EQ(21u, std::string(client).size());
    EXPECT_EQ('.', client[10]);
}

TEST_F(InterfaceTest, UsageEventsGoOutOnlyWithTheStatisticsSwitchOn)
{
    CaptureServer server;
    EnableStatistics(server, false);
    CreateEmptyObject();
    SetObjectEnabled(AddObject("Quiet"), false);
    QueueOncePerSessionAnalyticsEvent("Variable_rename");
    // Nothing may pile up while the switch is off, or it would go out once the switch is turned
    // on.
    EXPECT_EQ(0u, mRoot->GetAnalyticsManager()->GetQueuedCount());

    // Switched on: counted from the next call, before any look-up (a stale identifier still counts).
    mRoot->GetProject()->SetUsageStatisticsEnabled(true);
    EXPECT_FALSE(DeleteObject(kNoObjectIdentifier));
    // Asked for twice, sent once. The call made while the switch was off must not have used up the
    // session's one event, or none would arrive here.
    QueueOncePerSessionAnalyticsEvent("Variable_rename");
    QueueOncePerSessionAnalyticsEvent("Variable_rename");
    FlushAnalyticsEvents();
    // One call, two events: one for adding an empty object and one for creating an object.
    CreateEmptyObject();
    // Selection changes count too, removal under the adding event; ClearSelection counts nothing.
    AddToSelection(kNoObjectIdentifier);
    RemoveFromSelection(kNoObjectIdentifier);
    SetSelection(kNoObjectIdentifier);
    ClearSelection();
    // Seven in all: one deletion, one rename, two from the creation, two under the adding event
    // and one for setting the selection. No flush follows the later calls, so the wait has to
    // cover their arrival.
    const std::vector<std::string> bodies = server.Bodies(7);
    EXPECT_EQ(2u, server.CountOf(bodies, "Selection_add"));
    EXPECT_EQ(1u, server.CountOf(bodies, "Selection_set"));
    EXPECT_EQ(1u, server.CountOf(bodies, "Scene_delete_game_object"));
    EXPECT_EQ(1u, server.CountOf(bodies, "Variable_rename"));
    EXPECT_EQ(1u, server.CountOf(bodies, "Scene_add_empty_game_object"));
    EXPECT_EQ(1u, server.CountOf(bodies, "Scene_create_game_object"));
    EXPECT_EQ(0u, server.CountOf(bodies, "Object_setDisabled"));
    EXPECT_EQ(7u, bodies.size());
    // The service's key order: api_key, event, distinct_id, then the session under properties.
    const std::string& body = bodies[0];
    // Position 0 means the body starts with this key; the comparison of positions below then fixes
    // the order of the next two.
    EXPECT_EQ(0u, body.find("{\"api_key\":"));
    EXPECT_LT(body.find("\"event\":"), body.find("\"distinct_id\":\"0000000001.0000000002\""));
    EXPECT_NE(std::string::npos, body.find("\"properties\":{\"$session_id\":\""));
}

TEST_F(InterfaceTest, APlayerInTheEditorTakesTheEditsWithoutUndoOrEvents)
{
    CaptureServer server;
    EnableStatistics(server, true);
    {
        Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
        ASSERT_TRUE(player.Valid());
        Handle<Scene> playerScene = MakeCurrentScene(player);
        const uint64_t made = CreateEmptyObject();
        ASSERT_NE(0u, made);
        // While the player exists, the interface acts on it: the pool half of the new identifier
        // is the player's, and the editor's own scene stays empty.
        EXPECT_EQ(player->GetPool(), static_cast<int>(made >> 32));
        EXPECT_EQ(1, playerScene->GetObjectCount());
        EXPECT_EQ(0, mScene->GetObjectCount());
        EXPECT_EQ(0, Steps());
        EXPECT_TRUE(DeleteObject(made));
        EXPECT_EQ(0, Steps());
        // No record, yet the object left the player's scene.
        EXPECT_EQ(0, playerScene->GetObjectCount());
        SelectAllObjects();
        EXPECT_EQ(0, GetSelectionCount());
    }
    // With the player gone the same calls reach the editor's instance again, and record steps.
    AppRoot::DeleteInstance(GetPlayerPool(0));
    const uint64_t made = CreateEmptyObject();
    EXPECT_EQ(mRoot->GetPool(), static_cast<int>(made >> 32));
    EXPECT_EQ(1, Steps());
    // Both events come from the last creation. Any event from the edits made on the player would
    // push the total past two.
    const std::vector<std::string> bodies = server.Bodies(2);
    EXPECT_EQ(1u, server.CountOf(bodies, "Scene_add_empty_game_object"));
    EXPECT_EQ(2u, bodies.size());
}

/* Components */

TEST_F(InterfaceTest, AddingAKindToTheSelectionIsOneRecordFirstStep)
{
    // With nothing selected there is nothing to add, and no empty step is left behind.
    AddTagComponentToSelection();
    EXPECT_EQ(0, Steps());

    const uint64_t ids[] = {AddObject("A"), AddObject("B"), AddObject("C")};
    for (uint64_t id : ids)
    {
        AddToSelection(id);
    }
    AddTagComponentToSelection();
    ASSERT_EQ(1, Steps());
    EXPECT_EQ("Add Tag", UndoTitle());
    for (uint64_t id : ids)
    {
        ASSERT_EQ(1u, Object(id)->GetComponentList().size());
    }
    // One undo takes the tag off all three objects, since the whole selection shares a single
    // step.
    mUndo->Undo();
    for (uint64_t id : ids)
    {
        EXPECT_TRUE(Object(id)->GetComponentList().empty());
    }
    mUndo->Redo();
    EXPECT_EQ(1u, Object(ids[2])->GetComponentList().size());

    // Body and shape after an older component; Undo takes both and keeps the older one.
    SetSelection(ids[0]);
    AddPhysicsComponentToSelection(true);
    EXPECT_EQ("Add Physics", UndoTitle());
    const auto& list = Object(ids[0])->GetComponentList();
    // The tag stays at index 0, the body follows at 1 and the shape at 2. Both new ones belong to
    // one step, which is why the single undo below leaves a list of one.
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(PhysicsComponent::kTypeIdentifier, list[1]->GetTypeIdentifier());
    EXPECT_EQ(PhysicsShapeComponent::kTypeIdentifier, list[2]->GetTypeIdentifier());
    mUndo->Undo();
    ASSERT_EQ(1u, Object(ids[0])->GetComponentList().size());
    EXPECT_EQ(TagComponent::kTypeIdentifier, Object(ids[0])->GetComponentList()[0]->GetTypeIdentifier());
}

TEST_F(InterfaceTest, APathOnAChildlessObjectGetsTwoPointSteps)
{
    const uint64_t walker = AddObject("Walker");
    SetSelection(walker);
    AddPathComponentToSelection();
    // Three steps: the path itself, then one for each of the two point objects, which become
    // children of the walker. Taking the whole thing back needs three undos.
    ASSERT_EQ(3, Steps());
    EXPECT_EQ("Add Path", std::string(mUndo->GetCheckpoint(0)->GetTitle()));
    EXPECT_EQ("Create Path Point Object", UndoTitle());
    Handle<PathComponent> path = Object(walker)->GetComponent<PathComponent>();
    ASSERT_TRUE(path.Valid());
    EXPECT_EQ(2, path->GetPointCount());
    EXPECT_EQ(2, Object(walker)->GetChildCount());
    // The second argument is the component's index in the object's list, here the path at 0.
    AddPathPoint(walker, 0);
    EXPECT_EQ(3, path->GetPointCount());
    // The last argument is the point's index from zero: with three points, 2 is the last one.
    RemovePathPoint(walker, 0, 2);
    EXPECT_EQ(2, path->GetPointCount());
    // Not a path, or outside the list: nothing.
    AddPathPoint(walker, 5);
    // Puts a tag at index 1, so the next call names a component that exists but is not a path.
    AddComponentToObject(walker, TagComponent::kTypeIdentifier);
    AddPathPoint(walker, 1);
    EXPECT_EQ(2, path->GetPointCount());
}

TEST_F(InterfaceTest, ComponentsByTypeDeletionAndBadIndexes)
{
    const uint64_t box = AddObject("Box");
    // The result does not tell whether a component was made: both calls answer true, yet the list
    // stays empty and no step is recorded.
    EXPECT_TRUE(AddComponentToObject(box, MakeTypeID("ZZZZ")));
    EXPECT_TRUE(AddComponentToObject(box, MakeTypeID("GOBJ")));
    EXPECT_TRUE(Object(box)->GetComponentList().empty());
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(nullptr, GetComponentTypeDescription(MakeTypeID("ZZZZ")));

    ASSERT_TRUE(AddComponentToObject(box, MakeTypeID("RDIM")));
    const StructDescription* description = GetComponentTypeDescription(MakeTypeID("RDIM"));
    ASSERT_NE(nullptr, description);
    // The expected titles are built from the type's description, so a renamed component does not
    // break the test.
    EXPECT_EQ(std::string("Add ") + description->name, UndoTitle());
    // Compared by address: the look-up by type and the look-up by object hand out the same
    // description.
    EXPECT_EQ(description, GetObjectComponentDescription(box, 0));
    EXPECT_EQ(nullptr, GetObjectComponentDescription(box, 1));
    EXPECT_EQ(nullptr, GetObjectComponentDescription(box, -1));
    EXPECT_EQ(nullptr, GetObjectComponentFields(box, 1));

    DeleteComponent(box, 1);
    DeleteComponent(box, -1);
    // The one step is the earlier addition; deletions outside the list record nothing.
    EXPECT_EQ(1, Steps());
    // The handle keeps the component alive through its deletion, so the address comparison after
    // the undo shows that the same instance came back and not a copy.
    const Handle<GameComponent> only = Object(box)->GetComponentList()[0];
    DeleteComponent(box, 0);
    EXPECT_EQ(std::string("Delete ") + description->name, UndoTitle());
    EXPECT_TRUE(Object(box)->GetComponentList().empty());
    mUndo->Undo();
    ASSERT_EQ(1u, Object(box)->GetComponentList().size());
    EXPECT_EQ(only.Get(), Object(box)->GetComponentList()[0].Get());

    ComponentCatalogue catalogue;
    GetSortedComponentNameRegistry(catalogue);
    ASSERT_GT(catalogue.count, 20);
    // Strictly less than its neighbour, so this checks for duplicates as well as for order.
    for (int32_t i = 1; i < catalogue.count; ++i)
    {
        EXPECT_LT(std::strcmp(catalogue.names[i - 1], catalogue.names[i]), 0);
    }
}

TEST_F(InterfaceTest, FieldWritesMergePerComponentUnderTheFirstTitle)
{
    const uint64_t box = AddObject("Picture");
    ASSERT_TRUE(AddComponentToObject(box, MakeTypeID("RDIM")));
    // Adding the component was a step too, so later counts are relative to this.
    const int32_t base = Steps();
    const StructDescription* description = GetObjectComponentDescription(box, 0);
    ASSERT_NE(nullptr, description);
    // Acts as the property panel does: fetch the component's fields, change some, mark them
    // modified, hand the array back. An ASSERT in here leaves only the lambda, not the test.
    auto write = [&](std::initializer_list<int32_t> ids, float value)
    {
        FieldInstance* fields = GetObjectComponentFields(box, 0);
        ASSERT_NE(nullptr, fields);
        for (int32_t id : ids)
        {
            FieldInstance* field = FindField(fields, *description, id);
            ASSERT_NE(nullptr, field);
            field->value.number = value;
            field->modified = true;
        }
        SetObjectComponentFields(box, 0, fields);
    };
    const int32_t opacity = MakeTypeID("RDOP");
    const int32_t cellX = MakeTypeID("CELX");
    const int32_t cellY = MakeTypeID("CELY");
    const char* firstLabel = description->fields[GetFieldIndex(*description, opacity)].label;
    ASSERT_NE(nullptr, firstLabel);
    write({opacity}, 0.5f);
    write({cellX}, 0.25f);
    // Two different fields of one component, written one after the other, share a step, and it
    // keeps the title of the first.
    EXPECT_EQ(base + 1, Steps());
    EXPECT_EQ(std::string("Change ") + firstLabel, UndoTitle());
    // The widget let go of the field: the next write starts a step of its own.
    StopUndoMerging();
    write({cellY}, 0.1f);
    EXPECT_EQ(base + 2, Steps());

    // Another step in between: the next write is a step of its own, and two fields at once say "Object".
    AddObject("Other");
    // This is the step in between, number base + 3; the object added on the line above records
    // none.
    CreateEmptyObject();
    write({cellX, cellY}, 0.75f);
    EXPECT_EQ(base + 4, Steps());
    EXPECT_EQ("Change Object", UndoTitle());
    // Nothing marked modified: applied, not recorded.
    write({}, 0.0f);
    EXPECT_EQ(base + 4, Steps());

    // Undoes, in turn, the pair of cells, the created object, the single cell and the merged first
    // step, which brings the count from base + 4 back to base. The component itself stays.
    for (int i = 0; i < 4; ++i)
    {
        mUndo->Undo();
    }
    const FieldInstance* after = GetObjectComponentFields(box, 0);
    // Opacity is back at its starting value of 1, so the merged step kept the state from before
    // its first write.
    EXPECT_FLOAT_EQ(1.0f, FindField(after, *description, opacity)->value.number);
}

// The field table writes into the component's own array and hands that array back: a text edited there is
// undone to the text before it.
TEST_F(InterfaceTest, TextEditsInTheComponentsOwnArrayUndoToTheTextBefore)
{
    const uint64_t box = AddObject("Tagged");
    ASSERT_TRUE(AddComponentToObject(box, TagComponent::kTypeIdentifier));
    const StructDescription* description = GetObjectComponentDescription(box, 0);
    ASSERT_NE(nullptr, description);
    const auto tagText = [&]
    {
        const FieldInstance* fields = GetObjectComponentFields(box, 0);
        const FieldInstance* field = FindField(fields, *description, MakeTypeID("TAGS"));
        // A missing field or a null text answers a question mark, so neither can pass for a tag in
        // the comparisons below.
        return std::string(field != nullptr && field->value.text != nullptr ? field->value.text : "?");
    };
    const auto write = [&](const char* text)
    {
        FieldInstance* fields = GetObjectComponentFields(box, 0);
        ASSERT_NE(nullptr, fields);
        FieldInstance* field = FindField(fields, *description, MakeTypeID("TAGS"));
        ASSERT_NE(nullptr, field);
        // This string is gone when the lambda returns, so the later reads hold only if the
        // interface has kept a copy of the text by then.
        std::string scratch = text;
        field->value.text = scratch.c_str();
        field->modified = true;
        SetObjectComponentFields(box, 0, fields);
        // Ends the step after each write. Without it Old and New would merge, and one undo would
        // skip past Old.
        StopUndoMerging();
    };
    write("First");
    mUndo->Undo();
    EXPECT_EQ("", tagText()) << "the tag as it was before any was set";
    write("Old");
    ASSERT_EQ("Old", tagText());
    write("New");
    ASSERT_EQ("New", tagText());
    EXPECT_EQ("Change Tag Name", UndoTitle());
    mUndo->Undo();
    EXPECT_EQ("Old", tagText());
    mUndo->Redo();
    EXPECT_EQ("New", tagText());
}

/* Objects */

TEST_F(InterfaceTest, CreatingAndDeletingObjects)
{
    int notified = 0;
    // The callback captures nothing, so it reaches the local counter through this static pointer,
    // which is set anew on each run.
    static int* sNotified = nullptr;
    sNotified = &notified;
    SetSceneChangedCallback([] { ++*sNotified; });
    const uint64_t made = CreateEmptyObject();
    ASSERT_NE(0u, made);
    EXPECT_EQ("Create Empty Object", UndoTitle());
    // One notification for the whole creation, although it also adds a component and changes the
    // selection.
    EXPECT_EQ(1, notified);
    Handle<RenderBoundsComponent> bounds = Object(made)->GetComponent<RenderBoundsComponent>();
    ASSERT_TRUE(bounds.Valid());
    EXPECT_EQ(1, bounds->GetBoundsMode());
    EXPECT_EQ(made, GetSelectedObject(0));
    EXPECT_EQ(1, Object(made)->GetLayer());

    // A parent with two children, the first child under the second position.
    const uint64_t parent = AddObject("Parent");
    const uint64_t first = AddObject("First", parent);
    const uint64_t second = AddObject("Second", parent);
    AddObject("Grandchild", first);
    ASSERT_TRUE(DeleteObject(parent));
    EXPECT_EQ("Delete Object", UndoTitle());
    // Still one more than before: adding objects directly does not notify, and deleting four
    // objects at once notifies a single time.
    EXPECT_EQ(2, notified);
    // The object made first was selected and survives the deletion, yet the selection ends up
    // empty.
    EXPECT_EQ(0, GetSelectionCount());
    EXPECT_EQ(1, mScene->GetObjectCount());
    mUndo->Undo();
    // Five again: the empty object, the parent, its two children and the grandchild. The indexes
    // below check that the children returned in their old order.
    EXPECT_EQ(5, mScene->GetObjectCount());
    EXPECT_EQ(0, Object(parent)->GetChildIndex(Object(first)));
    EXPECT_EQ(1, Object(parent)->GetChildIndex(Object(second)));
    EXPECT_EQ(1, Object(first)->GetChildCount());
    mUndo->Redo();
    EXPECT_EQ(1, mScene->GetObjectCount());
    mUndo->Undo();
    // The first undo brings the family back, the second takes away the empty object; the four
    // added directly have no step and remain.
    mUndo->Undo();
    EXPECT_EQ(4, mScene->GetObjectCount());

    // With no scene open nothing is made.
    AppRoot::DeleteInstance(0);
    // A new root takes the place of the deleted one, and the interface is installed on it before
    // the calls below. No scene is opened, so creation answers 0 and parenting is refused.
    mRoot = GetEditorRoot(true);
    InstallEditorInterface(mRoot);
    EXPECT_EQ(0u, CreateEmptyObject());
    EXPECT_FALSE(SetObjectParent(first, 0, 0));
    EXPECT_EQ(0u, FindObjectByPersistentId(1));
}

TEST_F(InterfaceTest, InfoEditsNamesMergePositionsDoNot)
{
    const uint64_t box = AddObject("Box");
    // Stands for a name being typed letter by letter, with a write after each key.
    const std::string typed[] = {"C", "Cr", "Cra"};
    for (const std::string& name : typed)
    {
        // Fetched afresh each time, so the name is the only difference from the object's current
        // state.
        ObjectInfo info = GetObjectInfo(box);
        info.name = name.c_str();
        SetObjectInfo(box, info);
    }
    EXPECT_EQ(1, Steps());
    EXPECT_STREQ("Cra", GetObjectName(box));
    ObjectInfo info = GetObjectInfo(box);
    info.positionX = 10.0f;
    SetObjectInfo(box, info);
    info.positionX = 20.0f;
    SetObjectInfo(box, info);
    // One merged step for the name plus one for each of the two positions.
    EXPECT_EQ(3, Steps());
    EXPECT_EQ("Change Position", UndoTitle());
    // Below the threshold: applied, not recorded.
    info.positionX = 20.000001f;
    SetObjectInfo(box, info);
    EXPECT_EQ(3, Steps());
    // Name and position at once: one step titled after the name.
    const std::string crate = "Crate";
    info = GetObjectInfo(box);
    info.name = crate.c_str();
    info.positionY = 5.0f;
    SetObjectInfo(box, info);
    EXPECT_EQ("Change Name", UndoTitle());
    // Four steps to take back: name with position, the move to 20, the move to 10 and the merged
    // typing.
    mUndo->Undo();
    mUndo->Undo();
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_STREQ("Box", GetObjectName(box));

    // Filled with 7 beforehand to show that a bad identifier leaves the outputs as they were
    // instead of clearing them.
    float x = 7, y = 7, rotation = 7, sx = 7, sy = 7;
    GetObjectTransform(kNoObjectIdentifier, x, y, rotation, sx, sy);
    EXPECT_EQ(7.0f, x);
    SetObjectTransform(box, 3.0f, 4.0f, 30.0f, 2.0f, 2.0f);
    GetObjectTransform(box, x, y, rotation, sx, sy);
    EXPECT_FLOAT_EQ(3.0f, x);
    EXPECT_FLOAT_EQ(4.0f, y);
    EXPECT_FLOAT_EQ(30.0f, rotation);
    // A flip negates the scale on its axis: 2 becomes -2, and a second flip gives 2 again.
    FlipObjectHorizontally(box);
    GetObjectTransform(box, x, y, rotation, sx, sy);
    EXPECT_FLOAT_EQ(-2.0f, sx);
    FlipObjectHorizontally(box);
    FlipObjectVertically(box);
    FlipObjectVertically(box);
    GetObjectTransform(box, x, y, rotation, sx, sy);
    EXPECT_FLOAT_EQ(2.0f, sx);
    EXPECT_FLOAT_EQ(2.0f, sy);
    SetObjectFlags(box, 6);
    EXPECT_EQ(6u, GetObjectFlags(box));
    EXPECT_EQ(0u, GetObjectFlags(kNoObjectIdentifier));

    // The persistent identifier leads back to the same object, and 0 means not found in both
    // directions.
    EXPECT_EQ(box, FindObjectByPersistentId(GetObjectPersistentId(box)));
    EXPECT_EQ(0u, FindObjectByPersistentId(0));
    EXPECT_EQ(0u, GetObjectPersistentId(kNoObjectIdentifier));
}

TEST_F(InterfaceTest, EnabledLockedAndParents)
{
    const uint64_t parent = AddObject("Parent");
    const uint64_t child = AddObject("Child", parent);
    // Set on the engine object itself, so it leaves no step to disturb the count.
    Object(parent)->SetEnabled(false);
    // The child's own switch is on already: under a disabled parent nothing changes, nothing is recorded.
    SetObjectEnabled(child, true);
    EXPECT_EQ(0, Steps());
    Object(parent)->SetEnabled(true);
    SetObjectEnabled(child, false);
    // The title carries the object's name, not a fixed word.
    EXPECT_EQ("Disable Child", UndoTitle());
    mUndo->Undo();
    EXPECT_TRUE(Object(child)->GetEnabledFlag());

    SetObjectLocked(child, true);
    EXPECT_EQ("Lock Child", UndoTitle());
    // Locking what is already locked must leave this count alone.
    const int32_t steps = Steps();
    SetObjectLocked(child, true);
    EXPECT_EQ(steps, Steps());

    // Into its own descendant: refused, nothing recorded.
    EXPECT_FALSE(SetObjectParent(parent, child, 0));
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(parent, Object(child)->GetParent()->GetUniqueID());

    const uint64_t last = AddObject("Last", parent);
    const uint64_t loose = AddObject("Loose");
    // Index 1 goes between the two existing children: Child, Loose, Last.
    ASSERT_TRUE(SetObjectParent(loose, parent, 1));
    EXPECT_EQ("Parent Object", UndoTitle());
    EXPECT_EQ(1, Object(parent)->GetChildIndex(Object(loose)));
    // Position 0 does not bring it to the front here: the parent is unchanged and Loose moves from
    // index 1 to 2, behind Last. The title differs from the one for a new parent.
    ASSERT_TRUE(SetObjectParent(loose, parent, 0));
    EXPECT_EQ("Change Parent", UndoTitle());
    EXPECT_EQ(2, Object(parent)->GetChildIndex(Object(loose)));
    // A parent of 0 detaches the object to the top level.
    ASSERT_TRUE(SetObjectParent(loose, 0, 0));
    EXPECT_EQ("Remove from Parent", UndoTitle());
    mUndo->Undo();
    EXPECT_EQ(parent, Object(loose)->GetParent()->GetUniqueID());
    // Undo puts Loose back at the end where it was, so Last is still at index 1.
    EXPECT_EQ(last, Object(parent)->GetChildren()[1]->GetUniqueID());
    EXPECT_FALSE(SetObjectParent(kNoObjectIdentifier, parent, 0));

    // Bounds without an image: nothing.
    const int32_t before = Steps();
    FitObjectBounds(parent);
    EXPECT_EQ(before, Steps());
}

/* Selection and layers */

TEST_F(InterfaceTest, SelectionAndLayerFolders)
{
    // The three layer paths are chosen to test folder matching: one in the folder itself, one in a
    // folder below it, and one whose name merely begins with the same letters.
    const uint64_t grunt = AddObject("Grunt", 0, "Enemies");
    const uint64_t bat = AddObject("Bat", 0, "Enemies/Flying");
    const uint64_t old = AddObject("Old", 0, "EnemiesOld");
    const uint64_t guide = AddObject("__Guide");
    const uint64_t child = AddObject("Wing", bat);

    AddToSelection(old);
    // Adding an object twice keeps one entry.
    AddToSelection(old);
    EXPECT_EQ(1, GetSelectionCount());
    EXPECT_EQ(kNoObjectIdentifier, GetSelectedObject(1));
    EXPECT_EQ(kNoObjectIdentifier, GetSelectedObject(-1));
    // Only EnemiesOld is selected, so a plain prefix comparison would wrongly answer true.
    EXPECT_FALSE(IsAnySelectedObjectInLayerFolder("Enemies"));
    EXPECT_TRUE(IsAnySelectedObjectInLayerFolder(""));
    // Taking out an object that is not selected changes nothing.
    RemoveFromSelection(grunt);
    EXPECT_EQ(1, GetSelectionCount());

    AddToSelection(grunt);
    AddToSelection(bat);
    EXPECT_TRUE(IsAnySelectedObjectInLayerFolder("Enemies"));
    EXPECT_TRUE(IsObjectSelected(bat));
    // The object's own selection does not count, only that of something below it.
    EXPECT_FALSE(HasSelectedDescendant(bat));
    AddToSelection(child);
    EXPECT_TRUE(HasSelectedDescendant(bat));
    RemoveFromSelection(child);
    // Drops Grunt from the folder and Bat from the folder below it; Old stays.
    DeselectObjectsInLayerFolder("Enemies");
    ASSERT_EQ(1, GetSelectionCount());
    EXPECT_EQ(old, GetSelectedObject(0));

    SelectAllObjects();
    // Grunt, Bat, Old and the child Wing, but not the guide, whose name starts with two
    // underscores.
    EXPECT_EQ(4, GetSelectionCount());
    EXPECT_FALSE(IsObjectSelected(guide));
    ClearSelection();
    EXPECT_EQ(0, GetSelectionCount());
    // Selection changes leave no undo steps.
    EXPECT_EQ(0, Steps());
}

TEST_F(InterfaceTest, MovingObjectsToLayersWithFolderEntries)
{
    const uint64_t a = AddObject("A");
    const uint64_t b = AddObject("B");
    const uint64_t c = AddObject("C", 0, "Props");
    // Parallel to the paths below: entry i of one belongs to entry i of the other. The three
    // entries in the middle have no object behind them.
    const uint64_t ids[] = {c, kNoObjectIdentifier, kNoObjectIdentifier, kNoObjectIdentifier - 5, a, b};
    const char* paths[] = {"Props", "Empty", "", nullptr, "Moved", ""};
    MoveObjectsToLayers(ids, paths, 6, 10);
    ASSERT_EQ(1, Steps());
    EXPECT_EQ("Move Layer(s)", UndoTitle());
    // Of the three entries without an object, only the one with the path Empty leaves a folder
    // entry.
    EXPECT_EQ(1, mScene->GetEmptyFolderCount());
    EXPECT_STREQ("Empty", mScene->GetEmptyFolderPath(0));
    // Folders and unresolved entries keep their positions in the run: the objects do not close the gaps.
    EXPECT_LT(GetObjectLayer(c), mScene->GetEmptyFolderLayer(0));
    EXPECT_LT(mScene->GetEmptyFolderLayer(0), GetObjectLayer(a));
    EXPECT_STREQ("Moved", GetObjectLayerPath(a));
    EXPECT_STREQ("", GetObjectLayerPath(b));
    EXPECT_STREQ("", GetObjectLayerPath(kNoObjectIdentifier));
    // The layers follow the order of the arrays: C, then A, then B.
    EXPECT_LT(GetObjectLayer(c), GetObjectLayer(a));
    EXPECT_LT(GetObjectLayer(a), GetObjectLayer(b));
    // One undo restores the paths and removes the folder entry as well.
    mUndo->Undo();
    EXPECT_STREQ("", GetObjectLayerPath(a));
    EXPECT_STREQ("Props", GetObjectLayerPath(c));
    EXPECT_EQ(0, mScene->GetEmptyFolderCount());

    const uint64_t both[] = {a, b};
    ChangeObjectsLayer(both, 2, 1);
    EXPECT_EQ("Change Layer", UndoTitle());
}
} // namespace Tvr::Test

/* Snapshots */

namespace Tvr::Test
{
// The steps build on each other: snapshot 0 holds all three objects until C is taken out, snapshot
// 1 is based on it, and snapshot 2 is recorded without a picture. Moving a block changes what the
// later indexes refer to.
TEST_F(InterfaceTest, SnapshotsRecordThumbnailsPreviewAndUndo)
{
    const uint64_t a = AddObject("A");
    const uint64_t b = AddObject("B");
    const uint64_t c = AddObject("C");
    // A 1280 × 720 grey stage picture, its top row white.
    std::vector<uint8_t> picture(1280u * 720u * 4u, 60);
    // Eight rows of 1280 pixels with four bytes each, 40960 bytes. A thumbnail row covers about
    // 8.6 rows of the picture (720 / 84), so the white fills most of the first one.
    std::fill(picture.begin(), picture.begin() + 1280 * 4 * 8, 255);
    // The last argument is the snapshot to base this one on; -1 means none, and all objects in the
    // scene are recorded.
    RecordSnapshot(picture.data(), 1280, 720, false, 4, -1);
    ASSERT_EQ(1, GetSnapshotCount());
    EXPECT_EQ("Record Snapshot", UndoTitle());
    EXPECT_STREQ("Untitled Snapshot", GetSnapshotName(0));
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    GetSnapshotImagePixels(0, &pixels, width, height);
    EXPECT_EQ(150, width);
    // The width is fixed at 150 and the height follows the picture, cut down to a whole number:
    // 150 × 720 / 1280 is 84.375, giving 84. The upright case below is 150 × 1280 / 720, or
    // 266.67, giving 266.
    EXPECT_EQ(84, height);
    ASSERT_NE(nullptr, pixels);
    // A bound instead of 255, since scaling may mix some grey into the row.
    EXPECT_GT(pixels[0], 200);
    EXPECT_EQ(266, ThumbnailHeight(720, 1280));
    for (uint64_t id : {a, b, c})
    {
        EXPECT_TRUE(IsObjectInSnapshot(GetObjectPersistentId(id), 0));
    }

    // A base of two objects gives a snapshot of those two; flipped, the white row is at the bottom.
    SetSelection(c);
    RemoveSelectionFromSnapshot(0);
    EXPECT_FALSE(IsObjectInSnapshot(GetObjectPersistentId(c), 0));
    RecordSnapshot(picture.data(), 1280, 720, true, 4, 0);
    EXPECT_TRUE(IsObjectInSnapshot(GetObjectPersistentId(a), 1));
    EXPECT_FALSE(IsObjectInSnapshot(GetObjectPersistentId(c), 1));
    GetSnapshotImagePixels(1, &pixels, width, height);
    // With the picture flipped, the first pixel comes from the grey part, which was filled with
    // 60.
    EXPECT_LT(pixels[0], 100);
    // Without a picture the snapshot is still recorded.
    RecordSnapshot(nullptr, 0, 0, false, 4, -1);
    ASSERT_EQ(3, GetSnapshotCount());

    // Previewing two snapshots, then leaving the preview, gives back the poses from before.
    SetObjectTransform(a, 100.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    // Snapshot 1 now holds A at 100 while snapshot 0 still has it at 0. The move to 300 that
    // follows makes the scene differ from snapshot 1.
    UpdateSnapshot(1, picture.data(), 1280, 720);
    EXPECT_EQ("Update Snapshot", UndoTitle());
    SetObjectTransform(a, 300.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(IsSceneSnapshotDirty(1));
    SelectSnapshot(1);
    EXPECT_FLOAT_EQ(100.0f, Object(a)->GetPosition().x);
    SelectSnapshot(0);
    EXPECT_FLOAT_EQ(0.0f, Object(a)->GetPosition().x);
    // Gives 300, the pose from before the first preview, and not the 100 shown in between: going
    // from one preview to another must not save the previewed pose as the scene's own.
    DeselectSnapshot();
    EXPECT_FLOAT_EQ(300.0f, Object(a)->GetPosition().x);

    RenameSnapshot(0, "Start");
    EXPECT_EQ("Rename Snapshot", UndoTitle());
    // Kept to show that undoing the deletion brings the same snapshot back to the same index, not
    // a new one in its place.
    const uint64_t first = mScene->GetSnapshotIdentifier(0);
    DeleteSnapshot(0);
    EXPECT_EQ("Delete Snapshot", UndoTitle());
    EXPECT_EQ(2, GetSnapshotCount());
    mUndo->Undo();
    EXPECT_EQ(first, mScene->GetSnapshotIdentifier(0));
    // The second undo reverses the rename, which lies below the deletion on the stack.
    mUndo->Undo();
    EXPECT_STREQ("Untitled Snapshot", GetSnapshotName(0));

    // Nothing selected adds nothing; a deleted object stays recorded.
    ClearSelection();
    // Empties the snapshot first, so anything found in it afterwards could only have come from the
    // next call.
    ClearSnapshotObjects(2);
    AddSelectionToSnapshot(2);
    EXPECT_FALSE(IsObjectInSnapshot(GetObjectPersistentId(a), 2));
    // Read while the object exists; an identifier that no longer resolves answers 0.
    const uint64_t persistentB = GetObjectPersistentId(b);
    DeleteObject(b);
    EXPECT_TRUE(IsObjectInSnapshot(persistentB, 0));
    // Index 7 is past the recorded snapshots: the name is null and the scene does not count as
    // changed.
    EXPECT_EQ(nullptr, GetSnapshotName(7));
    EXPECT_FALSE(IsSceneSnapshotDirty(7));
}
} // namespace Tvr::Test
