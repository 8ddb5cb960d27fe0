#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"

namespace Tvr
{
// A tag text that actions look for. Compared without ASCII case and without surrounding white space: the
// component keeps the trimmed tag for display and a trimmed, lower-cased copy for comparing.
class TagComponent : public ComponentKind<TagComponent, MakeTypeID("TAGS")>, public TagCarrier
{
public:
    static constexpr uint32_t kTypeIdentifier = TagCarrier::kTypeIdentifier;
    static constexpr int kTagText = MakeTypeID("TGST");

    // An empty or missing text leaves the tag as it was.
    static const SettingTable<TagComponent>& Settings();
    void Init() override;

    // Nothing happens when the tag already holds exactly this text. A null text counts as empty.
    void SetTag(const char* text);
    // False without a tag; otherwise whether the comparable tag equals the text (already comparable).
    bool TagsMatch(const Handle<StringObject>& comparable) const override;
    bool TagsMatch(const Handle<TagComponent>& other) const;
    // Trims the string and lower-cases its ASCII letters, in place.
    static void MakeTagComparable(const Handle<StringObject>& text);

    // Empty handles while no tag was ever set.
    const Handle<StringObject>& GetTag() const { return mTag; }
    const Handle<StringObject>& GetComparableTag() const { return mComparableTag; }

private:
    Handle<StringObject> mTag;
    Handle<StringObject> mComparableTag;
};
} // namespace Tvr
