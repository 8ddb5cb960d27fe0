/*
 * Runs the image asset through decoding, mip building, alpha dilation, colour keying, resizing,
 * encoding and loading by name, and compares the results byte by byte or by size. Images enter by
 * two routes: encoded bytes go through Decode or DecodeRawData, while ready pixels go through
 * ImageOf. The fixture supplies the object pool and application root that the tests share with the
 * database, project and job manager. Pixels are often compared as 32-bit words with red in the
 * lowest byte and alpha in the highest, so those constants assume a little-endian machine.
 * Encoders hand back arrays that the tests release with delete[], usually after decoding them
 * again through a second image.
 */
#include "engine/assets/ImageAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/app/PackageBuilder.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "tests/support/MemoryStorage.h"
#include "tests/support/SweepDilate.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Tvr
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Serves both the encoded pictures and their ".rgba" companions, which hold bare pixels with no
// header, so the caller has to know the dimensions.
Bytes ReadFixture(const std::string& name)
{
    const std::string text = Tvr::Test::ReadWholeFile(std::string(TVR_TEST_DATA_DIR) + "/" + name);
    return Bytes(text.begin(), text.end());
}

// Copies through memcpy because a byte pointer need not be aligned for 32-bit reads. The caller
// must have count * 4 bytes behind the pointer. The bytes 255, 0, 0, 255 (opaque red) come out as
// 0xFF0000FF.
std::vector<uint32_t> Words(const uint8_t* bytes, size_t count)
{
    std::vector<uint32_t> words(count);
    std::memcpy(words.data(), bytes, count * 4);
    return words;
}

// The asset decodes from a copy, as the database hands it a buffer of its own.
bool Decode(ImageAsset& image, const Bytes& bytes)
{
    // An empty vector is passed as an explicit null, the form the asset treats as a file that
    // could not be read. A test that wants zero bytes at a valid address has to call DecodeRawData
    // itself.
    return image.DecodeRawData(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
}

// Allocates with new[] because ImageOf gives the array to the image and does not free it
// afterwards. The size comes from the vector alone, so it must already equal width * height *
// channels.
uint8_t* NewPixels(const std::vector<uint8_t>& bytes)
{
    uint8_t* pixels = new uint8_t[bytes.size()];
    std::memcpy(pixels, bytes.data(), bytes.size());
    return pixels;
}

// Bitwise CRC-32 in its reflected form, the checksum PNG puts after each chunk. The register
// starts with every bit set and is inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
        {
            // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
            // polynomial is mixed in only when the bit shifted out was 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// PNG stores its integers with the highest byte first, so the shift runs 24, 16, 8, 0; the value
// 13 becomes 0, 0, 0, 13.
void PutBigEndian(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A PNG signature and header chunk declaring the size, with no pixel data after it.
Bytes PngHeaderOnly(uint32_t width, uint32_t height)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Built apart from the file because the checksum covers the chunk type and its data but not
    // the length in front of them.
    Bytes chunk = {'I', 'H', 'D', 'R'};
    PutBigEndian(chunk, width);
    PutBigEndian(chunk, height);
    // Eight bits per sample, colour type 6 (RGBA), then the default compression and filter methods
    // and no interlacing.
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // The length counts the data only: 4 bytes of width, 4 of height and the 5 above make 13,
    // without the four letters of the type.
    PutBigEndian(png, 13);
    png.insert(png.end(), chunk.begin(), chunk.end());
    // A correct checksum keeps the header well formed, so the declared size is what is unusual
    // about it.
    PutBigEndian(png, Crc32(chunk.data(), chunk.size()));
    return png;
}

bool ToolAvailable(const char* tool)
{
    // The shell's "command -v" exits with 0 when it finds the name. The tool name goes into the
    // command unquoted, so pass a plain program name.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// GoogleTest builds a new fixture for each test, so every test gets its own pool and root.
// TearDown also runs after a failed ASSERT has left the test body, and by then the body's local
// handles are gone.
class ImageAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool comes first because the root is created inside it.
        mPool = ObjectTracker::GetInstance()->CreatePool();
        mRoot = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(mPool));
        mRoot->SharedSetup();
    }
    void TearDown() override
    {
        // The member handle lets go before the instance is deleted, so it does not outlive the
        // root it points to.
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    Handle<ImageAsset> NewImage() { return Handle<ImageAsset>(ObjectTracker::CreateObject<ImageAsset>(mPool)); }

    // An image holding a copy of the pixels.
    Handle<ImageAsset> ImageOf(const std::vector<uint8_t>& pixels, int width, int height, int channels)
    {
        Handle<ImageAsset> image = NewImage();
        // The image gets an array of its own, so a test can build several images from one vector
        // and still compare against that vector later.
        image->SetRawData(NewPixels(pixels), width, height, channels);
        return image;
    }

    // Nearly every object a test makes lives in this pool; one test makes a second pool to show
    // that an asset is not handed out across pools.
    int mPool = 0;
    Handle<AppRoot> mRoot;
};

// Each fixture is 13 x 7 and has a dump of its expected pixels beside it. Only the largest
// difference is kept, so a bad file reports one failure instead of hundreds. With a tolerance of 0
// every compared byte has to match.
TEST_F(ImageAssetTest, EveryFormatDecodesToTheReferenceDecodersRGBA)
{
    const struct
    {
        const char* file;
        // JPEG's inverse transform is not pinned down by the format; the reference is libjpeg-turbo's own
        // (ImageMagick), with its accurate integer transform, as the asset decodes.
        int tolerance;
        // A PSD composite is matted against white; decoders undo that each their own way, so colours
        // under partial alpha are left out.
        bool matted;
    } kCases[] = {
        {"image-alpha.png", 0, false},
        {"image-opaque.png", 0, false},
        {"image.jpg", 0, false},
        {"image-animated.gif", 0, false},
        {"image.bmp", 0, false},
        {"image.tga", 0, false},
        {"image.psd", 0, false},
        {"image-alpha.psd", 0, true},
        {"image-lossy.webp", 0, false},
        {"image-lossless.webp", 0, false},
        {"image-lossy-alpha.webp", 0, false},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.file);
        const Bytes file = ReadFixture(row.file);
        const Bytes expected = ReadFixture(std::string(row.file) + ".rgba");
        ASSERT_FALSE(file.empty());
        // Has to be fatal: the loop below indexes the decoded pixels by the size of this dump, 364
        // bytes, and a longer dump would run past them.
        ASSERT_EQ(expected.size(), 13u * 7u * 4u);
        Handle<ImageAsset> image = NewImage();
        EXPECT_TRUE(Decode(*image, file));
        ASSERT_TRUE(image->Loaded());
        EXPECT_FALSE(image->IsLoadFailed());
        EXPECT_TRUE(image->NeedsUpload());
        ASSERT_EQ(image->GetWidth(), 13);
        ASSERT_EQ(image->GetHeight(), 7);
        ASSERT_EQ(image->GetChannels(), 4);
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Setting the two low bits of a byte index gives the alpha byte of the same pixel:
            // indices 4, 5, 6 and 7 all lead to 7.
            const uint8_t alpha = expected[i | 3];
            if (row.matted && i % 4 != 3 && alpha != 0 && alpha != 255)
            {
                // Skips colour bytes only. Alpha itself is still compared everywhere, and so are
                // colours whose alpha is 0 or 255.
                continue;
            }
            worst = std::max(worst, std::abs(int(image->GetPixels()[i]) - int(expected[i])));
        }
        EXPECT_LE(worst, row.tolerance);
    }
}

TEST_F(ImageAssetTest, WebPIsRecognisedFromThirteenBytesOnly)
{
    // Twelve bytes: the RIFF tag, a size field left at zero and the WEBP tag, with no chunk after
    // them.
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    // 12 bytes go to stb_image, which refuses them; 13 go to libwebp, which refuses them too. Neither
    // is mistaken for a file that was not read.
    for (int extra = 0; extra < 2; ++extra)
    {
        SCOPED_TRACE(riff.size());
        Handle<ImageAsset> image = NewImage();
        EXPECT_TRUE(Decode(*image, riff));
        EXPECT_FALSE(image->Loaded());
        EXPECT_FALSE(image->IsLoadFailed());
        // The first letter of a chunk type takes the second pass from 12 to 13 bytes.
        riff.push_back('V');
    }
    // The sniffing looks at the bytes, not the name: a real WebP decodes whatever it is called.
    Handle<AssetDatabase> database = mRoot->GetAssetDatabase();
    Handle<Tvr::Test::MemoryStorage> storage(ObjectTracker::CreateObject<Tvr::Test::MemoryStorage>(mPool));
    database->SetStorage(Handle<StorageInterface>(storage.Get()));
    storage->Put("named.png", ReadFixture("image-lossless.webp"));
    Handle<ImageAsset> named = LoadImageAsset("named.png", true, mPool);
    ASSERT_TRUE(named->Loaded());
    EXPECT_EQ(std::memcmp(named->GetPixels(), ReadFixture("image-lossless.webp.rgba").data(), 13 * 7 * 4), 0);
    // Asking again for the same name in the same pool gives the asset that is already loaded,
    // while a different pool gets an invalid handle.
    EXPECT_TRUE(LoadImageAsset("named.png", true, mPool).Equal(named));
    EXPECT_FALSE(LoadImageAsset("named.png", true, ObjectTracker::GetInstance()->CreatePool()).Valid());
}

// Separates two outcomes. Bytes that were read but cannot be decoded leave the image without
// pixels and without the failure flag; a null pointer means the file was never read, which sets
// the flag and fills in a placeholder.
TEST_F(ImageAssetTest, BadBytesLeaveNoPixelsAndMissingBytesMakeTheMagentaPlaceholder)
{
    Bytes truncated = ReadFixture("image-alpha.png");
    truncated.resize(truncated.size() / 2);
    // The RIFF size of 30 leaves out the first 8 bytes, which is why the file is padded to 38
    // below. The chunk size of 5 covers the 0x2F signature byte and the four bytes of dimensions.
    Bytes vp8lHuge = {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 5, 0, 0, 0, 0x2F};
    // Width and height 16384 (14 bits each, minus one), no alpha, version 0.
    const uint32_t bits = 0x3FFFu | (0x3FFFu << 14);
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Written lowest byte first: the packed value 0x0FFFFFFF becomes FF FF FF 0F.
        vp8lHuge.push_back(static_cast<uint8_t>(bits >> shift));
    }
    vp8lHuge.resize(38, 0);
    // An uncompressed 4096 x 4096 TGA of 24-bit pixels that ends after its header.
    Bytes tgaHeaderOnly = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 24, 0x20};
    // Adds 46 filler bytes to the 18 of the header, enough for 15 whole pixels out of the
    // 16,777,216 declared.
    tgaHeaderOnly.resize(64, 0x7F);
    // A run-length TGA of 7936 x 7936 8-bit pixels (62 million) whose header stops a byte short (found by
    // fuzzing: decoded to a picture that large).
    const Bytes tgaCutHeader = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x1F, 0x00, 0x1F, 8};
    const struct
    {
        const char* name;
        Bytes bytes;
    } kCases[] = {
        {"garbage", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"truncated PNG", truncated},
        {"PNG declaring 100000 x 100000", PngHeaderOnly(100000, 100000)},
        {"PNG declaring 16000 x 16000", PngHeaderOnly(16000, 16000)},
        {"WebP declaring 16384 x 16384", vp8lHuge},
        // Nine bytes on which the former JPEG decoder wrote past a Huffman table (found by fuzzing).
        {"JPEG of one malformed Huffman table", ReadFixture("image-jpeg-huffman-index-257.jpg")},
        // RGBA with partial alpha, cut short (found by fuzzing: the colours were undone into floats out of
        // the byte range); a file holding fewer samples than it declares is refused.
        {"PSD cut short", ReadFixture("image-psd-float-to-byte-ub.psd")},
        {"TGA holding fewer pixels than it declares", tgaHeaderOnly},
        {"TGA whose header is cut short", tgaCutHeader},
        // 18 bytes declaring an 8448 x 1792 canvas (found by fuzzing: ten seconds to decode it).
        // 41 bytes declaring 2085 x 9479 RGB of no channels (found by fuzzing: fifteen seconds to fill).
        {"PSD of no channels",
         Bytes{'8',  'B', 'P', 'S', 0, 1, 0, 0,    0, 0xF3, 6, 0, 0, 0, 0,    0,    0x25, 7, 0, 0,   8,
               0x25, 0,   8,   0,   3, 0, 0, 0x7D, 0, 0,    0, 0, 0, 0, 0x1C, 0x34, 0,    0, 0, 0x29}},
        {"GIF far shorter than its canvas could be coded in",
         Bytes{'G', 'I', 'F', '8', '9', 'a', 0x00, 0x21, 0x00, 0x07, 0x00, 0xF5, 0x26, 0xAA, 0xEA, 0x9D, 0x85, 0x38}},
        {"PNM, a format images never come in",
         Bytes{'P', '6', '\n', '1', ' ', '1', '\n', '2', '5', '5', '\n', 9, 9, 9}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.name);
        Handle<ImageAsset> image = NewImage();
        // Decode returns true even though the bytes are refused, so its result does not say
        // whether there is a picture. Loaded and GetPixels do.
        EXPECT_TRUE(Decode(*image, row.bytes));
        EXPECT_FALSE(image->Loaded());
        EXPECT_FALSE(image->IsLoadFailed());
        EXPECT_EQ(image->GetPixels(), nullptr);
    }

    // Bytes present but zero of them: nothing to decode, yet the file was read.
    const uint8_t empty = 0;
    // Calls DecodeRawData directly because the Decode helper would turn an empty buffer into a
    // null pointer, which is the other case.
    Handle<ImageAsset> zero = NewImage();
    zero->DecodeRawData(&empty, 0);
    EXPECT_FALSE(zero->Loaded());
    EXPECT_FALSE(zero->IsLoadFailed());

    Handle<ImageAsset> missing = NewImage();
    // A real picture goes in first, so the placeholder has to replace existing pixels and the old
    // 13 x 7 size.
    Decode(*missing, ReadFixture("image-alpha.png"));
    missing->DecodeRawData(nullptr, 0);
    ASSERT_TRUE(missing->Loaded());
    EXPECT_TRUE(missing->IsLoadFailed());
    ASSERT_EQ(missing->GetWidth(), ImageAsset::kPlaceholderSize);
    ASSERT_EQ(missing->GetHeight(), ImageAsset::kPlaceholderSize);
    for (uint32_t word : Words(missing->GetPixels(), 64))
    {
        // In memory this is 255, 0, 255, 255: full red and blue, no green, opaque.
        EXPECT_EQ(word, 0xFFFF00FFu);
    }
    // A later decode of real bytes clears the flag.
    Decode(*missing, ReadFixture("image-alpha.png"));
    EXPECT_FALSE(missing->IsLoadFailed());
    EXPECT_EQ(missing->GetWidth(), 13);

    missing->Discard();
    EXPECT_FALSE(missing->Loaded());
    // Deliberately wrong starting values: the null and the zero expected below can only appear if
    // GetRawData writes both outputs.
    uint8_t* raw = reinterpret_cast<uint8_t*>(1);
    size_t size = 99;
    EXPECT_TRUE(missing->GetRawData(&raw, size, false));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(missing->GetWidth(), 13); // the size fields stay
}

// Photoshop stores colours matted against white and the reader undoes it. A colour darker than the white
// share of its alpha was never matted so: undone it would leave the byte range, and it is held at 0.
TEST_F(ImageAssetTest, PhotoshopColoursUnmattedPastTheByteRangeAreHeldAtItsEnd)
{
    // 3 x 1 RGBA, uncompressed planes: red, green, blue, alpha.
    Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 8, 0, 3};
    // Twelve zero bytes are three empty sections (colour mode data, image resources, layers), each
    // a 4-byte length of 0. The last two select uncompressed data.
    psd.resize(psd.size() + 12 + 2, 0);
    // Each plane holds one channel for all three pixels, so the pixels read downwards: (0, 128,
    // 255, 64), (200, 200, 200, 255) and (177, 177, 177, 128). Undoing the white matte computes
    // (stored - (255 - alpha)) * 255 / alpha. For the last pixel that is (177 - 127) * 255 / 128,
    // about 99.6, which is why its check allows a difference of 1.
    for (const Bytes& plane : {Bytes{0, 200, 177}, Bytes{128, 200, 177}, Bytes{255, 200, 177}, Bytes{64, 255, 128}})
    {
        psd.insert(psd.end(), plane.begin(), plane.end());
    }
    Handle<ImageAsset> image = NewImage();
    Decode(*image, psd);
    ASSERT_TRUE(image->Loaded());
    ASSERT_EQ(image->GetWidth(), 3);
    const uint8_t* p = image->GetPixels();
    // Alpha 64: red and green would come out far below 0, blue just inside the range.
    EXPECT_EQ(p[0], 0);
    // The white share at alpha 64 is 191, so green gives (128 - 191) * 255 / 64, about -251, and
    // red falls lower still. Converting such a value to a byte without clamping would be
    // undefined.
    EXPECT_EQ(p[1], 0);
    // Blue gives (255 - 191) * 255 / 64 = 255, right at the upper end; the margin leaves room for
    // rounding.
    EXPECT_GE(p[2], 250);
    EXPECT_EQ(p[3], 64);
    // Opaque: untouched.
    EXPECT_EQ(Bytes(p + 4, p + 8), (Bytes{200, 200, 200, 255}));
    // 100 matted at alpha 128 is stored as 177 and comes back.
    EXPECT_NEAR(p[8], 100, 1);
    EXPECT_EQ(p[11], 128);
}

// In these tables another level follows as long as both sides of the last one are at least 6. So
// 12 x 8 still gives 6 x 4, which ends the chain because of its 4, and 5 x 100 never gets a second
// level. Odd sides round down, as 25 to 12.
TEST_F(ImageAssetTest, MipLevelsHalveWhileTheSourceHasBothSidesOfTwelve)
{
    const struct
    {
        int width;
        int height;
        // Includes the full-size image as level 0, so a picture without smaller levels still lists
        // one entry.
        std::vector<std::pair<int, int>> levels;
    } kCases[] = {
        {100, 64, {{100, 64}, {50, 32}, {25, 16}, {12, 8}, {6, 4}}},
        {256, 256, {{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}}},
        {6, 6, {{6, 6}, {3, 3}}},
        {12, 12, {{12, 12}, {6, 6}, {3, 3}}},
        {5, 100, {{5, 100}}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        Handle<ImageAsset> image =
            ImageOf(std::vector<uint8_t>(size_t(row.width) * row.height * 4, 200), row.width, row.height, 4);
        // Turning the option on only marks the levels dirty; UpdateMipMaps does the building and
        // clears the mark.
        image->SetGenerateMipMaps(1);
        EXPECT_TRUE(image->MipsDirty());
        image->UpdateMipMaps(false);
        EXPECT_FALSE(image->MipsDirty());
        ASSERT_EQ(image->GetLevels().size(), row.levels.size());
        for (size_t i = 0; i < row.levels.size(); ++i)
        {
            EXPECT_EQ(image->GetLevels()[i].width, row.levels[i].first);
            EXPECT_EQ(image->GetLevels()[i].height, row.levels[i].second);
            ASSERT_NE(image->GetLevels()[i].pixels, nullptr);
            EXPECT_EQ(image->GetLevels()[i].pixels[0], 200); // a flat image stays flat
        }
        // Without force and with clean levels nothing is rebuilt; without the option they go.
        const uint8_t* level1 = row.levels.size() > 1 ? image->GetLevels()[1].pixels : nullptr;
        image->UpdateMipMaps(false);
        // An unchanged address shows that the level was not built again. Rows with a single level
        // compare null with null.
        EXPECT_EQ(row.levels.size() > 1 ? image->GetLevels()[1].pixels : nullptr, level1);
        image->SetGenerateMipMaps(0);
        image->UpdateMipMaps(true);
        // Level 0 is the image itself, so it stays when the option is off, even though the update
        // was forced.
        EXPECT_EQ(image->GetLevels().size(), 1u);
    }
}

// Uses the plain repeated-sweep dilation from the test support code as the model and demands
// identical words, so any faster method in the asset has to agree with it on every pixel,
// including which neighbour's colour wins.
TEST_F(ImageAssetTest, DilationMatchesTheRepeatedSweepsOnRandomImages)
{
    // The fixed seed gives the same images on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    const struct
    {
        int width;
        int height;
        // The chance that a pixel has any alpha at all. The shares 0.0 and 1.0 cover images with
        // nothing to copy from and images with nothing to fill.
        double opaqueShare;
    } kShapes[] = {{1, 1, 0.0},     {1, 1, 1.0},    {1, 40, 0.05}, {40, 1, 0.05}, {17, 9, 0.02}, {17, 9, 0.5},
                   {64, 48, 0.001}, {64, 48, 0.05}, {33, 70, 0.2}, {50, 50, 0.0}, {8, 8, 1.0}};
    for (const auto& shape : kShapes)
    {
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height) + " share " +
                         std::to_string(shape.opaqueShare) + " round " + std::to_string(round));
            const size_t count = size_t(shape.width) * shape.height;
            std::vector<uint32_t> pixels(count);
            std::bernoulli_distribution opaque(shape.opaqueShare);
            for (uint32_t& pixel : pixels)
            {
                // Transparent pixels get random colours too, so one that was wrongly left alone or
                // wrongly filled shows up in the comparison.
                const uint32_t colour = random() & 0x00FFFFFFu;
                // Adding 1 keeps the value between 1 and 255; a zero here would turn a pixel meant
                // as a colour source into a transparent one.
                const uint32_t alpha = opaque(random) ? 1u + random() % 255u : 0u;
                pixel = colour | (alpha << 24);
            }
            std::vector<uint32_t> expected = pixels;
            // Works in place on a copy, since the image still needs the pixels as they were.
            Tvr::Test::SweepDilate(expected, shape.width, shape.height);

            std::vector<uint8_t> bytes(count * 4);
            std::memcpy(bytes.data(), pixels.data(), bytes.size());
            Handle<ImageAsset> image = ImageOf(bytes, shape.width, shape.height, 4);
            image->DilateAlpha();
            EXPECT_EQ(Words(image->GetPixels(), count), expected);
        }
    }
    // One opaque pixel in each corner and in the middle: the longest chains of sweeps.
    const int width = 31;
    const int height = 17;
    // In a 31 x 17 image these are the indices 0, 30, 496, 526 and 263, the last being column 15
    // of row 8.
    for (const int at : {0, width - 1, (height - 1) * width, width * height - 1, 8 * width + 15})
    {
        SCOPED_TRACE(at);
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // The multiplication scatters the colours, and the mask sets alpha to 0, so the pixel
            // written after the loop is the only source of colour.
            pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
        }
        pixels[size_t(at)] = 0x80123456u;
        std::vector<uint32_t> expected = pixels;
        Tvr::Test::SweepDilate(expected, width, height);
        std::vector<uint8_t> bytes(pixels.size() * 4);
        std::memcpy(bytes.data(), pixels.data(), bytes.size());
        Handle<ImageAsset> image = ImageOf(bytes, width, height, 4);
        image->DilateAlpha();
        EXPECT_EQ(Words(image->GetPixels(), pixels.size()), expected);
    }
}

TEST_F(ImageAssetTest, DilationFillsFromNeighboursAndKeepsAlpha)
{
    // Transparent, opaque red, transparent.
    Handle<ImageAsset> image = ImageOf({9, 9, 9, 0, 255, 0, 0, 255, 7, 7, 7, 0}, 3, 1, 4);
    image->DilateAlpha();
    // The outer pixels now read 255, 0, 0, 0: they took the red of their neighbour but stay fully
    // transparent.
    EXPECT_EQ(Words(image->GetPixels(), 3), (std::vector<uint32_t>{0x000000FFu, 0xFF0000FFu, 0x000000FFu}));

    const std::vector<uint8_t> clear = {1, 2, 3, 0, 4, 5, 6, 0};
    Handle<ImageAsset> allClear = ImageOf(clear, 2, 1, 4);
    allClear->DilateAlpha();
    // Without a single visible pixel there is no colour to spread, so even the hidden colours must
    // stay as they were.
    EXPECT_EQ(std::vector<uint8_t>(allClear->GetPixels(), allClear->GetPixels() + 8), clear);

    // Decoding with the option dilates: the fixture's two transparent columns take the third's colours.
    Handle<ImageAsset> decoded = NewImage();
    // Set before decoding, because dilation happens as part of the decode.
    decoded->SetDilateAlpha(1);
    Decode(*decoded, ReadFixture("image-alpha.png"));
    const std::vector<uint32_t> words = Words(decoded->GetPixels(), 13 * 7);
    for (int y = 0; y < 7; ++y)
    {
        EXPECT_EQ(words[y * 13 + 0] >> 24, 0u);
        // Column 0 lies two pixels from the first visible one, so the colour has to travel through
        // column 1. The mask leaves alpha out, as it differs between the two.
        EXPECT_EQ(words[y * 13 + 0] & 0xFFFFFFu, words[y * 13 + 2] & 0xFFFFFFu);
    }
}

// The conversion starts at the given pixel and spreads through connected pixels of a similar
// colour, setting their alpha to 0 and keeping their colour. Pixels bordering the cleared area
// that do not match get alpha 0x44, which softens the edge; whatever lies behind them is
// untouched.
TEST_F(ImageAssetTest, ClearColourBecomesTransparentWithAnEdgeRing)
{
    // 8 x 8 black with a white 4 x 4 square at (2, 2); one black pixel inside the square's ring is closed
    // off, and one near-black pixel sits in the open background.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    // Writes colour only; alpha is set to 255 for the whole picture by the loop that follows.
    const auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        uint8_t* p = &pixels[size_t(y * 8 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    for (int i = 0; i < 64; ++i)
    {
        pixels[i * 4 + 3] = 255;
    }
    for (int y = 2; y < 6; ++y)
    {
        for (int x = 2; x < 6; ++x)
        {
            set(x, y, 255, 255, 255);
        }
    }
    set(3, 3, 0, 0, 0);
    set(7, 0, 2, 2, 2);

    for (const float tolerance : {0.0f, 2.0f})
    {
        SCOPED_TRACE(tolerance);
        Handle<ImageAsset> image = ImageOf(pixels, 8, 8, 4);
        // Clears the upload flag first, so that finding it set afterwards is due to the
        // conversion.
        image->MarkAsUploaded();
        image->ConvertClearColorToAlpha(0, 0, tolerance);
        EXPECT_TRUE(image->NeedsUpload());
        const std::vector<uint32_t> words = Words(image->GetPixels(), 64);
        const auto at = [&](int x, int y) { return words[size_t(y * 8 + x)]; };
        EXPECT_EQ(at(0, 0), 0x00000000u);
        EXPECT_EQ(at(7, 7), 0x00000000u);
        // This pixel is 2 away from black in each channel. A tolerance of 2 clears it with its
        // colour kept; at 0 it does not match and, touching cleared pixels, joins the ring.
        EXPECT_EQ(at(7, 0), tolerance > 0.0f ? 0x00020202u : 0x44020202u);
        EXPECT_EQ(at(2, 2), 0x44FFFFFFu); // the square's ring
        EXPECT_EQ(at(5, 4), 0x44FFFFFFu);
        EXPECT_EQ(at(4, 4), 0xFFFFFFFFu); // inside the ring: not reached
        EXPECT_EQ(at(3, 3), 0xFF000000u); // black, but closed off
    }

    Handle<ImageAsset> outside = ImageOf(pixels, 8, 8, 4);
    // Column 8 is one past the right edge and -1 one before the left. Both calls act on the same
    // image, so the single comparison below covers the two of them.
    outside->ConvertClearColorToAlpha(8, 0, 1.0f);
    outside->ConvertClearColorToAlpha(-1, 3, 1.0f);
    EXPECT_EQ(std::vector<uint8_t>(outside->GetPixels(), outside->GetPixels() + pixels.size()), pixels);
}

TEST_F(ImageAssetTest, AddingAlphaKeepsGreyAndColourOrder)
{
    // Grey; grey with alpha; red, green, blue in order. Each becomes 4 channels without reading past the
    // source (AddressSanitizer watches the buffers).
    const struct
    {
        int channels;
        std::vector<uint8_t> source;
        std::vector<uint8_t> expected;
    } kCases[] = {
        {1, {10, 200}, {10, 10, 10, 255, 200, 200, 200, 255}},
        {2, {10, 20, 200, 128}, {10, 10, 10, 20, 200, 200, 200, 128}},
        {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.channels);
        Handle<ImageAsset> image = ImageOf(row.source, 2, 1, row.channels);
        image->MarkAsUploaded();
        // Both flags start cleared, so the checks below prove that adding the channel sets them
        // again: new pixels need another upload and new mip levels.
        image->SetMipsDirty(false);
        image->AddAlphaChannel();
        ASSERT_EQ(image->GetChannels(), 4);
        EXPECT_TRUE(image->NeedsUpload());
        EXPECT_TRUE(image->MipsDirty());
        EXPECT_EQ(std::vector<uint8_t>(image->GetPixels(), image->GetPixels() + 8), row.expected);

        // Resizing a flat image of fewer channels gives the same colours with alpha.
        Handle<ImageAsset> flat = ImageOf(std::vector<uint8_t>(size_t(4 * 4 * row.channels), 90), 4, 4, row.channels);
        // Resizing yields four channels whatever went in.
        flat->Resize(2, 2);
        ASSERT_EQ(flat->GetChannels(), 4);
        ASSERT_EQ(flat->GetWidth(), 2);
        const std::vector<uint8_t> pixel(flat->GetPixels(), flat->GetPixels() + 4);
        // In the two-channel image the fill value 90 is also the alpha, so it carries over; the
        // other layouts have no alpha and become opaque.
        EXPECT_EQ(pixel, (std::vector<uint8_t>{90, 90, 90, uint8_t(row.channels == 2 ? 90 : 255)}));
    }

    // A failed resize keeps the image.
    Handle<ImageAsset> kept = ImageOf({1, 2, 3, 4}, 1, 1, 4);
    // A width of 0 is refused, and the old size and pixels must survive that.
    kept->Resize(0, 5);
    EXPECT_EQ(kept->GetWidth(), 1);
    EXPECT_EQ(kept->GetPixels()[2], 3);
}

// The four-channel image is exported as WebP and the single-channel one as PNG. Checks within the
// process come first, so on a machine without the command-line tools only the final part is
// skipped.
TEST_F(ImageAssetTest, EncodedOutputPassesTheFormatsOwnTools)
{
    Handle<ImageAsset> colour = NewImage();
    Decode(*colour, ReadFixture("image-alpha.png"));
    Handle<ImageAsset> grey = ImageOf({0, 60, 120, 180, 240, 255}, 3, 2, 1);

    uint8_t* webp = nullptr;
    size_t webpSize = 0;
    // Returns false here together with a new array, which the test has to release with delete[].
    EXPECT_FALSE(colour->GetRawData(&webp, webpSize, true));
    ASSERT_NE(webp, nullptr);
    // Fatal because the check of the second tag reads bytes 8 to 11. Bytes 4 to 7 hold the file
    // size and are not compared.
    ASSERT_GT(webpSize, 12u);
    EXPECT_EQ(std::memcmp(webp, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(webp + 8, "WEBP", 4), 0);
    uint8_t* png = nullptr;
    size_t pngSize = 0;
    EXPECT_FALSE(grey->GetRawData(&png, pngSize, true));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(std::memcmp(png, "\x89PNG", 4), 0);

    // Read back through the asset itself: lossy WebP keeps the size and the alpha, PNG the exact greys.
    Handle<ImageAsset> fromWebp = NewImage();
    fromWebp->DecodeRawData(webp, static_cast<int>(webpSize));
    EXPECT_EQ(fromWebp->GetWidth(), 13);
    // The first pixel lies in the fixture's transparent columns, so its alpha must come back as
    // exactly 0 despite lossy colours.
    EXPECT_EQ(fromWebp->GetPixels()[3], 0);
    Handle<ImageAsset> fromPng = NewImage();
    fromPng->DecodeRawData(png, static_cast<int>(pngSize));
    ASSERT_EQ(fromPng->GetWidth(), 3);
    // The first two greys, 0 and 60, return as opaque pixels with equal channels; 60 is 0x3C.
    EXPECT_EQ(Words(fromPng->GetPixels(), 2), (std::vector<uint32_t>{0xFF000000u, 0xFF3C3C3Cu}));

    Tvr::Test::TempFolder folder("tvr-image");
    Tvr::Test::WriteWholeFile(folder / "out.webp", std::string(reinterpret_cast<char*>(webp), webpSize));
    Tvr::Test::WriteWholeFile(folder / "out.png", std::string(reinterpret_cast<char*>(png), pngSize));
    // Released before the tool check, because GTEST_SKIP returns from the test at once.
    delete[] webp;
    delete[] png;
    if (!ToolAvailable("webpinfo") || !ToolAvailable("dwebp") || !ToolAvailable("pngcheck"))
    {
        GTEST_SKIP() << "webpinfo, dwebp and pngcheck come with scripts/install-deps";
    }
    const std::string quiet = " >/dev/null 2>&1";
    EXPECT_EQ(std::system(("webpinfo -quiet " + (folder / "out.webp") + quiet).c_str()), 0);
    EXPECT_EQ(std::system(("dwebp " + (folder / "out.webp") + " -pam -o " + (folder / "back.pam") + quiet).c_str()), 0);
    EXPECT_EQ(std::system(("pngcheck -q " + (folder / "out.png") + quiet).c_str()), 0);
}

TEST_F(ImageAssetTest, ExportKeepsEveryByteOfPicturesThatLossyCodingWouldVisiblyChange)
{
    // Pictures made here: flat pixel art (six colours, hard edges, transparent background), a small busy
    // image, and a large photograph-like one (smooth shading under fine grain) that stays lossy.
    const auto make = [](int width, int height, int channels, auto colour)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * channels);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // The colour function returns four bytes for any layout; only the first "channels"
                // of them are copied, so the 3-channel pictures drop the alpha.
                const std::array<uint8_t, 4> c = colour(x, y);
                std::memcpy(&pixels[(size_t(y) * width + x) * channels], c.data(), size_t(channels));
            }
        }
        return pixels;
    };
    uint32_t seed = 7;
    // A small generator whose top four bits give a grain of 0 to 15. The seed is captured by
    // reference and runs on from one picture to the next, so reordering the rows below changes the
    // pixels of those that use it.
    const auto grain = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 28);
    };
    const struct
    {
        const char* name;
        int width, height, channels;
        std::vector<uint8_t> pixels;
        bool lossless;
    } cases[] = {
        {"pixel art", 200, 150, 4,
         make(200, 150, 4,
              [](int x, int y)
              {
                  static const std::array<uint8_t, 4> inks[] = {{0, 0, 0, 0},         {250, 20, 30, 255},
                                                                {20, 200, 60, 255},   {30, 40, 240, 255},
                                                                {255, 255, 255, 255}, {90, 60, 30, 128}};
                  // Picks one ink per block of 5 x 3 pixels. At (10, 3) the index is (2 * 7 + 1 *
                  // 3) % 6 = 5, the half-transparent brown.
                  return inks[((x / 5) * 7 + (y / 3) * 3) % 6];
              }),
         true},
        {"small", 64, 64, 3,
         make(64, 64, 3,
              [&](int x, int y) {
                  // The sum can pass 255 and wraps: at x = 63 with a grain of 15 it is 267, stored
                  // as 11. Such jumps add to the hard detail of this picture.
                  return std::array<uint8_t, 4>{uint8_t(x * 4 + grain()), uint8_t(y * 4), uint8_t(x ^ y), 255};
              }),
         true},
        {"photograph", 400, 300, 3,
         make(400, 300, 3,
              [&](int x, int y)
              {
                  const double shade = 0.5 + 0.5 * std::sin(x * 0.02) * std::cos(y * 0.03);
                  const int g = grain();
                  // The shade stays between 0 and 1, so nothing wraps here: red reaches at most 40
                  // + 180 + 15 = 235 and blue falls no lower than 90 - 15 = 75.
                  return std::array<uint8_t, 4>{uint8_t(40 + shade * 180 + g), uint8_t(60 + shade * 120 + g),
                                                uint8_t(90 + shade * 90 - g), 255};
              }),
         false},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Handle<ImageAsset> image = ImageOf(row.pixels, row.width, row.height, row.channels);
        uint8_t* webp = nullptr;
        size_t size = 0;
        image->GetRawData(&webp, size, true);
        // Makes sure the chunk type at bytes 12 to 15 can be read.
        ASSERT_GT(size, 16u);
        // The first chunk says how the file was coded: VP8L is lossless.
        EXPECT_EQ(std::memcmp(webp + 12, "VP8L", 4) == 0, row.lossless);
        Handle<ImageAsset> back = NewImage();
        back->DecodeRawData(webp, static_cast<int>(size));
        delete[] webp;
        ASSERT_EQ(back->GetWidth(), row.width);
        ASSERT_EQ(back->GetChannels(), 4);
        int changed = 0;
        for (size_t i = 0; i < size_t(row.width) * row.height; ++i)
        {
            const uint8_t* decoded = back->GetPixels() + i * 4;
            const uint8_t* source = row.pixels.data() + i * size_t(row.channels);
            // Three-channel sources have no alpha to compare with, so the decoded one must be
            // fully opaque.
            const bool alphaKept = row.channels == 4 ? decoded[3] == source[3] : decoded[3] == 255;
            // Counts pixels, not bytes: a pixel adds 1 however many of its channels differ.
            // Colours under zero alpha count as well.
            changed += std::memcmp(decoded, source, 3) != 0 || !alphaKept ? 1 : 0;
        }
        // For the lossy picture the count is ignored; only its coding, width and channel count are
        // checked.
        if (row.lossless)
        {
            EXPECT_EQ(changed, 0);
        }
    }
}

// The limit applies when a build is in progress and the settings switch it on. The longer side is
// then brought down to 1024 and the shape is kept, so 4096 x 2048 leaves as 1024 x 512.
TEST_F(ImageAssetTest, ExportShrinksImagesOnlyWhileABuildLimitsThem)
{
    Handle<PackageBuilder> builder(ObjectTracker::CreateObject<PackageBuilder>(mPool));
    mRoot->SetPackageBuilder(builder);
    builder->SetExportQualitySettings(ExportQualitySettings{true, 1024});
    // Measures the exported size by decoding the encoded bytes again, since the source image does
    // not show whether its export was shrunk.
    const auto encodedSize = [](ImageAsset& image)
    {
        uint8_t* data = nullptr;
        size_t size = 0;
        image.GetRawData(&data, size, true);
        Handle<ImageAsset> back(ObjectTracker::CreateObject<ImageAsset>(image.GetPool()));
        back->DecodeRawData(data, static_cast<int>(size));
        delete[] data;
        return std::make_pair(back->GetWidth(), back->GetHeight());
    };

    Handle<ImageAsset> wide = ImageOf(std::vector<uint8_t>(size_t(4096) * 2048 * 4, 128), 4096, 2048, 4);
    EXPECT_EQ(encodedSize(*wide), std::make_pair(4096, 2048)); // no build in progress
    builder->SetBuildInProgress(true);
    EXPECT_EQ(encodedSize(*wide), std::make_pair(1024, 512));
    // Drops the test's handle to more than 33 million bytes of pixels before the next images are
    // made.
    wide.Clear();

    Handle<ImageAsset> tall = ImageOf(std::vector<uint8_t>(size_t(1000) * 1024, 128), 1000, 1024, 1);
    // The longer side is exactly at the limit, so nothing shrinks.
    EXPECT_EQ(encodedSize(*tall), std::make_pair(1000, 1024));
    Handle<ImageAsset> square = ImageOf(std::vector<uint8_t>(size_t(1500) * 1500, 128), 1500, 1500, 1);
    EXPECT_EQ(encodedSize(*square), std::make_pair(1024, 1024));
    builder->SetExportQualitySettings(ExportQualitySettings{false, 1024});
    // The same image was exported at 1024 a moment ago and now comes out at 1500, which shows that
    // shrinking does not alter the source.
    EXPECT_EQ(encodedSize(*square), std::make_pair(1500, 1500));
    mRoot->SetPackageBuilder(Handle<PackageBuilder>());
}

TEST_F(ImageAssetTest, MemoryEncodersRoundTrip)
{
    Handle<ImageAsset> image = NewImage();
    Decode(*image, ReadFixture("image-alpha.png"));
    const Bytes expected(image->GetPixels(), image->GetPixels() + 13 * 7 * 4);

    uint8_t* data = nullptr;
    size_t size = 0;
    image->CompressPNG(&data, size);
    Handle<ImageAsset> back = NewImage();
    back->DecodeRawData(data, static_cast<int>(size));
    delete[] data;
    // PNG is lossless, so the colours of fully transparent pixels have to return unchanged too.
    EXPECT_EQ(Bytes(back->GetPixels(), back->GetPixels() + expected.size()), expected);

    image->CompressJPEG(&data, size, 90);
    ASSERT_NE(data, nullptr);
    // FF D8 is the marker that opens every JPEG. The pixels are not compared, as the coding is
    // lossy and has no alpha.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    delete[] data;

    image->CompressWEBP(&data, size, 100);
    ASSERT_NE(data, nullptr);
    delete[] data;
    Handle<ImageAsset> grey = ImageOf({1, 2}, 2, 1, 1);
    grey->CompressWEBP(&data, size, 80);
    // A single-channel image is not encoded to WebP here: the call reports that with null and 0,
    // replacing the pointer and size left by the previous encoding.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    // Run-length against the previous frame: unchanged rows become skips.
    EXPECT_TRUE(image->CompressRLE(&data, size, 0.0f, image));
    // The image is its own previous frame, so nothing has changed and each of the 7 rows takes 4
    // bytes.
    EXPECT_EQ(size, 7u * 4u);
    delete[] data;
}

TEST_F(ImageAssetTest, FlipClearAlphaReplaceColourAndAlphaTest)
{
    Handle<ImageAsset> image = ImageOf({1, 2, 3, 4, 5, 6, 7, 255}, 1, 2, 4);
    EXPECT_TRUE(image->HasAlpha());
    image->FlipVertical();
    // The two rows trade places whole, each pixel with its own alpha: 5, 6, 7, 255 now comes
    // first.
    EXPECT_EQ(Words(image->GetPixels(), 2), (std::vector<uint32_t>{0xFF070605u, 0x04030201u}));
    image->ReplaceColorPreserveAlpha(Color(1.0f, 0.5f, 0.0f, 1.0f));
    // Green 0.5 becomes 0x7F, since 127.5 is cut to 127. The alphas 255 and 4 stay as they were.
    EXPECT_EQ(Words(image->GetPixels(), 2), (std::vector<uint32_t>{0xFF007FFFu, 0x04007FFFu}));
    image->ClearAlpha();
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_FALSE(NewImage()->HasAlpha());
}

TEST_F(ImageAssetTest, ImageFilesMakeImageAssetsAndLoadWithTheirImportSettings)
{
    EXPECT_NE(dynamic_cast<ImageAsset*>(GetOrCreateAssetByType("a.png", FileType::Image, mPool).Get()), nullptr);
    EXPECT_NE(dynamic_cast<ImageAsset*>(GetOrCreateAssetByType("a.ase", FileType::Aseprite, mPool).Get()), nullptr);

    Handle<AssetDatabase> database = mRoot->GetAssetDatabase();
    Handle<Tvr::Test::MemoryStorage> storage(ObjectTracker::CreateObject<Tvr::Test::MemoryStorage>(mPool));
    database->SetStorage(Handle<StorageInterface>(storage.Get()));
    Handle<ImageAsset> source = ImageOf(std::vector<uint8_t>(16 * 16 * 4, 77), 16, 16, 4);
    uint8_t* png = nullptr;
    size_t pngSize = 0;
    source->CompressPNG(&png, pngSize);
    // The storage gets the same bytes under two names, so any difference after loading comes from
    // the import settings.
    storage->Put("smooth.png", Bytes(png, png + pngSize));
    storage->Put("plain.png", Bytes(png, png + pngSize));
    delete[] png;
    auto* settings = ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool);
    settings->SetSmoothScaling(true);
    // Attached before the load starts, and only to one of the two files; the other shows the
    // defaults.
    mRoot->GetProject()->SetImportSettingsForFile("smooth.png", Handle<AssetImportSettings>(settings));

    // With false the asset may come back before its pixels are there, so the loop below has to
    // drive the loading.
    Handle<ImageAsset> smooth = database->LoadAsset<ImageAsset>("smooth.png", false);
    Handle<ImageAsset> plain = database->LoadAsset<ImageAsset>("plain.png", false);
    Handle<JobManager> jobs = mRoot->GetJobManager();
    // Stands in for the application's main loop: each pass runs the job manager and then delivers
    // queued events, until both images are loaded. The cap of 5000 passes turns a load that never
    // finishes into a failed check instead of a hang.
    for (int frame = 0; frame < 5000 && !(smooth->Loaded() && plain->Loaded()); ++frame)
    {
        jobs->Update();
        mRoot->GetEventManager()->FireQueuedEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(smooth->Loaded());
    ASSERT_TRUE(plain->Loaded());
    EXPECT_EQ(smooth->GetGenerateMipMaps(), 1);
    EXPECT_EQ(smooth->GetLevels().size(), 3u); // 16, 8, 4
    EXPECT_EQ(plain->GetLevels().size(), 1u);
    EXPECT_TRUE(smooth->NeedsUpload());
}
} // namespace
} // namespace Tvr
