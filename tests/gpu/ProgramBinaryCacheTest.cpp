// Deferred programs kept as the driver's binaries between runs (InitDesc::programCacheFolder): a later run
// loads the binary and draws the same; a damaged binary is never trusted, and the program is compiled and
// stored afresh.
#include "gpu/Gpu.h"
#include "tests/support/HeadlessGpu.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
using namespace Tvr;
using Tvr::Test::Rgba;

// Each test hands one cache folder to DrawOnce, some of them repeatedly, and the folder carries a
// stored binary from one call to the next, since every call that gets past its start-up checks
// also shuts the GPU layer down. DrawOnce reports the centre pixel and what the folder holds
// afterwards. The pixel shows that the program drew, while the file count, bytes and write time
// show whether a binary was loaded, replaced or never kept.
constexpr const char* kVertexSource = R"(#version 330 core
in vec2 a_position;
in vec4 a_color0;
uniform mat4 u_viewProj;
out vec4 v_color;
void main()
{
    v_color = a_color0;
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
}
)";

constexpr const char* kFragmentSource = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main()
{
    o_color = v_color;
}
)";

constexpr int kSize = 8;

struct DrawRun
{
    Rgba centre;
    // The files in the cache folder after the run, and the last of them (the one program's binary).
    size_t files = 0;
    // Stays empty when the folder holds no files. Directory order is unspecified, so the path is
    // only dependable when the count is 1, which the tests assert before using it.
    std::string binaryPath;
};

// One run of a program: a GPU layer started with the folder, a deferred program drawing an orange square
// over the whole window, the window's centre read back.
DrawRun DrawOnce(const std::string& folder)
{
    DrawRun run;
    std::unique_ptr<Platform::HeadlessContext> context = Platform::HeadlessContext::Create(kSize, kSize);
    if (context == nullptr)
    {
        ADD_FAILURE() << "no headless context";
        return run;
    }
    Gpu::InitDesc desc;
    context->GetDrawableSize(desc.width, desc.height);
    desc.windowFrameBuffer = context->GetWindowFrameBuffer();
    // The pointer borrows the caller's string, which outlives the shutdown below.
    desc.programCacheFolder = folder.c_str();
    if (!Gpu::init(desc))
    {
        ADD_FAILURE() << "the GPU layer did not start";
        return run;
    }
    const Gpu::ProgramHandle program = Gpu::createDeferredProgram(kVertexSource, kFragmentSource, "cached");
    float projection[16];
    // The bounds use the same 0 to 8 units as the square's corners, so the square fills the
    // window.
    Gpu::mtxOrtho(projection, 0, float(kSize), float(kSize), 0, 0, 100, 0, true);
    Gpu::setViewRect(0, 0, 0, kSize, kSize);
    Gpu::setViewTransform(0, nullptr, projection);
    // The clear colour is not orange, so a draw that never happens fails the tests' colour
    // comparison.
    Gpu::setViewClear(0, Gpu::kClearColor, 0x000000FF);
    Gpu::TransientVertexBuffer vertices;
    const Gpu::VertexLayout layout = Tvr::Test::MeshLayout();
    if (Gpu::allocTransientVertexBuffer(&vertices, 6, layout))
    {
        const float s = float(kSize);
        // Two triangles, (0,8) (0,0) (8,0) and (0,8) (8,0) (8,8), together cover the window. The
        // last four floats of each vertex are its colour.
        const Tvr::Test::MeshVertex six[6] = {{0, s, 0, 0, 1, 0.5f, 0, 1}, {0, 0, 0, 0, 1, 0.5f, 0, 1},
                                              {s, 0, 0, 0, 1, 0.5f, 0, 1}, {0, s, 0, 0, 1, 0.5f, 0, 1},
                                              {s, 0, 0, 0, 1, 0.5f, 0, 1}, {s, s, 0, 0, 1, 0.5f, 0, 1}};
        std::memcpy(vertices.data, six, sizeof(six));
        Gpu::setVertexBuffer(0, &vertices);
        Gpu::setState(Gpu::kStateWriteRgb | Gpu::kStateWriteA);
        Gpu::submit(0, program);
    }
    Gpu::frame();
    const std::vector<uint8_t> pixels = context->ReadWindowPixels();
    // Four bytes a pixel: with a size of 8 this is row 4, column 4, so (4 * 8 + 4) * 4 = 144.
    const size_t centre = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
    run.centre = {pixels[centre], pixels[centre + 1], pixels[centre + 2], pixels[centre + 3]};
    Gpu::destroy(program);
    Gpu::shutdown();
    std::error_code error;
    // Listed after shutdown, so files written at any point of the run are counted. With the error
    // code overload a folder that cannot be opened yields no entries instead of throwing, and the
    // count stays 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        ++run.files;
        run.binaryPath = entry.path().string();
    }
    return run;
}

// The shader's 0.5 green is 127.5 of 255, hence a comparison through Near and not for equality.
const Rgba kOrange{255, 128, 0, 255};

TEST(GpuProgramCache, ALaterRunLoadsTheKeptBinaryAndDrawsTheSame)
{
    Tvr::Test::TempFolder folder;
    const std::string cache = folder / "programs";
    const DrawRun first = DrawOnce(cache);
    EXPECT_TRUE(Tvr::Test::Near(first.centre, kOrange)) << first.centre;
    ASSERT_EQ(first.files, 1u) << "the driver offers no program binaries";
    ASSERT_TRUE(std::filesystem::is_regular_file(first.binaryPath));
    const std::string kept = Tvr::Test::ReadWholeFile(first.binaryPath);
    // Storing identical bytes again would pass the content comparison, so the write time is kept
    // as well.
    const auto keptTime = std::filesystem::last_write_time(first.binaryPath);

    const DrawRun second = DrawOnce(cache);
    EXPECT_TRUE(Tvr::Test::Near(second.centre, kOrange)) << second.centre;
    // Loaded, not compiled and stored again.
    EXPECT_EQ(std::filesystem::last_write_time(second.binaryPath), keptTime);
    EXPECT_EQ(Tvr::Test::ReadWholeFile(second.binaryPath), kept);
    // Nothing but the binary itself in the folder (no temporary file left behind).
    EXPECT_EQ(second.files, 1u);
}

TEST(GpuProgramCache, ADamagedBinaryIsCompiledAgainAndReplaced)
{
    Tvr::Test::TempFolder folder;
    const std::string cache = folder / "programs";
    const DrawRun first = DrawOnce(cache);
    ASSERT_EQ(first.files, 1u) << "the driver offers no program binaries";
    const std::string good = Tvr::Test::ReadWholeFile(first.binaryPath);
    // With at least 65 bytes every cut and flip below is in range, and the flip at half the size
    // lands at byte 32 or later, past what "header only" keeps.
    ASSERT_GT(good.size(), 64u);

    const auto flipped = [&](size_t at)
    {
        std::string bytes = good;
        // XOR with a nonzero mask changes any byte value, so the copy is sure to differ from the
        // good binary.
        bytes[at] = char(bytes[at] ^ 0x5A);
        return bytes;
    };
    const struct
    {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"empty", ""},
        {"header only", good.substr(0, 32)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte more", good + "x"},
        {"another magic", flipped(0)},
        {"another key", flipped(8)},
        {"a length past the end", flipped(21)},
        {"a payload byte changed", flipped(good.size() / 2)},
    };
    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        Tvr::Test::WriteWholeFile(first.binaryPath, damage.bytes);
        const DrawRun run = DrawOnce(cache);
        EXPECT_TRUE(Tvr::Test::Near(run.centre, kOrange)) << run.centre;
        EXPECT_EQ(run.files, 1u);
        // Equality here relies on the driver giving the same bytes each time it compiles this
        // program.
        EXPECT_EQ(Tvr::Test::ReadWholeFile(run.binaryPath), good);
    }
}

TEST(GpuProgramCache, AFolderThatCannotBeMadeLeavesTheCacheClosed)
{
    Tvr::Test::TempFolder folder;
    // A regular file takes the place of the parent folder, so "file/programs" cannot be created
    // beneath it.
    Tvr::Test::WriteWholeFile(folder / "file", "not a folder");
    Tvr::Test::LogCapture log;
    const DrawRun run = DrawOnce(folder / "file/programs");
    EXPECT_TRUE(Tvr::Test::Near(run.centre, kOrange)) << run.centre;
    EXPECT_EQ(run.files, 0u);
    EXPECT_TRUE(log.Contains("GPU: no program cache in"));
}
} // namespace
