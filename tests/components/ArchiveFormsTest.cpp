/*
 * Checks how components are stored in an archive and, in editor builds, how they are edited
 * through field arrays. The archive tests serialize a component under a root entry and read it
 * into a second one, or build entries by hand to reach older, bare or damaged forms. Waits of
 * different lengths mark the action sequences, so that a swapped or lost sequence shows up as a
 * wrong number. The editor tests take fields from a component, change them and hand them back with
 * UpdateInfo, which must tell real edits from values that were merely shown.
 */
#include "engine/actions/WaitAction.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FocusableComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/NetworkComponent.h"
#include "engine/components/NotesComponent.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderEffectComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using Tvr::ActionSequence;
using Tvr::Archive;
using Tvr::GameComponent;
using Tvr::Handle;
using Tvr::MakeTypeID;
using Tvr::ValueReference;
using Tvr::Test::ComponentFixture;
using Tvr::Test::MakeComponent;
using Tvr::Test::OutlineEntry;
using Tvr::Test::OutlineOf;

namespace
{
// Gives the archive tests their helpers; the pool, scene and root they work on come from
// ComponentFixture.
class ComponentArchiveTest : public ComponentFixture
{
protected:
    void SetUp() override
    {
        Tvr::RegisterTypes();
        ComponentFixture::SetUp();
    }

    // Writes the component into a new archive and reads it into a new component of the same kind.
    template <class T> Handle<T> RoundTrip(const T& written, bool forPlay = false)
    {
        Handle<Archive> archive = NewArchive();
        // Parent -1 makes the component a root entry. The index returned is the one Deserialize
        // has to start from.
        const int entry = written.Serialize(archive, -1, forPlay);
        Handle<T> read = MakeComponent<T>(mPool);
        read->Deserialize(archive, entry);
        return read;
    }

    // The length serves as a label: each sequence gets its own number of seconds, which
    // WaitSeconds looks for after reading.
    void AddWait(const Handle<ActionSequence>& sequence, double seconds)
    {
        sequence->AddAction<Tvr::WaitAction>()->GetSeconds() = ValueReference(seconds);
    }

    // Returns -1.0 when there is no wait action at the index. No test writes that length, so a
    // missing action can't pass for a stored one.
    double WaitSeconds(const Handle<ActionSequence>& sequence, int index)
    {
        Handle<Tvr::Action> action = sequence->GetAction(index);
        auto* wait = dynamic_cast<Tvr::WaitAction*>(action.Get());
        return wait != nullptr ? wait->GetSeconds().Get(mPool) : -1.0;
    }
};

// One kind of component with the entries that a newly made one is expected to write.
struct FormRow
{
    const char* name;
    // A function and not a ready component, because the pool is known only once the fixture is set
    // up.
    std::function<Handle<GameComponent>(int pool)> make;
    // Written as tag(payload bytes)[children]: "DRAG(1)[DRCR(8) ...]" is a 'DRAG' entry of one
    // byte whose first child is a 'DRCR' of eight bytes.
    const char* editorForm;
    // "" when the kind writes nothing for play.
    const char* playForm;
};

// Turns the typed handle into one of the base type, so that all rows can share one function
// signature.
template <class T> Handle<GameComponent> Fresh(int pool)
{
    return Handle<GameComponent>(MakeComponent<T>(pool).Get());
}
} // namespace

TEST_F(ComponentArchiveTest, NewComponentsWriteTheirEntriesInOrder)
{
    const std::string sequence = "ATSQ(4)";
    // Order and payload sizes are both part of the stored form. A change to either here means that
    // archives are laid out differently, not just that a text needs updating.
    const FormRow rows[] = {
        {"button", Fresh<Tvr::ButtonComponent>, "BUTT(1)[IDLE(8) HOVR(8) DOWN(8) ACTN(1)[ATSQ(4)]]", nullptr},
        {"clickable", Fresh<Tvr::ClickableComponent>, "CLIK(4)[ATSQ(4) DRGS(1)[ATSQ(4)] DRGE(1)[ATSQ(4)]]", nullptr},
        {"draggable", Fresh<Tvr::DraggableComponent>, "DRAG(1)[DRCR(8) DRAI(1)[ATSQ(4) ATSQ(4)]]", nullptr},
        {"focusable", Fresh<Tvr::FocusableComponent>,
         "FOCS(1)[NFOC(8) PFOC(8) UFOC(8) DFOC(8) LFOC(8) RFOC(8) FACQ(1)[ATSQ(4)] FLST(1)[ATSQ(4)]]", nullptr},
        {"effect layer", Fresh<Tvr::RenderEffectComponent>,
         "REFT(1)[REFT(4) RINT(16) RTOL(16) RBLR(16) RNAL(16) RNBW(1) RNBT(4) RNSP(16) RNCH(16) RNCS(16) RNCV(16) "
         "RNCC(16) RNCB(16) RDST(16) RDCS(16) RDAT(1) RCAH(16) RCAV(16) RVNB(16) RVTE(16) RVSN(1) RVDS(1) RVVG(1) "
         "RVVF(16) RPXG(16) RWST(16) RWFQ(16) RWSD(16) RSPM(4) RSPA(16)]",
         nullptr},
        {"outline", Fresh<Tvr::OutlineComponent>,
         "OUTL(1)[OOUT(1) OCOL(16) OWID(16) OSHD(1) OSHC(16) OSAN(16) OSOF(16) OSSO(16) OCHL(1)]", nullptr},
        {"clipped view", Fresh<Tvr::ClipViewComponent>, "CLPV(1)[CFOC(8) CFCT(4) CFTH(4) CPCT(1)]", nullptr},
        {"hit region", Fresh<Tvr::HitRegionComponent>, "HTRG(4)", ""},
        {"render bounds", Fresh<Tvr::RenderBoundsComponent>, "RBND(1)", ""},
        {"action library", Fresh<Tvr::ActionLibraryComponent>, "ACTL(1)", nullptr},
        {"event receiver", Fresh<Tvr::EventComponent>, "EVNT(4)[ATSQ(4)]", nullptr},
        {"tag without a tag", Fresh<Tvr::TagComponent>, "TAGS(1)", nullptr},
        {"notes without a note", Fresh<Tvr::NotesComponent>, "NTSC(1)", ""},
        {"network", Fresh<Tvr::NetworkComponent>, "NETC(4)", nullptr},
        {"snippet", Fresh<Tvr::SnippetComponent>, "SNIP(8)", ""},
    };
    for (const FormRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Handle<GameComponent> component = row.make(mPool);
        // The flag is Serialize's forPlay: the first outline is the editor form, the second the
        // form for play.
        EXPECT_EQ(OutlineOf(*component.Get(), false), row.editorForm);
        // A null playForm means "same as in the editor", while "" means that nothing is written;
        // the two must not be mixed up when a row is added.
        EXPECT_EQ(OutlineOf(*component.Get(), true), row.playForm != nullptr ? row.playForm : row.editorForm);
    }

    // The hit region's payload is its own type identifier; the render bounds' its edit mode.
    Handle<Archive> archive = NewArchive();
    // An outline shows just the size of a payload, so its content has to be read separately.
    const int hit = MakeComponent<Tvr::HitRegionComponent>(mPool)->Serialize(archive, -1, false);
    uint32_t payload = 0;
    ASSERT_TRUE(archive->ReadValue(hit, payload));
    EXPECT_EQ(payload, static_cast<uint32_t>(MakeTypeID("HTRG")));
}

TEST_F(ComponentArchiveTest, RenderBoundsModeIsOneSignedByte)
{
    Handle<Tvr::RenderBoundsComponent> bounds = MakeComponent<Tvr::RenderBoundsComponent>(mPool);
    bounds->SetBoundsMode(4);
    EXPECT_EQ(RoundTrip(*bounds.Get())->GetBoundsMode(), 4);
    // One byte holds 200 as 0xC8; read back as signed, that is 200 - 256 = -56.
    bounds->SetBoundsMode(200);
    EXPECT_EQ(RoundTrip(*bounds.Get())->GetBoundsMode(), -56);
}

// Brightness is stored under 'RNCC' and contrast under 'RNCB'. Writer and reader cross them alike,
// so a round trip alone would also pass if both were straight; the test therefore looks into the
// archive as well.
TEST_F(ComponentArchiveTest, EffectLayerStoresBrightnessAndContrastCrosswise)
{
    Handle<Tvr::RenderEffectComponent> effect = MakeComponent<Tvr::RenderEffectComponent>(mPool);
    // Two different values, so that an exchange of the two becomes visible.
    effect->GetBrightness() = ValueReference(0.3);
    effect->GetContrast() = ValueReference(2.0);
    Handle<Archive> archive = NewArchive();
    const int entry = effect->Serialize(archive, -1, false);
    // Reads one child of the effect entry as a value. The array parameter of five characters takes
    // a four-letter tag with its terminator and rejects other lengths when compiling.
    const auto stored = [&](const char(&tag)[5])
    {
        ValueReference::Info info;
        // The child is looked up below this entry by its type, so its position among the others
        // doesn't matter here.
        EXPECT_TRUE(archive->ReadValue(archive->FindChildIDByType(MakeTypeID(tag), entry), info));
        ValueReference value;
        value.DeserializeFromInfo(info, mPool);
        return value.Get(mPool);
    };
    EXPECT_DOUBLE_EQ(stored("RNCC"), 0.3);
    EXPECT_DOUBLE_EQ(stored("RNCB"), 2.0);

    Handle<Tvr::RenderEffectComponent> read = MakeComponent<Tvr::RenderEffectComponent>(mPool);
    read->Deserialize(archive, entry);
    // Back in the component each number is where it was set: the reader undoes the crossing.
    EXPECT_DOUBLE_EQ(read->GetBrightness().Get(mPool), 0.3);
    EXPECT_DOUBLE_EQ(read->GetContrast().Get(mPool), 2.0);
    EXPECT_TRUE(read->GetVhsScanLines());

    // An entry without children: numbers the literal 0, switches off (scan lines too), noise blending 1.
    EXPECT_TRUE(MakeComponent<Tvr::RenderEffectComponent>(mPool)->GetVhsScanLines()) << "on for a new one";
    Handle<Archive> bare = NewArchive();
    const uint8_t zero = 0;
    const int empty = bare->AddValue(MakeTypeID("REFT"), -1, zero);
    // Reads into the component that already holds contrast 2.0 and scan lines on, so the zeros
    // below come from the absent children and aren't left over. A missing switch reads as off even
    // where a new component starts with it on.
    read->Deserialize(bare, empty);
    EXPECT_FALSE(read->GetVhsScanLines());
    EXPECT_EQ(read->GetNoiseBlending(), 1);
    EXPECT_EQ(read->GetContrast().Get(mPool), 0.0);
    EXPECT_EQ(read->GetEffect(), 0);
}

TEST_F(ComponentArchiveTest, EffectLayerRenewsNoiseOnlyAfterItsDelay)
{
    Handle<Tvr::RenderEffectComponent> effect = MakeComponent<Tvr::RenderEffectComponent>(mPool);
    // With frames of 0.25 s, two frames make exactly the delay of 0.5 s and the third makes 0.75
    // s. Only the third is past it, so the comparison has to be strict.
    effect->GetNoiseDelay() = ValueReference(0.5);
    Handle<Tvr::TimeManager> time = mRoot->GetTimeManager();
    // 0.25 and 0.5 are exact in binary, which keeps a rounded step from blurring the border case.
    time->SetFixedDelta(0.25f);
    const float start = time->SecondsSinceStart();
    EXPECT_EQ(effect->GetNoiseTime(start), start);
    mScene->RunFrame();
    mScene->RunFrame();
    EXPECT_EQ(effect->GetNoiseTime(start), start) << "0.5 s have passed, not more";
    mScene->RunFrame();
    EXPECT_GT(effect->GetNoiseTime(start), start + 0.5f);
    // The argument is still the old start time, so the renewed value is taken from the time
    // manager's clock and not from the caller.
    EXPECT_EQ(effect->GetNoiseTime(start), time->SecondsSinceStart());
}

TEST_F(ComponentArchiveTest, ActionLibraryFindsNamesWithoutCaseAndKeepsItsOrder)
{
    Handle<Tvr::ActionLibraryComponent> library = MakeComponent<Tvr::ActionLibraryComponent>(mPool);
    library->AddAction("Open Door");
    library->AddAction("Jump");
    library->AddAction("jump");
    // A null name is accepted and kept as an empty text; the row still gets its own sequence and
    // counts towards the indices.
    library->AddAction(nullptr);
    // Only rows 0 and 2 get a wait. "Jump" and "jump" differ in case alone, and the empty sequence
    // of row 1 tells them apart after reading.
    AddWait(library->GetActionByIndex(0), 1.0);
    AddWait(library->GetActionByIndex(2), 3.0);

    EXPECT_TRUE(library->GetAction("OPEN DOOR").Equal(library->GetActionByIndex(0)));
    EXPECT_EQ(library->GetActionIndexByName("JUMP"), 1) << "the first of equal names wins";
    EXPECT_EQ(library->GetActionIndexByName(nullptr), -1);
    EXPECT_EQ(library->GetActionIndexByName("Fly"), -1);
    EXPECT_FALSE(library->GetAction("Fly").Valid());
    // With four rows the last index is 3. One past the end and -1 both give an invalid handle, as
    // an unknown name does.
    EXPECT_FALSE(library->GetActionByIndex(4).Valid());
    EXPECT_FALSE(library->GetActionByIndex(-1).Valid());
    EXPECT_STREQ(library->GetNames()[3]->CString(), "");
    EXPECT_EQ(library->GetActionByIndex(3)->GetActionCount(), 0);

    // Goes through the play form, which keeps the names too; lookups by name work there as in the
    // editor.
    Handle<Tvr::ActionLibraryComponent> read = RoundTrip(*library.Get(), true);
    ASSERT_EQ(read->GetActionCount(), 4);
    EXPECT_STREQ(read->GetNames()[0]->CString(), "Open Door");
    EXPECT_STREQ(read->GetNames()[2]->CString(), "jump");
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetActionByIndex(0), 0), 1.0);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetActionByIndex(2), 0), 3.0);
    EXPECT_EQ(read->GetActionByIndex(1)->GetActionCount(), 0);

    // Children that are not a named sequence are dropped: a name without a sequence, a sequence without
    // a name entry, an 'ALNI' without payload.
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    const int entry = archive->AddValue(MakeTypeID("ACTL"), -1, zero);
    // The length counts the terminator: "Lonely" has six letters and is stored as 7 bytes, "Kept"
    // as 5.
    archive->Add(MakeTypeID("ALNI"), entry, "Lonely", 7, true);
    const int kept = archive->Add(MakeTypeID("ALNI"), entry, "Kept", 5, true);
    MakeComponent<ActionSequence>(mPool)->Serialize(archive, kept, false);
    // This sequence hangs directly under 'ACTL' instead of under an 'ALNI', so it has no name to
    // go with.
    MakeComponent<ActionSequence>(mPool)->Serialize(archive, entry, false);
    const int nameless = archive->Add(MakeTypeID("ALNI"), entry, nullptr, 0, true);
    MakeComponent<ActionSequence>(mPool)->Serialize(archive, nameless, false);
    // The library still holds four actions from the round trip. One is left afterwards, which
    // shows that reading replaces the list and doesn't append to it.
    read->Deserialize(archive, entry);
    ASSERT_EQ(read->GetActionCount(), 1);
    EXPECT_STREQ(read->GetNames()[0]->CString(), "Kept");

    // No more actions than the fields can carry.
    while (read->GetActionCount() < Tvr::ActionLibraryComponent::kMaxActions)
    {
        // The ASSERT leaves the test on a refusal; with an EXPECT the count would stop growing and
        // the loop would never end.
        ASSERT_TRUE(read->AddAction("more"));
    }
    // At the limit AddAction returns false and the list keeps its length.
    EXPECT_FALSE(read->AddAction("one too many"));
    EXPECT_EQ(read->GetActionCount(), 256);
}

TEST_F(ComponentArchiveTest, TagsCompareTrimmedAndWithoutCase)
{
    Handle<Tvr::TagComponent> tag = MakeComponent<Tvr::TagComponent>(mPool);
    Handle<Tvr::StringObject> empty = Tvr::StringObject::CreateFromCString("", mPool);
    // Having no tag is different from having an empty one. If both were treated as empty text, all
    // untagged components would match one another.
    EXPECT_FALSE(tag->TagsMatch(empty)) << "a tag never set matches nothing, not even the empty text";
    Handle<Tvr::TagComponent> other = MakeComponent<Tvr::TagComponent>(mPool);
    EXPECT_FALSE(tag->TagsMatch(other));

    tag->SetTag(" Enemy ");
    // The spaces go when the tag is set, but its case stays for display; the lower-case form is
    // kept beside it for comparing.
    EXPECT_STREQ(tag->GetTag()->CString(), "Enemy");
    EXPECT_STREQ(tag->GetComparableTag()->CString(), "enemy");
    Handle<Tvr::StringObject> wanted = Tvr::StringObject::CreateFromCString("ENEMY", mPool);
    // Works on the string object itself: the same handle is used for matching afterwards, so don't
    // pass a text that must keep its case.
    Tvr::TagComponent::MakeTagComparable(wanted);
    EXPECT_TRUE(tag->TagsMatch(wanted));
    EXPECT_FALSE(tag->TagsMatch(other)) << "the other has no tag";
    // Tabs and line breaks are trimmed like spaces.
    other->SetTag("\tENEMY\n");
    EXPECT_TRUE(tag->TagsMatch(other));

    Handle<Tvr::TagComponent> read = RoundTrip(*tag.Get(), true);
    EXPECT_STREQ(read->GetTag()->CString(), "Enemy");
    // The comparable form is not just a matter of SetTag; it has to be there after reading from an
    // archive as well.
    EXPECT_TRUE(read->TagsMatch(wanted));
}

TEST_F(ComponentArchiveTest, NotesNetworkAndEventReceiverRoundTrip)
{
    Handle<Tvr::NotesComponent> notes = MakeComponent<Tvr::NotesComponent>(mPool);
    notes->UpdateNotes("Two\nlines");
    // Uses the editor form, since notes write nothing for play and there would be no entry to
    // read.
    EXPECT_STREQ(RoundTrip(*notes.Get())->GetNotes()->CString(), "Two\nlines");

    Handle<Archive> archive = NewArchive();
    const uint32_t three = 3;
    // The slot is put in through a hand-made entry: the whole 'NETC' payload is the four-byte
    // owner slot.
    const int network = archive->AddValue(MakeTypeID("NETC"), -1, three);
    Handle<Tvr::NetworkComponent> owner = MakeComponent<Tvr::NetworkComponent>(mPool);
    owner->Deserialize(archive, network);
    EXPECT_EQ(owner->GetOwnerSlot(), 3u);

    // An event receiver without its sequence: the type stays, the sequence is empty.
    const uint32_t trigger = 2;
    const int event = archive->AddValue(MakeTypeID("EVNT"), -1, trigger);
    Handle<Tvr::EventComponent> receiver = MakeComponent<Tvr::EventComponent>(mPool);
    // Filled beforehand, so that the empty sequence below proves that reading clears it.
    AddWait(receiver->GetActions(), 1.0);
    receiver->SetStartDone(true);
    receiver->Deserialize(archive, event);
    // The entry's payload is the event type; the sequence is a child. Losing the child does not
    // cost the type.
    EXPECT_EQ(receiver->GetEventType(), 2u);
    EXPECT_EQ(receiver->GetActions()->GetActionCount(), 0);

    AddWait(receiver->GetActions(), 4.0);
    // The receiver still has its start flag set here, while the new component reports false: the
    // flag is state of a running scene and takes no part in the round trip.
    Handle<Tvr::EventComponent> read = RoundTrip(*receiver.Get(), true);
    EXPECT_EQ(read->GetEventType(), 2u);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetActions(), 0), 4.0);
    EXPECT_FALSE(read->GetStartDone()) << "the event processor's memory is never stored";
}

TEST_F(ComponentArchiveTest, ClickableKeepsItsTypeAndThreeSequences)
{
    Handle<Tvr::ClickableComponent> clickable = MakeComponent<Tvr::ClickableComponent>(mPool);
    clickable->SetClickType(6);
    AddWait(clickable->GetActions(), 1.0);
    // The drag start sequence is left empty on purpose: if the reader took the sequences in the
    // wrong order, a wait would turn up there.
    AddWait(clickable->GetDragEndActions(), 2.0);
    Handle<Tvr::ClickableComponent> read = RoundTrip(*clickable.Get(), true);
    EXPECT_EQ(read->GetClickType(), 6u);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetActions(), 0), 1.0);
    EXPECT_EQ(read->GetDragStartActions()->GetActionCount(), 0);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetDragEndActions(), 0), 2.0);

    // Without 'DRGS' and 'DRGE' those sequences stay; without its 'ATSQ' the main one empties; a payload
    // too short for the type leaves it.
    Handle<Archive> archive = NewArchive();
    // Two bytes where the click type takes four. The read fails as a whole and the type stays 6;
    // it doesn't become 1 from the bytes that are there.
    const uint16_t shortType = 1;
    const int entry = archive->AddValue(MakeTypeID("CLIK"), -1, shortType);
    // Read into the component filled above, because "stays" and "empties" can only be told apart
    // on one that holds something.
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetClickType(), 6u);
    EXPECT_EQ(read->GetActions()->GetActionCount(), 0);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetDragEndActions(), 0), 2.0);
}

// In the present form the two sequences sit inside a 'DRAI' entry after 'DRCR'. In the older one
// they are direct children of 'DRAG', and both layouts have to load.
TEST_F(ComponentArchiveTest, DraggableReadsTheOlderFormWithoutRegion)
{
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    const int entry = archive->AddValue(MakeTypeID("DRAG"), -1, zero);
    Handle<ActionSequence> start = MakeComponent<ActionSequence>(mPool);
    AddWait(start, 5.0);
    Handle<ActionSequence> end = MakeComponent<ActionSequence>(mPool);
    AddWait(end, 6.0);
    // Both children have the same type, so only their order says which is which: the start
    // sequence must be written before the end sequence.
    start->Serialize(archive, entry, false);
    end->Serialize(archive, entry, false);

    Handle<Tvr::DraggableComponent> draggable = MakeComponent<Tvr::DraggableComponent>(mPool);
    draggable->Deserialize(archive, entry);
    EXPECT_DOUBLE_EQ(WaitSeconds(draggable->GetDragStartActions(), 0), 5.0);
    EXPECT_DOUBLE_EQ(WaitSeconds(draggable->GetDragEndActions(), 0), 6.0);
    // The older form has no 'DRCR', which reads as 0, the value for no region.
    EXPECT_EQ(draggable->GetRegionReference()->GetValue(), 0u);

    draggable->GetRegionReference()->SetValue(0x77);
    // Written again, the component takes the present form, so this second read covers the other
    // branch.
    Handle<Tvr::DraggableComponent> read = RoundTrip(*draggable.Get());
    EXPECT_EQ(read->GetRegionReference()->GetValue(), 0x77u);
    EXPECT_DOUBLE_EQ(WaitSeconds(read->GetDragEndActions(), 0), 6.0);
}

TEST_F(ComponentArchiveTest, FocusableOutlineAndClipViewKeepTheirSettings)
{
    Handle<Tvr::FocusableComponent> focusable = MakeComponent<Tvr::FocusableComponent>(mPool);
    focusable->SetNeighbour(Tvr::FocusableComponent::Previous, 41);
    focusable->SetNeighbour(Tvr::FocusableComponent::Down, 42);
    // Only the lost sequence gets a wait; 'FACQ' and 'FLST' hold the same kind of child and could
    // otherwise be confused unnoticed.
    AddWait(focusable->GetLostActions(), 1.0);
    Handle<Tvr::FocusableComponent> focusRead = RoundTrip(*focusable.Get());
    EXPECT_EQ(focusRead->GetNeighbour(Tvr::FocusableComponent::Previous), 41u);
    EXPECT_EQ(focusRead->GetNeighbour(Tvr::FocusableComponent::Down), 42u);
    // A neighbour that was never set is stored as 0 and comes back as 0.
    EXPECT_EQ(focusRead->GetNeighbour(Tvr::FocusableComponent::Next), 0u);
    EXPECT_DOUBLE_EQ(WaitSeconds(focusRead->GetLostActions(), 0), 1.0);

    // An outline entry without children: a black outline of width 1 without drop shadow.
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    Handle<Tvr::OutlineComponent> outline = MakeComponent<Tvr::OutlineComponent>(mPool);
    // Sets the opposite of the expected defaults first: no outline, white, width 9. What is
    // checked below must then come from Deserialize.
    outline->SetOutline(false, Tvr::Color::WHITE, 9.0f);
    outline->Deserialize(archive, archive->AddValue(MakeTypeID("OUTL"), -1, zero));
    EXPECT_TRUE(outline->GetOutline());
    EXPECT_TRUE(outline->GetOutlineColor().Equal(Tvr::Color::BLACK));
    EXPECT_EQ(outline->GetWidth().Get(mPool), 1.0);
    EXPECT_FALSE(outline->GetDropShadow());
    EXPECT_EQ(outline->GetAngle().Get(mPool), 135.0);

    // A drop shadow set by the text processor leaves a softness linked to a variable in place.
    const uint64_t softness = mScene->GetSceneVariables()->Create("Softness", 0.0);
    outline->GetSoftness().LinkToVariable(softness, Handle<Tvr::GameObjectReference>());
    // A plain number written over the softness would silently cut the link to the variable; the
    // other shadow settings, such as the offset of 6, are replaced.
    outline->SetDropShadow(true, Tvr::Color(1.0f, 0.0f, 0.0f, 1.0f), 45.0f, 6.0f);
    EXPECT_EQ(outline->GetSoftness().GetVariableIdentifier(), softness);
    Handle<Tvr::OutlineComponent> outlineRead = RoundTrip(*outline.Get());
    EXPECT_TRUE(outlineRead->GetDropShadow());
    EXPECT_EQ(outlineRead->GetOffset().Get(mPool), 6.0);
    EXPECT_EQ(outlineRead->GetSoftness().GetVariableIdentifier(), softness);

    Handle<Tvr::ClipViewComponent> clip = MakeComponent<Tvr::ClipViewComponent>(mPool);
    clip->GetFocalPoint()->SetValue(0x99);
    // SetFeather takes the negative number too. Raising it to 0 is left to UpdateInfo, so values
    // from code and from files pass unchanged.
    clip->SetFeather(-2.0f);
    clip->SetPassClicksThrough(true);
    Handle<Tvr::ClipViewComponent> clipRead = RoundTrip(*clip.Get());
    EXPECT_EQ(clipRead->GetFocalPoint()->GetValue(), 0x99u);
    EXPECT_EQ(clipRead->GetFeather(), -2.0f) << "a negative feather from a file is taken as it is";
    EXPECT_TRUE(clipRead->GetPassClicksThrough());
    EXPECT_EQ(clipRead->GetMeshFeather(), -1.0f);
    // The same component is read once more from an entry without children: focal point, feather
    // and click setting fall back to 0 and off instead of keeping the values from the round trip.
    clipRead->Deserialize(archive, archive->AddValue(MakeTypeID("CLPV"), -1, zero));
    EXPECT_EQ(clipRead->GetFocalPoint()->GetValue(), 0u);
    EXPECT_EQ(clipRead->GetFeather(), 0.0f);
    EXPECT_FALSE(clipRead->GetPassClicksThrough());
}

TEST_F(ComponentArchiveTest, ShortPayloadsKeepTheDefaults)
{
    Handle<Archive> archive = NewArchive();
    const uint8_t zero = 0;
    // A payload shorter than its field must be ignored whole. Two bytes are offered for the four
    // of the owner slot, so the slot stays 0 and doesn't become 2.
    const uint16_t two = 2;
    const int network = archive->AddValue(MakeTypeID("NETC"), -1, two);
    Handle<Tvr::NetworkComponent> owner = MakeComponent<Tvr::NetworkComponent>(mPool);
    owner->Deserialize(archive, network);
    EXPECT_EQ(owner->GetOwnerSlot(), 0u);

    const int outlineEntry = archive->AddValue(MakeTypeID("OUTL"), -1, zero);
    // A bare double has eight bytes, while a width is stored as a value of 16. The 7.0 is dropped
    // and the default width 1 remains.
    archive->AddValue(MakeTypeID("OWID"), outlineEntry, 7.0);
    // Two floats for a colour of four: the outline stays black instead of getting half a colour.
    archive->AddValue(MakeTypeID("OCOL"), outlineEntry, Tvr::Vector2(1.0f, 1.0f));
    Handle<Tvr::OutlineComponent> outline = MakeComponent<Tvr::OutlineComponent>(mPool);
    outline->Deserialize(archive, outlineEntry);
    EXPECT_EQ(outline->GetWidth().Get(mPool), 1.0);
    EXPECT_TRUE(outline->GetOutlineColor().Equal(Tvr::Color::BLACK));

    const int focusEntry = archive->AddValue(MakeTypeID("FOCS"), -1, zero);
    // Four bytes for an eight-byte identifier, so neighbour 5 is not taken.
    archive->AddValue(MakeTypeID("NFOC"), focusEntry, uint32_t{5});
    Handle<Tvr::FocusableComponent> focusable = MakeComponent<Tvr::FocusableComponent>(mPool);
    focusable->Deserialize(archive, focusEntry);
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Next), 0u);

    // A component entry that is not there reads nothing, and never the archive's roots.
    Handle<Tvr::TagComponent> tag = MakeComponent<Tvr::TagComponent>(mPool);
    // Root entries have -1 as their parent. A search for children of entry -1 would find this text
    // and take it for the tag, so reading has to stop before it looks.
    archive->Add(MakeTypeID("TGST"), -1, "root", 5, true);
    tag->Deserialize(archive, -1);
    EXPECT_FALSE(tag->GetTag().Valid());
}

#ifdef TVR_EDITOR_BUILD

namespace
{
// Runs the field tests on the editor's root. Its SetUp does not call the one of
// ComponentArchiveTest, which is why it registers the types itself.
class ComponentFieldEditTest : public ComponentArchiveTest
{
protected:
    void SetUp() override
    {
        Tvr::RegisterTypes();
        Use(Tvr::GetEditorRoot(true));
    }

    // Finds a field by its four-letter identifier, so the tests don't depend on the order of
    // fields. The callers use the result without a check; ask only for identifiers that the
    // component describes.
    static FieldInstance* Field(FieldInstance* fields, const GameComponent& component, const char (&id)[5])
    {
        // Describe is called through a const_cast, since the parameter is const so that it can
        // take any component.
        const StructDescription* description = const_cast<GameComponent&>(component).Describe();
        return Tvr::FindField(fields, *description, MakeTypeID(id));
    }
};
} // namespace

TEST_F(ComponentFieldEditTest, ClickableShowsTheMainSequenceTwiceAndItsTypeSwitchesTheFields)
{
    Handle<Tvr::ClickableComponent> clickable = MakeComponent<Tvr::ClickableComponent>(mPool);
    // GetInfo(false) gives fields that the caller does not free. GetInfo(true) gives a copy, which
    // has to go back through FreeDuplicatedFields.
    FieldInstance* fields = clickable->GetInfo(false);
    const StructDescription& description = *clickable->Describe();
    // A sequence appears in a field as its unique identifier. 'CLAT' and 'CLDI' carry the same
    // one, so an edit through either reaches the same sequence.
    const uint64_t main = clickable->GetActions()->GetUniqueID();
    EXPECT_EQ(Field(fields, *clickable.Get(), "CLAT")->value.identifier, main);
    EXPECT_EQ(Field(fields, *clickable.Get(), "CLDI")->value.identifier, main);
    // Captures by reference: after fields is assigned again further down, the same lambda reads
    // the new array.
    const auto shown = [&]
    {
        std::string labels;
        for (int i = 0; i < description.fieldCount; ++i)
        {
            if (Tvr::IsFieldShown(description, fields, i))
            {
                labels += std::string(description.fields[i].label) + ";";
            }
        }
        return labels;
    };
    EXPECT_EQ(shown(), "Type;Actions;");
    FieldInstance* edit = clickable->GetInfo(true);
    // Setting the number in the copy changes nothing yet; the component takes it in UpdateInfo,
    // which must run before the copy is freed.
    Field(edit, *clickable.Get(), "CLTP")->value.integer = 6;
    clickable->UpdateInfo(edit);
    Tvr::FreeDuplicatedFields(edit, description);
    EXPECT_EQ(clickable->GetClickType(), 6u);
    fields = clickable->GetInfo(false);
    // With type 6 the main sequence is shown as "Dragging Action" and no longer as "Actions", so
    // the two fields for it are not visible together.
    EXPECT_EQ(shown(), "Type;Drag Start Action;Dragging Action;Drag End Action;");
}

TEST_F(ComponentFieldEditTest, ObjectFieldsShowMissingObjectsAsMinusOneAndKeepThemWrittenBackAsShown)
{
    // Objects are added with a fixed identifier, so the stored references can be compared with
    // plain numbers such as 0x500.
    Handle<Tvr::GameObject> target = AddObject("Target", 0x500);
    Handle<Tvr::FocusableComponent> focusable = AddObject("Focus", 0x501)->AddComponent<Tvr::FocusableComponent>();
    focusable->SetNeighbour(Tvr::FocusableComponent::Next, 0x500);
    // No object has this identifier, so the reference points at nothing while its number is still
    // stored.
    focusable->SetNeighbour(Tvr::FocusableComponent::Previous, 0xDEAD);
    FieldInstance* fields = focusable->GetInfo(false);
    EXPECT_EQ(Field(fields, *focusable.Get(), "NFOC")->value.objectID, static_cast<int64_t>(target->GetUniqueID()));
    EXPECT_EQ(Field(fields, *focusable.Get(), "PFOC")->value.objectID, -1);
    // A neighbour that was never set shows -1 just like one whose object is missing. The field
    // alone can't tell them apart, so UpdateInfo has to consider what the component holds.
    EXPECT_EQ(Field(fields, *focusable.Get(), "UFOC")->value.objectID, -1);
    EXPECT_EQ(Field(fields, *focusable.Get(), "NFOC")->referenceMode, 2);
    // Hands the fields back untouched, as happens when some other field of the component is
    // edited.
    focusable->UpdateInfo(fields);
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Next), 0x500u);
    // Written back as shown, a missing neighbour keeps its identifier; one cleared from a shown object stores 0.
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Previous), 0xDEADu);
    fields = focusable->GetInfo(false);
    // Here -1 is a real change, because the field showed an object before; the neighbour is
    // cleared to 0.
    Field(fields, *focusable.Get(), "NFOC")->value.objectID = -1;
    focusable->UpdateInfo(fields);
    EXPECT_EQ(focusable->GetNeighbour(Tvr::FocusableComponent::Next), 0u);

    Handle<Tvr::ButtonComponent> button = AddObject("Button", 0x502)->AddComponent<Tvr::ButtonComponent>();
    button->GetIdleReference()->SetValue(0x500);
    // The button's references follow the same rule as the neighbours: shown as -1, yet kept as
    // 0xBEEF when written back.
    button->GetHoverReference()->SetValue(0xBEEF);
    fields = button->GetInfo(false);
    EXPECT_EQ(Field(fields, *button.Get(), "IDLE")->value.objectID, static_cast<int64_t>(target->GetUniqueID()));
    EXPECT_EQ(Field(fields, *button.Get(), "HOVR")->value.objectID, -1);
    EXPECT_EQ(Field(fields, *button.Get(), "CLAT")->value.identifier, button->GetActions()->GetUniqueID());
    button->UpdateInfo(fields);
    EXPECT_EQ(button->GetIdleReference()->GetValue(), 0x500u);
    // Written back as shown, a missing object keeps its reference: an undone delete brings the object back to it.
    EXPECT_EQ(button->GetHoverReference()->GetValue(), 0xBEEFu);

    Handle<Tvr::DraggableComponent> draggable = AddObject("Drag", 0x503)->AddComponent<Tvr::DraggableComponent>();
    fields = draggable->GetInfo(false);
    EXPECT_EQ(Field(fields, *draggable.Get(), "DRCR")->referenceMode, 3);
    // The way from field to component: the field takes the target's unique identifier, and the
    // region reference ends up with 0x500.
    Field(fields, *draggable.Get(), "DRCR")->value.objectID = static_cast<int64_t>(target->GetUniqueID());
    draggable->UpdateInfo(fields);
    EXPECT_EQ(draggable->GetRegionReference()->GetValue(), 0x500u);
}

TEST_F(ComponentFieldEditTest, ClipViewTakesTheFocalPointOnlyWhenItsFieldChanged)
{
    Handle<Tvr::GameObject> focal = AddObject("Focal", 0x600);
    Handle<Tvr::ClipViewComponent> clip = AddObject("Clip", 0x601)->AddComponent<Tvr::ClipViewComponent>();
    FieldInstance* fields = clip->GetInfo(true);
    const StructDescription& description = *clip->Describe();
    FieldInstance* focalField = Field(fields, *clip.Get(), "CFOC");
    focalField->value.objectID = static_cast<int64_t>(focal->GetUniqueID());
    // FocalKindWord gives a reference into the field itself, so the kind travels with the object
    // in one field and is taken or ignored together with it.
    Tvr::ClipViewComponent::FocalKindWord(*focalField) = 7;
    Field(fields, *clip.Get(), "CFTH")->value.number = -3.0f;
    // Only the feather is marked. The focal field has been changed too, but without its flag, so
    // the first UpdateInfo must pass it over.
    Field(fields, *clip.Get(), "CFTH")->modified = true;
    clip->UpdateInfo(fields);
    EXPECT_EQ(clip->GetFeather(), 0.0f) << "a negative feather from the inspector stores 0";
    EXPECT_EQ(clip->GetFocalPoint()->GetValue(), 0u) << "the focal field was not marked modified";

    // The same array is handed over again with nothing but the flag added; object and kind are now
    // both taken.
    focalField->modified = true;
    clip->UpdateInfo(fields);
    EXPECT_EQ(clip->GetFocalPoint()->GetValue(), 0x600u);
    EXPECT_EQ(clip->GetFocalPointKind(), 7);
    Tvr::FreeDuplicatedFields(fields, description);
    // Asks for new fields after the copy is freed, which shows that the kind was stored in the
    // component and is written out again.
    EXPECT_EQ(Tvr::ClipViewComponent::FocalKindWord(*Field(clip->GetInfo(false), *clip.Get(), "CFOC")), 7);
}

TEST_F(ComponentFieldEditTest, ActionLibraryFieldsRebuildTheListOnlyWhenEdited)
{
    Handle<Tvr::ActionLibraryComponent> library = MakeComponent<Tvr::ActionLibraryComponent>(mPool);
    library->AddAction("Open");
    library->AddAction("Close");
    // Kept to prove later that a rebuilt list holds this very sequence and not a new one with
    // equal content.
    const Handle<ActionSequence> close = library->GetActionByIndex(1);
    const StructDescription& description = *library->Describe();
    FieldInstance* fields = library->GetInfo(true);
    FieldInstance* names = Field(fields, *library.Get(), "NAME");
    FieldInstance* actions = Field(fields, *library.Get(), "ACTN");
    // Both arrays have one row per action, and row i of 'NAME' belongs to row i of 'ACTN'.
    ASSERT_EQ(names->entryCount, 2);
    EXPECT_STREQ(names->value.entries[1].value.text, "Close");
    EXPECT_EQ(actions->value.entries[1].value.identifier, close->GetUniqueID());

    // Unmodified: nothing changes, whatever the arrays hold.
    names->entryCount = 1;
    library->UpdateInfo(fields);
    EXPECT_EQ(library->GetActionCount(), 2);

    // 'ACTN' shorter than 'NAME': refused whole.
    names->entryCount = 3;
    names->value.entries[2].value.text = nullptr;
    names->modified = true;
    library->UpdateInfo(fields);
    EXPECT_EQ(library->GetActionCount(), 2);

    // A new row with identifier 0 gets a new empty sequence; the others keep theirs.
    actions->entryCount = 3;
    // The flag on 'NAME' is still set from the step before, and that is enough to have both arrays
    // taken.
    actions->value.entries[2].value.identifier = 0;
    library->UpdateInfo(fields);
    ASSERT_EQ(library->GetActionCount(), 3);
    // Existing rows are matched by identifier, so "Close" keeps its sequence and whatever actions
    // it holds.
    EXPECT_TRUE(library->GetActionByIndex(1).Equal(close));
    // The null text given for the new row is stored as an empty name.
    EXPECT_STREQ(library->GetNames()[2]->CString(), "");
    ASSERT_TRUE(library->GetActionByIndex(2).Valid());
    EXPECT_EQ(library->GetActionByIndex(2)->GetActionCount(), 0);
    // Row 2 was filled in by the test and not by GetInfo, so the counts go back to 2 before the
    // copy is freed.
    actions->entryCount = 2;
    names->entryCount = 2;
    Tvr::FreeDuplicatedFields(fields, description);
}

TEST_F(ComponentFieldEditTest, EmptyTextsLeaveTagAndNoteAndEffectColourWinsOverHue)
{
    Handle<Tvr::TagComponent> tag = MakeComponent<Tvr::TagComponent>(mPool);
    tag->SetTag("Enemy");
    FieldInstance* fields = tag->GetInfo(false);
    EXPECT_STREQ(Field(fields, *tag.Get(), "TAGS")->value.text, "Enemy");
    // An empty text does not clear the tag: after UpdateInfo it is still "Enemy". The same is
    // checked for the note below.
    Field(fields, *tag.Get(), "TAGS")->value.text = "";
    tag->UpdateInfo(fields);
    EXPECT_STREQ(tag->GetTag()->CString(), "Enemy");

    Handle<Tvr::NotesComponent> notes = MakeComponent<Tvr::NotesComponent>(mPool);
    notes->UpdateNotes("Keep");
    fields = notes->GetInfo(false);
    Field(fields, *notes.Get(), "NOTE")->value.text = "";
    notes->UpdateInfo(fields);
    EXPECT_STREQ(notes->GetNotes()->CString(), "Keep");

    Handle<Tvr::RenderEffectComponent> effect = MakeComponent<Tvr::RenderEffectComponent>(mPool);
    fields = effect->GetInfo(false);
    // Hue and colour describe the same setting and are both changed here. The colour is marked
    // modified and wins, so the hue becomes 0.25 and not 0.9.
    Field(fields, *effect.Get(), "RNCH")->value.number = 0.9f;
    // The colour's channels carry hue, saturation and value in this order, not red, green and
    // blue. The -0.5 arrives as it is, without being raised to 0.
    Field(fields, *effect.Get(), "RNCL")->value.color = Tvr::Color(0.25f, 0.5f, -0.5f, 1.0f);
    Field(fields, *effect.Get(), "RNCL")->modified = true;
    effect->UpdateInfo(fields);
    EXPECT_FLOAT_EQ(static_cast<float>(effect->GetHue().Get(mPool)), 0.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(effect->GetSaturation().Get(mPool)), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(effect->GetValue().Get(mPool)), -0.5f);
    // These fields are not a copy to be freed, so the flag set above is taken off again; left on,
    // the colour would still count as edited in that array.
    Tvr::ClearModified(fields, effect->Describe()->fieldCount);
}

#endif
