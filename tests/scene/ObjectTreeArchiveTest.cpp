/*
 * Builds small GameObject trees, writes them to an Archive, reads them back and compares names,
 * identifiers, tree shape, transforms and references. The tests go through ArchiveGameObject,
 * ArchiveGameObjects or SerializeObjectTree on the way out and UnarchiveGameObject on the way in.
 * The fixture gives them a pool, an AppRoot and one pushed reference monitor, which the monitor
 * counts are measured against. Objects made by the fixture and objects read back both end up in
 * mObjects, because teardown has to take their hierarchies apart before the pool's instance is
 * deleted.
 */
#include "engine/scene/ObjectTreeArchive.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/SceneManager.h"

#include "tests/support/ReferenceComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::GameObjectReference;
using Tvr::Handle;
using Tvr::Vector2;
namespace RecordTag = Tvr::RecordTag;

namespace
{
using TreeReferenceComponent = Tvr::Test::ReferenceComponent;

std::string NameOf(const Handle<GameObject>& object)
{
    return object->GetName()->GetStdString();
}

class ObjectTreeArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool comes first because the root is created in it, and the scene manager is fetched
        // only after SharedSetup has run on that root.
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        mRoot->SharedSetup();
        mSceneManager = mRoot->GetSceneManager();
        mSceneManager->PushNewReferenceMonitor();
        // Registered under its type identifier so that a component written to an archive can be
        // made again on the copy; the individualized copy test fetches it from there.
        Tvr::TypeMap::RegisterType(static_cast<int>(TreeReferenceComponent::kTypeIdentifier),
                                   TreeReferenceComponent::Factory);
    }

    void TearDown() override
    {
        // Parents and children refer to each other, so clearing the list alone would leave linked
        // objects holding on to one another.
        for (const Handle<GameObject>& object : mObjects)
        {
            object->BreakFromHierarchy();
        }
        mObjects.clear();
        // The fixture's handles to the manager and the root are let go before the instance of this
        // pool is deleted.
        mSceneManager.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    // Creates a named object in the fixture's pool and records it for teardown. With the default
    // null parent it stays a root.
    Handle<GameObject> Make(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        if (parent.Valid())
        {
            // Index -1 appends: in MakeTree, B gets index 0 and C gets index 1, which the record
            // test relies on.
            object->SetParent(parent, -1);
        }
        mObjects.push_back(object);
        return object;
    }

    // A with children B and C, and B's child D.
    void MakeTree()
    {
        a = Make("A");
        b = Make("B", a);
        c = Make("C", a);
        d = Make("D", b);
    }

    // Takes part in teardown, so that parent and child cycles are broken.
    void Keep(const std::vector<Handle<GameObject>>& objects)
    {
        mObjects.insert(mObjects.end(), objects.begin(), objects.end());
    }

    // Works in two lookups: the inner one finds the object info entry below the record, the outer
    // one finds the tagged entry below that. The result is an entry ID to pass to ReadValue, not
    // the value itself.
    static int RecordField(const Archive& archive, int record, int tag)
    {
        return archive.FindChildIDByType(tag, archive.FindChildIDByType(RecordTag::kObjectInfo, record));
    }

    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    Handle<Tvr::SceneManager> mSceneManager;
    std::vector<Handle<GameObject>> mObjects;
    // Filled by MakeTree only; in tests that do not call it these handles stay null.
    Handle<GameObject> a, b, c, d;
};

TEST_F(ObjectTreeArchiveTest, RecordsAreRootEntriesInDepthFirstOrderWithParentAndChildIndex)
{
    MakeTree();
    Handle<Archive> archive = Tvr::ArchiveGameObject(a);
    ASSERT_TRUE(archive.Valid());
    // Parent -1 addresses the archive's top level. All four records sit there, D included, so the
    // tree shape is carried by the parent identifier and child index and not by nesting.
    ASSERT_EQ(archive->GetChildCount(-1), 4);

    // Each row is an object with its parent identifier and child index. A is written as a root,
    // with parent 0 and index -1. D precedes C because B's subtree is finished before A's next
    // child is visited.
    const std::vector<std::pair<Handle<GameObject>, std::pair<uint64_t, int32_t>>> expected = {
        {a, {0, -1}},
        {b, {a->GetPersistentIdentifier(), 0}},
        {d, {b->GetPersistentIdentifier(), 0}},
        {c, {a->GetPersistentIdentifier(), 1}},
    };
    for (int n = 0; n < 4; ++n)
    {
        const auto& [object, tree] = expected[static_cast<size_t>(n)];
        SCOPED_TRACE(NameOf(object));
        const int record = archive->GetChildID(-1, n);
        EXPECT_EQ(archive->GetType(record), RecordTag::kGameObject);
        EXPECT_EQ(Tvr::DeserializePersistentID(archive, record), object->GetPersistentIdentifier());
        // Neither starting value occurs in the expected rows, so a read that leaves the variable
        // alone shows up as a mismatch.
        uint64_t parent = ~0ull;
        int32_t index = -2;
        EXPECT_TRUE(archive->ReadValue(RecordField(*archive, record, RecordTag::kParentIdentifier), parent));
        EXPECT_TRUE(archive->ReadValue(RecordField(*archive, record, RecordTag::kChildIndex), index));
        EXPECT_EQ(parent, tree.first);
        EXPECT_EQ(index, tree.second);
    }

    // A listed object that lies below another listed one is written twice.
    Handle<Archive> both = Tvr::ArchiveGameObjects({a, b}, mPool);
    // Four records come from A's tree (A, B, D, C) and two more from B's own (B, D), which makes
    // 6.
    EXPECT_EQ(both->GetCount(RecordTag::kGameObject), 6);
    // With nothing to write, the result is a null handle rather than an empty archive.
    EXPECT_FALSE(Tvr::ArchiveGameObjects({}, mPool).Valid());
    EXPECT_FALSE(Tvr::ArchiveGameObject(Handle<GameObject>()).Valid());
}

TEST_F(ObjectTreeArchiveTest, ChildOfRotatedParentIsStoredWithWorldTransformAndPutBack)
{
    Handle<GameObject> parent = Make("Parent");
    parent->SetLocalPosition({10.0f, 20.0f});
    parent->SetLocalRotation(90.0f);
    parent->SetLocalScale({2.0f, 2.0f});
    // A sibling on either side gives the child index 1 of 0 to 2. Putting it back at the front or
    // at the end would change that index.
    Make("First", parent);
    Handle<GameObject> child = Make("Child", parent);
    Make("Last", parent);
    child->SetLocalPosition({3.0f, 0.0f});
    child->SetLocalRotation(15.0f);
    Vector2 worldPosition;
    float worldRotation = 0.0f;
    Vector2 worldScale;
    // Taken before archiving, as the reference for both the restored child and the copy. The
    // rotations add up: 90 from the parent plus 15 of its own gives 105.
    child->GetWorldTransform(worldPosition, worldRotation, worldScale);
    ASSERT_NEAR(worldRotation, 105.0f, 1e-4f);

    Handle<Archive> archive = Tvr::ArchiveGameObject(child);

    // Back where it was: same parent, same place among its siblings, same world transform.
    EXPECT_TRUE(child->GetParent().Equal(parent));
    // Appending the child again would give 2 here, since First and Last would have closed up to 0
    // and 1.
    EXPECT_EQ(parent->GetChildIndex(child), 1);
    EXPECT_NEAR(child->GetRotation(), 105.0f, 1e-3f);
    EXPECT_NEAR(child->GetLocalRotation(), 15.0f, 1e-3f);
    EXPECT_NEAR(child->GetPosition().x, worldPosition.x, 1e-3f);
    EXPECT_NEAR(child->GetPosition().y, worldPosition.y, 1e-3f);

    // The copy stands alone with the world transform as its own.
    std::vector<Handle<GameObject>> copies;
    Tvr::UnarchiveGameObject(archive, copies, false, mPool);
    Keep(copies);
    // Only the archived child comes back; its parent and siblings are not part of the archive.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0]->GetParent().Valid());
    // For the original, 105 is the world rotation and 15 the local one. Without a parent the copy
    // has to hold 105 locally to look the same.
    EXPECT_NEAR(copies[0]->GetLocalRotation(), 105.0f, 1e-3f);
    EXPECT_NEAR(copies[0]->GetLocalPosition().x, worldPosition.x, 1e-3f);
    EXPECT_NEAR(copies[0]->GetLocalPosition().y, worldPosition.y, 1e-3f);
    EXPECT_NEAR(copies[0]->GetLocalScale().x, worldScale.x, 1e-4f);
}

TEST_F(ObjectTreeArchiveTest, IndividualizedCopyGetsNewIdentitiesAndItsInnerReferencesFollow)
{
    MakeTree();
    Handle<GameObject> outside = Make("Outside");
    // Two cases side by side: D's component points to B, which is inside the archived tree, and
    // C's points to an object outside it.
    Handle<TreeReferenceComponent> inner = d->AddComponent<TreeReferenceComponent>();
    inner->target = GameObjectReference::CreateMonitoredReference(b->GetPersistentIdentifier(), mPool);
    Handle<TreeReferenceComponent> outer = c->AddComponent<TreeReferenceComponent>();
    outer->target = GameObjectReference::CreateMonitoredReference(outside->GetPersistentIdentifier(), mPool);
    const std::set<uint64_t> originals = {a->GetPersistentIdentifier(), b->GetPersistentIdentifier(),
                                          c->GetPersistentIdentifier(), d->GetPersistentIdentifier()};
    Handle<Archive> archive = Tvr::ArchiveGameObject(a);
    // Counted before reading, so that a read that pushes a monitor and does not pop it, or pops
    // one too many, is caught below.
    const size_t monitors = mSceneManager->GetReferenceMonitorCount();

    std::vector<Handle<GameObject>> copies;
    Tvr::UnarchiveGameObject(archive, copies, true, mPool);
    Keep(copies);
    EXPECT_EQ(mSceneManager->GetReferenceMonitorCount(), monitors);
    ASSERT_EQ(copies.size(), 4u);
    std::set<uint64_t> identifiers;
    for (const Handle<GameObject>& copy : copies)
    {
        // A new identifier must differ from the four originals; the set's size then shows that the
        // new ones also differ from each other.
        EXPECT_EQ(originals.count(copy->GetPersistentIdentifier()), 0u) << NameOf(copy);
        identifiers.insert(copy->GetPersistentIdentifier());
    }
    EXPECT_EQ(identifiers.size(), 4u);

    // Record order: A, B, D, C; A is the only root and the shape is the original's.
    const Handle<GameObject>& newA = copies[0];
    const Handle<GameObject>& newB = copies[1];
    const Handle<GameObject>& newD = copies[2];
    const Handle<GameObject>& newC = copies[3];
    EXPECT_EQ(NameOf(newA) + NameOf(newB) + NameOf(newD) + NameOf(newC), "ABDC");
    EXPECT_FALSE(newA->GetParent().Valid());
    ASSERT_EQ(newA->GetChildCount(), 2);
    EXPECT_TRUE(newA->GetChildren()[0].Equal(newB));
    EXPECT_TRUE(newA->GetChildren()[1].Equal(newC));
    EXPECT_TRUE(newD->GetParent().Equal(newB));
    // The record of D names the original B, so the stored parent identifier has to be renumbered
    // along with the link itself.
    EXPECT_EQ(newD->GetStoredParentIdentifier(), newB->GetPersistentIdentifier());

    const Handle<TreeReferenceComponent> copiedInner = newD->GetComponent<TreeReferenceComponent>();
    const Handle<TreeReferenceComponent> copiedOuter = newC->GetComponent<TreeReferenceComponent>();
    ASSERT_TRUE(copiedInner.Valid() && copiedOuter.Valid());
    // The inner reference moves to the new B because B was copied too. The outer one keeps its
    // value, as nothing in the archive replaces its target.
    EXPECT_EQ(copiedInner->target->GetValue(), newB->GetPersistentIdentifier());
    EXPECT_EQ(copiedOuter->target->GetValue(), outside->GetPersistentIdentifier());
    // The original's own references are untouched.
    EXPECT_EQ(inner->target->GetValue(), b->GetPersistentIdentifier());

    // The copies' references stay monitored by the monitor below, so a later batch can still move them.
    const auto& monitored = mSceneManager->GetReferenceMonitor()->GetMonitoredReferences();
    // Searches for the very reference object held by the copy, since another reference with an
    // equal value would prove nothing.
    EXPECT_NE(std::find_if(monitored.begin(), monitored.end(),
                           [&](const Handle<GameObjectReference>& r) { return r.Equal(copiedInner->target); }),
              monitored.end());
}

TEST_F(ObjectTreeArchiveTest, CopyWithoutIndividualizeKeepsIdentifiersAndLooseRecordsBecomeRoots)
{
    MakeTree();
    std::vector<Handle<GameObject>> copies;
    Tvr::UnarchiveGameObject(Tvr::ArchiveGameObject(a), copies, false, mPool);
    Keep(copies);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0]->GetPersistentIdentifier(), a->GetPersistentIdentifier());
    EXPECT_EQ(copies[1]->GetPersistentIdentifier(), b->GetPersistentIdentifier());
    EXPECT_EQ(copies[2]->GetPersistentIdentifier(), d->GetPersistentIdentifier());
    EXPECT_EQ(copies[3]->GetPersistentIdentifier(), c->GetPersistentIdentifier());
    // The original B is still alive with the same identifier, so comparing handles is what shows
    // that D's copy hangs below the copied B and not the original.
    EXPECT_TRUE(copies[2]->GetParent().Equal(copies[1]));

    // B's subtree written in place names A as its parent, which the archive does not hold: B comes back as
    // a root and forgets the parent.
    Handle<Archive> loose(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    Tvr::SerializeObjectTree(loose, b, -1, false);
    std::vector<Handle<GameObject>> pieces;
    Tvr::UnarchiveGameObject(loose, pieces, true, mPool);
    Keep(pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(pieces[0]->GetParent().Valid());
    // 0 is also what the record of a parentless object holds, so B no longer differs from an
    // object that was a root from the start.
    EXPECT_EQ(pieces[0]->GetStoredParentIdentifier(), 0u);
    EXPECT_TRUE(pieces[1]->GetParent().Equal(pieces[0]));
}

TEST_F(ObjectTreeArchiveTest, ArchivesWithoutRecordsOrWithDamageGiveWhatCanBeRead)
{
    const size_t monitors = mSceneManager->GetReferenceMonitorCount();
    Handle<Archive> empty(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    // Gives the archive content without any game object record, a different case from the null
    // archive two lines down.
    empty->AddValue(Tvr::MakeTypeID("XXXX"), -1, 7);
    std::vector<Handle<GameObject>> objects;
    Tvr::UnarchiveGameObject(empty, objects, true, mPool);
    Tvr::UnarchiveGameObject(Handle<Archive>(), objects, true, mPool);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(mSceneManager->GetReferenceMonitorCount(), monitors);

    // Every cut of an encoded tree reads back without a crash, as at most the whole tree.
    MakeTree();
    unsigned char* bytes = nullptr;
    size_t length = 0;
    Tvr::ArchiveGameObject(a)->EncodeBuffer(&bytes, length);
    // Cuts fall at 0, 7, 14 and so on below the full length, so the first pass decodes an empty
    // buffer and later ones end in the middle of entries.
    for (size_t cut = 0; cut < length; cut += 7)
    {
        SCOPED_TRACE(cut);
        // Every pass decodes a shortened copy of its own, which leaves the full encoding intact
        // for the next cut. The extra byte keeps the allocation from being empty at cut 0.
        auto* copy = new unsigned char[cut + 1];
        std::memcpy(copy, bytes, cut);
        Handle<Archive> damaged(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        damaged->DecodeBuffer(copy, cut);
        std::vector<Handle<GameObject>> read;
        Tvr::UnarchiveGameObject(damaged, read, true, mPool);
        Keep(read);
        EXPECT_LE(read.size(), 4u);
    }
    delete[] bytes;
    // The count has to balance after damaged input as well, over all passes together.
    EXPECT_EQ(mSceneManager->GetReferenceMonitorCount(), monitors);
}
} // namespace
