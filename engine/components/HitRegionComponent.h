#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"

#include <cstdint>

namespace Tvr
{
// Marks the object's bounds region as a hit region, which the editor draws as a translucent filled shape.
// Nothing of it is stored but its presence, and archives made for play leave it out.
class HitRegionComponent : public ComponentKind<HitRegionComponent, MakeTypeID("HTRG")>
{
public:
    // Editor documents: the common entry (payload: the type identifier). For play: nothing, -1.
    static const SettingTable<HitRegionComponent>& Settings();
    void Init() override;
    // Discards the drawing mesh the editor keeps under the component's unique identifier.
    void Shutdown() override;

    int32_t GetMeshFrame() const { return mMeshFrame; }
    void SetMeshFrame(int32_t frame) { mMeshFrame = frame; }
    const Color& GetFillColor() const { return mFillColor; }
    void SetFillColor(const Color& color) { mFillColor = color; }

private:
    // The time manager's frame number of the last mesh build; -1 = never built.
    int32_t mMeshFrame = -1;
    Color mFillColor = Color::WHITE;
};

// Forgets the mesh the pool's render context keeps under the identifier; nothing without an engine instance.
void DiscardComponentMesh(int pool, uint64_t identifier);
} // namespace Tvr
