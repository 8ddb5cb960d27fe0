// The themed widgets driven by simulated ImGui input (mouse and keys through ImGuiIO), and goldens of the
// widget sheet in both themes.
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/shell/WidgetSheet.h"
#include "editor/windows/ImGui_BgFX.h"
#include "tests/support/HeadlessGpu.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace EditorWidgets;

// An ImGui context with the editor's fonts and light theme; each Frame runs one ImGui frame of a fixed
// time step, with the input set before it.
class Ui
{
public:
    Ui()
    {
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(false);
        ResetState();
        ImGui::GetIO().DisplaySize = ImVec2(480, 360);
    }
    ~Ui()
    {
        ResetState();
        ImGui_BgFX::destroy();
    }

    // Draws inside a window at (20, 20).
    void Frame(const std::function<void()>& draw, float step = 1.0f / 60.0f)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = step;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("Test", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        draw();
        ImGui::End();
        ImGui::Render();
        // Presses last one frame.
        for (bool& key : io.KeysDown)
        {
            key = false;
        }
    }
    void Mouse(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }
    // A press and a release, one frame each.
    void Click(const std::function<void()>& draw, float x, float y)
    {
        Mouse(x, y);
        ImGui::GetIO().MouseDown[0] = true;
        Frame(draw);
        ImGui::GetIO().MouseDown[0] = false;
        Frame(draw);
    }
    // A key pressed for one frame, then a frame with it up.
    void Press(int virtualKey, const std::function<void()>& draw)
    {
        ImGui::GetIO().KeysDown[virtualKey] = true;
        Frame(draw);
        Frame(draw);
    }
    void Type(const char* text) { ImGui::GetIO().AddInputCharactersUTF8(text); }
};

constexpr int kUp = 0x26;
constexpr int kDown = 0x28;

// Opaque colours, so that every background shows in the draw list.
RowColors Colors()
{
    return {ImVec4(0, 0, 0, 1),          ImVec4(0.2f, 0, 0, 1),    ImVec4(1, 1, 1, 1),
            ImVec4(0.9f, 0.9f, 0.9f, 1), ImVec4(0.8f, 0.8f, 1, 1), ImVec4(0, 0.4f, 0.9f, 1)};
}

// Vertices the call added to the current window's draw list.
int VerticesOf(const std::function<void()>& call)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    call();
    return list->VtxBuffer.Size - before;
}

TEST(WidgetsTest, SelectableBackgrounds)
{
    Ui ui;
    ui.Mouse(400, 340); // away from everything
    int plain = 0;
    int idle = 0;
    int selected = 0;
    int pressedCount = 0;
    auto draw = [&]
    {
        plain = VerticesOf([] { Selectable("Row A", LabelPlain, false, 0, Colors()); });
        idle = VerticesOf([] { Selectable("Row B", LabelPlain, false, 0, Colors(), ImVec2(0, 0), true); });
        selected = VerticesOf([] { Selectable("Row C", LabelPlain, true, 0, Colors()); });
        if (Selectable("Row D", LabelPlain, false, 0, Colors()))
        {
            ++pressedCount;
        }
    };
    ui.Frame(draw);
    ui.Frame(draw);
    // Same text length: the idle and the selected rows add a background, the plain one none.
    EXPECT_GT(idle, plain);
    EXPECT_EQ(selected, idle);
    // Clicking row D (the fourth row) presses it once.
    const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    const float y = 20 + ImGui::GetStyle().WindowPadding.y + rowHeight * 3.5f;
    ui.Click(draw, 60, y);
    EXPECT_EQ(pressedCount, 1);
    // Hovered: a background appears.
    int hovered = 0;
    ui.Mouse(60, 20 + ImGui::GetStyle().WindowPadding.y + rowHeight * 0.5f);
    ui.Frame([&] { hovered = VerticesOf([] { Selectable("Row A", LabelPlain, false, 0, Colors()); }); });
    EXPECT_GT(hovered, plain);
}

TEST(WidgetsTest, PillsArrowsAndTags)
{
    Ui ui;
    ui.Frame(
        []
        {
            EXPECT_EQ(VerticesOf([] { DrawPillText(ImVec2(30, 30), "##hidden", IM_COL32_WHITE); }), 0);
            EXPECT_GT(VerticesOf([] { DrawPillText(ImVec2(30, 30), "Shown##id", IM_COL32_WHITE); }), 0);
            for (int32_t direction = -1; direction <= 4; ++direction)
            {
                // Two lines whatever the direction.
                EXPECT_GT(
                    VerticesOf(
                        [&]
                        { DrawArrow(ImGui::GetWindowDrawList(), ImVec2(40, 40), IM_COL32_WHITE, direction, 1.0f); }),
                    0);
            }
            const ImVec2 before = ImGui::GetCursorScreenPos();
            ColorTag("Tag", ImVec4(1, 0, 0, 1), ImVec4(1, 1, 1, 1));
            const ImVec2 s = ImGui::CalcTextSize("Tag");
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, s.x + 12.0f);
            EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, s.y + 6.0f);
            EXPECT_GT(ImGui::GetCursorScreenPos().y, before.y);
        });
}

// What a call drew in one colour (RGB) with the atlas's white pixel, the way solid shapes are drawn: the
// vertices that show, and those of them left of x (a row's arrow column).
struct SolidShapes
{
    int visible = 0;
    int leftOf = 0;
};
SolidShapes SolidVerticesOf(const std::function<void()>& call, ImU32 colour, float x)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    call();
    SolidShapes shapes;
    const ImVec2 white = list->_Data->TexUvWhitePixel;
    for (int i = before; i < list->VtxBuffer.Size; ++i)
    {
        const ImDrawVert& v = list->VtxBuffer[i];
        if ((v.col & IM_COL32_A_MASK) != 0 && (v.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK) &&
            v.uv.x == white.x && v.uv.y == white.y)
        {
            ++shapes.visible;
            shapes.leftOf += v.pos.x < x ? 1 : 0;
        }
    }
    return shapes;
}

// Visible vertices of a colour (any texture coordinates) that a call added left of x.
int VerticesLeftOf(const std::function<void()>& call, ImU32 colour, float x)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    call();
    int count = 0;
    for (int i = before; i < list->VtxBuffer.Size; ++i)
    {
        const ImDrawVert& v = list->VtxBuffer[i];
        count +=
            (v.col & IM_COL32_A_MASK) != 0 && (v.col & ~IM_COL32_A_MASK) == (colour & ~IM_COL32_A_MASK) && v.pos.x < x
                ? 1
                : 0;
    }
    return count;
}

TEST(WidgetsTest, MenusAndTreeNodesDrawChevronsAndRoundedRows)
{
    Ui ui;
    const ImU32 text = ImGui::GetColorU32(Colors().text);
    const ImU32 hoveredBackground = ImGui::GetColorU32(Colors().backgroundHovered);
    // ImGui's own tree node draws a filled triangle in the text colour; the editor's a chevron of lines.
    ui.Mouse(400, 340);
    ui.Frame(
        [&]
        {
            const float column = ImGui::GetCursorScreenPos().x + ImGui::GetFontSize();
            EXPECT_GT(SolidVerticesOf([] { ImGui::TreeNodeEx("Plain", ImGuiTreeNodeFlags_NoTreePushOnOpen); },
                                      ImGui::GetColorU32(ImGuiCol_Text), column)
                          .leftOf,
                      0);
            for (const ImGuiTreeNodeFlags flags :
                 {ImGuiTreeNodeFlags(0), ImGuiTreeNodeFlags(ImGuiTreeNodeFlags_DefaultOpen),
                  ImGuiTreeNodeFlags(ImGuiTreeNodeFlags_Framed)})
            {
                SCOPED_TRACE(flags);
                auto node = [&] { TreeNodeEx("Node", Colors(), flags | ImGuiTreeNodeFlags_NoTreePushOnOpen); };
                EXPECT_EQ(SolidVerticesOf(node, text, column).visible, 0);
                ImGui::PushID(1);
                EXPECT_GT(VerticesLeftOf(node, text, column), 0);
                ImGui::PopID();
            }
            // A leaf keeps no arrow at all.
            EXPECT_EQ(VerticesLeftOf([] { TreeNodeEx("Leaf", Colors(), ImGuiTreeNodeFlags_Leaf); }, text,
                                     ImGui::GetCursorScreenPos().x + ImGui::GetFontSize()),
                      0);
            ImGui::TreePop();
        });

    // A sub-menu row, hovered: its background is rounded (more than a rectangle's four corners) and its
    // arrow a chevron.
    const float y = 20 + ImGui::GetStyle().WindowPadding.y + ImGui::GetFontSize() * 0.5f;
    ui.Mouse(60, y);
    SolidShapes background;
    SolidShapes arrow;
    bool backgroundFirst = false;
    auto menu = [&]
    {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int firstVertex = list->VtxBuffer.Size;
        const int firstIndex = list->IdxBuffer.Size;
        background = SolidVerticesOf(
            [&]
            {
                arrow = SolidVerticesOf(
                    [&]
                    {
                        if (BeginMenuEx("More", Colors(), nullptr, true))
                        {
                            ImGui::EndMenu();
                        }
                    },
                    text, 1000.0f);
            },
            hoveredBackground, 1000.0f);
        // The background is drawn under the label: its triangles come first.
        const ImVec2 white = list->_Data->TexUvWhitePixel;
        for (int i = firstIndex; i < list->IdxBuffer.Size; ++i)
        {
            const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[i] + list->CmdBuffer.back().VtxOffset];
            if (int(list->IdxBuffer[i]) >= firstVertex && (v.col & IM_COL32_A_MASK) != 0)
            {
                backgroundFirst = v.uv.x == white.x && v.uv.y == white.y;
                break;
            }
        }
    };
    ui.Frame(menu);
    ui.Frame(menu);
    EXPECT_GT(background.visible, 4);
    EXPECT_EQ(arrow.visible, 0);
    EXPECT_TRUE(backgroundFirst);
}

TEST(WidgetsTest, TypeAheadPicksTheLongestPrefixAndForgets)
{
    Ui ui;
    const char* const items[] = {"Apple", "Banana", "Bar"};
    int32_t match = -2;
    auto frame = [&](const char* typed, float step)
    {
        if (typed != nullptr)
        {
            ui.Type(typed);
        }
        ui.Frame([&] { match = TypeAheadMatch("Fruit", items, 3); }, step);
    };
    frame(nullptr, 0.016f);
    EXPECT_EQ(match, -1);
    frame("b", 0.016f);
    EXPECT_EQ(match, 1);
    frame("a", 0.1f);
    EXPECT_EQ(match, 1); // "ba": Banana and Bar tie, the first wins
    frame("r", 0.1f);
    EXPECT_EQ(match, 2);
    // More than half a second without typing: forgotten.
    frame(nullptr, 0.3f);
    frame(nullptr, 0.3f);
    frame("a", 0.016f);
    EXPECT_EQ(match, 0);
    // Characters other than letters, digits and space are ignored; another combo starts afresh.
    frame("-", 0.016f);
    EXPECT_EQ(match, 0);
    ui.Type("z");
    ui.Frame([&] { match = TypeAheadMatch("Other", items, 3); });
    EXPECT_EQ(match, -1);
    ui.Frame([&] { match = TypeAheadMatch("Other", items, 0); });
    EXPECT_EQ(match, -1);
}

TEST(WidgetsTest, SearchableComboArrowsWrap)
{
    Ui ui;
    const char* const items[] = {"Apple", "Banana", "Bar"};
    int32_t current = 0;
    auto draw = [&]
    {
        ImGui::SetNextItemWidth(120);
        searchableCombo("Fruit", items[current], &current, items, 3, false, Colors());
    };
    ui.Frame(draw);
    ui.Click(draw, 50, 30); // opens the popup
    bool open = false;
    ui.Frame(
        [&]
        {
            open = IsSearchableComboOpen("Fruit");
            draw();
        });
    EXPECT_TRUE(open);
    ui.Press(kUp, draw);
    EXPECT_EQ(current, 2);
    ui.Press(kDown, draw);
    EXPECT_EQ(current, 0);
    ui.Press(kDown, draw);
    EXPECT_EQ(current, 1);
    // Out-of-range and empty lists come to no harm.
    int32_t wild = 42;
    ui.Frame([&] { searchableCombo("Wild", "?", &wild, items, 3, false, Colors()); });
    int32_t none = 0;
    ui.Frame([&] { searchableCombo("None", "", &none, items, 0, true, Colors()); });
    EXPECT_EQ(none, 0);
}

TEST(WidgetsTest, SearchableComboTypingPicksTheLastPrefixMatch)
{
    Ui ui;
    const char* const items[] = {"bar", "Bark"};
    int32_t current = 0;
    bool changed = false;
    auto draw = [&]
    {
        ImGui::SetNextItemWidth(120);
        changed = searchableCombo("Dog", items[current], &current, items, 2, true, Colors()) || changed;
    };
    ui.Frame(draw);
    // A double click on the box turns it into a text field.
    ui.Mouse(50, 30);
    for (int click = 0; click < 2; ++click)
    {
        ImGui::GetIO().MouseDown[0] = true;
        ui.Frame(draw);
        ImGui::GetIO().MouseDown[0] = false;
        ui.Frame(draw);
    }
    ui.Frame(draw);
    ui.Type("b");
    ui.Frame(draw);
    ui.Frame(draw);
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(changed);
}

TEST(WidgetsTest, MultiComboTogglesChecks)
{
    Ui ui;
    const char* const items[] = {"One", "Two", "Three"};
    bool checked[3] = {false, true, false};
    int32_t current = 0;
    auto draw = [&]
    {
        ImGui::SetNextItemWidth(120);
        searchableComboMulti("Set", "Some", &current, checked, items, 3, false, Colors());
    };
    ui.Frame(draw);
    ui.Click(draw, 50, 30); // open
    ui.Frame(draw);
    // Click the row of "Two" in the popup.
    ImGuiWindow* popup = ImGui::FindWindowByName("##TvrCombo_00");
    ASSERT_NE(popup, nullptr);
    const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    const float y = popup->Pos.y + ImGui::GetStyle().WindowPadding.y + rowHeight * 1.5f;
    ui.Click(draw, popup->Pos.x + 30, y);
    EXPECT_FALSE(checked[1]);
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(checked[0] == false && checked[2] == false);
}

TEST(WidgetsTest, ComboPopupLinesTheSelectionUpWithTheBox)
{
    Ui ui;
    const char* const items[] = {"A", "B", "C", "D", "E"};
    int32_t selected = 2;
    ImRect box;
    auto draw = [&]
    {
        ImGui::SetCursorScreenPos(ImVec2(60, 160));
        ImGui::SetNextItemWidth(100);
        if (BeginCombo("Letters", items[selected], LabelPlain, 5, selected))
        {
            for (int32_t i = 0; i < 5; ++i)
            {
                Selectable(items[i], LabelPlain, i == selected, 0, Colors());
            }
            EndCombo();
        }
        box = ImRect(ImVec2(60, 160), ImVec2(160, 160 + ImGui::GetFrameHeight()));
    };
    ui.Frame(draw);
    ui.Click(draw, 80, 165);
    ui.Frame(draw);
    ui.Frame(draw);
    ImGuiWindow* popup = ImGui::FindWindowByName("##TvrCombo_00");
    ASSERT_NE(popup, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float h2 = (ImGui::GetFontSize() + style.ItemSpacing.y) * 2 - style.ItemSpacing.y + style.WindowPadding.y * 2;
    EXPECT_FLOAT_EQ(popup->Pos.y, box.Min.y - (h2 - (2 * style.WindowPadding.y + style.ItemSpacing.y) * 0.5f));
    EXPECT_FLOAT_EQ(popup->Pos.x, box.Min.x);
    EXPECT_FLOAT_EQ(popup->Scroll.y, 0.0f);

    // Near the top of the screen: at the top, scrolled so that the selection stays level with the box,
    // and at least 200 pixels tall.
    const char* const many[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"};
    int32_t deep = 12;
    auto high = [&]
    {
        ImGui::SetCursorScreenPos(ImVec2(60, 40));
        ImGui::SetNextItemWidth(100);
        if (BeginCombo("Numbers", many[deep], LabelPlain, 15, deep))
        {
            for (int32_t i = 0; i < 15; ++i)
            {
                Selectable(many[i], LabelPlain, i == deep, 0, Colors());
            }
            EndCombo();
        }
    };
    ui.Click(high, 500, 500); // close the first popup
    ui.Frame(high);
    ui.Click(high, 80, 45);
    for (int i = 0; i < 3; ++i)
    {
        ui.Frame(high);
    }
    popup = ImGui::FindWindowByName("##TvrCombo_00");
    ASSERT_NE(popup, nullptr);
    // The screen's top as popups may use it (inside the safe-area padding).
    EXPECT_FLOAT_EQ(popup->Pos.y, ImGui::GetStyle().DisplaySafeAreaPadding.y);
    EXPECT_GE(popup->Size.y, 200.0f);
    EXPECT_GT(popup->Scroll.y, 0.0f);
    // Scrolling by hand stays while the popup stays open with the same selection.
    ImGui::SetScrollY(popup, 0.0f);
    ui.Frame(high);
    ui.Frame(high);
    EXPECT_FLOAT_EQ(popup->Scroll.y, 0.0f);
}

TEST(WidgetsTest, ButtonStripPressesAndRespectsDisabledButtons)
{
    Ui ui;
    const char* const labels[] = {"Left", "Middle", "Right"};
    const bool enabled[] = {true, true, false};
    int32_t selected = 0;
    bool pressed = false;
    ImVec2 origin;
    auto draw = [&]
    {
        origin = ImGui::GetCursorScreenPos();
        pressed =
            ButtonStrip("Strip", &selected, labels, 3, 4.0f, 2.0f, 0.0f, true, ImVec2(0, 0), 0, enabled) || pressed;
    };
    ui.Frame(draw);
    const float left = ImGui::CalcTextSize("Left").x + ImGui::GetStyle().FramePadding.x * 2 + 2.0f;
    const float middle = ImGui::CalcTextSize("Middle").x + ImGui::GetStyle().FramePadding.x * 2 + 4.0f;
    ui.Click(draw, origin.x + left + middle * 0.5f, origin.y + 5);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(selected, 1);
    pressed = false;
    ui.Click(draw, origin.x + left + middle + 10, origin.y + 5); // the disabled one
    EXPECT_FALSE(pressed);
    EXPECT_EQ(selected, 1);
    const char* const one[] = {"Only"};
    ui.Frame([&] { EXPECT_FALSE(ButtonStrip("One", &selected, one, 1, 0, 0, 0, false)); });
    ui.Frame([&] { EXPECT_FALSE(ButtonStrip("Empty", &selected, one, 0, 0, 0, 0, false)); });
}

// The corners of a strip's outline that are drawn square: a vertex of the button colour lies on them (a
// rounded corner has none within pixels of there). On them within a hundredth of a pixel: the anti-aliased
// fill offsets its vertices by normals from an approximate reciprocal square root, whose last bits differ
// from one processor to another.
struct StripCorners
{
    bool topLeft = false;
    bool topRight = false;
    bool bottomRight = false;
};
StripCorners SquareCornersOf(const std::function<void()>& call)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    call();
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Button) & ~IM_COL32_A_MASK;
    ImVec2 min(FLT_MAX, FLT_MAX);
    ImVec2 max(-FLT_MAX, -FLT_MAX);
    std::vector<ImVec2> points;
    for (int i = before; i < list->VtxBuffer.Size; ++i)
    {
        const ImDrawVert& v = list->VtxBuffer[i];
        if ((v.col & ~IM_COL32_A_MASK) == colour && (v.col & IM_COL32_A_MASK) != 0)
        {
            points.push_back(v.pos);
            min = ImMin(min, v.pos);
            max = ImMax(max, v.pos);
        }
    }
    auto at = [](const ImVec2& p, float x, float y)
    { return std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f; };
    StripCorners corners;
    for (const ImVec2& p : points)
    {
        corners.topLeft = corners.topLeft || at(p, min.x, min.y);
        corners.topRight = corners.topRight || at(p, max.x, min.y);
        corners.bottomRight = corners.bottomRight || at(p, max.x, max.y);
    }
    return corners;
}

TEST(WidgetsTest, ButtonStripRoundsOnlyItsOuterCorners)
{
    Ui ui;
    ui.Mouse(400, 340);
    const char* const labels[] = {"Left", "Middle", "Right"};
    int32_t selected = -1;
    StripCorners three;
    StripCorners one;
    ui.Frame(
        [&]
        {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
            three = SquareCornersOf([&] { ButtonStrip("Three", &selected, labels, 3, 0, 0, 0, false); });
            one = SquareCornersOf([&] { ButtonStrip("One", &selected, labels, 1, 0, 0, 0, false); });
            ImGui::PopStyleVar();
        });
    EXPECT_FALSE(three.topLeft);
    EXPECT_FALSE(three.topRight);
    // One button is the first: rounded on the left only.
    EXPECT_FALSE(one.topLeft);
    EXPECT_TRUE(one.topRight);
    EXPECT_TRUE(one.bottomRight);
}

TEST(WidgetsTest, ClickToEditMovesBetweenFields)
{
    Ui ui;
    std::string first = "First";
    std::string second = "Second";
    ImGuiID firstId = 0;
    ImGuiID secondId = 0;
    auto draw = [&]
    {
        ImGui::SetNextItemWidth(150);
        ClickToEditText("##first", first, LabelPlain, ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1));
        firstId = ImGui::GetID("##first");
        ImGui::SetNextItemWidth(150);
        ClickToEditText("##second", second, LabelPill, ImVec4(0, 0, 0, 1), ImVec4(1, 1, 1, 1));
        secondId = ImGui::GetID("##second");
    };
    ui.Frame(draw);
    EXPECT_EQ(ClickToEditField(), 0u);
    const float rowHeight = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    ui.Click(draw, 60, 20 + ImGui::GetStyle().WindowPadding.y + 5);
    EXPECT_EQ(ClickToEditField(), firstId);
    ui.Frame(draw); // the first field takes the keyboard
    ui.Click(draw, 60, 20 + ImGui::GetStyle().WindowPadding.y + rowHeight + 5);
    ui.Frame(draw);
    EXPECT_EQ(ClickToEditField(), secondId);
    // Typing edits the field being edited.
    ui.Click(draw, 60, 20 + ImGui::GetStyle().WindowPadding.y + rowHeight + 5);
    ui.Type("!");
    ui.Frame(draw);
    EXPECT_NE(second.find('!'), std::string::npos) << second;
}

TEST(WidgetsTest, ToggleFlips)
{
    Ui ui;
    bool value = false;
    auto draw = [&] { Toggle("Switch", &value); };
    ui.Frame(draw);
    ui.Click(draw, 30, 28);
    EXPECT_TRUE(value);
    ui.Click(draw, 30, 28);
    EXPECT_FALSE(value);
}

// The widget sheet rendered headless in each theme.
TEST(WidgetsTest, WidgetSheetGoldens)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        Tvr::Test::HeadlessGpu gpu(420, 300);
        ASSERT_TRUE(gpu.Started());
        ImGui_BgFX::create(1.0f);
        ImGui_BgFX::AddMergedFonts();
        ApplyEditorStyle(dark);
        ResetState();
        WidgetSheetState state;
        for (int frame = 0; frame < 3; ++frame)
        {
            ImGui_BgFX::BeginFrame(420, 300, 0);
            DrawMainMenuBar(state);
            DrawWidgetSheet(state);
            ImGui_BgFX::EndFrame();
            Tvr::Gpu::frame();
        }
        EXPECT_TRUE(Tvr::Test::MatchesGolden(gpu.Window(), std::string(TVR_SOURCE_DIR) + "/tests/editor/data",
                                             dark ? "widget_sheet_dark" : "widget_sheet_light"));
        ImGui_BgFX::destroy();
    }
}
} // namespace
