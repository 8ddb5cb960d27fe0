#include "engine/components/TagComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldTag = MakeTypeID("TAGS");

const FieldInfo kFields[] = {
    {kFieldTag, "Tag Name", FieldType::String, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("TAGS"), "Tag", nullptr, 1, kFields};
} // namespace

TagComponent::TagComponent() : mFields(sDescription) {}

TagComponent::~TagComponent() = default;

void TagComponent::Init()
{
    mTag.Clear();
    mComparableTag.Clear();
    mFields.Make();
}

void TagComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* TagComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* tag = mFields.Find(fields, kFieldTag))
    {
        tag->value.text = mTag.Valid() ? mTag->CString() : "";
    }
    return mFields.Give(duplicate);
}

void TagComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    const FieldInstance* tag = mFields.Find(fields, kFieldTag);
    if (tag != nullptr && tag->value.text != nullptr && tag->value.text[0] != '\0')
    {
        SetTag(tag->value.text);
    }
}

const StructDescription* TagComponent::Describe()
{
    return &sDescription;
}

int TagComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0 && mTag.Valid())
    {
        AddComponentText(*archive.Get(), kTagText, entry, mTag->CString());
    }
    return entry;
}

void TagComponent::Deserialize(Handle<Archive> archive, int entry)
{
    std::string text;
    if (archive.Valid() && ReadComponentText(*archive.Get(), entry, kTagText, text))
    {
        SetTag(text.c_str());
    }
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
