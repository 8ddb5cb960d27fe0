// The stage's measuring aids: a frame around the stage, rulers along the top and left edges of the view
// with ticks and labels in stage units, and the grid over the stage, from the project's settings and the
// device's viewport. Their meshes stay registered and are rebuilt only when the zoom, pan, sizes,
// origin or spacing change.
#include "editor/engine_ext/EditorProcessors.h"
#include "editor/engine_ext/EditorScene.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tvr
{
namespace
{
// A plain engine object whose identifier names one mesh in the render context.
class MeshIdentity : public Object
{
public:
    void Init() override {}
    void Shutdown() override {}
};

// Init renders the glyphs at this size and BuildLabels looks them up at the same size, so both
// must go on using this one constant.
constexpr int kLabelSize = 11;
// The rulers' thickness.
constexpr float kRulerThickness = 25.0f;

// Finishes a build that may have reused the mesh's vertices. Only a new block needs registering
// under the identifier; the range is marked changed either way, because a reused block has had its
// vertices rewritten in place.
void Publish(RenderContext& context, uint64_t meshId, bool newBlock, int offset, int count)
{
    if (newBlock)
    {
        context.RegisterMesh(meshId, offset, count);
    }
    context.MarkVertexRangeChanged(offset, count);
}

// Where a stage coordinate lies on a ruler, in the view's fixed space, and whether that is on screen.
struct RulerFrame
{
    // Borrowed from the root's handle, not owned: a frame is made afresh for each build and not
    // kept. When null, stage coordinates are taken as view coordinates unchanged.
    const CameraManager* camera = nullptr;
    float w = 0.0f;
    float h = 0.0f;
    // Chooses the origin of the view's space. When true, x runs from -w/2 to w/2 and y from -h/2
    // to h/2; otherwise they run from 0 to w and from 0 to h.
    bool centred = false;

    // Only the coordinate along the ruler goes through the camera; the other is pinned to the
    // ruler's inner edge. In a view of 800 by 600 the horizontal ruler's points lie at y = 575, or
    // 275 when centred, and the vertical ruler's at x = 25, or -375 when centred.
    Vector2 Position(bool horizontal, float v) const
    {
        if (horizontal)
        {
            const float x = camera != nullptr ? camera->StageSpaceToWindowSpace(Vector2(v, 0.0f)).x : v;
            return {x, (centred ? h / 2.0f : h) - kRulerThickness};
        }
        const float y = camera != nullptr ? camera->StageSpaceToWindowSpace(Vector2(0.0f, v)).y : v;
        return {(centred ? -w / 2.0f : 0.0f) + kRulerThickness, y};
    }
    // The bounds are strict, so a point exactly on the border counts as outside, and a view of
    // zero size contains no point at all.
    bool OnScreen(const Vector2& p) const
    {
        const float left = centred ? -w / 2.0f : 0.0f;
        const float bottom = centred ? -h / 2.0f : 0.0f;
        return p.x > left && p.x < left + w && p.y > bottom && p.y < bottom + h;
    }
};

RulerFrame MakeRulerFrame(const AppRoot& root)
{
    RulerFrame frame;
    frame.camera = root.CameraManagerHandle().Get();
    // Without a device the size is zero, so OnScreen refuses every point and the rulers get
    // neither ticks nor labels.
    const Vector2 size = root.GetDevice().Valid() ? root.GetDevice()->GetRealViewportSize() : Vector2::ZERO;
    frame.w = size.x;
    frame.h = size.y;
    frame.centred =
        root.GetProject().Valid() && root.GetProject()->GetOriginLocation() == Project::OriginLocation::Center;
    return frame;
}

// How far the ticks and labels of a ruler of that length reach: the whole view at any zoom out.
int RulerLimit(float length, float zoom)
{
    // Zooming out brings more stage units into view: a length of 800 at zoom 0.5 reaches 1600.
    // Zoomed in, the plain length is kept. The negated test also catches a NaN zoom, which would
    // pass a plain comparison with zero, along with zero and negative ones.
    const float limit = zoom > 1.0f || !(zoom > 0.0f) ? length : length / zoom;
    // Dividing by a minute zoom can give infinity, which has no int value. A limit of 0 makes the
    // callers' loops end before their first step.
    return std::isfinite(limit) ? static_cast<int>(limit) : 0;
}
} // namespace

// Only the strip's size goes into the vertices, six for the quad's two triangles. Process places
// the strip through the mesh's x and y.
void RulerProcessor::BuildBackground(RenderContext& context, Record record, float width, float height)
{
    Mesh& mesh = mRecords[record];
    const int offset = MeshUtils::CreateQuad(AppRoot::GetInstance(GetPool())->GetRenderContext(), width, height);
    context.RegisterMesh(GetMeshIdentifier(record), offset, 6);
    mesh.vertexOffset = offset;
    mesh.vertexCount = 6;
    mesh.tint = Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// Walks outward from stage zero in tenths of the ruler unit and mirrors each step to the negative
// side. With a unit of 100, the steps at 0 and 100 get long ticks of 20, the one at 50 a middle
// tick of 10 and the one at 30 a short tick of 5. The short ticks go at zoom 0.5 and below, the
// middle ones at 0.25 and below, so the ruler does not clog when zoomed out.
void RulerProcessor::BuildTicks(RenderContext& context, const AppRoot& root, bool horizontal)
{
    const Record record = horizontal ? HorizontalTicks : VerticalTicks;
    const RulerFrame frame = MakeRulerFrame(root);
    // Used without a check because Process returns early when there is no project; another caller
    // would have to ensure the same.
    const int32_t r = root.GetProject()->GetRulerUnits();
    const float zoom = GetStageZoom(root);
    Region segments;
    // Units below 10 would make the smallest step zero: such rulers have no ticks.
    if (r >= 10)
    {
        const int step = r / 10;
        const int limit = RulerLimit(horizontal ? frame.w : frame.h, zoom);
        for (int s = 0; s < limit; s += step)
        {
            float length = 0.0f;
            if (s % r == 0)
            {
                length = 0.8f * kRulerThickness;
            }
            else if (s % (r / 2) == 0 && zoom > 0.25f)
            {
                length = 0.4f * kRulerThickness;
            }
            else if (zoom > 0.5f)
            {
                length = 0.2f * kRulerThickness;
            }
            // A length still at zero means the zoom is too small for this class of tick.
            if (length <= 0.0f)
            {
                continue;
            }
            for (const float v : {static_cast<float>(s), -static_cast<float>(s)})
            {
                const Vector2 p = frame.Position(horizontal, v);
                if (!frame.OnScreen(p))
                {
                    continue;
                }
                segments.AddPoint(p);
                // Ticks start at the ruler's inner edge and grow towards the border of the view:
                // upwards on the horizontal ruler, leftwards on the vertical one. A long tick in a
                // view 600 high, with its origin at the bottom left, runs from y = 575 to 595.
                segments.AddPoint(horizontal ? p + Vector2(0.0f, length) : p - Vector2(length, 0.0f));
            }
        }
    }
    if (segments.GetPointCount() == 0)
    {
        return;
    }
    // The pair goes in as the block currently registered for this mesh and comes back as the block
    // that holds the new lines. The draw record must then receive the same values, or it would
    // draw the old range.
    int offset = context.GetVertexOffsetForMesh(GetMeshIdentifier(record));
    int count = context.GetVertexCountForMesh(GetMeshIdentifier(record));
    const bool newBlock = MeshUtils::CreateOrUpdateLines(root.GetRenderContext(), segments, 0.5f, offset, count);
    Publish(context, GetMeshIdentifier(record), newBlock, offset, count);
    mRecords[record].vertexOffset = offset;
    mRecords[record].vertexCount = count;
    mRecords[record].textureId = context.GetTextureHandle(context.GetWhiteTexture());
}

// Collects the glyph quads of all visible numbers in a local vector first, since their count
// depends on how many labels are on screen and how many digits each has, and then copies them into
// the context as one block. Labels stand at whole ruler units only, on both sides of zero.
void RulerProcessor::BuildLabels(RenderContext& context, const AppRoot& root, bool horizontal)
{
    const Record record = horizontal ? HorizontalLabels : VerticalLabels;
    const RulerFrame frame = MakeRulerFrame(root);
    const int32_t r = root.GetProject()->GetRulerUnits();
    const float zoom = GetStageZoom(root);
    std::vector<RenderContext::Vertex> vertices;
    // When any of these conditions fails the vector stays empty, and the branch for empty vertices
    // below removes the old labels.
    if (r >= 10 && zoom > 0.1f && mFont.Valid() && mFont->HasTextureForSize(kLabelSize))
    {
        const int limit = RulerLimit(horizontal ? frame.w : frame.h, zoom);
        for (int s = 0; s < limit; s += r)
        {
            for (const int v : {s, -s})
            {
                const Vector2 p = frame.Position(horizontal, static_cast<float>(v));
                // The label sits 3 beside its tick and half the ruler's thickness in from the
                // inner edge. It is this anchor, not the tick, that decides whether the label is
                // shown.
                const Vector2 anchor = horizontal ? Vector2(p.x + 3.0f, p.y + 12.5f) : Vector2(p.x - 12.5f, p.y + 3.0f);
                if (!frame.OnScreen(anchor))
                {
                    continue;
                }
                // Ample for any 32-bit int: the longest, -2147483648, takes 11 characters and the
                // terminator.
                char text[32];
                std::snprintf(text, sizeof(text), "%d", v);
                const int length = static_cast<int>(std::strlen(text));
                Vector2 pen = anchor;
                // The horizontal ruler writes to the right of the anchor; the vertical one backwards to its
                // left, so that the number ends at the anchor.
                for (int k = 0; k < length; ++k)
                {
                    // For 250 the horizontal ruler draws 2, 5, 0 with the pen moving right; the
                    // vertical one draws 0, 5, 2 with the pen moving left. The neighbour used for
                    // the advance therefore lies on the side towards which the pen moves.
                    const int index = horizontal ? k : length - 1 - k;
                    const int next = horizontal ? index + 1 : index - 1;
                    const int code = static_cast<unsigned char>(text[index]);
                    float left = 0.0f;
                    float top = 0.0f;
                    float right = 0.0f;
                    float bottom = 0.0f;
                    Vector2 lowerLeft;
                    Vector2 upperRight;
                    mFont->GetQuadForCharacter(kLabelSize, 1.0f, code, left, top, right, bottom, lowerLeft, upperRight,
                                               pen);
                    auto vertex = [](const Vector2& at, float u, float tv)
                    {
                        RenderContext::Vertex out;
                        out.x = at.x;
                        out.y = at.y;
                        out.u = u;
                        out.v = tv;
                        out.a = 1.0f;
                        return out;
                    };
                    const Vector2 upperLeft(lowerLeft.x, upperRight.y);
                    const Vector2 lowerRight(upperRight.x, lowerLeft.y);
                    // Two triangles that share the diagonal from lower left to upper right. Both
                    // corners of that diagonal are repeated, hence six vertices for each
                    // character.
                    vertices.push_back(vertex(lowerLeft, left, bottom));
                    vertices.push_back(vertex(upperLeft, left, top));
                    vertices.push_back(vertex(upperRight, right, top));
                    vertices.push_back(vertex(lowerLeft, left, bottom));
                    vertices.push_back(vertex(upperRight, right, top));
                    vertices.push_back(vertex(lowerRight, right, bottom));
                    // The last character drawn has no neighbour: on the vertical ruler next would
                    // be -1, an index before the start of the text.
                    if (k + 1 < length)
                    {
                        const float advance =
                            mFont->GetAdvanceForCharacter(kLabelSize, code, static_cast<unsigned char>(text[next]));
                        pen.x += horizontal ? advance : -advance;
                    }
                }
            }
        }
    }
    Mesh& mesh = mRecords[record];
    const uint64_t meshId = GetMeshIdentifier(record);
    if (vertices.empty())
    {
        // The record is reset together with the mesh, so that it does not go on pointing at
        // vertices that were given up.
        context.DiscardMesh(meshId);
        mesh.vertexOffset = -1;
        mesh.vertexCount = 0;
        return;
    }
    const int count = static_cast<int>(vertices.size());
    // The old block is given up before a place is sought, because the new labels seldom need
    // exactly the same number of vertices. Only when no free range is found, shown by a negative
    // offset, are more vertices allocated.
    context.DiscardMesh(meshId);
    int offset = context.FindFreeVertexOffset(count);
    if (offset < 0)
    {
        offset = context.AllocateVerts(count);
    }
    // The vertex pointer is fetched after the allocation, so it is right even if allocating moves
    // the array.
    std::memcpy(context.GetVertices() + offset, vertices.data(), vertices.size() * sizeof(RenderContext::Vertex));
    context.RegisterMesh(meshId, offset, count);
    context.MarkVertexRangeChanged(offset, count);
    mesh.vertexOffset = offset;
    mesh.vertexCount = count;
    // The mesh has a single texture, looked up here through the glyph of 0. All characters of the
    // labels must therefore lie in that same atlas.
    const Handle<ImageAsset> atlas = mFont->GetTextureForCharacter(kLabelSize, '0');
    mesh.textureId = context.GetTextureHandle(atlas);
}

// Gives each record its identity, then its fixed look; the Build methods later fill in only
// geometry and textures. The layers rise from the grid (+1) through the stage frame (+2), the
// ruler strips (+6) and the ticks (+8) to the labels (+12), which keeps ticks and labels apart
// from the strip they stand on.
void RulerProcessor::Init()
{
    for (size_t i = 0; i < mRecords.size(); ++i)
    {
        Mesh& record = mRecords[i];
        // An offset of -1 marks a record with no vertices; Process tests for it before discarding
        // anything.
        record.vertexOffset = -1;
        record.vertexCount = 0;
        record.layer = kOverlayLayer;
        mIdentities[i] = Handle<Object>(ObjectTracker::CreateObject<MeshIdentity>(GetPool()));
    }
    mRecords[StageFrame].tint = Color(0.968f, 0.917f, 0.592f, 0.5f);
    mRecords[StageFrame].blendMode = 1;
    mRecords[StageFrame].layer = kOverlayLayer + 2;
    mRecords[Grid].tint = Color(1.0f, 1.0f, 1.0f, 1.0f);
    mRecords[Grid].blendMode = 3;
    mRecords[Grid].layer = kOverlayLayer + 1;
    for (Record record :
         {HorizontalBackground, VerticalBackground, HorizontalTicks, VerticalTicks, HorizontalLabels, VerticalLabels})
    {
        Mesh& mesh = mRecords[record];
        const bool background = record == HorizontalBackground || record == VerticalBackground;
        const bool labels = record == HorizontalLabels || record == VerticalLabels;
        mesh.tint = background ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.0f, 0.0f, 0.0f, 1.0f);
        mesh.blendMode = 0;
        mesh.layer = kOverlayLayer + (background ? 6 : labels ? 12 : 8);
        // Fixed to the view: the stage moves under the rulers.
        mesh.ignoreZoom = true;
        mesh.ignorePan = true;
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (assets.Valid())
    {
        mFont = assets->LoadAsset<FontAsset>(kDefaultFontPath, true);
    }
    if (mFont.Valid())
    {
        std::vector<int32_t> characters;
        // The labels are printed with %d, so they need just the digits and the minus sign from
        // this set. The glyphs are rendered once, here; if the font fails to load, the rulers
        // appear with ticks but no numbers.
        for (const char* c = "0123456789-."; *c != '\0'; ++c)
        {
            characters.push_back(*c);
        }
        mFont->RenderCharacters(kLabelSize, characters);
    }
}

// Gives 0 for a record that has no identity object, as before Init.
uint64_t RulerProcessor::GetMeshIdentifier(Record record) const
{
    return mIdentities[record].Valid() ? mIdentities[record]->GetUniqueID() : 0;
}

// Outlines the device's viewport rectangle. Without a device it returns and leaves the previous
// frame as it was.
void RulerProcessor::BuildStageFrame(RenderContext& context, const AppRoot& root, float unit)
{
    const Handle<Device> device = root.GetDevice();
    if (!device.Valid())
    {
        return;
    }
    const Vector2 lb = device->GetViewportBottomLeft();
    const Vector2 rt = device->GetViewportTopRight();
    Mesh& record = mRecords[StageFrame];
    int offset = context.GetVertexOffsetForMesh(GetMeshIdentifier(StageFrame));
    int count = context.GetVertexCountForMesh(GetMeshIdentifier(StageFrame));
    // The corners follow the outline round: bottom left, top left, top right, bottom right.
    // Swapping two neighbours would make the sides cross.
    const Region corners{lb, Vector2(lb.x, rt.y), rt, Vector2(rt.x, lb.y)};
    const bool newBlock = MeshUtils::CreateOrUpdateOutline(root.GetRenderContext(), corners, unit, true, offset, count);
    Publish(context, GetMeshIdentifier(StageFrame), newBlock, offset, count);
    record.vertexOffset = offset;
    record.vertexCount = count;
}

// Fills a list of point pairs, one pair for each line, and turns it into a single mesh. With the
// origin at the bottom left the lines are counted from 0; with any other origin they spread from
// the viewport's centre to both sides.
void RulerProcessor::BuildGrid(RenderContext& context, const AppRoot& root, float unit)
{
    const Handle<Device> device = root.GetDevice();
    const Handle<Project> project = root.GetProject();
    Mesh& record = mRecords[Grid];
    // A missing project counts as grid units of 0, so past the check below the project is known to
    // be valid.
    const int32_t g = project.Valid() ? project->GetGridUnits() : 0;
    // Grid units of 0 or less would give a zero step: no grid is drawn for them.
    if (!device.Valid() || g <= 0)
    {
        context.DiscardMesh(GetMeshIdentifier(Grid));
        record.vertexOffset = -1;
        record.vertexCount = 0;
        return;
    }
    const Vector2 lb = device->GetViewportBottomLeft();
    const Vector2 rt = device->GetViewportTopRight();
    const float width = static_cast<float>(project->GetStageWidth());
    const float height = static_cast<float>(project->GetStageHeight());
    const float step = static_cast<float>(g);
    Region lines;
    auto vertical = [&](float x)
    {
        lines.AddPoint({x, rt.y});
        lines.AddPoint({x, lb.y});
    };
    auto horizontal = [&](float y)
    {
        lines.AddPoint({lb.x, y});
        lines.AddPoint({rt.x, y});
    };
    if (project->GetOriginLocation() != Project::OriginLocation::BottomLeft)
    {
        const Vector2 centre = device->GetViewportCenter();
        const int columns = 1 - static_cast<int>(-0.5f * width / step);
        for (int j = 0; j < columns; ++j)
        {
            vertical(std::ceil(centre.x + step * static_cast<float>(j)));
            // At j = 0 both sides fall on the centre line, which must be added only once.
            if (j >= 1)
            {
                vertical(std::ceil(centre.x - step * static_cast<float>(j)));
            }
        }
        const int rows = 1 - static_cast<int>(-0.5f * height / step);
        for (int j = 0; j < rows; ++j)
        {
            horizontal(std::ceil(centre.y + step * static_cast<float>(j)));
            if (j >= 1)
            {
                horizontal(std::ceil(centre.y - step * static_cast<float>(j)));
            }
        }
    }
    else
    {
        // The added 1 counts the line at 0. A width of 320 with step 32 gives 11 lines, the last
        // on the stage's edge at 320; a width of 300 gives 10, the last at 288.
        const int columns = static_cast<int>(width / step + 1.0f);
        for (int i = 0; i < columns; ++i)
        {
            vertical(std::ceil(step * static_cast<float>(i)));
        }
        const int rows = static_cast<int>(height / step + 1.0f);
        for (int j = 0; j < rows; ++j)
        {
            horizontal(std::ceil(step * static_cast<float>(j)));
        }
    }
    int offset = context.GetVertexOffsetForMesh(GetMeshIdentifier(Grid));
    int count = context.GetVertexCountForMesh(GetMeshIdentifier(Grid));
    const bool newBlock = MeshUtils::CreateOrUpdateLines(root.GetRenderContext(), lines, 0.5f * unit, offset, count);
    Publish(context, GetMeshIdentifier(Grid), newBlock, offset, count);
    record.vertexOffset = offset;
    record.vertexCount = count;
}

void RulerProcessor::DiscardAll(RenderContext& context)
{
    for (size_t i = 0; i < mRecords.size(); ++i)
    {
        // The stage frame is spared because Process draws it even when rulers and grid are both
        // hidden.
        if (i != StageFrame)
        {
            mRecords[i].vertexOffset = -1;
            // Process takes a zero count on the horizontal strip as a reason to rebuild, so
            // everything discarded here comes back once rulers or grid are shown again.
            mRecords[i].vertexCount = 0;
            context.DiscardMesh(GetMeshIdentifier(static_cast<Record>(i)));
        }
    }
}

// Runs in two stages. The stage frame is checked, rebuilt if needed and drawn first; then come the
// rulers and the grid, which share one rebuild test. The remembered zoom and pan are replaced on
// each run that gets this far, the other remembered values only after the work that depends on
// them.
void RulerProcessor::Process()
{
    const Handle<AppRoot> root = FindRenderRoot(GetPool());
    if (!root.Valid() || !root->GetProject().Valid())
    {
        return;
    }
    const Project& project = *root->GetProject();
    RenderContext& context = *root->GetRenderContext();
    const float zoom = GetStageZoom(*root);
    const bool zoomChanged = zoom != mLastZoom;
    mLastZoom = zoom;
    // The line widths of the frame and the grid are derived from this zoom-dependent unit, so a
    // change of zoom has to rebuild both even when the stage itself is unchanged.
    const float unit = ScreenUnit(zoom);
    const auto origin = static_cast<int32_t>(project.GetOriginLocation());
    const Vector2 stageSize = project.GetViewportSize();
    const int white = context.GetTextureHandle(context.GetWhiteTexture());

    // The tolerance applies to the squared distance, so it ignores size changes of up to about
    // 0.003. A vertex count below 1 covers the first run, when no frame exists yet.
    if (stageSize.DistanceSquared(mBuiltStageSize) > 1e-5f ||
        context.GetVertexCountForMesh(GetMeshIdentifier(StageFrame)) < 1 || origin != mBuiltOrigin || zoomChanged)
    {
        BuildStageFrame(context, *root, unit);
        mBuiltStageSize = stageSize;
    }
    mRecords[StageFrame].textureId = white;
    context.DrawMesh(mRecords[StageFrame]);

    const Handle<CameraManager>& camera = root->CameraManagerHandle();
    const Vector2 pan = camera.Valid() ? camera->GetPan() : Vector2::ZERO;
    // Tick and label positions are computed through the camera and stored in view space, so a pan
    // needs new vertices and not just a new mesh position.
    const bool panned = std::fabs(pan.x - mLastPan.x) >= 1e-5f || std::fabs(pan.y - mLastPan.y) >= 1e-5f;
    mLastPan = pan;

    const bool rulers = project.GetRulersVisible();
    const bool grid = project.GetGridVisible();
    if (!rulers && !grid)
    {
        // The offsets tell whether anything is left to discard, so the work is done once and not
        // in every frame while both aids stay hidden.
        if (mRecords[HorizontalBackground].vertexOffset != -1 || mRecords[Grid].vertexOffset != -1)
        {
            DiscardAll(context);
        }
        // The origin is stored only on the way out, here and at the end. Storing it right after
        // the stage frame is built would hide the change from the rebuild test for rulers and
        // grid.
        mBuiltOrigin = origin;
        return;
    }
    const Vector2 deviceSize = root->GetDevice().Valid() ? root->GetDevice()->GetRealViewportSize() : Vector2::ZERO;
    const uint64_t backgroundId = GetMeshIdentifier(HorizontalBackground);
    // Rulers and grid are rebuilt together even if only one of them is visible, so switching the
    // other on later finds its mesh up to date.
    if (panned || zoomChanged || context.GetVertexCountForMesh(backgroundId) < 1 ||
        mRecords[HorizontalBackground].vertexCount == 0 || deviceSize.DistanceSquared(mBuiltDeviceSize) > 1e-5f ||
        origin != mBuiltOrigin || project.GetGridUnits() != mBuiltGridUnits ||
        project.GetRulerUnits() != mBuiltRulerUnits)
    {
        BuildBackground(context, HorizontalBackground, deviceSize.x, kRulerThickness);
        BuildBackground(context, VerticalBackground, kRulerThickness, deviceSize.y);
        BuildTicks(context, *root, true);
        BuildTicks(context, *root, false);
        BuildLabels(context, *root, true);
        BuildLabels(context, *root, false);
        BuildGrid(context, *root, unit);
        mBuiltDeviceSize = deviceSize;
        mBuiltGridUnits = project.GetGridUnits();
        mBuiltRulerUnits = project.GetRulerUnits();
    }
    if (rulers)
    {
        const float w = deviceSize.x;
        const float h = deviceSize.y;
        Mesh& top = mRecords[HorizontalBackground];
        Mesh& left = mRecords[VerticalBackground];
        // These are the centres of the strips. In a view of 800 by 600 the top strip is centred at
        // y = 587.5 and covers 575 to 600; with a centred origin it lies at 287.5. The inner edge
        // must agree with RulerFrame::Position, or the ticks would leave their strip.
        if (origin == static_cast<int32_t>(Project::OriginLocation::Center))
        {
            top.x = 0.0f;
            top.y = h / 2.0f - kRulerThickness / 2.0f;
            left.x = -w / 2.0f + kRulerThickness / 2.0f;
            left.y = 0.0f;
        }
        else
        {
            top.x = w / 2.0f;
            top.y = h - kRulerThickness / 2.0f;
            left.x = kRulerThickness / 2.0f;
            left.y = h / 2.0f;
        }
        top.textureId = white;
        left.textureId = white;
        for (Record record : {HorizontalBackground, VerticalBackground, HorizontalTicks, VerticalTicks,
                              HorizontalLabels, VerticalLabels})
        {
            context.DrawMesh(mRecords[record]);
        }
    }
    if (grid)
    {
        mRecords[Grid].textureId = white;
        context.DrawMesh(mRecords[Grid]);
    }
    mBuiltOrigin = origin;
}
} // namespace Tvr
