// Flipbooks built from PNG sequences on the editor instance's workers: the frames decode back to the
// images, the file is named after the images' folder and written, re-encoding follows the tolerance, bad
// images fail the build without touching anything, and the result plays through the scene.
#include "editor/services/FlipbookLoaderJob.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/RunLength.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "tests/editor/InterfaceEditFixture.h"
#include "tests/support/AsepriteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace Tvr::Test
{
namespace
{
using Pixels = std::vector<uint8_t>;
// At 16 x 8 pixels and four bytes a pixel, a frame is 512 bytes. The dot's place in AsepriteOf and
// Opaque depends on these two numbers.
constexpr int kWidth = 16;
constexpr int kHeight = 8;

// A picture with a gradient, transparent corners and a moving square: frame i differs from frame i - 1
// in a few pixels only.
Pixels Frame(int index)
{
    Pixels pixels(static_cast<size_t>(kWidth * kHeight * 4));
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &pixels[static_cast<size_t>((y * kWidth + x) * 4)];
            // A 3 x 3 square whose left edge moves two pixels a frame: columns 0 to 2 in frame 0,
            // 2 to 4 in frame 1. Column 2 is covered in both, so 12 of the 128 pixels change
            // between them.
            const bool square = x >= index * 2 && x < index * 2 + 3 && y >= 2 && y < 5;
            // The gradients reach 15 * 12 = 180 and 7 * 25 = 175, so the casts lose nothing, and
            // the square's 250 and 20 differ from the background wherever it stands.
            p[0] = square ? 250 : static_cast<uint8_t>(x * 12);
            p[1] = square ? 20 : static_cast<uint8_t>(y * 25);
            p[2] = 90;
            // The top left pixel alone is transparent, and it keeps the blue of 90 beneath its
            // zero alpha. The exact comparisons therefore also require the colour of an invisible
            // pixel to survive the PNG and the coding.
            p[3] = (x == 0 && y == 0) ? 0 : 255;
        }
    }
    return pixels;
}

// An Aseprite file of opaque frames (a transparent pixel would composite to transparent black): two layers,
// the second a linked cel in every frame but the first.
std::vector<uint8_t> AsepriteOf(const std::vector<Pixels>& frames)
{
    AsepriteWriter writer(kWidth, kHeight);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        writer.BeginFrame(static_cast<uint16_t>(50 + i));
        if (i == 0)
        {
            writer.Layer("picture");
            writer.Layer("dot");
        }
        writer.Cel(0, 0, 0, kWidth, kHeight, frames[i]);
        if (i == 0)
        {
            // One opaque pixel at x 15, y 7, the last of the picture. Opaque() puts the same
            // colour there when asked for the dot; change both together.
            writer.Cel(1, 15, 7, 1, 1, Pixels{1, 2, 3, 255});
        }
        else
        {
            writer.LinkedCel(1, 0, 15, 7);
        }
    }
    return writer.Finish();
}

// Takes its picture by value, so the caller's copy stays as it was. Without the dot it gives the
// source of the bottom layer; with it, the picture expected once both layers are composited.
Pixels Opaque(Pixels pixels, bool dot)
{
    for (size_t i = 3; i < pixels.size(); i += 4)
    {
        pixels[i] = 255;
    }
    if (dot)
    {
        // For a 512-byte picture this is byte 508, that is (7 * 16 + 15) * 4. The alpha there is
        // already 255 from the loop above.
        const size_t last = pixels.size() - 4;
        pixels[last] = 1;
        pixels[last + 1] = 2;
        pixels[last + 2] = 3;
    }
    return pixels;
}

// The frames of the flipbook applied one onto the next, as a player shows them.
std::vector<Pixels> DecodeAll(const FlipbookAsset& flipbook)
{
    std::vector<Pixels> frames;
    // One buffer serves all the frames and starts out zeroed. A coded frame records changes
    // against the one before it, so a fresh buffer for each would lose the pixels that did not
    // change.
    Pixels buffer(static_cast<size_t>(flipbook.GetWidth() * flipbook.GetHeight() * 4));
    for (const FlipbookAsset::RLEFrame& frame : flipbook.GetFrames())
    {
        DecodeRLE(frame.data, static_cast<unsigned long>(frame.size), buffer.data(),
                  static_cast<unsigned long>(buffer.size()));
        // Stores a copy, since the next frame is decoded over the same buffer.
        frames.push_back(buffer);
    }
    return frames;
}
} // namespace

// Runs builds against a temporary asset folder. Images go into its "anim" subfolder and the
// flipbook is expected beside that subfolder as "anim.flip". The tests drive the main thread's
// half of the work themselves through PumpUntil() or Settle(), because nothing else here calls the
// job manager's Update().
class FlipbookBuildTest : public InterfaceEditTest
{
protected:
    void SetUp() override
    {
        InterfaceEditTest::SetUp();
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
        std::filesystem::create_directories(mFolder / "anim");
    }

    std::string WritePng(const char* name, const Pixels& pixels, int width = kWidth, int height = kHeight)
    {
        uint8_t* png = nullptr;
        int32_t size = 0;
        EXPECT_TRUE(EncodePixelsAsPng(pixels.data(), width, height, 4, &png, size));
        const std::string path = (mFolder / "anim" / name).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed to a build.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png), static_cast<std::streamsize>(size));
        FreePng(png);
        return path;
    }
    std::vector<std::string> WriteFrames(const std::vector<Pixels>& frames)
    {
        std::vector<std::string> paths;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            // The number in the name is the frame's index, and the paths come back in playing
            // order.
            paths.push_back(WritePng(("frame" + std::to_string(i) + ".png").c_str(), frames[i]));
        }
        return paths;
    }
    static std::vector<const char*> Pointers(const std::vector<std::string>& paths)
    {
        // The pointers refer to the strings' own storage: the paths must outlive the result and
        // stay unchanged while it is used.
        std::vector<const char*> pointers;
        for (const std::string& path : paths)
        {
            pointers.push_back(path.c_str());
        }
        return pointers;
    }
    // Runs the main-thread side until the condition holds (the workers code in the meantime).
    template <class Condition> void PumpUntil(Condition condition)
    {
        // A failed ASSERT leaves this function only. After a timeout the caller carries on, so its
        // own checks must cope with a build that has not finished.
        ASSERT_TRUE(Tvr::Test::WaitFor(condition,
                                       [&]
                                       {
                                           mRoot->GetJobManager()->Update();
                                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                       }))
            << "the build did not finish";
    }
    // Gives the workers time to code and the main thread time to hand over.
    void Settle()
    {
        // At least 200 milliseconds in all. This is for tests that expect nothing to happen, where
        // there is no condition to wait for.
        for (int i = 0; i < 200; ++i)
        {
            mRoot->GetJobManager()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The flipbook object AddFlipbookFromImagesToScene placed, named as given, once its build has finished;
    // empty (with the failure reported) otherwise.
    Handle<FlipbookComponent> PlaceAndBuild(const std::vector<const char*>& paths, const char* name)
    {
        AddFlipbookFromImagesToScene(paths.data(), static_cast<int32_t>(paths.size()), 0.0f, 10, 20);
        // Relies on the placed object being the first one selected after the call.
        Handle<GameObject> placed = FindGameObjectByUniqueID(GetSelectedObject(0));
        Handle<FlipbookComponent> player =
            placed.Valid() ? placed->GetComponent<FlipbookComponent>() : Handle<FlipbookComponent>();
        // The component holds its flipbook before the build is done, so a missing asset here means
        // that placing failed, not that it is still under way.
        if (!player.Valid() || !player->GetAsset().Valid())
        {
            ADD_FAILURE() << "no flipbook object was placed";
            return Handle<FlipbookComponent>();
        }
        EXPECT_STREQ(name, placed->GetName()->CString());
        Handle<FlipbookAsset> flipbook = player->GetAsset();
        // The path is checked after this wait because a flipbook still being built carries a
        // placeholder name.
        PumpUntil([&] { return flipbook->Loaded(); });
        EXPECT_STREQ("anim.flip", flipbook->GetPath());
        return player;
    }
    // Plays the flipbook at 30 frames a second through the scene until its last frame shows, checking the
    // picture of every frame shown.
    void ExpectPlays(const Handle<FlipbookComponent>& player, const std::vector<Pixels>& frames)
    {
        player->GetAsset()->SetFramesPerSecond(30.0f);
        player->Play(0.0f);
        const int last = static_cast<int>(frames.size()) - 1;
        std::vector<int> shown;
        // Ends once the last frame has shown, or after 200 rounds, at least a second. Three frames
        // at 30 a second need about a tenth of that, which leaves room for a slow machine.
        for (int i = 0; i < 200 && (shown.empty() || shown.back() < last); ++i)
        {
            // The scene's clock follows the wall clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            mScene->RunFrame();
            mRoot->GetInputManager()->EndFrame();
            const int frame = player->GetCurrentFrame();
            // Takes each newly shown frame once and keeps the index within the expected pictures.
            // Frames skipped by a late round are tolerated; what must be reached is the last one.
            if (player->GetOutputImage().Valid() && (shown.empty() || shown.back() != frame) && frame <= last)
            {
                shown.push_back(frame);
                const ImageAsset& image = *player->GetOutputImage().Get();
                ASSERT_EQ(kWidth, image.GetWidth());
                EXPECT_EQ(0,
                          std::memcmp(image.GetPixels(), frames[static_cast<size_t>(frame)].data(), frames[0].size()))
                    << "frame " << frame;
            }
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(last, shown.back()) << "the frames advance: " << ::testing::PrintToString(shown) << " at "
                                      << player->GetCurrentFrame();
    }
    Handle<FlipbookAsset> Build(const std::vector<std::string>& paths, float tolerance)
    {
        std::vector<const char*> pointers = Pointers(paths);
        Handle<FlipbookAsset> flipbook =
            StartFlipbookBuild(pointers.data(), static_cast<int32_t>(pointers.size()), tolerance);
        // An invalid handle means the build did not start. It is returned without waiting, so
        // callers assert on it first.
        if (flipbook.Valid())
        {
            PumpUntil([&] { return flipbook->Loaded(); });
        }
        return flipbook;
    }
};

TEST_F(FlipbookBuildTest, ImagesBecomeExactFramesInANamedWrittenFile)
{
    // Frame 2 repeats frame 1: its coded frame records no change.
    const std::vector<Pixels> frames = {Frame(0), Frame(1), Frame(1), Frame(2)};
    Handle<FlipbookAsset> flipbook = Build(WriteFrames(frames), 0.0f);
    ASSERT_TRUE(flipbook.Valid());
    EXPECT_STREQ("anim.flip", flipbook->GetPath());
    // Compares the objects themselves: the database must give out the flipbook that was built, not
    // a second one loaded from the file.
    EXPECT_EQ(flipbook.Get(), mRoot->GetAssetDatabase()->GetAsset("anim.flip").Get());
    ASSERT_EQ(4, flipbook->GetFrameCount());
    EXPECT_EQ(kWidth, flipbook->GetWidth());
    EXPECT_EQ(kHeight, flipbook->GetHeight());
    EXPECT_EQ(frames, DecodeAll(*flipbook.Get()));
    EXPECT_FLOAT_EQ(0.0f, flipbook->GetCompression());
    // The repeated picture must take less than a quarter of the first frame's bytes.
    EXPECT_LT(flipbook->GetFrames()[2].size * 4, flipbook->GetFrames()[0].size);
    uint64_t coded = 0;
    for (const FlipbookAsset::RLEFrame& frame : flipbook->GetFrames())
    {
        coded += frame.size;
    }
    EXPECT_EQ(coded, flipbook->GetCodedSize());
    // The raw size is 16 * 8 pixels * 4 bytes * 4 frames = 2048 bytes. The ratio is the share
    // saved: 512 coded bytes would give 0.75.
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 - static_cast<double>(coded) / (kWidth * kHeight * 4 * 4)),
                    flipbook->GetCompressionRatio());
    ASSERT_EQ(4u, flipbook->GetInputFiles().size());
    // The inputs are kept in playing order and relative to the asset directory, although the build
    // was given full paths.
    EXPECT_STREQ("anim/frame3.png", flipbook->GetInputFiles()[3]->CString());
    EXPECT_TRUE(mRoot->GetProject()->GetImportSettingsForFile("anim.flip").Valid());

    // The written file loads as a flipbook of the same frames.
    Handle<FlipbookAsset> read(ObjectTracker::CreateObject<FlipbookAsset>(mRoot->GetPool()));
    std::ifstream file(mFolder / "anim.flip", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(bytes.empty());
    // The decoder gets a heap buffer of its own. The test frees it only when DecodeRawData returns
    // true; after false the buffer is left with the flipbook, and deleting it here would free
    // memory still in use.
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    if (read->DecodeRawData(copy, static_cast<int>(bytes.size())))
    {
        delete[] copy;
    }
    ASSERT_TRUE(read->Loaded());
    EXPECT_EQ(frames, DecodeAll(*read.Get()));
    EXPECT_EQ(4u, read->GetInputFiles().size());
}

TEST_F(FlipbookBuildTest, ReEncodingFollowsTheTolerance)
{
    // Frame 1 changes one channel of one pixel by one unit: a change at tolerance 0 only.
    Pixels nudged = Frame(0);
    // Byte 224, the red channel of the pixel at x 8, y 3. It lies outside the square of frame 0,
    // so its value goes from 96 to 97 without wrapping.
    nudged[static_cast<size_t>((3 * kWidth + 8) * 4)] += 1;
    const std::vector<Pixels> frames = {Frame(0), nudged};
    Handle<FlipbookAsset> flipbook = Build(WriteFrames(frames), 0.0f);
    ASSERT_TRUE(flipbook.Valid());
    EXPECT_EQ(frames, DecodeAll(*flipbook.Get()));
    // Kept as a number because re-encoding replaces the frames it is later compared with.
    const uint64_t exactSize = flipbook->GetFrames()[1].size;
    const std::string path = (mFolder / "anim.flip").string();

    // Within 0.00001 of the stored tolerance, or negative: nothing starts.
    const unsigned char* frameBefore = flipbook->GetFrames()[1].data;
    SetFlipbookCompression(path.c_str(), 0.000001f);
    SetFlipbookCompression(path.c_str(), -1.0f);
    Settle();
    // The same address shows that the coded data was not replaced; equal contents alone could also
    // come from a second encoding.
    EXPECT_EQ(frameBefore, flipbook->GetFrames()[1].data);
    EXPECT_FLOAT_EQ(0.0f, flipbook->GetCompression());

    SetFlipbookCompression(path.c_str(), 0.7f);
    // Loaded() may still hold from the first build, so the new tolerance is what tells the
    // re-encoded result from the old one.
    PumpUntil([&] { return flipbook->Loaded() && flipbook->GetCompression() > 0.5f; });
    EXPECT_FLOAT_EQ(0.7f, GetFlipbookCompression(path.c_str()));
    EXPECT_STREQ("anim.flip", flipbook->GetPath());
    std::vector<Pixels> decoded = DecodeAll(*flipbook.Get());
    ASSERT_EQ(2u, decoded.size());
    EXPECT_EQ(decoded[0], decoded[1]) << "the imperceptible change is not coded";
    EXPECT_LT(flipbook->GetFrames()[1].size, exactSize);

    // Only a file that has loaded and has import settings is re-encoded.
    std::filesystem::copy_file(mFolder / "anim.flip", mFolder / "other.flip");
    const std::string other = (mFolder / "other.flip").string();
    SetFlipbookCompression(other.c_str(), 0.3f);
    // A tolerance of -1 stands for a flipbook that is not loaded yet. The wait below polls the
    // same getter until it rises to zero or more.
    EXPECT_FLOAT_EQ(-1.0f, GetFlipbookCompression(other.c_str()));
    PumpUntil([&] { return GetFlipbookCompression(other.c_str()) >= 0.0f; });
    SetFlipbookCompression(other.c_str(), 0.3f);
    Settle();
    // The copied file carries the tolerance it was encoded with, so 0.7 is read back rather than
    // the 0.3 asked for twice.
    EXPECT_FLOAT_EQ(0.7f, GetFlipbookCompression(other.c_str())) << "no import settings: no change";
}

TEST_F(FlipbookBuildTest, BadImagesFailTheBuildWithoutAFile)
{
    const std::string first = WritePng("a0.png", Frame(0));
    const std::string garbage = (mFolder / "anim" / "a1.png").string();
    std::ofstream(garbage, std::ios::binary) << "not a picture at all";
    // A valid picture of 4 x 4 pixels, 64 bytes, so its size is the one thing wrong with it.
    const std::string small = WritePng("a2.png", Pixels(4 * 4 * 4, 255), 4, 4);
    const std::string missing = (mFolder / "anim" / "missing.png").string();
    const struct
    {
        const char* what;
        std::vector<std::string> paths;
        bool starts;
    } cases[] = {
        {"missing later image", {first, missing}, true},       {"undecodable later image", {first, garbage}, true},
        {"later image of another size", {first, small}, true}, {"missing first image", {missing, first}, false},
        {"undecodable first image", {garbage, first}, false},
    };
    // A bad first image is refused at once with an invalid handle. A bad later one is found while
    // the build runs, so the handle is valid but its flipbook stays empty. All rows have two
    // paths, which the fixed count below relies on.
    for (const auto& c : cases)
    {
        std::vector<const char*> pointers = Pointers(c.paths);
        Handle<FlipbookAsset> flipbook = StartFlipbookBuild(pointers.data(), 2, 0.0f);
        EXPECT_EQ(c.starts, flipbook.Valid()) << c.what;
        // A failed build does not become loaded, so PumpUntil() on Loaded() would run into its
        // timeout here.
        Settle();
        if (flipbook.Valid())
        {
            EXPECT_FALSE(flipbook->Loaded()) << c.what;
            EXPECT_EQ(0, flipbook->GetFrameCount()) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(mFolder / "anim.flip")) << c.what;
    }

    // No images, or no path: nothing starts and no object is placed.
    const char* none[] = {nullptr};
    // Three kinds of empty input: a count of zero, a null entry in the list, and a null list with
    // a positive count.
    EXPECT_FALSE(StartFlipbookBuild(none, 0, 0.7f).Valid());
    EXPECT_FALSE(StartFlipbookBuild(none, 1, 0.7f).Valid());
    EXPECT_FALSE(StartFlipbookBuild(nullptr, 3, 0.7f).Valid());
    // Placing a flipbook is an undo step, so an unchanged count shows that the scene was left
    // alone.
    const int32_t steps = Steps();
    AddFlipbookFromImagesToScene(none, 0, 0.7f, 0, 0);
    AddFlipbookFromImagesToScene(nullptr, 2, 0.7f, 0, 0);
    EXPECT_EQ(steps, Steps());
}

TEST_F(FlipbookBuildTest, StepsReportProgressAndAnAbortHandsNothingOver)
{
    const std::vector<std::string> paths = WriteFrames({Frame(0), Frame(1), Frame(2), Frame(3)});
    std::vector<Handle<StringObject>> files;
    for (const std::string& path : paths)
    {
        // The job is handed paths relative to the asset directory, while StartFlipbookBuild in the
        // other tests gets full ones.
        files.push_back(StringObject::CreateFromCString(
            mRoot->GetAssetDatabase()->ConvertToRelativePath(path.c_str()).c_str(), mRoot->GetPool()));
    }
    Handle<FlipbookLoaderJob> job(ObjectTracker::CreateObject<FlipbookLoaderJob>(mRoot->GetPool()));
    Handle<FlipbookAsset> flipbook = job->Start(files, 0.0f);
    ASSERT_TRUE(flipbook.Valid());
    EXPECT_FLOAT_EQ(0.0f, job->PrecentComplete());
    // The test takes the job's steps itself, so progress can be checked exactly: one of four
    // images is 0.25.
    job->ProcessSingleItem();
    EXPECT_FLOAT_EQ(0.25f, job->PrecentComplete());
    job->ProcessSingleItem();
    job->SetAborted(true);
    // Two images are done when the abort is set. The next step ends the job, and progress jumps to
    // 1 instead of stopping at a half.
    job->ProcessSingleItem();
    EXPECT_TRUE(job->Done());
    EXPECT_FLOAT_EQ(1.0f, job->PrecentComplete());
    // Done() already holds here, but finishing also needs the job manager's Update(), which the
    // pump calls.
    PumpUntil([&] { return job->IsFinished(); });
    EXPECT_FALSE(flipbook->Loaded());
    // Both sizes stay zero although two images were processed before the abort.
    EXPECT_EQ(0u, job->GetCompressedSize());
    EXPECT_EQ(0u, job->GetUncompressedSize());
    // The placeholder name is still in place. Only its beginning is compared, as the rest is not
    // fixed by this test.
    EXPECT_NE(std::string::npos, std::string(flipbook->GetPath()).find("Flipbook Processing ("));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "anim.flip"));
}

TEST_F(FlipbookBuildTest, PlacedFlipbookPlaysTheBuiltFrames)
{
    const std::vector<Pixels> frames = {Frame(0), Frame(1), Frame(2)};
    const std::vector<std::string> paths = WriteFrames(frames);
    // Taken before the object is placed, as the state that undoing must bring back.
    const std::string before = Saved();
    Handle<FlipbookComponent> player = PlaceAndBuild(Pointers(paths), "frame0");
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ("Add Flipbook", UndoTitle());
    // Playing comes before the undo check, which takes the placed object out of the scene.
    ExpectPlays(player, frames);
    ExpectUndoRedo(before, "add flipbook from images");
}

TEST_F(FlipbookBuildTest, AsepriteFileBecomesAFlipbookOfItsCompositedFramesThatPlays)
{
    const std::vector<Pixels> sources = {Opaque(Frame(0), false), Opaque(Frame(1), false), Opaque(Frame(2), false)};
    std::vector<Pixels> frames;
    for (const Pixels& source : sources)
    {
        // The sources lack the dot, which comes from the second layer, so the expected pictures
        // have it added in all three frames, including those with a linked cel.
        frames.push_back(Opaque(source, true));
    }
    const std::vector<uint8_t> file = AsepriteOf(sources);
    const std::string path = (mFolder / "anim" / "walk.aseprite").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A single path yields three frames. The object is named after the file, while the flipbook is
    // still named after the folder.
    Handle<FlipbookComponent> player = PlaceAndBuild({path.c_str()}, "walk");
    ASSERT_TRUE(player.Valid());
    Handle<FlipbookAsset> flipbook = player->GetAsset();
    ASSERT_EQ(3, flipbook->GetFrameCount());
    EXPECT_EQ(frames, DecodeAll(*flipbook.Get()));
    ASSERT_EQ(1u, flipbook->GetInputFiles().size());
    EXPECT_STREQ("anim/walk.aseprite", flipbook->GetInputFiles()[0]->CString());
    EXPECT_TRUE(std::filesystem::exists(mFolder / "anim.flip"));

    ExpectPlays(player, frames);

    // Re-encoding reads the Aseprite file again.
    SetFlipbookCompression("anim.flip", 0.7f);
    // The build made at tolerance 0 is already loaded, so the wait is for the new tolerance,
    // compared with a margin as it is a float.
    PumpUntil([&] { return std::fabs(flipbook->GetCompression() - 0.7f) < 0.0001f; });
    EXPECT_EQ(3, flipbook->GetFrameCount());

    // A damaged file builds nothing.
    std::ofstream(mFolder / "anim" / "bad.aseprite", std::ios::binary) << "not an Aseprite file";
    const std::string bad = (mFolder / "anim" / "bad.aseprite").string();
    const char* badPointers[] = {bad.c_str()};
    // Must exist before the call below, whose message it is to catch.
    LogCapture log;
    EXPECT_FALSE(StartFlipbookBuild(badPointers, 1, 0.7f).Valid());
    EXPECT_TRUE(log.Contains("Failed to parse Aseprite file anim/bad.aseprite."));
}
// A Flipbook component given its file through its field: the step's undo takes the file off again.
TEST_F(FlipbookBuildTest, SettingAFlipbooksFileIsUndoneToNone)
{
    // The finished build is registered as "anim.flip", so the name set in the field further down
    // resolves to this very object at once.
    Handle<FlipbookAsset> flipbook = Build(WriteFrames({Frame(0), Frame(1)}), 0.0f);
    ASSERT_TRUE(flipbook.Valid());
    Handle<GameObject> object = AddObject("Player");
    ASSERT_TRUE(AddComponentToObject(object->GetUniqueID(), MakeTypeID("FLIP")));
    Handle<FlipbookComponent> player = object->GetComponent<FlipbookComponent>();
    ASSERT_TRUE(player.Valid());
    ASSERT_FALSE(player->GetAsset().Valid());
    // Taken after the component was added, so undoing the field's step must leave the component in
    // place with no file.
    const std::string before = Saved();
    const StructDescription* description = GetObjectComponentDescription(object->GetUniqueID(), 0);
    FieldInstance* fields = GetObjectComponentFields(object->GetUniqueID(), 0);
    FieldInstance* file = FindField(fields, *description, MakeTypeID("FBNM"));
    ASSERT_NE(nullptr, file);
    file->value.text = "anim.flip";
    // Marks the one field this edit changes; the others go back as they were read.
    file->modified = true;
    SetObjectComponentFields(object->GetUniqueID(), 0, fields);
    ASSERT_EQ(flipbook.Get(), player->GetAsset().Get());
    ExpectUndoRedo(before, "the flipbook's file");
    // The check above ends with the step applied again, so one more undo is needed to see the
    // component without its file.
    mUndo->Undo();
    EXPECT_FALSE(player->GetAsset().Valid());
}
} // namespace Tvr::Test
