#include "engine/components/ComponentFields.h"

#include "engine/core/Fields.h"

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

void ComponentFields::Free()
{
    if (mFields != nullptr && mDescription != nullptr)
    {
        FreeFields(mFields, *mDescription);
    }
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
    const int index = fields != nullptr ? GetFieldIndex(description, id) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}

const FieldInstance* ComponentFields::Find(const FieldInstance* fields, const StructDescription& description,
                                           int32_t id)
{
    const int index = fields != nullptr ? GetFieldIndex(description, id) : -1;
    return index >= 0 ? &fields[index] : nullptr;
}
} // namespace Tvr
