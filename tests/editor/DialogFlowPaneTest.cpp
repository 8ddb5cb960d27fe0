// The dialog flow window on the sample game's keeper dialog, driven by simulated input: the blocks as the
// script gives them, a link that scrolls to its block, a block's text edited in place and then played in
// the editor, and a script with lines the parser does not understand, shown as they are.
#include "editor/panes/DialogFlowPane.h"
#include "editor/panes/InspectorPane.h"
#include "engine/app/AppRoot.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/editor/PaneFixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ShellTest;

namespace
{
constexpr int kKeyA = 0x41;

class DialogFlowPaneTest : public PaneFixture
{
protected:
    // Square corners: rounded ones would show the lighthouse's animated stage behind the window.
    ::testing::AssertionResult Golden(const char* title, const char* name)
    {
        ImGui::GetStyle().WindowRounding = 0.0f;
        return PaneMatchesGoldenUnhovered(title, name);
    }
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartEditor();
        ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Lighthouse.sne").c_str(), true));
        Frame(3);
        mObject = FindObject(Tvr::GetAppRoot(), "Keeper Dialog");
        ASSERT_NE(0u, mObject);
        Tvr::Handle<Tvr::GameObject> object = Tvr::FindGameObjectByUniqueID(mObject);
        const auto& components = object->GetComponentList();
        for (size_t i = 0; i < components.size(); ++i)
        {
            if (dynamic_cast<Tvr::DialogFlowComponent*>(components[i].Get()) != nullptr)
            {
                mComponent = static_cast<int32_t>(i);
            }
        }
        ASSERT_GE(mComponent, 0);
    }
    static uint64_t FindObject(const Tvr::Handle<Tvr::AppRoot>& root, const char* name)
    {
        Tvr::Handle<Tvr::Scene> scene =
            root.Valid() ? root->GetSceneManager()->GetCurrentScene() : Tvr::Handle<Tvr::Scene>();
        for (const Tvr::Handle<Tvr::GameObject>& object :
             scene.Valid() ? scene->GetObjects() : std::vector<Tvr::Handle<Tvr::GameObject>>())
        {
            if (object.Valid() && object->GetName().Valid() && std::string(object->GetName()->CString()) == name)
            {
                return object->GetUniqueID();
            }
        }
        return 0;
    }
    // Opens the window as the Inspector's "Edit..." does, at (300, 40) and of that height.
    DialogFlowPane& OpenPane(float height)
    {
        DialogFlowPane::Open(Fixed(EditorShell::kInspector), mObject, mComponent);
        Frame(2);
        DialogFlowPane* pane = DialogFlowPane::FindDialogFlowWindow(mObject, mComponent);
        EXPECT_NE(nullptr, pane);
        ImGui::SetWindowPos(pane->title, ImVec2(300, 30));
        ImGui::SetWindowSize(pane->title, ImVec2(512, height));
        Frame(2);
        return *pane;
    }
    static const DialogFlowPane::DrawnItem* Find(const DialogFlowPane& pane, const char* name, int32_t block)
    {
        for (const DialogFlowPane::DrawnItem& item : pane.drawnItems)
        {
            if (item.name == name && item.block == block)
            {
                return &item;
            }
        }
        return nullptr;
    }
    static ImVec2 Middle(const DialogFlowPane::DrawnItem& item)
    {
        return ImVec2((item.rect[0] + item.rect[2]) * 0.5f, (item.rect[1] + item.rect[3]) * 0.5f);
    }
    std::string Script() const
    {
        std::ifstream in(mProject + "/Keeper.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces a block's text: a click opens the box for editing, a second one places the caret in it, Ctrl+A
    // and the typed text replace it, and a click outside ends the edit.
    void EditText(DialogFlowPane& pane, int32_t block, const char* text)
    {
        const DialogFlowPane::DrawnItem* box = Find(pane, "text", block);
        ASSERT_NE(nullptr, box) << block;
        const ImVec2 at = Middle(*box);
        ClickAt(at);
        Frame();
        ClickAt(at);
        Chord({kControl}, kKeyA);
        TypeText(text);
        Frame();
        ClickAt(ImVec2(pane.rect[0] + pane.rect[2] - 20.0f, pane.rect[1] + pane.rect[3] - 12.0f));
        Frame(2);
    }

    uint64_t mObject = 0;
    int32_t mComponent = -1;
};

TEST_F(DialogFlowPaneTest, ShowsTheKeepersBlocksWithLabelsChoicesAndLinks)
{
    DialogFlowPane& pane = OpenPane(600.0f);
    EXPECT_EQ("Dialog Flow -  Keeper Dialog###Dialog Flow/Keeper Dialog/" + std::to_string(mComponent), pane.title);
    ASSERT_EQ(7, Tvr::GetDialogBlockCount(mObject, mComponent));
    EXPECT_STREQ("choices", Tvr::GetDialogBlockLabel(mObject, mComponent, 2));
    // The choices block's two options, the first text's block's link to the choices.
    EXPECT_NE(nullptr, Find(pane, "option 0", 2));
    EXPECT_NE(nullptr, Find(pane, "option 1", 2));
    EXPECT_NE(nullptr, Find(pane, "link 0", 1));
    EXPECT_NE(nullptr, Find(pane, "name", 1));
    EXPECT_TRUE(Golden(pane.title, "dialog_flow"));
}

// In a short window, the "story" option scrolls the story block to two lines below the window's top.
TEST_F(DialogFlowPaneTest, LinkScrollsItsTargetBlockToTheTop)
{
    DialogFlowPane& pane = OpenPane(300.0f);
    ImGuiWindow* window = Window(pane.title);
    ASSERT_NE(nullptr, window);
    // The choices block in view.
    ImGui::SetScrollY(window, 150.0f);
    Frame(2);
    const DialogFlowPane::DrawnItem* option = Find(pane, "option 0", 2);
    ASSERT_NE(nullptr, option);
    // The link is the right part of the option line.
    ClickAt(ImVec2(option->rect[2] - 10.0f, Middle(*option).y));
    Frame(2);
    const int32_t story = Tvr::FindDialogBlockByLabel(mObject, mComponent, "story");
    const DialogFlowPane::DrawnItem* block = Find(pane, "block", story);
    ASSERT_NE(nullptr, block);
    EXPECT_NEAR(window->Pos.y + 2.0f * ImGui::GetTextLineHeight(), block->rect[1], 2.0f);
    EXPECT_EQ(-1, pane.jumpTarget);
}

// The first block's text edited in the window: the script file takes it and the game played in the editor
// shows it; the window's other blocks and the script's other lines are kept.
TEST_F(DialogFlowPaneTest, EditedTextIsSavedAndPlayedInTheEditor)
{
    DialogFlowPane& pane = OpenPane(660.0f);
    const std::string before = Script();
    EditText(pane, 0, "Ahoy, sailor!");
    EXPECT_STREQ("Ahoy, sailor!", Tvr::GetDialogBlockText(mObject, mComponent, 0));
    EXPECT_STREQ("<ref KeeperNightfall>", Tvr::GetDialogBlockText(mObject, mComponent, 1));
    const std::string after = Script();
    EXPECT_NE(std::string::npos, after.find("Ahoy, sailor!"));
    EXPECT_EQ(std::string::npos, after.find("<ref KeeperGreeting>"));
    EXPECT_NE(std::string::npos, after.find("[[<ref ChoiceLamp>|lamp]]"));
    EXPECT_NE(std::string::npos, after.find("[chapter = 2]"));
    EXPECT_EQ(7, Tvr::GetDialogBlockCount(mObject, mComponent));

    EditorShell::Get().StartPlayMode();
    std::string shown;
    for (int i = 0; i < 240 && shown.find("Ahoy, sailor!") == std::string::npos; ++i)
    {
        Frame();
        const uint64_t text = FindObject(Tvr::GetAppRoot(), "Dialog Text");
        Tvr::Handle<Tvr::GameObject> object = Tvr::FindGameObjectByUniqueID(text);
        if (object.Valid() && object->GetComponent<Tvr::TextComponent>().Valid())
        {
            shown = object->GetComponent<Tvr::TextComponent>()->GetText();
        }
    }
    EXPECT_NE(std::string::npos, shown.find("Ahoy, sailor!")) << shown;
    EditorShell::Get().StopPlayMode();
    Frame(2);
}

// Lines the parser does not understand (an unclosed bracket, a choice with two bars, a bare "->") stay the
// block's text, shown in the window, and the script keeps them through an edit of another block.
TEST_F(DialogFlowPaneTest, LinesThatAreNoCommandStayTextAndSurviveAnEdit)
{
    {
        std::ofstream out(mProject + "/Keeper.txt", std::ios::binary | std::ios::trunc);
        out << ":: start\nHello\n[unclosed\n[[a|b|c]]\n[->]\n:: next\nBye\n";
    }
    Tvr::RefreshAssetFile((mProject + "/Keeper.txt").c_str());
    Frame(4);
    ASSERT_EQ(2, Tvr::GetDialogBlockCount(mObject, mComponent));
    const std::string text = Tvr::GetDialogBlockText(mObject, mComponent, 0);
    EXPECT_NE(std::string::npos, text.find("[unclosed"));
    EXPECT_NE(std::string::npos, text.find("[[a|b|c]]"));
    EXPECT_NE(std::string::npos, text.find("[->]"));
    DialogFlowPane& pane = OpenPane(400.0f);
    EXPECT_TRUE(Golden(pane.title, "dialog_flow_unparsed"));
    EditText(pane, 1, "Farewell");
    const std::string script = Script();
    EXPECT_NE(std::string::npos, script.find("[unclosed")) << script;
    EXPECT_NE(std::string::npos, script.find("[[a|b|c]]")) << script;
    EXPECT_NE(std::string::npos, script.find("Farewell")) << script;
    EXPECT_EQ(2, Tvr::GetDialogBlockCount(mObject, mComponent));
}

// Closing the window saves the dialog.
TEST_F(DialogFlowPaneTest, SecondOpenFocusesTheWindowAndClosingSaves)
{
    DialogFlowPane& pane = OpenPane(500.0f);
    DialogFlowPane::Open(Fixed(EditorShell::kInspector), mObject, mComponent);
    Frame(2);
    std::vector<Pane*> windows;
    EditorShell::Get().FindPanesById(PaneId("DGFL"), windows);
    EXPECT_EQ(1u, windows.size());
    Tvr::SetDialogBlockText("Changed without the window", mObject, mComponent, 3);
    pane.open = false;
    Frame(3);
    EXPECT_EQ(nullptr, DialogFlowPane::FindDialogFlowWindow(mObject, mComponent));
    EXPECT_NE(std::string::npos, Script().find("Changed without the window"));
}
} // namespace
