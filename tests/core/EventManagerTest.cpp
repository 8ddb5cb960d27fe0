/*
 * Exercises how Tvr::EventManager keeps receivers, queues events and delivers them, with recording
 * receivers in place of real engine objects. A test subscribes Recorder objects, broadcasts
 * TestEvent objects either at once or through the queue, and compares the shared delivery log,
 * whose order is the order of the calls. The fixture sets up a new receiver pool and a new manager
 * before each test, so slots and subscriptions do not carry over. Lifetimes are checked by saving
 * a unique ID, dropping the handles and asking the ObjectTracker whether the ID is still valid.
 * The last test broadcasts from several threads while the main thread delivers.
 */
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint64_t kSceneChanged = Tvr::MakeEventID("SCET");
constexpr uint64_t kTextKeyChanged = Tvr::MakeEventID("TKCE");

// An event that carries a number, so a log entry tells which broadcast it came from. The
// identifier is set per object, which lets one type stand for different kinds of event.
struct TestEvent : Tvr::Event
{
    // Shared by the events of all tests and not reset between them, so a test has to compare it
    // with a value read beforehand. Atomic because the threaded test creates and releases events
    // on several threads.
    static inline std::atomic<int> sShutdowns{0};
    uint64_t identifier = 0;
    int payload = 0;

    TestEvent(uint64_t id, int value) : identifier(id), payload(value) {}
    uint64_t GetEventIdentifier() const override { return identifier; }
    void Shutdown() override { ++sShutdowns; }
};

// One line per delivery: "<receiver name>:<payload>".
using DeliveryLog = std::vector<std::string>;

// Writes each delivery to the log and then runs an optional callback, through which a test can
// call back into the manager in the middle of a delivery.
struct Recorder : Tvr::EventManager::EventReceiver
{
    std::string name;
    // Read afresh by each GetEventIdentifier call, so a test can change what a receiver reports
    // while it is subscribed.
    uint64_t identifier = 0;
    // Not owned; points to the fixture's mLog.
    DeliveryLog* log = nullptr;
    std::function<void(const Tvr::Handle<Tvr::Event>&)> onReceive;
    bool shutDown = false;

    Recorder(std::string receiverName, uint64_t id, DeliveryLog* deliveries)
        : name(std::move(receiverName)), identifier(id), log(deliveries)
    {
    }
    uint64_t GetEventIdentifier() const override { return identifier; }
    void ReceiveEvent(Tvr::Handle<Tvr::Event> event) override
    {
        // A receiver must never run after its own Shutdown.
        EXPECT_FALSE(shutDown) << name;
        // The cast relies on events in these tests being TestEvent objects; another event type
        // would be read wrongly here.
        log->push_back(name + ":" + std::to_string(static_cast<TestEvent*>(event.Get())->payload));
        if (onReceive)
        {
            // Runs after the entry above is written, so an immediate broadcast made by the
            // callback shows up later in the log than the delivery that caused it.
            onReceive(event);
        }
    }
    void Shutdown() override { shutDown = true; }
};

class EventManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a pool per test, the slot numbers do not depend on which tests ran before.
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        // The manager is created in pool 0, not in mPool, so it takes no slot among the receivers.
        mManager = Tvr::Handle<Tvr::EventManager>(Tvr::ObjectTracker::CreateObject<Tvr::EventManager>(0));
    }

    // A negative pool selects mPool. The returned handle holds a reference of its own, so tests
    // about lifetime must clear it before the manager is the only holder.
    Tvr::Handle<Recorder> MakeReceiver(const std::string& name, uint64_t id, int pool = -1)
    {
        return Tvr::Handle<Recorder>(
            Tvr::ObjectTracker::CreateObject<Recorder>(pool < 0 ? mPool : pool, name, id, &mLog));
    }
    // Uses no member of the fixture, so the worker threads of the last test can call it without a
    // lock on the fixture's data.
    Tvr::Handle<Tvr::Event> MakeEvent(uint64_t id, int payload)
    {
        return Tvr::Handle<Tvr::Event>(Tvr::ObjectTracker::CreateObject<TestEvent>(0, id, payload));
    }
    // Each call makes a new handle to the same object. Subscribe and Unsubscribe therefore get
    // different handles for one receiver and have to match the object behind them.
    static Tvr::Handle<Tvr::EventManager::EventReceiver> AsReceiver(const Tvr::Handle<Recorder>& recorder)
    {
        return Tvr::HandleCast<Recorder, Tvr::EventManager::EventReceiver>(recorder);
    }

    // Receivers get a pool of their own, so their slots count from 0 in creation order.
    int mPool = 0;
    // The fixture's reference to the manager; clearing it ends the manager's life before the test
    // is over.
    Tvr::Handle<Tvr::EventManager> mManager;
    // Declared after mManager, so it is destroyed first. Receivers still held by the manager are
    // shut down after that, and their Shutdown must not write to the log.
    DeliveryLog mLog;
};
} // namespace

TEST_F(EventManagerTest, EventIdentifierHoldsTheFourLettersInTheLow32Bits)
{
    // The first letter takes the highest of the four bytes: S, C, E, T are 0x53, 0x43, 0x45, 0x54.
    EXPECT_EQ(kSceneChanged, 0x53434554ull);
    // Where char is signed, 0xFF is -1 and would widen to 64 set bits unless it is made unsigned
    // first.
    EXPECT_EQ(Tvr::MakeEventID("\xFF\xFF\xFF\xFF"), 0xFFFFFFFFull) << "no sign extension into the high bits";
}

TEST_F(EventManagerTest, ReceiversAreCalledOnceEachInAscendingUniqueIdentifier)
{
    // Slots 0..5 of this test's pool; slot 3 and slot 5 listen, slot 5 subscribes first and twice.
    std::vector<Tvr::Handle<Recorder>> receivers;
    for (int i = 0; i < 6; ++i)
    {
        receivers.push_back(MakeReceiver("slot" + std::to_string(i), kSceneChanged));
    }
    // The expected order below is built on slot numbers, so the test stops here if the pool did
    // not count from 0.
    ASSERT_EQ(receivers[5]->GetSlot(), 5);
    // A receiver of a later pool comes after every receiver of this pool, whatever its slot.
    const int laterPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Recorder> later = MakeReceiver("laterPool", kSceneChanged, laterPool);
    // Its slot is lower than that of receivers[5], so ordering by slot alone would put it before
    // "slot5" and the expected log would not match.
    ASSERT_LT(later->GetSlot(), 5);

    // The order of subscription is the reverse of the expected delivery order, so a manager that
    // kept insertion order would fail. The second Subscribe of receivers[5] must not add an entry:
    // three receivers, not four.
    mManager->Subscribe(AsReceiver(later));
    mManager->Subscribe(AsReceiver(receivers[5]));
    mManager->Subscribe(AsReceiver(receivers[3]));
    mManager->Subscribe(AsReceiver(receivers[5]));
    EXPECT_EQ(mManager->GetReceiverCount(kSceneChanged), 3u);

    mManager->BroadcastImmediate(MakeEvent(kSceneChanged, 1));
    EXPECT_EQ(mLog, (DeliveryLog{"slot3:1", "slot5:1", "laterPool:1"}));
}

TEST_F(EventManagerTest, QueuedEventsWaitForFireAndArriveInBroadcastOrder)
{
    Tvr::Handle<Recorder> scene = MakeReceiver("scene", kSceneChanged);
    Tvr::Handle<Recorder> text = MakeReceiver("text", kTextKeyChanged);
    mManager->Subscribe(AsReceiver(scene));
    mManager->Subscribe(AsReceiver(text));

    // The two identifiers alternate, so a queue kept per identifier would give scene:1, scene:3,
    // text:2 instead of the expected order.
    mManager->BroadcastEvent(MakeEvent(kSceneChanged, 1));
    mManager->BroadcastEvent(MakeEvent(kTextKeyChanged, 2));
    mManager->BroadcastEvent(MakeEvent(kSceneChanged, 3));
    EXPECT_TRUE(mLog.empty()) << "queued events wait for FireQueuedEvents";
    EXPECT_EQ(mManager->GetQueuedEventCount(), 3u);

    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog, (DeliveryLog{"scene:1", "text:2", "scene:3"}));
    EXPECT_EQ(mManager->GetQueuedEventCount(), 0u);

    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog.size(), 3u) << "each queued event is delivered once";
}

TEST_F(EventManagerTest, EventNobodyListensToIsReleasedWithoutAnyCall)
{
    // A listener for a different identifier is present, so the empty log also shows that
    // deliveries are filtered by identifier.
    mManager->Subscribe(AsReceiver(MakeReceiver("scene", kSceneChanged)));
    const int shutdownsBefore = TestEvent::sShutdowns;
    uint64_t eventID;
    {
        // The local handle ends with this block. After it, the queue's reference is what keeps the
        // event valid.
        Tvr::Handle<Tvr::Event> event = MakeEvent(Tvr::MakeEventID("NETE"), 1);
        eventID = event.GetUniqueID();
        mManager->BroadcastEvent(event);
    }
    EXPECT_TRUE(Tvr::ObjectTracker::GetInstance()->IsValid(eventID)) << "the queue holds the event";
    mManager->FireQueuedEvents();
    EXPECT_TRUE(mLog.empty());
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(eventID)) << "released after delivery";
    EXPECT_EQ(TestEvent::sShutdowns, shutdownsBefore + 1);
}

TEST_F(EventManagerTest, ReceiversAreFixedWhenDeliveryStarts)
{
    // The manager holds the only references: unsubscribing inside ReceiveEvent must not destroy a
    // receiver that is still running or still due to receive the current event.
    Tvr::Handle<Recorder> first = MakeReceiver("first", kSceneChanged);
    Tvr::Handle<Recorder> second = MakeReceiver("second", kSceneChanged);
    Tvr::Handle<Recorder> third = MakeReceiver("third", kSceneChanged);
    Tvr::Handle<Recorder> latecomer = MakeReceiver("latecomer", kSceneChanged);
    mManager->Subscribe(AsReceiver(first));
    mManager->Subscribe(AsReceiver(second));
    mManager->Subscribe(AsReceiver(third));

    // The callback captures raw pointers to first and third on purpose. A handle to first inside
    // its own callback would make the object hold itself, and a handle to third would keep third
    // valid past the checks below. The latecomer is captured as a handle because the local one is
    // cleared before the callback runs.
    Tvr::EventManager* manager = mManager.Get();
    Recorder* firstRaw = first.Get();
    Recorder* thirdRaw = third.Get();
    const uint64_t firstID = first.GetUniqueID();
    const uint64_t thirdID = third.GetUniqueID();
    first->onReceive = [manager, firstRaw, thirdRaw, latecomer](const Tvr::Handle<Tvr::Event>&)
    {
        // Unsubscribe itself and a receiver that comes later, subscribe a new one.
        manager->Unsubscribe(Tvr::Handle<Tvr::EventManager::EventReceiver>(firstRaw));
        manager->Unsubscribe(Tvr::Handle<Tvr::EventManager::EventReceiver>(thirdRaw));
        manager->Subscribe(AsReceiver(latecomer));
    };
    // The raw pointers and IDs must be taken before this, as an empty handle no longer leads to
    // the object.
    first.Clear();
    third.Clear();
    latecomer.Clear();

    mManager->BroadcastImmediate(MakeEvent(kSceneChanged, 1));
    // The callback of first removes third before its turn, yet third still gets event 1, while
    // latecomer, added at the same moment, does not.
    EXPECT_EQ(mLog, (DeliveryLog{"first:1", "second:1", "third:1"}));
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(firstID)) << "released once delivery ended";
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(thirdID));

    mLog.clear();
    mManager->BroadcastImmediate(MakeEvent(kSceneChanged, 2));
    // The captured latecomer handle went away together with first, so from here the manager's
    // subscription keeps latecomer alive.
    EXPECT_EQ(mLog, (DeliveryLog{"second:2", "latecomer:2"}));
}

TEST_F(EventManagerTest, QueuedFromAReceiverLandsNextFrameImmediateLandsAtOnce)
{
    Tvr::Handle<Recorder> relay = MakeReceiver("relay", kSceneChanged);
    Tvr::Handle<Recorder> text = MakeReceiver("text", kTextKeyChanged);
    Tvr::Handle<Recorder> after = MakeReceiver("after", kSceneChanged);
    mManager->Subscribe(AsReceiver(relay));
    mManager->Subscribe(AsReceiver(text));
    mManager->Subscribe(AsReceiver(after));

    Tvr::EventManager* manager = mManager.Get();
    // Broadcasts the queued event before the immediate one, so arrival in call order would give
    // text:10 first. The payload test limits this to the scene event with payload 1.
    relay->onReceive = [this, manager](const Tvr::Handle<Tvr::Event>& event)
    {
        const int payload = static_cast<TestEvent*>(event.Get())->payload;
        if (payload == 1)
        {
            manager->BroadcastEvent(MakeEvent(kTextKeyChanged, 10));
            manager->BroadcastImmediate(MakeEvent(kTextKeyChanged, 11));
        }
    };

    mManager->BroadcastEvent(MakeEvent(kSceneChanged, 1));
    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog, (DeliveryLog{"relay:1", "text:11", "after:1"}))
        << "the immediate event is delivered completely before the outer delivery goes on";
    // Event 10 was queued while the queue was being fired. It has to stay for the next call;
    // otherwise two receivers that answer each other could keep one call running without end.
    EXPECT_EQ(mManager->GetQueuedEventCount(), 1u);

    mLog.clear();
    mManager->FireQueuedEvents();
    EXPECT_EQ(mLog, (DeliveryLog{"text:10"}));
}

TEST_F(EventManagerTest, UnsubscribeLooksOnlyUnderTheIdentifierReportedNow)
{
    // Subscribed under kSceneChanged; the steps below change only what the receiver reports, not
    // where the manager has filed it.
    Tvr::Handle<Recorder> watcher = MakeReceiver("watcher", kSceneChanged);
    mManager->Subscribe(AsReceiver(watcher));

    // Its watched object is gone: it reports 0, and Unsubscribe leaves it where it is.
    watcher->identifier = 0;
    mManager->Unsubscribe(AsReceiver(watcher));
    EXPECT_EQ(mManager->GetReceiverCount(kSceneChanged), 1u);

    // Changed what it watches without unsubscribing first: the old set still holds it.
    watcher->identifier = kTextKeyChanged;
    mManager->Unsubscribe(AsReceiver(watcher));
    EXPECT_EQ(mManager->GetReceiverCount(kSceneChanged), 1u);
    mManager->BroadcastImmediate(MakeEvent(kSceneChanged, 1));
    EXPECT_EQ(mLog, (DeliveryLog{"watcher:1"}));

    // Reporting the identifier used at Subscribe makes the entry reachable again.
    watcher->identifier = kSceneChanged;
    mManager->Unsubscribe(AsReceiver(watcher));
    EXPECT_EQ(mManager->GetReceiverCount(kSceneChanged), 0u);
    // The one reference left is the local watcher handle; the temporary cast handles are gone by
    // now.
    EXPECT_EQ(watcher->GetReferenceCount(), 1u) << "the manager released its reference";
}

TEST_F(EventManagerTest, IdentifierZeroIsAnOrdinaryIdentifierForSubscribeAndDelivery)
{
    Tvr::Handle<Recorder> orphan = MakeReceiver("orphan", 0);
    mManager->Subscribe(AsReceiver(orphan));
    // Zero is used here as a key like others: the event with identifier 0 reaches the receiver
    // that reports 0.
    mManager->BroadcastImmediate(MakeEvent(0, 7));
    EXPECT_EQ(mLog, (DeliveryLog{"orphan:7"}));
}

TEST_F(EventManagerTest, EmptyHandlesAreIgnoredWithoutACall)
{
    // Starts before the calls with empty handles, so that their log lines are captured.
    Tvr::Test::LogCapture capture;
    mManager->Subscribe(AsReceiver(MakeReceiver("scene", kSceneChanged)));
    const Tvr::Handle<Tvr::EventManager::EventReceiver> noReceiver;
    const Tvr::Handle<Tvr::Event> noEvent;

    mManager->Subscribe(noReceiver);
    mManager->Unsubscribe(noReceiver);
    mManager->BroadcastEvent(noEvent);
    mManager->BroadcastImmediate(noEvent);
    mManager->FireQueuedEvents();
    EXPECT_EQ(mManager->GetReceiverCount(kSceneChanged), 1u);
    EXPECT_EQ(mManager->GetQueuedEventCount(), 0u);
    EXPECT_TRUE(mLog.empty());
    // Shows that at least one of the empty handles was logged, not which one.
    EXPECT_TRUE(capture.Contains("no longer exists"));
}

TEST_F(EventManagerTest, DestroyingTheManagerReleasesQueuedEventsAndReceivers)
{
    Tvr::Handle<Recorder> receiver = MakeReceiver("scene", kSceneChanged);
    mManager->Subscribe(AsReceiver(receiver));
    const uint64_t receiverID = receiver.GetUniqueID();
    // Leaves the manager as the holder of the receiver, so its validity afterwards depends on the
    // manager alone.
    receiver.Clear();
    uint64_t eventID;
    {
        Tvr::Handle<Tvr::Event> event = MakeEvent(kSceneChanged, 1);
        eventID = event.GetUniqueID();
        mManager->BroadcastEvent(event);
    }
    // Drops the fixture's handle while one event is still queued.
    mManager.Clear();
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(receiverID));
    EXPECT_FALSE(Tvr::ObjectTracker::GetInstance()->IsValid(eventID));
    EXPECT_TRUE(mLog.empty()) << "undelivered events are dropped, not delivered";
}

TEST_F(EventManagerTest, BroadcastFromManyThreadsWhileTheMainThreadFires)
{
    constexpr int kThreads = 6;
    constexpr int kEventsPerThread = 300;
    // Filled from the receiver callback, which runs inside FireQueuedEvents. Only the main thread
    // makes that call, so neither this nor mLog needs a lock.
    std::vector<std::vector<int>> perThread(kThreads);
    Tvr::Handle<Recorder> counter = MakeReceiver("counter", kSceneChanged);
    counter->onReceive = [&perThread](const Tvr::Handle<Tvr::Event>& event)
    {
        const int payload = static_cast<TestEvent*>(event.Get())->payload;
        // Undoes the numbering used by the workers: payload 605 is 605 / 300 = thread 2 and 605 %
        // 300 = event 5.
        perThread[static_cast<size_t>(payload / kEventsPerThread)].push_back(payload % kEventsPerThread);
    };
    mManager->Subscribe(AsReceiver(counter));

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [this, t, &finished]
            {
                for (int i = 0; i < kEventsPerThread; ++i)
                {
                    mManager->BroadcastEvent(MakeEvent(kSceneChanged, t * kEventsPerThread + i));
                }
                // Counted after the last broadcast, so once the count reaches kThreads all events
                // have been queued.
                ++finished;
            });
    }
    while (finished < kThreads)
    {
        mManager->FireQueuedEvents();
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    // A worker may queue its last events after the final FireQueuedEvents of the loop and before
    // the loop condition is read again. This call delivers those; without it the total could fall
    // short of 6 * 300 = 1800.
    mManager->FireQueuedEvents();

    EXPECT_EQ(mLog.size(), static_cast<size_t>(kThreads * kEventsPerThread));
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        // Must stop the test on a mismatch, because the loop below indexes up to kEventsPerThread.
        ASSERT_EQ(perThread[static_cast<size_t>(t)].size(), static_cast<size_t>(kEventsPerThread));
        for (int i = 0; i < kEventsPerThread; ++i)
        {
            ASSERT_EQ(perThread[static_cast<size_t>(t)][static_cast<size_t>(i)], i)
                << "one thread's events arrive in its broadcast order";
        }
    }
}
