#pragma once
// A test component that points at another object the way real components do: stored as the
// identifier, read back as a monitored reference, so that copies and reloads rewrite it.

#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObjectReference.h"

namespace Tvr::Test
{
class ReferenceComponent : public GameComponent
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("TREF"));
    static Object* Factory(int pool) { return ObjectTracker::CreateObject<ReferenceComponent>(pool); }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
    int Serialize(Handle<Archive> archive, int parent, bool) const override
    {
        return archive->AddValue(static_cast<int>(kTypeIdentifier), parent, target.Valid() ? target->GetValue() : 0);
    }
    void Deserialize(Handle<Archive> archive, int entry) override
    {
        uint64_t value = 0;
        archive->ReadValue(entry, value);
        target = GameObjectReference::CreateMonitoredReference(value, GetPool());
    }

    Handle<GameObjectReference> target;
};
} // namespace Tvr::Test
