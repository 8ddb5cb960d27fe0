/*
 * Collects display names with their type identifiers in two registries, one for actions and one
 * for components, and hands out sorted views of them. Registering only appends and marks the
 * registry as unsorted; the next read sorts it in place, and further reads reuse that order until
 * something is added. The built-in tables go through the same registration calls as any other
 * name.
 */
#include "editor/engine_ext/PaletteRegistries.h"

#include "engine/core/CoreFwd.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace Tvr
{
namespace
{
// Two parallel lists: index i in both describes one entry, so they must grow and be reordered
// together. The flag starts as false, so the first read goes through the sorting step even when
// nothing was registered.
struct NameRegistry
{
    std::vector<const char*> names;
    std::vector<uint32_t> typeIdentifiers;
    bool sorted = false;
};

NameRegistry& ActionNameRegistry()
{
    // Created on first use, so a registration made during static initialisation already finds it,
    // and never deleted, so no destructor takes the lists away while the process exits.
    static NameRegistry* sRegistry = new NameRegistry();
    return *sRegistry;
}

NameRegistry& ComponentNameRegistry()
{
    static NameRegistry* sRegistry = new NameRegistry();
    return *sRegistry;
}

bool Append(NameRegistry& registry, uint32_t typeIdentifier, const char* displayName)
{
    if (displayName == nullptr)
    {
        return false;
    }
    registry.names.push_back(displayName);
    registry.typeIdentifiers.push_back(typeIdentifier);
    // Any append clears the flag, even one whose name would already belong at the end.
    registry.sorted = false;
    return true;
}

NameRegistryView SortedView(NameRegistry& registry)
{
    if (!registry.sorted)
    {
        // Indices are sorted instead of the lists, so that one order can be applied to both. Names
        // {"Wait", "Quit"} with identifiers {a, b} turn the order {0, 1} into {1, 0}, and the
        // rebuilt lists are {"Quit", "Wait"} and {b, a}.
        std::vector<size_t> order(registry.names.size());
        std::iota(order.begin(), order.end(), size_t{0});
        // Stable, so that a name registered twice keeps its registration order.
        std::stable_sort(order.begin(), order.end(),
                         [&registry](size_t a, size_t b)
                         { return std::strcmp(registry.names[a], registry.names[b]) < 0; });
        std::vector<const char*> names;
        std::vector<uint32_t> types;
        names.reserve(order.size());
        types.reserve(order.size());
        for (size_t index : order)
        {
            names.push_back(registry.names[index]);
            types.push_back(registry.typeIdentifiers[index]);
        }
        // Swapped in once both lists are complete. The old buffers are freed at the end of this
        // block, and with them whatever an earlier view pointed to.
        registry.names.swap(names);
        registry.typeIdentifiers.swap(types);
        registry.sorted = true;
    }
    // The view points into the registry's own vectors and owns nothing; an empty registry gives
    // null because data() of an empty vector need not be null.
    NameRegistryView view;
    view.count = static_cast<int32_t>(registry.names.size());
    view.names = registry.names.empty() ? nullptr : registry.names.data();
    view.typeIdentifiers = registry.typeIdentifiers.empty() ? nullptr : registry.typeIdentifiers.data();
    return view;
}

// Evaluated at compile time for the tables below. The parameter is an array of five, four letters
// and the terminating null, so a literal of any other length does not compile.
constexpr uint32_t Id(const char (&letters)[5])
{
    return static_cast<uint32_t>(MakeTypeID(letters));
}

struct PaletteName
{
    const char* name;
    uint32_t type;
};

// In the palette's order, that is by name.
constexpr PaletteName kActionNames[] = {
    {"Adjust Window", Id("ATAW")},
    {"Animate", Id("ANAC")},
    {"Assign Object", Id("STCO")},
    {"Block Clicks", Id("ATBC")},
    {"Case Statement", Id("ATSW")},
    {"Change Scene", Id("ATCS")},
    {"Check For Key", Id("ATCK")},
    {"Check For Tag", Id("ATCT")},
    {"Check If Objects Overlap", Id("ATCO")},
    {"Check Variable", Id("ATCV")},
    {"Control Animation", Id("STAF")},
    {"Control Dialog", Id("DIAL")},
    {"Controller Axis", Id("ACAX")},
    {"Count Children", Id("ATCC")},
    {"Create Navigation Path", Id("NAVA")},
    {"Debug Break", Id("DBBK")},
    {"Destroy Object", Id("KILO")},
    {"Enable / Disable", Id("STEN")},
    {"Fade Screen", Id("FDSC")},
    {"Follow Path", Id("FPAC")},
    {"Manipulate List", Id("ATML")},
    {"Manipulate Values", Id("ATMV")},
    {"Move Camera", Id("ATCM")},
    {"Network", Id("NETA")},
    {"Notes", Id("NTSA")},
    {"Open URL", Id("ATOU")},
    {"Paginate Text", Id("ATPG")},
    {"Physics", Id("ATPH")},
    {"Play Sound", Id("ATPS")},
    {"Position, Rotation, Scale", Id("ATOT")},
    {"Quit", Id("QUIT")},
    {"Raycast", Id("ATRC")},
    {"Repeat", Id("ATRP")},
    {"Repeat For Each", Id("ATRL")},
    {"Replace Image", Id("ATRI")},
    {"Save Game", Id("SAVE")},
    {"Select Snapshot", Id("SLSP")},
    {"Send Trigger", Id("SDTG")},
    {"Set Clock", Id("CLOK")},
    {"Set Layer", Id("ATSL")},
    {"Set Mouse Visibility", Id("ATHM")},
    {"Set Parent", Id("ATSP")},
    {"Set Text", Id("ATST")},
    {"Set Text Database", Id("ATDB")},
    {"Set Variable", Id("ATSV")},
    {"Set Volume", Id("VOLM")},
    {"Setup Save UI", Id("SVUI")},
    {"Shake Screen", Id("CSSA")},
    {"Show Ad", Id("ATSA")},
    {"Spawn Snippet", Id("ATSS")},
    {"Stop Sound / Music", Id("ATSM")},
    {"Sync Achievements", Id("SACH")},
    {"Tint and Opacity", Id("ATNT")},
    {"Wait", Id("ATWT")},
    {"Wait for Animation", Id("ATWA")},
    {"Wait for Click", Id("ATWC")},
    {"Wait for Text", Id("ATWX")},
    {"Wait for Trigger", Id("ATTR")},
    {"Wait for Variable", Id("ATWV")},
};

// The navigation component ('NVCH') is left out: objects get it from their navigation space, never from
// the palette.
constexpr PaletteName kComponentNames[] = {
    {"Action Library", Id("ACTL")},
    {"Animation", Id("ANIM")},
    {"Button", Id("BUTT")},
    {"Camera", Id("CNIM")},
    {"Clickable", Id("CLIK")},
    {"Clipped View", Id("CLPV")},
    {"Dialog Flow", Id("DGFL")},
    {"Draggable", Id("DRAG")},
    {"Event", Id("EVNT")},
    {"Flipbook", Id("FLIP")},
    {"Focusable", Id("FOCS")},
    {"Follow Path", Id("FOPA")},
    {"Hit Region", Id("HTRG")},
    {"Image", Id("RDIM")},
    {"Navigation Space", Id("NVSP")},
    {"Network", Id("NETC")},
    {"Notes", Id("NTSC")},
    {"Outline and Drop Shadow", Id("OUTL")},
    {"Particle Emitter", Id("PART")},
    {"Path", Id("PTHC")},
    {"Physics", Id("PHYS")},
    {"Physics Constraint", Id("PSCN")},
    {"Physics Shape", Id("PSHP")},
    {"Render Bounds", Id("RBND")},
    {"Render Effect", Id("REFT")},
    {"Screen Shake", Id("CSHK")},
    {"Snippet", Id("SNIP")},
    {"Sound", Id("SNDC")},
    {"Sprite Animation", Id("FRAN")},
    {"Tag", Id("TAGS")},
    {"Text", Id("TEXT")},
    {"Time Scale", Id("TIME")},
};
} // namespace

bool RegisterActionName(uint32_t typeIdentifier, const char* displayName)
{
    return Append(ActionNameRegistry(), typeIdentifier, displayName);
}

bool RegisterComponentName(uint32_t typeIdentifier, const char* displayName)
{
    return Append(ComponentNameRegistry(), typeIdentifier, displayName);
}

NameRegistryView GetSortedActionNameRegistry()
{
    return SortedView(ActionNameRegistry());
}

NameRegistryView GetSortedComponentNameRegistry()
{
    return SortedView(ComponentNameRegistry());
}

// Nothing here looks for an earlier run: a second one would append both tables again and leave
// each name twice, 118 action and 64 component entries from the tables alone.
void RegisterPaletteNames()
{
    for (const PaletteName& entry : kActionNames)
    {
        RegisterActionName(entry.type, entry.name);
    }
    for (const PaletteName& entry : kComponentNames)
    {
        RegisterComponentName(entry.type, entry.name);
    }
}
} // namespace Tvr
