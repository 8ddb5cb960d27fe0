// The render context's frame and mesh building, each beside a baseline doing the same work by hand:
//   SubmitFrame: 10,000 quads of which 100 were rewritten, queued and submitted; the baseline flags the
//     same runs directly, builds the records in draw order and hands the same span and records over.
//   QuadRebuild: 10,000 quads built from their corners and registered after a reset, then submitted in
//     full; the baseline writes the same vertices into a plain array and hands them over.
//   Triangulate: a 1,000-point concave ring filled by the ear clipper; the baseline fans the same ring
//     from its centre (it is star-shaped), which covers the same area with two more triangles.
// The host callbacks fold what they receive into one checksum, so both sides must hand over the same.
#include "engine/app/HostCallbacks.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/render/MeshUtils.h"
#include "engine/render/PolygonTriangulator.h"
#include "engine/render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Tvr::Mesh;
using Tvr::RenderContext;
using Vertex = RenderContext::Vertex;

constexpr int kQuads = 10000;
constexpr int kChanged = 100;
constexpr int kRingPoints = 1000;

uint64_t gHostSum = 0;

// The quads rewritten each frame: one in every hundred, spread over the whole array.
constexpr int ChangedQuad(int k)
{
    return k * (kQuads / kChanged) + 50;
}

void CountDraw(int, const Mesh* meshes, int count, const float*, int bytes)
{
    uint64_t changed = 0;
    uint64_t order = 0;
    for (int i = 0; i < count; ++i)
    {
        changed += meshes[i].verticesChanged ? 1 : 0;
        order += meshes[i].identifier * static_cast<uint64_t>(i + 1);
    }
    gHostSum = gHostSum * 31 + static_cast<uint64_t>(count) * 7 + changed * 3 + order + static_cast<uint64_t>(bytes);
}

void CountVertices(int, int first, const float* data, int bytes)
{
    gHostSum = gHostSum * 31 + static_cast<uint64_t>(first) + static_cast<uint64_t>(bytes) +
               static_cast<uint64_t>(std::lround(data[0] + data[bytes / 4 - 8]));
}

void InstallCountingHost()
{
    Tvr::HostCallbacks::Reset();
    RenderContext::SetDrawMeshesCallback(&CountDraw);
    RenderContext::SetVertexBufferUpdatedCallback(&CountVertices);
}

// A context of its own pool, drawing to the counting host.
Tvr::Handle<RenderContext> CountingContext()
{
    InstallCountingHost();
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    return Tvr::Handle<RenderContext>(Tvr::ObjectTracker::CreateObject<RenderContext>(pool));
}

// What a submission hands the host, done by hand: vertices first through end (exclusive), then the records.
void HandOver(const std::vector<Vertex>& vertices, int first, int end, const std::vector<Mesh>& records)
{
    const auto* data = reinterpret_cast<const float*>(vertices.data());
    CountVertices(0, first, data + static_cast<size_t>(first) * 8, (end - first) * 32);
    CountDraw(0, records.data(), static_cast<int>(records.size()), data, static_cast<int>(vertices.size()) * 32);
}

// The first iteration's host sum: every iteration does the same work, however many run.
void KeepChecksum(uint64_t& checksum)
{
    benchmark::DoNotOptimize(gHostSum);
    checksum = checksum == 0 ? gHostSum : checksum;
}

void ReportChecksum(benchmark::State& state, uint64_t checksum)
{
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007u);
    Tvr::HostCallbacks::Reset();
}

Tvr::Region Corners(int quad, float grow)
{
    const float x = static_cast<float>(quad % 100) * 12.0f;
    const float y = static_cast<float>(quad / 100) * 12.0f;
    return Tvr::Region{{x, y}, {x, y + 10.0f + grow}, {x + 10.0f + grow, y + 10.0f + grow}, {x + 10.0f + grow, y}};
}

// Writes the quad's six vertices as the grid builder does for one cell.
void WriteQuad(Vertex* out, const Tvr::Region& corners)
{
    const auto& p = corners.GetPoints();
    const Vertex a{p[0].x, p[0].y, 0, 1, 1, 1, 1, 1}, b{p[1].x, p[1].y, 0, 0, 1, 1, 1, 1};
    const Vertex c{p[2].x, p[2].y, 1, 0, 1, 1, 1, 1}, d{p[3].x, p[3].y, 1, 1, 1, 1, 1, 1};
    out[0] = a, out[1] = b, out[2] = c, out[3] = a, out[4] = c, out[5] = d;
}

Mesh Record(int quad, int offset)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = 6;
    mesh.layer = quad % 7;
    mesh.identifier = static_cast<uint64_t>(quad);
    return mesh;
}

// The records in draw order: by layer, queue order within a layer (what the sort must produce).
std::vector<int> DrawOrder()
{
    std::vector<int> order;
    for (int layer = 0; layer < 7; ++layer)
    {
        for (int quad = layer; quad < kQuads; quad += 7)
        {
            order.push_back(quad);
        }
    }
    return order;
}

/* SubmitFrame */

void SubmitFrameBaseline(benchmark::State& state)
{
    InstallCountingHost();
    std::vector<Vertex> vertices(static_cast<size_t>(kQuads) * 6);
    for (int quad = 0; quad < kQuads; ++quad)
    {
        WriteQuad(&vertices[static_cast<size_t>(quad) * 6], Corners(quad, 0.0f));
    }
    const std::vector<int> order = DrawOrder();
    std::vector<Mesh> records;
    const bool submitOnly = state.range(0) == 1;
    float grow = 0.0f;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        if (submitOnly)
        {
            state.PauseTiming();
        }
        gHostSum = 0;
        grow += 1.0f;
        for (int k = 0; k < kChanged; ++k)
        {
            const int quad = ChangedQuad(k);
            WriteQuad(&vertices[static_cast<size_t>(quad) * 6], Corners(quad, grow));
        }
        if (submitOnly)
        {
            state.ResumeTiming();
        }
        records.clear();
        for (int quad : order)
        {
            Mesh mesh = Record(quad, quad * 6);
            mesh.verticesChanged = quad == ChangedQuad(quad / (kQuads / kChanged));
            records.push_back(mesh);
        }
        // The span from the first changed quad to the end of the last one.
        HandOver(vertices, ChangedQuad(0) * 6, ChangedQuad(kChanged - 1) * 6 + 6, records);
        KeepChecksum(checksum);
    }
    ReportChecksum(state, checksum);
}

void SubmitFrameTavrel(benchmark::State& state)
{
    Tvr::Handle<RenderContext> context = CountingContext();
    std::vector<int> offsets(kQuads, -1);
    std::vector<int> counts(kQuads, 0);
    for (int quad = 0; quad < kQuads; ++quad)
    {
        Tvr::MeshUtils::CreateQuadFromRegion(context, Corners(quad, 0.0f), 1, offsets[quad], counts[quad]);
        context->RegisterMesh(static_cast<uint64_t>(quad), offsets[quad], counts[quad]);
    }
    // The first submission sends everything; the measured frames send only what changed.
    context->SubmitFrame();
    const bool submitOnly = state.range(0) == 1;
    float grow = 0.0f;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        if (submitOnly)
        {
            state.PauseTiming();
        }
        gHostSum = 0;
        grow += 1.0f;
        for (int k = 0; k < kChanged; ++k)
        {
            const int quad = ChangedQuad(k);
            Tvr::MeshUtils::CreateQuadFromRegion(context, Corners(quad, grow), 1, offsets[quad], counts[quad]);
            context->RegisterMesh(static_cast<uint64_t>(quad), offsets[quad], counts[quad]);
        }
        context->StartFrame();
        for (int quad = 0; quad < kQuads; ++quad)
        {
            context->DrawMesh(Record(quad, offsets[quad]));
        }
        if (submitOnly)
        {
            state.ResumeTiming();
        }
        context->SubmitFrame();
        KeepChecksum(checksum);
    }
    ReportChecksum(state, checksum);
}

/* QuadRebuild */

void QuadRebuildBaseline(benchmark::State& state)
{
    InstallCountingHost();
    std::vector<Vertex> vertices;
    std::vector<Mesh> records;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        gHostSum = 0;
        vertices.clear();
        records.clear();
        for (int quad = 0; quad < kQuads; ++quad)
        {
            vertices.resize(vertices.size() + 6);
            WriteQuad(&vertices[vertices.size() - 6], Corners(quad, 0.0f));
        }
        for (int quad : DrawOrder())
        {
            Mesh mesh = Record(quad, quad * 6);
            mesh.verticesChanged = true;
            records.push_back(mesh);
        }
        HandOver(vertices, 0, static_cast<int>(vertices.size()), records);
        KeepChecksum(checksum);
    }
    ReportChecksum(state, checksum);
}

void QuadRebuildTavrel(benchmark::State& state)
{
    Tvr::Handle<RenderContext> context = CountingContext();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        gHostSum = 0;
        context->Reset();
        context->StartFrame();
        for (int quad = 0; quad < kQuads; ++quad)
        {
            int offset = -1;
            int count = 0;
            Tvr::MeshUtils::CreateQuadFromRegion(context, Corners(quad, 0.0f), 1, offset, count);
            context->RegisterMesh(static_cast<uint64_t>(quad), offset, count);
            context->DrawMesh(Record(quad, offset));
        }
        context->SubmitFrame();
        KeepChecksum(checksum);
    }
    ReportChecksum(state, checksum);
}

/* Triangulate */

// A star-shaped, strongly concave ring: radii alternate between spikes and notches with some wobble.
std::vector<Tvr::Vector2> ConcaveRing()
{
    std::vector<Tvr::Vector2> ring;
    for (int k = 0; k < kRingPoints; ++k)
    {
        const double angle = 6.283185307179586 * k / kRingPoints;
        const double radius = (k % 2 == 0 ? 100.0 : 40.0) + 10.0 * std::sin(k * 0.37);
        ring.emplace_back(static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)));
    }
    return ring;
}

double TriangleArea(const Tvr::Vector2& a, const Tvr::Vector2& b, const Tvr::Vector2& c)
{
    return std::fabs((static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
                     (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x)) /
           2.0;
}

void TriangulateBaseline(benchmark::State& state)
{
    const std::vector<Tvr::Vector2> ring = ConcaveRing();
    std::vector<uint32_t> indices;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // A fan from the centre, appended as a last ring point.
        indices.clear();
        const auto centre = static_cast<uint32_t>(ring.size());
        for (uint32_t k = 0; k < centre; ++k)
        {
            indices.insert(indices.end(), {centre, k, (k + 1) % centre});
        }
        double area = 0.0;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            auto at = [&](uint32_t i) { return i == centre ? Tvr::Vector2::ZERO : ring[i]; };
            area += TriangleArea(at(indices[t]), at(indices[t + 1]), at(indices[t + 2]));
        }
        checksum = static_cast<uint64_t>(std::llround(area));
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
}

void TriangulateTavrel(benchmark::State& state)
{
    const std::vector<Tvr::Vector2> ring = ConcaveRing();
    std::vector<uint32_t> indices;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        Tvr::PolygonTriangulator::Triangulate(ring, indices);
        double area = 0.0;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            area += TriangleArea(ring[indices[t]], ring[indices[t + 1]], ring[indices[t + 2]]);
        }
        checksum = static_cast<uint64_t>(std::llround(area));
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}
} // namespace

// Argument 0 times the whole frame (rewriting 100 quads, queueing 10,000 records, submitting); 1 times the
// submission alone: on the baseline's side, flagging the records in draw order and handing them over.
BENCHMARK(SubmitFrameBaseline)->Name("SubmitFrame/Baseline")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SubmitFrameTavrel)->Name("SubmitFrame/Tavrel")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(QuadRebuildBaseline)->Name("QuadRebuild/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(QuadRebuildTavrel)->Name("QuadRebuild/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(TriangulateBaseline)->Name("Triangulate/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(TriangulateTavrel)->Name("Triangulate/Tavrel")->Unit(benchmark::kMicrosecond);
