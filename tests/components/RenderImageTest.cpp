/*
 * Exercises the image component: sprite-sheet cell mapping, nine-slice borders, size stamps,
 * archive entries in the present and legacy layouts, embedded pictures and the editor's fields.
 * The fixture builds components and pictures in its own pool, and most round trips go through one
 * helper that writes a component to a new archive and reads it into a second component. Frame
 * stamps are compared with the time manager's counter, so the tests that check them run a scene
 * frame first to move it on. File images load through the job manager, which a test has to pump
 * itself. The field tests are compiled for editor builds alone and switch to the editor root
 * before they create a component.
 */
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/JobManager.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/components/ComponentTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Tvr::Archive;
using Tvr::Handle;
using Tvr::ImageAsset;
using Tvr::MakeTypeID;
using Tvr::RenderImageComponent;
using Tvr::ValueReference;
using Tvr::Vector2;
using Tvr::Test::MakeComponent;

namespace
{
class RenderImageTest : public Tvr::Test::ComponentFixture
{
protected:
    // Types are registered before the base fixture starts up, and the fixed step is set last
    // because it is reached through mRoot.
    void SetUp() override
    {
        Tvr::RegisterTypes();
        ComponentFixture::SetUp();
        mRoot->GetTimeManager()->SetFixedDelta(0.25f);
    }

    // An image of that size whose pixels are all distinct.
    Handle<ImageAsset> MakeImage(int width, int height)
    {
        // Four bytes per pixel, to match the channel count given to SetRawData. The cast wraps the
        // pattern at 256, so the 5 by 3 picture of the embedding test, 60 bytes long, has no byte
        // value twice and a shifted or swapped pixel shows up in its comparison.
        auto* pixels = new uint8_t[static_cast<size_t>(width * height * 4)];
        for (int i = 0; i < width * height * 4; ++i)
        {
            pixels[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        Handle<ImageAsset> image(Tvr::ObjectTracker::CreateObject<ImageAsset>(mPool));
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    // Setting the image also gives the component the picture's size, which the cell and border
    // tests use as the size to divide by.
    Handle<RenderImageComponent> MakeImageComponent(int width, int height)
    {
        Handle<RenderImageComponent> component = MakeComponent<RenderImageComponent>(mPool);
        component->SetImage(MakeImage(width, height));
        return component;
    }

    // Resolves a literal and a linked variable alike, so a test can check the effective value
    // without knowing which of the two the reference holds.
    double Get(ValueReference& reference) const { return reference.Get(mPool); }

    // The parent -1 puts the entry at the top level, and Serialize returns its index, which
    // Deserialize needs to find it again. The result is a separate component, so whatever it shows
    // came through the archive or is a default. The embedding test passes true as the last
    // argument instead, and there the picture data is expected too.
    Handle<RenderImageComponent> ReadBack(const RenderImageComponent& written)
    {
        Handle<Archive> archive = NewArchive();
        const int entry = written.Serialize(archive, -1, false);
        Handle<RenderImageComponent> read = MakeComponent<RenderImageComponent>(mPool);
        read->Deserialize(archive, entry);
        return read;
    }

    // Moves the frame counter on, so that a stamp made afterwards can be told from one made
    // before.
    void NextFrame() { mScene->RunFrame(); }
};

// A legacy record: tint, nine-slice byte, four slice infos, then the mapping and the display size at the
// layout's offsets.
std::vector<unsigned char> LegacyRecord(size_t size)
{
    // The size must be at least 88: the four slice infos start at 24 and are 16 bytes apart, so
    // the last one ends at 24 + 4 * 16 = 88. Bytes that are not filled here stay zero, and the
    // caller writes the mapping and the size behind them.
    std::vector<unsigned char> record(size, 0);
    const float tint[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    std::memcpy(record.data(), tint, sizeof(tint));
    record[16] = 1;
    for (int i = 0; i < 4; ++i)
    {
        ValueReference::Info info;
        // Gives 10, 20, 30 and 40 in the order left, right, top, bottom. Four different values
        // make a mixed-up side visible: the top slice must read back as 30.
        const double slice = 10.0 * (i + 1);
        // The value goes in as the raw bytes of a double; the rest of the info keeps its defaults,
        // which read back as a literal.
        std::memcpy(&info.value, &slice, sizeof(slice));
        std::memcpy(record.data() + 24 + 16 * i, &info, sizeof(info));
    }
    return record;
}
} // namespace

// The picture is 128 / 32 = 4 cells across, so cell 5 lies in column 5 % 4 = 1 and row 5 / 4 = 1.
// That gives the offsets 32 / 128 = 0.25 and 32 / 64 = 0.5, the scales 32 / 128 and 32 / 64, and a
// component as large as one cell.
TEST_F(RenderImageTest, CellOfASpriteSheetGivesOffsetScaleAndSize)
{
    Handle<RenderImageComponent> image = MakeImageComponent(128, 64);
    image->GetCellSizeX() = ValueReference(32.0);
    image->GetCellSizeY() = ValueReference(32.0);
    image->GetCurrentCell() = ValueReference(5.0);
    image->UpdateCellMapping();
    EXPECT_DOUBLE_EQ(Get(image->GetOffsetX()), 0.25);
    EXPECT_DOUBLE_EQ(Get(image->GetOffsetY()), 0.5);
    EXPECT_DOUBLE_EQ(Get(image->GetScaleX()), 0.25);
    EXPECT_DOUBLE_EQ(Get(image->GetScaleY()), 0.5);
    EXPECT_EQ(image->GetSize(), Vector2(32.0f, 32.0f));

    // A linked offset receives the value.
    const uint64_t offset = mScene->GetSceneVariables()->Create("Offset", 0.0);
    // From here on the offset is read from the scene variable. Cell 6 is column 2 of row 1, so the
    // variable must receive 64 / 128 = 0.5 while the link itself stays in place.
    image->GetOffsetX().LinkToVariable(offset, Handle<Tvr::GameObjectReference>());
    image->GetCurrentCell() = ValueReference(6.0);
    image->UpdateCellMapping();
    EXPECT_DOUBLE_EQ(mScene->GetSceneVariables()->Get(offset), 0.5);

    // Cases that leave the mapping as it is: no cell, or no cell size on an axis.
    struct Case
    {
        const char* name;
        double cellX, cellY, cell;
    };
    // Each row must leave the result of cell 6 standing: offset 0.5, vertical scale 0.5 and size
    // 32 by 32. The rows with cell 3 would move the offset to 96 / 128 = 0.75 if the missing or
    // negative size were not noticed.
    for (const Case& row : {Case{"negative cell", 32, 32, -1}, Case{"no cell width", 0, 32, 3},
                            Case{"no cell height", 32, 0, 3}, Case{"negative width", -32, 32, 3}})
    {
        SCOPED_TRACE(row.name);
        image->GetCellSizeX() = ValueReference(row.cellX);
        image->GetCellSizeY() = ValueReference(row.cellY);
        image->GetCurrentCell() = ValueReference(row.cell);
        image->UpdateCellMapping();
        EXPECT_DOUBLE_EQ(mScene->GetSceneVariables()->Get(offset), 0.5);
        EXPECT_DOUBLE_EQ(Get(image->GetScaleY()), 0.5);
        EXPECT_EQ(image->GetSize(), Vector2(32.0f, 32.0f));
    }

    // Not even one cell across: the first row, the column is the index (no division by zero).
    image->GetCellSizeX() = ValueReference(200.0);
    // A cell 200 wide fits 128 / 200 = 0 times, and both the column and the row would be worked
    // out by dividing by that count. Cell 2 therefore gets the offset 2 * 200 / 128 = 3.125, which
    // may lie beyond 1, and row 0.
    image->GetCellSizeY() = ValueReference(16.0);
    image->GetCurrentCell() = ValueReference(2.0);
    image->UpdateCellMapping();
    EXPECT_DOUBLE_EQ(mScene->GetSceneVariables()->Get(offset), 200.0 * 2 / 128);
    EXPECT_DOUBLE_EQ(Get(image->GetOffsetY()), 0.0);
    EXPECT_EQ(image->GetSize(), Vector2(200.0f, 16.0f));

    // Offsets set directly switch cell mapping off first, dropping a linked cell.
    image->GetCurrentCell().LinkToVariable(offset, Handle<Tvr::GameObjectReference>());
    // The cell has to become the literal -1; were it still linked or not negative, the next
    // UpdateCellMapping would overwrite the offset given here.
    image->SetUVOffset(Vector2(0.125f, 0.75f));
    EXPECT_TRUE(image->GetCurrentCell().IsLiteral());
    EXPECT_EQ(Get(image->GetCurrentCell()), -1.0);
    EXPECT_DOUBLE_EQ(Get(image->GetOffsetY()), 0.75);
}

// The borders are fractions of the picture, in the order left, bottom, right, top. On 200 by 100
// the slices 10, 20, 30, 40 give 10 / 200 = 0.05, 1 - 40 / 100 = 0.6, 1 - 20 / 200 = 0.9 and 30 /
// 100 = 0.3: right and bottom are measured from the far edge.
TEST_F(RenderImageTest, NineSliceBordersAreDerivedFromTheReferenceSize)
{
    Handle<RenderImageComponent> image = MakeImageComponent(200, 100);
    NextFrame();
    const int32_t frame = static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter());
    image->SetNinePatchBorder(ValueReference(10.0), ValueReference(20.0), ValueReference(30.0), ValueReference(40.0));
    // The fractions are checked after this call, which derives them from the four slices and
    // stamps the frame.
    image->NinePatchUpdated();
    const float* borders = image->GetNinePatchBorders();
    EXPECT_FLOAT_EQ(borders[0], 0.05f);
    EXPECT_FLOAT_EQ(borders[1], 0.6f);
    EXPECT_FLOAT_EQ(borders[2], 0.9f);
    EXPECT_FLOAT_EQ(borders[3], 0.3f);
    EXPECT_EQ(image->GetNinePatchFrame(), frame);

    // Without any size there is nothing to divide by: the borders stay.
    Handle<RenderImageComponent> empty = MakeComponent<RenderImageComponent>(mPool);
    empty->SetNinePatchBorder(ValueReference(10.0), ValueReference(20.0), ValueReference(30.0), ValueReference(40.0));
    empty->NinePatchUpdated();
    EXPECT_EQ(empty->GetNinePatchBorders()[0], 0.0f);
}

TEST_F(RenderImageTest, SizeChangesStampTheFrameAndSameSizesDoNot)
{
    // The handle is kept because the end of the test sets the very same image again.
    Handle<ImageAsset> picture = MakeImage(40, 30);
    Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
    image->SetImage(picture);
    EXPECT_EQ(image->GetSize(), Vector2(40.0f, 30.0f));
    EXPECT_EQ(image->GetAuthoredSize(), Vector2(40.0f, 30.0f));
    EXPECT_TRUE(image->GetSizeFollowsImage());
    // Taken before the next frame runs, so an unwanted new stamp would differ from it.
    const int32_t setFrame = image->GetSizeFrame();

    NextFrame();
    // SetSize compares lengths: 30 by 40 and 40 by 30 both measure 50, so neither the size nor the
    // stamp moves. The 80 by 60 below measures 100 and is taken as a change, which also ends
    // following the image.
    image->SetSize(Vector2(30.0f, 40.0f));
    EXPECT_EQ(image->GetSize(), Vector2(40.0f, 30.0f)) << "a swapped size has the same length: no change";
    EXPECT_EQ(image->GetSizeFrame(), setFrame);

    image->SetSize(Vector2(80.0f, 60.0f));
    EXPECT_FALSE(image->GetSizeFollowsImage());
    EXPECT_EQ(image->GetSizeFrame(), static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter()));

    // The image already shown changes nothing, not even the size.
    image->SetImage(picture);
    EXPECT_EQ(image->GetSize(), Vector2(80.0f, 60.0f));
}

// Each step leaves one reason for the mapping to be on: first a scale of 0.5, then cell 0 with the
// scale back at 1, and last a linked offset with the cell back at -1. The link counts even though
// its variable holds the neutral 0.
TEST_F(RenderImageTest, CustomMappingAfterReadingFollowsTheMappingValues)
{
    Handle<RenderImageComponent> image = MakeImageComponent(64, 64);
    EXPECT_FALSE(ReadBack(*image.Get())->GetCustomMapping()) << "a plain image keeps its mapping off";
    image->SetUVScale(Vector2(0.5f, 1.0f));
    EXPECT_TRUE(ReadBack(*image.Get())->GetCustomMapping());
    image->SetUVScale(Vector2(1.0f, 1.0f));
    image->GetCurrentCell() = ValueReference(0.0);
    EXPECT_TRUE(ReadBack(*image.Get())->GetCustomMapping());
    image->GetCurrentCell() = ValueReference(-1.0);
    image->GetOffsetY().LinkToVariable(mScene->GetSceneVariables()->Create("Y", 0.0),
                                       Handle<Tvr::GameObjectReference>());
    EXPECT_TRUE(ReadBack(*image.Get())->GetCustomMapping());
}

// The slice and mapping values are held only while one of them is not a neutral literal: asked for or
// set, they are made; read back neutral from a file, they are let go; a linked value keeps them.
TEST_F(RenderImageTest, SliceAndMappingValuesAreHeldOnlyWhileSomeAreNotNeutral)
{
    Handle<RenderImageComponent> image = MakeImageComponent(64, 64);
    // Has to be checked before any getter for a slice or mapping value is called, because asking
    // for one of them creates the whole set.
    EXPECT_FALSE(image->HasTextureValues());
    EXPECT_FALSE(ReadBack(*image.Get())->HasTextureValues());
    // Updating the mapping of a plain image has to find out that there is no cell without creating
    // the values on the way.
    image->UpdateCellMapping();
    EXPECT_FALSE(image->HasTextureValues());

    image->SetUVScale(Vector2(0.5f, 1.0f));
    ASSERT_TRUE(image->HasTextureValues());
    Handle<RenderImageComponent> read = ReadBack(*image.Get());
    EXPECT_TRUE(read->HasTextureValues());
    EXPECT_EQ(Get(read->GetScaleX()), 0.5);
    // One scale that is not neutral keeps the whole set, and the other values in it come back
    // neutral, here the cell as -1.
    EXPECT_EQ(Get(read->GetCurrentCell()), -1.0);

    // Back to neutral: written as a plain image and read back without values.
    image->SetUVScale(Vector2(1.0f, 1.0f));
    EXPECT_FALSE(ReadBack(*image.Get())->HasTextureValues());
    // A negative zero is not the neutral literal: kept as written.
    image->GetOffsetX() = ValueReference(-0.0);
    read = ReadBack(*image.Get());
    // Asserted before the getter below, which would otherwise create a fresh set and hide that
    // nothing had been read.
    ASSERT_TRUE(read->HasTextureValues());
    // The sign bit is tested because -0.0 == 0.0 is true, so a comparison by value could not tell
    // the two apart.
    EXPECT_TRUE(std::signbit(read->GetOffsetX().GetLiteral()));
    // Puts the offset back to the neutral literal, so that the linked slice below is the only
    // thing left that can keep the values.
    image->GetOffsetX() = ValueReference(0.0);
    // A value linked to a variable is kept, whatever its literal.
    image->GetLeftSlice().LinkToVariable(mScene->GetSceneVariables()->Create("Left", 0.0),
                                         Handle<Tvr::GameObjectReference>());
    read = ReadBack(*image.Get());
    ASSERT_TRUE(read->HasTextureValues());
    EXPECT_FALSE(read->GetLeftSlice().IsLiteral());
}

TEST_F(RenderImageTest, WritesItsEntriesInOrderAndReadsThemBack)
{
    Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
    // The number behind a tag is the length of its data in bytes: 16 for the four floats of a
    // colour, 8 for the two floats of a size. A component without an image still writes a path
    // entry, the word "none" with its terminator, which makes 5. Tags, order and lengths are the
    // file format, so a change here is a change to saved files.
    EXPECT_EQ(Tvr::Test::OutlineOf(*image.Get(), true),
              "RDIM(1)[COLR(16) NPCH(1) NPBL(16) NPBR(16) NPBT(16) NPBB(16) UVOX(16) UVOY(16) UVSX(16) UVSY(16) "
              "CELX(16) CELY(16) CIDX(16) SIZE(8) AISZ(8) SZMI(1) BLND(4) FILT(4) OPCY(4) TSZB(1) RIPI(5)]");

    image->SetTint(Tvr::Color(0.5f, 0.25f, 1.0f, 0.75f));
    image->SetBlending(4);
    image->SetFiltering(1);
    image->SetOpacity(0.5f);
    image->SetNinePatch(true);
    image->GetBottomSlice() = ValueReference(12.0);
    image->SetSize(Vector2(30.0f, 20.0f));
    // Separates the frame of writing from the frame of reading, so the stamps checked at the end
    // cannot be those of the source component.
    NextFrame();
    Handle<RenderImageComponent> read = ReadBack(*image.Get());
    EXPECT_TRUE(read->GetTint().Equal(Tvr::Color(0.5f, 0.25f, 1.0f, 0.75f)));
    EXPECT_EQ(read->GetBlending(), 4);
    EXPECT_EQ(read->GetFiltering(), 1);
    EXPECT_EQ(read->GetOpacity(), 0.5f);
    EXPECT_TRUE(read->GetNinePatch());
    EXPECT_EQ(Get(read->GetBottomSlice()), 12.0);
    EXPECT_EQ(read->GetSize(), Vector2(30.0f, 20.0f));
    // The stored path "none" means no image; it must not be taken for the name of a file to load.
    EXPECT_FALSE(read->GetImage().Valid());
    // The stored bounds are kept for the first frame: both stamps are the frame of reading.
    const int32_t frame = static_cast<int32_t>(mRoot->GetTimeManager()->GetFrameCounter());
    EXPECT_EQ(read->GetSizeFrame(), frame);
    EXPECT_EQ(read->GetMeshFrame(), frame);
}

TEST_F(RenderImageTest, LegacyRecordsOfBothSizesAndDamagedOnes)
{
    // 112 bytes: four plain floats of mapping at 88, the size at 104.
    std::vector<unsigned char> shortRecord = LegacyRecord(112);
    // Offset x, offset y, scale x, scale y. All four are exact in binary, so they compare equal
    // after being widened to double in the long record.
    const float mapping[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(shortRecord.data() + 88, mapping, sizeof(mapping));
    const float size[2] = {64.0f, 48.0f};
    // The short layout adds up to 88 + 4 * 4 = 104 for the start of the size, and 8 more bytes
    // make 112.
    std::memcpy(shortRecord.data() + 104, size, sizeof(size));
    // 160 bytes: four infos of mapping from 88, the size at 152.
    std::vector<unsigned char> longRecord = LegacyRecord(160);
    for (int i = 0; i < 4; ++i)
    {
        ValueReference::Info info;
        const double value = mapping[i];
        std::memcpy(&info.value, &value, sizeof(value));
        // In the long layout the mapping takes 4 * 16 = 64 bytes, which puts the size at 88 + 64 =
        // 152 and the end at 160.
        std::memcpy(longRecord.data() + 88 + 16 * i, &info, sizeof(info));
    }
    std::memcpy(longRecord.data() + 152, size, sizeof(size));

    for (const std::vector<unsigned char>* record : {&shortRecord, &longRecord})
    {
        SCOPED_TRACE(record->size());
        Handle<Archive> archive = NewArchive();
        // The whole record is the data of the entry itself, which has no children. The length is
        // what tells the two legacy layouts apart.
        const int entry = archive->Add(MakeTypeID("RDIM"), -1, record->data(), record->size(), true);
        Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
        image->Deserialize(archive, entry);
        EXPECT_TRUE(image->GetTint().Equal(Tvr::Color(0.5f, 0.25f, 0.125f, 1.0f)));
        EXPECT_TRUE(image->GetNinePatch());
        EXPECT_EQ(Get(image->GetTopSlice()), 30.0);
        EXPECT_EQ(Get(image->GetOffsetX()), 0.25);
        EXPECT_EQ(Get(image->GetScaleX()), 0.75);
        EXPECT_EQ(image->GetSize(), Vector2(64.0f, 48.0f));
        // The record has no place for blending or a cell, so both keep the defaults of a new
        // component. The mapping still counts as custom because its offsets and scales are not
        // neutral.
        EXPECT_EQ(image->GetBlending(), 1);
        EXPECT_EQ(Get(image->GetCurrentCell()), -1.0);
        EXPECT_TRUE(image->GetCustomMapping());
    }

    // Odd or short lengths are read in the long layout, and not at all when shorter than it.
    for (size_t length : {size_t{0}, size_t{113}, size_t{159}, size_t{50}})
    {
        SCOPED_TRACE(length);
        // Cuts the long record down: 113 is one byte more than the short layout, 159 one byte less
        // than the long one, and 50 ends inside the slices. None of them may be read in part, so
        // the tint stays white although its 16 bytes are present in three of the four.
        std::vector<unsigned char> damaged(longRecord.begin(), longRecord.begin() + static_cast<long>(length));
        Handle<Archive> archive = NewArchive();
        const int entry = archive->Add(MakeTypeID("RDIM"), -1, length > 0 ? damaged.data() : nullptr, length, true);
        Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
        // Called directly as well, because its zero result reports the rejected record;
        // Deserialize afterwards must leave the same component at its defaults.
        EXPECT_EQ(image->LegacyDeserialize(archive, entry), Vector2::ZERO);
        image->Deserialize(archive, entry);
        EXPECT_TRUE(image->GetTint().Equal(Tvr::Color::WHITE));
        EXPECT_EQ(image->GetSize(), Vector2::ZERO);
    }
}

TEST_F(RenderImageTest, EmbeddedImageTravelsAsAPngFile)
{
    Handle<ImageAsset> picture = MakeImage(5, 3);
    uint8_t* png = nullptr;
    size_t pngSize = 0;
    // Hands over a buffer that the caller releases with delete[].
    picture->CompressPNG(&png, pngSize);
    ASSERT_NE(png, nullptr);
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    // Built by hand in the shape the writer uses: one byte of data in the entry and the values as
    // its children.
    const int entry = archive->AddValue(MakeTypeID("RDIM"), -1, zero);
    archive->AddValue(MakeTypeID("COLR"), entry, Tvr::Color::WHITE);
    archive->Add(MakeTypeID("RIDA"), entry, png, pngSize, true);
    delete[] png;
    // An empty 'RIDA' is ignored.
    Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
    image->Deserialize(archive, entry);
    ASSERT_TRUE(image->GetImage().Valid());
    EXPECT_TRUE(image->GetEmbedded());
    EXPECT_EQ(image->GetImage()->GetWidth(), 5);
    EXPECT_EQ(image->GetAuthoredImageSize(), Vector2(5.0f, 3.0f));

    Handle<Archive> saved = NewArchive();
    // With true as the last argument the picture itself is written. It has no file to refer to, so
    // the path entry says "none" and the bytes go into 'RIDA'.
    const int savedEntry = image->Serialize(saved, -1, true);
    std::string path;
    ASSERT_TRUE(saved->ReadString(saved->FindChildIDByType(MakeTypeID("RIPI"), savedEntry), path));
    EXPECT_EQ(path, "none");
    const int data = saved->FindChildIDByType(MakeTypeID("RIDA"), savedEntry);
    // The search gives an index, and 0 is a valid one, hence the comparison with zero instead of a
    // test for true.
    ASSERT_GE(data, 0);
    Tvr::Test::TempFolder folder("tavrel-rida");
    const std::string file = folder / "embedded.png";
    {
        // The inner block closes the stream, so the file is complete on disk before the external
        // program opens it.
        std::ofstream out(file, std::ios::binary);
        out.write(static_cast<const char*>(saved->Get(data)), static_cast<std::streamsize>(saved->GetLength(data)));
    }
    // Needs the pngcheck program on the machine; without it the shell returns a non-zero status
    // and the check fails.
    EXPECT_EQ(std::system(("pngcheck -q '" + file + "' > /dev/null").c_str()), 0) << "a valid PNG file";

    Handle<ImageAsset> decoded(Tvr::ObjectTracker::CreateObject<ImageAsset>(mPool));
    decoded->DecodeRawData(static_cast<const uint8_t*>(saved->Get(data)), static_cast<int>(saved->GetLength(data)));
    ASSERT_EQ(decoded->GetWidth(), 5);
    ASSERT_EQ(decoded->GetHeight(), 3);
    // The channel count is compared before the pixels because the byte count below, 5 * 3 * 4 =
    // 60, holds for four channels only. PNG is lossless, so the bytes must match exactly.
    ASSERT_EQ(decoded->GetChannels(), picture->GetChannels());
    EXPECT_EQ(std::memcmp(decoded->GetPixels(), picture->GetPixels(), 5 * 3 * 4), 0);

    Handle<Archive> emptyData = NewArchive();
    const int bare = emptyData->AddValue(MakeTypeID("RDIM"), -1, zero);
    emptyData->AddValue(MakeTypeID("COLR"), bare, Tvr::Color::WHITE);
    // An entry that is present but has no data must give neither an image nor the embedded mark.
    emptyData->Add(MakeTypeID("RIDA"), bare, nullptr, 0, true);
    Handle<RenderImageComponent> none = MakeComponent<RenderImageComponent>(mPool);
    none->Deserialize(emptyData, bare);
    EXPECT_FALSE(none->GetImage().Valid());
    EXPECT_FALSE(none->GetEmbedded());
}

TEST_F(RenderImageTest, MissingImageFileFailsToLoadAndLeavesNoAuthoredSize)
{
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    const int entry = archive->AddValue(MakeTypeID("RDIM"), -1, zero);
    archive->AddValue(MakeTypeID("COLR"), entry, Tvr::Color::WHITE);
    // The length counts the terminator: 19 characters and one zero byte.
    archive->Add(MakeTypeID("RIPI"), entry, "Missing/Nowhere.png", 20, true);
    Handle<RenderImageComponent> image = MakeComponent<RenderImageComponent>(mPool);
    image->Deserialize(archive, entry);
    ASSERT_TRUE(image->GetImage().Valid());
    EXPECT_STREQ(image->GetImage()->GetPath(), "Missing/Nowhere.png");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The image is valid at once and carries its path, but the failure arrives later through the
    // job manager, so its Update has to be called here. The deadline turns a load that never ends
    // into a failed test instead of a hang.
    while (!image->GetImage()->IsLoadFailed() && std::chrono::steady_clock::now() < deadline)
    {
        mRoot->GetJobManager()->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(image->GetImage()->IsLoadFailed());
    image->ImageSizeChanged();
    EXPECT_EQ(image->GetAuthoredSize(), Vector2::ZERO);
}

#ifdef TVR_EDITOR_BUILD

TEST_F(RenderImageTest, EditorShowsTheDimensionsAndSwitchingMappingOffResetsIt)
{
    // Has to come before the component is made, so that it is created under the editor root and
    // gets its label and receiver.
    Use(Tvr::GetEditorRoot(true));
    Handle<RenderImageComponent> image = MakeImageComponent(128, 64);
    ASSERT_TRUE(image->GetDimensionsLabel().Valid());
    EXPECT_STREQ(image->GetDimensionsLabel()->CString(), "128 x 64");
    ASSERT_TRUE(image->GetReceiver().Valid());

    const StructDescription& description = *image->Describe();
    FieldInstance* fields = image->GetInfo(true);
    // Captures the pointer by reference, so the same lambda works on the new array after each
    // later GetInfo.
    const auto field = [&](const char(&id)[5]) { return Tvr::FindField(fields, description, MakeTypeID(id)); };
    EXPECT_STREQ(field("RDLB")->value.text, "128 x 64");
    field("RDCM")->value.boolean = true;
    field("CELX")->value.number = 32.0f;
    field("CELY")->value.number = 32.0f;
    field("CIDX")->value.number = 5.0f;
    // The edited copies take effect only here. Cell 5 of the 4 by 2 sheet again gives the vertical
    // offset 32 / 64 = 0.5, and the array must be freed afterwards by the caller.
    image->UpdateInfo(fields);
    Tvr::FreeDuplicatedFields(fields, description);
    EXPECT_TRUE(image->GetCustomMapping());
    EXPECT_EQ(image->GetSize(), Vector2(32.0f, 32.0f));
    EXPECT_DOUBLE_EQ(Get(image->GetOffsetY()), 0.5);

    fields = image->GetInfo(true);
    // Switching the mapping off must undo all it had set: the cell, both offsets, the scale and
    // the size taken from the cell.
    field("RDCM")->value.boolean = false;
    image->UpdateInfo(fields);
    Tvr::FreeDuplicatedFields(fields, description);
    EXPECT_EQ(Get(image->GetCurrentCell()), -1.0);
    EXPECT_EQ(Get(image->GetOffsetX()), 0.0);
    EXPECT_EQ(Get(image->GetOffsetY()), 0.0);
    EXPECT_EQ(Get(image->GetScaleX()), 1.0);
    EXPECT_EQ(image->GetSize(), Vector2(128.0f, 64.0f)) << "back to the authored size";

    // A path that names no file leaves the image; a field array that does not fit changes nothing.
    fields = image->GetInfo(true);
    const Handle<ImageAsset> shown = image->GetImage();
    // The texts in a duplicated array are owned by it and released with free, so the old one is
    // freed and the new one comes from strdup.
    std::free(const_cast<char*>(field("RDIP")->value.text));
    field("RDIP")->value.text = strdup("Missing.png");
    field("RDOP")->value.number = 0.25f;
    // One identifier that does not match the description must reject the whole array: the opacity
    // stays 1 although its own field is intact. With the identifier put back, the same array is
    // accepted.
    fields[0].id = MakeTypeID("XXXX");
    image->UpdateInfo(fields);
    EXPECT_EQ(image->GetOpacity(), 1.0f);
    fields[0].id = MakeTypeID("RDIP");
    image->UpdateInfo(fields);
    EXPECT_EQ(image->GetOpacity(), 0.25f);
    ASSERT_TRUE(image->GetImage().Valid());
    EXPECT_TRUE(image->GetImage()->IsLoadFailed() || image->GetImage().Equal(shown));
    EXPECT_EQ(image->GetAuthoredSize(), Vector2::ZERO) << "a failed image records no authored size";
    Tvr::FreeDuplicatedFields(fields, description);
}

// An undo puts back the fields shown before: an image path shown empty takes away an image set from a file
// since, but not an embedded image, which shows no path either.
TEST_F(RenderImageTest, RestoringAnEmptyPathTakesAFileImageAwayAndKeepsAnEmbeddedOne)
{
    Use(Tvr::GetEditorRoot(true));
    Handle<RenderImageComponent> image = MakeImageComponent(16, 16);
    const Handle<ImageAsset> embedded = image->GetImage();
    ASSERT_TRUE(embedded.Valid());
    const StructDescription& description = *image->Describe();
    FieldInstance* before = image->GetInfo(true);
    // Returns a reference to the text pointer, so the path can be replaced in place as well as
    // read.
    const auto path = [&](FieldInstance* fields) -> const char*&
    { return Tvr::FindField(fields, description, MakeTypeID("RDIP"))->value.text; };
    ASSERT_STREQ(path(before), "");

    // The snapshot shows an empty path because the image has no file. Taking that as "no image"
    // would lose a picture that the fields cannot bring back.
    image->RestoreInfo(before);
    EXPECT_TRUE(image->GetImage().Equal(embedded)) << "the embedded image stays";

    FieldInstance* edited = image->GetInfo(true);
    std::free(const_cast<char*>(path(edited)));
    path(edited) = strdup("Missing.png");
    image->UpdateInfo(edited);
    ASSERT_TRUE(image->GetImage().Valid());
    ASSERT_STREQ(image->GetImage()->GetPath(), "Missing.png");
    // The same empty path now meets an image that came from a file, and this one has to go.
    image->RestoreInfo(before);
    EXPECT_FALSE(image->GetImage().Valid()) << "the image from a file is taken away again";
    // Works in the other direction too, as a redo: the path in the later snapshot brings the file
    // image back.
    image->RestoreInfo(edited);
    ASSERT_TRUE(image->GetImage().Valid());
    EXPECT_STREQ(image->GetImage()->GetPath(), "Missing.png");
    // Both arrays are used for more than one call above, so they are freed only at the end.
    Tvr::FreeDuplicatedFields(before, description);
    Tvr::FreeDuplicatedFields(edited, description);
}

#endif
