#include "engine/components/RenderBoundsComponent.h"

#include "engine/components/HitRegionComponent.h"
#include "engine/core/Archive.h"

namespace Tvr
{
const SettingTable<RenderBoundsComponent>& RenderBoundsComponent::Settings()
{
    using Row = SettingRow<RenderBoundsComponent>;
    static const Row rows[] = {
        Setting<&RenderBoundsComponent::mBoundsMode>(kSettingPayload)
            .Flags(kSettingDocumentOnly | kSettingKeepWhenMissing)
            .Writes(
                [](const RenderBoundsComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    if (io.forPlay)
                    {
                        return -1;
                    }
                    const uint8_t mode = static_cast<uint8_t>(kind.mBoundsMode & 0xFF);
                    return io.archive->Add(tag, parent, &mode, sizeof(mode), true);
                })
            .Reads(
                [](RenderBoundsComponent& kind, const Row&, const SettingIO& io, int index)
                {
                    int8_t mode = 0;
                    // A damaged entry without its byte must not read past the archive's data.
                    if (io.archive->ReadValue(index, mode))
                    {
                        kind.mBoundsMode = mode;
                    }
                }),
    };
    static const SettingTable<RenderBoundsComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), nullptr, nullptr, SettingEntryForm::Payload), rows);
    return table;
}

void RenderBoundsComponent::Init()
{
    ComponentKind::Init();
    mWidth = sWidth;
    mMeshFrame = -1;
    mColor = Color::WHITE;
    mOnlyWhenSelected = true;
}

void RenderBoundsComponent::Shutdown()
{
    ComponentKind::Shutdown();
    mMeshFrame = -1;
    DiscardComponentMesh(GetPool(), GetUniqueID());
}
} // namespace Tvr
