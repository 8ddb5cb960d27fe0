// The sprite animation editor's Sprites tab: the sheet on its canvas with the sprite library over it, the
// floating tool palette, and the tools and commands that change the library.
#include "editor/panes/AnimationEditorPane.h"

#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui_internal.h>

#include <algorithm>

namespace
{
constexpr float kGridStep = 64.0f;
constexpr float kPaletteWidth = 64.0f;
constexpr int64_t kMaxCutCells = 65536;

} // namespace

void AnimationEditorPane::DrawSpritesTab()
{
    ImGui::BeginChild("SpriteCanvas_Child", ImGui::GetContentRegionAvail(), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    canvas.HandleInput();
    canvas.Begin();
    if (!fitted && canvas.size.x > 100.0f && canvas.size.y > 100.0f && slicer.Width() > 0 && slicer.Height() > 0)
    {
        const float w = static_cast<float>(slicer.Width());
        const float h = static_cast<float>(slicer.Height());
        canvas.zoom = std::max(std::min(canvas.size.x / w, canvas.size.y / h) * 0.9f, 1.0f);
        canvas.pan = ImVec2((canvas.size.x - w * canvas.zoom) * 0.5f, (canvas.size.y - h * canvas.zoom) * 0.5f);
        fitted = true;
    }
    canvas.DrawBackground(kGridStep);
    canvas.DrawOutside(slicer.Width(), slicer.Height());
    DrawSprites();
    const ImVec2 sheet = canvas.ImageToScreen(ImVec2(0, 0));
    slicer.DrawSheet(ImGui::GetWindowDrawList(), sheet.x, sheet.y, canvas.zoom);
    canvas.DrawDragRect(tool);
    DrawToolbar();
    if (hoveredOrFocused && !AnimationTextFieldActive() && !spriteSelection.empty() && AnimationDeletePressed())
    {
        DeleteSelectedSprites();
    }
    if (!mouseOverPalette)
    {
        if (canvas.hovered && tool == kDrag)
        {
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        }
        else if (canvas.hovered && tool == kSplit)
        {
            ImGui::SetMouseCursor(ImGui::GetIO().KeyShift ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
        }
        switch (tool)
        {
        case kSelect:
            SelectTool();
            break;
        case kDrag:
            DragTool();
            break;
        case kSplit:
            SplitTool();
            break;
        default:
            DrawTool();
            break;
        }
    }
    canvas.End();
    ImGui::EndChild();
}

void AnimationEditorPane::DrawSprites()
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const SpriteRect& sprite : slicer.Sprites())
    {
        const ImVec2 min = canvas.ImageToScreen(ImVec2(static_cast<float>(sprite.x), static_cast<float>(sprite.y)));
        const ImVec2 max =
            canvas.ImageToScreen(ImVec2(static_cast<float>(sprite.Right()), static_cast<float>(sprite.Bottom())));
        list->AddRect(min, max, IM_COL32(0, 0, 0, 255), 3.0f, 0, 2.0f);
        if ((sprite.flags & SpriteRect::kSelected) != 0)
        {
            list->AddRectFilled(min, max, IM_COL32(42, 80, 156, 128), 3.0f);
        }
        if ((sprite.flags & (SpriteRect::kCanvasHover | SpriteRect::kLibraryHover)) != 0)
        {
            list->AddRect(min, max, IM_COL32(255, 255, 255, 255), 3.0f, 0, 2.0f);
        }
    }
}

void AnimationEditorPane::DrawToolbar()
{
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    const float frame = ImGui::GetFrameHeight();
    const float height = 23.0f + 23.0f + 8.0f - 1.0f + 22.0f + 4.0f * frame;
    const float left = canvas.origin.x + 8.0f;
    const float top = canvas.origin.y + std::max(canvas.size.y - height - 8.0f, 0.0f);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(left, top), ImVec2(left + kPaletteWidth, top + height), IM_COL32(255, 255, 255, 235),
                        4.0f);
    list->AddRect(ImVec2(left, top), ImVec2(left + kPaletteWidth, top + height), ImGui::GetColorU32(ImGuiCol_Border),
                  4.0f);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    mouseOverPalette = mouse.x >= left && mouse.x < left + kPaletteWidth && mouse.y >= top && mouse.y < top + height;

    // Dark text and icons on the light palette.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(20, 20, 20, 255));
    static const std::string kGlyphs[] = {Icons::Icon(0xF245), Icons::Icon(0xF256), Icons::Icon(0xF0C4),
                                          Icons::Icon(0xF040)};
    const char* const ids[] = {"##_toolSelect", "##_toolDrag", "##_toolSplit", "##_toolDraw"};
    const ImVec2 places[] = {ImVec2(4, 4), ImVec2(31, 4), ImVec2(4, 26), ImVec2(31, 26)};
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 255));
    for (int32_t i = 0; i < 4; ++i)
    {
        ImGui::SetCursorScreenPos(ImVec2(left + places[i].x, top + places[i].y));
        if (PaneWidgets::EditorTabButton(kGlyphs[i].c_str(), ids[i], ImVec2(28.0f, 23.0f), tool == i))
        {
            tool = i;
        }
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);

    const bool selection = !spriteSelection.empty();
    float y = top + 4.0f + 23.0f + 23.0f + 4.0f;
    ImGui::SetCursorScreenPos(ImVec2(left + 4.0f, y));
    ImGui::BeginDisabled(!selection);
    if (PaneWidgets::EditorButton("Merge", ImVec2(56.0f, 0.0f)))
    {
        MergeSprites();
    }
    y += frame + 2.0f;
    ImGui::SetCursorScreenPos(ImVec2(left + 4.0f, y));
    if (PaneWidgets::EditorButton("Shrink", ImVec2(56.0f, 0.0f)))
    {
        ShrinkSprites();
    }
    ImGui::EndDisabled();
    y += frame + 4.0f;
    ImGui::SetCursorScreenPos(ImVec2(left + 4.0f, y));
    if (PaneWidgets::EditorButton("Cut...", ImVec2(56.0f, 0.0f)))
    {
        OpenCutDialog();
    }
    y += frame + 12.0f;
    ImGui::SetCursorScreenPos(ImVec2(left + 4.0f, y));
    if (PaneWidgets::EditorButton("Clear", ImVec2(56.0f, 0.0f)))
    {
        ClearSprites();
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

int32_t AnimationEditorPane::SpriteAtPoint(const ImVec2& screen) const
{
    const ImVec2 p = canvas.ScreenToImage(screen);
    const std::vector<SpriteRect>& sprites = slicer.Sprites();
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        if (sprites[i].ContainsPoint(p.x, p.y))
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void AnimationEditorPane::SelectTool()
{
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    for (SpriteRect& sprite : sprites)
    {
        sprite.flags &= ~SpriteRect::kCanvasHover;
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (canvas.active && ImGui::IsMouseClicked(0))
    {
        const int32_t index = SpriteAtPoint(mouse);
        if (index >= 0)
        {
            SelectSprite(index, false);
            sprites[static_cast<size_t>(index)].flags |= SpriteRect::kReveal;
        }
        else
        {
            DeselectAllSprites();
        }
    }
    if (canvas.hovered)
    {
        const int32_t index = SpriteAtPoint(mouse);
        if (index >= 0)
        {
            sprites[static_cast<size_t>(index)].flags |= SpriteRect::kCanvasHover;
        }
    }
    if (canvas.DragEnded())
    {
        DeselectAllSprites();
        const ImVec2 min(std::min(canvas.dragStart.x, canvas.dragEnd.x),
                         std::min(canvas.dragStart.y, canvas.dragEnd.y));
        const ImVec2 max(std::max(canvas.dragStart.x, canvas.dragEnd.x),
                         std::max(canvas.dragStart.y, canvas.dragEnd.y));
        for (size_t i = 0; i < sprites.size(); ++i)
        {
            SpriteRect& sprite = sprites[i];
            const ImVec2 a = canvas.ImageToScreen(ImVec2(static_cast<float>(sprite.x), static_cast<float>(sprite.y)));
            const ImVec2 b =
                canvas.ImageToScreen(ImVec2(static_cast<float>(sprite.Right()), static_cast<float>(sprite.Bottom())));
            if (a.x <= max.x && min.x <= b.x && a.y <= max.y && min.y <= b.y)
            {
                sprite.flags |= SpriteRect::kSelected | SpriteRect::kReveal;
                spriteSelection.push_back(static_cast<int32_t>(i));
            }
        }
    }
}

void AnimationEditorPane::DragTool()
{
    if (canvas.active && ImGui::IsMouseDragging(0))
    {
        canvas.pan.x += ImGui::GetIO().MouseDelta.x;
        canvas.pan.y += ImGui::GetIO().MouseDelta.y;
    }
}

void AnimationEditorPane::SplitTool()
{
    if (!canvas.hovered)
    {
        return;
    }
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const int32_t index = SpriteAtPoint(mouse);
    if (index < 0)
    {
        return;
    }
    const ImVec2 p = canvas.ScreenToImage(mouse);
    SpriteRect first;
    SpriteRect second;
    const SpriteRect sprite = slicer.Sprites()[static_cast<size_t>(index)];
    if (!SpriteRect::SplitAt(sprite, p.x, p.y, ImGui::GetIO().KeyShift, first, second))
    {
        return;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const SpriteRect* half : {&first, &second})
    {
        list->AddRect(
            canvas.ImageToScreen(ImVec2(static_cast<float>(half->x), static_cast<float>(half->y))),
            canvas.ImageToScreen(ImVec2(static_cast<float>(half->Right()), static_cast<float>(half->Bottom()))),
            IM_COL32(255, 255, 255, 255));
    }
    if (!ImGui::IsMouseClicked(0))
    {
        return;
    }
    OpenEdit("Split Sprite");
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    sprites.erase(sprites.begin() + index);
    sprites.push_back(first);
    sprites.push_back(second);
    DeselectAllSprites();
    SortSpritesReadingOrder();
    spritesDirty = true;
    tool = kSelect;
}

void AnimationEditorPane::DrawTool()
{
    if (!canvas.DragEnded())
    {
        return;
    }
    const ImVec2 a = canvas.ScreenToImage(canvas.dragStart);
    const ImVec2 b = canvas.ScreenToImage(canvas.dragEnd);
    const int32_t left = static_cast<int32_t>(std::max(std::min(a.x, b.x), 0.0f));
    const int32_t top = static_cast<int32_t>(std::max(std::min(a.y, b.y), 0.0f));
    const int32_t right = static_cast<int32_t>(std::min(std::max(a.x, b.x), static_cast<float>(slicer.Width())));
    const int32_t bottom = static_cast<int32_t>(std::min(std::max(a.y, b.y), static_cast<float>(slicer.Height())));
    SpriteRect drawn{left, top, right - left, bottom - top, 0};
    if (drawn.width < 2 || drawn.height < 2)
    {
        return;
    }
    OpenEdit("Draw Sprite");
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    for (size_t i = sprites.size(); i-- > 0;)
    {
        if (sprites[i].Overlaps(drawn) || drawn.Contains(sprites[i]))
        {
            drawn = SpriteRect::Union(drawn, sprites[i]);
            sprites.erase(sprites.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    drawn.flags = 0;
    sprites.push_back(drawn);
    DeselectAllSprites();
    SortSpritesReadingOrder();
    spritesDirty = true;
}

void AnimationEditorPane::MergeSprites()
{
    if (spriteSelection.empty())
    {
        return;
    }
    OpenEdit("Merge Sprites");
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    const int32_t target = *std::max_element(spriteSelection.begin(), spriteSelection.end());
    for (int32_t i = static_cast<int32_t>(sprites.size()) - 1; i >= 0; --i)
    {
        if (i != target && (sprites[static_cast<size_t>(i)].flags & SpriteRect::kSelected) != 0)
        {
            sprites[static_cast<size_t>(target)] =
                SpriteRect::Union(sprites[static_cast<size_t>(target)], sprites[static_cast<size_t>(i)]);
        }
    }
    for (int32_t i = static_cast<int32_t>(sprites.size()) - 1; i >= 0; --i)
    {
        if (i != target && (sprites[static_cast<size_t>(i)].flags & SpriteRect::kSelected) != 0)
        {
            sprites.erase(sprites.begin() + i);
        }
    }
    DeselectAllSprites();
    SortSpritesReadingOrder();
    spritesDirty = true;
}

void AnimationEditorPane::ShrinkSprites()
{
    if (spriteSelection.empty())
    {
        return;
    }
    OpenEdit("Shrink Sprites");
    for (const int32_t index : spriteSelection)
    {
        if (index >= 0 && index < static_cast<int32_t>(slicer.Sprites().size()))
        {
            slicer.ShrinkToContent(slicer.Sprites()[static_cast<size_t>(index)]);
        }
    }
    spritesDirty = true;
}

void AnimationEditorPane::ClearSprites()
{
    OpenEdit("Clear Sprites");
    slicer.Sprites().clear();
    spriteSelection.clear();
    spriteAnchor = -1;
    spritesDirty = true;
}

void AnimationEditorPane::DeleteSelectedSprites()
{
    if (spriteSelection.empty())
    {
        return;
    }
    OpenEdit("Delete Sprites");
    std::vector<int32_t> doomed = spriteSelection;
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    {
        if (*it >= 0 && *it < static_cast<int32_t>(sprites.size()))
        {
            sprites.erase(sprites.begin() + *it);
        }
    }
    DeselectAllSprites();
    spritesDirty = true;
}

void AnimationEditorPane::OpenCutDialog()
{
    ShowAlert("Cut Sprites", "Cut", &AnimationEditorPane::CutDialogDone);
    AddAlertButton("Cancel");
    SetAlertSize(500.0f, 210.0f);
    SetAlertContents(&AnimationEditorPane::DrawCutDialog, this);
}

void AnimationEditorPane::DrawCutDialog(void* data)
{
    auto* pane = static_cast<AnimationEditorPane*>(data);
    ImGui::TextUnformatted("Method:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(150.0f);
    const char* const methods[] = {"Automatic", "Fixed Size"};
    ImGui::Combo("##_cutMethod", &pane->cutMethod, methods, 2);
    ImGui::BeginDisabled(pane->cutMethod != kCutFixedSize);
    ImGui::TextUnformatted("Width:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::InputInt("##_cutWidth", &pane->cutWidth, 0, 0))
    {
        pane->cutWidth = std::max(pane->cutWidth, 1);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Height:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100.0f);
    if (ImGui::InputInt("##_cutHeight", &pane->cutHeight, 0, 0))
    {
        pane->cutHeight = std::max(pane->cutHeight, 1);
    }
    ImGui::EndDisabled();
}

void AnimationEditorPane::CutDialogDone(const ModalDialogResult& result)
{
    auto* pane = static_cast<AnimationEditorPane*>(result.userData);
    if (pane != nullptr && result.button == 0)
    {
        pane->CutSprites();
    }
}

void AnimationEditorPane::CutSprites()
{
    if (cutMethod == kCutFixedSize)
    {
        // A tiny cell on a big sheet would make millions of sprites that the canvas then draws every frame.
        const int64_t w = std::max(cutWidth, 1);
        const int64_t h = std::max(cutHeight, 1);
        const int64_t cells = ((slicer.Width() + w - 1) / w) * ((slicer.Height() + h - 1) / h);
        if (cells > kMaxCutCells)
        {
            ShowAlert("Too many sprites", "OK", nullptr);
            SetAlertDetail(EditorShell::Get().FormatTemp(
                "Cells of %lld x %lld pixels would cut the sheet into %lld sprites; at most %lld are allowed.",
                static_cast<long long>(w), static_cast<long long>(h), static_cast<long long>(cells),
                static_cast<long long>(kMaxCutCells)));
            return;
        }
    }
    OpenEdit("Cut Sprites");
    if (cutMethod == kCutFixedSize)
    {
        slicer.CutFixedSize(std::max(cutWidth, 1), std::max(cutHeight, 1));
    }
    else
    {
        slicer.AutoCut();
    }
    SortSpritesReadingOrder();
    spriteSelection.clear();
    spriteAnchor = -1;
    spritesDirty = true;
}
