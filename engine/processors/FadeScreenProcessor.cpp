/*
 * Draws the fade by keeping one overlay mesh between frames and refreshing only what changed. Init
 * puts the mesh, the build frame and the chosen image in their starting state. Process asks the
 * screen effects for the current colour and mask, picks the texture, rebuilds the quad when the
 * window was resized or the render context has no vertices for it, then sets tint and texture and
 * queues the mesh. The vertices are held by the render context under this processor's unique id,
 * so the mesh here stores just their offset.
 */
#include "engine/processors/FadeScreenProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/app/ScreenEffects.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/TimeManager.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tvr
{
void FadeScreenProcessor::Init()
{
    mFadeMesh = Mesh();
    mFadeMesh.vertexOffset = -1;
    mFadeMesh.vertexCount = 6;
    mFadeMesh.textureId = -1;
    mFadeMesh.x = 640.0f;
    mFadeMesh.y = 480.0f;
    mFadeMesh.scaleX = 1.0f;
    mFadeMesh.scaleY = 1.0f;
    mFadeMesh.layer = kOverlayLayer;
    mFadeMesh.rotation = 0.0f;
    mFadeMesh.tint = Color(0.0f, 0.0f, 0.0f, 0.0f);
    mFadeMesh.parameters[0] = 0.0f;
    mFadeMesh.parameters[1] = 0.0f;
    mFadeMesh.parameters[2] = 1.0f;
    mFadeMesh.parameters[3] = 1.0f;
    mFadeMesh.identifier = 0;
    mFadeMesh.masked = false;
    mFadeMesh.ignoreZoom = true;
    mFadeMesh.ignorePan = true;
    mFadeMesh.blendMode = 1;
    mFadeMesh.filter = 0;
    // Lies before frame 0, so with a device whose size frame is 0 or later the first visible fade
    // builds its quad.
    mMeshBuildFrame = -1;
    mFadeImage.Clear();
}

void FadeScreenProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool(), true);
    if (!root.Valid() || !root->GetScreenEffects().Valid() || !root->GetRenderContext().Valid() ||
        !root->GetTimeManager().Valid())
    {
        return;
    }
    const ScreenEffects& effects = *root->GetScreenEffects().Get();
    TimeManager& time = *root->GetTimeManager().Get();
    const float now = time.SecondsSinceStart();
    const Color current = effects.GetCurrentFadeColor(now);
    // An invisible fade ends here, before a quad is built or queued. The test uses the current
    // colour even for a masked fade, whose alpha is replaced further down.
    if (std::fabs(current.a) < 0.00001f)
    {
        return;
    }
    const Handle<RenderContext>& contextHandle = root->GetRenderContext();
    RenderContext& context = *contextHandle.Get();
    const HandleBase& white = context.GetWhiteTexture();
    const Handle<ImageAsset> mask = effects.GetCurrentFadeMask();
    const uint64_t meshId = GetUniqueID();
    int offset = context.GetVertexOffsetForMesh(meshId);

    // The masked flag changes only when the image does. Without a mask the white image is stored,
    // its id differs from the empty mask's, and the same choice is simply made again.
    if (mask.GetUniqueID() != mFadeImage.GetUniqueID())
    {
        if (mask.Valid())
        {
            mFadeImage = mask;
            mFadeMesh.masked = true;
        }
        else
        {
            mFadeImage = white;
            mFadeMesh.masked = false;
        }
    }

    const Handle<Device> device = root->GetDevice();
    // A quad built in frame 10 is stale once the window size changed in frame 12; after the
    // rebuild 12 < 12 is false and the quad is kept.
    const bool resized = device.Valid() && static_cast<int64_t>(mMeshBuildFrame) < device->GetWindowSizeFrame();
    if (resized || offset == -1)
    {
        if (resized)
        {
            context.DiscardMesh(meshId);
        }
        const Handle<Project> project = root->GetProject();
        const float width = project.Valid() ? static_cast<float>(project->GetStageWidth()) : 0.0f;
        const float height = project.Valid() ? static_cast<float>(project->GetStageHeight()) : 0.0f;
        offset = MeshUtils::CreateQuad(contextHandle, width, height);
        context.RegisterMesh(meshId, offset, 6);
        mFadeMesh.vertexOffset = offset;
        mFadeMesh.vertexCount = 6;
        if (device.Valid())
        {
            const Vector2 centre = device->GetViewportCenter();
            mFadeMesh.x = centre.x;
            mFadeMesh.y = centre.y;
        }
        mMeshBuildFrame = static_cast<int32_t>(time.GetFrameCounter());
        context.MarkVertexRangeChanged(offset, 6);
    }

    // With tint animation off, a masked fade takes the target colour at once and lets the mask
    // alone show the progress.
    mFadeMesh.tint = !effects.GetAnimateTint() && mFadeMesh.masked ? effects.GetTargetFadeColor() : current;
    if (mFadeMesh.masked)
    {
        mFadeMesh.textureId = context.GetTextureHandle(mFadeImage);
        // A clock running backwards gives a progress below 0: the mask shows no less than nothing.
        const float progress = std::clamp(effects.GetPercentComplete(now), 0.0f, 1.0f);
        // Alpha carries progress, not opacity, for a masked fade: at progress 0.25 it is 0.25, or
        // 0.75 when reversed.
        mFadeMesh.tint.a = effects.GetReversed() ? 1.0f - progress : progress;
    }
    else
    {
        mFadeMesh.textureId = context.GetTextureHandle(white);
    }
    context.DrawMesh(mFadeMesh);
}
} // namespace Tvr
