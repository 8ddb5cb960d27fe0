#pragma once
// The palettes' names: every action kind and every placeable component kind by display name, with the
// four-character type identifier that creates it. Filled once, by the first engine instance's type
// registration; read sorted by name. Main thread only.

#include <cstdint>

namespace Tvr
{
// A sorted view of one registry: both lists in ascending name order (strcmp), null when it is empty.
// Valid until the next registration into that registry.
struct NameRegistryView
{
    int32_t count = 0;
    const char* const* names = nullptr;
    const uint32_t* typeIdentifiers = nullptr;
};

// Appends the name (a text of static lifetime, not copied) and its identifier; a name already present is
// appended again. False, and nothing appended, for a null name.
bool RegisterActionName(uint32_t typeIdentifier, const char* displayName);
bool RegisterComponentName(uint32_t typeIdentifier, const char* displayName);

NameRegistryView GetSortedActionNameRegistry();
NameRegistryView GetSortedComponentNameRegistry();

// Appends the 59 action names and the 32 component names. The editor's type registration runs it once per
// process (EditorTypes.h).
void RegisterPaletteNames();
} // namespace Tvr
