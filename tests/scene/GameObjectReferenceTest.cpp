/*
 * Checks the 64-bit references that name game objects: how they resolve, how they convert to and
 * from the signed IDs an editor shows, and how a monitor rewrites them when identifiers change. It
 * also covers the proxy variables that expose an object's transform and the finder that looks
 * objects up in a list. Small reserved values stand for roles and channels, while others are
 * persistent identifiers looked up in the current scene. The fixture therefore runs an engine root
 * with a scene, and Make puts an object into that scene unless told not to.
 */
#include "engine/scene/GameObjectReference.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectFinder.h"
#include "engine/scene/ProxyVariables.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tvr::GameObject;
using Tvr::GameObjectReference;
using Tvr::Handle;
using Tvr::ReferenceMonitor;
using Tvr::Vector2;

namespace
{
class GameObjectReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        mRoot->SharedSetup();
        mScene = Tvr::Test::MakeCurrentScene(mRoot);
        ASSERT_TRUE(mScene.Valid());
    }

    void TearDown() override
    {
        // The hierarchy is taken apart while the root and the scene still exist. Then all handles
        // are let go, and only after that is the instance deleted.
        for (const Handle<GameObject>& object : mObjects)
        {
            object->BreakFromHierarchy();
        }
        mObjects.clear();
        mScene.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    // In the current scene unless told otherwise.
    Handle<GameObject> Make(bool inScene = true)
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        mObjects.push_back(object);
        // An object left out still has a persistent identifier, but a lookup through the current
        // scene does not find it.
        if (inScene)
        {
            mScene->AddObject(object);
        }
        return object;
    }

    Handle<GameObjectReference> Reference(uint64_t value)
    {
        // This reference is not handed to any monitor here; a test that wants it followed
        // registers it itself.
        Handle<GameObjectReference> reference(Tvr::ObjectTracker::CreateObject<GameObjectReference>(mPool));
        reference->SetValue(value);
        return reference;
    }

    Handle<ReferenceMonitor> MakeMonitor()
    {
        return Handle<ReferenceMonitor>(Tvr::ObjectTracker::CreateObject<ReferenceMonitor>(mPool));
    }

    // A reference in a pool of its own, where no engine instance and so no scene lives.
    static Handle<GameObjectReference> ReferenceWithoutScene(uint64_t value)
    {
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Handle<GameObjectReference> reference(Tvr::ObjectTracker::CreateObject<GameObjectReference>(pool));
        reference->SetValue(value);
        return reference;
    }

    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    Handle<Tvr::Scene> mScene;
    std::vector<Handle<GameObject>> mObjects;
};

TEST_F(GameObjectReferenceTest, ValueNames)
{
    // Without an engine instance no channel has a name.
    EXPECT_STREQ(GameObjectReference::GetReferenceValueName(1026, Tvr::ObjectTracker::GetInstance()->CreatePool()), "");
    const Handle<Tvr::AppRoot>& root = mRoot;
    Tvr::Project::ChannelDefinition channel;
    channel.active = true;
    // Custom channel n has the reference value 1024 + n, so "Doors" on channel 2 is found under
    // 1026. Channel 0 is active but gets no name, which is why 1024 gives an empty string.
    root->GetProject()->SetChannel(2, channel);
    root->GetProject()->SetChannelName(2, "Doors");
    root->GetProject()->SetChannel(0, channel);

    // The cases include the edges of each range: 5 and 14 are the first and last built-in colours
    // and 15 lies just past them; 1024 and 1151 are the first and last custom channels and 1152
    // lies just past those.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "????"},
        {1, "(this object)"},
        {2, "(current object)"},
        {3, "(parent object)"},
        {4, "(this layer folder)"},
        {5, "Red"},
        {14, "Gray"},
        {15, ""},
        {1024, ""},
        {1026, "Doors"},
        {1151, ""},
        {1152, ""},
        {0x123456789ABCull, ""},
    };
    for (const auto& [value, name] : cases)
    {
        SCOPED_TRACE(value);
        EXPECT_STREQ(GameObjectReference::GetReferenceValueName(value, mPool), name);
    }
}

TEST_F(GameObjectReferenceTest, ResolvesRolesChannelsAndCurrentSceneObjects)
{
    Handle<GameObject> root = Make();
    Handle<GameObject> child = Make();
    child->SetParent(root, -1);
    // Kept out of the scene, so that its valid identifier must fail to resolve.
    Handle<GameObject> elsewhere = Make(false);
    mScene->SetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(5), root);
    mScene->SetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(1030), child);

    const Handle<GameObject> none;
    struct Case
    {
        const char* name;
        Handle<GameObject> from;
        uint64_t value;
        Handle<GameObject> expected;
    };
    // Roles are taken relative to the object passed in, so "this object" from nothing gives
    // nothing. Channels and identifiers go through the scene and resolve even without such an
    // object. The values 2 and 4 yield nothing here, and a caller that uses them has to handle
    // them before it asks.
    const Case cases[] = {
        {"no object", child, 0, none},
        {"this object", child, 1, child},
        {"this object from nothing", none, 1, none},
        {"current object is the caller's business", child, 2, none},
        {"parent object", child, 3, root},
        {"parent of a root", root, 3, none},
        {"layer folder is the caller's business", child, 4, none},
        {"built-in channel", none, 5, root},
        {"empty built-in channel", none, 6, none},
        {"custom channel", none, 1030, child},
        {"object of the current scene", none, child->GetPersistentIdentifier(), child},
        {"object of another scene", child, elsewhere->GetPersistentIdentifier(), none},
        {"identifier of no object", child, 0xDEADBEEF0000ull, none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tvr::ResolveGameObjectReference(c.from, Reference(c.value)).Get(), c.expected.Get());
    }
    EXPECT_FALSE(Tvr::ResolveGameObjectReference(child, Handle<GameObjectReference>()).Valid());

    // Without any scene, ordinary references resolve to nothing.
    EXPECT_FALSE(
        Tvr::ResolveGameObjectReference(none, ReferenceWithoutScene(child->GetPersistentIdentifier())).Valid());
    EXPECT_FALSE(Tvr::ResolveGameObjectReference(none, ReferenceWithoutScene(5)).Valid());
}

TEST_F(GameObjectReferenceTest, ObjectIdentifiersFromReferences)
{
    Handle<GameObject> object = Make();
    Handle<GameObject> elsewhere = Make(false);
    // A reserved value v becomes -(v + 1), so 2 gives -3 and 1024 gives -1025, which keeps these
    // apart from the IDs of real objects. -1 stands for no object, for a null reference and for an
    // object that cannot be found in the scene, so it cannot be turned back without loss.
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Reference(2), mPool), -3);
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Reference(1024), mPool), -1025);
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Reference(0), mPool), -1);
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Handle<GameObjectReference>(), mPool), -1);
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Reference(object->GetPersistentIdentifier()), mPool),
              static_cast<int64_t>(object->GetUniqueID()));
    EXPECT_EQ(Tvr::GetObjectIDFromReference(Reference(elsewhere->GetPersistentIdentifier()), mPool), -1);
}

TEST_F(GameObjectReferenceTest, ReferencesFromObjectIdentifiersAcceptOnlyGameObjects)
{
    Handle<GameObject> object = Make();
    Handle<Tvr::StringObject> text = Tvr::StringObject::CreateFromCString("not an object of the scene", mPool);
    uint64_t goneID = 0;
    {
        // The handle is the only one, so the object is destroyed at the end of this block and only
        // its number remains.
        Handle<GameObject> gone(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        goneID = gone->GetUniqueID();
    }
    struct Case
    {
        const char* name;
        int64_t identifier;
        uint64_t expected;
    };
    // The reverse of the conversion above: an ID of -15 gives 15 - 1 = 14 and -1152 gives 1151,
    // the last reserved value. A positive ID is looked up and must belong to a living game object;
    // the string has a valid ID too but gives 0.
    const Case cases[] = {
        {"this object", -2, 1},
        {"gray", -15, 14},
        {"last custom channel", -1152, 1151},
        {"no object", -1, 0},
        {"below the special range", -1153, 0},
        {"a game object", static_cast<int64_t>(object->GetUniqueID()), object->GetPersistentIdentifier()},
        {"another kind of object", static_cast<int64_t>(text->GetUniqueID()), 0},
        {"a destroyed object", static_cast<int64_t>(goneID), 0},
        {"a pool that does not exist", static_cast<int64_t>(0x7FFFFFF000000001ll), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at 777, so an expected 0 has to be written and cannot be left over.
        Handle<GameObjectReference> reference = Reference(777);
        Tvr::SetGameObjectReferenceFromObjectID(reference, c.identifier);
        EXPECT_EQ(reference->GetValue(), c.expected);
    }
    // A null reference has nothing to store into; the call only has to return.
    Tvr::SetGameObjectReferenceFromObjectID(Handle<GameObjectReference>(), 5);
}

// A field applied back as it was shown leaves the reference alone, one to an object out of the scene
// included; a field changed from what it showed is stored.
TEST_F(GameObjectReferenceTest, ShownIdentifiersAppliedBackKeepTheReference)
{
    Handle<GameObject> inScene = Make();
    Handle<GameObject> outside = Make(false);
    struct Case
    {
        const char* name;
        uint64_t held;
        int64_t applied;
        uint64_t expected;
    };
    // Applying -1 has two outcomes. For the object out of the scene -1 is what was shown, so
    // nothing was edited and the reference stays. For the object in the scene its own ID was
    // shown, so -1 is an edit and clears the reference to 0. Without this comparison, merely
    // opening and applying a form would lose references to objects of other scenes.
    const Case cases[] = {
        {"an object out of the scene, shown as none", outside->GetPersistentIdentifier(), -1,
         outside->GetPersistentIdentifier()},
        {"an object of the scene, shown as itself", inScene->GetPersistentIdentifier(),
         static_cast<int64_t>(inScene->GetUniqueID()), inScene->GetPersistentIdentifier()},
        {"an object of the scene, cleared", inScene->GetPersistentIdentifier(), -1, 0},
        {"an object out of the scene, pointed at one in it", outside->GetPersistentIdentifier(),
         static_cast<int64_t>(inScene->GetUniqueID()), inScene->GetPersistentIdentifier()},
        {"this object, shown as itself", 1, -2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObjectReference> reference = Reference(c.held);
        Tvr::ApplyShownObjectID(reference, c.applied);
        EXPECT_EQ(reference->GetValue(), c.expected);
    }
    Tvr::ApplyShownObjectID(Handle<GameObjectReference>(), 5);
}

TEST_F(GameObjectReferenceTest, MonitorRewritesInOnePass)
{
    Handle<ReferenceMonitor> monitor = MakeMonitor();
    Handle<GameObjectReference> holdsA = Reference(100);
    Handle<GameObjectReference> holdsB = Reference(200);
    Handle<GameObjectReference> holdsOther = Reference(300);
    monitor->RegisterReference(holdsA);
    monitor->RegisterReference(holdsB);
    monitor->RegisterReference(holdsOther);
    // Registered twice on purpose: the monitor keeps both entries, which makes four.
    monitor->RegisterReference(holdsOther);
    EXPECT_EQ(monitor->GetMonitoredReferences().size(), 4u);

    // The second change for 100 replaces the first, leaving 100 to 200 and 200 to 250. Each
    // reference is rewritten once from the value it held before the pass, so the first ends at 200
    // and is not carried on to 250. Going through the changes one after another would merge the
    // two references. The changes are still there afterwards.
    monitor->IdentifierChanged(100, 150);
    monitor->IdentifierChanged(100, 200);
    monitor->IdentifierChanged(200, 250);
    monitor->BringReferencesUpToDate();
    EXPECT_EQ(holdsA->GetValue(), 200u);
    EXPECT_EQ(holdsB->GetValue(), 250u);
    EXPECT_EQ(holdsOther->GetValue(), 300u);
    EXPECT_EQ(monitor->GetIdentifierChanges().size(), 2u);

    // Merging keeps the receiving monitor's own change for an identifier both know.
    Handle<ReferenceMonitor> outer = MakeMonitor();
    outer->IdentifierChanged(100, 999);
    // Brings in the change for 200 and all four registered references, but leaves 100 mapped to
    // 999.
    outer->AddAll(monitor);
    EXPECT_EQ(outer->GetIdentifierChanges().at(100), 999u);
    EXPECT_EQ(outer->GetIdentifierChanges().at(200), 250u);
    EXPECT_EQ(outer->GetMonitoredReferences().size(), 4u);
    // Merging a monitor with itself must not double its entries, nor append to the list it is
    // walking through.
    outer->AddAll(outer);
    EXPECT_EQ(outer->GetMonitoredReferences().size(), 4u);
}

TEST_F(GameObjectReferenceTest, IndividualizeReportsNewIdentifiersForTheBatch)
{
    Handle<Tvr::SceneManager> manager = mRoot->GetSceneManager();
    // The monitor has to be in place before the references are created, since
    // CreateMonitoredReference is what registers them with it.
    manager->PushNewReferenceMonitor();
    Handle<ReferenceMonitor> monitor = manager->GetReferenceMonitor();
    ASSERT_TRUE(monitor.Valid());
    Handle<GameObject> root = Make();
    Handle<GameObject> child = Make();
    child->SetParent(root, -1);
    Handle<GameObjectReference> toChild =
        GameObjectReference::CreateMonitoredReference(child->GetPersistentIdentifier(), mPool);
    Handle<GameObjectReference> special = GameObjectReference::CreateMonitoredReference(3, mPool);

    // The former identifiers are the keys under which the monitor records the changes, so they are
    // saved before being replaced.
    const uint64_t oldRoot = root->GetPersistentIdentifier();
    const uint64_t oldChild = child->GetPersistentIdentifier();
    // Called on the root alone, this renumbers the child as well and brings the parent identifier
    // stored in the child along.
    root->Individualize();
    EXPECT_NE(root->GetPersistentIdentifier(), oldRoot);
    EXPECT_NE(child->GetPersistentIdentifier(), oldChild);
    EXPECT_EQ(child->GetStoredParentIdentifier(), root->GetPersistentIdentifier());
    EXPECT_EQ(monitor->GetIdentifierChanges().at(oldRoot), root->GetPersistentIdentifier());
    EXPECT_EQ(monitor->GetIdentifierChanges().at(oldChild), child->GetPersistentIdentifier());

    monitor->BringReferencesUpToDate();
    EXPECT_EQ(toChild->GetValue(), child->GetPersistentIdentifier());
    // A reserved value is no object's identifier, so no change applies to it.
    EXPECT_EQ(special->GetValue(), 3u);
    // The objects' own variables follow their objects too.
    EXPECT_EQ(child->GetVariables()->GetOwner()->GetValue(), child->GetPersistentIdentifier());

    // Without a monitor nothing registers, and the owner reference still follows.
    manager->PopReferenceMonitor(false);
    ASSERT_EQ(manager->GetReferenceMonitorCount(), 0u);
    Handle<GameObject> loose = Make();
    loose->Individualize();
    EXPECT_EQ(loose->GetVariables()->GetOwner()->GetValue(), loose->GetPersistentIdentifier());

    // A loader giving an object its stored identity: the variables follow, or a write through a reference
    // to them would find no owner and be lost.
    loose->SetPersistentIdentifier(0x1234567);
    EXPECT_EQ(loose->GetVariables()->GetOwner()->GetValue(), 0x1234567u);
}

TEST_F(GameObjectReferenceTest, ProxyVariablesReadAndWriteTheTransform)
{
    // The parent's scale of 4 and the child's 0.25 make a world scale of 1, which lets the values
    // below show whether a variable works in world or local terms.
    Handle<GameObject> parent = Make();
    parent->SetLocalScale({4, 4});
    parent->SetLocalPosition({10, 0});
    parent->SetLocalRotation(90);
    Handle<GameObject> object = Make();
    object->SetParent(parent, -1);
    object->SetLocalScale({0.25f, 0.25f});
    Handle<Tvr::VariableDatabase> variables = object->GetVariables();

    // The world scale 2 divided by the parent's 4 gives the local 0.5. Only y is written; x keeps
    // its local 0.25 and still reads 1 in the world.
    variables->UpdateValue(static_cast<uint64_t>(Tvr::ProxyVariable::YScale), 2.0);
    EXPECT_FLOAT_EQ(object->GetLocalScale().y, 0.5f);
    EXPECT_FLOAT_EQ(object->GetLocalScale().x, 0.25f);
    EXPECT_DOUBLE_EQ(variables->Get("This/Y Scale"), 2.0);
    EXPECT_DOUBLE_EQ(variables->Get("This/X Scale"), 1.0);

    // The parent stands at x 10, so 14 is an offset of 4 along the world's x axis. The parent's
    // turn of 90 degrees puts that on its local y axis, and its scale of 4 reduces it to 1.
    variables->UpdateValue(static_cast<uint64_t>(Tvr::ProxyVariable::XPosition), 14.0);
    EXPECT_NEAR(object->GetPosition().x, 14.0f, 1e-4f);
    EXPECT_NEAR(variables->Get("This/X Position"), 14.0, 1e-4);
    EXPECT_NEAR(variables->Get("This/Local Y Position"), 1.0, 1e-4);
    // The world rotation 100 less the parent's 90 leaves 10 as the local rotation.
    variables->UpdateValue(static_cast<uint64_t>(Tvr::ProxyVariable::Rotation), 100.0);
    EXPECT_NEAR(variables->Get("This/Local Rotation"), 10.0, 1e-4);
    EXPECT_NEAR(variables->Get("This/Rotation"), 100.0, 1e-4);
    // Written as a local value this time, so the world scale reads 3 * 4 = 12.
    variables->UpdateValue(static_cast<uint64_t>(Tvr::ProxyVariable::LocalXScale), 3.0);
    EXPECT_NEAR(variables->Get("This/X Scale"), 12.0, 1e-4);

    // An object outside the current scene reads 0 and ignores writes.
    Handle<GameObject> outside = Make(false);
    outside->SetLocalPosition({5, 5});
    outside->GetVariables()->UpdateValue(static_cast<uint64_t>(Tvr::ProxyVariable::XPosition), 9.0);
    EXPECT_EQ(outside->GetLocalPosition(), Vector2(5, 5));
    EXPECT_DOUBLE_EQ(outside->GetVariables()->Get("This/X Position"), 0.0);
    EXPECT_DOUBLE_EQ(Tvr::GetGameObjectProxyVariable(11, object->GetVariables()->GetOwner(), mPool), 0.0);

    // Loaded variables get their getter and setter back without doubling the variables.
    object->SetupProxyVariables();
    // The read goes by name and still finds the earlier result, a local 0.5 times the parent's 4.
    EXPECT_DOUBLE_EQ(variables->Get("This/Y Scale"), 2.0);
}

TEST_F(GameObjectReferenceTest, ListFinderLooksUpByPersistentIdentifier)
{
    std::vector<Handle<GameObject>> objects;
    // Out of order and with 300 twice, so the finder can neither rely on sorted input nor assume
    // that identifiers are unique.
    for (uint64_t identifier : {500ull, 100ull, 300ull, 300ull})
    {
        objects.push_back(Make(false));
        objects.back()->SetPersistentIdentifier(identifier);
    }
    // A null handle in the list is dropped, which is why four objects are expected from five
    // entries.
    objects.push_back(Handle<GameObject>());
    const Tvr::ListGameObjectFinder finder(objects);
    // The copy keeps the order given: a loader connects parents walking it, and that order decides
    // where children without a stored index land.
    ASSERT_EQ(finder.GetObjects().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(finder.GetObjects()[i].Get(), objects[i].Get());
    }
    EXPECT_EQ(finder.FindByIdentifier(100).Get(), objects[1].Get());
    // Of two objects with the same identifier the one that comes first in the list is found, here
    // index 2 and not 3.
    EXPECT_EQ(finder.FindByIdentifier(300).Get(), objects[2].Get());
    EXPECT_EQ(finder.FindByIdentifier(500).Get(), objects[0].Get());
    // These fall below the lowest identifier, between two of them and above the highest, the
    // places where a search in sorted order could return a neighbour or run off the end.
    for (uint64_t missing : {0ull, 50ull, 200ull, 600ull})
    {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(finder.FindByIdentifier(missing).Valid());
    }
    const Tvr::ListGameObjectFinder empty({});
    EXPECT_FALSE(empty.FindByIdentifier(100).Valid());
}
} // namespace
