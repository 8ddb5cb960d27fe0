// The Channels pane in the editor's own frame on the sample game, driven by simulated input: objects
// dropped on a channel (from a drag source standing where the Objects and Layers panes stand), selected from
// it and cleared; custom channels added, renamed and deleted.
#include "editor/panes/ChannelsPane.h"
#include "editor/panes/InspectorPane.h"
#include "editor/shell/FieldEditors.h"
#include "tests/editor/PaneFixture.h"

#include <cstdio>
#include <cstring>

using namespace ShellTest;

namespace
{
// A window of the test's own that offers one drag payload from a button, as the Objects and Layers panes'
// rows do.
class DragSourcePane : public Pane
{
public:
    DragSourcePane() : Pane(PaneId("TDRG"), "Drag Source") {}
    void BeginWindow(const uint16_t*) override
    {
        ImGui::SetNextWindowPos(ImVec2(700, 100), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(150, 80), ImGuiCond_Always);
        visible = BeginPaneWindow(title, nullptr, ImGuiWindowFlags_NoSavedSettings);
    }
    void DrawContents(const uint16_t*) override
    {
        if (!visible)
        {
            return;
        }
        ImGui::Button("Drag me", ImVec2(120, 30));
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (!type.empty() && ImGui::BeginDragDropSource())
        {
            ImGui::SetDragDropPayload(type.c_str(), data.data(), data.size());
            ImGui::TextUnformatted("Moving");
            ImGui::EndDragDropSource();
        }
    }
    std::string type;
    std::vector<uint8_t> data;
    ImRect button;
};

class ChannelsPaneTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartWithPane(EditorShell::kChannels);
        // Floated and tall enough for both sections.
        DockHost::Get().UndockWindow("Channels");
        Frame();
        ImGui::SetWindowPos("Channels", ImVec2(300, 40));
        ImGui::SetWindowSize("Channels", ImVec2(320, 700));
        // Until the stage's own pane tells the stage tool where the mouse is, the tool hears every click:
        // the zoom tool's clicks leave the selection alone.
        Tvr::SetZoomTool();
        mSource = new DragSourcePane();
        EditorShell::Get().RegisterPane(mSource);
        for (int i = 0; i < 3; ++i)
        {
            mObjects[i] = Tvr::CreateEmptyObject();
            ASSERT_NE(0u, mObjects[i]);
        }
        Frame(2);
    }

    // The pane's table with that many columns (2: the built-in channels, 3: the custom ones).
    static ImGuiTable* Table(int columns)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ImGuiWindow* window = ImGui::FindWindowByName("Channels");
        for (int i = 0; i < g.Tables.GetMapSize(); ++i)
        {
            ImGuiTable* table = g.Tables.TryGetMapData(i);
            if (table != nullptr && table->OuterWindow == window && table->ColumnsCount == columns &&
                table->LastFrameActive >= g.FrameCount - 1)
            {
                return table;
            }
        }
        return nullptr;
    }
    // A point in a cell, a few pixels in from its left edge (rows of one table are equally high).
    static ImVec2 Cell(int columns, int rows, int row, int column, float inset = 12.0f)
    {
        ImGuiTable* table = Table(columns);
        EXPECT_NE(nullptr, table);
        if (table == nullptr)
        {
            return ImVec2(0, 0);
        }
        const float header = ImGui::GetFontSize() + ImGui::GetStyle().CellPadding.y * 2.0f;
        const float top = table->OuterRect.Min.y + header;
        const float height = (table->OuterRect.Max.y - top) / static_cast<float>(rows);
        return ImVec2(table->Columns[column].MinX + inset, top + height * (static_cast<float>(row) + 0.5f));
    }
    static ImVec2 ObjectCell(int channelIndex) { return Cell(2, 10, channelIndex, 1); }
    // The clear button at the cell's right.
    static ImVec2 ClearButton(int channelIndex)
    {
        ImGuiTable* table = Table(2);
        const ImVec2 cell = ObjectCell(channelIndex);
        return ImVec2(table->Columns[1].MaxX - table->CellPaddingX - 8.0f - ImGui::GetFontSize() * 0.5f, cell.y);
    }
    void DropOn(const ImVec2& at, const char* type, const void* data, size_t size)
    {
        mSource->type = type;
        mSource->data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        Drag(mSource->button.GetCenter(), at);
        mSource->type.clear();
    }
    static std::string Name(uint64_t object) { return object != 0 ? Tvr::GetObjectName(object) : ""; }

    DragSourcePane* mSource = nullptr;
    uint64_t mObjects[3] = {};
};
} // namespace

// Dropping three dragged objects assigns the first; a layers-pane row assigns its object, a layer group
// nothing. Each assignment is one undo step, shown in the next frame.
TEST_F(ChannelsPaneTest, DroppedObjectsAreAssigned)
{
    ObjectPayload three[3] = {{mObjects[1]}, {mObjects[0]}, {mObjects[2]}};
    DropOn(ObjectCell(0), kObjectPayload, three, sizeof(three));
    EXPECT_EQ(mObjects[1], Tvr::GetChannelObject(5));
    EXPECT_STREQ("Set Channel Assignment", Tvr::GetUndoTitle());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(0u, Tvr::GetChannelObject(5));
    Tvr::PerformRedo();

    LayerPayload group = {};
    group.isFolder = true;
    std::snprintf(group.name, sizeof(group.name), "Background");
    const int32_t steps = Tvr::GetCurrentCheckpointNumber();
    DropOn(ObjectCell(3), kLayerPayload, &group, sizeof(group));
    EXPECT_EQ(0u, Tvr::GetChannelObject(8));
    EXPECT_EQ(steps, Tvr::GetCurrentCheckpointNumber());
    LayerPayload row = {};
    row.layerId = mObjects[2];
    DropOn(ObjectCell(3), kLayerPayload, &row, sizeof(row));
    EXPECT_EQ(mObjects[2], Tvr::GetChannelObject(8));

    // A click on an assigned name selects its object and brings the Inspector back to it; the clear button
    // empties the channel in one step.
    InspectorPane::sObjectChosenFrame = -1;
    ClickAt(ObjectCell(0));
    EXPECT_EQ(1, Tvr::GetSelectionCount());
    EXPECT_EQ(mObjects[1], Tvr::GetSelectedObject(0));
    EXPECT_GT(InspectorPane::sObjectChosenFrame, 0);
    ClickAt(ClearButton(0));
    EXPECT_EQ(0u, Tvr::GetChannelObject(5));
    EXPECT_STREQ("Remove Channel Assignment", Tvr::GetUndoTitle());
    // "(none)" clears the selection.
    const int32_t chosen = InspectorPane::sObjectChosenFrame;
    ClickAt(ObjectCell(0));
    EXPECT_EQ(0, Tvr::GetSelectionCount());
    EXPECT_GT(InspectorPane::sObjectChosenFrame, chosen);

    // The picture, with one custom channel.
    const int32_t slot = Tvr::AddCustomChannel();
    Tvr::SetCustomChannelName(slot, "Glow");
    Tvr::SetCustomChannelColor(slot, 0.9f, 0.6f, 0.1f, 1.0f);
    Frame();
    EXPECT_TRUE(PaneMatchesGolden("Channels", "pane_channels"));
}

// An assigned object that an undo takes away leaves the channel showing "(none)", and a click there only
// clears the selection.
TEST_F(ChannelsPaneTest, AnObjectUndoneAwayLeavesNoStaleAssignment)
{
    const uint64_t made = Tvr::CreateEmptyObject();
    ObjectPayload one = {made};
    DropOn(ObjectCell(1), kObjectPayload, &one, sizeof(one));
    ASSERT_EQ(made, Tvr::GetChannelObject(6));
    Tvr::SetSelection(made);
    Tvr::PerformUndo(); // the assignment
    Tvr::PerformUndo(); // the object
    Frame();
    EXPECT_EQ(0u, Tvr::GetChannelObject(6));
    ClickAt(ObjectCell(1));
    EXPECT_EQ(0, Tvr::GetSelectionCount());
    // Dropping the stale object assigns nothing.
    DropOn(ObjectCell(1), kObjectPayload, &one, sizeof(one));
    EXPECT_EQ(0u, Tvr::GetChannelObject(6));
}

// "Add Channel" adds a custom channel; typing renames it in one step; its name's menu deletes it.
TEST_F(ChannelsPaneTest, CustomChannelsAreAddedRenamedAndDeleted)
{
    const int32_t* ids = nullptr;
    int32_t count = 0;
    Tvr::GetCustomChannelIds(ids, count);
    const int32_t before = count;
    ClickAt(Cell(3, before + 1, before, 0, 30.0f));
    Tvr::GetCustomChannelIds(ids, count);
    ASSERT_EQ(before + 1, count);
    EXPECT_STREQ("Add Custom Channel", Tvr::GetUndoTitle());
    const int32_t slot = ids[count - 1];
    Frame();

    ClickAt(Cell(3, count + 1, count - 1, 0));
    Chord({kControl}, 'A');
    TypeText("Glow");
    ClickAt(ImVec2(900, 700));
    EXPECT_STREQ("Glow", Tvr::GetCustomChannelName(slot));
    EXPECT_STREQ("Set Custom Channel Name", Tvr::GetUndoTitle());
    Tvr::PerformUndo();
    EXPECT_STRNE("Glow", Tvr::GetCustomChannelName(slot)) << "the typing was one step";
    Tvr::PerformRedo();

    // An object dropped on the custom channel's object cell is assigned to channel 1024 + slot.
    ObjectPayload one = {mObjects[0]};
    DropOn(Cell(3, count + 1, count - 1, 2), kObjectPayload, &one, sizeof(one));
    EXPECT_EQ(mObjects[0], Tvr::GetChannelObject(1024 + slot));

    const ImVec2 name = Cell(3, count + 1, count - 1, 0);
    Click(name.x, name.y, 1);
    Frame();
    ClickAt(ImVec2(name.x + 20.0f, name.y + ImGui::GetFrameHeight() * 0.5f + 8.0f));
    Tvr::GetCustomChannelIds(ids, count);
    EXPECT_EQ(before, count);
    EXPECT_STREQ("Delete Custom Channel", Tvr::GetUndoTitle());
}

// A colour dropped onto a custom channel's colour editor (as from another colour swatch) is the channel's colour,
// its components in their order, as one undo step.
TEST_F(ChannelsPaneTest, ACustomChannelsColourKeepsItsComponentsInOrder)
{
    const int32_t slot = Tvr::AddCustomChannel();
    Frame();
    const int32_t* ids = nullptr;
    int32_t count = 0;
    Tvr::GetCustomChannelIds(ids, count);
    ASSERT_EQ(slot, ids[count - 1]);
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    DropOn(Cell(3, count + 1, count - 1, 1, 8.0f), IMGUI_PAYLOAD_TYPE_COLOR_4F, colour, sizeof(colour));
    float rgba[4] = {};
    Tvr::GetCustomChannelColor(slot, rgba);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(colour[i], rgba[i]) << "component " << i;
    }
    EXPECT_STREQ("Set Custom Channel Color", Tvr::GetUndoTitle());
}
