#pragma once
// The editor's look: ImGui's style metrics and colours for the light or the dark mode, and the editor's
// own palette of 63 colours (rows, links, reference colours, debug log kinds, action categories, ...),
// the on/off toggle's configuration and the drop-shadow settings. ImGui 1.86 has 53 style colours: the
// ten it lacks (InputTextCursor, CheckboxSelectedBg, the two tab overlines, the two docking colours,
// TextLink, TreeLines, DragDropTargetBg, UnsavedMarker) are kept in the style table here, which widgets
// read through EditorTheme::GetStyleColor. Main thread only.

#include <cstdint>

struct ThemeColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    bool operator==(const ThemeColor&) const = default;
};

// The style colours by the editor's own index (63 of them).
enum class StyleColor : int32_t
{
    Text,
    TextDisabled,
    WindowBg,
    ChildBg,
    PopupBg,
    Border,
    BorderShadow,
    FrameBg,
    FrameBgHovered,
    FrameBgActive,
    TitleBg,
    TitleBgActive,
    TitleBgCollapsed,
    MenuBarBg,
    ScrollbarBg,
    ScrollbarGrab,
    ScrollbarGrabHovered,
    ScrollbarGrabActive,
    CheckMark,
    CheckboxSelectedBg,
    SliderGrab,
    SliderGrabActive,
    Button,
    ButtonHovered,
    ButtonActive,
    Header,
    HeaderHovered,
    HeaderActive,
    Separator,
    SeparatorHovered,
    SeparatorActive,
    ResizeGrip,
    ResizeGripHovered,
    ResizeGripActive,
    InputTextCursor,
    TabHovered,
    Tab,
    TabSelected,
    TabSelectedOverline,
    TabDimmed,
    TabDimmedSelected,
    TabDimmedSelectedOverline,
    DockingPreview,
    DockingEmptyBg,
    PlotLines,
    PlotLinesHovered,
    PlotHistogram,
    PlotHistogramHovered,
    TableHeaderBg,
    TableBorderStrong,
    TableBorderLight,
    TableRowBg,
    TableRowBgAlt,
    TextLink,
    TextSelectedBg,
    TreeLines,
    DragDropTarget,
    DragDropTargetBg,
    UnsavedMarker,
    NavCursor,
    NavWindowingHighlight,
    NavWindowingDimBg,
    ModalWindowDimBg,
    Count
};

// The on/off toggle's look, shared by every toggle (and the menu's check items).
struct ToggleStateStyle
{
    // Frame border, frame shadow, knob border, knob shadow.
    float thickness[4] = {0.0f, 2.0f, 0.0f, 2.0f};
    float knobInset[4] = {1.08f, 1.08f, 1.08f, 1.08f}; // top, left, bottom, right
    float knobOffset[2] = {0.0f, 0.0f};
    // Knob, knob hover, frame, frame hover, frame border, frame shadow, knob border, knob shadow,
    // accessibility glyph.
    ThemeColor palette[9];
};

struct ToggleConfig
{
    static constexpr int32_t kAnimated = 1;
    static constexpr int32_t kBorderedFrame = 8;
    static constexpr int32_t kBorderedKnob = 16;
    int32_t flags = kAnimated;
    int32_t accessibilityStyle = 1;
    float animationDuration = 0.1f;
    float frameRounding = 1.0f;
    float knobRounding = 1.0f;
    float widthRatio = 1.618034f;
    float width = 27.54f;
    float height = 16.74f;
    ToggleStateStyle on;
    ToggleStateStyle off;
};

class EditorTheme
{
public:
    static constexpr int32_t kColourCount = 63;

    // Out-of-range indexes read as transparent black and write nothing.
    static ThemeColor GetColor(int32_t index);
    static void SetColor(int32_t index, const ThemeColor& color);
    // Categories 1 to 8 give colours 45 to 52; anything else colour 44.
    static ThemeColor GetActionCategoryColor(int32_t category);
    static bool IsDark();
    static void GetShadowSettings(float& size, int32_t& alpha);
    static ToggleConfig GetToggleConfig();
    // Half of the colour (opaque), and that half lightened by 0.5: the lighter is second in the light
    // theme and first in the dark one.
    static void SplitShades(const ThemeColor& color, ThemeColor& first, ThemeColor& second);
    // The style colour of the current mode, the ten ImGui lacks included.
    static ThemeColor GetStyleColor(StyleColor color);
};

// Sets ImGui's style metrics and colours for the mode and loads the theme's palette, toggle configuration
// and the style colours ImGui lacks. Needs a current ImGui context.
void ApplyEditorStyle(bool dark);
