#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Blocks or allows mouse clicks on every object by listing an identifier that no object has among the
// input manager's exclusive mouse receivers. Each Block lists it once more, each Allow removes it once.
class BlockClicksAction : public ActionKind<BlockClicksAction, MakeTypeID("ATBC")>
{
public:
    // The identifier no game object carries.
    static constexpr uint64_t kBlockedClicksSentinel = 0xdeadbeefULL;

    static const SettingTable<BlockClicksAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    bool GetBlock() const { return mBlock != 0; }
    void SetBlock(bool block) { mBlock = block ? 1 : 0; }

private:
    uint8_t mBlock = 1;
};
} // namespace Tvr
