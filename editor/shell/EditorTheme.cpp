#include "editor/shell/EditorTheme.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <utility>

namespace
{
struct ColourPair
{
    ThemeColor light;
    ThemeColor dark;
};

// ImGui style colours by our own index: light, dark.
const ColourPair kStyleColours[int(StyleColor::Count)] = {
    {{0.0f, 0.0f, 0.0f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.85f}},     // 0 Text
    {{0.0f, 0.0f, 0.0f, 0.25f}, {1.0f, 1.0f, 1.0f, 0.25f}},     // 1 TextDisabled
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 2 WindowBg
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 3 ChildBg
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 4 PopupBg
    {{0.74f, 0.74f, 0.74f, 1.0f}, {0.38f, 0.38f, 0.38f, 1.0f}}, // 5 Border
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},       // 6 BorderShadow
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 7 FrameBg
    {{0.96f, 0.96f, 0.96f, 1.0f}, {0.16f, 0.16f, 0.16f, 1.0f}}, // 8 FrameBgHovered
    {{0.92f, 0.92f, 0.92f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}},    // 9 FrameBgActive
    {{0.95f, 0.95f, 0.95f, 1.0f}, {0.17f, 0.17f, 0.17f, 1.0f}}, // 10 TitleBg
    {{0.95f, 0.95f, 0.95f, 1.0f}, {0.17f, 0.17f, 0.17f, 1.0f}}, // 11 TitleBgActive
    {{0.95f, 0.95f, 0.95f, 1.0f}, {0.17f, 0.17f, 0.17f, 1.0f}}, // 12 TitleBgCollapsed
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 13 MenuBarBg
    {{1.0f, 1.0f, 1.0f, 0.0f}, {0.12f, 0.12f, 0.12f, 0.0f}},    // 14 ScrollbarBg
    {{0.0f, 0.0f, 0.0f, 0.26f}, {1.0f, 1.0f, 1.0f, 0.25f}},     // 15 ScrollbarGrab
    {{0.0f, 0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.55f}},      // 16 ScrollbarGrabHovered
    {{0.0f, 0.0f, 0.0f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.85f}},     // 17 ScrollbarGrabActive
    {{0.0f, 0.48f, 1.0f, 1.0f}, {0.0f, 0.48f, 1.0f, 1.0f}},     // 18 CheckMark
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 19 CheckboxSelectedBg
    {{0.0f, 0.0f, 0.0f, 0.4f}, {1.0f, 1.0f, 1.0f, 0.7f}},       // 20 SliderGrab
    {{0.7f, 0.84f, 1.0f, 1.0f}, {0.25f, 0.39f, 0.55f, 1.0f}},   // 21 SliderGrabActive
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.25f}},      // 22 Button
    {{0.95f, 0.95f, 0.95f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.25f}},   // 23 ButtonHovered
    {{0.7f, 0.84f, 1.0f, 1.0f}, {0.25f, 0.39f, 0.55f, 1.0f}},   // 24 ButtonActive
    {{0.86f, 0.86f, 0.86f, 1.0f}, {0.27f, 0.27f, 0.27f, 1.0f}}, // 25 Header
    {{0.0f, 0.39f, 0.88f, 0.6f}, {0.0f, 0.35f, 0.82f, 0.6f}},   // 26 HeaderHovered
    {{0.0f, 0.39f, 0.88f, 1.0f}, {0.0f, 0.35f, 0.82f, 1.0f}},   // 27 HeaderActive
    {{0.0f, 0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 1.0f, 0.1f}},       // 28 Separator
    {{0.74f, 0.74f, 0.74f, 1.0f}, {0.38f, 0.38f, 0.38f, 1.0f}}, // 29 SeparatorHovered
    {{0.74f, 0.74f, 0.74f, 1.0f}, {0.38f, 0.38f, 0.38f, 1.0f}}, // 30 SeparatorActive
    {{1.0f, 1.0f, 1.0f, 0.0f}, {0.12f, 0.12f, 0.12f, 0.0f}},    // 31 ResizeGrip
    {{1.0f, 1.0f, 1.0f, 0.0f}, {0.12f, 0.12f, 0.12f, 0.0f}},    // 32 ResizeGripHovered
    {{1.0f, 1.0f, 1.0f, 0.0f}, {0.12f, 0.12f, 0.12f, 0.0f}},    // 33 ResizeGripActive
    {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},       // 34 InputTextCursor
    {{0.96f, 0.96f, 0.96f, 1.0f}, {0.16f, 0.16f, 0.16f, 1.0f}}, // 35 TabHovered
    {{0.91f, 0.91f, 0.91f, 1.0f}, {0.21f, 0.21f, 0.21f, 1.0f}}, // 36 Tab
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 37 TabSelected
    {{0.0f, 0.48f, 1.0f, 1.0f}, {0.0f, 0.48f, 1.0f, 1.0f}},     // 38 TabSelectedOverline
    {{0.87f, 0.87f, 0.87f, 1.0f}, {0.25f, 0.25f, 0.25f, 1.0f}}, // 39 TabDimmed
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.07f, 0.07f, 0.07f, 1.0f}},    // 40 TabDimmedSelected
    {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},       // 41 TabDimmedSelectedOverline
    {{0.0f, 0.48f, 1.0f, 0.35f}, {0.0f, 0.48f, 1.0f, 0.35f}},   // 42 DockingPreview
    {{0.59f, 0.59f, 0.59f, 0.9f}, {0.16f, 0.16f, 0.16f, 1.0f}}, // 43 DockingEmptyBg
    {{0.0f, 0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.55f}},      // 44 PlotLines
    {{0.0f, 0.48f, 1.0f, 1.0f}, {0.0f, 0.48f, 1.0f, 1.0f}},     // 45 PlotLinesHovered
    {{0.0f, 0.48f, 1.0f, 1.0f}, {0.0f, 0.48f, 1.0f, 1.0f}},     // 46 PlotHistogram
    {{0.15f, 0.63f, 1.0f, 1.0f}, {0.0f, 0.33f, 0.85f, 1.0f}},   // 47 PlotHistogramHovered
    {{0.95f, 0.95f, 0.95f, 1.0f}, {0.17f, 0.17f, 0.17f, 1.0f}}, // 48 TableHeaderBg
    {{0.0f, 0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 1.0f, 0.1f}},       // 49 TableBorderStrong
    {{0.9f, 0.9f, 0.9f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}},       // 50 TableBorderLight
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},    // 51 TableRowBg
    {{0.96f, 0.96f, 0.96f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.05f}},   // 52 TableRowBgAlt
    {{0.0f, 0.41f, 0.85f, 1.0f}, {0.25f, 0.61f, 1.0f, 1.0f}},   // 53 TextLink
    {{0.7f, 0.84f, 1.0f, 1.0f}, {0.25f, 0.39f, 0.55f, 1.0f}},   // 54 TextSelectedBg
    {{0.0f, 0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 1.0f, 0.1f}},       // 55 TreeLines
    {{0.0f, 0.48f, 1.0f, 1.0f}, {0.0f, 0.48f, 1.0f, 1.0f}},     // 56 DragDropTarget
    {{0.0f, 0.48f, 1.0f, 0.2f}, {0.0f, 0.48f, 1.0f, 0.2f}},     // 57 DragDropTargetBg
    {{0.0f, 0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.55f}},      // 58 UnsavedMarker
    {{0.0f, 0.4f, 0.96f, 0.5f}, {0.1f, 0.66f, 1.0f, 0.5f}},     // 59 NavCursor
    {{0.0f, 0.48f, 1.0f, 0.7f}, {0.0f, 0.48f, 1.0f, 0.7f}},     // 60 NavWindowingHighlight
    {{0.2f, 0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f, 0.2f}},       // 61 NavWindowingDimBg
    {{0.2f, 0.2f, 0.2f, 0.35f}, {0.2f, 0.2f, 0.2f, 0.35f}},     // 62 ModalWindowDimBg
};

// The theme palette before the copies from the style: light, dark.
const ColourPair kThemeColours[EditorTheme::kColourCount] = {
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}},  // 0 row background (= style TableRowBg)
    {{0.96f, 0.96f, 0.96f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.05f}}, // 1 alternate row background (= style TableRowBgAlt)
    {{0.0f, 0.0f, 0.0f, 0.25f}, {1.0f, 1.0f, 1.0f, 0.25f}},   // 2 disabled text (= style TextDisabled)
    {{0.867f, 0.667f, 0.565f, 1.0f}, {0.408f, 0.22f, 0.125f, 1.0f}},  // 3 text database editor
    {{0.961f, 0.667f, 0.094f, 1.0f}, {0.961f, 0.667f, 0.094f, 1.0f}}, // 4 text database editor
    {{0.0f, 0.5f, 1.0f, 0.5f}, {0.0f, 0.5f, 1.0f, 0.5f}},             // 5 dialog flow and sprite animation canvases
    {{0.0f, 0.8f, 0.0f, 1.0f}, {0.0f, 0.8f, 0.0f, 1.0f}},             // 6 Objects pane
    {{0.0f, 0.0f, 0.0f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.85f}},           // 7 themed widget text (= style Text)
    {{0.0f, 0.0f, 0.0f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.85f}},           // 8 themed widget text (= style Text)
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},             // 9 themed widgets
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},             // 10 themed widgets (transparent)
    {{0.86f, 0.86f, 0.86f, 1.0f}, {0.27f, 0.27f, 0.27f, 1.0f}},       // 11 themed widget header (= style Header)
    {{0.0f, 0.39f, 0.88f, 1.0f}, {0.0f, 0.35f, 0.82f, 1.0f}},   // 12 themed widget active header (= style HeaderActive)
    {{0.96f, 0.94f, 0.75f, 1.0f}, {0.35f, 0.33f, 0.22f, 1.0f}}, // 13 Objects pane
    {{0.92f, 0.85f, 0.45f, 1.0f}, {0.5f, 0.46f, 0.15f, 1.0f}},  // 14 Objects pane
    {{0.72f, 0.56f, 0.2f, 1.0f}, {0.55f, 0.42f, 0.12f, 1.0f}},  // 15 Stage, Objects and Snapshots panes
    {{0.0f, 0.41f, 0.85f, 1.0f}, {0.25f, 0.61f, 1.0f, 1.0f}},   // 16 links (= style TextLink)
    {{0.933f, 0.0f, 0.0f, 1.0f}, {0.933f, 0.0f, 0.0f, 1.0f}},   // 17 errors and warnings
    {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},       // 18 dialog flow
    {{0.0f, 0.65f, 0.0f, 1.0f}, {0.0f, 0.8f, 0.0f, 1.0f}},      // 19 values and rich text
    {{0.0f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f}},       // 20 field editors
    {{0.1f, 0.6f, 0.9f, 1.0f}, {0.2f, 0.7f, 1.0f, 1.0f}},       // 21 list cells
    {{1.0f, 0.0f, 0.0f, 1.0f},
     {1.0f, 0.0f, 0.0f, 1.0f}}, // 22 special object-reference entries and default channels (1 of 10)
    {{0.0f, 1.0f, 0.0f, 1.0f},
     {0.0f, 1.0f, 0.0f, 1.0f}}, // 23 special object-reference entries and default channels (2 of 10)
    {{0.0f, 0.0f, 1.0f, 1.0f},
     {0.3f, 0.3f, 1.0f, 1.0f}}, // 24 special object-reference entries and default channels (3 of 10)
    {{1.0f, 1.0f, 0.0f, 1.0f},
     {1.0f, 1.0f, 0.0f, 1.0f}}, // 25 special object-reference entries and default channels (4 of 10)
    {{1.0f, 0.5f, 0.0f, 1.0f},
     {1.0f, 0.5f, 0.0f, 1.0f}}, // 26 special object-reference entries and default channels (5 of 10)
    {{0.5f, 0.0f, 0.5f, 1.0f},
     {0.5f, 0.0f, 0.5f, 1.0f}}, // 27 special object-reference entries and default channels (6 of 10)
    {{1.0f, 0.2f, 1.0f, 1.0f},
     {1.0f, 0.2f, 1.0f, 1.0f}}, // 28 special object-reference entries and default channels (7 of 10)
    {{0.545f, 0.271f, 0.075f, 1.0f},
     {0.545f, 0.271f, 0.075f, 1.0f}}, // 29 special object-reference entries and default channels (8 of 10)
    {{0.0f, 1.0f, 1.0f, 1.0f},
     {0.0f, 1.0f, 1.0f, 1.0f}}, // 30 special object-reference entries and default channels (9 of 10)
    {{0.627f, 0.627f, 0.627f, 1.0f},
     {0.627f, 0.627f, 0.627f, 1.0f}}, // 31 special object-reference entries and default channels (10 of 10)
    {{0.5f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},                 // 32 debug log entry kinds (1 of 10)
    {{0.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}},                 // 33 debug log entry kinds (2 of 10)
    {{0.0f, 0.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},                 // 34 debug log entry kinds (3 of 10)
    {{0.35f, 0.35f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}},               // 35 debug log entry kinds (4 of 10)
    {{0.5f, 0.0f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}},                 // 36 debug log entry kinds (5 of 10)
    {{0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}},                 // 37 debug log entry kinds (6 of 10)
    {{0.25f, 0.25f, 0.0f, 1.0f}, {0.75f, 0.75f, 0.0f, 1.0f}},             // 38 debug log entry kinds (7 of 10)
    {{0.25f, 0.0f, 0.25f, 1.0f}, {0.75f, 0.0f, 0.75f, 1.0f}},             // 39 debug log entry kinds (8 of 10)
    {{0.0f, 0.25f, 0.25f, 1.0f}, {0.0f, 0.75f, 0.75f, 1.0f}},             // 40 debug log entry kinds (9 of 10)
    {{0.5f, 0.25f, 0.0f, 1.0f}, {1.0f, 0.75f, 0.0f, 1.0f}},               // 41 debug log entry kinds (10 of 10)
    {{0.627f, 0.627f, 0.627f, 1.0f}, {0.627f, 0.627f, 0.627f, 1.0f}},     // 42 rich text
    {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},                 // 43 debug log
    {{0.702f, 0.702f, 0.702f, 1.0f}, {0.302f, 0.302f, 0.302f, 1.0f}},     // 44 action category 0 and others
    {{0.835f, 0.518f, 0.404f, 1.0f}, {0.6f, 0.278f, 0.165f, 1.0f}},       // 45 action category 1
    {{0.761f, 0.537f, 0.706f, 1.0f}, {0.592f, 0.306f, 0.514f, 1.0f}},     // 46 action category 2
    {{0.616f, 0.533f, 0.765f, 1.0f}, {0.38f, 0.282f, 0.561f, 1.0f}},      // 47 action category 3
    {{0.416f, 0.769f, 0.392f, 1.0f}, {0.267f, 0.522f, 0.243f, 1.0f}},     // 48 action category 4
    {{0.855f, 0.667f, 0.345f, 1.0f}, {0.647f, 0.463f, 0.141f, 1.0f}},     // 49 action category 5
    {{0.384f, 0.776f, 0.776f, 1.0f}, {0.204f, 0.569f, 0.573f, 1.0f}},     // 50 action category 6
    {{0.42f, 0.518f, 0.824f, 1.0f}, {0.184f, 0.294f, 0.6f, 1.0f}},        // 51 action category 7
    {{0.447f, 0.424f, 0.82f, 1.0f}, {0.212f, 0.184f, 0.58f, 1.0f}},       // 52 action category 8
    {{0.847f, 0.796f, 0.251f, 1.0f}, {0.706f, 0.659f, 0.145f, 1.0f}},     // 53 action editor
    {{1.0f, 0.0f, 0.0f, 0.784f}, {1.0f, 0.3f, 0.3f, 0.784f}},             // 54 reference overlay: objects
    {{0.0f, 1.0f, 0.0f, 0.784f}, {0.3f, 1.0f, 0.3f, 0.784f}},             // 55 reference overlay: variables
    {{0.5f, 0.627f, 1.0f, 0.784f}, {0.5f, 0.627f, 1.0f, 0.784f}},         // 56 reference overlay: files
    {{0.784f, 0.784f, 0.784f, 0.157f}, {0.784f, 0.784f, 0.784f, 0.157f}}, // 57 sprite animation canvas
    {{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},                 // 58 text database editor
    {{0.5f, 0.5f, 0.5f, 1.0f}, {0.196f, 0.196f, 0.196f, 1.0f}},           // 59 sprite animation tool
    {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},                 // 60 text fields and rich text
    {{0.6f, 1.0f, 0.65f, 1.0f}, {0.0f, 0.4f, 0.05f, 1.0f}},               // 61 text fields and rich text
    {{1.0f, 1.0f, 1.0f, 0.85f}, {1.0f, 1.0f, 1.0f, 0.85f}},               // 62 Stage pane
};

// Where each style colour goes among ImGui 1.86's colours; -1 for the ten it lacks.
const int kImGuiIndex[int(StyleColor::Count)] = {ImGuiCol_Text,
                                                 ImGuiCol_TextDisabled,
                                                 ImGuiCol_WindowBg,
                                                 ImGuiCol_ChildBg,
                                                 ImGuiCol_PopupBg,
                                                 ImGuiCol_Border,
                                                 ImGuiCol_BorderShadow,
                                                 ImGuiCol_FrameBg,
                                                 ImGuiCol_FrameBgHovered,
                                                 ImGuiCol_FrameBgActive,
                                                 ImGuiCol_TitleBg,
                                                 ImGuiCol_TitleBgActive,
                                                 ImGuiCol_TitleBgCollapsed,
                                                 ImGuiCol_MenuBarBg,
                                                 ImGuiCol_ScrollbarBg,
                                                 ImGuiCol_ScrollbarGrab,
                                                 ImGuiCol_ScrollbarGrabHovered,
                                                 ImGuiCol_ScrollbarGrabActive,
                                                 ImGuiCol_CheckMark,
                                                 -1, // CheckboxSelectedBg
                                                 ImGuiCol_SliderGrab,
                                                 ImGuiCol_SliderGrabActive,
                                                 ImGuiCol_Button,
                                                 ImGuiCol_ButtonHovered,
                                                 ImGuiCol_ButtonActive,
                                                 ImGuiCol_Header,
                                                 ImGuiCol_HeaderHovered,
                                                 ImGuiCol_HeaderActive,
                                                 ImGuiCol_Separator,
                                                 ImGuiCol_SeparatorHovered,
                                                 ImGuiCol_SeparatorActive,
                                                 ImGuiCol_ResizeGrip,
                                                 ImGuiCol_ResizeGripHovered,
                                                 ImGuiCol_ResizeGripActive,
                                                 -1, // InputTextCursor
                                                 ImGuiCol_TabHovered,
                                                 ImGuiCol_Tab,
                                                 ImGuiCol_TabActive,
                                                 -1, // TabSelectedOverline
                                                 ImGuiCol_TabUnfocused,
                                                 ImGuiCol_TabUnfocusedActive,
                                                 -1, // TabDimmedSelectedOverline
                                                 -1, // DockingPreview
                                                 -1, // DockingEmptyBg
                                                 ImGuiCol_PlotLines,
                                                 ImGuiCol_PlotLinesHovered,
                                                 ImGuiCol_PlotHistogram,
                                                 ImGuiCol_PlotHistogramHovered,
                                                 ImGuiCol_TableHeaderBg,
                                                 ImGuiCol_TableBorderStrong,
                                                 ImGuiCol_TableBorderLight,
                                                 ImGuiCol_TableRowBg,
                                                 ImGuiCol_TableRowBgAlt,
                                                 -1, // TextLink
                                                 ImGuiCol_TextSelectedBg,
                                                 -1, // TreeLines
                                                 ImGuiCol_DragDropTarget,
                                                 -1, // DragDropTargetBg
                                                 -1, // UnsavedMarker
                                                 ImGuiCol_NavHighlight,
                                                 ImGuiCol_NavWindowingHighlight,
                                                 ImGuiCol_NavWindowingDimBg,
                                                 ImGuiCol_ModalWindowDimBg};

struct Theme
{
    ThemeColor colors[EditorTheme::kColourCount];
    ThemeColor styleColors[int(StyleColor::Count)];
    ToggleConfig toggleConfig;
    float shadowSize = 50.0f;
    int32_t shadowAlpha = 128;
    bool isDark = false;

    Theme()
    {
        // Created on first use with the light palette and the toggle's own defaults.
        for (int i = 0; i < EditorTheme::kColourCount; ++i)
        {
            colors[i] = kThemeColours[i].light;
        }
        for (int i = 0; i < int(StyleColor::Count); ++i)
        {
            styleColors[i] = kStyleColours[i].light;
        }
    }
};

Theme& Get()
{
    static Theme theme;
    return theme;
}

ThemeColor WithAlpha(ThemeColor color, float alpha)
{
    color.a = alpha;
    return color;
}

void SetToggleConfig(Theme& theme, bool dark)
{
    const ThemeColor* style = theme.styleColors;
    ToggleConfig config;
    config.flags = dark ? ToggleConfig::kAnimated
                        : ToggleConfig::kAnimated | ToggleConfig::kBorderedFrame | ToggleConfig::kBorderedKnob;
    const ThemeColor knob = WithAlpha(style[int(StyleColor::Button)], 1.0f);
    const ThemeColor border = style[int(StyleColor::Border)];
    const ThemeColor clear{0, 0, 0, 0};
    const ThemeColor checkMark = style[int(StyleColor::CheckMark)];
    config.on.palette[0] = knob;
    config.on.palette[1] = knob;
    config.on.palette[2] = checkMark;
    config.on.palette[3] = checkMark;
    config.on.palette[4] = border;
    config.on.palette[5] = clear;
    config.on.palette[6] = border;
    config.on.palette[7] = clear;
    config.on.palette[8] = {1, 1, 1, 1};
    config.off.palette[0] = knob;
    config.off.palette[1] = knob;
    config.off.palette[2] = dark ? ThemeColor{0.22f, 0.22f, 0.24f, 1} : ThemeColor{0.91f, 0.91f, 0.92f, 1};
    config.off.palette[3] = {0.7f, 0.7f, 0.7f, 1};
    config.off.palette[4] = border;
    config.off.palette[5] = clear;
    config.off.palette[6] = border;
    config.off.palette[7] = clear;
    config.off.palette[8] = {0.4f, 0.4f, 0.4f, 1};
    theme.toggleConfig = config;
}
} // namespace

ThemeColor EditorTheme::GetColor(int32_t index)
{
    return index >= 0 && index < kColourCount ? Get().colors[index] : ThemeColor{};
}

void EditorTheme::SetColor(int32_t index, const ThemeColor& color)
{
    if (index >= 0 && index < kColourCount)
    {
        Get().colors[index] = color;
    }
}

ThemeColor EditorTheme::GetActionCategoryColor(int32_t category)
{
    return GetColor(category >= 1 && category <= 8 ? 44 + category : 44);
}

bool EditorTheme::IsDark()
{
    return Get().isDark;
}

void EditorTheme::GetShadowSettings(float& size, int32_t& alpha)
{
    size = Get().shadowSize;
    alpha = Get().shadowAlpha;
}

ToggleConfig EditorTheme::GetToggleConfig()
{
    return Get().toggleConfig;
}

void EditorTheme::SplitShades(const ThemeColor& color, ThemeColor& first, ThemeColor& second)
{
    first = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, 1.0f};
    second = first;
    ThemeColor& lighter = IsDark() ? first : second;
    lighter.r += 0.5f;
    lighter.g += 0.5f;
    lighter.b += 0.5f;
}

ThemeColor EditorTheme::GetStyleColor(StyleColor color)
{
    const int index = int(color);
    return index >= 0 && index < int(StyleColor::Count) ? Get().styleColors[index] : ThemeColor{};
}

void ApplyEditorStyle(bool dark)
{
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.WindowMenuButtonPosition = ImGuiDir_None;
    style.PopupRounding = 4.0f;
    style.PopupBorderSize = 1.0f;
    style.FramePadding = ImVec2(8.0f, 4.0f);
    style.FrameRounding = 4.0f;
    style.FrameBorderSize = 1.0f;
    style.ItemInnerSpacing = ImVec2(2.0f, 4.0f);
    style.IndentSpacing = 6.0f;
    style.ColumnsMinSpacing = 50.0f;
    style.ScrollbarSize = 12.0f;
    style.ScrollbarRounding = 16.0f;
    style.GrabMinSize = 14.0f;
    style.GrabRounding = 16.0f;
    // The docking separator's size has no counterpart in this ImGui version.

    Theme& theme = Get();
    for (int i = 0; i < int(StyleColor::Count); ++i)
    {
        const ThemeColor c = dark ? kStyleColours[i].dark : kStyleColours[i].light;
        theme.styleColors[i] = c;
        if (kImGuiIndex[i] >= 0)
        {
            style.Colors[kImGuiIndex[i]] = ImVec4(c.r, c.g, c.b, c.a);
        }
    }
    // The palette table already holds what the copies from the style and the dark theme's brightening
    // of the debug log colours (32-41) give; the copies are repeated so that a changed style table
    // carries through.
    for (int i = 0; i < EditorTheme::kColourCount; ++i)
    {
        theme.colors[i] = dark ? kThemeColours[i].dark : kThemeColours[i].light;
    }
    theme.isDark = dark;
    SetToggleConfig(theme, dark);
    const std::pair<int, StyleColor> copies[] = {{0, StyleColor::TableRowBg},    {1, StyleColor::TableRowBgAlt},
                                                 {2, StyleColor::TextDisabled},  {7, StyleColor::Text},
                                                 {8, StyleColor::Text},          {11, StyleColor::Header},
                                                 {12, StyleColor::HeaderActive}, {16, StyleColor::TextLink}};
    for (const auto& [index, color] : copies)
    {
        theme.colors[index] = theme.styleColors[int(color)];
    }
}
