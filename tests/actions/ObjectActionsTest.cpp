/*
 * Runs object and asset actions through the action monitor and checks what they leave behind in
 * the scene, in variables, in archives and in their summary texts. The base fixture wraps an
 * action in a sequence of its own and starts it, so an action that does not wait has taken effect
 * when the helper returns. One derived fixture attaches events whose probes write to a shared log,
 * which has to be cleared between steps. The other puts in-memory storage behind the asset
 * database and loads synchronously, so what remains to be observed is the frame in which an action
 * notices a finished load. Where the end of a frame matters, the tests put a waiting probe first
 * so that the action under test runs inside RunFrame.
 */
#include "engine/actions/DestroyObjectAction.h"
#include "engine/actions/ReplaceImageAction.h"
#include "engine/actions/SetEnabledAction.h"
#include "engine/actions/SetLayerAction.h"
#include "engine/actions/SetObjectTransformAction.h"
#include "engine/actions/SetParentAction.h"
#include "engine/actions/SpawnSnippetAction.h"
#include "engine/actions/TintAndOpacityAction.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/SnippetAsset.h"
#include "tests/actions/ActionFixture.h"
#include "tests/physics/PhysicsScenes.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Tvr::Test
{
namespace
{
using Special = GameObjectReference::SpecialReferenceValues;
// The special references are passed to SetValue as plain 64-bit numbers, in the same way as
// persistent identifiers.
constexpr uint64_t kThisObject = static_cast<uint64_t>(Special::ThisObject);
constexpr uint64_t kThisLayerFolder = static_cast<uint64_t>(Special::ThisLayerFolder);

class ObjectActionsTest : public ActionFixture
{
protected:
    static uint64_t Id(const Handle<GameObject>& object) { return object->GetPersistentIdentifier(); }

    // Without an owner argument the sequence runs for an empty handle; tests of references such as
    // kThisObject have to pass one, since those are resolved from the owner.
    void Run(const Handle<ActionSequence>& sequence, const Handle<GameObject>& owner = Handle<GameObject>())
    {
        mMonitor->RunAction(sequence, "test", owner, DebugTag::Start);
    }

    // Compares channel by channel with the float tolerance, so a failure names the channel that is
    // off.
    static void ExpectColor(const Color& actual, const Color& expected)
    {
        EXPECT_FLOAT_EQ(actual.r, expected.r);
        EXPECT_FLOAT_EQ(actual.g, expected.g);
        EXPECT_FLOAT_EQ(actual.b, expected.b);
        EXPECT_FLOAT_EQ(actual.a, expected.a);
    }

    // The corners lie symmetrically around the object's origin: a width of 10 gives x from -5 to
    // 5. Object scale is not included, so callers work it in themselves.
    static void SetBoundsSize(const Handle<GameObject>& object, float width, float height)
    {
        const float w = width * 0.5f;
        const float h = height * 0.5f;
        object->SetBounds(Region{{-w, -h}, {-w, h}, {w, h}, {w, -h}});
    }

    // Prepares the action without running it. The target is stored as an identifier, so the object
    // must already have its final one; switches and values are left to the caller.
    Handle<SetObjectTransformAction> Transform(const Handle<GameObject>& target, bool relative = false)
    {
        Handle<SetObjectTransformAction> action(ObjectTracker::CreateObject<SetObjectTransformAction>(mPool));
        action->GetTarget()->SetValue(Id(target));
        action->SetRelative(relative);
        return action;
    }

    // Each call makes a fresh sequence, so a test can change a field of one action and run that
    // same action again. The action is handed over through its base type, as InsertAction takes a
    // Handle<Action>.
    template <class T> void RunAlone(const Handle<T>& action)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        sequence->InsertAction(Handle<Action>(action.Get()), 0);
        Run(sequence);
    }
};

// World targets have to be converted into the parent's space before they are stored on the child.
// For the position, the offset from the parent is (90, 40); undoing the quarter turn swaps the
// axes and dividing by the scale of 2 leaves local components of 20 and 45 in size.
TEST_F(ObjectActionsTest, TransformSetsWorldValuesUnderATurnedScaledParent)
{
    Handle<GameObject> parent = AddObject("Parent");
    parent->SetLocalPosition(Vector2(10.0f, 10.0f));
    parent->SetLocalRotation(90.0f);
    parent->SetLocalScale(Vector2(2.0f, 2.0f));
    Handle<GameObject> child = AddObject("Child", parent);

    Handle<SetObjectTransformAction> move = Transform(child);
    // The switches stand for position, rotation and scale, in that order; a value whose switch is
    // off is not applied.
    move->SetSwitches(true, false, false);
    move->GetPositionX() = ValueReference(100.0);
    move->GetPositionY() = ValueReference(50.0);
    RunAlone(move);
    EXPECT_NEAR(child->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(child->GetPosition().y, 50.0f, 1e-3f);

    // World rotation 45 under a parent turned 30: 15 locally, or 45 when the child does not inherit.
    parent->SetLocalRotation(30.0f);
    Handle<SetObjectTransformAction> turn = Transform(child);
    turn->SetSwitches(false, true, false);
    turn->GetRotationValue() = ValueReference(45.0);
    RunAlone(turn);
    EXPECT_NEAR(child->GetLocalRotation(), 15.0f, 1e-4f);
    // With inheritance off there is no parent rotation to subtract, so the same action now stores
    // 45 as it stands.
    child->SetInheritRotation(false);
    RunAlone(turn);
    EXPECT_NEAR(child->GetLocalRotation(), 45.0f, 1e-4f);

    // Dimensions: world bounds 100 wide at world scale 1.5 under a parent of scale 3; 200 wide makes the
    // world scale 3, the local scale 1.
    parent->SetLocalRotation(0.0f);
    child->SetLocalRotation(0.0f);
    parent->SetLocalScale(Vector2(3.0f, 3.0f));
    child->SetLocalScale(Vector2(0.5f, 0.5f));
    // The local width is 66.67, which the world scale of 3 * 0.5 = 1.5 turns into 100. The wanted
    // 200 then gives a factor of 2, and the local scale goes from 0.5 to 1.
    SetBoundsSize(child, 100.0f / 1.5f, 10.0f);
    Handle<SetObjectTransformAction> size = Transform(child);
    size->SetSwitches(false, false, true);
    size->SetConsider(SetObjectTransformAction::Dimensions);
    size->GetWidth() = ValueReference(200.0);
    size->GetHeight() = ValueReference(0.0);
    RunAlone(size);
    EXPECT_NEAR(child->GetLocalScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(child->GetLocalScale().y, 0.0f) << "a target size of 0 gives a factor of 0";

    // Relative to the parent the factor is measured on the unscaled bounds and multiplies the local scale.
    SetBoundsSize(child, 100.0f, 10.0f);
    // The wanted size equals the bounds of 100 x 10, so both factors are 1 and the local scale
    // stays (2, 1). Measured on the width scaled to 200, the x factor would be 0.5 and the local
    // scale would drop to 1.
    child->SetLocalScale(Vector2(2.0f, 1.0f));
    size->SetRelative(true);
    size->GetWidth() = ValueReference(100.0);
    size->GetHeight() = ValueReference(10.0);
    RunAlone(size);
    EXPECT_EQ(child->GetLocalScale(), Vector2(2.0f, 1.0f));

    // A parent of scale 0 leaves the components undivided instead of making them infinite.
    parent->SetLocalScale(Vector2(0.0f, 0.0f));
    Handle<SetObjectTransformAction> scale = Transform(child);
    // SetConsider is not called on this action, so by default the scale switch uses ScaleX and
    // ScaleY and not the width and height.
    scale->SetSwitches(false, false, true);
    scale->GetScaleX() = ValueReference(4.0);
    scale->GetScaleY() = ValueReference(5.0);
    RunAlone(scale);
    EXPECT_EQ(child->GetLocalScale(), Vector2(4.0f, 5.0f));
}

// In save mode values flow the other way, from the object into the action's fields. A field linked
// to a variable passes its value on to that variable, while an unlinked one keeps it as its
// literal.
TEST_F(ObjectActionsTest, TransformSavesIntoVariablesAndSummarises)
{
    Handle<GameObject> door = AddObject("Door");
    door->SetLocalPosition(Vector2(3.0f, 4.0f));
    door->SetLocalRotation(45.0f);
    SetBoundsSize(door, 10.0f, 10.0f);
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t px = variables->Create("PX", 0.0);
    const uint64_t width = variables->Create("W", 0.0);

    Handle<SetObjectTransformAction> save = Transform(door);
    save->SetMode(SetObjectTransformAction::Save);
    // Rotation stays off, which is why the 45 degrees do not appear in the summary below.
    save->SetSwitches(true, false, true);
    save->SetConsider(SetObjectTransformAction::Dimensions);
    save->GetPositionX().LinkToVariable(px, Handle<GameObjectReference>());
    save->GetWidth().LinkToVariable(width, Handle<GameObjectReference>());
    RunAlone(save);
    EXPECT_EQ(variables->Get(px), 3.0);
    EXPECT_FLOAT_EQ(save->GetPositionY().GetLiteral(), 4.0f) << "a literal field receives the value in place";
    // The world bounding box of the turned square.
    EXPECT_NEAR(variables->Get(width), 10.0 * std::sqrt(2.0), 1e-3);
    // Saving only reads: the door is where it was.
    EXPECT_EQ(door->GetLocalPosition(), Vector2(3.0f, 4.0f));
    // The text shows the current values first and then where they go, with (none) for a field that
    // has no variable. Each section ends in a space, so the trailing one belongs to the expected
    // string.
    EXPECT_STREQ(save->GetSummary()->CString(),
                 "Save Door position: (3, 4)  -> (PX, (none)) dimensions: 14.1421 x 14.1421  -> (W, (none)) ");

    Handle<SetObjectTransformAction> set = Transform(door);
    set->SetSwitches(true, false, false);
    set->GetPositionX() = ValueReference(10.0);
    set->GetPositionY() = ValueReference(20.0);
    // In set mode the text has no leading verb and lists the values to be applied, again only for
    // the switches that are on.
    EXPECT_STREQ(set->GetSummary()->CString(), "Door -> position: (10, 20) ");
}

// The object's transform and its Box2D body are separate states. The test reads the body directly
// to tell which switches make the action carry the change over to it.
TEST_F(ObjectActionsTest, TransformMovesAPhysicsBodyOnlyForPositionAndRotation)
{
    // One frame is made as long as one physics step, and with gravity at zero nothing but the
    // action can move the crate.
    mRoot->GetTimeManager()->SetFixedDelta(PhysicsManager::kFixedStep);
    mRoot->GetPhysicsManager()->SetGravity(0.0f, 0.0f);
    Handle<GameObject> crate = AddPhysicsObject(mScene, "Crate", Vector2(0.0f, 0.0f), PhysicsComponent::Kinematic,
                                                PhysicsShapeComponent::Rectangle, Vector2(50.0f, 50.0f));
    // This has to come before Transform, which copies the identifier into the action's target; a
    // later change would leave the action with the old number.
    crate->SetPersistentIdentifier(0xC7A7E);
    // The body is looked at only after a frame has run; the assertion below guards the direct
    // b2Body calls against a body that does not exist.
    RunFrame();
    Handle<PhysicsComponent> body = crate->GetComponent<PhysicsComponent>();
    ASSERT_TRUE(body->BodyValid());
    const float scale = mRoot->GetPhysicsManager()->GetWorldToPhysicsScale();

    Handle<SetObjectTransformAction> grow = Transform(crate);
    grow->SetSwitches(false, false, true);
    grow->GetScaleX() = ValueReference(2.0);
    grow->GetScaleY() = ValueReference(2.0);
    // A position is filled in although its switch is off, so the run would show if the value were
    // used regardless.
    grow->GetPositionX() = ValueReference(120.0);
    RunAlone(grow);
    // The object is moved by hand and the scale action run once more. No frame runs in between, so
    // a body found at 120 could only have been put there by the action.
    crate->SetLocalPosition(Vector2(120.0f, 0.0f));
    RunAlone(grow);
    EXPECT_NEAR(b2Body_GetPosition(body->GetBodyId()).x, 0.0f, 1e-5f) << "scale alone does not move the body";

    Handle<SetObjectTransformAction> move = Transform(crate);
    move->SetSwitches(true, false, false);
    move->GetPositionX() = ValueReference(120.0);
    RunAlone(move);
    // Box2D works in its own units, so the 120 scene units are multiplied by the manager's scale
    // before comparing.
    EXPECT_NEAR(b2Body_GetPosition(body->GetBodyId()).x, 120.0f * scale, 1e-4f);
}

// The fixed record holds the target in bytes 0 to 7, three switch bytes at 8, 9 and 10, and
// 16-byte values from byte 16 on. The y scale is the fifth value: 16 + 4 * 16 = 80, and it ends
// exactly at byte 96.
TEST_F(ObjectActionsTest, TransformReadsTheOlderFixedRecord)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    uint8_t record[96] = {};
    const uint64_t target = 0xD00D;
    std::memcpy(record, &target, 8);
    record[8] = 1;
    // In binary, 2 is 10 and reads as off, while the 3 in the next byte is 11 and reads as on.
    record[9] = 2; // only the lowest bit counts
    record[10] = 3;
    const ValueReference::Info x = ValueReference(7.0).SerializeToInfo();
    const ValueReference::Info sy = ValueReference(0.5).SerializeToInfo();
    std::memcpy(record + 16, &x, 16);
    std::memcpy(record + 80, &sy, 16);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->Add(MakeTypeID("ATOT"), -1, record, sizeof(record), true);
    // The first 40 bytes would be enough for the target, the switches and the x position, yet the
    // action is expected to take none of them.
    const int shortEntry = archive->Add(MakeTypeID("ATOT"), -1, record, 40, true);

    Handle<SetObjectTransformAction> read(ObjectTracker::CreateObject<SetObjectTransformAction>(mPool));
    // Mode, consider and width have no place in this record. They are set to other values first,
    // so the checks below prove that reading puts them back to 0 and does not merely leave them
    // alone.
    read->SetMode(1);
    read->SetConsider(1);
    read->GetWidth() = ValueReference(9.0);
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetTarget()->GetValue(), target);
    EXPECT_TRUE(read->GetPositionSwitch());
    EXPECT_FALSE(read->GetRotationSwitch());
    EXPECT_TRUE(read->GetScaleSwitch());
    EXPECT_EQ(read->GetPositionX().Get(mPool), 7.0);
    EXPECT_EQ(read->GetScaleY().Get(mPool), 0.5);
    EXPECT_EQ(read->GetMode(), 0);
    EXPECT_EQ(read->GetConsider(), 0);
    EXPECT_EQ(read->GetWidth().Get(mPool), 0.0);

    // A record cut short is not read past its end: the action keeps what it had.
    Handle<SetObjectTransformAction> cut(ObjectTracker::CreateObject<SetObjectTransformAction>(mPool));
    cut->Deserialize(archive, shortEntry);
    // The target is the very first member and lies fully inside the 40 bytes; its staying 0 shows
    // that the length is checked before anything is copied.
    EXPECT_EQ(cut->GetTarget()->GetValue(), 0u);
    EXPECT_FALSE(cut->GetPositionSwitch());
}

// Setting reaches the image and the text on the same object, while saving takes its values from
// one component. Green and blue are never assigned in the first half, so they go out as 0.
TEST_F(ObjectActionsTest, TintAndOpacitySetEveryDrawingComponentAndSaveTheFirst)
{
    Handle<GameObject> sign = AddObject("Sign");
    Handle<RenderImageComponent> image = sign->AddComponent<RenderImageComponent>();
    Handle<TextComponent> text = sign->AddComponent<TextComponent>();
    Handle<TintAndOpacityAction> set(ObjectTracker::CreateObject<TintAndOpacityAction>(mPool));
    set->GetTarget()->SetValue(Id(sign));
    set->SetSwitches(true, true);
    set->GetRed() = ValueReference(1.0);
    set->GetAlpha() = ValueReference(1.0);
    set->GetOpacityValue() = ValueReference(0.5);
    RunAlone(set);
    ExpectColor(image->GetTint(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(image->GetOpacity(), 0.5f);
    // The text carries the opacity in the alpha of its colour, which becomes 0.5. The image has a
    // separate opacity, so its tint keeps the alpha of 1.
    ExpectColor(text->GetDefaultColor(), Color(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_STREQ(set->GetSummary()->CString(), "Sign tint: (1, 0, 0, 1) opacity: 0.5 ");

    // Tint alone with alpha 0: the text turns transparent, the image keeps its opacity value.
    set->SetSwitches(true, false);
    set->GetAlpha() = ValueReference(0.0);
    RunAlone(set);
    EXPECT_EQ(text->GetDefaultColor().a, 0.0f);
    EXPECT_EQ(image->GetTint().a, 0.0f);
    // The 0.5 left by the first run is still there, because the opacity switch is off in this one.
    EXPECT_EQ(image->GetOpacity(), 0.5f);

    // Saving reads the image even when a path comes first on the object.
    Handle<GameObject> both = AddObject("Both");
    // The path's green is 0 and the image's is 0.4, so the saved variable tells which of the two
    // was read.
    both->AddComponent<PathComponent>()->SetColor(Color(0.0f, 0.0f, 1.0f, 0.25f));
    Handle<RenderImageComponent> second = both->AddComponent<RenderImageComponent>();
    second->SetTint(Color(0.2f, 0.4f, 0.6f, 0.8f));
    second->SetOpacity(0.75f);
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    // Neither a colour channel nor an opacity in this test is -1, so a variable still holding it
    // was not written.
    const uint64_t green = variables->Create("G", -1.0);
    const uint64_t opacity = variables->Create("O", -1.0);
    Handle<TintAndOpacityAction> save(ObjectTracker::CreateObject<TintAndOpacityAction>(mPool));
    save->GetTarget()->SetValue(Id(both));
    save->SetMode(1);
    save->GetGreen().LinkToVariable(green, Handle<GameObjectReference>());
    save->GetOpacityValue().LinkToVariable(opacity, Handle<GameObjectReference>());
    RunAlone(save);
    EXPECT_EQ(variables->Get(green), -1.0) << "all switches off: nothing written";
    save->SetSwitches(true, true);
    RunAlone(save);
    // The variable holds a double, and 0.4f widened to double is not 0.4; the comparison is
    // therefore made in float.
    EXPECT_FLOAT_EQ(static_cast<float>(variables->Get(green)), 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(variables->Get(opacity)), 0.75f);
    EXPECT_STREQ(save->GetSummary()->CString(),
                 "Save Both tint: (0.2, 0.4, 0.6, 0.8)  -> ((none), G, (none), (none)) opacity: 0.75  -> O ");

    // Nothing to read: white and fully opaque.
    save->GetTarget()->SetValue(Id(AddObject("Bare")));
    RunAlone(save);
    // The variables still held 0.4 and 0.75 from the run before, so a 1 in each shows that the
    // fallback was written and the step not skipped.
    EXPECT_EQ(variables->Get(green), 1.0);
    EXPECT_EQ(variables->Get(opacity), 1.0);
}

// Changing the parent must not move the object on screen, so its local values are recomputed. Item
// has a world rotation of 10 and A one of 90, which makes the local rotation -80, while the world
// values stay (5, 7) and 10.
TEST_F(ObjectActionsTest, SetParentKeepsTheWorldTransformAndRefusesCycles)
{
    Handle<GameObject> a = AddObject("A");
    a->SetLocalPosition(Vector2(100.0f, 0.0f));
    a->SetLocalRotation(90.0f);
    a->SetLocalScale(Vector2(2.0f, 2.0f));
    Handle<GameObject> b = AddObject("B", a);
    Handle<GameObject> item = AddObject("Item");
    item->SetLocalPosition(Vector2(5.0f, 7.0f));
    item->SetLocalRotation(10.0f);

    Handle<SetParentAction> action(ObjectTracker::CreateObject<SetParentAction>(mPool));
    action->GetTarget()->SetValue(Id(item));
    action->GetNewParent()->SetValue(Id(a));
    RunAlone(action);
    EXPECT_TRUE(item->GetParent().Equal(a));
    EXPECT_NEAR(item->GetPosition().x, 5.0f, 1e-3f);
    EXPECT_NEAR(item->GetPosition().y, 7.0f, 1e-3f);
    EXPECT_NEAR(item->GetRotation(), 10.0f, 1e-3f);
    // B already holds index 0 under A, so the new child is appended at 1.
    EXPECT_EQ(a->GetChildIndex(item), 1);
    // The same parent again: moved to the end of the child list.
    action->GetTarget()->SetValue(Id(b));
    RunAlone(action);
    // B started at 0 and Item at 1. Taking B out and appending it moves Item to 0 and B to 1.
    EXPECT_EQ(a->GetChildIndex(b), 1);
    EXPECT_STREQ(action->GetSummary()->CString(), "Make A the parent of B");

    // A parent inside the target's own subtree, or the target itself: refused.
    action->GetTarget()->SetValue(Id(a));
    // B is a child of A, so accepting it would close a loop, and A itself would become its own
    // parent. A has no parent at the start and has to have none after either run.
    for (const Handle<GameObject>& inside : {b, a})
    {
        action->GetNewParent()->SetValue(Id(inside));
        RunAlone(action);
        EXPECT_FALSE(a->GetParent().Valid());
    }
    // An unresolved parent detaches to the root.
    action->GetTarget()->SetValue(Id(item));
    action->GetNewParent()->SetValue(0x5151);
    RunAlone(action);
    EXPECT_FALSE(item->GetParent().Valid());
    // Detaching keeps the world position too, just as attaching did.
    EXPECT_NEAR(item->GetPosition().x, 5.0f, 1e-3f);
}

// The objects start with layers 0 to 4 in the order back, middle, front and the two grouped ones.
// The checks compare layers with each other and not with fixed numbers, since a move may renumber
// them.
TEST_F(ObjectActionsTest, SetLayerMovesObjectsAndFolders)
{
    Handle<GameObject> back = AddObject("Back");
    Handle<GameObject> middle = AddObject("Middle");
    Handle<GameObject> front = AddObject("Front");
    Handle<GameObject> grouped1 = AddObject("Grouped1");
    Handle<GameObject> grouped2 = AddObject("Grouped2");
    SetLayerPath(grouped1, "Group");
    SetLayerPath(grouped2, "Group");
    int layer = 0;
    for (const Handle<GameObject>& object : {back, middle, front, grouped1, grouped2})
    {
        object->SetLayer(layer++);
    }
    // The layers were set by hand, so a frame and a full recompute put the scene's ordering in
    // step before the first move.
    RunFrame();
    mScene->RecomputeAllSceneLayers();

    Handle<SetLayerAction> action(ObjectTracker::CreateObject<SetLayerAction>(mPool));
    action->GetTarget()->SetValue(Id(back));
    action->GetReference()->SetValue(Id(front));
    RunAlone(action);
    // No change was chosen, so the default applies: in front of the reference, which means a
    // higher layer.
    EXPECT_GT(back->GetLayer(), front->GetLayer());
    EXPECT_STREQ(action->GetSummary()->CString(), "Move Back in front of Front");

    // The whole folder by its path, behind the object at the back.
    action->SetTargetFolder("Group");
    action->GetReference()->SetValue(Id(middle));
    // The value 1 places the target behind the reference, so both members of the folder must end
    // below Middle.
    action->SetLayerChange(1);
    RunAlone(action);
    EXPECT_LT(grouped1->GetLayer(), middle->GetLayer());
    EXPECT_LT(grouped2->GetLayer(), middle->GetLayer());
    EXPECT_STREQ(action->GetSummary()->CString(), "Move Group behind Middle");

    // "(this layer folder)": the folder of the owner moves in front of everything.
    Handle<SetLayerAction> own(ObjectTracker::CreateObject<SetLayerAction>(mPool));
    own->GetTarget()->SetValue(kThisLayerFolder);
    own->GetReference()->SetValue(Id(back));
    Handle<ActionSequence> sequence = MakeSequence();
    sequence->InsertAction(Handle<Action>(own.Get()), 0);
    // The owner is passed here because the folder to move is that of Grouped1; RunAlone would give
    // the reference nothing to resolve against.
    Run(sequence, grouped1);
    EXPECT_GT(grouped1->GetLayer(), back->GetLayer());
    EXPECT_GT(grouped2->GetLayer(), back->GetLayer());
    // The run stores the folder it resolved in the action, so the special reference can be read
    // back as a plain path.
    EXPECT_STREQ(own->GetTargetFolder()->CString(), "Group");

    // Neither an object nor a folder: nothing moves.
    const int before = middle->GetLayer();
    // The target is never assigned and no folder is given, while the reference is valid; what
    // stops the move is the missing target alone.
    Handle<SetLayerAction> empty(ObjectTracker::CreateObject<SetLayerAction>(mPool));
    empty->GetReference()->SetValue(Id(front));
    RunAlone(empty);
    EXPECT_EQ(middle->GetLayer(), before);

    // Folder paths read back without the editor's icon prefix.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The archive is empty, so the action becomes entry 0, the index read back below.
    action->Serialize(archive, -1, false);
    Handle<SetLayerAction> read(ObjectTracker::CreateObject<SetLayerAction>(mPool));
    read->Deserialize(archive, 0);
    EXPECT_STREQ(read->GetSummary()->CString(), "Move Group behind Middle");
}

// Adds events that log when they fire and a helper that sends one enable command, so a test can
// compare the order of events with the log.
class EnableEventsTest : public ObjectActionsTest
{
protected:
    // The event's only action is a probe that ends at once, so each time the event fires the log
    // gains one line, "<name> run".
    Handle<EventComponent> AddEvent(const Handle<GameObject>& object, uint32_t type, const std::string& name)
    {
        Handle<EventComponent> event = object->AddComponent<EventComponent>();
        event->SetEventType(type);
        Handle<ProbeAction> probe = event->GetActions()->AddAction<ProbeAction>();
        probe->Configure(name.c_str(), 0, false);
        return event;
    }

    // The command is taken as a plain number and not as the enum, which lets a test send one that
    // the action does not define.
    void Command(const Handle<GameObject>& target, int32_t command)
    {
        Handle<SetEnabledAction> action(ObjectTracker::CreateObject<SetEnabledAction>(mPool));
        action->GetTarget()->SetValue(Id(target));
        action->SetCommand(command);
        RunAlone(action);
    }
};

TEST_F(EnableEventsTest, ToggleStartsDisabledThenEnabledThroughTheSubtree)
{
    Handle<GameObject> door = AddObject("Door");
    Handle<GameObject> on = AddObject("On", door);
    Handle<GameObject> off = AddObject("Off", door);
    Handle<GameObject> under = AddObject("Under", off);
    // Off starts disabled while Under keeps its own flag on. Neither is active, so neither may
    // appear in the events that follow.
    off->SetEnabled(false);
    for (const Handle<GameObject>& object : {door, on, off, under})
    {
        const std::string name = object->GetName()->CString();
        // Event type 3 fires on enabling and type 4 on disabling; the names carry this into the
        // log.
        AddEvent(object, 3, name + " enabled");
        AddEvent(object, 4, name + " disabled");
    }
    // The first frame may start events of its own; clearing the log afterwards leaves only what
    // the commands cause.
    RunFrame();
    ProbeLog().clear();

    Command(door, SetEnabledAction::Toggle);
    // The lines are there without a frame having run, so the events fire inside the command,
    // parent before child.
    EXPECT_EQ(ProbeLog(), (Log{"Door disabled run", "On disabled run"}));
    RunFrame();
    ProbeLog().clear();
    Command(door, SetEnabledAction::Toggle);
    EXPECT_EQ(ProbeLog(), (Log{"Door enabled run", "On enabled run"}));
    // The event processor does not start the same events again in the next frame.
    RunFrame();
    // The log was not cleared after the second toggle, so a count of 2 means that the frame added
    // nothing.
    EXPECT_EQ(ProbeLog().size(), 2u);

    // Already enabled: nothing; under a disabled parent: the flag changes, no events.
    ProbeLog().clear();
    Command(door, SetEnabledAction::Enable);
    // Off is still disabled, so Under was inactive before this and stays so. Its flag goes off,
    // but its effective state does not change and no event is due.
    Command(under, SetEnabledAction::Disable);
    EXPECT_FALSE(under->GetEnabledFlag());
    Command(under, 7);
    EXPECT_TRUE(under->GetEnabledFlag()) << "an unknown command enables";
    EXPECT_TRUE(ProbeLog().empty());
}

// The target and the command are stored together in one fixed record, so they are read together or
// not at all.
TEST_F(EnableEventsTest, RecordFormAndSummary)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    Handle<SetEnabledAction> action(ObjectTracker::CreateObject<SetEnabledAction>(mPool));
    action->GetTarget()->SetValue(0x1234);
    action->SetCommand(SetEnabledAction::Disable);
    action->Serialize(archive, -1, false);
    EXPECT_EQ(archive->GetLength(0), 16u);
    Handle<SetEnabledAction> read(ObjectTracker::CreateObject<SetEnabledAction>(mPool));
    read->Deserialize(archive, 0);
    EXPECT_EQ(read->GetTarget()->GetValue(), 0x1234u);
    // The target 0x1234 resolves to no object in the scene, and the summary shows question marks
    // in place of a name.
    EXPECT_STREQ(read->GetSummary()->CString(), "Disable ????");

    // A record too short for both members changes nothing.
    const uint64_t partial = 0x99;
    // Eight bytes would hold the target but leave nothing for the command. The target must stay
    // 0x1234 and not turn into 0x99.
    const int shortEntry = archive->AddValue(MakeTypeID("STEN"), -1, partial);
    read->Deserialize(archive, shortEntry);
    EXPECT_EQ(read->GetTarget()->GetValue(), 0x1234u);
    read->SetCommand(9);
    // An undefined command reads as Enable in the text, which matches what running one does.
    EXPECT_STREQ(read->GetSummary()->CString(), "Enable ????");
}

// The destroy action only marks the object: a probe later in the same frame still finds it, and it
// leaves the scene together with its child once the frame has ended.
TEST_F(ObjectActionsTest, DestroyTakesEffectAtTheEndOfTheFrame)
{
    Handle<GameObject> owner = AddObject("Owner");
    Handle<GameObject> child = AddObject("Child", owner);
    RunFrame();
    // The frame advances the sequence past the wait, so the destroy runs inside the frame.
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "wait", 1, true);
    Handle<DestroyObjectAction> destroy = sequence->AddAction<DestroyObjectAction>();
    destroy->GetTarget()->SetValue(kThisObject);
    bool presentAfter = false;
    // The callback writes to a local by reference, so the sequence has to run while this test is
    // still on the stack, which RunFrame below ensures.
    AddProbe(sequence, "after", 0, false)->onRun = [&](ProbeAction&)
    { presentAfter = mScene->FindObjectByIdentifier(Id(owner)).Valid(); };
    Run(sequence, owner);
    EXPECT_STREQ(destroy->GetSummary()->CString(), "Destroy (this object)");
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "after run");
    EXPECT_TRUE(presentAfter);
    // The test's own handles keep both objects alive, so their identifiers can still be read after
    // the scene has let them go.
    EXPECT_FALSE(mScene->FindObjectByIdentifier(Id(owner)).Valid());
    EXPECT_FALSE(mScene->FindObjectByIdentifier(Id(child)).Valid());
}

// Gives the asset database files that exist only in memory. Tests either create assets directly or
// store their bytes under a path and let an action load them.
class AssetActionsTest : public ObjectActionsTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the pool and the root used below are set up by it.
        ObjectActionsTest::SetUp();
        mStorage = Handle<MemoryStorage>(ObjectTracker::CreateObject<MemoryStorage>(mPool));
        mDatabase = mRoot->GetAssetDatabase();
        mDatabase->SetStorage(Handle<StorageInterface>(mStorage.Get()));
        // Loads finish inside the request, so a test sees the frame in which an action finds them done.
        mDatabase->SetSynchronousLoading(true);
    }

    void TearDown() override
    {
        // These trees were never added to the scene, so their parent and child links are undone
        // here before the last handles to them are dropped.
        for (const Handle<GameObject>& object : mLoose)
        {
            object->BreakFromHierarchy();
        }
        mLoose.clear();
        // The database and storage handles are released before the base takes down what they came
        // from, in the reverse order of SetUp.
        mDatabase.Clear();
        mStorage.Clear();
        ObjectActionsTest::TearDown();
    }

    // A snippet of Bat with a child Wing (in folder "Parts"), saved from a tree outside the scene.
    Handle<SnippetAsset> SaveBat(const char* path)
    {
        // Both objects are created straight from the pool and not with AddObject, so the scene
        // does not list them and a search for "Bat" finds only spawned copies.
        Handle<GameObject> bat(ObjectTracker::CreateObject<GameObject>(mPool));
        bat->GetName()->Set("Bat");
        Handle<GameObject> wing(ObjectTracker::CreateObject<GameObject>(mPool));
        wing->GetName()->Set("Wing");
        wing->SetParent(bat, -1);
        wing->SetLocalPosition(Vector2(10.0f, 0.0f));
        SetLayerPath(wing, "Parts");
        // The objects are kept until TearDown, which separates them.
        mLoose.push_back(bat);
        mLoose.push_back(wing);
        Handle<SnippetAsset> snippet = mDatabase->CreateAsset<SnippetAsset>(path);
        snippet->ArchiveObjectHierarchy(bat);
        return snippet;
    }

    // The saved snippet's bytes as a file of the storage, registered under the path but not loaded.
    void StoreFile(const char* path, const Handle<Asset>& asset)
    {
        // GetRawData hands over a buffer that this helper must free. Put receives a byte container
        // built from it, so the buffer can go right after the call.
        uint8_t* bytes = nullptr;
        size_t length = 0;
        asset->GetRawData(&bytes, length, false);
        mStorage->Put(path, MemoryStorage::Bytes(bytes, bytes + length));
        delete[] bytes;
    }

    void StorePng(const char* path)
    {
        // The image is 2 wide and 3 high with 4 bytes per pixel, 24 bytes in all, zeroed by the
        // trailing parentheses. The sides differ so that a swap of width and height would show in
        // the size check.
        auto* pixels = new uint8_t[2 * 3 * 4]();
        Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mPool));
        image->SetRawData(pixels, 2, 3, 4);
        uint8_t* png = nullptr;
        size_t size = 0;
        image->CompressPNG(&png, size);
        mStorage->Put(path, MemoryStorage::Bytes(png, png + size));
        delete[] png;
    }

    // Searches all scene objects and returns each match, so the length of the result also tells
    // whether something was spawned twice. The result holds handles of its own and stays usable
    // when the scene's list changes.
    std::vector<Handle<GameObject>> Named(const char* name) const
    {
        std::vector<Handle<GameObject>> found;
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            if (object->GetName()->Equals(StringObject::CreateFromCString(name, mPool)))
            {
                found.push_back(object);
            }
        }
        return found;
    }

    Handle<MemoryStorage> mStorage;
    Handle<AssetDatabase> mDatabase;
    std::vector<Handle<GameObject>> mLoose;
};

// The action finishes one frame after it ran: in the first frame the copy is made and joins the
// scene, in the second the action sees it there and lets the sequence go on.
TEST_F(AssetActionsTest, SpawnPlacesACopyAndCompletesOnlyAfterItJoinedTheScene)
{
    SaveBat("Snippets/Bat.snip");
    Handle<GameObject> parent = AddObject("Parent");
    Handle<GameObject> owner = AddObject("Owner", parent);
    RunFrame();

    // A wait first, so that the spawn runs inside a frame, as it does in a game.
    Handle<ActionSequence> sequence = MakeSequence();
    AddProbe(sequence, "wait", 1, true);
    Handle<SpawnSnippetAction> spawn = sequence->AddAction<SpawnSnippetAction>();
    spawn->SetSnippetPath("Snippets/Bat.snip");
    spawn->GetX() = ValueReference(300.0);
    spawn->GetY() = ValueReference(-40.0);
    spawn->SetSpawnDisabled(true);
    std::string current;
    // Looks up the sequence's current object as the next action sees it; it must be the spawned
    // copy, so that later actions can work on it.
    AddProbe(sequence, "after", 0, false)->onRun = [&](ProbeAction& self)
    {
        Handle<GameObject> object = mScene->FindObjectByIdentifier(self.GetCurrentObjectID());
        current = object.Valid() ? object->GetName()->CString() : "";
    };
    Run(sequence, owner);
    RunFrame();
    EXPECT_FALSE(spawn->Complete());
    EXPECT_EQ(ProbeLog(), (Log{"wait run", "wait update"})) << "the copy joins the scene at the end of the frame";
    // The copy is already listed after this frame, while the action has yet to report completion.
    EXPECT_EQ(Named("Bat").size(), 1u);
    RunFrame();
    ASSERT_EQ(ProbeLog().back(), "after run");
    EXPECT_EQ(current, "Bat");

    const std::vector<Handle<GameObject>> bats = Named("Bat");
    // A failed count stops the test here, before the first element is taken.
    ASSERT_EQ(bats.size(), 1u);
    const Handle<GameObject> bat = bats[0];
    EXPECT_EQ(bat->GetPosition(), Vector2(300.0f, -40.0f));
    EXPECT_FALSE(bat->GetEnabledFlag());
    const Handle<GameObject> wing = bat->GetChildren().at(0);
    // Spawning disabled clears the flag on the root alone; the child keeps its own.
    EXPECT_TRUE(wing->GetEnabledFlag());
    // The temporary folder is gone from every path; the snippet's own folders stay.
    EXPECT_STREQ(bat->GetLayerPath()->CString(), "");
    EXPECT_STREQ(wing->GetLayerPath()->CString(), "Parts");
    // A search with rfind from position 0 can match only at the start, so this tests for a prefix.
    // The action still remembers the temporary name that the objects have lost.
    EXPECT_EQ(std::string(spawn->GetInstanceFolder()->CString()).rfind("_internal_temp_snippet ", 0), 0u);
    EXPECT_STREQ(spawn->GetSummary()->CString(), "Spawn Snippets/Bat.snip");
}

// Here the snippet has to be loaded first, and the spawned group keeps a folder of its own, placed
// between two existing objects.
TEST_F(AssetActionsTest, SpawnInAFolderOfItsOwnBehindAReference)
{
    Handle<SnippetAsset> cold = SaveBat("Snippets/Cold.snip");
    // The bytes must be stored before Discard, because they are taken from the asset's loaded
    // content.
    StoreFile("Snippets/Cold.snip", Handle<Asset>(cold.Get()));
    cold->Discard();
    ASSERT_FALSE(cold->Loaded());
    Handle<GameObject> back = AddObject("Back");
    Handle<GameObject> front = AddObject("Front");
    // Back and Front are direct neighbours, so the group fits between them only if the layers are
    // renumbered.
    back->SetLayer(0);
    front->SetLayer(1);
    RunFrame();

    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SpawnSnippetAction> spawn = sequence->AddAction<SpawnSnippetAction>();
    spawn->SetSnippetPath("Snippets/Cold.snip");
    // With an empty name the folder is made from the snippet's path and a number.
    spawn->SetInLayerFolder(true, "");
    spawn->GetLayerReference()->SetValue(Id(front));
    spawn->SetLayerPlacement(1);
    Run(sequence);
    // Run itself triggers the load, and synchronous loading finishes it there, before any frame.
    EXPECT_TRUE(cold->Loaded());
    // At most three frames are run, so a spawn that never completes fails the assertion below and
    // does not hang the test.
    for (int i = 0; i < 3 && !spawn->Complete(); ++i)
    {
        RunFrame();
    }
    ASSERT_TRUE(spawn->Complete());
    const Handle<GameObject> bat = Named("Bat").at(0);
    const std::string folder = spawn->GetInstanceFolder()->CString();
    ASSERT_EQ(folder.rfind("Snippets/Cold.snip ", 0), 0u);
    // For a folder "Snippets/Cold.snip 42" the text after the prefix is "42"; the bounds allow 0
    // to 9999.
    const int number = std::stoi(folder.substr(std::strlen("Snippets/Cold.snip ")));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 9999);
    // The group keeps its folder, now named by its last part, next to the reference.
    const std::string kept = folder.substr(folder.rfind('/') + 1);
    EXPECT_STREQ(bat->GetLayerPath()->CString(), kept.c_str());
    EXPECT_STREQ(bat->GetChildren().at(0)->GetLayerPath()->CString(), (kept + "/Parts").c_str());
    // Placement 1 means behind the reference, but directly so: the group must not fall behind Back
    // as well.
    EXPECT_LT(bat->GetLayer(), front->GetLayer());
    EXPECT_GT(bat->GetLayer(), back->GetLayer());
}

// A spawn with nothing to place must not hold up its sequence, so each of the three cases has to
// be complete after one frame and leave the object count as it was.
TEST_F(AssetActionsTest, SpawnWithoutAUsableSnippetCompletesAtOnce)
{
    StorePng("Images/Not.png");
    Handle<Asset> image = GetOrCreateAssetByType("Images/Not.png", FileType::Image, mPool);
    ASSERT_TRUE(image.Valid());
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    (void)variables;
    const int objects = mScene->GetObjectCount();

    // "none" from an archive, an addressable text naming an image, a file that cannot be read.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(MakeTypeID("ATSS"), -1, uint8_t(0));
    // The length of 5 includes the terminating zero after the four letters.
    archive->Add(MakeTypeID("SNPH"), entry, "none", 5, true);
    for (int row = 0; row < 3; ++row)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<SpawnSnippetAction> spawn = sequence->AddAction<SpawnSnippetAction>();
        if (row == 0)
        {
            // This row goes through the archive because the stored word "none" is turned into an
            // empty snippet while reading.
            spawn->Deserialize(archive, entry);
            EXPECT_FALSE(spawn->GetSnippet().Valid());
        }
        else if (row == 1)
        {
            mScene->GetListDatabase();
            spawn->SetSnippetPath("text:missing key");
        }
        else
        {
            spawn->SetSnippetPath("Snippets/Nowhere.snip");
        }
        Run(sequence);
        RunFrame();
        // The row number is printed on failure, since the three cases share these checks.
        EXPECT_TRUE(spawn->Complete()) << row;
        EXPECT_EQ(mScene->GetObjectCount(), objects);
    }
}

// With waiting on, the action holds the sequence until the image is loaded, and then sets the
// image and lets the next action run within the same frame.
TEST_F(AssetActionsTest, ReplaceImageWaitsForTheLoadAndAppliesInThatFrame)
{
    StorePng("Images/Key.png");
    Handle<GameObject> lock = AddObject("Lock");
    Handle<RenderImageComponent> image = lock->AddComponent<RenderImageComponent>();
    Handle<GameObject> flipOnly = AddObject("FlipOnly");
    flipOnly->AddComponent<FlipbookComponent>();

    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ReplaceImageAction> replace = sequence->AddAction<ReplaceImageAction>();
    replace->GetTarget()->SetValue(Id(lock));
    replace->SetPath("Images/Key.png");
    replace->SetWait(true);
    AddProbe(sequence, "after", 0, false);
    ASSERT_TRUE(replace->GetImage().Valid());
    EXPECT_FALSE(replace->GetImage()->Loaded()) << "setting the path registers without loading";
    Run(sequence);
    // The load is already finished at this point, but the action looks for it only in its next
    // update, so neither the probe nor the component has changed yet.
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_FALSE(image->GetImage().Valid());
    RunFrame();
    EXPECT_EQ(ProbeLog(), Log{"after run"});
    EXPECT_TRUE(image->GetImage().Equal(replace->GetImage()));
    // The component takes its size from the 2 x 3 pixels of the stored image.
    EXPECT_EQ(image->GetSize(), Vector2(2.0f, 3.0f));
    EXPECT_STREQ(replace->GetSummary()->CString(), "Replace Lock's image with 'Images/Key.png'");

    // Already loaded: applied in the run itself. A flipbook-only target keeps what it had.
    image->SetImage(Handle<ImageAsset>());
    ProbeLog().clear();
    Run(sequence);
    // No frame is run this time: a loaded image does not make the action wait, so the probe
    // follows inside Run.
    EXPECT_EQ(ProbeLog(), Log{"after run"});
    EXPECT_TRUE(image->GetImage().Valid());
    replace->GetTarget()->SetValue(Id(flipOnly));
    Run(sequence);
    // An image has no place on an object that has only a flipbook component; the run leaves that
    // component without an asset.
    EXPECT_FALSE(flipOnly->GetComponent<FlipbookComponent>()->GetAsset().Valid());
}

TEST_F(AssetActionsTest, ReplaceImageArchiveFlipbooksAndFailedLoads)
{
    StorePng("Images/Pre.png");
    // The extension alone decides, whatever its case: 1 stands for a flipbook and 0 for an image.
    EXPECT_EQ(ReplaceImageAction::GetAssetType("FLIP"), 1);
    EXPECT_EQ(ReplaceImageAction::GetAssetType("png"), 0);

    // Preload starts the load while the action is read.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The children are added in the order in which the action writes them, because the encoded
    // archives are compared as a whole at the end of this part.
    const int entry = archive->AddValue(MakeTypeID("ATRI"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("WAIT"), entry, uint8_t(1));
    archive->AddValue(MakeTypeID("PREL"), entry, uint8_t(1));
    archive->AddValue(MakeTypeID("OBJP"), entry, uint64_t(kThisObject));
    // "Images/Pre.png" has 14 characters, and the terminating zero makes 15.
    archive->Add(MakeTypeID("IMGA"), entry, "Images/Pre.png", 15, true);
    Handle<ReplaceImageAction> read(ObjectTracker::CreateObject<ReplaceImageAction>(mPool));
    read->Deserialize(archive, entry);
    ASSERT_TRUE(read->GetImage().Valid());
    // Synchronous loading lets the preload finish inside Deserialize, so no frame is needed before
    // this check.
    EXPECT_TRUE(read->GetImage()->Loaded());
    EXPECT_TRUE(read->Blocking());
    Handle<Archive> written(ObjectTracker::CreateObject<Archive>(mPool));
    read->Serialize(written, -1, false);
    EXPECT_EQ(EncodeArchive(written), EncodeArchive(archive));

    // A flipbook by its extension in any case.
    Handle<ReplaceImageAction> flip(ObjectTracker::CreateObject<ReplaceImageAction>(mPool));
    flip->SetPath("Anim/Walk.FLIP");
    EXPECT_TRUE(flip->GetFlipbook().Valid());
    EXPECT_FALSE(flip->GetImage().Valid());
    // GetAsset returns the flipbook here, the one of the two handles that is filled.
    EXPECT_TRUE(flip->GetAsset().Equal(Handle<Asset>(flip->GetFlipbook().Get())));

    // A file that cannot be loaded: the database finishes with its placeholder, and the action completes.
    Handle<GameObject> lock = AddObject("Lock");
    Handle<RenderImageComponent> image = lock->AddComponent<RenderImageComponent>();
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ReplaceImageAction> missing = sequence->AddAction<ReplaceImageAction>();
    missing->GetTarget()->SetValue(Id(lock));
    // Nothing was stored under this path, so the load is bound to fail.
    missing->SetPath("Images/Missing.png");
    missing->SetWait(true);
    AddProbe(sequence, "after", 0, false);
    Run(sequence);
    RunFrame();
    EXPECT_EQ(ProbeLog(), Log{"after run"});
    // The asset stays valid and records the failure itself; for the waiting action, failed counts
    // as finished, so the probe still ran.
    EXPECT_TRUE(missing->GetImage()->IsLoadFailed());
}

// An ordinary path is bound to its asset as soon as it is set, while the outcome of a "text:" path
// is checked only after a run.
TEST_F(AssetActionsTest, ReplaceImageResolvesAnAddressablePathOnEveryRun)
{
    StorePng("Images/A.png");
    Handle<Asset> a = GetOrCreateAssetByType("Images/A.png", FileType::Image, mPool);
    Handle<GameObject> lock = AddObject("Lock");
    Handle<RenderImageComponent> image = lock->AddComponent<RenderImageComponent>();
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    Handle<ListDatabase> lists = mScene->GetListDatabase();
    (void)variables;
    (void)lists;
    Handle<ReplaceImageAction> replace(ObjectTracker::CreateObject<ReplaceImageAction>(mPool));
    replace->GetTarget()->SetValue(Id(lock));
    replace->SetPath("Images/A.png");
    // Setting the path finds the asset already registered under it and makes no second one, so
    // both handles refer to the same object.
    ASSERT_TRUE(replace->GetImage().Equal(Handle<ImageAsset>(dynamic_cast<ImageAsset*>(a.Get()))));
    // A text key that names nothing the database holds: the image held from before is dropped, not shown.
    replace->SetPath("text:no such key");
    RunAlone(replace);
    EXPECT_FALSE(replace->GetAsset().Valid());
    // The component never had an image in this test; one here could only be A, left over from the
    // earlier path.
    EXPECT_FALSE(image->GetImage().Valid());
    // A path that leads to no asset leaves nothing to wait for, so the action counts as complete.
    EXPECT_TRUE(replace->Complete());
}
} // namespace
} // namespace Tvr::Test
