#include "engine/components/ComponentFields.h"

namespace Tvr
{
void ComponentFields::Make()
{
    if (mFields == nullptr)
    {
        mFields = InitializeFields(*mDescription);
    }
}

void ComponentFields::Free()
{
    FreeFields(mFields, *mDescription);
    mFields = nullptr;
}

FieldInstance* ComponentFields::Give(bool duplicate) const
{
    if (mFields == nullptr)
    {
        return nullptr;
    }
    return duplicate ? DuplicateFields(mFields, *mDescription) : mFields;
}

const FieldInfo* ComponentFields::Info(int32_t identifier) const
{
    const int index = GetFieldIndex(*mDescription, identifier);
    return index >= 0 ? &mDescription->fields[index] : nullptr;
}
} // namespace Tvr
