#pragma once

#include "engine/core/Object.h"

#include <cstdint>

struct FieldInstance;

namespace Tvr
{
// An engine object whose settings an inspector, an undo record or a tool can read and change through
// reflected fields: the base of components, actions and import settings.
class DescribableObject : public Object
{
public:
    ~DescribableObject() override;

    // The object's field array filled from its members. With duplicate false the object keeps owning
    // the array it returns; with duplicate true the caller owns a copy. Null where the class has no
    // description, and always null in the player build, which makes no field arrays.
    virtual FieldInstance* GetInfo(bool duplicate) = 0;
    // Copies edited values back into the members; an array that does not fit the description changes
    // nothing.
    virtual void UpdateInfo(const FieldInstance* fields) = 0;
    // Puts back values an earlier GetInfo showed (an undo or redo). Where an edit refuses a value that the
    // field also shows for "unset" (an empty text), this leaves the member unset; otherwise as UpdateInfo.
    virtual void RestoreInfo(const FieldInstance* fields) { UpdateInfo(fields); }
    // The class's four-character type identifier, the type of its archive entry.
    virtual uint32_t GetTypeIdentifier() const = 0;
};
} // namespace Tvr
