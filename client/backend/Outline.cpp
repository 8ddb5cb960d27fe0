// Outline rendering. Sections:
//   [SECTION] Life
//   [SECTION] Prepare
//   [SECTION] Members and bounds
//   [SECTION] Capture
//   [SECTION] Draw
#include "client/backend/Outline.h"

#include "client/backend/OutlinePass.h"
#include "client/render/RenderProgram.h"
#include "client/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using Tvr::Mesh;
using Tvr::RenderCommands;
using Tvr::Vector2;

constexpr float kPi = 3.14159265358979f;
constexpr float kFloatMax = 3.4028235e38f;
// Eight floats make a 32-byte vertex. MeasureBounds steps through the array by this stride and
// reads the first two as the position.
constexpr int kFloatsPerVertex = 8;
// A capture's larger side stays near this many pixels, and R x P at most kMaxKernelPixels.
constexpr float kMaxCapturePixels = 2040.0f;
// Together with the side limit above, this lowers the capture's resolution in PrepareOutline
// instead of cutting the outline or the image off.
constexpr float kMaxKernelPixels = 127.0f;
// Used in two units: world units for member positions in MembersChanged, and pixels for the phases
// in PrepareOutline.
constexpr float kSamePosition = 0.01f;

bool SameParameters(const Mesh& a, const Mesh& b)
{
    // The comparison is exact, so the smallest change of a parameter leads to a new capture.
    return std::equal(std::begin(a.parameters), std::end(a.parameters), std::begin(b.parameters));
}

bool SameTint(const Mesh& a, const Mesh& b)
{
    return a.tint.r == b.tint.r && a.tint.g == b.tint.g && a.tint.b == b.tint.b && a.tint.a == b.tint.a;
}
} // namespace

// [SECTION] Life

void Outline::Init()
{
    // The program loads with the first outline command: most games draw none.
    mProgram = nullptr;
    // Records that a load was attempted, not that it succeeded; mProgram tells whether there is a
    // usable program.
    mProgramLoaded = false;
    using Tvr::Gpu::UniformType;
    mTexColorSampler = Tvr::Gpu::createUniform("s_texColor", UniformType::Sampler);
    mResolutionScaleUniform = Tvr::Gpu::createUniform("u_resolutionScale", UniformType::Vec4);
    mOriginRotationUniform = Tvr::Gpu::createUniform("u_originRotation", UniformType::Vec4);
    mTintColorUniform = Tvr::Gpu::createUniform("u_tintColor", UniformType::Vec4);
    mUvOffsetScaleUniform = Tvr::Gpu::createUniform("u_uvOffsetScale", UniformType::Vec4);
    mOutlineParamsUniform = Tvr::Gpu::createUniform("u_outlineParams", UniformType::Vec4);
    mShadowColorUniform = Tvr::Gpu::createUniform("u_shadowColor", UniformType::Vec4);
    mShadowParamsUniform = Tvr::Gpu::createUniform("u_shadowParams", UniformType::Vec4);
    mCaptureCount = 0;
}

void Outline::Shutdown()
{
    // Frame buffers are destroyed one by one before the map is cleared, since the entries hold the
    // handles needed to do it.
    for (auto& [state, targets] : mTargets)
    {
        for (auto& [identifier, target] : targets)
        {
            ReleaseTarget(target);
        }
    }
    mTargets.clear();
    for (Tvr::Gpu::UniformHandle* uniform :
         {&mTexColorSampler, &mResolutionScaleUniform, &mOriginRotationUniform, &mTintColorUniform,
          &mUvOffsetScaleUniform, &mOutlineParamsUniform, &mShadowColorUniform, &mShadowParamsUniform})
    {
        FullScreenEffect::DestroyUniform(*uniform);
    }
    mProgram = nullptr;
    mProgramLoaded = false;
}

bool Outline::LoadProgramOnce()
{
    if (!mProgramLoaded)
    {
        // Set before the load so that a failure is remembered and not repeated on every frame.
        mProgramLoaded = true;
        mProgram = LoadProgram("shaders/outline.prog");
        if (!Tvr::Gpu::isValid(ProgramOf(mProgram)))
        {
            // A program without a valid handle is treated as absent, so the other methods need
            // only test the pointer.
            mProgram = nullptr;
        }
    }
    return mProgram != nullptr;
}

void Outline::ReleaseTarget(OutlineTarget& target)
{
    FullScreenEffect::DestroyTarget(target.frameBuffer);
    target.width = 0;
    target.height = 0;
    target.needsCapture = true;
}

// Targets are keyed by the state's address, so this has to run before a state goes away: another
// state later created at the same address would otherwise inherit its targets.
void Outline::Release(PlayerRenderState* state)
{
    const auto found = mTargets.find(state);
    if (found == mTargets.end())
    {
        return;
    }
    for (auto& [identifier, target] : found->second)
    {
        ReleaseTarget(target);
    }
    mTargets.erase(found);
}

bool Outline::HasProgram()
{
    return LoadProgramOnce();
}

const Outline::OutlineTarget* Outline::FindTarget(PlayerRenderState* state, uint64_t identifier) const
{
    // Uses find on both levels so that a lookup never creates an entry. The returned pointer is
    // good until Prepare, Release or Shutdown erases that entry.
    const auto map = mTargets.find(state);
    if (map == mTargets.end())
    {
        return nullptr;
    }
    const auto found = map->second.find(identifier);
    return found != map->second.end() ? &found->second : nullptr;
}

// [SECTION] Prepare

void Outline::Prepare(PlayerRenderState* state, const Mesh* meshes, int count, const float* vertices, int vertexBytes,
                      const RenderSystem_Base::CameraParams& camera)
{
    if (state == nullptr)
    {
        return;
    }
    // Avoids loading the program while no outline is asked for. After the first attempt this test
    // no longer returns early, so frames without outlines still reach the sweep below and free the
    // targets left over from earlier ones.
    if (!mProgramLoaded &&
        (meshes == nullptr ||
         std::none_of(meshes, meshes + std::max(count, 0),
                      [](const Mesh& mesh) { return mesh.vertexOffset == int32_t(RenderCommands::Outline); })))
    {
        return; // no outline yet, and so no targets either
    }
    if (!LoadProgramOnce())
    {
        return;
    }
    TargetMap& targets = mTargets[state];
    for (auto& [identifier, target] : targets)
    {
        // Mark and sweep: PrepareOutline sets the flag again for each group it can still outline,
        // and the last loop frees the rest. A group whose command or members disappear thus loses
        // its target in the same frame.
        target.used = false;
    }
    for (int i = 0; meshes != nullptr && i < count; ++i)
    {
        // Command records carry their command code in vertexOffset, while drawable meshes have an
        // offset of zero or more.
        if (meshes[i].vertexOffset == int32_t(RenderCommands::Outline))
        {
            PrepareOutline(state, targets, meshes[i], meshes, count, vertices, vertexBytes, camera);
        }
    }
    for (auto it = targets.begin(); it != targets.end();)
    {
        if (!it->second.used)
        {
            ReleaseTarget(it->second);
            it = targets.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Brings one group's target up to date: collects the members, works out scale and size, and
// captures again only if something that affects the image has changed. Returning before the target
// is marked as used lets Prepare free it; returning later keeps the entry.
void Outline::PrepareOutline(PlayerRenderState* state, TargetMap& targets, const Mesh& command, const Mesh* meshes,
                             int count, const float* vertices, int vertexBytes,
                             const RenderSystem_Base::CameraParams& camera)
{
    // 1-2. The group's layers, its shadow record and its members.
    std::set<int32_t> layers = {command.layer};
    const Mesh* shadow = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const Mesh& m = meshes[i];
        if (m.identifier != command.identifier)
        {
            continue;
        }
        if (m.vertexOffset == int32_t(RenderCommands::OutlineLayer))
        {
            layers.insert(m.layer);
        }
        else if (m.vertexOffset == int32_t(RenderCommands::OutlineShadow))
        {
            // With several shadow records in one group, the last one wins.
            shadow = &m;
        }
    }
    std::vector<Mesh> members;
    for (int i = 0; i < count; ++i)
    {
        const Mesh& m = meshes[i];
        // Members keep the order of the mesh list. That order matters later: the first one is the
        // anchor, and MembersChanged compares the lists index by index.
        if (m.vertexOffset >= 0 && !m.masked && layers.count(m.layer) != 0)
        {
            members.push_back(m);
        }
    }

    // 3. Capture pixels per world unit at full resolution.
    const float z = command.ignoreZoom ? 1.0f : camera.zoom;
    if (!(camera.resolutionWidth > 0.0f) || members.empty())
    {
        return;
    }
    // With zoom 2, a state 1920 pixels wide and a camera resolution of 960, one world unit covers
    // 2 * 1920 / 960 = 4 pixels.
    const float fullScale = z * float(state->width) / camera.resolutionWidth;
    if (!(fullScale > 0.0f) || !std::isfinite(fullScale))
    {
        return;
    }

    // 4-6.
    OutlineTarget& t = targets[command.identifier];
    t.used = true;
    if (MembersChanged(t, members))
    {
        MeasureBounds(t, members, vertices, vertexBytes);
        t.needsCapture = true;
    }
    // Refreshed on every frame, while the bounds and the capture origin are stored relative to it.
    // A group that moves as a whole can therefore reuse its image at the new position.
    t.anchor = {members[0].x, members[0].y};

    // 7-8. Widths and offsets scale with the owner object.
    float ownerScale = 1.0f;
    for (const Mesh& m : members)
    {
        // The command's textureId is matched against layers here: it selects the member whose
        // scale applies to the widths. The first match counts, and without one the scale stays 1.
        if (m.layer == command.textureId)
        {
            ownerScale = std::max(std::fabs(m.scaleX), std::fabs(m.scaleY));
            break;
        }
    }
    const float width = ownerScale * command.parameters[0];
    Vector2 offset;
    float soft = 0.0f;
    if (shadow != nullptr)
    {
        offset = {ownerScale * shadow->parameters[0], ownerScale * shadow->parameters[1]};
        soft = ownerScale * shadow->parameters[2];
    }

    // 9-11. Margin, scale limits and size.
    const float radius = std::max(width, soft);
    // The margin must hold both the outline and the displaced, softened shadow. Width 4, softness
    // 6 and offset (10, -3) give a radius of 6 and a margin of max(6, 6 + 10) = 16.
    const float margin = std::max(radius, soft + std::max(std::fabs(offset.x), std::fabs(offset.y)));
    const float bw = t.boundsMax.x - t.boundsMin.x;
    const float bh = t.boundsMax.y - t.boundsMin.y;
    // No measurable member (no vertices, or none in the array): nothing to outline, not even an older image.
    if (!(bw >= 0.0f && bh >= 0.0f) || !std::isfinite(bw) || !std::isfinite(bh) || !std::isfinite(margin))
    {
        ReleaseTarget(t);
        return;
    }
    const float kernelPixels = fullScale * radius;
    // At 4 pixels per unit a radius of 50 would need 200 pixels, so k1 becomes 127 / 200 = 0.635
    // and the capture is made at 2.54 pixels per unit.
    const float k1 = kernelPixels > kMaxKernelPixels ? kMaxKernelPixels / kernelPixels : 1.0f;
    const float extent = fullScale * (2.0f * margin + std::max(bw, bh));
    // The second limit applies on top of the first: with k1 at 1, an extent of 4080 pixels gives k
    // = 0.5. Since k can only shrink, both limits hold at once.
    const float k = k1 * extent > kMaxCapturePixels ? kMaxCapturePixels / extent : k1;
    const float scale = fullScale * k;
    // Two spare pixels are added to the margin on each side, and the size gets one more because
    // snapping the origin can shift it by up to a pixel. Bounds 100 wide, scale 2 and margin 3
    // give a pad of 16 and a width of 217.
    const float pad = 2.0f * (std::ceil(margin * scale) + 2.0f);
    const int targetWidth = int(std::ceil(bw * scale + pad)) + 1;
    const int targetHeight = int(std::ceil(bh * scale + pad)) + 1;

    // 12-13.
    if (scale != t.scale || radius * scale != t.radius)
    {
        t.scale = scale;
        t.radius = radius * scale;
        t.needsCapture = true;
    }
    t.outlineWidth = width * scale;
    t.shadowOffsetX = offset.x * scale;
    t.shadowOffsetY = offset.y * scale;
    t.shadowSoftness = soft * scale;
    t.shadowColor = shadow != nullptr ? shadow->tint : Tvr::Color(0.0f, 0.0f, 0.0f, 0.0f);

    // 14.
    if (targetWidth != t.width || targetHeight != t.height || !Tvr::Gpu::isValid(t.frameBuffer))
    {
        FullScreenEffect::DestroyTarget(t.frameBuffer);
        t.needsCapture = true;
        t.frameBuffer = FullScreenEffect::CreateTarget(targetWidth, targetHeight, Tvr::Gpu::TextureFormat::RGBA8);
        // After a failed creation the size stays 0, so the next frame finds a mismatch and tries
        // again.
        t.width = Tvr::Gpu::isValid(t.frameBuffer) ? targetWidth : 0;
        t.height = Tvr::Gpu::isValid(t.frameBuffer) ? targetHeight : 0;
        if (!Tvr::Gpu::isValid(t.frameBuffer))
        {
            return; // beyond the GPU's limits: no outline rather than a pass into the window
        }
    }

    // 15-16. Sub-pixel phase of the anchor on the screen.
    const bool exact = k == 1.0f && camera.resolutionHeight > 0.0f;
    const float px = scale;
    const float py = exact ? z * float(state->height) / camera.resolutionHeight : scale;
    const float panX = command.ignorePan ? 0.0f : camera.panX;
    const float panY = command.ignorePan ? 0.0f : camera.panY;
    // This is the anchor's position in screen pixels, and the phase is its fractional part. With
    // zoom 1, two pixels per unit, no offset or pan and the anchor at 10.3, sx is 20.6 and the
    // phase 0.6.
    const float sx = px * (camera.offsetX + (panX + t.anchor.x) * z) / z;
    const float sy = py * (camera.offsetY + (panY + t.anchor.y) * z) / z;
    const Vector2 phase = {sx - std::floor(sx), sy - std::floor(sy)};
    // A new capture is due only when the phase equals the previous frame's but not the captured
    // one. A group in motion keeps its old image instead of being captured on every frame:
    // captured at 0.25 and then seen at 0.40 twice, it is redone the second time.
    if (exact && std::fabs(phase.x - t.phase.x) < kSamePosition && std::fabs(phase.y - t.phase.y) < kSamePosition &&
        (std::fabs(phase.x - t.capturedPhase.x) >= kSamePosition ||
         std::fabs(phase.y - t.capturedPhase.y) >= kSamePosition))
    {
        t.needsCapture = true; // came to rest at a new sub-pixel position
    }
    // Has to follow the test above, which still needs the previous frame's phase.
    t.phase = phase;

    // 17-19.
    if (!t.needsCapture)
    {
        return;
    }
    // Centres the target on the bounds, relative to the anchor. Bounds from 0 to 100, a width of
    // 217 and scale 2 give 50 - 54.25 = -4.25.
    Vector2 origin = {(t.boundsMin.x + t.boundsMax.x) * 0.5f - float(t.width) / scale * 0.5f,
                      (t.boundsMin.y + t.boundsMax.y) * 0.5f - float(t.height) / scale * 0.5f};
    if (exact)
    {
        // Moves the corner down to a whole screen pixel. Continuing with px = 2 and sx = 20.6,
        // -4.25 lies at pixel 12.1, is floored to 12 and goes back as (12 - 20.6) / 2 = -4.3.
        origin.x = (std::floor(origin.x * px + sx) - sx) / px;
        origin.y = (std::floor(origin.y * py + sy) - sy) / py;
    }
    t.captureOrigin = origin;
    t.capturedPhase = phase;
    Capture(state, t, members);
}

// [SECTION] Members and bounds

bool Outline::MembersChanged(const OutlineTarget& target, const std::vector<Mesh>& members)
{
    // The comparison is against the members of the last capture, not of the last frame, so small
    // shifts cannot creep past the tolerance. The caller never passes an empty list, which makes
    // reading the first member below valid.
    if (target.captureFrame < 0 || members.size() != target.members.size())
    {
        return true;
    }
    const Mesh& first = members[0];
    const Mesh& storedFirst = target.members[0];
    for (size_t i = 0; i < members.size(); ++i)
    {
        const Mesh& m = members[i];
        const Mesh& s = target.members[i];
        if (m.verticesChanged || m.vertexOffset != s.vertexOffset || m.vertexCount != s.vertexCount ||
            m.textureId != s.textureId || m.filter != s.filter || m.scaleX != s.scaleX || m.scaleY != s.scaleY ||
            m.rotation != s.rotation || !SameTint(m, s) || !SameParameters(m, s))
        {
            return true;
        }
        // Positions are compared relative to the first member: a pair at 10 and 15 that moves to
        // 110 and 115 is unchanged. The negated test makes a NaN count as a change.
        const float dx = (m.x - first.x) - (s.x - storedFirst.x);
        const float dy = (m.y - first.y) - (s.y - storedFirst.y);
        if (!(std::fabs(dx) < kSamePosition && std::fabs(dy) < kSamePosition))
        {
            return true;
        }
        const Texture* texture = mBackEnd.FindTexture(m.textureId);
        // Equality counts too. A texture stamped 120 and captured in frame 120 is captured once
        // more in frame 121, after which 120 is below the capture frame and the image stays.
        if (texture != nullptr && texture->mFrameNumber >= target.captureFrame)
        {
            return true;
        }
    }
    return false;
}

// Computes the box around the members' transformed vertices, relative to the first member's
// position. If no member can be measured the box stays inverted, which PrepareOutline recognises
// by its negative size.
void Outline::MeasureBounds(OutlineTarget& target, const std::vector<Mesh>& members, const float* vertices,
                            int vertexBytes)
{
    target.boundsMin = {kFloatMax, kFloatMax};
    target.boundsMax = {-kFloatMax, -kFloatMax};
    if (members.empty() || vertices == nullptr)
    {
        return;
    }
    // Counts whole vertices: 3200 bytes hold 100. The 64-bit sums keep a large offset plus count
    // from overflowing before the range check.
    const int64_t available = int64_t(vertexBytes) / int64_t(sizeof(float) * kFloatsPerVertex);
    const Vector2 anchor = {members[0].x, members[0].y};
    for (const Mesh& m : members)
    {
        if (m.vertexCount < 1 || int64_t(m.vertexOffset) + int64_t(m.vertexCount) > available)
        {
            continue;
        }
        const float theta = m.rotation * kPi / 180.0f;
        const float c = std::cos(theta);
        // The cosine shifted by a quarter turn is the sine. With the formulas below, scaling comes
        // first and a rotation of 90 degrees takes the point (1, 0) to (0, -1).
        const float s = std::cos(theta - kPi / 2.0f);
        const Vector2 d = {m.x - anchor.x, m.y - anchor.y};
        const float* v = vertices + size_t(m.vertexOffset) * kFloatsPerVertex;
        for (int i = 0; i < m.vertexCount; ++i, v += kFloatsPerVertex)
        {
            const float qx = v[0] * m.scaleX;
            const float qy = v[1] * m.scaleY;
            const float x = d.x + c * qx + s * qy;
            const float y = d.y - s * qx + c * qy;
            target.boundsMin = {std::min(target.boundsMin.x, x), std::min(target.boundsMin.y, y)};
            target.boundsMax = {std::max(target.boundsMax.x, x), std::max(target.boundsMax.y, y)};
        }
    }
}

// [SECTION] Capture

void Outline::Capture(PlayerRenderState* state, OutlineTarget& target, const std::vector<Mesh>& members)
{
    auto* pass = static_cast<OutlinePass*>(mBackEnd.GetEffect(state, RenderCommands::Outline));
    if (pass == nullptr)
    {
        // needsCapture is still set at this point, which is what brings the next frame back here.
        return; // tried again next frame
    }
    // The pass needs the size, the radius in capture pixels and the target before any member is
    // submitted to its view.
    pass->Configure(target.width, target.height, target.radius, target.frameBuffer);
    mBackEnd.PushView(pass->mView);
    // Converts the target's size back to world units: 217 pixels at scale 2 span 108.5 units.
    // Together with the origin this defines the part of the world that the members are drawn from.
    const float captureWidth = float(target.width) / target.scale;
    const float captureHeight = float(target.height) / target.scale;
    const float originX = target.anchor.x + target.captureOrigin.x;
    const float originY = target.anchor.y + target.captureOrigin.y;
    for (const Mesh& m : members)
    {
        const Texture* texture = mBackEnd.FindTexture(m.textureId);
        if (texture == nullptr || !Tvr::Gpu::isValid(texture->mHandle))
        {
            continue; // a member without its texture is left out
        }
        mBackEnd.SubmitMeshToCapture(state, pass->mView, m, texture, RenderSystem_Base::PackSamplerFlags(m),
                                     mBackEnd.GetProgramForTexture(m, texture), captureWidth, captureHeight, originX,
                                     originY);
    }
    // Runs after all members have been submitted, since it works on what they drew.
    pass->Render();
    // This snapshot and the frame number are what MembersChanged checks against, so they are
    // stored only once a capture has really been submitted.
    target.members = members;
    target.captureFrame = int32_t(mBackEnd.mFrameNumber);
    target.needsCapture = false;
    ++mCaptureCount;
}

// [SECTION] Draw

void Outline::Draw(PlayerRenderState* state, const Mesh& command, const RenderSystem_Base::CameraParams& camera)
{
    // Draw never loads the program or builds a target; it relies on Prepare having run for this
    // state earlier in the frame, and draws nothing for a group that Prepare left without an
    // image.
    if (mProgram == nullptr || state == nullptr)
    {
        return;
    }
    const auto map = mTargets.find(state);
    if (map == mTargets.end())
    {
        return;
    }
    const auto found = map->second.find(command.identifier);
    if (found == map->second.end() || !Tvr::Gpu::isValid(found->second.frameBuffer) || !(found->second.scale > 0.0f))
    {
        return;
    }
    const OutlineTarget& t = found->second;
    if (Tvr::Gpu::getAvailTransientVertexBuffer(6, PosUVColorVertex::ms_layout) < 6)
    {
        return;
    }
    Tvr::Gpu::TransientVertexBuffer buffer;
    if (!Tvr::Gpu::allocTransientVertexBuffer(&buffer, 6, PosUVColorVertex::ms_layout))
    {
        return;
    }
    // Half the target's size in world units. The quad is built around its own centre, which is why
    // hx and hy are added to the capture's corner in the origin below.
    const float hx = float(t.width) / t.scale * 0.5f;
    const float hy = float(t.height) / t.scale * 0.5f;
    const PosUVColorVertex corners[6] = {
        {-hx, -hy, 0, 0, 1, 1, 1, 1}, {-hx, hy, 0, 1, 1, 1, 1, 1}, {hx, hy, 1, 1, 1, 1, 1, 1},
        {-hx, -hy, 0, 0, 1, 1, 1, 1}, {hx, hy, 1, 1, 1, 1, 1, 1},  {hx, -hy, 1, 0, 1, 1, 1, 1},
    };
    std::copy(std::begin(corners), std::end(corners), reinterpret_cast<PosUVColorVertex*>(buffer.data));

    // Zoom and pan follow the same ignore flags as in PrepareOutline. If the two differed, the
    // quad would miss the pixel grid the capture was aligned to.
    const float z = command.ignoreZoom ? 1.0f : camera.zoom;
    const float panX = command.ignorePan ? 0.0f : camera.panX;
    const float panY = command.ignorePan ? 0.0f : camera.panY;
    const Tvr::Gpu::Caps* caps = Tvr::Gpu::getCaps();
    const bool bottomLeft = caps == nullptr || caps->originBottomLeft;
    const float resolutionScale[4] = {camera.resolutionWidth, camera.resolutionHeight, z, z};
    const float originRotation[4] = {camera.offsetX + (hx + t.anchor.x + t.captureOrigin.x + panX) * z,
                                     camera.offsetY + (hy + t.anchor.y + t.captureOrigin.y + panY) * z, 0.0f, 1.0f};
    // Without a positive width the outline's alpha is 0, so a group can show its shadow alone.
    const float tint[4] = {command.tint.r, command.tint.g, command.tint.b,
                           t.outlineWidth > 0.0f ? command.tint.a : 0.0f};
    // With a top-left texture origin, offset 1 and scale -1 turn v upside down. The shadow's
    // vertical offset below changes sign for the same reason.
    const float uvOffsetScale[4] = {0.0f, bottomLeft ? 0.0f : 1.0f, 1.0f, bottomLeft ? 1.0f : -1.0f};
    const float outlineParams[4] = {t.outlineWidth, 1.0f / float(t.width), 1.0f / float(t.height), 0.0f};
    const float shadowColor[4] = {t.shadowColor.r, t.shadowColor.g, t.shadowColor.b, t.shadowColor.a};
    // Offsets are passed as fractions of the target, so 10 pixels in a target 200 wide become
    // 0.05. Softness stays in capture pixels.
    const float shadowParams[4] = {t.shadowOffsetX / float(t.width),
                                   (bottomLeft ? 1.0f : -1.0f) * t.shadowOffsetY / float(t.height), t.shadowSoftness,
                                   0.0f};
    Tvr::Gpu::setUniform(mResolutionScaleUniform, resolutionScale);
    Tvr::Gpu::setUniform(mOriginRotationUniform, originRotation);
    Tvr::Gpu::setUniform(mTintColorUniform, tint);
    Tvr::Gpu::setUniform(mUvOffsetScaleUniform, uvOffsetScale);
    Tvr::Gpu::setUniform(mOutlineParamsUniform, outlineParams);
    Tvr::Gpu::setUniform(mShadowColorUniform, shadowColor);
    Tvr::Gpu::setUniform(mShadowParamsUniform, shadowParams);
    // Point sampling keeps the texels sharp, which suits a capture whose corner was snapped to a
    // whole screen pixel.
    Tvr::Gpu::setTexture(0, mTexColorSampler, Tvr::Gpu::getTexture(t.frameBuffer),
                         Tvr::Gpu::kSamplerPoint | Tvr::Gpu::kSamplerClamp);
    Tvr::Gpu::setVertexBuffer(0, &buffer);
    using Tvr::Gpu::BlendFactor;
    Tvr::Gpu::setState(Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA |
                       Tvr::Gpu::stateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha));
    // Goes into the state's current view, so the outline takes its place among the draws already
    // submitted there.
    Tvr::Gpu::submit(state->currentView, ProgramOf(mProgram), 0);
}
