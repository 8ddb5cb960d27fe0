/*
 * Checks how a game object is written to an archive as a tagged record and read back, covering
 * full round trips, the exact bytes, absent fields, the packed legacy form, truncated data and
 * unusable component tags, and also the editing interface built on ObjectInfo and component
 * fields. Tests write into mArchive and read through DeserializeGameObject, mostly by way of
 * Reload. A test that needs an empty archive replaces mArchive, and entry IDs taken from the
 * earlier one then no longer apply. SetUp registers the component factories and installs the
 * reference callbacks first, because reading a record depends on both.
 */
#include "engine/scene/GameObjectRecord.h"

#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using Tvr::Archive;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::MakeTypeID;
using Tvr::Region;
using Tvr::Vector2;
namespace Tag = Tvr::RecordTag;

namespace
{
// A component kind that stores one number below its entry, so that a round trip shows the component's
// own fields came back.
class RecordTestComponent : public Tvr::GameComponent
{
public:
    // Serves both as the key under which the factory is registered and as the tag of the
    // component's entry in a record, so the reader can get from the entry to the factory.
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("RTC1"));
    static constexpr int kValueTag = MakeTypeID("RTCV");

    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<RecordTestComponent>(pool); }

    // Hands out the component's own array after refreshing it. The pointer lasts as long as the
    // component, and the next call overwrites whatever a caller changed in it without applying it.
    FieldInstance* GetInfo(bool) override
    {
        mFields[0].value.integer = mValue;
        return mFields;
    }
    // Takes the value whether or not the field is marked as modified, and leaves the mark alone
    // because the fields are const here.
    void UpdateInfo(const FieldInstance* fields) override { mValue = fields[0].value.integer; }
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Returns the one static instance, whose address ComponentFieldsByIndex compares.
    const StructDescription* Describe() override { return &sDescription; }
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override
    {
        // The base class writes the component's entry and returns its ID. The value goes below
        // that entry as a child, and the ID must be passed on so that callers can still reach the
        // entry.
        const int entry = GameComponent::Serialize(archive, parent, forPlay);
        archive->AddValue(kValueTag, entry, mValue);
        return entry;
    }
    void Deserialize(Handle<Archive> archive, int entry) override
    {
        archive->ReadValue(archive->FindChildIDByType(kValueTag, entry), mValue);
    }

    int32_t mValue = 0;
    FieldInstance mFields[1] = {};
    static const StructDescription sDescription;
};
const StructDescription RecordTestComponent::sDescription = {MakeTypeID("RTC1"), "Test", "", 1, nullptr};

// A tag registered for something that is not a component: a damaged file may name it.
constexpr int kNotAComponentTag = MakeTypeID("RTNC");
// A factory whose product is a valid object but no GameComponent, so the reader has to check the
// kind of what it gets back.
Tvr::Object* MakeString(int pool)
{
    return Tvr::ObjectTracker::CreateObject<Tvr::StringObject>(pool);
}

// Turns a tag back into its four letters, the first one from the highest byte: 0x494E464F gives
// 0x49 'I', 0x4E 'N', 0x46 'F', 0x4F 'O'. The unsigned cast keeps the shifts free of sign
// extension.
std::string TagText(int type)
{
    const auto t = static_cast<uint32_t>(type);
    return {static_cast<char>(t >> 24), static_cast<char>(t >> 16), static_cast<char>(t >> 8), static_cast<char>(t)};
}

// Keeps the order of the archive, so comparing the result with a list pins the order and the
// number of the entries as well as their tags.
std::vector<std::string> ChildTags(const Archive& archive, int parent)
{
    std::vector<std::string> tags;
    for (int n = 0; n < archive.GetChildCount(parent); ++n)
    {
        tags.push_back(TagText(archive.GetChildType(parent, n)));
    }
    return tags;
}

// Copies the value as it lies in memory, padding included, so T has to be trivially copyable and
// free of padding for a comparison to mean anything. An array binds by reference and keeps its
// length: two uint64_t give 16 bytes.
template <class T> std::vector<unsigned char> Bytes(const T& value)
{
    std::vector<unsigned char> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// An entry without data yields an empty vector instead of a range built on a null pointer.
std::vector<unsigned char> EntryBytes(const Archive& archive, int entry)
{
    const auto* data = static_cast<const unsigned char*>(archive.Get(entry));
    return data == nullptr ? std::vector<unsigned char>()
                           : std::vector<unsigned char>(data, data + archive.GetLength(entry));
}

class GameObjectRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        // This runs before each test, so when the tests share a process the same tags are
        // registered again and again.
        Tvr::TypeMap::RegisterType(static_cast<int>(RecordTestComponent::kTypeIdentifier),
                                   RecordTestComponent::Factory);
        Tvr::TypeMap::RegisterType(kNotAComponentTag, MakeString);
        mArchive = Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        // Value references reach their object references through these, as the running engine wires them.
        Tvr::VariableScopes::Access access;
        access.referenceValue = [](const Handle<Tvr::GameObjectReference>& reference) { return reference->GetValue(); };
        access.setReferenceValue = [](const Handle<Tvr::GameObjectReference>& reference, uint64_t value)
        { reference->SetValue(value); };
        access.createMonitoredReference = Tvr::GameObjectReference::CreateMonitoredReference;
        Tvr::VariableScopes::Install(access);
    }

    void TearDown() override
    {
        // The callbacks are installed through a static call and would outlast the fixture, so an
        // empty set takes their place.
        Tvr::VariableScopes::Install(Tvr::VariableScopes::Access());
        for (const Handle<GameObject>& object : mObjects)
        {
            // The links between parents and children are cut while mObjects still holds every
            // object made through Make.
            object->BreakFromHierarchy();
        }
    }

    Handle<GameObject> Make()
    {
        // Objects made here belong to no scene. They have to come from this method for TearDown to
        // know them.
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        mObjects.push_back(object);
        return object;
    }

    // A record read back into a fresh object.
    Handle<GameObject> Reload(int entry)
    {
        Handle<GameObject> object = Make();
        Tvr::DeserializeGameObject(object, mArchive, entry);
        return object;
    }

    // A legacy record: the packed blob as the 'GOBJ' data and no 'INFO' child.
    int AddLegacy(const std::vector<unsigned char>& blob)
    {
        // A parent of -1 puts the entry at the top level of the archive, where SerializeGameObject
        // puts its records too when it is given -1.
        return mArchive->Add(Tag::kGameObject, -1, blob.data(), blob.size(), true);
    }

    int mPool = 0;
    Handle<Archive> mArchive;
    // Everything Make has returned, Reload's copies included.
    std::vector<Handle<GameObject>> mObjects;
};

// A field the writer dropped would come back as the reader's default, such as layer 0 or enabled,
// so the values set here avoid those defaults.
TEST_F(GameObjectRecordTest, EveryFieldRoundTrips)
{
    Handle<GameObject> parent = Make();
    Handle<GameObject> sibling = Make();
    Handle<GameObject> object = Make();
    // The sibling is attached first, which makes the object child 1 of the parent; that is the
    // index expected from the copy.
    sibling->SetParent(parent, -1);
    object->SetParent(parent, -1);
    object->SetLocalPosition({12.5f, -3.0f});
    object->SetLocalRotation(33.0f);
    object->SetLocalScale({2.0f, 0.5f});
    object->SetLayer(7);
    object->SetPersistentIdentifier(0x1122334455667788ull);
    object->SetEnabled(false);
    object->SetInheritRotation(false);
    object->SetOffsetFromPivot({1.5f, -2.5f});
    object->SetLocked(true);
    // The highest bit is set along with two low ones, so a flag field narrowed to 32 bits on the
    // way would be noticed.
    object->SetFlags(0x8000000000000006ull);
    object->SetBounds(Region{{0, 0}, {4, 0}, {4, 3}});
    object->GetName()->Set("Door");
    Tvr::SetLayerPath(object, "Background/Trees");
    // The identifier is chosen explicitly so that the copy's variable can be looked up by the same
    // number, 900.
    object->GetVariables()->CreateExplicit(900, "opened", 3.0);
    object->AddComponent<RecordTestComponent>()->mValue = 41;

    // The archive is empty up to this point, so the record becomes entry 0, which is what Reload
    // is given.
    Tvr::SerializeGameObject(object, mArchive, -1, false);
    Handle<GameObject> copy = Reload(0);

    EXPECT_FLOAT_EQ(copy->GetLocalPosition().x, 12.5f);
    EXPECT_FLOAT_EQ(copy->GetLocalPosition().y, -3.0f);
    EXPECT_FLOAT_EQ(copy->GetLocalRotation(), 33.0f);
    EXPECT_FLOAT_EQ(copy->GetLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(copy->GetLocalScale().y, 0.5f);
    EXPECT_EQ(copy->GetLayer(), 7);
    EXPECT_EQ(copy->GetPersistentIdentifier(), 0x1122334455667788ull);
    // The record carries the parent as an identifier and a position among its children. Both come
    // back as stored values, since the reader is given no parent to attach the copy to.
    EXPECT_EQ(copy->GetStoredParentIdentifier(), parent->GetPersistentIdentifier());
    EXPECT_EQ(copy->GetStoredChildIndex(), 1);
    EXPECT_FALSE(copy->GetEnabledFlag());
    EXPECT_FALSE(copy->GetInheritRotation());
    EXPECT_FLOAT_EQ(copy->GetOffsetFromPivot().x, 1.5f);
    EXPECT_FLOAT_EQ(copy->GetOffsetFromPivot().y, -2.5f);
    EXPECT_TRUE(copy->GetLocked());
    EXPECT_EQ(copy->GetFlags(), 0x8000000000000006ull);
    ASSERT_EQ(copy->GetBounds().GetPointCount(), 3u);
    EXPECT_FLOAT_EQ(copy->GetBounds().GetPoints()[2].y, 3.0f);
    EXPECT_STREQ(copy->GetName()->CString(), "Door");
    EXPECT_STREQ(copy->GetLayerPath()->CString(), "Background/Trees");
    EXPECT_DOUBLE_EQ(copy->GetVariables()->Get(900), 3.0);
    // The variables refer to their owner by persistent identifier, so after loading they must name
    // the identifier that came from the record.
    ASSERT_TRUE(copy->GetVariables()->GetOwner().Valid());
    EXPECT_EQ(copy->GetVariables()->GetOwner()->GetValue(), 0x1122334455667788ull);
    Handle<RecordTestComponent> component = copy->GetComponent<RecordTestComponent>();
    ASSERT_TRUE(component.Valid());
    EXPECT_EQ(component->mValue, 41);
    // A parentless object writes child index -1.
    mArchive = Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    Tvr::SerializeGameObject(parent, mArchive, -1, false);
    EXPECT_EQ(Reload(0)->GetStoredChildIndex(), -1);
}

// An object's variables, lists, name and layer path are made the first time they are asked for: one never asked saves as
// one whose databases are made and empty, and one loaded, copied or renumbered before the first ask still
// gets databases that answer for it.
TEST_F(GameObjectRecordTest, VariablesAndListsMadeOnFirstUseSaveAndLoadAlike)
{
    // Encodes the object alone in an archive of its own, so two results differ only where the
    // objects do. EncodeBuffer hands over an array that the caller has to delete, hence the copy
    // into a vector.
    const auto encode = [this](const Handle<GameObject>& object)
    {
        Handle<Archive> archive(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        Tvr::SerializeGameObject(object, archive, -1, false);
        unsigned char* bytes = nullptr;
        size_t size = 0;
        archive->EncodeBuffer(&bytes, size);
        std::vector<unsigned char> out(bytes, bytes + size);
        delete[] bytes;
        return out;
    };
    Handle<GameObject> untouched = Make();
    untouched->SetLocalPosition({6.0f, -2.0f});
    untouched->SetPersistentIdentifier(0xABCull);
    const std::vector<unsigned char> lazy = encode(untouched);
    // Goes the other way round from the first object: the databases are made here before the
    // identifier is set, and there only after it.
    Handle<GameObject> touched = Make();
    touched->SetLocalPosition({6.0f, -2.0f});
    ASSERT_TRUE(touched->GetVariables().Valid());
    ASSERT_TRUE(touched->GetLists().Valid());
    touched->SetPersistentIdentifier(0xABCull);
    // Whole encodings are compared, so nothing that belongs to one particular object in memory,
    // such as its runtime ID, may get into the bytes.
    EXPECT_EQ(lazy, encode(touched));
    // Made after the identifier changed, the variables still answer for the object.
    ASSERT_TRUE(untouched->GetVariables().Valid());
    EXPECT_EQ(untouched->GetVariables()->GetOwner()->GetValue(), 0xABCull);
    EXPECT_EQ(untouched->GetVariables()->GetSourceKind(), 3);
    EXPECT_STREQ(untouched->GetVariables()->GetName(1), "This/X Position");
    // Two calls in a row must return the same database. One made anew on each call would give two
    // addresses and lose what was stored in it.
    EXPECT_EQ(untouched->GetVariables().Get(), untouched->GetVariables().Get());
    EXPECT_EQ(untouched->GetLists().Get(), untouched->GetLists().Get());

    // Loaded, renumbered, then asked: empty lists, variables owned by the new identity; a list made then
    // survives the next save.
    Tvr::SerializeGameObject(untouched, mArchive, -1, false);
    Handle<GameObject> copy = Reload(0);
    // The name and layer path, made on first use as well, travel as the defaults.
    EXPECT_STREQ(copy->GetName()->CString(), "Untitled Game Object");
    EXPECT_STREQ(copy->GetLayerPath()->CString(), "");
    // The copy gets a new identity before its databases have been asked for, so they must take the
    // identifier valid now and not the one that was loaded.
    copy->Individualize();
    ASSERT_TRUE(copy->GetLists().Valid());
    std::vector<uint64_t> lists;
    copy->GetLists()->GetLists(lists);
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(copy->GetVariables()->GetOwner()->GetValue(), copy->GetPersistentIdentifier());
    // The list is added to a database that was made only after loading. A writer that remembered
    // the lists as untouched would leave it out of the next save.
    const uint64_t list = copy->GetLists()->CreateList();
    copy->GetLists()->SetListName(list, "Inventory");
    mArchive = Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    Tvr::SerializeGameObject(copy, mArchive, -1, false);
    EXPECT_NE(Reload(0)->GetLists()->GetListByExactName("Inventory"), 0u);
}

// Looks at the stored entries directly and not through the reader, so a mistake made alike in
// writing and reading cannot cancel itself out. A failure here means the stored form has changed
// and files written earlier may no longer match it.
TEST_F(GameObjectRecordTest, GoldenRecordLayout)
{
    Handle<GameObject> object = Make();
    // One position is linked to a variable and the other is a literal, so both forms of a value
    // reference appear in the record.
    object->GetPositionXReference().LinkToVariable(7, Tvr::GameObjectReference::CreateMonitoredReference(42, mPool));
    object->GetPositionYReference().Set(2.5, mPool);
    object->SetLayer(3);
    object->SetPersistentIdentifier(99);
    object->SetBounds(Region{{1, 2}});
    object->SetOffsetFromPivot({0.25f, 4.0f});
    object->AddComponent<RecordTestComponent>();

    Tvr::SerializeGameObject(object, mArchive, -1, true);

    ASSERT_EQ(mArchive->GetChildCount(-1), 1);
    const int record = mArchive->GetChildID(-1, 0);
    // In the current form the record's own data is a single zero byte and the fields sit below the
    // INFO child. A legacy record has its fields in this very place.
    EXPECT_EQ(EntryBytes(*mArchive, record), std::vector<unsigned char>{0});
    // The order is fixed: the info, the components, the bounds, the name, then the variables and
    // the lists. The layer path is empty here and has no entry.
    EXPECT_EQ(ChildTags(*mArchive, record), (std::vector<std::string>{"INFO", "RTC1", "GCBN", "GCNM", "VRDB", "LIST"}));
    const int info = mArchive->GetChildID(record, 0);
    EXPECT_EQ(EntryBytes(*mArchive, info), std::vector<unsigned char>{0});
    EXPECT_EQ(ChildTags(*mArchive, info),
              (std::vector<std::string>{"POSX", "POSY", "ROT!", "SCLX", "SCLY", "LAYR", "CCNT", "IDNT", "BCNT", "PNID",
                                        "ENBL", "IROT", "POFF", "LOCK", "FLAG", "CDIX"}));
    auto field = [&](int tag) { return EntryBytes(*mArchive, mArchive->FindChildIDByType(tag, info)); };
    // A value reference takes two 64-bit words. A linked one holds the variable and then the
    // object, here 7 and 42; a literal holds 0 and then the bits of the double, so a first word of
    // 0 marks a literal.
    const uint64_t linked[2] = {7, 42};
    EXPECT_EQ(field(Tag::kPositionX), Bytes(linked));
    struct Literal
    {
        uint64_t variable;
        double value;
    } literal{0, 2.5};
    EXPECT_EQ(field(Tag::kPositionY), Bytes(literal));
    EXPECT_EQ(field(Tag::kLayer), Bytes(int32_t{3}));
    EXPECT_EQ(field(Tag::kComponentCount), Bytes(uint32_t{1}));
    EXPECT_EQ(field(Tag::kIdentifier), Bytes(uint64_t{99}));
    EXPECT_EQ(field(Tag::kBoundsCount), Bytes(uint32_t{1}));
    EXPECT_EQ(field(Tag::kParentIdentifier), Bytes(uint64_t{0}));
    // Flags of this kind take one byte each, 0 or 1.
    EXPECT_EQ(field(Tag::kEnabled), std::vector<unsigned char>{1});
    EXPECT_EQ(field(Tag::kInheritRotation), std::vector<unsigned char>{1});
    const float pivot[2] = {0.25f, 4.0f};
    EXPECT_EQ(field(Tag::kPivotOffset), Bytes(pivot));
    EXPECT_EQ(field(Tag::kLocked), std::vector<unsigned char>{0});
    EXPECT_EQ(field(Tag::kFlags), Bytes(uint64_t{0}));
    // An object without a parent has no position among children and stores -1.
    EXPECT_EQ(field(Tag::kChildIndex), Bytes(int32_t{-1}));
    // The component's own entry: type and data both its identifier.
    const int component = mArchive->GetChildID(record, 1);
    EXPECT_EQ(EntryBytes(*mArchive, component), Bytes(RecordTestComponent::kTypeIdentifier));
    const float bounds[2] = {1.0f, 2.0f};
    EXPECT_EQ(EntryBytes(*mArchive, mArchive->GetChildID(record, 2)), Bytes(bounds));
    // The stored name includes its terminating zero: 20 characters and one more byte make the 21
    // that sizeof gives.
    const char name[] = "Untitled Game Object";
    EXPECT_EQ(EntryBytes(*mArchive, mArchive->GetChildID(record, 3)),
              std::vector<unsigned char>(name, name + sizeof(name)));
}

TEST_F(GameObjectRecordTest, EmptyNamePathAndBoundsAreLeftOutAndKeepTheReadersValues)
{
    Handle<GameObject> object = Make();
    object->GetName()->Set("");
    object->SetBounds(Region());
    Tvr::SerializeGameObject(object, mArchive, -1, false);
    const int record = mArchive->GetChildID(-1, 0);
    EXPECT_LT(mArchive->FindChildIDByType(Tag::kName, record), 0);
    EXPECT_LT(mArchive->FindChildIDByType(Tag::kLayerPath, record), 0);
    EXPECT_LT(mArchive->FindChildIDByType(Tag::kBounds, record), 0);

    // The reader starts with a default name and two points of its own. An absent entry must leave
    // them alone, so loading does not reset an object that already has a name or bounds.
    Handle<GameObject> reader = Make();
    reader->SetBounds(Region{{5, 5}, {6, 6}});
    Tvr::DeserializeGameObject(reader, mArchive, record);
    EXPECT_STREQ(reader->GetName()->CString(), "Untitled Game Object");
    EXPECT_STREQ(reader->GetLayerPath()->CString(), "");
    EXPECT_EQ(reader->GetBounds().GetPointCount(), 2u);
}

TEST_F(GameObjectRecordTest, MissingInfoFieldsTakeTheirDefaultsAndBitFieldsReadBitZero)
{
    // The two records differ only in the fields added below. Both have an INFO child, even if it
    // is empty, because its absence would make them legacy records.
    const unsigned char zero = 0;
    const int record = mArchive->Add(Tag::kGameObject, -1, &zero, 1, true);
    const int info = mArchive->Add(Tag::kObjectInfo, record, &zero, 1, true);
    const int empty = mArchive->Add(Tag::kGameObject, -1, &zero, 1, true);
    mArchive->Add(Tag::kObjectInfo, empty, &zero, 1, true);
    // Only the lowest bit counts: 2 is binary 10 and reads as false, 3 is binary 11 and reads as
    // true. A plain test for nonzero would get the enabled and locked fields wrong.
    mArchive->AddValue(Tag::kEnabled, info, uint8_t{2});
    mArchive->AddValue(Tag::kInheritRotation, info, uint8_t{3});
    mArchive->AddValue(Tag::kLocked, info, uint8_t{2});

    Handle<GameObject> bits = Make();
    // Locked beforehand, so the false expected below has to come from the record.
    bits->SetLocked(true);
    Tvr::DeserializeGameObject(bits, mArchive, record);
    EXPECT_FALSE(bits->GetEnabledFlag());
    EXPECT_TRUE(bits->GetInheritRotation());
    EXPECT_FALSE(bits->GetLocked());

    Handle<GameObject> defaults = Make();
    // Set to other values first, to show that an absent INFO field is overwritten with its default
    // and not kept. The name and the bounds behave the other way: without an entry they stay as
    // they were.
    defaults->SetFlags(8);
    defaults->SetStoredChildIndex(4);
    defaults->SetEnabled(false);
    Tvr::DeserializeGameObject(defaults, mArchive, empty);
    // A missing scale reads as the literal 0, as a missing position does.
    EXPECT_EQ(defaults->GetLocalScale().x, 0.0f);
    EXPECT_EQ(defaults->GetLocalPosition().y, 0.0f);
    EXPECT_EQ(defaults->GetLayer(), 0);
    EXPECT_EQ(defaults->GetPersistentIdentifier(), 0u);
    EXPECT_TRUE(defaults->GetEnabledFlag());
    EXPECT_TRUE(defaults->GetInheritRotation());
    EXPECT_EQ(defaults->GetFlags(), 0u);
    EXPECT_EQ(defaults->GetStoredChildIndex(), -1);
}

// The packed record of old files, built byte by byte from its layout.
std::vector<unsigned char> LegacyBlob(size_t size)
{
    std::vector<unsigned char> blob(size, 0);
    // Skips any value that would reach past the end, so one list of fields serves every size. At
    // 100 bytes, for instance, the identifier at 88 to 95 is written and the one at 104 is not.
    auto put = [&](size_t offset, const auto& value)
    {
        if (offset + sizeof(value) <= blob.size())
        {
            std::memcpy(blob.data() + offset, &value, sizeof(value));
        }
    };
    // The first word 0 marks a literal, and bit_cast keeps the exact bits of the double in the
    // second. Each takes 16 bytes, which gives the offsets 0, 16, 32, 48 and 64.
    const Tvr::ValueReference::Info x{0, std::bit_cast<uint64_t>(10.0)};
    const Tvr::ValueReference::Info y{0, std::bit_cast<uint64_t>(-4.0)};
    const Tvr::ValueReference::Info rotation{0, std::bit_cast<uint64_t>(90.0)};
    const Tvr::ValueReference::Info scale{0, std::bit_cast<uint64_t>(3.0)};
    put(0, x);
    put(16, y);
    put(32, rotation);
    put(48, scale);
    put(64, scale);
    put(80, int32_t{5});
    put(84, uint32_t{0xDEADBEEF});
    put(88, uint64_t{777});
    put(96, int32_t{1});
    // The field before ends at byte 100, but a 64-bit value is aligned to 8 bytes, so this one
    // starts at 104 and the four bytes between stay zero. The floats from 116 on follow two single
    // bytes and a gap of two for the same reason.
    put(104, uint64_t{555});
    put(112, uint8_t{2});
    put(113, uint8_t{0});
    put(116, 1.25f);
    put(120, -6.5f);
    return blob;
}

TEST_F(GameObjectRecordTest, LegacyPackedRecords)
{
    struct Case
    {
        size_t size;
        bool inheritRotation;
        Vector2 pivot;
    };
    // Only the 128-byte form carries inherit rotation and the pivot; the 120-byte form keeps Init's.
    for (const Case& c : {Case{120, true, {0, 0}}, Case{128, false, {1.25f, -6.5f}}})
    {
        SCOPED_TRACE(c.size);
        mArchive = Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
        // The 120-byte blob still gets the zero at offset 113 and the 1.25 at 116, since both fit.
        // The reader must decide by the size and ignore them, or inherit rotation would turn false
        // and the pivot's x would not be 0.
        const int record = AddLegacy(LegacyBlob(c.size));
        const float point[2] = {8.0f, 9.0f};
        mArchive->Add(Tag::kBounds, record, point, sizeof(point), true);

        Handle<GameObject> object = Make();
        // Starts out locked, so the false expected below shows that reading a legacy record resets
        // the lock.
        object->SetLocked(true);
        Tvr::DeserializeGameObject(object, mArchive, record);
        EXPECT_FLOAT_EQ(object->GetLocalPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(object->GetLocalPosition().y, -4.0f);
        EXPECT_FLOAT_EQ(object->GetLocalRotation(), 90.0f);
        EXPECT_FLOAT_EQ(object->GetLocalScale().y, 3.0f);
        EXPECT_EQ(object->GetLayer(), 5);
        EXPECT_EQ(object->GetPersistentIdentifier(), 777u);
        EXPECT_EQ(object->GetStoredParentIdentifier(), 555u);
        EXPECT_TRUE(object->GetEnabledFlag());
        EXPECT_FALSE(object->GetLocked());
        EXPECT_EQ(object->GetInheritRotation(), c.inheritRotation);
        EXPECT_FLOAT_EQ(object->GetOffsetFromPivot().x, c.pivot.x);
        EXPECT_FLOAT_EQ(object->GetOffsetFromPivot().y, c.pivot.y);
        ASSERT_EQ(object->GetBounds().GetPointCount(), 1u);
        EXPECT_FLOAT_EQ(object->GetBounds().GetPoints()[0].x, 8.0f);
        // The identifier can be read from a packed record without building an object.
        EXPECT_EQ(Tvr::DeserializePersistentID(mArchive, record), 777u);

        // The old enabled byte 2 meant enabled; saving in the current form must keep it so.
        Tvr::SerializeGameObject(object, mArchive, -1, false);
        // The legacy record is still child 0 at the top level of this archive, so the new one is
        // child 1.
        EXPECT_TRUE(Reload(mArchive->GetChildID(-1, 1))->GetEnabledFlag());
    }
}

TEST_F(GameObjectRecordTest, ShortBlobsAndCountsStayInsideTheirEntries)
{
    // A legacy blob cut inside the record gives the fields that lie wholly inside it.
    const int cut = AddLegacy(LegacyBlob(100));
    const int empty = mArchive->Add(Tag::kGameObject, -1, nullptr, 0, true);
    Handle<GameObject> partial = Make();
    // The parent identifier would begin at byte 104, past the end of the 100 stored, so the value
    // set here must survive the read.
    partial->SetStoredParentIdentifier(31);
    Tvr::DeserializeGameObject(partial, mArchive, cut);
    EXPECT_EQ(partial->GetLayer(), 5);
    EXPECT_EQ(partial->GetPersistentIdentifier(), 777u);
    EXPECT_EQ(partial->GetStoredParentIdentifier(), 31u);
    EXPECT_EQ(Tvr::DeserializePersistentID(mArchive, cut), 777u);
    // With no bytes to read, or an entry ID that the archive does not have, the identifier comes
    // back as 0.
    EXPECT_EQ(Tvr::DeserializePersistentID(mArchive, empty), 0u);
    EXPECT_EQ(Tvr::DeserializePersistentID(mArchive, 1000), 0u);
    Handle<GameObject> untouched = Make();
    Tvr::DeserializeGameObject(untouched, mArchive, empty);
    // An empty legacy blob changes nothing and the scale stays 1, unlike a record with an empty
    // INFO child, where an absent scale reads as 0.
    EXPECT_FLOAT_EQ(untouched->GetLocalScale().x, 1.0f);

    // A bounds count far beyond the points stored takes the points that are there.
    const unsigned char zero = 0;
    const int record = mArchive->Add(Tag::kGameObject, -1, &zero, 1, true);
    const int info = mArchive->Add(Tag::kObjectInfo, record, &zero, 1, true);
    // Eight bytes per point times this count does not fit into 32 bits, so a size computed from it
    // could wrap around and must not decide how much is read.
    mArchive->AddValue(Tag::kBoundsCount, info, uint32_t{0xFFFFFFF0});
    // Five floats are 20 bytes, which hold two whole points of 8 bytes; the fifth float is half a
    // point and is left out.
    const float points[5] = {1, 2, 3, 4, 5};
    mArchive->Add(Tag::kBounds, record, points, sizeof(points), true);
    const Handle<GameObject> bounded = Reload(record);
    ASSERT_EQ(bounded->GetBounds().GetPointCount(), 2u);
    EXPECT_FLOAT_EQ(bounded->GetBounds().GetPoints()[1].y, 4.0f);
}

TEST_F(GameObjectRecordTest, UnknownAndForeignComponentTagsAreDroppedFromTheNextSave)
{
    const unsigned char zero = 0;
    const int record = mArchive->Add(Tag::kGameObject, -1, &zero, 1, true);
    mArchive->Add(Tag::kObjectInfo, record, &zero, 1, true);
    const uint32_t known = RecordTestComponent::kTypeIdentifier;
    mArchive->AddValue(static_cast<int>(known), record, known);
    // No factory is registered for this tag, while the next one has a factory that makes a string.
    // Both must be skipped, and the valid component ahead of them must stay.
    mArchive->AddValue(MakeTypeID("ZZZZ"), record, uint32_t{1});
    mArchive->AddValue(kNotAComponentTag, record, uint32_t{1});

    Handle<GameObject> object = Reload(record);
    ASSERT_EQ(object->GetComponentList().size(), 1u);
    EXPECT_EQ(object->GetComponentList()[0]->GetTypeIdentifier(), known);

    // An empty archive is needed here, because the first one still holds the tags that the counts
    // below look for.
    mArchive = Handle<Archive>(Tvr::ObjectTracker::CreateObject<Archive>(mPool));
    Tvr::SerializeGameObject(object, mArchive, -1, false);
    EXPECT_EQ(mArchive->GetCount(MakeTypeID("ZZZZ")), 0);
    EXPECT_EQ(mArchive->GetCount(kNotAComponentTag), 0);
    EXPECT_EQ(mArchive->GetCount(static_cast<int>(known)), 1);
}

TEST_F(GameObjectRecordTest, ObjectInfoReadsAndAppliesTheEditableFields)
{
    Handle<GameObject> object = Make();
    object->SetLocalPosition({3, 4});
    object->SetLocalRotation(45);
    object->SetLocalScale({2, 5});
    object->SetLayer(9);
    // The link replaces the literal 45 set above, so the rotation now comes from variable 7 of
    // object 42.
    object->GetRotationReference().LinkToVariable(7, Tvr::GameObjectReference::CreateMonitoredReference(42, mPool));
    object->AddComponent<RecordTestComponent>();

    Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
    EXPECT_STREQ(info.name, "Untitled Game Object");
    EXPECT_STREQ(info.layerFolderPath, "");
    EXPECT_FLOAT_EQ(info.positionX, 3);
    EXPECT_FLOAT_EQ(info.positionY, 4);
    EXPECT_FLOAT_EQ(info.scaleX, 2);
    EXPECT_FLOAT_EQ(info.scaleY, 5);
    EXPECT_EQ(info.layer, 9);
    EXPECT_EQ(info.inheritRotation, 1);
    // Slot 2 of both arrays belongs to the rotation, the only linked value. Slot 0 is the x
    // position, a literal, and reports 0 in both.
    EXPECT_EQ(info.variableIdentifiers[2], 7u);
    EXPECT_EQ(info.objectIdentifiers[2], 42u);
    EXPECT_EQ(info.variableIdentifiers[0], 0u);
    EXPECT_EQ(info.objectIdentifiers[0], 0u);
    EXPECT_EQ(info.componentCount, 1);

    Tvr::ObjectInfo edit;
    edit.layerFolderPath = "Front";
    edit.positionX = 10;
    edit.positionY = 11;
    edit.rotation = 30;
    edit.scaleX = 1;
    edit.scaleY = 1;
    edit.layer = 50;
    edit.locked = 1;
    // Position, scale, rotation, path and lock are taken over, and the literal rotation 30
    // replaces the link. The name, which edit does not set, stays as it is; so does the layer,
    // which remains 9 although edit says 50. Inherit rotation does turn off, because edit leaves
    // it at its initial value.
    Tvr::UpdateObjectInfo(object, edit);
    EXPECT_STREQ(object->GetName()->CString(), "Untitled Game Object");
    EXPECT_STREQ(object->GetLayerPath()->CString(), "Front");
    EXPECT_FLOAT_EQ(object->GetLocalPosition().x, 10);
    EXPECT_TRUE(object->GetRotationReference().IsLiteral());
    EXPECT_FLOAT_EQ(object->GetLocalRotation(), 30);
    EXPECT_EQ(object->GetLayer(), 9);
    EXPECT_FALSE(object->GetInheritRotation());
    EXPECT_TRUE(object->GetLocked());

    // A null path changes nothing.
    Tvr::SetLayerPath(object, nullptr);
    EXPECT_STREQ(object->GetLayerPath()->CString(), "Front");
}

TEST_F(GameObjectRecordTest, ComponentFieldsByIndex)
{
    Handle<GameObject> object = Make();
    Handle<RecordTestComponent> component = object->AddComponent<RecordTestComponent>();
    component->mValue = 5;
    // With one component only index 0 is valid, and these are its neighbours on both sides. The
    // update gets null fields, which the component would read from if the index were let through.
    for (int index : {-1, 1})
    {
        EXPECT_EQ(Tvr::GetComponentDescription(object, index), nullptr);
        EXPECT_EQ(Tvr::GetComponentFields(object, index, false), nullptr);
        Tvr::UpdateComponentFields(object, nullptr, index);
    }
    EXPECT_EQ(Tvr::GetComponentDescription(object, 0), &RecordTestComponent::sDescription);
    FieldInstance* fields = Tvr::GetComponentFields(object, 0, false);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields[0].value.integer, 5);
    // This array belongs to the component, but changing it does not change mValue; the new value
    // arrives only through UpdateComponentFields.
    fields[0].value.integer = 8;
    fields[0].modified = true;
    Tvr::UpdateComponentFields(object, fields, 0);
    EXPECT_EQ(component->mValue, 8);
    // The component's own UpdateInfo cannot clear the mark, so UpdateComponentFields has to do it.
    // Otherwise the field would still count as modified after being applied.
    EXPECT_FALSE(fields[0].modified);
}
} // namespace
