/*
 * Compares numbers in single precision, converts comparisons to and from their stored record, and
 * looks up scenes, objects, clocks and the debug log for the actions. The lookups go from the pool
 * to its AppRoot and on to a manager, testing each handle on the way. A link that is absent yields
 * an empty handle, 0 or no log line, so callers need not test the chain themselves.
 */
#include "engine/sequence/ActionValues.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <limits>

namespace Tvr
{
bool NumbersEqual(double a, double b)
{
    // 1.0 and 1.000005 are equal, 1.0 and 1.00002 are not. From 128 up, neighbouring floats lie
    // more than the tolerance apart, so only values that round to the same float match, as
    // 16777216 and 16777217 do. A NaN equals nothing, itself included.
    return std::fabs(static_cast<float>(a) - static_cast<float>(b)) < 0.00001f;
}

bool CompareNumbers(double a, double b, uint32_t method)
{
    const float x = static_cast<float>(a);
    const float y = static_cast<float>(b);
    switch (method)
    {
    case 0:
        return NumbersEqual(x, y);
    case 1:
        return !NumbersEqual(x, y);
    case 2:
        // No tolerance here, so 1.000005 against 1.0 is both greater and equal. With a NaN on
        // either side, only method 1 holds.
        return x > y;
    case 3:
        return x < y;
    case 4:
        return x > y || NumbersEqual(x, y);
    case 5:
        return x < y || NumbersEqual(x, y);
    default:
        return false;
    }
}

// The position is the method number, so the order has to follow the cases in CompareNumbers.
const char* const kComparisonNames[kComparisonCount] = {
    "Equal", "Not Equal", "Greater Than", "Less Than", "Greater Than or Equal To", "Less Than or Equal To"};

const char* ComparisonName(uint32_t method)
{
    return method < kComparisonCount ? kComparisonNames[method] : nullptr;
}

ComparisonRecord MakeComparisonRecord(const ValueReference& variable, uint32_t method, const ValueReference& value)
{
    ComparisonRecord record;
    record.variable = variable.SerializeToInfo();
    record.method = method;
    record.value = value.SerializeToInfo();
    return record;
}

void ReadComparisonRecord(const ComparisonRecord& record, ValueReference& variable, uint32_t& method,
                          ValueReference& value, int pool)
{
    variable.DeserializeFromInfo(record.variable, pool);
    // Copied without a range check; an unknown method makes CompareNumbers return false and
    // ComparisonName return null.
    method = record.method;
    value.DeserializeFromInfo(record.value, pool);
}

Handle<Scene> FindCurrentScene(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> manager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
}

Handle<GameObject> FindSceneObject(int pool, uint64_t persistentIdentifier)
{
    // 0 stands for no object and is answered without a scene lookup.
    if (persistentIdentifier == 0)
    {
        return Handle<GameObject>();
    }
    Handle<Scene> scene = FindCurrentScene(pool);
    return scene.Valid() ? scene->FindObjectByIdentifier(persistentIdentifier) : Handle<GameObject>();
}

const char* ObjectNameOrUnknown(const Handle<GameObject>& object)
{
    if (!object.Valid() || !object->GetName().Valid())
    {
        return "????";
    }
    // The text belongs to the object's name, so use it before that string changes or goes away.
    return object->GetName()->CString();
}

bool HasDebugLog(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() && root->GetDebugManager().Valid();
}

void LogActionLine(int pool, const char* text, DebugTag tag)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
    if (debug.Valid())
    {
        debug->LogEvent(text, tag);
    }
}

double ClockElapsed(int pool, uint64_t clock)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    // A result of 0 can also mean that no time manager was found.
    return time.Valid() ? time->GetClock(clock).mElapsed : 0.0;
}

float GameSecondsSinceStart(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}
} // namespace Tvr

#include "engine/scene/GameObject.h"

namespace Tvr
{
bool ObjectHoldsComponent(const Handle<GameObject>& object, const HandleBase& component)
{
    if (!object.Valid() || !component.Valid())
    {
        return false;
    }
    for (const Handle<GameComponent>& held : object->GetComponentList())
    {
        // Compares addresses, so another component of the same kind does not match.
        if (held.Get() == component.Get())
        {
            return true;
        }
    }
    return false;
}
} // namespace Tvr
