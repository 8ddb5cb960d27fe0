#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>
#include <string>

namespace Tvr
{
// Shows the text stored under a key of the current text database in a text box; with its wait flag the
// sequence waits until the box has typed all of it out.
class SetTextAction : public Action
{
public:
    SetTextAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetTextAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return mWait == 1; }
    bool Complete() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const ActionDescription* Describe() override;
    // A 16-byte record (target, wait flag, padding) and the key as an 'STTI' child when it is not empty.
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    const std::string& GetKey() const { return mKey; }
    void SetKey(const std::string& key) { mKey = key; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    bool GetWait() const { return mWait == 1; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }

private:
    std::string mKey;
    Handle<GameObjectReference> mTarget;
    uint8_t mWait = 0;
};
} // namespace Tvr
