// Damaged scene files: seeded, deterministic mutations of a valid scene archive, at the byte level of
// the encoded file and at the level of its entries. Every one must load into a scene of whatever was
// readable, snapshots and previews included, without reading outside an entry (the sanitizer build checks
// that), and the scene must survive previewing its snapshots, and save and load again.
#include "engine/scene/SceneFile.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Snapshot.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::MakeTypeID;
using Tvr::Scene;
using Tvr::SceneFile;

namespace
{
// Each mutation test seeds its generator once, before the loop, so iteration 40 depends on the
// draws of iterations 0 to 39. To replay one failing iteration, the earlier ones must still make
// their draws.
constexpr int kIterations = 100;

// The pool MutatedEntries draws replacement types from. It mixes types from different levels of
// the file, so an entry can turn up where its kind does not belong. The index is a draw modulo the
// 20 entries, so adding one changes which types the later draws pick.
const int kTags[] = {MakeTypeID("GOBJ"), MakeTypeID("INFO"), MakeTypeID("POSX"), MakeTypeID("LAYR"),
                     MakeTypeID("IDNT"), MakeTypeID("BCNT"), MakeTypeID("GCBN"), MakeTypeID("GCNM"),
                     MakeTypeID("PNID"), MakeTypeID("CDIX"), MakeTypeID("CCHI"), MakeTypeID("CCHD"),
                     MakeTypeID("SEFD"), MakeTypeID("SNAP"), MakeTypeID("SNID"), MakeTypeID("SNDT"),
                     MakeTypeID("VRDB"), MakeTypeID("LIST"), MakeTypeID("SCND"), MakeTypeID("SVER")};

class SceneFileFuzzTest : public ::testing::Test
{
protected:
    // The pool comes first because the root and everything BuildSource creates live in it.
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
#ifdef TVR_EDITOR_BUILD
        mRoot->SetupForEditor();
#else
        mRoot->SharedSetup();
#endif
        mSource = BuildSource();
    }

    // Both handles are cleared before DeleteInstance, so the fixture no longer refers to anything
    // in the pool when it passes it on.
    void TearDown() override
    {
        mSource.Clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    Handle<Scene> MakeScene()
    {
        return Handle<Scene>(Tvr::ObjectTracker::CreateObject<Scene>(mPool));
    }
    Handle<Archive> NewArchive()
    {
        return Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    }

    // A scene that uses every part of the format: a three-level hierarchy, bounds, names, folders,
    // channels, bound value references, variables, snapshots and previews.
    Handle<Archive> BuildSource()
    {
        Handle<Scene> scene = MakeScene();
        std::vector<Handle<GameObject>> objects;
        for (int i = 0; i < 12; ++i)
        {
            Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
            object->GetName()->Format("Object %d", i);
            object->SetLocalPosition({static_cast<float>(i), static_cast<float>(-i)});
            object->SetBounds(Tvr::Region{{0, 0}, {1, 0}, {1, 1}});
            object->GetVariables()->Create("v", i);
            scene->AddObject(object);
            if (i >= 3)
            {
                // i / 3 - 1 puts objects 3 to 5 under object 0, 6 to 8 under 1 and 9 to 11 under
                // 2, while 0 to 2 stay at the root. The parent's index is below i, so it is
                // already in the vector.
                scene->ChangeParent(object, objects[static_cast<size_t>(i / 3 - 1)], -1);
            }
            objects.push_back(object);
        }
        Tvr::SetLayerPath(objects[2], "A/B");
        objects[4]->GetPositionXReference().LinkToVariable(
            9, Tvr::GameObjectReference::CreateMonitoredReference(objects[1]->GetPersistentIdentifier(), mPool));
        scene->SetColorChannel(Tvr::GameObjectReference::SpecialReferenceValues::Red, objects[5]);
        scene->SetColorChannel(static_cast<Tvr::GameObjectReference::SpecialReferenceValues>(1100), objects[6]);
        scene->AddEmptyFolderData("Empty", 3);
        scene->GetSceneVariables()->Create("score", 1);
        const uint64_t whole = scene->CaptureSnapshot(-1);
        // Moved between the two captures so that the snapshots differ.
        objects[0]->SetPosition({50, 50});
        const uint64_t derived = scene->CaptureSnapshot(0);
        // Leaves 11 records in the second snapshot against 12 in the first, the counts
        // TheUnmutatedSourceLoadsWhole expects.
        scene->GetSnapshot(1)->RemoveObject(objects[3]->GetPersistentIdentifier());
        // Previews are editor data; the player build writes none, but mutated tags still make some.
        scene->AddSnapshotImage(Tvr::SnapshotImage{4, 4, std::vector<unsigned char>(64, 0x80)}, whole);
        // 64 bytes are 4 x 4 pixels of four channels.
        scene->AddSnapshotImage(Tvr::SnapshotImage{4, 4, std::vector<unsigned char>(64, 0x40)}, derived);
        Handle<Archive> archive = scene->Serialize(false);
        scene->Shutdown();
        return archive;
    }

    // Loads the archive, checks what came out, and checks that the result saves and loads the same.
    void LoadAndCheck(const Handle<Archive>& archive)
    {
        // The checks here are EXPECT, not ASSERT, because a fatal one would return before the two
        // Shutdown calls and leave live scenes behind for the next iteration.
        Handle<Scene> scene = MakeScene();
        scene->Deserialize(archive);
        EXPECT_FALSE(SceneFile::IsLoadInProgress());
        // Only an upper bound holds for damaged input: an unreadable entry may be dropped, but a
        // load must not produce more objects or snapshots than the archive has entries for.
        EXPECT_LE(scene->GetObjectCount(), archive->GetCount(SceneFile::kTagObject));
        EXPECT_LE(scene->GetSnapshotCount(), archive->GetCount(SceneFile::kTagSnapshot));
        for (int i = 0; i < scene->GetSnapshotCount(); ++i)
        {
            scene->SelectSnapshot(i);
            scene->IsSnapshotDirty(i);
        }
        // Ends the preview of the last snapshot before saving, so Serialize runs with none
        // selected.
        scene->ClearSnapshot();
        Handle<Archive> saved = scene->Serialize(false);
        Handle<Scene> again = MakeScene();
        again->Deserialize(saved);
        // The counts must now match exactly, since this archive was written by Serialize and
        // carries no damage of its own.
        EXPECT_EQ(again->GetObjectCount(), scene->GetObjectCount());
        EXPECT_EQ(again->GetSnapshotCount(), scene->GetSnapshotCount());
        again->Shutdown();
        scene->Shutdown();
    }

    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    Handle<Archive> mSource;
};

TEST_F(SceneFileFuzzTest, TheUnmutatedSourceLoadsWhole)
{
    Handle<Scene> scene = MakeScene();
    scene->Deserialize(mSource);
    EXPECT_EQ(scene->GetObjectCount(), 12);
    // Fatal, because GetSnapshot(1) below needs both snapshots.
    ASSERT_EQ(scene->GetSnapshotCount(), 2);
    EXPECT_EQ(scene->GetSnapshot(0)->GetRecordCount(), 12);
    EXPECT_EQ(scene->GetSnapshot(1)->GetRecordCount(), 11);
    scene->Shutdown();
}

TEST_F(SceneFileFuzzTest, MutatedFileBytes)
{
    const std::vector<unsigned char> original = Tvr::Test::EncodeArchive(mSource);
    // Draws are reduced with % rather than a standard distribution. The engine's sequence is fixed
    // by the standard, while distributions may give different results from one library to another.
    std::mt19937 random(20240611u);
    for (int iteration = 0; iteration < kIterations; ++iteration)
    {
        SCOPED_TRACE(iteration);
        std::vector<unsigned char> bytes = original;
        const int edits = 1 + static_cast<int>(random() % 8);
        // One to eight edits are planned, but a truncation at offset 0 empties the vector, and the
        // next random() % bytes.size() would then divide by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            const size_t at = random() % bytes.size();
            switch (random() % 4)
            {
            case 0:
                bytes[at] ^= static_cast<unsigned char>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<unsigned char>(random());
                break;
            case 2:
                // The extreme byte values, which push a length or count towards its largest or
                // smallest.
                bytes[at] = (random() % 2) != 0 ? 0xFF : 0x00;
                break;
            default:
                // Cuts the file at the chosen offset; later edits fall within what is left.
                bytes.resize(at);
                break;
            }
        }
        // The extra byte keeps the allocation non-empty even when truncation left nothing. It is
        // not counted in the length given to DecodeBuffer, and the buffer is not freed here.
        auto* buffer = new unsigned char[bytes.size() + 1];
        std::memcpy(buffer, bytes.data(), bytes.size());
        Handle<Archive> archive = NewArchive();
        // The result is ignored on purpose: an archive that failed to decode must still go through
        // the whole load and save check.
        archive->DecodeBuffer(buffer, bytes.size());
        LoadAndCheck(archive);
    }
}

TEST_F(SceneFileFuzzTest, MutatedEntries)
{
    std::mt19937 random(77u);
    const Archive& source = *mSource;
    for (int iteration = 0; iteration < kIterations; ++iteration)
    {
        SCOPED_TRACE(iteration);
        Handle<Archive> archive = NewArchive();
        // Maps source indices to indices in the damaged copy; -1 marks an entry that was not
        // copied.
        std::vector<int> mapped(static_cast<size_t>(source.GetEntryCount()), -1);
        // Entries come in index order, so every parent is copied before its children.
        for (int index = 0; index < source.GetEntryCount(); ++index)
        {
            // One roll picks at most one kind of damage per entry: 0 to 3 drops it, 4 to 9 changes
            // its type, 10 to 24 shortens it, and 25 to 99 copies it unchanged.
            const unsigned roll = random() % 100;
            if (roll < 4)
            {
                // The mapping stays -1, so children of a dropped entry are added at the root
                // instead of disappearing with it.
                continue;
            }
            int type = source.GetType(index);
            if (roll < 10)
            {
                type = kTags[random() % std::size(kTags)];
            }
            uint64_t size = source.GetLength(index);
            if (roll >= 10 && roll < 25 && size > 0)
            {
                // The result lies between 0 and size - 1, so the entry does get shorter: 16 bytes
                // become 0 to 15.
                size = random() % size;
            }
            const int parent = source.GetParent(index);
            const int newParent = parent >= 0 ? mapped[static_cast<size_t>(parent)] : -1;
            mapped[static_cast<size_t>(index)] =
                archive->Add(type, newParent, size > 0 ? source.Get(index) : nullptr, static_cast<size_t>(size), true);
        }
        LoadAndCheck(archive);
    }
}
} // namespace
