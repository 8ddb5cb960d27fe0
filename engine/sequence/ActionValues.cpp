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

const char* ComparisonName(uint32_t method)
{
    static const char* const kNames[] = {
        "Equal", "Not Equal", "Greater Than", "Less Than", "Greater Than or Equal To", "Less Than or Equal To"};
    return method < 6 ? kNames[method] : nullptr;
}

Handle<Scene> FindCurrentScene(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> manager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
}

Handle<GameObject> FindSceneObject(int pool, uint64_t persistentIdentifier)
{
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
    return time.Valid() ? time->GetClock(clock).mElapsed : 0.0;
}

float GameSecondsSinceStart(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}

int AddActionEntry(const Handle<Archive>& archive, int32_t type, int parent, const void* value, size_t size)
{
    return archive.Valid() ? archive->Add(type, parent, value, size, true) : -1;
}

int AddActionEntry(const Handle<Archive>& archive, int32_t type, int parent)
{
    return AddActionEntry(archive, type, parent, uint8_t{0});
}

int AddWaitingActionEntry(const Handle<Archive>& archive, int32_t type, int parent, uint8_t wait)
{
    const int entry = AddActionEntry(archive, type, parent);
    if (entry >= 0)
    {
        archive->AddValue(MakeTypeID("WAIT"), entry, wait);
    }
    return entry;
}

uint8_t ReadChildBit(const Archive& archive, int entry, int32_t tag, uint8_t fallback)
{
    uint8_t byte = 0;
    if (!archive.ReadValue(archive.FindChildIDByType(tag, entry), byte))
    {
        return fallback;
    }
    return static_cast<uint8_t>(byte & 1u);
}

int32_t ReadChildInt32(const Archive& archive, int entry, int32_t tag, int32_t fallback)
{
    int32_t value = fallback;
    return archive.ReadValue(archive.FindChildIDByType(tag, entry), value) ? value : fallback;
}

void ReadChildValueReference(const Archive& archive, int entry, int32_t tag, ValueReference& out, int pool)
{
    ValueReference::Info info;
    if (archive.ReadValue(archive.FindChildIDByType(tag, entry), info))
    {
        out.DeserializeFromInfo(info, pool);
    }
    else
    {
        out = ValueReference(0.0);
    }
}

void ReadChildObjectReference(const Archive& archive, int entry, int32_t tag,
                              const Handle<GameObjectReference>& reference)
{
    uint64_t value = 0;
    if (!archive.ReadValue(archive.FindChildIDByType(tag, entry), value))
    {
        value = 0;
    }
    if (reference.Valid())
    {
        reference->SetValue(value);
    }
}

Color ReadChildColor(const Archive& archive, int entry, int32_t tag)
{
    Color color(0.0f, 0.0f, 0.0f, 1.0f);
    float parts[4];
    if (archive.ReadValue(archive.FindChildIDByType(tag, entry), parts))
    {
        color = Color(parts[0], parts[1], parts[2], parts[3]);
    }
    return color;
}

void AddChildValueReference(Archive& archive, int entry, int32_t tag, const ValueReference& value)
{
    archive.AddValue(tag, entry, value.SerializeToInfo());
}

void AddChildObjectReference(Archive& archive, int entry, int32_t tag, const Handle<GameObjectReference>& reference)
{
    const uint64_t value = reference.Valid() ? reference->GetValue() : 0;
    archive.AddValue(tag, entry, value);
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
        if (held.Get() == component.Get())
        {
            return true;
        }
    }
    return false;
}
} // namespace Tvr
