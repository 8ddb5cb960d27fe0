/*
 * Checks how a scene orders its objects and empty folders by layer number, where a higher number
 * is further in front, and how folder paths change along with that order. Plain string helpers are
 * tested without a scene. The other tests use a fixture that gives each one a new pool and scene,
 * fill the scene through Make, call a reordering method and compare the layers. Expected lists
 * follow the order in which a test names its objects, not their front-to-back order.
 */
#include "engine/scene/SceneLayers.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Serves where only the type identifier matters, so the description methods return null and
// UpdateInfo ignores its input. Each Type value gives a distinct class, which lets one object
// carry several.
template <uint32_t Type> class KindComponent : public GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = Type;
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
};

class SceneLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mScene = Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool));
    }

    void TearDown() override { mScene.Clear(); }

    Handle<GameObject> Make(int layer, const char* path = "", const char* name = nullptr)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        object->SetLayer(layer);
        object->GetLayerPath()->Set(path);
        if (name != nullptr)
        {
            object->GetName()->Set(name);
        }
        mScene->AddObject(object);
        return object;
    }

    Handle<StringObject> Text(const char* text) { return StringObject::CreateFromCString(text, mPool); }

    static std::string PathOf(const Handle<GameObject>& object) { return object->GetLayerPath()->GetStdString(); }

    static std::vector<int> Layers(const std::vector<Handle<GameObject>>& objects)
    {
        std::vector<int> layers;
        for (const Handle<GameObject>& object : objects)
        {
            layers.push_back(object->GetLayer());
        }
        return layers;
    }

    int mPool = 0;
    Handle<Scene> mScene;
};

TEST(SceneLayerPaths, FolderMembershipParentsAndPrefixes)
{
    struct Inside
    {
        const char* path;
        const char* folder;
        bool inside;
    };
    // A folder contains itself and whatever follows it after a slash, so "AB" is not in "A". The
    // empty folder obeys the same rule: "/x" is inside it, while "A" is not.
    for (const Inside& row :
         {Inside{"A/B", "A", true}, Inside{"AB", "A", false}, Inside{"A", "A", true}, Inside{"A", "A/B", false},
          Inside{"", "", true}, Inside{"/x", "", true}, Inside{"A", "", false}})
    {
        EXPECT_EQ(IsPathInsideFolder(row.path, row.folder), row.inside) << row.path << " in " << row.folder;
    }

    EXPECT_EQ(GetParentFolder("A/B/C"), "A/B");
    EXPECT_EQ(GetParentFolder("A"), "");

    struct Replace
    {
        const char* path;
        const char* oldPrefix;
        const char* newPrefix;
        const char* result;
    };
    // The old prefix is compared as plain characters without a folder boundary: "XY/Z" with X
    // replaced by A gives "AY/Z". An empty old prefix puts the new one in front with a slash, and
    // an empty new prefix also drops the slash that followed the old one.
    for (const Replace& row :
         {Replace{"X/Y/Z", "X", "A", "A/Y/Z"}, Replace{"X/Y", "X/Y", "", ""}, Replace{"Y", "", "A", "A/Y"},
          Replace{"", "", "A", "A"}, Replace{"Y", "", "", "Y"}, Replace{"X/Y", "X", "", "Y"},
          Replace{"Q/Y", "X", "A", "Q/Y"}, Replace{"X", "X/Y", "A", "X"}, Replace{"XY/Z", "X", "A", "AY/Z"}})
    {
        EXPECT_EQ(ReplacePathPrefix(row.path, row.oldPrefix, row.newPrefix), row.result)
            << row.path << " " << row.oldPrefix << " -> " << row.newPrefix;
    }

    const std::string folder = "\xEF\x81\xBC  Folder";
    EXPECT_STREQ(SkipLayerFolderIconPrefix(folder.c_str()), "Folder");
    const std::string other = "\xEE\x86\x85  Trees";
    EXPECT_STREQ(SkipLayerFolderIconPrefix(other.c_str()), "Trees");
    EXPECT_STREQ(SkipLayerFolderIconPrefix("Folder"), "Folder");
    EXPECT_EQ(SkipLayerFolderIconPrefix(nullptr), nullptr);
}

TEST_F(SceneLayersTest, EditorObjectsSortInFrontAndInvalidHandlesLast)
{
    Handle<GameObject> three = Make(3);
    Handle<GameObject> sevenA = Make(7);
    Handle<GameObject> sevenB = Make(7);
    Handle<GameObject> guide = Make(1, "", "__Guide");
    std::vector<Handle<GameObject>> sorted{three, Handle<GameObject>(), sevenA, guide, sevenB};
    // The comparator orders from the highest layer down, but the editor object on layer 1 still
    // precedes the sevens. std::sort may swap equal elements, so the two sevens are checked by
    // layer only.
    std::sort(sorted.begin(), sorted.end(), &Scene::LayerSort);
    EXPECT_TRUE(sorted[0].Equal(guide));
    EXPECT_EQ(sorted[1]->GetLayer(), 7);
    EXPECT_EQ(sorted[2]->GetLayer(), 7);
    EXPECT_TRUE(sorted[3].Equal(three));
    EXPECT_FALSE(sorted[4].Valid());
    EXPECT_FALSE(Scene::LayerSort(sevenA, sevenB) || Scene::LayerSort(sevenB, sevenA));
    EXPECT_FALSE(Scene::LayerSort(three, three));
    EXPECT_TRUE(Scene::ReverseLayerSort(three, guide));

    // Renumbering closes gaps, keeps the order and leaves editor objects on top.
    mScene->AddEmptyFolderData("Empty", 5);
    // From back to front the order is three, the folder on 5, the two sevens and the guide, which
    // become 0, 1, 2, 3 and 4. Either seven may come first, so only their sum, 2 + 3 = 5, is
    // fixed.
    mScene->RecomputeAllSceneLayers();
    EXPECT_EQ(Layers({three, guide}), (std::vector<int>{0, 4}));
    EXPECT_EQ(sevenA->GetLayer() + sevenB->GetLayer(), 5);
    EXPECT_EQ(mScene->GetEmptyFolderLayer(0), 1);
}

// Top level on 0, 1, 3 and 4; T on 2 in folder Y; the folder's two objects on 5 and 6.
class MoveLayerTest : public SceneLayersTest
{
protected:
    // Top-level objects are appended while the target and the moved pair are overwritten, so a
    // second call in one test needs mTopLevel cleared first.
    void Build(const char* folder)
    {
        for (int layer : {0, 1, 3, 4})
        {
            mTopLevel.push_back(Make(layer));
        }
        mTarget = Make(2, "Y");
        mMoved = {Make(5, folder), Make(6, folder)};
    }

    std::vector<Handle<GameObject>> mTopLevel;
    Handle<GameObject> mTarget;
    std::vector<Handle<GameObject>> mMoved;
};

TEST_F(MoveLayerTest, FolderMovesInFrontOfOrBehindAnObject)
{
    for (bool behind : {false, true})
    {
        SCOPED_TRACE(behind ? "behind" : "in front");
        mTopLevel.clear();
        mScene = Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool));
        Build("F");
        // A moved folder is named by its path with object identifier 0, the target by its
        // identifier with an empty path handle. The folder joins the target's folder under its own
        // name, so F becomes Y/F.
        mScene->MoveLayer(Text("F"), 0, Handle<StringObject>(), mTarget.GetUniqueID(), behind);
        // The pair leaves 5 and 6 for a place next to the target. Layers 2 to 4 then hold the
        // target and the pair, and the objects once on 3 and 4 are pushed to 5 and 6.
        EXPECT_EQ(Layers(mTopLevel), (std::vector<int>{0, 1, 5, 6}));
        EXPECT_EQ(mTarget->GetLayer(), behind ? 4 : 2);
        EXPECT_EQ(Layers(mMoved), (behind ? std::vector<int>{2, 3} : std::vector<int>{3, 4}));
        EXPECT_EQ(PathOf(mMoved[0]), "Y/F");
        EXPECT_EQ(PathOf(mMoved[1]), "Y/F");
        EXPECT_EQ(PathOf(mTarget), "Y");
        EXPECT_EQ(mScene->GetEmptyFolderCount(), 0);
    }
}

TEST_F(MoveLayerTest, FolderLeavingItsParentKeepsTheParentAsEmptyFolder)
{
    Build("X/F");
    mScene->MoveLayer(Text("X/F"), 0, Handle<StringObject>(), mTarget.GetUniqueID(), false);
    // X has lost its last objects and lives on as an empty folder with a layer of its own. That
    // makes eight entries: X on 2, the target on 3, the pair on 4 and 5, and top-level objects on
    // the rest.
    ASSERT_EQ(mScene->GetEmptyFolderCount(), 1);
    EXPECT_STREQ(mScene->GetEmptyFolderPath(0), "X");
    EXPECT_EQ(mScene->GetEmptyFolderLayer(0), 2);
    EXPECT_EQ(mTarget->GetLayer(), 3);
    EXPECT_EQ(Layers(mMoved), (std::vector<int>{4, 5}));
    EXPECT_EQ(Layers(mTopLevel), (std::vector<int>{0, 1, 6, 7}));
    EXPECT_EQ(PathOf(mMoved[0]), "Y/F");
    EXPECT_EQ(mScene->GetEmptyFolderPath(1), nullptr);
    EXPECT_EQ(mScene->GetEmptyFolderLayer(1), -1);
}

TEST_F(MoveLayerTest, ObjectJoinsTheTargetsFolderAndUnmatchedMovesChangeNothing)
{
    Handle<GameObject> loose = Make(0);
    Handle<GameObject> inA = Make(1, "A");
    // A single object takes over the target's folder path as it is, whereas a moved folder is
    // placed below it. The target sinks to 0 and the loose object lands in front on 1.
    mScene->MoveLayer(Handle<StringObject>(), loose.GetUniqueID(), Handle<StringObject>(), inA.GetUniqueID(), false);
    EXPECT_EQ(PathOf(loose), "A");
    EXPECT_EQ(inA->GetLayer(), 0);
    EXPECT_EQ(loose->GetLayer(), 1);

    mScene->MoveLayer(Text("Nowhere"), 0, Handle<StringObject>(), inA.GetUniqueID(), true);
    mScene->MoveLayer(Handle<StringObject>(), loose.GetUniqueID(), Text("Nowhere"), 0, true);
    EXPECT_EQ(Layers({inA, loose}), (std::vector<int>{0, 1}));
    EXPECT_EQ(mScene->GetEmptyFolderCount(), 0);
}

// An unrelated object stays in front of the moved pair when its layer is at least the target's (a tie
// included) and behind it when lower.
TEST_F(MoveLayerTest, UnrelatedObjectsAtOrAboveTheTargetsLayerStayInFront)
{
    struct Row
    {
        int unrelatedLayer;
        bool behind;
        std::vector<int> expected; // back, unrelated, target, source
    };
    // An unrelated object on 1 keeps 1 and the pair takes 2 and 3; from 2 or 3 it ends on 3 and
    // the pair takes 1 and 2. The behind flag only swaps the two numbers within the pair.
    const Row rows[] = {
        {1, false, {0, 1, 2, 3}}, {1, true, {0, 1, 3, 2}},  {2, false, {0, 3, 1, 2}},
        {2, true, {0, 3, 2, 1}},  {3, false, {0, 3, 1, 2}}, {3, true, {0, 3, 2, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "unrelated on " << row.unrelatedLayer << (row.behind ? ", behind" : ""));
        mScene = Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool));
        Handle<GameObject> back = Make(0);
        Handle<GameObject> unrelated = Make(row.unrelatedLayer);
        Handle<GameObject> target = Make(2);
        Handle<GameObject> source = Make(5);
        mScene->MoveLayer(Handle<StringObject>(), source.GetUniqueID(), Handle<StringObject>(), target.GetUniqueID(),
                          row.behind);
        EXPECT_EQ(Layers({back, unrelated, target, source}), row.expected);
    }
}

TEST_F(SceneLayersTest, ChangeLayerShiftsTheObjectsInBetween)
{
    std::vector<Handle<GameObject>> objects;
    for (int layer = 0; layer < 7; ++layer)
    {
        objects.push_back(Make(layer));
    }
    mScene->AddEmptyFolderData("Folder", 3);
    // Going from 5 down to 2 raises layers 2, 3 and 4 by one to make room, the empty folder on 3
    // included, while 6 lies outside the range and stays. The way back lowers the same ones again,
    // and the empty path handle resets the path to the top level.
    mScene->ChangeLayer(objects[5], 2, Text("Moved"));
    EXPECT_EQ(Layers(objects), (std::vector<int>{0, 1, 3, 4, 5, 2, 6}));
    EXPECT_EQ(mScene->GetEmptyFolderLayer(0), 4);
    EXPECT_EQ(PathOf(objects[5]), "Moved");

    mScene->ChangeLayer(objects[5], 5, Handle<StringObject>());
    EXPECT_EQ(Layers(objects), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mScene->GetEmptyFolderLayer(0), 3);
    EXPECT_EQ(PathOf(objects[5]), "");

    // An unchanged layer changes nothing, the path included.
    mScene->ChangeLayer(objects[5], 5, Text("Ignored"));
    EXPECT_EQ(PathOf(objects[5]), "");
}

TEST_F(SceneLayersTest, ChangeLayersInsertsAtTheRequestedPosition)
{
    Handle<GameObject> a = Make(0);
    Handle<GameObject> b = Make(1);
    Handle<GameObject> c = Make(2);
    Handle<GameObject> d = Make(3);
    // The position counts in the list without the moved objects: taking b out leaves a, c, d, and
    // inserting at 2 gives a, c, b, d.
    mScene->ChangeLayers({b}, 2);
    EXPECT_EQ(Layers({a, b, c, d}), (std::vector<int>{0, 2, 1, 3}));

    mScene->ChangeLayers({c, a}, 0);
    EXPECT_EQ(Layers({c, a}), (std::vector<int>{0, 1}));

    // Requests outside 0 … object count are clamped to the ends.
    mScene->ChangeLayers({c}, 99);
    EXPECT_EQ(c->GetLayer(), 3);
    mScene->ChangeLayers({c}, -4);
    EXPECT_EQ(c->GetLayer(), 0);
    mScene->ChangeLayers({}, 1);
    EXPECT_EQ(c->GetLayer(), 0);
}

TEST_F(SceneLayersTest, MaxLayerCountsEveryObjectButNoFolder)
{
    EXPECT_EQ(mScene->GetMaxLayer(), 0);
    Make(-5);
    EXPECT_EQ(mScene->GetMaxLayer(), 1);
    // An object left out of the hierarchy still counts and sets the maximum to 12, while the
    // folder on 500 is ignored.
    Handle<GameObject> handle = Make(12, "", "__Handle");
    handle->SetHierarchyMember(false);
    mScene->AddEmptyFolderData("Far", 500);
    EXPECT_EQ(mScene->GetMaxLayer(), 12);
}

TEST_F(SceneLayersTest, RecordListsDescribeObjectsAndFolders)
{
    // The sentinel shows what an empty scene does to the output arguments: count becomes 0 and the
    // pointer is left untouched.
    GameObjectRecord sentinel;
    GameObjectRecord* records = &sentinel;
    int count = -1;
    mScene->GetGameObjectRecordList(records, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, &sentinel);

    Handle<GameObject> parent = Make(4, "Folder", "Button");
    parent->AddComponent<KindComponent<static_cast<uint32_t>(MakeTypeID("RDIM"))>>();
    parent->AddComponent<KindComponent<static_cast<uint32_t>(MakeTypeID("CLIK"))>>();
    Handle<GameObject> child = Make(2, "", "Trigger");
    child->SetParent(parent, -1);
    child->AddComponent<KindComponent<static_cast<uint32_t>(MakeTypeID("EVNT"))>>();
    child->SetLocked(true);
    Handle<GameObject> control = Make(1, "", "__Pivot");
    control->SetHierarchyMember(false);
    mScene->AddEmptyFolderData("Empty", 7);

    mScene->GetGameObjectRecordList(records, count);
    // Three objects exist, but the one that is no hierarchy member gets no record.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(records[0].name, "Button");
    EXPECT_STREQ(records[0].layerFolderPath, "Folder");
    EXPECT_EQ(records[0].engineIdentifier, parent.GetUniqueID());
    EXPECT_EQ(records[0].layer, 4);
    EXPECT_EQ(records[0].enabled, 1);
    EXPECT_EQ(records[0].parentIdentifier, 0u);
    EXPECT_EQ(records[0].kind, 2);
    EXPECT_EQ(records[0].persistentIdentifier, parent->GetPersistentIdentifier());
    EXPECT_EQ(records[1].parentIdentifier, parent.GetUniqueID());
    EXPECT_EQ(records[1].kind, 6);
    EXPECT_EQ(records[1].locked, 1);

    mScene->GetGameObjectAndEmptyFolderRecordList(records, count);
    ASSERT_EQ(count, 3);
    // Folders come after the objects, even though this one has the highest layer. There is no
    // object behind it, so both identifiers are kInvalidUniqueID.
    EXPECT_STREQ(records[2].name, "Empty");
    EXPECT_STREQ(records[2].layerFolderPath, "Empty");
    EXPECT_EQ(records[2].engineIdentifier, kInvalidUniqueID);
    EXPECT_EQ(records[2].parentIdentifier, kInvalidUniqueID);
    EXPECT_EQ(records[2].layer, 7);
    EXPECT_EQ(records[2].kind, 0);
    std::vector<GameObjectRecord> sorted(records, records + count);
    std::sort(sorted.begin(), sorted.end(), &RecordLayerSort);
    EXPECT_EQ(sorted.front().layer, 7);
    EXPECT_EQ(sorted.back().layer, 2);
}
} // namespace
} // namespace Tvr
