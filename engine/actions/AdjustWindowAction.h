#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Asks the host, through the device, for full screen (0) or a window (any other value).
class AdjustWindowAction : public Action
{
public:
    AdjustWindowAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<AdjustWindowAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    int32_t GetWindowMode() const { return mWindowMode; }
    void SetWindowMode(int32_t mode) { mWindowMode = mode; }

private:
    int32_t mWindowMode = 0;
};
} // namespace Tvr
