/*
 * Looks for a tag on the top-most tagged object lying under a given object, or on that object
 * itself, and starts one of two sequences by the result. Settings fills in the mode, object, tag
 * and channel; Run makes the decision, and Complete holds until both sequences are idle. Init has
 * to come first, because it creates those sequences.
 */
#include "engine/actions/CheckTagUnderObjectAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{

const char* const kModes[] = {"Check for tags under an object", "Check an object's tag"};
} // namespace

const SettingTable<CheckTagUnderObjectAction>& CheckTagUnderObjectAction::Settings()
{
    using Kind = CheckTagUnderObjectAction;
    using Row = SettingRow<Kind>;
    // WrittenAt sets the order in the record apart from the row order: OBJ1, CHAN, MODE, CTAG,
    // ACTN for 1 to 5.
    static const Row rows[] = {
        // The action always holds its sequence: the flag shows as set and is never taken from the field.
        Setting<&Kind::mWait>("WAIT").Shown(nullptr, FieldType::Boolean).Flags(kSettingLowBit).ShownSet(),
        Setting<&Kind::mMode>("MODE", TagsUnderObject).Choices("Mode", kModes).WrittenAt(3),
        Setting<&Kind::mObject>("OBJ1").ShownAs("COI1", "Object", FieldType::ObjectReference).WrittenAt(1),
        // The tag as typed (trimmed) and its comparable copy; a record without a tag keeps it.
        TrimmedTagSetting<&Kind::mTag, &Kind::SetTag>("CTAG").ShownAs("COTG", "Tag", FieldType::String).WrittenAt(4),
        ChannelSetting<&Kind::mChannel>("CHAN", "Assign overlapping object to channel")
            .When("MODE", kShownWhenOff)
            .WrittenAt(2),
        SequenceField<&Kind::mFound>("COAT", "Action if overlapping"),
        SequenceField<&Kind::mNotFound>("COAF", "Action if not overlapping:"),
        ActionSequencesSetting<Kind, &Kind::mFound, &Kind::mNotFound>("ACTN").WrittenAt(5),
    };
    static const SettingTable<Kind> table(ActionFacts(kType), rows);
    return table;
}

void CheckTagUnderObjectAction::Init()
{
    const int pool = GetPool();
    mFound = ActionSequence::Create(pool);
    mNotFound = ActionSequence::Create(pool);
    ActionKind::Init();
}

void CheckTagUnderObjectAction::SetTag(const char* tag)
{
    // Keeps the typed tag and its comparable copy in step; Run tests for text in the first and
    // matches objects against the second.
    Tvr::SetTag(mTag, mComparableTag, tag, GetPool());
}

bool CheckTagUnderObjectAction::Complete()
{
    return SequenceIdle(mFound) && SequenceIdle(mNotFound);
}

void CheckTagUnderObjectAction::Run()
{
    const int pool = GetPool();
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    bool found = false;
    // Without an object or a tag text the answer stays false, so the not-found branch runs.
    if (object.Valid() && HasText(mTag))
    {
        if (mMode == TagsUnderObject)
        {
            std::vector<Handle<GameObject>> candidates;
            FindTaggedObjects(FindCurrentScene(pool), candidates);
            std::stable_sort(candidates.begin(), candidates.end(), &Scene::LayerSort);
            for (const Handle<GameObject>& candidate : candidates)
            {
                // With the object on layer 5, candidates on 6 and 5 are skipped, which also rules
                // out the object itself. If one on 4 overlaps, it settles the answer and one on 2
                // is not reached.
                if (candidate->GetLayer() >= object->GetLayer() || !CheckOverlap(object, candidate))
                {
                    continue;
                }
                // The top-most tagged object under it decides, even when one further down has the tag.
                found = ObjectHasTag(*candidate.Get(), mComparableTag);
                if (found)
                {
                    // Done before the found branch starts below, so that its actions can use the
                    // object.
                    AssignFoundObject(pool, mChannel, candidate);
                }
                break;
            }
        }
        else
        {
            // Any mode other than TagsUnderObject ends up here; nothing is assigned to the
            // channel.
            found = ObjectHasTag(*object.Get(), mComparableTag);
        }
    }
    if (found)
    {
        RunBranch(pool, mFound, "Tag Found Under Object");
    }
    else
    {
        RunBranch(pool, mNotFound, "Tag Not Found Under Object");
    }
}

Handle<StringObject> CheckTagUnderObjectAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("If the top-most tagged object under %s has the tag '%s'...", GetGameObjectReferenceName(mObject),
                    HasText(mTag) ? mTag->CString() : "????");
    return summary;
}
} // namespace Tvr
