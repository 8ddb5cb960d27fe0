// Editing a sprite animation through the editor interface: pending edits grouped into undo steps, the
// frame and sequence operations, events, preview playback, and placing flipbooks.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetImportSettings.h"
#include "engine/assets/FlipbookAsset.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/JobManager.h"
#include "engine/game/Project.h"
#include "tests/editor/InterfaceEditFixture.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
// Builds a small sprite animation and edits it through free functions that take the object's
// identifier, then checks the component, the undo history and the saved scene. Walker creates the
// object and sets mAnimation, so it has to run before Frames or Length, which read the component
// directly and do no range check. Edits between a Begin and its End become one undo step, while an
// edit outside such a pair records its own. Step counts and saved bytes are taken after the setup,
// so a test sees both what an edit changes and what a refused call leaves alone.
class InterfaceAnimationTest : public InterfaceEditTest
{
protected:
    // An object whose sprite animation has four rectangles and a sequence "Walk" showing 0, 1, 2 and one
    // "Idle" showing 3.
    uint64_t Walker()
    {
        Handle<GameObject> object = AddObject("Walker");
        mAnimation = object->AddComponent<FrameAnimationComponent>();
        // The interface functions take the object's identifier; the component's own is refused, as
        // the test of bad objects shows.
        const uint64_t id = object->GetUniqueID();
        for (int i = 0; i < 4; ++i)
        {
            const float x = 10.0f * static_cast<float>(i);
            // The values are the pivot, the top left and the bottom right corner. Rectangle i runs
            // from x = 10 * i to 10 * i + 10, so its left edge tells which rectangle a getter
            // returned.
            AddFrameAnimationRect(id, FrameAnimationRect{1.0f, 2.0f, x, 0.0f, x + 10.0f, 20.0f});
        }
        const int32_t walk = CreateFrameAnimationSequence(id, "Walk");
        for (int i = 0; i < 3; ++i)
        {
            // The holds are 0.1, 0.2 and 0.3 seconds, all different, so a time inside the sequence
            // picks one known frame.
            AddFrameAnimationFrame(id, walk, i, 0.1f * static_cast<float>(i + 1));
        }
        // The new sequence gets index 1, since "Walk" already took 0.
        AddFrameAnimationFrame(id, CreateFrameAnimationSequence(id, "Idle"), 3, 0.5f);
        return id;
    }
    // Gives the rectangle index shown at each position, so a move or removal can be read off as a
    // list.
    std::vector<int32_t> Frames(int32_t sequence) const { return mAnimation->GetSequences()[sequence].frames; }
    float Length(int32_t sequence) const { return mAnimation->GetSequences()[sequence].length; }

    Handle<FrameAnimationComponent> mAnimation;
};

// Counted from the state after the setup, the history grows by four: the moved frame, the two
// settings and "Edit Idle". Edits that change nothing, are cancelled or are refused add none.
TEST_F(InterfaceAnimationTest, PendingEditsGroupAGestureIntoOneStep)
{
    const uint64_t id = Walker();
    const int32_t steps = Steps();
    // Kept so the test can check that an undo moves the revision on and does not bring this number
    // back.
    const uint32_t revision = GetFrameAnimationRevision(id);

    std::string before = Saved();
    BeginFrameAnimationEdit(id, "Move Frame");
    // Position 0 goes to 1, giving 1, 0, 2; the second move takes position 1 to 2 and gives 1, 2,
    // 0.
    MoveFrameAnimationFrame(id, 0, 0, 1);
    // A second Begin keeps the first title and the first state.
    BeginFrameAnimationEdit(id, "Something Else");
    MoveFrameAnimationFrame(id, 0, 1, 2);
    // One End closes the edit although Begin was called twice: the calls do not nest.
    EndFrameAnimationEdit();
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0}), Frames(0));
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Move Frame", UndoTitle());
    ExpectUndoRedo(before, "pending edit");
    // The round trip before this ends with the step redone, so a single undo returns to 0, 1, 2.
    mUndo->Undo();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Frames(0));
    // The frames are the old ones again but the revision is higher, so a caller comparing
    // revisions notices an undo as a change too.
    EXPECT_GT(GetFrameAnimationRevision(id), revision);
    mUndo->Redo();

    // Nothing changed: no step. Cancelled: the change stays without a step. End without Begin: nothing.
    BeginFrameAnimationEdit(id, "Nothing");
    EndFrameAnimationEdit();
    BeginFrameAnimationEdit(id, "Rename");
    RenameFrameAnimationSequence(id, 1, "Rest");
    CancelFrameAnimationEdit();
    EndFrameAnimationEdit();
    EXPECT_EQ(steps + 1, Steps());
    FrameAnimationSequenceInfo info;
    EXPECT_STREQ("Rest", GetFrameAnimationSequenceInfo(info, id, 1).name);

    // A setting alone is its own step; unchanged, none; inside the tool's edit it joins that step.
    before = Saved();
    // Index 1 is the second of the two sequences, the highest one accepted here.
    SetFrameAnimationPlayOnStart(id, 1);
    EXPECT_EQ("Set Play On Start", UndoTitle());
    ExpectUndoRedo(before, "play on start");
    SetFrameAnimationPlayOnStart(id, 1);
    SetFrameAnimationRewindWhenDisabled(id, true);
    EXPECT_EQ("Set Rewind When Disabled", UndoTitle());
    // One step from the moved frames, one from play on start and one from rewinding; the repeated
    // play on start in between added nothing.
    EXPECT_EQ(steps + 3, Steps());
    BeginFrameAnimationEdit(id, "Edit Idle");
    SetFrameAnimationFrameHoldTime(id, 1, 0, 0.75f);
    // -1 is a valid setting that stands for no sequence, unlike -2 further down.
    SetFrameAnimationPlayOnStart(id, -1);
    // The gesture stays open until its own end.
    EXPECT_EQ(steps + 3, Steps());
    EndFrameAnimationEdit();
    EXPECT_EQ(steps + 4, Steps());
    EXPECT_EQ("Edit Idle", UndoTitle());
    FrameAnimationInfo state;
    // The getter fills the struct it is given and also returns it, so the next check reads the
    // same answer without a second call.
    EXPECT_EQ(-1, GetFrameAnimationInfo(state, id).playOnStart);
    EXPECT_TRUE(state.rewindWhenDisabled);
    // A play-on-start index that names no sequence is refused.
    SetFrameAnimationPlayOnStart(id, 2);
    SetFrameAnimationPlayOnStart(id, -2);
    EXPECT_EQ(-1, GetFrameAnimationInfo(state, id).playOnStart);
    EXPECT_EQ(steps + 4, Steps());
}

// Made by a tool outside a gesture (an MCP tool, a menu command), each operation is a step of its own.
TEST_F(InterfaceAnimationTest, AnOperationOutsideAGestureIsAStepOfItsOwn)
{
    const uint64_t id = Walker();
    // The cases run in order on one animation and each leaves its edit in place, so later ones
    // work on what earlier ones left. Clearing has to come last, because it removes the sequences
    // the others need.
    const struct
    {
        const char* title;
        std::function<void()> edit;
    } cases[] = {
        {"Add Frame", [id] { AddFrameAnimationFrame(id, 0, 1, 0.2f); }},
        {"Rename Animation Sequence", [id] { RenameFrameAnimationSequence(id, 0, "Stroll"); }},
        {"Remove Frame", [id] { RemoveFrameAnimationFrame(id, 0, 0); }},
        {"Add Animation Event", [id] { AddFrameAnimationEvent(id, 0, 0, 0.1f); }},
        {"Change Sprites",
         [id]
         {
             const FrameAnimationRect sprite{1.0f, 2.0f, 0.0f, 0.0f, 5.0f, 5.0f};
             SetFrameAnimationSprites(id, &sprite, 1);
         }},
        {"Delete Animation Sequence", [id] { DeleteFrameAnimationSequence(id, 1); }},
        {"Clear Animation", [id] { ClearFrameAnimation(id); }},
    };
    for (const auto& c : cases)
    {
        // Counted again in each round, since the previous case ends redone and its step stays in
        // the history.
        const int32_t steps = Steps();
        const std::string before = Saved();
        c.edit();
        EXPECT_EQ(steps + 1, Steps()) << c.title;
        EXPECT_EQ(c.title, UndoTitle());
        ExpectUndoRedo(before, c.title);
    }
}

TEST_F(InterfaceAnimationTest, FramesHoldTimesAndRectangles)
{
    const uint64_t id = Walker();
    // Three holds of 0.25 make 0.75, and the fourth frame added below brings the length to 1.0.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        SetFrameAnimationFrameHoldTime(id, 0, frame, 0.25f);
    }
    // The argument after the sequence is the rectangle to show, not a position; the frame itself
    // goes to the end, position 3.
    AddFrameAnimationFrame(id, 0, 3, 0.25f);
    EXPECT_FLOAT_EQ(1.0f, Length(0));
    EXPECT_FLOAT_EQ(0.25f, GetFrameAnimationFrameHoldTime(id, 0, 3));

    MoveFrameAnimationFrame(id, 0, 0, 3);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 0}), Frames(0));
    // Rectangle 0 now sits at position 3. Its hold differs from the others, so the next move shows
    // whether the hold travels with the frame.
    SetFrameAnimationFrameHoldTime(id, 0, 3, 0.5f);
    // The arguments are source sequence and position, then target sequence and position, so
    // rectangle 0 lands in front of the 3 that "Idle" shows.
    MoveFrameAnimationFrameToSequence(id, 0, 3, 1, 0);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Frames(0));
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Frames(1));
    // Walk had 0.25 * 3 + 0.5 = 1.25 and gives up 0.5; Idle had 0.5 and gains it, which makes 1.0.
    EXPECT_FLOAT_EQ(0.75f, Length(0));
    EXPECT_FLOAT_EQ(1.0f, Length(1));
    RemoveFrameAnimationFrame(id, 1, 0);
    EXPECT_FLOAT_EQ(0.5f, Length(1));

    // Frames share rectangles: setting one frame's rectangle changes the other frame showing it.
    AddFrameAnimationFrame(id, 1, 1, 0.1f);
    // Sequence 1 now shows 3, 1, so its position 1 is rectangle 1, the one Walk shows at position
    // 0.
    SetFrameAnimationSequenceFrameRect(id, 1, 1, FrameAnimationRect{4.0f, 8.0f, 40.0f, 80.0f, 60.0f, 100.0f});
    FrameAnimationRect rect;
    EXPECT_FLOAT_EQ(40.0f, GetFrameAnimationSequenceFrameRect(rect, id, 0, 0).topLeftX);
    EXPECT_FLOAT_EQ(40.0f, GetFrameAnimationFrameRect(rect, id, 1).topLeftX);
    // The x values are divided by the width and the y values by the height, the pivot included: 40
    // / 200 = 0.2, 60 / 200 = 0.3, 4 / 200 = 0.02, 8 / 400 = 0.02 and 100 / 400 = 0.25.
    GetFrameAnimationSequenceFrameUV(rect, id, 0, 0, 200.0f, 400.0f);
    EXPECT_FLOAT_EQ(0.02f, rect.pivotX);
    EXPECT_FLOAT_EQ(0.2f, rect.topLeftX);
    EXPECT_FLOAT_EQ(0.3f, rect.bottomRightX);
    EXPECT_FLOAT_EQ(0.02f, rect.pivotY);
    EXPECT_FLOAT_EQ(0.25f, rect.bottomRightY);
    // A width of 0 leaves the x values unchanged.
    GetFrameAnimationSequenceFrameUV(rect, id, 0, 0, 0.0f, -3.0f);
    EXPECT_FLOAT_EQ(40.0f, rect.topLeftX);
    // A negative height is treated like a width of 0: the 80 comes back undivided.
    EXPECT_FLOAT_EQ(80.0f, rect.topLeftY);

    const std::vector<FrameAnimationRect> sprites = {{0, 0, 0, 0, 5, 5}, {0, 0, 5, 0, 10, 5}};
    SetFrameAnimationSprites(id, sprites.data(), 2);
    EXPECT_EQ(2, GetFrameAnimationSpriteCount(id));
    EXPECT_FLOAT_EQ(10.0f, GetFrameAnimationSpriteRect(rect, id, 1).bottomRightX);

    // Copying a sequence into a fresh one gives an equal sequence under its own name.
    SetFrameAnimationSequencePlayMode(id, 0, 2);
    AddFrameAnimationEvent(id, 0, 1, 0.2f);
    const int32_t copy = CreateFrameAnimationSequence(id, "Walk Copy");
    // The target comes first and the source second.
    CopyFrameAnimationSequence(id, copy, 0);
    FrameAnimationSequenceInfo info;
    GetFrameAnimationSequenceInfo(info, id, copy);
    EXPECT_STREQ("Walk Copy", info.name);
    EXPECT_EQ(Frames(0), Frames(copy));
    EXPECT_FLOAT_EQ(Length(0), info.length);
    EXPECT_EQ(2, info.playMode);
    EXPECT_EQ(1, GetFrameAnimationEventCount(id, copy));
    // Into itself, now that it has frames: doubled, its length still the sum of its holds.
    CopyFrameAnimationSequence(id, copy, copy);
    EXPECT_EQ(2 * Frames(0).size(), Frames(copy).size());
    EXPECT_FLOAT_EQ(2.0f * Length(0), Length(copy));
    EXPECT_EQ(2, GetFrameAnimationEventCount(id, copy));
    FrameAnimationInfo all;
    EXPECT_EQ(3, GetFrameAnimationInfo(all, id).sequenceCount);

    ClearFrameAnimation(id);
    EXPECT_EQ(0, GetFrameAnimationFrameRectCount(id));
    EXPECT_EQ(0, GetFrameAnimationSpriteCount(id));
    EXPECT_EQ(0, GetFrameAnimationInfo(all, id).sequenceCount);
    // Read from the struct the previous line filled: with no sequences left, none is current.
    EXPECT_EQ(-1, all.currentSequence);
}

TEST_F(InterfaceAnimationTest, EventsNameTheirTargets)
{
    const uint64_t id = Walker();
    Handle<GameObject> door = AddObject("Door");
    // The argument after the sequence is the kind of the event, here 0 and then 1, followed by its
    // time.
    AddFrameAnimationEvent(id, 0, 0, 0.1f);
    AddFrameAnimationEvent(id, 0, 1, 0.2f);
    FrameAnimationEventInfo event;
    GetFrameAnimationEvent(event, id, 0, 0);
    EXPECT_EQ(-1, event.target);
    EXPECT_STREQ("", event.name);

    const std::string before = Saved();
    BeginFrameAnimationEdit(id, "Edit Event");
    // The fields are time, target, name and type. The target is a signed number so that -1 can
    // mean none, hence the cast of the object's identifier.
    SetFrameAnimationEvent(id, 0, 0,
                           FrameAnimationEventInfo{0.3f, static_cast<int64_t>(door->GetUniqueID()), "Open", 1});
    // The second event changes inside the same edit, so the one undo checked below has to restore
    // both.
    SetFrameAnimationEventTime(id, 0, 1, 0.4f);
    EndFrameAnimationEdit();
    GetFrameAnimationEvent(event, id, 0, 0);
    EXPECT_FLOAT_EQ(0.3f, event.time);
    EXPECT_EQ(static_cast<int64_t>(door->GetUniqueID()), event.target);
    EXPECT_STREQ("Open", event.name);
    EXPECT_EQ(1, event.type);
    EXPECT_FLOAT_EQ(0.4f, GetFrameAnimationEvent(event, id, 0, 1).time);
    ExpectUndoRedo(before, "event");

    // A null name is empty; a target of -1 is none.
    SetFrameAnimationEvent(id, 0, 0, FrameAnimationEventInfo{0.3f, -1, nullptr, 0});
    GetFrameAnimationEvent(event, id, 0, 0);
    EXPECT_STREQ("", event.name);
    EXPECT_EQ(-1, event.target);
    // The later event moves down to index 0, recognised by its time of 0.4.
    RemoveFrameAnimationEvent(id, 0, 0);
    ASSERT_EQ(1, GetFrameAnimationEventCount(id, 0));
    EXPECT_FLOAT_EQ(0.4f, GetFrameAnimationEvent(event, id, 0, 0).time);

    // With its target deleted for now the event shows no target; a change of its time written back with
    // the rest as shown keeps the target (the file saved meanwhile still names it), and undoing both steps
    // gives the scene back.
    SetFrameAnimationEvent(id, 0, 0, FrameAnimationEventInfo{0.4f, static_cast<int64_t>(door->GetUniqueID()), "", 0});
    const std::string aimed = Saved();
    // The deletion is a step of its own, and the write of the event below is the second one to
    // undo.
    ASSERT_TRUE(DeleteObject(door->GetUniqueID()));
    GetFrameAnimationEvent(event, id, 0, 0);
    EXPECT_EQ(-1, event.target);
    event.time = 0.45f;
    // The -1 is written back as it was read. Above, with the door still in the scene, the same -1
    // cleared the target; here the target cannot be shown, so it has to be kept.
    SetFrameAnimationEvent(id, 0, 0, event);
    const uint64_t persistent = door->GetPersistentIdentifier();
    // Looks for the identifier's eight raw bytes in the saved data. The length is given because
    // the bytes may contain zeros, which would end a plain C string early.
    EXPECT_NE(std::string::npos, Saved().find(std::string(reinterpret_cast<const char*>(&persistent), 8)));
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ(static_cast<int64_t>(door->GetUniqueID()), GetFrameAnimationEvent(event, id, 0, 0).target);
    EXPECT_TRUE(aimed == Saved());
}

TEST_F(InterfaceAnimationTest, PreviewPlayback)
{
    const uint64_t id = Walker();
    // Nothing has been played or selected yet, so there is no current frame.
    EXPECT_EQ(-1, GetFrameAnimationCurrentFrame(id));
    PlayFrameAnimationSequence(id, 0);
    FrameAnimationInfo info;
    EXPECT_TRUE(GetFrameAnimationInfo(info, id).playing);
    EXPECT_EQ(0, info.currentSequence);
    // The first frame lasts until 0.1 and the second until 0.3, so 0.15 falls in position 1.
    SetFrameAnimationTime(id, 0.15f);
    EXPECT_EQ(1, GetFrameAnimationCurrentFrame(id));
    StopFrameAnimation(id);
    EXPECT_FALSE(GetFrameAnimationInfo(info, id).playing);
    // Stopping keeps the frame it stopped on; going back to the first one takes the reset below.
    EXPECT_EQ(1, GetFrameAnimationCurrentFrame(id));
    FrameAnimationRect rect;
    // Position 1 shows rectangle 1, whose left edge is at 10.
    EXPECT_FLOAT_EQ(10.0f, GetFrameAnimationCurrentFrameRect(rect, id).topLeftX);
    ResetFrameAnimation(id);
    EXPECT_EQ(0, GetFrameAnimationCurrentFrame(id));
    SetFrameAnimationCurrentSequence(id, 1);
    EXPECT_EQ(1, GetFrameAnimationInfo(info, id).currentSequence);

    // The current sequence deleted: its index names nothing and there is no current frame.
    DeleteFrameAnimationSequence(id, 1);
    EXPECT_EQ(-1, GetFrameAnimationCurrentFrame(id));
    // The struct still held the rectangle read earlier, so a 0 shows that the getter overwrites it
    // when there is no frame.
    EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationCurrentFrameRect(rect, id).bottomRightX);
}

TEST_F(InterfaceAnimationTest, BadObjectsAndIndexesChangeNothing)
{
    const uint64_t id = Walker();
    Handle<GameObject> plain = AddObject("Plain");
    const std::string before = Saved();
    const int32_t steps = Steps();

    // An object without the component, a component's identifier, and nothing at all.
    for (uint64_t other : {plain->GetUniqueID(), mAnimation->GetUniqueID(), uint64_t{0}, kNoObjectIdentifier})
    {
        EXPECT_FALSE(HasFrameAnimationComponent(other));
        EXPECT_EQ(-1, CreateFrameAnimationSequence(other, "New"));
        EXPECT_EQ(-1, AddFrameAnimationRect(other, FrameAnimationRect{}));
        EXPECT_EQ(0, GetFrameAnimationFrameCount(other, 0));
        EXPECT_EQ(0u, GetFrameAnimationRevision(other));
        EXPECT_EQ(-1, GetFrameAnimationCurrentFrame(other));
        FrameAnimationInfo info;
        EXPECT_EQ(0, GetFrameAnimationInfo(info, other).sequenceCount);
        BeginFrameAnimationEdit(other, "Nothing");
        SetFrameAnimationPlayOnStart(other, -1);
        ClearFrameAnimation(other);
    }
    // If one of the refused Begin calls had opened an edit, this End would close it, and the step
    // count at the end would show any step it recorded.
    EndFrameAnimationEdit();

    // Sequence, frame, event and rectangle indexes outside their lists, and bad kinds and modes.
    const struct
    {
        int32_t sequence;
        int32_t frame;
        int32_t rect;
        int32_t event;
        int32_t value;
    } bad[] = {{-1, -1, -1, -1, -1}, {2, 3, 4, 0, 4}, {99, 99, 99, 99, 99}};
    for (const auto& b : bad)
    {
        DeleteFrameAnimationSequence(id, b.sequence);
        RenameFrameAnimationSequence(id, b.sequence, "Gone");
        CopyFrameAnimationSequence(id, 0, b.sequence);
        CopyFrameAnimationSequence(id, b.sequence, 0);
        SetFrameAnimationSequencePlayMode(id, b.sequence, 1);
        SetFrameAnimationSequencePlayMode(id, 0, b.value);
        AddFrameAnimationFrame(id, b.sequence, 0, 1.0f);
        AddFrameAnimationFrame(id, 0, b.rect, 1.0f);
        RemoveFrameAnimationFrame(id, 0, b.frame);
        MoveFrameAnimationFrame(id, 0, b.frame, 0);
        MoveFrameAnimationFrame(id, 0, 0, b.frame);
        MoveFrameAnimationFrameToSequence(id, 0, b.frame, 1, 0);
        MoveFrameAnimationFrameToSequence(id, 0, 0, b.sequence, 0);
        SetFrameAnimationFrameHoldTime(id, 0, b.frame, 5.0f);
        SetFrameAnimationFrameHoldTime(id, b.sequence, 0, 5.0f);
        SetFrameAnimationSequenceFrameRect(id, 0, b.frame, FrameAnimationRect{});
        AddFrameAnimationEvent(id, b.sequence, 0, 0.0f);
        // Kinds 0 and 1 are accepted, so the row with 4 uses 2 here to test the first kind past
        // them.
        AddFrameAnimationEvent(id, 0, b.value == 4 ? 2 : b.value, 0.0f);
        RemoveFrameAnimationEvent(id, 0, b.event);
        SetFrameAnimationEvent(id, 0, b.event, FrameAnimationEventInfo{});
        SetFrameAnimationEventTime(id, 0, b.event, 1.0f);
        // Filled with ones so that a zero proves the getter wrote an empty rectangle and did not
        // leave the caller's values.
        FrameAnimationRect rect{1, 1, 1, 1, 1, 1};
        EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationSequenceFrameRect(rect, id, 0, b.frame).bottomRightX);
        EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationSequenceFrameRect(rect, id, b.sequence, 0).bottomRightX);
        EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationFrameRect(rect, id, b.rect).bottomRightX);
        EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationSpriteRect(rect, id, b.event).bottomRightX);
        EXPECT_FLOAT_EQ(0.0f, GetFrameAnimationFrameHoldTime(id, 0, b.frame));
        EXPECT_EQ(0, GetFrameAnimationFrameCount(id, b.sequence));
        FrameAnimationEventInfo event;
        // A null name marks an event that does not exist; an existing event without a name reads
        // as an empty string.
        EXPECT_EQ(nullptr, GetFrameAnimationEvent(event, id, 0, b.event).name);
        FrameAnimationSequenceInfo info;
        EXPECT_EQ(nullptr, GetFrameAnimationSequenceInfo(info, id, b.sequence).name);
    }
    EXPECT_EQ(-1, CreateFrameAnimationSequence(id, nullptr));
    EXPECT_EQ(-1, CreateFrameAnimationSequence(id, ""));
    RenameFrameAnimationSequence(id, 0, "");
    RenameFrameAnimationSequence(id, 0, nullptr);
    // A null list with a count of 3 must not be read, and a negative count must not be taken as a
    // size.
    SetFrameAnimationSprites(id, nullptr, 3);
    SetFrameAnimationSprites(id, nullptr, -1);
    // One comparison covers all the refused calls above, so none of them may leave even a small
    // change in the scene.
    EXPECT_TRUE(before == Saved());
    EXPECT_EQ(steps, Steps());
}

TEST_F(InterfaceAnimationTest, FlipbooksArePlacedAndTheirCompressionRead)
{
    mRoot->GetAssetDatabase()->SetAssetDirectory((mFolder.string() + "/").c_str());
    // Two copies are needed: the compression check has to find its file not yet loaded, so the
    // placing part uses the other one.
    std::filesystem::copy_file(TVR_SOURCE_DIR "/examples/sample-game/waves.flip", mFolder / "waves.flip");
    std::filesystem::copy_file(TVR_SOURCE_DIR "/examples/sample-game/waves.flip", mFolder / "late.flip");

    // Not loaded yet: -1, and the load starts; a later call answers the stored tolerance.
    const std::string late = (mFolder / "late.flip").string();
    EXPECT_FLOAT_EQ(-1.0f, GetFlipbookCompression(late.c_str()));
    float compression = -1.0f;
    // Each round sleeps for a millisecond, updates the job manager and asks again, until the
    // answer is 0 or more.
    Tvr::Test::WaitFor([&] { return compression >= 0.0f; },
                       [&]
                       {
                           std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           mRoot->GetJobManager()->Update();
                           compression = GetFlipbookCompression(late.c_str());
                       });
    // Should the wait end without an answer, compression is still -1 and fails here.
    EXPECT_GE(compression, 0.0f);
    EXPECT_FLOAT_EQ(-1.0f, GetFlipbookCompression(nullptr));

    const std::string before = Saved();
    AddFlipbookToScene((mFolder / "waves.flip").string().c_str(), 30, 40);
    // The placed object becomes the selected one, which is how the test gets hold of it.
    Handle<GameObject> placed = FindGameObjectByUniqueID(GetSelectedObject(0));
    ASSERT_TRUE(placed.Valid());
    // The object is named after the file, without folder and extension.
    EXPECT_STREQ("waves", placed->GetName()->CString());
    EXPECT_TRUE(placed->GetComponent<RenderImageComponent>().Valid());
    EXPECT_EQ(4, placed->GetComponent<RenderBoundsComponent>()->GetBoundsMode());
    ASSERT_TRUE(placed->GetComponent<FlipbookComponent>().Valid());
    EXPECT_TRUE(placed->GetComponent<FlipbookComponent>()->GetAsset().Valid());
    EXPECT_FLOAT_EQ(30.0f, placed->GetPosition().x);
    EXPECT_FLOAT_EQ(40.0f, placed->GetPosition().y);
    EXPECT_EQ("Add Flipbook", UndoTitle());
    ExpectUndoRedo(before, "add flipbook");

    // Missing files and no path place nothing.
    const int32_t steps = Steps();
    AddFlipbookToScene((mFolder / "missing.flip").string().c_str(), 0, 0);
    AddFlipbookToScene(nullptr, 0, 0);
    EXPECT_EQ(steps, Steps());

    Handle<Project> project = mRoot->GetProject();
    EXPECT_FALSE(project->GetImportSettingsForFile("waves.flip").Valid());
    EnsureFlipbookImportSettings("waves.flip");
    Handle<AssetImportSettings> settings = project->GetImportSettingsForFile("waves.flip");
    EXPECT_TRUE(settings.Valid());
    EnsureFlipbookImportSettings("waves.flip");
    // The second call must keep the settings that exist. Comparing the pointers shows that no new
    // object took their place.
    EXPECT_EQ(settings.Get(), project->GetImportSettingsForFile("waves.flip").Get());
}
} // namespace Tvr::Test

namespace Tvr::Test
{
// The pending edit is the editor's: made while a game plays inside the editor, it still records there.
TEST_F(InterfaceAnimationTest, EditsWhileAGamePlaysRecordInTheEditor)
{
    const uint64_t id = Walker();
    const int32_t steps = Steps();
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    // Makes the player's pool the current one, as it is while a game runs, so the edits below are
    // called from the player's side. The matching pop has to come before the instance is deleted.
    PushCurrentPool(player->GetPool());
    BeginFrameAnimationEdit(id, "Remove Frame");
    RemoveFrameAnimationFrame(id, 0, 0);
    EndFrameAnimationEdit();
    SetFrameAnimationRewindWhenDisabled(id, true);
    PopCurrentPool();
    // The handle is let go first, so that it does not outlive the instance it refers to.
    player = Handle<AppRoot>();
    AppRoot::DeleteInstance(GetPlayerPool(0));

    // The edit with Begin and End is one step and the single setting another.
    EXPECT_EQ(steps + 2, Steps());
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Frames(0));
    // Undoing moves the current index back and it counts from 0, so adding 1 gives the number of
    // steps still applied.
    EXPECT_EQ(steps, mUndo->GetCurrentIndex() + 1);
}
} // namespace Tvr::Test
