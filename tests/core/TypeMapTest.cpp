#include "engine/core/TypeMap.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct TestButton : Tvr::Object
{
    static constexpr int32_t kType = Tvr::MakeTypeID("TBTN");
    bool initRan = false;
    int initPool = -1;
    int label = 5; // default field value set by the constructor

    void Init() override
    {
        initRan = true;
        initPool = GetPool();
    }
    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<TestButton>(pool); }
};

struct TestLabel : Tvr::Object
{
    static Tvr::Object* Factory(int pool) { return Tvr::ObjectTracker::CreateObject<TestLabel>(pool); }
};

int PoolThree()
{
    auto* tracker = Tvr::ObjectTracker::GetInstance();
    while (tracker->GetPoolCount() <= 3)
    {
        tracker->CreatePool();
    }
    return 3;
}
} // namespace

TEST(TypeMap, CreateByTypeBuildsTheKindInTheRequestedPoolWithInitRun)
{
    ASSERT_TRUE(Tvr::TypeMap::RegisterType(TestButton::kType, &TestButton::Factory));
    const int pool = PoolThree();

    Tvr::Object* object = Tvr::TypeMap::CreateByType(TestButton::kType, pool);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetReferenceCount(), 0u) << "the caller takes the first reference";
    Tvr::Handle<Tvr::Object> keep(object);

    auto* button = dynamic_cast<TestButton*>(object);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->initRan);
    EXPECT_EQ(button->initPool, pool) << "Init runs after the object joined its pool";
    EXPECT_EQ(button->label, 5);
    EXPECT_EQ(object->GetUniqueID() >> 32, uint64_t(pool));
    EXPECT_TRUE(Tvr::ObjectTracker::GetInstance()->IsValid(object->GetUniqueID()));
}

TEST(TypeMap, UnregisteredIdentifiersGiveNullAndLogNothing)
{
    Tvr::Test::LogCapture log;
    const int32_t unknown[] = {Tvr::MakeTypeID("ZZZZ"), 0, -1, static_cast<int32_t>(0x80000000u)};
    for (int32_t type : unknown)
    {
        SCOPED_TRACE(type);
        EXPECT_FALSE(Tvr::TypeMap::IsRegistered(type));
        EXPECT_EQ(Tvr::TypeMap::CreateByType(type, 0), nullptr);
    }
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(TypeMap, RegisteringAgainReplacesTheFactory)
{
    const int32_t type = Tvr::MakeTypeID("TREP");
    EXPECT_TRUE(Tvr::TypeMap::RegisterType(type, &TestButton::Factory));
    const size_t count = Tvr::TypeMap::GetRegisteredCount();
    EXPECT_TRUE(Tvr::TypeMap::RegisterType(type, &TestLabel::Factory));
    EXPECT_EQ(Tvr::TypeMap::GetRegisteredCount(), count) << "a replacement adds no entry";

    Tvr::Handle<Tvr::Object> created(Tvr::TypeMap::CreateByType(type, 0));
    ASSERT_TRUE(created.Valid());
    EXPECT_NE(dynamic_cast<TestLabel*>(created.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<TestButton*>(created.Get()), nullptr);
}

TEST(TypeMap, IdentifiersWithTheTopBitSetAreOrdinaryKeys)
{
    // Identifiers are signed: one whose first letter is 128 or more is negative and must not collide
    // with its positive twin.
    const int32_t negative = static_cast<int32_t>(0xC1424344u);
    const int32_t positive = 0x41424344;
    ASSERT_TRUE(Tvr::TypeMap::RegisterType(negative, &TestLabel::Factory));
    ASSERT_TRUE(Tvr::TypeMap::RegisterType(positive, &TestButton::Factory));
    Tvr::Handle<Tvr::Object> fromNegative(Tvr::TypeMap::CreateByType(negative, 0));
    Tvr::Handle<Tvr::Object> fromPositive(Tvr::TypeMap::CreateByType(positive, 0));
    EXPECT_NE(dynamic_cast<TestLabel*>(fromNegative.Get()), nullptr);
    EXPECT_NE(dynamic_cast<TestButton*>(fromPositive.Get()), nullptr);
}
