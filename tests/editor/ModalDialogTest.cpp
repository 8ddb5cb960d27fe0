// The shared alert dialog in the editor's own frame, driven by simulated input: its buttons from the right
// in the order they were added, the "OK" it falls back on, its toggles and text fields in the result, its
// size and place, and a second alert replacing the first.
#include "editor/shell/Alert.h"
#include "tests/editor/PaneFixture.h"

using namespace ShellTest;

namespace
{
class ModalDialogTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartEditor();
        sResults.clear();
        sOther = 0;
    }
    static ModalDialog* Dialog() { return EditorShell::Get().GetAlert(); }
    // The first point below `from` on the vertical through x where an interactive item is hovered.
    ImVec2 FindItemBelow(float x, float from, float to)
    {
        for (float y = from; y < to; y += 3.0f)
        {
            MouseMove(x, y);
            if (ImGui::GetCurrentContext()->HoveredId != 0)
            {
                return ImVec2(x, y + 4.0f);
            }
        }
        ADD_FAILURE() << "no item below " << from;
        return ImVec2(x, from);
    }
    // Where the texts and the fields begin: right of the icon, inside the centred text block.
    static float TextLeft()
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Alert");
        const ImGuiStyle& style = ImGui::GetStyle();
        const float available = window->Size.x - style.WindowPadding.x * 2.0f;
        return window->Pos.x + style.WindowPadding.x + available * 0.05f + ImGui::GetFontSize() * 2.0f +
               style.ItemSpacing.x;
    }

    static void Remember(const ModalDialogResult& result) { sResults.push_back(result); }
    static std::vector<ModalDialogResult> sResults;
    static int sOther;
};
std::vector<ModalDialogResult> ModalDialogTest::sResults;
int ModalDialogTest::sOther = 0;
} // namespace

// Apply, Discard and Cancel stand from right to left; Cancel reports its index 2. A dialog with no button
// shows "OK" at the right, which reports 0.
TEST_F(ModalDialogTest, ButtonsStandFromTheRightInTheOrderAdded)
{
    ShowAlert("Apply changes to this snapshot?", "Apply", &Remember);
    AddAlertButton("Discard");
    AddAlertButton("Cancel");
    Frame(2);
    ImGuiWindow* window = ImGui::FindWindowByName("Alert");
    ASSERT_TRUE(window != nullptr && window->Active);
    EXPECT_TRUE(PaneMatchesGolden("Alert", "alert_three_buttons"));
    ClickAt(AlertButton(2));
    ASSERT_EQ(1u, sResults.size());
    EXPECT_EQ(2, sResults[0].button);
    EXPECT_FALSE(Dialog()->open);
    Frame();
    EXPECT_FALSE(WindowActive("Alert"));

    Dialog()->Prepare("Nothing to choose", &Remember);
    Dialog()->open = true;
    Frame(2);
    EXPECT_EQ((std::vector<std::string>{"OK"}), Dialog()->buttons);
    ClickAt(AlertButton(0));
    ASSERT_EQ(2u, sResults.size());
    EXPECT_EQ(0, sResults[1].button);
    // Without a callback a button only closes the dialog.
    ShowAlert("No one listens", "Close", nullptr);
    Frame(2);
    ClickAt(AlertButton(0));
    EXPECT_FALSE(Dialog()->open);
    EXPECT_EQ(2u, sResults.size());
}

// The toggles' and the text fields' values travel in the result, with the user data.
TEST_F(ModalDialogTest, TogglesAndTextsComeBackInTheResult)
{
    int marker = 0;
    ShowAlert("Export the game?", "Export", &Remember);
    AddAlertButton("Cancel");
    SetAlertDetail("The package is written to the export folder.");
    AddAlertCheckBox("Compress");
    AddAlertCheckBox("Open the folder");
    AddAlertTextInput("Version");
    SetAlertSize(500, 300);
    SetAlertContents(nullptr, &marker);
    Frame(2);
    EXPECT_TRUE(PaneMatchesGolden("Alert", "alert_fields"));
    ImGuiWindow* window = ImGui::FindWindowByName("Alert");
    const float toggleX = TextLeft() + ImGui::CalcTextSize("Open the folder").x + ImGui::GetStyle().ItemSpacing.x + 10;
    // The second toggle: the first item under its label's row.
    const ImVec2 first =
        FindItemBelow(TextLeft() + ImGui::CalcTextSize("Compress").x + ImGui::GetStyle().ItemSpacing.x + 10,
                      window->Pos.y + 60.0f, window->Pos.y + window->Size.y);
    const ImVec2 second = FindItemBelow(toggleX, first.y + 12.0f, window->Pos.y + window->Size.y);
    ClickAt(second);
    const ImVec2 field = FindItemBelow(TextLeft() + 20.0f, second.y + 10.0f, window->Pos.y + window->Size.y);
    ClickAt(field);
    TypeText("1.2");
    ClickAt(AlertButton(0));
    ASSERT_EQ(1u, sResults.size());
    EXPECT_EQ(0, sResults[0].button);
    EXPECT_EQ((std::vector<bool>{false, true}), sResults[0].checks);
    EXPECT_EQ((std::vector<std::string>{"1.2"}), sResults[0].inputs);
    EXPECT_EQ(&marker, sResults[0].userData);
    // A new alert starts empty again.
    ShowAlert("Again", "OK", nullptr);
    EXPECT_TRUE(Dialog()->checkBoxes.empty());
    EXPECT_TRUE(Dialog()->textInputs.empty());
    EXPECT_EQ(nullptr, Dialog()->userData);
    EXPECT_FLOAT_EQ(500.0f, Dialog()->width);
    EXPECT_FLOAT_EQ(170.0f, Dialog()->height);
}

// With contents of the caller's own the message takes the whole width and no icon stands beside it.
TEST_F(ModalDialogTest, ContentsTakeTheIconsPlace)
{
    static int sDrawn = 0;
    sDrawn = 0;
    ShowAlert("Choose the targets to export to, then press Export.", "Export", nullptr);
    SetAlertContents(
        [](void* data)
        {
            ++*static_cast<int*>(data);
            ImGui::Button("Windows");
            ImGui::SameLine();
            ImGui::Button("macOS");
        },
        &sDrawn);
    Frame(2);
    EXPECT_GT(sDrawn, 0);
    EXPECT_TRUE(PaneMatchesGolden("Alert", "alert_contents"));
    ClickAt(AlertButton(0));
}

// A 600 x 300 dialog is centred in the editor window; sizes that are no size keep the one there is.
TEST_F(ModalDialogTest, SizedDialogIsCentred)
{
    ShowAlert("Sized", "OK", nullptr);
    SetAlertSize(600, 300);
    SetAlertSize(0, -5);
    Frame(2);
    ImGuiWindow* window = ImGui::FindWindowByName("Alert");
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    EXPECT_FLOAT_EQ(600.0f, window->Size.x);
    EXPECT_FLOAT_EQ(300.0f, window->Size.y);
    EXPECT_FLOAT_EQ((display.x - 600.0f) * 0.5f, window->Pos.x);
    EXPECT_FLOAT_EQ((display.y - 300.0f) * 0.5f, window->Pos.y);
    ClickAt(AlertButton(0));
}

// However long the message and its detail, they wrap above the button row, which they never reach under: the
// window grows to hold them, up to the display's height, and then scrolls. At the editor's least size too.
TEST_F(ModalDialogTest, ButtonsStayBelowAWrappedMessage)
{
    const std::string warning = "Exported to /tmp/export/linux. Some files are missing, so what uses them shows "
                                "nothing (an image draws nothing, a sound plays nothing): sand.png (it is missing)";
    std::string many;
    for (int i = 0; i < 40; ++i)
    {
        many += "Scene " + std::to_string(i) + " names an image that is not in the project folder. ";
    }
    struct Case
    {
        int width;
        int height;
        std::string message;
        std::string detail;
    };
    const Case cases[] = {
        {1280, 720, "Short", ""},
        {1280, 720, warning, ""},
        {1024, 768, warning, "Open the folder to see the files written."},
        {1024, 768, many, many},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.width) + " x " + std::to_string(each.height) + ": " +
                     each.message.substr(0, 20));
        Stop();
        Start(true, each.width, each.height);
        ApplyEditorStyle(true);
        ShowAlert(each.message.c_str(), "OK", &Remember);
        AddAlertButton("Open Folder");
        SetAlertDetail(each.detail.c_str());
        Frame(3);
        ImGuiWindow* window = ImGui::FindWindowByName("Alert");
        ASSERT_TRUE(window != nullptr && window->Active);
        const ModalDialog& dialog = *Dialog();
        EXPECT_GE(dialog.buttonsRect[1], dialog.textsRect[3]);
        EXPECT_LE(window->Pos.y + window->Size.y, static_cast<float>(each.height) + 0.5f);
        EXPECT_GE(window->Pos.y, -0.5f);
        if (each.message.size() < 200)
        {
            // A message that fits keeps the row at the window's bottom, where it always stood.
            EXPECT_NEAR(window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y, dialog.buttonsRect[3],
                        1.0f);
        }
        if (each.detail.size() > 1000)
        {
            // The row is reached by scrolling; it is there, below the texts.
            EXPECT_GT(window->ScrollMax.y, 0.0f);
        }
    }
}

// A second alert while one shows replaces it: its message, buttons and callback are the ones kept. A
// callback may open the next alert, which shows in the next frame.
TEST_F(ModalDialogTest, ASecondAlertReplacesTheFirst)
{
    ShowAlert("First", "A", [](const ModalDialogResult&) { ++sOther; });
    AddAlertButton("B");
    Frame(2);
    ShowAlert("Second", "Go",
              [](const ModalDialogResult& result)
              {
                  Remember(result);
                  ShowAlert("Third", "Done", nullptr);
              });
    Frame(2);
    EXPECT_EQ("Second", Dialog()->message);
    EXPECT_EQ((std::vector<std::string>{"Go"}), Dialog()->buttons);
    ClickAt(AlertButton(0));
    EXPECT_EQ(0, sOther) << "the first alert's callback is gone";
    ASSERT_EQ(1u, sResults.size());
    EXPECT_TRUE(Dialog()->open);
    EXPECT_EQ("Third", Dialog()->message);
    Frame();
    EXPECT_TRUE(WindowActive("Alert"));
    ClickAt(AlertButton(0));
    EXPECT_FALSE(Dialog()->open);
}
