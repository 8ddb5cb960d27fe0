// The panes' widget kit and the rich text field, driven by simulated ImGui input.
#include "editor/shell/PaneWidgets.h"
#include "tests/editor/FieldFixture.h"

#include <string>

namespace
{
using namespace Tvr::Test;

class PaneWidgetsTest : public FieldFormTest
{
protected:
    ImRect mItem;
};

TEST_F(PaneWidgetsTest, HeadersTogglesAndStoredIntegers)
{
    bool pressed = false;
    bool open = false;
    int32_t stored = 0;
    ImVec2 closeMark;
    auto draw = [&]
    {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const ImVec2 start = ImGui::GetCursorScreenPos();
        pressed = PaneWidgets::ClosableSectionHeader("Not closable", false) || pressed;
        closeMark = ImVec2(window->InnerRect.Max.x - ImGui::GetStyle().FramePadding.x - 6.0f,
                           start.y + ImGui::GetFrameHeight() * 0.5f);
        open = PaneWidgets::ArrowToggle("Details", true);
        mItem = LastItem();
        stored = PaneWidgets::GetStoredInt("Count", 7);
    };
    Frame(draw);
    EXPECT_TRUE(open);
    EXPECT_EQ(stored, 7);
    Click(draw, closeMark);
    EXPECT_FALSE(pressed);
    // The toggle flips; another window keeps a flag of its own under the same name.
    Click(draw, Centre(mItem));
    EXPECT_FALSE(open);
    bool other = false;
    Frame([&] { other = PaneWidgets::ArrowToggle("Details", true); }, 0.0f, 1.0f / 60.0f, "Other");
    EXPECT_TRUE(other);
    Frame(
        [&]
        {
            PaneWidgets::SetStoredInt("Count", 3);
            EXPECT_EQ(PaneWidgets::GetStoredInt("Count", 7), 3);
        });
}

TEST_F(PaneWidgetsTest, PlusMinusAndQuickFilter)
{
    int32_t result = 0;
    bool minusEnabled = false;
    auto buttons = [&]
    {
        const int32_t r = PaneWidgets::PlusMinusButtons("Rows", true, minusEnabled);
        result = r != 0 ? r : result;
        mItem = LastItem();
    };
    Frame(buttons);
    // The strip's last button is "-": disabled, it never answers -1.
    Click(buttons, ImVec2(mItem.Max.x - 4.0f, mItem.GetCenter().y));
    EXPECT_EQ(result, 0);
    Click(buttons, ImVec2(mItem.Min.x - 8.0f, mItem.GetCenter().y));
    EXPECT_EQ(result, 1);

    std::string filter;
    bool changed = false;
    auto row = [&] { changed = PaneWidgets::QuickFilter("##filter", filter, "Find", true) || changed; };
    Frame(row);
    // The clear mark is the row's last item before the separator: find it by the input's right end.
    ImGuiWindow* window = ImGui::FindWindowByName("Form");
    ASSERT_NE(window, nullptr);
    const ImVec2 clear(window->InnerRect.Max.x - ImGui::GetStyle().WindowPadding.x - 6.0f,
                       window->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetFrameHeight() * 0.5f + 2.0f);
    Click(row, clear);
    EXPECT_FALSE(changed); // nothing to clear
    filter = "abc";
    Click(row, clear);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(filter.empty());
}

TEST_F(PaneWidgetsTest, RichFieldReportsOnEnterAndWhenAnotherFieldTakesOver)
{
    std::string first = "Hello";
    std::string second = "World";
    int reports = 0;
    ImRect firstBox;
    ImRect secondBox;
    auto draw = [&]
    {
        std::string out;
        if (CollapsibleRichTextField("##first", first.c_str(), kRichReferenceMode, 200.0f, 1, 1, out))
        {
            first = out;
            ++reports;
        }
        firstBox = LastItem();
        if (CollapsibleRichTextField("##second", second.c_str(), kRichReferenceMode, 200.0f, 1, 3, out))
        {
            second = out;
            ++reports;
        }
        secondBox = LastItem();
    };
    Frame(draw);
    Click(draw, Centre(firstBox));
    EXPECT_TRUE(IsRichTextEditActive("##first"));
    Frame(draw);
    Press(0x23, draw); // End: the field starts with its text selected
    Type("!", draw);
    // Typing reports nothing in rich mode; Enter in a one-line field ends the edit and reports.
    EXPECT_EQ(reports, 0);
    Press(kKeyEnter, draw);
    EXPECT_EQ(first, "Hello!");
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(IsRichTextEditActive("##first"));
    // An edit left by clicking another rich field is reported, not lost.
    Click(draw, Centre(firstBox));
    Frame(draw);
    Press(0x23, draw);
    Type("?", draw);
    Click(draw, Centre(secondBox));
    Frame(draw);
    EXPECT_EQ(first, "Hello!?");
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(IsRichTextEditActive("##second"));
}

TEST_F(PaneWidgetsTest, PreviewStopsAtItsLastLineWithAnEllipsis)
{
    Frame(
        [&]
        {
            const char* text = "one two three four five six seven eight nine ten eleven twelve";
            Tvr::TextMarkupTags tags;
            Tvr::ParseTextMarkup(tags, text);
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int before = list->VtxBuffer.Size;
            const ImVec2 top = ImGui::GetCursorScreenPos();
            const float line = ImGui::GetFontSize();
            DrawRichTextPreview(list, text, tags.records, tags.count, top, 80.0f, line, 2);
            float lowest = top.y;
            for (int i = before; i < list->VtxBuffer.Size; ++i)
            {
                lowest = std::max(lowest, list->VtxBuffer[i].pos.y);
            }
            EXPECT_GT(list->VtxBuffer.Size, before);
            EXPECT_LE(lowest, top.y + 2.0f * line + 1.0f);
            Tvr::FreeTextMarkupTags(tags);
        });
}
} // namespace
