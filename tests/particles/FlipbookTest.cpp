/*
 * Builds flipbook files in memory from reference data and checks how they are decoded, written,
 * played and shown in the editor. LoadReference reads the expected streams and pictures, MakeFile
 * packs them into an archive with chosen deviations, and Decode hands the bytes to an asset the
 * way a load would. The fixture turns that into a ready asset and a component playing it. Playback
 * tests pass the clock to RenderFrame themselves and compare the whole output image with the
 * reference picture, while the processor and scene tests let RunFrames drive it. Frames build on
 * one another, so decoding has to run in order from frame 0.
 */
#include "engine/app/FileProblems.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/assets/FlipbookAssetImportSettings.h"
#include "engine/assets/RunLength.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/game/Project.h"
#include "engine/scene/SceneFile.h"
#include "tests/particles/ParticleFixture.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
namespace
{
// One line of the reference file: a frame's stream as stored and the picture expected after it.
struct ReferenceFrame
{
    // A zlib stream; inflating it gives the run-length stream that DecodeRLE takes.
    std::vector<unsigned char> deflated;
    // The whole picture after this frame and those before it were applied in order, not just what
    // this frame changes.
    std::vector<uint32_t> pixels;
};

// The parsed reference file, used both as the input for MakeFile and as the expected result.
struct Reference
{
    int width = 0;
    int height = 0;
    // Written as MAXL, and used by MakeFile as the buffer size when it inflates a frame, so it
    // must be no smaller than the longest run-length stream.
    uint64_t largest = 0;
    std::vector<ReferenceFrame> frames;
};

// Skips empty lines and lines starting with '#'. The first remaining line gives width, height,
// frame count and longest stream; each later one gives a frame as one hex string followed by its
// pixels as hex words.
Reference LoadReference()
{
    Reference reference;
    std::ifstream file(TVR_TEST_DATA_DIR "/flipbook_reference.txt");
    std::string line;
    int count = 0;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        std::istringstream values(line);
        // A width of 0 means the header has not been read yet, so the header itself must hold a
        // width other than 0 or the next line would be taken for it too.
        if (reference.width == 0)
        {
            values >> reference.width >> reference.height >> count >> reference.largest;
            continue;
        }
        ReferenceFrame frame;
        std::string hex;
        values >> hex;
        // Two digits make one byte, so "789c" becomes 0x78 and 0x9c; a single digit left at the
        // end is ignored.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
        {
            frame.deflated.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        std::string word;
        // Reads to the end of the line, so the number of pixels comes from the file and is not
        // checked against width times height here.
        while (values >> word)
        {
            frame.pixels.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
        }
        reference.frames.push_back(frame);
    }
    // An EXPECT and not an ASSERT, because a fatal assertion can be used only in a function
    // returning void.
    EXPECT_EQ(static_cast<int>(reference.frames.size()), count);
    return reference;
}

// What a flipbook file may hold; each field left at its marker is not written.
struct FileParts
{
    // A negative size makes MakeFile write the reference's own size. 0 is a real override and ends
    // up in the file as 0, which the rows without a width rely on.
    int width = -1;
    int height = -1;
    uint64_t maxl = UINT64_MAX;
    // Adds the FPS! and LOOP entries; while this is false, legacyFramesPerSecond has no effect.
    bool legacySpeed = false;
    float legacyFramesPerSecond = 12.0f;
    // Writes WIDH as a two-byte value instead of four bytes; the width above is then not used.
    bool shortWidth = false;
    // The frames stored without compression (RLEF) instead of deflated.
    bool stored = false;
};

// Packs the reference frames into an encoded archive and returns its bytes. With default parts the
// result is a whole file without speed entries, so speed and looping have to be set on the asset
// afterwards.
std::vector<unsigned char> MakeFile(int pool, const Reference& reference, const FileParts& parts)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    archive->AddValue(MakeTypeID("COMP"), -1, 0.25f);
    archive->AddValue(MakeTypeID("DFRG"), -1, uint8_t{1});
    if (parts.shortWidth)
    {
        archive->AddValue(MakeTypeID("WIDH"), -1, uint16_t{10});
    }
    else
    {
        archive->AddValue(MakeTypeID("WIDH"), -1,
                          static_cast<uint32_t>(parts.width < 0 ? reference.width : parts.width));
    }
    archive->AddValue(MakeTypeID("HIGT"), -1,
                      static_cast<uint32_t>(parts.height < 0 ? reference.height : parts.height));
    archive->AddValue(MakeTypeID("BPPX"), -1, uint32_t{4});
    archive->AddValue(MakeTypeID("CPCT"), -1, 0.5f);
    if (parts.legacySpeed)
    {
        archive->AddValue(MakeTypeID("FPS!"), -1, parts.legacyFramesPerSecond);
        archive->AddValue(MakeTypeID("LOOP"), -1, uint8_t{1});
    }
    for (const ReferenceFrame& frame : reference.frames)
    {
        if (!parts.stored)
        {
            archive->Add(MakeTypeID("RLCF"), -1, frame.deflated.data(), frame.deflated.size(), true);
            continue;
        }
        std::vector<unsigned char> stream(static_cast<size_t>(reference.largest));
        // uncompress takes the buffer's capacity in length and leaves the real size there. The
        // entry is therefore added with length, as most streams are shorter than the longest one
        // the buffer was made for.
        uLongf length = static_cast<uLongf>(stream.size());
        EXPECT_EQ(uncompress(stream.data(), &length, frame.deflated.data(), frame.deflated.size()), Z_OK);
        archive->Add(MakeTypeID("RLEF"), -1, stream.data(), length, true);
    }
    // The marker is UINT64_MAX and not 0, so a test can ask for small limits as well as huge ones.
    archive->AddValue(MakeTypeID("MAXL"), -1, parts.maxl == UINT64_MAX ? reference.largest : parts.maxl);
    unsigned char* bytes = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&bytes, size);
    std::vector<unsigned char> file(bytes, bytes + size);
    // EncodeBuffer leaves its buffer to the caller, so it is freed here once the vector holds a
    // copy.
    delete[] bytes;
    return file;
}

// Opened as binary so that no byte is changed by newline translation. A file that cannot be opened
// gives an empty vector.
std::vector<unsigned char> ReadBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Decodes the bytes as a load does: the asset takes a heap copy (the archive keeps it).
bool Decode(FlipbookAsset& asset, const std::vector<unsigned char>& bytes)
{
    auto* copy = new uint8_t[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    // True means the buffer still belongs to the caller; false means the asset holds on to it, and
    // freeing it here would leave the asset with a dangling pointer.
    if (asset.DecodeRawData(copy, static_cast<int>(bytes.size())))
    {
        delete[] copy;
    }
    // Loaded says that decoding finished, not that there are frames: a file whose frames were all
    // refused still returns true.
    return asset.Loaded();
}

// Copies the image as one 32-bit word per pixel, which requires an image of four bytes per pixel.
std::vector<uint32_t> Pixels(const ImageAsset& image)
{
    std::vector<uint32_t> words(static_cast<size_t>(image.GetWidth() * image.GetHeight()));
    std::memcpy(words.data(), image.GetPixels(), words.size() * 4);
    return words;
}

// Each test gets its own fixture object, so the reference is read afresh and changes to it cannot
// reach another test.
class FlipbookTest : public ParticleFixture
{
protected:
    Handle<FlipbookAsset> MakeFlipbook(const char* path, float framesPerSecond, bool loop)
    {
        // Created through the database so that the asset is known under its path; the archive and
        // import settings tests look it up that way.
        Handle<FlipbookAsset> flipbook = AssetDatabase::ForPool(mPool)->CreateAsset<FlipbookAsset>(path);
        EXPECT_TRUE(Decode(*flipbook.Get(), MakeFile(mPool, mReference, {})));
        // Set after decoding, because the default file carries no speed or loop entry.
        flipbook->SetFramesPerSecond(framesPerSecond);
        flipbook->SetLoop(loop);
        return flipbook;
    }

    // The object gets no RenderImageComponent, so the processor leaves the flipbook alone and the
    // test's own RenderFrame calls are what moves it.
    Handle<FlipbookComponent> Player(const Handle<FlipbookAsset>& flipbook)
    {
        Handle<FlipbookComponent> component = AddObject("flipbook")->AddComponent<FlipbookComponent>();
        component->SetAsset(flipbook);
        return component;
    }

    // Pixel k is frame k's marker once frame k was applied; the marker of a frame not applied is absent.
    bool Shows(const FlipbookComponent& component, int frame) const
    {
        // Comparing the full picture also catches a frame that was skipped or applied out of
        // order, which the frame counter alone would not show.
        return Pixels(*component.GetOutputImage().Get()) == mReference.frames[static_cast<size_t>(frame)].pixels;
    }

    Reference mReference = LoadReference();
};

// [SECTION] The file

TEST_F(FlipbookTest, FramesDeflatedByPythonDecodeWithTheRunLengthTable)
{
    Handle<FlipbookAsset> flipbook = MakeFlipbook("walk.flip", 10.0f, true);
    ASSERT_EQ(flipbook->GetFrameCount(), 10);
    EXPECT_EQ(flipbook->GetWidth(), 10);
    EXPECT_EQ(flipbook->GetHeight(), 1);
    EXPECT_EQ(flipbook->GetBytesPerPixel(), 4);
    EXPECT_FLOAT_EQ(flipbook->GetCompression(), 0.25f);
    EXPECT_TRUE(flipbook->GetDefringe());
    // Kept across the loop on purpose: a frame's stream changes part of the picture and relies on
    // the rest being there from the frames before.
    std::vector<uint32_t> pixels(10, 0);
    uint64_t coded = 0;
    for (int k = 0; k < 10; ++k)
    {
        const FlipbookAsset::RLEFrame& frame = flipbook->GetFrames()[k];
        // 40 is the picture's size in bytes: 10 x 1 pixels of 4 bytes.
        DecodeRLE(frame.data, frame.size, reinterpret_cast<unsigned char*>(pixels.data()), 40);
        EXPECT_EQ(pixels, mReference.frames[k].pixels) << "frame " << k;
        coded += frame.size;
    }
    // The coded size counts the inflated run-length streams, not the deflated bytes: 28 for frame
    // 0 and 20 for each of the other nine, 208 in total.
    EXPECT_EQ(flipbook->GetCodedSize(), coded);
    // Decoding again replaces the frames: the coded size does not grow with every reload.
    flipbook->Discard();
    Decode(*flipbook.Get(), MakeFile(mPool, mReference, {}));
    EXPECT_EQ(flipbook->GetCodedSize(), coded);
}

TEST_F(FlipbookTest, WriteReadRoundTripLeavesThePathsOutOfAPackage)
{
    Handle<FlipbookAsset> source = MakeFlipbook("walk.flip", 10.0f, true);
    std::vector<FlipbookAsset::RLEFrame> frames;
    for (const FlipbookAsset::RLEFrame& frame : source->GetFrames())
    {
        // ManualSetup takes over the data pointers it is given, so each frame needs its own
        // allocation; passing the source's pointers would give two assets the same memory.
        auto* copy = new unsigned char[frame.size];
        std::memcpy(copy, frame.data, frame.size);
        frames.push_back({copy, frame.size});
    }
    std::vector<Handle<StringObject>> paths = {StringObject::CreateFromCString("walk/frame001.png", mPool),
                                               StringObject::CreateFromCString("walk/frame002.png", mPool)};
    Handle<FlipbookAsset> built(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
    built->ManualSetup(frames, paths, 0.5f, true, source->GetCodedSize(), 0.75f, 10, 1, 4);
    EXPECT_TRUE(frames.empty()) << "the asset took the frames over";

    // A project file keeps the paths of the input images for building the flipbook again; a
    // package drops them but must hold the same frames.
    for (const bool encode : {false, true})
    {
        SCOPED_TRACE(encode ? "package" : "project");
        uint8_t* bytes = nullptr;
        size_t size = 0;
        EXPECT_FALSE(built->GetRawData(&bytes, size, encode)) << "the caller owns the buffer";
        ASSERT_NE(bytes, nullptr);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        // The archive gets a copy because bytes is needed whole for the second asset further down.
        auto* copy = new unsigned char[size];
        std::memcpy(copy, bytes, size);
        archive->DecodeBuffer(copy, size);
        EXPECT_EQ(archive->GetCount(MakeTypeID("APID")), encode ? 0 : 2);
        EXPECT_EQ(archive->GetCount(MakeTypeID("RLCF")), 10);
        // Each stored frame is a plain zlib stream of the frame's run-length stream.
        for (int k = 0; k < 10; ++k)
        {
            const int entry = archive->GetID(MakeTypeID("RLCF"), k);
            // 64 bytes are plenty, as the longest run-length stream here has 28.
            std::vector<unsigned char> inflated(64);
            uLongf length = inflated.size();
            ASSERT_EQ(uncompress(inflated.data(), &length, static_cast<const Bytef*>(archive->Get(entry)),
                                 archive->GetLength(entry)),
                      Z_OK);
            ASSERT_EQ(length, built->GetFrames()[k].size);
            EXPECT_EQ(std::memcmp(inflated.data(), built->GetFrames()[k].data, length), 0);
        }
        uint64_t maxl = 0;
        archive->ReadFirstValue(MakeTypeID("MAXL"), maxl);
        // ManualSetup was given the total coded size but not the longest stream, so the written
        // MAXL has to be worked out from the frames.
        EXPECT_EQ(maxl, mReference.largest);

        Handle<FlipbookAsset> read(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
        // False means that the asset now holds bytes, which is why this pass does not free it.
        EXPECT_FALSE(read->DecodeRawData(bytes, static_cast<int>(size)));
        EXPECT_TRUE(read->Loaded());
        EXPECT_EQ(read->GetFrameCount(), 10);
        EXPECT_FLOAT_EQ(read->GetCompressionRatio(), 0.75f);
        EXPECT_TRUE(read->GetDefringe());
        EXPECT_EQ(read->GetInputFiles().size(), encode ? 0u : 2u);
        // The name is derived from the input paths, so a flipbook read from a package has an empty
        // one.
        EXPECT_STREQ(read->GetFlipbookNameFromInputFiles()->CString(), encode ? "" : "walk.flip");
    }
}

// The name is the first file's folder plus ".flip": "anims/run/f1.png" loses "/f1.png" and gives
// "anims/run.flip". Without a folder the file's own name is used, less its extension if it has
// one.
TEST_F(FlipbookTest, NamesComeFromTheFirstInputFile)
{
    const std::pair<const char*, const char*> rows[] = {
        {"walk/frame001.png", "walk.flip"},
        {"anims/run/f1.png", "anims/run.flip"},
        {"frame001.png", "frame001.flip"},
        {"noextension", "noextension.flip"},
    };
    for (const auto& [input, expected] : rows)
    {
        Handle<FlipbookAsset> flipbook(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
        std::vector<FlipbookAsset::RLEFrame> frames;
        std::vector<Handle<StringObject>> paths = {StringObject::CreateFromCString(input, mPool)};
        // No frames and a coded size of 0 are enough here, since the name depends on the paths
        // alone.
        flipbook->ManualSetup(frames, paths, 0.7f, false, 0, 0.0f, 1, 1, 4);
        EXPECT_STREQ(flipbook->GetFlipbookNameFromInputFiles()->CString(), expected) << input;
    }
}

TEST_F(FlipbookTest, BadFilesKeepTheirDefaultsAndRefuseHugeSizes)
{
    const std::vector<unsigned char> whole = MakeFile(mPool, mReference, {});
    struct Row
    {
        const char* name;
        std::vector<unsigned char> bytes;
        // -1 in frames or width leaves that value unchecked, for rows where the exact number is
        // not the point.
        int frames;
        int width;
        // Frames were left out or the file is cut short: said once, as a damaged file of the game.
        bool reported;
    };
    FileParts smallMaxl;
    smallMaxl.maxl = 24; // frame 0's stream is 28 bytes, the others 20
    FileParts hugeMaxl;
    hugeMaxl.maxl = uint64_t{1} << 40;
    FileParts hugeFrame;
    // 2^20 x 2^20 pixels of 4 bytes are 2^42 bytes, the same as the MAXL below. The limit thus
    // agrees with the frame size, and the refusal has to come from the size itself.
    hugeFrame.width = 1 << 20;
    hugeFrame.height = 1 << 20;
    hugeFrame.maxl = uint64_t{1} << 42;
    FileParts shortWidth;
    shortWidth.shortWidth = true;
    FileParts stored;
    stored.stored = true;
    FileParts storedWithoutWidth = stored;
    // 0 is written as it stands, unlike the default -1, which would put the reference's width of
    // 10 in the file.
    storedWithoutWidth.width = 0;
    FileParts storedTooSmall = stored;
    storedTooSmall.width = 1;
    storedTooSmall.height = 1;
    // A 1 x 1 frame's stream is at most 28 bytes: frame 0 (28) fits, the others (20) too.
    const Row rows[] = {
        {"a MAXL below one frame loses that frame only", MakeFile(mPool, mReference, smallMaxl), 9, 10, true},
        {"a MAXL no frame of this size can reach is refused", MakeFile(mPool, mReference, hugeMaxl), 0, 10, true},
        {"a frame size beyond any image is refused", MakeFile(mPool, mReference, hugeFrame), 0, 1 << 20, true},
        // Without a width no frame size bounds the streams, so the deflated frames are not taken either.
        {"a width entry too short for its value reads as missing", MakeFile(mPool, mReference, shortWidth), 0, 0, true},
        {"stored frames read as the deflated ones", MakeFile(mPool, mReference, stored), 10, 10, false},
        {"stored frames no frame of the size can be as long as are left out",
         MakeFile(mPool, mReference, storedWithoutWidth), 0, 0, true},
        {"stored frames within a 1 x 1 frame's longest stream are kept", MakeFile(mPool, mReference, storedTooSmall),
         10, 1, false},
        {"stored frames longer than a frame of the file's size can be (found by fuzzing)",
         ReadBytes(TVR_TEST_DATA_DIR "/flipbook-oversize-raw-frames-kept.flip"), 0, -1, true},
        {"a cut-short file keeps what it holds",
         std::vector<unsigned char>(whole.begin(), whole.begin() + whole.size() / 2), -1, -1, true},
        {"bytes that are no archive", std::vector<unsigned char>(40, 0xAB), 0, 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<FlipbookAsset> flipbook(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
        // The counter runs on over the rows and tests, so only the difference from its value
        // before the decode means anything.
        const uint64_t problems = GetFileProblemCount();
        EXPECT_TRUE(Decode(*flipbook.Get(), row.bytes)) << "marked loaded, possibly without frames";
        // One bad file adds exactly one problem, however many of its frames were left out.
        EXPECT_EQ(GetFileProblemCount(), problems + (row.reported ? 1 : 0));
        if (row.frames >= 0)
        {
            EXPECT_EQ(flipbook->GetFrameCount(), row.frames);
        }
        if (row.width >= 0)
        {
            EXPECT_EQ(flipbook->GetWidth(), row.width);
        }
        // MakeFile writes a COMP of 0.25, which would hide the default. These 40 bytes hold no
        // entry to read, so the value the asset started with must remain.
        if (std::strcmp(row.name, "bytes that are no archive") == 0)
        {
            EXPECT_FLOAT_EQ(flipbook->GetCompression(), 0.7f) << "the default tolerance";
        }
    }
    // No data at all is a failed load.
    Handle<FlipbookAsset> missing(ObjectTracker::CreateObject<FlipbookAsset>(mPool));
    missing->DecodeRawData(nullptr, 0);
    EXPECT_TRUE(missing->IsLoadFailed());
    EXPECT_FALSE(missing->Loaded());
}

TEST_F(FlipbookTest, OlderSpeedEntriesBecomeImportSettingsOnTheMainThread)
{
    FileParts parts;
    parts.legacySpeed = true;
    const std::vector<unsigned char> bytes = MakeFile(mPool, mReference, parts);
    Handle<Project> project = mRoot->GetProject();
    Handle<FlipbookAsset> flipbook = AssetDatabase::ForPool(mPool)->CreateAsset<FlipbookAsset>("old.flip");
    // The worker fills this separate asset and never touches the flipbook itself;
    // PublishDecodedData then moves the result over on the main thread.
    Handle<Asset> target = flipbook->CreateDecodeTarget();
    // The decode itself runs on a worker, as background loads do: it only records the values.
    std::thread worker([&] { Decode(static_cast<FlipbookAsset&>(*target.Get()), bytes); });
    // The join must come before the check below, or the project would be read while the decode may
    // still be running.
    worker.join();
    EXPECT_FALSE(project->GetImportSettingsForFile("old.flip").Valid()) << "nothing stored from the worker";
    // This is the step that creates the project's import settings from the recorded speed and loop
    // values.
    flipbook->PublishDecodedData(*target.Get());
    EXPECT_EQ(flipbook->GetFrameCount(), 10);
    const Handle<AssetImportSettings> stored = project->GetImportSettingsForFile("old.flip");
    auto* settings = stored.Valid() ? dynamic_cast<FlipbookAssetImportSettings*>(stored.Get()) : nullptr;
    ASSERT_NE(settings, nullptr);
    EXPECT_FLOAT_EQ(settings->GetFramesPerSecond(), 12.0f);
    EXPECT_TRUE(settings->GetLoop());
    // The file does say defringe (DFRG is 1), but only speed and looping are carried over into the
    // settings.
    EXPECT_FALSE(settings->GetDefringe());
    EXPECT_EQ(flipbook->GetFramesPerSecond(), 0.0f) << "the asset's own speed comes from the settings' Apply";

    // A second decode leaves the stored settings as they are.
    settings->SetFramesPerSecond(5.0f);
    Handle<Asset> again = flipbook->CreateDecodeTarget();
    Decode(static_cast<FlipbookAsset&>(*again.Get()), bytes);
    flipbook->PublishDecodedData(*again.Get());
    // Comparing the pointers shows that the object was kept, not replaced by a new one with equal
    // values; the file's 12 must not overwrite the 5 set by hand.
    EXPECT_EQ(project->GetImportSettingsForFile("old.flip").Get(), settings);
    EXPECT_FLOAT_EQ(settings->GetFramesPerSecond(), 5.0f);
}

TEST_F(FlipbookTest, ImportSettingsArchiveFormAndApply)
{
    Handle<FlipbookAssetImportSettings> fresh(ObjectTracker::CreateObject<FlipbookAssetImportSettings>(mPool));
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    fresh->Serialize(archive, -1, false);
    float speed = 0.0f;
    EXPECT_TRUE(archive->ReadFirstValue(MakeTypeID("FBSP"), speed));
    EXPECT_EQ(speed, 30.0f);
    EXPECT_EQ(archive->GetType(0), MakeTypeID("FAIS"));

    // An entry without children reads as the defaults; a short speed reads as missing.
    Handle<Archive> sparse(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = sparse->AddValue(MakeTypeID("FAIS"), -1, uint8_t{0});
    // Two bytes are too few for a float, so this entry must give the default of 30 and not 3.
    sparse->AddValue(MakeTypeID("FBSP"), entry, uint16_t{3});
    Handle<FlipbookAssetImportSettings> read(ObjectTracker::CreateObject<FlipbookAssetImportSettings>(mPool));
    // Set to true first, so that the false expected below can only come from Deserialize resetting
    // what the entry does not hold.
    read->SetLoop(true);
    read->Deserialize(sparse, entry);
    EXPECT_EQ(read->GetFramesPerSecond(), 30.0f);
    EXPECT_FALSE(read->GetLoop());

    Handle<Archive> precise(ObjectTracker::CreateObject<Archive>(mPool));
    const int settings = precise->AddValue(MakeTypeID("FAIS"), -1, uint8_t{0});
    precise->AddValue(MakeTypeID("FBSP"), settings, 12.7f);
    // A byte other than 1, to show that a value that is not zero reads as true.
    precise->AddValue(MakeTypeID("FBLP"), settings, uint8_t{3});
    read->Deserialize(precise, settings);
    EXPECT_FLOAT_EQ(read->GetFramesPerSecond(), 12.7f);
    EXPECT_TRUE(read->GetLoop());
    // Speed 1 and no looping differ from the settings, so both checks after Apply prove that a
    // value was really passed on.
    Handle<FlipbookAsset> flipbook = MakeFlipbook("apply.flip", 1.0f, false);
    read->Apply(Handle<Asset>(flipbook.Get()));
    EXPECT_FLOAT_EQ(flipbook->GetFramesPerSecond(), 12.7f);
    EXPECT_TRUE(flipbook->GetLoop());
    EXPECT_FALSE(read->SettingsChangeRequiresReload());
    // An empty handle must be accepted and do nothing.
    read->Apply(Handle<Asset>());
}

// [SECTION] Playing

TEST_F(FlipbookTest, RenderFrameDecodesAtMostThreeFramesAndKeepsTheRest)
{
    for (const bool loop : {true, false})
    {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        Handle<FlipbookComponent> c = Player(MakeFlipbook(loop ? "loop.flip" : "once.flip", 10.0f, loop));
        c->Play(0.0f);
        c->RenderFrame(0.0f); // makes the image at frame 0 and starts the clock
        ASSERT_TRUE(c->GetOutputImage().Valid());
        EXPECT_TRUE(Shows(*c.Get(), 0));
        for (int k = 1; k <= 8; ++k)
        {
            // At 10 frames a second a step takes 0.1 s. The extra millisecond keeps float rounding
            // from landing just short of a step, so each call advances by exactly one frame.
            c->RenderFrame(0.1f * k + 0.001f);
        }
        ASSERT_EQ(c->GetCurrentFrame(), 8);
        EXPECT_TRUE(Shows(*c.Get(), 8));
        const float settled = c->GetTimeOffset();
        // The offset moves by whole steps: the call at 0.801 s leaves it at 0.8, and the remaining
        // millisecond counts towards the next step.
        EXPECT_NEAR(settled, 0.8f, 1e-4f);
        // 0.45 s later: four steps.
        c->RenderFrame(settled + 0.45f);
        // Looping uses up all four steps: 8 + 4 is 12, which wraps to frame 2, and 0.45 - 0.4
        // leaves 0.05 s. Without looping only three are taken, 8 to 11, so 0.45 - 0.3 leaves 0.15
        // s on the clock.
        if (loop)
        {
            // Frame 0 (complete), then 1 and 2: pixels 3 to 9 show frame 0's values again.
            EXPECT_EQ(c->GetCurrentFrame(), 2);
            EXPECT_TRUE(Shows(*c.Get(), 2));
            EXPECT_NEAR(settled + 0.45f - c->GetTimeOffset(), 0.05f, 1e-4f);
        }
        else
        {
            // Frame 9, then the counter runs past the end without decoding.
            EXPECT_EQ(c->GetCurrentFrame(), 11);
            EXPECT_TRUE(Shows(*c.Get(), 9));
            EXPECT_NEAR(settled + 0.45f - c->GetTimeOffset(), 0.15f, 1e-4f);
            // 11 is beyond the ten frames, and that is what ends playing; the picture stays at
            // frame 9.
            EXPECT_FALSE(c->IsPlaying());
        }
    }
}

TEST_F(FlipbookTest, LoopWrapsOnTheStepThatReachesTheFrameCount)
{
    // Frame 8 of 10 and exactly two steps: the second step is the wrap, so frame 0 shows and it plays on.
    Handle<FlipbookComponent> c = Player(MakeFlipbook("wrap.flip", 10.0f, true));
    c->Play(0.0f);
    c->RenderFrame(0.0f);
    for (int k = 1; k <= 8; ++k)
    {
        c->RenderFrame(0.1f * k + 0.001f);
    }
    ASSERT_EQ(c->GetCurrentFrame(), 8);
    // Steps are counted from the settled offset, so 0.2 s is exactly two: 8 to 9, then 9 to 10,
    // which is the frame count and becomes 0.
    c->RenderFrame(c->GetTimeOffset() + 0.2f + 0.001f);
    EXPECT_EQ(c->GetCurrentFrame(), 0);
    EXPECT_TRUE(Shows(*c.Get(), 0));
    EXPECT_TRUE(c->IsPlaying());
}

TEST_F(FlipbookTest, PauseResumeWithoutABurstAndZeroSpeedNeverAdvances)
{
    Handle<FlipbookComponent> c = Player(MakeFlipbook("walk.flip", 10.0f, true));
    c->Play(0.0f);
    c->RenderFrame(0.0f);
    c->RenderFrame(0.15f);
    // The call at 0.15 s took one step and left the offset at 0.1; from there to 0.3 s are two
    // more, which gives frame 3.
    c->RenderFrame(0.3f);
    ASSERT_EQ(c->GetCurrentFrame(), 3);
    c->Pause();
    c->RenderFrame(1.3f);
    EXPECT_EQ(c->GetCurrentFrame(), 3);
    // Resume takes the current time so that the clock goes on from there: 2.35 is 0.05 s later,
    // too short for a step, and 2.41 is 0.11 s later, enough for one.
    c->Resume(2.3f);
    c->RenderFrame(2.35f);
    EXPECT_EQ(c->GetCurrentFrame(), 3) << "the paused two seconds are not caught up";
    c->RenderFrame(2.41f);
    EXPECT_EQ(c->GetCurrentFrame(), 4);
    c->Stop();
    EXPECT_EQ(c->GetCurrentFrame(), 0);
    // Stop also puts frame 0 back into the image, without another RenderFrame.
    EXPECT_TRUE(Shows(*c.Get(), 0));

    // A speed of 0 has no step length to divide by; the flipbook has to stay at frame 0 however
    // far the clock runs.
    Handle<FlipbookComponent> still = Player(MakeFlipbook("still.flip", 0.0f, true));
    still->Play(0.0f);
    for (float t = 0.0f; t < 100.0f; t += 7.5f)
    {
        still->RenderFrame(t);
    }
    EXPECT_EQ(still->GetCurrentFrame(), 0);
    // A clock that is no number changes nothing; one at infinity is held at the largest time, so the frame
    // count made from it stays defined (and bounded), and the flipbook goes on from there.
    Handle<FlipbookComponent> wild = Player(MakeFlipbook("wild.flip", 10.0f, true));
    wild->Play(0.0f);
    wild->RenderFrame(0.0f);
    wild->RenderFrame(0.25f);
    ASSERT_EQ(wild->GetCurrentFrame(), 2);
    wild->RenderFrame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(wild->GetCurrentFrame(), 2);
    // 0.25 s made two steps and left the offset at 0.2, and the NaN must not get into it, since
    // later times are measured from there.
    EXPECT_NEAR(wild->GetTimeOffset(), 0.2f, 1e-6f);
    // The clock leaps forward, back and forward again. Which frame shows is left open; it must be
    // one of the ten, and the offset must stay finite for the next call.
    for (const float now : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max()})
    {
        wild->RenderFrame(now);
        EXPECT_GE(wild->GetCurrentFrame(), 0);
        EXPECT_LT(wild->GetCurrentFrame(), 10);
        EXPECT_TRUE(std::isfinite(wild->GetTimeOffset()));
    }
    // 1e-40 is above zero, but one divided by it is too large for a float. Even the largest float
    // time, about 3.4e38 s, makes only 0.034 of a frame at this speed, so frame 0 stays.
    Handle<FlipbookComponent> crawl = Player(MakeFlipbook("crawl.flip", 1e-40f, true));
    crawl->Play(0.0f);
    crawl->RenderFrame(0.0f);
    crawl->RenderFrame(std::numeric_limits<float>::infinity());
    EXPECT_EQ(crawl->GetCurrentFrame(), 0);
    // A flipbook that is not loaded leaves everything as it is.
    Handle<FlipbookComponent> empty = Player(Handle<FlipbookAsset>(ObjectTracker::CreateObject<FlipbookAsset>(mPool)));
    empty->RenderFrame(1.0f);
    EXPECT_FALSE(empty->GetOutputImage().Valid());
}

TEST_F(FlipbookTest, ProcessorPausesWithTheObjectAndHandsTheImageOver)
{
    Handle<GameObject> object = AddObject("walker");
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    Handle<FlipbookComponent> c = object->AddComponent<FlipbookComponent>();
    c->SetAsset(MakeFlipbook("walk.flip", 10.0f, true));
    c->Play(0.0f);
    RunFrames(1);
    ASSERT_TRUE(c->GetOutputImage().Valid());
    // The picture shows the flipbook's own image object, so later frames reach it without being
    // handed over again.
    EXPECT_EQ(picture->GetImage().Get(), c->GetOutputImage().Get());
    RunFrames(3);
    const int shown = c->GetCurrentFrame();
    EXPECT_GE(shown, 2);
    // The processor, not the test, must pause the flipbook when its object is disabled and resume
    // it when the object is back.
    object->SetEnabled(false);
    RunFrames(20);
    EXPECT_TRUE(c->GetPaused());
    object->SetEnabled(true);
    RunFrames(1);
    EXPECT_FALSE(c->GetPaused());
    // One step is allowed for the frame that ran after the object was enabled again.
    EXPECT_LE(c->GetCurrentFrame(), shown + 1) << "two seconds away are not caught up";
    // Without an image component the flipbook is not advanced.
    Handle<FlipbookComponent> alone = AddObject("alone")->AddComponent<FlipbookComponent>();
    alone->SetAsset(MakeFlipbook("walk.flip", 10.0f, true));
    RunFrames(2);
    EXPECT_FALSE(alone->GetOutputImage().Valid());
}

TEST_F(FlipbookTest, OlderInlineFlipbookBecomesATemporaryAsset)
{
    // The second pass leaves off the record's last byte, to show that a short record is refused as
    // a whole rather than read in part.
    for (const size_t recordSize : {FlipbookAsset::kLegacyRecordSize, FlipbookAsset::kLegacyRecordSize - 1})
    {
        SCOPED_TRACE(recordSize);
        // The layout of the older record: frame count at 0, speed at 4, height at 16, width at 20,
        // bytes per pixel at 24 and the loop flag at 28. Bytes 8 to 15 stay zero.
        unsigned char record[29] = {};
        const int32_t frames = 10;
        const float speed = 8.0f;
        const uint32_t height = 1;
        const uint32_t width = 10;
        const uint32_t bytesPerPixel = 4;
        std::memcpy(record + 0, &frames, 4);
        std::memcpy(record + 4, &speed, 4);
        std::memcpy(record + 16, &height, 4);
        std::memcpy(record + 20, &width, 4);
        std::memcpy(record + 24, &bytesPerPixel, 4);
        record[28] = 1;
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        const int entry = archive->Add(MakeTypeID("FLIP"), -1, record, recordSize, true);
        for (const ReferenceFrame& frame : mReference.frames)
        {
            std::vector<unsigned char> stream(64);
            uLongf length = stream.size();
            ASSERT_EQ(uncompress(stream.data(), &length, frame.deflated.data(), frame.deflated.size()), Z_OK);
            // Older files hold the frames as children of the FLIP entry, as run-length streams
            // that are not deflated, so they are inflated before being added.
            archive->Add(MakeTypeID("RLEF"), entry, stream.data(), length, true);
        }
        // 18 is the 17 characters of the path plus the terminating zero.
        archive->Add(MakeTypeID("APID"), entry, "walk/frame001.png", 18, true);
        Handle<FlipbookComponent> c = AddObject("old")->AddComponent<FlipbookComponent>();
        c->Deserialize(archive, entry);
        ASSERT_TRUE(c->GetAsset().Valid());
        // rfind with position 0 looks only at the start, so this checks the prefix and leaves the
        // rest of the name open.
        EXPECT_EQ(std::string(c->GetAsset()->GetPath()).rfind("Flipbook Temp (", 0), 0u);
        EXPECT_EQ(c->GetStartTime(), 0.0f) << "a player starts it at once";
        if (recordSize < FlipbookAsset::kLegacyRecordSize)
        {
            EXPECT_FALSE(c->GetAsset()->Loaded()) << "a record cut short is not read";
            EXPECT_EQ(c->GetAsset()->GetFrameCount(), 0);
            continue;
        }
        EXPECT_EQ(c->GetAsset()->GetFrameCount(), 10);
        EXPECT_FLOAT_EQ(c->GetAsset()->GetFramesPerSecond(), 8.0f);
        EXPECT_TRUE(c->GetAsset()->GetLoop());
        // The image must be there right after Deserialize; no RenderFrame has been called.
        ASSERT_TRUE(c->GetOutputImage().Valid());
        EXPECT_TRUE(Shows(*c.Get(), 0));
    }
}

TEST_F(FlipbookTest, ArchiveFormNamesTheFile)
{
    Handle<FlipbookComponent> c = Player(MakeFlipbook("walk.flip", 10.0f, true));
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = c->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_GE(archive->FindChildIDByType(MakeTypeID("FPS!"), entry), 0);
    EXPECT_STREQ(archive->GetString(archive->FindChildIDByType(MakeTypeID("APID"), entry)), "walk.flip");
    Handle<FlipbookComponent> read = AddObject("read")->AddComponent<FlipbookComponent>();
    read->Deserialize(archive, entry);
    // The path must lead back to the very asset already in the database, not to a second one
    // loaded from the file.
    EXPECT_EQ(read->GetAsset().Get(), c->GetAsset().Get());
    EXPECT_EQ(read->GetStartTime(), 0.0f);
}

TEST_F(FlipbookTest, SceneWithBothKindsLoadsAndRuns)
{
    Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(mPool));
    Handle<GameObject> fountain(ObjectTracker::CreateObject<GameObject>(mPool));
    fountain->GetName()->Set("fountain");
    fountain->AddComponent<ParticleComponent>()->GetActiveParticles() = ValueReference(40.0);
    scene->AddObject(fountain);
    Handle<GameObject> walker(ObjectTracker::CreateObject<GameObject>(mPool));
    walker->GetName()->Set("walker");
    walker->AddComponent<RenderImageComponent>();
    walker->AddComponent<FlipbookComponent>()->SetAsset(MakeFlipbook("walk.flip", 10.0f, true));
    scene->AddObject(walker);
    // The scene goes through its archive form, so what runs below are new objects read from it;
    // that is why they are looked up by name.
    mScene = ShowSceneArchive(mRoot, SceneFile::Write(scene, true, nullptr));
    ASSERT_TRUE(mScene.Valid());
    RunFrames(3);
    const Handle<GameObject> loadedFountain = FindObjectNamed(mScene, "fountain");
    const Handle<GameObject> loadedWalker = FindObjectNamed(mScene, "walker");
    ASSERT_TRUE(loadedFountain.Valid() && loadedWalker.Valid());
    const Handle<ParticleComponent> emitter = loadedFountain->GetComponent<ParticleComponent>();
    ASSERT_TRUE(emitter.Valid());
    EXPECT_EQ(emitter->GetLiveCount(), 40);
    const Handle<FlipbookComponent> flipbook = loadedWalker->GetComponent<FlipbookComponent>();
    ASSERT_TRUE(flipbook.Valid());
    EXPECT_TRUE(flipbook->GetOutputImage().Valid());
    // Nothing here calls Play: the start time of 0 that a component gets from Deserialize sets it
    // going.
    EXPECT_GT(flipbook->GetCurrentFrame(), 0);
}

// [SECTION] The editor

#if TVR_EDITOR_BUILD
class FlipbookEditorTest : public FlipbookTest
{
protected:
    // Replaces the inherited SetUp without calling it, so Start(true) is all the setting up these
    // tests get.
    void SetUp() override { Start(true); }
};

TEST_F(FlipbookEditorTest, StatisticsTextsAndFieldsShowTheFlipbook)
{
    Handle<FlipbookAsset> flipbook = MakeFlipbook("walk.flip", 10.0f, true);
    Handle<FlipbookComponent> c = Player(flipbook);
    c->CreateCurrentFrame();
    ASSERT_TRUE(c->GetFrameStatistics().Valid());
    EXPECT_STREQ(c->GetFrameStatistics()->CString(), "Frame Count: 10");
    char expected[64];
    // The 208 coded bytes shifted by 10 give 0 KB, and the 50 percent is the CPCT of 0.5 written
    // by MakeFile, so the text reads "Compressed Size: 0 KB (50.00%)".
    std::snprintf(expected, sizeof(expected), "Compressed Size: %d KB (%.2f%%)",
                  static_cast<int>(flipbook->GetCodedSize() >> 10), 50.0);
    EXPECT_STREQ(c->GetCompressionStatistics()->CString(), expected);
    FieldInstance* fields = c->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    EXPECT_STREQ(fields[0].value.text, "walk.flip");
    EXPECT_STREQ(fields[1].value.text, "Frame Count: 10");
    // Taken off again (as an undo back to "(none)" does), no statistics of it stay.
    c->SetAsset(Handle<FlipbookAsset>());
    EXPECT_STREQ(c->GetFrameStatistics()->CString(), "");
    EXPECT_STREQ(c->GetCompressionStatistics()->CString(), "");
    // The fields are fetched again, because the component's texts have changed since the first
    // call.
    FieldInstance* none = c->GetInfo(false);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none[0].value.text, "(none)");
    EXPECT_STREQ(none[1].value.text, "");

    Handle<FlipbookAssetImportSettings> settings(ObjectTracker::CreateObject<FlipbookAssetImportSettings>(mPool));
    settings->SetFramesPerSecond(12.7f);
    FieldInstance* shown = settings->GetInfo(false);
    ASSERT_NE(shown, nullptr);
    // 12.7 is cut to 12, not rounded to 13. The check after it shows that displaying the value
    // does not write the shortened number back.
    EXPECT_EQ(shown[0].value.number, 12.0f) << "the inspector shows a whole number";
    EXPECT_FLOAT_EQ(settings->GetFramesPerSecond(), 12.7f);
}
#endif
} // namespace
} // namespace Tvr::Test
