#include "engine/core/UniqueResource.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Descriptor-like handles: -1 is the empty value, so 0 is a resource like any other.
std::vector<int> gReleased;

void ReleaseHandle(int handle)
{
    gReleased.push_back(handle);
}

using Owner = Tvr::UniqueResource<int, ReleaseHandle, -1>;

class UniqueResourceTest : public ::testing::Test
{
protected:
    void SetUp() override { gReleased.clear(); }
};

TEST_F(UniqueResourceTest, ReleasesEachResourceOnceWhenItsLastOwnerGoes)
{
    {
        Owner empty;
        EXPECT_FALSE(empty);
        Owner zero(0);
        EXPECT_TRUE(zero);
        EXPECT_EQ(zero.Get(), 0);
    }
    EXPECT_EQ(gReleased, std::vector<int>{0});

    gReleased.clear();
    {
        Owner first(1);
        Owner moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.Get(), 1);
        EXPECT_TRUE(gReleased.empty());

        // Assigning over an owner releases what it held, once; the source is left empty.
        Owner second(2);
        second = std::move(moved);
        EXPECT_EQ(gReleased, std::vector<int>{2});
        EXPECT_EQ(second.Get(), 1);
        EXPECT_FALSE(moved);

        Owner& self = second;
        second = std::move(self);
        EXPECT_EQ(second.Get(), 1);
        EXPECT_EQ(gReleased, std::vector<int>{2});
    }
    EXPECT_EQ(gReleased, (std::vector<int>{2, 1}));
}

TEST_F(UniqueResourceTest, ResetAndDetach)
{
    Owner owner(3);
    owner.Reset(4);
    EXPECT_EQ(gReleased, std::vector<int>{3});
    owner.Reset();
    EXPECT_EQ(gReleased, (std::vector<int>{3, 4}));
    EXPECT_FALSE(owner);
    owner.Reset();
    EXPECT_EQ(gReleased.size(), 2u);

    // A detached resource is the caller's: the owner releases nothing more.
    owner.Reset(5);
    EXPECT_EQ(owner.Detach(), 5);
    EXPECT_FALSE(owner);
    owner.Reset();
    EXPECT_EQ(gReleased, (std::vector<int>{3, 4}));
}

TEST_F(UniqueResourceTest, FileHandleOwnsAStream)
{
    Tvr::FileHandle file(std::tmpfile());
    ASSERT_TRUE(file);
    EXPECT_EQ(std::fputs("x", file.Get()), 1);
    Tvr::FileHandle other(std::move(file));
    EXPECT_FALSE(file);
    EXPECT_EQ(std::fclose(other.Detach()), 0);
    EXPECT_FALSE(other);
}
} // namespace
