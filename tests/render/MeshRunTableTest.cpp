#include "engine/render/MeshRunTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace Tvr
{
namespace
{
void ExpectSame(const MeshRunTable& table, const std::unordered_map<uint64_t, MeshRunTable::Run>& model,
                const std::vector<uint64_t>& keys)
{
    ASSERT_EQ(table.Size(), model.size());
    for (uint64_t key : keys)
    {
        const MeshRunTable::Run* found = table.Find(key);
        const auto expected = model.find(key);
        ASSERT_EQ(found != nullptr, expected != model.end()) << "key " << key;
        if (found != nullptr)
        {
            EXPECT_EQ(found->offset, expected->second.offset);
            EXPECT_EQ(found->count, expected->second.count);
            EXPECT_EQ(found->sharedKey, expected->second.sharedKey);
        }
    }
}

// Random registrations, replacements and removals over few keys (long probe runs, removals inside them,
// growth), checked against a standard map after every step; keys include 0 and the all-ones identifier of
// an object in no pool.
TEST(MeshRunTableTest, AgreesWithAMapThroughSetsErasesAndGrowth)
{
    std::vector<uint64_t> keys = {0, ~uint64_t{0}};
    for (uint64_t slot = 1; slot < 300; ++slot)
    {
        keys.push_back((uint64_t{1} << 32) | slot);
    }
    std::mt19937 random(7);
    MeshRunTable table;
    std::unordered_map<uint64_t, MeshRunTable::Run> model;
    for (int step = 0; step < 20000; ++step)
    {
        const uint64_t key = keys[random() % keys.size()];
        if (random() % 3 == 0)
        {
            table.Erase(key);
            model.erase(key);
        }
        else
        {
            const MeshRunTable::Run run{static_cast<int32_t>(random() % 1000) - 1, static_cast<int32_t>(step),
                                        random() % 2 == 0 ? 0 : key + 1};
            table.Set(key, run);
            model[key] = run;
        }
        if (step % 97 == 0)
        {
            ExpectSame(table, model, keys);
        }
    }
    ExpectSame(table, model, keys);

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Capacity(), 0u);
    EXPECT_EQ(table.Find(keys[5]), nullptr);
}

TEST(MeshRunTableTest, FiftyThousandMeshesFitInTwoToTheSixteenSlotsAndTheEmptyMarkIsNoRun)
{
    MeshRunTable table;
    for (uint64_t slot = 0; slot < 50000; ++slot)
    {
        table.Set((uint64_t{3} << 32) | slot, MeshRunTable::Run{static_cast<int32_t>(slot * 4), 4, 0});
    }
    EXPECT_EQ(table.Size(), 50000u);
    EXPECT_EQ(table.Capacity(), 65536u);
    ASSERT_NE(table.Find((uint64_t{3} << 32) | 49999), nullptr);
    EXPECT_EQ(table.Find((uint64_t{3} << 32) | 49999)->offset, 49999 * 4);

    // An offset equal to the mark of a free slot is kept as "no run" rather than losing the mesh.
    table.Set(42, MeshRunTable::Run{INT32_MIN, 0, 0});
    ASSERT_NE(table.Find(42), nullptr);
    EXPECT_EQ(table.Find(42)->offset, -1);
}
} // namespace
} // namespace Tvr
