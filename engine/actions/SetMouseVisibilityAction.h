#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Shows or hides the cursor over the stage through the input manager's mouse-visibility flag.
class SetMouseVisibilityAction : public Action
{
public:
    SetMouseVisibilityAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetMouseVisibilityAction>(pool); }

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

    bool GetVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }

private:
    uint8_t mVisible = 1;
};
} // namespace Tvr
