/*
 * Checks how image import options are stored, applied and edited, and how an outline is traced
 * from an image's alpha channel. The settings tests push two booleans through an archive, onto an
 * image asset and through the inspector's field arrays, reading them back at the far end. The
 * outline tests draw small text masks, turn them into four-channel images and compare the
 * resulting regions in centred coordinates with y pointing up. The fixture supplies one object
 * pool per test, and the helpers create their objects in it.
 */
#include "engine/assets/ImageAssetImportSettings.h"

#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int kTypeIAIS = MakeTypeID("IAIS");
constexpr int kTypeSCAL = MakeTypeID("SCAL");
constexpr int kTypeDIAL = MakeTypeID("DIAL");

class ImportSettingsTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the pool made here is not shared between
    // tests. It must exist before any helper runs, because they all pass mPool to CreateObject.
    void SetUp() override { mPool = ObjectTracker::GetInstance()->CreatePool(); }

    Handle<ImageAssetImportSettings> NewSettings()
    {
        return Handle<ImageAssetImportSettings>(ObjectTracker::CreateObject<ImageAssetImportSettings>(mPool));
    }
    Handle<Archive> NewArchive() { return Handle<Archive>(ObjectTracker::CreateObject<Archive>(mPool)); }

    // An image whose pixels are opaque where the mask says '#'.
    Handle<ImageAsset> MaskImage(const std::vector<std::string>& rows)
    {
        // The first row sets the width for the whole mask, so the list must not be empty and the
        // other rows must be at least as long.
        const int width = static_cast<int>(rows[0].size());
        const int height = static_cast<int>(rows.size());
        // The trailing parentheses zero the array. Colour therefore stays black and only alpha
        // varies between pixels.
        auto* pixels = new uint8_t[size_t(width) * height * 4]();
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Pixels take four bytes with alpha last. In a mask 5 wide, x = 2 and y = 1 give
                // (1 * 5 + 2) * 4 + 3 = 31.
                pixels[(size_t(y) * width + x) * 4 + 3] = rows[y][x] == '#' ? 255 : 0;
            }
        }
        Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mPool));
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    int mPool = 0;
};

TEST_F(ImportSettingsTest, ImageSettingsRoundTripThroughTheirArchiveForm)
{
    for (const bool smooth : {false, true})
    {
        for (const bool fringing : {false, true})
        {
            // Names the failing combination: "10" means smoothing on and fringing removal off.
            SCOPED_TRACE(std::to_string(smooth) + std::to_string(fringing));
            Handle<ImageAssetImportSettings> settings = NewSettings();
            settings->SetSmoothScaling(smooth);
            settings->SetRemoveAlphaFringing(fringing);
            Handle<Archive> archive = NewArchive();
            const int parent = archive->AddValue(MakeTypeID("IPTH"), -1, uint8_t{0});
            settings->Serialize(archive, parent, false);

            // Fatal on purpose, since the next line takes child 0.
            ASSERT_EQ(archive->GetChildCount(parent), 1);
            const int entry = archive->GetChildID(parent, 0);
            EXPECT_EQ(archive->GetType(entry), kTypeIAIS);
            EXPECT_EQ(archive->GetLength(entry), 1u);
            ASSERT_EQ(archive->GetChildCount(entry), 2);
            EXPECT_EQ(archive->GetChildType(entry, 0), kTypeSCAL);
            EXPECT_EQ(archive->GetChildType(entry, 1), kTypeDIAL);
            EXPECT_EQ(archive->GetLength(archive->GetChildID(entry, 0)), 1u);

            // Reading into a new object means the values can only match by way of the archive or
            // the defaults, and running all four combinations rules out the defaults.
            Handle<ImageAssetImportSettings> read = NewSettings();
            read->Deserialize(archive, entry);
            EXPECT_EQ(read->GetSmoothScaling(), smooth);
            EXPECT_EQ(read->GetRemoveAlphaFringing(), fringing);
        }
    }
    // The literal spells I, A, I, S in ASCII with the first letter in the highest byte, which pins
    // the packing order independently of MakeTypeID.
    EXPECT_EQ(NewSettings()->GetTypeIdentifier(), 0x49414953u);
    EXPECT_TRUE(NewSettings()->SettingsChangeRequiresReload());
}

TEST_F(ImportSettingsTest, MissingChildrenReadAsOffAndShortOnesKeepTheValue)
{
    Handle<Archive> archive = NewArchive();
    const int entry = archive->AddValue(kTypeIAIS, -1, uint8_t{0});
    archive->Add(kTypeSCAL, entry, nullptr, 0, true); // shorter than its byte
    // No 'DIAL' at all.
    Handle<ImageAssetImportSettings> settings = NewSettings();
    // Both options start on so the two cases can be told apart: the empty child leaves its option
    // on, while the absent one switches it off.
    settings->SetSmoothScaling(true);
    settings->SetRemoveAlphaFringing(true);
    settings->Deserialize(archive, entry);
    EXPECT_TRUE(settings->GetSmoothScaling());
    EXPECT_FALSE(settings->GetRemoveAlphaFringing());

    // Only the low bit of the first byte counts.
    Handle<Archive> wide = NewArchive();
    const int other = wide->AddValue(kTypeIAIS, -1, uint8_t{0});
    // In little-endian order the first byte is 0x02, whose low bit is clear, so the option reads
    // as off although the whole value is nonzero. The 3 below has its low bit set and reads as on.
    wide->AddValue(kTypeSCAL, other, uint16_t{0x0102});
    wide->AddValue(kTypeDIAL, other, uint8_t{3});
    Handle<ImageAssetImportSettings> read = NewSettings();
    read->Deserialize(wide, other);
    EXPECT_FALSE(read->GetSmoothScaling());
    EXPECT_TRUE(read->GetRemoveAlphaFringing());
}

TEST_F(ImportSettingsTest, ApplyMarksMipsDirtyOnlyWhenTheOptionChanges)
{
    Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mPool));
    Handle<ImageAssetImportSettings> settings = NewSettings();
    settings->Apply(Handle<Asset>(image.Get()));
    EXPECT_FALSE(image->MipsDirty());
    EXPECT_EQ(image->GetDilateAlpha(), 0);

    settings->SetSmoothScaling(true);
    settings->SetRemoveAlphaFringing(true);
    settings->Apply(Handle<Asset>(image.Get()));
    EXPECT_TRUE(image->MipsDirty());
    EXPECT_EQ(image->GetGenerateMipMaps(), 1);
    EXPECT_EQ(image->GetDilateAlpha(), 1);

    // The flag has to be cleared by hand first, otherwise the earlier change would hide whether
    // this repeated Apply set it again.
    image->SetMipsDirty(false);
    settings->Apply(Handle<Asset>(image.Get()));
    EXPECT_FALSE(image->MipsDirty());

    // Another kind of asset is left alone.
    settings->Apply(Handle<Asset>());
}

TEST_F(ImportSettingsTest, InspectorFieldsCarryBothOptions)
{
    Handle<ImageAssetImportSettings> settings = NewSettings();
    const StructDescription* description = settings->Describe();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->name, "Image Import Settings");
    EXPECT_STREQ(description->description, "Import settings for image files.");
    ASSERT_EQ(description->fieldCount, 2);
    EXPECT_STREQ(description->fields[0].label, "Smooth Scaling");
    EXPECT_EQ(description->fields[1].id, kTypeDIAL);
    EXPECT_EQ(description->fields[1].type, FieldType::Boolean);
#ifdef TVR_EDITOR_BUILD
    settings->SetRemoveAlphaFringing(true);
    FieldInstance* own = settings->GetInfo(false);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own[GetFieldIndex(*description, kTypeSCAL)].value.boolean);
    EXPECT_TRUE(own[GetFieldIndex(*description, kTypeDIAL)].value.boolean);

    FieldInstance* edited = settings->GetInfo(true);
    // The edit array must be separate from the settings' own, or the writes below would change
    // that one before UpdateInfo runs.
    ASSERT_NE(edited, own);
    edited[GetFieldIndex(*description, kTypeSCAL)].value.boolean = true;
    edited[GetFieldIndex(*description, kTypeDIAL)].value.boolean = false;
    // Values are copied back before the duplicate is freed. Each option is flipped, one in each
    // direction, so an ignored field would show.
    settings->UpdateInfo(edited);
    FreeDuplicatedFields(edited, *description);
    EXPECT_TRUE(settings->GetSmoothScaling());
    EXPECT_FALSE(settings->GetRemoveAlphaFringing());
#else
    EXPECT_EQ(settings->GetInfo(false), nullptr); // the players make no field arrays
#endif
}

TEST_F(ImportSettingsTest, NeighbourStepsAndBackTrackDirections)
{
    // The result is not the step number used below: moving by (1, 1) is step 3 there but gives 6
    // here. No movement and (0, 1) both give 0.
    EXPECT_EQ(DeltaToTestIndex(1, 1), 6);
    EXPECT_EQ(DeltaToTestIndex(-1, 0), 2);
    EXPECT_EQ(DeltaToTestIndex(0, -1), 4);
    EXPECT_EQ(DeltaToTestIndex(0, 1), 0);
    EXPECT_EQ(DeltaToTestIndex(0, 0), 0);

    // Alphas are 255 and 0 in the top row, 0 and 9 in the bottom row. The faint 9 already counts
    // as filled.
    const uint8_t pixels[2 * 2 * 4] = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    int x = 0;
    int y = 0;
    EXPECT_TRUE(IsAdjacentPixelFilled(pixels, 2, 2, x, y, 3)); // down-right
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // The coordinates are updated even on a false result, so a caller that needs the old position
    // must save it first.
    EXPECT_FALSE(IsAdjacentPixelFilled(pixels, 2, 2, x, y, 1)); // up-right leaves the image, still moves
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);
}

TEST_F(ImportSettingsTest, OutlineOfTheOpaqueAreaIsTracedAndSimplified)
{
    Region region;
    GenerateRegionAlpha(MaskImage(std::vector<std::string>(10, std::string(10, '#'))), region);
    // With the centre at 5, pixel (0, 0) becomes (-5, 5) and pixel (9, 9) would be (4, -4).
    // Simplification drops that last corner, leaving (4, -2) and (-2, -4) on either side of it.
    EXPECT_TRUE(region.Equals(Region{{-5, 5}, {3, 5}, {4, -2}, {-2, -4}}));

    // The first area in scan order is traced; the other is ignored.
    GenerateRegionAlpha(MaskImage({"..........", "..######..", "..######..", "..######..", "..######..", "..######..",
                                   "..######..", "..........", "#.........", "##........"}),
                        region);
    ASSERT_GE(region.GetPointCount(), 3u);
    Vector2 low;
    Vector2 high;
    region.GetExtents(low, high);
    // The block covers columns 2 to 7 and rows 1 to 6, giving x from -3 to 2 and y from 4 to -1.
    // The bounds would also fail if points from the previous outline, which reached x = -5, were
    // still in the region.
    EXPECT_GE(low.x, -3.0f);
    EXPECT_LE(high.x, 2.0f);
    EXPECT_GE(low.y, -1.0f);
    EXPECT_LE(high.y, 4.0f);

    GenerateRegionAlpha(MaskImage({".....", "..#..", "....."}), region);
    EXPECT_TRUE(region.Equals(Region{{-1, 1}})); // a width of 5 centres at 3, a height of 3 at 2

    // A fully transparent image empties the region, discarding the point left by the call before.
    GenerateRegionAlpha(MaskImage({"...", "..."}), region);
    EXPECT_EQ(region.GetPointCount(), 0u);

    // A one-pixel-thin diagonal and a ring: the tracer ends and gives a polygon.
    GenerateRegionAlpha(MaskImage({"#....", ".#...", "..#..", "...#.", "....#"}), region);
    EXPECT_GE(region.GetPointCount(), 1u);
    GenerateRegionAlpha(MaskImage({"############", "#..........#", "#..........#", "#..........#", "#..........#",
                                   "#..........#", "#..........#", "############"}),
                        region);
    EXPECT_GE(region.GetPointCount(), 3u);
    // Small corners go too: the simplification is coarse by design, and a small ring collapses.
    GenerateRegionAlpha(MaskImage({"#######", "#.....#", "#.....#", "#######"}), region);
    EXPECT_EQ(region.GetPointCount(), 1u);

    // Unlike a transparent image, an empty handle leaves the caller's region untouched.
    Region kept{{1, 2}};
    GenerateRegionAlpha(Handle<ImageAsset>(), kept);
    EXPECT_TRUE(kept.Equals(Region{{1, 2}}));
}
} // namespace
} // namespace Tvr
