// The seven image effects on a headless GPU, each by the property it must show: desaturate gives grey,
// pixelate gives constant blocks, blur lowers the variance, bloom brightens only above its threshold,
// noise with alpha 0 changes nothing, wave and sphere change only pixels inside the clip rectangle. Plus
// the record-to-effect settings table, the blur pyramid's levels and programs that fail to load.
#include "client/backend/Bloom.h"
#include "client/backend/Blur.h"
#include "client/backend/ColorAdjustment.h"
#include "client/backend/Distortion.h"
#include "client/backend/Noise.h"
#include "client/backend/Outline.h"
#include "client/backend/Pixelate.h"
#include "client/backend/VHS.h"
#include "tests/backend/EffectFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
using namespace Tvr;
using Tvr::Test::Image;
using Tvr::Test::Near;
using Tvr::Test::Rgba;

// A deterministic colourful pattern, different in every pixel.
Rgba Pattern(int x, int y)
{
    // Unsigned arithmetic makes the products wrap instead of overflowing, so the result is the
    // same on every run. Pixel (1, 0) hashes to 0x466F45D, which gives red 0x5D = 93, green 0xF4 =
    // 244 and blue 40 + 1126 % 160 = 46. Blue therefore stays within 40 to 199.
    const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
    return {uint8_t(hash & 0xFF), uint8_t((hash >> 8) & 0xFF), uint8_t(40 + (hash >> 16) % 160), 255};
}

// Mean of the squares minus the square of the mean, with red, green and blue pooled into one set
// of samples. A single flat colour can thus have a large variance: pure red gives 21675 - 85 * 85
// = 14450. Compare the result with another frame or a low bound, not with zero. The image must
// hold at least one pixel, as the sums are divided by the sample count.
double Variance(const Image& image)
{
    double sum = 0, squares = 0;
    // Three samples per pixel, alpha left out: 64 * 64 * 3 = 12288 for the stage.
    const size_t n = size_t(image.width) * size_t(image.height) * 3;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const Rgba c = image.At(x, y);
            for (const uint8_t v : {c.r, c.g, c.b})
            {
                sum += v;
                squares += double(v) * v;
            }
        }
    }
    const double mean = sum / double(n);
    return squares / double(n) - mean * mean;
}

// An unweighted sum from 0 to 765, good for comparing a pixel with itself in another frame. Alpha
// is left out.
int Brightness(const Rgba& c)
{
    return c.r + c.g + c.b;
}

class ImageEffectsTest : public Tvr::Test::EffectFixture
{
protected:
    // The base class comes first: it checks that the renderer started and uploads the quad that
    // Backdrop draws.
    void SetUp() override
    {
        EffectFixture::SetUp();
        mPattern = Texture(kSize, kSize, Pattern);
    }

    // Draws a frame of its own with the pattern alone, so it must not be called while a test holds
    // a frame open.
    Image Original() { return Draw({Backdrop(mPattern)}); }

    // Returns the first effect in use whose dynamic type matches, or null when there is none.
    // Further instances of the same type are not reached, so a test that expects several has to
    // walk mEffectsInUse itself.
    template <class Effect> Effect* InUse()
    {
        for (FullScreenEffect* effect : BackEnd().mEffectsInUse)
        {
            if (auto* typed = dynamic_cast<Effect*>(effect))
            {
                return typed;
            }
        }
        return nullptr;
    }

    int mPattern = 0;
};

// [SECTION] Record settings

TEST_F(ImageEffectsTest, RecordsSetTheirEffectsFields)
{
    // The first three parameters are the noise boost, tracking error and vignette flicker, and a
    // non-zero fourth switches the vignette on. The scale fields carry the two remaining switches,
    // as a command has no size to put there.
    Mesh vhs = Command(RenderCommands::VHS, 0.25f, 0.5f, 0.75f, 1.0f);
    vhs.scaleX = 1.0f; // screen distortion
    vhs.scaleY = 0.0f; // scan lines off
    // The parameters hold hue, saturation and value in that order; brightness and contrast travel
    // in the scale fields.
    Mesh control = Command(RenderCommands::ColorControl, 0.1f, 0.2f, 0.3f, 1.0f);
    control.scaleX = 0.4f; // brightness
    control.scaleY = 1.5f; // contrast
    // The frame is opened by hand because Draw would also end it, and the effects are examined
    // between drawing and EndFrame.
    BackEnd().BeginFrame(true);
    DrawRecords({Backdrop(mPattern), Command(RenderCommands::Bloom, 2.0f, 0.5f), Command(RenderCommands::Blur, 0.6f),
                 Command(RenderCommands::Noise, 0.3f, 1.0f, 4.0f, 12.5f), control,
                 Command(RenderCommands::ColorDesaturate, 0.8f, 1.0f, 0.4f),
                 Command(RenderCommands::ColorChromaticAberration, 0.5f, -0.2f, -0.5f, 0.2f), vhs,
                 Command(RenderCommands::Pixelate, 6.0f), Command(RenderCommands::DistortSphere, 0.7f, 1.0f)});
    float scissor[4];
    // The expected clip rectangle is computed by the back end itself for the same state, so the
    // check further down does not depend on how the stage is laid out.
    BackEnd().ComputePlayerScissor(State(), State() == BackEnd().GetPlayerRenderState(0), scissor[0], scissor[1],
                                   scissor[2], scissor[3]);
    // Ten records were drawn. The backdrop is a mesh and takes no effect, which leaves nine. This
    // is an ASSERT because the lines below dereference what InUse finds.
    ASSERT_EQ(BackEnd().mEffectsInUse.size(), 9u) << "one instance per record, two colour adjustments";

    auto* bloom = InUse<Bloom>();
    ASSERT_NE(bloom, nullptr);
    // Exact comparison of floats is right here: the settings are expected to arrive as the very
    // literals put into the record, with no arithmetic on the way.
    EXPECT_EQ(bloom->mIntensity, 2.0f);
    EXPECT_EQ(bloom->mThreshold, 0.5f);
    EXPECT_EQ(InUse<Blur>()->mAmount, 0.6f);
    auto* noise = InUse<Noise>();
    EXPECT_EQ(noise->mAlpha, 0.3f);
    EXPECT_TRUE(noise->mMonochrome);
    EXPECT_EQ(noise->mBlendMode, 4);
    EXPECT_EQ(noise->mTime, 12.5f);
    std::vector<ColorAdjustment*> colours;
    // All three colour records use one effect class, so InUse would give just the first. The
    // checks by index below also expect the instances in the order of their records: control,
    // desaturate, chromatic aberration.
    for (FullScreenEffect* effect : BackEnd().mEffectsInUse)
    {
        if (auto* colour = dynamic_cast<ColorAdjustment*>(effect))
        {
            colours.push_back(colour);
        }
    }
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0]->mMode, ColorAdjustment::kColorControl);
    EXPECT_EQ(std::vector<float>(colours[0]->mHsv, colours[0]->mHsv + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(colours[0]->mBrightness, 0.4f);
    EXPECT_EQ(colours[0]->mContrast, 1.5f);
    EXPECT_EQ(colours[1]->mMode, ColorAdjustment::kDesaturate);
    // Parameter 0 is the saturation, a non-zero parameter 1 applies the threshold, and parameter 2
    // is that threshold.
    EXPECT_EQ(colours[1]->mSaturation, 0.8f);
    EXPECT_TRUE(colours[1]->mApplyThreshold);
    EXPECT_EQ(colours[1]->mThreshold, 0.4f);
    EXPECT_EQ(colours[2]->mMode, ColorAdjustment::kChromaticAberration);
    EXPECT_EQ(std::vector<float>(colours[2]->mOffset, colours[2]->mOffset + 4),
              (std::vector<float>{0.5f, -0.2f, -0.5f, 0.2f}));
    auto* tape = InUse<VHS>();
    EXPECT_EQ(tape->mNoiseBoost, 0.25f);
    EXPECT_EQ(tape->mTrackingError, 0.5f);
    EXPECT_EQ(tape->mVignetteFlicker, 0.75f);
    EXPECT_TRUE(tape->mVignette);
    EXPECT_TRUE(tape->mScreenDistortion);
    EXPECT_FALSE(tape->mScanLines);
    EXPECT_EQ(InUse<Pixelate>()->mGranularity, 6.0f);
    auto* sphere = InUse<Distortion>();
    EXPECT_EQ(sphere->mMode, Distortion::kSphere);
    EXPECT_EQ(sphere->mSphereStrength, 0.7f);
    EXPECT_TRUE(sphere->mPullIn);
    EXPECT_EQ(std::vector<float>(sphere->mClipRect, sphere->mClipRect + 4), std::vector<float>(scissor, scissor + 4))
        << "the distortion is clipped to the state's scissor";
    BackEnd().EndFrame();
}

TEST_F(ImageEffectsTest, SphereUniformsFollowTheClipRectangle)
{
    BackEnd().BeginFrame(true);
    // The instance is taken straight from the back end without drawing a record, so its fields can
    // be set by hand for each case.
    auto* sphere = static_cast<Distortion*>(BackEnd().GetEffect(State(), RenderCommands::DistortSphere));
    ASSERT_NE(sphere, nullptr);
    struct Case
    {
        bool pullIn;
        float rect[4];
        // The expected results: d and sd are compared with the first two sphere uniforms, the
        // other pair with the centre in texture coordinates.
        float d, sd, centreU, centreV;
    };
    // The third uniform is the same for both cases: 4 * 64 * 64 / 2048 = 8.
    const float r2 = 32.0f * 32.0f * 2.0f;
    // With strength 0.5 this is -1/6, so the pull-in case expects d = 1 / (11/12) = 12/11 and sd =
    // -2/11. Without pull-in the values are 2/3 and 1/3. The centre is (16 + 16) / 64 = 0.5 across
    // and (8 + 16) / 64 = 0.375 down, flipped to 0.625.
    const float s = 0.5f / -3.0f;
    // Pull-in on a square: k = 0.5. GL's texture origin is at the bottom left, so v is 1 - c.
    const Case cases[] = {{false, {16, 8, 32, 32}, 1.0f / 1.5f, 0.5f / 1.5f, 0.5f, 1.0f - 24.0f / 64.0f},
                          {true, {16, 8, 32, 32}, 1.0f / (0.5f * s + 1.0f), s / (0.5f * s + 1.0f), 0.5f, 0.625f}};
    for (const Case& c : cases)
    {
        sphere->mSphereStrength = 0.5f;
        sphere->mPullIn = c.pullIn;
        std::copy(c.rect, c.rect + 4, sphere->mClipRect);
        float u[4], centre[4];
        sphere->SphereUniforms(u, centre);
        // The expected values come from divisions that may round differently in the effect, hence
        // the comparison within a few units in the last place.
        EXPECT_FLOAT_EQ(u[0], c.d);
        EXPECT_FLOAT_EQ(u[1], c.sd);
        EXPECT_FLOAT_EQ(u[2], 4.0f * 64.0f * 64.0f / r2);
        EXPECT_FLOAT_EQ(centre[0], c.centreU);
        EXPECT_FLOAT_EQ(centre[1], c.centreV);
    }
    BackEnd().EndFrame();
}

// [SECTION] Measurable properties

TEST_F(ImageEffectsTest, DesaturateGivesGrey)
{
    const Image image = Draw({Backdrop(mPattern), Command(RenderCommands::ColorDesaturate, 1.0f, 0.0f, 0.0f)});
    for (int y = 0; y < kSize; y += 3)
    {
        for (int x = 0; x < kSize; x += 3)
        {
            const Rgba c = image.At(x, y);
            // The channels may differ by one step to allow for rounding. Every third pixel in each
            // direction is tested, 22 * 22 = 484 in all.
            ASSERT_LE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 1) << x << ", " << y << ": " << c;
        }
    }
    // A black or flat grey frame would pass the loop above, so the picture must also keep some
    // contrast.
    EXPECT_GT(Variance(image), 100.0) << "grey, not blank";
}

TEST_F(ImageEffectsTest, PixelateGivesConstantBlocks)
{
    const Image image = Draw({Backdrop(mPattern), Command(RenderCommands::Pixelate, 8.0f)});
    std::set<uint32_t> colours;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const Rgba c = image.At(x, y);
            // Integer division finds the block's first pixel: x = 13 gives 13 / 8 * 8 = 8.
            // Comparing with that corner proves the whole block equal.
            ASSERT_EQ(c, image.At(x / 8 * 8, y / 8 * 8)) << x << ", " << y;
            colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    }
    // The stage holds 8 * 8 = 64 blocks. Requiring more than half as many colours rules out a flat
    // frame, which the loop would accept, and leaves room for blocks that happen to match.
    EXPECT_GT(colours.size(), 32u) << "each block takes its own colour from the frame";
}

TEST_F(ImageEffectsTest, BlurLowersTheVarianceAndSmallAmountsUseThreeLevels)
{
    const double original = Variance(Original());
    struct Case
    {
        float amount;
        bool fourthLevel;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.2f, false}})
    {
        // The view order is inspected while the frame is open, and the stage is read back once it
        // has ended.
        BackEnd().BeginFrame(true);
        DrawRecords({Backdrop(mPattern), Command(RenderCommands::Blur, c.amount)});
        auto* blur = InUse<Blur>();
        ASSERT_NE(blur, nullptr);
        const std::vector<uint16_t>& order = BackEnd().GetViewOrder();
        // Exactly one occurrence counts as placed, so a view listed twice fails just like one that
        // is absent. The lambda refers to this iteration's order and effect and must not outlive
        // them.
        const auto placed = [&](int step) { return std::count(order.begin(), order.end(), blur->mView + step) == 1; };
        // These six views are expected for both amounts. Views 3 and 4 belong to the fourth level,
        // so they must appear for 1.0 and be absent for 0.2.
        for (const int step : {0, 1, 2, 5, 6, 7})
        {
            EXPECT_TRUE(placed(step)) << "amount " << c.amount << ", view v + " << step;
        }
        EXPECT_EQ(placed(3), c.fourthLevel) << "amount " << c.amount;
        EXPECT_EQ(placed(4), c.fourthLevel) << "amount " << c.amount;
        BackEnd().EndFrame();
        const double blurred = Variance(mRender.Stage());
        EXPECT_LT(blurred, original * 0.5) << "amount " << c.amount;
    }
    // Nothing for amounts of 0 or less.
    const Image none = Draw({Backdrop(mPattern), Command(RenderCommands::Blur, 0.0f)});
    // Compared byte for byte: an amount of 0 has to skip the effect, not run it weakly.
    EXPECT_EQ(none.pixels, Original().pixels);
}

TEST_F(ImageEffectsTest, BloomBrightensOnlyAboveItsThreshold)
{
    // Grey at 0.5 with a white square in the middle.
    const int grey = Solid(128, 128, 128);
    const int white = Solid(255, 255, 255);
    // The square covers pixels 28 to 35 in both directions. White is above the threshold of 0.7
    // used below and the grey, 128 / 255 = 0.502, is under it, so the square is the single source
    // of light.
    const std::vector<Mesh> scene = {Backdrop(grey), Quad(white, 32, 32, 8, 8)};
    const Image plain = Draw(scene);
    std::vector<Mesh> bloomed = scene;
    bloomed.push_back(Command(RenderCommands::Bloom, 1.0f, 0.7f));
    const Image image = Draw(bloomed);
    // Column 26 lies two pixels left of the square. The margin of 9 is over the sum of three
    // channels, so it asks for more than 3 steps per channel on average.
    EXPECT_GT(Brightness(image.At(26, 32)), Brightness(plain.At(26, 32)) + 9) << "light spills around the square";
    EXPECT_TRUE(Near(image.At(2, 2), plain.At(2, 2), 1)) << "far from the square the frame stays";

    // All below the threshold: nothing changes anywhere.
    const Image dim = Draw({Backdrop(grey), Command(RenderCommands::Bloom, 1.0f, 0.7f)});
    const Image dimPlain = Draw({Backdrop(grey)});
    for (int y = 0; y < kSize; y += 7)
    {
        for (int x = 0; x < kSize; x += 7)
        {
            ASSERT_TRUE(Near(dim.At(x, y), dimPlain.At(x, y), 1)) << x << ", " << y;
        }
    }
}

TEST_F(ImageEffectsTest, NoiseWithAlphaZeroChangesNothing)
{
    const Image original = Original();
    // The parameters are alpha, monochrome, blend mode and time. Alpha 0 must leave the bytes
    // identical, not just close.
    EXPECT_EQ(Draw({Backdrop(mPattern), Command(RenderCommands::Noise, 0.0f, 0.0f, 1.0f, 3.0f)}).pixels,
              original.pixels);
    // Added (mode 2), it lightens; with the minimum (mode 3), it darkens.
    const Image added = Draw({Backdrop(mPattern), Command(RenderCommands::Noise, 1.0f, 1.0f, 2.0f, 3.0f)});
    const Image darker = Draw({Backdrop(mPattern), Command(RenderCommands::Noise, 1.0f, 1.0f, 3.0f, 3.0f)});
    int lighter = 0, darkened = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            lighter += Brightness(added.At(x, y)) > Brightness(original.At(x, y));
            darkened += Brightness(darker.At(x, y)) < Brightness(original.At(x, y));
            // Equality is allowed per pixel, since noise may leave a pixel as it was and a channel
            // already at 255 cannot rise. The totals after the loop then require a real change in
            // more than half of the 4096 pixels.
            ASSERT_GE(Brightness(added.At(x, y)), Brightness(original.At(x, y)));
            ASSERT_LE(Brightness(darker.At(x, y)), Brightness(original.At(x, y)));
        }
    }
    EXPECT_GT(lighter, kSize * kSize / 2);
    EXPECT_GT(darkened, kSize * kSize / 2);
}

TEST_F(ImageEffectsTest, WaveAndSphereChangeOnlyPixelsInsideTheClipRectangle)
{
    const Image original = Original();
    const float rect[4] = {16, 8, 24, 40}; // x, y from the top-left corner, width, height
    for (const RenderCommands command : {RenderCommands::DistortWave, RenderCommands::DistortSphere})
    {
        BackEnd().BeginFrame(true);
        DrawRecords({Backdrop(mPattern)});
        // A drawn record would clip the distortion to the state's scissor. Taking the effect
        // directly lets the test give it a smaller rectangle, but then mode and strengths have to
        // be set here too.
        auto* distortion = static_cast<Distortion*>(BackEnd().GetEffect(State(), command));
        ASSERT_NE(distortion, nullptr);
        distortion->mMode = command == RenderCommands::DistortWave ? Distortion::kWave : Distortion::kSphere;
        distortion->mWaveStrength = 0.05f;
        distortion->mWaveFrequency = 40.0f;
        distortion->mSphereStrength = 0.8f;
        std::copy(rect, rect + 4, distortion->mClipRect);
        // Rendering has to follow the backdrop, which is its input, and precede EndFrame.
        distortion->Render();
        BackEnd().EndFrame();
        const Image image = mRender.Stage();
        int changedInside = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                // The far edges are exclusive: columns 16 to 39 and rows 8 to 47 are inside, 960
                // pixels.
                const bool inside = x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3];
                if (!inside)
                {
                    ASSERT_EQ(image.At(x, y), original.At(x, y)) << int(command) << " at " << x << ", " << y;
                }
                changedInside += inside && !(image.At(x, y) == original.At(x, y));
            }
        }
        // A pass that drew nothing would satisfy the check outside the rectangle, so at least a
        // quarter of the inside, more than 240 pixels, must differ.
        EXPECT_GT(changedInside, 24 * 40 / 4) << int(command);
    }
}

TEST_F(ImageEffectsTest, EveryEffectKindRunsOverTheFrameAndLeavesLaterDrawsOnTop)
{
    const Image original = Original();
    const int red = Solid(255, 0, 0);
    const RenderCommands kinds[] = {RenderCommands::ColorControl, RenderCommands::ColorSepiaTone,
                                    RenderCommands::ColorFilmic,  RenderCommands::ColorChromaticAberration,
                                    RenderCommands::VHS,          RenderCommands::Noise};
    for (const RenderCommands kind : kinds)
    {
        Mesh command = Command(kind, 0.3f, 0.2f, 0.1f, 1.0f);
        if (kind == RenderCommands::ColorChromaticAberration)
        {
            // This kind reads its parameters as offsets, so it gets small opposite horizontal
            // shifts instead of the general values.
            command = Command(kind, 0.05f, 0.0f, -0.05f, 0.0f);
        }
        // A red square drawn after the effect is drawn over its result, untouched.
        const Image image = Draw({Backdrop(mPattern), command, Quad(red, 8, 8, 4, 4)});
        EXPECT_NE(image.pixels, original.pixels) << int(kind);
        // The square is placed from the bottom left and covers 6 to 9 there, while image rows
        // count from the top. Row 64 - 8 = 56 is row 7 from the bottom, inside the square.
        EXPECT_EQ(image.At(8, kSize - 8), (Rgba{255, 0, 0, 255})) << int(kind);
    }
}

// [SECTION] Programs that fail to load

// A source root whose shaders lack some programs: the affected passes draw nothing and the rest run.
class MissingProgramsTest : public Tvr::Test::EffectFixture
{
protected:
    MissingProgramsTest() : EffectFixture(PrepareRoot()) {}

    // Static because it runs to supply the base constructor's argument, before any part of the
    // fixture exists.
    static const char* PrepareRoot()
    {
        // Function statics keep the folder and the returned characters alive until the process
        // ends, and let all tests of this suite share one copy.
        static Tvr::Test::TempFolder folder;
        static std::string root;
        if (root.empty())
        {
            const std::filesystem::path shaders = std::filesystem::path(folder.Path()) / "shaders";
            std::filesystem::copy(std::filesystem::path(TVR_SOURCE_DIR) / "shaders", shaders,
                                  std::filesystem::copy_options::recursive);
            for (const char* missing : {"bloom_upsample.prog", "color_desaturate.prog", "outline.prog"})
            {
                // Removing a name that does not exist is no error, so these names must match the
                // shipped files or the tests would run with complete shaders.
                std::filesystem::remove(shaders / missing);
            }
            // Set last, so a non-empty root means that the copy and the removals have finished.
            root = folder.Path();
        }
        return root.c_str();
    }
};

TEST_F(MissingProgramsTest, BloomWithoutItsUpsampleStillCombinesAndDesaturateLeavesTheFrame)
{
    const int grey = Solid(100, 100, 100);
    const int orange = Solid(255, 128, 0);
    const Image plain = Draw({Backdrop(grey), Quad(orange, 32, 32, 8, 8)});
    const Image bloomed =
        Draw({Backdrop(grey), Quad(orange, 32, 32, 8, 8), Command(RenderCommands::Bloom, 1.0f, 0.7f)});
    // Green is measured because orange already has red at 255, which cannot rise; green starts at
    // 128.
    EXPECT_GT(bloomed.At(32, 32).g, plain.At(32, 32).g + 9) << "the first level's light is still added";
    EXPECT_TRUE(Near(bloomed.At(2, 2), plain.At(2, 2), 1));

    // No desaturate program: the copy back is skipped too, rather than writing an unprocessed target.
    const Image desaturated =
        Draw({Backdrop(grey), Quad(orange, 32, 32, 8, 8), Command(RenderCommands::ColorDesaturate, 1.0f)});
    EXPECT_EQ(desaturated.pixels, plain.pixels);
}

TEST_F(MissingProgramsTest, WithoutTheOutlineProgramNoOutlineIsPreparedOrDrawn)
{
    const int grey = Solid(100, 100, 100);
    const int white = Solid(255, 255, 255);
    Mesh outline = Command(RenderCommands::Outline, 3.0f, 0, 0, 0);
    outline.identifier = 1;
    outline.tint = {1, 0, 0, 1};
    const std::vector<Mesh> plain = {Backdrop(grey), Quad(white, 32, 32, 8, 8)};
    // The outline record comes before the quad, and the two lists are otherwise alike, so a
    // difference between the frames could come from the outline alone.
    const std::vector<Mesh> outlined = {Backdrop(grey), outline, Quad(white, 32, 32, 8, 8)};
    EXPECT_FALSE(BackEnd().mOutline->HasProgram());
    EXPECT_EQ(Draw(outlined).pixels, Draw(plain).pixels);
    // The first test guards the second: begin() may not be dereferenced on an empty map.
    EXPECT_TRUE(BackEnd().mOutline->mTargets.empty() || BackEnd().mOutline->mTargets.begin()->second.empty());
}
} // namespace
