#include "engine/components/PendingComponent.h"

#include "engine/actions/PendingAction.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"

namespace Tvr
{
namespace
{
struct PendingKind
{
    int32_t type;
    StructDescription description;
};

// Kinds with a null name have no description and keep the common entry form (payload: the type).
const PendingKind kPendingKinds[] = {
    {MakeTypeID("ANIM"), {MakeTypeID("ANIM"), "Animation", nullptr, 0, nullptr}},
    {MakeTypeID("CNIM"), {MakeTypeID("CNIM"), "Camera", nullptr, 0, nullptr}},
    {MakeTypeID("CSHK"), {MakeTypeID("CSHK"), "ScreenShake", nullptr, 0, nullptr}},
    {MakeTypeID("DGFL"), {MakeTypeID("DGFL"), "Dialog Flow", nullptr, 0, nullptr}},
    {MakeTypeID("FLIP"), {MakeTypeID("FLIP"), "Flipbook", nullptr, 0, nullptr}},
    {MakeTypeID("FOPA"), {MakeTypeID("FOPA"), "Follow Path", nullptr, 0, nullptr}},
    {MakeTypeID("FRAN"), {MakeTypeID("FRAN"), "Sprite Animation", nullptr, 0, nullptr}},
    {MakeTypeID("NVCH"), {MakeTypeID("NVCH"), nullptr, nullptr, 0, nullptr}},
    {MakeTypeID("NVSP"), {MakeTypeID("NVSP"), "Navigation Space", nullptr, 0, nullptr}},
    {MakeTypeID("PART"), {MakeTypeID("PART"), "Particle Emitter", nullptr, 0, nullptr}},
    {MakeTypeID("PHYS"), {MakeTypeID("PHYS"), "Physics Body", nullptr, 0, nullptr}},
    {MakeTypeID("PSCN"), {MakeTypeID("PSCN"), "Physics Constraint", nullptr, 0, nullptr}},
    {MakeTypeID("PSHP"), {MakeTypeID("PSHP"), "Physics Shape", nullptr, 0, nullptr}},
    {MakeTypeID("PTHC"), {MakeTypeID("PTHC"), "Path", nullptr, 0, nullptr}},
    {MakeTypeID("SNDC"), {MakeTypeID("SNDC"), "Looping Sound", nullptr, 0, nullptr}},
    {MakeTypeID("TEXT"), {MakeTypeID("TEXT"), "Text Box", nullptr, 0, nullptr}},
    {MakeTypeID("TIME"), {MakeTypeID("TIME"), "Time Scale", nullptr, 0, nullptr}},
};

const PendingKind* FindPendingKind(uint32_t type)
{
    for (const PendingKind& kind : kPendingKinds)
    {
        if (static_cast<uint32_t>(kind.type) == type)
        {
            return &kind;
        }
    }
    return nullptr;
}
} // namespace

const StructDescription* PendingComponent::Describe()
{
    const PendingKind* kind = FindPendingKind(mType);
    return kind != nullptr && kind->description.name != nullptr ? &kind->description : nullptr;
}

const char* PendingComponent::GetDisplayName(uint32_t type)
{
    const PendingKind* kind = FindPendingKind(type);
    return kind != nullptr ? kind->description.name : nullptr;
}

int PendingComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    if (mStored.Valid() && mStored->GetEntryCount() > 0)
    {
        return CopyArchiveEntry(*mStored.Get(), 0, *archive.Get(), parent);
    }
    const PendingKind* kind = FindPendingKind(mType);
    if (kind == nullptr || kind->description.name == nullptr)
    {
        return GameComponent::Serialize(archive, parent, forPlay);
    }
    return AddComponentEntry(archive, mType, parent);
}

void PendingComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    mStored = Handle<Archive>(ObjectTracker::CreateObject<Archive>(GetPool()));
    CopyArchiveEntry(*archive.Get(), entry, *mStored.Get(), -1);
}
} // namespace Tvr
