// Renames and moves made in the Project pane by simulated input on the sample game, as they reach everything
// that names the file: the open scene, every closed scene, a snippet, an audio set and the project file, each
// one undo step that gives every file its bytes back and whose redo writes the same bytes again; the open
// scene renamed or moved and undone stays open with its edits and saves where it now is; an undo whose old
// place was taken since changes nothing and says so; a closed scene that cannot be rewritten is said and
// mended by Edit > Fix Broken Asset Paths; the missing-file alert of a scene names only its own files; lists,
// list files, flipbooks, dialog scripts and text databases follow renames of files and keys; and damaged
// snippets and dialog scripts are written over only with the author's word.
#include "editor/windows/SceneFileCheck.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/FontAsset.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTreeArchive.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/sequence/KindReferences.h"
#include "tests/editor/ProjectPaneFixture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>

using namespace ShellTest;
namespace fs = std::filesystem;

namespace
{
// The path as a whole in the bytes: not the end of a longer one ("Audio/surf.ogg" holds "surf.ogg").
bool Names(const std::string& bytes, const std::string& path)
{
    for (size_t at = bytes.find(path); at != std::string::npos; at = bytes.find(path, at + 1))
    {
        const bool starts =
            at == 0 || (bytes[at - 1] != '/' && !std::isalnum(static_cast<unsigned char>(bytes[at - 1])));
        const size_t end = at + path.size();
        if (starts && (end == bytes.size() || bytes[end] == '\0'))
        {
            return true;
        }
    }
    return false;
}

class ProjectReferencesTest : public ProjectPaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // The program's alert, as the editor program plugs it in.
        EditorClient_Windows::SceneOperations operations;
        operations.alert = [](const char* message) { ShowAlert(message, "OK", nullptr); };
        operations.saveCurrentScene = &Tvr::SaveCurrentScene;
        operations.saveProjectFile = &Tvr::SaveProjectFile;
        EditorClient_Windows::SetSceneOperations(operations);
        // The scene counts as unsaved by the undo history's numbers, as in the program.
        ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber, &Tvr::StopUndoMerging);
        StartProjectPane();
    }
    void TearDown() override
    {
        ProjectPaneFixture::TearDown();
        ClientCommon_Windows::SetCheckpointSource(nullptr, nullptr);
    }
    Tvr::Handle<Tvr::AppRoot> Editor() { return Tvr::GetEditorRoot(false); }
    Tvr::Handle<Tvr::Scene> Scene() { return Editor()->GetSceneManager()->GetCurrentScene(); }
    void Open(const char* scene)
    {
        EditorShell::Get().OpenScene((mProject + "/" + scene).c_str(), true);
        Frame(3);
    }
    // What the open scene in memory would save now.
    std::string Saved()
    {
        const std::string path = mRoot / "check.sne";
        EXPECT_TRUE(Tvr::SaveScene(path.c_str(), false));
        return ReadAll(path);
    }
    // Every scene, snippet, audio set and project file of the project, by relative path.
    std::map<std::string, std::string> Files()
    {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mProject))
        {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() &&
                (extension == ".sne" || extension == ".snip" || extension == ".aset" || extension == ".tvp"))
            {
                files[fs::relative(entry.path(), mProject).generic_string()] = ReadAll(entry.path());
            }
        }
        return files;
    }
    void Refresh()
    {
        EditorShell::Get().RequestProjectRefresh();
        Settle();
    }
    int32_t Steps() { return Editor()->GetUndoManager()->GetCheckpointCount(); }
};
} // namespace

// Every kind of reference, in closed files and in the open scene, follows a rename or a move of a file or of a
// folder holding it, made by F2 or by a drag in the Project pane: Play Sound and Change Scene actions, images,
// a sound, a snippet's file, an audio set and its import settings, the project's first scene and an export
// target's. The selection
// follows the row. Undoing every step gives each file exactly its bytes back, the redo writes the same
// bytes again, and then every scene opens naming no missing file.
TEST_F(ProjectReferencesTest, RenamesAndMovesReachEveryFileThatNamesThem)
{
    Open("Shore.sne");
    ASSERT_EQ("", AlertMessage());
    // A snippet made of the open scene's panel (the object stays an instance of it), an audio set of the surf
    // sound, and an export target that starts in the lamp room.
    uint64_t panel = 0;
    for (const Tvr::Handle<Tvr::GameObject>& object : Scene()->GetObjects())
    {
        Tvr::Handle<Tvr::Archive> archive = Tvr::ArchiveGameObject(object);
        for (const Tvr::ArchiveReference& reference : Tvr::CollectArchiveReferences(*archive, 0))
        {
            panel = panel == 0 && reference.text == "panel.png" ? object->GetUniqueID() : panel;
        }
    }
    ASSERT_NE(0u, panel);
    ASSERT_TRUE(Tvr::SaveObjectAsSnippet(panel, (mProject + "/Panel.snip").c_str()));
    Tvr::Handle<Tvr::AudioSetAsset> set(Tvr::ObjectTracker::CreateObject<Tvr::AudioSetAsset>(Editor()->GetPool()));
    set->Reset();
    set->SetSoundPath(0, "surf.ogg");
    uint8_t* data = nullptr;
    size_t size = 0;
    set->GetRawData(&data, size, false);
    std::ofstream(P("Waves.aset"), std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    delete[] data;
    Tvr::EnsureAudioSetImportSettings("Waves.aset");
    Tvr::Handle<Tvr::Project> project = Editor()->GetProject();
    const uint64_t target = project->CreateNewExportPackage();
    project->SetExportPackageStartScenePath(target, "Lamp Room.sne");
    ASSERT_TRUE(Tvr::SaveProjectFile(mClient->GetProjectFile().c_str()));
    fs::create_directories(P("Audio"));
    fs::create_directories(P("Sounds"));
    Refresh();
    const std::map<std::string, std::string> before = Files();
    const int32_t steps = Steps();

    struct Case
    {
        const char* row;
        const char* target; // a folder's row to drag onto, or the name typed after F2
        const char* from;
        const char* to;
        std::vector<const char*> files; // the closed files (and the open scene's own) that name it
    };
    const Case kCases[] = {
        {"click.wav", "tap.wav", "click.wav", "tap.wav", {"Title.sne", "Lighthouse.sne"}},
        {"surf.ogg", "Audio/", "surf.ogg", "Audio/surf.ogg", {"Waves.aset", "Shore.sne"}},
        {"Lamp Room.sne", "Lantern Room.sne", "Lamp Room.sne", "Lantern Room.sne", {"Title.sne", "Lighthouse.sne"}},
        {"Title.sne", "Opening.sne", "Title.sne", "Opening.sne", {"Lantern Room.sne", "sample-game.tvp"}},
        {"panel.png", "board.png", "panel.png", "board.png", {"Opening.sne", "Panel.snip", "Shore.sne"}},
        {"Audio/", "Media", "Audio", "Media", {"Waves.aset", "Shore.sne"}},
        {"Media/", "Sounds/", "Media", "Sounds/Media", {"Waves.aset", "Shore.sne"}},
        // Its import settings name the audio set in the project file.
        {"Waves.aset", "Sea.aset", "Waves.aset", "Sea.aset", {"sample-game.tvp"}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.from);
        const bool folder = std::string(c.row).back() == '/';
        if (fs::is_directory(P(c.target)))
        {
            DragRow(c.row, c.target);
        }
        else
        {
            RenameRow(c.row, c.target);
        }
        ASSERT_TRUE(fs::exists(P(c.to))) << Project().GetLastError() << " " << AlertMessage();
        EXPECT_EQ("", AlertMessage());
        EXPECT_EQ(std::string(c.to) + (folder ? "/" : ""), Project().selectedPath);
        const std::string moved = folder ? std::string(c.to) + "/surf.ogg" : c.to;
        const std::string old = folder ? std::string(c.from) + "/surf.ogg" : c.from;
        for (const char* file : c.files)
        {
            const std::string bytes = ReadAll(P(file));
            EXPECT_TRUE(Names(bytes, moved)) << file;
            EXPECT_FALSE(Names(bytes, old)) << file;
        }
        // The open scene in memory too, where it names the file.
        const std::string open = Saved();
        EXPECT_FALSE(Names(open, old));
    }
    EXPECT_STREQ("Opening.sne", project->GetStartScenePath());
    EXPECT_STREQ("Lantern Room.sne", project->GetExportPackageStartScenePath(target));
    ASSERT_EQ(steps + static_cast<int32_t>(std::size(kCases)), Steps());
    const std::map<std::string, std::string> after = Files();

    // Undone with the editor's own keys, step by step: the selection goes back with each row.
    for (auto c = std::rbegin(kCases); c != std::rend(kCases); ++c)
    {
        const std::string slash = std::string(c->row).back() == '/' ? "/" : "";
        Project().SelectFile((c->to + slash).c_str());
        Frame();
        Chord({kControl}, 'Z');
        Settle();
        EXPECT_EQ("", AlertMessage()) << c->from;
        EXPECT_EQ(c->from + slash, Project().selectedPath);
    }
    EXPECT_EQ(before, Files());
    EXPECT_STREQ("Title.sne", project->GetStartScenePath());
    EXPECT_STREQ("Lamp Room.sne", project->GetExportPackageStartScenePath(target));
    EXPECT_TRUE(Names(Saved(), "panel.png"));
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        Chord({kControl}, 'Y');
        Settle();
    }
    EXPECT_EQ(after, Files());

    for (const char* scene : {"Opening.sne", "Lantern Room.sne", "Lighthouse.sne", "Shore.sne"})
    {
        SCOPED_TRACE(scene);
        Open(scene);
        EXPECT_EQ("", AlertMessage());
        EXPECT_TRUE(MissingFilesOfScene(mProject, scene).empty());
    }
}

// The open scene renamed in place or dragged into a folder, then undone: it stays open with its objects and
// its variables, unsaved edits included, and Ctrl+S writes it where it now is; the redo takes it back to the
// new place, where Ctrl+S writes it again. A rename undone after the scene was saved keeps the saved file.
TEST_F(ProjectReferencesTest, TheOpenScenesRenameOrMoveUndoneKeepsItOpenWithEverythingInIt)
{
    fs::create_directories(P("Scenes"));
    Refresh();
    const struct
    {
        const char* target;
        const char* to;
    } kCases[] = {{"Beach.sne", "Beach.sne"}, {"Scenes/", "Scenes/Shore.sne"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.to);
        Open("Shore.sne");
        const uint64_t marker = Tvr::CreateEmptyObject();
        Tvr::ObjectInfo info = Tvr::GetObjectInfo(marker);
        info.name = "Tide Marker";
        Tvr::SetObjectInfo(marker, info);
        ASSERT_NE(0u, Tvr::CreateVariable("Tide", 0));
        const int32_t objects = Scene()->GetObjectCount();
        if (std::string(c.target).back() == '/')
        {
            DragRow("Shore.sne", c.target);
        }
        else
        {
            RenameRow("Shore.sne", c.target);
        }
        ASSERT_TRUE(fs::exists(P(c.to)));
        EXPECT_EQ(c.to, mClient->GetScenePath());

        Chord({kControl}, 'Z');
        Settle();
        ASSERT_TRUE(fs::exists(P("Shore.sne")));
        EXPECT_FALSE(fs::exists(P(c.to)));
        ASSERT_TRUE(Scene().Valid());
        EXPECT_EQ(objects, Scene()->GetObjectCount());
        uint64_t tide = 0;
        int32_t scope = 0;
        Tvr::FindVariableByName("Tide", 0, tide, scope);
        EXPECT_NE(0u, tide);
        EXPECT_EQ("Shore.sne", mClient->GetScenePath());
        Chord({kControl}, 'S');
        Frame(2);
        EXPECT_EQ("", AlertMessage());
        EXPECT_NE(std::string::npos, ReadAll(P("Shore.sne")).find("Tide Marker"));
        EXPECT_FALSE(fs::exists(P(c.to)));

        Chord({kControl}, 'Y');
        Settle();
        ASSERT_TRUE(fs::exists(P(c.to)));
        EXPECT_EQ(objects, Scene()->GetObjectCount());
        Tvr::CreateVariable("Surf", 0);
        Chord({kControl}, 'S');
        Frame(2);
        EXPECT_EQ("", AlertMessage());
        EXPECT_NE(std::string::npos, ReadAll(P(c.to)).find("Surf"));
        EXPECT_FALSE(fs::exists(P("Shore.sne")));
        // Back where it was for the next case, as an author would do it: the variable, then the rename.
        Chord({kControl}, 'Z');
        Chord({kControl}, 'Z');
        Settle();
        ASSERT_TRUE(fs::exists(P("Shore.sne")));
    }

    // A picture of the open scene renamed, the scene saved, the rename undone: the saved file is kept, unsaid,
    // and the next save writes the scene naming the picture where it is again.
    Open("Shore.sne");
    RenameRow("door.png", "gate.png");
    Chord({kControl}, 'S');
    Frame(2);
    ASSERT_TRUE(Names(ReadAll(P("Shore.sne")), "gate.png"));
    Chord({kControl}, 'Z');
    Settle();
    EXPECT_EQ("", AlertMessage());
    EXPECT_TRUE(Names(ReadAll(P("Shore.sne")), "gate.png"));
    Chord({kControl}, 'S');
    Frame(2);
    EXPECT_TRUE(Names(ReadAll(P("Shore.sne")), "door.png"));
    EXPECT_FALSE(Names(ReadAll(P("Shore.sne")), "gate.png"));
}

// Another program put a file or folder where a renamed file or a moved folder was: undoing the rename or
// the move says so, in the alert and the log, and leaves everything where it is: the renamed file, the newer
// one, and every reference to the renamed file (nothing is pointed at the newer file). The history stays
// where it was, so that the same step is undone once the way is clear.
TEST_F(ProjectReferencesTest, AnUndoWhoseOldPlaceWasTakenSinceChangesNothingAndSaysSo)
{
    std::vector<std::string> log;
    static std::vector<std::string>* sLog = nullptr;
    sLog = &log;
    ClientCommon_Windows::SetLogSink([](const char* line) { sLog->emplace_back(line); });
    fs::create_directories(P("Props"));
    fs::rename(P("key.png"), P("Props/key.png"));
    Refresh();
    // The scene names the key where it was: repointed by the repair first.
    Open("Shore.sne");
    DismissAlert();
    ASSERT_TRUE(Tvr::FixBrokenAssetPaths());
    Tvr::TakeFileMoveWarning();
    ASSERT_TRUE(Names(Saved(), "Props/key.png"));
    const struct
    {
        const char* row;
        const char* target;
        const char* from;
        const char* to;
        const char* named; // the key picture's path afterwards
    } kCases[] = {{"Props/key.png", "brass-key.png", "Props/key.png", "Props/brass-key.png", "Props/brass-key.png"},
                  {"Props/", "Things", "Props", "Things", "Things/brass-key.png"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.from);
        RenameRow(c.row, c.target);
        ASSERT_TRUE(fs::exists(P(c.to)));
        const std::map<std::string, std::string> files = Files();
        // The other program's file, or a folder holding one.
        fs::path other = P(c.from);
        if (std::string(c.row).back() == '/')
        {
            fs::create_directories(other);
            other /= "other.png";
        }
        std::ofstream(other) << "another program's";
        log.clear();
        Chord({kControl}, 'Z');
        Settle();
        EXPECT_NE(std::string::npos, AlertMessage().find("was not undone")) << AlertMessage();
        EXPECT_NE(std::string::npos, AlertMessage().find(c.from)) << AlertMessage();
        bool logged = false;
        for (const std::string& line : log)
        {
            logged = logged || line.find("was not undone") != std::string::npos;
        }
        EXPECT_TRUE(logged);
        DismissAlert();
        EXPECT_TRUE(fs::exists(P(c.to)));
        EXPECT_EQ(files, Files());
        EXPECT_TRUE(Names(Saved(), c.named));
        // The refused undo left the history where it was: with the other program's file gone, the next
        // Ctrl+Z undoes the same step (not the one before it), and Ctrl+Y redoes it.
        fs::remove_all(P(c.from));
        Refresh();
        Chord({kControl}, 'Z');
        Settle();
        EXPECT_EQ("", AlertMessage());
        EXPECT_TRUE(fs::exists(P(c.from)));
        EXPECT_FALSE(fs::exists(P(c.to)));
        Chord({kControl}, 'Y');
        Settle();
        EXPECT_TRUE(fs::exists(P(c.to)));
        EXPECT_EQ(files, Files());
        EXPECT_TRUE(Names(Saved(), c.named));
    }
    ClientCommon_Windows::SetLogSink(nullptr);

    // A key renamed (as the Text Database Editor renames it), then a key of the old name written into the
    // database's file by another program: the undo keeps both keys, and the closed scene naming the renamed
    // one, as they are.
    Tvr::RenameTextKey("Default", "Title Start", "Title Begin");
    ASSERT_TRUE(Names(ReadAll(P("Title.sne")), "Title Begin"));
    const std::string title = ReadAll(P("Title.sne"));
    std::ofstream(P("Text Database.txt"), std::ios::app) << "Title Start=Go\n";
    Tvr::Test::WaitFor([] { return Tvr::HasTextDatabaseKey("Default", "Title Start"); }, [this] { Frame(); });
    Chord({kControl}, 'Z');
    Settle();
    EXPECT_NE(std::string::npos, AlertMessage().find("was not undone")) << AlertMessage();
    EXPECT_TRUE(Tvr::HasTextDatabaseKey("Default", "Title Begin"));
    EXPECT_EQ(title, ReadAll(P("Title.sne")));
}

// A closed scene that cannot be rewritten (read damaged) is left as it is and named in the alert; opened, it
// is mended by Edit > Fix Broken Asset Paths, which says what it repointed. With nothing to repoint it says
// that too.
TEST_F(ProjectReferencesTest, AClosedSceneThatCannotBeRewrittenIsSaidAndMendedByTheRepair)
{
    Open("Shore.sne");
    const std::string title = ReadAll(P("Title.sne"));
    Tvr::NoteDamagedFile(Editor()->GetPool(), P("Title.sne").c_str(), 5, "entries");
    DismissAlert();
    RenameRow("click.wav", "tap.wav");
    EXPECT_NE(std::string::npos, AlertMessage().find("Title.sne")) << AlertMessage();
    EXPECT_NE(std::string::npos, AlertMessage().find("Fix Broken Asset Paths")) << AlertMessage();
    DismissAlert();
    EXPECT_EQ(title, ReadAll(P("Title.sne")));
    EXPECT_TRUE(Names(ReadAll(P("Lighthouse.sne")), "tap.wav"));

    Tvr::NoteWholeFile(P("Title.sne").c_str());
    Open("Title.sne");
    DismissAlert();
    RunMenuItem("Edit/Fix Broken Asset Paths");
    EXPECT_NE(std::string::npos, AlertMessage().find("click.wav -> tap.wav")) << AlertMessage();
    DismissAlert();
    EXPECT_TRUE(Names(Saved(), "tap.wav"));
    EXPECT_FALSE(Names(Saved(), "click.wav"));
    EXPECT_TRUE(Names(ReadAll(P("Title.sne")), "tap.wav"));

    RunMenuItem("Edit/Fix Broken Asset Paths");
    EXPECT_NE(std::string::npos, AlertMessage().find("found nothing to repoint")) << AlertMessage();
}

// A closed scene that is read-only, or a symbolic link, is never put back as a new file: the rename names it
// as not written and leaves it as it is, the link a link. A move still waiting for the repair is not applied
// once a file of the old name is in the project again: the scenes naming it now mean the new file.
TEST_F(ProjectReferencesTest, ReadOnlyAndLinkedScenesAreLeftAndAWaitingMoveYieldsToAFileMadeSince)
{
    Open("Shore.sne");
    const std::string title = ReadAll(P("Title.sne"));
    fs::permissions(P("Title.sne"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path linked = mRoot / "Lighthouse.sne";
    fs::rename(P("Lighthouse.sne"), linked);
    fs::create_symlink(linked, P("Lighthouse.sne"));
    const std::string lighthouse = ReadAll(linked);
    ASSERT_TRUE(Names(title, "click.wav"));
    ASSERT_TRUE(Names(lighthouse, "click.wav"));
    DismissAlert();

    RenameRow("click.wav", "tap.wav");
    EXPECT_NE(std::string::npos, AlertMessage().find("Title.sne (it is read-only)")) << AlertMessage();
    EXPECT_NE(std::string::npos, AlertMessage().find("Lighthouse.sne (it is a symbolic link)")) << AlertMessage();
    DismissAlert();
    EXPECT_TRUE(title == ReadAll(P("Title.sne")));
    EXPECT_EQ(fs::perms::none, fs::status(P("Title.sne")).permissions() & fs::perms::owner_write);
    EXPECT_TRUE(fs::is_symlink(P("Lighthouse.sne")));
    EXPECT_TRUE(lighthouse == ReadAll(linked));

    // A new click.wav, and Title.sne writable again: the repair leaves its reference to the new file.
    fs::copy_file(P("tap.wav"), P("click.wav"));
    fs::permissions(P("Title.sne"), fs::perms::owner_write, fs::perm_options::add);
    Refresh();
    DismissAlert();
    RunMenuItem("Edit/Fix Broken Asset Paths");
    EXPECT_NE(std::string::npos, AlertMessage().find("not applied again")) << AlertMessage();
    EXPECT_NE(std::string::npos, AlertMessage().find("click.wav -> tap.wav")) << AlertMessage();
    EXPECT_EQ(std::string::npos, AlertMessage().find("repointed:")) << AlertMessage();
    EXPECT_TRUE(title == ReadAll(P("Title.sne")));
    EXPECT_TRUE(lighthouse == ReadAll(linked));
}

// A scene whose text boxes use one font of the project at several sizes opens without an alert (the
// sizes are no files), and a scene opened after one with a missing file names only its own.
TEST_F(ProjectReferencesTest, OpeningASceneNamesOnlyItsOwnMissingFiles)
{
    fs::create_directories(P("Fonts"));
    fs::copy_file(std::string(TVR_SOURCE_DIR) + "/assets/internal/KleeOne-SemiBold.ttf", P("Fonts/Klee.ttf"));
    Refresh();
    Open("Title.sne");
    Tvr::Handle<Tvr::FontAsset> font = Editor()->GetAssetDatabase()->LoadAsset<Tvr::FontAsset>("Fonts/Klee.ttf", true);
    int size = 24;
    for (const Tvr::Handle<Tvr::GameObject>& object : Scene()->GetObjects())
    {
        if (Tvr::Handle<Tvr::TextComponent> text = object->GetComponent<Tvr::TextComponent>(); text.Valid())
        {
            text->SetFont(font);
            text->SetFontSize(size);
            size = size == 24 ? 36 : size == 36 ? 40 : 72;
        }
    }
    Frame(3);
    Chord({kControl}, 'S');
    Frame(2);
    fs::rename(P("gull.png"), fs::path(mRoot / "gull.png"));
    Open("Shore.sne");
    EXPECT_NE(std::string::npos, AlertMessage().find("gull.png")) << AlertMessage();
    DismissAlert();
    Open("Title.sne");
    EXPECT_EQ("", AlertMessage());
    EXPECT_TRUE(MissingFilesOfScene(mProject, "Title.sne").empty());
}

namespace
{
// The texts of the lists an archive file holds: cells, and links to list files.
std::vector<std::string> ListTexts(const fs::path& file)
{
    const std::string bytes = ReadAll(file);
    auto* copy = new unsigned char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    Tvr::Archive archive;
    EXPECT_TRUE(archive.DecodeBuffer(copy, bytes.size())) << file;
    std::vector<std::string> texts;
    for (const Tvr::ArchiveListText& text : Tvr::CollectArchiveListTexts(archive))
    {
        texts.push_back(text.text);
    }
    return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
} // namespace

// Lists name files and keys in their cells and are linked to list files; a flipbook names its source pictures;
// a text database's lines map one file to another and name keys and sounds in their markup, as dialog scripts
// do. A rename or move of any of them, made in the Project pane, and a key's rename reach all of these, in the
// closed scene, the open scene and the project, each as one undo step that gives every file its bytes back;
// the redo writes the same bytes again, and the lists and texts in memory follow.
TEST_F(ProjectReferencesTest, ListsFlipbooksScriptsAndTextDatabasesFollowRenamesOfFilesAndKeys)
{
    std::ofstream(P("Rows.csv")) << "door.png,2\n\"crate.png\",text:Shore Hint\n";
    {
        Tvr::Archive flip;
        flip.Add(Tvr::MakeTypeID("APID"), -1, "gull.png", 9, true);
        unsigned char* bytes = nullptr;
        size_t length = 0;
        flip.EncodeBuffer(&bytes, length);
        std::ofstream(P("Gulls.flip"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
        delete[] bytes;
    }
    // List files: one linked in both scenes, one only in the open scene; both name a picture.
    std::ofstream(P("Names.txt")) << "Keeper,door.png\nGull\n";
    std::ofstream(P("Crew.txt")) << "door.png\n";
    std::ofstream(P("Text Database.txt"), std::ios::app)
        << "crate.png=barrel.png\nDoor Words=Look: <ref=\"Shore Hint\"> <p vo=click.wav>\n"
        << "Title Line=<ref=\xE2\x80\x9CTitle Start\xE2\x80\x9D>\nRock=Gull Rock\nRock Line=<ref=Rock>\n";
    fs::create_directories(P("Birds"));
    Refresh();
    ASSERT_TRUE(
        Tvr::Test::WaitFor([] { return Tvr::HasTextDatabaseKey("Default", "Door Words"); }, [this] { Frame(); }));

    // The closed scene's list: a picture, a key and a linked list file.
    Open("Shore.sne");
    DismissAlert();
    const uint64_t props = Tvr::CreateList("Props", 0, 0);
    Tvr::InsertListRow(-1, 0.0, props, 0, 0);
    Tvr::SetListItemText(0, 0, "door.png", props, 0, 0);
    Tvr::SetListItemText(0, 1, "text:Shore Hint", props, 0, 0);
    Tvr::CreateListFromTextAsset("Rows.csv", "Rows", true, false, 0, 0);
    Tvr::CreateListFromTextAsset("Names.txt", "Names", true, false, 0, 0);
    Chord({kControl}, 'S');
    Frame(2);
    ASSERT_TRUE(Holds(ListTexts(P("Shore.sne")), "Rows.csv"));
    ASSERT_TRUE(Holds(ListTexts(P("Shore.sne")), "Names.txt"));
    // The open scene's list and the project's.
    Open("Title.sne");
    const uint64_t signs = Tvr::CreateList("Signs", 0, 0);
    Tvr::InsertListRow(-1, 0.0, signs, 0, 0);
    Tvr::SetListItemText(0, 0, "door.png", signs, 0, 0);
    Tvr::CreateListFromTextAsset("Names.txt", "Names", true, false, 0, 0);
    Tvr::CreateListFromTextAsset("Crew.txt", "Crew", true, false, 0, 0);
    const auto listNamed = [](const char* name)
    {
        for (int32_t i = 0; i < Tvr::GetListCount(0, 0); ++i)
        {
            if (std::string(Tvr::GetListName(Tvr::GetListId(i, 0, 0), 0, 0)) == name)
            {
                return Tvr::GetListId(i, 0, 0);
            }
        }
        return uint64_t{0};
    };
    const uint64_t names = listNamed("Names");
    const uint64_t crew = listNamed("Crew");
    ASSERT_TRUE(Tvr::IsListLinkedToAsset(names, 0, 0) && Tvr::IsListLinkedToAsset(crew, 0, 0));
    ASSERT_STREQ("door.png", Tvr::GetListItemText(0, 1, names, 0, 0));
    const uint64_t inventory = Tvr::CreateList("Inventory", 1, 0);
    Tvr::InsertListRow(-1, 0.0, inventory, 1, 0);
    Tvr::SetListItemText(0, 0, "door.png", inventory, 1, 0);
    ASSERT_TRUE(Tvr::SaveProjectFile(mClient->GetProjectFile().c_str()));

    const auto files = [this]
    {
        std::map<std::string, std::string> all = Files();
        for (const char* file : {"Rows.csv", "Table.csv", "Names.txt", "Roll.txt", "Crew.txt", "Gulls.flip",
                                 "Text Database.txt", "Keeper.txt"})
        {
            if (fs::exists(P(file)))
            {
                all[file] = ReadAll(P(file));
            }
        }
        return all;
    };
    const std::map<std::string, std::string> before = files();
    const int32_t steps = Steps();
    const std::string project = fs::path(mClient->GetProjectFile()).filename().string();

    struct Case
    {
        const char* row; // the row renamed or dragged, or a key
        const char* target;
        // In text files ('T': the bytes hold it), the text database's line of a key ('L': as written, quotes
        // escaped), archives' lists ('A'; without a file, the project's) and the lists the open scene would
        // save ('O').
        std::vector<std::pair<const char*, std::string>> found;
    };
    const Case kCases[] = {
        {"door.png",
         "gate.png",
         {{"AShore.sne", "gate.png"},
          {"A", "gate.png"},
          {"TRows.csv", "gate.png,2"},
          {"TNames.txt", "Keeper,gate.png\n"},
          {"TCrew.txt", "gate.png\n"}}},
        {"crate.png", "box.png", {{"TText Database.txt", "box.png=barrel.png"}, {"TRows.csv", "box.png,text:"}}},
        {"barrel.png", "Birds/", {{"TText Database.txt", "box.png=Birds/barrel.png"}}},
        {"gull.png", "Birds/", {{"TGulls.flip", std::string("Birds/gull.png\0", 15)}}},
        {"click.wav", "tap.wav", {{"LDoor Words", "<p vo=tap.wav>"}}},
        {"Rows.csv", "Table.csv", {{"AShore.sne", "Table.csv"}}},
        {"=Shore Hint",
         "Shore Clue",
         {{"AShore.sne", "text:Shore Clue"},
          {"TTable.csv", ",text:Shore Clue\n"},
          {"LDoor Words", "<ref=\\\"Shore Clue\\\">"}}},
        {"=KeeperGreeting", "KeeperHello", {{"TKeeper.txt", "<ref KeeperHello>"}}},
        // A new key with a space is quoted, with an '=' before it where there was none, as the reader takes
        // it; a quoted one keeps its quotes, the curly ones included.
        {"=KeeperHello", "Keeper Hello", {{"TKeeper.txt", "<ref=\"Keeper Hello\">"}}},
        {"=Rock", "Gull Rock", {{"LRock Line", "<ref=\\\"Gull Rock\\\">"}}},
        {"=Keeper Hello", "Keeper Welcome", {{"TKeeper.txt", "<ref=\"Keeper Welcome\">"}}},
        {"=Title Start", "Title Begin", {{"LTitle Line", "<ref=\xE2\x80\x9CTitle Begin\xE2\x80\x9D>"}}},
        // A cell whose new path holds a comma or a quote is quoted, its quotes doubled; a list linked to a .txt
        // file follows it.
        {"gate.png",
         "gate, \"old\".png",
         {{"TTable.csv", "\"gate, \"\"old\"\".png\",2"},
          {"TNames.txt", "Keeper,\"gate, \"\"old\"\".png\"\n"},
          {"TCrew.txt", "\"gate, \"\"old\"\".png\"\n"}}},
        {"Names.txt", "Roll.txt", {{"AShore.sne", "Roll.txt"}, {"O", "Roll.txt"}, {"TRoll.txt", "Keeper,\""}}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.row);
        if (c.row[0] == '=')
        {
            Tvr::RenameTextKey("Default", c.row + 1, c.target);
            Frame(2);
        }
        else if (std::string(c.target).back() == '/')
        {
            DragRow(c.row, c.target);
        }
        else
        {
            RenameRow(c.row, c.target);
        }
        EXPECT_EQ("", AlertMessage());
        DismissAlert();
        for (const auto& [where, text] : c.found)
        {
            const std::string file = where[1] != '\0' ? std::string(where + 1) : project;
            if (where[0] == 'O')
            {
                Saved();
                EXPECT_TRUE(Holds(ListTexts(mRoot / "check.sne"), text)) << text;
            }
            else if (where[0] == 'A')
            {
                EXPECT_TRUE(Holds(ListTexts(P(file.c_str())), text)) << file << ": " << text;
            }
            else if (where[0] == 'L')
            {
                const std::string database = "\n" + ReadAll(P("Text Database.txt"));
                const size_t line = database.find("\n" + file + "=");
                ASSERT_NE(std::string::npos, line) << file;
                EXPECT_NE(std::string::npos, database.substr(line, database.find('\n', line + 1) - line).find(text))
                    << file << ": " << text;
            }
            else
            {
                EXPECT_NE(std::string::npos, ReadAll(P(file.c_str())).find(text)) << file << ": " << text;
            }
        }
    }
    ASSERT_EQ(steps + static_cast<int32_t>(std::size(kCases)), Steps());
    // In memory: the open scene's list, the project's, the linked list and the texts.
    EXPECT_STREQ("gate, \"old\".png", Tvr::GetListItemText(0, 0, signs, 0, 0));
    EXPECT_STREQ("gate, \"old\".png", Tvr::GetListItemText(0, 0, inventory, 1, 0));
    EXPECT_STREQ("gate, \"old\".png", Tvr::GetListItemText(0, 1, names, 0, 0));
    EXPECT_STREQ("gate, \"old\".png", Tvr::GetListItemText(0, 0, crew, 0, 0));
    EXPECT_STREQ("<ref=\xE2\x80\x9CTitle Begin\xE2\x80\x9D>", Tvr::GetTextDatabaseText("Default", "Title Line"));
    EXPECT_STREQ("Birds/barrel.png", Tvr::GetTextDatabaseText("Default", "box.png"));
    EXPECT_STREQ("Look: <ref=\"Shore Clue\"> <p vo=tap.wav>", Tvr::GetTextDatabaseText("Default", "Door Words"));
    const std::map<std::string, std::string> after = files();

    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        Chord({kControl}, 'Z');
        Settle();
        EXPECT_EQ("", AlertMessage()) << i;
    }
    EXPECT_EQ(before, files());
    EXPECT_STREQ("door.png", Tvr::GetListItemText(0, 0, signs, 0, 0));
    EXPECT_STREQ("door.png", Tvr::GetListItemText(0, 0, inventory, 1, 0));
    EXPECT_STREQ("door.png", Tvr::GetListItemText(0, 1, names, 0, 0));
    EXPECT_STREQ("door.png", Tvr::GetListItemText(0, 0, crew, 0, 0));
    Saved();
    EXPECT_TRUE(Holds(ListTexts(mRoot / "check.sne"), "Names.txt"));
    EXPECT_STREQ("barrel.png", Tvr::GetTextDatabaseText("Default", "crate.png"));
    EXPECT_STREQ("Look: <ref=\"Shore Hint\"> <p vo=click.wav>", Tvr::GetTextDatabaseText("Default", "Door Words"));
    EXPECT_STREQ("<ref=\xE2\x80\x9CTitle Start\xE2\x80\x9D>", Tvr::GetTextDatabaseText("Default", "Title Line"));
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        Chord({kControl}, 'Y');
        Settle();
    }
    EXPECT_EQ(after, files());

    // The closed scene opened again holds its list as it was rewritten, linked to the list file where it is.
    Open("Shore.sne");
    DismissAlert();
    EXPECT_STREQ("gate, \"old\".png", Tvr::GetListItemText(0, 0, props, 0, 0));
    EXPECT_STREQ("text:Shore Clue", Tvr::GetListItemText(0, 1, props, 0, 0));
}

// A snippet cut short and a dialog script holding a byte that is not UTF-8 are said when they are read, and
// what the editor holds goes over them only with the author's Yes: No keeps the file as it is.
TEST_F(ProjectReferencesTest, ADamagedSnippetOrDialogScriptIsWrittenOverOnlyWithAYes)
{
    auto owned = std::make_unique<AnsweringDialogs>();
    AnsweringDialogs* dialogs = owned.get();
    mClient->SetDialogs(std::move(owned));
    Open("Shore.sne");
    DismissAlert();
    const uint64_t crate = Tvr::CreateEmptyObject();
    const std::string snippet = P("Crate.snip");
    ASSERT_TRUE(Tvr::SaveObjectAsSnippet(crate, snippet.c_str()));

    // The dialog flow of the keeper and its script.
    Open("Lighthouse.sne");
    DismissAlert();
    uint64_t keeper = 0;
    int32_t component = -1;
    for (const Tvr::Handle<Tvr::GameObject>& object : Scene()->GetObjects())
    {
        const auto components = object->GetComponentList();
        for (size_t i = 0; keeper == 0 && i < components.size(); ++i)
        {
            if (dynamic_cast<Tvr::DialogFlowComponent*>(components[i].Get()) != nullptr)
            {
                keeper = object->GetUniqueID();
                component = static_cast<int32_t>(i);
            }
        }
    }
    ASSERT_NE(0u, keeper);
    std::string script = ReadAll(P("Keeper.txt"));
    const size_t at = script.find("<ref KeeperGreeting>");
    ASSERT_NE(std::string::npos, at);
    script.insert(at, "Caf\xE9! ");
    const std::string cut = ReadAll(snippet).substr(0, ReadAll(snippet).size() / 2);

    const struct
    {
        const char* file;
        std::string bytes;
        std::function<bool()> write;
    } kCases[] = {
        // An object of the open scene, which holds no instance of the snippet.
        {"Crate.snip", cut, [&] { return Tvr::SaveObjectAsSnippet(Tvr::CreateEmptyObject(), snippet.c_str()); }},
        {"Keeper.txt", script,
         [&]
         {
             // Another edit each time: a dialog flow writes only what changed.
             static int edits = 0;
             Tvr::SetDialogBlockText(("Welcome, " + std::to_string(++edits) + ".").c_str(), keeper, component, 0);
             Tvr::SaveDialogFlow(keeper, component);
             return true;
         }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        const std::string file = P(c.file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // Read again: the script by the scene's dialog flow, the snippet (which no open scene holds) as placing
        // it reads it.
        Tvr::Handle<Tvr::AssetDatabase> assets = Editor()->GetAssetDatabase();
        const Tvr::Handle<Tvr::SnippetAsset> read = assets->GetAsset(c.file).Valid()
                                                        ? Tvr::Handle<Tvr::SnippetAsset>()
                                                        : assets->LoadAsset<Tvr::SnippetAsset>(c.file, true);
        assets->RefreshAsset(c.file);
        ASSERT_TRUE(Tvr::Test::WaitFor([&] { return !Tvr::GetDamagedFileDescription(file.c_str()).empty(); },
                                       [this] { Frame(); }));
        Frame(2);
        EXPECT_NE(std::string::npos, AlertMessage().find(file + " is damaged")) << AlertMessage();
        EXPECT_NE(std::string::npos, AlertMessage().find("It is not written over without asking.")) << AlertMessage();
        DismissAlert();
        dialogs->asked.clear();
        dialogs->answers = {HostDialogs::Answer::No};
        c.write();
        ASSERT_EQ(1u, dialogs->asked.size());
        EXPECT_NE(std::string::npos, dialogs->asked[0].find(file + " is damaged"));
        EXPECT_EQ(c.bytes, ReadAll(file)) << "not written over without a yes";
        dialogs->answers = {HostDialogs::Answer::Yes};
        c.write();
        EXPECT_EQ(2u, dialogs->asked.size());
        EXPECT_NE(c.bytes, ReadAll(file));
        EXPECT_EQ("", Tvr::GetDamagedFileDescription(file.c_str()));
    }
}
