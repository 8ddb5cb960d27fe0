/*
 * Applies one of several physics commands, chosen by mCommand, to the body of a target object or
 * to the world's gravity. The settings table uses the same command number to decide which fields
 * the editor shows. Run works out the two axis values first, deals with world gravity, and only
 * then looks for a body. mX and mY are inputs for the vector commands, except when storing a
 * velocity, where they are the variables written to.
 */
#include "engine/actions/PhysicsAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsManager.h"

namespace Tvr
{
namespace
{

// The position of a name is its command number, which the three lists below use as well. Inserting
// a name in the middle would shift the later numbers and change what stored commands mean, so the
// order has to stay in step with the command constants.
const char* const kCommands[] = {
    "Apply Impulse",       "Apply Angular Impulse", "Apply Force",       "Apply Torque",
    "Set Velocity",        "Set Angular Velocity",  "Set World Gravity", "Store Velocity in Variables",
    "Set Gravity Modifier"};
// Leaves out 6, "Set World Gravity", the one command that Run carries out without a target.
constexpr int32_t kTargetCommands[] = {0, 1, 2, 3, 4, 5, 7, 8};
// Includes 7, "Store Velocity in Variables", because its X and Y fields name the variables that
// receive the result.
constexpr int32_t kVectorCommands[] = {0, 2, 4, 6, 7};
// The commands that read mAmount instead of the two axes.
constexpr int32_t kScalarCommands[] = {1, 3, 5, 8};

// "????" for a value that is no variable or whose variable is gone.
const char* VariableNameOrUnknown(const ValueReference& value, int pool)
{
    const char* name = value.GetName(pool);
    return name != nullptr ? name : "????";
}
} // namespace

const SettingTable<PhysicsAction>& PhysicsAction::Settings()
{
    using Kind = PhysicsAction;
    // Row order and WrittenAt numbers are independent: the X flag stands right after X but carries
    // 5, behind the amount's 4. Keep the numbers when moving a row.
    static const SettingRow<Kind> rows[] = {
        Setting<&Kind::mCommand>("PCMD", ApplyImpulse).Choices("Command", kCommands).WrittenAt(1),
        Setting<&Kind::mTarget>("TARG")
            .Shown("Target object", FieldType::ObjectReference)
            .When("PCMD", kTargetCommands),
        Setting<&Kind::mX>("FORX").Shown("X", FieldType::Float).When("PCMD", kVectorCommands).WrittenAt(2),
        Decoration<Kind>("LIN1", "", FieldType::SameLine).When("PCMD", kVectorCommands),
        // An axis left unticked counts as 0 (or keeps its speed); records without the flag apply the axis.
        Setting<&Kind::mApplyX>("APLX", 1)
            .Shown("", FieldType::Boolean)
            .When("PCMD", kVectorCommands)
            .Flags(kSettingLowBit)
            .WrittenAt(5),
        Setting<&Kind::mY>("FORY").Shown("Y", FieldType::Float).When("PCMD", kVectorCommands).WrittenAt(3),
        Decoration<Kind>("LIN2", "", FieldType::SameLine).When("PCMD", kVectorCommands),
        Setting<&Kind::mApplyY>("APLY", 1)
            .Shown("", FieldType::Boolean)
            .When("PCMD", kVectorCommands)
            .Flags(kSettingLowBit)
            .WrittenAt(6),
        Setting<&Kind::mAmount>("ANGL").Shown("Amount", FieldType::Float).When("PCMD", kScalarCommands).WrittenAt(4),
    };
    static const SettingTable<Kind> table(ActionFacts(kType), rows);
    return table;
}

void PhysicsAction::Run()
{
    const int pool = GetPool();
    // An unticked axis is not read at all. With X = 3, Y = 4 and just X ticked, the pair becomes
    // (3, 0).
    const float x = mApplyX != 0 ? static_cast<float>(mX.Get(pool)) : 0.0f;
    const float y = mApplyY != 0 ? static_cast<float>(mY.Get(pool)) : 0.0f;
    // Handled before the target is resolved, so it works with no target set. An unticked axis sets
    // gravity to 0 in that direction; it does not keep the old value.
    if (mCommand == SetWorldGravity)
    {
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<PhysicsManager> physics = root.Valid() ? root->GetPhysicsManager() : Handle<PhysicsManager>();
        if (physics.Valid())
        {
            physics->SetGravity(x, y);
        }
        return;
    }
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    // A missing object and an object without a physics body both end the run quietly.
    PhysicsBodyControl* body = object.Valid() ? FindComponentInterface<PhysicsBodyControl>(*object.Get()) : nullptr;
    if (body == nullptr)
    {
        return;
    }
    switch (mCommand)
    {
    case ApplyImpulse:
        body->ApplyImpulse(x, y);
        break;
    case ApplyAngularImpulse:
        body->ApplyAngularImpulse(static_cast<float>(mAmount.Get(pool)));
        break;
    case ApplyForce:
        body->ApplyForce(x, y);
        break;
    case ApplyTorque:
        body->ApplyTorque(static_cast<float>(mAmount.Get(pool)));
        break;
    case SetVelocity:
    {
        // An unticked component keeps its current speed.
        const Vector2 v = body->GetVelocity();
        // The flags are tested again because x and y are already 0 for an unticked axis and could
        // not be told from a real 0. A body moving at (5, -2) with X = 3 ticked and Y unticked
        // ends up at (3, -2).
        body->SetVelocity(mApplyX != 0 ? x : v.x, mApplyY != 0 ? y : v.y);
        break;
    }
    case SetAngularVelocity:
        body->SetAngularVelocity(static_cast<float>(mAmount.Get(pool)));
        break;
    case StoreVelocity:
    {
        const Vector2 v = body->GetVelocity();
        // Here the flags choose which variables are written; the one for an unticked axis keeps
        // its value.
        if (mApplyX != 0)
        {
            mX.Set(v.x, pool);
        }
        if (mApplyY != 0)
        {
            mY.Set(v.y, pool);
        }
        break;
    }
    case SetGravityModifier:
        body->SetGravityModifier(static_cast<float>(mAmount.Get(pool)));
        break;
    // A command number outside the list does nothing.
    default:
        break;
    }
}

Handle<StringObject> PhysicsAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const int pool = GetPool();
    const char* target = GetGameObjectReferenceName(mTarget);
    // Values are read at the time of the call, so an axis bound to a variable shows what that
    // variable holds now.
    const float x = mApplyX != 0 ? static_cast<float>(mX.Get(pool)) : 0.0f;
    const float y = mApplyY != 0 ? static_cast<float>(mY.Get(pool)) : 0.0f;
    // Passes through float as in Run, so the summary starts from the same rounded number that is
    // applied.
    const double amount = static_cast<float>(mAmount.Get(pool));
    switch (mCommand)
    {
    case ApplyImpulse:
        summary->Format("Apply Impuse to %s (%g, %g)", target, x, y);
        break;
    case ApplyAngularImpulse:
        summary->Format("Apply Angular Impuse to %s (%g)", target, amount);
        break;
    case ApplyForce:
        summary->Format("Apply Force to %s (%g, %g)", target, x, y);
        break;
    case ApplyTorque:
        summary->Format("Apply Torque to %s (%g)", target, amount);
        break;
    case SetVelocity:
        summary->Format("Set Velocity of %s (%g, %g)", target, x, y);
        break;
    case SetAngularVelocity:
        summary->Format("Set Angular Velocity of %s (%g)", target, amount);
        break;
    case SetWorldGravity:
        summary->Format("Set World Gravity to (%g, %g)", x, y);
        break;
    case StoreVelocity:
        // Shows variable names instead of values, since this command writes to them. Both names
        // appear whichever axes are ticked.
        summary->Format("Store %s velocity in %s, %s", target, VariableNameOrUnknown(mX, pool),
                        VariableNameOrUnknown(mY, pool));
        break;
    case SetGravityModifier:
        summary->Format("Set gravity multiplier on %s to %g", target, amount);
        break;
    default:
        break;
    }
    return summary;
}
} // namespace Tvr
