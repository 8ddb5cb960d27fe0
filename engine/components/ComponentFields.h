#pragma once

#include "engine/core/Fields.h"

#include <cstdint>

namespace Tvr
{
// The field array a component kind owns: made by the kind's Init from its static description, freed by
// Shutdown. The players make no arrays, so every accessor answers null there and the kinds skip their
// field copies.
class ComponentFields
{
public:
    explicit ComponentFields(const StructDescription& description) : mDescription(&description) {}
    ~ComponentFields() { Free(); }
    ComponentFields(const ComponentFields&) = delete;
    ComponentFields& operator=(const ComponentFields&) = delete;

    // Once: a second call keeps the array the first made.
    void Make();
    void Free();

    // The kind's own array, which GetInfo fills from the members before handing it out.
    FieldInstance* Data() const { return mFields; }
    // The filled array itself, or with duplicate a copy of it that owns its texts, which the caller frees
    // with FreeDuplicatedFields. Copying after filling keeps borrowed texts out of the copy.
    FieldInstance* Give(bool duplicate) const;
    FieldInstance* Own(int32_t identifier) const { return FindField(mFields, *mDescription, identifier); }
    FieldInstance* Find(FieldInstance* fields, int32_t identifier) const
    {
        return FindField(fields, *mDescription, identifier);
    }
    const FieldInstance* Find(const FieldInstance* fields, int32_t identifier) const
    {
        return FindField(fields, *mDescription, identifier);
    }
    // Whether an edited array may be applied: it fits the description (always true in the players).
    bool Accepts(const FieldInstance* fields) const { return CheckFieldIntegrity(*mDescription, fields); }
    // The field's static record; null when the description lacks it.
    const FieldInfo* Info(int32_t identifier) const;
    const StructDescription& Description() const { return *mDescription; }

private:
    const StructDescription* mDescription;
    FieldInstance* mFields = nullptr;
};
} // namespace Tvr
