#include "engine/components/NavigationSpaceComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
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
constexpr int32_t kTagRegionList = MakeTypeID("NSRL");
constexpr int32_t kTagMinimumGap = MakeTypeID("NSGP");

const FieldInfo kFields[] = {
    {kTagRegion, "Regions", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0,
     NavigationSpaceComponent::kMaxRegions, 0.0f, 0.0f, 0.0f},
    {kTagMinimumGap, "Minimum Gap", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(NavigationSpaceComponent::kTypeIdentifier),
                                        "Navigation Space", nullptr, 2, kFields};
} // namespace

NavigationSpaceComponent::NavigationSpaceComponent() : mFields(sDescription) {}

NavigationSpaceComponent::~NavigationSpaceComponent() = default;

void NavigationSpaceComponent::Init()
{
    mMinimumGap = ValueReference(20.0);
    mBuiltCellSize = -1.0f;
    mVersion = 0;
    mRefreshFrame = UINT32_MAX;
    mFields.Make();
}

void NavigationSpaceComponent::Shutdown()
{
    mFields.Free();
}

void NavigationSpaceComponent::AddRegion(const Handle<GameObject>& region)
{
    mRegions.push_back(GameObjectReference::CreateMonitoredReference(
        region.Valid() ? region->GetPersistentIdentifier() : 0, GetPool()));
}

/* Fields and archive */

FieldInstance* NavigationSpaceComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* field = mFields.Find(fields, kTagRegion))
    {
        const int count = std::min(static_cast<int>(mRegions.size()), field->entryCapacity);
        field->entryCount = count;
        for (int i = 0; i < count && field->value.entries != nullptr; ++i)
        {
            field->value.entries[i].value.objectID =
                GetObjectIDFromReference(mRegions[static_cast<size_t>(i)], GetPool());
        }
    }
    if (FieldInstance* field = mFields.Find(fields, kTagMinimumGap))
    {
        mMinimumGap.InitFieldInstance(field, &kFields[1]);
    }
    return mFields.Give(duplicate);
}

void NavigationSpaceComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const FieldInstance* regions = mFields.Find(fields, kTagRegion);
    if (regions != nullptr && regions->modified && regions->value.entries != nullptr)
    {
        const int count = std::clamp(regions->entryCount, 0, std::min(regions->entryCapacity, kMaxRegions));
        for (int i = 0; i < count; ++i)
        {
            if (static_cast<int>(mRegions.size()) < i + 1)
            {
                mRegions.push_back(GameObjectReference::CreateMonitoredReference(0, GetPool()));
            }
            SetGameObjectReferenceFromObjectID(mRegions[static_cast<size_t>(i)],
                                               regions->value.entries[i].value.objectID);
        }
        mRegions.resize(static_cast<size_t>(count));
    }
    if (const FieldInstance* field = mFields.Find(fields, kTagMinimumGap))
    {
        mMinimumGap.UpdateByFieldInstance(field, &kFields[1], GetPool());
    }
}

const StructDescription* NavigationSpaceComponent::Describe()
{
    return &sDescription;
}

int NavigationSpaceComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return entry;
    }
    AddComponentReference(*archive.Get(), kTagMinimumGap, entry, mMinimumGap);
    const int list = archive->AddValue(kTagRegionList, entry, static_cast<int32_t>(mRegions.size()));
    for (const Handle<GameObjectReference>& region : mRegions)
    {
        archive->AddValue(kTagRegion, list, region.Valid() ? region->GetValue() : uint64_t{0});
    }
    return entry;
}

void NavigationSpaceComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid())
    {
        return;
    }
    ReadComponentReference(*archive.Get(), entry, kTagMinimumGap, mMinimumGap, GetPool(), 0.0);
    mRegions.clear();
    if (entry < 0)
    {
        return;
    }
    const int list = archive->FindChildIDByType(kTagRegionList, entry);
    if (list < 0)
    {
        return;
    }
    const int count = archive->GetChildCount(list);
    for (int i = 0; i < count; ++i)
    {
        // A child too short for an identifier still holds its place in the list, unset.
        uint64_t value = 0;
        archive->ReadValue(archive->GetChildID(list, i), value);
        mRegions.push_back(GameObjectReference::CreateMonitoredReference(value, GetPool()));
    }
}

/* Grid */

void NavigationSpaceComponent::GatherRegions(const Handle<GameObject>& spaceObject, std::vector<Region>& out) const
{
    out.clear();
    out.reserve(mRegions.size());
    for (const Handle<GameObjectReference>& reference : mRegions)
    {
        const Handle<GameObject> region = ResolveGameObjectReference(spaceObject, reference);
        out.push_back(region.Valid() && region->GetEnabled() ? region->GetWorldBounds() : Region());
    }
}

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
    mRefreshFrame = frame;
    std::vector<Region> regions;
    GatherRegions(spaceObject, regions);
    const double gap = mMinimumGap.Get(GetPool());
    const float cellSize = static_cast<float>(gap * kCellSizeFactor);
    if (cellSize == mBuiltCellSize && RegionsMatch(regions))
    {
        return;
    }
    if (mGrid.Build(regions, cellSize) == 2)
    {
        LogAuthoringError(GetPool(),
                          "** The navigation space '%s' is too large to prepare at a minimum gap of %g. Use a larger "
                          "minimum gap, or a smaller space.",
                          spaceObject.Valid() ? spaceObject->GetName()->CString() : "", gap);
    }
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
