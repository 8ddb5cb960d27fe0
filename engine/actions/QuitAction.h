#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Asks the host to end the game. It never completes, so nothing after it in its sequence starts while
// the host shuts down (or, without a host to ask, ever).
class QuitAction : public ActionKind<QuitAction, MakeTypeID("QUIT")>
{
public:
    static const SettingTable<QuitAction>& Settings();

    void Run() override;
    bool Complete() override { return false; }

    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
