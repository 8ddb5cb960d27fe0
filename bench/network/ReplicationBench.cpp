// Transform replication of 1,000 moving networked objects owned by the host, between two player instances
// over the in-process bus: each iteration moves every object and runs one engine frame of both instances
// (the host sends one batch, the client applies it). Counters: bytes of transform records per frame and
// the checksum of the client's positions. The baseline writes the same 41-byte records from plain structs
// and reads them back into plain structs.
#include "engine/app/AppRoot.h"
#include "engine/components/NetworkComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/SessionManager.h"
#include "engine/processors/NetworkProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kObjectCount = 1000;
// 1 leading byte + 8 for the id + 20 for five floats + 4 for the layer + 8 for the parent = 41.
// The offsets 1, 9, 29 and 33 in both copy loops follow from this split and must change with it.
constexpr size_t kRecordSize = 41;

// The five floats from x to scaleY must stay adjacent and in this order, because they are copied
// to and from the wire as one 20-byte block that starts at x.
struct PlainTransform
{
    uint64_t id;
    float x, y, rotation, scaleX, scaleY;
    int32_t layer;
    uint64_t parent;
};

// What the receiver holds, independent of how many frames ran: every object's y.
double Checksum(double, double y)
{
    // x holds the frame number, which depends on how many iterations ran, so it is left out. y is
    // the low byte of the id: over ids 0x1000 to 0x13E7 that is three full runs of 0 to 255 plus 0
    // to 231, so the sum is 124716.
    return y;
}

void ReplicationBaseline(benchmark::State& state)
{
    std::vector<PlainTransform> sender(kObjectCount);
    std::vector<PlainTransform> receiver(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        // Same ids as MakePeer gives its objects, since the checksum is derived from them.
        sender[i] = {static_cast<uint64_t>(0x1000 + i), 0, 0, 0, 1, 1, 0, 0};
    }
    std::vector<uint8_t> wire;
    int frame = 0;
    double checksum = 0;
    for (auto _ : state)
    {
        ++frame;
        // Clearing keeps the capacity, so the buffer grows during the first frame and later frames
        // append without allocating.
        wire.clear();
        for (PlainTransform& object : sender)
        {
            object.x = static_cast<float>(frame);
            object.y = static_cast<float>(object.id & 0xFF);
            uint8_t record[kRecordSize];
            // The leading byte takes up room in the record, but the reading loop below skips it.
            record[0] = 1;
            std::memcpy(record + 1, &object.id, 8);
            std::memcpy(record + 9, &object.x, 20);
            std::memcpy(record + 29, &object.layer, 4);
            std::memcpy(record + 33, &object.parent, 8);
            wire.insert(wire.end(), record, record + kRecordSize);
        }
        // Records come back in the order they were written, so i is also the sender's index and
        // stays below kObjectCount.
        for (size_t at = 0, i = 0; at + kRecordSize <= wire.size(); at += kRecordSize, ++i)
        {
            PlainTransform& object = receiver[i];
            std::memcpy(&object.id, wire.data() + at + 1, 8);
            std::memcpy(&object.x, wire.data() + at + 9, 20);
            std::memcpy(&object.layer, wire.data() + at + 29, 4);
            std::memcpy(&object.parent, wire.data() + at + 33, 8);
        }
        benchmark::DoNotOptimize(receiver.data());
    }
    checksum = 0;
    for (const PlainTransform& object : receiver)
    {
        checksum += Checksum(object.x, object.y);
    }
    // The buffer still holds the last frame: 1,000 records of 41 bytes, 41,000 in all.
    state.counters["bytesPerFrame"] = static_cast<double>(wire.size());
    state.counters["checksum"] = checksum;
}

struct Peer
{
    Tvr::Handle<Tvr::AppRoot> root;
    Tvr::Handle<Tvr::Scene> scene;
    std::vector<Tvr::Handle<Tvr::GameObject>> objects;
};

// Builds one player's side of the session. Both peers get the same persistent identifiers, so an
// object on the host has a counterpart with the same identifier on the client.
Peer MakePeer(int player)
{
    Peer peer;
    peer.root = Tvr::GetPlayerRoot(true, player);
    const int pool = peer.root->GetPool();
    // Built, written and read back through a scene asset, the way a player gets its current scene.
    Tvr::Handle<Tvr::Scene> built(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
    for (int i = 0; i < kObjectCount; ++i)
    {
        Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
        object->SetPersistentIdentifier(static_cast<uint64_t>(0x1000 + i));
        built->AddObject(object);
        object->AddComponent<Tvr::NetworkComponent>()->SetOwnerSlot(0);
    }
    Tvr::Handle<Tvr::Archive> archive = Tvr::SceneFile::Write(built, false, nullptr);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    archive->EncodeBuffer(&bytes, size);
    Tvr::Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(pool));
    // The result decides who frees the encoded bytes: on true they are deleted here, otherwise
    // this function leaves them alone.
    if (asset->DecodeRawData(bytes, static_cast<int>(size)))
    {
        delete[] bytes;
    }
    asset->ConstructScene();
    peer.root->GetSceneManager()->SelectScene(asset);
    peer.scene = peer.root->GetSceneManager()->GetCurrentScene();
    for (int i = 0; i < kObjectCount; ++i)
    {
        // Looked up afresh by identifier, because the objects created above belong to the built
        // scene and not to the one that is now current.
        peer.objects.push_back(peer.scene->FindObjectByIdentifier(static_cast<uint64_t>(0x1000 + i)));
    }
    // The transport has to be in place before the caller hosts or joins a session.
    peer.root->UseTransport(
        Tvr::Handle<Tvr::Transport>(Tvr::ObjectTracker::CreateObject<Tvr::LoopbackTransport>(pool)));
    return peer;
}

// RunFrame takes no argument, so the pushed pool selects the instance it works on. The pop must
// follow each push, or the next peer's frame would start with this pool still on the stack.
void RunFrameOf(Peer& peer)
{
    Tvr::PushCurrentPool(peer.root->GetPool());
    ::RunFrame();
    Tvr::PopCurrentPool();
}

void ReplicationTavrel(benchmark::State& state)
{
    Peer host = MakePeer(0);
    Peer client = MakePeer(1);
    host.root->GetSessionManager()->Host(41000);
    client.root->GetSessionManager()->Join("41000");
    // Untimed frames for both sides, so that joining the session is kept out of the measurement.
    for (int i = 0; i < 10; ++i)
    {
        RunFrameOf(host);
        RunFrameOf(client);
    }
    Tvr::Handle<Tvr::NetworkProcessor> processor = host.scene->FindProcessor<Tvr::NetworkProcessor>();
    int frame = 0;
    double bytes = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        ++frame;
        for (Tvr::Handle<Tvr::GameObject>& object : host.objects)
        {
            // x changes in every iteration, so each object really moves, while y stays tied to the
            // identifier for the checksum.
            object->SetPosition(
                Tvr::Vector2(static_cast<float>(frame), static_cast<float>(object->GetPersistentIdentifier() & 0xFF)));
        }
        // The host runs first so that the client's frame can apply this iteration's batch. The
        // batch size is read between the two, straight after the host's frame.
        RunFrameOf(host);
        bytes += static_cast<double>(processor->GetLastBatchBytes());
        RunFrameOf(client);
        ++frames;
    }
    bytes /= static_cast<double>(frames > 0 ? frames : 1);
    double checksum = 0;
    for (const Tvr::Handle<Tvr::GameObject>& object : client.objects)
    {
        const Tvr::Vector2 position = object->GetPosition();
        checksum += Checksum(position.x, position.y);
    }
    state.counters["bytesPerFrame"] = bytes;
    state.counters["checksum"] = checksum;
    host.objects.clear();
    client.objects.clear();
    client.root->GetSessionManager()->Leave();
    host.root->GetSessionManager()->Leave();
}
} // namespace

BENCHMARK(ReplicationBaseline)->Name("Replication/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplicationTavrel)->Name("Replication/Tavrel")->Unit(benchmark::kMicrosecond);
