/*
 * Takes a list of linked variables or of scene objects and shuffles, sorts, fills or randomizes
 * their values or positions. Run picks the list by mOperation; the runner for it gathers the
 * usable entries into local vectors, then switches on mMethod and writes the results back. The
 * settings table is the other half: its two custom rows store each list as numbered archive
 * entries, read it back from either of two record layouts and exchange it with the field display.
 * Object positions are worked out in world space and converted on each move.
 */
#include "engine/actions/ManipulateVariablesAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int32_t kV000 = MakeTypeID("V000");
constexpr int32_t kO000 = MakeTypeID("O000");
constexpr int32_t kVAR0 = MakeTypeID("VAR0");
constexpr int32_t kOBJ0 = MakeTypeID("OBJ0");

// The position of a name is the stored number: Run and the tests on mMethod and mAxis compare
// against these indexes, so reordering a table would change what existing records do.
const char* const kOperations[] = {"Variables", "Object Positions"};
const char* const kMethods[] = {"Shuffle", "Sort", "Fill", "Randomize"};
const char* const kAxes[] = {"X Position", "Y Position", "Both X and Y Positions"};
// Each condition array holds indexes into the tables above, for instance 2 for Fill in kMethods,
// and must follow any change there.
const int32_t kFill[] = {2};
const int32_t kRandomize[] = {3};
const int32_t kObjectsMode[] = {1};
const int32_t kVariablesMode[] = {0};

// Which list form a record holds: numbered entries (V000..., O000...), the older ten fixed slots
// (VAR0..., OBJ0...), or neither, which keeps both lists.
enum class ListForm
{
    Numbered,
    Slots,
    None,
};

ListForm ListFormOf(const SettingIO& io)
{
    const Archive& archive = *io.archive;
    // Both first tags are probed because one list may be empty: a record with only O000 still
    // counts as numbered, and its variables then read as an empty list. Numbered entries win if
    // both forms are present.
    if (archive.FindChildIDByType(kV000, io.entry) >= 0 || archive.FindChildIDByType(kO000, io.entry) >= 0)
    {
        return ListForm::Numbered;
    }
    return archive.FindChildIDByType(kVAR0, io.entry) >= 0 ? ListForm::Slots : ListForm::None;
}

// The entries of one list in the record, in order: its numbered entries from numbered on while they last,
// or the older form's ten slots from slot on (-1 for a missing one; older says which). False for a record of
// neither form, which keeps the list.
bool ListEntries(const SettingIO& io, int32_t numbered, int32_t slot, std::vector<int>& entries, bool& older)
{
    const ListForm form = ListFormOf(io);
    older = form == ListForm::Slots;
    for (int i = 0; form == ListForm::Numbered && i < ManipulateVariablesAction::kMaxEntries; ++i)
    {
        const int child = io.archive->FindChildIDByType(numbered + i, io.entry);
        // The first gap ends the list: with V000, V001 and V003 present, two entries are returned.
        if (child < 0)
        {
            break;
        }
        entries.push_back(child);
    }
    for (int i = 0; older && i < 10; ++i)
    {
        // The older form gives ten entries here whatever is missing; the callers drop the unused
        // ones.
        entries.push_back(io.archive->FindChildIDByType(slot + i, io.entry));
    }
    return form != ListForm::None;
}

// The value of that entry; the literal 0 when the entry is missing or short.
ValueReference ReadListValue(const SettingIO& io, int entry)
{
    ValueReference value(0.0);
    ValueReference::Info info;
    const bool found = io.archive->ReadValue(entry, info);
    value.DeserializeFromInfo(found ? &info : nullptr, io.pool);
    return value;
}

// An index below n, without the bias of a plain modulo.
int DrawIndex(int n)
{
    // The largest multiple of n not above RAND_MAX, below which each remainder is equally
    // frequent. With RAND_MAX 32767 and n 10 it is 32760, and draws from there up are repeated. n
    // must be at least 1, since zero would divide by zero.
    const int limit = (RAND_MAX / n) * n;
    int number = 0;
    do
    {
        number = std::rand();
    } while (number >= limit);
    return number % n;
}

// A fraction strictly between 0 and 1.
float DrawFraction()
{
    int number = 0;
    do
    {
        number = std::rand();
    } while (number > 2147483645);
    // Raises 0 to 1 so that the fraction cannot be 0; the smallest result is 1 / 2147483648.
    if (number < 2)
    {
        number = 1;
    }
    return static_cast<float>(number) / 2147483648.0f;
}

// Weighted mean of the bounds: t 0.25 between 10 and 20 gives 0.75 * 10 + 0.25 * 20 = 12.5. The
// bounds may come in either order.
float Lerp(float t, float low, float high)
{
    return (1.0f - t) * low + t * high;
}

// Callers work out world positions but the setter takes local ones, so each move has to go through
// this conversion.
void MoveTo(const Handle<GameObject>& object, const Vector2& world)
{
    object->SetLocalPosition(object->WorldToLocalSpace(world));
}
} // namespace

// The table is built once, on the first call, and serves every action of this kind, so the row
// callbacks capture nothing and get the action passed in.
const SettingTable<ManipulateVariablesAction>& ManipulateVariablesAction::Settings()
{
    using Kind = ManipulateVariablesAction;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        Setting<&Kind::mOperation>("MVTP").Choices("Operation", kOperations).WrittenAt(1),
        Setting<&Kind::mMethod>("MVFN").Choices("Method", kMethods),
        Setting<&Kind::mStart>("MVFS").Shown("Start Value", FieldType::Float).When("MVFN", kFill).WrittenAt(3),
        Setting<&Kind::mIncrement>("MVFI").Shown("Increment", FieldType::Float).When("MVFN", kFill).WrittenAt(4),
        Setting<&Kind::mRandomMin>("MVRM")
            .Shown("Random Min Value", FieldType::Float)
            .When("MVFN", kRandomize)
            .WrittenAt(5),
        Setting<&Kind::mRandomMax>("MVRE")
            .Shown("Random Max Value", FieldType::Float)
            .When("MVFN", kRandomize)
            .WrittenAt(6),
        // A record without the axis means the X position, whatever a new action starts with.
        SettingMissingAs<&Kind::mAxis, 0>("MVAX", 2).Choices("Axis", kAxes).When("MVTP", kObjectsMode).WrittenAt(2),
        // Each variable is its own entry, V000 on; only linked slots of the older form count.
        CustomSetting<Kind>(kV000)
            .ShownAs("VARS", "Variables", FieldType::Float)
            .When("MVTP", kVariablesMode)
            .ArraySize(kMaxEntries)
            .WrittenAt(7)
            .Resets([](Kind& kind, const Row&) { kind.mVariables.clear(); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // Tags count up from the row's own tag with the same addition ListEntries uses
                    // to find them. Literal entries are written too, so the list keeps its length
                    // and order.
                    for (size_t i = 0; i < kind.mVariables.size(); ++i)
                    {
                        io.archive->AddValue(tag + static_cast<int32_t>(i), parent,
                                             kind.mVariables[i].SerializeToInfo());
                    }
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    std::vector<int> entries;
                    bool older = false;
                    if (!ListEntries(io, kV000, kVAR0, entries, older))
                    {
                        return;
                    }
                    kind.mVariables.clear();
                    for (const int entry : entries)
                    {
                        const ValueReference value = ReadListValue(io, entry);
                        // In the numbered form a literal is a real entry and stays; in the older
                        // form it marks an unused slot. Ten slots with links in the first and
                        // fourth give a list of two.
                        if (!older || !value.IsLiteral())
                        {
                            kind.mVariables.push_back(value);
                        }
                    }
                })
            .Shows(
                [](const Kind& kind, const Row& self, FieldInstance& field, int)
                {
                    if (field.value.entries == nullptr)
                    {
                        return;
                    }
                    // The display array has a fixed capacity, so a longer list is shown only up to
                    // it.
                    field.entryCount = std::min(static_cast<int>(kind.mVariables.size()), field.entryCapacity);
                    for (int i = 0; i < field.entryCount; ++i)
                    {
                        FieldInstance* entry = &field.value.entries[i];
                        kind.mVariables[static_cast<size_t>(i)].InitFieldInstance(entry, &self.field);
                        entry->valueMode = 2;
                    }
                })
            .Applies(
                [](Kind& kind, const Row& self, const FieldInstance& field, int pool)
                {
                    if (field.value.entries == nullptr)
                    {
                        return;
                    }
                    // The clamp keeps the loop below inside the entries array and turns a negative
                    // count into an empty list. Added entries start as literal 0, and those past
                    // the count are dropped.
                    kind.mVariables.resize(static_cast<size_t>(std::clamp(field.entryCount, 0, field.entryCapacity)),
                                           ValueReference(0.0));
                    for (size_t i = 0; i < kind.mVariables.size(); ++i)
                    {
                        kind.mVariables[i].UpdateByFieldInstance(&field.value.entries[i], &self.field, pool);
                    }
                }),
        // Each object is its own entry, O000 on; only set slots of the older form count.
        CustomSetting<Kind>(kO000)
            .ShownAs("OBJS", "Objects", FieldType::ObjectReference)
            .When("MVTP", kObjectsMode)
            .ArraySize(kMaxEntries)
            .WrittenAt(8)
            .Resets([](Kind& kind, const Row&) { kind.mObjects.clear(); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    for (size_t i = 0; i < kind.mObjects.size(); ++i)
                    {
                        // An invalid handle is written as 0 rather than skipped: ListEntries stops
                        // at the first missing number, so a gap would cut off the objects after
                        // it.
                        const uint64_t value = kind.mObjects[i].Valid() ? kind.mObjects[i]->GetValue() : 0;
                        io.archive->AddValue(tag + static_cast<int32_t>(i), parent, value);
                    }
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int)
                {
                    std::vector<int> entries;
                    bool older = false;
                    if (!ListEntries(io, kO000, kOBJ0, entries, older))
                    {
                        return;
                    }
                    kind.mObjects.clear();
                    for (const int entry : entries)
                    {
                        uint64_t stored = 0;
                        io.archive->ReadValue(entry, stored);
                        // A stored 0 is an unused slot in the older form, but in the numbered form
                        // it is an entry without an object and keeps its place.
                        if (!older || stored != 0)
                        {
                            kind.AddObject(stored);
                        }
                    }
                })
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int pool)
                {
                    if (field.value.entries == nullptr)
                    {
                        return;
                    }
                    field.entryCount = std::min(static_cast<int>(kind.mObjects.size()), field.entryCapacity);
                    for (int i = 0; i < field.entryCount; ++i)
                    {
                        field.value.entries[i].value.objectID =
                            GetObjectIDFromReference(kind.mObjects[static_cast<size_t>(i)], pool);
                    }
                })
            .Applies(
                [](Kind& kind, const Row&, const FieldInstance& field, int)
                {
                    if (field.value.entries == nullptr)
                    {
                        return;
                    }
                    const size_t count = static_cast<size_t>(std::clamp(field.entryCount, 0, field.entryCapacity));
                    // Growing goes through AddObject because each entry needs a monitored
                    // reference of its own; a plain resize would add empty handles. The resize
                    // below can therefore only shrink the list.
                    while (kind.mObjects.size() < count)
                    {
                        kind.AddObject(0);
                    }
                    kind.mObjects.resize(count);
                    for (size_t i = 0; i < count; ++i)
                    {
                        ApplyShownObjectID(kind.mObjects[i], field.value.entries[i].value.objectID);
                    }
                }),
    };
    static const SettingTable<Kind> table(

        ActionFacts(kType), rows);
    return table;
}

void ManipulateVariablesAction::Init()
{
    ActionKind::Init();
    // Room for a full list is taken up front, so growing to kMaxEntries does not move the entries.
    mVariables.reserve(kMaxEntries);
    mObjects.reserve(kMaxEntries);
}

void ManipulateVariablesAction::AddObject(uint64_t referenceValue)
{
    mObjects.push_back(GameObjectReference::CreateMonitoredReference(referenceValue, GetPool()));
}

// An operation other than 0 or 1 does nothing.
void ManipulateVariablesAction::Run()
{
    if (mOperation == 0)
    {
        RunVariableManipulation();
    }
    else if (mOperation == 1)
    {
        RunObjectManipulation();
    }
}

void ManipulateVariablesAction::RunVariableManipulation()
{
    const int pool = GetPool();
    std::vector<ValueReference*> linked;
    std::vector<double> values;
    for (ValueReference& entry : mVariables)
    {
        // A literal has no variable to write to, so it is left out before the method runs. linked
        // and values match index for index, and the methods change only the copies until the
        // write-back.
        if (!entry.IsLiteral())
        {
            linked.push_back(&entry);
            values.push_back(entry.Get(pool));
        }
    }
    const int n = static_cast<int>(values.size());
    switch (mMethod)
    {
    case 0:
        // Swaps the last open place with a random one at or before it, then shortens the open
        // range. Three values take two rounds, k 3 and k 2; a single value has nothing to swap
        // with.
        for (int k = n; k >= 2; --k)
        {
            std::swap(values[static_cast<size_t>(k - 1)], values[static_cast<size_t>(DrawIndex(k))]);
        }
        break;
    case 1:
        std::sort(values.begin(), values.end());
        break;
    case 2:
    {
        const double start = mStart.Get(pool);
        const double increment = mIncrement.Get(pool);
        for (int i = 0; i < n; ++i)
        {
            // Multiplying instead of adding repeatedly keeps rounding errors from building up.
            // Start 10 and increment 5 give 10, 15 and 20; literals in between use up no step.
            values[static_cast<size_t>(i)] = start + static_cast<double>(i) * increment;
        }
        break;
    }
    case 3:
    {
        const float low = static_cast<float>(mRandomMin.Get(pool));
        const float high = static_cast<float>(mRandomMax.Get(pool));
        for (double& value : values)
        {
            value = Lerp(DrawFraction(), low, high);
        }
        break;
    }
    default:
        // Leaves before the write-back, so an unknown method touches no variable.
        return;
    }
    for (size_t i = 0; i < linked.size(); ++i)
    {
        linked[i]->Set(values[i], pool);
    }
}

void ManipulateVariablesAction::RunObjectManipulation()
{
    const int pool = GetPool();
    std::vector<Handle<GameObject>> objects;
    for (const Handle<GameObjectReference>& reference : mObjects)
    {
        // Objects that cannot be resolved drop out here and the rest close up, taking consecutive
        // fill steps and sort places.
        Handle<GameObject> object = ResolveGameObjectReference(reference);
        if (object.Valid())
        {
            objects.push_back(object);
        }
    }
    const int n = static_cast<int>(objects.size());
    switch (mMethod)
    {
    case 0:
        for (int k = n; k >= 2; --k)
        {
            const int j = DrawIndex(k);
            const Handle<GameObject>& a = objects[static_cast<size_t>(k - 1)];
            const Handle<GameObject>& b = objects[static_cast<size_t>(j)];
            // The object drew its own place, so there is nothing to exchange.
            if (j == k - 1)
            {
                continue;
            }
            // Both positions are read before either object moves, as the first move would
            // overwrite what the second needs. With one axis chosen only that coordinate is
            // exchanged: on X, (1, 2) and (5, 6) become (5, 2) and (1, 6).
            const Vector2 pa = a->GetPosition();
            const Vector2 pb = b->GetPosition();
            if (mAxis == 2)
            {
                MoveTo(a, pb);
                MoveTo(b, pa);
            }
            else if (mAxis == 0)
            {
                MoveTo(a, {pb.x, pa.y});
                MoveTo(b, {pa.x, pb.y});
            }
            else if (mAxis == 1)
            {
                MoveTo(a, {pa.x, pb.y});
                MoveTo(b, {pb.x, pa.y});
            }
        }
        break;
    case 1:
    {
        // Positions are all collected before any object moves, then handed out in list order, so
        // the first object gets the lowest one.
        std::vector<Vector2> positions;
        for (const Handle<GameObject>& object : objects)
        {
            positions.push_back(object->GetPosition());
        }
        // A position travels as a whole even when one axis decides the order: on X, objects at (3,
        // 1) and (2, 9) end at (2, 9) and (3, 1). An axis above 2 skips the sort, and each object
        // gets its own position back.
        if (mAxis <= 2)
        {
            const uint32_t axis = mAxis;
            std::sort(positions.begin(), positions.end(),
                      [axis](const Vector2& a, const Vector2& b)
                      {
                          if (axis == 0)
                          {
                              return a.x < b.x;
                          }
                          if (axis == 1)
                          {
                              return a.y < b.y;
                          }
                          // Squared distance from the world origin orders like the distance
                          // without a square root: (3, 4) gives 25 and comes before (6, 0) with
                          // 36.
                          return a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y;
                      });
        }
        for (int i = 0; i < n; ++i)
        {
            MoveTo(objects[static_cast<size_t>(i)], positions[static_cast<size_t>(i)]);
        }
        break;
    }
    case 2:
    {
        const float start = static_cast<float>(mStart.Get(pool));
        const float increment = static_cast<float>(mIncrement.Get(pool));
        // The axis limits only the step; the start goes into both coordinates. On X, start 10 and
        // increment 5 give (10, 10), (15, 10), (20, 10).
        Vector2 step{increment, increment};
        if (mAxis == 0)
        {
            step.y = 0.0f;
        }
        else if (mAxis == 1)
        {
            step.x = 0.0f;
        }
        for (int i = 0; i < n; ++i)
        {
            const float f = static_cast<float>(i);
            MoveTo(objects[static_cast<size_t>(i)], {start + f * step.x, start + f * step.y});
        }
        break;
    }
    case 3:
    {
        const float low = static_cast<float>(mRandomMin.Get(pool));
        const float high = static_cast<float>(mRandomMax.Get(pool));
        for (const Handle<GameObject>& object : objects)
        {
            // Both coordinates are drawn whatever the axis, each with its own fraction, so objects
            // spread over a square and not along its diagonal. The coordinate not chosen is then
            // put back to its current value.
            const float x = Lerp(DrawFraction(), low, high);
            const float y = Lerp(DrawFraction(), low, high);
            Vector2 p{x, y};
            const Vector2 current = object->GetPosition();
            if (mAxis == 1)
            {
                p.x = current.x;
            }
            else if (mAxis == 0)
            {
                p.y = current.y;
            }
            MoveTo(object, p);
        }
        break;
    }
    default:
        break;
    }
}

Handle<StringObject> ManipulateVariablesAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The setters accept any number, so the method and the axis are checked before they index a
    // table.
    const char* method = mMethod < 4 ? kMethods[mMethod] : "Unknown method";
    if (mOperation == 1)
    {
        // The count is the length of the list, including entries Run would skip: three objects
        // sorted on X read "Sort 3 X Position".
        summary->Format("%s %d %s", method, static_cast<int>(mObjects.size()), mAxis < 3 ? kAxes[mAxis] : "Positions");
    }
    else
    {
        summary->Format("%s %d %s", method, static_cast<int>(mVariables.size()), "Variables");
    }
    return summary;
}
} // namespace Tvr
