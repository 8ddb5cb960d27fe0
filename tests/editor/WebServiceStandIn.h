#pragma once
// A stand-in of the publishing web service and the usage-statistics service on 127.0.0.1 and a free port
// (cpp-httplib): device-code sign-in, resumable package uploads, versions, publishing and address checks,
// and the statistics capture path. Tests script its answers; the tvr-web-standin program serves it to an
// editor run by hand, where the approval page in the browser approves or refuses a sign-in. It checks the
// requests as the service would (the bearer token, the upload ranges) and keeps every request it saw.
// Any thread.

#include "tests/support/LocalHttpServer.h"

#include <httplib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tvr::Test
{
class WebServiceStandIn
{
public:
    // How a token poll is answered once the pending polls are used up.
    enum class SignInOutcome
    {
        Approve,        // 200 with the token and the e-mail
        Deny,           // 400 {"error":"denied"}
        Expire,         // 400 {"error":"expired"}
        Garbage,        // 200 with a body that is not JSON
        WaitForBrowser, // 428 until the approval page approves or refuses (the program's mode)
    };
    struct Seen
    {
        std::string method;
        std::string path;
        std::string body;
        std::multimap<std::string, std::string> headers;
        std::string Header(const std::string& name) const;
    };
    // A scripted answer for one request (the next one whose path starts with the prefix).
    struct Override
    {
        std::string method;
        std::string pathPrefix;
        int status = 200;
        std::string body;
        // Answers this many bytes of filler instead (streamed, never held in memory).
        uint64_t hugeBytes = 0;
        // Applies this many times; 0 for ever.
        int times = 1;
    };

    // port 0 picks a free port.
    explicit WebServiceStandIn(int port = 0);
    ~WebServiceStandIn();
    WebServiceStandIn(const WebServiceStandIn&) = delete;
    WebServiceStandIn& operator=(const WebServiceStandIn&) = delete;

    bool Ready() const { return mServer->Port() > 0; }
    int Port() const { return mServer->Port(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    /* Sign-in */
    void SetInterval(std::optional<int> seconds);
    void SetPendingPolls(int count);
    void SetOutcome(SignInOutcome outcome);
    void SetAccount(const std::string& token, const std::string& email);
    const std::string& UserCode() const { return mUserCode; }

    /* Publishing */
    void SetTakenAddresses(std::set<std::string> taken, std::set<std::string> reserved);
    // The bytes the service holds for an address.
    std::string Held(const std::string& address) const;
    void Hold(const std::string& address, const std::string& bytes);
    void SetServing(bool serving);
    // Keeps at most this many bytes of each chunk and then answers 500, as a connection that broke off.
    void BreakNextChunkAfter(uint64_t bytes);

    void AddOverride(const Override& answer);
    void ClearOverrides();
    std::vector<Seen> Requests() const;
    std::vector<Seen> RequestsTo(const std::string& pathPrefix) const;
    // The statistics events' bodies, in arrival order.
    std::vector<std::string> Events() const;
    // Waits (at most two seconds) until at least count events arrived.
    std::vector<std::string> WaitForEvents(size_t count) const;
    // A line per request on standard output (the program).
    void SetVerbose(bool verbose) { mVerbose = verbose; }

private:
    void Routes(httplib::Server& server);
    bool Authorised(const httplib::Request& request) const;
    // Records the request and applies a scripted answer; false when the handler is done: answered by the
    // script, or (with signedIn) refused with 401 for want of the account's token.
    bool Admit(const httplib::Request& request, httplib::Response& response, bool signedIn);
    bool ApplyOverride(const httplib::Request& request, httplib::Response& response);
    void Record(const httplib::Request& request);

    mutable std::mutex mMutex;
    std::vector<Seen> mSeen;
    std::vector<std::string> mEvents;
    std::vector<Override> mOverrides;
    std::optional<int> mInterval = 1;
    int mPendingPolls = 0;
    SignInOutcome mOutcome = SignInOutcome::Approve;
    std::optional<bool> mBrowserAnswer;
    std::string mDeviceCode = "dev-7Q2K";
    std::string mUserCode = "WDJB-MJHT";
    std::string mToken = "tok-5b1f0c9e";
    std::string mEmail = "author@example.com";
    std::set<std::string> mTaken;
    std::set<std::string> mReserved;
    std::map<std::string, std::string> mHeld;
    bool mServing = true;
    std::optional<uint64_t> mBreakAfter;
    int mVersions = 0;
    bool mVerbose = false;
    // Last: its listen thread is stopped before the state its handlers use goes.
    std::unique_ptr<LocalHttpServer> mServer;
};
} // namespace Tvr::Test
