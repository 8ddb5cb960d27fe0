/*
 * Exercises snippets, object trees saved into an asset and placed as tagged copies in scenes, from
 * saving and decoding through placing to rebuilding after a change. The fixture builds an
 * application root, a database over in-memory storage, a current scene and one snippet, and takes
 * them down again in TearDown. Most tests save a small tree with SaveBat, place it with
 * CreateInstance, then trigger a rebuild directly, through the scene's processor or by running a
 * frame. A rebuild replaces objects instead of editing them, so the tests compare persistent
 * identifiers and follow monitored references to tell old objects from new ones.
 */
#include "engine/scene/SnippetAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/processors/SnippetProcessor.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ObjectTreeArchive.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"

#include "tests/support/MemoryStorage.h"
#include "tests/support/ReferenceComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::GameObjectReference;
using Tvr::Handle;
using Tvr::Scene;
using Tvr::SnippetAsset;
using Tvr::SnippetComponent;
using Tvr::Vector2;

namespace
{
using PointerComponent = Tvr::Test::ReferenceComponent;

using Tvr::Test::MemoryStorage;

// An invalid handle yields a marker text instead of being dereferenced, so a failed lookup shows
// up as a readable mismatch.
std::string NameOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetName()->GetStdString() : std::string("<none>");
}

// Unlike NameOf this has no fallback: the handle must be valid.
std::string PathOf(const Handle<GameObject>& object)
{
    return object->GetLayerPath()->GetStdString();
}

// Owns the state shared by the tests. Objects and scenes made through the helpers are also
// recorded in mLoose and mScenes, because TearDown has to take them apart before the application
// root is deleted. A scene or object created by other means must be added to those lists by hand.
class SnippetTest : public ::testing::Test
{
protected:
    // The pool comes first because the root, the storage and later objects are created in it. The
    // storage is attached before an asset is created, and both component types are registered
    // before a snippet is decoded or placed, so that component entries in archives can be turned
    // back into components.
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
#ifdef TVR_EDITOR_BUILD
        mRoot->SetupForEditor();
#else
        mRoot->SharedSetup();
#endif
        mStorage = Handle<MemoryStorage>(Tvr::ObjectTracker::CreateObject<MemoryStorage>(mPool));
        mDatabase = mRoot->GetAssetDatabase();
        // Background loads read through this storage, so bytes handed to mStorage->Put are what a
        // queued load of that path finds.
        mDatabase->SetStorage(Handle<Tvr::StorageInterface>(mStorage.Get()));
        mSceneManager = mRoot->GetSceneManager();
        Tvr::TypeMap::RegisterType(static_cast<int>(SnippetComponent::kTypeIdentifier), SnippetComponent::Factory);
        Tvr::TypeMap::RegisterType(static_cast<int>(PointerComponent::kTypeIdentifier), PointerComponent::Factory);
        mScene = MakeCurrentScene();
        // The path matters: saved tags store it, and the path test expects a tidied path to lead
        // back to this very asset.
        mSnippet = mDatabase->CreateAsset<SnippetAsset>("Snippets/Bat.snip");
    }

    // Runs from the leaves inward: objects leave their hierarchies, scenes shut down, the manager
    // lets go of the current scene, then the fixture's handles to the managers and the root are
    // cleared. DeleteInstance comes last because the earlier steps still use objects of the pool.
    void TearDown() override
    {
        for (const Handle<GameObject>& object : mLoose)
        {
            // Source trees such as the one from SaveBat never enter a scene, so shutting down the
            // scenes would not reach them.
            object->BreakFromHierarchy();
        }
        mLoose.clear();
        for (const Handle<Scene>& scene : mScenes)
        {
            scene->Shutdown();
        }
        mScenes.clear();
        mScene.Clear();
        // Selecting an empty handle leaves no scene current before the manager's handle is
        // dropped.
        mSceneManager->SelectScene(Handle<Tvr::SceneAsset>());
        mSnippet.Clear();
        mSceneManager.Clear();
        mDatabase.Clear();
        mStorage.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    // A scene built from an empty scene file and made current, with the fresh reference monitor that
    // building a scene begins.
    Handle<Scene> MakeCurrentScene()
    {
        Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(mPool));
        Handle<Archive> empty(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        // The archive holds this one entry and no object records, so the scene starts with no
        // objects; the tests that expect exact object counts in mScene depend on that.
        empty->AddValue(Tvr::MakeTypeID("SVER"), -1, uint32_t{1});
        unsigned char* bytes = nullptr;
        size_t length = 0;
        empty->EncodeBuffer(&bytes, length);
        // The return value settles who owns the buffer: true leaves it with the caller, who must
        // delete it, while false means the asset has kept it. Deleting regardless would free bytes
        // still in use, and ignoring true would leak them.
        if (asset->DecodeRawData(bytes, static_cast<int>(length)))
        {
            delete[] bytes;
        }
        // The scene has to be constructed before GetScene below can supply it for the list and the
        // caller.
        mSceneManager->ConstructScene(asset);
        mSceneManager->SelectScene(asset);
        mScenes.push_back(asset->GetScene());
        return asset->GetScene();
    }

    // A bare scene that is not made current. CreateInstance and RefreshSceneInstances take their
    // scene as an argument, so this is enough for tests that call them directly; it is recorded
    // for shutdown like the others.
    Handle<Scene> MakeScene()
    {
        mScenes.emplace_back(Tvr::ObjectTracker::CreateObject<Scene>(mPool));
        return mScenes.back();
    }

    // Creates an object outside every scene; a test that wants it in one calls AddObject itself.
    // Parent index -1 appends, so children keep the order of the calls: after SaveBat, Wing is
    // child 0 and Tail is child 1.
    Handle<GameObject> Make(const char* name, const Handle<GameObject>& parent = Handle<GameObject>(),
                            int32_t layer = 0)
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetLayer(layer);
        if (parent.Valid())
        {
            object->SetParent(parent, -1);
        }
        mLoose.push_back(object);
        return object;
    }

    // The snippet's source tree, kept outside every scene: Bat (layer 0) with Wing (layer 1, in folder
    // "Parts") and Tail (layer 2).
    void SaveBat()
    {
        bat = Make("Bat", Handle<GameObject>(), 0);
        wing = Make("Wing", bat, 1);
        Tvr::SetLayerPath(wing, "Parts");
        tail = Make("Tail", bat, 2);
        // Saving also tags the live source objects and stores their persistent identifiers in the
        // records. That is why tests can later use the identifiers of bat, wing and tail as source
        // identifiers. No refresh is pending afterwards; Reload is what raises that flag.
        mSnippet->ArchiveObjectHierarchy(bat);
    }

    // What reloading the file does: the saved bytes decoded again.
    static void Reload(const Handle<SnippetAsset>& asset)
    {
        uint8_t* bytes = nullptr;
        size_t length = 0;
        // GetRawData hands out a buffer that the caller owns, and DecodeRawData may then take it
        // over, under the same rule as in MakeCurrentScene.
        asset->GetRawData(&bytes, length, false);
        if (asset->DecodeRawData(bytes, static_cast<int>(length)))
        {
            delete[] bytes;
        }
    }

    // Scans the whole scene and keeps duplicates, so the size of the result tells how many
    // instances contain an object of that name. Source objects are not counted, as they are
    // outside the scene.
    std::vector<Handle<GameObject>> Named(const Handle<Scene>& scene, const std::string& name) const
    {
        std::vector<Handle<GameObject>> found;
        for (const Handle<GameObject>& object : scene->GetObjects())
        {
            if (NameOf(object) == name)
            {
                found.push_back(object);
            }
        }
        return found;
    }

    // The reference stores the target's persistent identifier and is monitored. After a rebuild,
    // looking up pointer->target therefore shows whether the old identifier was exchanged for the
    // new object's; a plain handle would keep pointing at the replaced object.
    Handle<PointerComponent> PointAt(const Handle<GameObject>& holder, const Handle<GameObject>& target)
    {
        Handle<PointerComponent> pointer = holder->AddComponent<PointerComponent>();
        pointer->target = GameObjectReference::CreateMonitoredReference(target->GetPersistentIdentifier(), mPool);
        return pointer;
    }

    // Passed to each object creation in the fixture and to DeleteInstance at the end.
    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    Handle<MemoryStorage> mStorage;
    Handle<Tvr::AssetDatabase> mDatabase;
    Handle<Tvr::SceneManager> mSceneManager;
    Handle<Scene> mScene;
    Handle<SnippetAsset> mSnippet;
    // Includes mScene and the scenes from MakeScene; TearDown shuts down what is listed here.
    std::vector<Handle<Scene>> mScenes;
    std::vector<Handle<GameObject>> mLoose;
    // The source tree, filled by SaveBat or by the test itself. These are never the placed copies,
    // so changing them affects a scene only after saving again and refreshing.
    Handle<GameObject> bat, wing, tail;
};

TEST_F(SnippetTest, SavingTagsTheTreeAndDecodingIndexesItsRecords)
{
    Handle<SnippetAsset> other = mDatabase->CreateAsset<SnippetAsset>("Other.snip");
    bat = Make("Bat");
    wing = Make("Wing", bat);
    tail = Make("Tail", bat);
    // Tail arrives with a tag that belongs to another snippet. Saving must neither add a second
    // tag nor redirect this one to mSnippet, yet its identifier 5 has to give way to Tail's own
    // persistent identifier.
    Handle<SnippetComponent> foreign = tail->AddComponent<SnippetComponent>();
    foreign->SetSnippetAsset(other);
    foreign->SetSnippetObjectIdentifier(5);
    EXPECT_FALSE(mSnippet->GetRefreshPending());

    mSnippet->ArchiveObjectHierarchy(bat);
    EXPECT_TRUE(mSnippet->Loaded());
    EXPECT_FALSE(mSnippet->GetRefreshPending());
    for (const Handle<GameObject>& object : {bat, wing, tail})
    {
        SCOPED_TRACE(NameOf(object));
        std::vector<Handle<SnippetComponent>> tags;
        object->GetComponents(tags);
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0]->GetSnippetObjectIdentifier(), object->GetPersistentIdentifier());
        EXPECT_TRUE(tags[0]->GetSnippetAsset().Equal(object.Equal(tail) ? other : mSnippet));
    }

    // The file decodes into the same records, indexed by the identifiers they were saved with; each record's
    // tag names its snippet by path.
    uint8_t* bytes = nullptr;
    size_t length = 0;
    EXPECT_FALSE(mSnippet->GetRawData(&bytes, length, true));
    ASSERT_NE(bytes, nullptr);
    // Decoding into a second asset shows that the contents come from the bytes alone and not from
    // state left in mSnippet by saving.
    Handle<SnippetAsset> copy = mDatabase->CreateAsset<SnippetAsset>("Copy.snip");
    if (copy->DecodeRawData(bytes, static_cast<int>(length)))
    {
        delete[] bytes;
    }
    EXPECT_TRUE(copy->Loaded());
    EXPECT_FALSE(copy->IsLoadFailed());
    EXPECT_TRUE(copy->GetRefreshPending());
    // The index maps a saved identifier to the position of its record. Parents precede children
    // and siblings keep their order, giving Bat 0, Wing 1 and Tail 2.
    const std::map<uint64_t, int32_t> expected = {{bat->GetPersistentIdentifier(), 0},
                                                  {wing->GetPersistentIdentifier(), 1},
                                                  {tail->GetPersistentIdentifier(), 2}};
    EXPECT_EQ(copy->GetRecordIndexByIdentifier(), expected);
    const Handle<Archive> archive = copy->GetArchive();
    // The hierarchy is stored flat: the three records are all top-level entries, although Wing and
    // Tail are children of Bat.
    EXPECT_EQ(archive->GetChildCount(-1), 3);
    const int tag = archive->FindEntryIndex(static_cast<int>(SnippetComponent::kTypeIdentifier), 0);
    std::string path;
    EXPECT_TRUE(archive->ReadString(archive->FindChildIDByType(SnippetComponent::kTagAssetPath, tag), path));
    // The path is that of the asset that was saved, not "Copy.snip", so decoding under another
    // name leaves the tags as they were.
    EXPECT_EQ(path, "Snippets/Bat.snip");
}

TEST_F(SnippetTest, StoredSnippetPathsAreTidiedBeforeTheyAreLoaded)
{
    // Runs of slashes shrink to one, even at the start, where "//Bat.snip" keeps a single slash.
    // Text after ".snip" is cut, so "Bat.snip.bak" becomes "Bat.snip". An upper-case extension and
    // an empty path pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Snippets//Enemies///Bat.snip", "Snippets/Enemies/Bat.snip"},
        {"Bat.snip.bak", "Bat.snip"},
        {"Bat.SNIP", "Bat.SNIP"},
        {"//Bat.snip", "/Bat.snip"},
        {"", ""},
    };
    for (const auto& [stored, read] : cases)
    {
        SCOPED_TRACE(stored);
        EXPECT_EQ(SnippetComponent::NormalizeSnippetPath(stored), read);
    }

    // Read back, the tag finds the registered snippet under the tidied path; for play nothing is written.
    Handle<Archive> archive(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(static_cast<int>(SnippetComponent::kTypeIdentifier), -1, uint64_t{42});
    // The length counts the terminator: 22 characters plus one make 23. Tidied, the path becomes
    // "Snippets/Bat.snip", the one mSnippet was created under.
    archive->Add(SnippetComponent::kTagAssetPath, entry, "Snippets//Bat.snip.old", 23, true);
    Handle<SnippetComponent> component(Tvr::ObjectTracker::CreateObject<SnippetComponent>(mPool));
    component->Deserialize(archive, entry);
    EXPECT_EQ(component->GetSnippetObjectIdentifier(), 42u);
    EXPECT_TRUE(component->GetSnippetAsset().Equal(mSnippet));
    EXPECT_EQ(component->Serialize(archive, -1, true), -1);

    // An entry without its 8-byte payload reads nothing at all.
    Handle<SnippetComponent> empty(Tvr::ObjectTracker::CreateObject<SnippetComponent>(mPool));
    const int shortEntry = archive->AddValue(static_cast<int>(SnippetComponent::kTypeIdentifier), -1, uint32_t{7});
    archive->Add(SnippetComponent::kTagAssetPath, shortEntry, "Bat.snip", 9, true);
    empty->Deserialize(archive, shortEntry);
    EXPECT_EQ(empty->GetSnippetObjectIdentifier(), 0u);
    EXPECT_FALSE(empty->GetSnippetAsset().Valid());
}

// Covers failed loads, loads without usable records and a missing scene. In each case
// CreateInstance must answer with an invalid handle and not with a partial tree.
TEST_F(SnippetTest, UnusableSnippetsPlaceNothing)
{
    Tvr::Scene& scene = *mScene;
    const int objects = scene.GetObjectCount();

    // No bytes: failed, not loaded.
    mSnippet->DecodeRawData(nullptr, 0);
    EXPECT_TRUE(mSnippet->IsLoadFailed());
    EXPECT_FALSE(mSnippet->Loaded());
    EXPECT_FALSE(mSnippet->CreateInstance(mScene, nullptr).Valid());
    mSnippet->RefreshSceneInstances(mScene);
    // Even for a failed asset the flag is down after a refresh, so the processor has no reason to
    // try it again each frame.
    EXPECT_FALSE(mSnippet->GetRefreshPending());

    // Bytes without object records, and bytes that are no archive at all: loaded, but nothing to place.
    Handle<Archive> recordless(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    recordless->AddValue(Tvr::MakeTypeID("XXXX"), -1, 1);
    unsigned char* encoded = nullptr;
    size_t length = 0;
    recordless->EncodeBuffer(&encoded, length);
    const std::string garbage = "definitely not an archive";
    for (const std::string& bytes : {std::string(reinterpret_cast<char*>(encoded), length), garbage})
    {
        // Every round needs its own heap array because DecodeRawData may keep it. The encoded
        // buffer itself is only copied from, so it is still this test's to delete after the loop.
        auto* copy = new uint8_t[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        if (mSnippet->DecodeRawData(copy, static_cast<int>(bytes.size())))
        {
            delete[] copy;
        }
        EXPECT_TRUE(mSnippet->Loaded());
        EXPECT_FALSE(mSnippet->IsLoadFailed());
        EXPECT_TRUE(mSnippet->GetRecordIndexByIdentifier().empty());
        EXPECT_TRUE(mSnippet->GetRefreshPending());
        EXPECT_FALSE(mSnippet->CreateInstance(mScene, "Folder").Valid());
        // The attempt to place a copy clears the pending flag although nothing was placed.
        EXPECT_FALSE(mSnippet->GetRefreshPending());
        EXPECT_EQ(scene.GetObjectCount(), objects);
    }
    delete[] encoded;

    SaveBat();
    // The snippet is usable again at this point, so the empty scene handle alone is what makes the
    // call fail.
    EXPECT_FALSE(mSnippet->CreateInstance(Handle<Scene>(), nullptr).Valid());
}

TEST_F(SnippetTest, PlacedCopyLiesAboveTheSceneInsideTheFolder)
{
    // Fills layers 0 to 7, which makes the layer shift of the placed copy visible.
    for (int i = 0; i < 8; ++i)
    {
        mScene->AddObject(Make("Scenery", Handle<GameObject>(), i));
    }
    SaveBat();
    Reload(mSnippet);
    ASSERT_EQ(mScene->GetMaxLayer(), 7);

    const Handle<GameObject> root = mSnippet->CreateInstance(mScene, "Enemies");
    ASSERT_TRUE(root.Valid());
    EXPECT_FALSE(mSnippet->GetRefreshPending());
    EXPECT_EQ(NameOf(root), "Bat");
    ASSERT_EQ(root->GetChildCount(), 2);
    const Handle<GameObject> newWing = root->GetChildren()[0];
    const Handle<GameObject> newTail = root->GetChildren()[1];
    // The copy is moved above the highest used layer while keeping its saved order: with a maximum
    // of 7 the shift is 8, so layers 0, 1 and 2 become 8, 9 and 10.
    EXPECT_EQ(root->GetLayer(), 8);
    EXPECT_EQ(newWing->GetLayer(), 9);
    EXPECT_EQ(newTail->GetLayer(), 10);
    EXPECT_EQ(PathOf(root), "Enemies");
    // The folder is put in front of the saved path, "Parts" becoming "Enemies/Parts"; an object
    // with no path of its own gets the folder alone.
    EXPECT_EQ(PathOf(newWing), "Enemies/Parts");
    for (const Handle<GameObject>& object : {root, newWing, newTail})
    {
        EXPECT_TRUE(mScene->FindObjectByIdentifier(object->GetPersistentIdentifier()).Equal(object));
        // Copies get fresh identifiers. Sharing them with the source would make lookups by
        // identifier ambiguous, and a second copy would clash with the first.
        EXPECT_NE(object->GetPersistentIdentifier(), bat->GetPersistentIdentifier());
        EXPECT_NE(object->GetPersistentIdentifier(), wing->GetPersistentIdentifier());
        // Its tag came back from the file and names this snippet.
        ASSERT_TRUE(object->GetComponent<SnippetComponent>().Valid());
        EXPECT_TRUE(object->GetComponent<SnippetComponent>()->GetSnippetAsset().Equal(mSnippet));
    }

    // A null and an empty folder both leave the saved paths alone. The cast is needed because a
    // braced list must have a single element type, and a bare nullptr does not match const char*.
    for (const char* folder : {static_cast<const char*>(nullptr), ""})
    {
        const Handle<GameObject> plain = mSnippet->CreateInstance(mScene, folder);
        ASSERT_TRUE(plain.Valid());
        EXPECT_EQ(PathOf(plain), "");
        EXPECT_EQ(PathOf(plain->GetChildren()[0]), "Parts");
    }
}

// Uses two instances, one at the top level and one between two siblings under a scaled parent,
// then changes the snippet and checks what belongs to the instance and what comes from the new
// contents.
TEST_F(SnippetTest, RefreshKeepsPlacementParentSiblingPositionRootNameAndReferences)
{
    SaveBat();
    const Handle<GameObject> free = mSnippet->CreateInstance(mScene, nullptr);
    free->SetPosition({100.0f, 50.0f});
    free->SetRotation(30.0f);
    free->SetEnabled(false);
    const Handle<GameObject> holder = Make("Holder");
    holder->SetScale({4.0f, 4.0f});
    mScene->AddObject(holder);
    for (const char* name : {"Before", "After"})
    {
        const Handle<GameObject> sibling = Make(name, holder);
        mScene->AddObject(sibling);
    }
    const Handle<GameObject> held = mSnippet->CreateInstance(mScene, nullptr);
    // Index 1 places the instance between Before and After, so a rebuild that merely appended its
    // copy would be caught.
    held->SetParent(holder, 1);
    // Under a parent scaled by 4, a scale of 2 is a local scale of 2 / 4 = 0.5. The zero in y
    // checks that a flat axis survives the rebuild as zero.
    held->SetScale({2.0f, 0.0f});
    ASSERT_NEAR(held->GetLocalScale().x, 0.5f, 1e-5f);
    // The instance's own name stays; an inner object's comes from the snippet.
    held->GetName()->Set("Bat2");
    held->GetChildren()[1]->GetName()->Set("Stub");

    const Handle<GameObject> watcher = Make("Watcher");
    mScene->AddObject(watcher);
    const Handle<PointerComponent> toWing = PointAt(watcher, free->GetChildren()[0]);
    const Handle<PointerComponent> toRoot = PointAt(watcher, free);
    // The identifiers are noted now because the objects carrying them are replaced by the refresh.
    const uint64_t oldFree = free->GetPersistentIdentifier();
    const uint64_t oldHeld = held->GetPersistentIdentifier();

    // The snippet changes: the wing is renamed and a horn is added.
    wing->GetName()->Set("Wing2");
    Make("Horn", bat);
    mSnippet->ArchiveObjectHierarchy(bat);
    Reload(mSnippet);
    mSnippet->RefreshSceneInstances(mScene);
    EXPECT_FALSE(mSnippet->GetRefreshPending());

    EXPECT_FALSE(mScene->FindObjectByIdentifier(oldFree).Valid());
    EXPECT_FALSE(mScene->FindObjectByIdentifier(oldHeld).Valid());
    EXPECT_EQ(Named(mScene, "Wing").size(), 0u);
    // Two matches, one for each instance.
    EXPECT_EQ(Named(mScene, "Wing2").size(), 2u);
    EXPECT_EQ(Named(mScene, "Horn").size(), 2u);

    // The reference was made to the old root. Finding an object through it proves that the refresh
    // passed the change of identifier on to monitored references.
    const Handle<GameObject> newFree = mScene->FindObjectByReference(toRoot->target);
    ASSERT_TRUE(newFree.Valid());
    EXPECT_EQ(NameOf(newFree), "Bat");
    EXPECT_FALSE(newFree->GetParent().Valid());
    EXPECT_NEAR(newFree->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(newFree->GetPosition().y, 50.0f, 1e-3f);
    EXPECT_NEAR(newFree->GetRotation(), 30.0f, 1e-3f);
    EXPECT_FALSE(newFree->GetEnabledFlag());
    // Wing was renamed in the snippet, yet the reference still finds it, since objects are paired
    // by source identifier and not by name.
    const Handle<GameObject> newWing = mScene->FindObjectByReference(toWing->target);
    ASSERT_TRUE(newWing.Valid());
    EXPECT_EQ(NameOf(newWing), "Wing2");
    EXPECT_TRUE(newWing->GetParent().Equal(newFree));

    ASSERT_EQ(holder->GetChildCount(), 3);
    const Handle<GameObject> newHeld = holder->GetChildren()[1];
    EXPECT_EQ(NameOf(newHeld), "Bat2");
    // The inner object's local rename is gone, while the root's name "Bat2" was kept above.
    EXPECT_EQ(Named(mScene, "Stub").size(), 0u);
    EXPECT_NE(newHeld->GetPersistentIdentifier(), oldHeld);
    EXPECT_NEAR(newHeld->GetLocalScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(newHeld->GetLocalScale().y, 0.0f, 1e-5f);
    EXPECT_NEAR(newHeld->GetScale().x, 2.0f, 1e-5f);
    EXPECT_NEAR(newHeld->GetScale().y, 0.0f, 1e-5f);
}

// A tagged object counts as an instance root unless it lies below an object of the same snippet.
// The three scenes cover nesting in the same snippet, nesting in another one and a part that was
// detached.
TEST_F(SnippetTest, OnlyInstanceRootsAreRebuiltNestedOrDetachedOnesOnTheirOwn)
{
    SaveBat();
    Handle<SnippetAsset> tree = mDatabase->CreateAsset<SnippetAsset>("Tree.snip");
    tree->ArchiveObjectHierarchy(Make("Tree"));

    // Below an object of another instance of the same snippet: goes with the outer instance.
    Handle<Scene> nested = MakeScene();
    const Handle<GameObject> outer = mSnippet->CreateInstance(nested, nullptr);
    const Handle<GameObject> inner = mSnippet->CreateInstance(nested, nullptr);
    inner->SetParent(outer->GetChildren()[0], -1);
    mSnippet->RefreshSceneInstances(nested);
    // Six objects shrink to three: the inner instance disappears with the outer one, and the fresh
    // copy of the outer contains only what the snippet holds.
    EXPECT_EQ(Named(nested, "Bat").size(), 1u);
    EXPECT_EQ(nested->GetObjectCount(), 3);

    // Below another snippet's instance: rebuilt by itself, in the same place.
    Handle<Scene> foreign = MakeScene();
    const Handle<GameObject> trunk = tree->CreateInstance(foreign, nullptr);
    const Handle<GameObject> guest = mSnippet->CreateInstance(foreign, nullptr);
    guest->SetParent(trunk, -1);
    mSnippet->RefreshSceneInstances(foreign);
    ASSERT_EQ(trunk->GetChildCount(), 1);
    EXPECT_EQ(NameOf(trunk->GetChildren()[0]), "Bat");
    // The guest is a new object in the old place, while the trunk keeps its identifier because its
    // own snippet was not refreshed.
    EXPECT_FALSE(trunk->GetChildren()[0].Equal(guest));
    EXPECT_TRUE(foreign->FindObjectByIdentifier(trunk->GetPersistentIdentifier()).Valid());

    // Moved out to the top level: a root of its own, replaced by a whole copy where it stood.
    Handle<Scene> detached = MakeScene();
    const Handle<GameObject> whole = mSnippet->CreateInstance(detached, nullptr);
    const Handle<GameObject> loose = whole->GetChildren()[0];
    loose->SetParent(Handle<GameObject>(), 0);
    loose->SetPosition({-7.0f, 3.0f});
    mSnippet->RefreshSceneInstances(detached);
    const std::vector<Handle<GameObject>> bats = Named(detached, "Bat");
    ASSERT_EQ(bats.size(), 2u);
    // The detached wing still carries its tag, so it is replaced by a complete Bat tree: 3 + 3 = 6
    // objects, the first instance having got its wing back.
    EXPECT_EQ(detached->GetObjectCount(), 6);
    // The order of the scene's objects is not assumed; the copy that took over the wing's position
    // is recognised by its x of -7.
    const bool firstMoved = bats[0]->GetPosition().x < -6.0f;
    EXPECT_NEAR(bats[firstMoved ? 0 : 1]->GetPosition().x, -7.0f, 1e-3f);
    EXPECT_NEAR(bats[firstMoved ? 0 : 1]->GetPosition().y, 3.0f, 1e-3f);
}

// Calls MatchObjects directly with a hand-built old tree, so that duplicate, unknown and
// unreachable source identifiers can be set up at will.
TEST_F(SnippetTest, MatchingPairsBySourceIdentifierAndStopsBelowUntaggedObjects)
{
    SaveBat();
    Reload(mSnippet);
    // Builds an object as if it came from the snippet record with the given source identifier.
    auto tagged = [&](const char* name, const Handle<GameObject>& parent, uint64_t source, int32_t layer)
    {
        Handle<GameObject> object = Make(name, parent, layer);
        Handle<SnippetComponent> tag = object->AddComponent<SnippetComponent>();
        tag->SetSnippetAsset(mSnippet);
        tag->SetSnippetObjectIdentifier(source);
        return object;
    };
    const Handle<GameObject> old = tagged("Old", Handle<GameObject>(), bat->GetPersistentIdentifier(), 40);
    const Handle<GameObject> twinA = tagged("TwinA", old, wing->GetPersistentIdentifier(), 41);
    const Handle<GameObject> twinB = tagged("TwinB", old, wing->GetPersistentIdentifier(), 42);
    // No record has this source identifier, so the object must stay without a partner.
    const Handle<GameObject> stranger = tagged("Stranger", old, 12345, 43);
    const Handle<GameObject> untagged = Make("Untagged", old, 44);
    // Carries Tail's source identifier but sits below an untagged object. Matching does not
    // descend past that one, so the fresh Tail stays unpaired.
    const Handle<GameObject> hidden = tagged("Hidden", untagged, tail->GetPersistentIdentifier(), 45);

    std::vector<Handle<GameObject>> fresh;
    Tvr::UnarchiveGameObject(mSnippet->GetArchive(), fresh, true, mPool);
    // The fresh objects were not made by Make, so they are added here for TearDown to take apart.
    mLoose.insert(mLoose.end(), fresh.begin(), fresh.end());
    ASSERT_EQ(fresh.size(), 3u);
    const int32_t tailLayer = fresh[2]->GetLayer();
    Handle<Tvr::ReferenceMonitor> monitor(Tvr::ObjectTracker::CreateObject<Tvr::ReferenceMonitor>(mPool));
    mSnippet->MatchObjects(old, fresh, monitor);

    // Two old objects may lead to the same new one: both twins map to the fresh Wing, and neither
    // Stranger nor Hidden appears.
    const std::map<uint64_t, uint64_t> expected = {
        {old->GetPersistentIdentifier(), fresh[0]->GetPersistentIdentifier()},
        {twinA->GetPersistentIdentifier(), fresh[1]->GetPersistentIdentifier()},
        {twinB->GetPersistentIdentifier(), fresh[1]->GetPersistentIdentifier()},
    };
    EXPECT_EQ(monitor->GetIdentifierChanges(), expected);
    EXPECT_EQ(fresh[0]->GetLayer(), 40);
    // Paired objects take over the old layer. With two partners the later one wins, so TwinB's 42
    // replaces TwinA's 41.
    EXPECT_EQ(fresh[1]->GetLayer(), 42);
    EXPECT_EQ(fresh[2]->GetLayer(), tailLayer);
    (void)stranger;
    (void)hidden;
}

TEST_F(SnippetTest, FreshlySavedSnippetPairsObjectsBeforeItsFileIsReadAgain)
{
    // Saved in the editor and never decoded: a refresh (a scene change, say) must still pair the objects of
    // the saved contents, or references into the instances would be lost.
    SaveBat();
    const Handle<GameObject> placed = mSnippet->CreateInstance(mScene, nullptr);
    const Handle<GameObject> oldTail = placed->GetChildren()[1];
    const Handle<GameObject> watcher = Make("Watcher");
    mScene->AddObject(watcher);
    const Handle<PointerComponent> toTail = PointAt(watcher, oldTail);

    // Saving left no refresh pending, but a direct call rebuilds the instances regardless of that
    // flag.
    mSnippet->RefreshSceneInstances(mScene);
    const Handle<GameObject> newTail = mScene->FindObjectByReference(toTail->target);
    ASSERT_TRUE(newTail.Valid());
    EXPECT_EQ(NameOf(newTail), "Tail");
    EXPECT_FALSE(newTail.Equal(oldTail));
}

TEST_F(SnippetTest, RefreshedSelectedRootIsTheOnlySelection)
{
    const Handle<Tvr::SelectionManager> selection = mRoot->GetSelectionManager();
    if (!selection.Valid())
    {
        GTEST_SKIP() << "only the editor's instance has a selection";
    }
    SaveBat();
    const Handle<GameObject> first = mSnippet->CreateInstance(mScene, nullptr);
    const Handle<GameObject> second = mSnippet->CreateInstance(mScene, nullptr);
    selection->SetSelection(first);
    mSnippet->RefreshSceneInstances(mScene);
    // One selected object means that the replaced root was dropped, its successor was selected,
    // and the copy of the second, unselected instance was not added.
    ASSERT_EQ(selection->GetSelectedCount(), 1);
    const Handle<GameObject> selected = selection->GetSelected(0);
    EXPECT_FALSE(selected.Equal(first));
    EXPECT_FALSE(selected.Equal(second));
    EXPECT_EQ(NameOf(selected), "Bat");
    EXPECT_TRUE(mScene->FindObjectByIdentifier(selected->GetPersistentIdentifier()).Valid());
}

TEST_F(SnippetTest, ProcessorRebuildsReloadedSnippetsOfTheCurrentScene)
{
    const Handle<Tvr::SnippetProcessor> processor = mScene->FindProcessor<Tvr::SnippetProcessor>();
    ASSERT_TRUE(processor.Valid());
    SaveBat();
    Handle<SnippetAsset> tree = mDatabase->CreateAsset<SnippetAsset>("Tree.snip");
    tree->ArchiveObjectHierarchy(Make("Tree"));

    // A reload with no instance in the scene changes nothing and stays pending.
    Reload(mSnippet);
    processor->Process();
    // The processor looks only at snippets used in its scene, so the request remains until one is
    // placed.
    EXPECT_TRUE(mSnippet->GetRefreshPending());

    // Placing a copy uses the current contents and clears the pending flag, which is why the
    // Process call further down has nothing to rebuild.
    const Handle<GameObject> first = mSnippet->CreateInstance(mScene, nullptr);
    mSnippet->CreateInstance(mScene, nullptr);
    tree->CreateInstance(mScene, nullptr);
    Tvr::SnippetProcessor::SnippetSet snippets;
    processor->GetUniqueSnippets(snippets);
    // Three instances but two different snippets; the set is ordered by unique ID, so the order of
    // processing is fixed.
    ASSERT_EQ(snippets.size(), 2u);
    EXPECT_LT(snippets.begin()->GetUniqueID(), std::next(snippets.begin())->GetUniqueID());

    // Nothing pending: nothing rebuilt.
    processor->Process();
    EXPECT_TRUE(mScene->FindObjectByIdentifier(first->GetPersistentIdentifier()).Valid());

    // A reload rebuilds the instances at the next frame, disabled ones too, once.
    first->SetEnabled(false);
    Reload(mSnippet);
    mScene->RunFrame();
    EXPECT_FALSE(mSnippet->GetRefreshPending());
    EXPECT_FALSE(mScene->FindObjectByIdentifier(first->GetPersistentIdentifier()).Valid());
    const std::vector<Handle<GameObject>> bats = Named(mScene, "Bat");
    ASSERT_EQ(bats.size(), 2u);
    EXPECT_EQ(Named(mScene, "Tree").size(), 1u);
    // Two Bat trees of three objects and a single Tree: 3 + 3 + 1 = 7.
    EXPECT_EQ(mScene->GetObjectCount(), 7);

    // Becoming current rebuilds every snippet's instances, reloaded or not.
    mScene->SynchronizeSnippets();
    for (const Handle<GameObject>& old : bats)
    {
        EXPECT_FALSE(mScene->FindObjectByIdentifier(old->GetPersistentIdentifier()).Valid());
    }
    EXPECT_EQ(mScene->GetObjectCount(), 7);
}

TEST_F(SnippetTest, BackgroundReloadsWhileSpawningEveryFrame)
{
    SaveBat();
    uint8_t* bytes = nullptr;
    size_t length = 0;
    mSnippet->GetRawData(&bytes, length, false);
    // Gives the database a file to load under the snippet's own path. The buffer is never passed
    // to DecodeRawData, so it is deleted here unconditionally.
    mStorage->Put("Snippets/Bat.snip", std::string(reinterpret_cast<char*>(bytes), length));
    delete[] bytes;
    const Handle<Tvr::JobManager> jobs = mRoot->GetJobManager();
    const Handle<Tvr::EventManager> events = mRoot->GetEventManager();

    // Each frame: queue a reload unless one is running, place an instance, drop the previous one, and let
    // the frame's processors rebuild whatever a finished reload asks for.
    constexpr int kReloads = 20;
    int reloads = 0;
    // A finished reload installs a new archive, so a changed unique ID is the sign that one has
    // completed.
    uint64_t archive = mSnippet->GetArchive().GetUniqueID();
    // The frame limit lets a load that never finishes end in a failed count instead of an endless
    // loop.
    for (int frame = 0; frame < 20000 && reloads < kReloads; ++frame)
    {
        // Keeps at most one load of this snippet under way.
        if (!mSnippet->IsLoadPending())
        {
            mDatabase->AddPendingLoad(Handle<Tvr::Asset>(mSnippet.Get()));
        }
        std::vector<Handle<GameObject>> roots;
        // The roots are collected into a separate vector first, so removing objects does not
        // disturb the loop over them.
        mScene->GetRootObjects(roots);
        for (const Handle<GameObject>& root : roots)
        {
            mScene->RemoveObject(root);
        }
        const Handle<GameObject> placed = mSnippet->CreateInstance(mScene, "Spawned");
        ASSERT_TRUE(placed.Valid());
        // A copy placed while a load is running must still be whole, made from either the old or
        // the new contents.
        ASSERT_EQ(placed->GetChildCount(), 2);
        mScene->RunFrame();
        jobs->Update();
        events->FireQueuedEvents();
        if (mSnippet->GetArchive().GetUniqueID() != archive)
        {
            archive = mSnippet->GetArchive().GetUniqueID();
            ++reloads;
        }
        // Frames 15, 31, 47 and so on pause briefly to give the background work time; otherwise
        // the loop could use up its frames before 20 reloads are done.
        if (frame % 16 == 15)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    EXPECT_EQ(reloads, kReloads);
    EXPECT_FALSE(mSnippet->IsLoadFailed());
    EXPECT_EQ(mSnippet->GetRecordIndexByIdentifier().size(), 3u);
    // Only the instance placed in the last frame remains, rebuilt or not: Bat, Wing and Tail.
    EXPECT_EQ(mScene->GetObjectCount(), 3);
}
} // namespace
