/*
 * Checks what SceneFile writes and reads by building scenes or archives by hand, passing them
 * through Write or Read, and examining the entries or the loaded scene. The fixture gives each
 * test its own pool and application root, and remembers the scenes it makes so that they are shut
 * down before the root goes. A fake snapshot source supplies predictable snapshots and previews,
 * and a small component records whether a load was in progress when it was read. Later tests load
 * scale bindings that form cycles, run frames on them and count the logged messages.
 */
#include "engine/scene/SceneFile.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ProxyVariables.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::MakeTypeID;
using Tvr::Scene;
using Tvr::SceneFile;
using Tvr::Vector2;
using Tvr::Test::FindObjectNamed;
using Channel = Tvr::GameObjectReference::SpecialReferenceValues;

namespace
{
constexpr uint32_t kPreviewSize = 8;

// Snapshots as the scene will hand them over: one 'SNAP' entry each, and an RGBA preview for some.
class FakeSnapshots : public SceneFile::SnapshotSource
{
public:
    // One snapshot per element, in the order SerializeSnapshot is indexed.
    std::vector<uint64_t> identifiers;
    // The identifiers GetPreview answers for. A snapshot listed only above is written without a
    // preview.
    std::vector<uint64_t> withPreview;

    int GetSnapshotCount() const override { return static_cast<int>(identifiers.size()); }
    uint64_t SerializeSnapshot(Handle<Archive> archive, int index) const override
    {
        // The identifier is the entry's whole content, and it is also returned, which lets the
        // caller ask GetPreview for the same snapshot.
        archive->AddValue(SceneFile::kTagSnapshot, -1, identifiers[static_cast<size_t>(index)]);
        return identifiers[static_cast<size_t>(index)];
    }
    bool GetPreview(uint64_t identifier, uint32_t& width, uint32_t& height,
                    std::vector<unsigned char>& rgba) const override
    {
        if (std::find(withPreview.begin(), withPreview.end(), identifier) == withPreview.end())
        {
            // The output parameters are left untouched when there is no preview.
            return false;
        }
        width = kPreviewSize;
        height = kPreviewSize;
        rgba = Pixels();
        return true;
    }

    // A fixed pattern, so that GoldenRootLayout can encode the same pixels itself and compare the
    // bytes. Values wrap at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3.
    static std::vector<unsigned char> Pixels()
    {
        std::vector<unsigned char> rgba(kPreviewSize * kPreviewSize * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
        {
            rgba[i] = static_cast<unsigned char>(i * 7);
        }
        return rgba;
    }
};

// Notes whether the scene was loading while its components were read.
class LoadWatchComponent : public Tvr::GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("SFLW"));
    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<LoadWatchComponent>(pool); }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
    // Reads nothing from the archive and only samples the flag. This is a plain assignment, so the
    // last component read decides the value.
    void Deserialize(Handle<Archive>, int) override { sSeenLoading = SceneFile::IsLoadInProgress(); }
    // Static because loading makes a new instance through Factory, to which the test has no
    // handle. It keeps its value between tests, so a test has to reset it before reading.
    static bool sSeenLoading;
};
bool LoadWatchComponent::sSeenLoading = false;

// Takes the highest byte first, so 0x474F424A becomes "GOBJ".
std::string TagText(int type)
{
    // Converted to unsigned so that the shifts bring in zeros, whatever the top bit is.
    const auto t = static_cast<uint32_t>(type);
    return {static_cast<char>(t >> 24), static_cast<char>(t >> 16), static_cast<char>(t >> 8), static_cast<char>(t)};
}

// Lists the types directly below the root, for which -1 stands, in file order. Nested entries do
// not appear.
std::vector<std::string> RootTags(const Archive& archive)
{
    std::vector<std::string> tags;
    for (int n = 0; n < archive.GetChildCount(-1); ++n)
    {
        tags.push_back(TagText(archive.GetChildType(-1, n)));
    }
    return tags;
}

class SceneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
        mRoot->SharedSetup();
        // Makes the component's type known, so that a scene containing it can be rebuilt from an
        // archive.
        Tvr::TypeMap::RegisterType(static_cast<int>(LoadWatchComponent::kTypeIdentifier), LoadWatchComponent::Factory);
    }

    void TearDown() override
    {
        // Shutting down here rather than in the tests covers a test that an ASSERT ended early.
        // Scenes go first, while the root still exists.
        for (Handle<Scene>& scene : mScenes)
        {
            scene->Shutdown();
        }
        mScenes.clear();
        mRoot.Clear();
        Tvr::AppRoot::DeleteInstance(mPool);
    }

    // Hands out a scene and keeps a second handle in mScenes for TearDown. Callers must not shut
    // it down themselves.
    Handle<Scene> MakeScene()
    {
        mScenes.emplace_back(Tvr::ObjectTracker::CreateObject<Scene>(mPool));
        return mScenes.back();
    }

    // The object joins at the root with the given position, so a later ChangeParent starts from
    // that point in the scene.
    Handle<GameObject> Add(const Handle<Scene>& scene, const char* name, Vector2 position = {})
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        object->GetName()->Set(name);
        object->SetLocalPosition(position);
        scene->AddObject(object);
        return object;
    }

    Handle<Archive> NewArchive() { return Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool)); }

    int mPool = 0;
    Handle<Tvr::AppRoot> mRoot;
    std::vector<Handle<Scene>> mScenes;
};

TEST_F(SceneFileTest, RoundTripKeepsObjectsHierarchyChannelsFoldersAndVariables)
{
    Handle<Scene> scene = MakeScene();
    Handle<GameObject> parent = Add(scene, "Parent", {100, 50});
    Handle<GameObject> first = Add(scene, "First", {1, 2});
    Handle<GameObject> second = Add(scene, "Second", {3, 4});
    Handle<GameObject> guide = Add(scene, "__guide");
    Handle<GameObject> gone = Add(scene, "Gone");
    // Keeps the guide out of the file. With Gone removed as well, three of the five objects are
    // written.
    guide->SetHierarchyMember(false);
    scene->ChangeParent(second, parent, -1);
    // Index 0 inserts in front, while -1 appends. First is attached after Second but must come
    // back before it, which shows that sibling order is stored and not merely the order of
    // attachment.
    scene->ChangeParent(first, parent, 0);
    scene->SetColorChannel(Channel::Gray, first);
    scene->SetColorChannel(static_cast<Channel>(1151), parent);
    // Points a channel at an object that is removed on the next line. No entry may be written for
    // it, so only Gray and 1151 are counted below.
    scene->SetColorChannel(Channel::Red, gone);
    scene->RemoveObject(gone);
    scene->AddEmptyFolderData("Back/Empty", 9);
    scene->AddEmptyFolderData("", 4);
    const uint64_t variable = scene->GetSceneVariables()->Create("score", 12.0);

    Handle<Archive> archive = SceneFile::Write(scene, false, nullptr);
    EXPECT_EQ(archive->GetCount(SceneFile::kTagObject), 3);
    EXPECT_EQ(archive->GetCount(SceneFile::kTagChannel), 2);
    // A folder takes two entries, a layer and a path. Two entries therefore mean that "Back/Empty"
    // was written and the folder with the empty path was not.
    EXPECT_EQ(archive->GetCount(SceneFile::kTagEmptyFolder), 2);

    Handle<Scene> loaded = MakeScene();
    const SceneFile::ReadResult result = SceneFile::Read(loaded, archive);
    EXPECT_FALSE(result.legacy);
    ASSERT_EQ(loaded->GetObjectCount(), 3);
    Handle<GameObject> loadedParent = FindObjectNamed(loaded, "Parent");
    ASSERT_TRUE(loadedParent.Valid());
    // Fatal, because the next lines index both children.
    ASSERT_EQ(loadedParent->GetChildCount(), 2);
    EXPECT_STREQ(loadedParent->GetChildren()[0]->GetName()->CString(), "First");
    EXPECT_STREQ(loadedParent->GetChildren()[1]->GetName()->CString(), "Second");
    // Second stood at x 3 before it was put under Parent at x 100, and reparenting keeps the place
    // in the scene. Reading 3 here shows that its offset from the parent, -97, survived the file.
    EXPECT_FLOAT_EQ(FindObjectNamed(loaded, "Second")->GetPosition().x, 3.0f);
    // Compares addresses, so the channel must point at the object in the loaded scene and not at
    // its counterpart in the source scene.
    EXPECT_EQ(loaded->GetColorChannel(Channel::Gray).Get(), FindObjectNamed(loaded, "First").Get());
    EXPECT_EQ(loaded->GetColorChannel(static_cast<Channel>(1151)).Get(), loadedParent.Get());
    EXPECT_FALSE(loaded->GetColorChannel(Channel::Red).Valid());
    ASSERT_EQ(loaded->GetEmptyFolderCount(), 1);
    EXPECT_STREQ(loaded->GetEmptyFolderPath(0), "Back/Empty");
    EXPECT_DOUBLE_EQ(loaded->GetSceneVariables()->Get(variable), 12.0);
    EXPECT_FALSE(SceneFile::IsLoadInProgress());
}

TEST_F(SceneFileTest, GoldenRootLayout)
{
    Handle<Scene> scene = MakeScene();
    Handle<GameObject> object = Add(scene, "Only");
    // A known identifier, so that the channel's object entry can be compared with a constant.
    object->SetPersistentIdentifier(0xABCDEF);
    scene->SetColorChannel(Channel::Blue, object);
    scene->AddEmptyFolderData("Top", -3);
    FakeSnapshots snapshots;
    snapshots.identifiers = {31, 32};
    // Only the second snapshot has a preview, so two SNAP entries are followed by a single SNID.
    snapshots.withPreview = {32};

    Handle<Archive> archive = SceneFile::Write(scene, false, &snapshots);
    // The order is part of what is tested, and the root(n) calls below index this list: 1 and 2
    // are the channel pair, 3 and 4 the folder pair, 7 the preview header, 10 the origin and 11
    // the version.
    EXPECT_EQ(RootTags(*archive), (std::vector<std::string>{"GOBJ", "CCHI", "CCHD", "SEFD", "SEFD", "SNAP", "SNAP",
                                                            "SNID", "VRDB", "LIST", "SCND", "SVER"}));
    auto root = [&](int n) { return archive->GetChildID(-1, n); };
    uint32_t channel = 0;
    uint64_t identifier = 0;
    ASSERT_TRUE(archive->ReadValue(root(1), channel));
    ASSERT_TRUE(archive->ReadValue(root(2), identifier));
    EXPECT_EQ(channel, 7u);
    EXPECT_EQ(identifier, 0xABCDEFu);
    int32_t layer = 0;
    ASSERT_TRUE(archive->ReadValue(root(3), layer));
    EXPECT_EQ(layer, -3);
    EXPECT_EQ(archive->GetLength(root(3)), 4u);
    // "Top" takes 4 bytes because its terminator is stored too.
    EXPECT_EQ(archive->GetLength(root(4)), 4u);
    EXPECT_STREQ(archive->GetString(root(4)), "Top");

    // The preview header: width, height, identifier; its JPEG at quality 50 below it.
    const int header = root(7);
    ASSERT_EQ(archive->GetLength(header), 16u);
    uint32_t size[2] = {};
    ASSERT_TRUE(archive->ReadValue(header, size));
    // Reads from offset 8, just past the two 4-byte sizes; together with the 8-byte identifier
    // that makes the 16 bytes checked above.
    ASSERT_TRUE(archive->ReadValue(header, identifier, 8));
    EXPECT_EQ(size[0], kPreviewSize);
    EXPECT_EQ(size[1], kPreviewSize);
    EXPECT_EQ(identifier, 32u);
    ASSERT_EQ(archive->GetChildCount(header), 1);
    const int data = archive->GetChildID(header, 0);
    EXPECT_EQ(archive->GetType(data), SceneFile::kTagPreviewData);
    std::vector<unsigned char> expected;
    const std::vector<unsigned char> pixels = FakeSnapshots::Pixels();
    // Encodes the same pixels with the same library and settings, so the comparison is byte for
    // byte. A change of quality, size or channel count in the writer shows up here.
    stbi_write_jpg_to_func(
        [](void* context, void* bytes, int length)
        {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            // Appends, because the library may deliver the image in several pieces.
            out->insert(out->end(), static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + length);
        },
        &expected, kPreviewSize, kPreviewSize, 4, pixels.data(), 50);
    const auto* jpeg = static_cast<const unsigned char*>(archive->Get(data));
    EXPECT_EQ(std::vector<unsigned char>(jpeg, jpeg + archive->GetLength(data)), expected);

    // A fresh project centres its origin, and an initialised scene is laid out for the project's origin.
    uint32_t origin = 9;
    ASSERT_TRUE(archive->ReadValue(root(10), origin));
    // 1 is the centred origin. The variable starts at 9, a value not expected here, so a read that
    // left it alone could not pass.
    EXPECT_EQ(origin, 1u);
    // The version entry points at the constant rather than holding a copy.
    EXPECT_EQ(archive->Get(root(11)), static_cast<const void*>(&Tvr::sSceneVersion));
    EXPECT_EQ(archive->GetLength(root(11)), 4u);
}

TEST_F(SceneFileTest, PlayerFormLeavesOutFoldersAndPreviewsOnly)
{
    Handle<Scene> scene = MakeScene();
    scene->SetColorChannel(Channel::Red, Add(scene, "A"));
    scene->AddEmptyFolderData("Folder", 1);
    FakeSnapshots snapshots;
    snapshots.identifiers = {5};
    snapshots.withPreview = {5};

    Handle<Archive> archive = SceneFile::Write(scene, true, &snapshots);
    // The same order as in GoldenRootLayout, less SEFD and SNID. The snapshot itself stays; only
    // its preview is left out.
    EXPECT_EQ(RootTags(*archive),
              (std::vector<std::string>{"GOBJ", "CCHI", "CCHD", "SNAP", "VRDB", "LIST", "SCND", "SVER"}));
    // Image data sits below its header, where RootTags does not look, so it is checked separately.
    EXPECT_EQ(archive->GetCount(SceneFile::kTagPreviewData), 0);
}

TEST_F(SceneFileTest, PreviewsAndSnapshotEntriesOnRead)
{
#ifdef TVR_EDITOR_BUILD
    // The shared SetUp prepares the root without the editor part, which this test adds in editor
    // builds before loading previews.
    mRoot->SetupForEditor();
#endif
    Handle<Scene> scene = MakeScene();
    FakeSnapshots snapshots;
    snapshots.identifiers = {5, 6};
    snapshots.withPreview = {5, 6};
    Handle<Archive> archive = SceneFile::Write(scene, false, &snapshots);
    // A header without its image is skipped.
    const unsigned char header[16] = {1, 0, 0, 0, 1, 0, 0, 0, 77};
    // The bytes hold width 1, height 1 and identifier 77, lowest byte first, with the rest zero.
    // The entry has no child to supply an image, so the result must still hold two previews.
    archive->Add(SceneFile::kTagPreviewHeader, -1, header, sizeof(header), true);

    const SceneFile::ReadResult result = SceneFile::Read(MakeScene(), archive);
    // Read does not turn snapshots into objects here; it returns the indices of their entries in
    // the archive, which is why the next line asks the archive for the type.
    ASSERT_EQ(result.snapshotEntries.size(), 2u);
    EXPECT_EQ(archive->GetType(result.snapshotEntries[1]), SceneFile::kTagSnapshot);
#ifdef TVR_EDITOR_BUILD
    ASSERT_EQ(result.previews.size(), 2u);
    // Previews are looked up by snapshot identifier, and at() throws if 6 is absent.
    const SceneFile::Preview& preview = result.previews.at(6);
    EXPECT_EQ(preview.width, kPreviewSize);
    ASSERT_GE(preview.jpeg.size(), 2u);
    // 0xFF 0xD8 opens every JPEG, so the preview is handed over still compressed.
    EXPECT_EQ(preview.jpeg[0], 0xFF);
    EXPECT_EQ(preview.jpeg[1], 0xD8);
#else
    // Players never load previews.
    EXPECT_TRUE(result.previews.empty());
#endif
}

TEST_F(SceneFileTest, EmptyFoldersPairEntriesAndIgnoreATrailingOne)
{
    // One entry is a layer without a path and gives 1 / 2 = 0 folders. Three are a layer, a path
    // and another layer, and give 3 / 2 = 1.
    for (int count : {1, 3})
    {
        SCOPED_TRACE(count);
        Handle<Archive> archive = NewArchive();
        for (int i = 0; i < count; ++i)
        {
            if (i % 2 == 0)
            {
                // Even positions hold the layer and odd ones the path, both under the same type,
                // so only their order tells them apart.
                archive->AddValue(SceneFile::kTagEmptyFolder, -1, int32_t{i});
            }
            else
            {
                Tvr::CopyStringToArchive(archive, SceneFile::kTagEmptyFolder, "Path", -1);
            }
        }
        Handle<Scene> scene = MakeScene();
        SceneFile::Read(scene, archive);
        EXPECT_EQ(scene->GetEmptyFolderCount(), count / 2);
    }
}

TEST_F(SceneFileTest, ChannelPairsWithAMissingHalfOrObjectAreSkipped)
{
    Handle<Archive> archive = NewArchive();
    Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
    // The identifier that the channel entries below refer to.
    object->SetPersistentIdentifier(4242);
    Tvr::SerializeGameObject(object, archive, -1, false);
    // A complete pair: 6 is Green, and object 4242 is in the archive.
    archive->AddValue(SceneFile::kTagChannel, -1, uint32_t{6});
    archive->AddValue(SceneFile::kTagChannelObject, -1, uint64_t{4242});
    // Channel 8, Yellow, names object 999, which no entry describes.
    archive->AddValue(SceneFile::kTagChannel, -1, uint32_t{8});
    archive->AddValue(SceneFile::kTagChannelObject, -1, uint64_t{999});
    // A third object entry with no channel entry to go with it. Halves are matched by position, so
    // it must not be taken for channel 8; if it were, Yellow would be valid below.
    archive->AddValue(SceneFile::kTagChannelObject, -1, uint64_t{4242});

    Handle<Scene> scene = MakeScene();
    SceneFile::Read(scene, archive);
    ASSERT_EQ(scene->GetObjectCount(), 1);
    EXPECT_TRUE(scene->GetColorChannel(Channel::Green).Valid());
    EXPECT_FALSE(scene->GetColorChannel(Channel::Yellow).Valid());
}

TEST_F(SceneFileTest, OriginChangeMovesRootObjectsAndIsSavedAsTheProjectsOrigin)
{
    Handle<Tvr::Project> project = mRoot->GetProject();
    project->SetViewportSize({1000, 600});
    project->SetOriginLocation(Tvr::Project::OriginLocation::Center);
    Handle<Scene> centred = MakeScene();
    Handle<GameObject> parent = Add(centred, "Parent", {10, 20});
    Handle<GameObject> child = Add(centred, "Child", {0, 0});
    centred->ChangeParent(child, parent, -1);
    // Set after ChangeParent, because reparenting recalculates the local position to keep the
    // child where it was.
    child->SetLocalPosition({5, 5});
    Handle<Archive> archive = SceneFile::Write(centred, false, nullptr);

    project->SetOriginLocation(Tvr::Project::OriginLocation::BottomLeft);
    // Set before Read, so that the shift is seen to be added to the existing pan.
    mRoot->GetCameraManager()->SetPan({1, 1});
    Handle<Scene> scene = MakeScene();
    const SceneFile::ReadResult result = SceneFile::Read(scene, archive);
    EXPECT_EQ(result.storedOrigin, 1u);
    // Going from the centre to the bottom left adds half the viewport, 1000 / 2 = 500 and 600 / 2
    // = 300, so {10, 20} becomes {510, 320}.
    EXPECT_FLOAT_EQ(FindObjectNamed(scene, "Parent")->GetPosition().x, 510.0f);
    EXPECT_FLOAT_EQ(FindObjectNamed(scene, "Parent")->GetPosition().y, 320.0f);
    // A child moves along with its parent. Shifting its local position as well would move it
    // twice.
    EXPECT_FLOAT_EQ(FindObjectNamed(scene, "Child")->GetLocalPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(mRoot->GetCameraManager()->GetPan().x, 501.0f);

    Handle<Archive> saved = SceneFile::Write(scene, false, nullptr);
    uint32_t origin = 9;
    ASSERT_TRUE(saved->ReadFirstValue(SceneFile::kTagOrigin, origin));
    // 0 is BottomLeft, the project's current setting, and not the 1 that the loaded file carried.
    EXPECT_EQ(origin, 0u);
}

TEST_F(SceneFileTest, LegacyScenesDivideChildPositionsByTheParentsScale)
{
    struct Case
    {
        bool writeVersion;
        uint32_t version;
        Vector2 expected;
    };
    // A missing version and version 0 must behave alike. With a parent scale of {2, 0}, x becomes
    // 10 / 2 = 5, while y stays 4 because a scale of zero is not divided by. Version 2 keeps {10,
    // 4}.
    for (const Case& c : {Case{false, 0, {5, 4}}, Case{true, 0, {5, 4}}, Case{true, 2, {10, 4}}})
    {
        SCOPED_TRACE(c.version);
        Handle<Archive> archive = NewArchive();
        Handle<GameObject> parent(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        parent->GetName()->Set("Parent");
        parent->SetLocalScale({2, 0});
        Handle<GameObject> child(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        child->GetName()->Set("Child");
        // No scene is built to make the archive, so the link is given by identifier alone, and
        // Read has to resolve it.
        child->SetStoredParentIdentifier(parent->GetPersistentIdentifier());
        child->SetLocalPosition({10, 4});
        Tvr::SerializeGameObject(parent, archive, -1, false);
        Tvr::SerializeGameObject(child, archive, -1, false);
        if (c.writeVersion)
        {
            archive->AddValue(SceneFile::kTagVersion, -1, c.version);
        }
        Handle<Scene> scene = MakeScene();
        EXPECT_EQ(SceneFile::Read(scene, archive).legacy, c.version == 0);
        Handle<GameObject> loaded = FindObjectNamed(scene, "Child");
        ASSERT_TRUE(loaded.Valid());
        ASSERT_TRUE(loaded->GetParent().Valid());
        EXPECT_FLOAT_EQ(loaded->GetLocalPosition().x, c.expected.x);
        EXPECT_FLOAT_EQ(loaded->GetLocalPosition().y, c.expected.y);
    }
}

TEST_F(SceneFileTest, EmptyOrUndecodableInputReadsAsNothing)
{
    Handle<Archive> archive = NewArchive();
    // An empty buffer is refused, but the archive must remain usable as input for Read below.
    EXPECT_FALSE(archive->DecodeBuffer(new unsigned char[0], 0));
    Handle<Scene> scene = MakeScene();
    const SceneFile::ReadResult result = SceneFile::Read(scene, archive);
    EXPECT_EQ(scene->GetObjectCount(), 0);
    // Without a version entry the archive counts as legacy, even though it holds nothing.
    EXPECT_TRUE(result.legacy);
    EXPECT_TRUE(result.snapshotEntries.empty());
    // Null handles on either side must simply return. The check of the load flag at the end also
    // covers these early exits.
    SceneFile::Read(scene, Handle<Archive>());
    SceneFile::Read(Handle<Scene>(), archive);
    EXPECT_FALSE(SceneFile::Write(Handle<Scene>(), false, nullptr).Valid());
    EXPECT_FALSE(SceneFile::IsLoadInProgress());
}

TEST_F(SceneFileTest, LoadFlagIsSetOnlyWhileReading)
{
    Handle<Scene> scene = MakeScene();
    Add(scene, "Watched")->AddComponent<LoadWatchComponent>();
    Handle<Archive> archive = SceneFile::Write(scene, false, nullptr);
    // Cleared after writing and just before the read, so a true value can only come from the load
    // below.
    LoadWatchComponent::sSeenLoading = false;
    EXPECT_FALSE(SceneFile::IsLoadInProgress());
    SceneFile::Read(MakeScene(), archive);
    EXPECT_TRUE(LoadWatchComponent::sSeenLoading);
    EXPECT_FALSE(SceneFile::IsLoadInProgress());
}

// An object record with only an identifier and its scale x bound to "This/Local X Scale" of the object
// target; a name entry when one is given.
void AddScaleBoundObject(Archive& archive, uint64_t identifier, uint64_t target, const char* name = nullptr)
{
    // Adds the object entry without data of its own; its content is in the entries below it.
    const int object = archive.Add(Tvr::RecordTag::kGameObject, -1, nullptr, 0, true);
    const int info = archive.Add(Tvr::RecordTag::kObjectInfo, object, nullptr, 0, true);
    const Tvr::ValueReference::Info scale{static_cast<uint64_t>(Tvr::ProxyVariable::LocalXScale), target};
    // Position, rotation and the other fields get no entry, so the loader has to manage with a
    // record this sparse.
    archive.AddValue(Tvr::RecordTag::kScaleX, info, scale);
    archive.AddValue(Tvr::RecordTag::kIdentifier, info, identifier);
    if (name != nullptr)
    {
        // The length includes the terminator, so "First" takes 6 bytes.
        archive.Add(Tvr::RecordTag::kName, object, name, std::strlen(name) + 1, true);
    }
}

// Counts lines that contain the text, not occurrences, so a line naming it twice counts once.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST_F(SceneFileTest, AScaleBoundToItsOwnProxyVariableLoadsAndRuns)
{
    constexpr uint64_t kSelf = 0x0123456789abcdefULL;
    // Created before loading, so that messages from the load itself are counted as well.
    Tvr::Test::LogCapture log;
    Handle<Archive> archive = NewArchive();
    AddScaleBoundObject(*archive, kSelf, kSelf);
    // Pins the encoded size, so a change in how this minimal record is encoded is noticed.
    EXPECT_EQ(Tvr::Test::EncodeArchive(archive).size(), 168u);

    Handle<Scene> scene = Tvr::Test::ShowSceneArchive(mRoot, archive);
    ASSERT_TRUE(scene.Valid());
    ASSERT_EQ(scene->GetObjectCount(), 1);
    Handle<GameObject> object = scene->GetObjects()[0];
    // Several frames, so that a message repeated per frame would push the count at the end above
    // one.
    for (int frame = 0; frame < 3; ++frame)
    {
        mRoot->GetSceneManager()->Update();
    }
    // The cycle reads as the binding's literal, which loading leaves at 0.
    EXPECT_EQ(object->GetLocalScale().x, 0.0f);
    EXPECT_EQ(object->GetScale().x, 0.0f);
    object->SetOffsetFromPivot({4, 2});
    object->SetLocalScale({2, 3});
    // The value written is read back although the binding is still in place, as the check of the
    // variable identifier below confirms. The write went to the literal and did not remove the
    // link.
    EXPECT_FLOAT_EQ(object->GetLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(object->GetLocalScale().y, 3.0f);
    EXPECT_EQ(object->GetScaleXReference().GetVariableIdentifier(),
              static_cast<uint64_t>(Tvr::ProxyVariable::LocalXScale));
    mRoot->GetSceneManager()->Update();
    // The record has no name entry, so the log uses the default name. One message must cover the
    // load, all four updates and the writes in between.
    EXPECT_EQ(CountContaining(log.Messages(), "'Untitled Game Object'"), 1u);
}

TEST_F(SceneFileTest, ATwoObjectCycleOfProxyVariablesLoadsAndRuns)
{
    constexpr uint64_t kFirst = 0x0100000000000001ULL;
    constexpr uint64_t kSecond = 0x0100000000000002ULL;
    Tvr::Test::LogCapture log;
    Handle<Archive> archive = NewArchive();
    // Each object's scale x reads the other's, so neither has a value of its own to start from.
    AddScaleBoundObject(*archive, kFirst, kSecond, "First");
    AddScaleBoundObject(*archive, kSecond, kFirst, "Second");

    Handle<Scene> scene = Tvr::Test::ShowSceneArchive(mRoot, archive);
    ASSERT_TRUE(scene.Valid());
    Handle<GameObject> first = FindObjectNamed(scene, "First");
    Handle<GameObject> second = FindObjectNamed(scene, "Second");
    ASSERT_TRUE(first.Valid() && second.Valid());
    for (int frame = 0; frame < 3; ++frame)
    {
        mRoot->GetSceneManager()->Update();
    }
    EXPECT_EQ(first->GetLocalScale().x, 0.0f);
    EXPECT_EQ(second->GetScale().x, 0.0f);
    // A write goes round the cycle once and lands in the literal of the value it started from.
    first->SetLocalScale({5, 1});
    EXPECT_FLOAT_EQ(first->GetLocalScale().x, 5.0f);
    // Setting the offset and running another frame use the scales again after the write, which
    // must not bring a second message.
    second->SetOffsetFromPivot({1, 1});
    mRoot->GetSceneManager()->Update();
    // One message for each object in the cycle, however often either scale is read.
    EXPECT_EQ(CountContaining(log.Messages(), "'First'"), 1u);
    EXPECT_EQ(CountContaining(log.Messages(), "'Second'"), 1u);
}

TEST_F(SceneFileTest, AnObjectAddedTwiceIsAddedOnce)
{
    Handle<Scene> scene = MakeScene();
    Handle<GameObject> object = Add(scene, "Twice");
    // Adding an object already in the scene must change nothing; a duplicate would be counted here
    // and written to the file twice.
    scene->AddObject(object);
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(SceneFile::Write(scene, true, nullptr)->GetCount(SceneFile::kTagObject), 1);
}
} // namespace
