#include "engine/assets/SoundAsset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/JobManager.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;

class SoundAssetTest : public Fx::SoundFixture
{
};

// A sound file reaches a channel through the database's own loads, in the background or at once; its
// bytes stay encoded and are handed out for saving exactly as loaded.
TEST_F(SoundAssetTest, DatabaseLoadsKeepTheFileBytesAndPlay)
{
    Handle<Fx::MemoryStorage> storage(ObjectTracker::CreateObject<Fx::MemoryStorage>(mPool));
    const Fx::Bytes file = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/tone-44k-mono.ogg");
    storage->Put("music/theme.ogg", file);
    storage->Put("empty.wav", Fx::Bytes());
    Handle<AssetDatabase> database = mRoot->GetAssetDatabase();
    database->SetStorage(Handle<StorageInterface>(storage.Get()));

    Handle<SoundAsset> background = database->LoadAsset<SoundAsset>("music/theme.ogg", false);
    ASSERT_TRUE(background.Valid());
    // The decode runs on a loader thread: wait by the clock, not by a count of updates, so a loaded
    // machine does not fail the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!background->Loaded() && !background->IsLoadFailed() && std::chrono::steady_clock::now() < deadline)
    {
        mRoot->GetJobManager()->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(background->Loaded());
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(background->GetRawData(&bytes, size, false));
    ASSERT_EQ(size, file.size());
    EXPECT_EQ(Fx::Bytes(bytes, bytes + size), file);
    // Exporting has no encoder in this build: the loaded bytes, still the asset's.
    EXPECT_TRUE(background->GetRawData(&bytes, size, true));
    EXPECT_GE(mSound->Play(background, SoundManager::Music), 0);

    Handle<SoundAsset> empty = database->LoadAsset<SoundAsset>("empty.wav", true);
    ASSERT_TRUE(empty.Valid());
    EXPECT_TRUE(empty->IsLoadFailed());
    EXPECT_FALSE(empty->Loaded());
    EXPECT_EQ(mSound->Play(empty, SoundManager::SoundEffect), -1);
    storage.Clear();
}
} // namespace
} // namespace Tvr
