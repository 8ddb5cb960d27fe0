#pragma once

#include "engine/core/Handle.h"
#include "engine/network/NetworkBuffer.h"
#include "engine/network/SessionManager.h"
#include "engine/network/SystemChannelForwarder.h"
#include "engine/scene/ProcessorKind.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Tvr
{
class GameObject;

// Keeps networked subtrees in step over system channel 3: each frame every player sends the world
// transforms of the subtrees it owns that changed, the host passes clients' updates on, and a client
// that joins asks the host for a snapshot of every networked subtree.
class NetworkProcessor : public ProcessorKind<MakeTypeID("NETC"), "NetworkProcessor", ProcessorPhase::Phase5>
{
public:
    static constexpr uint8_t kChannel = 3;
    static constexpr uint8_t kCodeTransform = 1;
    static constexpr uint8_t kCodeSnapshotRequest = 2;
    static constexpr size_t kTransformRecordSize = 41;

    // What was last sent for one object: each quantised transform term on its own, so that two changes
    // can never cancel each other out.
    struct TransformSignature
    {
        std::array<int64_t, 5> terms{};
        int32_t layer = 0;
        uint64_t parent = 0;
        bool operator==(const TransformSignature& other) const = default;
    };

    NetworkProcessor();
    void Init() override;
    void Shutdown() override;
    void Process() override;

    void HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count, Transport::DeliveryMethod delivery);
    static TransformSignature ComputeSignature(const GameObject& object);
    // Appends one 41-byte transform record.
    static void WriteTransformRecord(NetworkBuffer& buffer, const GameObject& object);

    size_t GetLastSentCount() const { return mLastSent.size(); }
    // Bytes of transform records this processor handed to the session in its last frame.
    size_t GetLastBatchBytes() const { return mLastBatchBytes; }

private:
    Handle<SessionManager> GetSession() const;
    void OnSessionStarted();
    void SendOwnedTransforms();
    void CollectOwnedRoots(int32_t localSlot, std::vector<Handle<GameObject>>& roots, std::set<uint64_t>& identifiers);
    void WalkSubtree(const Handle<GameObject>& object, const std::set<uint64_t>& networked, bool isRoot, bool snapshot);
    void EmitTransformIfDirty(const Handle<GameObject>& object);
    void DispatchOutbound();
    void SendSnapshotTo(uint32_t peer);
    // Reads one record after its code; true when it was applied. The record's bytes are appended to
    // accepted when given.
    bool ApplyTransformOp(NetworkBuffer& buffer, uint32_t sender);

    SystemChannelForwarder<NetworkProcessor> mChannelHandler;
    NetworkBuffer mOutboundBatch;
    NetworkBuffer mSnapshotBuffer;
    NetworkBuffer mRelayBatch;
    std::map<uint64_t, TransformSignature> mLastSent;
    std::vector<Handle<GameObject>> mOwnedRoots;
    std::set<uint64_t> mNetworkedIdentifiers;
    std::set<uint64_t> mVisitedIdentifiers;
    bool mWasInSession = false;
    size_t mLastBatchBytes = 0;
};
} // namespace Tvr
