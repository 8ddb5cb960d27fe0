// Drawing one engine context's frame: plain records as textured triangle lists, command records as
// effects, clip captures and draws, and instanced particles. Sections:
//   [SECTION] Blend states, samplers and programs
//   [SECTION] DrawMeshes
//   [SECTION] Plain records
//   [SECTION] Clip captures and draws
//   [SECTION] Particles
//   [SECTION] Effects
#include "client/backend/Bloom.h"
#include "client/backend/Blur.h"
#include "client/backend/ClipBlit.h"
#include "client/backend/ColorAdjustment.h"
#include "client/backend/Distortion.h"
#include "client/backend/Noise.h"
#include "client/backend/Outline.h"
#include "client/backend/OutlinePass.h"
#include "client/backend/ParticleBlit.h"
#include "client/backend/Pixelate.h"
#include "client/backend/RenderSystem_Base.h"
#include "client/backend/VHS.h"
#include "client/render/RenderProgram.h"
#include "client/render/Texture.h"
#include "engine/setup/HostInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
using Tvr::Mesh;
using Tvr::RenderCommands;
using Tvr::Gpu::BlendFactor;

// Alpha is not among the written channels, so plain records leave the alpha of the frame as it
// was.
constexpr uint64_t kPlainBase = Tvr::Gpu::kStateWriteRgb | 0; // blend equation add is 0

// Colour factors come first, then the alpha factors, each pair in the order source, destination.
constexpr uint64_t Blend(BlendFactor srcRgb, BlendFactor dstRgb, BlendFactor srcA, BlendFactor dstA)
{
    return kPlainBase | Tvr::Gpu::stateBlendFuncSeparate(srcRgb, dstRgb, srcA, dstA);
}

// Blends premultiplied colour, despite the name: the source is added as it is and the frame is
// scaled by 1 - alpha. A source of 0.3 with alpha 0.5 over 0.4 gives 0.3 + 0.2 = 0.5.
constexpr uint64_t kOpaque =
    Blend(BlendFactor::One, BlendFactor::InvSrcAlpha, BlendFactor::One, BlendFactor::InvSrcAlpha);
// Straight alpha: the blend itself multiplies the source by its alpha. A source of 0.6 with alpha
// 0.5 over 0.4 gives 0.3 + 0.2 = 0.5.
constexpr uint64_t kAlpha =
    Blend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
constexpr uint64_t kAdditive = Blend(BlendFactor::SrcAlpha, BlendFactor::One, BlendFactor::SrcAlpha, BlendFactor::One);
// The result is source * (1 - frame): a white source inverts the frame, a black one turns it
// black.
constexpr uint64_t kInverse =
    Blend(BlendFactor::InvDstColor, BlendFactor::Zero, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
// The result is source * frame: white leaves the frame unchanged. Source alpha has no part in the
// colour.
constexpr uint64_t kMultiply =
    Blend(BlendFactor::DstColor, BlendFactor::Zero, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
constexpr uint64_t kScreen =
    Blend(BlendFactor::One, BlendFactor::InvSrcColor, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
// Captures keep coverage in alpha: all four channels, colour blended by alpha, alpha accumulated.
constexpr uint64_t kCaptureState = Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA |
                                   Tvr::Gpu::stateBlendFuncSeparate(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha,
                                                                    BlendFactor::One, BlendFactor::InvSrcAlpha);
// The blend mode that takes two passes, multiply and then screen. DrawPlainMesh submits both, and
// CountMergeable keeps such records out of merged runs, which are submitted once.
constexpr int kOverlay = 6;

// A size of zero or less gives 0 rather than an infinity in the shader's uniforms.
float Reciprocal(float value)
{
    return value > 0.0f ? 1.0f / value : 0.0f;
}

// Where a record lands: "u_resolutionScale" and "u_originRotation" under the camera's zoom and pan,
// unless the record ignores them.
struct Placement
{
    float resolutionScale[4];
    float originRotation[4];
};

// The origin is (pan + position) * zoom + offset: pan 10, x 30, zoom 2 and offset 5 give 85. A
// record that ignores only the pan still has its position scaled by the zoom. The merged path must
// use this same function, or a record would move when it joins a run.
Placement Place(const Mesh& mesh, const RenderSystem_Base::CameraParams& camera)
{
    const float z = mesh.ignoreZoom ? 1.0f : camera.zoom;
    const float px = mesh.ignorePan ? 0.0f : camera.panX;
    const float py = mesh.ignorePan ? 0.0f : camera.panY;
    return {{camera.resolutionWidth, camera.resolutionHeight, mesh.scaleX * z, mesh.scaleY * z},
            {(px + mesh.x) * z + camera.offsetX, (py + mesh.y) * z + camera.offsetY, mesh.rotation, 1.0f}};
}

// Floats of one vertex in a context's vertex array: position x, y; texture u, v; colour r, g, b, a.
constexpr int kFloatsPerVertex = 8;

// The comparison is exact on purpose: with 0.999 the multiply that the untinted program leaves out
// would still change pixels.
bool IsWhite(const Tvr::Color& colour)
{
    return colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f && colour.a == 1.0f;
}

bool VertexColoursWhite(const float* vertices, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Colour starts at the fifth float of a vertex, so vertex 2 has its colour at floats 20 to
        // 23.
        const float* colour = vertices + size_t(i) * kFloatsPerVertex + 4;
        if (colour[0] != 1.0f || colour[1] != 1.0f || colour[2] != 1.0f || colour[3] != 1.0f)
        {
            return false;
        }
    }
    return true;
}

bool IsA8(const Texture* texture)
{
    return texture != nullptr && texture->mFormat == Tvr::Gpu::TextureFormat::A8;
}
} // namespace

// [SECTION] Blend states, samplers and programs

uint64_t RenderSystem_Base::PackSamplerFlags(const Mesh& mesh)
{
    // The parameters are the texture offset and scale. The whole texture, 0, 0, 1, 1, sums to 2
    // and is clamped, as is 0.25, 0.25, 0.75, 0.75, which ends at the same edge. A scale of 2, 2
    // sums to 4 and keeps the default addressing. The tolerance absorbs rounding in the sum.
    const float sum = mesh.parameters[0] + mesh.parameters[1] + mesh.parameters[2] + mesh.parameters[3];
    uint64_t flags = std::fabs(sum - 2.0f) < 1e-5f ? Tvr::Gpu::kSamplerClamp : 0;
    if (mesh.filter == 1)
    {
        flags |= Tvr::Gpu::kSamplerPoint;
    }
    return flags;
}

Tvr::Gpu::ProgramHandle RenderSystem_Base::GetProgramForTexture(const Mesh& mesh, const Texture* texture) const
{
    // The order of the tests is a priority: masked, then A8, then anti-aliased. BlendStateFor
    // tests masked and A8 in the same order, and the two must stay in step so that a masked A8
    // record gets the program and the blending that belong together.
    if (mesh.masked)
    {
        return ProgramOf(mPrograms[kMasked]);
    }
    if (IsA8(texture))
    {
        return ProgramOf(mPrograms[kFont]);
    }
    // Point-sampled records keep the simple program even with anti-aliasing on, and so does
    // everything else when the anti-aliasing program is not valid.
    if (mAntiAliasing && mesh.filter != 1 && Tvr::Gpu::isValid(ProgramOf(mPrograms[kSimpleAA])))
    {
        return ProgramOf(mPrograms[kSimpleAA]);
    }
    return ProgramOf(mPrograms[kSimple]);
}

uint64_t RenderSystem_Base::BlendStateFor(const Mesh& mesh, const Texture* texture)
{
    // Masked records and A8 textures have a fixed blend, whatever blend mode the record carries.
    if (mesh.masked)
    {
        return kOpaque;
    }
    if (IsA8(texture))
    {
        return kAlpha;
    }
    switch (mesh.blendMode)
    {
    case 0:
        return kOpaque;
    case 2:
        return kAdditive;
    case 3:
        return kInverse;
    case 4:
    // For the overlay mode this is only the first of its two passes. DrawPlainMesh chooses its
    // states itself, and merging excludes the mode, so callers should not take this value as the
    // whole effect.
    case kOverlay:
        return kMultiply;
    case 5:
        return kScreen;
    // Mode 1 and unknown numbers end up here as straight alpha.
    default:
        return kAlpha;
    }
}

Texture* RenderSystem_Base::FindTexture(int texture)
{
    // A one-entry cache, which serves runs of records with the same texture without formatting a
    // name. A failed lookup stores null and is not taken as a hit, so a missing texture is
    // searched for again each time.
    if (texture == mCachedTextureId && mCachedTexture != nullptr)
    {
        return mCachedTexture;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "Texture_%d", texture);
    auto* found = static_cast<Texture*>(Texture::mResourceManager.FindResourceByName(name));
    mCachedTextureId = texture;
    mCachedTexture = found;
    return found;
}

// [SECTION] DrawMeshes

void RenderSystem_Base::DrawMeshes(int context, const Mesh* meshes, int count, const float* vertices, int vertexBytes)
{
    PlayerRenderState* state = GetPlayerRenderState(context);
    if (state == nullptr || !mInitialized)
    {
        return;
    }
    // Textures may have been released or recreated since the last call.
    mCachedTextureId = -1;
    mCachedTexture = nullptr;
    const bool isMainState = state == GetPlayerRenderState(0);

    CameraParams camera;
    camera.zoom = state->zoom;
    camera.panX = state->panX;
    camera.panY = state->panY;
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
    // Both scales are divisors below, so a scale of zero is replaced by 1.
    scaleX = scaleX != 0.0f ? scaleX : 1.0f;
    scaleY = scaleY != 0.0f ? scaleY : 1.0f;
    // Offset and resolution are both divided by the viewport scale, which puts them in the same
    // units as the records' positions: an offset of 100 at scale 2 becomes 50.
    camera.offsetX = offsetX != 0.0f ? offsetX / scaleX : offsetX;
    camera.offsetY = offsetY != 0.0f ? offsetY / scaleY : offsetY;
    int windowWidth = 0, windowHeight = 0;
    GetWindowSize(&windowWidth, &windowHeight);
    // Without an engine window size the frame buffer stands for the window.
    camera.resolutionWidth = float(windowWidth > 0 ? windowWidth : state->width) / scaleX;
    // A window 1080 high at scale 1.5 gives 720.
    camera.resolutionHeight = float(windowHeight > 0 ? windowHeight : state->height) / scaleY;

    // Outlines and clip captures are command records. A frame of pictures alone has none, and one pass that
    // says so spares the two passes over the whole array (tens of thousands of records) that look for them.
    const bool hasCommands = meshes != nullptr && std::any_of(meshes, meshes + std::max(count, 0),
                                                              [](const Mesh& mesh) { return mesh.vertexOffset < 0; });
    if (mOutline != nullptr)
    {
        // Without records the outline renderer lets go of the targets of outlines gone since the last frame.
        mOutline->Prepare(state, hasCommands ? meshes : nullptr, hasCommands ? count : 0, vertices, vertexBytes,
                          camera);
    }

    // Done ahead of the check for an empty array, so a frame without records still gets its player
    // view set up.
    SetupPlayerView(state, isMainState);
    float scissor[4] = {};
    ComputePlayerScissor(state, isMainState, scissor[0], scissor[1], scissor[2], scissor[3]);
    if (meshes == nullptr || count < 1)
    {
        return;
    }

    // Captures are opened in a pass of their own, before any record is drawn.
    // DispatchMeshToClipCaptures sends a record to the captures open at that moment, so records
    // that stand ahead of the capture record in the array would otherwise be missing from it.
    for (int i = 0; hasCommands && i < count; ++i)
    {
        const Mesh& mesh = meshes[i];
        if (mesh.vertexOffset != int32_t(RenderCommands::ClipCapture))
        {
            continue;
        }
        // Checked before truncating: NaN or a size beyond any texture must not reach the int conversion.
        constexpr float kLargestCapture = 65535.0f;
        if (!(mesh.scaleX >= 1.0f && mesh.scaleY >= 1.0f && mesh.scaleX <= kLargestCapture &&
              mesh.scaleY <= kLargestCapture))
        {
            continue;
        }
        const int width = int(mesh.scaleX);
        const int height = int(mesh.scaleY);
        auto* clip = static_cast<ClipBlit*>(GetEffect(state, RenderCommands::ClipCapture));
        if (clip == nullptr)
        {
            continue;
        }
        clip->Configure(width, height, mesh.x, mesh.y, mesh.layer);
        Tvr::Gpu::touch(clip->mView);
        PushView(clip->mView);
        // Captures are keyed by the record's identifier, by which the capture and draw records
        // find them below. A second capture with the same identifier takes the place of the first.
        state->clipCaptures[mesh.identifier] = clip;
    }

    for (int i = 0; i < count; ++i)
    {
        const Mesh& mesh = meshes[i];
        // The sign of vertexOffset tells the two kinds of record apart: from 0 up it is the first
        // vertex of a plain record, below 0 it is a command number.
        if (mesh.vertexOffset >= 0)
        {
            const int merged = CountMergeable(state, meshes, i, count, vertices, vertexBytes);
            if (merged > 1)
            {
                DrawMergedMeshes(state, meshes + i, merged, vertices, camera);
                // The loop's own increment steps over the last merged record: a run of 5 from
                // index 10 sets i to 14, and the loop goes on at 15.
                i += merged - 1;
            }
            else
            {
                DrawPlainMesh(state, mesh, camera);
            }
            continue;
        }
        const int command = mesh.vertexOffset;
        if (command == int32_t(RenderCommands::ClipCapture))
        {
            HandleClipCapture(state, mesh);
        }
        else if (command == int32_t(RenderCommands::ClipDraw))
        {
            HandleClipDraw(state, mesh, camera);
        }
        else if (command == int32_t(RenderCommands::Particles))
        {
            // Null means the particles went straight into the current view or were not drawn; the
            // view then stays as it is. With a layer, later records move to the view above it.
            if (FullScreenEffect* effect = DrawParticles(state, mesh, camera))
            {
                InitDefaultView(effect->mAboveLayerView, state);
                state->currentView = effect->mAboveLayerView;
                PushView(effect->mAboveLayerView);
            }
        }
        else if (command == int32_t(RenderCommands::Outline))
        {
            if (mOutline != nullptr)
            {
                mOutline->Draw(state, mesh, camera);
            }
        }
        else if (command < int32_t(RenderCommands::ClipCapture) && command >= int32_t(RenderCommands::OutlineShadow))
        {
            // Outline layer and shadow records are read by the outline renderer from the whole array.
        }
        else if (FullScreenEffect* effect = GetEffect(state, RenderCommands(command)))
        {
            // An unknown command gets no effect and is skipped. The record's settings must be
            // applied before rendering, because an effect taken from the pool still holds those of
            // its last use.
            ApplyEffectRecord(effect, mesh, scissor);
            RenderEffectCommand(state, effect);
        }
    }
}

void RenderSystem_Base::ApplyEffectRecord(FullScreenEffect* effect, const Mesh& mesh, const float* scissor)
{
    const float* p = mesh.parameters;
    // The casts rely on GetEffect having chosen the effect for this same command. Several commands
    // share one class, so those cases set the mode each time as well as the values.
    switch (RenderCommands(mesh.vertexOffset))
    {
    case RenderCommands::Bloom:
    {
        auto* bloom = static_cast<Bloom*>(effect);
        bloom->mIntensity = p[0];
        bloom->mThreshold = p[1];
        break;
    }
    case RenderCommands::Blur:
        static_cast<Blur*>(effect)->mAmount = p[0];
        break;
    case RenderCommands::Noise:
    {
        auto* noise = static_cast<Noise*>(effect);
        noise->mAlpha = p[0];
        // Switches travel as floats in the record, and above zero means on.
        noise->mMonochrome = p[1] > 0.0f;
        // A NaN or out-of-range blend number is no mode (written without blending).
        noise->mBlendMode = p[2] >= 0.0f && p[2] < 16.0f ? int32_t(p[2]) : 0;
        noise->mTime = p[3];
        break;
    }
    case RenderCommands::ColorControl:
    {
        auto* color = static_cast<ColorAdjustment*>(effect);
        color->mMode = ColorAdjustment::kColorControl;
        std::copy(p, p + 3, color->mHsv);
        // Brightness and contrast come in the record's scale fields; the first three parameters
        // hold the colour values. VHS below also reads two switches from the scale.
        color->mBrightness = mesh.scaleX;
        color->mContrast = mesh.scaleY;
        break;
    }
    case RenderCommands::ColorDesaturate:
    {
        auto* color = static_cast<ColorAdjustment*>(effect);
        color->mMode = ColorAdjustment::kDesaturate;
        color->mSaturation = p[0];
        color->mApplyThreshold = p[1] > 0.0f;
        color->mThreshold = p[2];
        break;
    }
    case RenderCommands::ColorSepiaTone:
        static_cast<ColorAdjustment*>(effect)->mMode = ColorAdjustment::kSepia;
        break;
    case RenderCommands::ColorFilmic:
        static_cast<ColorAdjustment*>(effect)->mMode = ColorAdjustment::kFilmic;
        break;
    case RenderCommands::ColorChromaticAberration:
    {
        auto* color = static_cast<ColorAdjustment*>(effect);
        color->mMode = ColorAdjustment::kChromaticAberration;
        std::copy(p, p + 4, color->mOffset);
        break;
    }
    case RenderCommands::VHS:
    {
        auto* vhs = static_cast<VHS*>(effect);
        vhs->mNoiseBoost = p[0];
        vhs->mTrackingError = p[1];
        vhs->mVignetteFlicker = p[2];
        vhs->mVignette = p[3] > 0.0f;
        vhs->mScanLines = mesh.scaleY > 0.0f;
        vhs->mScreenDistortion = mesh.scaleX > 0.0f;
        break;
    }
    case RenderCommands::Pixelate:
        static_cast<Pixelate*>(effect)->mGranularity = p[0];
        break;
    case RenderCommands::DistortWave:
    {
        auto* distortion = static_cast<Distortion*>(effect);
        distortion->mMode = Distortion::kWave;
        distortion->mWaveStrength = p[0];
        distortion->mWaveFrequency = p[1];
        distortion->mWaveSpeed = p[2];
        // The rectangle is the player scissor that DrawMeshes computed once for the whole call,
        // not something the record carries.
        std::copy(scissor, scissor + 4, distortion->mClipRect);
        break;
    }
    case RenderCommands::DistortSphere:
    {
        auto* distortion = static_cast<Distortion*>(effect);
        distortion->mMode = Distortion::kSphere;
        distortion->mSphereStrength = p[0];
        distortion->mPullIn = p[1] > 0.0f;
        std::copy(scissor, scissor + 4, distortion->mClipRect);
        break;
    }
    default:
        break;
    }
}

void RenderSystem_Base::RenderEffectCommand(PlayerRenderState* state, FullScreenEffect* effect)
{
    // The effect is rendered first, then the current view moves to the one above it. Records after
    // this one are drawn over the result, and a following effect continues from there, so effects
    // stack in record order.
    effect->Render();
    InitDefaultView(effect->mAboveLayerView, state);
    state->currentView = effect->mAboveLayerView;
    PushView(effect->mAboveLayerView);
}

// [SECTION] Plain records

void RenderSystem_Base::DrawPlainMesh(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera)
{
    if (mPrograms[kSimple] == nullptr)
    {
        return;
    }
    const Texture* texture = FindTexture(mesh.textureId);
    if (texture == nullptr || !Tvr::Gpu::isValid(texture->mHandle))
    {
        return;
    }
    const uint64_t samplerFlags = PackSamplerFlags(mesh);
    const Tvr::Gpu::ProgramHandle program = GetProgramForTexture(mesh, texture);

    const Placement place = Place(mesh, camera);
    const float* resolutionScale = place.resolutionScale;
    const float* originRotation = place.originRotation;
    // Kept as a lambda because the overlay mode submits twice and binds the vertices and the
    // texture again for its second pass.
    const auto bind = [&]
    {
        Tvr::Gpu::setVertexBuffer(0, state->vertexBuffer, uint32_t(mesh.vertexOffset), uint32_t(mesh.vertexCount));
        Tvr::Gpu::setTexture(0, mTexColorSampler, texture->mHandle, uint32_t(samplerFlags));
    };
    bind();
    const Tvr::Color& t = mesh.tint;
    // Masked records and A8 textures are left out because their blend is fixed; they take the
    // single pass below even in overlay mode.
    if (mesh.blendMode == kOverlay && !mesh.masked && !IsA8(texture))
    {
        // The two passes at half tint lighten or darken by the source. A source of 0.5 after the
        // tint, over 0.4, leaves 0.2 after the multiply and 0.5 + 0.2 * 0.5 = 0.6 after the
        // screen; a source of 0 leaves 0 after both. The order matters, since the screen pass
        // blends over what the multiply pass left.
        const float multiplyTint[4] = {t.r * 0.5f, t.g * 0.5f, t.b * 0.5f, t.a};
        SubmitTexturedMesh(state, state->currentView, program, texture, mesh, resolutionScale, originRotation,
                           multiplyTint, kMultiply);
        bind();
        const float screenTint[4] = {t.r * 0.5f, t.g * 0.5f, t.b * 0.5f, t.a * 0.5f};
        SubmitTexturedMesh(state, state->currentView, program, texture, mesh, resolutionScale, originRotation,
                           screenTint, kScreen);
    }
    else
    {
        const float tint[4] = {t.r, t.g, t.b, t.a};
        SubmitTexturedMesh(state, state->currentView, program, texture, mesh, resolutionScale, originRotation, tint,
                           BlendStateFor(mesh, texture));
    }
    // The record is drawn a second time into each open capture that takes its layer, with the same
    // program and sampler.
    DispatchMeshToClipCaptures(state, mesh, texture, samplerFlags, program);
}

int RenderSystem_Base::CountMergeable(const PlayerRenderState* state, const Mesh* meshes, int first, int count,
                                      const float* vertices, int vertexBytes)
{
    // Counts how many records from first on can be drawn by one instanced submit; 1 means the
    // record is drawn alone. Only neighbours are joined, so the drawing order does not change.
    const Mesh& head = meshes[first];
    // While a capture is open nothing is merged, because only DrawPlainMesh passes records on to
    // captures. Overlay needs two submits and masked records another program.
    if (!mMergeInstances || vertices == nullptr || !state->clipCaptures.empty() ||
        !Tvr::Gpu::isValid(ProgramOf(mInstancedProgram)) || !Tvr::Gpu::isValid(mInstanceBuffer) ||
        head.blendMode == kOverlay || head.masked || head.vertexCount < 1)
    {
        return 1;
    }
    // One vertex takes 32 bytes, so 3200 bytes hold 100 vertices. The sum of offset and count is
    // made in 64 bits so that large values cannot overflow, and a record past the end of the array
    // is not compared.
    const int64_t available = vertexBytes / int64_t(sizeof(float) * kFloatsPerVertex);
    const auto inRange = [&](const Mesh& mesh)
    { return int64_t(mesh.vertexOffset) + int64_t(mesh.vertexCount) <= available; };
    const Texture* texture = FindTexture(head.textureId);
    // The instanced programs stand in for the simple one alone, so font and anti-aliased records
    // are drawn singly. With anti-aliasing on, that leaves the point-sampled records to merge.
    if (texture == nullptr || !inRange(head) ||
        GetProgramForTexture(head, texture).idx != ProgramOf(mPrograms[kSimple]).idx)
    {
        return 1;
    }
    const uint64_t blend = BlendStateFor(head, texture);
    const uint64_t sampler = PackSamplerFlags(head);
    const float* headVertices = vertices + size_t(head.vertexOffset) * kFloatsPerVertex;
    const size_t runBytes = size_t(head.vertexCount) * kFloatsPerVertex * sizeof(float);
    int n = 1;
    for (int i = first + 1; i < count; ++i, ++n)
    {
        const Mesh& mesh = meshes[i];
        // These are the things one submit shares. Position, scale, rotation, tint and texture
        // rectangle may differ, because they travel as instance data; the sampler flags are still
        // compared, as they are derived from the rectangle.
        if (mesh.vertexOffset < 0 || mesh.textureId != head.textureId || mesh.vertexCount != head.vertexCount ||
            mesh.masked || mesh.filter != head.filter || mesh.blendMode == kOverlay ||
            BlendStateFor(mesh, texture) != blend || PackSamplerFlags(mesh) != sampler || !inRange(mesh))
        {
            break;
        }
        // Records with vertices of their own can still merge if those are equal byte for byte, as
        // with many copies of one quad: 4 vertices compare 128 bytes. The same offset needs no
        // comparison.
        if (mesh.vertexOffset != head.vertexOffset &&
            std::memcmp(vertices + size_t(mesh.vertexOffset) * kFloatsPerVertex, headVertices, runBytes) != 0)
        {
            break;
        }
    }
    return n;
}

void RenderSystem_Base::DrawMergedMeshes(PlayerRenderState* state, const Mesh* meshes, int count, const float* vertices,
                                         const CameraParams& camera)
{
    // Draws a run that CountMergeable has approved. Texture, vertices, sampler and blend are read
    // from the first record only, which is right just because that method found them equal across
    // the run.
    const Mesh& head = meshes[0];
    const Texture* texture = FindTexture(head.textureId);
    // Most runs are of pictures that are not rotated, and many share one tint and texture rectangle. An
    // unrotated run leaves out the rotation's sine and cosine (at angle 0 they are exactly 0 and 1); one that
    // also shares its tint and rectangle sends those once as uniforms and only each record's scale and origin
    // as instance data, a quarter of the bytes a software rasterizer fetches vertex by vertex. The values and
    // the arithmetic are the same in every program, and so are the pixels.
    bool upright = true;
    bool shared = true;
    // Stops at the first rotated record. The value of shared then covers only part of the run,
    // which is harmless because it is combined with upright below.
    for (int i = 0; i < count && upright; ++i)
    {
        const Mesh& mesh = meshes[i];
        upright = mesh.rotation == 0.0f;
        shared = shared && std::memcmp(&mesh.tint, &head.tint, sizeof(head.tint)) == 0 &&
                 std::memcmp(mesh.parameters, head.parameters, sizeof(head.parameters)) == 0;
    }
    const Tvr::Gpu::ProgramHandle uprightProgram = ProgramOf(mInstancedUprightProgram);
    const Tvr::Gpu::ProgramHandle placedProgram = ProgramOf(mInstancedPlacedProgram);
    // This reads upright before the next line narrows it to runs whose program exists, so the
    // placed program can be used even if the upright one is missing. Without a valid program or
    // buffer the run falls back to the full layout.
    shared = shared && upright && Tvr::Gpu::isValid(placedProgram) && Tvr::Gpu::isValid(mPlacementBuffer);
    upright = upright && Tvr::Gpu::isValid(uprightProgram);
    // A shared run whose tint and vertex colours are all exactly white multiplies every texel by 1: the
    // untinted program leaves the colour out, which spares a software rasterizer one interpolated vector a
    // pixel and its multiply, and one vector of set-up a rectangle (same pixels).
    const Tvr::Gpu::ProgramHandle untintedProgram = ProgramOf(mInstancedUntintedProgram);
    const bool untinted = shared && Tvr::Gpu::isValid(untintedProgram) && IsWhite(head.tint) &&
                          VertexColoursWhite(vertices + size_t(head.vertexOffset) * kFloatsPerVertex, head.vertexCount);
    // A shared record takes 4 floats, scale and origin, or 16 bytes; a full one takes four vectors
    // of 4 floats, or 64 bytes. A run of 1000 thus sends 16000 bytes instead of 64000.
    const int floats = shared ? 4 : 16;
    const Tvr::Gpu::DynamicVertexBufferHandle buffer = shared ? mPlacementBuffer : mInstanceBuffer;
    // Each buffer has its own cursor, counted in instances and not in bytes, because the two
    // layouts differ in size. It is a reference, so the advance at the end reaches the member.
    uint32_t& cursor = shared ? mPlacementCursor : mInstanceCursor;
    // The instance data goes up in slices through a small staging array rather than in one array as
    // large as the run. The last slice goes first, so that the buffer grows once, to the run's end.
    constexpr int kSlice = 1024;
    // Sized for the larger layout, so it also holds a slice of the smaller one: at most 1024 * 16
    // = 16384 floats.
    mInstanceScratch.resize(size_t(std::min(count, kSlice)) * 16);
    // For 2500 records the slices start at 2048, 1024 and 0 and hold 452, 1024 and 1024 records.
    // Subtracting 1 first keeps a run of exactly 1024 in one slice instead of adding an empty one.
    for (int sliceStart = (count - 1) / kSlice * kSlice; sliceStart >= 0; sliceStart -= kSlice)
    {
        const int sliceCount = std::min(kSlice, count - sliceStart);
        float* out = mInstanceScratch.data();
        for (int i = sliceStart; i < sliceStart + sliceCount; ++i, out += floats)
        {
            const Mesh& mesh = meshes[i];
            // The same vectors a single draw sets as uniforms, in the instanced shader's order.
            const Placement place = Place(mesh, camera);
            if (shared)
            {
                // Skips the resolution, which is the same for the whole run and goes as a uniform,
                // and the rotation, which is 0 here.
                std::memcpy(out, place.resolutionScale + 2, sizeof(float) * 2);
                std::memcpy(out + 2, place.originRotation, sizeof(float) * 2);
                continue;
            }
            std::memcpy(out, place.resolutionScale, sizeof(place.resolutionScale));
            std::memcpy(out + 4, place.originRotation, sizeof(place.originRotation));
            const float tint[4] = {mesh.tint.r, mesh.tint.g, mesh.tint.b, mesh.tint.a};
            std::memcpy(out + 8, tint, sizeof(tint));
            std::memcpy(out + 12, mesh.parameters, sizeof(mesh.parameters));
        }
        // The position is given in instances and the size in bytes.
        Tvr::Gpu::update(buffer, cursor + uint32_t(sliceStart), mInstanceScratch.data(),
                         uint32_t(size_t(sliceCount) * size_t(floats) * sizeof(float)));
    }
    // Only the first record's vertices are bound: the others have been found identical, and each
    // instance draws them again at its own place.
    Tvr::Gpu::setVertexBuffer(0, state->vertexBuffer, uint32_t(head.vertexOffset), uint32_t(head.vertexCount));
    Tvr::Gpu::setInstanceDataBuffer(buffer, cursor, uint32_t(count));
    Tvr::Gpu::setTexture(0, mTexColorSampler, texture->mHandle, uint32_t(PackSamplerFlags(head)));
    const float textureSize[4] = {float(texture->mWidth), float(texture->mHeight), Reciprocal(float(texture->mWidth)),
                                  Reciprocal(float(texture->mHeight))};
    Tvr::Gpu::setUniform(mTextureSizeUniform, textureSize);
    if (shared)
    {
        const float tint[4] = {head.tint.r, head.tint.g, head.tint.b, head.tint.a};
        // Only the resolution half speaks for the whole run; the scale half is the first record's,
        // and each record's own scale is in the instance data.
        Tvr::Gpu::setUniform(mResolutionScaleUniform, Place(head, camera).resolutionScale);
        Tvr::Gpu::setUniform(mTintColorUniform, tint);
        Tvr::Gpu::setUniform(mUvOffsetScaleUniform, head.parameters);
    }
    // Premultiplied and straight alpha blend a texel that is fully opaque or fully transparent black the
    // same way, to the bit (colour times 1 or 0): an untinted run of such a texture, sampled texel for
    // texel, blends with the source factor one, which spares a software rasterizer a multiply a pixel.
    const uint64_t blend = BlendStateFor(head, texture);
    const bool premultiplied = untinted && blend == kAlpha && texture->mOpaqueOrClear && head.filter == 1;
    Tvr::Gpu::setState(premultiplied ? kOpaque : blend);
    // The program must fit the layout written above. An untinted run is also a shared one, so the
    // first two choices read 4 floats and the last two read 16. That is why shared is tested
    // before upright, which holds for shared runs too.
    const Tvr::Gpu::ProgramHandle program = untinted  ? untintedProgram
                                            : shared  ? placedProgram
                                            : upright ? uprightProgram
                                                      : ProgramOf(mInstancedProgram);
    Tvr::Gpu::submit(state->currentView, program, 0);
    // Moved only after the draw has taken the old value as its start; the next run is written
    // behind this one and leaves its data intact.
    cursor += uint32_t(count);
}

void RenderSystem_Base::SubmitTexturedMesh(PlayerRenderState* state, uint16_t view, Tvr::Gpu::ProgramHandle program,
                                           const Texture* texture, const Mesh& mesh, const float* resolutionScale,
                                           const float* originRotation, const float* tint, uint64_t renderState)
{
    (void)state;
    // The caller must have bound the vertices and the texture before this call, which adds the
    // uniforms and the state and then submits. Uniforms are set for each draw, as neighbouring
    // records can differ in every one of them.
    const float textureSize[4] = {float(texture->mWidth), float(texture->mHeight), Reciprocal(float(texture->mWidth)),
                                  Reciprocal(float(texture->mHeight))};
    Tvr::Gpu::setUniform(mResolutionScaleUniform, resolutionScale);
    Tvr::Gpu::setUniform(mOriginRotationUniform, originRotation);
    Tvr::Gpu::setUniform(mTintColorUniform, tint);
    Tvr::Gpu::setUniform(mUvOffsetScaleUniform, mesh.parameters);
    Tvr::Gpu::setUniform(mTextureSizeUniform, textureSize);
    Tvr::Gpu::setState(renderState);
    Tvr::Gpu::submit(view, program, 0);
}

// [SECTION] Clip captures and draws

void RenderSystem_Base::SubmitMeshToCapture(PlayerRenderState* state, uint16_t view, const Mesh& mesh,
                                            const Texture* texture, uint64_t samplerFlags,
                                            Tvr::Gpu::ProgramHandle program, float captureWidth, float captureHeight,
                                            float originX, float originY)
{
    // The capture's size stands in for the window's, and the record keeps its own scale: the
    // camera's zoom and pan do not reach into a capture.
    const float resolutionScale[4] = {captureWidth, captureHeight, mesh.scaleX, mesh.scaleY};
    const float originRotation[4] = {mesh.x - originX, mesh.y - originY, mesh.rotation, 1.0f};
    const float tint[4] = {mesh.tint.r, mesh.tint.g, mesh.tint.b, mesh.tint.a};
    Tvr::Gpu::setVertexBuffer(0, state->vertexBuffer, uint32_t(mesh.vertexOffset), uint32_t(mesh.vertexCount));
    Tvr::Gpu::setTexture(0, mTexColorSampler, texture->mHandle, uint32_t(samplerFlags));
    // Captures use one blend state whatever the record's blend mode is, so an additive or
    // multiplied record goes in as straight alpha.
    SubmitTexturedMesh(state, view, program, texture, mesh, resolutionScale, originRotation, tint, kCaptureState);
}

void RenderSystem_Base::DispatchMeshToClipCaptures(PlayerRenderState* state, const Mesh& mesh, const Texture* texture,
                                                   uint64_t samplerFlags, Tvr::Gpu::ProgramHandle program)
{
    // Records that ignore the zoom or the pan do not follow the camera and stay out of captures.
    if (state == nullptr || texture == nullptr || state->clipCaptures.empty() || mesh.ignoreZoom || mesh.ignorePan)
    {
        return;
    }
    for (const auto& entry : state->clipCaptures)
    {
        // The map holds plain effect pointers, but only the capture pass of DrawMeshes fills it,
        // and it stores clip effects; the cast depends on that.
        const auto* clip = static_cast<const ClipBlit*>(entry.second);
        // A capture takes records up to its own layer: at layer 5 it includes 5 and leaves out 6.
        if (!Tvr::Gpu::isValid(clip->mCaptureBuffer) || clip->mCaptureLayer < mesh.layer)
        {
            continue;
        }
        const float width = float(clip->mCaptureWidth);
        const float height = float(clip->mCaptureHeight);
        // The capture's position is its centre, so half the size is taken off to get its corner.
        // Centre 450 and width 200 give the corner 350, and a record at x 500 lands at 150 inside
        // the capture.
        SubmitMeshToCapture(state, clip->mView, mesh, texture, samplerFlags, program, width, height,
                            clip->mCaptureX - width / 2.0f, clip->mCaptureY - height / 2.0f);
    }
}

void RenderSystem_Base::HandleClipCapture(PlayerRenderState* state, const Mesh& mesh)
{
    // The capture was already set up before drawing began. Its record only marks the place in the
    // order from which later records go to the view after it. One skipped for its size is not in
    // the map and changes nothing.
    const auto found = state->clipCaptures.find(mesh.identifier);
    if (found == state->clipCaptures.end())
    {
        return;
    }
    const uint16_t after = static_cast<ClipBlit*>(found->second)->mAfterView;
    InitDefaultView(after, state);
    state->currentView = after;
    PushView(after);
}

void RenderSystem_Base::HandleClipDraw(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera)
{
    const auto found = state->clipCaptures.find(mesh.identifier);
    if (found == state->clipCaptures.end())
    {
        return;
    }
    auto* clip = static_cast<ClipBlit*>(found->second);
    // Erased before the checks below, so the capture closes even if it cannot be drawn. Later
    // records are no longer copied into it, a second draw with the same identifier finds nothing,
    // and merging can resume once no capture is open. The effect itself is not deleted by this.
    state->clipCaptures.erase(found);
    const Tvr::Gpu::ProgramHandle program = ProgramOf(clip->mProgram);
    // A negative textureId is refused because a clip draw uses that field as its first vertex.
    if (!Tvr::Gpu::isValid(program) || !Tvr::Gpu::isValid(clip->mCaptureBuffer) || mesh.textureId < 0 ||
        mesh.vertexCount < 1)
    {
        return;
    }
    const uint16_t view = clip->mAboveLayerView;
    InitDefaultView(view, state);
    Tvr::Gpu::setTexture(0, mTexColorSampler, Tvr::Gpu::getTexture(clip->mCaptureBuffer), Tvr::Gpu::kSamplerClamp);
    const Placement place = Place(mesh, camera);
    const float* resolutionScale = place.resolutionScale;
    const float* originRotation = place.originRotation;
    const float tint[4] = {mesh.tint.r, mesh.tint.g, mesh.tint.b, mesh.tint.a};
    const Tvr::Gpu::Caps* caps = Tvr::Gpu::getCaps();
    // Without caps the origin is taken to be bottom left. For a top-left origin the offset 1 and
    // scale -1 flip the picture vertically: v 0.25 becomes 1 - 0.25 = 0.75.
    const bool bottomLeft = caps == nullptr || caps->originBottomLeft;
    const float uvOffsetScale[4] = {0.0f, bottomLeft ? 0.0f : 1.0f, 1.0f, bottomLeft ? 1.0f : -1.0f};
    Tvr::Gpu::setUniform(mResolutionScaleUniform, resolutionScale);
    Tvr::Gpu::setUniform(mOriginRotationUniform, originRotation);
    Tvr::Gpu::setUniform(mTintColorUniform, tint);
    Tvr::Gpu::setUniform(mUvOffsetScaleUniform, uvOffsetScale);
    // The command number occupies vertexOffset, so the first vertex comes in textureId. The
    // texture drawn is the capture bound above.
    Tvr::Gpu::setVertexBuffer(0, state->vertexBuffer, uint32_t(mesh.textureId), uint32_t(mesh.vertexCount));
    Tvr::Gpu::setState(Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA |
                       Tvr::Gpu::stateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha));
    Tvr::Gpu::submit(view, program, 0);
    // Records after the clip draw go into the same view, above the clip.
    state->currentView = view;
    PushView(view);
}

// [SECTION] Particles

FullScreenEffect* RenderSystem_Base::DrawParticles(PlayerRenderState* state, const Mesh& mesh,
                                                   const CameraParams& camera)
{
    // Draws the particles either straight into the current view or into a layer of their own. The
    // return value is that layer, or null when there is none, and tells DrawMeshes whether to move
    // on to the view above it.
    const Tvr::Gpu::ProgramHandle program = ProgramOf(mPrograms[kParticle]);
    if (!Tvr::Gpu::isValid(program) || !Tvr::Gpu::isValid(mParticleQuadBuffer) || mesh.vertexCount < 1)
    {
        return nullptr;
    }
    const bool additive = mesh.blendMode == 2;
    ParticleBlit* layer = nullptr;
    uint16_t view = state->currentView;
    // A first parameter above zero asks for the separate layer. If no usable one can be had, layer
    // stays null and the particles are drawn directly instead of being lost.
    if (mesh.parameters[0] > 0.0f)
    {
        auto* candidate = static_cast<ParticleBlit*>(GetEffect(state, RenderCommands::Particles));
        if (candidate != nullptr)
        {
            candidate->Configure(additive);
            if (candidate->Usable())
            {
                layer = candidate;
                view = layer->mView;
                PushView(view);
            }
        }
    }

    const float z = mesh.ignoreZoom ? 1.0f : camera.zoom;
    const float px = mesh.ignorePan ? 0.0f : camera.panX;
    const float py = mesh.ignorePan ? 0.0f : camera.panY;
    // The record has no scale of its own here: its scale fields carry the texture size used below,
    // and its position is not read. Only zoom, pan and offset are applied on top of the particles'
    // instance data.
    const float resolutionScale[4] = {camera.resolutionWidth, camera.resolutionHeight, z, z};
    const float originRotation[4] = {px * z + camera.offsetX, py * z + camera.offsetY, 0.0f, 1.0f};
    const float tint[4] = {mesh.tint.r, mesh.tint.g, mesh.tint.b, mesh.tint.a};
    const float textureSize[4] = {mesh.scaleX, mesh.scaleY, Reciprocal(mesh.scaleX), Reciprocal(mesh.scaleY)};

    // Looked up rather than bound blindly, so a stale identifier draws nothing instead of another texture.
    const Texture* texture = mesh.textureId >= 0 ? FindTexture(mesh.textureId) : nullptr;
    if (texture != nullptr && Tvr::Gpu::isValid(texture->mHandle))
    {
        Tvr::Gpu::setUniform(mResolutionScaleUniform, resolutionScale);
        Tvr::Gpu::setUniform(mOriginRotationUniform, originRotation);
        Tvr::Gpu::setUniform(mTintColorUniform, tint);
        Tvr::Gpu::setUniform(mTextureSizeUniform, textureSize);
        Tvr::Gpu::setTexture(0, mTexColorSampler, texture->mHandle, Tvr::Gpu::kSamplerClamp);
        Tvr::Gpu::setVertexBuffer(0, mParticleQuadBuffer, 0, 4);
        // The particles lie in the context's vertex buffer and are read as instance data. The low
        // 32 bits of the identifier give the first one and vertexCount their number, each drawn
        // with the four-vertex quad.
        Tvr::Gpu::setInstanceDataBuffer(state->vertexBuffer, uint32_t(mesh.identifier & 0xFFFFFFFFu),
                                        uint32_t(mesh.vertexCount));
        uint64_t renderState = Tvr::Gpu::kStatePtTriStrip | Tvr::Gpu::kStateWriteRgb;
        // Alpha is written only into a layer of its own; a direct draw leaves the alpha of the
        // frame alone.
        if (layer != nullptr)
        {
            renderState |= Tvr::Gpu::kStateWriteA;
        }
        renderState |= additive ? Tvr::Gpu::stateBlendFuncSeparate(BlendFactor::SrcAlpha, BlendFactor::One,
                                                                   BlendFactor::One, BlendFactor::One)
                                : Tvr::Gpu::stateBlendFuncSeparate(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha,
                                                                   BlendFactor::One, BlendFactor::InvSrcAlpha);
        Tvr::Gpu::setState(renderState);
        Tvr::Gpu::submit(view, program, 0);
    }

    if (layer == nullptr)
    {
        return nullptr;
    }
    // Reached even if the texture was not found, so a layer that has been pushed is still rendered
    // and handed back. The view after the particles' own is set up before Render runs.
    InitDefaultView(uint16_t(layer->mView + 1), state);
    layer->Render();
    return layer;
}

// [SECTION] Effects

FullScreenEffect* RenderSystem_Base::GetEffect(PlayerRenderState* state, RenderCommands command)
{
    FullScreenEffect* effect = nullptr;
    for (auto it = mEffectPool.begin(); it != mEffectPool.end(); ++it)
    {
        // The first effect in the pool that can serve the command is taken out and goes to
        // mEffectsInUse below. Two blur records in one frame therefore get separate effects as
        // long as the first is still in use.
        if (*it != nullptr && (*it)->CanRenderEffect(command))
        {
            effect = *it;
            mEffectPool.erase(it);
            // Leaving at once is required, since erasing has made the iterator invalid.
            break;
        }
    }
    if (effect == nullptr)
    {
        switch (command)
        {
        case RenderCommands::Bloom:
            effect = new Bloom(*this);
            break;
        case RenderCommands::Blur:
            effect = new Blur(*this);
            break;
        case RenderCommands::Noise:
            effect = new Noise(*this);
            break;
        // These five commands share one class, so an effect from the pool may come with another
        // mode; ApplyEffectRecord sets it anew.
        case RenderCommands::ColorControl:
        case RenderCommands::ColorDesaturate:
        case RenderCommands::ColorSepiaTone:
        case RenderCommands::ColorFilmic:
        case RenderCommands::ColorChromaticAberration:
            effect = new ColorAdjustment(*this);
            break;
        case RenderCommands::VHS:
            effect = new VHS(*this);
            break;
        case RenderCommands::Pixelate:
            effect = new Pixelate(*this);
            break;
        case RenderCommands::DistortWave:
        case RenderCommands::DistortSphere:
            effect = new Distortion(*this);
            break;
        case RenderCommands::Outline:
            effect = new OutlinePass(*this);
            break;
        case RenderCommands::ClipCapture:
            effect = new ClipBlit(*this);
            break;
        case RenderCommands::Particles:
            effect = new ParticleBlit(*this);
            break;
        default:
            // Returns before a view number is used up or an effect is recorded as in use.
            return nullptr;
        }
        effect->Init(mNextView);
        // Each new effect gets a block of views that ends with its above-layer view, and the next
        // block starts right behind. A pyramid effect begun at 20 has that view at 28, so the next
        // one starts at 29. Effects from the pool keep the numbers they were given.
        mNextView = uint16_t(effect->mAboveLayerView + 1);
    }
    // Set on every use, because a pooled effect may last have served another context or another
    // size.
    effect->SetFrameBuffer(state->frameBuffer, state->width, state->height);
    mEffectsInUse.push_back(effect);
    return effect;
}
