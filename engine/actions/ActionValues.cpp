/*
 * Gives the action kinds one shared way to reach the running instance and to read or write the
 * child entries of their records. The instance helpers walk from a pool number to the application
 * root and on to a manager, and fall back to an empty or zero result where a link is absent. The
 * readers find a child by tag below an entry and turn a failed read into a defined value, so
 * loading an incomplete record still leaves every output set.
 */
#include "engine/actions/ActionValues.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/TimeManager.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <limits>

namespace Tvr
{
Handle<Scene> FindCurrentScene(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> manager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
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

// The limits are tested before the cast because converting an out-of-range double to int32 is
// undefined in C++. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
int32_t TruncateToInt32(double value)
{
    // NaN needs its own test: it compares false with both limits and would otherwise reach the
    // cast.
    if (std::isnan(value))
    {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    {
        return std::numeric_limits<int32_t>::min();
    }
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(truncated);
}

// A stored 3 reads as 1 and a stored 2 as 0. The fallback is returned as given, without the mask.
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

// A missing child writes 0 into the reference, so a target set earlier does not survive the read.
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
    // An empty handle is stored as 0, the same value the reader uses for a missing child.
    const uint64_t value = reference.Valid() ? reference->GetValue() : 0;
    archive.AddValue(tag, entry, value);
}
} // namespace Tvr

#include "engine/scene/GameObject.h"

namespace Tvr
{
// Compares the addresses of the objects, so another component of the same kind on the object does
// not count.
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
