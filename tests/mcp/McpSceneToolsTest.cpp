// The tools that build from assets and the sprite animation tools, through the server and the editor's pump:
// add_to_scene over the project's files (an Aseprite image polled until its animation has loaded), and
// get_frame_animation / set_frame_animation.
#include "editor/interface/EditorInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "mcp/McpToolUtilities.h"
#include "tests/mcp/McpToolFixture.h"
#include "tests/support/AsepriteWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
using McpTest::McpToolTest;

constexpr uint32_t kSprite = 0x4652414Eu; // FRAN

// Shared set-up for the three tests below: a project folder holding real sample assets, and a
// helper that builds an animated object through the tool itself.
class McpSceneToolsTest : public McpToolTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the next lines already use mRoot and mFolder, which
        // are inherited from it.
        McpToolTest::SetUp();
        mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
        for (const char* name : {"keeper.png", "chime.ogg", "waves.flip"})
        {
            // The tools work on copies in the test's own folder, so the sample game is left
            // untouched. This overload of copy_file throws when a source is missing, which fails
            // the test here and not later in a tool call.
            std::filesystem::copy_file(std::string(TVR_SOURCE_DIR "/examples/sample-game/") + name, mFolder / name);
        }
    }
    // An object with a sprite animation of two sequences.
    std::string Animated()
    {
        // The object and its component are made directly through the engine and only the sequences
        // go through the tool, so the newest undo step afterwards is the tool's own.
        const uint64_t object = Tvr::CreateEmptyObject();
        Tvr::AddComponentToObject(object, kSprite);
        const std::string id = PersistentIdText(object);
        // The input is uneven on purpose, and the read-back test pins what becomes of it: "loop"
        // comes back as "Loop", a missing pivotY and the non-numeric pivotX "x" both come back as
        // 0, and "Idle", given no mode, frames or events, comes back as "Once" with empty lists.
        Ok("set_frame_animation",
           {{"persistentIdentifier", id},
            {"sequences",
             {{{"name", "Walk"},
               {"mode", "loop"},
               {"frames",
                {{{"holdTime", 0.25},
                  {"rect",
                   {{"topLeftX", 0}, {"topLeftY", 0}, {"bottomRightX", 8}, {"bottomRightY", 8}, {"pivotX", 2}}}},
                 {{"holdTime", 0.5},
                  {"rect",
                   {{"topLeftX", 8}, {"topLeftY", 0}, {"bottomRightX", 16}, {"bottomRightY", 8}, {"pivotX", "x"}}}}}},
               {"events", {{{"type", "Trigger"}, {"time", 0.1}}}}},
              {{"name", "Idle"}}}}});
        return id;
    }
};

// Builds a two-frame 8x8 Aseprite file in memory. Its single tag "Blink" is what the import test
// expects to find as the one animation sequence.
std::vector<uint8_t> AsepriteFile()
{
    Tvr::Test::AsepriteWriter writer(8, 8);
    for (int f = 0; f < 2; ++f)
    {
        writer.BeginFrame(100);
        // The layer and the tag are written once, in the first frame and ahead of the cel; the
        // second frame adds only its own cel.
        if (f == 0)
        {
            writer.Layer("body");
            writer.Tags({{"Blink", 0, 1, 0, 0}});
        }
        // 8 x 8 is 64 pixels of four bytes each, so the buffer holds 256 bytes, all set to 200.
        std::vector<uint8_t> pixels(64 * 4, 200);
        writer.Cel(0, 0, 0, 8, 8, pixels);
    }
    return writer.Finish();
}
} // namespace

TEST_F(McpSceneToolsTest, BuildsABatchOfAssetsAndReportsEachRoot)
{
    const std::string parent = PersistentIdText(Tvr::CreateEmptyObject());
    // One call mixes types that need a path with types that take none. The button's empty path is
    // accepted as if it were absent, while an image with an empty path is refused further down.
    const McpJson entries =
        McpJson::parse(Ok("add_to_scene", {{"items",
                                            {{{"type", "image"}, {"path", "keeper.png"}, {"x", 40}, {"name", "Keeper"}},
                                             {{"type", "sound"}, {"path", "chime.ogg"}, {"parentIdentifier", parent}},
                                             {{"type", "flipbook"}, {"path", "waves.flip"}},
                                             {{"type", "button"}, {"path", ""}},
                                             {{"type", "region"}},
                                             {{"type", "clip_view"}}}}}));
    // This is an assert because the lines below index into the array; with fewer entries they
    // would read past its end.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0]["name"], "Keeper");
    EXPECT_EQ(entries[0]["objectCount"], 1);
    // A still image leaves the key out altogether instead of reporting 0, so a caller has to test
    // for its presence.
    EXPECT_FALSE(entries[0].contains("animationSequences"));
    const uint64_t keeper = FindSceneObject(entries[0]["persistentIdentifier"]);
    EXPECT_EQ(Tvr::GetObjectInfo(keeper).positionX, 40.0f);
    EXPECT_EQ(Tvr::GetObjectInfo(keeper).positionY, 0.0f);
    // No name was given for the sound, so it takes the file name without its extension: chime.ogg
    // becomes "chime". The list query below finds the object by that name.
    EXPECT_EQ(entries[1]["name"], "chime");
    EXPECT_EQ(McpJson::parse(Ok("get_game_object_list",
                                {{"includeDetails", true}, {"name", "chime"}}))["items"][0]["parentIdentifier"],
              parent);
    EXPECT_EQ(entries[4]["type"], "region");
    // The parent was the selected object before the call. Building six objects must not leave one
    // of them selected in its place.
    ASSERT_EQ(Tvr::GetSelectionCount(), 1) << "the selection is given back";
    EXPECT_EQ(Tvr::GetSelectedObject(0), FindSceneObject(parent));

    // Taken after the successful batch, so that the refused calls below can be shown to add no
    // undo step.
    const int32_t steps = Steps();
    struct Case
    {
        McpJson items;
        std::string error;
    };
    // The index in a message is that of the offending item, so good buttons stand before some of
    // the bad ones. Type names are matched by case: "Image" is unknown although "image" is valid.
    const Case cases[] = {
        {McpJson::array(), "USER_ERROR: 'items' must be a non-empty array."},
        {{{{"type", "button"}}, {{"path", "a.png"}}}, "USER_ERROR: items[1] requires a string 'type'."},
        {{{{"type", "button"}}, {{"type", "button"}}, {{"type", "Image"}, {"path", "a.png"}}},
         "USER_ERROR: items[2] has unknown type 'Image'.\nWhy: Each type maps to one of the editor's Add-menu "
         "builders.\nFix: Use one of: image, flipbook, sound, snippet, font, button, region, clip_view."},
        {{{{"type", "image"}, {"path", ""}}}, "USER_ERROR: items[0] (image) requires 'path'."},
        {{{{"type", "region"}, {"path", "keeper.png"}}}, "USER_ERROR: items[0] (region) does not take 'path'."},
        {{{{"type", "image"}, {"path", "/etc/passwd"}}},
         "USER_ERROR: items[0] (image) has a path outside the project."},
        {{{{"type", "image"}, {"path", "../keeper.png"}}},
         "USER_ERROR: items[0] (image) has a path outside the project."},
    };
    for (const Case& c : cases)
    {
        // Only the start of the message is compared, as several rows leave out the explanation
        // that follows. A message shorter than the expected text still fails, because substr stops
        // at its end.
        EXPECT_EQ(Error("add_to_scene", {{"items", c.items}}).substr(0, c.error.size()), c.error) << c.items.dump();
    }
    // Some rows begin with a valid button, so an unchanged count also shows that the whole list is
    // checked before the first item is built.
    EXPECT_EQ(Steps(), steps);
    // An asset that does not load is found mid-build: the earlier items stay and are counted.
    EXPECT_EQ(
        Error("add_to_scene", {{"items", {{{"type", "button"}}, {{"type", "image"}, {"path", "missing.png"}}}}}),
        "USER_ERROR: items[1] (image 'missing.png') added no object to the scene.\nWhy: The builder ran but created "
        "nothing, which for an asset type means the file could not be loaded from the project.\nFix: Check the path "
        "with get_project_files. 1 earlier item(s) in this call WERE created and are not rolled back.");
    EXPECT_EQ(Error("add_to_scene", {{"items", {{{"type", "button"}, {"parentIdentifier", "42"}}}}}),
              "USER_ERROR: items[0] has an invalid 'parentIdentifier': no such object");
}

TEST_F(McpSceneToolsTest, AnAsepriteImageIsPolledUntilItsAnimationLoaded)
{
    const std::vector<uint8_t> bytes = AsepriteFile();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete on disk before the tool opens it.
    std::ofstream(mFolder / "blink.aseprite", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const McpJson entries =
        McpJson::parse(Ok("add_to_scene", {{"items", {{{"type", "image"}, {"path", "blink.aseprite"}}}}}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["animationSequences"], 1);
    // The key appears only when polling gave up, so its absence shows that the sequence count
    // above comes from a finished import.
    EXPECT_FALSE(entries[0].contains("animationImportTimedOut"));
    const McpJson animation =
        McpJson::parse(Ok("get_frame_animation", {{"persistentIdentifier", entries[0]["persistentIdentifier"]}}));
    EXPECT_EQ(animation["sequences"][0]["name"], "Blink");

    // A missing, empty or cut-short file is refused at once, before anything is built, not polled until it
    // times out.
    std::ofstream(mFolder / "empty.aseprite", std::ios::binary).flush();
    // Half of the bytes gives a file that exists and is not empty, so it gets past the first two
    // checks and is refused by the parser.
    std::ofstream(mFolder / "cut.aseprite", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    // Both counts are taken after the good import, so they include its object and its undo step.
    const int32_t steps = Steps();
    const size_t objects = ListSceneObjectIds().size();
    const std::pair<const char*, const char*> refused[] = {
        {"gone.aseprite", "The file does not exist in the project."},
        {"empty.aseprite", "The file is empty or could not be read."},
        {"cut.aseprite", "Aseprite file is truncated or malformed."},
    };
    for (const auto& [path, problem] : refused)
    {
        // The valid button comes first: were items checked one at a time while building, it would
        // already be in the scene when the image is refused.
        EXPECT_EQ(Error("add_to_scene", {{"items", {{{"type", "button"}}, {{"type", "image"}, {"path", path}}}}}),
                  "USER_ERROR: items[1] (image '" + std::string(path) +
                      "') cannot be placed. Nothing was created by this call.\nWhy: " + problem +
                      "\nFix: Check the path with get_project_files; a damaged file is not written over: restore it "
                      "from a copy or export it again from the program that made it.");
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(ListSceneObjectIds().size(), objects);
}

TEST_F(McpSceneToolsTest, AnimationsAreReadAndWrittenWholeAsOneUndoStep)
{
    const std::string before = Saved();
    const std::string id = Animated();
    EXPECT_EQ(UndoTitle(), "Set Frame Animation");
    const McpJson document = McpJson::parse(Ok("get_frame_animation", {{"persistentIdentifier", id}}));
    // The whole text is compared, which pins key order and defaults as well as values. The length
    // is the sum of the hold times, 0.25 + 0.5 = 0.75, and the event time 0.1 shows its rounding
    // to single precision.
    EXPECT_EQ(
        document.dump(),
        R"({"playOnStartSequence":-1,"rewindWhenDisabled":false,"sequences":[)"
        R"({"index":0,"name":"Walk","mode":"Loop","length":0.75,"frames":[)"
        R"({"holdTime":0.25,"rect":{"pivotX":2.0,"pivotY":0.0,"topLeftX":0.0,"topLeftY":0.0,"bottomRightX":8.0,"bottomRightY":8.0}},)"
        R"({"holdTime":0.5,"rect":{"pivotX":0.0,"pivotY":0.0,"topLeftX":8.0,"topLeftY":0.0,"bottomRightX":16.0,"bottomRightY":8.0}}],)"
        R"("events":[{"type":"Trigger","time":0.10000000149011612,"identifier":"18446744073709551615","libraryName":""}]},)"
        R"({"index":1,"name":"Idle","mode":"Once","length":0.0,"frames":[],"events":[]}]})")
        << document.dump();
    // An update changes just the fields it names in the sequence at that index. "ping pong" is
    // accepted in lower case and read back as "Ping Pong", but "PingPong" without the space is
    // refused below.
    EXPECT_EQ(
        Ok("set_frame_animation", {{"persistentIdentifier", id},
                                   {"sequenceUpdates", {{{"index", 1}, {"mode", "ping pong"}, {"name", "Rest"}}}}}),
        "Updated 1 sequence(s) in place; frames left untouched.");
    EXPECT_EQ(Ok("set_frame_animation", {{"persistentIdentifier", id}, {"playOnStartSequence", 1}}),
              "Updated the component settings; sequences left unchanged.");
    const McpJson after = McpJson::parse(Ok("get_frame_animation", {{"persistentIdentifier", id}}));
    EXPECT_EQ(after["playOnStartSequence"], 1);
    EXPECT_EQ(after["sequences"][1]["mode"], "Ping Pong");
    EXPECT_EQ(after["sequences"][1]["name"], "Rest");
    // Neither the update of sequence 1 nor the settings call may disturb sequence 0, frames and
    // events included.
    EXPECT_EQ(after["sequences"][0], document["sequences"][0]);

    // The saved scene after the good edits is the reference twice: for the refused calls, and for
    // the undo at the end.
    const std::string edited = Saved();
    const int32_t steps = Steps();
    struct Case
    {
        McpJson arguments;
        std::string error;
    };
    // In the first row an empty 'sequences' still counts as passed, so it conflicts with
    // 'sequenceUpdates'. With two sequences the valid indices are 0 and 1, which makes 2 the first
    // one refused. The corners of a rect are required, unlike its pivot.
    const Case cases[] = {
        {{{"sequences", McpJson::array()}, {"sequenceUpdates", {{{"index", 0}}}}},
         "USER_ERROR: Pass either 'sequences' or 'sequenceUpdates', not both."},
        {{{"sequenceUpdates", McpJson::array()}}, "USER_ERROR: 'sequenceUpdates' must be a non-empty array."},
        {{{"sequenceUpdates", {{{"index", 2}}}}},
         "USER_ERROR: sequenceUpdates[0] names sequence 2, which does not exist.\nWhy: This edits sequences in place, "
         "so the index must already be present; the animation has 2."},
        {{{"sequenceUpdates", {{{"index", "0"}}}}}, "USER_ERROR: sequenceUpdates[0] requires a numeric 'index'."},
        {{{"sequenceUpdates", {{{"index", 0}, {"mode", "PingPong"}}}}}, "USER_ERROR: Unknown play mode 'PingPong'."},
        {{{"sequences",
           {{{"name", "A"},
             {"frames", {{{"holdTime", 1}, {"rect", {{"topLeftX", 0}, {"topLeftY", 0}, {"bottomRightX", 1}}}}}}}}}},
         "USER_ERROR: sequences[0].frames[0].rect requires a numeric 'bottomRightY'."},
        {{{"sequences", {{{"name", "A"}, {"events", {{{"type", "Jump"}, {"time", 0}}}}}}}},
         "USER_ERROR: Unknown frame event type 'Jump'."},
        {{{"sequences", {{{"mode", "Loop"}}}}}, "USER_ERROR: sequences[0] requires a string 'name'."},
        {{{"playOnStartSequence", "1"}},
         "USER_ERROR: 'set_frame_animation' argument 'playOnStartSequence' must be a whole number, got a string."},
        {{{"rewindWhenDisabled", 1}},
         "USER_ERROR: 'set_frame_animation' argument 'rewindWhenDisabled' must be a boolean, got 1."},
    };
    // Each case is copied because the object's identifier is added to its arguments, and the table
    // itself is const.
    for (Case c : cases)
    {
        c.arguments["persistentIdentifier"] = id;
        EXPECT_EQ(Error("set_frame_animation", c.arguments).substr(0, c.error.size()), c.error) << c.arguments.dump();
    }
    EXPECT_EQ(Steps(), steps);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole saved scenes.
    EXPECT_TRUE(edited == Saved());
    // An empty 'sequences' is a valid request that clears the animation, whereas an empty
    // 'sequenceUpdates' is an error.
    EXPECT_EQ(Ok("set_frame_animation", {{"persistentIdentifier", id}, {"sequences", McpJson::array()}}),
              "Replaced the animation with 0 sequence(s).");
    // A single undo must bring back both sequences and the settings exactly as saved, which shows
    // that the replacement was recorded as one step.
    mUndo->Undo();
    EXPECT_TRUE(edited == Saved());

    const std::string plain = PersistentIdText(Tvr::CreateEmptyObject());
    // rfind with position 0 returns 0 only if the message starts with the given text. The object's
    // name is read from the engine, so the test does not depend on what a new object is called.
    EXPECT_EQ(Error("get_frame_animation", {{"persistentIdentifier", plain}})
                  .rfind("USER_ERROR: '" + std::string(Tvr::GetObjectInfo(FindSceneObject(plain)).name) +
                             "' has no Sprite Animation component.",
                         0),
              0u);
    static_cast<void>(before);
}
