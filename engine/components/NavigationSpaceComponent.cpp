/*
 * Keeps a navigation grid in step with a list of region objects and answers route queries from it.
 * Refresh gathers the regions' bounds and rebuilds the grid only when they or the cell size differ
 * from the last build, then raises the version by which route holders notice the change. FindPath
 * uses the grid as last built, so Refresh has to be called first. The settings table saves, loads,
 * shows and edits the same region list.
 */
#include "engine/components/NavigationSpaceComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"

#include <algorithm>
#include <utility>

namespace Tvr
{
namespace
{
constexpr int32_t kTagRegion = MakeTypeID("NSRG");
} // namespace

const SettingTable<NavigationSpaceComponent>& NavigationSpaceComponent::Settings()
{
    using Self = NavigationSpaceComponent;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // A list entry holding the count, one child a region; written after the gap.
        CustomSetting<Self>("NSRL")
            .ShownAs(kTagRegion, "Regions", FieldType::ObjectReference)
            .ArraySize(kMaxRegions)
            .WrittenAt(1)
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // The count is the entry's own value and the regions are its children; Reads
                    // goes by the number of children, not by this count.
                    const int list = io.archive->AddValue(tag, parent, static_cast<int32_t>(kind.mRegions.size()));
                    for (const Handle<GameObjectReference>& region : kind.mRegions)
                    {
                        SettingCodec<Handle<GameObjectReference>>::Write(*io.archive, list, kTagRegion, region);
                    }
                    return list;
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    // Cleared first so that loading replaces the list. A negative index, meaning
                    // no entry, leaves it empty.
                    kind.mRegions.clear();
                    const int count = index >= 0 ? io.archive->GetChildCount(index) : 0;
                    for (int i = 0; i < count; ++i)
                    {
                        // A child too short for an identifier still holds its place in the list, unset.
                        uint64_t value = 0;
                        io.archive->ReadValue(io.archive->GetChildID(index, i), value);
                        kind.mRegions.push_back(GameObjectReference::CreateMonitoredReference(value, kind.GetPool()));
                    }
                })
            .Shows(
                [](const Self& kind, const Row&, FieldInstance& field, int pool)
                {
                    // Shows no more regions than the field has room for; the list itself is not
                    // shortened.
                    const int count = std::min(static_cast<int>(kind.mRegions.size()), field.entryCapacity);
                    field.entryCount = count;
                    for (int i = 0; i < count && field.value.entries != nullptr; ++i)
                    {
                        field.value.entries[i].value.objectID =
                            GetObjectIDFromReference(kind.mRegions[static_cast<size_t>(i)], pool);
                    }
                })
            .Applies(
                [](Self& kind, const Row&, const FieldInstance& field, int pool)
                {
                    if (!field.modified || field.value.entries == nullptr)
                    {
                        return;
                    }
                    // A negative count becomes 0, which empties the list; a large one is cut to
                    // the smaller of the field's capacity and the region limit.
                    const int count = std::clamp(field.entryCount, 0, std::min(field.entryCapacity, kMaxRegions));
                    for (int i = 0; i < count; ++i)
                    {
                        if (static_cast<int>(kind.mRegions.size()) < i + 1)
                        {
                            kind.mRegions.push_back(GameObjectReference::CreateMonitoredReference(0, pool));
                        }
                        ApplyShownObjectID(kind.mRegions[static_cast<size_t>(i)],
                                           field.value.entries[i].value.objectID);
                    }
                    // The loop has already grown the list to at least the count, so this only
                    // drops the tail and adds no empty handles. With three regions and a count of
                    // 2 the third goes; with one region and a count of 3 the loop has made two
                    // more.
                    kind.mRegions.resize(static_cast<size_t>(count));
                }),
        SettingMissingAs<&Self::mMinimumGap, 0>("NSGP", 20.0).Shown("Minimum Gap", FieldType::Float),
    };
    static const SettingTable<Self> table(ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Navigation Space",
                                                         "Marks a walkable area, made of the bounds of region objects, "
                                                         "across which navigation plans characters' routes."),
                                          rows);
    return table;
}

void NavigationSpaceComponent::Init()
{
    ComponentKind::Init();
    // Differs from any cell size other than -1, so the first Refresh builds even with no regions,
    // where RegionsMatch alone would report nothing to do.
    mBuiltCellSize = -1.0f;
    mVersion = 0;
    // Refresh uses frame 0 when there is no time manager, so starting from 0 would make it return
    // before its first build.
    mRefreshFrame = UINT32_MAX;
}

void NavigationSpaceComponent::AddRegion(const Handle<GameObject>& region)
{
    // An invalid object still adds an entry, holding 0, rather than being skipped.
    mRegions.push_back(GameObjectReference::CreateMonitoredReference(
        region.Valid() ? region->GetPersistentIdentifier() : 0, GetPool()));
}

/* Grid */

void NavigationSpaceComponent::GatherRegions(const Handle<GameObject>& spaceObject, std::vector<Region>& out) const
{
    out.clear();
    out.reserve(mRegions.size());
    for (const Handle<GameObjectReference>& reference : mRegions)
    {
        const Handle<GameObject> region = ResolveGameObjectReference(spaceObject, reference);
        // A missing or disabled object gives a default region instead of being left out. The
        // output thus keeps one entry per reference in list order, which RegionsMatch relies on,
        // and switching an object on or off can show up as a change.
        out.push_back(region.Valid() && region->GetEnabled() ? region->GetWorldBounds() : Region());
    }
}

// Compares by position, so the same regions in another order count as a change.
bool NavigationSpaceComponent::RegionsMatch(const std::vector<Region>& regions) const
{
    if (regions.size() != mBuiltRegions.size())
    {
        return false;
    }
    for (size_t i = 0; i < regions.size(); ++i)
    {
        if (!regions[i].Equals(mBuiltRegions[i]))
        {
            return false;
        }
    }
    return true;
}

void NavigationSpaceComponent::Refresh(const Handle<GameObject>& spaceObject)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const uint32_t frame =
        root.Valid() && root->GetTimeManager().Valid() ? root->GetTimeManager()->GetFrameCounter() : 0;
    if (frame == mRefreshFrame)
    {
        return;
    }
    // Marked before the work, so further calls in the same frame return at once, and a region
    // moved after the first call is picked up in a later frame.
    mRefreshFrame = frame;
    std::vector<Region> regions;
    GatherRegions(spaceObject, regions);
    const double gap = mMinimumGap.Get(GetPool());
    const float cellSize = static_cast<float>(gap * kCellSizeFactor);
    if (cellSize == mBuiltCellSize && RegionsMatch(regions))
    {
        return;
    }
    // A result of 2 is logged but still recorded as built below, so the message returns only once
    // the regions or the gap change, not on every frame.
    if (mGrid.Build(regions, cellSize) == 2)
    {
        LogAuthoringError(GetPool(),
                          "** The navigation space '%s' is too large to prepare at a minimum gap of %g. Use a larger "
                          "minimum gap, or a smaller space.",
                          spaceObject.Valid() ? spaceObject->GetName()->CString() : "", gap);
    }
    // The move empties the local list, so it has to follow Build, which reads it.
    mBuiltRegions = std::move(regions);
    mBuiltCellSize = cellSize;
    ++mVersion;
}

bool NavigationSpaceComponent::FindPath(const Vector2& start, const Vector2& goal, float radius, bool stayAwayFromWalls,
                                        std::vector<Vector2>& points)
{
    return mGrid.FindPath(start, goal, radius, stayAwayFromWalls, points);
}
} // namespace Tvr
