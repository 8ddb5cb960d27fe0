/*
 * Queues one Mesh record for each enabled object with a chosen effect, used as a command rather
 * than as geometry: vertexOffset holds a RenderCommands value and parameters hold the effect's
 * settings. Process fills the common fields, then a switch on the effect number picks the command
 * and packs its values through SetParameters, with Read resolving references and Switch turning
 * flags into floats. Two kinds also reuse scaleX and scaleY for settings. Noise carries its time
 * from one component to the next, and across frames, in mLastNoiseTime.
 */
#include "engine/processors/RenderEffectProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
namespace
{
float Read(ValueReference& value, int pool)
{
    return static_cast<float>(value.Get(pool));
}

float Switch(bool on)
{
    return on ? 1.0f : 0.0f;
}

// Writes all four slots, and each case of the switch calls it, so no record goes out with a slot
// unset. Slots for which an effect has no value get a fixed 0 or 1.
void SetParameters(Mesh& mesh, float a, float b, float c, float d)
{
    mesh.parameters[0] = a;
    mesh.parameters[1] = b;
    mesh.parameters[2] = c;
    mesh.parameters[3] = d;
}
} // namespace

void RenderEffectProcessor::Init()
{
    mLastNoiseTime = 0.0f;
}

void RenderEffectProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(*this);
    if (!root.Valid())
    {
        return;
    }
    const auto pairCount = static_cast<int32_t>(componentPairs.size());
    RenderContext& context = *root->GetRenderContext().Get();

    // The size is read again on each turn: pairs appended during the pass wait for the next frame,
    // and a list that shrinks ends the loop early.
    for (int32_t i = 0; i < pairCount && i < static_cast<int32_t>(componentPairs.size()); ++i)
    {
        auto* effect = ComponentAs<RenderEffectComponent>(componentPairs[i].first);
        const GameObject* object = componentPairs[i].second.Get();
        // Effect 0 queues nothing: it is skipped here and so never reaches the default case below.
        if (effect == nullptr || object == nullptr || !object->GetEnabled() || effect->GetEffect() == 0)
        {
            continue;
        }
        const int pool = effect->GetPool();
        const DrawPlacement placement = PlaceAtPivot(*object);
        Mesh mesh;
        // A record with no vertices is dropped when queued, so the command claims one.
        mesh.vertexCount = 1;
        mesh.textureId = 0;
        mesh.x = placement.position.x;
        mesh.y = placement.position.y;
        mesh.scaleX = placement.scale.x;
        mesh.scaleY = placement.scale.y;
        mesh.layer = object->GetLayer();
        mesh.rotation = placement.rotation;
        mesh.tint = Color(0.0f, 0.0f, 0.0f, 1.0f);
        mesh.identifier = 0;
        mesh.blendMode = 1;
        mesh.filter = 0;
        RenderCommands command = RenderCommands(0);
        switch (effect->GetEffect())
        {
        case 1:
            command = RenderCommands::Bloom;
            SetParameters(mesh, Read(effect->GetIntensity(), pool), Read(effect->GetThreshold(), pool), 1.0f, 1.0f);
            break;
        case 2:
            command = RenderCommands::Blur;
            SetParameters(mesh, Read(effect->GetBlurAmount(), pool), 0.0f, 1.0f, 1.0f);
            break;
        case 3:
            command = RenderCommands::Noise;
            // The result is stored before it is used, so a second noise component in the same
            // frame continues from the time the first one got.
            mLastNoiseTime = effect->GetNoiseTime(mLastNoiseTime);
            SetParameters(mesh, Read(effect->GetNoiseAlpha(), pool), Switch(effect->GetNoiseBlackAndWhite()),
                          static_cast<float>(effect->GetNoiseBlending()), mLastNoiseTime);
            break;
        case 4:
            command = RenderCommands::ColorControl;
            SetParameters(mesh, Read(effect->GetHue(), pool), Read(effect->GetSaturation(), pool),
                          Read(effect->GetValue(), pool), 1.0f);
            // Brightness and contrast overwrite the placement's scale set above, so these lines
            // must stay after it.
            mesh.scaleX = Read(effect->GetBrightness(), pool);
            mesh.scaleY = Read(effect->GetContrast(), pool);
            break;
        case 5:
            command = RenderCommands::ColorDesaturate;
            SetParameters(mesh, Read(effect->GetDesaturation(), pool), Switch(effect->GetDesaturationApplyThreshold()),
                          Read(effect->GetDesaturationThreshold(), pool), 1.0f);
            break;
        case 6:
            command = RenderCommands::ColorSepiaTone;
            SetParameters(mesh, 0.0f, 0.0f, 1.0f, 1.0f);
            break;
        case 7:
            command = RenderCommands::ColorFilmic;
            SetParameters(mesh, 0.0f, 0.0f, 1.0f, 1.0f);
            break;
        case 8:
        {
            command = RenderCommands::ColorChromaticAberration;
            // Both values are divided by 100 and then mirrored: 5 and 2 give 0.05, 0.02, -0.05,
            // -0.02.
            const float h = Read(effect->GetAberrationHorizontal(), pool) / 100.0f;
            const float v = Read(effect->GetAberrationVertical(), pool) / 100.0f;
            SetParameters(mesh, h, v, -h, -v);
            break;
        }
        case 9:
            command = RenderCommands::VHS;
            SetParameters(mesh, Read(effect->GetVhsNoiseBoost(), pool), Read(effect->GetVhsTrackingError(), pool),
                          Read(effect->GetVhsVignetteFlicker(), pool), Switch(effect->GetVhsVignette()));
            mesh.scaleX = Switch(effect->GetVhsScreenDistortion());
            mesh.scaleY = Switch(effect->GetVhsScanLines());
            break;
        case 10:
            command = RenderCommands::Pixelate;
            SetParameters(mesh, Read(effect->GetPixelateGranularity(), pool), 0.0f, 1.0f, 1.0f);
            break;
        case 11:
            command = RenderCommands::DistortWave;
            SetParameters(mesh, Read(effect->GetWaveStrength(), pool), Read(effect->GetWaveFrequency(), pool),
                          Read(effect->GetWaveSpeed(), pool), 1.0f);
            break;
        case 12:
            command = RenderCommands::DistortSphere;
            // Mode 1 sends 1; any other mode sends 0.
            SetParameters(mesh, Read(effect->GetSphereAmount(), pool), Switch(effect->GetSphereMode() == 1), 1.0f,
                          1.0f);
            break;
        default:
            // An unknown kind: a one-vertex plain record, which draws nothing.
            SetParameters(mesh, 0.0f, 0.0f, 1.0f, 1.0f);
            break;
        }
        // Set after the switch so that one line serves all kinds; an unknown kind leaves the
        // command at 0.
        mesh.vertexOffset = static_cast<int32_t>(command);
        context.DrawMesh(mesh);
    }
}
} // namespace Tvr
