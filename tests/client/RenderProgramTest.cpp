// Shader programs from ".prog" descriptions on the headless GPU: the shipped programs link and draw as
// the back end's uniforms say; broken descriptions leave invalid programs whose draws are skipped.
#include "client/render/RenderProgram.h"
#include "client/host/FileSystem_Base.h"
#include "client/render/Texture.h"
#include "gpu/Gpu.h"
#include "tests/support/HeadlessGpu.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace Tvr;
using Test::Image;
using Test::Near;
using Test::Rgba;

// Side of the square window. Its centre is 32, and the 32-unit quad that Draw places there covers
// pixels 16 to 47, which the probe positions in the tests rely on.
constexpr int kSize = 64;

using Vertex = Test::MeshVertex;

// Gives each test a headless GPU, the mesh uniforms and a unit quad. Programs and textures live in
// static resource managers that outlast the fixture, so they have to be emptied after each test.
class RenderProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Descriptions and sources are found relative to the working folder, as in the players.
        mPreviousFolder = std::filesystem::current_path();
        // The working folder belongs to the whole process. It is saved first and put back in
        // TearDown, so that other suites are not affected.
        std::filesystem::current_path(TVR_SOURCE_DIR);
        ASSERT_TRUE(mGpu.Started());
        mLayout = Tvr::Test::MeshLayout();
        mSampler = Gpu::createUniform("s_texColor", Gpu::UniformType::Sampler);
        // Holds the target's width and height, then the mesh's scale on both axes.
        mResolutionScale = Gpu::createUniform("u_resolutionScale", Gpu::UniformType::Vec4);
        // Holds the mesh's position in the target, then its rotation in degrees; the draws here
        // pass 1 as the last component.
        mOriginRotation = Gpu::createUniform("u_originRotation", Gpu::UniformType::Vec4);
        mTint = Gpu::createUniform("u_tintColor", Gpu::UniformType::Vec4);
        mUvOffsetScale = Gpu::createUniform("u_uvOffsetScale", Gpu::UniformType::Vec4);
        mTextureSize = Gpu::createUniform("u_textureSize", Gpu::UniformType::Vec4);
        // A quad of unit size around its origin, corners in the engine's order and triangles A-B-C, A-C-D.
        const Vertex a{-0.5f, -0.5f, 0, 1, 1, 1, 1, 1}, b{-0.5f, 0.5f, 0, 0, 1, 1, 1, 1};
        const Vertex c{0.5f, 0.5f, 1, 0, 1, 1, 1, 1}, d{0.5f, -0.5f, 1, 1, 1, 1, 1, 1};
        const Vertex quad[6] = {a, b, c, a, c, d};
        mVertices = Gpu::createDynamicVertexBuffer(1, mLayout);
        Gpu::update(mVertices, 0, quad, sizeof(quad));
    }

    void TearDown() override
    {
        // Runs while mGpu still exists, since members are destroyed after TearDown. Leaving the
        // resources registered would hand the next test objects whose handles came from this
        // test's GPU, because loading a known name returns the existing resource.
        RenderProgram::mResourceManager.FreeAllResources();
        Texture::mResourceManager.FreeAllResources();
        std::filesystem::current_path(mPreviousFolder);
    }

    // A description that cannot be used still yields an object, so callers test mProgram rather
    // than the pointer to learn whether the load worked.
    static RenderProgram* Load(const char* name)
    {
        return static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource(name));
    }

    // Registers an empty resource under the name and fills it by hand instead of loading a file.
    // The manager owns it, and TearDown frees it. Width and height must not be zero, because
    // SubmitMesh divides by them.
    Texture* MakeTexture(const char* name, int width, int height, Gpu::TextureFormat format, const void* pixels,
                         uint32_t size)
    {
        auto* texture = static_cast<Texture*>(Texture::mResourceManager.CreateResource(name));
        texture->mHandle = Gpu::createTexture2D(width, height, false, format, 0, pixels, size);
        texture->mFormat = format;
        texture->mWidth = width;
        texture->mHeight = height;
        return texture;
    }

    // One plain mesh draw as the back end makes it: the unit quad with the given placement uniforms.
    void SubmitMesh(uint16_t view, const RenderProgram* program, const Texture* texture, const float* resolutionScale,
                    const float* originRotation, Rgba tint, uint64_t state)
    {
        // Bytes become fractions of 255, so a tint of 128 reaches the shader as about 0.502.
        const float tintColor[4] = {tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
        // No offset and a scale of one: the quad shows the whole texture.
        const float uvOffsetScale[4] = {0, 0, 1, 1};
        // Size in texels followed by the size of one texel: a 2 x 2 texture gives 2, 2, 0.5, 0.5.
        const float textureSize[4] = {float(texture->mWidth), float(texture->mHeight), 1.0f / texture->mWidth,
                                      1.0f / texture->mHeight};
        Gpu::setVertexBuffer(0, mVertices, 0, 6);
        // Point sampling keeps the texels of a 2 x 2 image as flat quarters. With filtering they
        // would blend into each other and the probes could not expect pure colours.
        Gpu::setTexture(0, mSampler, texture->mHandle, Gpu::kSamplerClamp | Gpu::kSamplerPoint);
        Gpu::setUniform(mResolutionScale, resolutionScale);
        Gpu::setUniform(mOriginRotation, originRotation);
        Gpu::setUniform(mTint, tintColor);
        Gpu::setUniform(mUvOffsetScale, uvOffsetScale);
        Gpu::setUniform(mTextureSize, textureSize);
        Gpu::setState(state);
        // Submitting comes last, as it takes the buffer, texture, uniforms and state set above as
        // one draw.
        Gpu::submit(view, program->mProgram);
    }

    // The quad at 32 x 32 units in the middle of the window, cleared to black.
    Image Draw(const RenderProgram* program, const Texture* texture, float rotation, Rgba tint,
               uint64_t state = Gpu::kStateWriteRgb | Gpu::kStateWriteA)
    {
        Gpu::setViewRect(1, 0, 0, kSize, kSize);
        Gpu::setViewClear(1, Gpu::kClearColor, 0x000000FF);
        Gpu::setViewMode(1, Gpu::ViewMode::Sequential);
        // Makes the view run, and so clear, even when the draw after it is skipped. The test of
        // broken descriptions relies on this to find black.
        Gpu::touch(1);
        const float resolutionScale[4] = {kSize, kSize, 32, 32};
        const float originRotation[4] = {32, 32, rotation, 1};
        SubmitMesh(1, program, texture, resolutionScale, originRotation, tint, state);
        // The draw is only queued until the frame is submitted, so this has to come before the
        // window is read.
        Gpu::frame();
        return mGpu.Window();
    }

    struct UniformValue
    {
        const char* name;
        // Components left out of a list become zero: {2} means 2, 0, 0, 0 and {} means four zeros.
        float value[4];
    };

    // One full-screen pass: the unit-square triangle through the effects' projection (v = 1 - y with the
    // texture origin at the bottom left), input through "s_tex", into view 250 drawing into target.
    void SubmitFullScreenPass(const RenderProgram* program, Gpu::TextureHandle input, Gpu::FrameBufferHandle target,
                              int width, int height, std::initializer_list<UniformValue> uniforms = {})
    {
        float projection[16];
        // Maps x from 0 to 1 left to right and y from 0 to 1 top to bottom. The depth range
        // follows the graphics API, which differs in whether it starts at -1 or 0.
        Gpu::mtxOrtho(projection, 0, 1, 1, 0, 0, 100, 0, Gpu::getCaps()->homogeneousDepth);
        Gpu::setViewFrameBuffer(250, target);
        Gpu::setViewRect(250, 0, 0, width, height);
        Gpu::setViewTransform(250, nullptr, projection);
        // Transient memory is valid for the current frame only, so it is filled and submitted here
        // and not kept.
        Gpu::TransientVertexBuffer triangle;
        // An ASSERT returns from the function it is in and needs a void one, which is why this
        // method returns nothing.
        ASSERT_TRUE(Gpu::allocTransientVertexBuffer(&triangle, 3, mLayout));
        // One triangle covers the unit square: its long edge is y = x + 1, which just touches the
        // corner (0, 1). The rest falls outside the view and is cut off, and there is no inner
        // diagonal as with two triangles.
        const float corners[3][2] = {{-1, 0}, {1, 0}, {1, 2}};
        auto* vertices = reinterpret_cast<Vertex*>(triangle.data);
        for (int i = 0; i < 3; ++i)
        {
            const float x = corners[i][0];
            const float y = corners[i][1];
            // The coordinates run past 0 to 1 at the outer corners, for example v = 1 - 2 = -1 at
            // (1, 2), and interpolate to the proper range over the visible square.
            vertices[i] = {x, y, x, Gpu::getCaps()->originBottomLeft ? 1 - y : y, 1, 1, 1, 1};
        }
        Gpu::setVertexBuffer(0, &triangle);
        Gpu::setTexture(0, Gpu::createUniform("s_tex", Gpu::UniformType::Sampler), input);
        for (const UniformValue& uniform : uniforms)
        {
            Gpu::setUniform(Gpu::createUniform(uniform.name, Gpu::UniformType::Vec4), uniform.value);
        }
        Gpu::setState(Gpu::kStateWriteRgb | Gpu::kStateWriteA);
        Gpu::submit(250, program->mProgram);
    }

    Texture* Quadrants()
    {
        // Red top-left, green top-right, blue bottom-left, white bottom-right.
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        // The size passed is that of the local array, 2 * 2 texels of 4 bytes.
        return MakeTexture("Texture_1", 2, 2, Gpu::TextureFormat::RGBA8, pixels, sizeof(pixels));
    }

    std::filesystem::path mPreviousFolder;
    // Constructed with the fixture, before SetUp runs; SetUp therefore only has to check that it
    // started.
    Tvr::Test::HeadlessGpu mGpu{kSize, kSize};
    Gpu::VertexLayout mLayout;
    Gpu::DynamicVertexBufferHandle mVertices;
    Gpu::UniformHandle mSampler, mResolutionScale, mOriginRotation, mTint, mUvOffsetScale, mTextureSize;
};

TEST_F(RenderProgramTest, EveryShippedProgramLinks)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("shaders"))
    {
        if (entry.path().extension() != ".prog")
        {
            continue;
        }
        // Built with a forward slash instead of the path's own separator, so the resource name is
        // the same on every platform.
        const std::string name = "shaders/" + entry.path().filename().string();
        SCOPED_TRACE(name);
        const RenderProgram* program = Load(name.c_str());
        // The pointer is dereferenced next, so a null ends the test here. The checks after it are
        // EXPECTs, so one bad program does not hide the others.
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(Gpu::isValid(program->mProgram));
        // A valid handle alone does not prove the shaders good; this checks the compiled and
        // linked result too.
        EXPECT_TRUE(Gpu::prepareProgram(program->mProgram)) << "compiles and links";
        EXPECT_FALSE(program->mVertexShader.file.empty());
        ++count;
    }
    // An empty or wrong folder would pass the loop without checking anything, so a minimum number
    // of programs is required.
    EXPECT_GE(count, 7);
}

TEST_F(RenderProgramTest, SimpleProgramPlacesAndRotatesTheMesh)
{
    const RenderProgram* simple = Load("SHADERS/Simple.prog"); // stored and found lower-cased
    ASSERT_TRUE(Gpu::isValid(simple->mProgram));
    const Texture* texture = Quadrants();

    Image image = Draw(simple, texture, 0, {255, 255, 255, 255});
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "simple_quad"));
    // The quad covers 16 to 47 and its texture splits at 32, so 20 lies in the first half and 44
    // in the second on either axis.
    EXPECT_TRUE(Near(image.At(20, 20), {255, 0, 0, 255})); // the image's top-left at the top-left
    EXPECT_TRUE(Near(image.At(44, 44), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(image.At(8, 8), {0, 0, 0, 255})); // outside the quad
    // Rotation is clockwise in degrees; the tint multiplies.
    image = Draw(simple, texture, 90, {255, 255, 255, 255});
    // A quarter turn clockwise carries the red corner from the top left to the top right.
    EXPECT_TRUE(Near(image.At(44, 20), {255, 0, 0, 255}));
    image = Draw(simple, texture, 0, {128, 255, 255, 255});
    // The white quarter shows the tint itself: red is 255 * 128 / 255 = 128 and the other channels
    // stay full.
    EXPECT_TRUE(Near(image.At(44, 44), {128, 255, 255, 255}));
}

TEST_F(RenderProgramTest, FontProgramTakesCoverageFromAnA8Texture)
{
    const RenderProgram* font = Load("shaders/font.prog");
    ASSERT_TRUE(Gpu::isValid(font->mProgram));
    // One byte per texel, rows from the top: full and none above, about a half and a quarter
    // below.
    const uint8_t coverage[4] = {255, 0, 128, 64};
    const Texture* texture = MakeTexture("Texture_2", 2, 2, Gpu::TextureFormat::A8, coverage, sizeof(coverage));
    // Alpha is not written, so the window keeps the 255 it was cleared to, while the colour is
    // blended over black by coverage.
    const uint64_t alpha =
        Gpu::kStateWriteRgb | Gpu::stateBlendFunc(Gpu::BlendFactor::SrcAlpha, Gpu::BlendFactor::InvSrcAlpha);
    const Image image = Draw(font, texture, 0, {255, 200, 0, 255}, alpha);
    EXPECT_TRUE(Near(image.At(20, 20), {255, 200, 0, 255}));
    EXPECT_TRUE(Near(image.At(44, 20), {0, 0, 0, 255}));
    // Coverage 128 over black gives 255 * 128 / 255 = 128 for red and 200 * 128 / 255, about 100,
    // for green.
    EXPECT_TRUE(Near(image.At(20, 44), {128, 100, 0, 255}));
}

TEST_F(RenderProgramTest, BrokenDescriptionsGiveInvalidProgramsAndSkippedDraws)
{
    struct Case
    {
        const char* name;
        const char* file;
        // The two names show how far reading got. Both are empty when the description yields no
        // shader entries; a name remains when its entry was read, even though the program failed
        // later.
        const char* vertexFile; // as recorded from the description
        const char* fragmentFile;
    };
    const Case cases[] = {
        {"missing description", "shaders/no_such_program.prog", "", ""},
        {"root other than Program", "tests/client/data/wrong_root.prog", "", ""},
        {"missing shader source", "tests/client/data/missing_shader.prog", "vs_mesh.vert", "fs_missing.frag"},
        {"missing File attribute", "tests/client/data/no_vertex_file.prog", "", "fs_simple.frag"},
        {"truncated XML", "tests/client/data/truncated.prog", "", ""},
    };
    const Texture* texture = Quadrants();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderProgram* program = Load(c.file);
        // Failure is reported through the invalid handles, not by a null pointer.
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(Gpu::isValid(program->mProgram));
        EXPECT_EQ(program->mVertexShader.file, c.vertexFile);
        EXPECT_EQ(program->mFragmentShader.file, c.fragmentFile);
        // The shaders went with the failed program: no handle is left pointing at them.
        EXPECT_FALSE(Gpu::isValid(program->mVertexShader.handle));
        EXPECT_FALSE(Gpu::isValid(program->mFragmentShader.handle));
        // A second load returns the same registered resource without trying again.
        EXPECT_EQ(Load(c.file), program);
        // Were the draw not skipped, the centre would show the white quarter of the texture, which
        // begins at pixel 32. Black means that nothing but the clear happened.
        const Image image = Draw(program, texture, 0, {255, 255, 255, 255});
        EXPECT_TRUE(Near(image.At(32, 32), {0, 0, 0, 255}));
    }
}

// The screenshot path: an RGB8 render target converted to RGBA8 by the colour-blit program's full-screen
// triangle (v = 1 - y, as the texture origin is at the bottom left), copied in view 251 and read back.
TEST_F(RenderProgramTest, ColourBlitConvertsARenderTargetAndReadsBackUpright)
{
    const RenderProgram* simple = Load("shaders/simple.prog");
    const RenderProgram* blit = Load("shaders/color_blit.prog");
    ASSERT_TRUE(Gpu::isValid(blit->mProgram));
    const Texture* texture = Quadrants();
    // Width and height differ so that a mix-up of the two would show in the result.
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    const Gpu::FrameBufferHandle source =
        Gpu::createFrameBuffer(kWidth, kHeight, Gpu::TextureFormat::RGB8, Gpu::kSamplerClamp);
    const Gpu::FrameBufferHandle converted =
        Gpu::createFrameBuffer(kWidth, kHeight, Gpu::TextureFormat::RGBA8, Gpu::kSamplerClamp);
    const Gpu::TextureHandle readBack = Gpu::createTexture2D(kWidth, kHeight, false, Gpu::TextureFormat::RGBA8, 0);
    ASSERT_TRUE(Gpu::isValid(source) && Gpu::isValid(converted) && Gpu::isValid(readBack));

    // The image fills the source target.
    Gpu::setViewFrameBuffer(3, source);
    // The view numbers carry the order of the work: 3 draws the image, 250 converts it and 251
    // copies it out. Each step reads what the one before it wrote.
    Gpu::setViewRect(3, 0, 0, kWidth, kHeight);
    Gpu::setViewClear(3, Gpu::kClearColor, 0x000000FF);
    // The quad is scaled to the target's full size and centred at (8, 4), so its four quarters
    // fill the target and each corner pixel has a known colour.
    const float resolutionScale[4] = {kWidth, kHeight, kWidth, kHeight};
    const float originRotation[4] = {kWidth / 2, kHeight / 2, 0, 1};
    SubmitMesh(3, simple, texture, resolutionScale, originRotation, {255, 255, 255, 255},
               Gpu::kStateWriteRgb | Gpu::kStateWriteA);

    // Conversion in view 250.
    SubmitFullScreenPass(blit, Gpu::getTexture(source), converted, kWidth, kHeight);

    // The converted target is copied into a separate texture, and that texture is what gets read
    // back.
    Gpu::blit(251, readBack, 0, 0, Gpu::getTexture(converted), 0, 0, kWidth, kHeight);
    const Image image = Tvr::Test::HeadlessGpu::Read(readBack, kWidth, kHeight);
    EXPECT_TRUE(Tvr::Test::MatchesGolden(image, TVR_TEST_DATA_DIR, "colour_blit_readback"));
    // The four corners differ, so a picture flipped or mirrored on either axis fails at least one
    // of these checks.
    EXPECT_TRUE(Near(image.At(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(image.At(kWidth - 1, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(image.At(0, kHeight - 1), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(image.At(kWidth - 1, kHeight - 1), {255, 255, 255, 255}));
    // These handles were created directly and belong to no resource manager, so TearDown would not
    // free them.
    Gpu::destroy(source);
    Gpu::destroy(converted);
    Gpu::destroy(readBack);
}

// The image effects' programs, each checked by a property of its output rather than exact pixels.
TEST_F(RenderProgramTest, EffectProgramsShowTheirProperty)
{
    // The pixel size and resolution given to the programs below must agree with this side.
    constexpr int kSide = 16;
    // A colourful, uneven input: every pixel differs from its neighbours.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            // Red follows the column and green the row, both up to 15 * 16 = 240. Blue reaches 7 *
            // 15 + 13 * 15 = 300 and wraps to 44 in the last corner.
            pixels.insert(pixels.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t((x * 7 + y * 13) % 256), 255});
        }
    }
    const Texture* input =
        MakeTexture("Texture_9", kSide, kSide, Gpu::TextureFormat::RGBA8, pixels.data(), uint32_t(pixels.size()));
    const Gpu::FrameBufferHandle target =
        Gpu::createFrameBuffer(kSide, kSide, Gpu::TextureFormat::RGBA8, Gpu::kSamplerClamp);
    // Runs one program over the input and returns the target's pixels. It checks with EXPECT
    // because ASSERT cannot be used where a value is returned.
    auto run = [&](const char* name, std::initializer_list<UniformValue> uniforms)
    {
        const RenderProgram* program = Load(name);
        EXPECT_TRUE(Gpu::isValid(program->mProgram)) << name;
        SubmitFullScreenPass(program, input->mHandle, target, kSide, kSide, uniforms);
        // Ends the frame before the next run, which uses the same view and target again.
        Gpu::frame();
        return Tvr::Test::HeadlessGpu::Read(Gpu::getTexture(target), kSide, kSide);
    };
    // Looks at the red channel alone, by stepping four bytes at a time. The input's red, 0 to 240
    // in steps of 16, has a mean of 120 and a variance of 5440.
    auto variance = [](const Image& image)
    {
        double sum = 0, squares = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4)
        {
            sum += image.pixels[i];
            squares += double(image.pixels[i]) * image.pixels[i];
        }
        const double n = double(image.pixels.size() / 4);
        return squares / n - (sum / n) * (sum / n);
    };

    // The unprocessed input goes through the same pass and target, so the blur is compared with a
    // picture made in the same way.
    const Image copy = run("shaders/color_blit.prog", {});
    const Image grey = run("shaders/color_desaturate.prog", {{"u_saturation", {1, 0, 0, 0}}, {"u_threshold", {}}});
    const Image blocks = run("shaders/pixelate.prog", {{"u_granularity", {4, 0, 0, 0}}, {"u_resolution", {16, 16}}});
    const Image blurred =
        run("shaders/blur_downsample.prog", {{"u_pixelSize", {1.0f / 16, 1.0f / 16}}, {"u_amount", {2}}});
    const Image sepia = run("shaders/color_sepia.prog", {});
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            const Rgba g = grey.At(x, y);
            EXPECT_TRUE(g.r == g.g && g.g == g.b) << "desaturated pixel " << x << ", " << y;
            // Blocks are 4 pixels wide and high: x = 6 is compared with column 6 / 4 * 4 = 4.
            EXPECT_EQ(blocks.At(x, y), blocks.At(x / 4 * 4, y / 4 * 4)) << "pixelated pixel " << x << ", " << y;
            const Rgba s = sepia.At(x, y);
            EXPECT_TRUE(s.r >= s.g && s.g >= s.b) << "sepia pixel " << x << ", " << y;
        }
    }
    // Neighbouring blocks must differ, as a flat image would pass the check within the blocks.
    EXPECT_NE(blocks.At(0, 0), blocks.At(4, 0));
    EXPECT_LT(variance(blurred), variance(copy));
    Gpu::destroy(target);
}

TEST_F(RenderProgramTest, ShaderSearchDirectoryPrefixesSourceNames)
{
    // This setting is static and TearDown does not reset it, so the test has to put it back
    // itself.
    const char* previous = RenderProgram::sShaderSearchDirectory;
    RenderProgram::sShaderSearchDirectory = "shaders/nowhere/";
    // The program must really be loaded here, not found from an earlier test, which holds because
    // TearDown empties the manager.
    const RenderProgram* program = Load("shaders/simple.prog");
    EXPECT_FALSE(Gpu::isValid(program->mProgram));
    // The name is kept as the description gives it, without the search directory in front; only
    // finding the source fails.
    EXPECT_EQ(program->mVertexShader.file, "vs_mesh.vert");
    EXPECT_FALSE(Gpu::isValid(program->mVertexShader.handle));
    // Just EXPECTs stand between the change and this line, so a failed check cannot return early
    // and leave the wrong directory for later tests.
    RenderProgram::sShaderSearchDirectory = previous;
}

// A host file system whose search folder is the source tree, opening files by '/' paths.
class SourceTreeFiles : public FileSystem_Base
{
public:
    // The slash at the end is needed because BuildOSPath puts its two parts together without
    // adding a separator.
    SourceTreeFiles() { mSearchDirectory = std::string(TVR_SOURCE_DIR) + "/"; }
    std::string BuildOSPath(const char* directory, const char* name) override
    {
        // A null part counts as empty, as building a string from a null pointer is not allowed.
        return std::string(directory != nullptr ? directory : "") + (name != nullptr ? name : "");
    }
};

TEST_F(RenderProgramTest, DescriptionsAndSourcesAreReadThroughTheHostFileSystem)
{
    // Started from a folder that holds no shaders, as a program started from anywhere may be.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    RenderProgram* alone = Load("shaders/simple.prog");
    EXPECT_FALSE(Gpu::isValid(alone->mProgram)) << "nothing to read from this working folder";
    // The failed program stays registered under its name, and the next Load would return it
    // unchanged. Freeing it forces a fresh attempt.
    RenderProgram::mResourceManager.FreeAllResources();

    SourceTreeFiles files;
    // The global points at a local object, so it is cleared straight after the load. Clearing it
    // after the ASSERT below would leave it dangling if that check returned early.
    gFileSystem = &files;
    RenderProgram* program = Load("shaders/simple.prog");
    gFileSystem = nullptr;
    ASSERT_TRUE(Gpu::isValid(program->mProgram));
    EXPECT_EQ(program->mVertexShader.file, "vs_mesh.vert");
    // The file system is already gone here, so drawing shows that the loaded program no longer
    // needs it.
    const Image image = Draw(program, Quadrants(), 0.0f, {255, 255, 255, 255});
    EXPECT_TRUE(Near(image.At(20, 20), {255, 0, 0, 255})) << "the program draws";
}

TEST_F(RenderProgramTest, FreeingATextureReleasesItsGpuTexture)
{
    Texture* texture = Quadrants();
    // The handle is copied out first, because the resource must not be touched once it has been
    // freed.
    const Gpu::TextureHandle handle = texture->mHandle;
    // Proves that the GPU texture exists to begin with; otherwise the final check for 0 would say
    // nothing.
    ASSERT_NE(Gpu::getTextureGlName(handle), 0u);
    Texture::mResourceManager.FreeResource(texture);
    Gpu::frame(); // destruction waits for the frame that may still draw it
    EXPECT_EQ(Gpu::getTextureGlName(handle), 0u);
}
} // namespace
