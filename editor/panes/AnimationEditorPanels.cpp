// The sprite animation editor's Preview (the current frame, its pivot dragged by the mouse) and Sprite
// Library (every sprite as a selectable thumbnail, the drag source of frames for the time line).
#include "editor/panes/AnimationEditorPane.h"

#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>

void AnimationEditorPane::DrawPreview()
{
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, objectId);
    const bool clip = currentClip >= 0 && currentClip < info.sequenceCount;
    Tvr::FrameAnimationSequenceInfo sequence;
    if (clip)
    {
        Tvr::GetFrameAnimationSequenceInfo(sequence, objectId, currentClip);
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(clip && sequence.name != nullptr ? sequence.name : "No clip");
    const float toggleWidth = ImGui::GetFrameHeight() * 1.8f;
    const float labelWidth = ImGui::CalcTextSize("Onion Skin").x;
    ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - toggleWidth - labelWidth -
                                 ImGui::GetStyle().ItemSpacing.x * 2.0f,
                             ImGui::GetCursorPosX()));
    ImGui::TextUnformatted("Onion Skin");
    ImGui::SameLine();
    EditorWidgets::Toggle("##_onionSkin", &onionSkin);

    ImGui::BeginChild("Preview_Child", ImGui::GetContentRegionAvail(), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 area = ImGui::GetContentRegionAvail();
    const ImVec2 end(origin.x + area.x, origin.y + area.y);
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 top = IM_COL32(42, 54, 189, 128);
    const ImU32 bottom = IM_COL32(5, 12, 97, 64);
    list->AddRectFilledMultiColor(origin, end, top, top, bottom, bottom);

    float scale = 1.0f;
    const int32_t frames = clip ? sequence.frameCount : 0;
    if (clip && Tvr::GetFrameAnimationFrameRectCount(objectId) > 0)
    {
        float widest = 0.0f;
        float tallest = 0.0f;
        for (int32_t j = 0; j < frames; ++j)
        {
            Tvr::FrameAnimationRect rect;
            Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, currentClip, j);
            widest = std::max(widest, rect.bottomRightX - rect.topLeftX);
            tallest = std::max(tallest, rect.bottomRightY - rect.topLeftY);
        }
        if (widest > 0.0f && tallest > 0.0f)
        {
            scale = std::min(area.x / widest, area.y / tallest);
        }
        const auto draw = [&](const Tvr::FrameAnimationRect& rect, float alpha)
        {
            slicer.DrawSpriteScaled(list, SpriteFromRecord(rect), origin.x + rect.pivotX * scale,
                                    origin.y + rect.pivotY * scale, area.x, area.y, scale, alpha);
        };
        if (onionSkin)
        {
            for (int32_t j = 0; j < frames; ++j)
            {
                Tvr::FrameAnimationRect rect;
                draw(Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, currentClip, j), 0.3f);
            }
        }
        Tvr::FrameAnimationRect current;
        if (Tvr::GetFrameAnimationCurrentFrame(objectId) >= 0)
        {
            draw(Tvr::GetFrameAnimationCurrentFrameRect(current, objectId), 1.0f);
        }
    }
    ImGui::InvisibleButton("##_pivotDrag", ImVec2(std::max(area.x, 1.0f), std::max(area.y, 1.0f)));
    ImGui::SetItemAllowOverlap();
    if (ImGui::IsItemHovered() || ImGui::IsItemActive())
    {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    }
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    const int32_t frame = Tvr::GetFrameAnimationCurrentFrame(objectId);
    if (ImGui::IsItemActive() && (delta.x != 0.0f || delta.y != 0.0f) && clip && frame >= 0)
    {
        OpenEdit("Move Pivot", true);
        Tvr::FrameAnimationRect rect;
        Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, currentClip, frame);
        rect.pivotX += delta.x / std::max(scale, 0.0001f);
        rect.pivotY += delta.y / std::max(scale, 0.0001f);
        Tvr::SetFrameAnimationSequenceFrameRect(objectId, currentClip, frame, rect);
        EditorShell::Get().NotifySceneEdited();
    }
    if (!playing && clip && frame >= 0)
    {
        Tvr::FrameAnimationRect rect;
        Tvr::GetFrameAnimationSequenceFrameRect(rect, objectId, currentClip, frame);
        if (rect.pivotX != 0.0f || rect.pivotY != 0.0f)
        {
            const ImGuiStyle& style = ImGui::GetStyle();
            const ImVec2 size(ImGui::CalcTextSize("Reset Position").x + style.FramePadding.x * 2.0f,
                              ImGui::GetFrameHeight());
            ImGui::SetCursorScreenPos(
                ImVec2(end.x - size.x - style.ItemSpacing.x, end.y - size.y - style.ItemSpacing.y));
            if (PaneWidgets::EditorButton("Reset Position", size))
            {
                ResetPivot();
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopFont();
}

void AnimationEditorPane::DrawSpriteLibrary()
{
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Size:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    ImGui::SliderFloat("##_spriteLibrarySize", &spriteCellSize, 24.0f, 256.0f, "%.0f px", ImGuiSliderFlags_AlwaysClamp);
    spriteCellSize = std::clamp(spriteCellSize, 24.0f, 256.0f);
    ImGui::BeginChild("SpriteNav_Child", ImGui::GetContentRegionAvail(), false);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float cell = spriteCellSize;
    const int32_t perRow = std::max(1, static_cast<int32_t>((ImGui::GetContentRegionAvail().x + style.ItemSpacing.x) /
                                                            (cell + style.ItemSpacing.x)));
    std::vector<SpriteRect>& sprites = slicer.Sprites();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int32_t rows = (static_cast<int32_t>(sprites.size()) + perRow - 1) / perRow;
    // Only the rows in view are submitted; the others are skipped over in one step.
    ImGuiListClipper clipper;
    clipper.Begin(rows, cell + style.ItemSpacing.y);
    std::vector<bool> shown(sprites.size(), false);
    while (clipper.Step())
    {
        for (int32_t row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
        {
            for (int32_t column = 0; column < perRow; ++column)
            {
                const int32_t i = row * perRow + column;
                if (i >= static_cast<int32_t>(sprites.size()))
                {
                    break;
                }
                shown[static_cast<size_t>(i)] = true;
                if (column > 0)
                {
                    ImGui::SameLine();
                }
                SpriteRect& sprite = sprites[static_cast<size_t>(i)];
                char id[32];
                std::snprintf(id, sizeof(id), "##cell%d", i);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                if (ImGui::Selectable(id, (sprite.flags & SpriteRect::kSelected) != 0, 0, ImVec2(cell, cell)))
                {
                    SelectSprite(i, true);
                }
                if (ImGui::IsItemHovered())
                {
                    sprite.flags |= SpriteRect::kLibraryHover;
                }
                else
                {
                    sprite.flags &= ~SpriteRect::kLibraryHover;
                }
                if ((sprite.flags & SpriteRect::kReveal) != 0)
                {
                    ImGui::SetScrollHereY(0.5f);
                    sprite.flags &= ~SpriteRect::kReveal;
                }
                if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoDisableHover |
                                               ImGuiDragDropFlags_SourceNoHoldToOpenOthers))
                {
                    ImGui::SetDragDropPayload("DND_OBJ_ANIMSPRITE", &i, sizeof(i));
                    ImGui::TextUnformatted("Adding Sprite");
                    ImGui::EndDragDropSource();
                }
                slicer.DrawSpriteFitted(list, sprite, at.x, at.y, cell, cell, 1.0f);
            }
        }
    }
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        if (!shown[i])
        {
            sprites[i].flags &= ~SpriteRect::kLibraryHover;
            if ((sprites[i].flags & SpriteRect::kReveal) != 0)
            {
                // Out of view: scroll to its row; the flag is cleared once the cell is drawn.
                const float y = static_cast<float>(static_cast<int32_t>(i) / perRow) * (cell + style.ItemSpacing.y);
                ImGui::SetScrollY(std::max(y - (ImGui::GetWindowHeight() - cell) * 0.5f, 0.0f));
                break;
            }
        }
    }
    ImGui::EndChild();
    ImGui::PopFont();
}
