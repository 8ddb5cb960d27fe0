#include "engine/components/RenderBoundsComponent.h"

#include "engine/components/HitRegionComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"

namespace Tvr
{
RenderBoundsComponent::RenderBoundsComponent() = default;

RenderBoundsComponent::~RenderBoundsComponent() = default;

void RenderBoundsComponent::Init()
{
    mWidth = sWidth;
    mMeshFrame = -1;
    mColor = Color::WHITE;
    mBoundsMode = 0;
    mOnlyWhenSelected = true;
}

void RenderBoundsComponent::Shutdown()
{
    mMeshFrame = -1;
    DiscardComponentMesh(GetPool(), GetUniqueID());
}

int RenderBoundsComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (forPlay || !archive.Valid())
    {
        return -1;
    }
    const uint8_t mode = static_cast<uint8_t>(mBoundsMode & 0xFF);
    return archive->Add(static_cast<int>(kTypeIdentifier), parent, &mode, sizeof(mode), true);
}

void RenderBoundsComponent::Deserialize(Handle<Archive> archive, int entry)
{
    int8_t mode = 0;
    // A damaged entry without its byte must not read past the archive's data.
    if (archive.Valid() && archive->ReadValue(entry, mode))
    {
        mBoundsMode = mode;
    }
}
} // namespace Tvr
