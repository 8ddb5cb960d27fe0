#pragma once
// The editing aids of the editor's own stage: seven processors that only scenes of the editor instance
// create (in place of the processors that run the game; play-in-editor players never have them). Two edit
// through draggable handle objects ("__" names, never saved) in phase 3; the others draw overlays in
// phase 4 as meshes above everything of the game (sort orders from 2100000000), with widths divided by
// the camera zoom so that they keep their size on screen. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/render/Mesh.h"
#include "engine/scene/ComponentProcessor.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Tvr
{
class AppRoot;
class FontAsset;
class GameObject;
class RenderContext;
class SelectionManager;

// The stage tool's tool that lets handles be dragged.
inline constexpr int32_t kSelectionTool = 0;
// The current tool of the stage tool of the pool's editor instance. The stage tool installs the query;
// without one the selection tool is assumed.
void SetStageToolQuery(int32_t (*currentTool)(int pool));
int32_t GetCurrentStageTool(int pool);

// The camera zoom of the instance, and the factor that keeps a width constant on screen (1 / zoom). A
// zoom of 0, below 0 or not a number gives the factor 1, so nothing becomes infinitely wide.
float GetStageZoom(const AppRoot& root);
float ScreenUnit(float zoom);

// The selection as a set of engine identifiers, taken once per pass: asking the selection manager object
// by object costs the length of the selection each time, which with thousands selected is most of a frame.
class SelectedSet
{
public:
    explicit SelectedSet(const SelectionManager* selection);
    bool Contains(const HandleBase& object) const;

private:
    // Open addressing in one block (a node per entry would cost an allocation per selected object each
    // frame); 0 marks a free slot, so identifier 0 is kept apart.
    std::vector<uint64_t> mSlots;
    size_t mMask = 0;
    bool mHasZero = false;
};

// Corner and pivot handles of selected objects; resizing, scaling and reshaping by dragging them.
class BoundsEditorProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override;
    const char* GetName() const override { return "BoundsEditorProcessor"; }

    const std::vector<Handle<GameObject>>& GetBoundsPointHandles() const { return mBoundsPointHandles; }
    const Handle<GameObject>& GetPivotHandle() const { return mPivotHandle; }

private:
    std::vector<Handle<GameObject>> mBoundsPointHandles;
    Handle<GameObject> mPivotHandle;
};

// Control-point handles of selected paths; moving and inserting points; fitting the path's bounds.
class PathProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override;
    const char* GetName() const override { return "PathProcessor"; }

    const std::vector<Handle<GameObject>>& GetSplinePointHandles() const { return mSplinePointHandles; }

private:
    std::vector<Handle<GameObject>> mSplinePointHandles;
    bool mInsertArmed = false;
    // Per path component: the frame its points were last matched to the children.
    std::unordered_map<uint64_t, uint32_t> mLastUpdateFrames;
};

// Outlines of render bounds.
class RenderBoundsProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override;
    const char* GetName() const override { return "RenderBoundsProcessor"; }

private:
    // What an outline's vertices were built for, by mesh: a change after this frame's pass (an Inspector
    // edit) is seen by the next pass, where change frames alone would miss it.
    struct BuiltOutline
    {
        Vector2 scale;
        uint64_t boundsRevision = 0;
    };
    float mLastZoom = 0.0f;
    std::unordered_map<uint64_t, BuiltOutline> mBuilt;
};

// Filled hit-region polygons.
class RenderHitRegionProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override;
    const char* GetName() const override { return "RenderHitRegionProcessor"; }

private:
    // The bounds revision each fill was built for, by mesh.
    std::unordered_map<uint64_t, uint64_t> mBuiltRevision;
};

// Stage frame, rulers with tick labels, grid.
class RulerProcessor : public ComponentProcessor
{
public:
    void Init() override;
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return 0; }
    const char* GetName() const override { return "RulerProcessor"; }

    // The records and what each one's mesh is registered under.
    enum Record : int32_t
    {
        StageFrame,
        Grid,
        HorizontalBackground,
        VerticalBackground,
        HorizontalTicks,
        VerticalTicks,
        HorizontalLabels,
        VerticalLabels,
        RecordCount,
    };
    const Mesh& GetRecord(Record record) const { return mRecords[record]; }
    uint64_t GetMeshIdentifier(Record record) const;

private:
    void BuildStageFrame(RenderContext& context, const AppRoot& root, float unit);
    void BuildBackground(RenderContext& context, Record record, float width, float height);
    void BuildTicks(RenderContext& context, const AppRoot& root, bool horizontal);
    void BuildLabels(RenderContext& context, const AppRoot& root, bool horizontal);
    void BuildGrid(RenderContext& context, const AppRoot& root, float unit);
    void DiscardAll(RenderContext& context);

    std::array<Mesh, RecordCount> mRecords{};
    std::array<Handle<Object>, RecordCount> mIdentities{};
    Handle<FontAsset> mFont;
    float mLastZoom = 0.0f;
    Vector2 mLastPan;
    Vector2 mBuiltDeviceSize;
    Vector2 mBuiltStageSize;
    int32_t mBuiltOrigin = -1;
    int32_t mBuiltGridUnits = 0;
    int32_t mBuiltRulerUnits = 0;
};

// Physics shapes of selected objects.
class RenderPhysicsShapeProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return 0; }
    const char* GetName() const override { return "RenderPhysicsShapeProcessor"; }
};

// Pins and distance lines of the selected objects' physics constraints.
class RenderPhysicsConstraintProcessor : public ComponentProcessor
{
public:
    void Init() override;
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return 0; }
    const char* GetName() const override { return "RenderPhysicsConstraintProcessor"; }

private:
    // What a constraint's line was last built for.
    struct LineBuild
    {
        uint32_t frame = 0;
        Vector2 pinSum;
    };
    int32_t mPinCircleOffset = -1;
    int32_t mPinCircleCount = 0;
    float mLastZoom = 0.0f;
    std::unordered_map<uint64_t, LineBuild> mLineBuilds;
};

/* Shared by the processors above */

// A new handle object in the scene: layer 100000, not saved, disabled, a white inverting image; the
// caller adds what its kind carries. Its name begins with "__", which makes it one of the editor's own
// objects (IsInternalObject) and a control to the selection manager.
Handle<GameObject> MakeHandleObject(int pool, const char* name, bool withWhiteImage);
// The per-frame handle scale (8 / 3 screen units whatever the zoom, divided by the parent's world scale).
void UpdateHandleScale(GameObject& handle, float zoom);
// Places the handle at the world point, in its parent's space; the move is stamped only when it is one.
void PlaceHandle(GameObject& handle, const Vector2& world);
// R(a)·v: v turned by a degrees the way the engine turns vectors.
Vector2 TurnVector(const Vector2& v, float degrees);
} // namespace Tvr
