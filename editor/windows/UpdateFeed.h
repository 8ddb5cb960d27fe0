#pragma once
// The update feed: reads the appcast at the feed address on a thread of its own and, when it names a
// version newer than the running editor's, asks whether the editor may shut down now (answered on the
// main thread) and then asks it to shut down so the update can be installed. Installing is not done
// here: the desktop's package manager installs editors on this system.
//
// The feed address is a setting of the build, empty unless one is configured: with no address the feed
// checks nothing. Only http and https addresses are read.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class UpdateFeed
{
public:
    // Both are called on the feed's thread.
    using CanShutdownCallback = bool (*)();
    using ShutdownRequestCallback = void (*)();

    enum class CheckResult
    {
        NotChecked,
        UpToDate,
        UpdateDeclined, // newer version, but the editor may not shut down now
        ShutdownRequested,
        Failed, // no answer, an answer other than 200, or an appcast without a version
    };

    ~UpdateFeed() { Cleanup(); }

    void SetAppcastUrl(const std::string& url);
    const std::string& GetAppcastUrl() const { return mUrl; }
    void SetCurrentVersion(const std::string& version) { mCurrentVersion = version; }
    void Init() { mStarted = true; }
    void SetCanShutdownCallback(CanShutdownCallback callback) { mCanShutdown = callback; }
    void SetShutdownRequestCallback(ShutdownRequestCallback callback) { mShutdownRequest = callback; }
    // Starts a check unless one is under way or the feed is not started; false when none was started.
    bool CheckUpdateWithUi();
    // Waits for a check under way to end.
    void Cleanup();
    CheckResult GetLastResult() const { return mLastResult.load(); }

    // The newest version an appcast names (in a sparkle:version attribute or element); empty when it names
    // none.
    static std::string ReadLatestVersion(const std::string& appcast);
    // Compares dotted versions number by number ("0.2.10" is newer than "0.2.9"); below, at or above 0.
    static int CompareVersions(const std::string& a, const std::string& b);

private:
    void RunCheck(const std::string& url);

    std::string mUrl;
    std::string mCurrentVersion = "0.2.24";
    bool mStarted = false;
    CanShutdownCallback mCanShutdown = nullptr;
    ShutdownRequestCallback mShutdownRequest = nullptr;
    std::mutex mThreadLock;
    std::thread mThread;
    std::atomic<bool> mChecking{false};
    std::atomic<CheckResult> mLastResult{CheckResult::NotChecked};
};
