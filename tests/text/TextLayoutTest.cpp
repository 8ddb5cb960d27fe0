/*
 * Checks how a text box turns its string into display codes, rows and pages, how it shrinks text
 * to fit, and how its settings pass through archives and inspector fields. Expected widths are
 * summed from the font's own advances, so they follow the font file instead of fixed numbers. The
 * layout tests set a box up with its text last and read the result straight after, without a frame
 * in between. Line sizes and line tops are indexed by page first, then by row.
 */
#include "TextFixture.h"

#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

#include <cstring>

namespace Tvr
{
namespace
{
using TextLayoutTest = Test::TextFixture;

// Works byte by byte, so the literal must be ASCII: a multi-byte character would give several
// codes instead of one.
std::vector<int32_t> Codes(const char* text)
{
    std::vector<int32_t> codes;
    for (const char* p = text; *p != '\0'; ++p)
    {
        codes.push_back(*p == '\n' ? 10 : *p);
    }
    return codes;
}

TEST_F(TextLayoutTest, WrapsAtTheLastSpaceThatFits)
{
    // Each advance is kerned against the code that follows, so the last 'a' is measured against
    // the space. The 2 units of slack let "aaa" fit but leave no room for "bbb".
    const float aaa = Advance('a', 'a') * 2 + Advance('a', ' ');
    Handle<TextComponent> box = AddTextBox("aaa bbb", 20, aaa + 2.0f, 200.0f);
    // The space where the row wraps is replaced by the newline code, so the seven codes stay
    // seven.
    EXPECT_EQ(box->GetDisplayCodes(), Codes("aaa\nbbb"));
    ASSERT_EQ(box->GetPageCount(), 1);
    ASSERT_EQ(box->GetPageLineSizes()[0].size(), 2u);
    // Rows after the first lie one line spacing lower.
    const float spacing = mFont->GetLineGap(20) - mFont->GetEmHeight(20) + box->GetPageLineSizes()[0][0].y;
    EXPECT_NEAR(box->GetPageLineTops()[0][1], spacing, 1e-4f);
}

TEST_F(TextLayoutTest, LongWordBreaksBeforeTheGlyphThatOverflows)
{
    // Room for exactly three glyphs. Without a space to give up, the break is an extra code: seven
    // letters become nine codes.
    const float width = Advance('a', 'b') + Advance('b', 'c') + Advance('c', 'd') + 1.0f;
    Handle<TextComponent> box = AddTextBox("abcdefg", 20, width, 400.0f);
    EXPECT_EQ(box->GetDisplayCodes(), Codes("abc\ndef\ng"));
    // A glyph as wide as the box never breaks by itself; the row breaks at the next glyph.
    Handle<TextComponent> narrow = AddTextBox("WWi", 20, Advance('W', 'W') * 0.8f, 400.0f, "Narrow");
    // The box is 0.8 of a W wide, so each W overflows on its own, yet both stay on the first row.
    EXPECT_EQ(narrow->GetDisplayCodes(), Codes("WW\ni"));
}

TEST_F(TextLayoutTest, LeadingAndTrailingPageBreaksMakeNoEmptyPage)
{
    struct Case
    {
        const char* text;
        int pages;
    };
    const Case cases[] = {{"<p>A", 1}, {"A<p>", 1}, {"A<p>B", 2}, {"<p><b>x", 1}, {"A<c>B", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Handle<TextComponent> box = AddTextBox(c.text);
        EXPECT_EQ(box->GetPageCount(), c.pages);
        // Page numbers on either side of the valid range give the end of the codes, so the offset
        // of page n + 1 also bounds the last page.
        EXPECT_EQ(box->GetOffsetForPage(-1), static_cast<int>(box->GetDisplayCodes().size()));
        EXPECT_EQ(box->GetOffsetForPage(c.pages), static_cast<int>(box->GetDisplayCodes().size()));
        EXPECT_EQ(box->GetPageHeight(c.pages), 0.0f);
    }
}

TEST_F(TextLayoutTest, TooLittleRoomOrNoSizeLaysOutNothing)
{
    struct Case
    {
        const char* name;
        int size;
        float width;
        float height;
        float padding;
        const char* text;
    };
    // Padding counts on both sides: 100 - 2 * 50 leaves exactly 0 and 100 - 2 * 60 leaves -20, and
    // both mean no room. Empty text gives no page either, not one blank page.
    const Case cases[] = {{"font size 0", 0, 100.0f, 100.0f, 0.0f, "abc"},
                          {"empty box", 20, 0.0f, 0.0f, 0.0f, "abc"},
                          {"empty text", 20, 100.0f, 100.0f, 0.0f, ""},
                          {"padding half the width", 20, 100.0f, 300.0f, 50.0f, "abc"},
                          {"padding half the height", 20, 300.0f, 100.0f, 60.0f, "abc"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> object = AddObject(c.name);
        Handle<TextComponent> box = object->AddComponent<TextComponent>();
        box->SetFont(mFont);
        box->SetPadding(c.padding);
        box->SetFontSize(c.size);
        box->SetTextBoxSize(Vector2(c.width, c.height));
        box->SetTextDynamic(c.text);
        EXPECT_EQ(box->GetPageCount(), 0);
    }
}

TEST_F(TextLayoutTest, KerningUsesTheNextDisplayCode)
{
    Handle<TextComponent> box = AddTextBox("AV");
    const float width = box->GetPageLineSizes()[0][0].x;
    // The last glyph has no successor and is measured against code 0.
    EXPECT_FLOAT_EQ(width, Advance('A', 'V') + Advance('V', 0));
    // Shows that the font really kerns this pair; with equal advances the check above would also
    // pass without kerning.
    EXPECT_LT(width, Advance('A', 'A') + Advance('V', 0));
    // A size command spanning rows widens every row it covers.
    const float plain = AddTextBox("ab\nab", 20, 400.0f, 400.0f, "Plain")->GetPageLineSizes()[0][1].x;
    Handle<TextComponent> sized = AddTextBox("<size=2>ab\nab", 20, 400.0f, 400.0f, "Sized");
    // Index 1 is the second row, while the command stands in the first.
    EXPECT_NEAR(sized->GetPageLineSizes()[0][1].x, plain * 2.0f, 1e-3f);
}

TEST_F(TextLayoutTest, ShrinkToFitBisectsTheScale)
{
    const char* text = "one two three four five six seven eight nine ten eleven twelve";
    Handle<TextComponent> unshrunk = AddTextBox(text, 20, 120.0f, 60.0f, "Unshrunk");
    // The same text and box must overflow at full size, or the shrinking cases below would prove
    // nothing.
    ASSERT_GT(unshrunk->GetPageCount(), 1);

    struct Case
    {
        const char* name;
        float width;
        float height;
        int minimum;
    };
    const Case cases[] = {{"fits at full size", 1000.0f, 100.0f, 0},
                          {"fits between", 120.0f, 60.0f, 2},
                          {"does not fit at the minimum", 120.0f, 60.0f, 18}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<GameObject> object = AddObject(c.name);
        Handle<TextComponent> box = object->AddComponent<TextComponent>();
        box->SetFont(mFont);
        box->SetShrinkTextToFit(true);
        box->SetMinimumFontSize(c.minimum);
        box->SetFontSize(20);
        box->SetTextBoxSize(Vector2(c.width, c.height));
        box->SetTextDynamic(text);
        const std::vector<float>& scales = box->GetPageScales();
        ASSERT_FALSE(scales.empty());
        if (c.minimum == 0)
        {
            EXPECT_EQ(scales, std::vector<float>{1.0f});
            continue;
        }
        // The lowest scale allowed is the minimum size over the font size: 2 / 20 = 0.1 and 18 /
        // 20 = 0.9.
        const float lo = static_cast<float>(c.minimum) / 20.0f;
        if (c.minimum == 2)
        {
            // Nine halvings of [lo, 1] and a last step down by 0.995: fits, and not by much.
            ASSERT_EQ(scales.size(), 1u);
            EXPECT_GT(scales[0], lo);
            EXPECT_LT(scales[0], 1.0f);
            const float heightLeft = 60.0f - box->GetPageHeight(0);
            EXPECT_GE(heightLeft, 0.0f);
            // Dividing by 0.995 undoes the last step. With lo = 0.1 the bound is about 0.1009,
            // half of the final interval of 0.9 / 512 above lo, so a search that only ever moved
            // down would fail here.
            EXPECT_GT(scales[0] / 0.995f, lo + (1.0f - lo) / 1024.0f);
        }
        else
        {
            // The first page at the minimum, the rest on the next page at full size.
            ASSERT_GE(scales.size(), 2u);
            // Here lo is 0.9: the scale stops at the minimum and the overflow goes to another
            // page.
            EXPECT_FLOAT_EQ(scales[0], lo);
            EXPECT_EQ(scales[1], 1.0f);
        }
    }
}

TEST_F(TextLayoutTest, BoxSizeIsStoredRoundedDown)
{
    Handle<TextComponent> box = AddTextBox("abc");
    mRoot->GetTimeManager()->SetFixedDelta(0.1f);
    RunFrame();
    EXPECT_TRUE(box->SetTextBoxSize(Vector2(100.7f, 50.2f)));
    EXPECT_EQ(box->GetTextBoxSize().x, 100.0f);
    EXPECT_EQ(box->GetTextBoxSize().y, 50.0f);
    // From here the checks see only later changes. The next size lies 0.2 and 0.1 from the stored
    // 100 by 50, and 0.04 + 0.01 = 0.05 is under the limit.
    box->MarkAsRendered();
    // A move of d^2 <= 0.1 stores the rounded size but neither lays out nor counts as a box change.
    EXPECT_FALSE(box->SetTextBoxSize(Vector2(100.2f, 50.1f)));
    EXPECT_FALSE(box->TextBoxChangedSinceLastRender());
    // A change after rendering in the same frame still counts as newer.
    box->MarkAsChanged();
    EXPECT_TRUE(box->ChangedSinceLastRender());
}

TEST_F(TextLayoutTest, ArchiveFormsReadBack)
{
    Handle<TextComponent> box = AddTextBox("ignored", 24, 300.0f, 120.0f);
    box->SetJustification(2);
    box->SetPadding(4.0f);
    box->SetKeySound("Sounds/key.wav");
    // The text is stored before the key is set, so the key has something to show in place of
    // "ignored".
    Database()->SetText("Greeting", "Hello");
    box->SetTextKey("Greeting");
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = box->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);

    Handle<TextComponent> copy = AddObject("Copy")->AddComponent<TextComponent>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetFontSize(), 24);
    EXPECT_EQ(copy->GetTextBoxSize().x, 300.0f);
    EXPECT_EQ(copy->GetJustification(), 2);
    EXPECT_EQ(copy->GetPadding(), 4.0f);
    EXPECT_EQ(copy->GetKeySound(), "Sounds/key.wav");
    EXPECT_EQ(copy->GetTextKey(), "Greeting");
    EXPECT_EQ(copy->GetText(), "Hello");
    // Equal identifiers mean that the copy refers to the same font asset and not to a second one
    // with equal contents.
    EXPECT_EQ(copy->GetFont().GetUniqueID(), mFont.GetUniqueID());

    // 'SIZE' without a payload reads as 36; the rest keeps its defaults.
    Handle<Archive> bare(ObjectTracker::CreateObject<Archive>(mPool));
    const uint8_t zero = 0;
    const int bareEntry = bare->Add(MakeTypeID("TEXT"), -1, &zero, 1, true);
    bare->Add(MakeTypeID("SIZE"), bareEntry, nullptr, 0, true);
    Handle<TextComponent> fromBare = AddObject("Bare")->AddComponent<TextComponent>();
    fromBare->Deserialize(bare, bareEntry);
    EXPECT_EQ(fromBare->GetFontSize(), 36);
    EXPECT_EQ(fromBare->GetCursorBlinkDelay(), 0.4f);

    // The older form: one 88-byte record as the entry's payload.
    uint8_t record[88] = {};
    // The fields sit at fixed byte offsets: font size at 0, box width and height at 4 and 8,
    // colour at 48. The bytes at 16 and 64 are the two flags read back below; everything else
    // stays zero.
    const int32_t size = 18;
    const float boxSize[2] = {64.0f, 32.0f};
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(record, &size, 4);
    std::memcpy(record + 4, boxSize, 8);
    record[16] = 1;
    std::memcpy(record + 48, color, 16);
    record[64] = 1;
    Handle<Archive> older(ObjectTracker::CreateObject<Archive>(mPool));
    const int olderEntry = older->Add(MakeTypeID("TEXT"), -1, record, sizeof(record), true);
    Handle<TextComponent> fromOlder = AddObject("Older")->AddComponent<TextComponent>();
    fromOlder->Deserialize(older, olderEntry);
    EXPECT_EQ(fromOlder->GetFontSize(), 18);
    EXPECT_EQ(fromOlder->GetTextBoxSize().y, 32.0f);
    EXPECT_TRUE(fromOlder->GetTypeOutText());
    EXPECT_TRUE(fromOlder->GetFadeInText());
    EXPECT_EQ(fromOlder->GetDefaultColor().b, 0.75f);

    // A short record reads nothing.
    Handle<Archive> shortRecord(ObjectTracker::CreateObject<Archive>(mPool));
    // The first 40 bytes already hold the font size 18 and the box size, yet the size stays 0: a
    // record is read whole or not at all.
    const int shortEntry = shortRecord->Add(MakeTypeID("TEXT"), -1, record, 40, true);
    Handle<TextComponent> fromShort = AddObject("Short")->AddComponent<TextComponent>();
    fromShort->Deserialize(shortRecord, shortEntry);
    EXPECT_EQ(fromShort->GetFontSize(), 0);
}
#if TVR_EDITOR_BUILD
TEST_F(TextLayoutTest, InspectorFieldsReadAndWriteTheBox)
{
    Database()->SetText("Intro", "Hi there");
    Handle<TextComponent> box = AddTextBox("x");
    const StructDescription* description = box->Describe();
    ASSERT_NE(description, nullptr);
    const int keyField = GetFieldIndex(*description, MakeTypeID("TKEY"));
    ASSERT_GE(keyField, 0);
    EXPECT_EQ(description->fields[keyField].choiceCount, static_cast<int>(Database()->GetKeyList().size()));
    FieldInstance* fields = box->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    // Captures the fields pointer by reference, so after the second GetInfo call it looks into the
    // new array. The parameter type admits only identifiers of four characters plus the
    // terminator.
    const auto field = [&](const char(&id)[5]) { return &fields[GetFieldIndex(*description, MakeTypeID(id))]; };
    EXPECT_EQ(field("TCSZ")->value.integer, 20);
    EXPECT_STREQ(field("TCFT")->value.text, "fonts/DejaVuSans.ttf");
    field("TCSZ")->value.integer = 30;
    field("BOXX")->value.number = 250.9f;
    field("TJST")->value.integer = 1;
    field("TKEY")->value.integer = Database()->GetKeyIndex("Intro");
    // Key and text are edited in the same update. The new key wins, and this "edited" is dropped
    // in favour of the database's text.
    field("TCTX")->value.text = "edited";
    box->UpdateInfo(fields);
    EXPECT_EQ(box->GetFontSize(), 30);
    EXPECT_EQ(box->GetTextBoxSize().x, 250.0f);
    EXPECT_EQ(box->GetJustification(), 1);
    // A newly chosen key that the database holds shows the database's text.
    EXPECT_EQ(box->GetTextKey(), "Intro");
    EXPECT_EQ(box->GetText(), "Hi there");
    // Editing the text of the key shown stores it in the database.
    fields = box->GetInfo(false);
    // The same edit as before, but now the key is unchanged, so the text goes through to the
    // database.
    field("TCTX")->value.text = "edited";
    box->UpdateInfo(fields);
    EXPECT_STREQ(Database()->GetText("Intro"), "edited");
    EXPECT_EQ(box->GetText(), "edited");
}
#endif
} // namespace
} // namespace Tvr
