#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// A retired kind kept so that older scenes still read: it stores nothing and does nothing; the camera
// component animates the camera instead.
class CameraAction : public Action
{
public:
    CameraAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<CameraAction>(pool); }

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance*) override {}
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>&, int) override {}
    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
