// A text file dragged from the project pane onto an add field of the Lists pane: remembered until the
// question about it is answered, then made a list linked to the file or copied from it once; folders and
// drops on the Object section with nothing selected are not taken.
#include "editor/panes/ListsPane.h"
#include "engine/assets/AssetDatabase.h"
#include "tests/editor/FieldFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{
using namespace Tvr::Test;

class ListsPaneDropTest : public FieldFormTest
{
protected:
    void SetUp() override
    {
        FieldFormTest::SetUp();
        mFiles = ::testing::TempDir() + "tvr-lists-pane-drop/";
        std::filesystem::create_directories(mFiles);
        std::ofstream(mFiles + "items.csv") << "name,count\nrope,1\nlamp,2\n";
        mRoot->GetAssetDatabase()->SetAssetDirectory(mFiles.c_str());
        mDraw = [this]
        {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(260, 600));
            ImGui::Begin("Lists", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
            mPane.visible = true;
            mPane.DrawContents(nullptr);
            ImGui::End();
        };
        Frame(mDraw);
        Frame(mDraw);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(mFiles);
        FieldFormTest::TearDown();
    }
    void DropFile(const char* path, int32_t source)
    {
        ProjectFilePayload payload = {};
        std::snprintf(payload.path, sizeof(payload.path), "%s", path);
        for (const DataFolderPane::DrawnRow& field : mPane.DrawnAddFields())
        {
            if (field.source == source)
            {
                const ImVec2 at((field.rect[0] + field.rect[2]) * 0.5f, (field.rect[1] + field.rect[3]) * 0.5f);
                Drop(kProjectFilePayload, &payload, sizeof(payload), mDraw, at);
                return;
            }
        }
        ADD_FAILURE() << "no add field for source " << source;
    }

    std::string mFiles;
    ListsPane mPane;
    std::function<void()> mDraw;
};

TEST_F(ListsPaneDropTest, ADroppedFileBecomesALinkedListWithAHeaderOnceAnswered)
{
    DropFile("items.csv", 1);
    ASSERT_TRUE(mPane.PendingDrop().pending);
    EXPECT_EQ("items", mPane.PendingDrop().name);
    EXPECT_EQ(0, Tvr::GetListCount(1, 0));
    ModalDialogResult answer;
    answer.button = 1;
    answer.checks = {true};
    mPane.AnswerFileDrop(answer);
    EXPECT_FALSE(mPane.PendingDrop().pending);
    ASSERT_EQ(1, Tvr::GetListCount(1, 0));
    const uint64_t list = Tvr::GetListId(0, 1, 0);
    EXPECT_STREQ("items", Tvr::GetListName(list, 1, 0));
    EXPECT_TRUE(Tvr::IsListLinkedToAsset(list, 1, 0));
    EXPECT_EQ(2, Tvr::GetListRowCount(list, 1, 0));
    // A second answer finds nothing pending.
    mPane.AnswerFileDrop(answer);
    EXPECT_EQ(1, Tvr::GetListCount(1, 0));
}

TEST_F(ListsPaneDropTest, CopyOnceKeepsTheDataWithoutTheLink)
{
    DropFile("items.csv", 0);
    ModalDialogResult answer;
    answer.button = 0;
    answer.checks = {false};
    mPane.AnswerFileDrop(answer);
    ASSERT_EQ(1, Tvr::GetListCount(0, 0));
    const uint64_t list = Tvr::GetListId(0, 0, 0);
    EXPECT_FALSE(Tvr::IsListLinkedToAsset(list, 0, 0));
    EXPECT_EQ(3, Tvr::GetListRowCount(list, 0, 0));
}

TEST_F(ListsPaneDropTest, FoldersAndTheObjectSectionWithoutSelectionTakeNoDrop)
{
    DropFile("Sounds/", 1);
    EXPECT_FALSE(mPane.PendingDrop().pending);
    Tvr::ClearSelection();
    Frame(mDraw);
    DropFile("items.csv", 3);
    EXPECT_FALSE(mPane.PendingDrop().pending);
}
} // namespace
