/*
 * Sets up a hit region's archive entry and start-up state, and clears its drawing mesh from the
 * render context when it shuts down.
 */
#include "engine/components/HitRegionComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/render/RenderContext.h"

namespace Tvr
{
const SettingTable<HitRegionComponent>& HitRegionComponent::Settings()
{
    static const SettingRow<HitRegionComponent> rows[] = {
        DocumentOnlyEntry<HitRegionComponent, SettingEntryForm::TypeIdentifier>(),
    };
    static const SettingTable<HitRegionComponent> table(
        ComponentFacts(MakeTypeID("HTRG"), nullptr, nullptr, SettingEntryForm::Payload), rows);
    return table;
}

void HitRegionComponent::Init()
{
    ComponentKind::Init();
    mMeshFrame = -1;
    // Replaces the white of the member initialiser, so a colour set before Init is lost.
    mFillColor = Color(0.0f, 0.0f, 1.0f, 0.2f);
}

void HitRegionComponent::Shutdown()
{
    DiscardComponentMesh(GetPool(), GetUniqueID());
    ComponentKind::Shutdown();
}

void DiscardComponentMesh(int pool, uint64_t identifier)
{
    // Tested before GetInstance, so a component shut down in a pool without an engine instance
    // asks for none.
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
