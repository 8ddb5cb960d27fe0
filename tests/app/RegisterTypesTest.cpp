/*
 * Checks that type registration fills a shared map from type tags to factories, and that objects
 * can then be created by tag. Each test calls RegisterTypes itself, so none relies on another
 * having run first. The map outlives a single test, so kinds added here stay registered for later
 * tests in the same process.
 */
#include "engine/assets/ImageAssetImportSettings.h"
#include "engine/setup/RegisterTypes.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TypeMap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct TestButton : Tvr::Object
{
    static constexpr int32_t kType = Tvr::MakeTypeID("TBTN");
    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<TestButton>(pool); }
};

struct TestLabel : Tvr::Object
{
    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<TestLabel>(pool); }
};
} // namespace

TEST(RegisterTypes, RegistersTheKindsThatExist)
{
    Tvr::RegisterTypes();
    Tvr::Handle<Tvr::Object> bounds(Tvr::TypeMap::CreateByType(Tvr::MakeTypeID("RBND"), 0));
    // The cast yields null both for a null pointer and for an object of another class, so either
    // fails the check.
    EXPECT_NE(dynamic_cast<Tvr::RenderBoundsComponent*>(bounds.Get()), nullptr);
    Tvr::Handle<Tvr::Object> snippet(Tvr::TypeMap::CreateByType(Tvr::MakeTypeID("SNIP"), 0));
    EXPECT_NE(dynamic_cast<Tvr::SnippetComponent*>(snippet.Get()), nullptr);
    Tvr::Handle<Tvr::Object> image(Tvr::TypeMap::CreateByType(Tvr::MakeTypeID("IAIS"), 0));
    EXPECT_NE(dynamic_cast<Tvr::ImageAssetImportSettings*>(image.Get()), nullptr);
}

TEST(RegisterTypes, RegistersOnlyOnce)
{
    Tvr::RegisterTypes();
    // Taken as a baseline rather than a fixed number, since other tests may already have added
    // kinds.
    const size_t afterFirst = Tvr::TypeMap::GetRegisteredCount();
    Tvr::RegisterTypes();
    EXPECT_EQ(Tvr::TypeMap::GetRegisteredCount(), afterFirst);

    // A kind registered afterwards is neither removed nor replaced by a later call.
    const int32_t type = Tvr::MakeTypeID("TONE");
    Tvr::TypeMap::RegisterType(type, &TestLabel::Factory);
    Tvr::RegisterTypes();
    // Holds only if TONE was not in the map before: a baseline of n must become exactly n + 1.
    EXPECT_EQ(Tvr::TypeMap::GetRegisteredCount(), afterFirst + 1);
    Tvr::Handle<Tvr::Object> created(Tvr::TypeMap::CreateByType(type, 0));
    EXPECT_NE(dynamic_cast<TestLabel*>(created.Get()), nullptr);
}

TEST(RegisterTypes, RegistrationFromSeveralEngineInstancesAtOnceThenCreationFromAnyThread)
{
    Tvr::TypeMap::RegisterType(TestButton::kType, &TestButton::Factory);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    // Sized before any thread starts, so the outer vector never reallocates and each thread
    // appends only to its own element, without a lock.
    std::vector<std::vector<Tvr::Handle<Tvr::Object>>> created(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while earlier threads may still be
        // running.
        threads.emplace_back(
            [&created, t, pool]
            {
                Tvr::RegisterTypes();
                for (int i = 0; i < kPerThread; ++i)
                {
                    created[t].emplace_back(Tvr::TypeMap::CreateByType(TestButton::kType, pool));
                }
            });
    }
    // Joining first makes the handles safe to read from this thread.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (const auto& handles : created)
    {
        ASSERT_EQ(handles.size(), size_t(kPerThread));
        for (const auto& handle : handles)
        {
            // Stops the test before the next line dereferences an empty handle.
            ASSERT_TRUE(handle.Valid());
            EXPECT_EQ(handle.Get()->GetPool(), pool);
        }
    }
}
