#pragma once

#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/scene/GameObject.h"

#include <cstdint>

namespace Tvr
{
class Archive;

// What the component kinds with a field table share: the field-instance array a kind owns (made from its
// description in Init, released in Shutdown; null in the players, which make no field arrays), and the
// readers and writers of the settings' archive entries.
class ComponentFields
{
public:
    ComponentFields() = default;
    ComponentFields(const ComponentFields&) = delete;
    ComponentFields& operator=(const ComponentFields&) = delete;
    ~ComponentFields() { Release(); }

    // Nothing when the array exists.
    void Make(const StructDescription& description);
    void Release();
    // The kind's own array, or a copy the caller owns (GetInfo's duplicate flag).
    FieldInstance* ForInfo(bool duplicate) const;

    // The instance of the field in an array made from the description; null when there is none.
    static FieldInstance* Find(FieldInstance* fields, const StructDescription& description, int32_t id);
    static const FieldInstance* Find(const FieldInstance* fields, const StructDescription& description, int32_t id);
    // The field's record in the description; null when there is none.
    static const FieldInfo* Info(const StructDescription& description, int32_t id);

    /* Archive entries */

    // The component's entry (payload one byte 0) under parent; -1 when the archive takes none.
    static int AddEntry(const Handle<Archive>& archive, uint32_t type, int parent);
    static void AddValueReference(const Handle<Archive>& archive, int32_t tag, int entry, const ValueReference& value);
    // The value from the entry's child of that tag; a missing or empty child leaves the literal `missing`.
    static void ReadValueReference(const Handle<Archive>& archive, int entry, int32_t tag, ValueReference& value,
                                   double missing, int pool);
    // The child's value; false (value untouched) for a missing or short child.
    template <class T> static bool ReadChild(const Handle<Archive>& archive, int entry, int32_t tag, T& value);
    // The lowest bit of the child's byte; false for a missing child.
    static bool ReadChildBit(const Handle<Archive>& archive, int entry, int32_t tag);

private:
    FieldInstance* mFields = nullptr;
    const StructDescription* mDescription = nullptr;
};
} // namespace Tvr
