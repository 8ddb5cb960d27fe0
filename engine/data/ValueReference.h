#pragma once

#include "engine/core/Handle.h"

#include <cstdint>

struct FieldInstance;
struct FieldInfo;

namespace Tvr
{
class VariableDatabase;
class GameObject;
class GameObjectReference;

// A number an author sets either to a constant or to a variable. It holds identifiers, never a
// database: every read and write finds the variable again through the engine instance of the pool it
// is given, so it stays correct across scene changes, object removal and network sessions, and reads 0
// once its variable is gone.
class ValueReference
{
public:
    // The stored form: the variable identifier (0 for a literal), then either the literal's bit pattern
    // or, for a linked reference, the referenced object's persistent identifier (0 for none).
    struct Info
    {
        uint64_t variableIdentifier = 0;
        uint64_t value = 0;
    };
    static_assert(sizeof(Info) == 16);

    ValueReference() = default;
    explicit ValueReference(double literal) : mLiteral(literal) {}

    double Get(int pool) const;
    void Set(double value, int pool);
    // Null for a literal or when the variable is not found.
    const char* GetName(int pool) const;

    Handle<VariableDatabase> FindVariableDatabase(int pool) const;
    // Searches the object and its ancestors, the action parameters, the network session, the project,
    // the system variables; anything unresolved lands on the current scene's variables.
    static Handle<VariableDatabase> FindVariableDatabase(uint64_t identifier,
                                                         const Handle<GameObjectReference>& objectReference, int pool);
    // A name looked up from the object's point of view; the literal 0 and an empty database when none.
    static ValueReference FindVariable(const char* name, const Handle<GameObject>& object, int pool,
                                       Handle<VariableDatabase>& database);

    void LinkToVariable(uint64_t identifier, const Handle<GameObjectReference>& objectReference);
    void UpdateIdentifierAndValue(uint64_t identifier, uint64_t objectIdentifier, double value, int pool);

    Info SerializeToInfo() const;
    void DeserializeFromInfo(const Info& info, int pool);
    // A null info gives the literal 0.
    void DeserializeFromInfo(const Info* info, int pool);

    void InitFieldInstance(FieldInstance* instance, const FieldInfo* info) const;
    void UpdateByFieldInstance(const FieldInstance* instance, const FieldInfo* info, int pool);

    // Keeps the binding; the literal is what an owner falls back to when reading the variable is refused.
    void SetLiteralOfBinding(double value) { mLiteral = value; }

    uint64_t GetVariableIdentifier() const { return mVariableIdentifier; }
    double GetLiteral() const { return mLiteral; }
    bool IsLiteral() const { return mVariableIdentifier == 0; }
    const Handle<GameObjectReference>& GetObjectReference() const { return mObjectReference; }

private:
    // Writes the identifier into the shared reference object when there is one, so that copies follow.
    void SetObjectIdentifier(uint64_t objectIdentifier, int pool);

    uint64_t mVariableIdentifier = 0;
    double mLiteral = 0.0;
    Handle<GameObjectReference> mObjectReference;
};
} // namespace Tvr
