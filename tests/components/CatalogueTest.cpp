#include "engine/components/TagComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/SceneFile.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/components/ComponentTestSupport.h"
#include "tests/support/ComponentScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using Tvr::Archive;
using Tvr::GameComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::MakeTypeID;
using Tvr::Test::ComponentFixture;

namespace
{
struct CatalogueRow
{
    const char* type;
    // Null: the kind has no description.
    const char* displayName;
    int fields;
};

// Every component kind a scene may hold, with what its description must say.
const CatalogueRow kCatalogue[] = {
    {"ACTL", "Action Library", 2},
    {"ANIM", "Animation", 15},
    {"BUTT", "Button", 4},
    {"CLIK", "Clickable", 5},
    {"CLPV", "Clipped View", 3},
    {"CNIM", "Camera", 4},
    {"CSHK", "ScreenShake", 7},
    {"DGFL", "Dialog Flow", 7},
    {"DRAG", "Draggable", 3},
    {"EVNT", "Event Receiver", 2},
    {"FLIP", "Flipbook", 3},
    {"FOCS", "Focusable", 8},
    {"FOPA", "Follow Path", 5},
    {"FRAN", "Sprite Animation", 0},
    {"HTRG", nullptr, 0},
    {"NETC", "Network", 1},
    {"NTSC", "Notes", 1},
    {"NVCH", nullptr, 0},
    {"NVSP", "Navigation Space", 2},
    {"OUTL", "Outline and Drop Shadow", 9},
    {"PART", "Particle Emitter", 35},
    {"PHYS", "Physics Body", 4},
    {"PSCN", "Physics Constraint", 18},
    {"PSHP", "Physics Shape", 8},
    {"PTHC", "Path", 4},
    {"RBND", nullptr, 0},
    {"RDIM", "Image", 20},
    {"REFT", "Effect Layer", 31},
    {"SNDC", "Looping Sound", 3},
    {"SNIP", nullptr, 0},
    {"TAGS", "Tag", 1},
    {"TEXT", "Text Box", 21},
    {"TIME", "Time Scale", 1},
};

int32_t TypeOf(const char* letters)
{
    char padded[5] = {};
    std::memcpy(padded, letters, 4);
    return MakeTypeID(padded);
}

Handle<GameComponent> Create(int32_t type, int pool)
{
    return Handle<GameComponent>(dynamic_cast<GameComponent*>(Tvr::TypeMap::CreateByType(type, pool)));
}

// Copies the entry with its whole subtree under the parent of another archive; the new entry's index.
int CopyArchiveEntry(const Archive& from, int entry, Archive& to, int parent)
{
    const uint64_t length = from.GetLength(entry);
    const int copy =
        to.Add(from.GetType(entry), parent, length > 0 ? from.Get(entry) : nullptr, static_cast<size_t>(length), true);
    for (int i = 0; copy >= 0 && i < from.GetChildCount(entry); ++i)
    {
        CopyArchiveEntry(from, from.GetChildID(entry, i), to, copy);
    }
    return copy;
}

// Every entry type directly under the object's entries of the archive.
std::multiset<std::string> ComponentTypesIn(const Archive& archive)
{
    std::multiset<std::string> types;
    for (int object = 0; object < archive.GetEntryCount(); ++object)
    {
        if (archive.GetType(object) != Tvr::SceneFile::kTagObject)
        {
            continue;
        }
        for (int i = 0; i < archive.GetChildCount(object); ++i)
        {
            const std::string outline = Tvr::Test::OutlineEntry(archive, archive.GetChildID(object, i));
            types.insert(outline.substr(0, 4));
        }
    }
    return types;
}
} // namespace

TEST_F(ComponentFixture, EveryKindIsRegisteredWithItsTypeNameAndFieldCount)
{
    Tvr::RegisterTypes();
    std::set<int32_t> seen;
    for (const CatalogueRow& row : kCatalogue)
    {
        SCOPED_TRACE(row.type);
        const int32_t type = TypeOf(row.type);
        EXPECT_TRUE(seen.insert(type).second) << "each kind has one row";
        Handle<GameComponent> component = Create(type, mPool);
        ASSERT_TRUE(component.Valid()) << "registered, and a component";
        EXPECT_EQ(component->GetTypeIdentifier(), static_cast<uint32_t>(type));
        const StructDescription* description = component->Describe();
        if (row.displayName == nullptr)
        {
            EXPECT_EQ(description, nullptr);
            EXPECT_EQ(component->GetInfo(false), nullptr);
            EXPECT_EQ(component->GetInfo(true), nullptr);
            component->UpdateInfo(nullptr);
            continue;
        }
        ASSERT_NE(description, nullptr);
        EXPECT_STREQ(description->name, row.displayName);
        EXPECT_EQ(description->typeIdentifier, type);
        EXPECT_EQ(description->fieldCount, row.fields);
    }
    EXPECT_EQ(seen.size(), 33u);
}

// A reader handed no archive, or an archive without the entry, leaves the kind usable: it still writes an
// entry of its own type.
TEST_F(ComponentFixture, EveryKindSurvivesAMissingArchiveOrEntry)
{
    Tvr::RegisterTypes();
    for (const CatalogueRow& row : kCatalogue)
    {
        SCOPED_TRACE(row.type);
        const int32_t type = TypeOf(row.type);
        Handle<GameComponent> component = Create(type, mPool);
        ASSERT_TRUE(component.Valid());
        component->Deserialize(Handle<Archive>(), 0);
        component->Deserialize(NewArchive(), -1);
        component->Deserialize(NewArchive(), 3);
        Handle<Archive> written = NewArchive();
        const int entry = component->Serialize(written, -1, false);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(written->GetType(entry), type);
    }
}

// A new component of a kind without a description writes its bare entry: the type and nothing else.
TEST_F(ComponentFixture, KindWithoutADescriptionWritesItsBareEntry)
{
    Tvr::RegisterTypes();
    EXPECT_EQ(Tvr::Test::OutlineOf(*Create(MakeTypeID("NVCH"), mPool).Get(), false), "NVCH(4)");
}

TEST_F(ComponentFixture, UnknownComponentEntryIsSkippedAndTheOthersKeepTheirOrder)
{
    Tvr::RegisterTypes();
    Handle<Archive> archive = NewArchive();
    Handle<GameObject> written(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
    written->AddComponent<Tvr::TagComponent>()->SetTag("first");
    written->AddComponent<Tvr::NetworkComponent>()->SetOwnerSlot(5);
    written->AddComponent<Tvr::NotesComponent>()->UpdateNotes("third");
    Tvr::SerializeGameObject(written, archive, -1, false);
    const int entry = 0;
    ASSERT_EQ(archive->GetType(entry), Tvr::SceneFile::kTagObject);
    // An entry of a kind this engine does not know, with a child of its own, between the first two.
    Handle<Archive> mixed = NewArchive();
    const int object = mixed->Add(archive->GetType(entry), -1, archive->Get(entry), archive->GetLength(entry), true);
    for (int i = 0; i < archive->GetChildCount(entry); ++i)
    {
        if (i == 1)
        {
            const uint32_t payload = 7;
            const int unknown = mixed->AddValue(MakeTypeID("ZQXW"), object, payload);
            mixed->AddValue(MakeTypeID("ZQXC"), unknown, payload);
        }
        CopyArchiveEntry(*archive.Get(), archive->GetChildID(entry, i), *mixed.Get(), object);
    }

    Handle<GameObject> read(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
    Tvr::DeserializeGameObject(read, mixed, object);
    std::vector<uint32_t> types;
    for (const Handle<GameComponent>& component : read->GetComponentList())
    {
        types.push_back(component->GetTypeIdentifier());
    }
    const std::vector<uint32_t> expected = {static_cast<uint32_t>(MakeTypeID("TAGS")),
                                            static_cast<uint32_t>(MakeTypeID("NETC")),
                                            static_cast<uint32_t>(MakeTypeID("NTSC"))};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(read->GetComponent<Tvr::NetworkComponent>()->GetOwnerSlot(), 5u);
}

TEST_F(ComponentFixture, SavingForPlayLeavesOutTheEditorsKindsAndKeepsTheRest)
{
    Tvr::RegisterTypes();
    Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool));
    Tvr::Test::FillComponentScene(scene);

    std::multiset<std::string> all;
    for (const char* kind : Tvr::Test::kComponentSceneKinds)
    {
        all.insert(kind);
    }
    std::multiset<std::string> forPlay = all;
    for (const char* editorOnly : {"HTRG", "NTSC", "RBND", "SNIP"})
    {
        forPlay.erase(editorOnly);
    }
    const auto componentTypes = [](const Handle<Archive>& archive)
    {
        std::multiset<std::string> types = ComponentTypesIn(*archive.Get());
        // The object's own entries are no components.
        for (const char* own : {"INFO", "LIST", "VRDB", "GCBN", "GCLM", "GCNM"})
        {
            types.erase(own);
        }
        return types;
    };
    EXPECT_EQ(componentTypes(Tvr::SceneFile::Write(scene, false, nullptr)), all);
    EXPECT_EQ(componentTypes(Tvr::SceneFile::Write(scene, true, nullptr)), forPlay);
    scene->Shutdown();
}

#ifdef TVR_EDITOR_BUILD

// The field machinery exists in the editor build only.
class ComponentFieldsTest : public ComponentFixture
{
protected:
    void SetUp() override { Use(Tvr::GetEditorRoot(true)); }
};

TEST_F(ComponentFieldsTest, DuplicateIsAnIndependentCopyAndABrokenArrayChangesNothing)
{
    Tvr::RegisterTypes();
    Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool));
    Tvr::Test::FillComponentScene(scene);
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        for (const Handle<GameComponent>& component : object->GetComponentList())
        {
            const StructDescription* description = component->Describe();
            if (description == nullptr || description->fieldCount == 0)
            {
                continue;
            }
            SCOPED_TRACE(object->GetName()->CString());
            FieldInstance* own = component->GetInfo(false);
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(component->GetInfo(false), own) << "without the flag the component keeps its own array";
            FieldInstance* copy = component->GetInfo(true);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, own);
            const std::vector<unsigned char> before = Tvr::Test::BytesOf(*component.Get());

            // A copy that no longer fits the description: every value scribbled over, the ids shifted.
            FieldInstance saved = own[0];
            for (int i = 0; i < description->fieldCount; ++i)
            {
                if (copy[i].entryCapacity == 0 && description->fields[i].type != FieldType::String &&
                    description->fields[i].type != FieldType::AssetReference &&
                    description->fields[i].type != FieldType::MultilineString &&
                    description->fields[i].type != FieldType::Label)
                {
                    copy[i].value.integer = 0x5A5A5A5A;
                }
                copy[i].modified = true;
            }
            EXPECT_EQ(std::memcmp(&own[0], &saved, sizeof(FieldInstance)), 0) << "the copy is independent";
            const int32_t firstId = copy[0].id;
            copy[0].id = MakeTypeID("XXXX");
            component->UpdateInfo(copy);
            EXPECT_EQ(Tvr::Test::BytesOf(*component.Get()), before);
            copy[0].id = firstId;
            Tvr::FreeDuplicatedFields(copy, *description);
        }
    }
    scene->Shutdown();
}

#else

TEST_F(ComponentFixture, PlayerBuildMakesNoFieldArrays)
{
    Tvr::RegisterTypes();
    Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool));
    Tvr::Test::FillComponentScene(scene);
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        for (const Handle<GameComponent>& component : object->GetComponentList())
        {
            SCOPED_TRACE(object->GetName()->CString());
            EXPECT_EQ(component->GetInfo(false), nullptr);
            EXPECT_EQ(component->GetInfo(true), nullptr);
            const std::vector<unsigned char> before = Tvr::Test::BytesOf(*component.Get());
            component->UpdateInfo(nullptr);
            EXPECT_EQ(Tvr::Test::BytesOf(*component.Get()), before);
        }
    }
    scene->Shutdown();
}

#endif
