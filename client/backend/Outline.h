#pragma once
// Outlines and drop shadows around groups of layers. Each frame the outline processor announces a group
// with an Outline command (plus OutlineLayer and OutlineShadow commands of the same identifier); Prepare
// gathers the group's member meshes, and when they changed (or the scale, the size or the resting
// sub-pixel position did) draws them into an offscreen capture that the OutlinePass turns into a
// distance image in the group's own target. Draw composites that image into the frame at the Outline
// command, under the group's own meshes. Targets live per player render state and group, and are freed
// the first frame their group is not announced.

#include "client/backend/RenderSystem_Base.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

#include <map>
#include <vector>

class Outline
{
public:
    struct OutlineTarget
    {
        Tvr::Gpu::FrameBufferHandle frameBuffer;
        int32_t width = 0;
        int32_t height = 0;
        // Capture pixels per world unit.
        float scale = 0.0f;
        // In capture pixels.
        float outlineWidth = 0.0f;
        // The larger of the outline width and the shadow softness (selects the pass kernel).
        float radius = 0.0f;
        Tvr::Color shadowColor;
        float shadowOffsetX = 0.0f;
        float shadowOffsetY = 0.0f;
        float shadowSoftness = 0.0f;
        // World units relative to the anchor.
        Tvr::Vector2 boundsMin;
        Tvr::Vector2 boundsMax;
        // World position of the first member mesh.
        Tvr::Vector2 anchor;
        // Lower-left corner of the captured area relative to the anchor, world units.
        Tvr::Vector2 captureOrigin;
        // Fractional screen-pixel position of the anchor this frame and at the last capture.
        Tvr::Vector2 phase;
        Tvr::Vector2 capturedPhase;
        // The back end's frame number at the last capture; -1 never captured.
        int32_t captureFrame = -1;
        std::vector<Tvr::Mesh> members;
        bool used = false;
        bool needsCapture = true;
    };
    using TargetMap = std::map<uint64_t, OutlineTarget>;

    explicit Outline(RenderSystem_Base& backEnd) : mBackEnd(backEnd) {}
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    /* Life */
    void Init();
    void Shutdown();
    static void ReleaseTarget(OutlineTarget& target);
    // A player render state is going away: its targets go with it.
    void Release(PlayerRenderState* state);

    /* Per frame */
    // vertices: the context's vertex array, vertexBytes long (members reaching past it are not measured).
    void Prepare(PlayerRenderState* state, const Tvr::Mesh* meshes, int count, const float* vertices, int vertexBytes,
                 const RenderSystem_Base::CameraParams& camera);
    void PrepareOutline(PlayerRenderState* state, TargetMap& targets, const Tvr::Mesh& command, const Tvr::Mesh* meshes,
                        int count, const float* vertices, int vertexBytes,
                        const RenderSystem_Base::CameraParams& camera);
    bool MembersChanged(const OutlineTarget& target, const std::vector<Tvr::Mesh>& members);
    static void MeasureBounds(OutlineTarget& target, const std::vector<Tvr::Mesh>& members, const float* vertices,
                              int vertexBytes);
    void Capture(PlayerRenderState* state, OutlineTarget& target, const std::vector<Tvr::Mesh>& members);
    void Draw(PlayerRenderState* state, const Tvr::Mesh& command, const RenderSystem_Base::CameraParams& camera);

    /* Queries */
    const OutlineTarget* FindTarget(PlayerRenderState* state, uint64_t identifier) const;
    // Loads the program the first time it is asked for; false when it does not load.
    bool HasProgram();

    std::map<PlayerRenderState*, TargetMap> mTargets;
    RenderProgram* mProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexColorSampler;
    Tvr::Gpu::UniformHandle mResolutionScaleUniform;
    Tvr::Gpu::UniformHandle mOriginRotationUniform;
    Tvr::Gpu::UniformHandle mTintColorUniform;
    Tvr::Gpu::UniformHandle mUvOffsetScaleUniform;
    Tvr::Gpu::UniformHandle mOutlineParamsUniform;
    Tvr::Gpu::UniformHandle mShadowColorUniform;
    Tvr::Gpu::UniformHandle mShadowParamsUniform;
    // Captures taken since Init (statistics: a group at rest is captured once).
    uint32_t mCaptureCount = 0;

private:
    bool LoadProgramOnce();

    RenderSystem_Base& mBackEnd;
    bool mProgramLoaded = false;
};
