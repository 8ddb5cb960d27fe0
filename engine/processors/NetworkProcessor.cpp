/*
 * Keeps object transforms in step between the peers of a session over one system channel. Each
 * frame in a session, Process gathers the objects owned by the local slot, walks their subtrees
 * and sends a record for each transform whose signature differs from the last one written. A
 * client joining asks the host for a snapshot, which holds every networked subtree whoever owns
 * it. Incoming batches are split into records, checked against the sender's role and ownership,
 * applied to the current scene and, on the host, relayed. The last-sent map links one frame to the
 * next.
 */
#include "engine/processors/NetworkProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/NetworkComponent.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <limits>

namespace Tvr
{
namespace
{
// Truncation toward zero, saturating at the 64-bit limits; NaN gives 0.
int64_t Quantise(float value, float scale)
{
    // Scaling sets the resolution: 1.2345 at scale 1000 becomes 1234, and -1.2345 becomes -1234.
    const float product = value * scale;
    if (std::isnan(product))
    {
        return 0;
    }
    // This constant is 2 to the 63rd, one more than the largest 64-bit integer and exact as a
    // float. Casting a value at or above it would be undefined, hence the test before the cast.
    if (product >= 9.2233720368547758e18f)
    {
        return std::numeric_limits<int64_t>::max();
    }
    if (product <= -9.2233720368547758e18f)
    {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(product);
}

// Gives 0 for an object without a parent; the receiving side reads 0 the same way.
uint64_t ParentIdentifier(const GameObject& object)
{
    const Handle<GameObject> parent = object.GetParent();
    return parent.Valid() ? parent->GetPersistentIdentifier() : 0;
}

// The owner slot of the nearest network component on the object or above it; -1 without one.
int32_t OwnerSlotOf(Handle<GameObject> object)
{
    // The depth limit ends the walk even if the parent links formed a loop, and the result is then
    // -1.
    for (int depth = 0; object.Valid() && depth < 100000; ++depth)
    {
        if (Handle<NetworkComponent> network = object->GetComponent<NetworkComponent>(); network.Valid())
        {
            return static_cast<int32_t>(network->GetOwnerSlot());
        }
        object = object->GetParent();
    }
    return -1;
}

// The candidate counts as its own ancestor, so making an object its own parent is caught too.
bool IsSelfOrAncestor(const Handle<GameObject>& candidate, const GameObject& object)
{
    Handle<GameObject> walk = candidate;
    for (int depth = 0; walk.Valid() && depth < 100000; ++depth)
    {
        if (walk.Get() == &object)
        {
            return true;
        }
        walk = walk->GetParent();
    }
    return false;
}
} // namespace

NetworkProcessor::NetworkProcessor() : mChannelHandler(this, kChannel) {}

Handle<SessionManager> NetworkProcessor::GetSession() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
}

void NetworkProcessor::Init()
{
    mWasInSession = false;
    if (Handle<SessionManager> session = GetSession(); session.Valid())
    {
        session->RegisterSystemChannel(kChannel, &mChannelHandler);
    }
}

void NetworkProcessor::Shutdown()
{
    // Without an engine instance the channel step is skipped, but the buffers and maps below are
    // still cleared.
    if (AppRoot::IsInstanceValid(GetPool()))
    {
        Handle<SessionManager> session = GetSession();
        // Another scene's processor may have taken the channel over since.
        if (session.Valid())
        {
            session->UnregisterSystemChannel(kChannel);
        }
    }
    mOutboundBatch.Clear();
    mSnapshotBuffer.Clear();
    mRelayBatch.Clear();
    mLastSent.clear();
    mOwnedRoots.clear();
    mNetworkedIdentifiers.clear();
    mVisitedIdentifiers.clear();
    mWasInSession = false;
}

void NetworkProcessor::Process()
{
    Handle<SessionManager> session = GetSession();
    if (session.Valid() && session->IsInSession())
    {
        // The channel belongs to the scene that runs: the current scene's processor takes it back.
        session->RegisterSystemChannel(kChannel, &mChannelHandler);
        // Runs once on entering a session, after the channel was registered, so that the host's
        // answer to the snapshot request finds a handler.
        if (!mWasInSession)
        {
            OnSessionStarted();
        }
        mWasInSession = true;
        SendOwnedTransforms();
        return;
    }
    if (mWasInSession)
    {
        // A later session sends everything again.
        mLastSent.clear();
    }
    mWasInSession = false;
}

void NetworkProcessor::OnSessionStarted()
{
    Handle<SessionManager> session = GetSession();
    if (session.Valid() && session->GetRole() == SessionManager::RoleClient)
    {
        const uint8_t request = kCodeSnapshotRequest;
        // Sent reliably because it goes out once per session; the transform batches that follow
        // each frame are sent unreliably.
        session->SendOnChannel(SessionManager::kHostPeerID, kChannel, &request, 1, Transport::Reliable);
    }
}

// Collects, walks, prunes, then dispatches, in that order: the walk needs the full set of
// networked identifiers, and pruning needs the set of visited ones. A negative slot means there is
// nothing to send as.
void NetworkProcessor::SendOwnedTransforms()
{
    Handle<SessionManager> session = GetSession();
    const int32_t slot = session.Valid() ? session->GetLocalSlot() : -1;
    if (slot < 0)
    {
        return;
    }
    mOwnedRoots.clear();
    mNetworkedIdentifiers.clear();
    mVisitedIdentifiers.clear();
    CollectOwnedRoots(slot, mOwnedRoots, mNetworkedIdentifiers);
    for (const Handle<GameObject>& root : mOwnedRoots)
    {
        WalkSubtree(root, mNetworkedIdentifiers, true, false);
    }
    for (auto entry = mLastSent.begin(); entry != mLastSent.end();)
    {
        // Forgets objects no longer reached from an owned root. If one comes back under local
        // ownership it is sent again, even with an unchanged transform.
        entry = mVisitedIdentifiers.count(entry->first) == 0 ? mLastSent.erase(entry) : std::next(entry);
    }
    DispatchOutbound();
}

void NetworkProcessor::CollectOwnedRoots(int32_t localSlot, std::vector<Handle<GameObject>>& roots,
                                         std::set<uint64_t>& identifiers)
{
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        const Handle<NetworkComponent> component = HandleCast<GameComponent, NetworkComponent>(componentPairs[i].first);
        const Handle<GameObject> object = componentPairs[i].second;
        if (!component.Valid() || !object.Valid())
        {
            continue;
        }
        // Added for every owner, not just the local one, so that WalkSubtree can stop at nested
        // objects that belong to someone else.
        identifiers.insert(object->GetPersistentIdentifier());
        if (static_cast<int32_t>(component->GetOwnerSlot()) == localSlot)
        {
            roots.push_back(object);
        }
    }
}

// Visits the root and its descendants down to the next networked object. In snapshot mode each
// visited object is written to the snapshot buffer and the last-sent map is left alone; otherwise
// only changed ones go to the outbound batch.
void NetworkProcessor::WalkSubtree(const Handle<GameObject>& root, const std::set<uint64_t>& networked, bool isRoot,
                                   bool snapshot)
{
    // An explicit stack: a deep chain of objects must not exhaust the call stack.
    std::vector<std::pair<Handle<GameObject>, bool>> pending{{root, isRoot}};
    while (!pending.empty())
    {
        const auto [object, walkRoot] = pending.back();
        pending.pop_back();
        if (!object.Valid())
        {
            continue;
        }
        // A nested networked object is a root of its own, handled by its own owner.
        if (!walkRoot && networked.count(object->GetPersistentIdentifier()) != 0)
        {
            continue;
        }
        if (snapshot)
        {
            WriteTransformRecord(mSnapshotBuffer, *object);
        }
        else
        {
            EmitTransformIfDirty(object);
        }
        const std::vector<Handle<GameObject>>& children = object->GetChildren();
        // Pushed in reverse so that they are popped in their own order. An object's record is
        // written before those of its children, so the receiver handles a parent first.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
        {
            pending.emplace_back(*child, false);
        }
    }
}

NetworkProcessor::TransformSignature NetworkProcessor::ComputeSignature(const GameObject& object)
{
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    object.GetWorldTransform(position, rotation, scale);
    TransformSignature signature;
    // Each value is cut to a step of its own: rotations 10.004 and 10.009 both become 1000 and
    // count as equal. The terms stay separate, so a change in one cannot cancel a change in
    // another.
    signature.terms = {Quantise(rotation, 100.0f), Quantise(position.x, 1000.0f), Quantise(position.y, 10000.0f),
                       Quantise(scale.x, 100000.0f), Quantise(scale.y, 1000000.0f)};
    signature.layer = object.GetLayer();
    signature.parent = ParentIdentifier(object);
    return signature;
}

void NetworkProcessor::EmitTransformIfDirty(const Handle<GameObject>& object)
{
    const uint64_t identifier = object->GetPersistentIdentifier();
    // Marked before the early return. Otherwise an unchanged object would be pruned from the
    // last-sent map and sent again on the next frame.
    mVisitedIdentifiers.insert(identifier);
    const TransformSignature signature = ComputeSignature(*object);
    auto found = mLastSent.find(identifier);
    if (found != mLastSent.end() && found->second == signature)
    {
        return;
    }
    WriteTransformRecord(mOutboundBatch, *object);
    mLastSent[identifier] = signature;
}

// The order and types of the fields must match the reads in ApplyTransformOp, and their total,
// code byte included, must equal kTransformRecordSize. Values go out unrounded; quantising serves
// only the comparison.
void NetworkProcessor::WriteTransformRecord(NetworkBuffer& buffer, const GameObject& object)
{
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    object.GetWorldTransform(position, rotation, scale);
    buffer.Write(kCodeTransform);
    buffer.Write(object.GetPersistentIdentifier());
    buffer.Write(position.x);
    buffer.Write(position.y);
    buffer.Write(rotation);
    buffer.Write(scale.x);
    buffer.Write(scale.y);
    buffer.Write(object.GetLayer());
    buffer.Write(ParentIdentifier(object));
}

void NetworkProcessor::DispatchOutbound()
{
    // Taken before dispatch, while the batch still holds this frame's records.
    mLastBatchBytes = mOutboundBatch.Size();
    if (Handle<SessionManager> session = GetSession(); session.Valid())
    {
        session->DispatchSystemBatch(kChannel, mOutboundBatch, Transport::Unreliable);
    }
    else
    {
        mOutboundBatch.Reset();
    }
}

// Answers one peer with the state of all networked objects, including those owned by others, since
// a newcomer has seen none of them. Peer 0 is refused, and an empty snapshot is not sent.
void NetworkProcessor::SendSnapshotTo(uint32_t peer)
{
    Handle<SessionManager> session = GetSession();
    if (!session.Valid() || peer == 0)
    {
        return;
    }
    mSnapshotBuffer.Reset();
    std::set<uint64_t> identifiers;
    std::vector<Handle<GameObject>> roots;
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        const Handle<GameObject> object = componentPairs[i].second;
        if (componentPairs[i].first.Valid() && object.Valid())
        {
            // The set is filled completely before the first walk, so each nested networked object
            // is written once, from its own root.
            identifiers.insert(object->GetPersistentIdentifier());
            roots.push_back(object);
        }
    }
    for (const Handle<GameObject>& root : roots)
    {
        WalkSubtree(root, identifiers, true, true);
    }
    if (mSnapshotBuffer.Size() > 0)
    {
        session->SendOnChannel(peer, kChannel, mSnapshotBuffer.Data(), mSnapshotBuffer.Size(), Transport::Reliable);
    }
}

// Reads a batch as a run of records, each opening with a code byte. Reading stops at the first
// unknown code, as its length is not known and the next record cannot be found.
void NetworkProcessor::HandleSystemMessage(uint32_t sender, const uint8_t* bytes, size_t count,
                                           Transport::DeliveryMethod /*delivery*/)
{
    if (bytes == nullptr || count == 0)
    {
        return;
    }
    Handle<SessionManager> session = GetSession();
    const uint32_t role = session.Valid() ? session->GetRole() : SessionManager::RoleNone;
    // Only the host relays, and only batches from other peers. The choice is made from the first
    // byte, so a batch that opens with a snapshot request is not relayed.
    const bool relay =
        bytes[0] != kCodeSnapshotRequest && sender != SessionManager::kHostPeerID && role == SessionManager::RoleHost;
    mRelayBatch.Reset();
    NetworkBuffer batch;
    batch.AdoptReadOnly(bytes, count);
    while (batch.BytesRemaining() > 0)
    {
        uint8_t code = 0;
        if (!batch.Read(code))
        {
            break;
        }
        if (code == kCodeSnapshotRequest)
        {
            if (role == SessionManager::RoleHost)
            {
                SendSnapshotTo(sender);
            }
            // A request is the code byte alone, so the next byte is already the next code.
            continue;
        }
        if (code != kCodeTransform)
        {
            break;
        }
        // Points just past the code byte. For the first record the code is at 0 and the start at
        // 1, which is why the relay below copies from start - 1.
        const size_t start = batch.ReadCursor();
        if (!batch.Skip(kTransformRecordSize - 1))
        {
            // A record cut short: what follows cannot be trusted to start a record.
            break;
        }
        NetworkBuffer record;
        record.AdoptReadOnly(bytes + start, kTransformRecordSize - 1);
        // The record is applied first and the relay flag tested second; the other way round, a
        // peer that does not relay would apply nothing. Rejected records are not passed on.
        if (ApplyTransformOp(record, sender) && relay)
        {
            mRelayBatch.WriteBytes(bytes + start - 1, kTransformRecordSize);
        }
    }
    if (relay && mRelayBatch.Size() > 0 && session.Valid())
    {
        session->BroadcastOnChannel(kChannel, mRelayBatch.Data(), mRelayBatch.Size(), Transport::Unreliable, sender);
    }
    mRelayBatch.Reset();
}

// Returns true only if the record was applied. The fields are read in full before the scene is
// touched, so a short record changes nothing.
bool NetworkProcessor::ApplyTransformOp(NetworkBuffer& buffer, uint32_t sender)
{
    uint64_t identifier = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0;
    int32_t layer = 0;
    uint64_t parentIdentifier = 0;
    if (!buffer.Read(identifier) || !buffer.Read(x) || !buffer.Read(y) || !buffer.Read(rotation) ||
        !buffer.Read(scaleX) || !buffer.Read(scaleY) || !buffer.Read(layer) || !buffer.Read(parentIdentifier))
    {
        return false;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    Handle<SessionManager> session = root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
    if (!scene.Valid() || !session.Valid())
    {
        return false;
    }
    const Handle<GameObject> object = scene->FindObjectByIdentifier(identifier);
    if (!object.Valid())
    {
        return false;
    }
    // A client accepts records from the host alone. The host accepts another peer's record only
    // for objects in that peer's slot, which is the peer id minus one: peer 3 may move objects
    // whose nearest network component names slot 2.
    const uint32_t role = session->GetRole();
    if (role == SessionManager::RoleHost)
    {
        if (sender != SessionManager::kHostPeerID && OwnerSlotOf(object) != static_cast<int32_t>(sender - 1))
        {
            return false;
        }
    }
    else if (role != SessionManager::RoleClient || sender != SessionManager::kHostPeerID)
    {
        return false;
    }
    object->SetPosition(Vector2(x, y));
    object->SetRotation(rotation);
    object->SetScale(Vector2(scaleX, scaleY));
    object->SetLayer(layer);
    // The hierarchy is touched only when the parent differs, so ordinary movement does not
    // reattach the object.
    if (ParentIdentifier(*object) != parentIdentifier)
    {
        Handle<GameObject> parent =
            parentIdentifier != 0 ? scene->FindObjectByIdentifier(parentIdentifier) : Handle<GameObject>();
        // A parent inside the object's own subtree would make a cycle: such a record detaches instead.
        if (parent.Valid() && IsSelfOrAncestor(parent, *object))
        {
            parent = Handle<GameObject>();
        }
        // Compared again because the parent may have been dropped or not found. If the record
        // names parent 42, which is not in the scene, and the object has no parent, both sides are
        // 0 and nothing happens.
        if (ParentIdentifier(*object) != (parent.Valid() ? parent->GetPersistentIdentifier() : 0))
        {
            object->SetParent(parent, -1);
        }
    }
    return true;
}
} // namespace Tvr
