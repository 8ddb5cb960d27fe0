#include "engine/actions/ManipulateVariablesAction.h"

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

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATMV");
constexpr int32_t kMVTP = MakeTypeID("MVTP");
constexpr int32_t kMVFN = MakeTypeID("MVFN");
constexpr int32_t kMVFS = MakeTypeID("MVFS");
constexpr int32_t kMVFI = MakeTypeID("MVFI");
constexpr int32_t kMVRM = MakeTypeID("MVRM");
constexpr int32_t kMVRE = MakeTypeID("MVRE");
constexpr int32_t kMVAX = MakeTypeID("MVAX");
constexpr int32_t kVARS = MakeTypeID("VARS");
constexpr int32_t kOBJS = MakeTypeID("OBJS");
constexpr int32_t kV000 = MakeTypeID("V000");
constexpr int32_t kO000 = MakeTypeID("O000");
constexpr int32_t kVAR0 = MakeTypeID("VAR0");
constexpr int32_t kOBJ0 = MakeTypeID("OBJ0");

const char* const kOperations[] = {"Variables", "Object Positions"};
const char* const kMethods[] = {"Shuffle", "Sort", "Fill", "Randomize"};
const char* const kAxes[] = {"X Position", "Y Position", "Both X and Y Positions"};
const int32_t kFill[] = {2};
const int32_t kRandomize[] = {3};
const int32_t kObjectsMode[] = {1};
const int32_t kVariablesMode[] = {0};

const FieldInfo kFields[] = {
    MakeField(kMVTP, "Operation", FieldType::StringList, kOperations, 2),
    MakeField(kMVFN, "Method", FieldType::StringList, kMethods, 4),
    MakeField(kMVFS, "Start Value", FieldType::Float, nullptr, 0, kMVFN, kFill, 1),
    MakeField(kMVFI, "Increment", FieldType::Float, nullptr, 0, kMVFN, kFill, 1),
    MakeField(kMVRM, "Random Min Value", FieldType::Float, nullptr, 0, kMVFN, kRandomize, 1),
    MakeField(kMVRE, "Random Max Value", FieldType::Float, nullptr, 0, kMVFN, kRandomize, 1),
    MakeField(kMVAX, "Axis", FieldType::StringList, kAxes, 3, kMVTP, kObjectsMode, 1),
    MakeField(kVARS, "Variables", FieldType::Float, nullptr, 0, kMVTP, kVariablesMode, 1,
              ManipulateVariablesAction::kMaxEntries),
    MakeField(kOBJS, "Objects", FieldType::ObjectReference, nullptr, 0, kMVTP, kObjectsMode, 1,
              ManipulateVariablesAction::kMaxEntries),
};
const StructDescription sDescription = {kType, "Manipulate Values Action",
                                        "Applies a function to a collection of variables.", 9, kFields};
const ActionDescription sInfo = {1, &sDescription, 7};

const FieldInfo* Info(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

// An index below n, without the bias of a plain modulo.
int DrawIndex(int n)
{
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
    if (number < 2)
    {
        number = 1;
    }
    return static_cast<float>(number) / 2147483648.0f;
}

float Lerp(float t, float low, float high)
{
    return (1.0f - t) * low + t * high;
}

void MoveTo(const Handle<GameObject>& object, const Vector2& world)
{
    object->SetLocalPosition(object->WorldToLocalSpace(world));
}
} // namespace

ManipulateVariablesAction::ManipulateVariablesAction() : Action(kType, sInfo) {}

void ManipulateVariablesAction::Init()
{
    mVariables.clear();
    mVariables.reserve(kMaxEntries);
    mObjects.clear();
    mObjects.reserve(kMaxEntries);
    mMethod = 0;
    mOperation = 0;
    mAxis = 2;
    mStart = ValueReference(0.0);
    mIncrement = ValueReference(0.0);
    mRandomMin = ValueReference(0.0);
    mRandomMax = ValueReference(0.0);
    MakeFields(sDescription);
}

void ManipulateVariablesAction::AddObject(uint64_t referenceValue)
{
    mObjects.push_back(GameObjectReference::CreateMonitoredReference(referenceValue, GetPool()));
}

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
            if (j == k - 1)
            {
                continue;
            }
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
        std::vector<Vector2> positions;
        for (const Handle<GameObject>& object : objects)
        {
            positions.push_back(object->GetPosition());
        }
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

FieldInstance* ManipulateVariablesAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kMVFN)->value.integer = static_cast<int32_t>(mMethod);
    FindField(fields, sDescription, kMVTP)->value.integer = static_cast<int32_t>(mOperation);
    FindField(fields, sDescription, kMVAX)->value.integer = static_cast<int32_t>(mAxis);
    mStart.InitFieldInstance(FindField(fields, sDescription, kMVFS), Info(kMVFS));
    mIncrement.InitFieldInstance(FindField(fields, sDescription, kMVFI), Info(kMVFI));
    mRandomMin.InitFieldInstance(FindField(fields, sDescription, kMVRM), Info(kMVRM));
    mRandomMax.InitFieldInstance(FindField(fields, sDescription, kMVRE), Info(kMVRE));
    FieldInstance* variables = FindField(fields, sDescription, kVARS);
    if (variables->value.entries != nullptr)
    {
        variables->entryCount = std::min(static_cast<int>(mVariables.size()), variables->entryCapacity);
        for (int i = 0; i < variables->entryCount; ++i)
        {
            FieldInstance* entry = &variables->value.entries[i];
            mVariables[static_cast<size_t>(i)].InitFieldInstance(entry, Info(kVARS));
            entry->valueMode = 2;
        }
    }
    FieldInstance* objects = FindField(fields, sDescription, kOBJS);
    if (objects->value.entries != nullptr)
    {
        objects->entryCount = std::min(static_cast<int>(mObjects.size()), objects->entryCapacity);
        for (int i = 0; i < objects->entryCount; ++i)
        {
            objects->value.entries[i].value.objectID = GetObjectIDFromReference(mObjects[static_cast<size_t>(i)], pool);
        }
    }
    return FieldsForInfo(duplicate);
}

void ManipulateVariablesAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mMethod = static_cast<uint32_t>(FindField(fields, sDescription, kMVFN)->value.integer);
    mOperation = static_cast<uint32_t>(FindField(fields, sDescription, kMVTP)->value.integer);
    mAxis = static_cast<uint32_t>(FindField(fields, sDescription, kMVAX)->value.integer);
    mStart.UpdateByFieldInstance(FindField(fields, sDescription, kMVFS), Info(kMVFS), pool);
    mIncrement.UpdateByFieldInstance(FindField(fields, sDescription, kMVFI), Info(kMVFI), pool);
    mRandomMin.UpdateByFieldInstance(FindField(fields, sDescription, kMVRM), Info(kMVRM), pool);
    mRandomMax.UpdateByFieldInstance(FindField(fields, sDescription, kMVRE), Info(kMVRE), pool);
    const FieldInstance* variables = FindField(fields, sDescription, kVARS);
    if (variables->value.entries != nullptr)
    {
        mVariables.resize(static_cast<size_t>(std::clamp(variables->entryCount, 0, variables->entryCapacity)),
                          ValueReference(0.0));
        for (size_t i = 0; i < mVariables.size(); ++i)
        {
            mVariables[i].UpdateByFieldInstance(&variables->value.entries[i], Info(kVARS), pool);
        }
    }
    const FieldInstance* objects = FindField(fields, sDescription, kOBJS);
    if (objects->value.entries != nullptr)
    {
        const size_t count = static_cast<size_t>(std::clamp(objects->entryCount, 0, objects->entryCapacity));
        while (mObjects.size() < count)
        {
            AddObject(0);
        }
        mObjects.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            SetGameObjectReferenceFromObjectID(mObjects[i], objects->value.entries[i].value.objectID);
        }
    }
}

void ManipulateVariablesAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kMVFN, entry, mMethod);
    archive->AddValue(kMVTP, entry, mOperation);
    archive->AddValue(kMVAX, entry, mAxis);
    archive->AddValue(kMVFS, entry, mStart.SerializeToInfo());
    archive->AddValue(kMVFI, entry, mIncrement.SerializeToInfo());
    archive->AddValue(kMVRM, entry, mRandomMin.SerializeToInfo());
    archive->AddValue(kMVRE, entry, mRandomMax.SerializeToInfo());
    for (size_t i = 0; i < mVariables.size(); ++i)
    {
        archive->AddValue(kV000 + static_cast<int32_t>(i), entry, mVariables[i].SerializeToInfo());
    }
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        const uint64_t value = mObjects[i].Valid() ? mObjects[i]->GetValue() : 0;
        archive->AddValue(kO000 + static_cast<int32_t>(i), entry, value);
    }
}

void ManipulateVariablesAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    auto child = [&](int32_t type) { return archive->FindChildIDByType(type, entry); };
    auto number = [&](int32_t type, uint32_t& out)
    {
        out = 0;
        archive->ReadValue(child(type), out);
    };
    auto value = [&](int32_t type, ValueReference& out)
    {
        ValueReference::Info info;
        const bool found = archive->ReadValue(child(type), info);
        out.DeserializeFromInfo(found ? &info : nullptr, pool);
    };
    number(kMVFN, mMethod);
    number(kMVTP, mOperation);
    number(kMVAX, mAxis);
    value(kMVFS, mStart);
    value(kMVFI, mIncrement);
    value(kMVRM, mRandomMin);
    value(kMVRE, mRandomMax);
    if (child(kV000) >= 0 || child(kO000) >= 0)
    {
        mVariables.clear();
        for (int i = 0; i < kMaxEntries && child(kV000 + i) >= 0; ++i)
        {
            mVariables.emplace_back(0.0);
            value(kV000 + i, mVariables.back());
        }
        mObjects.clear();
        for (int i = 0; i < kMaxEntries && child(kO000 + i) >= 0; ++i)
        {
            uint64_t stored = 0;
            archive->ReadValue(child(kO000 + i), stored);
            AddObject(stored);
        }
        return;
    }
    if (child(kVAR0) >= 0)
    {
        // The older form: ten fixed slots, of which only the linked variables and the set objects count.
        mVariables.clear();
        mObjects.clear();
        for (int i = 0; i < 10; ++i)
        {
            ValueReference slot(0.0);
            value(kVAR0 + i, slot);
            if (!slot.IsLiteral())
            {
                mVariables.push_back(slot);
            }
            uint64_t stored = 0;
            if (archive->ReadValue(child(kOBJ0 + i), stored) && stored != 0)
            {
                AddObject(stored);
            }
        }
    }
}

Handle<StringObject> ManipulateVariablesAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* method = mMethod < 4 ? kMethods[mMethod] : "Unknown method";
    if (mOperation == 1)
    {
        summary->Format("%s %d %s", method, static_cast<int>(mObjects.size()), mAxis < 3 ? kAxes[mAxis] : "Positions");
    }
    else
    {
        summary->Format("%s %d %s", method, static_cast<int>(mVariables.size()), "Variables");
    }
    return summary;
}
} // namespace Tvr
