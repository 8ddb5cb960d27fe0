/*
 * Reads and writes a number that is either a literal or a link to a variable, with identifier 0
 * marking the literal. A linked access goes through FindVariableDatabase, which searches the
 * scopes of the given pool afresh, so no database is kept. FindVariable makes such a link from a
 * name, and the Info and FieldInstance pairs carry the reference to storage or to a field and
 * back. The object reference is a shared handle: replacing it affects this instance alone, while
 * writing into it reaches its copies.
 */
#include "engine/data/ValueReference.h"

#include "engine/core/NumberConversion.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tvr
{
namespace
{
// A parent chain longer than this can only be a cycle in broken scene data; stop instead of hanging.
constexpr int kMaxAncestorDepth = 100000;

bool Holds(const Handle<VariableDatabase>& database, uint64_t identifier)
{
    return database.Valid() && database->Exists(identifier);
}

uint64_t FindIn(const Handle<VariableDatabase>& database, const char* name)
{
    return database.Valid() ? database->FindByNameOrPath(name) : 0;
}

// Casting a double outside float's range is undefined, so 1e39 is turned into infinity by hand.
// NaN fails both comparisons and goes through the cast.
float NarrowToFloat(double value)
{
    if (value > FLT_MAX)
    {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -FLT_MAX)
    {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

bool IsIntegerField(const FieldInfo* info)
{
    return info != nullptr && info->type == FieldType::Integer;
}
} // namespace

double ValueReference::Get(int pool) const
{
    if (mVariableIdentifier == 0)
    {
        return mLiteral;
    }
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mObjectReference, pool);
    return database.Valid() ? database->Get(mVariableIdentifier) : 0.0;
}

// A literal is changed in this reference alone; a linked write goes to the variable, and mLiteral
// keeps its value.
void ValueReference::Set(double value, int pool)
{
    if (mVariableIdentifier == 0)
    {
        mLiteral = value;
        return;
    }
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mObjectReference, pool);
    if (database.Valid())
    {
        database->UpdateValue(mVariableIdentifier, value);
    }
}

const char* ValueReference::GetName(int pool) const
{
    if (mVariableIdentifier == 0)
    {
        return nullptr;
    }
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mObjectReference, pool);
    return database.Valid() ? database->GetName(mVariableIdentifier) : nullptr;
}

Handle<VariableDatabase> ValueReference::FindVariableDatabase(int pool) const
{
    if (mVariableIdentifier == 0)
    {
        return Handle<VariableDatabase>();
    }
    return FindVariableDatabase(mVariableIdentifier, mObjectReference, pool);
}

// The nearest holder of the identifier wins, going from the referenced object up through its
// parents. Without an object reference the search starts at the wider scopes.
Handle<VariableDatabase>
ValueReference::FindVariableDatabase(uint64_t identifier, const Handle<GameObjectReference>& objectReference, int pool)
{
    Handle<VariableDatabase> scene = VariableScopes::SceneVariables(pool);
    if (objectReference.Valid())
    {
        Handle<GameObject> object =
            VariableScopes::FindSceneObject(pool, VariableScopes::ReferenceValue(objectReference));
        for (int depth = 0; object.Valid() && depth < kMaxAncestorDepth; ++depth)
        {
            Handle<VariableDatabase> own = VariableScopes::ObjectVariables(object);
            if (Holds(own, identifier))
            {
                return own;
            }
            object = VariableScopes::ObjectParent(object);
        }
    }
    // The scene is absent from this list because it is the result when the list yields nothing.
    for (Handle<VariableDatabase> database :
         {VariableScopes::ActionParameters(pool), VariableScopes::NetworkVariables(pool),
          VariableScopes::ProjectVariables(pool), VariableScopes::SystemVariables(pool)})
    {
        if (Holds(database, identifier))
        {
            return database;
        }
    }
    // Unresolved identifiers land here without a check: the scene then reads 0 and ignores writes.
    return scene;
}

// Searches nearest first, so an object's variable hides one of the same name on a parent or in a
// wider scope.
ValueReference ValueReference::FindVariable(const char* name, const Handle<GameObject>& object, int pool,
                                            Handle<VariableDatabase>& database)
{
    // Cleared before any return, so the caller's earlier handle cannot be taken for a find.
    database = Handle<VariableDatabase>();
    ValueReference result;
    if (name == nullptr)
    {
        return result;
    }
    Handle<GameObject> current = object;
    for (int depth = 0; current.Valid() && depth < kMaxAncestorDepth; ++depth)
    {
        Handle<VariableDatabase> own = VariableScopes::ObjectVariables(current);
        const uint64_t identifier = FindIn(own, name);
        if (identifier != 0)
        {
            // The link takes the owner of the database that held the name, which may belong to a
            // parent of the given object, so a later lookup by identifier starts from that owner.
            result.LinkToVariable(identifier, own->GetOwner());
            database = own;
            return result;
        }
        current = VariableScopes::ObjectParent(current);
    }
    // The scene comes before the project here; identifiers never collide between the scopes of one
    // instance, so FindVariableDatabase's other order still finds the same variable.
    for (Handle<VariableDatabase> global :
         {VariableScopes::ActionParameters(pool), VariableScopes::NetworkVariables(pool),
          VariableScopes::SceneVariables(pool), VariableScopes::ProjectVariables(pool),
          VariableScopes::SystemVariables(pool)})
    {
        const uint64_t identifier = FindIn(global, name);
        if (identifier != 0)
        {
            result.LinkToVariable(identifier, global->GetOwner());
            database = global;
            return result;
        }
    }
    return result;
}

// Replaces the handle and so shares the caller's reference object, where SetObjectIdentifier would
// write into the existing one. mLiteral is left as it was.
void ValueReference::LinkToVariable(uint64_t identifier, const Handle<GameObjectReference>& objectReference)
{
    mVariableIdentifier = identifier;
    mObjectReference = objectReference;
}

// Zero drops this instance's handle and leaves the shared object untouched, so copies keep theirs.
void ValueReference::SetObjectIdentifier(uint64_t objectIdentifier, int pool)
{
    if (objectIdentifier == 0)
    {
        mObjectReference = Handle<GameObjectReference>();
    }
    else if (mObjectReference.Valid())
    {
        VariableScopes::SetReferenceValue(mObjectReference, objectIdentifier);
    }
    else
    {
        mObjectReference = VariableScopes::CreateMonitoredReference(objectIdentifier, pool);
    }
}

void ValueReference::UpdateIdentifierAndValue(uint64_t identifier, uint64_t objectIdentifier, double value, int pool)
{
    mVariableIdentifier = identifier;
    if (identifier == 0)
    {
        mLiteral = value;
        return;
    }
    // A linked reference starts with 0 as its fallback; SetLiteralOfBinding can give it another
    // one afterwards.
    mLiteral = 0.0;
    SetObjectIdentifier(objectIdentifier, pool);
}

ValueReference::Info ValueReference::SerializeToInfo() const
{
    Info info;
    info.variableIdentifier = mVariableIdentifier;
    if (mVariableIdentifier == 0)
    {
        // Copying the bits keeps the double exact, where a conversion to integer would lose the
        // fraction: 0.5 is stored as 0x3FE0000000000000.
        std::memcpy(&info.value, &mLiteral, sizeof(info.value));
    }
    else
    {
        info.value = VariableScopes::ReferenceValue(mObjectReference);
    }
    return info;
}

void ValueReference::DeserializeFromInfo(const Info& info, int pool)
{
    DeserializeFromInfo(&info, pool);
}

void ValueReference::DeserializeFromInfo(const Info* info, int pool)
{
    // Dropping the handle first, instead of writing into it, keeps the load from changing copies
    // that share the old reference object.
    mObjectReference = Handle<GameObjectReference>();
    mLiteral = 0.0;
    mVariableIdentifier = 0;
    if (info == nullptr)
    {
        return;
    }
    if (info->variableIdentifier == 0)
    {
        std::memcpy(&mLiteral, &info->value, sizeof(mLiteral));
        return;
    }
    uint64_t identifier = info->variableIdentifier;
    // Objects pasted in the editor link their global-scope values to the destination scene's variables
    // of the same name.
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (info->value == 0 && root.Valid() && root->GetMode() == AppRoot::Mode::Editor)
    {
        Handle<VariableDatabase> copied = VariableScopes::CopiedSceneVariables(pool);
        Handle<VariableDatabase> scene = VariableScopes::SceneVariables(pool);
        // If identifier 7 is "score" in the copied scene and the destination's "score" is 12, the
        // link becomes 12; without a match by name 7 stays. Nothing is remapped while a scene is
        // being read.
        if (copied.Valid() && !VariableScopes::IsReadingScene(pool) && scene.Valid() && copied->Exists(identifier))
        {
            const uint64_t remapped = scene->GetIdentifier(copied->GetName(identifier));
            if (remapped != 0)
            {
                identifier = remapped;
            }
        }
    }
    mVariableIdentifier = identifier;
    if (info->value != 0)
    {
        mObjectReference = VariableScopes::CreateMonitoredReference(info->value, pool);
    }
}

// Gives the field a value it can show and keeps the full double beside it in literal, which
// UpdateByFieldInstance compares on the way back. A linked field gets the value 0 and the object's
// identifier in variableScope.
void ValueReference::InitFieldInstance(FieldInstance* instance, const FieldInfo* info) const
{
    if (instance == nullptr)
    {
        return;
    }
    instance->variableId = mVariableIdentifier;
    if (mVariableIdentifier != 0)
    {
        instance->value.integer = 0;
        instance->variableScope = VariableScopes::ReferenceValue(mObjectReference);
    }
    else
    {
        if (IsIntegerField(info))
        {
            instance->value.integer = TruncateToInt32(mLiteral);
        }
        else
        {
            instance->value.number = NarrowToFloat(mLiteral);
        }
        instance->literal = mLiteral;
        instance->variableScope = 0;
    }
    if (instance->valueMode == 1)
    {
        instance->valueMode = 0;
    }
}

void ValueReference::UpdateByFieldInstance(const FieldInstance* instance, const FieldInfo* info, int pool)
{
    if (instance == nullptr)
    {
        return;
    }
    mVariableIdentifier = instance->variableId;
    if (mVariableIdentifier == 0)
    {
        // The full-precision literal while the field still shows it: a field carries numbers as floats. An
        // integer field keeps only a literal it shows exactly (a fraction or a number past its range is the
        // integer it shows).
        const bool shown = IsIntegerField(info) ? static_cast<double>(instance->value.integer) == instance->literal
                                                : NarrowToFloat(instance->literal) == instance->value.number;
        // An untouched 0.1 comes back as the double 0.1 and not as the float nearest to it. After
        // an edit to 0.5 the comparison fails and 0.5 is taken. In an integer field 2.7 shows as
        // 2, which differs from 2.7, so 2 becomes the literal.
        mLiteral = shown                  ? instance->literal
                   : IsIntegerField(info) ? static_cast<double>(instance->value.integer)
                                          : static_cast<double>(instance->value.number);
        mObjectReference = Handle<GameObjectReference>();
        return;
    }
    // For a nonzero scope this writes into the shared reference object if there is one, so copies
    // move to the new object too. mLiteral is not touched.
    SetObjectIdentifier(instance->variableScope, pool);
}
} // namespace Tvr
