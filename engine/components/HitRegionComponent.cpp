#include "engine/components/HitRegionComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/render/RenderContext.h"

namespace Tvr
{
HitRegionComponent::HitRegionComponent() = default;

HitRegionComponent::~HitRegionComponent() = default;

void HitRegionComponent::Init()
{
    mMeshFrame = -1;
    mFillColor = Color(0.0f, 0.0f, 1.0f, 0.2f);
}

void HitRegionComponent::Shutdown()
{
    DiscardComponentMesh(GetPool(), GetUniqueID());
}

int HitRegionComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    return forPlay ? -1 : GameComponent::Serialize(archive, parent, forPlay);
}

void DiscardComponentMesh(int pool, uint64_t identifier)
{
    if (!AppRoot::IsInstanceValid(pool))
    {
        return;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<RenderContext> context = root.Valid() ? root->GetRenderContext() : Handle<RenderContext>();
    if (context.Valid())
    {
        context->DiscardMesh(identifier);
    }
}
} // namespace Tvr
