/*
 * Tests scene objects through their public calls: local and world transforms, re-parenting, child
 * order, pivot and bounds edits, change frames, and the transform cache, iterator, archive and
 * component processors that work on them. Each test builds its objects through a fixture that
 * creates a pool first, keeps a handle to what its helpers make and unlinks the hierarchy at the
 * end. Expected world values come from the independent Turn function, from written-out numbers or
 * from readings taken before an edit. Tests that need a frame counter or a current scene also
 * create an AppRoot in the pool and delete that instance before they return.
 */
#include "engine/scene/GameObject.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObjectFinder.h"
#include "engine/scene/GameObjectIterator.h"
#include "engine/scene/GameObjectTransformCache.h"
#include "engine/scene/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Region;
using Tvr::Vector2;

namespace
{
// An absolute tolerance. World coordinates here stay around 100 or less, where neighbouring floats
// are about 8e-6 apart, so 1e-3 leaves room for a chain of turns and scalings.
constexpr float kTolerance = 1e-3f;

// Uses EXPECT for both axes, so a wrong x does not hide a wrong y.
void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Points are compared index by index: the same outline starting at another corner counts as
// different. The ASSERT on the count guards the indexing below, and on failure it leaves this
// helper but not the test that called it.
void ExpectRegionNear(const Region& actual, const Region& expected, float tolerance = kTolerance)
{
    ASSERT_EQ(actual.GetPointCount(), expected.GetPointCount());
    for (size_t i = 0; i < actual.GetPointCount(); ++i)
    {
        // Adds the point's index to a failure message, which would otherwise show two floats
        // without their place in the outline.
        SCOPED_TRACE(i);
        ExpectNear(actual.GetPoints()[i], expected.GetPoints()[i], tolerance);
    }
}

// The engine's rotation written out independently: positive degrees turn (1, 0) towards (0, -1).
Vector2 Turn(const Vector2& v, float degrees)
{
    // Worked in double and narrowed to float once at the end, so the expected value adds almost no
    // rounding of its own to the comparison.
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return {static_cast<float>(v.x * std::cos(r) + v.y * std::sin(r)),
            static_cast<float>(-v.x * std::sin(r) + v.y * std::cos(r))};
}

// The smallest concrete component: it has no fields to describe, so the description hooks return
// null. Its identifier is given both as a constant, for comparisons by type, and through the
// virtual call, for code that holds a base handle. The two must agree.
class TestComponent : public Tvr::GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(Tvr::MakeTypeID("TST1"));
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
};

// Derives from TestComponent yet reports an identifier of its own. A lookup that went by C++
// inheritance would count it as a TestComponent, and the component test expects that it does not.
// Without the override it would report the base's identifier.
class OtherComponent : public TestComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(Tvr::MakeTypeID("TST2"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
};

// Holds the components a scene hands to the processors of one kind.
class ComponentProbe : public Tvr::ComponentProcessor
{
public:
    void Process() override {}
    // The kind is a run-time value, so one probe class can stand in as the processor of either
    // component kind.
    uint32_t GetTypeIdentifier() const override { return type; }
    const char* GetName() const override { return "Probe"; }

    // The registered components' engine identifiers, in registration order.
    std::vector<uint64_t> Components() const
    {
        std::vector<uint64_t> identifiers;
        for (const ComponentPair& pair : GetPairs())
        {
            // Plain identifiers let lists of differently typed components be compared with ==,
            // order included.
            identifiers.push_back(pair.first.GetUniqueID());
        }
        return identifiers;
    }

    // Has to be set before the probe is handed to a scene, so that the scene does not meet the
    // initial 0.
    uint32_t type = 0;
};

// Googletest builds a new fixture for each test, so mObjects starts empty and mPool is assigned
// before the body runs. Objects created without Make are not in mObjects: TearDown does not unlink
// them, so a test must not leave them in a parent and child cycle.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { mPool = Tvr::ObjectTracker::GetInstance()->CreatePool(); }

    void TearDown() override
    {
        // Parents and children hold each other; a scene would break these cycles when it shuts down.
        for (const Handle<GameObject>& object : mObjects)
        {
            // Links are broken while mObjects still holds a handle to each object. Clearing the
            // list first would leave nothing to reach the cycles through.
            object->BreakFromHierarchy();
        }
        mObjects.clear();
    }

    // The object has no parent when its values are set, so they are its world position, rotation
    // and scale as well.
    Handle<GameObject> Make(Vector2 position = {}, float rotation = 0.0f, Vector2 scale = Vector2::ONE)
    {
        Handle<GameObject> object(Tvr::ObjectTracker::CreateObject<GameObject>(mPool));
        object->SetLocalPosition(position);
        object->SetLocalRotation(rotation);
        object->SetLocalScale(scale);
        mObjects.push_back(object);
        return object;
    }

    Handle<GameObject> MakeChild(const Handle<GameObject>& parent, Vector2 position = {}, float rotation = 0.0f,
                                 Vector2 scale = Vector2::ONE)
    {
        Handle<GameObject> child = Make();
        // The parent comes first because SetParent keeps the world transform and rewrites the
        // local values. Under an unturned, unscaled parent at (10, 20), a local position of (1, 2)
        // set beforehand would become (-9, -18). The index -1 appends, so children keep the order
        // in which they are made.
        child->SetParent(parent, -1);
        child->SetLocalPosition(position);
        child->SetLocalRotation(rotation);
        child->SetLocalScale(scale);
        return child;
    }

    int mPool = 0;
    std::vector<Handle<GameObject>> mObjects;
};

TEST_F(GameObjectTest, InitGivesDefaultsIdentifiersAndProxyVariables)
{
    Handle<GameObject> object = Make();
    EXPECT_STREQ(object->GetName()->CString(), "Untitled Game Object");
    EXPECT_STREQ(object->GetLayerPath()->CString(), "");
    // Layer, scene and stored child index use -1 for "none", since 0 is a usable index. A stored
    // parent identifier uses 0 for "none", which is why an object's own persistent identifier must
    // not be 0.
    EXPECT_EQ(object->GetLayer(), -1);
    EXPECT_EQ(object->GetSceneID(), -1);
    EXPECT_TRUE(object->GetEnabled());
    EXPECT_TRUE(object->IsHierarchyMember());
    EXPECT_TRUE(object->GetInheritRotation());
    EXPECT_FALSE(object->GetLocked());
    EXPECT_EQ(object->GetFlags(), 0u);
    EXPECT_EQ(object->GetStoredChildIndex(), -1);
    EXPECT_EQ(object->GetStoredParentIdentifier(), 0u);
    EXPECT_EQ(object->GetLocalScale(), Vector2::ONE);
    EXPECT_NE(object->GetPersistentIdentifier(), 0u);
    EXPECT_NE(object->GetPersistentIdentifier(), Make()->GetPersistentIdentifier());
    EXPECT_EQ(GameObject::GetTypeIdentifier(), static_cast<uint32_t>(Tvr::MakeTypeID("GOBJ")));

    Handle<Tvr::VariableDatabase> variables = object->GetVariables();
    ASSERT_TRUE(variables.Valid());
    EXPECT_EQ(variables->GetSourceKind(), 3);
    ASSERT_TRUE(variables->GetOwner().Valid());
    EXPECT_STREQ(variables->GetName(1), "This/X Position");
    // Samples from the numbered proxies, with 11 checked to be absent. A proxy inserted or removed
    // ahead of these shifts the numbers and fails here.
    EXPECT_STREQ(variables->GetName(4), "This/Y Scale");
    EXPECT_STREQ(variables->GetName(10), "This/Local Rotation");
    EXPECT_FALSE(variables->Exists(11));
    ASSERT_TRUE(object->GetLists().Valid());
    EXPECT_EQ(object->GetLists()->GetSourceKind(), 3u);
}

TEST_F(GameObjectTest, RootTransformsAreItsLocalValues)
{
    Handle<GameObject> root = Make({3, 4}, 30, {2, 5});
    EXPECT_EQ(root->LocalToWorldSpace(Vector2::ZERO), Vector2(3, 4));
    // WorldToLocalSpace converts into the space that the local position is given in, which is the
    // parent's and not the object's own. A root has no parent, so the point comes back unchanged
    // despite the root's turn and scale.
    EXPECT_EQ(root->WorldToLocalSpace({-7, 9}), Vector2(-7, 9));
    EXPECT_EQ(root->GetScale(), Vector2(2, 5));
    EXPECT_FLOAT_EQ(root->GetRotation(), 30);
}

// The literals live in the object until a reference is first asked for: the references then start from them,
// and values written either way read back the same.
TEST_F(GameObjectTest, TransformLiteralsCarryIntoTheReferencesMadeLater)
{
    Handle<GameObject> object = Make({3, 4}, 30, {2, 5});
    Tvr::ValueReference::Info literal = object->GetTransformInfo(GameObject::kScaleYValue);
    // Identifier 0 marks the record as a literal, one not bound to a variable.
    EXPECT_EQ(literal.variableIdentifier, 0u);
    // The record taken from the y scale, 5, is written to the y position, turning (3, 4) into (3,
    // 5). A record is therefore not tied to the value it was read from.
    object->SetTransformInfo(GameObject::kPositionYValue, &literal);
    EXPECT_EQ(object->GetLocalPosition(), Vector2(3, 5)) << "a literal record is stored without references";
    object->SetTransformInfo(GameObject::kScaleXValue, nullptr);
    EXPECT_EQ(object->GetLocalScale(), Vector2(0, 5)) << "a missing record reads as 0, as a reference's";

    // The first request for a reference in this test. Position x and scale y, read next, must have
    // come across along with the rotation.
    EXPECT_DOUBLE_EQ(object->GetRotationReference().GetLiteral(), 30.0);
    EXPECT_DOUBLE_EQ(object->GetPositionXReference().GetLiteral(), 3.0);
    EXPECT_DOUBLE_EQ(object->GetScaleYReference().GetLiteral(), 5.0);
    // From here both directions are checked: the setter's -2 is read through a reference, then 4
    // set on a reference is read back through the getters.
    object->SetLocalPosition({-1, -2});
    EXPECT_DOUBLE_EQ(object->GetPositionYReference().GetLiteral(), -2.0);
    object->GetScaleXReference().Set(4.0, mPool);
    EXPECT_EQ(object->GetLocalScale(), Vector2(4, 5));
    EXPECT_DOUBLE_EQ(object->GetTransformLiteral(GameObject::kScaleXValue), 4.0);
    EXPECT_EQ(object->GetTransformVariable(GameObject::kScaleXValue), 0u);
}

// Transform values read as floats; a literal read from a file that a float does not hold is still written
// back as it was read.
TEST_F(GameObjectTest, TransformLiteralsAFloatDoesNotHoldAreKeptWhole)
{
    Handle<GameObject> object = Make({3, 4}, 30, {2, 5});
    // 0.1 as a double and 0.1f widened to double differ, so the exact comparisons below tell
    // whether the literal went through a float on the way.
    const Tvr::ValueReference::Info tenth = Tvr::ValueReference(0.1).SerializeToInfo();
    object->SetTransformInfo(GameObject::kPositionXValue, &tenth);
    // 1e300 is far beyond the largest float, about 3.4e38, so it survives only if the double is
    // kept. The 0.25 written next is exact in both types and covers the plain case.
    object->UpdateTransformValue(GameObject::kRotationValue, 0, 0, 1e300);
    object->UpdateTransformValue(GameObject::kScaleYValue, 0, 0, 0.25);
    EXPECT_EQ(object->GetTransformLiteral(GameObject::kPositionXValue), 0.1);
    EXPECT_EQ(object->GetTransformInfo(GameObject::kPositionXValue).value, std::bit_cast<uint64_t>(0.1));
    EXPECT_EQ(object->GetTransformLiteral(GameObject::kRotationValue), 1e300);
    EXPECT_EQ(object->GetLocalPosition(), Vector2(0.1f, 4));
    EXPECT_EQ(object->GetLocalScale(), Vector2(2, 0.25f));
    EXPECT_EQ(object->GetTransformLiteral(GameObject::kPositionYValue), 4.0) << "the other literals are kept";
    // The x given here equals what the getter already returned, yet it must replace the kept
    // double: the literal is then 0.1f widened, no longer 0.1. A setter that skipped equal floats
    // would leave the old literal behind.
    object->SetLocalPosition({0.1f, 7});
    EXPECT_EQ(object->GetTransformLiteral(GameObject::kPositionXValue), static_cast<double>(0.1f));
}

TEST_F(GameObjectTest, ChildPositionTurnsAndScalesWithParent)
{
    struct Case
    {
        const char* name;
        float parentRotation;
        Vector2 parentScale;
        bool inheritRotation;
    };
    // The flag decides whether the parent's rotation is added to the child's own. The child's
    // position turns with the parent either way, so both quarter turns expect the same position:
    // (1, 2) turns to (2, -1) and lands at (12, 19), with a rotation of 105 or 15.
    const Case cases[] = {
        {"quarter turn", 90, {1, 1}, true},
        {"quarter turn without inheriting", 90, {1, 1}, false},
        {"scaled and turned", 30, {2, 3}, true},
        {"negative turn", -135, {0.5f, 4}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> parent = Make({10, 20}, c.parentRotation, c.parentScale);
        Handle<GameObject> child = Make();
        child->SetInheritRotation(c.inheritRotation);
        child->SetParent(parent, -1);
        // Local values are set after SetParent, which would otherwise have converted them to keep
        // the world transform.
        child->SetLocalPosition({1, 2});
        child->SetLocalRotation(15);
        child->SetLocalScale({3, 3});

        // Scaling comes before turning, and with unequal axes the order matters. In the third case
        // (1, 2) first becomes (2, 6) and is then turned by 30 degrees.
        const Vector2 expected = Vector2(10, 20) + Turn(Vector2(1, 2) * c.parentScale, c.parentRotation);
        ExpectNear(child->GetPosition(), expected);
        EXPECT_NEAR(child->GetRotation(), 15 + (c.inheritRotation ? c.parentRotation : 0), kTolerance);
        // Scales multiply axis by axis whatever the rotation: (3, 3) under (2, 3) gives (6, 9).
        ExpectNear(child->GetScale(), Vector2(3, 3) * c.parentScale);
        ExpectNear(child->WorldToLocalSpace(expected), {1, 2});
    }

    // The sense of a positive rotation: (1, 0) under a parent turned by 90 lands at (0, -1).
    Handle<GameObject> parent = Make({}, 90);
    Handle<GameObject> child = MakeChild(parent, {1, 0});
    ExpectNear(child->GetPosition(), {0, -1});
}

TEST_F(GameObjectTest, ZeroParentScaleIsNeverDividedBy)
{
    Handle<GameObject> parent = Make({1, 1}, 0, {2, 0});
    Handle<GameObject> child = MakeChild(parent);
    // On x, (5 - 1) / 2 = 2. On y the parent's scale is 0, so the difference 7 - 1 = 6 is kept
    // undivided.
    const Vector2 local = child->WorldToLocalSpace({5, 7});
    EXPECT_FLOAT_EQ(local.x, 2);
    EXPECT_FLOAT_EQ(local.y, 6);
    // A world scale of 1 needs 1 / 2 = 0.5 on x. On y no local value could produce it, and the
    // requested 1 is stored as it is.
    child->SetScale({1, 1});
    EXPECT_EQ(child->GetLocalScale(), Vector2(0.5f, 1));

    // Re-parenting under and away from a flat parent keeps every value finite.
    Handle<GameObject> other = Make({3, 3}, 45, {1, 1});
    // Two conversions, into the flat parent's space and back out. The y extent cannot be recovered
    // from a scale of 0, so the checks ask for finite values and not for the original ones.
    other->SetParent(parent, -1);
    other->SetParent(Handle<GameObject>(), -1);
    EXPECT_TRUE(std::isfinite(other->GetLocalPosition().x) && std::isfinite(other->GetLocalPosition().y));
    EXPECT_TRUE(std::isfinite(other->GetLocalScale().x) && std::isfinite(other->GetLocalScale().y));
}

TEST_F(GameObjectTest, SetParentKeepsTheWorldTransform)
{
    Handle<GameObject> grandparent = Make({-5, 8}, 40, {2, 0.5f});
    Handle<GameObject> parent = MakeChild(grandparent, {3, -2}, -70, {1.5f, 3});
    Handle<GameObject> other = Make({100, 50}, 10, {0.25f, 2});
    Handle<GameObject> object = Make({7, 11}, 25, {2, 4});

    for (bool inherit : {true, false})
    {
        SCOPED_TRACE(inherit ? "inherits rotation" : "keeps its own rotation");
        // Both passes begin with the object as a root, because the last target is the empty
        // handle.
        object->SetInheritRotation(inherit);
        const Handle<GameObject> targets[] = {parent, other, grandparent, Handle<GameObject>()};
        for (const Handle<GameObject>& target : targets)
        {
            // Read again before each move, so rounding from earlier moves does not add up against
            // the tolerance.
            const Vector2 position = object->GetPosition();
            const float rotation = object->GetRotation();
            const Vector2 scale = object->GetScale();
            object->SetParent(target, -1);
            EXPECT_EQ(object->GetParent().Get(), target.Get());
            // The stored identifier has to follow the live link, including back to 0 when the
            // object becomes a root.
            EXPECT_EQ(object->GetStoredParentIdentifier(), target.Valid() ? target->GetPersistentIdentifier() : 0u);
            ExpectNear(object->GetPosition(), position);
            EXPECT_NEAR(object->GetRotation(), rotation, kTolerance);
            ExpectNear(object->GetScale(), scale);
        }
    }
    // The object has left each parent without a trace in its child array; the grandparent still
    // holds the parent made at the start.
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(grandparent->GetChildCount(), 1);
}

TEST_F(GameObjectTest, SetParentToTheCurrentParentOnlyReorders)
{
    Handle<GameObject> parent = Make({}, 30, {2, 2});
    Handle<GameObject> a = MakeChild(parent, {1, 1});
    Handle<GameObject> b = MakeChild(parent, {2, 2});
    const Vector2 local = b->GetLocalPosition();
    b->SetParent(parent, 0);
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_EQ(parent->GetChildren()[0].Get(), b.Get());
    EXPECT_EQ(parent->GetChildren()[1].Get(), a.Get());
    // Compared exactly, not within a tolerance. A reorder must not send the local position through
    // world space and back, which could change its last bits under this turned and scaled parent.
    EXPECT_EQ(b->GetLocalPosition(), local);
}

TEST_F(GameObjectTest, SetParentRefusesCyclesAndIgnoresEditorObjects)
{
    Tvr::Test::LogCapture log;
    Handle<GameObject> root = Make();
    Handle<GameObject> child = MakeChild(root);
    Handle<GameObject> grandchild = MakeChild(child);

    // The new parent is two levels down, so a check of direct children alone would miss this
    // cycle.
    root->SetParent(grandchild, -1);
    root->SetParent(root, -1);
    EXPECT_FALSE(root->GetParent().Valid());
    EXPECT_EQ(grandchild->GetChildCount(), 0);
    EXPECT_TRUE(log.Contains("child of itself or of its own descendant"));
    // An object is not its own descendant, so refusing root under root takes a condition besides
    // the descendant test.
    EXPECT_FALSE(root->IsDescendantOf(root));
    EXPECT_TRUE(grandchild->IsDescendantOf(root));

    Handle<GameObject> handle = Make();
    // Objects outside the hierarchy are left unparented by SetParent, and the would-be parent's
    // child count stays at 1.
    handle->SetHierarchyMember(false);
    handle->SetParent(root, -1);
    EXPECT_FALSE(handle->GetParent().Valid());
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST_F(GameObjectTest, ChildArrayEditsFollowTheirIndexRules)
{
    Handle<GameObject> parent = Make();
    Handle<GameObject> a = Make();
    Handle<GameObject> b = Make();
    Handle<GameObject> c = Make();
    Handle<GameObject> d = Make();
    // Spells the child array with one letter per slot. A slot that matches none of the four
    // objects, such as an empty one, shows as an underscore.
    auto order = [&]
    {
        std::string text;
        for (const Handle<GameObject>& child : parent->GetChildren())
        {
            text += child.Get() == a.Get()   ? "a"
                    : child.Get() == b.Get() ? "b"
                    : child.Get() == c.Get() ? "c"
                    : child.Get() == d.Get() ? "d"
                                             : "_";
        }
        return text;
    };

    parent->AttachChild(a, -1);
    parent->AttachChild(b, 5);
    parent->AttachChild(c, 0);
    // Index 5 was past the end and appended b; index 0 put c in front, giving "cab". Attaching c
    // again changes nothing: it is neither duplicated nor moved to 2.
    parent->AttachChild(c, 2);
    EXPECT_EQ(order(), "cab");

    // The index counts slots before the child is taken out. In "cab" slot 2 holds b, so c goes in
    // front of b and gives "acb"; counting after removal would give "abc".
    parent->MoveChild(c, 2);
    EXPECT_EQ(order(), "acb");
    parent->MoveChild(b, 0);
    EXPECT_EQ(order(), "bac");
    parent->MoveChild(b, -1);
    EXPECT_EQ(order(), "acb");
    // d is not a child of this parent, and moving it must not attach it.
    parent->MoveChild(d, 0);
    EXPECT_EQ(order(), "acb");

    parent->DetachChild(c);
    EXPECT_EQ(order(), "ab");
    // A second detach finds nothing and leaves the array alone. The first one closed the gap,
    // which moved b from index 2 to 1.
    parent->DetachChild(c);
    EXPECT_EQ(order(), "ab");
    EXPECT_EQ(parent->GetChildIndex(b), 1);
    EXPECT_EQ(parent->GetChildIndex(c), -1);
    EXPECT_EQ(parent->GetChildIndex(Handle<GameObject>()), -1);
    EXPECT_EQ(c->GetParent().Get(), nullptr);
}

TEST_F(GameObjectTest, ConnectParentPlacesChildrenAtTheirStoredPositions)
{
    Handle<GameObject> parent = Make();
    std::vector<Handle<GameObject>> children;
    for (int i = 0; i < 4; ++i)
    {
        children.push_back(Make());
        // Identifier and index are what ConnectParent works from: it looks the identifier up
        // through the finder, so the parent has to be in the finder's list too.
        children.back()->SetStoredParentIdentifier(parent->GetPersistentIdentifier());
        children.back()->SetStoredChildIndex(i);
    }
    std::vector<Handle<GameObject>> all = children;
    all.push_back(parent);
    const Tvr::ListGameObjectFinder finder(all);

    // Connected in an order unlike the stored one; placeholders hold the gaps meanwhile.
    children[3]->ConnectParent(finder);
    // Index 3 needs four slots, so the count is already 4 with one child connected.
    EXPECT_EQ(parent->GetChildCount(), 4);
    EXPECT_EQ(parent->GetChildren()[3].Get(), children[3].Get());
    // Each child must take over its own placeholder. Inserting beside it would push the others
    // along and take the count past 4.
    for (int i : {1, 0, 2})
    {
        children[static_cast<size_t>(i)]->ConnectParent(finder);
    }
    parent->ValidateChildList();
    ASSERT_EQ(parent->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(parent->GetChildren()[static_cast<size_t>(i)].Get(), children[static_cast<size_t>(i)].Get());
        EXPECT_EQ(children[static_cast<size_t>(i)]->GetParent().Get(), parent.Get());
    }
}

TEST_F(GameObjectTest, ConnectParentSurvivesDamagedRecords)
{
    Tvr::Test::LogCapture log;
    Handle<GameObject> a = Make();
    Handle<GameObject> b = Make();
    Handle<GameObject> orphan = Make();
    Handle<GameObject> far = Make();
    const Tvr::ListGameObjectFinder finder({a, b, orphan, far});

    // Parents that name each other: the second link is refused.
    a->SetStoredParentIdentifier(b->GetPersistentIdentifier());
    b->SetStoredParentIdentifier(a->GetPersistentIdentifier());
    a->ConnectParent(finder);
    // a already sits under b, so linking b under a would close a loop. The refusal also clears b's
    // stored identifier, which keeps the record in step with the missing parent.
    b->ConnectParent(finder);
    EXPECT_EQ(a->GetParent().Get(), b.Get());
    EXPECT_FALSE(b->GetParent().Valid());
    EXPECT_EQ(b->GetStoredParentIdentifier(), 0u);

    // An unknown parent leaves a root.
    orphan->SetStoredParentIdentifier(12345);
    orphan->ConnectParent(finder);
    EXPECT_FALSE(orphan->GetParent().Valid());
    EXPECT_EQ(orphan->GetStoredParentIdentifier(), 0u);

    // A huge child index does not pad the parent's array to it.
    far->SetStoredParentIdentifier(b->GetPersistentIdentifier());
    // Fits in a 32-bit int, so the value itself is legal, but padding up to it would take two
    // billion slots. The child is appended after a instead, at index 1.
    far->SetStoredChildIndex(2000000000);
    far->ConnectParent(finder);
    EXPECT_EQ(b->GetChildCount(), 2);
    EXPECT_EQ(b->GetChildIndex(far), 1);
    EXPECT_TRUE(log.Contains("implausible child index"));
}

TEST_F(GameObjectTest, MovePivotKeepsRotatedBoundsAndChildrenInPlace)
{
    const Region square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct Case
    {
        const char* name;
        float parentRotation;
        float rotation;
        Vector2 scale;
    };
    const Case cases[] = {
        {"unrotated", 0, 0, {1, 1}},
        {"turned", 0, 30, {1, 1}},
        {"turned and scaled", 0, 30, {2, 1.5f}},
        {"turned under a turned parent", 50, -75, {0.5f, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> parent = Make({4, -3}, c.parentRotation, {1.5f, 1.5f});
        Handle<GameObject> object = MakeChild(parent, {2, 1}, c.rotation, c.scale);
        object->SetBounds(square);
        // A nonzero offset before the move shows that MovePivot adjusts the existing offset and
        // does not start from zero.
        object->SetOffsetFromPivot({0.5f, -0.25f});
        Handle<GameObject> child = MakeChild(object, {1, 2});

        // In the unrotated case the object stands at (4, -3) + (2, 1) x 1.5 = (7, -1.5), so the
        // move to (7, 9) shifts the pivot by (0, 10.5). Bounds and children must stay where they
        // were, so the object has to take up the opposite shift internally.
        const Region bounds = object->GetWorldBounds();
        const Vector2 childPosition = child->GetPosition();
        const Vector2 target(7, 9);
        object->MovePivot(target);
        ExpectNear(object->GetPosition(), target);
        ExpectRegionNear(object->GetWorldBounds(), bounds);
        ExpectNear(child->GetPosition(), childPosition);
    }
}

TEST_F(GameObjectTest, MovePivotWithAFlatScaleStaysFinite)
{
    Handle<GameObject> object = Make({1, 1}, 20, {0, 2});
    object->SetBounds({{0, 0}, {1, 0}, {1, 1}});
    object->SetOffsetFromPivot({3, 4});
    object->MovePivot({5, 5});
    // With an x scale of 0 no offset could make up for the move along x, so the old 3 is kept
    // instead of being divided by zero. The position still reaches the target.
    EXPECT_FLOAT_EQ(object->GetOffsetFromPivot().x, 3);
    EXPECT_TRUE(std::isfinite(object->GetOffsetFromPivot().y));
    ExpectNear(object->GetPosition(), {5, 5});
}

TEST_F(GameObjectTest, SetOffsetFromPivotMovesChildrenWithTheBounds)
{
    Handle<GameObject> object = Make({2, 2}, 90, {2, 2});
    object->SetBounds({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    Handle<GameObject> child = MakeChild(object, {1, 0});
    // The child starts at (2, 2) + (0, -2) = (2, 0), and the offset takes it on to (2, -2).
    const Vector2 childBefore = child->GetPosition();
    const Region boundsBefore = object->GetWorldBounds();
    object->SetOffsetFromPivot({1, 0});
    // The offset is in the object's own unscaled space: (1, 0) x 2 turned by 90 is (0, -2).
    const Vector2 shift(0, -2);
    ExpectNear(object->GetWorldBounds().GetCentroid(), boundsBefore.GetCentroid() + shift);
    ExpectNear(child->GetPosition(), childBefore + shift);
    // The pivot itself stays put, the reverse of MovePivot, which moves the pivot and holds the
    // bounds.
    ExpectNear(object->GetPosition(), {2, 2});
}

TEST_F(GameObjectTest, PointInBoundsUsesTheWorldBounds)
{
    Handle<GameObject> object = Make({10, 0}, 90, {2, 1});
    object->SetBounds({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Scaled to 2 x 1, turned a quarter clockwise about its centre (1, 0.5), moved by (10, 0):
    // x 10.5..11.5, y -0.5..1.5.
    EXPECT_TRUE(object->PointInBounds({11, 1}));
    // Inside the box if the turn were ignored, since that box spans x 10..12 and y 0..1.
    EXPECT_FALSE(object->PointInBounds({11.9f, 0.5f}));
    // Inside the turned box if the move by (10, 0) were ignored, since x would then span 0.5..1.5.
    EXPECT_FALSE(object->PointInBounds({1, 1}));
}

TEST_F(GameObjectTest, EnabledFollowsAncestors)
{
    Handle<GameObject> root = Make();
    Handle<GameObject> child = MakeChild(root);
    Handle<GameObject> grandchild = MakeChild(child);
    EXPECT_TRUE(grandchild->GetEnabled());
    root->SetEnabled(false);
    EXPECT_FALSE(grandchild->GetEnabled());
    // Disabling the root writes nothing into its descendants: GetEnabled takes the ancestors into
    // account, while the flag keeps the object's own setting.
    EXPECT_TRUE(grandchild->GetEnabledFlag());
}

TEST_F(GameObjectTest, ChangeFramesMarkOnlyRealChanges)
{
    Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
    root->SharedSetup();
    Handle<Tvr::TimeManager> time = root->GetTimeManager();
    ASSERT_TRUE(time.Valid());
    Handle<GameObject> object = Make();
    // The edits must happen in a frame other than 0, because 0 is also what an unmarked value
    // reads.
    for (int i = 0; i < 5; ++i)
    {
        time->NextFrame();
    }
    const uint32_t frame = time->GetFrameCounter();
    ASSERT_NE(frame, 0u);

    // Too small a step to mark a change, but the value is still stored.
    object->SetLocalPosition({0.00005f, 0});
    EXPECT_EQ(object->GetPositionChangeFrame(), 0u);
    EXPECT_FLOAT_EQ(object->GetLocalPosition().x, 0.00005f);
    object->SetLocalPosition({1, 0});
    EXPECT_EQ(object->GetPositionChangeFrame(), frame);

    // Each call repeats the current value, so none of the three frames may move from 0.
    object->SetLocalRotation(0);
    object->SetLocalScale({1, 1});
    object->SetLayer(-1);
    EXPECT_EQ(object->GetRotationChangeFrame(), 0u);
    EXPECT_EQ(object->GetScaleChangeFrame(), 0u);
    EXPECT_EQ(object->GetLayerChangeFrame(), 0u);
    object->SetLocalRotation(1);
    object->SetLocalScale({1, 2});
    object->SetLayer(4);
    // The bounds are expected to be marked although the region set is the one they already had,
    // unlike the three values above.
    object->SetBounds(object->GetBounds());
    EXPECT_EQ(object->GetRotationChangeFrame(), frame);
    EXPECT_EQ(object->GetScaleChangeFrame(), frame);
    EXPECT_EQ(object->GetLayerChangeFrame(), frame);
    EXPECT_EQ(object->GetBoundsChangeFrame(), frame);

    Tvr::AppRoot::DeleteInstance(mPool);
}

TEST_F(GameObjectTest, TransformCacheRefreshesOnEveryRealChange)
{
    Tvr::GameObjectTransformCache cache;
    EXPECT_EQ(cache.GetCachedTransform(Handle<GameObject>()), nullptr);

    Handle<GameObject> parent = Make({1, 1});
    Handle<GameObject> object = MakeChild(parent, {5, 5});
    object->SetBounds({{0, 0}, {1, 0}, {1, 1}});
    // The record belongs to the cache, so the test asks again after each edit and does not read
    // through this pointer later.
    const auto* record = cache.GetCachedTransform(object);
    ASSERT_NE(record, nullptr);
    ExpectNear(record->mPosition, {6, 6});

    // Changes whose weighted sums cancel out, and changes that leave the world transform alone.
    object->SetLocalPosition({15, 4});
    // x + 10y is 55 both for (5, 5) and for (15, 4), so a cache that detected changes by such a
    // sum would return the old record.
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(object)->mPosition.x, 16);
    // Only the parent is edited, and x + 10y stays at 11 here too. The child's world x must become
    // 15 + 1.001.
    parent->SetLocalPosition({1.001f, 0.9999f});
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(object)->mPosition.x, 16.001f);
    // The world position stays at x 16.001, so the bounds need to trigger a refresh of their own:
    // the second point lies at 16.001 + 2.
    object->SetBounds({{0, 0}, {2, 0}, {2, 2}});
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(object)->mBounds.GetPoints()[1].x, 18.001f);
    object->SetOffsetFromPivot({1, 0});
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(object)->mBounds.GetPoints()[0].x, 17.001f);
    object->SetLocalRotation(0.001f);
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(object)->mRotation, 0.001f);
    // The parent was read for the child's transform but received no record itself.
    EXPECT_EQ(cache.GetRecordCount(), 1u);
}

// Records are found by pool slot: a removed object's record is given to the next object, and an object
// of another pool, whose slot number may equal one already met, gets its own record.
TEST_F(GameObjectTest, TransformCacheReusesRemovedRecordsAndKeepsPoolsApart)
{
    Tvr::GameObjectTransformCache cache;
    Handle<GameObject> a = Make({1, 2});
    Handle<GameObject> b = Make({3, 4});
    ASSERT_NE(cache.GetCachedTransform(a), nullptr);
    ASSERT_NE(cache.GetCachedTransform(b), nullptr);
    EXPECT_EQ(cache.GetRecordCount(), 2u);
    cache.Remove(*a);
    // A repeated removal must do nothing; if it released a record again, the count would fall to 0
    // and b's record would be at risk.
    cache.Remove(*a);
    EXPECT_EQ(cache.GetRecordCount(), 1u);

    const int otherPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    std::vector<Handle<GameObject>> strangers;
    for (int i = 0; i < 3; ++i)
    {
        strangers.emplace_back(Tvr::ObjectTracker::CreateObject<GameObject>(otherPool));
        // The positions 100, 101 and 102 differ from those of a and b, so a record shared between
        // pools by mistake shows up as a wrong x.
        strangers.back()->SetLocalPosition({100.0f + static_cast<float>(i), 0.0f});
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(cache.GetCachedTransform(strangers[static_cast<size_t>(i)])->mPosition.x,
                        100.0f + static_cast<float>(i));
    }
    // b's record and three for the strangers. Looking up a again on the next line makes five, and
    // removing one stranger brings the count back to four.
    EXPECT_EQ(cache.GetRecordCount(), 4u);
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(a)->mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(b)->mPosition.y, 4.0f);
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(strangers[0])->mPosition.x, 100.0f);
    cache.Remove(*strangers[1]);
    EXPECT_EQ(cache.GetRecordCount(), 4u);
    cache.Clear();
    EXPECT_EQ(cache.GetRecordCount(), 0u);
    // A cleared cache stays usable and builds a record afresh on the next request.
    EXPECT_FLOAT_EQ(cache.GetCachedTransform(strangers[2])->mPosition.x, 102.0f);
}

TEST_F(GameObjectTest, IteratorWalksEachTreeInPreOrder)
{
    Handle<GameObject> root = Make();
    Handle<GameObject> c0 = MakeChild(root);
    Handle<GameObject> c1 = MakeChild(root);
    {
        Tvr::GameObjectSet set{root};
        Tvr::GameObjectIterator it(&set);
        EXPECT_EQ(it.GetNext().Get(), root.Get());
        EXPECT_EQ(it.GetNext().Get(), c0.Get());
        EXPECT_EQ(it.GetNext().Get(), c1.Get());
        EXPECT_FALSE(it.GetNext().Valid());
        // Asking again past the end keeps returning an empty handle and does not restart the walk.
        EXPECT_FALSE(it.GetNext().Valid());
    }

    // Several roots; members that have a parent are reached through it only.
    Handle<GameObject> g = MakeChild(c0);
    Handle<GameObject> second = Make();
    // c0, c1 and g are listed next to their root, yet each must come up once. Five entries are
    // expected, with g ahead of c1 because a child's subtree is finished before its sibling.
    Tvr::GameObjectSet set{root, c0, c1, g, second};
    Tvr::GameObjectIterator it(&set);
    std::vector<GameObject*> walked;
    for (Handle<GameObject> next = it.GetNext(); next.Valid(); next = it.GetNext())
    {
        walked.push_back(next.Get());
    }
    const std::vector<GameObject*> expected{root.Get(), c0.Get(), g.Get(), c1.Get(), second.Get()};
    EXPECT_EQ(walked, expected);

    Tvr::GameObjectSet empty;
    Tvr::GameObjectIterator none(&empty);
    EXPECT_FALSE(none.GetNext().Valid());
}

TEST_F(GameObjectTest, CollectParentsAndChildren)
{
    Handle<GameObject> root = Make();
    Handle<GameObject> a = MakeChild(root);
    Handle<GameObject> b = MakeChild(root);
    Handle<GameObject> a1 = MakeChild(a);

    std::vector<Handle<GameObject>> parents;
    // Runs from the nearest parent up to the root and leaves out the starting object.
    Tvr::CollectParents(a1, parents);
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0].Get(), a.Get());
    EXPECT_EQ(parents[1].Get(), root.Get());

    std::vector<Handle<GameObject>> subtree;
    // Unlike CollectParents, this includes the starting object. It goes depth first, so a1 comes
    // before b.
    Tvr::CollectChildrenRecursive(root, subtree);
    ASSERT_EQ(subtree.size(), 4u);
    EXPECT_EQ(subtree[0].Get(), root.Get());
    EXPECT_EQ(subtree[1].Get(), a.Get());
    EXPECT_EQ(subtree[2].Get(), a1.Get());
    EXPECT_EQ(subtree[3].Get(), b.Get());
}

TEST_F(GameObjectTest, ComponentsKeepListOrderAndReachTheScene)
{
    // Two scenes of an engine instance, the first of them current, each with a probe for either
    // component kind. An object reaches only the current scene, so only there do components added or
    // removed later reach the processors.
    struct ProbedScene
    {
        Handle<Tvr::Scene> scene;
        Handle<ComponentProbe> tests;
        Handle<ComponentProbe> others;
    };
    Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
    root->SharedSetup();
    auto probe = [this](const Handle<Tvr::Scene>& scene)
    {
        ProbedScene probed{scene, Handle<ComponentProbe>(Tvr::ObjectTracker::CreateObject<ComponentProbe>(mPool)),
                           Handle<ComponentProbe>(Tvr::ObjectTracker::CreateObject<ComponentProbe>(mPool))};
        // The kinds are set before registration, while the scene has not yet seen the probes.
        probed.tests->type = TestComponent::kTypeIdentifier;
        probed.others->type = OtherComponent::kTypeIdentifier;
        probed.scene->RegisterProcessor(Handle<Tvr::ComponentProcessor>(probed.tests.Get()));
        probed.scene->RegisterProcessor(Handle<Tvr::ComponentProcessor>(probed.others.Get()));
        return probed;
    };
    const ProbedScene first = probe(Tvr::Test::MakeCurrentScene(root));
    const ProbedScene second = probe(Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool)));
    ASSERT_TRUE(first.scene.Valid());
    using Ids = std::vector<uint64_t>;

    Handle<GameObject> object = Make();
    Handle<TestComponent> a = object->AddComponent<TestComponent>();
    Handle<OtherComponent> other = object->AddComponent<OtherComponent>();
    // Without a scene there is no processor to reach, so both components wait on the object.
    EXPECT_TRUE(first.tests->Components().empty());
    EXPECT_TRUE(first.others->Components().empty());

    object->AssignToScene(Handle<Tvr::Scene>(), first.scene);
    EXPECT_EQ(object->GetSceneID(), static_cast<int64_t>(first.scene.GetUniqueID()));
    // Added while the object is already in the scene, so it has to reach the processor at once and
    // line up behind a.
    Handle<TestComponent> b = object->AddComponent<TestComponent>();

    EXPECT_EQ(object->GetComponent<TestComponent>().Get(), a.Get());
    EXPECT_EQ(object->GetComponent<OtherComponent>().Get(), other.Get());
    std::vector<Handle<TestComponent>> tests;
    object->GetComponents(tests);
    // Two and not three: the OtherComponent is left out although its class derives from
    // TestComponent.
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0].Get(), a.Get());
    EXPECT_EQ(tests[1].Get(), b.Get());
    EXPECT_EQ(first.tests->Components(), (Ids{a.GetUniqueID(), b.GetUniqueID()}));
    EXPECT_EQ(first.others->Components(), Ids{other.GetUniqueID()});

    // Moving to another scene takes every component from the old one's processors to the new one's.
    object->AssignToScene(first.scene, second.scene);
    EXPECT_TRUE(first.tests->Components().empty());
    EXPECT_TRUE(first.others->Components().empty());
    EXPECT_EQ(second.tests->Components(), (Ids{a.GetUniqueID(), b.GetUniqueID()}));
    EXPECT_EQ(second.others->Components(), Ids{other.GetUniqueID()});
    EXPECT_EQ(object->GetSceneID(), static_cast<int64_t>(second.scene.GetUniqueID()));

    // An empty handle as the new scene takes the object out altogether, which returns the scene
    // identifier to -1 and empties the old scene's processors.
    object->AssignToScene(second.scene, Handle<Tvr::Scene>());
    EXPECT_EQ(object->GetSceneID(), -1);
    EXPECT_FALSE(object->GetScene().Valid());
    EXPECT_TRUE(second.tests->Components().empty());
    EXPECT_TRUE(second.others->Components().empty());

    // Back into the current scene, the one where a later removal also reaches the processors.
    object->AssignToScene(Handle<Tvr::Scene>(), first.scene);
    EXPECT_TRUE(object->RemoveComponent(Handle<Tvr::GameComponent>(other.Get())));
    // The component is no longer on the object, so the second call reports false. The local handle
    // still refers to it and can be used for the comparison.
    EXPECT_FALSE(object->RemoveComponent(Handle<Tvr::GameComponent>(other.Get())));
    EXPECT_FALSE(object->GetComponent<OtherComponent>().Valid());
    EXPECT_TRUE(first.others->Components().empty());
    EXPECT_EQ(first.tests->Components(), (Ids{a.GetUniqueID(), b.GetUniqueID()}));
    // Taken apart from the inside out: the object leaves its scene, the test lets go of its handle
    // to the root, and the instance is deleted last.
    object->AssignToScene(first.scene, Handle<Tvr::Scene>());
    root.Clear();
    Tvr::AppRoot::DeleteInstance(mPool);
}

TEST_F(GameObjectTest, ComponentBaseWritesItsTypedEntry)
{
    Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(mPool));
    const int parent = archive->Add(Tvr::MakeTypeID("GOBJ"), -1, nullptr, 0, true);
    Handle<TestComponent> component(Tvr::ObjectTracker::CreateObject<TestComponent>(mPool));
    const int entry = component->Serialize(archive, parent, true);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetParent(entry), parent);
    EXPECT_EQ(static_cast<uint32_t>(archive->GetType(entry)), TestComponent::kTypeIdentifier);
    uint32_t payload = 0;
    ASSERT_TRUE(archive->ReadValue(entry, payload));
    EXPECT_EQ(payload, TestComponent::kTypeIdentifier);
    // Four bytes is the size of the one uint32_t read above, so the base writes its identifier and
    // nothing more.
    EXPECT_EQ(archive->GetLength(entry), 4u);
    // With no archive to write to, the call returns -1, which the valid entry above was told apart
    // from by being at least 0.
    EXPECT_EQ(component->Serialize(Handle<Tvr::Archive>(), parent, false), -1);
}
} // namespace
