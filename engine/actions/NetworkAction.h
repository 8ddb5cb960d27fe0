#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Hosts, joins or leaves a multiplayer session, accepts a pending invite or opens the platform's invite
// interface. A join completes once the session has started or the attempt has ended.
class NetworkAction : public ActionKind<NetworkAction, MakeTypeID("NETA")>
{
public:
    enum Mode : int32_t
    {
        Host = 0,
        Join = 1,
        Leave = 2,
        AcceptInvite = 3,
        ShowInviteUI = 4,
    };

    static const SettingTable<NetworkAction>& Settings();

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override { return mDone != 0; }

    Handle<StringObject> GetSummary() override;

    void SetMode(int32_t mode) { mMode = mode; }
    void SetPort(int32_t port) { mPort = port; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    int32_t GetMode() const { return mMode; }
    int32_t GetPort() const { return mPort; }

private:
    int32_t mMode = 0;
    int32_t mPort = 5000;
    uint8_t mWait = 0;
    uint8_t mDone = 1;
};
} // namespace Tvr
