#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
class GameObject;

// Names a game object without holding it: the object's persistent identifier, or a special value for a
// role or a colour channel. Resolved late, against the scene that is current when it is used, so it
// survives saving, reloading and copying.
class GameObjectReference : public Object
{
public:
    enum class SpecialReferenceValues : uint64_t
    {
        None = 0,
        ThisObject = 1,
        CurrentObject = 2,
        ParentObject = 3,
        ThisLayerFolder = 4,
        Red = 5,
        Green = 6,
        Blue = 7,
        Yellow = 8,
        Orange = 9,
        Purple = 10,
        Pink = 11,
        Brown = 12,
        Cyan = 13,
        Gray = 14,
        FirstCustomChannel = 1024,
        // One past the last of the 128 custom channels.
        EndCustomChannel = 1152,
    };

    void Init() override { mValue = 0; }
    void Shutdown() override {}

    uint64_t GetValue() const { return mValue; }
    void SetValue(uint64_t value) { mValue = value; }

    // A new reference in the pool holding the value, registered with the pool's current reference
    // monitor when there is one, so that a batch being built can rewrite it.
    static Handle<GameObjectReference> CreateMonitoredReference(uint64_t value, int pool);
    // "????" for 0, the role or channel name for a special value, a custom channel's project name ("" when
    // it has none), and "" for everything else.
    static const char* GetReferenceValueName(uint64_t value, int pool);

    static bool IsBuiltInChannel(uint64_t value) { return value >= 5 && value <= 14; }
    static bool IsCustomChannel(uint64_t value) { return value >= 1024 && value < 1152; }

private:
    uint64_t mValue = 0;
};

// The object the reference designates as seen from object (which may be empty). A reference that is
// invalid, 0, a role without an object, or an identifier of no object in the current scene gives an
// empty handle.
Handle<GameObject> ResolveGameObjectReference(const Handle<GameObject>& object,
                                              const Handle<GameObjectReference>& reference);

// The signed object identifier a reference stands for in the pool's current scene: ~value for a special
// value, -1 for 0, an invalid reference, or an object that is not in the current scene.
int64_t GetObjectIDFromReference(const Handle<GameObjectReference>& reference, int pool);
// Stores an object identifier into the reference: ~id for a special identifier, else the persistent
// identifier of the game object behind the unique identifier, or 0 when there is none. Identifiers come
// from editor tools and fields, so one naming an object of another kind also stores 0.
void SetGameObjectReferenceFromObjectID(const Handle<GameObjectReference>& reference, int64_t identifier);
// A field's object identifier applied back: stored as above unless it is what GetObjectIDFromReference shows
// now, when the reference keeps its value. A reference to an object out of the scene for now (deleted, the
// deletion not yet undone) shows as no object; writing that back would lose the reference for good.
void ApplyShownObjectID(const Handle<GameObjectReference>& reference, int64_t identifier);
} // namespace Tvr
