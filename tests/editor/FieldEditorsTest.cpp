// The field editors on their own: choices, the variable picker and its type-ahead, object pickers and their
// drops, the filter combo, list cells, texts with references and the reference overlay.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/FilterCombo.h"
#include "editor/shell/ReferenceOverlay.h"
#include "tests/editor/FieldFixture.h"

#include <cstdio>
#include <string>

namespace
{
using namespace Tvr::Test;

class FieldEditorsTest : public FieldFormTest
{
protected:
    FieldChange mState = FieldChange::None;
    FieldChange mStrongest = FieldChange::None;
    ImRect mItem;

    void Keep(FieldChange state)
    {
        mState = state;
        mStrongest = StrongerChange(mStrongest, state);
        mItem = LastItem();
    }
};

TEST_F(FieldEditorsTest, AltSortedChoicesStoreTheFieldsOwnIndex)
{
    const char* const choices[] = {"d", "a", "C", "b"};
    for (const bool alt : {false, true})
    {
        SCOPED_TRACE(alt ? "sorted" : "own order");
        ResetAll();
        int32_t index = 2; // "C"
        auto draw = [&]
        {
            FieldRowContext context;
            Keep(ChoiceFieldEditor("Letter", &index, context, choices, 4, true));
        };
        Frame(draw);
        ImGui::GetIO().KeyAlt = alt;
        Click(draw, Centre(mItem));
        ImGui::GetIO().KeyAlt = false;
        Frame(draw);
        Press(kKeyDown, draw);
        // Sorted a b C d: below "C" is "d", the field's index 0. In its own order: "b", index 3.
        EXPECT_EQ(index, alt ? 0 : 3);
        EXPECT_EQ(mStrongest, FieldChange::Committed);
        Press(kKeyEscape, draw);
        Click(draw, ImVec2(880, 680));
    }
    // An index beyond the choices shows nothing and stays stored until a pick.
    int32_t wild = 9;
    Frame([&] { ChoiceFieldEditor("Letter", &wild, FieldRowContext(), choices, 4, true); });
    EXPECT_EQ(wild, 9);
    int32_t none = 0;
    Frame([&]
          { EXPECT_EQ(ChoiceFieldEditor("Letter", &none, FieldRowContext(), nullptr, 0, true), FieldChange::None); });
}

TEST_F(FieldEditorsTest, AutocompleteKeepsATextThatIsNoChoice)
{
    const char* const keys[] = {"intro", "outro"};
    const char* text = "intro";
    std::string stored;
    auto draw = [&]
    {
        std::string out;
        Keep(AutocompleteFieldEditor("Key", &text, FieldRowContext(), keys, 2, out, true));
        if (mState != FieldChange::None)
        {
            stored = out;
        }
    };
    Frame(draw);
    Click(draw, Centre(mItem));
    Frame(draw);
    Type("zz", draw); // the filter selects its text when it opens: typing replaces it
    Press(kKeyEnter, draw);
    EXPECT_EQ(stored, "zz");
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    // Without choices the field is a blank, disabled combo that changes nothing.
    mStrongest = FieldChange::None;
    Frame(
        [&]
        {
            std::string out;
            Keep(AutocompleteFieldEditor("Key", &text, FieldRowContext(), nullptr, 0, out, true));
        });
    EXPECT_EQ(mStrongest, FieldChange::None);
}

TEST_F(FieldEditorsTest, PickerTypeAheadMatchesPrefixesAndForgetsAfterHalfASecond)
{
    const char* const labels[] = {"Gold", "health", "Hero", "Heart"};
    int32_t match = -2;
    auto typed = [&](const char* text, float step, const char* level = "##_1_0_combo")
    {
        if (text != nullptr)
        {
            ImGui::GetIO().AddInputCharactersUTF8(text);
        }
        Frame([&] { match = PickerTypeAheadMatch(level, labels, 4); }, 300.0f, step);
    };
    typed(nullptr, 0.016f);
    EXPECT_EQ(match, -1);
    typed("H", 0.016f);
    EXPECT_EQ(match, 1);
    typed("e", 0.2f);
    EXPECT_EQ(match, 1); // "he": three entries tie, the first wins
    typed("r", 0.2f);
    EXPECT_EQ(match, 2);
    typed(nullptr, 0.3f);
    typed(nullptr, 0.3f);
    typed("g", 0.016f);
    EXPECT_EQ(match, 0); // a new search after the pause
    typed("-", 0.016f);
    EXPECT_EQ(match, 0); // other characters are ignored
    typed("x", 0.016f, "##_1_1_combo");
    EXPECT_EQ(match, -1); // another level starts afresh, and no label begins with x
}

TEST_F(FieldEditorsTest, PickerOpensAtTheCurrentVariableAndEscapeClosesEveryLevel)
{
    const uint64_t health = Tvr::CreateVariable("Player/Health", 0);
    const uint64_t gold = Tvr::CreateVariable("Player/Gold", 0);
    Tvr::CreateVariable("Score", 0);
    ASSERT_NE(health, 0u);
    ASSERT_NE(gold, 0u);
    uint64_t variable = health;
    uint64_t scope = 0;
    std::string out;
    NumberFieldOptions options;
    auto draw = [&]
    {
        FieldRowContext context;
        context.fieldIndex = 1;
        Keep(IntValueField("Count", 3.0f, context, &variable, &scope, out, options));
    };
    Frame(draw);
    Click(draw, Centre(mItem)); // the picker's arrow
    Frame(draw);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
    // Enter opens the highlighted folder, the one that leads to the current variable.
    Press(kKeyEnter, draw);
    Frame(draw);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 2);
    // Typing in the open sub-menu picks Gold there.
    ImGui::GetIO().AddInputCharactersUTF8("g");
    Frame(draw);
    EXPECT_EQ(variable, gold);
    EXPECT_EQ(mState, FieldChange::Committed);
    Press(kKeyEscape, draw);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    // A literal-only field never offers the picker.
    options.valueMode = 1;
    variable = 0;
    Frame(draw);
    const float literalRight = mItem.Max.x;
    options.valueMode = 0;
    Frame(draw);
    EXPECT_GT(mItem.Max.x, literalRight);
}

// The picker closes only its own menus. Closed by something else (the shell's Escape, which runs before the
// panes, or a click elsewhere), it forgets the levels it had open and opens afresh at once; drawn inside another
// popup, its Escape leaves that popup open.
TEST_F(FieldEditorsTest, PickerClosesOnlyItsOwnMenusAndOpensAfreshAfterAnotherClose)
{
    const uint64_t health = Tvr::CreateVariable("Player/Health", 0);
    Tvr::CreateVariable("Player/Gold", 0);
    // The current variable's folder is highlighted: Enter opens it.
    uint64_t variable = health;
    uint64_t scope = 0;
    std::string out;
    NumberFieldOptions options;
    bool closeFirst = false;
    auto field = [&]
    {
        FieldRowContext context;
        context.fieldIndex = 1;
        Keep(IntValueField("Count", 3.0f, context, &variable, &scope, out, options));
    };
    auto draw = [&]
    {
        if (closeFirst)
        {
            ImGui::ClosePopupToLevel(0, false);
            closeFirst = false;
        }
        field();
    };
    const auto openPath = [] { return GetVariablePickerState("##_1_path").openPath; };
    Frame(draw);
    const ImVec2 arrow = Centre(mItem);
    Click(draw, arrow);
    Frame(draw);
    Press(kKeyEnter, draw); // into the Player folder
    Frame(draw);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 2);
    ASSERT_FALSE(openPath().empty());
    closeFirst = true;
    Frame(draw);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    EXPECT_TRUE(openPath().empty()) << "the picker kept the levels of a menu closed by another";
    Click(draw, arrow);
    Frame(draw);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 1) << "the picker did not open afresh at its first level";

    // Inside another popup: Escape closes the picker's levels only.
    Press(kKeyEscape, draw);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 0);
    ImGuiID outer = 0;
    auto inPopup = [&]
    {
        outer = ImGui::GetID("Outer");
        if (!ImGui::IsPopupOpen("Outer"))
        {
            ImGui::OpenPopup("Outer");
        }
        ImGui::SetNextWindowPos(ImVec2(40, 40));
        if (ImGui::BeginPopup("Outer"))
        {
            field();
            ImGui::EndPopup();
        }
    };
    Frame(inPopup);
    Frame(inPopup);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    Click(inPopup, Centre(mItem));
    Frame(inPopup);
    Press(kKeyEnter, inPopup);
    Frame(inPopup);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 3);
    Press(kKeyEscape, inPopup);
    Frame(inPopup);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    EXPECT_EQ(GImGui->OpenPopupStack[0].PopupId, outer) << "the outer popup was closed";
    EXPECT_TRUE(openPath().empty());
}

TEST_F(FieldEditorsTest, UnresolvableVariableShowsTheLiteral)
{
    uint64_t variable = 0xDEAD;
    uint64_t scope = 0;
    std::string out;
    NumberFieldOptions options;
    auto draw = [&] { Keep(IntValueField("Count", 4.0f, FieldRowContext(), &variable, &scope, out, options)); };
    Frame(draw);
    // The box (left of the picker's arrow) shows the stored number; opening it for editing changes nothing.
    Click(draw, ImVec2(mItem.Min.x - 40.0f, mItem.GetCenter().y));
    ASSERT_NE(GImGui->InputTextState.ID, 0u);
    EXPECT_STREQ(GImGui->InputTextState.TextA.Data, "4");
    EXPECT_EQ(variable, 0xDEADu);
    EXPECT_EQ(mStrongest, FieldChange::None);
}

TEST_F(FieldEditorsTest, ObjectChoiceListsOfferWhatEachKindAllows)
{
    const ObjectReferenceLists lists = ObjectReferenceChoices();
    auto has = [](const std::vector<ObjectReferenceChoice>& list, int64_t value)
    {
        for (const ObjectReferenceChoice& entry : list)
        {
            if (entry.label != "-" && entry.value == value)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has(lists.restricted, kNoObjectReference));
    EXPECT_TRUE(has(lists.restricted, kThisObjectReference));
    EXPECT_TRUE(has(lists.restricted, kParentObjectReference));
    EXPECT_TRUE(has(lists.restricted, -6));
    EXPECT_TRUE(has(lists.restricted, -15));
    EXPECT_FALSE(has(lists.restricted, kCurrentObjectReference));
    EXPECT_FALSE(has(lists.restricted, kThisLayerFolderReference));
    EXPECT_TRUE(has(lists.layerFolder, kThisLayerFolderReference));
    EXPECT_FALSE(has(lists.all, kThisLayerFolderReference));
    EXPECT_FALSE(has(lists.channelTarget, kThisObjectReference));
    EXPECT_TRUE(has(lists.channelTarget, kCurrentObjectReference));
    EXPECT_EQ(lists.all.size(), 15u);
}

TEST_F(FieldEditorsTest, ObjectDropsNeedOneSelectedObjectAndTheRightKind)
{
    const auto a = AddObject("A");
    const auto b = AddObject("B");
    const uint64_t idA = a->GetUniqueID();
    const uint64_t idB = b->GetUniqueID();
    int64_t value = kNoObjectReference;
    const char* text = nullptr;
    int32_t byName = 0;
    int32_t kind = 0;
    auto draw = [&]
    {
        FieldRowContext context;
        Keep(ObjectReferenceFieldEditor("Target", "(none)", context, kind, &byName, &value, &text, true, true));
    };
    Frame(draw);
    const ImVec2 box = Centre(mItem);
    ObjectPayload payload{idB};
    Tvr::SetSelection(idA);
    Tvr::AddToSelection(idB);
    Drop(kObjectPayload, &payload, sizeof(payload), draw, box);
    EXPECT_EQ(value, kNoObjectReference);
    Tvr::SetSelection(idA);
    Drop(kObjectPayload, &payload, sizeof(payload), draw, box);
    EXPECT_EQ(value, static_cast<int64_t>(idB));
    // Layer folders only on fields that take them; layers anywhere.
    LayerPayload folder{};
    folder.isFolder = true;
    std::snprintf(folder.name, sizeof(folder.name), "Enemies");
    Drop(kLayerPayload, &folder, sizeof(folder), draw, box);
    EXPECT_EQ(byName, 0);
    EXPECT_EQ(value, static_cast<int64_t>(idB));
    LayerPayload layer{};
    layer.layerId = idA;
    Drop(kLayerPayload, &layer, sizeof(layer), draw, box);
    EXPECT_EQ(value, static_cast<int64_t>(idA));
    kind = 1;
    Drop(kLayerPayload, &folder, sizeof(folder), draw, box);
    EXPECT_EQ(byName, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Enemies");
    // A payload too short for its record is ignored.
    byName = 0;
    value = kNoObjectReference;
    Drop(kObjectPayload, "", 1, draw, box);
    EXPECT_EQ(value, kNoObjectReference);
}

TEST_F(FieldEditorsTest, FilterComboFindsTheBestEntry)
{
    const std::vector<std::string> items = {"Football", "ball", "Ball", ""};
    struct Case
    {
        const char* text;
        int32_t best;
    };
    const Case cases[] = {
        {"ball", 1},                       // exact beats an earlier entry that contains it
        {"Ball", 2},                       // exact, case-sensitive
        {"BALL", 0},                       // contained when case is ignored
        {"foot", 0}, {"zzz", -1}, {"", 3}, // only an empty entry matches an empty text
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FilterComboSearch::FindBest(c.text, items), c.best) << c.text;
    }
    EXPECT_EQ(FilterComboSearch::FindBest("", {"a"}), -1);
}

TEST_F(FieldEditorsTest, FilterComboPicksWithKeysAndKeepsAnUnmatchedText)
{
    FilterComboState state;
    state.items = {"Alpha", "Beta", "Gamma"};
    bool picked = false;
    auto draw = [&]
    {
        ImGui::SetNextItemWidth(150);
        picked = FilterCombo("##fc", state, 0, 0) || picked;
        if (mItem.GetWidth() == 0.0f)
        {
            mItem = LastItem();
        }
    };
    Frame(draw);
    EXPECT_EQ(state.index, -1);
    Click(draw, Centre(mItem));
    Frame(draw);
    // Down with nothing selected selects the first entry and shows it in the filter; Up on it stays.
    Press(kKeyDown, draw);
    EXPECT_EQ(state.index, 0);
    EXPECT_STREQ(state.buffer, "Alpha");
    Press(kKeyUp, draw);
    EXPECT_EQ(state.index, 0);
    Press(kKeyEnter, draw);
    EXPECT_TRUE(picked);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 0);
    // A stored text that only partly matches opens the list by itself; Enter keeps the typed text.
    picked = false;
    state.index = -1;
    std::snprintf(state.buffer, sizeof(state.buffer), "et");
    Frame(draw);
    Frame(draw);
    EXPECT_EQ(state.index, 1);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
}

TEST_F(FieldEditorsTest, ListCellsReadAsNumberTextOrVariable)
{
    const uint64_t health = Tvr::CreateVariable("Player/Health", 0);
    struct Case
    {
        const char* typed;
        int32_t kind;
    };
    const Case cases[] = {{"12.5", 1}, {"12.5  ", 1}, {"12.5x", 2}, {"Player/Health", 0}, {"Health", 2}, {" ", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        ResetAll();
        ListCellValue cell;
        cell.kind = 2;
        cell.text = "";
        auto draw = [&] { Keep(ListCellEditor(nullptr, &cell, FieldRowContext(), false, "list:L[0][0]")); };
        Frame(draw);
        // The cell's box is its first item: left of the picker's arrow.
        Click(draw, ImVec2(mItem.Min.x - 40.0f, mItem.GetCenter().y));
        Type(c.typed, draw);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(mStrongest, FieldChange::Editing);
        if (c.kind == 1)
        {
            EXPECT_FLOAT_EQ(cell.number, 12.5f);
        }
        if (c.kind == 0)
        {
            EXPECT_EQ(cell.variableId, health);
        }
        Click(draw, ImVec2(880, 680)); // ends the edit
        mStrongest = FieldChange::None;
    }
}

TEST_F(FieldEditorsTest, TextDropsInsertAtTheCaretAsPlainTextOrTokens)
{
    // Insertion beyond the text clamps to its end.
    std::string out;
    InsertIntoRichTextEdit("##clamp", 0, "abc", out);
    InsertIntoRichTextEdit("##clamp", 99, "!", out);
    EXPECT_EQ(out, "abc!");
    InsertIntoRichTextEdit("##clamp", -1, "?", out);
    EXPECT_EQ(out, "abc!?");

    // A plain multi-line field: a text-database key goes in as "text:" plus the key, where the mouse is.
    std::string text = "Hello world";
    int32_t mode = 0;
    auto draw = [&]
    {
        FieldRowContext context;
        context.fieldIndex = 3;
        std::string edited;
        const FieldChange state = MultilineFieldEditor("Text", text.c_str(), context, edited, true, 0.0f, mode);
        if (state != FieldChange::None)
        {
            text = edited;
        }
        Keep(state);
    };
    Frame(draw);
    const ImVec2 start(mItem.Min.x + ImGui::GetStyle().FramePadding.x + 1.0f, mItem.Min.y + 8.0f);
    TextDatabaseRowPayload row{};
    std::snprintf(row.key, sizeof(row.key), "k");
    Drop(kTextDatabaseRowPayload, &row, sizeof(row), draw, start);
    EXPECT_EQ(text, "text:kHello world");
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    // Variables are refused by plain fields; rich fields insert a token.
    VariableRowPayload variable{};
    variable.variableId = 5;
    std::snprintf(variable.path, sizeof(variable.path), "Player/Health");
    Drop(kVariableRowPayload, &variable, sizeof(variable), draw, start);
    EXPECT_EQ(text, "text:kHello world");
    mode = kRichReferenceMode;
    Drop(kVariableRowPayload, &variable, sizeof(variable), draw, start);
    EXPECT_EQ(text, "<var=\"Player/Health\">text:kHello world");
    // An empty text payload inserts nothing.
    Drop(kTextPayload, "", 1, draw, start);
    EXPECT_EQ(text, "<var=\"Player/Health\">text:kHello world");
}

TEST_F(FieldEditorsTest, WrappedInputWrapsAtWordsAndGrows)
{
    ImGui::NewFrame();
    const float word = ImGui::CalcTextSize("word ").x;
    EXPECT_EQ(WrappedTextLineCount("word word word", word * 10.0f), 1);
    EXPECT_EQ(WrappedTextLineCount("word word word", word * 1.5f), 3);
    EXPECT_EQ(WrappedTextLineCount("one\n", 500.0f), 2); // a final newline adds a line
    EXPECT_EQ(WrappedTextLineCount("", 500.0f), 1);
    const float f = ImGui::GetFontSize();
    const float padding = 2.0f * ImGui::GetStyle().FramePadding.y;
    EXPECT_FLOAT_EQ(RichTextHeight("x", 500.0f, 2), 2.0f * f + padding);
    EXPECT_FLOAT_EQ(RichTextHeight("a\nb\nc", 500.0f, 2), 3.0f * f + padding);
    ImGui::EndFrame();

    // Typing into a multi-line field reports every change; the edit is word-wrapped, not scrolled.
    std::string text = "Once upon a time";
    auto draw = [&]
    {
        std::string edited;
        FieldRowContext context;
        const FieldChange state = MultilineFieldEditor("Story", text.c_str(), context, edited, true, 0.0f, 0);
        if (state != FieldChange::None)
        {
            text = edited;
        }
        Keep(state);
    };
    Frame(draw, 200.0f);
    const float before = mItem.GetHeight();
    Click(draw, ImVec2(mItem.Max.x - 4.0f, mItem.Max.y - 4.0f), 200.0f);
    Type(" there lived a keeper of the light", draw, 200.0f);
    EXPECT_EQ(mState, FieldChange::Editing);
    EXPECT_EQ(text, "Once upon a time there lived a keeper of the light");
    Frame(draw, 200.0f);
    EXPECT_GT(mItem.GetHeight(), before);
}

TEST_F(FieldEditorsTest, ReferenceLinesOnlyWhileRightAltIsHeld)
{
    ReferenceOverlay overlay;
    ReferenceOverlay::SetCurrent(&overlay);
    int lines = 0;
    auto draw = [&]
    {
        ImGui::SetCursorPos(ImVec2(20, 40));
        overlay.RecordVariableRow(7);
        ImGui::SetCursorPos(ImVec2(20, 120));
        overlay.RecordVariableReference(7);
        overlay.RecordVariableReference(7);
        overlay.RecordObjectReference(9); // no row: no line
        ImDrawList* foreground = ImGui::GetForegroundDrawList();
        const int before = foreground->VtxBuffer.Size;
        overlay.Draw();
        lines = foreground->VtxBuffer.Size - before;
    };
    Frame(draw);
    EXPECT_EQ(lines, 0);
    EXPECT_TRUE(overlay.variableRows.empty());
    ImGui::GetIO().KeysDown[kKeyRightAlt] = true;
    Frame(
        [&]
        {
            draw();
            ImGui::GetIO().KeysDown[kKeyRightAlt] = true;
        });
    EXPECT_EQ(lines, 0); // recording starts in the frame after the key went down
    ImGui::GetIO().KeysDown[kKeyRightAlt] = true;
    Frame(draw);
    EXPECT_GT(lines, 0);
    const int two = lines;
    EXPECT_TRUE(overlay.variableRows.empty());
    // Released: nothing drawn, nothing kept.
    Frame(draw);
    EXPECT_EQ(lines, 0);
    EXPECT_TRUE(overlay.variableRows.empty() && overlay.objectRows.empty());
    EXPECT_GT(two, 0);
    ReferenceOverlay::SetCurrent(nullptr);
}
} // namespace
