/*
 * Carries a row's drag from its source to the zone it is dropped on, and draws the line that marks
 * the zone. Starting a drag packs a record into ImGui's payload; a hovered zone stores its
 * rectangle and, once the payload is delivered, the record with the target folder and index. The
 * indicator is drawn from the stored zone, so it has to come after the zones of the same frame.
 */
#include "editor/shell/FolderTreeView.h"

#include <imgui/imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// One id for every zone: only one zone of a frame is ever a target.
constexpr ImGuiID kZoneId = 1024;

// A longer text is cut to fit and still ends in a zero; a null text gives an empty one.
void CopyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// The drag record at the end of a payload, copied out (payload data need not be aligned for it).
bool ReadRecord(const ImGuiPayload* payload, FolderTreeView::DragRecord& out)
{
    constexpr int kSize = static_cast<int>(sizeof(FolderTreeView::DragRecord));
    if (payload == nullptr || payload->Data == nullptr || payload->DataSize < kSize)
    {
        return false;
    }
    // The record is found by counting back from the end, so a reader need not know the head's
    // size: after a head of 16 bytes it starts at offset 16.
    std::memcpy(&out, static_cast<const char*>(payload->Data) + (payload->DataSize - kSize), sizeof(out));
    return true;
}
} // namespace

void FolderTreeView::Clear()
{
    zoneFound = false;
    dropAccepted = false;
    // The old nodes pass to this local tree and are freed with it on return.
    FolderTree empty;
    tree.Swap(empty);
}

void FolderTreeView::BeginRows()
{
    zoneFound = false;
    dropAccepted = false;
}

bool FolderTreeView::BeginRowDrag(const char* sourcePath, int32_t childIndex, const char* payloadId, int32_t dataSource,
                                  uint64_t identifier, const char* fullPath, const char* tooltip, const void* head,
                                  size_t headSize)
{
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
    {
        return false;
    }
    drag = DragRecord();
    drag.identifier = identifier;
    drag.isFolder = dataSource != 0;
    CopyText(drag.fullPath, sizeof(drag.fullPath), fullPath);
    CopyText(drag.sourcePath, sizeof(drag.sourcePath), sourcePath);
    drag.childIndex = childIndex;
    drag.dataSource = dataSource;
    dragTooltip = tooltip != nullptr ? tooltip : "";
    if (head != nullptr && headSize > 0)
    {
        std::vector<char> bytes(headSize + sizeof(drag));
        std::memcpy(bytes.data(), head, headSize);
        std::memcpy(bytes.data() + headSize, &drag, sizeof(drag));
        // ImGui copies the payload's bytes, so the local buffer may go once this returns.
        ImGui::SetDragDropPayload(payloadId, bytes.data(), bytes.size());
    }
    else
    {
        ImGui::SetDragDropPayload(payloadId, &drag, sizeof(drag));
    }
    ImGui::TextUnformatted(dragTooltip.c_str());
    ImGui::EndDragDropSource();
    return true;
}

const FolderTreeView::DragRecord* FolderTreeView::DraggedRecord(const char* payloadId)
{
    // One record shared by all callers: the next successful call overwrites what an earlier
    // pointer shows.
    static DragRecord record;
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (payload == nullptr || payloadId == nullptr || !payload->IsDataType(payloadId) || !ReadRecord(payload, record))
    {
        return nullptr;
    }
    return &record;
}

void FolderTreeView::RowDropTarget(const ImVec2& min, const ImVec2& max, float halfHeight, float alpha,
                                   const char* targetPath, int32_t targetIndex, const char* payloadId)
{
    // The dragged row is ImGui's active item, so without this flag the window would not count as
    // hovered during a drag.
    if (ImGui::GetDragDropPayload() == nullptr ||
        !ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
        !ImGui::IsMouseHoveringRect(min, max, false))
    {
        return;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect zone(min, max);
    const float middle = (min.y + max.y) * 0.5f;
    // The band is 5.6 half heights tall around the zone's middle. A zone from 100 to 120 with a
    // half height of 1 gives 107.2 to 112.8.
    const float band = 2.0f * 2.8f * halfHeight;
    if (zoneFound)
    {
        return;
    }
    // ImGui also tests a custom target against the window's clip rectangle, so the zone stands in
    // for it until the target is closed. It must be put back, or later drawing would be cut to the
    // zone.
    const ImRect clip = window->ClipRect;
    window->ClipRect = zone;
    if (ImGui::BeginDragDropTargetCustom(zone, kZoneId))
    {
        if (const ImGuiPayload* payload =
                ImGui::AcceptDragDropPayload(payloadId, ImGuiDragDropFlags_AcceptNoDrawDefaultRect))
        {
            if (ReadRecord(payload, received))
            {
                dropFolderPath = targetPath != nullptr ? targetPath : "";
                dropIndex = targetIndex;
                dropAccepted = true;
            }
        }
        ImGui::EndDragDropTarget();
    }
    window->ClipRect = clip;
    zoneRect = ImVec4(min.x, min.y, max.x, max.y);
    indicatorRect = ImVec4(min.x, middle - band * 0.5f, max.x, middle + band * 0.5f);
    indicatorAlpha = alpha;
    zoneFound = true;
}

void FolderTreeView::DrawDropIndicator()
{
    if (!zoneFound)
    {
        return;
    }
    ImVec4 colour = ImGui::GetStyleColorVec4(ImGuiCol_Border);
    colour.w *= indicatorAlpha;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(indicatorRect.x, indicatorRect.y),
                                              ImVec2(indicatorRect.z, indicatorRect.w),
                                              ImGui::ColorConvertFloat4ToU32(colour));
}
