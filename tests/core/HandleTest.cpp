/*
 * Checks reference-counted handles and the tracker that numbers objects by pool and slot. An
 * object is made by CreateObject in a pool, held through Handle, and found again by a 64-bit
 * identifier with the pool in the high half and the slot in the low half. Releasing the last
 * reference runs Shutdown, then the destructor, and leaves the identifier invalid. The tracker and
 * the counters in Probe are shared by the whole process, so tests compare counts with values read
 * beforehand, and several that depend on exact slots create their own pool.
 */
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
// Records what happens to an object during its life. The counters are static because the object is
// gone when a test reads them, and atomic because objects are also released on several threads at
// once.
struct Probe : Tvr::Object
{
    static inline std::atomic<int> sShutdowns{0};
    static inline std::atomic<int> sDestructions{0};
    // Slots and pools count up from 0, so this start value shows whether Init ran and what it saw.
    int initSlot = -2;
    int initPool = -2;
    // An initialiser here would let the check pass whatever the storage had held.
    int untouched; // never initialised: must read as zero

    void Init() override
    {
        initSlot = GetSlot();
        initPool = GetPool();
    }
    void Shutdown() override { ++sShutdowns; }
    ~Probe() override { ++sDestructions; }
};

// Adds data of its own, so the cast test works with two distinct types.
struct Derived : Probe
{
    int extra = 7;
};

Tvr::ObjectTracker& Tracker()
{
    return *Tvr::ObjectTracker::GetInstance();
}
} // namespace

TEST(ObjectTracker, PoolsAreNumberedInCreationOrderAndObjectsGetConsecutiveSlots)
{
    // Read at run time because tests that ran earlier in the process may have added pools. Pools 0
    // to count - 1 exist, so the next one must get the number count.
    const int count = Tracker().GetPoolCount();
    ASSERT_GE(count, 1); // pool 0 exists from the start
    const int pool = Tracker().CreatePool();
    EXPECT_EQ(pool, count);

    Probe* first = Tvr::ObjectTracker::CreateObject<Probe>(pool);
    Probe* second = Tvr::ObjectTracker::CreateObject<Probe>(pool);
    // The handles hold the references to both objects, which therefore go when the test ends.
    Tvr::Handle<Probe> keepFirst(first), keepSecond(second);
    EXPECT_EQ(first->GetSlot(), 0);
    EXPECT_EQ(second->GetSlot(), 1);
    // The pool is widened before the shift, since shifting a 32-bit int by 32 is undefined. Pool 4
    // with slot 0 gives 0x400000000.
    EXPECT_EQ(first->GetUniqueID(), (uint64_t(pool) << 32) | 0u);
    EXPECT_EQ(first->initSlot, 0) << "Init runs with the slot already set";
    EXPECT_EQ(first->initPool, pool);
    EXPECT_EQ(first->untouched, 0) << "object storage is zero-filled before construction";
}

TEST(ObjectTracker, IdentifierOfPoolThreeSlotFive)
{
    // Pools are numbered in order, so a count above 3 means that pool 3 exists. Starting with pool
    // 0 alone, this adds 1, 2 and 3.
    while (Tracker().GetPoolCount() <= 3)
    {
        Tracker().CreatePool();
    }
    std::vector<Tvr::Handle<Probe>> keep;
    Probe* target = nullptr;
    // Fill pool 3 until an object lands in slot 5 (other tests may already have used pool 3).
    for (int i = 0; i < 6 && target == nullptr; ++i)
    {
        Probe* p = Tvr::ObjectTracker::CreateObject<Probe>(3);
        keep.emplace_back(p);
        if (p->GetSlot() == 5)
        {
            target = p;
        }
    }
    // Slots are not given twice, so if slot 5 went to an earlier object there is no target and
    // nothing to compare.
    if (target != nullptr)
    {
        // 3 * 4294967296 + 5 = 12884901893.
        EXPECT_EQ(target->GetUniqueID(), 3ull * (1ull << 32) + 5ull);
    }
}

TEST(ObjectTracker, APoolGrownPastManyThousandObjectsKeepsEverySlotResolvable)
{
    // Far more objects than the pool's first table holds, so that it is rebuilt several times on the way.
    const int pool = Tracker().CreatePool();
    constexpr int kCount = 20000;
    std::vector<Tvr::Handle<Probe>> objects;
    objects.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        objects.emplace_back(Tvr::ObjectTracker::CreateObject<Probe>(pool));
        // Slot and vector index must agree, because the code below uses one for the other. ASSERT
        // stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(objects.back()->GetSlot(), i);
    }
    for (int i = 0; i < kCount; ++i)
    {
        // The lookups start after the last object is made, so entries stored before a rebuild are
        // checked in the table that followed it.
        ASSERT_EQ(Tracker().FindObject(objects[static_cast<size_t>(i)].GetUniqueID()),
                  objects[static_cast<size_t>(i)].Get())
            << "slot " << i;
    }
    EXPECT_FALSE(Tracker().IsValid(kCount, pool)) << "the slot after the last one made";

    // Releasing a few objects drops exactly those.
    const int released[] = {8191, 8192, 16383, 16384};
    for (int slot : released)
    {
        // This handle holds the sole reference, so clearing it destroys the object.
        objects[static_cast<size_t>(slot)].Clear();
    }
    // The released slots are checked together with their living neighbours, such as 8190 and 8193,
    // so dropping one entry too many would show.
    for (int slot : {8190, 8191, 8192, 8193, 16382, 16383, 16384, 16385})
    {
        const bool wasReleased = std::find(std::begin(released), std::end(released), slot) != std::end(released);
        EXPECT_EQ(Tracker().IsValid(slot, pool), !wasReleased) << "slot " << slot;
    }
}

// Objects made and dropped in waves, as scenes are loaded and left, with a few kept from each wave: the
// pool's room follows what is alive, every live object is found by its identifier whatever order the
// others left in, and no identifier of a dropped object ever finds anything again.
TEST(ObjectTracker, RoomFollowsTheLiveObjectsAndDroppedIdentifiersStayInvalid)
{
    const int pool = Tracker().CreatePool();
    std::vector<Tvr::Handle<Probe>> kept;
    std::vector<uint64_t> dropped;
    // The fixed seed gives the same order on every run, so a failure can be repeated. Unsigned
    // arithmetic wraps, which keeps the overflow in the next line well defined.
    uint32_t random = 12345;
    auto next = [&random]() { return random = random * 1664525u + 1013904223u; };
    int expectedNumber = 0;
    for (int wave = 0; wave < 300; ++wave)
    {
        std::vector<Tvr::Handle<Probe>> scene;
        for (int i = 0; i < 1000; ++i)
        {
            scene.emplace_back(Tvr::ObjectTracker::CreateObject<Probe>(pool));
            // The number runs on across waves: wave 1 starts at slot 1000 although nearly all of
            // wave 0 has gone.
            ASSERT_EQ(scene.back()->GetSlot(), expectedNumber++) << "numbers rise with creation";
        }
        // The copy raises this object's count to 2, which is how the loop below tells it from
        // those about to go.
        kept.push_back(scene[next() % scene.size()]);
        // Leave in a shuffled order, so that the table closes gaps everywhere in its runs.
        for (size_t i = scene.size(); i > 1; --i)
        {
            // Swaps the last open place with a random one at or before it, for i from 1000 down to
            // 2.
            std::swap(scene[i - 1], scene[next() % i]);
        }
        for (Tvr::Handle<Probe>& object : scene)
        {
            // A count of 1 means that the Clear below destroys the object. It has to be read
            // first, while the handle still has a target. Each wave adds 999 identifiers to the
            // list.
            if (object->GetReferenceCount() == 1)
            {
                dropped.push_back(object.GetUniqueID());
            }
            object.Clear();
        }
        // Only the kept objects live here, wave + 1 of them and so at most 300, while up to 300000
        // numbers have been given. Room that grew with the numbers would pass this limit.
        ASSERT_LE(Tracker().GetPoolRoom(pool), 4096u) << "wave " << wave;
    }
    for (const Tvr::Handle<Probe>& object : kept)
    {
        ASSERT_EQ(Tracker().FindObject(object.GetUniqueID()), object.Get());
    }
    for (uint64_t id : dropped)
    {
        ASSERT_FALSE(Tracker().IsValid(id));
        ASSERT_EQ(Tracker().FindObject(id), nullptr);
    }
    // A stale handle copied after its number's neighbours were made stays empty.
    Tvr::HandleBase stale;
    {
        // Both handles let go of the object in this block, so it is destroyed, and stale carries
        // nothing but its number.
        Tvr::Handle<Probe> gone(Tvr::ObjectTracker::CreateObject<Probe>(pool));
        stale = gone;
        stale.Clear();
    }
    Tvr::Handle<Probe> after(Tvr::ObjectTracker::CreateObject<Probe>(pool));
    // The next number follows on directly, so the number of the destroyed object was not used
    // again.
    EXPECT_EQ(after.GetUniqueID(), stale.GetUniqueID() + 1);
    // Copying looks at a number whose object is gone, and must not end up with the neighbour that
    // was just made.
    Tvr::HandleBase copy(stale);
    EXPECT_FALSE(copy.Valid());
    EXPECT_EQ(copy.Get(), nullptr);
    // With these two calls the last living objects of the pool go; stale and copy hold no
    // reference.
    kept.clear();
    after.Clear();
    EXPECT_LE(Tracker().GetPoolRoom(pool), 256u) << "an empty pool gives its room back";
}

TEST(ObjectTracker, ObjectOutsideAnyPoolHasAllBitsSet)
{
    // Made on the stack and not by CreateObject, so it is given neither pool nor slot.
    Probe loose;
    EXPECT_EQ(loose.GetUniqueID(), ~uint64_t(0));
    EXPECT_EQ(Tvr::HandleBase().GetUniqueID(), ~uint64_t(0));
}

TEST(ObjectTracker, MalformedIdentifiersAreInvalid)
{
    // Both halves are read as signed 32-bit numbers. Pool 0 exists, so the second and the last
    // case must be refused for their slot alone.
    const uint64_t cases[] = {
        ~uint64_t(0),                      // empty handle
        (uint64_t(0) << 32) | 0xFFFFFFFFu, // negative slot
        (uint64_t(0x80000000u) << 32),     // negative pool
        (uint64_t(1000000) << 32),         // pool that does not exist
        (uint64_t(0) << 32) | 0x7FFFFFF0u, // slot past the end
    };
    for (uint64_t id : cases)
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Tracker().IsValid(id));
    }
    // This form takes the slot first and the pool second.
    EXPECT_FALSE(Tracker().IsValid(-1, 0));
    EXPECT_FALSE(Tracker().IsValid(0, -1));
}

TEST(Handle, LastReleaseShutsDownOnceAndTheIdentifierStaysInvalid)
{
    const int pool = Tracker().CreatePool();
    const int shutdownsBefore = Probe::sShutdowns;
    const int destructionsBefore = Probe::sDestructions;
    uint64_t id;
    {
        Tvr::Handle<Probe> a(Tvr::ObjectTracker::CreateObject<Probe>(pool));
        Tvr::Handle<Probe> b(a);
        // Copied out because the identifier is still needed after both handles have gone.
        id = a.GetUniqueID();
        EXPECT_EQ(a->GetReferenceCount(), 2u);
        EXPECT_TRUE(Tracker().IsValid(id));
        // The count falls from 2 to 1, so Shutdown must wait until b goes at the end of the block.
        a.Clear();
        EXPECT_EQ(Probe::sShutdowns, shutdownsBefore);
        EXPECT_TRUE(b.Valid());
    }
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore + 1);
    EXPECT_EQ(Probe::sDestructions, destructionsBefore + 1);
    EXPECT_FALSE(Tracker().IsValid(id));

    std::vector<Tvr::Handle<Probe>> later;
    for (int i = 0; i < 100; ++i)
    {
        later.emplace_back(Tvr::ObjectTracker::CreateObject<Probe>(pool));
    }
    EXPECT_FALSE(Tracker().IsValid(id)) << "numbers are never given twice";
    for (const auto& h : later)
    {
        EXPECT_NE(h.GetUniqueID(), id);
    }
}

TEST(Handle, ClearedHandleStillEqualsAndEmptyHandlesAreEqual)
{
    Tvr::Handle<Probe> a(Tvr::ObjectTracker::CreateObject<Probe>(0));
    Tvr::Handle<Probe> b(a);
    b.Clear();
    EXPECT_FALSE(b.Valid());
    // Equality goes by identifier, which b keeps after letting go of its target.
    EXPECT_TRUE(b.Equal(a));
    EXPECT_TRUE(Tvr::HandleBase().Equal(Tvr::HandleBase()));

    Tvr::Handle<Probe> c(a);
    // Assigning a null pointer of this type acts like Clear: the target goes and the identifier
    // stays.
    c = static_cast<const Tvr::NullType*>(nullptr);
    EXPECT_FALSE(c.Valid());
    EXPECT_EQ(c.GetUniqueID(), a.GetUniqueID());
}

TEST(Handle, SelfAssignmentLeavesTheCountAlone)
{
    Tvr::Handle<Probe> a(Tvr::ObjectTracker::CreateObject<Probe>(0));
    Tvr::Handle<Probe>& alias = a;
    // Releasing the old target before taking the new one would bring the count to 0 here and
    // destroy the object being assigned.
    a = alias;
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    EXPECT_TRUE(a.Valid());
}

TEST(Handle, CopiesOfAStaleHandleNeitherTakeNorReleaseAReference)
{
    const int shutdownsBefore = Probe::sShutdowns;
    Tvr::Handle<Probe> live(Tvr::ObjectTracker::CreateObject<Probe>(0));
    Tvr::Handle<Probe> stale(live);
    Probe* raw = live.Get();
    // The count is now 3, and the two Clear calls below bring it down to this manual reference.
    raw->AddReference(); // keep the memory alive so a wrong release would show in the count
    live.Clear();
    stale.Clear();
    EXPECT_EQ(raw->GetReferenceCount(), 1u);
    {
        Tvr::Handle<Probe> copy(stale);
        Tvr::Handle<Probe> assigned;
        assigned = stale;
        // The object itself is still alive, so the copies are empty because their source was
        // cleared, not because the memory has gone.
        EXPECT_FALSE(copy.Valid());
        EXPECT_FALSE(assigned.Valid());
        EXPECT_EQ(raw->GetReferenceCount(), 1u);
    }
    // Checked again after the block, since a wrong release could also come from the destructors of
    // the two copies.
    EXPECT_EQ(raw->GetReferenceCount(), 1u);
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore);
    // No handle owns the manual reference, so it must be given back by hand or the object would
    // leak.
    raw->ReleaseReference();
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore + 1);
}

TEST(Handle, MovesHandTheReferenceOverAndLeaveTheSourceCleared)
{
    const int shutdownsBefore = Probe::sShutdowns;
    Tvr::Handle<Probe> a(Tvr::ObjectTracker::CreateObject<Probe>(0));
    Probe* raw = a.Get();
    Tvr::Handle<Probe> b(std::move(a));
    // Still 1: the move passes the reference on without adding one.
    EXPECT_EQ(raw->GetReferenceCount(), 1u);
    EXPECT_TRUE(b.Valid());
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_FALSE(a.Valid());
    EXPECT_TRUE(a.Equal(b)) << "a moved handle reads like a cleared one";

    // Assigning over a handle releases what it held, after taking the new reference.
    Tvr::Handle<Probe> c(Tvr::ObjectTracker::CreateObject<Probe>(0));
    // The object c was made with loses its only reference here, which accounts for the single
    // shutdown.
    c = std::move(b);
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore + 1);
    EXPECT_EQ(c.Get(), raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1u);
    Tvr::Handle<Probe>& alias = c;
    // A move that emptied its source without regard to self-assignment would lose the object here.
    c = std::move(alias);
    EXPECT_TRUE(c.Valid());
    EXPECT_EQ(raw->GetReferenceCount(), 1u);

    // In a vector that grows, the handles keep their single references.
    std::vector<Tvr::Handle<Probe>> grown;
    for (int i = 0; i < 20; ++i)
    {
        grown.push_back(c);
    }
    // 20 handles in the vector and c itself. A reference added or lost while the storage was being
    // reallocated would change the sum.
    EXPECT_EQ(raw->GetReferenceCount(), 21u);
    grown.clear();
    EXPECT_EQ(raw->GetReferenceCount(), 1u);
}

// Makes handles to itself while it shuts down, when the tracker no longer holds it.
struct SelfReferencingProbe : Probe
{
    // Both flags start as true, so finding them false proves that Shutdown ran and set them.
    static inline bool sMovedHadTarget = true;
    static inline bool sCopyHadTarget = true;
    void Shutdown() override
    {
        Tvr::Handle<SelfReferencingProbe> self(this);
        Tvr::Handle<SelfReferencingProbe> copy(self);
        // Kept in a static because the object no longer exists when the test looks.
        sCopyHadTarget = copy.Get() != nullptr;
        Tvr::Handle<SelfReferencingProbe> moved(std::move(self));
        sMovedHadTarget = moved.Get() != nullptr;
        Probe::Shutdown();
    }
};

TEST(Handle, AMovedHandleToAnObjectThatIsGoingEndsEmptyAsACopyWould)
{
    Tvr::Handle<SelfReferencingProbe> h(Tvr::ObjectTracker::CreateObject<SelfReferencingProbe>(0));
    // Drops the last reference, so Shutdown runs inside this call and the flags are set when it
    // returns.
    h.Clear();
    EXPECT_FALSE(SelfReferencingProbe::sCopyHadTarget);
    EXPECT_FALSE(SelfReferencingProbe::sMovedHadTarget);
}

TEST(Handle, CastKeepsTheObjectAndInvalidGivesEmpty)
{
    Tvr::Handle<Derived> d(Tvr::ObjectTracker::CreateObject<Derived>(0));
    // The source type comes first, the target type second. The result takes a reference of its
    // own, hence the count of 2 below.
    Tvr::Handle<Probe> asBase = Tvr::HandleCast<Derived, Probe>(d);
    ASSERT_TRUE(asBase.Valid());
    EXPECT_EQ(asBase.Get(), static_cast<Probe*>(d.Get()));
    EXPECT_EQ(d->GetReferenceCount(), 2u);

    Tvr::Handle<Probe> empty = Tvr::HandleCast<Derived, Probe>(Tvr::Handle<Derived>());
    EXPECT_FALSE(empty.Valid());
    EXPECT_EQ(empty.Get(), nullptr);
}

TEST(Handle, ShutdownMayReleaseOtherObjects)
{
    // Releasing the owner runs its Shutdown, which releases the child and runs the child's
    // Shutdown within it. A tracker that held a non-recursive lock during Shutdown would hang
    // here.
    struct Owner : Tvr::Object
    {
        Tvr::Handle<Probe> child;
        void Shutdown() override { child.Clear(); }
    };
    const int shutdownsBefore = Probe::sShutdowns;
    {
        Tvr::Handle<Owner> owner(Tvr::ObjectTracker::CreateObject<Owner>(0));
        owner->child = Tvr::Handle<Probe>(Tvr::ObjectTracker::CreateObject<Probe>(0));
    }
    // Owner is not a Probe, so the one shutdown counted is the child's.
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore + 1);
}

// Eight threads copy, validate and release handles to shared objects while others create and drop
// objects in the same pool. Run under ThreadSanitizer to check the counting and the tracker's lock.
TEST(Handle, ConcurrentCopiesAndCreationStayConsistent)
{
    const int pool = Tracker().CreatePool();
    const int shutdownsBefore = Probe::sShutdowns;
    std::vector<Tvr::Handle<Probe>> shared;
    for (int i = 0; i < 16; ++i)
    {
        // The vector keeps these 16 objects alive throughout, so a copy that turns out invalid
        // below is an error and not a matter of timing.
        shared.emplace_back(Tvr::ObjectTracker::CreateObject<Probe>(pool));
    }
    std::atomic<int> invalidSeen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // t is captured by value because the loop variable changes while the threads run.
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // Threads start at different objects but soon meet: thread 3 in round 15 takes
                    // (15 + 3) % 16 = 2.
                    Tvr::Handle<Probe> copy(shared[static_cast<size_t>((i + t) % 16)]);
                    Tvr::Handle<Probe> second;
                    second = copy;
                    if (!second.Valid())
                    {
                        ++invalidSeen;
                    }
                }
            });
    }
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    // Both handles end with the round, so each of the 3 * 1000 objects shuts down
                    // exactly once.
                    Tvr::Handle<Probe> temp(Tvr::ObjectTracker::CreateObject<Probe>(pool));
                    Tvr::Handle<Probe> copy(temp);
                }
            });
    }
    for (auto& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(invalidSeen, 0);
    EXPECT_EQ(Probe::sShutdowns, shutdownsBefore + 3000);
    for (const auto& h : shared)
    {
        // A lost or doubled count in any thread would leave something other than the vector's own
        // reference.
        EXPECT_EQ(h->GetReferenceCount(), 1u);
    }
}
