/*
 * Tests whether one object overlaps a second object, an object with a given tag, or one of a list
 * of objects, and starts a sequence to suit the result. Settings ties the members to record
 * entries and edited fields, and its rows rely on their reading order: the branch sequences come
 * before the tests, and the tag before the mode. Run resolves the object references anew on each
 * call, picks the sequence and passes it to RunBranch. Init has to come first, because it creates
 * the hit and miss sequences that the rest works with.
 */
#include "engine/actions/CheckObjectIntersectionAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kCOMO = MakeTypeID("COMO");
constexpr int32_t kCOAT = MakeTypeID("COAT");
constexpr int32_t kCOAF = MakeTypeID("COAF");
// Both the first object's tag and the sign of the newer layout: a record without this child is
// taken for the older one.
constexpr int32_t kOBJ1 = MakeTypeID("OBJ1");
constexpr int32_t kCAVR = MakeTypeID("CAVR");

// The size of the two list fields, and the limit on the number of tests that ApplyTests accepts.
constexpr int32_t kMaxTests = 256;
const char* const kCompareTo[] = {"A Specific Object", "Any Object with a Tag", "Multiple Objects"};
// The modes that show the two shared branch fields. In mode 2 each test shows a sequence of its
// own in the "COMA" list.
constexpr int32_t kSpecificOrTag[] = {0, 1};

using Kind = CheckObjectIntersectionAction;
using Row = SettingRow<Kind>;

// A record of the newer layout has its settings as children; the older one kept both references and the
// wait byte in the entry's own data (at 0, 8 and 16) and its two sequences straight below the entry. A
// plain setting reads from a record of the newer layout only; the older one is read by its own row.
constexpr auto NewerLayout = &RecordHolds<kOBJ1>;
} // namespace

const SettingTable<CheckObjectIntersectionAction>& CheckObjectIntersectionAction::Settings()
{
    // Rows stand in reading order, while WrittenAt sets the order in the record separately: OBJ1,
    // OBJ2, CHAN, COUL, COTY, CTAG, ACTN, COMO for 1 to 8. Moving a row can therefore change what
    // is already loaded when it is read, without changing its numbered place in the record.
    static const Row rows[] = {
        // The action always holds its sequence: the flag shows as set and is never taken from the field.
        Setting<&Kind::mWait>("WAIT")
            .Shown(nullptr, FieldType::Boolean)
            .Flags(kSettingLowBit)
            .Reads(&ReadInCurrentForm<kOBJ1, &Setting<&Kind::mWait>>)
            .ShownSet(),
        Setting<&Kind::mFirst>(kOBJ1)
            .ShownAs("COI1", "First object", FieldType::ObjectReference)
            .WrittenAt(1)
            .Reads(&ReadInCurrentForm<kOBJ1, &Setting<&Kind::mFirst>>),
        // Read by its own row below, after the tag.
        Setting<&Kind::mCompareTo>("COTY", SpecificObject)
            .Choices("Compare To", kCompareTo)
            .WrittenAt(5)
            .Reads(nullptr),
        Setting<&Kind::mSecond>("OBJ2")
            .ShownAs("COI2", "Second object", FieldType::ObjectReference)
            .When("COTY", kShownWhenOff)
            .WrittenAt(2)
            .Reads(&ReadInCurrentForm<kOBJ1, &Setting<&Kind::mSecond>>),
        // The tag as typed and its comparable copy; a record without a tag keeps it. The field is taken
        // only in tag mode, trimmed.
        CustomSetting<Kind>("CTAG")
            .ShownAs("COTG", "Tag", FieldType::String)
            .When("COTY", kShownWhenOn)
            .WrittenAt(6)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    WriteTextChild(io.archive, tag, parent, kind.mTag);
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    const char* tag = NewerLayout(io) ? io.archive->GetString(index) : nullptr;
                    // Null stands for an older record as well as for a newer one without this
                    // text. The tag is left alone in both cases; for an older record the payload
                    // row deals with it.
                    if (tag != nullptr)
                    {
                        kind.SetTag(tag);
                    }
                })
            .Shows(ShowText<&Kind::mTag>)
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int pool)
                {
                    if (kind.mCompareTo != AnyObjectWithTag)
                    {
                        return;
                    }
                    // The text is trimmed in place first and then goes through SetTag, so that the
                    // comparable copy is made from the trimmed text too.
                    SetText(kind.mTag, field.value.text, pool);
                    kind.mTag->Trim();
                    // A copy: the tag string is rewritten from this text.
                    const std::string trimmed = kind.mTag->CString();
                    kind.SetTag(trimmed.c_str());
                }),
        // Read before the tests, so that their sequences are made after these are filled.
        ActionSequencesSetting<Kind, &Kind::mHit, &Kind::mMiss>("ACTN").WrittenAt(7).Reads(
            [](Kind& kind, const Row& self, const SettingIO& io, int index)
            {
                // An older record keeps its sequences straight below the entry, where the payload
                // row picks them up.
                if (NewerLayout(io))
                {
                    // Builds a plain row with the same tag just to borrow its standard reader.
                    // This row's own reader is this lambda, so calling it through self would never
                    // end.
                    ActionSequencesSetting<Kind, &Kind::mHit, &Kind::mMiss>(self.tag).read(kind, self, io, index);
                }
            }),
        // Each test is an entry holding its object's reference value, with its sequence below it, under
        // one marker; a record of the newer layout without the marker has no tests.
        CustomSetting<Kind>(kCOMO)
            .Shown("Objects", FieldType::ObjectReference)
            .When("COTY", kShownWhenTwo)
            .ArraySize(kMaxTests)
            .WrittenAt(8)
            .Resets([](Kind& kind, const Row&) { kind.mTests.clear(); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // The marker is written even for an empty list, and the tests hang below it;
                    // its own value of 0 is not read back.
                    const int tests = io.archive->AddValue(tag, parent, uint8_t{0});
                    for (const ObjectTest& test : kind.mTests)
                    {
                        // Neither handle is tested here, because tests enter the list only through
                        // AddTest and ApplyTests, which create a sequence and a reference for each
                        // new one.
                        const int element = io.archive->AddValue(kCAVR, tests, test.object->GetValue());
                        test.sequence->Serialize(io.archive, element, io.forPlay);
                    }
                    return tests;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    if (!NewerLayout(io))
                    {
                        return;
                    }
                    const Archive& archive = *io.archive;
                    kind.mTests.clear();
                    // A negative index means that the record has no marker, so the list stays as
                    // empty as it was just made.
                    const int count = index >= 0 ? archive.GetChildCount(index) : 0;
                    for (int i = 0; i < count; ++i)
                    {
                        const int element = archive.GetChildID(index, i);
                        // Children of another type are passed over, so a test's position in the
                        // list can be lower than its child position.
                        if (archive.GetType(element) != kCAVR)
                        {
                            continue;
                        }
                        uint64_t reference = 0;
                        archive.ReadValue(element, reference);
                        // This reference holds only until the next AddTest, which may move the
                        // vector's storage, so the sequence is read into it within the same pass.
                        ObjectTest& test = kind.AddTest(reference);
                        ReadSequenceAt(io.archive, element, 0, test.sequence);
                    }
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int pool)
                {
                    // Without an element array nothing is shown. Otherwise the count is capped at
                    // the array size, as the loop below writes one element for each test.
                    field.entryCount =
                        field.value.entries != nullptr ? std::min(static_cast<int>(kind.mTests.size()), kMaxTests) : 0;
                    for (int i = 0; i < field.entryCount; ++i)
                    {
                        ShowReference(&field.value.entries[i], kind.mTests[static_cast<size_t>(i)].object, pool);
                    }
                }),
        // Taken in together with the objects beside it.
        CustomSetting<Kind>(0)
            .ShownAs("COMA", "Actions", FieldType::ActionObject)
            .When("COTY", kShownWhenTwo)
            .ArraySize(kMaxTests)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int)
                {
                    // Counted in the same way as the objects field, so that element i of both
                    // lists belongs to test i; ApplyTests relies on this pairing.
                    field.entryCount =
                        field.value.entries != nullptr ? std::min(static_cast<int>(kind.mTests.size()), kMaxTests) : 0;
                    for (int i = 0; i < field.entryCount; ++i)
                    {
                        ShowSequence(&field.value.entries[i], kind.mTests[static_cast<size_t>(i)].sequence);
                    }
                })
            .Applies([](Kind& kind, const Row& self, const FieldInstance& field, int)
                     { kind.ApplyTests(*SiblingField(self, field, kCOMO), field); }),
        ChannelSetting<&Kind::mChannel>("CHAN", "Assign overlapping object to channel")
            .WrittenAt(3)
            .Reads(&ReadInCurrentForm<kOBJ1, &Setting<&Kind::mChannel>>),
        Setting<&Kind::mRespectLayerOrder>("COUL")
            .Shown("Respect layer order", FieldType::Boolean)
            .When("COTY", kShownWhenOn)
            .Flags(kSettingLowBit)
            .WrittenAt(4)
            .Reads(&ReadInCurrentForm<kOBJ1, &Setting<&Kind::mRespectLayerOrder>>),
        SequenceField<&Kind::mHit>(kCOAT, "Action if overlapping").When("COTY", kSpecificOrTag),
        SequenceField<&Kind::mMiss>(kCOAF, "Action if not overlapping:").When("COTY", kSpecificOrTag),
        // A record without the mode takes it from the tag: tag mode when the action has one.
        CustomSetting<Kind>("COTY").Reads(
            [](Kind& kind, const Row&, const SettingIO& io, int index)
            {
                if (!NewerLayout(io))
                {
                    return;
                }
                if (index >= 0)
                {
                    // Cleared first, so that the action's earlier mode is gone whatever the read
                    // yields.
                    kind.mCompareTo = 0;
                    io.archive->ReadValue(index, kind.mCompareTo);
                }
                else
                {
                    // Relies on the "CTAG" row having been read already. Only the handle is
                    // tested, so a tag string without text still selects tag mode.
                    kind.mCompareTo = kind.mTag.Valid() ? AnyObjectWithTag : SpecificObject;
                }
            }),
        // The older layout, read whole; a record too short for it changes nothing. It had no tag, mode,
        // channel or test list: those go back to none, the test list stays.
        CustomSetting<Kind>(kSettingPayload)
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    uint64_t first = 0;
                    uint64_t second = 0;
                    uint8_t wait = 0;
                    // The values go into locals and the reads stop at the first failure, so the
                    // action is touched only once all 8 + 8 + 1 = 17 bytes have been read. An
                    // entry of 16 bytes fails at the wait byte and changes nothing.
                    if (NewerLayout(io) || !io.archive->ReadValue(index, first, 0) ||
                        !io.archive->ReadValue(index, second, 8) || !io.archive->ReadValue(index, wait, 16))
                    {
                        return;
                    }
                    kind.mFirst->SetValue(first);
                    kind.mSecond->SetValue(second);
                    kind.mWait = wait;
                    if (kind.mTag.Valid())
                    {
                        kind.SetTag("");
                    }
                    // In this layout position alone tells the sequences apart: 0 is the hit
                    // branch, 1 the miss branch.
                    ReadSequenceAt(io.archive, index, 0, kind.mHit);
                    ReadSequenceAt(io.archive, index, 1, kind.mMiss);
                    kind.mChannel = 0;
                    kind.mRespectLayerOrder = 0;
                    kind.mCompareTo = SpecificObject;
                }),
    };
    static const SettingTable<Kind> table(ActionFacts(kType), rows);
    return table;
}

void CheckObjectIntersectionAction::Init()
{
    const int pool = GetPool();
    // Both sequences are made before the base Init and before their fields are filled in, so that
    // valid handles are there to show.
    mHit = ActionSequence::Create(pool);
    mMiss = ActionSequence::Create(pool);
    ActionKind::Init();
    // The sequence fields name their sequences from the start.
    FieldInstance* fields = FieldsForInfo(false);
    const StructDescription& description = *Settings().Description();
    ShowSequence(FindField(fields, description, kCOAT), mHit);
    ShowSequence(FindField(fields, description, kCOAF), mMiss);
}

void CheckObjectIntersectionAction::SetTag(const char* tag)
{
    // The qualifier is needed because this method hides the free function of the same name. Change
    // the tag through here rather than through mTag alone: Run matches objects against the
    // comparable copy.
    Tvr::SetTag(mTag, mComparableTag, tag, GetPool());
}

CheckObjectIntersectionAction::ObjectTest& CheckObjectIntersectionAction::AddTest(uint64_t reference)
{
    // The values follow the member order of ObjectTest, sequence first. The returned reference is
    // good only until the list next grows or is replaced.
    mTests.push_back(
        {ActionSequence::Create(GetPool()), GameObjectReference::CreateMonitoredReference(reference, GetPool())});
    return mTests.back();
}

bool CheckObjectIntersectionAction::Complete()
{
    // Either branch may be the one that was started, so both have to be idle.
    return SequenceIdle(mHit) && SequenceIdle(mMiss);
}

void CheckObjectIntersectionAction::Run()
{
    const int pool = GetPool();
    const Handle<GameObject> first = ResolveGameObjectReference(mFirst);
    Handle<GameObject> overlapping;
    // The shared branches are the starting choice; a hit in the list mode puts the test's own
    // sequence in place of mHit.
    Handle<ActionSequence> hitSequence = mHit;
    Handle<ActionSequence> missSequence = mMiss;
    // Stays false when no case below applies, such as an unknown mode, or tag mode with no tag
    // text or no first object. The action then takes the miss branch.
    bool hit = false;

    if (mCompareTo == SpecificObject)
    {
        const Handle<GameObject> second = ResolveGameObjectReference(mSecond);
        if (CheckOverlap(first, second))
        {
            overlapping = second;
            hit = true;
        }
    }
    else if (mCompareTo == AnyObjectWithTag && HasText(mTag) && first.Valid())
    {
        std::vector<Handle<GameObject>> candidates;
        FindTaggedObjects(FindCurrentScene(pool), candidates);
        const bool layered = mRespectLayerOrder != 0;
        if (layered)
        {
            // The search stops at the first match, so this order decides which object is found.
            // The stable sort keeps objects that compare equal in the order they were collected.
            std::stable_sort(candidates.begin(), candidates.end(), &Scene::LayerSort);
        }
        for (const Handle<GameObject>& candidate : candidates)
        {
            // Only objects on a lower layer count: with the first object on layer 5, candidates on
            // 5 and 7 are skipped and one on 4 is tested.
            if (layered && candidate->GetLayer() >= first->GetLayer())
            {
                continue;
            }
            // A candidate carrying the tag twice is still tested once.
            if (ObjectHasTag(*candidate.Get(), mComparableTag) && CheckOverlap(first, candidate))
            {
                overlapping = candidate;
                hit = true;
                break;
            }
        }
    }
    else if (mCompareTo == MultipleObjects)
    {
        // The first overlapping test in list order wins. If tests 1 and 2 both overlap, the
        // sequence of test 1 is chosen and test 2 is not looked at.
        for (const ObjectTest& test : mTests)
        {
            const Handle<GameObject> object = ResolveGameObjectReference(test.object);
            if (CheckOverlap(first, object))
            {
                overlapping = object;
                hitSequence = test.sequence;
                missSequence = Handle<ActionSequence>();
                hit = true;
                break;
            }
        }
    }

    if (!hit)
    {
        RunBranch(pool, missSequence, "Objects Not Overlapped");
        return;
    }
    // A branch still running is neither restarted nor re-pointed at another object.
    if (!hitSequence.Valid() || !SequenceIdle(hitSequence))
    {
        return;
    }
    // Assigned before the branch starts, so that its first action can already work with the
    // object.
    AssignFoundObject(pool, mChannel, overlapping);
    RunBranch(pool, hitSequence, "Objects Overlapped");
}

void CheckObjectIntersectionAction::ApplyTests(const FieldInstance& objects, const FieldInstance& actions)
{
    const int pool = GetPool();
    // The actions field alone sets the new length. A missing array or a negative count gives an
    // empty list.
    const int count = actions.value.entries != nullptr ? std::clamp(actions.entryCount, 0, kMaxTests) : 0;
    std::vector<ObjectTest> tests;
    for (int i = 0; i < count; ++i)
    {
        // This is the unique ID of a sequence. With tests holding sequences 11, 12 and 13, a field
        // listing 11 and 13 keeps the first and third test and drops the second.
        const uint64_t bound = actions.value.entries[i].value.identifier;
        // An element keeps the sequence it names, so removing one in the middle keeps the others'.
        auto found = std::find_if(mTests.begin(), mTests.end(),
                                  [bound](const ObjectTest& test)
                                  { return test.sequence.Valid() && test.sequence->GetUniqueID() == bound; });
        if (found != mTests.end())
        {
            // Copied rather than moved, so that mTests stays whole for the searches of later
            // elements.
            tests.push_back(*found);
        }
        else
        {
            // An ID that matches no test makes a new one, with a fresh sequence and a reference
            // value of 0 until the objects below are taken in.
            tests.push_back({ActionSequence::Create(pool), GameObjectReference::CreateMonitoredReference(0, pool)});
        }
    }
    // Replaced only after the last search, because the old list is what the IDs are looked up in.
    mTests = std::move(tests);
    // Objects beyond the new length are ignored. With three tests and two objects, the third test
    // keeps the reference it came with.
    const int objectCount = objects.value.entries != nullptr ? std::min(objects.entryCount, count) : 0;
    for (int i = 0; i < objectCount; ++i)
    {
        TakeReference(&objects.value.entries[i], mTests[static_cast<size_t>(i)].object);
    }
}

Handle<StringObject> CheckObjectIntersectionAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* first = GetGameObjectReferenceName(mFirst);
    if (mCompareTo == SpecificObject)
    {
        // The second name is copied: both come from one lookup that may share storage.
        const std::string second = GetGameObjectReferenceName(mSecond);
        summary->Format("If %s overlaps with %s...", first, second.c_str());
    }
    else if (mCompareTo == AnyObjectWithTag && HasText(mTag))
    {
        summary->Format("If %s overlaps with any object with the tag '%s'...", first, mTag->CString());
    }
    else if (mCompareTo == MultipleObjects)
    {
        summary->Format("If %s overlaps with any of %d objects...", first, static_cast<int>(mTests.size()));
    }
    // If none of the cases applies, as in tag mode without text, the string goes back just as
    // SummaryText gave it.
    return summary;
}
} // namespace Tvr
