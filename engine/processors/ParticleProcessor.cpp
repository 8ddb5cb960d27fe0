#include "engine/processors/ParticleProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ParticleComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SelectionManager.h"

namespace Tvr
{
namespace
{
constexpr uint64_t kFlagIgnorePan = 1u << 1;
constexpr uint64_t kFlagIgnoreZoom = 1u << 2;

// The emitter's image, or the render context's "SoftDot" when it has none.
HandleBase TextureImage(const RenderContext& context, const ParticleComponent& emitter)
{
    return emitter.GetImage().Valid() ? static_cast<HandleBase>(emitter.GetImage()) : context.GetSoftDotTexture();
}
} // namespace

int ParticleProcessor::ReserveInstanceBlock(RenderContext& context, const ParticleComponent& emitter)
{
    const uint64_t id = emitter.GetUniqueID();
    const int count = emitter.GetMaxParticles();
    const int offset = context.GetVertexOffsetForMesh(id);
    if (offset != -1 && context.GetVertexCountForMesh(id) == count)
    {
        return offset;
    }
    if (offset != -1)
    {
        context.DiscardMesh(id);
    }
    int block = context.FindFreeVertexOffset(count);
    if (block < 0)
    {
        block = context.AllocateVerts(count);
    }
    context.RegisterMesh(id, block, count);
    return block;
}

void ParticleProcessor::SubmitParticles(RenderContext& context, const ParticleComponent& emitter,
                                        const GameObject& object, int blockOffset, bool editor)
{
    const HandleBase image = TextureImage(context, emitter);
    const auto* pixels = dynamic_cast<const ImageAsset*>(image.Get());
    Mesh mesh = CommandRecord(RenderCommands::Particles, static_cast<uint64_t>(blockOffset));
    mesh.vertexCount = emitter.GetLiveCount();
    mesh.textureId = context.GetTextureHandle(image);
    const bool sized = pixels != nullptr && !pixels->GetLevels().empty();
    mesh.scaleX = sized ? static_cast<float>(pixels->GetWidth()) : 0.0f;
    mesh.scaleY = sized ? static_cast<float>(pixels->GetHeight()) : 0.0f;
    mesh.layer = object.GetLayer();
    mesh.tint = Color::WHITE;
    mesh.parameters[0] = emitter.GetReduceOverdraw() ? 1.0f : 0.0f;
    mesh.ignoreZoom = !editor && (object.GetFlags() & kFlagIgnoreZoom) != 0;
    mesh.ignorePan = !editor && (object.GetFlags() & kFlagIgnorePan) != 0;
    mesh.blendMode = emitter.GetBlending();
    context.DrawMesh(mesh);
}

void ParticleProcessor::UpdateEditorPreview()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    if (!selection.Valid())
    {
        return;
    }
    const uint64_t signature = selection->GetSelectionSignature();
    if (signature == mSelectionSignature)
    {
        return;
    }
    mPreviewObjects.clear();
    for (const Handle<GameObject>& object : selection->GetSelectedObjects())
    {
        if (object.Valid() && object->GetComponent<ParticleComponent>().Valid())
        {
            mPreviewObjects.insert(object->GetPersistentIdentifier());
        }
    }
    mSelectionSignature = signature;
}

void ParticleProcessor::Process()
{
    const int pool = GetPool();
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetRenderContext().Valid() || !root->GetTimeManager().Valid())
    {
        return;
    }
    RenderContext& context = *root->GetRenderContext().Get();
    TimeManager& time = *root->GetTimeManager().Get();
    const bool editor = root->GetMode() == AppRoot::Mode::Editor;
    if (editor)
    {
        UpdateEditorPreview();
    }
    const int count = GetPairCount();
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        ParticleComponent* emitter = ComponentAs<ParticleComponent>(pair.first);
        const Handle<GameObject>& object = pair.second;
        if (emitter == nullptr || !object.Valid())
        {
            continue;
        }
        ParticleComponent& c = *emitter;
        const bool enabled = object->GetEnabled();
        if (!enabled || c.GetMaxParticles() < 1)
        {
            if (!enabled && c.GetRewindWhenDisabled())
            {
                c.Rewind();
            }
            continue;
        }
        if (editor)
        {
            if (mPreviewObjects.count(object->GetPersistentIdentifier()) != 0)
            {
                if (c.GetPlayState() == ParticleComponent::Paused)
                {
                    c.Play();
                }
            }
            else
            {
                c.Pause();
            }
        }
        const int block = ReserveInstanceBlock(context, c);
        ParticleComponent::EmitterConstants constants;
        // The emitter sits where the object's image is drawn: at the pivot, turned with the object.
        c.ResolveConstants(PlaceAtPivot(*object.Get()).position, constants);

        const Handle<GameObject> source = ResolveGameObjectReference(object, c.GetLinkReference());
        if (source.Valid())
        {
            const Handle<ParticleComponent> linked = source->GetComponent<ParticleComponent>();
            if (linked.Valid() && linked.Get() != &c)
            {
                constants.linked = linked;
                if (!mPreviewObjects.empty() && mPreviewObjects.count(source->GetPersistentIdentifier()) != 0)
                {
                    // A linked chain follows its previewed source from the next frame on.
                    mPreviewObjects.insert(object->GetPersistentIdentifier());
                }
            }
        }
        const bool reseeded = c.AllocateParticles(constants);
        const float step =
            c.GetPlayState() == ParticleComponent::Paused ? 0.0f : GetObjectClockDelta(*object.Get(), time);
        if (step > 0.0f || reseeded || c.ActiveCountChanged(constants))
        {
            float* out = reinterpret_cast<float*>(context.GetVertices() + block);
            c.Advance(step, constants, out);
            if (c.GetLiveCount() > 0)
            {
                context.MarkVertexRangeChanged(block, c.GetLiveCount());
            }
        }
        if (step > 0.0f && (c.GetLiveCount() > 0 || c.GetPlayState() == ParticleComponent::Playing))
        {
            time.NoteTimeDriven();
        }
        if (c.GetLiveCount() > 0)
        {
            SubmitParticles(context, c, *object.Get(), block, editor);
        }
    }
}
} // namespace Tvr
