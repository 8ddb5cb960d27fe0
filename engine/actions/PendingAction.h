#pragma once

#include "engine/actions/Action.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <cstdint>

namespace Tvr
{
class Archive;

// A registered action kind whose behaviour is not built yet. It keeps the archive entry it was read from,
// byte for byte, and writes it back unchanged, so that scenes pass through the engine without loss; when
// run it does nothing and completes at once. A new one writes the kind's empty children form (one zero
// byte).
class PendingAction : public Action
{
public:
    explicit PendingAction(uint32_t type) : mType(type) {}

    template <uint32_t Type> static Object* Factory(int pool)
    {
        return ObjectTracker::CreateObject<PendingAction>(pool, Type);
    }

    void Run() override {}
    void Update() override {}
    // As the kind's table row says; a kind that waits as its 'WAIT' field says reads the stored field.
    bool Blocking() override;
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return mType; }
    const ActionDescription* Describe() override;

    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;

private:
    uint32_t mType = 0;
    // The entry as read, as the only root of an archive of its own; empty until read.
    Handle<Archive> mStored;
};

// Copies the entry with its whole subtree under the parent of another archive; the new entry's index, or
// -1 when nothing could be added.
int CopyArchiveEntry(const Archive& from, int entry, Archive& to, int parent);
} // namespace Tvr
