// Named resources: case-insensitive lookup, creation hooks, loading once, and freeing in batches.
#include "client/render/ResourceManager.h"
#include "client/render/Texture.h"
#include "client/render/TypedResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The manager makes its resources itself from a name, so the tests have no object to query for
// counts; the hooks report into these shared counters instead.
int sCreated = 0;
int sLoaded = 0;
// Holds names and not pointers, because a freed resource can no longer be asked; the order is the
// order of destruction.
std::vector<std::string> sDeleted;

class CountingResource : public Resource
{
public:
    explicit CountingResource(const char* name) : Resource(name) {}
    // A derived destructor runs before its base's, so mName can still be read here.
    ~CountingResource() override { sDeleted.push_back(mName); }
    void CreateResource() override { ++sCreated; }
    void LoadResource() override { ++sLoaded; }
};

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These variables outlive a single test; without the reset, counts and names of an earlier
        // test would leak into the next.
        sCreated = 0;
        sLoaded = 0;
        sDeleted.clear();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (Resource* r : mManager.mResources)
        {
            names.push_back(r->mName);
        }
        return names;
    }

    TypedResourceManager<CountingResource> mManager;
};

TEST_F(ResourceManagerTest, NamesAreFoundInAnyCase)
{
    Resource* texture = mManager.CreateResource("Texture_12");
    // CreateResource stores the name in lower case, and the lookup lowers the wanted name too, so
    // both sides meet in one form.
    EXPECT_EQ(texture->mName, "texture_12");
    EXPECT_EQ(mManager.FindResourceByName("TEXTURE_12"), texture);
    EXPECT_EQ(mManager.FindResourceByName("texture_12"), texture);
    // The whole name has to match: "texture_1" is only a prefix of the held "texture_12".
    EXPECT_EQ(mManager.FindResourceByName("Texture_1"), nullptr);
    // AddResource keeps the name as given, so a mixed-case name is never matched.
    auto* added = new CountingResource("Mixed");
    mManager.AddResource(added);
    EXPECT_EQ(mManager.FindResourceByName("Mixed"), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"texture_12", "Mixed"}));
}

TEST_F(ResourceManagerTest, CreateAndLoadRunTheirHooksOnce)
{
    Resource* first = mManager.CreateResource("a");
    // "A" and "a" are one name, so the second call returns the held resource and sCreated stays at
    // 1.
    EXPECT_EQ(mManager.CreateResource("A"), first);
    EXPECT_EQ(sCreated, 1);
    EXPECT_EQ(sLoaded, 0);
    // Loading an existing resource does not load it again; a new one is created, then loaded.
    EXPECT_EQ(mManager.LoadResource("a"), first);
    EXPECT_EQ(sLoaded, 0);
    Resource* second = mManager.LoadResource("B");
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(mManager.LoadResource("b"), second);
    // One creation for "a" and one for "B"; only "B" was new when LoadResource was called, hence a
    // single load.
    EXPECT_EQ(sCreated, 2);
    EXPECT_EQ(sLoaded, 1);
}

TEST_F(ResourceManagerTest, FreeResourcesFreesEachHeldOnceAndKeepsTheRestInOrder)
{
    Resource* a = mManager.CreateResource("a");
    Resource* b = mManager.CreateResource("b");
    mManager.CreateResource("c");
    Resource* d = mManager.CreateResource("d");
    // Lives on the stack, so the manager must never delete it. Its own destructor runs after the
    // last check and therefore adds nothing to the expected names.
    CountingResource stranger("stranger");
    // Repeats d and b, and puts d first. The deletions still come out as b, d: the order of the
    // manager's list decides, not that of the request.
    std::vector<Resource*> list = {d, b, d, &stranger, b};
    mManager.FreeResources(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(sDeleted, (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));

    std::vector<Resource*> empty;
    mManager.FreeResources(empty);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));

    mManager.FreeResource(&stranger); // not held: nothing happens
    mManager.FreeResource(a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
    mManager.FreeAllResources();
    EXPECT_TRUE(mManager.mResources.empty());
    // The record adds up over the whole test: b and d from the batch, a on its own, c from the
    // final sweep.
    EXPECT_EQ(sDeleted, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(TextureManager, FreeAllTexturesOfTypeFreesOnlyThatType)
{
    auto& manager = Texture::mResourceManager;
    // This manager is static and shared by the whole process, so the test empties it before
    // counting and again at the end.
    manager.FreeAllResources();
    static_cast<Texture*>(manager.CreateResource("Texture_1"))->mType = 1;
    static_cast<Texture*>(manager.CreateResource("Texture_2"))->mType = 0;
    static_cast<Texture*>(manager.CreateResource("Texture_3"))->mType = 1;
    Texture::FreeAllTexturesOfType(7);
    EXPECT_EQ(manager.mResources.size(), 3u);
    Texture::FreeAllTexturesOfType(1);
    // An ASSERT, because the lines below index element 0.
    ASSERT_EQ(manager.mResources.size(), 1u);
    EXPECT_EQ(manager.mResources[0]->mName, "texture_2");
    // Defaults of a new texture.
    const auto* texture = static_cast<Texture*>(manager.mResources[0]);
    EXPECT_FALSE(Tvr::Gpu::isValid(texture->mHandle));
    EXPECT_EQ(texture->mFormat, Tvr::Gpu::TextureFormat::RGBA8);
    EXPECT_EQ(texture->mWidth, 0);
    EXPECT_FALSE(texture->mHasMips);
    EXPECT_EQ(texture->mFrameNumber, 0);
    manager.FreeAllResources();
}
} // namespace
