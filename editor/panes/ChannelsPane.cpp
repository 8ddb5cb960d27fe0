/*
 * Draws two tables of channels and turns what the user does in them into changes to the scene and
 * project. Rows change nothing while they are drawn: they fill a Requests record made fresh for
 * the frame, and Apply carries it out once both tables are finished. Both tables share one routine
 * for the object cell, so selecting, clearing and dropping work alike for built-in and custom
 * channels. The record has one place per kind of request, so a later row replaces an earlier one's
 * request of the same kind.
 */
#include "editor/panes/ChannelsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/InspectorPane.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Channels 5 to 14 are built in, and theme colours 22 to 31 run parallel to them. A custom
// channel's number is 1024 plus its slot, so slot 3 is channel 1027.
constexpr int32_t kFirstColourChannel = 5;
constexpr int32_t kColourChannelCount = 10;
constexpr int32_t kFirstCustomChannel = 1024;
constexpr int32_t kFirstChannelThemeColour = 22;

ImVec4 ToImVec4(const ThemeColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}

// The object a drop on a channel names: the first of the dragged objects, or a layers-pane row's object
// (0 for a layer group, which assigns nothing).
uint64_t DroppedObject()
{
    // AcceptDragDropPayload hands over a payload only on the frame the mouse is released, and must
    // be called between the begin and end of a drop target.
    if (const auto* object = PayloadRecord<ObjectPayload>(ImGui::AcceptDragDropPayload(kObjectPayload)))
    {
        return object->objectId;
    }
    if (const auto* row = PayloadRecord<LayerPayload>(ImGui::AcceptDragDropPayload(kLayerPayload)))
    {
        return row->isFolder ? 0 : row->layerId;
    }
    return 0;
}
} // namespace

ChannelsPane::ChannelsPane() : Pane(PaneId("CHAN"), "Channels")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 512.0f;
}

void ChannelsPane::DrawObjectCell(int32_t channel, int32_t buttonIndex, bool centreButton, Requests& requests)
{
    const uint64_t object = Tvr::GetChannelObject(channel);
    const char* name = object != 0 ? Tvr::GetObjectName(object) : nullptr;
    const ImVec2 cellMin = ImGui::GetCursorScreenPos();
    const float cellWidth = ImGui::GetContentRegionAvail().x;
    // Scopes the ids below by channel; without it "##channel_drop" would be the same id in each
    // row.
    ImGui::PushID(channel);
    // A long name stops short of the clear button.
    const float side = ImGui::GetFontSize();
    // With the cell at x 100, 200 wide, and a 16 pixel font, the button starts at 276 and the name
    // is clipped at 274.
    const float buttonLeft = cellMin.x + cellWidth - 8.0f - side;
    ImGui::PushClipRect(ImVec2(cellMin.x, cellMin.y - 4.0f), ImVec2(buttonLeft - 2.0f, cellMin.y + side * 2.0f), true);
    ImGui::TextUnformatted(object != 0 ? (name != nullptr ? name : "") : "(none)");
    ImGui::PopClipRect();
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
    {
        // A flag of its own is needed because clicking "(none)" is a request too: object 0 makes
        // Apply clear the selection.
        requests.select = true;
        requests.selectObject = object;
    }
    float cellBottom = ImGui::GetItemRectMax().y;
    if (object != 0)
    {
        const float textTop = ImGui::GetItemRectMin().y;
        ImGui::SameLine();
        ImGui::SetCursorScreenPos(
            ImVec2(buttonLeft, centreButton ? textTop + (ImGui::GetItemRectSize().y - side) * 0.5f : textTop + 1.0f));
        char id[24];
        std::snprintf(id, sizeof(id), "X##%d", static_cast<int>(buttonIndex));
        if (PaneWidgets::CloseButton(id, false))
        {
            requests.clearChannel = channel;
        }
        cellBottom = std::max(cellBottom, ImGui::GetItemRectMax().y);
    }
    // The target spans the cell's full width, so a drop beside a short name or "(none)" counts as
    // well.
    const ImRect cell(cellMin, ImVec2(cellMin.x + cellWidth, cellBottom));
    if (ImGui::BeginDragDropTargetCustom(cell, ImGui::GetID("##channel_drop")))
    {
        // Zero is skipped, so dropping a layer group leaves the existing assignment alone instead
        // of clearing it.
        if (const uint64_t dropped = DroppedObject(); dropped != 0)
        {
            requests.assignChannel = channel;
            requests.assignObject = dropped;
        }
        ImGui::EndDragDropTarget();
    }
    ImGui::PopID();
}

void ChannelsPane::DrawBuiltInSection(Requests& requests)
{
    PaneWidgets::SectionHeaderBar("Default Channels", true);
    // Both sections name their table "channels_table"; the pushed id keeps the two apart.
    ImGui::PushID("default");
    if (ImGui::BeginTable("channels_table", 2))
    {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_NoResize);
        ImGui::TableSetupColumn("Object", ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_NoResize);
        ImGui::TableHeadersRow();
        for (int32_t i = 0; i < kColourChannelCount; ++i)
        {
            const int32_t channel = kFirstColourChannel + i;
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ThemeColor background;
            ThemeColor text;
            EditorTheme::SplitShades(EditorTheme::GetColor(kFirstChannelThemeColour + i), background, text);
            EditorWidgets::ColorTag(Tvr::GetChannelDisplayName(static_cast<uint64_t>(channel)), ToImVec4(background),
                                    ToImVec4(text));
            ImGui::TableSetColumnIndex(1);
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3.0f);
            DrawObjectCell(channel, i, false, requests);
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

void ChannelsPane::DrawCustomSection(Requests& requests)
{
    PaneWidgets::SectionHeaderBar("Custom Channels", true);
    ImGui::PushID("custom");
    if (ImGui::BeginTable("channels_table", 3))
    {
        const ImGuiTableColumnFlags flags =
            ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_NoResize;
        // The weights 4, 1 and 5 share out the width: of 500 pixels, about 200, 50 and 250.
        ImGui::TableSetupColumn("Name", flags, 4.0f);
        ImGui::TableSetupColumn("Color", flags, 1.0f);
        ImGui::TableSetupColumn("Object", flags, 5.0f);
        ImGui::TableHeadersRow();
        const int32_t* ids = nullptr;
        int32_t count = 0;
        Tvr::GetCustomChannelIds(ids, count);
        char id[40];
        // The ids are read through a pointer Tvr hands out, so adding or deleting a channel inside
        // the loop could change the list under it. A null list draws no rows, but the Add button
        // still appears.
        for (int32_t k = 0; ids != nullptr && k < count; ++k)
        {
            const int32_t slot = ids[k];
            const int32_t channel = kFirstCustomChannel + slot;
            float rgba[4] = {1, 1, 1, 1};
            Tvr::GetCustomChannelColor(slot, rgba);
            ImGui::TableNextRow();

            ImGui::TableSetColumnIndex(0);
            ThemeColor background;
            ThemeColor text;
            EditorTheme::SplitShades(ThemeColor{rgba[0], rgba[1], rgba[2], rgba[3]}, background, text);
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ToImVec4(background));
            ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(text));
            ImGui::SetNextItemWidth(-FLT_MIN);
            std::snprintf(id, sizeof(id), "##_%d_chtxt", static_cast<int>(slot));
            // One buffer serves the rows in turn and is refilled before each field, so a rename
            // has to copy the text out before the next row overwrites it.
            mNameBuffer = Tvr::GetCustomChannelName(slot);
            if (TrackedInputText(id, 0, &mNameBuffer))
            {
                requests.renameSlot = slot;
                requests.newName = mNameBuffer;
            }
            ImGui::PopStyleColor(2);
            // Deleting is offered only here, on the name's own menu.
            std::snprintf(id, sizeof(id), "##DelChannel%d", static_cast<int>(slot));
            // The click test refers to the last item, so no other widget may come between the name
            // field and this line.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right))
            {
                ImGui::OpenPopup(id);
            }
            if (ImGui::BeginPopup(id))
            {
                if (PaneWidgets::ThemedMenuItem("DELETE the Custom Color Channel"))
                {
                    requests.deleteSlot = slot;
                }
                ImGui::EndPopup();
            }

            ImGui::TableSetColumnIndex(1);
            std::snprintf(id, sizeof(id), "##_%d_chcolor", static_cast<int>(slot));
            // True comes back on each frame the colour changes, so dragging in the picker
            // recolours the channel continuously.
            if (ImGui::ColorEdit4(id, rgba, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_PickerHueWheel))
            {
                requests.recolourSlot = slot;
                std::copy(rgba, rgba + 4, requests.colour);
            }

            ImGui::TableSetColumnIndex(2);
            DrawObjectCell(channel, slot, true, requests);
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        if (PaneWidgets::EditorButton("Add Channel"))
        {
            requests.add = true;
        }
        ImGui::EndTable();
    }
    ImGui::PopID();
}

// Channels and slots use -1 for "not asked", as 0 is accepted as a slot. Rename and recolour come
// before the delete, so they reach a slot that has not just been removed. A clear precedes an
// assignment, so the drop wins if both name the same channel.
void ChannelsPane::Apply(const Requests& requests)
{
    if (requests.select)
    {
        if (requests.selectObject != 0)
        {
            Tvr::SetSelection(requests.selectObject);
        }
        else
        {
            Tvr::ClearSelection();
        }
        InspectorPane::sObjectChosenFrame = ImGui::GetFrameCount();
    }
    if (requests.clearChannel >= 0)
    {
        Tvr::SetChannelAssignment(requests.clearChannel, 0);
    }
    if (requests.assignChannel >= 0)
    {
        Tvr::SetChannelAssignment(requests.assignChannel, requests.assignObject);
    }
    if (requests.renameSlot >= 0)
    {
        Tvr::SetCustomChannelName(requests.renameSlot, requests.newName.c_str());
    }
    if (requests.recolourSlot >= 0)
    {
        const float* c = requests.colour;
        Tvr::SetCustomChannelColor(requests.recolourSlot, c[0], c[1], c[2], c[3]);
    }
    if (requests.deleteSlot >= 0)
    {
        Tvr::DeleteCustomChannel(requests.deleteSlot);
    }
    if (requests.add)
    {
        Tvr::AddCustomChannel();
    }
}

void ChannelsPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    Requests requests;
    DrawBuiltInSection(requests);
    DrawCustomSection(requests);
    Apply(requests);
}
