#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tvr
{
class Archive;
class GameObject;
class GameObjectReference;

// One control point of a path: a reference to the "Spline Point" object whose position it is. Looked up
// in the current scene on every use, so a point whose object is gone counts as lying at (0, 0).
class SplinePoint : public Object
{
public:
    // A fresh monitored reference holding 0.
    void Init() override;
    void Shutdown() override {}

    void SetPositionGameObject(uint64_t persistentIdentifier);
    uint64_t GetPositionGameObjectIdentifier() const;
    // The point's object in the current scene; empty when it is not there.
    Handle<GameObject> FindObject() const;

    // (0, 0) when the object is not in the current scene.
    Vector2 GetPosition() const;
    Vector2 GetLocalPosition() const;
    // Nothing when the object is not in the current scene.
    void SetPosition(const Vector2& world);
    void SetLocalPosition(const Vector2& local);

    // One 'SPGO' entry under parent holding the reference's value.
    void Serialize(const Handle<Archive>& archive, int parent, bool forPlay) const;
    // The value of the entry's 'SPGO' child; 0 when missing or empty.
    void Deserialize(const Handle<Archive>& archive, int entry);

private:
    Handle<GameObjectReference> mReference;
};
} // namespace Tvr
