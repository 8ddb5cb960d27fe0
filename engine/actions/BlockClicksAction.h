#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Blocks or allows mouse clicks on every object by listing an identifier that no object has among the
// input manager's exclusive mouse receivers. Each Block lists it once more, each Allow removes it once.
class BlockClicksAction : public Action
{
public:
    BlockClicksAction();

    // The identifier no game object carries.
    static constexpr uint64_t kBlockedClicksSentinel = 0xdeadbeefULL;

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<BlockClicksAction>(pool); }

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

    bool GetBlock() const { return mBlock != 0; }
    void SetBlock(bool block) { mBlock = block ? 1 : 0; }

private:
    uint8_t mBlock = 1;
};
} // namespace Tvr
