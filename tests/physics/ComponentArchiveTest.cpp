/*
 * Checks that physics and navigation components survive a trip through an Archive and, in editor
 * builds, through an array of field values. A test makes a component from the fixture's pool,
 * writes it into a fresh archive and has ReadBack build a second component from the type stored
 * there. Comparing the encoded bytes of two archives shows a lost setting without a getter for it.
 * Archives put together by hand, with absent or short entries, pin down the values a load falls
 * back to. The field test edits a duplicated array, hands it to UpdateInfo and then looks at the
 * component.
 */
#include "engine/components/ComponentArchive.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TypeMap.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Tvr::Test
{
namespace
{
class ComponentArchiveTest : public PhysicsSceneTest
{
protected:
    Handle<Archive> NewArchive() { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mPool)); }

    std::vector<unsigned char> Bytes(const Handle<Archive>& archive)
    {
        unsigned char* data = nullptr;
        size_t size = 0;
        // EncodeBuffer leaves the buffer with the caller, so its bytes are copied into the vector
        // before delete[] releases it.
        archive->EncodeBuffer(&data, size);
        std::vector<unsigned char> bytes(data, data + size);
        delete[] data;
        return bytes;
    }

    // A new component of the type, read back from the archive's first root entry.
    Handle<GameComponent> ReadBack(const Handle<Archive>& archive)
    {
        // Child 0 of parent -1 is the first entry at root level; further root entries would be
        // ignored.
        const int entry = archive->GetChildID(-1, 0);
        Handle<Object> object(TypeMap::CreateByType(archive->GetType(entry), mPool));
        // The cast gives null for an object that is no GameComponent. Deserialize is then skipped,
        // and the caller has to check the handle with Valid().
        Handle<GameComponent> component(dynamic_cast<GameComponent*>(object.Get()));
        if (component.Valid())
        {
            component->Deserialize(archive, entry);
        }
        return component;
    }

    // The component comes straight from the pool and is not added to a game object, which is
    // enough for tests that only read and write settings.
    template <class T> Handle<T> Make() { return Handle<T>(ObjectTracker::CreateObject<T>(mPool)); }
};

TEST_F(ComponentArchiveTest, EveryKindReadsBackWhatItWrote)
{
    Handle<GameObject> other = AddSceneObject(mScene, "Other", Vector2(0.0f, 0.0f));
    struct Row
    {
        const char* name;
        // A function and not a finished component, so that creation happens in the loop, under the
        // row's trace name.
        std::function<Handle<GameComponent>()> make;
    };
    const Row rows[] = {
        {"physics body",
         [&]
         {
             Handle<PhysicsComponent> body = Make<PhysicsComponent>();
             body->SetBehaviour(7);
             body->SetLocks(true, false, true);
             // The base handle is made from the raw pointer while body is still in scope, so the
             // component is never without a handle.
             return Handle<GameComponent>(body.Get());
         }},
        {"physics shape",
         [&]
         {
             Handle<PhysicsShapeComponent> shape = Make<PhysicsShapeComponent>();
             shape->SetCollisionShape(PhysicsShapeComponent::Capsule);
             shape->SetSizeToBounds(false);
             // The getter gives access to the component's own value reference, so assigning to it
             // sets the weight.
             shape->GetWeightReference() = ValueReference(2.5);
             shape->GetSizeYReference() = ValueReference(300.0);
             return Handle<GameComponent>(shape.Get());
         }},
        {"physics constraint",
         [&]
         {
             Handle<PhysicsConstraintComponent> joint = Make<PhysicsConstraintComponent>();
             joint->SetContactType(PhysicsConstraintComponent::Hinge);
             // The other body is named by its object's persistent identifier, a plain number that
             // can go into an archive.
             joint->GetBodyBReference()->SetValue(other->GetPersistentIdentifier());
             joint->SetPinA(20.0f, -4.0f);
             joint->SetSoftSpring(true);
             joint->GetMaxAngleReference() = ValueReference(45.0);
             return Handle<GameComponent>(joint.Get());
         }},
        {"navigation space",
         [&]
         {
             Handle<NavigationSpaceComponent> space = Make<NavigationSpaceComponent>();
             space->AddRegion(other);
             // An empty handle goes in beside the real one, so the trip also covers what AddRegion
             // does when there is no object.
             space->AddRegion(Handle<GameObject>());
             space->GetMinimumGapReference() = ValueReference(35.0);
             return Handle<GameComponent>(space.Get());
         }},
        {"navigation request", [&] { return Handle<GameComponent>(Make<NavigationComponent>().Get()); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<GameComponent> original = row.make();
        Handle<Archive> first = NewArchive();
        // Written under parent -1, because ReadBack looks for its entry there.
        ASSERT_GE(original->Serialize(first, -1, true), 0);
        Handle<GameComponent> copy = ReadBack(first);
        ASSERT_TRUE(copy.Valid());
        EXPECT_EQ(copy->GetTypeIdentifier(), original->GetTypeIdentifier());
        Handle<Archive> second = NewArchive();
        // The original was written with true as its last argument and the copy with false; the
        // bytes have to match all the same.
        copy->Serialize(second, -1, false);
        EXPECT_EQ(Bytes(first), Bytes(second));
    }
}

// Entries an older or damaged file leaves out read the documented defaults, which differ from a new
// component's in places.
TEST_F(ComponentArchiveTest, MissingAndShortEntriesReadTheirDefaults)
{
    // Starts an archive with one root entry of the given type. The cases below hang their own
    // children under it by using 0 as the parent.
    const auto bare = [&](uint32_t type)
    {
        Handle<Archive> archive = NewArchive();
        AddComponentEntry(archive, type, -1);
        return archive;
    };

    // shapeRead has to stay in scope as long as the bare pointer from the cast is used; the joint,
    // body and space below follow the same pattern.
    Handle<GameComponent> shapeRead = ReadBack(bare(PhysicsShapeComponent::kTypeIdentifier));
    auto* shape = dynamic_cast<PhysicsShapeComponent*>(shapeRead.Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetFrictionReference().Get(mPool), 1.0) << "not 0.3";
    EXPECT_EQ(shape->GetBouncinessReference().Get(mPool), 1.0);
    EXPECT_EQ(shape->GetCollisionShape(), PhysicsShapeComponent::Sphere);
    EXPECT_FALSE(shape->GetSizeToBounds());

    Handle<GameComponent> jointRead = ReadBack(bare(PhysicsConstraintComponent::kTypeIdentifier));
    auto* joint = dynamic_cast<PhysicsConstraintComponent*>(jointRead.Get());
    ASSERT_NE(joint, nullptr);
    EXPECT_FALSE(joint->GetLimitAngle()) << "a new component limits, a file without the entry does not";
    // Checked on a new component as well, so the false above must come from reading and not from
    // the constructor.
    EXPECT_TRUE(Make<PhysicsConstraintComponent>()->GetLimitAngle());
    EXPECT_EQ(joint->GetMaxAngleReference().Get(mPool), 1.0);
    EXPECT_EQ(joint->GetBodyAReference()->GetValue(), 0u);

    // A behaviour entry too short for its integer reads as missing.
    Handle<Archive> shortBody = bare(PhysicsComponent::kTypeIdentifier);
    // The type fixes the entry at two bytes. A plain literal 2 would be stored as an int and be
    // long enough to read.
    const uint16_t twoBytes = 2;
    shortBody->AddValue(MakeTypeID("BODY"), 0, twoBytes);
    Handle<GameComponent> bodyRead = ReadBack(shortBody);
    auto* body = dynamic_cast<PhysicsComponent*>(bodyRead.Get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetBehaviour(), PhysicsComponent::StaticBackground);

    // Three region children under a stored count of 2 give three regions; a short child an unset one.
    Handle<Archive> spaceArchive = bare(NavigationSpaceComponent::kTypeIdentifier);
    // AddValue returns the index of the new entry, which becomes the parent of the region
    // children.
    const int list = spaceArchive->AddValue(MakeTypeID("NSRL"), 0, int32_t{2});
    spaceArchive->AddValue(MakeTypeID("NSRG"), list, uint64_t{11});
    spaceArchive->AddValue(MakeTypeID("NSRG"), list, uint64_t{12});
    // One byte where an eight-byte identifier is expected: the child still counts as the third
    // region, but its value reads 0 and not 13.
    spaceArchive->AddValue(MakeTypeID("NSRG"), list, uint8_t{13});
    Handle<GameComponent> spaceRead = ReadBack(spaceArchive);
    auto* space = dynamic_cast<NavigationSpaceComponent*>(spaceRead.Get());
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(space->GetRegions().size(), 3u);
    EXPECT_EQ(space->GetRegions()[1]->GetValue(), 12u);
    EXPECT_EQ(space->GetRegions()[2]->GetValue(), 0u);
    EXPECT_EQ(space->GetMinimumGapReference().Get(mPool), 0.0) << "a missing gap reads 0, a new space has 20";
}

#ifdef TVR_EDITOR_BUILD
// GetInfo(true) hands out a duplicate that is edited, passed to UpdateInfo and released with
// FreeDuplicatedFields. GetInfo(false) gives a different array, which is not released here.
TEST_F(ComponentArchiveTest, FieldsCarryTheSettingsBothWays)
{
    Handle<PhysicsComponent> body = Make<PhysicsComponent>();
    FieldInstance* copy = body->GetInfo(true);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, body->GetInfo(false));
    // Fields 0 and 3 are reached by position and hold the behaviour and the rotation lock, as the
    // checks after UpdateInfo show. A field inserted before them would shift both numbers.
    copy[0].value.integer = PhysicsComponent::Kinematic;
    copy[3].value.boolean = true;
    EXPECT_EQ(body->GetBehaviour(), PhysicsComponent::StaticBackground) << "a copy changes nothing";
    body->UpdateInfo(copy);
    EXPECT_EQ(body->GetBehaviour(), PhysicsComponent::Kinematic);
    EXPECT_TRUE(body->GetLockRotation());
    EXPECT_FALSE(body->GetLockX());
    FreeDuplicatedFields(copy, *body->Describe());

    // Turning a distance constraint into a hinge leaves pin B as it was.
    Handle<PhysicsConstraintComponent> joint = Make<PhysicsConstraintComponent>();
    joint->SetPinB(7.0f, 8.0f);
    FieldInstance* fields = joint->GetInfo(true);
    ASSERT_NE(fields, nullptr);
    const StructDescription& description = *joint->Describe();
    fields[GetFieldIndex(description, MakeTypeID("JONT"))].value.integer = PhysicsConstraintComponent::Hinge;
    // This 99 must be dropped because the incoming contact type is a hinge: pin B's x still reads
    // 7 afterwards, while the maximum angle of 30 does get through.
    fields[GetFieldIndex(description, MakeTypeID("PNBX"))].value.number = 99.0f;
    fields[GetFieldIndex(description, MakeTypeID("MAXR"))].value.number = 30.0f;
    joint->UpdateInfo(fields);
    EXPECT_EQ(joint->GetContactType(), PhysicsConstraintComponent::Hinge);
    FieldInstance* after = joint->GetInfo(false);
    EXPECT_FLOAT_EQ(after[GetFieldIndex(description, MakeTypeID("PNBX"))].value.number, 7.0f);
    EXPECT_DOUBLE_EQ(joint->GetMaxAngleReference().Get(mPool), 30.0);
    FreeDuplicatedFields(fields, description);

    // The region list follows the incoming element count, growing and shrinking.
    Handle<GameObject> a = AddSceneObject(mScene, "A", Vector2(0.0f, 0.0f));
    Handle<GameObject> b = AddSceneObject(mScene, "B", Vector2(0.0f, 0.0f));
    Handle<NavigationSpaceComponent> space = Make<NavigationSpaceComponent>();
    const StructDescription& spaceDescription = *space->Describe();
    FieldInstance* regions = space->GetInfo(true);
    // A reference into the duplicate, so edits to list are what UpdateInfo(regions) sees.
    FieldInstance& list = regions[GetFieldIndex(spaceDescription, MakeTypeID("NSRG"))];
    list.entryCount = 2;
    // The field names an object by its unique ID, while the component keeps the persistent
    // identifier; UpdateInfo has to translate one into the other.
    list.value.entries[0].value.objectID = static_cast<int64_t>(a->GetUniqueID());
    list.value.entries[1].value.objectID = static_cast<int64_t>(b->GetUniqueID());
    list.modified = true;
    space->UpdateInfo(regions);
    ASSERT_EQ(space->GetRegions().size(), 2u);
    EXPECT_EQ(space->GetRegions()[1]->GetValue(), b->GetPersistentIdentifier());
    // Only the count drops. The second entry still holds b's ID and has to be ignored.
    list.entryCount = 1;
    space->UpdateInfo(regions);
    ASSERT_EQ(space->GetRegions().size(), 1u);
    EXPECT_EQ(space->GetRegions()[0]->GetValue(), a->GetPersistentIdentifier());
    FreeDuplicatedFields(regions, spaceDescription);
}
#endif

// Without a description there are no fields, so code that walks the fields of any component has to
// expect null from both calls.
TEST_F(ComponentArchiveTest, TheNavigationRequestHasNoFields)
{
    Handle<NavigationComponent> request = Make<NavigationComponent>();
    EXPECT_EQ(request->Describe(), nullptr);
    EXPECT_EQ(request->GetInfo(false), nullptr);
}
} // namespace
} // namespace Tvr::Test
