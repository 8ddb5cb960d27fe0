/*
 * Writes a scene with one object per component kind into a data package and loads it back through
 * the host interface, as a player would. The fixture saves that scene twice, once in the editor's
 * form and once for play, next to a project file, and commits the package before a test opens it.
 * Loading then goes package, project, scene, in that order. The first test compares the values of
 * the placed components, the second that the editor's kinds are gone from the play version; both
 * then run frames with the result.
 */
#include "engine/setup/HostInterface.h"

#include "engine/actions/WaitAction.h"
#include "engine/app/AppRoot.h"
#include "engine/app/GenericStorage.h"
#include "engine/app/HostCallbacks.h"
#include "engine/app/PackageStorage.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/game/Project.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/SceneBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Tvr::AppRoot;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Test::FindObjectNamed;
using Tvr::Test::kComponentSceneFirstObject;

namespace
{
// A player instance that gets its scenes from a data package the way an exported game does: the scene
// of every kind written by the engine's scene writer, once as the editor saves it ("Editor.sne") and once
// as an export saves it for play ("Play.sne").
class ScenePlacementTest : public ::testing::Test
{
protected:
    // The root and its storages must exist and the pool must be current before the package is
    // made, since scenes and project are created in that pool.
    void SetUp() override
    {
        Tvr::RegisterTypes();
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Handle<AppRoot> root(Tvr::ObjectTracker::CreateObject<AppRoot>(mPool));
        root->SetupForPlayer(
            Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(mPool)),
            Handle<Tvr::StorageInterface>(Tvr::ObjectTracker::CreateObject<Tvr::GenericStorage>(mPool)));
        Tvr::PushCurrentPool(mPool);
        MakePackage();
    }

    // Undoes SetUp backwards: the pool stops being current before the root that lives in it is
    // deleted. The callbacks are reset last, so none carries over into the next test.
    void TearDown() override
    {
        Tvr::PopCurrentPool();
        AppRoot::DeleteInstance(mPool);
        Tvr::HostCallbacks::Reset();
    }

    // An ASSERT here returns from this helper alone, and MakePackage goes on. The failure is still
    // fatal, though, and since all of this happens during SetUp, gtest skips the test body.
    void SaveScene(const Handle<Tvr::PackageStorage>& package, const char* name, bool forPlay)
    {
        Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(mPool));
        Tvr::Test::FillComponentScene(scene);
        const std::vector<unsigned char> bytes =
            Tvr::Test::EncodeArchive(Tvr::SceneFile::Write(scene, forPlay, nullptr));
        ASSERT_TRUE(package->Save(name, bytes.data(), bytes.size()));
        // The scene has already been encoded and saved by now, so it can be shut down; the tests
        // use the one that is loaded from the package.
        scene->Shutdown();
    }

    void MakePackage()
    {
        // Kept in a member because Load opens the package again by this path.
        mPackagePath = mFolder / "data.tvk";
        Handle<Tvr::PackageStorage> package(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(mPool));
        ASSERT_TRUE(package->SetOutputPackage(mPackagePath.c_str()));
        Handle<Tvr::Project> project(Tvr::ObjectTracker::CreateObject<Tvr::Project>(mPool));
        project->SetTitle("Components");
        project->SetStartScenePath("Editor.sne");
        ASSERT_TRUE(project->Save("project.tvp", Handle<Tvr::StorageInterface>(package.Get()), 0));
        // Both versions hold the same content and differ in the play flag alone, so a difference
        // between them after loading comes from how they were saved.
        SaveScene(package, "Editor.sne", false);
        SaveScene(package, "Play.sne", true);
        package->CommitToDisk();
    }

    // EXPECT is used because the ASSERT macros need a function that returns nothing. A failed step
    // therefore does not stop the loading, and the tests check the returned handle themselves.
    Handle<Tvr::Scene> Load(const char* scene)
    {
        EXPECT_TRUE(SetPlayerPackage(mPackagePath.c_str()));
        EXPECT_TRUE(LoadProject("project.tvp"));
        EXPECT_TRUE(LoadScene(scene));
        return Tvr::GetAppRoot()->GetSceneManager()->GetCurrentScene();
    }

    // Gives an empty handle when no object has that name.
    template <class T> Handle<T> ComponentOn(const Handle<Tvr::Scene>& scene, const char* name)
    {
        Handle<GameObject> object = FindObjectNamed(scene, name);
        return object.Valid() ? object->GetComponent<T>() : Handle<T>();
    }

    double WaitSeconds(const Handle<Tvr::ActionSequence>& sequence, int index)
    {
        // An action of another type makes the cast null and the result -1, which no test expects
        // as a duration.
        auto* wait = dynamic_cast<Tvr::WaitAction*>(sequence->GetAction(index).Get());
        return wait != nullptr ? wait->GetSeconds().Get(mPool) : -1.0;
    }

    // Every kind's object is there and holds its one component; saved for play, the editor's kinds hold none.
    static void ExpectOneObjectPerKind(const Handle<Tvr::Scene>& scene, bool forPlay)
    {
        EXPECT_EQ(scene->GetObjectCount(), 16);
        for (const char* kind : Tvr::Test::kComponentSceneKinds)
        {
            SCOPED_TRACE(kind);
            Handle<GameObject> object = FindObjectNamed(scene, kind);
            ASSERT_TRUE(object.Valid());
            // Looks the kind up as a part of the list. The blanks keep this exact: a four-letter
            // kind can match a whole word only, as any other stretch of four characters contains a
            // blank.
            const bool editorOnly = std::string("HTRG NTSC RBND SNIP").find(kind) != std::string::npos;
            if (forPlay && editorOnly)
            {
                // The object itself stays in the play version and has merely lost its component,
                // which is why the count of 16 holds for both files.
                EXPECT_TRUE(object->GetComponentList().empty());
                continue;
            }
            // Must be an ASSERT, since the first element is read right after it.
            ASSERT_EQ(object->GetComponentList().size(), 1u);
            // MakeTypeID takes an array of five characters, not a pointer. Four letters are copied
            // and the fifth byte stays zero as the terminator.
            char letters[5] = {};
            std::memcpy(letters, kind, 4);
            EXPECT_EQ(object->GetComponentList()[0]->GetTypeIdentifier(),
                      static_cast<uint32_t>(Tvr::MakeTypeID(letters)));
        }
    }

    // Being a member, the folder exists until the fixture is destroyed, after TearDown, so the
    // package file stays available throughout.
    Tvr::Test::TempFolder mFolder{"tavrel-component-scene"};
    std::string mPackagePath;
    int mPool = 0;
};
} // namespace

TEST_F(ScenePlacementTest, EveryKindIsPlacedFromTheEditorsSceneFile)
{
    Handle<Tvr::Scene> scene = Load("Editor.sne");
    ASSERT_TRUE(scene.Valid());
    ExpectOneObjectPerKind(scene, false);

    Handle<Tvr::RenderImageComponent> image = ComponentOn<Tvr::RenderImageComponent>(scene, "RDIM");
    ASSERT_TRUE(image->GetImage().Valid());
    EXPECT_TRUE(image->GetEmbedded());
    EXPECT_EQ(image->GetImage()->GetWidth(), 4);
    EXPECT_EQ(image->GetSize(), Tvr::Vector2(4.0f, 2.0f));
    EXPECT_EQ(image->GetBlending(), 2);
    EXPECT_TRUE(image->GetTint().Equal(Tvr::Color(0.5f, 0.25f, 1.0f, 1.0f)));

    Handle<Tvr::ButtonComponent> button = ComponentOn<Tvr::ButtonComponent>(scene, "BUTT");
    // References are compared as offsets from the first object's identifier, so a link that was
    // lost or moved to a neighbour shows up.
    EXPECT_EQ(button->GetIdleReference()->GetValue(), kComponentSceneFirstObject);
    EXPECT_EQ(button->GetDownReference()->GetValue(), kComponentSceneFirstObject + 2);
    // The wait times serve as marks: every action list checked in this test has a duration of its
    // own, so a list that ended up in the wrong place is noticed.
    EXPECT_DOUBLE_EQ(WaitSeconds(button->GetActions(), 0), 1.5);

    Handle<Tvr::ClickableComponent> clickable = ComponentOn<Tvr::ClickableComponent>(scene, "CLIK");
    EXPECT_EQ(clickable->GetClickType(), 6u);
    EXPECT_DOUBLE_EQ(WaitSeconds(clickable->GetActions(), 0), 1.0);
    EXPECT_DOUBLE_EQ(WaitSeconds(clickable->GetDragEndActions(), 0), 2.0);

    Handle<Tvr::DraggableComponent> draggable = ComponentOn<Tvr::DraggableComponent>(scene, "DRAG");
    EXPECT_EQ(draggable->GetRegionReference()->GetValue(), kComponentSceneFirstObject + 7);
    EXPECT_DOUBLE_EQ(WaitSeconds(draggable->GetDragStartActions(), 0), 3.0);

    Handle<Tvr::FocusableComponent> focusable = ComponentOn<Tvr::FocusableComponent>(scene, "FOCS");
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Next), kComponentSceneFirstObject + 1);
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Right), kComponentSceneFirstObject + 2);

    Handle<Tvr::RenderEffectComponent> effect = ComponentOn<Tvr::RenderEffectComponent>(scene, "REFT");
    EXPECT_EQ(effect->GetEffect(), 4);
    // The exact comparison holds only if the value stays a double all the way; 0.3 passed through
    // a float would come back as about 0.30000001.
    EXPECT_DOUBLE_EQ(effect->GetBrightness().Get(mPool), 0.3);
    EXPECT_DOUBLE_EQ(effect->GetContrast().Get(mPool), 2.0);

    Handle<Tvr::OutlineComponent> outline = ComponentOn<Tvr::OutlineComponent>(scene, "OUTL");
    EXPECT_TRUE(outline->GetDropShadow());
    EXPECT_DOUBLE_EQ(outline->GetAngle().Get(mPool), 45.0);

    Handle<Tvr::ClipViewComponent> clip = ComponentOn<Tvr::ClipViewComponent>(scene, "CLPV");
    EXPECT_EQ(clip->GetFocalPoint()->GetValue(), kComponentSceneFirstObject + 1);
    EXPECT_EQ(clip->GetFeather(), 4.5f);
    EXPECT_TRUE(clip->GetPassClicksThrough());

    EXPECT_EQ(ComponentOn<Tvr::RenderBoundsComponent>(scene, "RBND")->GetBoundsMode(), 4);

    Handle<Tvr::ActionLibraryComponent> library = ComponentOn<Tvr::ActionLibraryComponent>(scene, "ACTL");
    // The count is asserted first; the sequence is then fetched by its name, not by its position.
    ASSERT_EQ(library->GetActionCount(), 2);
    EXPECT_DOUBLE_EQ(WaitSeconds(library->GetAction("CLOSE DOOR"), 0), 0.25);

    Handle<Tvr::EventComponent> event = ComponentOn<Tvr::EventComponent>(scene, "EVNT");
    EXPECT_EQ(event->GetEventType(), 2u);
    EXPECT_DOUBLE_EQ(WaitSeconds(event->GetActions(), 0), 4.0);

    EXPECT_STREQ(ComponentOn<Tvr::TagComponent>(scene, "TAGS")->GetTag()->CString(), "Enemy");
    EXPECT_STREQ(ComponentOn<Tvr::NotesComponent>(scene, "NTSC")->GetNotes()->CString(), "Remember the door");
    EXPECT_EQ(ComponentOn<Tvr::NetworkComponent>(scene, "NETC")->GetOwnerSlot(), 3u);
    EXPECT_EQ(ComponentOn<Tvr::SnippetComponent>(scene, "SNIP")->GetSnippetObjectIdentifier(), 0xABCDEFu);

    // The scene runs with all of them.
    RunFrame();
    // A second frame, so the components are also updated after their first one. The scene is then
    // fetched anew from the manager, and no object may have gone or been added.
    RunFrame();
    EXPECT_EQ(Tvr::GetAppRoot()->GetSceneManager()->GetCurrentScene()->GetObjectCount(), 16);
}

TEST_F(ScenePlacementTest, TheSceneSavedForPlayHoldsNoEditorKinds)
{
    Handle<Tvr::Scene> scene = Load("Play.sne");
    ASSERT_TRUE(scene.Valid());
    ExpectOneObjectPerKind(scene, true);
    // The kinds that do belong to play must keep their content, checked here on the button's
    // action list.
    EXPECT_DOUBLE_EQ(WaitSeconds(ComponentOn<Tvr::ButtonComponent>(scene, "BUTT")->GetActions(), 0), 1.5);
    RunFrame();
}
