#include "engine/components/TagComponent.h"

#include "engine/core/CoreFwd.h"

namespace Tvr
{
const SettingTable<TagComponent>& TagComponent::Settings()
{
    static const SettingRow<TagComponent> rows[] = {
        SetterTextSetting<&TagComponent::mTag, &TagComponent::SetTag>(kTagText).ShownAs("TAGS", "Tag Name",
                                                                                        FieldType::String),
    };
    static const SettingTable<TagComponent> table(
        ComponentFacts(MakeTypeID("TAGS"), "Tag",
                       "A tag text that actions search for, compared without case or surrounding spaces."),
        rows);
    return table;
}

void TagComponent::Init()
{
    ComponentKind::Init();
    mComparableTag.Clear();
}

void TagComponent::SetTag(const char* text)
{
    const char* given = text != nullptr ? text : "";
    if (mTag.Valid() && mTag->Equals(given))
    {
        return;
    }
    mTag = StringObject::CreateFromCString(given, GetPool());
    mComparableTag = StringObject::CreateFromCString(given, GetPool());
    mTag->Trim();
    MakeTagComparable(mComparableTag);
}

bool TagComponent::TagsMatch(const Handle<StringObject>& comparable) const
{
    return mComparableTag.Valid() && comparable.Valid() && mComparableTag->Equals(comparable);
}

bool TagComponent::TagsMatch(const Handle<TagComponent>& other) const
{
    return mComparableTag.Valid() && other.Valid() && other->mComparableTag.Valid() &&
           mComparableTag->Equals(other->mComparableTag);
}

void TagComponent::MakeTagComparable(const Handle<StringObject>& text)
{
    MakeComparableTag(text);
}
} // namespace Tvr
