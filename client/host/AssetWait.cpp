#include "client/host/AssetWait.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/JobManager.h"
#include "engine/setup/HostInterface.h"

#include <chrono>
#include <thread>

void WaitForAssetLoads(int64_t& waitedNanoseconds)
{
    // Frames without a display run far faster than files are read and decoded: without the wait, how far a
    // scene got before its script (a dialog) or its pictures were there would depend on the machine's load.
    constexpr int64_t kBudgetNanoseconds = 10'000'000'000;
    const Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    const Tvr::Handle<Tvr::AssetDatabase> assets =
        root.Valid() ? root->GetAssetDatabase() : Tvr::Handle<Tvr::AssetDatabase>();
    if (!assets.Valid())
    {
        return;
    }
    while (assets->LoadingInProgress() && waitedNanoseconds < kBudgetNanoseconds)
    {
        const uint64_t before = GetTimeInNanoseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waitedNanoseconds += static_cast<int64_t>(GetTimeInNanoseconds() - before);
    }
}

void SettleAssetLoads(int64_t& waitedNanoseconds)
{
    // Publishing may ask for more (a flipbook its pictures): a few rounds, bounded like the wait.
    constexpr int kMaxRounds = 64;
    for (int round = 0; round < kMaxRounds; ++round)
    {
        WaitForAssetLoads(waitedNanoseconds);
        const Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
        const Tvr::Handle<Tvr::JobManager> jobs = root.Valid() ? root->GetJobManager() : Tvr::Handle<Tvr::JobManager>();
        if (!jobs.Valid() || !jobs->HasMainThreadJobs())
        {
            return;
        }
        jobs->Update();
    }
}
