// Channels, import settings, the undo entry points, the debug log and the project settings through the editor
// interface, on the editor's real engine instance.
#include "tests/editor/InterfaceDataFixture.h"

#include "editor/undo/UndoProject.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/InputManager.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace Tvr::Test
{
using InterfaceProjectTest = InterfaceDataTest;

/* Channels */

TEST_F(InterfaceProjectTest, CustomChannelNamesMergeAndColoursDoNot)
{
    // The bytes are taken before the first edit because ExpectRoundTrip compares against them. It
    // leaves the edit in place, since the same slot is renamed further down.
    const Bytes empty = Save();
    const int32_t slot = AddCustomChannel();
    ASSERT_GE(slot, 0);
    EXPECT_EQ("Add Custom Channel", UndoTitle());
    EXPECT_STREQ("New Custom Channel", GetCustomChannelName(slot));
    ExpectRoundTrip(empty);

    Bytes before = Save();
    int32_t steps = Steps();
    // The three calls stand for one name being typed, so the step count rises by one and a single
    // undo takes back "Lamp" as a whole. Each call also hands back the name now stored.
    for (const char* typed : {"L", "La", "Lamp"})
    {
        EXPECT_STREQ(typed, SetCustomChannelName(slot, typed));
    }
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Set Custom Channel Name", UndoTitle());
    ExpectRoundTrip(before);

    before = Save();
    steps = Steps();
    // Colours do not merge even when set back to back on the same slot: red and then green make
    // two steps. The green component read below shows that the later call won.
    SetCustomChannelColor(slot, 1.0f, 0.0f, 0.0f, 1.0f);
    SetCustomChannelColor(slot, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(steps + 2, Steps());
    EXPECT_EQ("Set Custom Channel Color", UndoTitle());
    float rgba[4] = {};
    GetCustomChannelColor(slot, rgba);
    EXPECT_EQ(1.0f, rgba[1]);
    // Two steps lie between the saved bytes and the present state, so it takes two undos to get
    // back to them.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(before == Save());

    before = Save();
    DeleteCustomChannel(slot);
    EXPECT_EQ("Delete Custom Channel", UndoTitle());
    // A slot that has been freed answers with an empty string, not a null pointer, so the name can
    // be compared as text.
    EXPECT_STREQ("", GetCustomChannelName(slot));
    ExpectRoundTrip(before);
}

// The loop fills slots 0 to 127. One more add must answer -1 and leave both the step count and the
// saved bytes alone, so a refusal never shows up in the undo history.
TEST_F(InterfaceProjectTest, AHundredAndTwentyNinthChannelIsRefused)
{
    for (int32_t i = 0; i < 128; ++i)
    {
        ASSERT_GE(AddCustomChannel(), 0);
    }
    const int32_t steps = Steps();
    const Bytes before = Save();
    EXPECT_EQ(-1, AddCustomChannel());
    EXPECT_EQ(steps, Steps());
    EXPECT_TRUE(before == Save());
    // The identifier array and its length both come back through reference parameters. Only the
    // length is checked here, and it must still be 128 after the refused add.
    const int32_t* ids = nullptr;
    int32_t count = 0;
    GetCustomChannelIds(ids, count);
    EXPECT_EQ(128, count);
    // Slots outside 0-127 are no channel.
    for (int32_t slot : {-1, 128, 1 << 20})
    {
        // The values sit just below the range, just above it and far beyond it. Setters and delete
        // must return without effect, the name must read as empty, and no step may be recorded for
        // any of them.
        DeleteCustomChannel(slot);
        SetCustomChannelName(slot, "x");
        SetCustomChannelColor(slot, 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_STREQ("", GetCustomChannelName(slot));
    }
    EXPECT_EQ(steps, Steps());
}

// A special reference is the bitwise complement of a channel number, so it is negative as a signed
// value: channel 5 becomes ~5, which is -6. Custom slots count from channel 1024, so slot 3 is
// channel 1027 and its reference is ~1027, or -1028.
TEST_F(InterfaceProjectTest, SpecialReferencesAreFoundByNameAsComplements)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        AddCustomChannel();
    }
    SetCustomChannelName(3, "Lantern");
    // Slot 2 deliberately shares its name with built-in channel 5. The lookup must give ~5 and not
    // ~1026, so built-in names win over custom ones.
    SetCustomChannelName(2, "Red");
    const std::pair<const char*, int64_t> cases[] = {
        {"(this object)", ~int64_t{1}},
        {"Red", ~int64_t{5}},
        {"Gray", ~int64_t{14}},
        {"Lantern", ~int64_t{1027}},
        {"lantern", -1},
        {"", -1},
        {nullptr, -1},
        {"????", -1},
    };
    for (const auto& [name, expected] : cases)
    {
        // The search is case-sensitive, as "lantern" fails where "Lantern" succeeds. Null, empty
        // and unmatched names all give -1, which is ~0 and therefore no usable channel. The
        // message guards against null because streaming a null C string is not allowed.
        EXPECT_EQ(expected, FindSpecialReferenceByName(name)) << (name != nullptr ? name : "(null)");
    }
    // The reverse lookup takes an unsigned identifier, so the cast keeps the same bits and only
    // changes how they are read.
    EXPECT_STREQ("Red", GetIndirectReferenceName(static_cast<uint64_t>(~int64_t{5})));
    EXPECT_STREQ("Lantern", GetIndirectReferenceName(static_cast<uint64_t>(~int64_t{1027})));
    // A slot not in use has no name; an ordinary object identifier is no reference.
    EXPECT_EQ(nullptr, GetIndirectReferenceName(static_cast<uint64_t>(~int64_t{1100})));
    // Here null means "not a reference", whereas GetChannelDisplayName below answers an unknown
    // channel with an empty string. Callers have to test the two results differently.
    EXPECT_EQ(nullptr, GetIndirectReferenceName(AddObject("Plain")));
    EXPECT_STREQ("", GetChannelDisplayName(99));
}

TEST_F(InterfaceProjectTest, ChannelAssignmentsAreStepsAndOtherChannelsAreIgnored)
{
    const uint64_t lamp = AddObject("Lamp");
    const Bytes before = Save();
    SetChannelAssignment(7, lamp);
    EXPECT_EQ("Set Channel Assignment", UndoTitle());
    EXPECT_EQ(lamp, GetChannelObject(7));
    ExpectRoundTrip(before);

    // Assigning object 0 clears the channel. It is a step with its own title, and undoing it
    // brings the lamp back.
    SetChannelAssignment(7, 0);
    EXPECT_EQ("Remove Channel Assignment", UndoTitle());
    EXPECT_EQ(0u, GetChannelObject(7));
    mUndo->Undo();
    EXPECT_EQ(lamp, GetChannelObject(7));

    const int32_t steps = Steps();
    // These numbers lie around the usable ranges: 4 and 15 on either side of channels 5 (Red) and
    // 14 (Gray), 1023 and 1152 on either side of the custom channels 1024 to 1151. Assigning to
    // them stores nothing and records nothing.
    for (int32_t channel : {0, 4, 15, 1023, 1152, -7})
    {
        SetChannelAssignment(channel, lamp);
        EXPECT_EQ(0u, GetChannelObject(channel));
    }
    EXPECT_EQ(steps, Steps());
}

/* Import settings */

TEST_F(InterfaceProjectTest, ImportSettingsAreMadeOnceAndStoredForAnAssetNotLoaded)
{
    Handle<Project> project = mRoot->GetProject();
    // Settings are kept by path and need no loaded asset. The first call decides their kind:
    // neither the repeat nor the audio call below may replace them, which the handle comparison
    // and the cast to the image type confirm.
    EnsureImageImportSettings("pictures/sea.png");
    Handle<AssetImportSettings> made = project->GetImportSettingsForFile("pictures/sea.png");
    ASSERT_TRUE(made.Valid());
    EnsureImageImportSettings("pictures/sea.png");
    EnsureAudioSetImportSettings("pictures/sea.png");
    EXPECT_TRUE(made.Equal(project->GetImportSettingsForFile("pictures/sea.png")));
    EXPECT_NE(nullptr, dynamic_cast<ImageAssetImportSettings*>(made.Get()));
    EnsureImageImportSettings(nullptr);
    EnsureImageImportSettings("");
    // A count of one covers three things at once: the repeat, the audio request for the same path,
    // and the null and empty paths have added no entry.
    EXPECT_EQ(1u, project->GetImportSettingsCount());

    ASSERT_NE(nullptr, GetImportSettingsDescription("pictures/sea.png"));
    EXPECT_EQ(nullptr, GetImportSettingsDescription("pictures/none.png"));
    EXPECT_EQ(nullptr, GetImportSettingsFields("pictures/none.png"));
    FieldInstance* fields = GetImportSettingsFields("pictures/sea.png");
    ASSERT_NE(nullptr, fields);
    const Bytes before = Save();
    // Flipping the value, rather than setting it to true, makes sure it differs from the default
    // whatever that is, so the saved bytes are bound to change.
    fields[0].value.boolean = !fields[0].value.boolean;
    SetImportSettingsFields("pictures/sea.png", fields);
    SetImportSettingsFields("pictures/sea.png", nullptr);
    SetImportSettingsFields("pictures/none.png", fields);
    EXPECT_TRUE(before != Save());
    // Import settings are written into the project without an undo step, unlike the channel edits
    // above.
    EXPECT_EQ(0, Steps());

    EnsureAudioSetImportSettings("sounds/waves.aset");
    EXPECT_TRUE(project->GetImportSettingsForFile("sounds/waves.aset").Valid());
}

/* Undo entry points and the debug log */

TEST_F(InterfaceProjectTest, UndoEntryPointsWorkOnlyInTheEditorInstance)
{
    // With no history the title is null and the checkpoint number is 0. These are also the answers
    // expected while a player runs, so the test first needs a real step to tell the two states
    // apart.
    EXPECT_EQ(nullptr, GetUndoTitle());
    EXPECT_EQ(0, GetCurrentCheckpointNumber());
    const uint64_t v = CreateVariable("v", 1);
    EXPECT_STREQ("Add Variable", GetUndoTitle());
    const int32_t number = GetCurrentCheckpointNumber();
    EXPECT_NE(0, number);
    PerformUndo();
    EXPECT_EQ(nullptr, GetVariableName(v, 0));
    EXPECT_STREQ("Add Variable", GetRedoTitle());
    PerformRedo();
    // The variable is read through the identifier from before the undo, so redo must restore it
    // under the same identifier and not create a new one.
    EXPECT_STREQ("v", GetVariableName(v, 0));

    // While the player runs, the entry points answer as if there were no history, and PerformUndo
    // must not touch the editor's project. The same checkpoint number and the variable's name
    // after StopPlayer show that the editor's history was left alone.
    ASSERT_TRUE(StartPlayer().Valid());
    EXPECT_EQ(0, GetCurrentCheckpointNumber());
    EXPECT_EQ(nullptr, GetUndoTitle());
    PerformUndo();
    StopPlayer();
    EXPECT_EQ(number, GetCurrentCheckpointNumber());
    EXPECT_STREQ("v", GetVariableName(v, 0));
}

TEST_F(InterfaceProjectTest, DebugLogReadersAnswerOutsideTheirRangeWithoutReading)
{
    // The manager must exist, so that the answers below come from the index checks and not from a
    // missing log.
    ASSERT_TRUE(mRoot->GetDebugManager().Valid());
    // Index 0 belongs with the bad ones because the log is still empty. The plain readers report
    // the problem as text, while the absolute ones return an empty string; tags are 0 in both.
    for (int32_t index : {-1, 0, 1 << 30})
    {
        EXPECT_STREQ("Log index out of bounds", GetDebugLogText(index));
        EXPECT_EQ(0, GetDebugLogTag(index));
        EXPECT_STREQ("", GetDebugLogTextAbsolute(index));
        EXPECT_EQ(0, GetDebugLogTagAbsolute(index));
    }
    // These two calls have no expectation of their own; the test only needs them to return.
    PreloadDebugLogRange(7, 0, 10);
    PreloadDebugLogRange(0, 10, 0);
    SetBreakOnLogTag(1);
    EXPECT_EQ(1, GetBreakOnLogTag());
    SetBreakOnLogTag(0);
    EXPECT_EQ(0, GetBreakOnLogTag());
}

TEST_F(InterfaceProjectTest, ImportSettingsApplyToALoadedAsset)
{
    Handle<AssetDatabase> assets = mRoot->GetAssetDatabase();
    // The path is joined by the compiler from adjacent literals, so TVR_SOURCE_DIR has to be
    // defined as a string literal.
    assets->SetAssetDirectory(TVR_SOURCE_DIR "/examples/sample-game/");
    Handle<ImageAsset> barrel = assets->LoadAsset<ImageAsset>("barrel.png", true);
    ASSERT_TRUE(barrel.Valid());
    ASSERT_TRUE(barrel->Loaded());
    // Starting from 0 matters: the 1 at the end can then only come from the settings being applied
    // to the asset already in memory.
    ASSERT_EQ(0, barrel->GetGenerateMipMaps());
    EnsureImageImportSettings("barrel.png");
    FieldInstance* fields = GetImportSettingsFields("barrel.png");
    ASSERT_NE(nullptr, fields);
    // Field 0 of the image settings is the mip map switch, as the asset's own getter shows after
    // the fields are handed back.
    fields[0].value.boolean = true;
    SetImportSettingsFields("barrel.png", fields);
    EXPECT_EQ(1, barrel->GetGenerateMipMaps());
    EXPECT_TRUE(assets->GetAsset("barrel.png").Valid());
}

/* Single operations */

TEST_F(InterfaceProjectTest, DialogBlocksAndRenderBoundsAreAddedWhereTheyBelong)
{
    // Adding objects and components directly records no steps here, which is why the count below
    // is exactly 2 after two dialog blocks.
    const uint64_t talker = AddObject("Keeper");
    Handle<GameObject> keeper = FindGameObjectByUniqueID(talker);
    keeper->AddComponent<TagComponent>();
    keeper->AddComponent<DialogFlowComponent>();
    // The index counts the object's components: 0 is the tag, 1 the dialog flow, and 2 is past the
    // end. A component of another type is refused with -1 just like an index out of range.
    for (int32_t index : {-1, 0, 2, 1 << 30})
    {
        EXPECT_EQ(-1, AddDialogBlock(talker, index));
    }
    EXPECT_EQ(-1, AddDialogBlock(0, 1));
    const int32_t block = AddDialogBlock(talker, 1);
    EXPECT_GE(block, 0);
    // The return value is the new block's index, so a second add gives one more. The two adds stay
    // separate steps.
    EXPECT_EQ(block + 1, AddDialogBlock(talker, 1));
    EXPECT_EQ(2, Steps());
    EXPECT_EQ("Add Dialog Block", UndoTitle());

    const uint64_t bare = AddObject("Bare");
    const Bytes before = Save();
    // One call covers all objects that lack the components but records a single step, so one undo
    // takes them all away again.
    AddMissingRenderBounds();
    EXPECT_EQ(3, Steps());
    EXPECT_EQ("Add Missing Render Bounds", UndoTitle());
    ExpectRoundTrip(before);
    // Nothing left to add records nothing.
    AddMissingRenderBounds();
    EXPECT_EQ(3, Steps());
    EXPECT_TRUE(keeper->GetComponent<RenderBoundsComponent>().Valid());
    // Objects that had components get a hit region too.
    EXPECT_TRUE(keeper->GetComponent<HitRegionComponent>().Valid());
    Handle<GameObject> empty = FindGameObjectByUniqueID(bare);
    EXPECT_TRUE(empty->GetComponent<RenderBoundsComponent>().Valid());
    EXPECT_FALSE(empty->GetComponent<HitRegionComponent>().Valid());
    // The first undo removes the render bounds step, the second the later dialog block. If the
    // first block had index 0, the counts then run 1, 0 and, after the redo, 1 again.
    mUndo->Undo();
    EXPECT_FALSE(keeper->GetComponent<HitRegionComponent>().Valid());
    mUndo->Undo();
    EXPECT_EQ(block + 1, GetDialogBlockCount(talker, 1));
    mUndo->Undo();
    EXPECT_EQ(block, GetDialogBlockCount(talker, 1));
    mUndo->Redo();
    EXPECT_EQ(block + 1, GetDialogBlockCount(talker, 1));
    EXPECT_TRUE(IsRegisteredComponentType(TagComponent::kTypeIdentifier));
    EXPECT_FALSE(IsRegisteredComponentType(MakeTypeID("NONE")));
    EXPECT_TRUE(IsRegisteredActionType(static_cast<uint32_t>(MakeTypeID("ANAC"))));
    // Component and action types are looked up separately: an identifier registered as a component
    // is not accepted as an action.
    EXPECT_FALSE(IsRegisteredActionType(TagComponent::kTypeIdentifier));
}

// A path's point added or taken away is one step of the point's object and the path's own list of points.
TEST_F(InterfaceProjectTest, PathPointsAddedAndRemovedUndoToTheSavedBytes)
{
    const uint64_t track = AddObject("Track");
    // The path is added to whatever is selected, so the selection has to be made first.
    SetSelection(track);
    AddPathComponentToSelection();
    Handle<PathComponent> path = FindGameObjectByUniqueID(track)->GetComponent<PathComponent>();
    ASSERT_TRUE(path.Valid());
    ASSERT_EQ(2, path->GetPointCount());
    Bytes before = Save();
    int32_t steps = Steps();
    AddPathPoint(track, 0);
    EXPECT_EQ(3, path->GetPointCount());
    EXPECT_EQ(steps + 1, Steps());
    ExpectRoundTrip(before);

    before = Save();
    steps = Steps();
    RemovePathPoint(track, 0, 1);
    EXPECT_EQ(2, path->GetPointCount());
    // Each point is also a child object of the path's owner. Removing a point must delete the
    // child along with the list entry, or the two counts would drift apart.
    EXPECT_EQ(2u, FindGameObjectByUniqueID(track)->GetChildren().size());
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Delete Path Point", UndoTitle());
    ExpectRoundTrip(before);
    // A path keeps two points.
    RemovePathPoint(track, 0, 0);
    // The count is the same as after the accepted removal, so the refused one recorded nothing.
    EXPECT_EQ(steps + 1, Steps());
}

/* Project settings */

TEST_F(InterfaceProjectTest, ClockIndicesOutOfRangeMeanClockZero)
{
    ASSERT_EQ(1, GetClockCount());
    EXPECT_STREQ("Default", GetClockName(5));
    EXPECT_EQ(1.0f, GetClockTimeScale(-1));
    AddClock("Slow", 0.5f);
    ASSERT_EQ(2, GetClockCount());
    // Index 9 falls back to clock 0, whose scale becomes 2.0 while clock 1 keeps 0.5. This is a
    // real edit and counts among the steps below.
    SetClockTimeScale(9, 2.0f);
    EXPECT_EQ(2.0f, GetClockTimeScale(0));
    EXPECT_EQ(0.5f, GetClockTimeScale(1));
    SetClockName(1, "Slower");
    EXPECT_STREQ("Slower", GetClockName(1));
    // Deleting does not fall back to clock 0 as reading and scaling do: an index out of range
    // removes nothing.
    DeleteClock(7);
    DeleteClock(-1);
    EXPECT_EQ(2, GetClockCount());
    DeleteClock(1);
    EXPECT_EQ(1, GetClockCount());
    EXPECT_EQ(0.0f, GetProjectClockTime(3));
    // Added, time scale, renamed, deleted: the edits of indices that name no clock are none.
    EXPECT_EQ(4, Steps());
}

// Each edit of the Project Settings window is one step (a text typed a character at a time, or a target added
// with its type, too), and its undo gives back the project file as it was saved, its redo as it was after.
TEST_F(InterfaceProjectTest, ProjectSettingsEditsUndoToTheSavedBytes)
{
    const uint64_t button = CreateVirtualButton();
    const uint64_t axis = CreateVirtualAxis();
    const uint64_t kept = CreateAchievement("Lamp Lit");
    // The achievement's identifier also names its progress variable. The value 0.25 is set so that
    // the end of the test can tell whether undoing the deletion restored the progress too.
    SetVariableValue(kept, 1, 0.25);
    const uint64_t target = CreateExportPackage(5u);
    AddClock("Slow", 0.5f);
    // Calls the setter with growing beginnings of the text: "Tide" gives "T", "Ti", "Tid", "Tide".
    // The temporary string ends with each call, so the pointer is good only until the setter
    // returns.
    const auto typed = [](const char* text, auto set)
    {
        for (size_t length = 1; length <= std::strlen(text); ++length)
        {
            set(std::string(text, length).c_str());
        }
    };
    // One row of the table. The edits run later, in the loop, and capture the identifiers above by
    // reference.
    struct Case
    {
        const char* what;
        // Whether making the edit once more leaves everything as it is.
        bool again;
        std::function<void()> edit;
    };
    // The order matters, because each case leaves its edit in place for the next. Renaming and
    // binding must come before the deletion of the same item. Typing cannot be repeated without
    // effect, since the first letter alone already changes the finished text.
    const Case cases[] = {
        {"add a clock", false, [] { AddClock("Fast", 2.0f); }},
        {"type a clock's name", false, [&] { typed("Tide", [](const char* text) { SetClockName(1, text); }); }},
        {"delete a clock", false, [] { DeleteClock(1); }},
        {"type a button's name", false,
         [&] { typed("Jump", [&](const char* text) { SetVirtualButtonDefinition(button, text, 1, false); }); }},
        {"bind a button's keys", true, [&] { SetVirtualButtonInputs(button, 0, 6, 1); }},
        {"delete a button", false, [&] { DeleteVirtualButton(button); }},
        {"change an axis", true, [&] { SetVirtualAxisDefinition(axis, "Walk", 1, true, 3); }},
        {"delete an axis", false, [&] { DeleteVirtualAxis(axis); }},
        {"add an achievement", false, [] { CreateAchievement("Door Opened"); }},
        {"type an achievement's name", false,
         [&] { typed("Lamp Out", [&](const char* text) { SetAchievementName(kept, text); }); }},
        {"delete an achievement with its progress", false, [&] { DeleteAchievement(kept); }},
        {"add a target with its type", false, [] { CreateExportPackage(2u); }},
        {"type a target's name", false,
         [&] { typed("Shore", [&](const char* text) { SetExportPackageName(target, text); }); }},
        {"switch a target's signing", true, [&] { SetExportPackageSignEnabled(target, true); }},
        {"delete a target", false, [&] { DeleteExportPackage(target); }},
        {"type the stage size", false,
         [&] { typed("1280", [](const char* text) { SetViewportSize(std::atoi(text), 720); }); }},
        // The width alone, the height as it is: a step of its own all the same.
        {"change the stage width alone", true,
         [this] { SetViewportSize(1000, static_cast<int32_t>(mRoot->GetProject()->GetViewportSize().y)); }},
        {"switch the MCP server", true, [] { SetMcpServerEnabled(true); }},
        {"type the MCP port", false,
         [&] { typed("9123", [](const char* text) { SetMcpServerPort(static_cast<uint32_t>(std::atoi(text))); }); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, an edit could merge into the step of the case before it, for example the
        // width alone into the typed stage size, and the count would not rise.
        StopUndoMerging();
        const int32_t steps = Steps();
        const Bytes before = Save();
        const int32_t saved = GetSceneStateNumber();
        c.edit();
        EXPECT_EQ(steps + 1, Steps());
        // Written to the project file at once (and again by its undo and redo): the scene itself is as saved.
        EXPECT_EQ(saved, GetSceneStateNumber());
        ExpectRoundTrip(before);
        if (c.again)
        {
            // The same value again changes nothing and records nothing.
            StopUndoMerging();
            // Merging is stopped first so that a wrongly recorded step would raise the count
            // instead of disappearing into the previous one.
            c.edit();
            EXPECT_EQ(steps + 1, Steps());
        }
    }
    // Back to before the cases: the deleted achievement is there again with its progress variable.
    while (Steps() > 0 && mUndo->GetCurrentIndex() >= 6)
    {
        // The bound of 6 matches the six edits made before the table. Going further back would
        // undo the achievement's progress and then its creation.
        mUndo->Undo();
    }
    EXPECT_STREQ("Lamp Lit", GetAchievementName(kept));
    EXPECT_NEAR(0.25, GetVariableValue(kept, 1), 1e-9);
}

TEST_F(InterfaceProjectTest, AxesAndButtonsKeepWhatTheirSettersDoNotChange)
{
    const uint64_t button = CreateVirtualButton();
    ASSERT_NE(0u, button);
    EXPECT_EQ(button, GetVirtualButtonId(0));
    EXPECT_EQ(0u, GetVirtualButtonId(1));
    SetVirtualButtonDefinition(button, "Jump", 2, true);
    // Three different values are used so that a mix-up between pads, keys and mouse would show
    // when they are read back.
    SetVirtualButtonInputs(button, 1, 2, 4);
    const char* name = nullptr;
    int32_t controller = 0;
    bool requireAll = false;
    GetVirtualButtonDefinition(button, name, controller, requireAll);
    EXPECT_STREQ("Jump", name);
    EXPECT_EQ(2, controller);
    EXPECT_TRUE(requireAll);
    uint64_t pads = 0, keys = 0, mouse = 0;
    GetVirtualButtonInputs(button, pads, keys, mouse);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 4}), (std::vector<uint64_t>{pads, keys, mouse}));

    const uint64_t axis = CreateVirtualAxis();
    SetVirtualAxisDefinition(axis, "Walk", 1, true, 3);
    bool invert = false;
    uint64_t axes = 0;
    GetVirtualAxisDefinition(axis, name, controller, invert, axes);
    EXPECT_STREQ("Walk", name);
    EXPECT_TRUE(invert);
    EXPECT_EQ(3u, axes);

    // Identifiers that name nothing register nothing.
    for (uint64_t unknown : {uint64_t{0}, button + axis + 1})
    {
        SetVirtualButtonDefinition(unknown, "Ghost", 0, false);
        SetVirtualButtonInputs(unknown, 1, 1, 1);
        SetVirtualAxisDefinition(unknown, "Ghost", 0, false, 1);
        GetVirtualAxisDefinition(unknown, name, controller, invert, axes);
        // The variable still holds "Walk" from the read above, so null proves that the getter
        // overwrites its output for an unknown identifier.
        EXPECT_EQ(nullptr, name);
        DeleteVirtualAxis(unknown);
        DeleteVirtualButton(unknown);
    }
    // Still one of each: the setters made no "Ghost" entry and the deletions of unknown
    // identifiers removed nothing.
    EXPECT_EQ(1, GetVirtualButtonCount());
    EXPECT_EQ(1, GetVirtualAxisCount());
    DeleteVirtualButton(button);
    EXPECT_EQ(0, GetVirtualButtonCount());
}

TEST_F(InterfaceProjectTest, AchievementsAreFoundAgainByNameIgnoringCase)
{
    const uint64_t first = CreateAchievement("Lamp Lit");
    ASSERT_NE(0u, first);
    // Creating a name that exists returns the existing identifier and adds nothing, even when the
    // case differs. An empty name is refused with 0.
    EXPECT_EQ(first, CreateAchievement("LAMP LIT"));
    EXPECT_EQ(0u, CreateAchievement(""));
    EXPECT_EQ(1, GetAchievementCount());
    EXPECT_EQ(first, GetAchievementId(0));
    EXPECT_EQ(0u, GetAchievementId(1));
    EXPECT_NE(nullptr, GetAchievementVariableName(first));
    SetAchievementType(first, 2);
    // A type that is not accepted leaves the earlier one, so 2 is still read back. The null name
    // below is ignored in the same way.
    SetAchievementType(first, 9);
    EXPECT_EQ(2, GetAchievementType(first));
    SetAchievementName(first, nullptr);
    EXPECT_STREQ("Lamp Lit", GetAchievementName(first));
    EXPECT_EQ(nullptr, GetAchievementName(first + 1));
    DeleteAchievement(first);
    EXPECT_EQ(0, GetAchievementCount());
}

TEST_F(InterfaceProjectTest, ProjectInfoMergesTypingOfTextsOnly)
{
    const Bytes before = Save();
    ProjectInfo info = GetProjectInfo();
    for (const char* typed : {"T", "Th", "The Keeper"})
    {
        info.title = typed;
        SetProjectInfo(&info);
    }
    EXPECT_EQ(1, Steps());
    EXPECT_EQ("Change Title", UndoTitle());
    ExpectRoundTrip(before);

    for (uint32_t units : {16u, 32u})
    {
        // The structure still holds the title set last, which is also what the project holds, so
        // only the grid differs. Numbers do not merge: 16 and 32 add two steps to the one for the
        // title.
        info.gridUnits = units;
        SetProjectInfo(&info);
    }
    EXPECT_EQ(3, Steps());
    EXPECT_EQ("Change Project Settings", UndoTitle());

    // Equal settings record nothing; the project's own texts may be passed back.
    const ProjectInfo current = GetProjectInfo();
    SetProjectInfo(&current);
    SetProjectInfo(nullptr);
    EXPECT_EQ(3, Steps());
    EXPECT_STREQ("The Keeper", mRoot->GetProject()->GetTitle());
}

TEST_F(InterfaceProjectTest, McpSettingsAndTheProjectFile)
{
    SetMcpServerEnabled(true);
    SetMcpServerPort(8123);
    EXPECT_TRUE(IsMcpServerEnabled());
    EXPECT_EQ(8123u, GetMcpServerPort());
    EXPECT_TRUE(SaveProjectFile(mProjectPath.c_str()));
    EXPECT_FALSE(SaveProjectFile(nullptr));
    // No folder can be created under /proc on Linux, so this write fails whatever rights the test
    // runs with.
    EXPECT_FALSE(SaveProjectFile("/proc/tavrel-no-such-folder/p.tvp"));
    // The extra clock gives NewProject something to discard; the count of one afterwards would
    // prove little without it.
    AddClock("Extra", 1.0f);
    NewProject();
    EXPECT_EQ(1, GetClockCount());
    EXPECT_FALSE(IsMcpServerEnabled());
}
} // namespace Tvr::Test
