// ImVec2 arithmetic, before anything includes ImGui.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "editor/panes/DialogFlowPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/RichText.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr const char* kArrowGlyph = "\xEF\x81\xA1"; // U+F061
constexpr float kRounding = 8.0f;

ImVec4 ThemeText()
{
    const ThemeColor c = EditorTheme::GetColor(18);
    return ImVec4(c.r, c.g, c.b, c.a);
}

// Turns null into an empty text for std::string and %s, which must not be given null.
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// A box of the text's size plus 10 px each way, filled and outlined, with the text inside; the cursor
// continues below it.
void Pill(const char* text, float wrap, ImU32 fill, ImU32 outline)
{
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 10.0f);
    const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 box(size.x + 20.0f, size.y + 20.0f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(at, at + box, fill, kRounding);
    list->AddRect(at, at + box, outline, kRounding);
    list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at + ImVec2(10.0f, 10.0f), ImGui::GetColorU32(ImGuiCol_Text),
                  text, nullptr, wrap);
    // Draw list calls take no space in the layout, so the dummy item reserves the box and moves
    // the cursor on.
    ImGui::Dummy(box);
}

} // namespace

// The base gets an empty title because mTitle does not exist yet at that point. The title then
// points into mTitle, which must not change while the window lives. The last argument joins name
// and component, as in Door/2, which tells two dialog components of one object apart.
DialogFlowPane::DialogFlowPane(Pane* creator, uint64_t object, int32_t component)
    : Pane(PaneId("DGFL"), ""), mCreator(creator), mObject(object), mComponent(component)
{
    const std::string name = OrEmpty(Tvr::GetObjectName(object));
    mTitle = ItemWindowTitle("Dialog Flow -  " + name, "Dialog Flow", name + "/" + std::to_string(component));
    title = mTitle.c_str();
}

DialogFlowPane::~DialogFlowPane()
{
    Tvr::SaveDialogFlow(mObject, mComponent);
}

DialogFlowPane* DialogFlowPane::FindDialogFlowWindow(uint64_t object, int32_t component)
{
    std::vector<Pane*> panes;
    EditorShell::Get().FindPanesById(PaneId("DGFL"), panes);
    // Goes backwards so that the last match wins; the decrement sits in the test because an
    // unsigned index cannot go below 0. The cast relies on the DGFL id being used by this class
    // alone.
    for (size_t i = panes.size(); i-- > 0;)
    {
        auto* pane = static_cast<DialogFlowPane*>(panes[i]);
        if (pane->mObject == object && pane->mComponent == component)
        {
            return pane;
        }
    }
    return nullptr;
}

void DialogFlowPane::Open(Pane* creator, uint64_t object, int32_t component)
{
    if (DialogFlowPane* open = FindDialogFlowWindow(object, component); open != nullptr)
    {
        open->open = true;
        ImGui::SetWindowFocus(open->title);
        return;
    }
    EditorShell::Get().RegisterPane(new DialogFlowPane(creator, object, component));
}

void DialogFlowPane::NoteItem(const char* name, int32_t block)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    drawnItems.push_back(DrawnItem{name, block, {min.x, min.y, max.x, max.y}});
}

// Continues the line of the item before it, so the caller has to submit one first. Nothing scrolls
// here: DrawContents acts on the stored target in a later draw.
bool DialogFlowPane::DrawTargetLink(const char* target, const char* kind, int32_t item, int32_t block)
{
    ImGui::SameLine();
    ImGui::TextUnformatted(kArrowGlyph);
    const bool clicked =
        PaneWidgets::TextLink(OrEmpty(target), ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered), true, false);
    char name[32];
    std::snprintf(name, sizeof(name), "%s %d", kind, item);
    NoteItem(name, block);
    if (clicked)
    {
        // A label no block has gives -1: nothing scrolls.
        jumpTarget = Tvr::FindDialogBlockByLabel(mObject, mComponent, OrEmpty(target));
    }
    return clicked;
}

// Passes the request on to the pane that opened this one. mCreator is not owned, so it must still
// exist when this is called.
void DialogFlowPane::RequestRefresh()
{
    refreshRequested = true;
    if (mCreator != nullptr)
    {
        mCreator->RequestRefresh();
    }
}

void DialogFlowPane::BeginWindow(const uint16_t*)
{
    docked = DockHost::Get().IsDocked(title);
    if (!docked)
    {
        FloatingPlacement::PlaceWindow(title, ImVec2(512.0f, 768.0f));
    }
    // A docked window is given no pointer to the open flag, so only a floating one can be closed
    // through it.
    visible = BeginPaneWindow(title, docked ? nullptr : &open, mWindowFlags);
}

void DialogFlowPane::EndWindow(const uint16_t* stageTextures)
{
    Pane::EndWindow(stageTextures);
}

// Reads the flow anew through the editor interface on each draw and lays the blocks out in order.
// Whether an editor is open, a link was clicked or the jump target was reached is collected in the
// loop and acted on after the last block.
void DialogFlowPane::DrawContents(const uint16_t*)
{
    // Cleared before the visibility test, so a hidden window reports no items from an earlier
    // draw.
    drawnItems.clear();
    if (!visible)
    {
        return;
    }
    const int32_t blocks = Tvr::GetDialogBlockCount(mObject, mComponent);
    const ImU32 outline = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 pillFill = ImGui::GetColorU32(ImGuiCol_TableRowBg);
    int32_t lastLabelled = 0;
    bool linkClicked = false;
    bool jumpFound = false;
    float jumpScroll = 0.0f;
    std::string edited;
    bool editing = false;
    char id[48];
    for (int32_t b = 0; b < blocks; ++b)
    {
        ImGui::PushID(b);
        const float blockTop = ImGui::GetCursorPosY();
        const float screenTop = ImGui::GetCursorScreenPos().y;
        drawnItems.push_back(DrawnItem{"block", b, {0.0f, screenTop, 0.0f, screenTop}});
        // Red grows by 10 of 255 with each block after the last labelled one: block 7 after label
        // 4 gets 30. From a distance of 26 blocks ImGui clamps it at 255. lastLabelled changes
        // further down, so a labelled block itself still counts from the label before it.
        const ImU32 fill = ImGui::ColorConvertFloat4ToU32(
            ImVec4(static_cast<float>(b - lastLabelled) * 10.0f / 255.0f, 20.0f / 255.0f, 80.0f / 255.0f, 1.0f));
        ImDrawList* list = ImGui::GetWindowDrawList();

        if (const char* action = Tvr::GetDialogBlockActionName(mObject, mComponent, b); action != nullptr)
        {
            std::snprintf(id, sizeof(id), "##dfname_%d", b);
            const ImVec2 text = ImGui::CalcTextSize(action);
            const ImVec2 box(text.x + 20.0f, text.y + 20.0f);
            // While this field is being edited the input takes the place of the box. The string
            // edited is shared by the fields of all blocks, so it is handed on only right after
            // RichTextInput returns true.
            if (IsRichTextEditActive(id))
            {
                editing = true;
                if (RichTextInput(id, 0, std::max(200.0f, box.x), 1, box.y, edited))
                {
                    Tvr::SetDialogBlockActionName(edited.c_str(), mObject, mComponent, b);
                }
            }
            else
            {
                const ImVec2 at = ImGui::GetCursorScreenPos();
                list->AddRectFilled(at, at + box, fill, kRounding);
                list->AddRect(at, at + box, outline, kRounding, 0, 1.0f);
                // The box is only painted; the invisible button gives it a place in the layout and
                // reacts on press rather than release. A click starts the edit, but the input can
                // appear only in the next draw, as this one is already past the test above.
                const bool clicked =
                    ImGui::InvisibleButton((std::string(id) + "_box").c_str(), box, ImGuiButtonFlags_PressedOnClick);
                NoteItem("name", b);
                if (clicked)
                {
                    BeginRichTextEdit(id, action);
                }
                list->AddText(at + ImVec2(10.0f, 10.0f), ImGui::ColorConvertFloat4ToU32(ThemeText()), action);
            }
        }

        if (const char* label = Tvr::GetDialogBlockLabel(mObject, mComponent, b); label != nullptr)
        {
            ImGui::Separator();
            lastLabelled = b;
            PaneWidgets::SectionHeaderBar(label, true);
        }

        if (const char* text = Tvr::GetDialogBlockText(mObject, mComponent, b); text != nullptr && text[0] != '\0')
        {
            std::snprintf(id, sizeof(id), "##dftext_%d", b);
            const float available = ImGui::GetContentRegionAvail().x;
            // The box is 20 px narrower than the space and its text another 20, for 10 px at each
            // side: 500 px give a box of 480 and a wrap of 460. The floor of 1 matters in a narrow
            // window, because ImGui takes a wrap width of 0 as no wrapping.
            const float wrap = std::max(available - 40.0f, 1.0f);
            const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
            const ImVec2 box(std::max(available - 20.0f, 1.0f), size.y + 20.0f);
            ImGui::SetCursorPos(ImGui::GetCursorPos() + ImVec2(10.0f, 10.0f));
            if (IsRichTextEditActive(id))
            {
                editing = true;
                if (RichTextInput(id, 0, box.x, 8, box.y, edited))
                {
                    Tvr::SetDialogBlockText(edited.c_str(), mObject, mComponent, b);
                }
            }
            else
            {
                const ImVec2 at = ImGui::GetCursorScreenPos();
                list->AddRectFilled(at, at + box, fill, kRounding);
                const bool clicked =
                    ImGui::InvisibleButton((std::string(id) + "_box").c_str(), box, ImGuiButtonFlags_PressedOnClick);
                NoteItem("text", b);
                if (clicked)
                {
                    BeginRichTextEdit(id, text);
                }
                list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at + ImVec2(10.0f, 10.0f),
                              ImGui::ColorConvertFloat4ToU32(ThemeText()), text, nullptr, wrap);
            }
        }

        const float pillWrap = std::max(ImGui::GetContentRegionAvail().x - 40.0f, 1.0f);
        const int32_t assignments = Tvr::GetDialogVariableAssignmentCount(mObject, mComponent, b);
        for (int32_t k = 0; k < assignments; ++k)
        {
            char text[512];
            std::snprintf(text, sizeof(text), "%s = %s",
                          OrEmpty(Tvr::GetDialogVariableAssignmentVariable(mObject, mComponent, b, k)),
                          OrEmpty(Tvr::GetDialogVariableAssignmentValue(mObject, mComponent, b, k)));
            Pill(text, pillWrap, pillFill, outline);
            ImGui::Spacing();
        }

        const int32_t options = Tvr::GetDialogBranchOptionCount(mObject, mComponent, b);
        if (options > 0)
        {
            ImGui::NewLine();
        }
        for (int32_t k = 0; k < options; ++k)
        {
            ImGui::PushID(k);
            ImGui::Indent(10.0f);
            ImGui::TextUnformatted(OrEmpty(Tvr::GetDialogBranchOptionText(mObject, mComponent, b, k)));
            // The |= evaluates its right side even after a click, so the later links are still
            // drawn.
            linkClicked |= DrawTargetLink(Tvr::GetDialogBranchOptionTarget(mObject, mComponent, b, k), "option", k, b);
            ImGui::Unindent(10.0f);
            ImGui::NewLine();
            ImGui::PopID();
        }

        const int32_t links = Tvr::GetDialogAutoLinkCount(mObject, mComponent, b);
        if (links > 0)
        {
            ImGui::NewLine();
        }
        for (int32_t k = 0; k < links; ++k)
        {
            // The offset keeps these ids apart from those of the options above, which start at 0,
            // as long as a block has no more than 1000 options.
            ImGui::PushID(1000 + k);
            ImGui::Indent(10.0f);
            const char* left = Tvr::GetDialogAutoLinkLeftExpression(mObject, mComponent, b, k);
            const char* right = Tvr::GetDialogAutoLinkRightExpression(mObject, mComponent, b, k);
            if (left != nullptr && right != nullptr)
            {
                char text[512];
                std::snprintf(text, sizeof(text), "%s %s %s", left,
                              OrEmpty(Tvr::GetDialogAutoLinkComparison(mObject, mComponent, b, k)), right);
                Pill(text, pillWrap, pillFill, outline);
            }
            else
            {
                // There is no condition to show, but DrawTargetLink still needs an item on this
                // line to continue from.
                ImGui::Dummy(ImVec2(0, 0));
            }
            linkClicked |= DrawTargetLink(Tvr::GetDialogAutoLinkTarget(mObject, mComponent, b, k), "link", k, b);
            ImGui::Unindent(10.0f);
            ImGui::PopID();
        }

        // blockTop was taken before the block was drawn and is in the window's content
        // coordinates, which SetScrollY uses too. Taking off two text lines leaves some space
        // above the block.
        if (b == jumpTarget)
        {
            jumpFound = true;
            jumpScroll = blockTop - 2.0f * ImGui::GetTextLineHeight();
        }
        ImGui::PopID();
    }
    // An edit that ended is saved at once, so that a game started now plays it.
    if (mEditing && !editing)
    {
        Tvr::SaveDialogFlow(mObject, mComponent);
    }
    mEditing = editing;
    // A link clicked in this draw waits for the next one: its target may lie above it, as with a
    // click in block 5 that leads to block 2, which the loop had passed before jumpTarget was set.
    // Otherwise the target is dropped, found or not, so a jump happens once and the user can
    // scroll freely afterwards.
    if (jumpTarget >= 0 && !linkClicked)
    {
        if (jumpFound)
        {
            ImGui::SetScrollY(std::max(jumpScroll, 0.0f));
        }
        jumpTarget = -1;
    }
}
