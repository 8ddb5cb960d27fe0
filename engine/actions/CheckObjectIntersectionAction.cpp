#include "engine/actions/CheckObjectIntersectionAction.h"

#include "engine/actions/ObjectActionSupport.h"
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
constexpr int32_t kType = MakeTypeID("ATCO");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kCOI1 = MakeTypeID("COI1");
constexpr int32_t kCOTY = MakeTypeID("COTY");
constexpr int32_t kCOI2 = MakeTypeID("COI2");
constexpr int32_t kCOTG = MakeTypeID("COTG");
constexpr int32_t kCOMO = MakeTypeID("COMO");
constexpr int32_t kCOMA = MakeTypeID("COMA");
constexpr int32_t kCHAN = MakeTypeID("CHAN");
constexpr int32_t kCOUL = MakeTypeID("COUL");
constexpr int32_t kCOAT = MakeTypeID("COAT");
constexpr int32_t kCOAF = MakeTypeID("COAF");
constexpr int32_t kOBJ1 = MakeTypeID("OBJ1");
constexpr int32_t kOBJ2 = MakeTypeID("OBJ2");
constexpr int32_t kCTAG = MakeTypeID("CTAG");
constexpr int32_t kACTN = MakeTypeID("ACTN");
constexpr int32_t kCAVR = MakeTypeID("CAVR");

constexpr int32_t kMaxTests = 256;
const char* const kCompareTo[] = {"A Specific Object", "Any Object with a Tag", "Multiple Objects"};
constexpr int32_t kSpecificOrTag[] = {0, 1};

const FieldInfo kFields[] = {
    MakeField(kWAIT, nullptr, FieldType::Boolean),
    MakeField(kCOI1, "First object", FieldType::ObjectReference),
    MakeField(kCOTY, "Compare To", FieldType::StringList, kCompareTo, 3),
    MakeField(kCOI2, "Second object", FieldType::ObjectReference, nullptr, 0, kCOTY, kShownWhenOff, 1),
    MakeField(kCOTG, "Tag", FieldType::String, nullptr, 0, kCOTY, kShownWhenOn, 1),
    MakeField(kCOMO, "Objects", FieldType::ObjectReference, nullptr, 0, kCOTY, kShownWhenTwo, 1, kMaxTests),
    MakeField(kCOMA, "Actions", FieldType::ActionObject, nullptr, 0, kCOTY, kShownWhenTwo, 1, kMaxTests),
    MakeField(kCHAN, "Assign overlapping object to channel", FieldType::ChannelList),
    MakeField(kCOUL, "Respect layer order", FieldType::Boolean, nullptr, 0, kCOTY, kShownWhenOn, 1),
    MakeField(kCOAT, "Action if overlapping", FieldType::ActionObject, nullptr, 0, kCOTY, kSpecificOrTag, 2),
    MakeField(kCOAF, "Action if not overlapping:", FieldType::ActionObject, nullptr, 0, kCOTY, kSpecificOrTag, 2),
};
const StructDescription sDescription = {kType, "Check If Objects Overlap",
                                        "Checks if the bounding regions of two objects overlap.",
                                        static_cast<int32_t>(std::size(kFields)), kFields};
const ActionDescription sInfo = {0, &sDescription, 6};

} // namespace

CheckObjectIntersectionAction::CheckObjectIntersectionAction() : Action(kType, sInfo) {}

Handle<ActionSequence> CheckObjectIntersectionAction::NewSequence() const
{
    return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
}

void CheckObjectIntersectionAction::Init()
{
    const int pool = GetPool();
    mHit = NewSequence();
    mMiss = NewSequence();
    mFirst = GameObjectReference::CreateMonitoredReference(0, pool);
    mSecond = GameObjectReference::CreateMonitoredReference(0, pool);
    MakeFields(sDescription);
    FieldInstance* fields = FieldsForInfo(false);
    ShowSequence(FindField(fields, sDescription, kCOAT), mHit);
    ShowSequence(FindField(fields, sDescription, kCOAF), mMiss);
}

void CheckObjectIntersectionAction::SetTag(const char* tag)
{
    Tvr::SetTag(mTag, mComparableTag, tag, GetPool());
}

CheckObjectIntersectionAction::ObjectTest& CheckObjectIntersectionAction::AddTest(uint64_t reference)
{
    mTests.push_back({NewSequence(), GameObjectReference::CreateMonitoredReference(reference, GetPool())});
    return mTests.back();
}

bool CheckObjectIntersectionAction::Complete()
{
    return SequenceIdle(mHit) && SequenceIdle(mMiss);
}

void CheckObjectIntersectionAction::Run()
{
    const int pool = GetPool();
    const Handle<GameObject> first = ResolveGameObjectReference(mFirst);
    Handle<GameObject> overlapping;
    Handle<ActionSequence> hitSequence = mHit;
    Handle<ActionSequence> missSequence = mMiss;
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
            std::stable_sort(candidates.begin(), candidates.end(), &Scene::LayerSort);
        }
        for (const Handle<GameObject>& candidate : candidates)
        {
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
    AssignFoundObject(pool, mChannel, overlapping);
    RunBranch(pool, hitSequence, "Objects Overlapped");
}

FieldInstance* CheckObjectIntersectionAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kWAIT)->value.boolean = true;
    ShowReference(FindField(fields, sDescription, kCOI1), mFirst, pool);
    ShowReference(FindField(fields, sDescription, kCOI2), mSecond, pool);
    FindField(fields, sDescription, kCOTY)->value.integer = mCompareTo;
    FindField(fields, sDescription, kCOTG)->value.text = mTag.Valid() ? mTag->CString() : "";
    FindField(fields, sDescription, kCHAN)->value.objectID =
        IndirectReferenceToObjectID(static_cast<uint64_t>(mChannel));
    FindField(fields, sDescription, kCOUL)->value.boolean = mRespectLayerOrder != 0;
    ShowSequence(FindField(fields, sDescription, kCOAT), mHit);
    ShowSequence(FindField(fields, sDescription, kCOAF), mMiss);
    FieldInstance* objects = FindField(fields, sDescription, kCOMO);
    FieldInstance* actions = FindField(fields, sDescription, kCOMA);
    const int count = std::min(static_cast<int>(mTests.size()), kMaxTests);
    for (FieldInstance* list : {objects, actions})
    {
        list->entryCount = list->value.entries != nullptr ? count : 0;
    }
    for (int i = 0; i < objects->entryCount; ++i)
    {
        ShowReference(&objects->value.entries[i], mTests[static_cast<size_t>(i)].object, pool);
    }
    for (int i = 0; i < actions->entryCount; ++i)
    {
        ShowSequence(&actions->value.entries[i], mTests[static_cast<size_t>(i)].sequence);
    }
    return FieldsForInfo(duplicate);
}

void CheckObjectIntersectionAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mCompareTo = FindField(fields, sDescription, kCOTY)->value.integer;
    TakeReference(FindField(fields, sDescription, kCOI1), mFirst);
    TakeReference(FindField(fields, sDescription, kCOI2), mSecond);
    mChannel =
        static_cast<int32_t>(ObjectIDToIndirectReference(FindField(fields, sDescription, kCHAN)->value.objectID));
    mRespectLayerOrder = FindField(fields, sDescription, kCOUL)->value.boolean ? 1 : 0;
    if (mCompareTo == AnyObjectWithTag)
    {
        const char* text = FindField(fields, sDescription, kCOTG)->value.text;
        SetText(mTag, text, pool);
        mTag->Trim();
        // A copy: the tag string is rewritten from this text.
        const std::string trimmed = mTag->CString();
        SetTag(trimmed.c_str());
    }
    const FieldInstance* objects = FindField(fields, sDescription, kCOMO);
    const FieldInstance* actions = FindField(fields, sDescription, kCOMA);
    const int count = actions->value.entries != nullptr ? std::clamp(actions->entryCount, 0, kMaxTests) : 0;
    std::vector<ObjectTest> tests;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t bound = actions->value.entries[i].value.identifier;
        // An element keeps the sequence it names, so removing one in the middle keeps the others'.
        auto found = std::find_if(mTests.begin(), mTests.end(),
                                  [bound](const ObjectTest& test)
                                  { return test.sequence.Valid() && test.sequence->GetUniqueID() == bound; });
        if (found != mTests.end())
        {
            tests.push_back(*found);
        }
        else
        {
            tests.push_back({NewSequence(), GameObjectReference::CreateMonitoredReference(0, pool)});
        }
    }
    mTests = std::move(tests);
    const int objectCount = objects->value.entries != nullptr ? std::min(objects->entryCount, count) : 0;
    for (int i = 0; i < objectCount; ++i)
    {
        TakeReference(&objects->value.entries[i], mTests[static_cast<size_t>(i)].object);
    }
}

void CheckObjectIntersectionAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    AddChildObjectReference(*archive.Get(), entry, kOBJ1, mFirst);
    AddChildObjectReference(*archive.Get(), entry, kOBJ2, mSecond);
    archive->AddValue(kCHAN, entry, mChannel);
    archive->AddValue(kCOUL, entry, uint8_t(mRespectLayerOrder != 0 ? 1 : 0));
    archive->AddValue(kCOTY, entry, mCompareTo);
    WriteTextChild(archive, kCTAG, entry, mTag);
    const int actions = archive->AddValue(kACTN, entry, uint8_t(0));
    mHit->Serialize(archive, actions, playerForm);
    mMiss->Serialize(archive, actions, playerForm);
    const int tests = archive->AddValue(kCOMO, entry, uint8_t(0));
    for (const ObjectTest& test : mTests)
    {
        const int element = archive->AddValue(kCAVR, tests, test.object->GetValue());
        test.sequence->Serialize(archive, element, playerForm);
    }
}

void CheckObjectIntersectionAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    if (archive->FindChildIDByType(kOBJ1, entry) < 0)
    {
        // The older layout: both references and the wait byte in the entry's own payload.
        uint64_t first = 0;
        uint64_t second = 0;
        uint8_t wait = 0;
        if (!archive->ReadValue(entry, first, 0) || !archive->ReadValue(entry, second, 8) ||
            !archive->ReadValue(entry, wait, 16))
        {
            return;
        }
        mFirst->SetValue(first);
        mSecond->SetValue(second);
        mWait = wait;
        if (mTag.Valid())
        {
            SetTag("");
        }
        ReadSequenceChild(archive, entry, 0, mHit);
        ReadSequenceChild(archive, entry, 1, mMiss);
        mChannel = 0;
        mRespectLayerOrder = 0;
        mCompareTo = SpecificObject;
        return;
    }
    mWait = (ReadChildBit(*archive.Get(), entry, kWAIT, false) != 0) ? 1 : 0;
    ReadChildObjectReference(*archive.Get(), entry, kOBJ1, mFirst);
    ReadChildObjectReference(*archive.Get(), entry, kOBJ2, mSecond);
    if (const char* tag = ReadTextChild(archive, kCTAG, entry))
    {
        SetTag(tag);
    }
    const int actions = archive->FindChildIDByType(kACTN, entry);
    ReadSequenceChild(archive, actions, 0, mHit);
    ReadSequenceChild(archive, actions, 1, mMiss);
    mChannel = ReadChildInt32(*archive.Get(), entry, kCHAN, 0);
    mRespectLayerOrder = (ReadChildBit(*archive.Get(), entry, kCOUL, false) != 0) ? 1 : 0;
    const int compareTo = archive->FindChildIDByType(kCOTY, entry);
    if (compareTo >= 0)
    {
        mCompareTo = 0;
        archive->ReadValue(compareTo, mCompareTo);
    }
    else
    {
        mCompareTo = mTag.Valid() ? AnyObjectWithTag : SpecificObject;
    }
    mTests.clear();
    const int tests = archive->FindChildIDByType(kCOMO, entry);
    const int count = tests >= 0 ? archive->GetChildCount(tests) : 0;
    for (int i = 0; i < count; ++i)
    {
        const int element = archive->GetChildID(tests, i);
        if (archive->GetType(element) != kCAVR)
        {
            continue;
        }
        uint64_t reference = 0;
        archive->ReadValue(element, reference);
        ObjectTest& test = AddTest(reference);
        ReadSequenceChild(archive, element, 0, test.sequence);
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
    return summary;
}
} // namespace Tvr
