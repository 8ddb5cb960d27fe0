#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;

// Named action sequences on an object, which triggers, remote calls, dialog flows and sprite-animation
// events run by name. Names are matched ignoring ASCII case; the first match in list order wins.
class ActionLibraryComponent : public ComponentKind<ActionLibraryComponent, MakeTypeID("ACTL")>,
                               public NamedActionLibrary
{
public:
    static constexpr uint32_t kTypeIdentifier = NamedActionLibrary::kTypeIdentifier;
    static constexpr int kTagName = MakeTypeID("ALNI");
    // As many actions as the repeated fields can carry.
    static constexpr int kMaxActions = 256;

    // Per action an 'ALNI' child (the name and its NUL) with the sequence's tree under it; reading, a child
    // that is not 'ALNI', has no payload or no sequence under it is dropped. Edited, both lists are rebuilt
    // from the fields, but only when 'NAME' or 'ACTN' was modified.
    static const SettingTable<ActionLibraryComponent>& Settings();

    // Empty when no name matches.
    Handle<ActionSequence> GetAction(const char* name) const override;
    // Empty for an index outside the list.
    Handle<ActionSequence> GetActionByIndex(int32_t index) const;
    // -1 for a null text or no match.
    int32_t GetActionIndexByName(const char* name) const;
    // Appends a name (null gives the empty name) with a new empty sequence; refused (false) once the list
    // holds as many actions as the fields can carry.
    bool AddAction(const char* name);

    int32_t GetActionCount() const { return static_cast<int32_t>(mNames.size()); }
    const std::vector<Handle<StringObject>>& GetNames() const { return mNames; }

private:
    std::vector<Handle<StringObject>> mNames;
    std::vector<Handle<ActionSequence>> mSequences;
};
} // namespace Tvr
