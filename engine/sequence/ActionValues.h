#pragma once
// Small conversions and lookups the action kinds share.

#include "engine/core/Color.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Handle.h"
#include "engine/core/NumberConversion.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Tvr
{
class GameObject;
class HandleBase;
class Scene;

// The comparison methods of the logic actions: 0 "Equal", 1 "Not Equal", 2 "Greater Than", 3 "Less Than",
// 4 "Greater Than or Equal To", 5 "Less Than or Equal To". Both numbers are taken in single precision;
// equal means closer than 1e-5, and greater and less use no tolerance. Any other method never holds.
bool NumbersEqual(double a, double b);
bool CompareNumbers(double a, double b, uint32_t method);
// "Equal" ... "Less Than or Equal To", in method order.
constexpr int32_t kComparisonCount = 6;
extern const char* const kComparisonNames[kComparisonCount];
// Its name; null outside 0 ... 5.
const char* ComparisonName(uint32_t method);

// Sets a summary from the format with the variable's name for its first '%s' and the arguments after it, or
// empties it when the reference names no variable. Arguments are read before the name is looked up, so a
// name they look up on the way cannot replace the text it points into.
template <class... Args>
void SummarizeVariable(StringObject& summary, const ValueReference& variable, int pool, const char* format,
                       const Args&... args)
{
    const char* name = variable.GetName(pool);
    if (name == nullptr)
    {
        summary.Set("");
        return;
    }
    summary.Format(format, name, args...);
}

// A comparison as the logic actions store it (40 bytes): the variable, the method and the value it is
// compared with.
struct ComparisonRecord
{
    ValueReference::Info variable;
    uint32_t method = 0;
    uint32_t reserved = 0;
    ValueReference::Info value;
};
static_assert(sizeof(ComparisonRecord) == 40);
ComparisonRecord MakeComparisonRecord(const ValueReference& variable, uint32_t method, const ValueReference& value);
void ReadComparisonRecord(const ComparisonRecord& record, ValueReference& variable, uint32_t& method,
                          ValueReference& value, int pool);

// The scene manager's current scene of the pool's engine instance; empty when there is none.
Handle<Scene> FindCurrentScene(int pool);
// The current scene's object with that persistent identifier; empty for 0 or when it is not there.
Handle<GameObject> FindSceneObject(int pool, uint64_t persistentIdentifier);
// The object's name, or "????" for an empty handle or a nameless object.
const char* ObjectNameOrUnknown(const Handle<GameObject>& object);

// Writes one line to the debug log of the pool's engine instance; nothing where it keeps none.
void LogActionLine(int pool, const char* text, DebugTag tag);
// Whether the pool's engine instance keeps a debug log.
bool HasDebugLog(int pool);

// Scaled seconds of one of the instance's clocks; 0 without a time manager.
double ClockElapsed(int pool, uint64_t clock);
// Scaled game seconds since the instance started; 0 without a time manager.
float GameSecondsSinceStart(int pool);

// Whether the component is still on the object's component list (a handle alone keeps a removed
// component alive).
bool ObjectHoldsComponent(const Handle<GameObject>& object, const HandleBase& component);
} // namespace Tvr
