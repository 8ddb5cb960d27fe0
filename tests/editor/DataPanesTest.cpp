// The Variables and Lists panes in the running editor on the sample game's shore (the variable tests use the
// scene's section, in view in the docked pane): creating, renaming, re-foldering,
// moving and deleting entries through simulated input, each change one undo step undone exactly, and the
// names the panes refuse.
#include "editor/panes/ListEditorPane.h"
#include "editor/panes/ListsPane.h"
#include "editor/panes/VariablesPane.h"
#include "engine/data/VariableDatabase.h"
#include "tests/editor/PaneShellFixture.h"

#include <cstring>

namespace ShellTest
{
namespace
{
constexpr int kEnter = 0x0D;
// These two values are passed to the engine as the scope and compared with the source of rows, add
// fields and variable records, so they must match the engine's own numbering.
constexpr int32_t kScene = 0;
constexpr int32_t kProject = 1;

class DataPanesTest : public PaneShellFixture
{
protected:
    VariablesPane& Variables() { return *static_cast<VariablesPane*>(Fixed(EditorShell::kVariables)); }
    ListsPane& Lists() { return *static_cast<ListsPane*>(Fixed(EditorShell::kLists)); }

    // The result points into the pane's own list of drawn rows. Callers work out their click
    // points from it before the next frame runs and look the row up again afterwards. Null means
    // the row was not drawn, for instance because its folder is closed.
    static const DataFolderPane::DrawnRow* Find(const DataFolderPane& pane, const std::string& path, int32_t source)
    {
        for (const DataFolderPane::DrawnRow& row : pane.DrawnRows())
        {
            if (row.path == path && row.source == source)
            {
                return &row;
            }
        }
        return nullptr;
    }
    // Rectangles are left, top, right, bottom, not position and size: {10, 20, 30, 40} gives (20,
    // 30).
    static ImVec2 Centre(const float* r) { return ImVec2((r[0] + r[2]) * 0.5f, (r[1] + r[3]) * 0.5f); }
    // A point on the row's name (left part of its first column).
    static ImVec2 NameOf(const DataFolderPane::DrawnRow& row)
    {
        // 40 pixels in lies to the right of the point OpenFolder presses on the outer levels (12
        // at the root, 22 one level down), so the click meets the name and not the toggle.
        return ImVec2(row.rect[0] + 40.0f, (row.rect[1] + row.rect[3]) * 0.5f);
    }
    // This overload hides the fixture's two-coordinate one, hence the qualified call. The extra
    // frame lets the pane react before the caller types.
    void DoubleClick(ImVec2 at)
    {
        ShellFixture::DoubleClick(at.x, at.y);
        Frame();
    }
    // Types into the add field of the source and confirms with Enter.
    void AddEntry(const DataFolderPane& pane, int32_t source, const char* name)
    {
        const float* r = nullptr;
        for (const DataFolderPane::DrawnRow& field : pane.DrawnAddFields())
        {
            if (field.source == source)
            {
                r = field.rect;
            }
        }
        // A fatal assertion in a helper returns from the helper alone. The test goes on, so a
        // missing field also shows up in its later expectations.
        ASSERT_NE(nullptr, r);
        Click(Centre(r).x, Centre(r).y);
        Type(name);
        Key(kEnter, true);
        Key(kEnter, false);
        Frame();
    }
    // The entry's name label edited to the text (replacing it) and confirmed.
    void Rename(const DataFolderPane& pane, const std::string& path, int32_t source, const char* text)
    {
        const DataFolderPane::DrawnRow* row = Find(pane, path, source);
        ASSERT_NE(nullptr, row) << path;
        DoubleClick(NameOf(*row));
        // Selecting the whole label first makes the typed text replace the old name instead of
        // being added to it.
        Chord({kControl}, 'A');
        Type(text);
        Key(kEnter, true);
        Key(kEnter, false);
        Frame();
    }
    // The scene's variables in display order (names; empty folders as "name/").
    static std::vector<std::string> SceneVariables()
    {
        Tvr::VariableList list;
        Tvr::GetVisibleVariables(list, ~uint64_t{0}, false);
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.count; ++i)
        {
            if (list.records[i].sourceKind == kScene)
            {
                // The name is copied into a std::string because the list is freed before the names
                // are returned. A record with identifier 0 is a folder: "a/b" becomes "a/b/", the
                // form the drag test searches for.
                names.push_back(std::string(list.records[i].name) + (list.records[i].identifier == 0 ? "/" : ""));
            }
        }
        Tvr::FreeVariableList(list);
        return names;
    }
    static uint64_t SceneVariable(const char* name)
    {
        // Starts at 0, which the tests read as "no such variable". The scope is dropped, so the
        // result does not tell which section the variable was found in.
        uint64_t identifier = 0;
        int32_t scope = -1;
        Tvr::FindVariableByName(name, ~uint64_t{0}, identifier, scope);
        return identifier;
    }
    // The engine's order is kept, since the list test relies on the last element being the list it
    // has just created or renamed.
    static std::vector<std::string> ProjectLists()
    {
        Tvr::ListOrder order;
        Tvr::GetListOrder(order, kProject, 0);
        std::vector<std::string> names;
        for (int32_t i = 0; i < order.count; ++i)
        {
            names.push_back(std::string(order.entries[i].name) + (order.entries[i].identifier == 0 ? "/" : ""));
        }
        Tvr::FreeListOrder(order);
        return names;
    }
    static std::string UndoTitle()
    {
        const char* title = Tvr::GetUndoTitle();
        // A std::string must not be built from a null pointer, so a missing title becomes an empty
        // string.
        return title != nullptr ? title : "";
    }
    void UndoAll(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i)
        {
            Tvr::PerformUndo();
        }
        Frame(2);
    }
    // The folder's row must be drawn already, so nested folders are opened from the outside in.
    // Each slash in the path moves the toggle 10 pixels right: "Stats" is pressed at 12,
    // "Shop/Old" at 22.
    void OpenFolder(const DataFolderPane& pane, const std::string& path, int32_t source)
    {
        const DataFolderPane::DrawnRow* row = Find(pane, path, source);
        ASSERT_NE(nullptr, row) << path;
        // The toggle lies over the arrow and the folder glyph.
        Click(row->rect[0] + 12.0f + 10.0f * static_cast<float>(std::count(path.begin(), path.end(), '/')),
              (row->rect[1] + row->rect[3]) * 0.5f);
        Frame();
    }
};

TEST_F(DataPanesTest, VariablesAreCreatedRenamedFiledAndDeletedEachOneUndoStep)
{
    StartWithPane("Variables");
    // Both baselines are taken before the first edit; the end of the test undoes back to this step
    // count and compares with this list.
    const std::vector<std::string> original = SceneVariables();
    const int32_t steps = UndoSteps();

    AddEntry(Variables(), kScene, "score");
    const uint64_t score = SceneVariable("score");
    ASSERT_NE(0u, score);
    EXPECT_EQ("Add Variable", UndoTitle());

    // Typing a "/" files the variable into a folder: the name becomes Stats/points.
    Rename(Variables(), "score", kScene, "Stats/points");
    // The same identifier under the new name shows that the variable was renamed, not deleted and
    // created anew.
    EXPECT_EQ(score, SceneVariable("Stats/points"));
    EXPECT_EQ(nullptr, Find(Variables(), "score", kScene));
    ASSERT_NE(nullptr, Find(Variables(), "Stats", kScene));
    EXPECT_EQ("Rename Variable", UndoTitle());

    OpenFolder(Variables(), "Stats", kScene);
    const DataFolderPane::DrawnRow* row = Find(Variables(), "Stats/points", kScene);
    ASSERT_NE(nullptr, row);
    // A button that was not drawn would have no width, and the click on its centre would land
    // somewhere else.
    ASSERT_GT(row->close[2], row->close[0]);
    Click(Centre(row->close).x, Centre(row->close).y);
    Frame();
    EXPECT_EQ(0u, SceneVariable("Stats/points"));
    EXPECT_EQ("Delete variable", UndoTitle());
    // The emptied folder stays as an empty folder.
    ASSERT_NE(nullptr, Find(Variables(), "Stats", kScene));

    UndoAll(UndoSteps() - steps);
    EXPECT_EQ(original, SceneVariables());
}

TEST_F(DataPanesTest, NamesThatCollideAreEmptyOrMalformedAreRefused)
{
    StartWithPane("Variables");
    Tvr::CreateVariable("hp", kScene);
    Tvr::CreateVariable("gold", kScene);
    // Any value but 0 would do: it makes a reset by the add field below visible.
    Tvr::SetVariableValue(SceneVariable("gold"), kScene, 7.0);
    Frame(2);
    const std::vector<std::string> before = SceneVariables();
    const int32_t steps = UndoSteps();
    // A name in use is not taken over (its value would be reset to 0).
    AddEntry(Variables(), kScene, "gold");
    EXPECT_EQ(7.0, Tvr::GetVariableValue(SceneVariable("gold"), kScene));
    // One name is taken; the others have an empty part before, between or after slashes. Each
    // attempt must leave "hp" findable, which the next attempt needs for its row.
    for (const char* bad : {"gold", "/x", "a//b", "x/", ""})
    {
        Rename(Variables(), "hp", kScene, bad);
        EXPECT_NE(0u, SceneVariable("hp")) << bad;
    }
    AddEntry(Variables(), kScene, "a//b");
    // The list holds empty folders as well, so a refused path such as "a//b" must not leave a
    // folder behind either.
    EXPECT_EQ(before, SceneVariables());
    EXPECT_EQ(steps, UndoSteps());
}

TEST_F(DataPanesTest, DraggingAnEntryOutOfItsFolderKeepsTheFolderAsAnEmptyOne)
{
    StartWithPane("Variables");
    const std::vector<std::string> original = SceneVariables();
    Tvr::CreateVariable("a/b/x", kScene);
    Frame(2);
    OpenFolder(Variables(), "a", kScene);
    OpenFolder(Variables(), "a/b", kScene);
    const DataFolderPane::DrawnRow* x = Find(Variables(), "a/b/x", kScene);
    const DataFolderPane::DrawnRow* a = Find(Variables(), "a", kScene);
    ASSERT_NE(nullptr, x);
    ASSERT_NE(nullptr, a);
    // Counted after the variable was created, so that the drag alone accounts for the one step
    // expected below.
    const int32_t steps = UndoSteps();
    // Onto the line above the folder a: the root, just before a.
    Drag(NameOf(*x), ImVec2(a->rect[0] + 60.0f, a->rect[1] + 1.0f));
    Frame();
    EXPECT_NE(0u, SceneVariable("x"));
    EXPECT_EQ(0u, SceneVariable("a/b/x"));
    const std::vector<std::string> after = SceneVariables();
    EXPECT_NE(std::find(after.begin(), after.end(), "a/b/"), after.end());
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_EQ("Change variables", UndoTitle());
    UndoAll(1);
    EXPECT_NE(0u, SceneVariable("a/b/x"));
    // With the drag undone the count is back at steps, so the difference is 0 and the + 1 takes
    // back the variable's creation.
    UndoAll(UndoSteps() - steps + 1);
    EXPECT_EQ(original, SceneVariables());
}

TEST_F(DataPanesTest, NewFolderTakesTheFirstFreeNumber)
{
    StartWithPane("Variables");
    Tvr::CreateVariable("coins", kScene);
    Frame(2);
    for (int i = 0; i < 3; ++i)
    {
        // Looked up again on each pass, because a new folder can move the row.
        const DataFolderPane::DrawnRow* row = Find(Variables(), "coins", kScene);
        ASSERT_NE(nullptr, row);
        Click(row->rect[2] - 30.0f, (row->rect[1] + row->rect[3]) * 0.5f, 1);
        Frame();
        ImGuiContext& g = *ImGui::GetCurrentContext();
        // Calling back() on an empty stack is undefined, so a menu that failed to open has to stop
        // the test here.
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        ASSERT_NE(nullptr, popup);
        // Half a text line below the window's padding is the middle of the menu's first item.
        Click(popup->Pos.x + 20.0f, popup->Pos.y + popup->WindowPadding.y + g.FontSize * 0.5f);
        Frame();
    }
    const std::vector<std::string> names = SceneVariables();
    for (const char* folder : {"New folder/", "New folder 2/", "New folder 3/"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), folder), names.end()) << folder;
    }
}

// While the game runs beside the panes, the pane shows the running game's variables: no add fields, and
// the system values become editable.
TEST_F(DataPanesTest, APlayerInstanceShowsLiveValuesWithoutAddFields)
{
    StartWithPane("Variables");
    EXPECT_FALSE(Variables().DrawnAddFields().empty());
    EditorShell& shell = EditorShell::Get();
    // Outside full screen the panes stay beside the game, so the Variables pane is still drawn and
    // can be examined.
    shell.playInFullScreen = false;
    shell.StartPlayMode();
    Frame(10);
    ASSERT_TRUE(shell.playing);
    ASSERT_TRUE(Tvr::IsPlayerInstanceCurrent());
    EXPECT_TRUE(Variables().DrawnAddFields().empty());
    // The system section's rows are drawn (their values editable while the player runs).
    bool system = false;
    for (const DataFolderPane::DrawnRow& row : Variables().DrawnRows())
    {
        system = system || row.source == 2;
    }
    EXPECT_TRUE(system);
    shell.StopPlayMode();
    Frame(3);
    EXPECT_FALSE(Variables().DrawnAddFields().empty());
}

TEST_F(DataPanesTest, ListsAreCreatedRenamedIntoFoldersOpenedOnceAndDeleted)
{
    StartWithPane("Lists");
    const std::vector<std::string> original = ProjectLists();
    const int32_t steps = UndoSteps();
    AddEntry(Lists(), kProject, "Items");
    ASSERT_EQ(original.size() + 1, ProjectLists().size());
    EXPECT_EQ("Create list", UndoTitle());
    AddEntry(Lists(), kProject, "Items");
    // The second "Items" is refused: the size still exceeds the original by one, not two.
    EXPECT_EQ(original.size() + 1, ProjectLists().size());

    Rename(Lists(), "Items", kProject, "Shop/Items");
    EXPECT_EQ("Shop/Items", ProjectLists().back());
    // A rename inside a folder keeps the folder: Old/Items moves it into Shop/Old.
    OpenFolder(Lists(), "Shop", kProject);
    Rename(Lists(), "Shop/Items", kProject, "Old/Items");
    EXPECT_EQ("Shop/Old/Items", ProjectLists().back());

    // The open-editor button: the first press opens a window, the second finds it again.
    OpenFolder(Lists(), "Shop/Old", kProject);
    // The id is fetched by position, which holds because the expectation above has just found the
    // renamed list at the end.
    const uint64_t list = Tvr::GetListId(static_cast<int32_t>(ProjectLists().size()) - 1, kProject, 0);
    const DataFolderPane::DrawnRow* row = Find(Lists(), "Shop/Old/Items", kProject);
    ASSERT_NE(nullptr, row);
    // The point is copied out because the row pointer may not outlive the frames between the two
    // presses.
    const ImVec2 button(row->rect[2] - 10.0f, row->rect[1] + 10.0f);
    Click(button.x, button.y);
    Frame(2);
    Click(button.x, button.y);
    Frame(2);
    std::vector<Pane*> editors;
    EditorShell::Get().FindPanesById(PaneId("LSTE"), editors);
    // Fatal, because editors[0] is read next. Two editors here would mean the second press opened
    // another window.
    ASSERT_EQ(1u, editors.size());
    EXPECT_EQ(list, static_cast<ListEditorPane*>(editors[0])->list);
    EXPECT_EQ(editors[0], FindListEditor(list, kProject, 0));

    UndoAll(UndoSteps() - steps);
    EXPECT_EQ(original, ProjectLists());
}

TEST_F(DataPanesTest, DeleteListIsOfferedOnListRowsOnly)
{
    StartWithPane("Lists");
    Tvr::CreateList("Crates/Big", kProject, 0);
    Tvr::CreateList("Loose", kProject, 0);
    Frame(2);
    const size_t count = ProjectLists().size();
    const auto menu = [&](const char* path)
    {
        const DataFolderPane::DrawnRow* row = Find(Lists(), path, kProject);
        EXPECT_NE(nullptr, row) << path;
        if (row == nullptr)
        {
            return;
        }
        Click(row->rect[2] - 40.0f, (row->rect[1] + row->rect[3]) * 0.5f, 1);
        Frame();
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        const float line = g.FontSize + g.Style.ItemSpacing.y;
        // One and a half lines down is the middle of the second item. With a 13 pixel font and a
        // spacing of 4, a line is 17, so the click lands 25.5 below the padding, inside the item
        // from 17 to 30.
        Click(popup->Pos.x + 20.0f, popup->Pos.y + popup->WindowPadding.y + line * 1.5f);
        Frame();
    };
    // The same spot is clicked in both menus, so the folder's menu must not have the delete item
    // there, while the list's must.
    menu("Crates");
    EXPECT_EQ(count, ProjectLists().size());
    menu("Loose");
    EXPECT_EQ(count - 1, ProjectLists().size());
    EXPECT_EQ("Remove list", UndoTitle());
}
} // namespace
} // namespace ShellTest
