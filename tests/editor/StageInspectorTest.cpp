// The Stage and Inspector panes in the running editor (headless, on the sample game): the stage shows the
// editor instance's render target and takes the mouse, selecting and dragging objects through the stage
// tool; the Inspector follows the selection and edits it through simulated input, one undo step a change.
#include "client/backend/RenderSystem_Base.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/SnapshotsPane.h"
#include "editor/panes/StageViewPane.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorTheme.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "tests/editor/ShellFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace ShellTest;

// A window that drags a project file's payload while armed, as the Project pane's rows do.
class FileDragSource : public Pane
{
public:
    // A small window the mouse passes through, so that it never covers the stage.
    FileDragSource() : Pane(PaneId("TDRG"), "Test Drag Source")
    {
        mFirstUseWidth = 40.0f;
        mFirstUseHeight = 30.0f;
        mWindowFlags = ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoNav;
    }
    void DrawContents(const uint16_t*) override
    {
        if (!path.empty() && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern))
        {
            ProjectFilePayload payload = {};
            std::snprintf(payload.path, sizeof(payload.path), "%s", path.c_str());
            ImGui::SetDragDropPayload(kProjectFilePayload, &payload, sizeof(payload));
            ImGui::EndDragDropSource();
        }
    }
    std::string path;
};

class StageInspectorTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        // The editor program's own look (its default dark theme), whatever an earlier test applied.
        ApplyEditorStyle(true);
        // The layout settles and the stage takes the pane's size before the scene opens and its camera
        // fits the stage into it.
        Frame(8);
        EditorShell::Get().OpenScene((mProject + "/Shore.sne").c_str(), true);
        // The stage camera as a test expects it, whatever an earlier test left in the editor's instance.
        Tvr::SetStageZoom(0.5);
        Frame(8);
        // Pictures decode in the background; the scene opens again once they are all in, so that it is
        // the same whether an earlier test loaded them or not.
        WaitForAssets();
        EditorShell::Get().OpenScene((mProject + "/Shore.sne").c_str(), true);
        Tvr::SetStageZoom(0.5);
        WaitForAssets();
        Frame(4);
    }

    void WaitForAssets()
    {
        Tvr::Test::WaitFor([] { return Tvr::GetAssetLoadingPercent() >= 1.0f; },
                           [this]
                           {
                               usleep(5000);
                               Frame();
                           });
    }

    static StageViewPane* Stage() { return dynamic_cast<StageViewPane*>(Fixed(EditorShell::kStage)); }
    static InspectorPane* Inspector() { return dynamic_cast<InspectorPane*>(Fixed(EditorShell::kInspector)); }
    static Tvr::Handle<Tvr::AppRoot> Editor() { return Tvr::GetEditorRoot(false); }

    // Where a stage point shows in the window, in points from its top-left corner.
    static ImVec2 WindowPoint(Tvr::Vector2 stage)
    {
        const Tvr::Vector2 w = Editor()->GetCameraManager()->StageSpaceToWindowSpace(stage);
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        return ImVec2(rect[0] + w.x * scaleX + offsetX, rect[1] + rect[3] - (w.y * scaleY + offsetY));
    }

    // The topmost selectable object at a stage point that shows inside the stage picture.
    Tvr::Handle<Tvr::GameObject> ObjectUnder(Tvr::Vector2 stage)
    {
        Tvr::Handle<Tvr::SelectionManager> selection = Editor()->GetSelectionManager();
        return selection.Valid() ? selection->FindObjectAtPoint(stage) : Tvr::Handle<Tvr::GameObject>();
    }

    // A point of an unlocked object that the stage shows, and the object.
    bool PickTarget(Tvr::Vector2& point, Tvr::Handle<Tvr::GameObject>& object)
    {
        Tvr::Handle<Tvr::Scene> scene = Editor()->GetSceneManager()->GetCurrentScene();
        if (!scene.Valid())
        {
            return false;
        }
        const float* rect = EditorShell::Get().stageView->imageRect[0];
        for (const Tvr::Handle<Tvr::GameObject>& candidate : scene->GetObjects())
        {
            if (!candidate.Valid())
            {
                continue;
            }
            const Tvr::Vector2 at = candidate->GetPosition();
            const ImVec2 shown = WindowPoint(at);
            Tvr::Handle<Tvr::GameObject> top = ObjectUnder(at);
            if (top.Valid() && top.Equal(candidate) && !Tvr::GetObjectInfo(candidate->GetUniqueID()).locked &&
                shown.x > rect[0] + 20 && shown.x < rect[0] + rect[2] - 60 && shown.y > rect[1] + 20 &&
                shown.y < rect[1] + rect[3] - 60)
            {
                point = at;
                object = candidate;
                return true;
            }
        }
        return false;
    }

    // The window's picture cut to a pane's window (its last frame).
    static Tvr::Test::Image PanePicture(const char* name)
    {
        Tvr::Test::Image image;
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        const ImGuiIO& io = ImGui::GetIO();
        const int width = static_cast<int>(io.DisplaySize.x);
        const std::vector<uint8_t> pixels = RenderSystem_Base::GetInstance()->ReadHeadlessWindow();
        if (window == nullptr || width <= 0 || pixels.size() < static_cast<size_t>(width) * 4)
        {
            return image;
        }
        const int height = static_cast<int>(pixels.size() / (static_cast<size_t>(width) * 4));
        const int x0 = std::max(0, static_cast<int>(window->Pos.x));
        const int y0 = std::max(0, static_cast<int>(window->Pos.y));
        image.width = std::min(width - x0, static_cast<int>(window->Size.x));
        image.height = std::min(height - y0, static_cast<int>(window->Size.y));
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* row = pixels.data() + (static_cast<size_t>(y0 + y) * width + x0) * 4;
            image.pixels.insert(image.pixels.end(), row, row + static_cast<size_t>(image.width) * 4);
        }
        return image;
    }

    // Drags the project file from outside the stage and lets it go over the stage point.
    void DropOnStage(const std::string& path, ImVec2 at)
    {
        auto* source = new FileDragSource();
        EditorShell::Get().RegisterPane(source);
        MouseMove(4.0f, 4.0f);
        MouseButton(4.0f, 4.0f, true);
        source->path = path;
        MouseMove(at.x, at.y);
        MouseMove(at.x + 1.0f, at.y);
        MouseButton(at.x + 1.0f, at.y, false);
        source->path.clear();
        source->open = false;
        Frame(2);
    }
    // The scene's own objects, without the stage tool's handles ("__" names) around a selection.
    static int32_t ObjectCount()
    {
        int32_t count = 0;
        for (const Tvr::Handle<Tvr::GameObject>& object : Editor()->GetSceneManager()->GetCurrentScene()->GetObjects())
        {
            const char* name = object.Valid() ? Tvr::GetObjectName(object->GetUniqueID()) : nullptr;
            count += name != nullptr && std::strncmp(name, "__", 2) == 0 ? 0 : 1;
        }
        return count;
    }

    // Clicks an object the stage shows (the frame after the click has run); empty when none shows.
    Tvr::Handle<Tvr::GameObject> ChooseOnStage()
    {
        Tvr::Vector2 point;
        Tvr::Handle<Tvr::GameObject> object;
        if (!PickTarget(point, object))
        {
            return Tvr::Handle<Tvr::GameObject>();
        }
        const ImVec2 at = WindowPoint(point);
        Click(at.x, at.y);
        Frame();
        return object;
    }

    int32_t Steps() const { return Editor()->GetUndoManager()->GetCheckpointCount(); }
    void Undo() { Editor()->GetUndoManager()->Undo(); }
    // The object stands where it stood, within the float rounding of a move and its undo.
    static void ExpectAt(const Tvr::Handle<Tvr::GameObject>& object, Tvr::Vector2 where, const char* what = "")
    {
        EXPECT_NEAR(where.x, object->GetPosition().x, 1e-3) << what;
        EXPECT_NEAR(where.y, object->GetPosition().y, 1e-3) << what;
    }

    // The id of a component row's text field in the Inspector, as its window's id stack makes it.
    static ImGuiID ComponentFieldId(int32_t component, const void* fields, const char* label)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
        ImGuiID id = ImHashStr("object_view", 0, window->ID);
        id = ImHashData(&component, sizeof(component), id);
        id = ImHashData(&fields, sizeof(fields), id);
        return ImHashStr(label, 0, id);
    }
    // Moves the mouse down the Inspector beside its label column until the item is under it, scrolling the
    // pane down with the mouse wheel a page at a time.
    bool FindItem(ImGuiID id, ImVec2& at)
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
        for (int page = 0; page < 12; ++page)
        {
            const ImRect inner = window->InnerRect;
            for (const float across : {0.55f, 0.72f, 0.4f})
            {
                const float x = inner.Min.x + inner.GetWidth() * across;
                for (float y = inner.Min.y + 4.0f; y < inner.Max.y; y += 8.0f)
                {
                    MouseMove(x, y);
                    if (ImGui::GetCurrentContext()->HoveredId == id)
                    {
                        at = ImVec2(x, y);
                        return true;
                    }
                }
            }
            const float scrolled = window->Scroll.y;
            Tvr::HostPlatform::HostEvent wheel;
            wheel.type = Tvr::HostPlatform::HostEventType::MouseWheel;
            wheel.wheelY = -3.0f;
            Send(wheel);
            Frame(2);
            if (window->Scroll.y == scrolled)
            {
                return false;
            }
        }
        return false;
    }
    // Types a number into a number field: a Control-click opens its text, then select all, the text, Enter.
    void TypeInto(ImVec2 at, const char* text)
    {
        Key(kControl, true);
        Click(at.x, at.y);
        Key(kControl, false);
        Chord({kControl}, 'A');
        Tvr::HostPlatform::HostEvent typed;
        typed.type = Tvr::HostPlatform::HostEventType::TextInput;
        typed.text = text;
        Send(typed);
        Frame();
        Key(0x0D, true);
        Key(0x0D, false);
        Frame();
    }
    // Types a number one key a frame, as a person does, then ends with Enter or Escape.
    void TypeKeyByKey(ImVec2 at, const char* text, int32_t endKey = 0x0D)
    {
        Key(kControl, true);
        Click(at.x, at.y);
        Key(kControl, false);
        Chord({kControl}, 'A');
        for (const char* c = text; *c != '\0'; ++c)
        {
            Tvr::HostPlatform::HostEvent typed;
            typed.type = Tvr::HostPlatform::HostEventType::TextInput;
            typed.text = std::string(1, *c);
            Send(typed);
            Frame();
        }
        Key(endKey, true);
        Key(endKey, false);
        Frame();
    }
    static int32_t ComponentIndex(uint64_t object, const char (&kind)[5])
    {
        for (int32_t i = 0; i < Tvr::GetObjectInfo(object).componentCount; ++i)
        {
            const StructDescription* description = Tvr::GetObjectComponentDescription(object, i);
            if (description != nullptr && description->typeIdentifier == Tvr::MakeTypeID(kind))
            {
                return i;
            }
        }
        return -1;
    }
    static int32_t FieldIndex(uint64_t object, int32_t component, const char (&tag)[5])
    {
        const StructDescription* description = Tvr::GetObjectComponentDescription(object, component);
        for (int32_t i = 0; description != nullptr && i < description->fieldCount; ++i)
        {
            if (description->fields[i].id == Tvr::MakeTypeID(tag))
            {
                return i;
            }
        }
        return -1;
    }
};

// The Inspector's edits, on objects made for them.
class InspectorEditTest : public StageInspectorTest
{
};

TEST_F(StageInspectorTest, StageShowsTheEditorsRenderTargetAtThePanesPixelSize)
{
    ASSERT_NE(nullptr, Stage());
    const StageViewFrame& frame = *EditorShell::Get().stageView;
    EXPECT_NE(StageViewFrame::kNoTexture, frame.viewTexture[0]);
    EXPECT_GT(frame.viewWidth[0], 100);
    EXPECT_GT(frame.viewHeight[0], 100);
    float width = 0.0f;
    float height = 0.0f;
    Stage()->GetAppliedSize(width, height);
    EXPECT_EQ(static_cast<float>(frame.viewWidth[0]), width);
    EXPECT_EQ(static_cast<float>(frame.viewHeight[0]), height);
    EXPECT_EQ(StageViewPane::ToPixels(1e12f), INT32_MIN);
    EXPECT_EQ(StageViewPane::ToPixels(std::nanf("")), INT32_MIN);
}

// A stage whose size keeps changing asks for no new render target; once the size holds, the third frame
// that reads it asks, and the host rebuilds the target at that size.
TEST_F(StageInspectorTest, RenderTargetFollowsTheStageOnlyOnceItsSizeHolds)
{
    float width = 0.0f;
    float height = 0.0f;
    Stage()->GetAppliedSize(width, height);
    const float first = width;
    for (int step = 1; step <= 5; ++step)
    {
        mClient->ResizeClient(1280 + 20 * step, 720);
        Frame();
        Stage()->GetAppliedSize(width, height);
        EXPECT_EQ(first, width) << "step " << step;
    }
    const int32_t wanted = EditorShell::Get().stageView->viewWidth[0];
    EXPECT_NE(static_cast<int32_t>(first), wanted);
    Frame();
    Stage()->GetAppliedSize(width, height);
    EXPECT_EQ(first, width);
    Frame();
    Stage()->GetAppliedSize(width, height);
    EXPECT_EQ(static_cast<float>(wanted), width);
    const PlayerRenderState* state = RenderSystem_Base::GetInstance()->GetPlayerRenderState(0);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(wanted, state->width);
}

// A folder of pictures dropped on the stage becomes one flipbook object where it was let go; a scene file
// or a text file dropped there makes nothing.
TEST_F(StageInspectorTest, DroppedFilesBecomeObjectsByTheirKind)
{
    std::filesystem::create_directories(mProject + "/frames");
    for (const char* name : {"frame1.png", "frame2.png", "frame3.png"})
    {
        std::filesystem::copy_file(mProject + "/crate.png", mProject + "/frames/" + name);
    }
    mClient->RescanProjectFiles();
    Frame();
    const float* rect = EditorShell::Get().stageView->imageRect[0];
    const ImVec2 at(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    const int32_t objects = ObjectCount();
    const int32_t steps = Steps();
    for (const char* ignored : {"Lighthouse.sne", "Keeper.txt"})
    {
        SCOPED_TRACE(ignored);
        DropOnStage(ignored, at);
        EXPECT_EQ(objects, ObjectCount());
        EXPECT_EQ(steps, Steps());
        // Not silently: the alert names the file and what the stage takes.
        ModalDialog* alert = EditorShell::Get().GetAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_TRUE(alert->open);
        EXPECT_EQ(0u, alert->message.find(std::string("\"") + ignored + "\" cannot be placed on the stage"))
            << alert->message;
        alert->open = false;
        Frame(2);
    }
    DropOnStage("frames/", at);
    EXPECT_EQ(objects + 1, ObjectCount());
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_STREQ("Add Flipbook", Editor()->GetUndoManager()->GetUndoTitle());
    const int32_t withFlipbook = ObjectCount();
    DropOnStage("key.png", at);
    EXPECT_EQ(withFlipbook + 1, ObjectCount());
    EXPECT_STREQ("Add Image", Editor()->GetUndoManager()->GetUndoTitle());
    // Placed where it was let go.
    const uint64_t added = Tvr::GetSelectedObject(0);
    const ImVec2 shown = WindowPoint(Tvr::FindGameObjectByUniqueID(added)->GetPosition());
    EXPECT_NEAR(at.x + 1.0f, shown.x, 2.0f);
    EXPECT_NEAR(at.y, shown.y, 2.0f);
    Frame();
    EXPECT_EQ(added, Inspector()->GetShownObject());
    // Undone, the object is gone while the selection may still name it: the Inspector shows nothing.
    Undo();
    Frame(2);
    EXPECT_EQ(withFlipbook, ObjectCount());
    EXPECT_NE(1, Inspector()->GetShownView());
}

// A file chosen in the Project pane takes the Inspector over; a click on the stage brings the object back
// without changing the selection; choosing the same file again keeps the object.
TEST_F(StageInspectorTest, InspectorShowsTheLastChosenOfObjectAndFile)
{
    Tvr::Handle<Tvr::GameObject> object = ChooseOnStage();
    ASSERT_TRUE(object.Valid());
    ASSERT_EQ(1, Inspector()->GetShownView());
    EditorShell::Get().selectedProjectFile = "key.png";
    Frame(2);
    EXPECT_EQ(2, Inspector()->GetShownView());
    EXPECT_TRUE(Tvr::GetImportSettingsDescription("key.png") != nullptr);
    // A click on the selected object leaves the selection as it is: only the chosen frame moves on.
    const ImVec2 at = WindowPoint(object->GetPosition());
    Click(at.x, at.y);
    Frame();
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
    EXPECT_EQ(1, Inspector()->GetShownView());
    EditorShell::Get().selectedProjectFile = "key.png";
    Frame(2);
    EXPECT_EQ(1, Inspector()->GetShownView());
    EditorShell::Get().selectedProjectFile = "crate.png";
    Frame(2);
    EXPECT_EQ(2, Inspector()->GetShownView());
    EditorShell::Get().selectedProjectFile.clear();
}

// An audio set with a changed byte (its second sound's entry) is said when the Inspector shows it, in the alert and
// as an error in the log; a minimum typed above its maximum is refused with the reason; a change the Inspector takes
// reaches the file only with the author's Yes, and then the file holds what was read and the change.
TEST_F(StageInspectorTest, ADamagedAudioSetIsSaidAndWrittenOverOnlyWithTheAuthorsYes)
{
    static std::vector<std::string> alerts;
    static std::vector<std::string> errors;
    alerts.clear();
    errors.clear();
    EditorClient_Windows::SceneOperations operations;
    operations.alert = [](const char* message) { alerts.emplace_back(message); };
    EditorClient_Windows::SetSceneOperations(operations);
    ClientCommon_Windows::SetLogSink(
        [](const char* line)
        {
            if (std::strncmp(line, "ERROR: ", 7) == 0)
            {
                errors.emplace_back(line);
            }
        });
    auto owned = std::make_unique<AnsweringDialogs>();
    AnsweringDialogs* dialogs = owned.get();
    mClient->SetDialogs(std::move(owned));

    Tvr::Archive set;
    const int32_t sound = Tvr::MakeTypeID("SND!");
    set.Add(sound, -1, "click.wav", 10, true);
    set.Add(sound, -1, "unlock.wav", 11, true);
    set.AddValue(Tvr::MakeTypeID("MINV"), -1, 0.8f);
    set.AddValue(Tvr::MakeTypeID("MAXV"), -1, 1.0f);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    set.EncodeBuffer(&bytes, length);
    std::string damaged(reinterpret_cast<const char*>(bytes), length);
    delete[] bytes;
    // One bit of the second sound's type: its path is no sound path any more.
    const std::string type(reinterpret_cast<const char*>(&sound), 4);
    const size_t second = damaged.find(type, damaged.find(type) + 1);
    ASSERT_NE(std::string::npos, second);
    damaged[second] ^= 0x01;
    const std::string file = mProject + "/Waves.aset";
    Tvr::Test::WriteWholeFile(file, damaged);
    mClient->RescanProjectFiles();
    // Chosen as the Project pane chooses a file (the frame numbers are this editor's: an object chosen by an
    // earlier test's editor counts for nothing here).
    EditorShell::Get().selectedProjectFile = "Waves.aset";
    InspectorPane::sObjectChosenFrame = 0;
    InspectorPane::sFileChosenFrame = ImGui::GetFrameCount() + 1;
    ASSERT_TRUE(Tvr::Test::WaitFor([] { return Inspector()->GetShownView() == 2; }, [this] { Frame(); }));
    Frame(2);
    const std::string said = file + " is damaged: it holds an entry no audio set has; 1 sound path was read";
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ(said + ". It is not written over without asking.", alerts[0]);
    EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(),
                               [&](const std::string& line) { return line.find(said) != std::string::npos; }));

    FieldInstance* fields = Tvr::GetImportSettingsFields("Waves.aset");
    ASSERT_NE(nullptr, fields);
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    const ImGuiID section = ImHashData(&fields, sizeof(fields), window->ID);
    ImVec2 maximum;
    ASSERT_TRUE(FindItem(ImHashStr("##_2_slider", 0, section), maximum));

    // Below the minimum: refused, said, nothing asked or written.
    TypeInto(maximum, "0.5");
    ModalDialog* alert = EditorShell::Get().GetAlert();
    EXPECT_TRUE(alert->open);
    EXPECT_EQ("Min Volume (0.80) cannot be above Max Volume (0.50): the change was not made.", alert->message);
    Frame();
    const ImVec2 ok = AlertButton(0);
    Click(ok.x, ok.y);
    Frame(2);
    EXPECT_FALSE(alert->open);
    EXPECT_FLOAT_EQ(1.0f, Tvr::GetImportSettingsFields("Waves.aset")[2].value.number);
    EXPECT_TRUE(dialogs->asked.empty());
    EXPECT_EQ(damaged, Tvr::Test::ReadWholeFile(file));

    // A change the set takes asks first: No keeps the file, Yes writes what was read and the change.
    dialogs->answers = {HostDialogs::Answer::No};
    TypeInto(maximum, "0.9");
    ASSERT_EQ(1u, dialogs->asked.size());
    EXPECT_NE(std::string::npos, dialogs->asked[0].find(said));
    EXPECT_EQ(damaged, Tvr::Test::ReadWholeFile(file)) << "not written over without a yes";
    dialogs->answers = {HostDialogs::Answer::Yes};
    TypeInto(maximum, "0.95");
    ASSERT_EQ(2u, dialogs->asked.size());
    const std::string written = Tvr::Test::ReadWholeFile(file);
    auto* copy = new unsigned char[written.size()];
    std::memcpy(copy, written.data(), written.size());
    Tvr::Archive read;
    ASSERT_TRUE(read.DecodeBuffer(copy, written.size()));
    ASSERT_EQ(1, read.GetCount(sound));
    std::string path;
    read.ReadString(read.FindEntryIndex(sound, 0), path);
    EXPECT_EQ("click.wav", path);
    float written_maximum = 0.0f;
    EXPECT_TRUE(read.ReadFirstValue(Tvr::MakeTypeID("MAXV"), written_maximum));
    EXPECT_NEAR(0.95f, written_maximum, 1e-4f);
    EditorShell::Get().selectedProjectFile.clear();
    ClientCommon_Windows::SetLogSink(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

// A number typed one key at a time is taken when the typing ends: "0.95" into Min Volume (Max 0.90) is refused
// as a whole, and the field and the file keep what they held, not the 0.9 passed on the way; a bound outside
// its range is refused the same way; Escape takes nothing; a number the set takes is written.
TEST_F(StageInspectorTest, ATypedNumberIsTakenWhenTheTypingEnds)
{
    const std::string file = mProject + "/Chimes.aset";
    const std::string bytes = Tvr::Test::ReadWholeFile(std::string(TVR_SOURCE_DIR) + "/tests/editor/data/chimes.aset");
    ASSERT_FALSE(bytes.empty());
    Tvr::Test::WriteWholeFile(file, bytes);
    mClient->RescanProjectFiles();
    EditorShell::Get().selectedProjectFile = "Chimes.aset";
    InspectorPane::sObjectChosenFrame = 0;
    InspectorPane::sFileChosenFrame = ImGui::GetFrameCount() + 1;
    ASSERT_TRUE(Tvr::Test::WaitFor([] { return Inspector()->GetShownView() == 2; }, [this] { Frame(); }));
    Frame(2);
    FieldInstance* fields = Tvr::GetImportSettingsFields("Chimes.aset");
    ASSERT_NE(nullptr, fields);
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    const ImGuiID section = ImHashData(&fields, sizeof(fields), window->ID);
    auto number = [](int32_t field) { return Tvr::GetImportSettingsFields("Chimes.aset")[field].value.number; };
    ModalDialog* alert = EditorShell::Get().GetAlert();
    auto dismiss = [&]
    {
        Frame();
        const ImVec2 ok = AlertButton(0);
        Click(ok.x, ok.y);
        Frame(2);
        EXPECT_FALSE(alert->open);
    };

    const struct
    {
        int32_t field;
        const char* typed;
        const char* said;
        float before;
    } refused[] = {
        {1, "0.95", "Min Volume (0.95) cannot be above Max Volume (0.90): the change was not made.", 0.25f},
        {4, "3e38", "Max Play Speed (3e+38) must lie between 0.10 and 10.00: the change was not made.", 1.0f},
        {3, "-2", "Min Play Speed (-2) must lie between 0.10 and 10.00: the change was not made.", 1.0f},
    };
    for (const auto& row : refused)
    {
        SCOPED_TRACE(row.typed);
        ImVec2 at;
        ASSERT_TRUE(FindItem(ImHashStr(("##_" + std::to_string(row.field) + "_slider").c_str(), 0, section), at));
        TypeKeyByKey(at, row.typed);
        EXPECT_TRUE(alert->open);
        EXPECT_EQ(row.said, alert->message);
        dismiss();
        EXPECT_NEAR(row.before, number(row.field), 1e-6f);
        EXPECT_EQ(bytes, Tvr::Test::ReadWholeFile(file));
    }

    ImVec2 minimum;
    ASSERT_TRUE(FindItem(ImHashStr("##_1_slider", 0, section), minimum));
    TypeKeyByKey(minimum, "0.5", 0x1B);
    EXPECT_FALSE(alert->open);
    EXPECT_NEAR(0.25f, number(1), 1e-6f);
    EXPECT_EQ(bytes, Tvr::Test::ReadWholeFile(file));

    TypeKeyByKey(minimum, "0.5");
    EXPECT_FALSE(alert->open);
    EXPECT_NEAR(0.5f, number(1), 1e-6f);
    const std::string written = Tvr::Test::ReadWholeFile(file);
    auto* copy = new unsigned char[written.size()];
    std::memcpy(copy, written.data(), written.size());
    Tvr::Archive read;
    ASSERT_TRUE(read.DecodeBuffer(copy, written.size()));
    float writtenMinimum = 0.0f;
    EXPECT_TRUE(read.ReadFirstValue(Tvr::MakeTypeID("MINV"), writtenMinimum));
    EXPECT_NEAR(0.5f, writtenMinimum, 1e-6f);
    EditorShell::Get().selectedProjectFile.clear();
}

// A player added during play gets a floating stage of its own ("Player 2", 'STG1') at (80, 80) with half
// the game's size, showing that player's picture; with the focus it is the player heard; play's end
// closes it and disposes of its player.
TEST_F(StageInspectorTest, AddedPlayerOpensAStageOfItsOwn)
{
    EditorShell& shell = EditorShell::Get();
    shell.StartPlayMode();
    Frame(5);
    ASSERT_TRUE(shell.playing);
    shell.StartAdditionalPlayer();
    Frame(5);
    StageViewPane* player = nullptr;
    for (Pane* pane : shell.editorWindows)
    {
        if (pane->id == PaneId("STG1"))
        {
            player = dynamic_cast<StageViewPane*>(pane);
        }
    }
    ASSERT_NE(nullptr, player);
    EXPECT_STREQ("Player 2", player->title);
    ImGuiWindow* window = ImGui::FindWindowByName("Player 2");
    ASSERT_NE(nullptr, window);
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    EXPECT_FLOAT_EQ(80.0f, window->Pos.x);
    EXPECT_FLOAT_EQ(80.0f, window->Pos.y);
    EXPECT_NEAR(width * 0.5f, window->Size.x, 1.0f);
    EXPECT_NEAR(height * 0.5f, window->Size.y, 1.0f);
    EXPECT_NE(StageViewFrame::kNoTexture, shell.stageView->viewTexture[1]);
    EXPECT_NE(shell.stageView->viewTexture[0], shell.stageView->viewTexture[1]);

    Click(window->Pos.x + window->Size.x * 0.5f, window->Pos.y + window->Size.y * 0.5f);
    Frame();
    EXPECT_TRUE(player->focused);
    EXPECT_EQ(1, shell.audiblePlayer);
    shell.StopPlayMode();
    Frame(2);
    EXPECT_FALSE(Tvr::IsPlayerInstanceRunning(1));
}

TEST_F(StageInspectorTest, ClickingAnObjectSelectsItAndTheInspectorFollows)
{
    Tvr::Handle<Tvr::GameObject> object = ChooseOnStage();
    ASSERT_TRUE(object.Valid());
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
    EXPECT_TRUE(Stage()->hovered);
    EXPECT_EQ(1, Inspector()->GetShownView());
    EXPECT_EQ(object->GetUniqueID(), Inspector()->GetShownObject());

    // A click on the Inspector's own window reaches no object on the stage.
    const Pane* inspector = Inspector();
    Click(inspector->rect[0] + inspector->rect[2] * 0.5f, inspector->rect[1] + inspector->rect[3] - 20.0f);
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
}

// The two panes' pictures with an object chosen in a new scene: the Inspector's header and the object's
// section; the stage's picture with the stage's edges and the stage tool's selection around the object.
// (A new scene's objects need no pictures, whose decoding order could change how the scene looks.)
TEST_F(StageInspectorTest, PanesGoldens)
{
    EditorShell::Get().NewScene(true);
    Frame(2);
    const uint64_t object = Tvr::CreateEmptyObject();
    ASSERT_NE(0u, object);
    Tvr::SetObjectTransform(object, 120.0f, 80.0f, 15.0f, 2.0f, 1.5f);
    // A drawn path: a line on the stage, a section with its points in the Inspector.
    ASSERT_TRUE(Tvr::AddComponentToObject(object, Tvr::MakeTypeID("PTHC")));
    const int32_t path = ComponentIndex(object, "PTHC");
    for (int i = 0; i < 3; ++i)
    {
        Tvr::AddPathPoint(object, path);
    }
    FieldInstance* fields = Tvr::GetObjectComponentFields(object, path);
    const int32_t draw = FieldIndex(object, path, "RNDR");
    ASSERT_GE(draw, 0);
    fields[draw].value.boolean = true;
    fields[draw].modified = true;
    Tvr::SetObjectComponentFields(object, path, fields);
    Tvr::SetSelection(object);
    Tvr::SetStageZoom(0.5);
    // The mouse away from both, so that nothing shows hovered.
    MouseMove(2.0f, 2.0f);
    Frame(4);
    const std::string data = std::string(TVR_SOURCE_DIR) + "/tests/editor/data";
    EXPECT_TRUE(Tvr::Test::MatchesGolden(PanePicture("Inspector"), data, "inspector_pane"));
    EXPECT_TRUE(Tvr::Test::MatchesGolden(PanePicture("Stage"), data, "stage_pane"));
}

TEST_F(StageInspectorTest, SelectedSnapshotFramesTheStage)
{
    const std::vector<uint8_t> pixels(16 * 16 * 4, 128);
    Tvr::RecordSnapshot(pixels.data(), 16, 16, false, 4, -1);
    ASSERT_GE(Tvr::GetSnapshotCount(), 1);
    // The frame shows while the Snapshots pane is open.
    EditorShell::Get().OpenAndFocus(EditorShell::kSnapshots);
    Frame(2);
    const Tvr::Test::Image before = PanePicture("Stage");
    ASSERT_GT(before.width, 20);
    const ThemeColor colour = EditorTheme::GetColor(15);
    // Inside the 10-pixel frame on the left and the top edge.
    const int points[][2] = {{2, before.height / 2}, {8, before.height / 2}, {before.width / 2, 2}};
    auto blended = [&](const Tvr::Test::Rgba& under)
    {
        auto channel = [&](float value, uint8_t below)
        { return static_cast<uint8_t>(value * 255.0f * colour.a + below * (1.0f - colour.a) + 0.5f); };
        return Tvr::Test::Rgba{channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b), 0};
    };
    // Selected as the Snapshots pane selects it: the pane keeps the selection the stage shows.
    auto* snapshots = dynamic_cast<SnapshotsPane*>(EditorShell::Get().fixedPanes[EditorShell::kSnapshots]);
    ASSERT_NE(nullptr, snapshots);
    snapshots->selected = 0;
    Tvr::SelectSnapshot(0);
    Frame(2);
    const Tvr::Test::Image framed = PanePicture("Stage");
    for (const auto& point : points)
    {
        Tvr::Test::Rgba shown = framed.At(point[0], point[1]);
        Tvr::Test::Rgba expected = blended(before.At(point[0], point[1]));
        shown.a = expected.a = 0;
        // Blended over the picture as it stands with the snapshot previewed: a few levels either way.
        EXPECT_TRUE(Tvr::Test::Near(shown, expected, 12)) << point[0] << ", " << point[1];
    }
    EXPECT_EQ(before.At(before.width / 2, before.height / 2), framed.At(before.width / 2, before.height / 2));
    Tvr::DeselectSnapshot();
    Frame(2);
    const Tvr::Test::Image after = PanePicture("Stage");
    EXPECT_EQ(before.At(2, before.height / 2), after.At(2, before.height / 2));
}

TEST_F(StageInspectorTest, DraggingOnTheStageMovesTheObjectInOneUndoStep)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const Tvr::Vector2 before = object->GetPosition();
    const int32_t steps = Steps();
    const ImVec2 from = WindowPoint(point);
    Drag(from, ImVec2(from.x + 40.0f, from.y + 30.0f));
    const Tvr::Vector2 after = object->GetPosition();
    EXPECT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y), 20.0f);
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame();
    ExpectAt(object, before, "undone");
}

// A pointer move and a press that come in one batch (a slow frame, a remote desktop) are a move, then a press
// where it lands: a jump with a click moves nothing, whether it leaves the stage for the Inspector or lands on
// the selected object from elsewhere on the stage; a jump with a press, a move and a release drags the object
// the press landed on by the move alone, in one undo step.
TEST_F(StageInspectorTest, APressThatComesWithAJumpIsTakenWhereItLands)
{
    Tvr::Vector2 point;
    Tvr::Handle<Tvr::GameObject> object;
    ASSERT_TRUE(PickTarget(point, object));
    const ImVec2 on = WindowPoint(point);
    Click(on.x, on.y);
    Frame(2);
    ASSERT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));
    const Tvr::Vector2 before = object->GetPosition();
    const int32_t steps = Steps();
    using Tvr::HostPlatform::HostEventType;
    const auto batch = [this](std::initializer_list<std::tuple<HostEventType, float, float>> events)
    {
        for (const auto& [type, x, y] : events)
        {
            Tvr::HostPlatform::HostEvent event;
            event.type = type;
            event.x = x;
            event.y = y;
            Send(event);
        }
        Frame(8);
    };
    const auto unmoved = [&](const char* what)
    {
        ExpectAt(object, before, what);
        EXPECT_EQ(steps, Steps()) << what;
    };

    const Pane* inspector = Inspector();
    const ImVec2 aside(inspector->rect[0] + inspector->rect[2] * 0.5f, inspector->rect[1] + inspector->rect[3] - 20.0f);
    batch({{HostEventType::MouseMove, aside.x, aside.y},
           {HostEventType::MouseDown, aside.x, aside.y},
           {HostEventType::MouseUp, aside.x, aside.y}});
    unmoved("a click on the Inspector that came with a jump from the stage");

    const float* rect = EditorShell::Get().stageView->imageRect[0];
    const ImVec2 elsewhere(on.x < rect[0] + rect[2] * 0.5f ? on.x + 100.0f : on.x - 100.0f, on.y);
    MouseMove(elsewhere.x, elsewhere.y);
    batch({{HostEventType::MouseMove, on.x, on.y},
           {HostEventType::MouseDown, on.x, on.y},
           {HostEventType::MouseUp, on.x, on.y}});
    unmoved("a click on the object that came with a jump across the stage");
    EXPECT_EQ(object->GetUniqueID(), Tvr::GetSelectedObject(0));

    MouseMove(elsewhere.x, elsewhere.y);
    batch({{HostEventType::MouseMove, on.x, on.y},
           {HostEventType::MouseDown, on.x, on.y},
           {HostEventType::MouseMove, on.x + 40.0f, on.y + 30.0f},
           {HostEventType::MouseUp, on.x + 40.0f, on.y + 30.0f}});
    const float zoom = Editor()->GetCameraManager()->GetZoom();
    const Tvr::Vector2 moved = object->GetPosition() - before;
    // Window points down are stage units up; the zoom and the window's pixel scale both shrink a point.
    EXPECT_GT(std::fabs(moved.x), 20.0f) << "dragged by the move after the press";
    EXPECT_LT(std::fabs(moved.x), 40.0f / zoom * 2.0f + 1.0f) << "and not by the jump before it";
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame();
    ExpectAt(object, before, "undone");
}

// A drag moves what the press lands on, whatever is selected beneath it; a button moves with its parts.
// Each is one undo step that marks the scene changed.
TEST_F(StageInspectorTest, ADragMovesTheObjectThePressLandsOnAndAButtonAsOne)
{
    EditorShell::Get().NewScene(true);
    Frame(2);
    Tvr::Handle<Tvr::SelectionManager> selection = Editor()->GetSelectionManager();
    Tvr::AddImageToScene((mProject + "/shore-sky.png").c_str(), 0, 0);
    Tvr::Handle<Tvr::GameObject> sky = selection->GetSelected(0);
    ASSERT_TRUE(sky.Valid());
    // Over the whole stage the pane shows.
    sky->SetScale(Tvr::Vector2(8.0f, 8.0f));
    Tvr::AddImageToScene((mProject + "/keeper.png").c_str(), -150, 0);
    Tvr::Handle<Tvr::GameObject> keeper = selection->GetSelected(0);
    Tvr::AddButtonObjectToScene(150, 0);
    Tvr::Handle<Tvr::GameObject> button = selection->GetSelected(0);
    ASSERT_TRUE(keeper.Valid() && button.Valid());
    if (button->GetChildCount() < 4)
    {
        // No font for the label here: one as Add > Button Object lays it, a box over the pictures.
        Tvr::Handle<Tvr::GameObject> label(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(button->GetPool()));
        label->GetName()->Set("Label");
        label->SetBounds(Tvr::Region{{-30, -30}, {30, -30}, {30, 30}, {-30, 30}});
        label->SetParent(button, -1);
        label->SetLocalPosition(Tvr::Vector2(0.0f, 0.0f));
        Editor()->GetSceneManager()->GetCurrentScene()->AddObject(label);
        Editor()->GetSceneManager()->GetCurrentScene()->RecomputeAllSceneLayers();
    }
    WaitForAssets();
    Frame(2);
    // What the window's title marks the scene changed by.
    int32_t mark = 0;
    const auto dragAfterChoosingTheSky = [&](Tvr::Vector2 from)
    {
        selection->SetSelection(sky);
        Frame();
        mark = Tvr::GetCurrentCheckpointNumber();
        const ImVec2 at = WindowPoint(from);
        Drag(at, ImVec2(at.x + 40.0f, at.y + 30.0f));
    };
    const auto moved = [](Tvr::Vector2 a, Tvr::Vector2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); };

    ASSERT_TRUE(ObjectUnder(keeper->GetPosition()).Equal(keeper));
    const Tvr::Vector2 skyAt = sky->GetPosition();
    Tvr::Vector2 before = keeper->GetPosition();
    int32_t steps = Steps();
    dragAfterChoosingTheSky(before);
    EXPECT_GT(moved(keeper->GetPosition(), before), 20.0f) << "the character moves";
    EXPECT_LT(moved(sky->GetPosition(), skyAt), 1e-3f) << "the backdrop stays";
    EXPECT_TRUE(selection->IsSelected(keeper));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_NE(mark, Tvr::GetCurrentCheckpointNumber());

    // The press lands on a part of the button (its label lies over its pictures).
    Tvr::Handle<Tvr::GameObject> part = ObjectUnder(button->GetPosition());
    ASSERT_TRUE(part.Valid() && part->GetParent().Equal(button));
    EXPECT_TRUE(part->GetName()->Equals("Label"));
    std::vector<Tvr::Vector2> partsAt;
    for (const Tvr::Handle<Tvr::GameObject>& child : button->GetChildren())
    {
        partsAt.push_back(child->GetLocalPosition());
    }
    before = button->GetPosition();
    steps = Steps();
    dragAfterChoosingTheSky(before);
    EXPECT_GT(moved(button->GetPosition(), before), 20.0f) << "the button moves";
    for (size_t i = 0; i < partsAt.size(); ++i)
    {
        EXPECT_LT(moved(button->GetChildren()[i]->GetLocalPosition(), partsAt[i]), 1e-3f) << "its parts stay on it";
    }
    ASSERT_EQ(1, selection->GetSelectedCount());
    EXPECT_TRUE(selection->GetSelected(0).Equal(button));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_NE(mark, Tvr::GetCurrentCheckpointNumber());
    Undo();
    Frame();
    EXPECT_LT(moved(button->GetPosition(), before), 1e-3f);

    // A click on a part chooses the button too.
    selection->SetSelection(sky);
    Frame();
    const ImVec2 at = WindowPoint(button->GetPosition());
    Click(at.x, at.y);
    Frame();
    ASSERT_EQ(1, selection->GetSelectedCount());
    EXPECT_TRUE(selection->GetSelected(0).Equal(button));
}

TEST_F(StageInspectorTest, TypingANameInTheInspectorRenamesInOneUndoStep)
{
    Tvr::Handle<Tvr::GameObject> object = ChooseOnStage();
    ASSERT_TRUE(object.Valid());
    const std::string before = Tvr::GetObjectName(object->GetUniqueID());
    const int32_t steps = Steps();

    // The name field is the Inspector's first row, right of its label column.
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    ASSERT_NE(nullptr, window);
    const ImRect content = window->ContentRegionRect;
    const ImVec2 field(content.Min.x + content.GetWidth() * 0.6f, content.Min.y + ImGui::GetFrameHeight() * 0.5f);
    Click(field.x, field.y);
    Chord({kControl}, 'A');
    Tvr::HostPlatform::HostEvent text;
    text.type = Tvr::HostPlatform::HostEventType::TextInput;
    text.text = "Renamed";
    Send(text);
    Frame();
    Key(0x0D, true);
    Key(0x0D, false);
    Frame();
    EXPECT_STREQ("Renamed", Tvr::GetObjectName(object->GetUniqueID()));
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame();
    EXPECT_EQ(before, Tvr::GetObjectName(object->GetUniqueID()));
}

TEST_F(StageInspectorTest, AnObjectDeletedWhileShownLeavesAnEmptyInspector)
{
    Tvr::Handle<Tvr::GameObject> object = ChooseOnStage();
    ASSERT_TRUE(object.Valid());
    const uint64_t id = object->GetUniqueID();
    ASSERT_EQ(id, Inspector()->GetShownObject());
    object = Tvr::Handle<Tvr::GameObject>();
    ASSERT_TRUE(Tvr::DeleteObject(id));
    Frame(2);
    EXPECT_NE(1, Inspector()->GetShownView());
    // Undone, the object is back and can be chosen again; redone, the stale selection shows nothing.
    Undo();
    Frame(2);
    Editor()->GetUndoManager()->Redo();
    Frame(2);
    EXPECT_NE(1, Inspector()->GetShownView());
}
TEST_F(InspectorEditTest, TypedComponentSettingsOfThreeKindsAreOneUndoStepEachAndUndoneExactly)
{
    struct Case
    {
        char kind[5];
        char tag[5];
        const char* typed;
        float expected;
    };
    const Case kCases[] = {
        {"TEXT", "TCSZ", "48", 48.0f},
        {"PART", "PPSX", "12.5", 12.5f},
        {"CSHK", "CSDR", "2.5", 2.5f},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        const uint64_t object = Tvr::CreateEmptyObject();
        ASSERT_TRUE(Tvr::AddComponentToObject(object, Tvr::MakeTypeID(c.kind)));
        Tvr::SetSelection(object);
        Frame(2);
        ASSERT_EQ(object, Inspector()->GetShownObject());
        const int32_t component = ComponentIndex(object, c.kind);
        const int32_t field = FieldIndex(object, component, c.tag);
        ASSERT_GE(field, 0);
        FieldInstance* fields = Tvr::GetObjectComponentFields(object, component);
        const FieldInstance before = fields[field];
        char label[32];
        std::snprintf(label, sizeof(label), "##_%d_slider", field);
        ImVec2 at;
        ASSERT_TRUE(FindItem(ComponentFieldId(component, fields, label), at));
        const int32_t steps = Steps();
        TypeInto(at, c.typed);
        fields = Tvr::GetObjectComponentFields(object, component);
        const float now = fields[field].value.number;
        const float nowInteger = static_cast<float>(fields[field].value.integer);
        EXPECT_TRUE(now == c.expected || nowInteger == c.expected) << now << " " << nowInteger;
        EXPECT_EQ(steps + 1, Steps());
        Undo();
        Frame();
        fields = Tvr::GetObjectComponentFields(object, component);
        EXPECT_EQ(0, std::memcmp(&before.value, &fields[field].value, sizeof(before.value)));
    }
}

TEST_F(InspectorEditTest, EachTransformBoxTypedSetsItsOwnNumberOnly)
{
    struct Case
    {
        const char* row;
        int32_t slot;
        const char* typed;
    };
    // Position X and Y, then scale X and Y, each typed a number the others do not hold.
    const Case kCases[] = {{"position_", 0, "7"}, {"position_", 1, "100"}, {"scale_", 3, "2"}, {"scale_", 4, "3"}};
    const uint64_t object = Tvr::CreateEmptyObject();
    Tvr::SetSelection(object);
    Frame(2);
    ASSERT_EQ(object, Inspector()->GetShownObject());
    // The splitter left of the Inspector dragged until both boxes of a row show.
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    const float width = window->Size.x;
    Drag(ImVec2(window->Pos.x - 2.0f, window->Pos.y + 200.0f), ImVec2(window->Pos.x - 202.0f, window->Pos.y + 200.0f));
    Frame(2);
    ASSERT_GT(window->Size.x, width + 100.0f);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.typed);
        char label[32];
        std::snprintf(label, sizeof(label), "##_%d_slider", c.slot);
        const ImGuiID id = ImHashStr(label, 0, ImHashStr(c.row, 0, ImHashStr("object_view", 0, window->ID)));
        ImVec2 at;
        ASSERT_TRUE(FindItem(id, at));
        TypeInto(at, c.typed);
    }
    const Tvr::Handle<Tvr::GameObject> live = Tvr::FindGameObjectByUniqueID(object);
    EXPECT_FLOAT_EQ(7.0f, live->GetPosition().x);
    EXPECT_FLOAT_EQ(100.0f, live->GetPosition().y);
    EXPECT_FLOAT_EQ(2.0f, live->GetScale().x);
    EXPECT_FLOAT_EQ(3.0f, live->GetScale().y);
    // The layout as the later tests expect it.
    Drag(ImVec2(window->Pos.x - 2.0f, window->Pos.y + 200.0f), ImVec2(window->Pos.x + 198.0f, window->Pos.y + 200.0f));
    Frame(2);
    EXPECT_NEAR(width, window->Size.x, 1.0f);
}
} // namespace

namespace
{
// Typing a text box's Box width and height: the object's bounds (the stage's selection frame) follow each
// typed size at once, the two edits of the one component are one undo step, and undoing it puts the bounds
// back with the size.
TEST_F(InspectorEditTest, TypedTextBoxSizeMovesTheBoundsInTheSameUndoStep)
{
    const std::string internal = Tvr::AssetDatabase::GetInternalAssetDirectory();
    Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    RunMenuItem("Add/Text Box");
    Tvr::AssetDatabase::SetInternalAssetDirectory(internal.c_str());
    Frame(2);
    Tvr::Handle<Tvr::GameObject> box;
    for (const Tvr::Handle<Tvr::GameObject>& added : Editor()->GetSceneManager()->GetCurrentScene()->GetObjects())
    {
        if (added.Valid() && added->GetName()->Equals("Text Box"))
        {
            box = added;
        }
    }
    ASSERT_TRUE(box.Valid());
    const uint64_t object = box->GetUniqueID();
    Tvr::SetSelection(object);
    Frame(2);
    ASSERT_EQ(object, Inspector()->GetShownObject());
    const int32_t component = ComponentIndex(object, "TEXT");
    const auto boundsSize = [&box]
    {
        const Tvr::Region& bounds = box->GetBounds();
        return bounds.GetPointCount() >= 3 ? bounds.GetPoints()[2] - bounds.GetPoints()[0] : Tvr::Vector2();
    };
    const Tvr::Vector2 before = boundsSize();
    const float padding = 2.0f * box->GetComponent<Tvr::TextComponent>()->GetPadding();
    const struct
    {
        int32_t field;
        const char* typed;
        Tvr::Vector2 expected;
    } kCases[] = {{2, "400", {400.0f - padding, before.y}}, {3, "120", {400.0f - padding, 120.0f - padding}}};
    // The splitter left of the Inspector dragged until both boxes of the row show.
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    const float width = window->Size.x;
    Drag(ImVec2(window->Pos.x - 2.0f, window->Pos.y + 200.0f), ImVec2(window->Pos.x - 202.0f, window->Pos.y + 200.0f));
    Frame(2);
    ASSERT_GT(window->Size.x, width + 100.0f);
    const int32_t steps = Steps();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.typed);
        FieldInstance* fields = Tvr::GetObjectComponentFields(object, component);
        char label[32];
        std::snprintf(label, sizeof(label), "##_%d_slider", c.field);
        ImVec2 at;
        ASSERT_TRUE(FindItem(ImHashStr(label, 0, ComponentFieldId(component, fields, "size_")), at));
        TypeInto(at, c.typed);
        Frame(2);
        EXPECT_NEAR(c.expected.x, boundsSize().x, 0.5f);
        EXPECT_NEAR(c.expected.y, boundsSize().y, 0.5f);
    }
    EXPECT_EQ(steps + 1, Steps());
    Undo();
    Frame(2);
    EXPECT_NEAR(before.x, boundsSize().x, 0.5f);
    EXPECT_NEAR(before.y, boundsSize().y, 0.5f);
    // The layout as the later tests expect it.
    Drag(ImVec2(window->Pos.x - 2.0f, window->Pos.y + 200.0f), ImVec2(window->Pos.x + 198.0f, window->Pos.y + 200.0f));
    Frame(2);
    EXPECT_NEAR(width, window->Size.x, 1.0f);
}

// A text box's multi-line Text field keeps what was typed however the edit ends: a click on a label of
// another pane, Tab or Ctrl+Enter. Each ending is one undo step, Enter alone adds a line, and the pane does
// not scroll under the mouse when the field shrinks back.
TEST_F(InspectorEditTest, MultilineTextIsKeptHoweverTheEditEnds)
{
    struct Case
    {
        const char* typed;
        std::vector<int> ending; // the keys of a chord; empty: a click on the Objects pane's empty space
    };
    const Case kCases[] = {{"Start", {}}, {"Second", {0x09}}, {"Third", {kControl, 0x0D}}};
    // The editor's own font, which a new text box shows.
    const std::string internal = Tvr::AssetDatabase::GetInternalAssetDirectory();
    Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    RunMenuItem("Add/Text Box");
    Tvr::AssetDatabase::SetInternalAssetDirectory(internal.c_str());
    Frame(2);
    uint64_t object = 0;
    for (const Tvr::Handle<Tvr::GameObject>& added : Editor()->GetSceneManager()->GetCurrentScene()->GetObjects())
    {
        const char* name = added.Valid() ? Tvr::GetObjectName(added->GetUniqueID()) : nullptr;
        object = name != nullptr && std::strcmp(name, "Text Box") == 0 ? added->GetUniqueID() : object;
    }
    ASSERT_NE(0u, object);
    Tvr::SetSelection(object);
    Frame(2);
    ASSERT_EQ(object, Inspector()->GetShownObject());
    const int32_t component = ComponentIndex(object, "TEXT");
    const int32_t field = FieldIndex(object, component, "TCTX");
    ASSERT_GE(field, 0);
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.typed);
        FieldInstance* fields = Tvr::GetObjectComponentFields(object, component);
        const std::string before = fields[field].value.text != nullptr ? fields[field].value.text : "";
        char label[96];
        std::snprintf(label, sizeof(label), "##mls_%llu_%d_", static_cast<unsigned long long>(object), field);
        ImVec2 at;
        ASSERT_TRUE(FindItem(ComponentFieldId(component, fields, label), at));
        const int32_t steps = Steps();
        Click(at.x, at.y);
        Chord({kControl}, 'A');
        // Enter inside the text makes a second line, which the field grows to show.
        Tvr::HostPlatform::HostEvent typed;
        typed.type = Tvr::HostPlatform::HostEventType::TextInput;
        typed.text = c.typed;
        Send(typed);
        Frame();
        Key(0x0D, true);
        Key(0x0D, false);
        typed.text = "line";
        Send(typed);
        Frame();
        ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
        const float scroll = window->Scroll.y;
        if (c.ending.empty())
        {
            ImGuiWindow* objects = ImGui::FindWindowByName("Objects");
            ASSERT_NE(nullptr, objects);
            Click(objects->InnerRect.GetCenter().x, objects->InnerRect.Max.y - 10.0f);
        }
        else
        {
            Chord(std::vector<int>(c.ending.begin(), c.ending.end() - 1), c.ending.back());
        }
        Frame(2);
        fields = Tvr::GetObjectComponentFields(object, component);
        EXPECT_EQ(std::string(c.typed) + "\nline", fields[field].value.text != nullptr ? fields[field].value.text : "");
        EXPECT_NE(ImGui::GetActiveID(), ComponentFieldId(component, fields, label));
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_EQ(scroll, window->Scroll.y);
        Undo();
        Frame();
        fields = Tvr::GetObjectComponentFields(object, component);
        EXPECT_EQ(before, fields[field].value.text != nullptr ? fields[field].value.text : "");
        Editor()->GetUndoManager()->Redo();
        Frame();
    }
}

// A new text box shows the built-in text under its key "Lorem Ipsum", which every new box shares and the
// author's text database does not hold (or holds empty, as older projects do): the Inspector names the
// shared key and the key of its own that typing gives the box, the typing adds that key in one step that
// no other box shows, and undo gives the database back byte for byte.
TEST_F(InspectorEditTest, ANewTextBoxShowsTheBuiltInTextUntilItsOwnKeyIsTyped)
{
    Tvr::Handle<Tvr::TextDatabase> database = Editor()->GetTextDatabaseManager()->GetTextDatabase("Default");
    ASSERT_TRUE(database.Valid());
    ASSERT_FALSE(database->Exists("Lorem Ipsum"));
    const std::string internal = Tvr::AssetDatabase::GetInternalAssetDirectory();
    Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    RunMenuItem("Add/Text Box");
    RunMenuItem("Add/Text Box");
    Tvr::AssetDatabase::SetInternalAssetDirectory(internal.c_str());
    Frame(2);
    std::vector<Tvr::Handle<Tvr::TextComponent>> boxes;
    uint64_t object = 0;
    for (const Tvr::Handle<Tvr::GameObject>& added : Editor()->GetSceneManager()->GetCurrentScene()->GetObjects())
    {
        const char* name = added.Valid() ? Tvr::GetObjectName(added->GetUniqueID()) : nullptr;
        if (name != nullptr && std::strcmp(name, "Text Box") == 0)
        {
            boxes.push_back(added->GetComponent<Tvr::TextComponent>());
            object = object == 0 ? added->GetUniqueID() : object;
        }
    }
    ASSERT_EQ(2u, boxes.size());
    const std::string builtIn = boxes[0]->GetText();
    EXPECT_EQ(0u, builtIn.rfind("Lorem ipsum dolor sit amet", 0)) << builtIn;
    EXPECT_EQ(builtIn, boxes[1]->GetText());

    Tvr::SetSelection(object);
    Frame(2);
    ASSERT_EQ(object, Inspector()->GetShownObject());
    const int32_t component = ComponentIndex(object, "TEXT");
    const int32_t field = FieldIndex(object, component, "TCTX");
    ASSERT_GE(field, 0);
    // An older project's empty entry of the shared key is no text of the author's: the built-in one shows.
    for (const bool emptyEntry : {false, true})
    {
        SCOPED_TRACE(emptyEntry ? "an empty entry of the shared key" : "no entry of the shared key");
        Tvr::StopUndoMerging();
        if (emptyEntry)
        {
            database->SetText("Lorem Ipsum", "");
            for (const Tvr::Handle<Tvr::TextComponent>& box : boxes)
            {
                box->SetTextKey("Lorem Ipsum");
            }
            Frame(2);
            EXPECT_EQ(builtIn, boxes[0]->GetText());
            EXPECT_EQ(builtIn, boxes[1]->GetText());
        }
        const std::string bytes = database->WriteText();
        // What the Inspector's note under the text names: the shared key, and the key typing gives the box.
        std::string named;
        EXPECT_EQ("Lorem Ipsum", Tvr::GetTextBoxKeyMissingFromDatabase(object, component, named));
        EXPECT_EQ("Default", named);
        EXPECT_EQ("Text Box", Tvr::ProposeOwnTextKey(object));
        Frame();

        FieldInstance* fields = Tvr::GetObjectComponentFields(object, component);
        char label[96];
        std::snprintf(label, sizeof(label), "##mls_%llu_%d_", static_cast<unsigned long long>(object), field);
        ImVec2 at;
        ASSERT_TRUE(FindItem(ComponentFieldId(component, fields, label), at));
        const int32_t steps = Steps();
        Click(at.x, at.y);
        Chord({kControl}, 'A');
        Tvr::HostPlatform::HostEvent typed;
        typed.type = Tvr::HostPlatform::HostEventType::TextInput;
        typed.text = "Dusk falls";
        Send(typed);
        Frame();
        Chord({}, 0x09);
        Frame(2);
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_STREQ("Dusk falls", database->GetTextWithoutFallback("Text Box"));
        EXPECT_EQ(emptyEntry, database->Exists("Lorem Ipsum")) << "the shared key is not written";
        EXPECT_EQ("Text Box", boxes[0]->GetTextKey());
        EXPECT_EQ("Dusk falls", boxes[0]->GetText());
        EXPECT_EQ(builtIn, boxes[1]->GetText()) << "the other new box keeps the built-in text";
        EXPECT_EQ("", Tvr::GetTextBoxKeyMissingFromDatabase(object, component, named)) << "the key is held now";
        const std::string typedBytes = database->WriteText();

        Undo();
        Frame(2);
        EXPECT_EQ(bytes, database->WriteText());
        EXPECT_FALSE(database->Exists("Text Box"));
        EXPECT_EQ("Lorem Ipsum", boxes[0]->GetTextKey());
        EXPECT_EQ(builtIn, boxes[0]->GetText());
        EXPECT_EQ(builtIn, boxes[1]->GetText());
        Editor()->GetUndoManager()->Redo();
        Frame(2);
        EXPECT_EQ(typedBytes, database->WriteText());
        EXPECT_EQ("Dusk falls", boxes[0]->GetText());
        EXPECT_EQ(builtIn, boxes[1]->GetText());
        // Another field's edit of a box whose key is not yet held adds no key.
        Undo();
        Frame(2);
        fields = Tvr::GetObjectComponentFields(object, component);
        const int32_t size = FieldIndex(object, component, "TCSZ");
        ASSERT_GE(size, 0);
        fields[size].value.integer = emptyEntry ? 40 : 48;
        fields[size].modified = true;
        Tvr::SetObjectComponentFields(object, component, fields);
        Frame(2);
        EXPECT_EQ(emptyEntry ? 40 : 48, boxes[0]->GetFontSize());
        EXPECT_EQ(bytes, database->WriteText());
    }
}

// The Inspector's Dimensions row tells each image's own size once it has loaded, whether the object shows
// it at that size or at one of its own (sized, sliced): no "0 x 0" left from before the load.
TEST_F(StageInspectorTest, DimensionsOfEveryImageOfASceneJustOpened)
{
    int checked = 0;
    for (const char* scene : {"Shore.sne", "Lighthouse.sne"})
    {
        SCOPED_TRACE(scene);
        EditorShell::Get().OpenScene((mProject + "/" + scene).c_str(), true);
        Frame(2);
        WaitForAssets();
        Frame(2);
        for (const Tvr::Handle<Tvr::GameObject>& object : Editor()->GetSceneManager()->GetCurrentScene()->GetObjects())
        {
            const uint64_t id = object->GetUniqueID();
            const int32_t component = ComponentIndex(id, "RDIM");
            const auto picture = object->GetComponent<Tvr::RenderImageComponent>();
            if (component < 0 || !picture.Valid() || !picture->GetImage().Valid() ||
                picture->GetImage()->IsLoadFailed())
            {
                continue;
            }
            const int32_t row = FieldIndex(id, component, "RDLB");
            const FieldInstance* fields = Tvr::GetObjectComponentFields(id, component);
            ASSERT_TRUE(row >= 0 && fields != nullptr && fields[row].value.text != nullptr);
            const Tvr::Handle<Tvr::ImageAsset> image = picture->GetImage();
            EXPECT_EQ(std::to_string(image->GetWidth()) + " x " + std::to_string(image->GetHeight()),
                      fields[row].value.text)
                << Tvr::GetObjectName(id);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}
} // namespace
