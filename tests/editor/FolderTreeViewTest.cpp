// The folder views' row drag and drop in a form window: the first zone hovered in a frame wins the
// indicator and the drop, zones outside the hovered window offer nothing, a drop outside every zone
// delivers nothing, and a payload with a head keeps the drag record readable at its end.
#include "editor/shell/FolderTreeView.h"
#include "tests/editor/FieldFixture.h"

#include <cstring>

namespace
{
using namespace Tvr::Test;

constexpr const char* kPayload = "TEST_ROW";

struct Head
{
    uint64_t id;
    char text[8];
};

class FolderTreeViewTest : public FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        mDraw = [this]
        {
            mView.BeginRows();
            ImGui::SetCursorScreenPos(ImVec2(40, 40));
            ImGui::Button("row", ImVec2(200, 20));
            const Head head = {42, "head"};
            mDragging |= mView.BeginRowDrag("src", 2, kPayload, 5, 77, "src/x", "Row 3", &head, sizeof(head));
            if (const ImGuiPayload* payload = ImGui::GetDragDropPayload(); payload != nullptr)
            {
                std::memcpy(&mHeadSeen, payload->Data, sizeof(mHeadSeen));
                const FolderTreeView::DragRecord* record = FolderTreeView::DraggedRecord(kPayload);
                mDraggedIdentifier = record != nullptr ? record->identifier : 0;
            }
            // Two zones overlapping between y 110 and 140, and one beyond the window's right edge.
            mView.RowDropTarget(ImVec2(30, 100), ImVec2(300, 140), 1.0f, 1.0f, "A", 0, kPayload);
            mView.RowDropTarget(ImVec2(30, 110), ImVec2(300, 150), 4.0f, 0.5f, "B", 3, kPayload);
            mView.RowDropTarget(ImVec2(400, 200), ImVec2(600, 260), 1.0f, 1.0f, "C", 1, kPayload);
            mView.DrawDropIndicator();
            if (mView.dropAccepted)
            {
                mDropped = mView.dropFolderPath;
            }
        };
    }
    // Pressed on the row, moved to the point in steps, released there.
    void DragTo(const ImVec2& to)
    {
        Frame(mDraw);
        Mouse(ImVec2(100, 50));
        ImGui::GetIO().MouseDown[0] = true;
        Frame(mDraw);
        for (int i = 1; i <= 4; ++i)
        {
            const float t = static_cast<float>(i) / 4.0f;
            Mouse(ImVec2(100 + (to.x - 100) * t, 50 + (to.y - 50) * t));
            Frame(mDraw);
        }
        mZoneWhileHovering = mView.zoneFound;
        mIndicator = mView.indicatorRect;
        ImGui::GetIO().MouseDown[0] = false;
        Frame(mDraw);
        Frame(mDraw);
    }

    FolderTreeView mView;
    std::function<void()> mDraw;
    bool mDragging = false;
    Head mHeadSeen = {};
    uint64_t mDraggedIdentifier = 0;
    bool mZoneWhileHovering = false;
    ImVec4 mIndicator;
    std::string mDropped;
};

TEST_F(FolderTreeViewTest, TheFirstZoneHoveredWinsTheIndicatorAndTheDrop)
{
    DragTo(ImVec2(150, 125));
    EXPECT_TRUE(mDragging);
    // Other panes' fields read the head at the payload's start; the rows read the record at its end.
    EXPECT_EQ(42u, mHeadSeen.id);
    EXPECT_STREQ("head", mHeadSeen.text);
    EXPECT_EQ(77u, mDraggedIdentifier);
    EXPECT_TRUE(mZoneWhileHovering);
    // The first zone's band: its full width, 2 x 2.8 tall around its middle.
    EXPECT_FLOAT_EQ(30.0f, mIndicator.x);
    EXPECT_FLOAT_EQ(120.0f - 2.8f, mIndicator.y);
    EXPECT_FLOAT_EQ(120.0f + 2.8f, mIndicator.w);
    EXPECT_EQ("A", mDropped);
    EXPECT_EQ("src", std::string(mView.received.sourcePath));
    EXPECT_EQ(2, mView.received.childIndex);
    EXPECT_EQ(5, mView.received.dataSource);
    EXPECT_EQ(77u, mView.received.identifier);
    EXPECT_EQ(0, mView.dropIndex);
}

TEST_F(FolderTreeViewTest, AZoneOutsideTheHoveredWindowOffersNothing)
{
    DragTo(ImVec2(500, 230));
    EXPECT_TRUE(mDragging);
    EXPECT_FALSE(mZoneWhileHovering);
    EXPECT_TRUE(mDropped.empty());
}

TEST_F(FolderTreeViewTest, ADropOutsideEveryZoneDeliversNothing)
{
    DragTo(ImVec2(150, 400));
    EXPECT_TRUE(mDragging);
    EXPECT_FALSE(mZoneWhileHovering);
    EXPECT_TRUE(mDropped.empty());
    EXPECT_FALSE(mView.dropAccepted);
}
} // namespace
