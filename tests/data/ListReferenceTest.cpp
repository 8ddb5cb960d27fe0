/*
 * Checks that a list reference stores where a list lives and looks the database up again at each
 * use. The scene, the project and the objects are imitated by one World, which the callbacks
 * installed by InstallFakes reach through the global gWorld. Because the callbacks read the world
 * when they run, a test can change mWorld directly and the next call on a reference sees the
 * change. The fixture creates the pool, the root and both databases, then points gWorld at them
 * and installs the callbacks. Teardown puts empty callbacks back before it clears gWorld.
 */
#include "engine/data/ListReference.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableScopes.h"

#include "tests/support/FakeObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
using Tvr::Handle;
using Tvr::ListDatabase;
using Tvr::ListReference;

// Stand-ins for the scene model's objects and references, reached only through the services.
struct FakeObject : Tvr::Object
{
    // The key of the object in World::objects and the value a reference to it stores. The fake
    // callbacks treat 0 as no object, so tests use other numbers.
    uint64_t persistent = 0;
    Handle<ListDatabase> lists;
};

using Tvr::Test::FakeReference;
using Tvr::Test::Unwrap;
using Tvr::Test::Wrap;

struct World
{
    // The scene, project and object callbacks compare their pool argument with this one and return
    // an empty handle for another pool.
    int pool = 0;
    Handle<ListDatabase> scene;
    Handle<ListDatabase> project;
    std::map<uint64_t, Handle<Tvr::GameObject>> objects; // the current scene's objects
};

// The callbacks capture nothing but still need the current test's state, so they go through this
// pointer. It does not own the world and is set from SetUp to TearDown; a callback run outside
// that span would follow a null pointer.
World* gWorld = nullptr;

// Fills the two callback tables through which the engine code reaches scenes and objects. Nothing
// in gWorld is read here, only inside the callbacks, so a database replaced in the world later is
// found without installing again.
void InstallFakes()
{
    Tvr::ListServices services;
    services.getCurrentSceneLists = [](int pool)
    { return gWorld->pool == pool ? gWorld->scene : Handle<ListDatabase>(); };
    services.getProjectLists = [](int pool) { return gWorld->pool == pool ? gWorld->project : Handle<ListDatabase>(); };
    services.getObjectLists = [](const Handle<Tvr::GameObject>& object) { return Unwrap<FakeObject>(object)->lists; };
    services.getObjectPersistentID = [](const Handle<Tvr::GameObject>& object)
    { return Unwrap<FakeObject>(object)->persistent; };
    // Object ids are made ten times the stored value, so a test can tell which of the two numbers
    // it got: value 3 gives id 30. A reference that names nothing gives -1.
    services.getObjectIDFromReference = [](const Handle<Tvr::GameObjectReference>& reference, int)
    {
        const uint64_t value = Unwrap<FakeReference>(reference)->value;
        return value == 0 ? int64_t(-1) : static_cast<int64_t>(value) * 10;
    };
    // Reverses the mapping above: id 40 stores 4. Ids of 0 and below both store 0, so at this
    // level -1 and 0 cannot be told apart.
    services.setReferenceFromObjectID = [](const Handle<Tvr::GameObjectReference>& reference, int64_t id)
    { Unwrap<FakeReference>(reference)->value = id > 0 ? static_cast<uint64_t>(id / 10) : 0; };
    Tvr::GetListServices() = services;

    Tvr::VariableScopes::Access access;
    access.findSceneObject = [](int pool, uint64_t identifier)
    {
        // find is used because operator[] would add an empty entry for an unknown identifier and
        // so change the scene under test.
        auto found = gWorld->objects.find(identifier);
        return gWorld->pool == pool && found != gWorld->objects.end() ? found->second : Handle<Tvr::GameObject>();
    };
    access.referenceValue = [](const Handle<Tvr::GameObjectReference>& reference)
    { return Unwrap<FakeReference>(reference)->value; };
    access.setReferenceValue = [](const Handle<Tvr::GameObjectReference>& reference, uint64_t value)
    { Unwrap<FakeReference>(reference)->value = value; };
    // Makes a new reference object on each call. Two references built from the same stored value
    // therefore name the same object without sharing a reference object.
    access.createMonitoredReference = [](uint64_t value, int pool)
    {
        FakeReference* reference = Tvr::ObjectTracker::CreateObject<FakeReference>(pool);
        reference->value = value;
        return Wrap<Tvr::GameObjectReference>(reference);
    };
    Tvr::VariableScopes::Install(access);
}

class ListReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWorld.pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mWorld.pool));
        // Kind 0 marks the scene's lists and kind 1 the project's. GetListReference hands these
        // numbers on to the references the tests check.
        mWorld.scene = NewDatabase(0);
        mWorld.project = NewDatabase(1);
        gWorld = &mWorld;
        InstallFakes();
    }
    // The callbacks are replaced while gWorld is still set, and the root goes last. If deleting
    // the root came first, a callback run during it could still reach the world being torn down.
    void TearDown() override
    {
        Tvr::GetListServices() = Tvr::ListServices();
        Tvr::VariableScopes::Install(Tvr::VariableScopes::Access());
        gWorld = nullptr;
        mRoot = Handle<Tvr::AppRoot>();
        Tvr::AppRoot::DeleteInstance(mWorld.pool);
    }

    Handle<ListDatabase> NewDatabase(uint32_t kind)
    {
        Handle<ListDatabase> database(Tvr::ObjectTracker::CreateObject<ListDatabase>(mWorld.pool));
        database->SetSourceKind(kind);
        return database;
    }
    // Gives the object its own database of kind 3 and enters it in the scene under its identifier.
    // A second object with the same identifier would replace the first in the map.
    Handle<Tvr::GameObject> AddObject(uint64_t persistent)
    {
        FakeObject* object = Tvr::ObjectTracker::CreateObject<FakeObject>(mWorld.pool);
        object->persistent = persistent;
        object->lists = NewDatabase(3);
        mWorld.objects[persistent] = Wrap<Tvr::GameObject>(object);
        return mWorld.objects[persistent];
    }
    uint64_t NamedList(const Handle<ListDatabase>& database, const char* name)
    {
        const uint64_t list = database->CreateList();
        database->SetListName(list, name);
        return list;
    }
    // Returns 0 both when there is no reference object and when there is one that names nothing.
    // Tests that need the difference also check mObject.Valid().
    static uint64_t ObjectOf(const ListReference& reference)
    {
        return reference.mObject.Valid() ? Unwrap<FakeReference>(reference.mObject)->value : 0;
    }

    World mWorld;
    Handle<Tvr::AppRoot> mRoot;
};

TEST_F(ListReferenceTest, ResolvesOnEveryUse)
{
    // No list 5 was ever created. Finding the database depends on the source kind and not on
    // whether the list exists in it.
    ListReference scene = mWorld.scene->GetListReference(5, Handle<Tvr::GameObject>());
    EXPECT_EQ(0u, scene.mSourceKind);
    EXPECT_TRUE(scene.GetSourceDatabase(mWorld.pool).Equal(mWorld.scene));
    // A scene change: the same reference now reaches the new scene's lists.
    Handle<ListDatabase> next = NewDatabase(0);
    mWorld.scene = next;
    EXPECT_TRUE(scene.GetSourceDatabase(mWorld.pool).Equal(next));

    ListReference project = mWorld.project->GetListReference(5, Handle<Tvr::GameObject>());
    EXPECT_TRUE(project.GetSourceDatabase(mWorld.pool).Equal(mWorld.project));

    Handle<Tvr::GameObject> object = AddObject(77);
    // The call goes to the scene's database, but the object given decides: the reference gets kind
    // 3 and names object 77 instead of taking kind 0.
    ListReference owned = mWorld.scene->GetListReference(5, object);
    EXPECT_EQ(3u, owned.mSourceKind);
    EXPECT_EQ(77u, ObjectOf(owned));
    EXPECT_TRUE(owned.GetSourceDatabase(mWorld.pool).Equal(Unwrap<FakeObject>(object)->lists));
    // The object left the scene, or no scene is loaded: nothing.
    mWorld.objects.clear();
    // The test still holds the object; only its entry in the scene's map is gone. The reference
    // keeps an identifier, so that is enough to make it resolve to nothing.
    EXPECT_FALSE(owned.GetSourceDatabase(mWorld.pool).Valid());
    mWorld.objects[77] = object;
    // The object was put back first, so the failure that follows can come only from the missing
    // scene.
    mWorld.scene = Handle<ListDatabase>();
    EXPECT_FALSE(owned.GetSourceDatabase(mWorld.pool).Valid());

    // Kinds 0, 1 and 3 were resolved above. Kind 2 is what an empty reference carries, and the
    // largest value shows that numbers far outside the range are handled too.
    for (uint32_t kind : {2u, 4u, 5u, 6u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(kind);
        ListReference other;
        other.mSourceKind = kind;
        EXPECT_FALSE(other.GetSourceDatabase(mWorld.pool).Valid()); // no session lists in this instance
    }
    // A pool without an engine instance resolves nothing.
    EXPECT_FALSE(project.GetSourceDatabase(Tvr::ObjectTracker::GetInstance()->CreatePool()).Valid());
}

TEST_F(ListReferenceTest, StoredRecordRoundTrips)
{
    ListReference reference;
    // Eight different bytes make a wrong order visible: the lowest, 0x88, has to come first and
    // 0x11 at offset 7, with the source kind starting at offset 8.
    reference.mList = 0x1122334455667788ull;
    reference.mSourceKind = 1;
    ListReference::Info info = reference.SerializeToInfo();
    unsigned char bytes[24];
    std::memcpy(bytes, &info, sizeof(bytes));
    EXPECT_EQ(0x88, bytes[0]);
    EXPECT_EQ(0x11, bytes[7]);
    EXPECT_EQ(1, bytes[8]);
    EXPECT_EQ(0u, info.object);

    ListReference restored;
    restored.DeserializeFromInfo(info, mWorld.pool);
    EXPECT_EQ(reference.mList, restored.mList);
    EXPECT_EQ(1u, restored.mSourceKind);
    EXPECT_FALSE(restored.mObject.Valid());

    ListReference owned = mWorld.scene->GetListReference(9, AddObject(1234));
    info = owned.SerializeToInfo();
    EXPECT_EQ(1234u, info.object);
    EXPECT_EQ(3u, info.sourceKind);
    restored.DeserializeFromInfo(&info, mWorld.pool);
    EXPECT_EQ(1234u, ObjectOf(restored));
    EXPECT_FALSE(restored.mObject.Equal(owned.mObject)); // a new reference object

    // restored held list 9 and object 1234 until here, so this also shows that a null record
    // clears old values instead of leaving them.
    restored.DeserializeFromInfo(nullptr, mWorld.pool);
    EXPECT_EQ(0u, restored.mList);
    EXPECT_EQ(2u, restored.mSourceKind);
    EXPECT_FALSE(restored.mObject.Valid());
}

TEST_F(ListReferenceTest, FindListByNameSearchesTheObjectFirst)
{
    Handle<Tvr::GameObject> object = AddObject(50);
    const uint64_t own = NamedList(Unwrap<FakeObject>(object)->lists, "Inventory");
    // The same name in the project is a decoy: were the project searched before the object, the
    // kind below would be 1 instead of 3.
    NamedList(mWorld.project, "Inventory");
    const uint64_t projectOnly = NamedList(mWorld.project, "Shop/Prices");
    const uint64_t sceneList = NamedList(mWorld.scene, "Prices");

    ListReference found = ListReference::FindListByName("inventory", object, mWorld.pool);
    EXPECT_EQ(own, found.mList);
    EXPECT_EQ(3u, found.mSourceKind);
    EXPECT_EQ(50u, ObjectOf(found));

    // The scene is searched before the project, whether or not an object is given.
    found = ListReference::FindListByName("Prices", Handle<Tvr::GameObject>(), mWorld.pool);
    EXPECT_EQ(sceneList, found.mList);
    EXPECT_EQ(0u, found.mSourceKind);
    // Neither the object nor the scene has this name, so the search reaches the project and the
    // result names no object. The scene's "Prices" does not match, as the part before the slash
    // belongs to the name.
    found = ListReference::FindListByName("shop/prices", object, mWorld.pool);
    EXPECT_EQ(projectOnly, found.mList);
    EXPECT_EQ(1u, found.mSourceKind);
    EXPECT_FALSE(found.mObject.Valid());

    // A miss returns the empty reference, list 0 with kind 2, and not the kind of the database
    // searched last.
    found = ListReference::FindListByName("Nowhere", object, mWorld.pool);
    EXPECT_EQ(0u, found.mList);
    EXPECT_EQ(2u, found.mSourceKind);
    found = ListReference::FindListByName(nullptr, object, mWorld.pool);
    EXPECT_EQ(0u, found.mList);
}

TEST_F(ListReferenceTest, FieldGlueTakesEditsBack)
{
    // The object's identifier is 3, and the field receives the object id made from it, 30, not the
    // identifier itself.
    ListReference reference = mWorld.scene->GetListReference(8, AddObject(3));
    FieldInstance field{};
    reference.InitFieldInstance(&field, nullptr);
    EXPECT_EQ(8u, field.value.identifier);
    EXPECT_EQ(3, field.listSource);
    EXPECT_EQ(30, field.listOwner);

    // Another object: written into the shared reference object, so copies follow.
    ListReference copy = reference;
    field.listOwner = 40;
    field.value.identifier = 9;
    reference.UpdateByFieldInstance(&field, nullptr, mWorld.pool);
    EXPECT_EQ(9u, reference.mList);
    EXPECT_EQ(4u, ObjectOf(copy));

    // 0 keeps a reference object that names nothing; -1 drops it.
    field.listOwner = 0;
    reference.UpdateByFieldInstance(&field, nullptr, mWorld.pool);
    EXPECT_TRUE(reference.mObject.Valid());
    EXPECT_EQ(0u, ObjectOf(reference));
    field.listOwner = -1;
    reference.UpdateByFieldInstance(&field, nullptr, mWorld.pool);
    EXPECT_FALSE(reference.mObject.Valid());
    // The reference object was dropped just before, so a positive owner has to create a new one:
    // id 20 stores 2.
    field.listOwner = 20;
    reference.UpdateByFieldInstance(&field, nullptr, mWorld.pool);
    EXPECT_EQ(2u, ObjectOf(reference));

    // The field still holds owner 20 from the step above, so the 0 below shows that a reference
    // without an object overwrites it.
    ListReference plain;
    plain.InitFieldInstance(&field, nullptr);
    EXPECT_EQ(0, field.listOwner);
    EXPECT_EQ(2, field.listSource);
}
} // namespace
