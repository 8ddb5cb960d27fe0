// The Project pane in the editor's own frame on a copy of the sample game whose pictures and sounds were
// put into folders, driven by simulated input: selecting rows by click and arrow keys, opening scenes,
// moving rows onto folders, renaming in place, moving to the desktop's trash, files dropped from the
// desktop, game objects dropped as snippets, and the progress bar.
#include "editor/panes/ProjectPane.h"
#include "editor/engine_ext/EditorScene.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/shell/Alert.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "tests/editor/ProjectPaneFixture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ShellTest;
namespace fs = std::filesystem;

namespace
{
class ProjectPaneTest : public ProjectPaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // Pictures and sounds in folders of their own, so that every row of the top level fits the pane.
        fs::create_directories(fs::path(mProject) / "Pictures/Old");
        fs::create_directories(fs::path(mProject) / "Sounds");
        for (const fs::directory_entry& entry : fs::directory_iterator(mProject))
        {
            const std::string extension = entry.path().extension().string();
            if (extension == ".png")
            {
                fs::rename(entry.path(), fs::path(mProject) / "Pictures" / entry.path().filename());
            }
            else if (extension == ".ogg" || extension == ".wav")
            {
                fs::rename(entry.path(), fs::path(mProject) / "Sounds" / entry.path().filename());
            }
        }
        fs::rename(fs::path(mProject) / "Pictures/crate.png", fs::path(mProject) / "Pictures/Old/crate.png");
        StartProjectPane();
    }
};
} // namespace

// A click selects the row and shows the file in the Inspector (again after an object was chosen); the arrow
// keys move the selection in drawn order, into an open folder and out of it, Enter opens a closed folder, and
// the keys do nothing while another pane has the focus.
TEST_F(ProjectPaneTest, ClicksAndArrowKeysSelectRowsInDrawnOrder)
{
    ClickAt(Row("Lighthouse.sne"));
    Frame();
    EXPECT_EQ("Lighthouse.sne", Project().selectedPath);
    EXPECT_EQ("Lighthouse.sne", EditorShell::Get().selectedProjectFile);
    auto* inspector = static_cast<InspectorPane*>(Fixed(EditorShell::kInspector));
    EXPECT_EQ(2, inspector->GetShownView());

    const std::vector<std::string> rows = RowPaths();
    const auto at = std::find(rows.begin(), rows.end(), "Lighthouse.sne");
    ASSERT_NE(rows.end(), at);
    ASSERT_NE(rows.end(), at + 1);
    Key(kDown, true);
    Key(kDown, false);
    Frame();
    EXPECT_EQ(*(at + 1), Project().selectedPath);
    Key(kUp, true);
    Key(kUp, false);
    Key(kUp, true);
    Key(kUp, false);
    Frame();
    ASSERT_NE(rows.begin(), at);
    EXPECT_EQ(*(at - 1), Project().selectedPath);

    // Enter opens the selected closed folder.
    ClickAt(Row("Sounds/"));
    ASSERT_EQ(nullptr, FindRow("Sounds/chime.ogg"));
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_NE(nullptr, FindRow("Sounds/chime.ogg"));

    // Across a folder's boundary: the open folder's only child and the folder's row.
    Project().SelectFile("Pictures/Old/crate.png");
    Frame(2);
    Key(kUp, true);
    Key(kUp, false);
    Frame();
    EXPECT_EQ("Pictures/Old/", Project().selectedPath);
    Key(kDown, true);
    Key(kDown, false);
    Frame();
    EXPECT_EQ("Pictures/Old/crate.png", Project().selectedPath);

    // Another pane focused: the keys leave the selection alone.
    ImVec2 tab;
    ASSERT_TRUE(TabCenter("Objects", tab));
    ClickAt(tab);
    Frame();
    ASSERT_FALSE(Project().focused);
    Key(kUp, true);
    Key(kUp, false);
    EXPECT_EQ("Pictures/Old/crate.png", Project().selectedPath);
}

// SelectFile on a file inside a closed folder opens the folder and brings the row into the view; the
// pictures that come into view get their thumbnails, with a bar in the pane while they are made.
TEST_F(ProjectPaneTest, SelectFileOpensTheFoldersAroundIt)
{
    ASSERT_EQ(nullptr, FindRow("Pictures/Old/crate.png"));
    Project().SelectFile("Pictures/Old/crate.png");
    Frame();
    size_t most = 0;
    Tvr::Test::WaitFor([&] { return most != 0 && Project().thumbnailsPending == 0; },
                       [&]
                       {
                           most = std::max(most, Project().thumbnailsPending);
                           Frame();
                       });
    EXPECT_GT(most, 1u);
    EXPECT_EQ(0u, Project().thumbnailsPending);
    Frame(3);
    const ProjectPane::Row* row = FindRow("Pictures/Old/crate.png");
    ASSERT_NE(nullptr, row);
    ImGuiWindow* region = Child("Project", "project_child_region");
    ASSERT_NE(nullptr, region);
    EXPECT_GE(row->rect[1], region->Rect().Min.y);
    EXPECT_LE(row->rect[3], region->Rect().Max.y);
    EXPECT_FALSE(Project().scrollToSelection);
}

// Double-clicking a scene opens it, and a translated text database the text database editor; a quick filter keeps only
// the rows whose names match, with the folders that hold them.
TEST_F(ProjectPaneTest, DoubleClickOpensASceneAndTheFilterNarrowsTheRows)
{
    const ImVec2 scene = Row("Lighthouse.sne");
    DoubleClick(scene.x, scene.y);
    Frame(3);
    EXPECT_NE(std::string::npos, Tvr::GetCurrentScenePath().find("Lighthouse.sne"));
    Fixed(EditorShell::kTextDatabaseEditor)->open = false;
    const ImVec2 texts = Row("Text Database (Japanese).txt");
    DoubleClick(texts.x, texts.y);
    Frame();
    EXPECT_TRUE(Fixed(EditorShell::kTextDatabaseEditor)->open);

    Project().filter = "crate";
    Frame(2);
    EXPECT_EQ((std::vector<std::string>{"Pictures/", "Pictures/Old/", "Pictures/Old/crate.png"}), RowPaths());
    Project().filter.clear();
    Frame();
}

// A row dragged onto a folder row moves the file there (the selection going with it); a folder dragged into
// its own subfolder is refused with an alert and nothing moves.
TEST_F(ProjectPaneTest, DraggingRowsOntoFoldersMovesThemButNeverIntoThemselves)
{
    ClickAt(Row("Keeper.txt"));
    Drag(Row("Keeper.txt"), Row("Sounds/"));
    Settle();
    EXPECT_TRUE(fs::exists(P("Sounds/Keeper.txt")));
    EXPECT_FALSE(fs::exists(P("Keeper.txt")));
    EXPECT_EQ("Sounds/Keeper.txt", Project().selectedPath);
    EXPECT_EQ("", Project().GetLastError());
    // The closed scene whose dialog shows the text file names it where it now is.
    EXPECT_EQ("", AlertMessage());
    EXPECT_NE(std::string::npos, ReadAll(P("Lighthouse.sne")).find("Sounds/Keeper.txt"));

    // Only the two folders and the picture in the inner one are shown.
    Project().filter = "crate";
    Frame(2);
    Drag(Row("Pictures/"), Row("Pictures/Old/"));
    Settle();
    EXPECT_NE(std::string::npos, AlertMessage().find("into itself"));
    EXPECT_TRUE(fs::is_directory(P("Pictures/Old")));
    EXPECT_TRUE(fs::exists(P("Pictures/Old/crate.png")));
    DismissAlert();
}

// F2 renames in place and Enter confirms; a name another file has is refused with an alert and both files
// keep their contents.
TEST_F(ProjectPaneTest, RenamingInPlaceRefusesANameTaken)
{
    const std::string keeper = ReadAll(P("Keeper.txt"));
    const std::string shore = ReadAll(P("Shore.sne"));
    ClickAt(Row("Keeper.txt"));
    Key(kF2, true);
    Key(kF2, false);
    Frame();
    TypeText("Guide.txt");
    Key(kEnter, true);
    Key(kEnter, false);
    Settle();
    EXPECT_EQ(keeper, ReadAll(P("Guide.txt")));
    EXPECT_FALSE(fs::exists(P("Keeper.txt")));
    EXPECT_EQ("Guide.txt", Project().selectedPath);
    EXPECT_EQ("", AlertMessage());
    EXPECT_NE(std::string::npos, ReadAll(P("Lighthouse.sne")).find("Guide.txt"));

    Key(kF2, true);
    Key(kF2, false);
    Frame();
    TypeText("Shore.sne");
    Key(kEnter, true);
    Key(kEnter, false);
    Settle();
    EXPECT_NE(std::string::npos, AlertMessage().find("already"));
    EXPECT_EQ(keeper, ReadAll(P("Guide.txt")));
    EXPECT_EQ(shore, ReadAll(P("Shore.sne")));
    DismissAlert();
}

// "New Folder" in a folder row's menu and in the menu of the space below the rows makes the folder there,
// named in place at once: the name typed is the folder's name; a second one beside it takes the next number.
TEST_F(ProjectPaneTest, NewFolderFromTheMenusIsNamedInPlace)
{
    const auto choose = [this](int index)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        ASSERT_NE(nullptr, popup);
        const float line = g.FontSize + g.Style.ItemSpacing.y;
        ClickAt(ImVec2(popup->Pos.x + popup->WindowPadding.x + 20.0f,
                       popup->Pos.y + popup->WindowPadding.y + line * (static_cast<float>(index) + 0.5f)));
    };
    // Fewer rows at the top level, so that space is left below them.
    fs::create_directory(P("Scenes"));
    for (const char* name : {"Lamp Room.sne", "Lighthouse.sne", "Keeper.txt", "waves.flip"})
    {
        fs::rename(P(name), P("Scenes") / name);
    }
    EditorShell::Get().RequestProjectRefresh();
    Settle();
    // The folder row's menu: Create Flipbook, New Folder, ...
    Click(Row("Sounds/").x, Row("Sounds/").y, 1);
    Frame();
    choose(1);
    Settle();
    ASSERT_TRUE(fs::is_directory(P("Sounds/New Folder")));
    Frame();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the new folder is not being named";
    TypeText("Music");
    Key(kEnter, true);
    Key(kEnter, false);
    Settle();
    EXPECT_TRUE(fs::is_directory(P("Sounds/Music")));
    EXPECT_FALSE(fs::exists(P("Sounds/New Folder")));

    // Below the rows (the sounds' folder closed by its arrow): the project's top level, twice, the second
    // escaped with its default name.
    const ProjectPane::Row* sounds = FindRow("Sounds/");
    ASSERT_NE(nullptr, sounds);
    ClickAt(ImVec2(sounds->rect[0] + 10.0f, (sounds->rect[1] + sounds->rect[3]) * 0.5f));
    Frame();
    ASSERT_EQ(nullptr, FindRow("Sounds/Music/"));
    ImGuiWindow* region = Child("Project", "project_child_region");
    ASSERT_NE(nullptr, region);
    const ImVec2 empty(region->Pos.x + 40.0f, region->Pos.y + region->Size.y - 10.0f);
    for (int i = 0; i < 2; ++i)
    {
        Click(empty.x, empty.y, 1);
        Frame();
        choose(0);
        Settle();
        Frame();
        Key(0x1B, true);
        Key(0x1B, false);
        Settle();
    }
    EXPECT_TRUE(fs::is_directory(P("New Folder")));
    EXPECT_TRUE(fs::is_directory(P("New Folder 2")));
    EXPECT_TRUE(AlertMessage().empty()) << AlertMessage();
}

// Delete moves the selected file into the desktop's trash with the record the desktop restores it from (and
// deletes no object selected on the stage); a
// file removed behind the pane's back drops out of the rows at the rescan and leaves nothing dangling.
TEST_F(ProjectPaneTest, DeleteMovesToTheTrashAndFilesRemovedOutsideDropOut)
{
    // An object selected on the stage stays: the key belongs to the focused pane.
    const uint64_t object = Tvr::CreateEmptyObject();
    ASSERT_NE(0u, object);
    ClickAt(Row("Keeper.txt"));
    Tvr::SetSelection(object);
    Key(kDelete, true);
    Key(kDelete, false);
    Settle();
    EXPECT_FALSE(fs::exists(P("Keeper.txt")));
    const fs::path trash = mRoot / "data/Trash";
    EXPECT_TRUE(fs::exists(trash / "files/Keeper.txt"));
    const std::string info = ReadAll(trash / "info/Keeper.txt.trashinfo");
    EXPECT_NE(std::string::npos, info.find("[Trash Info]\nPath=/"));
    EXPECT_NE(std::string::npos, info.find("Keeper.txt\nDeletionDate="));
    EXPECT_EQ("", Project().selectedPath);
    EXPECT_EQ(nullptr, FindRow("Keeper.txt"));
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectRecords(records, count);
    EXPECT_TRUE(std::any_of(records, records + count,
                            [&](const GameObjectRecord& record) { return record.engineIdentifier == object; }));

    // Selected and shown in the Inspector, then deleted by another program.
    ClickAt(Row("Lamp Room.sne"));
    fs::remove(P("Lamp Room.sne"));
    EditorShell::Get().RequestProjectRefresh();
    Settle();
    EXPECT_EQ(nullptr, FindRow("Lamp Room.sne"));
    EXPECT_EQ("Lamp Room.sne", Project().selectedPath);
    Key(kDelete, true);
    Key(kDelete, false);
    Frame();
    EXPECT_EQ("", AlertMessage());
}

// Files dropped from the desktop land in the folder row under the mouse, or in the project's root below the
// rows; a dropped file never replaces a project file of the same name.
TEST_F(ProjectPaneTest, FilesDroppedFromTheDesktopAreCopiedIntoTheFolderUnderTheMouse)
{
    const fs::path outside = mRoot / "outside";
    fs::create_directories(outside);
    for (const char* name : {"one.png", "two.png", "three.txt", "Keeper.txt"})
    {
        std::ofstream(outside / name) << "dropped " << name;
    }
    auto drop = [&](ImVec2 at, const std::vector<std::string>& names)
    {
        MouseMove(at.x, at.y);
        Tvr::HostPlatform::HostEvent event;
        event.type = Tvr::HostPlatform::HostEventType::DropBegin;
        Send(event);
        for (const std::string& name : names)
        {
            event.type = Tvr::HostPlatform::HostEventType::DropFile;
            event.text = (outside / name).string();
            Send(event);
        }
        event.type = Tvr::HostPlatform::HostEventType::DropComplete;
        Send(event);
        Settle();
    };
    drop(Row("Sounds/"), {"one.png", "two.png", "three.txt"});
    EXPECT_EQ("dropped one.png", ReadAll(P("Sounds/one.png")));
    EXPECT_EQ("dropped two.png", ReadAll(P("Sounds/two.png")));
    EXPECT_EQ("dropped three.txt", ReadAll(P("Sounds/three.txt")));

    ImGuiWindow* region = Child("Project", "project_child_region");
    ASSERT_NE(nullptr, region);
    const std::string keeper = ReadAll(P("Keeper.txt"));
    drop(ImVec2(region->Rect().GetCenter().x, region->Rect().Max.y - 5.0f), {"one.png", "Keeper.txt"});
    EXPECT_EQ("dropped one.png", ReadAll(P("one.png")));
    EXPECT_EQ(keeper, ReadAll(P("Keeper.txt")));
    EXPECT_NE(std::string::npos, AlertMessage().find("not replaced"));
    DismissAlert();

    // Dropped beside the pane (on the stage): nothing is copied, and the user is told where such files go.
    ImGuiWindow* pane = ImGui::FindWindowByName("Project");
    ASSERT_NE(nullptr, pane);
    const size_t files = std::distance(fs::recursive_directory_iterator(mProject), fs::recursive_directory_iterator());
    drop(ImVec2(pane->Rect().Max.x + 60.0f, pane->Rect().GetCenter().y), {"three.txt"});
    EXPECT_EQ(files,
              size_t(std::distance(fs::recursive_directory_iterator(mProject), fs::recursive_directory_iterator())));
    EXPECT_NE(std::string::npos, AlertMessage().find("dropped on the Project pane"));
    DismissAlert();
    // Nothing is left waiting for the next time the mouse is over the pane.
    MouseMove(Row("Sounds/").x, Row("Sounds/").y);
    Settle();
    EXPECT_TRUE(AlertMessage().empty());
}

// Two game objects dragged from the Objects pane onto a folder row become two snippet files there, also when
// they share a name; while they hover, that row is the drop folder.
TEST_F(ProjectPaneTest, ObjectsDroppedOnAFolderAreSavedAsSnippets)
{
    const uint64_t first = Tvr::CreateEmptyObject();
    const uint64_t second = Tvr::CreateEmptyObject();
    ASSERT_NE(0u, first);
    ASSERT_NE(0u, second);
    Tvr::SetSelection(first);
    Tvr::AddToSelection(second);
    Frame(2);
    auto* objects = static_cast<ObjectsPane*>(Fixed(EditorShell::kObjects));
    ImVec2 from(-1, -1);
    for (const ObjectsPane::DrawnRow& row : objects->DrawnRows())
    {
        if (row.objectId == first)
        {
            from = ImVec2((row.rect[0] + row.rect[2]) * 0.5f, (row.rect[1] + row.rect[3]) * 0.5f);
        }
    }
    ASSERT_GE(from.x, 0.0f);
    const ImVec2 to = Row("Sounds/");
    MouseMove(from.x, from.y);
    MouseButton(from.x, from.y, true);
    for (int i = 1; i <= 6; ++i)
    {
        MouseMove(from.x + (to.x - from.x) * float(i) / 6.0f, from.y + (to.y - from.y) * float(i) / 6.0f);
    }
    Frame();
    EXPECT_TRUE(Project().objectDropMode);
    EXPECT_TRUE(Project().dropRowFound);
    EXPECT_EQ(P("Sounds").string(), Project().dropFolderPath);
    MouseButton(to.x, to.y, false);
    Settle();
    int snippets = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(P("Sounds")))
    {
        snippets += entry.path().extension() == ".snip" ? 1 : 0;
    }
    EXPECT_EQ(2, snippets);
}

// The progress bar: an unknown amount shows the moving bar, and reaching 1 closes the window.
TEST_F(ProjectPaneTest, ProgressBarClosesWhenTheWorkIsDone)
{
    auto* progress = static_cast<ProgressBar*>(Fixed(EditorShell::kProgress));
    progress->titleText[0] = '\0';
    std::snprintf(progress->text, sizeof(progress->text), "Building flipbook");
    progress->fraction = -1.0f;
    progress->open = true;
    Frame(3);
    EXPECT_TRUE(progress->visible);
    EXPECT_STREQ("Progress", progress->titleText);
    progress->fraction = 0.5f;
    EXPECT_TRUE(PaneMatchesGolden("Progress###Progress", "progress-half"));
    progress->fraction = 1.0f;
    Frame(3);
    EXPECT_FALSE(progress->open);
    EXPECT_FALSE(WindowActive("Progress###Progress"));
}

// A selected folder, a file whose name is shortened in its middle, and the filter that shows them.
TEST_F(ProjectPaneTest, LooksLikeItsGolden)
{
    std::ofstream(P("Sounds/A very long name for a sound that does not fit the pane.txt")) << "long";
    EditorShell::Get().RequestProjectRefresh();
    Settle();
    Project().filter = "long";
    Project().SelectFile("Sounds/");
    // The rescan asked for every picture's thumbnail: the picture is taken once they are all made.
    Frame(3);
    Tvr::Test::WaitFor([this] { return Project().thumbnailsPending == 0; }, [this] { Frame(); });
    const ProjectPane::Row* row = FindRow("Sounds/A very long name for a sound that does not fit the pane.txt");
    ASSERT_NE(nullptr, row);
    EXPECT_TRUE(row->shortened);
    EXPECT_TRUE(PaneMatchesGolden("Project", "project-pane"));
}

// The file operations behind the pane take only the project's own files and plain names: paths outside the
// project (also by ".."), names with separators, missing files, taken names and folders into themselves are
// refused with their reason, and nothing on disk changes.
TEST_F(ProjectPaneTest, FileOperationsRefuseWhatWouldLeaveTheProjectOrOverwrite)
{
    const std::string root = mProject + "/";
    const fs::path outside = mRoot / "outside.txt";
    std::ofstream(outside) << "outside";
    const struct
    {
        int32_t result;
        int32_t expected;
        const char* what;
    } cases[] = {
        {Tvr::MoveProjectFile(outside.c_str(), root.c_str()), Tvr::kFileOutsideProject, "a file from outside"},
        {Tvr::MoveProjectFile((root + "Keeper.txt").c_str(), (root + "Sounds/../..").c_str()), Tvr::kFileOutsideProject,
         "a folder above the project"},
        {Tvr::RenameProjectFile((root + "../outside.txt").c_str(), "x.txt"), Tvr::kFileOutsideProject, "by .."},
        {Tvr::MoveProjectFileToTrash(root.c_str()), Tvr::kFileOutsideProject, "the project folder itself"},
        {Tvr::RenameProjectFile((root + "Keeper.txt").c_str(), ""), Tvr::kFileBadName, "an empty name"},
        {Tvr::RenameProjectFile((root + "Keeper.txt").c_str(), ".."), Tvr::kFileBadName, "\"..\""},
        {Tvr::RenameProjectFile((root + "Keeper.txt").c_str(), "../Keeper.txt"), Tvr::kFileBadName, "a separator"},
        {Tvr::RenameProjectFile((root + "Keeper.txt").c_str(), "Shore.sne"), Tvr::kFileNameTaken, "a taken name"},
        {Tvr::MoveProjectFile((root + "Pictures/Old/crate.png").c_str(), (root + "Pictures/").c_str()), Tvr::kFileDone,
         "a move"},
        {Tvr::MoveProjectFile((root + "Pictures/crate.png").c_str(), (root + "Pictures/Old").c_str()), Tvr::kFileDone,
         "and back"},
        {Tvr::MoveProjectFile((root + "Pictures").c_str(), (root + "Pictures/Old/").c_str()), Tvr::kFileIntoItself,
         "a folder into its child"},
        {Tvr::MoveProjectFile((root + "Pictures/").c_str(), (root + "Pictures").c_str()), Tvr::kFileIntoItself,
         "a folder onto itself"},
        {Tvr::MoveProjectFileToTrash((root + "gone.txt").c_str()), Tvr::kFileMissing, "a missing file"},
        {Tvr::MoveProjectFile((root + "Keeper.txt").c_str(), (root + "Nowhere").c_str()), Tvr::kFileMissing,
         "a missing folder"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, c.result) << c.what;
    }
    // A new folder: refused above the project, in a missing folder and through a link that leads out of it.
    fs::create_directories(mRoot / "elsewhere");
    fs::create_directory_symlink(mRoot / "elsewhere", P("Linked"));
    std::string made;
    EXPECT_EQ(Tvr::kFileOutsideProject, Tvr::MakeProjectFolder((root + "..").c_str(), made));
    EXPECT_EQ(Tvr::kFileOutsideProject, Tvr::MakeProjectFolder((root + "Linked").c_str(), made));
    EXPECT_EQ(Tvr::kFileMissing, Tvr::MakeProjectFolder((root + "Nowhere").c_str(), made));
    EXPECT_TRUE(fs::is_empty(mRoot / "elsewhere"));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ("outside", ReadAll(outside));
    EXPECT_TRUE(fs::exists(P("Keeper.txt")));
    EXPECT_TRUE(fs::exists(P("Pictures/Old/crate.png")));
    EXPECT_STRNE("", Tvr::GetFileOperationText(Tvr::kFileIntoItself));
}

// A picture dragged into a folder and a scene renamed in place take the open scene's references with them,
// each as one undo step named after it that also moves the file back; the closed scenes that name a renamed
// scene are rewritten in the same step, and its undo gives them back their bytes.
TEST_F(ProjectPaneTest, MovesAndRenamesRepointTheOpenSceneInOneUndoStep)
{
    // The program's alert, as the editor program plugs it in.
    EditorClient_Windows::SceneOperations operations;
    operations.alert = [](const char* message) { ShowAlert(message, "OK", nullptr); };
    EditorClient_Windows::SetSceneOperations(operations);
    fs::rename(P("Pictures/sand.png"), P("sand.png"));
    EditorShell::Get().OpenScene((mProject + "/Shore.sne").c_str(), true);
    Frame(3);
    // The fixture put the scene's other pictures into a folder: the scene says so when it opens.
    EXPECT_NE(std::string::npos, AlertMessage().find("door.png"));
    EXPECT_EQ(std::string::npos, AlertMessage().find("sand.png"));
    DismissAlert();
    Tvr::Handle<Tvr::AppRoot> editor = Tvr::GetEditorRoot(false);
    Tvr::Handle<Tvr::AssetDatabase> assets = editor->GetAssetDatabase();
    ASSERT_TRUE(assets->GetAsset("sand.png").Valid());
    const auto saved = [&]
    {
        const std::string path = (fs::path(mProject).parent_path() / "check.sne").string();
        EXPECT_TRUE(Tvr::SaveScene(path.c_str(), true));
        return ReadAll(path);
    };
    // The path as a whole (not the end of a longer one, as sand.png is of Sounds/sand.png).
    const auto names = [](const std::string& bytes, const std::string& path)
    {
        for (size_t at = bytes.find(path); at != std::string::npos; at = bytes.find(path, at + 1))
        {
            if (at == 0 || (bytes[at - 1] != '/' && !std::isalnum(static_cast<unsigned char>(bytes[at - 1]))))
            {
                return true;
            }
        }
        return false;
    };

    struct Case
    {
        const char* row;
        const char* target; // a folder's row to drag onto, or a new name typed after F2
        const char* from;
        const char* to;
        const char* title;
    };
    const Case kCases[] = {{"sand.png", "Sounds/", "sand.png", "Sounds/sand.png", "Move sand.png"},
                           {"Lighthouse.sne", "Beacon.sne", "Lighthouse.sne", "Beacon.sne", "Rename Lighthouse.sne"}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(names(saved(), c.from));
        const int32_t steps = editor->GetUndoManager()->GetCheckpointCount();
        if (std::string(c.target).back() == '/')
        {
            ClickAt(Row(c.row));
            Drag(Row(c.row), Row(c.target));
        }
        else
        {
            // Brought into view first: the folder the picture went into opened above it.
            Project().SelectFile(c.row);
            Frame(2);
            ClickAt(Row(c.row));
            Key(kF2, true);
            Key(kF2, false);
            Frame();
            TypeText(c.target);
            Key(kEnter, true);
            Key(kEnter, false);
        }
        Settle();
        ASSERT_TRUE(fs::exists(P(c.to))) << Project().selectedPath << " " << Project().GetLastError() << " "
                                         << AlertMessage();
        EXPECT_EQ("", AlertMessage());
        EXPECT_FALSE(assets->GetAsset(c.from).Valid());
        EXPECT_TRUE(assets->GetAsset(c.to).Valid());
        const std::string after = saved();
        EXPECT_TRUE(names(after, c.to));
        EXPECT_FALSE(names(after, c.from));
        EXPECT_EQ(steps + 1, editor->GetUndoManager()->GetCheckpointCount());
        EXPECT_STREQ(c.title, editor->GetUndoManager()->GetUndoTitle());

        editor->GetUndoManager()->Undo();
        Settle();
        EXPECT_TRUE(fs::exists(P(c.from)));
        EXPECT_FALSE(fs::exists(P(c.to)));
        EXPECT_TRUE(names(saved(), c.from));
        editor->GetUndoManager()->Redo();
        Settle();
        EXPECT_TRUE(fs::exists(P(c.to)));
        EXPECT_TRUE(names(saved(), c.to));
    }

    // Two closed scenes name the lamp room: both are rewritten, and the undo gives each its bytes back.
    const std::string title = ReadAll(P("Title.sne"));
    const std::string beacon = ReadAll(P("Beacon.sne"));
    ASSERT_EQ(Tvr::kFileDone, Tvr::RenameProjectFile((mProject + "/Lamp Room.sne").c_str(), "Lantern Room.sne"));
    EXPECT_EQ("", Tvr::TakeFileMoveWarning());
    for (const char* scene : {"Title.sne", "Beacon.sne"})
    {
        EXPECT_TRUE(names(ReadAll(P(scene)), "Lantern Room.sne")) << scene;
        EXPECT_FALSE(names(ReadAll(P(scene)), "Lamp Room.sne")) << scene;
    }
    editor->GetUndoManager()->Undo();
    EXPECT_EQ(title, ReadAll(P("Title.sne")));
    EXPECT_EQ(beacon, ReadAll(P("Beacon.sne")));
    EXPECT_TRUE(fs::exists(P("Lamp Room.sne")));
}

namespace
{
// The point over a menu bar entry ("Add") or over an item of an open menu, found by moving the mouse until
// ImGui hovers the item's id: the ids of the editor's menus are "###" and the name.
bool FindHovered(ImGuiWindow* window, const ImRect& area, ImGuiID id, ImVec2& at,
                 const std::function<void(ImVec2)>& move, const std::function<bool(ImVec2)>& wanted)
{
    for (float y = area.Min.y + 3.0f; y < area.Max.y; y += 6.0f)
    {
        for (float x = area.Min.x + 4.0f; x < area.Max.x; x += 12.0f)
        {
            if (!wanted(ImVec2(x, y)))
            {
                continue;
            }
            move(ImVec2(x, y));
            if (ImGui::GetCurrentContext()->HoveredId == id)
            {
                at = ImVec2(x, y);
                return true;
            }
        }
    }
    return false;
}
} // namespace

// A click that chooses a menu item lying over the Project pane's rows reaches the menu alone: the row under
// the item is not selected, by a slow click or by a quick one (press and release in one frame).
TEST_F(ProjectPaneTest, AMenuItemChosenOverTheRowsSelectsNoRow)
{
    ClickAt(Row("Lighthouse.sne"));
    Frame();
    ASSERT_EQ("Lighthouse.sne", Project().selectedPath);
    // Edit > Reset Bounds acts on a selected object.
    Tvr::SetSelection(Tvr::CreateEmptyObject());
    Frame(2);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* main = nullptr;
    for (ImGuiWindow* window : g.Windows)
    {
        if (window->Active && (window->Flags & ImGuiWindowFlags_MenuBar) != 0 && window->ParentWindow == nullptr)
        {
            main = window;
        }
    }
    ASSERT_NE(nullptr, main);
    const auto move = [this](ImVec2 at) { MouseMove(at.x, at.y); };
    const auto overRow = [this](ImVec2 at)
    {
        for (const ProjectPane::Row& row : Project().GetRows())
        {
            if (row.relativePath != "Lighthouse.sne" && at.x >= row.rect[0] + 40.0f && at.x < row.rect[2] &&
                at.y >= row.rect[1] && at.y < row.rect[3])
            {
                return true;
            }
        }
        return false;
    };
    enum class Way
    {
        Slow,
        Quick,
        Held,
    };
    for (const Way way : {Way::Slow, Way::Quick, Way::Held})
    {
        SCOPED_TRACE(static_cast<int>(way));
        const bool quick = way == Way::Quick;
        ImVec2 add;
        const ImGuiID addId = ImHashStr("###Edit", 0, ImHashStr("##menubar", 0, main->ID));
        ASSERT_TRUE(FindHovered(main, main->MenuBarRect(), addId, add, move, [](ImVec2) { return true; }));
        if (way == Way::Held)
        {
            // Pressed on the menu's name, dragged down the open menu and let go over the item.
            MouseButton(add.x, add.y, true);
        }
        else
        {
            ClickAt(add);
        }
        Frame();
        ImGuiWindow* menu = ImGui::FindWindowByName("##Menu_00");
        ASSERT_TRUE(menu != nullptr && menu->Active);
        ImVec2 item;
        const ImGuiID itemId = ImHashStr("###Reset Bounds", 0, menu->ID);
        ASSERT_TRUE(FindHovered(menu, menu->Rect(), itemId, item, move, overRow))
            << "menu at " << menu->Pos.x << "," << menu->Pos.y << " size " << menu->Size.x << "," << menu->Size.y
            << " rows " << Project().GetRows().front().rect[0] << "," << Project().GetRows().front().rect[1] << " "
            << Project().GetRows().back().rect[2] << "," << Project().GetRows().back().rect[3];
        if (way == Way::Held)
        {
            MouseButton(item.x, item.y, false);
            Frame(3);
        }
        else if (quick)
        {
            Tvr::HostPlatform::HostEvent press;
            press.type = Tvr::HostPlatform::HostEventType::MouseDown;
            press.x = item.x;
            press.y = item.y;
            Send(press);
            press.type = Tvr::HostPlatform::HostEventType::MouseUp;
            Send(press);
            Frame(4);
        }
        else
        {
            MouseButton(item.x, item.y, true);
            MouseButton(item.x, item.y, false);
            Frame(3);
        }
        EXPECT_FALSE(menu->Active);
        EXPECT_EQ("Lighthouse.sne", Project().selectedPath);
    }
}
