// The text database editor in the running editor on the sample game (its texts in English and Japanese):
// a language added from a key row and texts edited in two languages, a key dragged into a folder, a folder
// sorted, and the names a new language cannot have; every change one undo step, undone exactly.
#include "editor/panes/TextDBEditorPane.h"
#include "editor/shell/Alert.h"
#include "editor/shell/RichText.h"
#include "editor/windows/ProjectTree.h"
#include "tests/editor/PaneShellFixture.h"

#include <filesystem>

namespace ShellTest
{
namespace
{
constexpr int kEnter = 0x0D;

class TextDBEditorPaneTest : public PaneShellFixture
{
protected:
    void SetUp() override
    {
        PaneShellFixture::SetUp();
        StartWithPane("Layers");
        EditorShell::Get().OpenTextDatabaseEditor();
        Frame(2);
        // Tall enough for every key of the sample game and a few more, and all of it inside the display.
        ImGui::SetWindowPos(Pane().title, ImGui::GetMainViewport()->WorkPos);
        ImGui::SetWindowSize(Pane().title, ImVec2(900.0f, 1300.0f));
        Frame(3);
    }
    TextDBEditorPane& Pane() { return *static_cast<TextDBEditorPane*>(Fixed(EditorShell::kTextDatabaseEditor)); }
    const TextDBEditorPane::DrawnRow* Row(const std::string& key, const std::string& database = "")
    {
        for (const TextDBEditorPane::DrawnRow& row : Pane().DrawnRows())
        {
            if (row.key == key && row.database == database && row.folder.empty())
            {
                return &row;
            }
        }
        return nullptr;
    }
    const TextDBEditorPane::DrawnRow* FolderRow(const std::string& folder)
    {
        for (const TextDBEditorPane::DrawnRow& row : Pane().DrawnRows())
        {
            if (row.folder == folder)
            {
                return &row;
            }
        }
        return nullptr;
    }
    void PressButton(const char* name)
    {
        for (const TextDBEditorPane::DrawnRow& button : Pane().DrawnButtons())
        {
            if (button.key == name)
            {
                Click((button.rect[0] + button.rect[2]) * 0.5f, (button.rect[1] + button.rect[3]) * 0.5f);
                // A field the button opens takes the keyboard in the frames after.
                Frame(2);
                return;
            }
        }
        ADD_FAILURE() << "no button " << name;
    }
    void Enter()
    {
        Key(kEnter, true);
        Key(kEnter, false);
        Frame();
    }
    void ShowTranslations(const char* key)
    {
        const TextDBEditorPane::DrawnRow* row = Row(key);
        ASSERT_NE(nullptr, row) << key;
        Click(row->rect[0] + 12.0f, (row->rect[1] + row->rect[3]) * 0.5f);
        Frame();
    }
    // Replaces the text of a row's text cell; the edit ends with a click on the pane's bottom bar.
    void EditText(const char* key, const char* database, const char* text)
    {
        const TextDBEditorPane::DrawnRow* row = Row(key, database);
        ASSERT_NE(nullptr, row) << key << " " << database;
        // One click opens the field with the caret in it.
        Click(row->text[0] + 10.0f, row->text[1] + 6.0f);
        Frame(2);
        Chord({kControl}, 'A');
        Type(text);
        const float* bar = Pane().DrawnButtons().front().rect;
        Click(bar[2] + 230.0f, (bar[1] + bar[3]) * 0.5f);
        Frame(2);
    }
    static std::vector<std::string> Databases()
    {
        std::vector<std::string> names;
        const char** list = Tvr::GetTextDatabaseNames();
        for (int32_t i = 0; list != nullptr && i < Tvr::GetTextDatabaseCount(); ++i)
        {
            names.emplace_back(list[i]);
        }
        return names;
    }
    static std::string Text(const char* database, const char* key)
    {
        const char* text = Tvr::GetTextDatabaseText(database, key);
        return text != nullptr ? text : "(none)";
    }
    static std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        const char* const* entries = Tvr::GetTextDatabaseEntries("Default");
        const char* const* folders = Tvr::GetTextDatabaseEntryFolders("Default");
        for (int32_t i = 0; i < Tvr::GetTextDatabaseEntryCount("Default"); ++i)
        {
            keys.push_back(std::string(folders[i] != nullptr ? folders[i] : "") + ":" +
                           (entries[i] != nullptr ? entries[i] : "-"));
        }
        return keys;
    }
    void UndoSince(int32_t steps)
    {
        for (int32_t i = UndoSteps(); i > steps; --i)
        {
            Tvr::PerformUndo();
        }
        Frame(2);
    }
};

TEST_F(TextDBEditorPaneTest, ALanguageIsAddedAndTextsAreEditedInTwoLanguages)
{
    const std::vector<std::string> before = Databases();
    ASSERT_NE(nullptr, Row("Game Title"));
    ShowTranslations("Game Title");
    ASSERT_NE(nullptr, Row("Game Title", "Japanese"));
    PressButton("translation");
    Type("French");
    Enter();
    std::vector<std::string> after = before;
    after.push_back("French");
    EXPECT_EQ(after, Databases());
    Frame();
    // French lacks every key: its row is offered, and typing into it adds the key there.
    ASSERT_NE(nullptr, Row("Game Title", "French"));
    const int32_t steps = UndoSteps();
    EditText("Game Title", "French", "Le Gardien du Phare");
    EXPECT_EQ("Le Gardien du Phare", Text("French", "Game Title"));
    EditText("Title Start", "", "Begin");
    EXPECT_EQ("Begin", Text("Default", "Title Start"));
    EXPECT_EQ("Change text", std::string(Tvr::GetUndoTitle()));
    UndoSince(steps);
    EXPECT_EQ("Start", Text("Default", "Title Start"));
    EXPECT_FALSE(Tvr::HasTextDatabaseKey("French", "Game Title"));
}

// A text's cell shows the whole text: as many lines as it has (at least two, at most twenty), in the main
// language's row as in a translation's.
TEST_F(TextDBEditorPaneTest, ATextsCellIsAsTallAsItsLines)
{
    struct Case
    {
        int32_t lines;
        int32_t shown;
    };
    const Case kCases[] = {{1, 2}, {3, 3}, {5, 5}, {26, 20}};
    ShowTranslations("Game Title");
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.lines);
        std::string text = "Line 1";
        for (int32_t i = 2; i <= c.lines; ++i)
        {
            text += "\nLine " + std::to_string(i);
        }
        Tvr::SetTextDatabaseText("Default", "Game Title", text.c_str());
        Tvr::SetTextDatabaseText("Japanese", "Game Title", text.c_str());
        Frame(2);
        for (const char* database : {"", "Japanese"})
        {
            SCOPED_TRACE(database);
            const TextDBEditorPane::DrawnRow* row = Row("Game Title", database);
            ASSERT_NE(nullptr, row);
            const float height = row->text[3] - row->text[1];
            const float line = ImGui::GetFontSize();
            const float padding = 2.0f * ImGui::GetStyle().FramePadding.y;
            EXPECT_NEAR(static_cast<float>(c.shown) * line + padding, height, 0.5f);
        }
    }
}

// Ctrl+S while the editor has the focus saves its texts: an edit finished before, and one still being typed in
// its field (the save ends the edit first, as a click elsewhere would).
TEST_F(TextDBEditorPaneTest, CtrlSSavesTheTextsWhileTheEditorHasTheFocus)
{
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber, &Tvr::StopUndoMerging);
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    operations.saveProjectFile = &Tvr::SaveProjectFile;
    EditorClient_Windows::SetSceneOperations(operations);
    const std::string file = mProject + "/Text Database.txt";
    EditText("Title Start", "", "Begin");
    Chord({kControl}, 'S');
    Frame(2);
    EXPECT_NE(std::string::npos, Tvr::Test::ReadWholeFile(file).find("Title Start=Begin\n"));
    EXPECT_FALSE(mClient->HasUnsavedChanges());

    // Typed, the field still open: the save takes what is typed.
    const TextDBEditorPane::DrawnRow* row = Row("Title Continue");
    ASSERT_NE(nullptr, row);
    Click(row->text[0] + 10.0f, row->text[1] + 6.0f);
    Frame(2);
    Chord({kControl}, 'A');
    Type("Go on");
    ASSERT_NE(0u, ImGui::GetActiveID()) << "the field is still being edited";
    Chord({kControl}, 'S');
    Frame(3);
    EXPECT_EQ("Go on", Text("Default", "Title Continue"));
    EXPECT_NE(std::string::npos, Tvr::Test::ReadWholeFile(file).find("Title Continue=Go on\n"));
    EXPECT_FALSE(mClient->HasUnsavedChanges());
    EditorClient_Windows::SetSceneOperations({});
    ClientCommon_Windows::SetCheckpointSource(nullptr, nullptr);
}

// The close button at the end of a key's row removes the key from every language, as one undo step.
TEST_F(TextDBEditorPaneTest, AKeysCloseButtonRemovesItFromEveryLanguage)
{
    ASSERT_TRUE(Tvr::HasTextDatabaseKey("Default", "Game Title"));
    ASSERT_TRUE(Tvr::HasTextDatabaseKey("Japanese", "Game Title"));
    const std::string japanese = Text("Japanese", "Game Title");
    const int32_t steps = UndoSteps();
    const TextDBEditorPane::DrawnRow* row = Row("Game Title");
    ASSERT_NE(nullptr, row);
    Click((row->remove[0] + row->remove[2]) * 0.5f, (row->remove[1] + row->remove[3]) * 0.5f);
    Frame(2);
    EXPECT_FALSE(Tvr::HasTextDatabaseKey("Default", "Game Title"));
    EXPECT_FALSE(Tvr::HasTextDatabaseKey("Japanese", "Game Title"));
    EXPECT_EQ(nullptr, Row("Game Title"));
    EXPECT_EQ(steps + 1, UndoSteps());
    UndoSince(steps);
    EXPECT_TRUE(Tvr::HasTextDatabaseKey("Default", "Game Title"));
    EXPECT_EQ(japanese, Text("Japanese", "Game Title"));
}

TEST_F(TextDBEditorPaneTest, ALanguageNameThatIsNoFileNameIsRefused)
{
    const std::vector<std::string> before = Databases();
    ShowTranslations("Game Title");
    PressButton("translation");
    Type("../evil");
    Enter();
    EXPECT_EQ(before, Databases());
    ASSERT_NE(nullptr, EditorShell::Get().GetAlert());
    EXPECT_TRUE(EditorShell::Get().GetAlert()->open);
    // The input closes either way.
    Frame();
    for (const TextDBEditorPane::DrawnRow& button : Pane().DrawnButtons())
    {
        EXPECT_NE("translation name", button.key);
    }
}

TEST_F(TextDBEditorPaneTest, ALanguageWhoseFileCannotBeWrittenKeepsItsTexts)
{
    // A folder where the language's file would go: saving cannot write it.
    std::filesystem::create_directory(std::filesystem::path(mProject) / "Text Database (Dutch).txt");
    ShowTranslations("Game Title");
    PressButton("translation");
    Type("Dutch");
    Enter();
    Frame();
    EditText("Game Title", "Dutch", "De Vuurtorenwachter");
    Tvr::SaveScene((mProject + "/Shore.sne").c_str(), false);
    Frame();
    EXPECT_EQ("De Vuurtorenwachter", Text("Dutch", "Game Title"));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(mProject) / "Text Database (Dutch).txt"));
}

TEST_F(TextDBEditorPaneTest, AKeyDraggedOntoAFolderGoesFirstInItAndASortOrdersTheFolder)
{
    // The folder holds the first key, so that its row is the first row.
    Tvr::SetTextDatabaseText("Default", "b", "");
    Tvr::SetTextDatabaseText("Default", "A", "");
    Tvr::SetTextDatabaseText("Default", "c", "");
    for (const char* key : {"Game Title", "b", "A", "c"})
    {
        Tvr::SetTextDatabaseFolder("Default", key, "Menu");
    }
    Frame(2);
    const std::vector<std::string> before = Keys();
    const int32_t steps = UndoSteps();
    const TextDBEditorPane::DrawnRow* folder = FolderRow("Menu");
    const TextDBEditorPane::DrawnRow* key = Row("Title Start");
    ASSERT_NE(nullptr, folder);
    ASSERT_NE(nullptr, key);
    Drag(ImVec2(key->rect[0] + 12.0f, (key->rect[1] + key->rect[3]) * 0.5f),
         ImVec2(folder->rect[0] + 60.0f, (folder->rect[1] + folder->rect[3]) * 0.5f + 4.0f));
    Frame();
    EXPECT_EQ("Move key/folder", std::string(Tvr::GetUndoTitle()));
    const char* moved = nullptr;
    const std::vector<std::string> keys = Keys();
    for (const std::string& line : keys)
    {
        if (line.rfind("Menu:", 0) == 0 && line != "Menu:-")
        {
            moved = line.c_str();
            break;
        }
    }
    ASSERT_NE(nullptr, moved);
    EXPECT_STREQ("Menu:Title Start", moved);

    // "Sort alphabetically" from the folder's menu.
    folder = FolderRow("Menu");
    ASSERT_NE(nullptr, folder);
    Click(folder->rect[0] + 70.0f, (folder->rect[1] + folder->rect[3]) * 0.5f, 1);
    Frame();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImGuiWindow* popup = g.OpenPopupStack.back().Window;
    Click(popup->Pos.x + 20.0f, popup->Pos.y + popup->WindowPadding.y + g.FontSize * 0.5f);
    Frame();
    std::vector<std::string> menu;
    for (const std::string& line : Keys())
    {
        if (line.rfind("Menu:", 0) == 0 && line != "Menu:-")
        {
            menu.push_back(line.substr(5));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"A", "b", "c", "Game Title", "Title Start"}), menu);
    UndoSince(steps);
    EXPECT_EQ(before, Keys());
}
// The order the project tree sorts file names by: digit runs by value, fewer leading zeros first, letters
// without case.
TEST(NaturalLessNoCaseTest, OrdersByNumbersAndLettersWithoutCase)
{
    const struct
    {
        const char* a;
        const char* b;
    } before[] = {{"file2", "file10"}, {"file3", "File03"}, {"File03", "file4"}, {"abc", "ABD"},
                  {"x9y", "x09y"},     {"\xc3\xa9", "a"},   {"ab\xc3\xa9", "ab"}};
    for (const auto& c : before)
    {
        EXPECT_TRUE(NaturalLessNoCase(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(NaturalLessNoCase(c.b, c.a)) << c.b << " < " << c.a;
    }
}
} // namespace
} // namespace ShellTest
