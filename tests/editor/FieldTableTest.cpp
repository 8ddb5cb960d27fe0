// The field table and its field editors driven by simulated ImGui input (mouse, keys and typed text through
// ImGuiIO) on the editor's engine instance, with the edits written back through the editor interface.
#include "editor/shell/FieldTable.h"
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/FilterCombo.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/shell/RichText.h"
#include "editor/shell/WrappedTextInput.h"
#include "editor/windows/ImGui_BgFX.h"
#include "tests/editor/FieldFixture.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace
{
const char* const kModes[] = {"Off", "One", "Two"};
const int32_t kOneOrTwo[] = {1, 2};
const int32_t kFive[] = {5};

// A kind of our own: a choice that shows a number, which shows a float (a visibility chain), an unnamed
// flag, an array of four slots, a text and an asset path.
const FieldInfo kFields[] = {
    {1, "Mode", FieldType::StringList, kModes, 3, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {2, "Count", FieldType::Integer, nullptr, 0, 1, kOneOrTwo, 2, 0, 1.0f, 20000.0f, 0.0f},
    {3, "Extra", FieldType::Float, nullptr, 0, 2, kFive, 1, 0, 0.0f, 0.0f, 0.1f},
    {4, nullptr, FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {5, "Items", FieldType::Integer, nullptr, 0, 0, nullptr, 0, 4, 0.0f, 0.0f, 0.0f},
    {6, "Name", FieldType::String, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {7, "Picture", FieldType::AssetReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription kKind{0x54455354, "Test Kind", "", 7, kFields};

class FieldTableTest : public Tvr::Test::FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        mFields = Tvr::InitializeFields(kKind);
    }
    void TearDown() override
    {
        Tvr::FreeFields(mFields, kKind);
        FieldFormTest::TearDown();
    }

    FieldInstance* mFields = nullptr;
};

/* Label column */

TEST_F(FieldTableTest, LabelColumnFollowsTheWidestLabelWithinItsLimits)
{
    float column = 0.0f;
    float editorX = 0.0f;
    float labelX = 0.0f;
    const char* label = "Name";
    auto draw = [&]
    {
        labelX = ImGui::GetCursorScreenPos().x;
        FieldLabel(label, true, true);
        editorX = ImGui::GetCursorScreenPos().x;
        ImGui::Button("x");
        PopLabelColumn();
        column = GetLabelColumnWidth();
    };
    const float width = 500.0f;
    Frame(draw, width);
    Frame(draw, width);
    const float available = width - 2.0f * ImGui::GetStyle().WindowPadding.x;
    // Short labels: the column is 30% of the width, and the editor starts there on the label's line.
    EXPECT_FLOAT_EQ(column, 0.3f * available);
    EXPECT_FLOAT_EQ(editorX - labelX, 0.3f * available);
    // A label up to 40% of the width widens the column (from the next frame on), a longer one does not.
    label = "A label somewhat longer";
    Frame(draw, width);
    Frame(draw, width);
    const float measured = ImGui::CalcTextSize("A label somewhat longer ").x;
    ASSERT_LT(measured + 8.0f, 0.4f * available);
    EXPECT_FLOAT_EQ(column, std::max(0.3f * available, measured + 8.0f));
    label = "A label much much longer than forty percent of the window";
    Frame(draw, width);
    Frame(draw, width);
    EXPECT_FLOAT_EQ(column, 0.3f * available);
    // It wraps inside the column: the editor still starts at the column.
    EXPECT_FLOAT_EQ(editorX - labelX, 0.3f * available);
    // A word wider than the column puts the label on its own line and the editor below at full width.
    label = "Supercalifragilisticexpialidocious";
    Frame(draw, width);
    EXPECT_FLOAT_EQ(editorX, labelX);
    // In a narrow window every label stands on its own line.
    label = "Name";
    Frame(draw, 120.0f);
    Frame(draw, 120.0f);
    EXPECT_FLOAT_EQ(editorX, labelX);
    EXPECT_EQ(LabelIndentDepth(), 0);
}

TEST_F(FieldTableTest, WindowsKeepSeparateColumnsAndAHiddenLabelShrinksItAFrameLater)
{
    float columnA = 0.0f;
    float columnB = 0.0f;
    bool wide = true;
    auto draw = [&]
    {
        FieldLabel(wide ? "A wider label" : "A", true, true);
        PopLabelColumn();
        columnA = GetLabelColumnWidth();
        ImGui::End();
        ImGui::SetNextWindowPos(ImVec2(400, 20));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("Other", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        FieldLabel("B", true, true);
        PopLabelColumn();
        columnB = GetLabelColumnWidth();
    };
    // A window in which the wide label lies between 30% and 40% of the available width.
    Frame(draw, 150.0f);
    const float wideColumn = ImGui::CalcTextSize("A wider label ").x + 8.0f;
    const float width = wideColumn / 0.35f + 2.0f * ImGui::GetStyle().WindowPadding.x;
    Frame(draw, width);
    Frame(draw, width);
    EXPECT_FLOAT_EQ(columnA, wideColumn);
    EXPECT_FLOAT_EQ(columnB, 0.3f * (300.0f - 2.0f * ImGui::GetStyle().WindowPadding.x));
    wide = false;
    Frame(draw, width);
    EXPECT_FLOAT_EQ(columnA, wideColumn);
    Frame(draw, width);
    EXPECT_LT(columnA, wideColumn);
}

/* Visibility, arrays and sections */

TEST_F(FieldTableTest, VisibilityFollowsTheParentChain)
{
    FieldInstance& mode = mFields[0];
    FieldInstance& count = mFields[1];
    struct Case
    {
        int32_t mode;
        int32_t count;
        bool countShown;
        bool extraShown;
    };
    const Case cases[] = {
        {0, 5, false, false}, // the parent of Extra is hidden: Extra is hidden although Count holds 5
        {1, 5, true, true},
        {2, 4, true, false},
        {1, 0, true, false},
    };
    for (const Case& c : cases)
    {
        mode.value.integer = c.mode;
        count.value.integer = c.count;
        EXPECT_EQ(FieldTable::IsRowShown(kKind, mFields, 1), c.countShown) << c.mode << " " << c.count;
        EXPECT_EQ(FieldTable::IsRowShown(kKind, mFields, 2), c.extraShown) << c.mode << " " << c.count;
    }
    // Unnamed rows are never drawn.
    EXPECT_FALSE(FieldTable::IsRowShown(kKind, mFields, 3));
    // Back to a shown value: the row comes back with its value.
    mode.value.integer = 0;
    count.value.integer = 7;
    EXPECT_FALSE(FieldTable::IsRowShown(kKind, mFields, 1));
    mode.value.integer = 1;
    EXPECT_TRUE(FieldTable::IsRowShown(kKind, mFields, 1));
    EXPECT_EQ(count.value.integer, 7);
}

TEST_F(FieldTableTest, ArraysGrowToOneBelowCapacityAndKeepRemovedValues)
{
    FieldInstance& items = mFields[4];
    ASSERT_EQ(items.entryCapacity, 4);
    items.entryCount = 3;
    for (int i = 0; i < 3; ++i)
    {
        items.value.entries[i].value.integer = 10 + i;
    }
    ImRect minus;
    FieldChange strongest = FieldChange::None;
    auto draw = [&]
    {
        FieldRowContext context;
        context.fieldIndex = 4;
        strongest = StrongerChange(strongest, FieldTable::DrawFieldRow(context, items, kFields[4], true));
        minus = LastItem();
    };
    Frame(draw);
    // "+" is left of "-", and both move with the rows above them.
    auto plus = [&] { return Centre(minus) - ImVec2(25.0f + ImGui::GetStyle().ItemSpacing.x, 0.0f); };
    // Three of four: "+" is disabled.
    Click(draw, plus());
    EXPECT_EQ(items.entryCount, 3);
    EXPECT_EQ(strongest, FieldChange::None);
    Click(draw, Centre(minus));
    EXPECT_EQ(items.entryCount, 2);
    EXPECT_TRUE(items.modified);
    EXPECT_EQ(strongest, FieldChange::Committed);
    Frame(draw); // the buttons move up with the removed row
    Click(draw, plus());
    EXPECT_EQ(items.entryCount, 3);
    EXPECT_EQ(items.value.entries[2].value.integer, 12);
}

TEST_F(FieldTableTest, ClosedSectionDrawsNoRowsAndStaysBalanced)
{
    FieldChange state = FieldChange::None;
    int rowsDrawn = 0;
    ImVec2 closeMark;
    auto draw = [&]
    {
        FieldRowContext context;
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const int widths = window->DC.ItemWidthStack.Size;
        const float indent = window->DC.Indent.x;
        ImFont* font = ImGui::GetFont();
        const ImVec2 start = ImGui::GetCursorScreenPos();
        state = FieldTable::DrawSection(context, &kKind, mFields);
        rowsDrawn = ImGui::GetCursorScreenPos().y > start.y + ImGui::GetFrameHeight() * 2.0f ? 1 : 0;
        EXPECT_EQ(window->DC.ItemWidthStack.Size, widths);
        EXPECT_EQ(window->DC.Indent.x, indent);
        EXPECT_EQ(ImGui::GetFont(), font);
        // The close mark sits at the bar's right end, in the middle of the first line.
        closeMark = ImVec2(window->InnerRect.Max.x - ImGui::GetStyle().FramePadding.x - 6.0f,
                           start.y + ImGui::GetFrameHeight() * 0.5f);
    };
    Frame(draw);
    EXPECT_EQ(state, FieldChange::None);
    EXPECT_EQ(rowsDrawn, 1);
    Mouse(closeMark);
    ImGui::GetIO().MouseDown[0] = true;
    Frame(draw);
    ImGui::GetIO().MouseDown[0] = false;
    Frame(draw);
    EXPECT_EQ(state, FieldChange::Closed);
    EXPECT_EQ(rowsDrawn, 0);
    EXPECT_EQ(LabelIndentDepth(), 0);
    // A form with nothing to show draws an empty section and reports nothing; no description, nothing.
    FieldRowContext context;
    Frame([&] { EXPECT_EQ(FieldTable::DrawSection(context, nullptr, mFields), FieldChange::None); });
}
/* Rows and what the table stores back */

class FieldRowTest : public FieldTableTest
{
protected:
    // Draws the one row and keeps its state and the rectangle of its last item.
    std::function<void()> Row(int32_t index)
    {
        return [this, index]
        {
            FieldRowContext context;
            context.fieldIndex = index;
            mState = FieldTable::DrawField(context, &kKind, mFields);
            mStrongest = StrongerChange(mStrongest, mState);
            mItem = LastItem();
        };
    }
    void Drag(const std::function<void()>& draw, float dx)
    {
        Mouse(Centre(mItem));
        ImGui::GetIO().MouseDown[0] = true;
        Frame(draw);
        for (int i = 0; i < 5; ++i)
        {
            Mouse(ImGui::GetIO().MousePos + ImVec2(dx / 5.0f, 0));
            Frame(draw);
        }
        ImGui::GetIO().MouseDown[0] = false;
        Frame(draw);
    }

    FieldChange mState = FieldChange::None;
    FieldChange mStrongest = FieldChange::None;
    ImRect mItem;
};

TEST_F(FieldRowTest, NumberFieldsDragByTheirStepAndKeepTheirBounds)
{
    mFields[0].value.integer = 1; // Count shown
    mFields[1].value.integer = 5; // Extra shown
    mFields[2].value.number = 1.0f;
    const auto extra = Row(2);
    Frame(extra);
    // Step 0.1: a hundredth per pixel.
    Drag(extra, 50.0f);
    EXPECT_NEAR(mFields[2].value.number, 1.5f, 0.011f);
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    EXPECT_TRUE(mFields[2].modified);
    // Count: minimum 1, however far it is dragged down.
    mFields[1].value.integer = 3;
    const auto count = Row(1);
    Frame(count);
    Drag(count, -200.0f);
    EXPECT_EQ(mFields[1].value.integer, 1);
    // Count drags Extra's visibility away: the form copes.
    Frame(extra);
    EXPECT_EQ(mState, FieldChange::None);
}

TEST_F(FieldRowTest, FormatNumberDropsTinyFractionsAndKeepsFiveDigits)
{
    const std::pair<double, const char*> cases[] = {
        {3.00001, "3"}, {3.14159, "3.1416"}, {12.5, "12.5"}, {-2.0, "-2"}, {100000.5, "1e+05"}, {0.25, "0.25"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(FormatNumber(value), text) << value;
    }
}

TEST_F(FieldRowTest, VariableFieldTurnsLiteralOnlyThroughDigits)
{
    const uint64_t health = Tvr::CreateVariable("Player/Health", 0);
    ASSERT_NE(health, 0u);
    mFields[0].value.integer = 1;
    FieldInstance& count = mFields[1];
    count.valueMode = 0;
    count.value.integer = 3;
    count.variableId = health;
    const auto row = Row(1);
    Frame(row);
    // The box shows the variable; it holds the keyboard once clicked.
    Click(row, ImVec2(mItem.Min.x - 40.0f, mItem.GetCenter().y));
    // Letters are refused: still the variable, still 3.
    Type("x", row);
    EXPECT_EQ(count.variableId, health);
    EXPECT_EQ(mState, FieldChange::None);
    // A digit among the name's letters: a literal that does not begin with a number, stored as 0.
    Type("1", row);
    EXPECT_EQ(count.variableId, 0u);
    EXPECT_EQ(mState, FieldChange::Editing);
    EXPECT_EQ(count.value.integer, 0);
}

TEST_F(FieldRowTest, VariableFieldSelectedAndRetypedStoresTheNumber)
{
    const uint64_t health = Tvr::CreateVariable("Health", 0);
    mFields[0].value.integer = 1;
    FieldInstance& count = mFields[1];
    count.valueMode = 0;
    count.value.integer = 3;
    count.variableId = health;
    const auto row = Row(1);
    Frame(row);
    Click(row, ImVec2(mItem.Min.x - 40.0f, mItem.GetCenter().y));
    ImGui::GetIO().KeyCtrl = true;
    ImGui::GetIO().KeysDown['A'] = true;
    Frame(row);
    ImGui::GetIO().KeyCtrl = false;
    Type("7", row);
    EXPECT_EQ(count.variableId, 0u);
    EXPECT_EQ(count.value.integer, 7);
}

TEST_F(FieldRowTest, DroppedVariableKeepsTheStoredNumber)
{
    const uint64_t health = Tvr::CreateVariable("Health", 0);
    mFields[0].value.integer = 1;
    FieldInstance& count = mFields[1];
    count.valueMode = 0;
    count.value.integer = 9;
    const auto row = Row(1);
    Frame(row);
    // The drag field is the row's first item after the label; the picker's arrow is the last.
    const ImVec2 field(mItem.Min.x - 40.0f, mItem.GetCenter().y);
    VariableRowPayload payload{};
    payload.variableId = health;
    payload.group = 0;
    std::snprintf(payload.path, sizeof(payload.path), "Health");
    Drop(kVariableRowPayload, &payload, sizeof(payload), row, field);
    EXPECT_EQ(count.variableId, health);
    EXPECT_EQ(count.variableScope, 0u);
    EXPECT_EQ(count.value.integer, 9);
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    // A folder row (identifier -1) is refused.
    count.variableId = 0;
    payload.variableId = ~uint64_t{0};
    Drop(kVariableRowPayload, &payload, sizeof(payload), row, field);
    EXPECT_EQ(count.variableId, 0u);
}

TEST_F(FieldRowTest, ClearedAssetPathIsNullAndClearedTextIsEmpty)
{
    mFields[6].value.text = "Pictures/Sky.png";
    const auto picture = Row(6);
    Frame(picture);
    // The clear mark is the row's last item.
    Click(picture, Centre(mItem));
    EXPECT_EQ(mFields[6].value.text, nullptr);
    EXPECT_EQ(mStrongest, FieldChange::Editing);
    // An unresolvable object name, a cleared STRING: an empty text, not null.
    mFields[5].value.text = "Old";
    const auto name = Row(5);
    Frame(name);
    Click(name, Centre(mItem));
    ImGui::GetIO().KeyCtrl = true;
    ImGui::GetIO().KeysDown['A'] = true;
    Frame(name);
    ImGui::GetIO().KeyCtrl = false;
    Press(0x08, name); // Backspace
    ASSERT_NE(mFields[5].value.text, nullptr);
    EXPECT_STREQ(mFields[5].value.text, "");
}

TEST_F(FieldRowTest, TextDatabaseRowDroppedOnATextStoresItsAddress)
{
    mFields[5].value.text = "Old";
    const auto name = Row(5);
    Frame(name);
    TextDatabaseRowPayload row{};
    std::snprintf(row.key, sizeof(row.key), "greeting");
    Drop(kTextDatabaseRowPayload, &row, sizeof(row), name, Centre(mItem));
    EXPECT_STREQ(mFields[5].value.text, "text:greeting");
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    // An empty key is ignored.
    mStrongest = FieldChange::None;
    TextDatabaseRowPayload empty{};
    Drop(kTextDatabaseRowPayload, &empty, sizeof(empty), name, Centre(mItem));
    EXPECT_EQ(mStrongest, FieldChange::None);
}

TEST_F(FieldRowTest, SameLineAndRuleRowsTakeNoLabel)
{
    const FieldInfo rows[] = {
        {1, "First", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
        {2, "Same", FieldType::SameLine, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
        {3, "Second", FieldType::Label, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
        {4, "Rule", FieldType::HorizontalRule, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    };
    const StructDescription kind{1, "Rows", "", 4, rows};
    FieldInstance* fields = Tvr::InitializeFields(kind);
    float firstY = 0.0f;
    float secondY = 0.0f;
    float ruleHeight = 0.0f;
    Frame(
        [&]
        {
            FieldRowContext context;
            context.fieldIndex = 0;
            FieldTable::DrawField(context, &kind, fields);
            firstY = ImGui::GetItemRectMin().y;
            context.fieldIndex = 1;
            EXPECT_EQ(FieldTable::DrawField(context, &kind, fields), FieldChange::None);
            context.fieldIndex = 2;
            FieldTable::DrawField(context, &kind, fields);
            secondY = ImGui::GetItemRectMin().y;
            const float before = ImGui::GetCursorPosY();
            context.fieldIndex = 3;
            FieldTable::DrawField(context, &kind, fields);
            ruleHeight = ImGui::GetCursorPosY() - before;
        });
    EXPECT_NEAR(secondY, firstY, ImGui::GetFontSize());
    EXPECT_LT(ruleHeight, ImGui::GetFontSize());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(fields[i].modified);
    }
    Tvr::FreeFields(fields, kind);
}

TEST_F(FieldRowTest, DynamicChoicesComeFromTheInstance)
{
    const FieldInfo rows[] = {
        {1, "Clip", FieldType::DynamicStringList, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f}};
    const StructDescription kind{3, "Clips", "", 1, rows};
    FieldInstance* fields = Tvr::InitializeFields(kind);
    const char* const clips[] = {"Walk", "Run", "Jump"};
    fields[0].dynamicChoices = clips;
    fields[0].dynamicChoicesSize = static_cast<int32_t>(sizeof(clips));
    auto draw = [&]
    {
        FieldRowContext context;
        mState = FieldTable::DrawField(context, &kind, fields);
        mStrongest = StrongerChange(mStrongest, mState);
        mItem = LastItem();
    };
    Frame(draw);
    Click(draw, Centre(mItem));
    Press(Tvr::Test::kKeyDown, draw);
    EXPECT_EQ(fields[0].value.integer, 1);
    EXPECT_TRUE(fields[0].modified);
    EXPECT_EQ(mStrongest, FieldChange::Committed);
    Press(Tvr::Test::kKeyEscape, draw);
    Tvr::FreeFields(fields, kind);
}

// The action editors the hooks stand for: one window per sequence.
std::map<uint64_t, std::string> sOpenEditors;
int sOpened = 0;

TEST_F(FieldRowTest, EditButtonOpensOneWindowPerSequenceAndFocusesIt)
{
    sOpenEditors.clear();
    sOpened = 0;
    FieldTable::ActionEditorHooks hooks;
    hooks.find = [](uint64_t sequence) -> const char*
    {
        const auto found = sOpenEditors.find(sequence);
        return found != sOpenEditors.end() ? found->second.c_str() : nullptr;
    };
    hooks.open = [](uint64_t sequence, uint64_t, const char* title)
    {
        ++sOpened;
        sOpenEditors[sequence] = std::string(title != nullptr ? title : "Actions") + "##editor";
    };
    FieldTable::SetActionEditorHooks(hooks);
    const FieldInfo rows[] = {{1, "Then", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f}};
    const StructDescription kind{2, "Branch", "", 1, rows};
    FieldInstance* fields = Tvr::InitializeFields(kind);
    fields[0].value.identifier = 77;
    auto draw = [&]
    {
        FieldRowContext context;
        mState = FieldTable::DrawField(context, &kind, fields);
        mStrongest = StrongerChange(mStrongest, mState);
        mItem = LastItem();
        for (const auto& [sequence, title] : sOpenEditors)
        {
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(400, 40));
            ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::End();
            ImGui::Begin("Form");
        }
    };
    Frame(draw);
    const ImVec2 button = Centre(mItem);
    Click(draw, button);
    EXPECT_EQ(sOpened, 1);
    EXPECT_EQ(sOpenEditors[77], "Then##editor");
    // Opening an editor changes nothing of the field: the scene is not marked modified by it.
    EXPECT_EQ(mStrongest, FieldChange::None);
    EXPECT_FALSE(fields[0].modified);
    Click(draw, button);
    Frame(draw);
    EXPECT_EQ(sOpened, 1);
    ASSERT_NE(GImGui->NavWindow, nullptr);
    EXPECT_STREQ(GImGui->NavWindow->Name, "Then##editor");
    Tvr::FreeFields(fields, kind);
}
} // namespace
