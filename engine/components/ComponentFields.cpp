/*
 * Owns a component's field array and carries single values between settings and archive entries.
 * Make builds the array and stores the description's address, which ForInfo and Release use later,
 * so the description has to outlive the array. The archive helpers keep no state: they look up a
 * child by its tag below an entry, and a missing child turns into false or into the caller's
 * literal.
 */
#include "engine/components/ComponentFields.h"

#include "engine/core/Archive.h"

namespace Tvr
{
void ComponentFields::Make(const StructDescription& description)
{
    if (mFields == nullptr)
    {
        mDescription = &description;
        mFields = InitializeFields(description);
    }
}

void ComponentFields::Release()
{
    if (mFields != nullptr && mDescription != nullptr)
    {
        FreeFields(mFields, *mDescription);
    }
    // Cleared so that the destructor's call after an earlier Release frees nothing twice, and so
    // that a later Make builds a new array.
    mFields = nullptr;
}

FieldInstance* ComponentFields::ForInfo(bool duplicate) const
{
    if (mFields == nullptr || mDescription == nullptr)
    {
        return nullptr;
    }
    return duplicate ? DuplicateFields(mFields, *mDescription) : mFields;
}

FieldInstance* ComponentFields::Find(FieldInstance* fields, const StructDescription& description, int32_t id)
{
    // The null test comes first because the result indexes into fields: an identifier found in the
    // description is of no use without an array.
    const int index = fields != nullptr ? GetFieldIndex(description, id) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}

const FieldInstance* ComponentFields::Find(const FieldInstance* fields, const StructDescription& description,
                                           int32_t id)
{
    const int index = fields != nullptr ? GetFieldIndex(description, id) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}

const FieldInfo* ComponentFields::Info(const StructDescription& description, int32_t id)
{
    const int index = GetFieldIndex(description, id);
    return index >= 0 ? &description.fields[index] : nullptr;
}

int ComponentFields::AddEntry(const Handle<Archive>& archive, uint32_t type, int parent)
{
    if (!archive.Valid())
    {
        return -1;
    }
    const uint8_t zero = 0;
    return archive->Add(static_cast<int>(type), parent, &zero, sizeof(zero), true);
}

void ComponentFields::AddValueReference(const Handle<Archive>& archive, int32_t tag, int entry,
                                        const ValueReference& value)
{
    archive->AddValue(tag, entry, value.SerializeToInfo());
}

void ComponentFields::ReadValueReference(const Handle<Archive>& archive, int entry, int32_t tag, ValueReference& value,
                                         double missing, int pool)
{
    ValueReference::Info info;
    if (ReadChild(archive, entry, tag, info))
    {
        value.DeserializeFromInfo(info, pool);
    }
    else
    {
        value = ValueReference(missing);
    }
}

template <class T> bool ComponentFields::ReadChild(const Handle<Archive>& archive, int entry, int32_t tag, T& value)
{
    // A lookup that finds nothing answers -1, which names the roots: check the entry first.
    if (!archive.Valid() || entry < 0)
    {
        return false;
    }
    const int child = archive->FindChildIDByType(tag, entry);
    // Both steps have to succeed: a child that exists but cannot be read as a T also gives false.
    return child >= 0 && archive->ReadValue(child, value);
}

bool ComponentFields::ReadChildBit(const Handle<Archive>& archive, int entry, int32_t tag)
{
    uint8_t byte = 0;
    return ReadChild(archive, entry, tag, byte) && (byte & 1) != 0;
}

// The template's body is in this source file, so a caller elsewhere links with these types alone;
// a new value type needs its own line here.
template bool ComponentFields::ReadChild<int32_t>(const Handle<Archive>&, int, int32_t, int32_t&);
template bool ComponentFields::ReadChild<uint64_t>(const Handle<Archive>&, int, int32_t, uint64_t&);
template bool ComponentFields::ReadChild<uint8_t>(const Handle<Archive>&, int, int32_t, uint8_t&);
template bool ComponentFields::ReadChild<ValueReference::Info>(const Handle<Archive>&, int, int32_t,
                                                               ValueReference::Info&);
} // namespace Tvr
