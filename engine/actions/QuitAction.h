#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Asks the host to end the game. It never completes, so nothing after it in its sequence starts while
// the host shuts down (or, without a host to ask, ever).
class QuitAction : public Action
{
public:
    QuitAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<QuitAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return true; }
    bool Complete() override { return false; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance*) override {}
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>&, int) override {}
    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
