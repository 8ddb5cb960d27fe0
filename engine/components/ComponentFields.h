#pragma once

#include <cstdint>

struct FieldInstance;
struct StructDescription;

namespace Tvr
{
// The field array a component kind owns: made once by Init from the kind's description, handed out by
// GetInfo (or a copy the caller owns) and freed by Shutdown. The players make none, so every call here is
// safe on an empty set.
class ComponentFields
{
public:
    ComponentFields() = default;
    ComponentFields(const ComponentFields&) = delete;
    ComponentFields& operator=(const ComponentFields&) = delete;
    ~ComponentFields() { Free(); }

    void Make(const StructDescription& description);
    void Free();
    // The own array, or with duplicate a copy the caller owns; null in the players.
    FieldInstance* ForInfo(bool duplicate) const;
    FieldInstance* Get() const { return mFields; }

    // The field of the array with the identifier; null when the array is null or lacks it.
    static FieldInstance* Find(FieldInstance* fields, const StructDescription& description, int32_t id);
    static const FieldInstance* Find(const FieldInstance* fields, const StructDescription& description, int32_t id);

private:
    FieldInstance* mFields = nullptr;
    const StructDescription* mDescription = nullptr;
};
} // namespace Tvr
