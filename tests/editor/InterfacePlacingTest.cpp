// Building objects through the editor interface from the files of a small project folder.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AsepriteAsset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/SoundComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/TimeManager.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/editor/EditorInstanceFixture.h"
#include "tests/support/AsepriteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilder.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
// Builds scenes by calling the editor interface's free functions against a temporary project
// folder, then checks the resulting objects, the undo steps and the files on disk. Placing an
// object makes it the selection, so a test reads it back through the selection before it places
// the next one. Background loads advance when a test pumps the job manager and then the event
// manager. The shared scene and root handles belong to the instance set up first, so a test that
// opens another scene or makes a new root has to take them again before using them.
class InterfacePlacingTest : public EditorInstanceTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because mRoot is used below; the folder must exist
        // before the asset directory is pointed at it.
        EditorInstanceTest::SetUp();
        MakeTestFolder("tvr-placing");
        // Names such as "crate.png" or "Title.sne" in the tests are relative to this directory,
        // which is passed with its trailing separator.
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
        // A static setting, unlike the asset directory above, which belongs to the root's
        // database: a test that makes a new root repeats that line but not this one.
        AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    }
    std::string InFolder(const char* name) const { return (mFolder / name).string(); }
    std::string Sample(const char* name) const { return std::string(TVR_SOURCE_DIR "/examples/sample-game/") + name; }
    // Turns the identifier in the selection's first slot into a handle. It follows the selection,
    // so calling it after another placement gives another object.
    Handle<GameObject> Selected() { return FindGameObjectByUniqueID(GetSelectedObject(0)); }
    // Lists the component types in the order the object holds them, so a comparison with an
    // expected list checks the order of attachment as well as the set.
    std::vector<uint32_t> Kinds(const Handle<GameObject>& object) const
    {
        std::vector<uint32_t> kinds;
        for (const auto& component : object->GetComponentList())
        {
            kinds.push_back(component->GetTypeIdentifier());
        }
        return kinds;
    }
    // Uses the component without a check, so the object must have a RenderBoundsComponent. The
    // mode comes back as a plain integer for comparison with a number.
    int32_t BoundsValue(const Handle<GameObject>& object) const
    {
        return object->GetComponent<RenderBoundsComponent>()->GetBoundsMode();
    }
};

TEST_F(InterfacePlacingTest, ImagesArePlacedOnePerStepAndReadBack)
{
    // The folder with or without its trailing separator names the same file.
    ASSERT_TRUE(CopyFileIntoFolder(Sample("crate.png").c_str(), mFolder.string().c_str()));
    // The target already exists here, and the copy must still report success.
    ASSERT_TRUE(CopyFileIntoFolder(Sample("crate.png").c_str(), (mFolder.string() + "/").c_str()));
    // The distance from the first entry to the default end iterator is the number of entries; 1
    // means both copies landed on the same name.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(mFolder), {}));
    // A failed copy must not leave an empty target behind, hence the check for existence that
    // follows.
    EXPECT_FALSE(CopyFileIntoFolder(InFolder("missing.png").c_str(), mFolder.string().c_str()));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "missing.png"));
    // An upper-case extension, under a different stem, to show that an image is recognised
    // whatever the case of its ending.
    std::filesystem::copy_file(Sample("crate.png"), mFolder / "Shout.PNG");

    AddImageToScene(InFolder("crate.png").c_str(), 10, 20);
    ASSERT_EQ(1, mScene->GetObjectCount());
    Handle<GameObject> first = Selected();
    ASSERT_TRUE(first.Valid());
    // The object takes the file's name without folder or extension.
    EXPECT_STREQ("crate", first->GetName()->CString());
    EXPECT_EQ((std::vector<uint32_t>{RenderImageComponent::kTypeIdentifier, RenderBoundsComponent::kTypeIdentifier}),
              Kinds(first));
    EXPECT_EQ(4, BoundsValue(first));
    EXPECT_FLOAT_EQ(10.0f, first->GetPosition().x);
    EXPECT_FLOAT_EQ(20.0f, first->GetPosition().y);
    EXPECT_EQ(1, first->GetLayer());
    EXPECT_EQ("Add Image", UndoTitle());

    // A path relative to the asset directory is accepted as well as a full one.
    AddImageToScene("crate.png", 0, 0);
    AddImageToScene(InFolder("Shout.PNG").c_str(), 0, 0);
    EXPECT_STREQ("Shout", Selected()->GetName()->CString());
    // Three placements make three steps. Two undos must then leave one object, and the pointer
    // comparison shows that it is the very first one, not a rebuilt copy.
    ASSERT_EQ(3, mUndo->GetCheckpointCount());
    mUndo->Undo();
    mUndo->Undo();
    ASSERT_EQ(1, mScene->GetObjectCount());
    EXPECT_EQ(first.Get(), mScene->GetObject(0).Get());

    // Missing files build nothing and record nothing.
    AddImageToScene(InFolder("missing.png").c_str(), 0, 0);
    AddImageToScene(nullptr, 0, 0);
    EXPECT_EQ(1, mScene->GetObjectCount());
    // The index is that of the last step in effect, counted from zero. After three steps and two
    // undos it is 0, so 1 step is in effect; a step recorded for a missing file would raise it.
    EXPECT_EQ(1, mUndo->GetCurrentIndex() + 1);

    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    GetObjectImagePixels(first->GetUniqueID(), &pixels, width, height);
    ASSERT_NE(nullptr, pixels);
    ASSERT_GT(width, 0);
    // The encoder hands over a buffer that the caller gives back with FreePng.
    uint8_t* png = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(EncodePixelsAsPng(pixels, width, height, 4, &png, size));
    ASSERT_GT(size, 8);
    // A PNG file starts with an eight-byte signature beginning 0x89, 'P'. The size check above
    // asks for more than that signature alone.
    EXPECT_EQ(0x89, png[0]);
    EXPECT_EQ('P', png[1]);
    FreePng(png);
    // png still holds the address freed above and size the old length, so the null and zero below
    // show that a failed encode overwrites both outputs.
    EXPECT_FALSE(EncodePixelsAsPng(nullptr, 4, 4, 4, &png, size));
    EXPECT_EQ(nullptr, png);
    EXPECT_EQ(0, size);
    // width still holds the crate's width, so the 0 proves that the call writes its outputs for an
    // unknown object too.
    GetObjectImagePixels(kNoObjectIdentifier, &pixels, width, height);
    EXPECT_EQ(0, width);
}

TEST_F(InterfacePlacingTest, ASizedImageKeepsItsSizeWhenTheSceneIsReadAgain)
{
    // The sample game's title: its menu panel is a sliced 96 x 96 image shown at 440 x 300. Read, its image
    // loaded in the background, saved and read again (the image loaded by then), the panel keeps its size;
    // a crate left at its image's size still follows the image.
    for (const auto& entry : std::filesystem::directory_iterator(TVR_SOURCE_DIR "/examples/sample-game"))
    {
        // The test saves the scene, so it works on copies and leaves the sample game's own files
        // alone.
        std::filesystem::copy_file(entry.path(), mFolder / entry.path().filename());
    }
    // Searches the scene manager's current scene rather than mScene, because each LoadScene below
    // replaces the open scene. The first object of that name wins; with no match the handle is
    // invalid.
    const auto find = [this](const char* name)
    {
        for (const Handle<GameObject>& object : mRoot->GetSceneManager()->GetCurrentScene()->GetObjects())
        {
            if (std::string(object->GetName()->CString()) == name)
            {
                return object->GetComponent<RenderImageComponent>();
            }
        }
        return Handle<RenderImageComponent>();
    };
    ASSERT_TRUE(LoadScene("Title.sne"));
    AddImageToScene(InFolder("crate.png").c_str(), 100, 0);
    // A null path saves to the scene's own path, so the crate is part of the Title.sne that both
    // passes read.
    ASSERT_TRUE(SaveCurrentScene(nullptr));
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_TRUE(LoadScene("Title.sne"));
        const Handle<RenderImageComponent> panel = find("Menu Panel");
        const Handle<RenderImageComponent> crate = find("crate");
        ASSERT_TRUE(panel.Valid() && crate.Valid());
        // A width of 0 stands for an image not loaded yet. The load moves on only if this thread
        // updates the jobs and then delivers the queued events, so the wait does both between
        // looks.
        WaitFor([&] { return panel->GetImage()->GetWidth() != 0; },
                [&]
                {
                    mRoot->GetJobManager()->Update();
                    mRoot->GetEventManager()->FireQueuedEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
        ASSERT_EQ(96, panel->GetImage()->GetWidth());
        // The loaded image is 96 x 96 by now. Had its arrival reset the size, the panel would read
        // 96 x 96 here instead of 440 x 300.
        EXPECT_EQ(Vector2(440.0f, 300.0f), panel->GetSize()) << "read " << pass + 1;
        EXPECT_FALSE(panel->GetSizeFollowsImage());
        EXPECT_EQ(Vector2(64.0f, 64.0f), crate->GetSize());
        EXPECT_TRUE(crate->GetSizeFollowsImage());
        // Saved with the image loaded, so the second pass reads what this writes. A save that
        // recorded the image's size in place of the panel's would fail there and not in the first
        // pass.
        ASSERT_TRUE(SaveCurrentScene(nullptr));
    }
}

namespace
{
// Four 8 x 8 frames, each a solid colour, with a looping tag over the first three and a one-shot over the last.
std::vector<uint8_t> HeroFile(const std::vector<AsepriteWriter::Tag>& tags)
{
    AsepriteWriter writer(8, 8);
    for (int f = 0; f < 4; ++f)
    {
        // The frames last 100, 110, 120 and 130 milliseconds, all different, so a hold time read
        // from the wrong frame shows up.
        writer.BeginFrame(static_cast<uint16_t>(100 + 10 * f));
        // The layer and the tags are written once, in the first frame; the cels of the later
        // frames refer to that layer by its index 0.
        if (f == 0)
        {
            writer.Layer("body");
            writer.Tags(tags);
        }
        // 64 pixels of four bytes. The red value is 0, 60, 120 or 180 by frame, so no two frames
        // are alike.
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 64; ++i)
        {
            pixels.insert(pixels.end(), {static_cast<uint8_t>(60 * f), 0, 200, 255});
        }
        writer.Cel(0, 0, 0, 8, 8, pixels);
    }
    return writer.Finish();
}
} // namespace

TEST_F(InterfacePlacingTest, AsepriteFilesFillTheirSpriteAnimationOnceLoaded)
{
    // Replaces hero.aseprite with the given bytes. The test calls it again later to change the
    // file under an asset that is already loaded.
    const auto write = [&](const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before the editor reads it.
        std::ofstream(mFolder / "hero.aseprite", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // "Walk" covers frames 0 to 2 and "Die" frame 3 alone. Their last two numbers differ so that
    // the first comes out as a loop and the second as played once.
    write(HeroFile({{"Walk", 0, 2, 0, 0}, {"Die", 3, 3, 1, 1}}));
    AddImageToScene(InFolder("hero.aseprite").c_str(), 5, 6);
    Handle<GameObject> first = Selected();
    ASSERT_TRUE(first.Valid());
    EXPECT_STREQ("hero", first->GetName()->CString());
    EXPECT_EQ("Add Image", UndoTitle());
    EXPECT_EQ((std::vector<uint32_t>{RenderImageComponent::kTypeIdentifier, RenderBoundsComponent::kTypeIdentifier,
                                     FrameAnimationComponent::kTypeIdentifier}),
              Kinds(first));
    Handle<FrameAnimationComponent> animation = first->GetComponent<FrameAnimationComponent>();
    Handle<ImageAsset> image = first->GetComponent<RenderImageComponent>()->GetImage();
    // The file is shown through the ordinary image component; what differs is the kind of asset
    // behind it.
    ASSERT_NE(nullptr, dynamic_cast<AsepriteAsset*>(image.Get()));
    // The load runs in the background; the animation fills when its changed event is delivered, and the
    // receiver waiting for it goes.
    const size_t waiting = mRoot->GetEventManager()->GetReceiverCount(image->GetUniqueID());
    // Counted before the first pump, while the animation is still waiting. Taken after the wait,
    // the count would already lack that receiver and the comparison below would mean nothing.
    EXPECT_GE(waiting, 1u);
    WaitFor([&] { return animation->GetSequenceCount() != 0; },
            [&]
            {
                mRoot->GetJobManager()->Update();
                mRoot->GetEventManager()->FireQueuedEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    ASSERT_EQ(2, animation->GetSequenceCount());
    // Exactly one receiver goes; any others listening to the image stay.
    EXPECT_EQ(waiting - 1, mRoot->GetEventManager()->GetReceiverCount(image->GetUniqueID()));
    EXPECT_EQ(4u, animation->GetFrames().size());
    EXPECT_STREQ("Walk", animation->GetSequences()[0].name->CString());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), animation->GetSequences()[0].frames);
    EXPECT_EQ(ClipPlayMode_Loop, animation->GetSequences()[0].mode);
    // Third frame of "Walk": 100 + 10 * 2 = 120 milliseconds, held as 0.12 seconds.
    EXPECT_FLOAT_EQ(0.12f, animation->GetSequences()[0].holds[2]);
    EXPECT_EQ(ClipPlayMode_Once, animation->GetSequences()[1].mode);
    EXPECT_EQ(0, animation->GetPlayOnStart());
    // Four 8 x 8 frames packed two by two make a 16 x 16 atlas.
    EXPECT_FLOAT_EQ(16.0f, animation->GetAuthoredImageSize().x);
    EXPECT_FLOAT_EQ(16.0f, animation->GetAuthoredImageSize().y);
    // The Inspector's Dimensions tell the file's 8 x 8 canvas, not the 16 x 16 atlas of its four frames.
    EXPECT_STREQ("8 x 8", first->GetComponent<RenderImageComponent>()->GetDimensionsLabel()->CString());

    // Undone and redone, the object comes back with its filled animation.
    const uint64_t identifier = first->GetUniqueID();
    mUndo->Undo();
    EXPECT_EQ(0, mScene->GetObjectCount());
    mUndo->Redo();
    first = FindGameObjectByUniqueID(identifier);
    ASSERT_TRUE(first.Valid());
    animation = first->GetComponent<FrameAnimationComponent>();
    ASSERT_EQ(2, animation->GetSequenceCount());

    // The scene plays the walk through its frames, at a fixed sixtieth of a second a frame: the wall clock
    // would count the undo's time before the first frame, and a slow frame on a busy machine would skip one.
    mRoot->GetTimeManager()->SetFixedDelta(1.0f / 60.0f);
    animation->Play(0);
    std::vector<int> shown;
    // "Walk" reaches its third frame after 0.1 + 0.11 = 0.21 seconds, about 13 steps of a
    // sixtieth. The limit of 200 steps merely ends the loop if the animation never advances.
    for (int i = 0; i < 200 && shown.size() < 3; ++i)
    {
        mScene->RunFrame();
        // Notes a frame when it differs from the last one noted, so the many steps spent on one
        // frame count once and the list gives the order of frames.
        if (shown.empty() || shown.back() != animation->GetCurrentFrame())
        {
            shown.push_back(animation->GetCurrentFrame());
        }
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), shown);

    // Placed again once loaded: filled at once.
    AddImageToScene(InFolder("hero.aseprite").c_str(), 0, 0);
    // No pumping in between: the image is loaded, so the sequences must be there when the call
    // returns.
    Handle<FrameAnimationComponent> second = Selected()->GetComponent<FrameAnimationComponent>();
    EXPECT_EQ(2, second->GetSequenceCount());

    // A changed file refills both; the playing one starts its sequence again.
    write(HeroFile({{"Run", 0, 3, 2, 0}}));
    // The asset is loaded already, and the checks below follow without pumping, so the refill has
    // to be finished when this call returns.
    RefreshAssetFile(InFolder("hero.aseprite").c_str());
    ASSERT_EQ(1, animation->GetSequenceCount());
    EXPECT_STREQ("Run", animation->GetSequences()[0].name->CString());
    EXPECT_EQ(ClipPlayMode_PingPong, animation->GetSequences()[0].mode);
    EXPECT_TRUE(animation->GetPlaying());
    // The loop above stopped as soon as frame 2 was shown, so 0 here means that playback began
    // again instead of carrying its old place into the new sequence.
    EXPECT_EQ(0, animation->GetCurrentFrame());
    EXPECT_EQ(1, second->GetSequenceCount());

    // A damaged file is still placed, with an empty animation and the reason in the log.
    std::ofstream(mFolder / "broken.ase", std::ios::binary) << "no sprite here";
    // Must exist before the file is placed, or the message could pass unseen. It stays in place
    // for the tilemap message further down.
    LogCapture log;
    AddImageToScene(InFolder("broken.ase").c_str(), 0, 0);
    Handle<FrameAnimationComponent> broken = Selected()->GetComponent<FrameAnimationComponent>();
    // A failed load leaves the sequence count at 0, the same as before the load, so the log
    // message is what tells that the load has ended.
    WaitFor([&] { return log.Contains("Failed to parse Aseprite file broken.ase."); },
            [&]
            {
                mRoot->GetJobManager()->Update();
                mRoot->GetEventManager()->FireQueuedEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    EXPECT_TRUE(log.Contains("Failed to parse Aseprite file broken.ase."));
    EXPECT_EQ(0, broken->GetSequenceCount());

    // Tilemap layers draw nothing; the editor says so for that file (the Inspector shows it) and the log.
    AsepriteWriter tiles(8, 8);
    tiles.BeginFrame();
    tiles.Layer("tiles", 1, 2);
    tiles.TilemapCel(0);
    write(tiles.Finish());
    RefreshAssetFile(InFolder("hero.aseprite").c_str());
    // Asked by a name relative to the asset directory here and by full path below: both must lead
    // to the same file.
    WaitFor([&] { return AsepriteFileSkipsTilemaps("hero.aseprite"); },
            [&]
            {
                mRoot->GetJobManager()->Update();
                mRoot->GetEventManager()->FireQueuedEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    EXPECT_TRUE(AsepriteFileSkipsTilemaps(InFolder("hero.aseprite").c_str()));
    EXPECT_TRUE(log.Contains("Aseprite file hero.aseprite contains tilemap layers"));
    // A file that could not be parsed is not reported as one with tilemaps.
    EXPECT_FALSE(AsepriteFileSkipsTilemaps("broken.ase"));
}

TEST_F(InterfacePlacingTest, SoundsTextBoxesButtonsRegionsAndEmitters)
{
    std::filesystem::copy_file(Sample("chime.ogg"), mFolder / "chime.ogg");
    AddSoundToScene(InFolder("chime.ogg").c_str(), 5, 6);
    Handle<GameObject> sound = Selected();
    ASSERT_TRUE(sound.Valid());
    EXPECT_STREQ("chime", sound->GetName()->CString());
    // A sound has nothing to show, so the object gets no bounds component, unlike the other
    // objects placed here.
    EXPECT_EQ(std::vector<uint32_t>{SoundComponent::kTypeIdentifier}, Kinds(sound));
    EXPECT_TRUE(sound->GetComponent<SoundComponent>()->GetSound().Valid());
    EXPECT_EQ("Add Sound", UndoTitle());

    // Without a font file the text box is still built, and the check below asks for a valid font
    // all the same.
    AddFontToScene(nullptr, 0, 0);
    Handle<GameObject> box = Selected();
    // Compared with the previous object first: had nothing been placed, the selection would still
    // be the sound.
    ASSERT_NE(sound.Get(), box.Get());
    EXPECT_STREQ("Text Box", box->GetName()->CString());
    Handle<TextComponent> text = box->GetComponent<TextComponent>();
    ASSERT_TRUE(text.Valid());
    EXPECT_TRUE(text->GetFont().Valid());
    EXPECT_EQ(36, text->GetFontSize());
    EXPECT_FLOAT_EQ(700.0f, text->GetTextBoxSize().x);
    EXPECT_FLOAT_EQ(300.0f, text->GetTextBoxSize().y);
    EXPECT_EQ("Lorem Ipsum", text->GetTextKey());
    EXPECT_EQ(2, BoundsValue(box));
    EXPECT_EQ("Create Text Box", UndoTitle());

    AddButtonToScene(30, 40);
    Handle<GameObject> button = Selected();
    EXPECT_STREQ("Untitled Game Object", button->GetName()->CString());
    EXPECT_EQ((std::vector<uint32_t>{RenderBoundsComponent::kTypeIdentifier, ButtonComponent::kTypeIdentifier}),
              Kinds(button));
    EXPECT_EQ(2, BoundsValue(button));
    EXPECT_EQ("Add Button", UndoTitle());

    // Both calls build the same region; the clipped view has one more component, at the end of its
    // list.
    for (bool clipped : {false, true})
    {
        clipped ? CreateClippedView() : CreateRegion();
        Handle<GameObject> region = Selected();
        std::vector<uint32_t> kinds{RenderBoundsComponent::kTypeIdentifier, HitRegionComponent::kTypeIdentifier};
        if (clipped)
        {
            kinds.push_back(ClipViewComponent::kTypeIdentifier);
        }
        EXPECT_EQ(kinds, Kinds(region));
        EXPECT_EQ(1, BoundsValue(region));
        // Neither call takes a position, so both objects must land on the same default one.
        EXPECT_FLOAT_EQ(512.0f, region->GetPosition().x);
        EXPECT_FLOAT_EQ(342.0f, region->GetPosition().y);
        ASSERT_EQ(4u, region->GetBounds().GetPointCount());
        // The points are relative to the object: with the object at x 512, this corner has x -200.
        EXPECT_FLOAT_EQ(-200.0f, region->GetBounds().GetPoints()[1].x);
        EXPECT_FLOAT_EQ(200.0f, region->GetBounds().GetPoints()[1].y);
        EXPECT_EQ(clipped ? "Create Clipped View" : "Create Region", UndoTitle());
    }

    CreateParticleEmitter();
    EXPECT_EQ((std::vector<uint32_t>{RenderBoundsComponent::kTypeIdentifier, ParticleComponent::kTypeIdentifier}),
              Kinds(Selected()));
    EXPECT_EQ("Create Particle Emitter", UndoTitle());
    // One step each for the sound, the text box, the button, the region, the clipped view and the
    // emitter, and one object for each step.
    EXPECT_EQ(6, mUndo->GetCheckpointCount());
    EXPECT_EQ(6, mScene->GetObjectCount());
}

TEST_F(InterfacePlacingTest, ASnippetIsPlacedAsOneStepForItsRoot)
{
    {
        // A crate with a lid, saved as a snippet file.
        Handle<GameObject> root(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        root->GetName()->Set("Crate");
        Handle<GameObject> lid(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        lid->GetName()->Set("Lid");
        lid->SetParent(root, -1);
        Handle<SnippetAsset> snippet(ObjectTracker::CreateObject<SnippetAsset>(mRoot->GetPool()));
        // Archives the root together with its child, which is why the parent is set before this
        // call.
        snippet->ArchiveObjectHierarchy(root);
        uint8_t* bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(snippet->GetRawData(&bytes, size, false) || bytes != nullptr);
        std::ofstream(InFolder("Crate.snip"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        // The buffer filled by GetRawData belongs to the caller and is released as an array.
        delete[] bytes;
    }
    // An unrelated object, there before the snippet. It makes the count 1 + 2 = 3 after placing,
    // and shows that the undo removes the snippet's two objects and nothing else.
    mScene->AddObject(Handle<GameObject>(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool())));
    AddSnippetToScene(InFolder("Crate.snip").c_str(), 70, 80);
    ASSERT_EQ(3, mScene->GetObjectCount());
    Handle<GameObject> root = Selected();
    ASSERT_TRUE(root.Valid());
    EXPECT_STREQ("Crate", root->GetName()->CString());
    EXPECT_EQ(1, root->GetChildCount());
    EXPECT_FLOAT_EQ(70.0f, root->GetPosition().x);
    EXPECT_EQ("Place Snippet", UndoTitle());
    ASSERT_EQ(1, mUndo->GetCheckpointCount());
    mUndo->Undo();
    EXPECT_EQ(1, mScene->GetObjectCount());
    mUndo->Redo();
    EXPECT_EQ(3, mScene->GetObjectCount());
}

namespace
{
// Looks through the direct children alone and returns the first of that name, or an invalid handle
// when there is none.
Handle<GameObject> ChildNamed(const Handle<GameObject>& parent, const char* name)
{
    for (const Handle<GameObject>& object : parent->GetChildren())
    {
        if (std::string(object->GetName()->CString()) == name)
        {
            return object;
        }
    }
    return Handle<GameObject>();
}

// Reads in binary, so that line endings count in a comparison. A file that cannot be opened gives
// an empty string, not an error.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// Add > Button Object: the project's three state pictures as the button's children; with only "button.png"
// that one for the idle state; with none a default picture written into the project; and a label above them
// reading "Button". One undo step takes the button, its pictures, its label and the label's key away.
TEST_F(InterfacePlacingTest, AButtonObjectComesWithItsPicturesAndALabel)
{
    CreateNewScene();
    // CreateNewScene opened another scene, so the fixture's handle is taken again; RunFrame below
    // would otherwise run the old one.
    mScene = mRoot->GetSceneManager()->GetCurrentScene();
    // Follows a button's reference to one of its own children by persistent identifier. It gives
    // an invalid handle when the reference points at no child, as it does for a state without a
    // picture.
    const auto child = [](const Handle<GameObject>& button, const Handle<Tvr::GameObjectReference>& reference)
    {
        for (const Handle<GameObject>& object : button->GetChildren())
        {
            if (reference.Valid() && object->GetPersistentIdentifier() == static_cast<uint64_t>(reference->GetValue()))
            {
                return object;
            }
        }
        return Handle<GameObject>();
    };
    // Taken after the new scene is open, so that the difference further down counts the button's
    // steps alone.
    const int32_t steps = mRoot->GetUndoManager()->GetCheckpointCount();
    AddButtonObjectToScene(0, 0);
    // The button and its parts numbered with the scene, without a gap.
    GameObjectRecord* records = nullptr;
    int count = 0;
    GetSceneObjectRecords(records, count);
    std::vector<int32_t> layers;
    for (int i = 0; i < count; ++i)
    {
        layers.push_back(records[i].layer);
    }
    // The records need not come in layer order. Sorted, the layers must read 0, 1, 2 and so on: a
    // repeated layer such as 0, 1, 1 fails at index 2, and a gap fails at the first number after
    // it.
    std::sort(layers.begin(), layers.end());
    for (size_t i = 0; i < layers.size(); ++i)
    {
        EXPECT_EQ(static_cast<int32_t>(i), layers[i]);
    }
    Handle<GameObject> plain = Selected();
    ASSERT_TRUE(plain.Valid());
    Handle<ButtonComponent> button = plain->GetComponent<ButtonComponent>();
    ASSERT_TRUE(button.Valid());
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "Button.png"));
    Handle<GameObject> idle = child(plain, button->GetIdleReference());
    ASSERT_TRUE(idle.Valid());
    EXPECT_STREQ("Button", idle->GetName()->CString());
    ASSERT_TRUE(idle->GetComponent<RenderImageComponent>().Valid());
    EXPECT_EQ(240, idle->GetComponent<RenderImageComponent>()->GetImage()->GetWidth());
    // A reference value of 0 means that the state has no picture; the single default picture
    // serves the idle state.
    EXPECT_EQ(0, button->GetHoverReference()->GetValue());
    EXPECT_EQ(0, button->GetDownReference()->GetValue());

    // The label: a text child the size of the picture, centred, above it, showing its key's "Button" on the
    // stage from the first frame (no typing out).
    Handle<GameObject> label = ChildNamed(plain, "Label");
    ASSERT_TRUE(label.Valid());
    Handle<TextComponent> text = label->GetComponent<TextComponent>();
    ASSERT_TRUE(text.Valid());
    EXPECT_EQ("Button", text->GetTextKey());
    EXPECT_STREQ("Button", GetTextDatabaseText("Default", "Button"));
    EXPECT_EQ(Vector2(240.0f, 72.0f), text->GetTextBoxSize());
    EXPECT_EQ(30, text->GetFontSize());
    EXPECT_EQ(1, text->GetJustification());
    EXPECT_EQ(1, text->GetVerticalAlignment());
    EXPECT_FALSE(text->GetTypeOutText());
    EXPECT_EQ(Vector2(0.0f, 0.0f), label->GetPosition());
    // The label must be on a higher layer than the picture, or the picture would cover the word.
    EXPECT_GT(label->GetLayer(), idle->GetLayer());
    EXPECT_TRUE(label->GetEnabled());
    // A single frame is run. The six display codes below are the six letters of "Button", so the
    // word is complete at once, and a vertex offset of 0 or more shows that its mesh was put in
    // the render data.
    mScene->RunFrame();
    EXPECT_EQ("Button", text->GetText());
    EXPECT_EQ(6u, text->GetDisplayCodes().size());
    EXPECT_GE(mRoot->GetRenderContext()->GetVertexOffsetForMesh(text->GetUniqueID()), 0);

    EXPECT_EQ(steps + 1, mRoot->GetUndoManager()->GetCheckpointCount());
    EXPECT_EQ("Add Button", UndoTitle());
    mRoot->GetUndoManager()->Undo();
    // The local handles keep the objects alive after the undo, so it is their missing scene that
    // tells they were removed.
    EXPECT_FALSE(plain->GetScene().Valid());
    EXPECT_FALSE(idle->GetScene().Valid());
    EXPECT_FALSE(label->GetScene().Valid());
    EXPECT_FALSE(HasTextDatabaseKey("Default", "Button"));
    // Redone, the label shows its key again.
    mRoot->GetUndoManager()->Redo();
    EXPECT_TRUE(label->GetScene().Valid());
    EXPECT_STREQ("Button", GetTextDatabaseText("Default", "Button"));
    // The label learns of the key's return through a queued event, which has to be delivered
    // before its text is read.
    mRoot->GetEventManager()->FireQueuedEvents();
    EXPECT_EQ("Button", text->GetText());
    // Takes the first button and its key away again, so that the next part starts without them.
    mRoot->GetUndoManager()->Undo();

    std::filesystem::copy_file(Sample("button.png"), mFolder / "button.png");
    AddButtonObjectToScene(0, 0);
    button = Selected()->GetComponent<ButtonComponent>();
    ASSERT_TRUE(child(Selected(), button->GetIdleReference()).Valid());
    // The lower-case name tells the project's own picture from the default one, whose child is
    // called "Button".
    EXPECT_STREQ("button", child(Selected(), button->GetIdleReference())->GetName()->CString());

    // "button.png" stays in the folder, so this part also shows that the three state pictures are
    // preferred to it.
    for (const char* state : {"off", "hover", "down"})
    {
        std::filesystem::copy_file(Sample((std::string("button-") + state + ".png").c_str()),
                                   mFolder / (std::string("button-") + state + ".png"));
    }
    AddButtonObjectToScene(0, 0);
    button = Selected()->GetComponent<ButtonComponent>();
    const std::vector<std::pair<Handle<Tvr::GameObjectReference>, const char*>> states = {
        {button->GetIdleReference(), "button-off"},
        {button->GetHoverReference(), "button-hover"},
        {button->GetDownReference(), "button-down"}};
    for (const auto& [reference, name] : states)
    {
        const Handle<GameObject> picture = child(Selected(), reference);
        ASSERT_TRUE(picture.Valid()) << name;
        EXPECT_STREQ(name, picture->GetName()->CString());
        // Only the idle picture starts enabled; the other two are present but switched off.
        EXPECT_EQ(std::string(name) == "button-off", picture->GetEnabledFlag()) << name;
        EXPECT_GT(ChildNamed(Selected(), "Label")->GetLayer(), picture->GetLayer()) << name;
    }
    // The sample's 64 x 64 plate: the label takes its size, and the word is made small enough to stay on one
    // line inside the plate's rim (the box would break it in two).
    const Handle<TextComponent> small = ChildNamed(Selected(), "Label")->GetComponent<TextComponent>();
    EXPECT_EQ(Vector2(64.0f, 64.0f), small->GetTextBoxSize());
    EXPECT_FLOAT_EQ(6.0f, small->GetPadding());
    EXPECT_LT(small->GetFontSize(), 27);
    // The lines are read after a frame has been run with the smaller font size. One page holding
    // one line means that the word was not broken.
    mScene->RunFrame();
    ASSERT_EQ(1, small->GetPageCount());
    EXPECT_EQ(1u, small->GetPageLineSizes()[0].size());
}

// Each button's label has a key of its own, one no database holds yet, so that retyping one label leaves the
// others; undoing the buttons gives the project's text database files back their bytes.
TEST_F(InterfacePlacingTest, EachButtonLabelHasAKeyOfItsOwnAndUndoLeavesTheTextFilesAsTheyWere)
{
    for (const char* file : {"Text Database.txt", "Text Database (Japanese).txt"})
    {
        std::filesystem::copy_file(Sample(file), mFolder / file);
    }
    // A key "Button" the game already uses, in the second language only: not taken for a label.
    {
        // The block closes the stream, so the added line is on disk before the bytes are recorded
        // and the databases are loaded.
        std::ofstream(mFolder / "Text Database (Japanese).txt", std::ios::app) << "Button=ボタン\n";
    }
    const std::string before = FileBytes(mFolder / "Text Database.txt");
    const std::string beforeJapanese = FileBytes(mFolder / "Text Database (Japanese).txt");
    // Both databases are loaded before a button is added: the search for a free key has to see the
    // "Button" that the Japanese one holds.
    LoadTextDatabaseByName("Default");
    LoadTextDatabaseByName("Japanese");
    CreateNewScene();
    mScene = mRoot->GetSceneManager()->GetCurrentScene();
    const int32_t steps = Steps();

    AddButtonObjectToScene(0, 0);
    const Handle<TextComponent> first = ChildNamed(Selected(), "Label")->GetComponent<TextComponent>();
    AddButtonObjectToScene(0, 100);
    const Handle<TextComponent> second = ChildNamed(Selected(), "Label")->GetComponent<TextComponent>();
    // "Button" is taken in one language, so the first label gets "Button 2"; that key then exists,
    // and the next label gets "Button 3".
    EXPECT_EQ("Button 2", first->GetTextKey());
    EXPECT_EQ("Button 3", second->GetTextKey());
    EXPECT_EQ(steps + 2, Steps());
    for (const char* key : {"Button 2", "Button 3"})
    {
        EXPECT_STREQ("Button", GetTextDatabaseText("Default", key)) << key;
        // The new keys go into the default database alone and are not added to the other language.
        EXPECT_FALSE(HasTextDatabaseKey("Japanese", key)) << key;
    }

    // Retyping one label is an undo step of its own, the third after the two buttons.
    SetTextDatabaseText("Default", "Button 2", "Begin");
    mRoot->GetEventManager()->FireQueuedEvents();
    EXPECT_EQ("Begin", first->GetText());
    EXPECT_EQ("Button", second->GetText());

    ASSERT_TRUE(SaveCurrentScene(InFolder("Menu.sne").c_str()));
    // Proves that the save really changed the file, without which the comparison of bytes at the
    // end would pass for nothing.
    EXPECT_NE(std::string::npos, FileBytes(mFolder / "Text Database.txt").find("Button 3=Button"));
    // Three steps: the edited text and the two buttons. The count of steps in effect must then be
    // back at its starting value.
    for (int i = 0; i < 3; ++i)
    {
        mUndo->Undo();
    }
    EXPECT_EQ(steps, mUndo->GetCurrentIndex() + 1);
    // The undos change the databases in memory; it is this second save that writes the text files
    // back to their earlier bytes.
    ASSERT_TRUE(SaveCurrentScene(nullptr));
    EXPECT_EQ(before, FileBytes(mFolder / "Text Database.txt"));
    EXPECT_EQ(beforeJapanese, FileBytes(mFolder / "Text Database (Japanese).txt"));
}

TEST_F(InterfacePlacingTest, WithNoSceneOpenNothingIsBuilt)
{
    // The fixture's instance has a scene open, so it is replaced by a fresh one in which none has
    // been opened. The interface and the asset directory belong to the instance and are set again.
    // mUndo is not taken again, which is why the last check asks the new root for its undo
    // manager.
    AppRoot::DeleteInstance(0);
    mRoot = GetEditorRoot(true);
    InstallEditorInterface(mRoot);
    mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
    // The image really exists, so it is the missing scene and not a missing file that keeps the
    // object from being built.
    std::filesystem::copy_file(Sample("crate.png"), mFolder / "crate.png");
    AddImageToScene(InFolder("crate.png").c_str(), 0, 0);
    AddFontToScene(nullptr, 0, 0);
    AddButtonToScene(0, 0);
    CreateRegion();
    CreateClippedView();
    CreateParticleEmitter();
    CreateEffectLayer();
    EXPECT_EQ(0, GetSelectionCount());
    EXPECT_EQ(0, mRoot->GetUndoManager()->GetCheckpointCount());
}
} // namespace Tvr::Test

/* Scenes, snippets and asset files */

namespace Tvr::Test
{
TEST_F(InterfacePlacingTest, NewScenesAndSavingUnderANewPath)
{
    CreateNewScene();
    const std::string first = GetCurrentScenePath();
    ASSERT_EQ(0u, first.find("New Scene "));
    // "New Scene " is ten characters long, so the number starts at index 10. It is read instead of
    // assumed, and two more scenes must raise it by two: from 1 to 3, for example.
    const int number = std::stoi(first.substr(10));
    CreateNewScene();
    CreateNewScene();
    EXPECT_EQ("New Scene " + std::to_string(number + 2), GetCurrentScenePath());
    mScene = mRoot->GetSceneManager()->GetCurrentScene();
    ASSERT_TRUE(mScene.Valid());
    CreateEmptyObject();

    ASSERT_TRUE(SaveCurrentScene(InFolder("One.sne").c_str()));
    // Saving under a full path makes it the scene's path, kept relative to the asset directory.
    EXPECT_EQ("One.sne", GetCurrentScenePath());
    EXPECT_TRUE(std::filesystem::exists(mFolder / "One.sne"));
    // Removed so that its return after the save with a null path shows which path the scene
    // remembered.
    std::filesystem::remove(mFolder / "One.sne");
    ASSERT_TRUE(SaveCurrentScene(nullptr));
    EXPECT_TRUE(std::filesystem::exists(mFolder / "One.sne"));
    // A folder that cannot be written: false.
    EXPECT_FALSE(SaveScene("/proc/tavrel-no-such-folder/Two.sne", false));
    // Null means the scene's own path to SaveCurrentScene, but SaveScene has no such fallback and
    // reports failure.
    EXPECT_FALSE(SaveScene(nullptr, false));
}

TEST_F(InterfacePlacingTest, SnippetPathsLinksAndBreakingThem)
{
    std::filesystem::create_directories(mFolder / "Props" / "Small");
    std::filesystem::copy_file(Sample("crate.png"), mFolder / "Props" / "crate.png");
    const uint64_t crate = CreateEmptyObject();
    // The present values are read first and written back with a new name, so that nothing else
    // about the object changes.
    ObjectInfo info = GetObjectInfo(crate);
    // info.name is a bare pointer, so the string it points into has to live until SetObjectInfo
    // has been called.
    const std::string name = "Crate";
    info.name = name.c_str();
    SetObjectInfo(crate, info);

    // A path that ends in .snip, in either case, is used as it stands. A folder receives a file
    // named after the object, a path to another kind of file stands for the folder it lies in, and
    // an empty path for the project folder.
    const struct
    {
        std::string path;
        const char* written;
    } cases[] = {
        {InFolder("Exact.SNIP"), "Exact.SNIP"},
        {InFolder("Props"), "Props/Crate.snip"},
        {InFolder("Props/Small"), "Props/Small/Crate.snip"},
        {InFolder("Props/crate.png"), "Props/Crate.snip"},
        {"", "Crate.snip"},
    };
    for (const auto& entry : cases)
    {
        // Two of the cases write Props/Crate.snip. Removing the file first makes sure that the
        // check below sees this case's own save and not an earlier one.
        std::filesystem::remove(mFolder / entry.written);
        EXPECT_TRUE(SaveObjectAsSnippet(crate, entry.path.c_str())) << entry.path;
        EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / entry.written)) << entry.path;
    }
    EXPECT_FALSE(SaveObjectAsSnippet(kNoObjectIdentifier, "x.snip"));

    // The saved object is now the root of an instance of the first snippet written: a link, once made,
    // stays with its snippet.
    EXPECT_TRUE(IsSnippetRoot(crate));
    EXPECT_STREQ("Exact.SNIP", GetObjectSnippetPath(crate));
    AddSnippetToScene(InFolder("Props/Crate.snip").c_str(), 0, 0);
    const uint64_t placed = GetSelectedObject(0);
    EXPECT_TRUE(IsSnippetRoot(placed));

    // A pair saved together: its child is no root; a placed crate nested inside the pair is one.
    const uint64_t pair = CreateEmptyObject();
    const uint64_t lid = CreateEmptyObject();
    ASSERT_TRUE(SetObjectParent(lid, pair, 0));
    ASSERT_TRUE(SaveObjectAsSnippet(pair, InFolder("Pair.snip").c_str()));
    EXPECT_TRUE(IsSnippetRoot(pair));
    // The lid is part of the pair's instance, but it is not the object at the top of it.
    EXPECT_FALSE(IsSnippetRoot(lid));
    ASSERT_TRUE(SetObjectParent(placed, pair, 0));
    EXPECT_TRUE(IsSnippetRoot(placed));

    // Breaking the nested crate's link leaves the pair's.
    BreakSnippetConnection(placed);
    EXPECT_EQ(nullptr, GetObjectSnippetPath(placed));
    EXPECT_STREQ("Pair.snip", GetObjectSnippetPath(pair));
    // Breaking the link at the root frees the whole instance: the lid, which was never broken by
    // itself, has no snippet path afterwards either.
    BreakSnippetConnection(pair);
    EXPECT_EQ(nullptr, GetObjectSnippetPath(pair));
    EXPECT_EQ(nullptr, GetObjectSnippetPath(lid));
    EXPECT_FALSE(IsSnippetRoot(kNoObjectIdentifier));

    GameObjectRecord* records = nullptr;
    int count = 0;
    // Breaking links must not add or drop objects: there is still one record for each object in
    // the scene.
    GetSceneObjectRecords(records, count);
    EXPECT_EQ(mScene->GetObjectCount(), count);
}

TEST_F(InterfacePlacingTest, BrokenAssetPathsFollowTheLongestSharedRun)
{
    std::filesystem::create_directories(mFolder / "Art" / "New");
    std::filesystem::create_directories(mFolder / "Sounds");
    for (const char* file : {"Art/New/hero.png", "Sounds/hero.png", "Art/New/villain.png"})
    {
        std::filesystem::copy_file(Sample("crate.png"), mFolder / file);
    }
    // No asset with a broken path has been loaded yet, so there is nothing to mend and the answer
    // is false.
    EXPECT_FALSE(FixBrokenAssetPaths());
    Handle<AssetDatabase> assets = mRoot->GetAssetDatabase();
    // The broken paths have to be known to the database before the second call can mend them, so
    // three files that do not exist are loaded first.
    Handle<ImageAsset> hero = assets->LoadAsset<ImageAsset>("Art/Old/hero.png", true);
    Handle<ImageAsset> villain = assets->LoadAsset<ImageAsset>("Art/Old/Villain.png", true);
    Handle<ImageAsset> nobody = assets->LoadAsset<ImageAsset>("Art/Old/nobody.png", true);
    ASSERT_TRUE(hero->IsLoadFailed());
    EXPECT_TRUE(FixBrokenAssetPaths());
    EXPECT_EQ("Fix Broken Asset Paths", UndoTitle());
    // Two files are called hero.png; the one under Art wins over the one in Sounds because its
    // path has more in common with the broken one.
    EXPECT_STREQ("Art/New/hero.png", hero->GetPath());
    EXPECT_TRUE(hero->Loaded());
    // Art/New holds villain.png with a small v. The names differ in case, so it is not taken as a
    // match and the path stays as it was.
    EXPECT_STREQ("Art/Old/Villain.png", villain->GetPath());
    EXPECT_STREQ("Art/Old/nobody.png", nobody->GetPath());
    mUndo->Undo();
    EXPECT_STREQ("Art/Old/hero.png", hero->GetPath());

    // The open scene's own file never reloads from disk.
    CreateEmptyObject();
    ASSERT_TRUE(SaveCurrentScene(InFolder("Edited.sne").c_str()));
    // A second object that is not in the saved file. Reading the file again would bring the scene
    // back to one object, so the count of 2 shows that the unsaved work was kept.
    CreateEmptyObject();
    RefreshAssetFile(InFolder("Edited.sne").c_str());
    EXPECT_EQ(2, mRoot->GetSceneManager()->GetCurrentScene()->GetObjectCount());
}
} // namespace Tvr::Test
