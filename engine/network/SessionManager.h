#pragma once

#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
class Transport;

// One multiplayer session of one engine instance. The transport is not owned: the engine instance
// keeps it alive and hands in null before it lets go of it.
class SessionManager : public Object
{
public:
    // Leaves the session when in one. Also runs when the last reference goes, so a second call finds
    // the session already left and does nothing.
    void Shutdown() override;

    // Ignored while hosting or joined: the transport cannot change under a running session.
    void SetTransport(Transport* transport);
    Transport* GetTransport() const { return mTransport; }

    // The per-frame poll of the transport and delivery of session events.
    void Update();

    // 0 none, 1 host, 2 client.
    uint32_t GetRole() const { return mRole; }
    uint32_t GetLocalPeerID() const { return mLocalPeerID; }

private:
    void Leave();

    Transport* mTransport = nullptr;
    uint32_t mRole = 0;
    uint32_t mLocalPeerID = 0;
    // The host is peer 1, so the first incoming connection gets 2.
    uint32_t mNextPeerID = 2;
};
} // namespace Tvr
