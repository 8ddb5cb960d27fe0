/*
 * Fetches the appcast, picks the highest version in it and compares that with the running one.
 * CheckUpdateWithUi starts RunCheck on mThread, which goes through Fetch, ReadLatestVersion and
 * CompareVersions and leaves its outcome in mLastResult. mChecking admits one check at a time, and
 * mThreadLock guards the thread object itself. RunCheck reads the current version and the
 * callbacks without a lock, so they have to be set before a check starts.
 */
#include "editor/windows/UpdateFeed.h"

#include "client/host/Client.h"
#include "engine/network/CurlInitialization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace
{
constexpr size_t kMostAppcastBytes = 1 << 20;
constexpr long kTimeoutSeconds = 20;

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* text = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // Taking fewer bytes than were offered makes libcurl end the transfer with a write error, so
    // Fetch answers false and the partial text goes unused.
    if (text->size() + bytes > kMostAppcastBytes)
    {
        return 0; // ends the transfer: no appcast is that long
    }
    text->append(data, bytes);
    return bytes;
}

// A GET of the whole body; false without a 200 answer.
bool Fetch(const std::string& url, std::string& body)
{
    const Tvr::CurlLibrary* curl = Tvr::CurlInitialization::Library();
    if (curl == nullptr)
    {
        return false;
    }
    CURL* easy = curl->easyInit();
    CURLM* multi = curl->multiInit();
    bool ok = false;
    if (easy != nullptr && multi != nullptr)
    {
        curl->easySetopt(easy, CURLOPT_URL, url.c_str());
        // libcurl refuses other schemes on this handle. Redirects are not followed by default, so
        // a 301 answer ends as false like any other status but 200.
        curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which would not suit a transfer
        // outside the main thread.
        curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl->easySetopt(easy, CURLOPT_TIMEOUT, kTimeoutSeconds);
        curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
        curl->easySetopt(easy, CURLOPT_WRITEDATA, &body);
        curl->multiAddHandle(multi, easy);
        int running = 1;
        while (running > 0 && curl->multiPerform(multi, &running) == CURLM_OK)
        {
            if (running > 0)
            {
                int ready = 0;
                // Sleeps until the sockets have something to do, at most 100 ms, so the loop does
                // not spin while it waits for the server.
                curl->multiPoll(multi, nullptr, 0, 100, &ready);
            }
        }
        int queued = 0;
        while (CURLMsg* message = curl->multiInfoRead(multi, &queued))
        {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            {
                long status = 0;
                curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                // Both are needed: a 404 page is a completed transfer, and a 200 answer can still
                // break off midway.
                ok = message->data.result == CURLE_OK && status == 200;
            }
        }
        // The order matters to libcurl: the easy handle leaves the multi handle before either is
        // cleaned up.
        curl->multiRemoveHandle(multi, easy);
    }
    if (multi != nullptr)
    {
        curl->multiCleanup(multi);
    }
    if (easy != nullptr)
    {
        curl->easyCleanup(easy);
    }
    return ok;
}

bool IsWebAddress(const std::string& url)
{
    // rfind with position 0 can match only at the very start, so it tests a prefix without
    // searching the rest.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

void LogLine(bool error, const std::string& text)
{
    if (gClient == nullptr)
    {
        return;
    }
    if (error)
    {
        gClient->Log_Warning("%s", text.c_str());
    }
    else
    {
        gClient->Log_Info("%s", text.c_str());
    }
}
} // namespace

void UpdateFeed::SetAppcastUrl(const std::string& url)
{
    mUrl = url;
}

bool UpdateFeed::CheckUpdateWithUi()
{
    if (!mStarted || mUrl.empty())
    {
        return false;
    }
    if (!IsWebAddress(mUrl))
    {
        LogLine(true, "Update feed: \"" + mUrl + "\" is not an http or https address");
        return false;
    }
    const std::lock_guard<std::mutex> lock(mThreadLock);
    // exchange tests and sets in one step. A check still under way keeps the flag true, and this
    // call leaves without touching its thread.
    if (mChecking.exchange(true))
    {
        return false;
    }
    // The previous check has cleared mChecking, its last step, but its thread still has to be
    // joined: assigning over a joinable std::thread ends the process.
    if (mThread.joinable())
    {
        mThread.join();
    }
    // std::thread keeps its own copy of the address, so a later SetAppcastUrl does not reach a
    // running check.
    mThread = std::thread(&UpdateFeed::RunCheck, this, mUrl);
    return true;
}

void UpdateFeed::Cleanup()
{
    // RunCheck itself never takes this lock, so it can be held through the join. The callbacks
    // must not call Cleanup, as the thread would then wait for itself.
    const std::lock_guard<std::mutex> lock(mThreadLock);
    if (mThread.joinable())
    {
        mThread.join();
    }
}

void UpdateFeed::RunCheck(const std::string& url)
{
    std::string appcast;
    CheckResult result = CheckResult::Failed;
    if (!Fetch(url, appcast))
    {
        LogLine(true, "Update feed: no appcast from " + url);
    }
    else if (const std::string latest = ReadLatestVersion(appcast); latest.empty())
    {
        LogLine(true, "Update feed: the appcast names no version");
    }
    else if (CompareVersions(latest, mCurrentVersion) <= 0)
    {
        result = CheckResult::UpToDate;
    }
    else
    {
        LogLine(false, "Update feed: version " + latest + " is available");
        if (mCanShutdown != nullptr && mCanShutdown())
        {
            result = CheckResult::ShutdownRequested;
            if (mShutdownRequest != nullptr)
            {
                mShutdownRequest();
            }
        }
        else
        {
            result = CheckResult::UpdateDeclined;
        }
    }
    // Stored before mChecking clears, so the outcome is in place by the time another check may
    // begin. Until here GetLastResult gives the previous outcome.
    mLastResult.store(result);
    mChecking.store(false);
}

std::string UpdateFeed::ReadLatestVersion(const std::string& appcast)
{
    // Both forms: sparkle:version="1.2.3" on an enclosure, and <sparkle:version>1.2.3</sparkle:version>.
    std::string latest;
    static const char kName[] = "sparkle:version";
    // Each hit is judged by what follows the name. The name in a closing tag is found too, and the
    // text after it up to the next '<' is normally blank, so the numeric test drops it.
    for (size_t at = appcast.find(kName); at != std::string::npos; at = appcast.find(kName, at + 1))
    {
        size_t start = at + sizeof(kName) - 1;
        while (start < appcast.size() && std::isspace(static_cast<unsigned char>(appcast[start])))
        {
            ++start;
        }
        if (start >= appcast.size())
        {
            break;
        }
        char end = '<';
        if (appcast[start] == '=')
        {
            ++start;
            while (start < appcast.size() && std::isspace(static_cast<unsigned char>(appcast[start])))
            {
                ++start;
            }
            if (start >= appcast.size() || (appcast[start] != '"' && appcast[start] != '\''))
            {
                continue;
            }
            // The value ends at the same kind of quote that opened it.
            end = appcast[start++];
        }
        else if (appcast[start] == '>')
        {
            ++start;
        }
        else
        {
            continue;
        }
        const size_t stop = appcast.find(end, start);
        if (stop == std::string::npos)
        {
            continue;
        }
        std::string version = appcast.substr(start, stop - start);
        // Only digits and dots pass, which CompareVersions needs as it subtracts '0' from each
        // character. "1.2-beta" or a value with spaces is skipped.
        const bool numeric = !version.empty() && version.find_first_not_of("0123456789.") == std::string::npos;
        if (numeric && (latest.empty() || CompareVersions(version, latest) > 0))
        {
            latest = version;
        }
    }
    return latest;
}

// A missing part counts as 0, so "1.2" equals "1.2.0". For "0.2.10" and "0.2.9" the first two
// parts match, then 10 against 9 gives 1, where comparing as text would put 9 ahead.
int UpdateFeed::CompareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        unsigned long x = 0;
        unsigned long y = 0;
        for (; i < a.size() && a[i] != '.'; ++i)
        {
            x = std::min(x * 10 + static_cast<unsigned long>(a[i] - '0'), 1000000000ul);
        }
        for (; j < b.size() && b[j] != '.'; ++j)
        {
            y = std::min(y * 10 + static_cast<unsigned long>(b[j] - '0'), 1000000000ul);
        }
        if (x != y)
        {
            return x < y ? -1 : 1;
        }
        // Steps over the dot; a string already at its end stays there and gives 0 for the parts
        // the other still has.
        i += i < a.size() ? 1 : 0;
        j += j < b.size() ? 1 : 0;
    }
    return 0;
}
