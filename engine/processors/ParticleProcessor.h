#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <set>

namespace Tvr
{
class GameObject;
class ParticleComponent;
class RenderContext;

// Advances particle emitters and queues their particles: every frame each emitter on an enabled object
// writes one instance record per live particle into a block of the render context's vertex array kept
// under its identifier, and one `Particles` command draws the block as instances. In the editor only the
// emitters of the selected objects (and emitters linked to them) play; the others are held paused.
class ParticleProcessor : public ProcessorKind<MakeTypeID("PART"), "ParticleProcessor", ProcessorPhase::Phase4>
{
public:
    void Process() override;

    // Rebuilds the preview set from the selection when the selection changed.
    void UpdateEditorPreview();
    // The vertex offset of the emitter's instance block of "Max Particles" slots, reserved or kept.
    static int ReserveInstanceBlock(RenderContext& context, const ParticleComponent& emitter);
    static void SubmitParticles(RenderContext& context, const ParticleComponent& emitter, const GameObject& object,
                                int blockOffset, bool editor);
    const std::set<uint64_t>& GetPreviewObjects() const { return mPreviewObjects; }

private:
    std::set<uint64_t> mPreviewObjects;
    uint64_t mSelectionSignature = 0;
};
} // namespace Tvr
