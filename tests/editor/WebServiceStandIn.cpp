/*
 * Answers HTTP requests the way a web service would, so the editor's device sign-in, address
 * check, resumable upload, publishing and event reporting can be tested against it. Setters script
 * the answers, handlers registered in Routes read that state, and the log of requests and events
 * is read back as copies. API routes other than event reporting pass through Admit, which logs the
 * request, lets an override replace the answer and checks the token where one is required. mMutex
 * guards the shared state and is not recursive, so helpers that lock it themselves (Record, Admit,
 * Held) must run before a handler takes it.
 */
#include "tests/editor/WebServiceStandIn.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>

namespace Tvr::Test
{
namespace
{
constexpr const char* kJson = "application/json";

// Returns the text with its surrounding quotes included, so callers paste the result straight
// after a key. A quote or backslash gets a backslash in front: a"b becomes "a\"b".
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// "bytes a-b/n" into its three numbers.
bool ParseRange(const std::string& text, uint64_t& first, uint64_t& last, uint64_t& total)
{
    unsigned long long a = 0, b = 0, n = 0;
    char tail = 0;
    // The trailing %c catches leftovers: with anything after the total, sscanf returns 4 and the
    // range is refused. The bounds are inclusive and zero-based, so the last byte must lie below
    // the total: "bytes 0-99/100" passes, "bytes 0-100/100" does not. The outputs are left
    // untouched on failure.
    if (std::sscanf(text.c_str(), "bytes %llu-%llu/%llu%c", &a, &b, &n, &tail) != 3 || b < a || b >= n)
    {
        return false;
    }
    first = a;
    last = b;
    total = n;
    return true;
}

// Keeps ASCII letters, digits and hyphens and turns each other byte into a question mark, so no
// markup can get through: "A<b" gives "A?b". A multi-byte UTF-8 character yields one question mark
// per byte.
std::string HtmlText(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        out += plain ? std::string(1, c) : "?";
    }
    return out;
}

std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
           "</h1>" + body + "</body></html>";
}
} // namespace

// A missing header and a header with an empty value both come back as an empty string.
std::string WebServiceStandIn::Seen::Header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found != headers.end() ? found->second : std::string();
}

// The route callback captures this, so the object must stay at one address for as long as the
// server lives.
WebServiceStandIn::WebServiceStandIn(int port)
    : mServer(std::make_unique<LocalHttpServer>([this](httplib::Server& server) { Routes(server); }, port))
{
}

// Defaulted here, where LocalHttpServer is a complete type, as destroying it through a unique_ptr
// requires.
WebServiceStandIn::~WebServiceStandIn() = default;

// With nullopt the device answer leaves out its "interval" field altogether, so a client's own
// default can be tested.
void WebServiceStandIn::SetInterval(std::optional<int> seconds)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInterval = seconds;
}

// The number of token polls to answer with "pending" before the outcome counts. With 2, the first
// two polls get 428 and the third gets the outcome.
void WebServiceStandIn::SetPendingPolls(int count)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingPolls = count;
}

void WebServiceStandIn::SetOutcome(SignInOutcome outcome)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOutcome = outcome;
}

// The token is both what an approved sign-in hands out and what Authorised expects, so changing it
// makes requests with the earlier token fail with 401.
void WebServiceStandIn::SetAccount(const std::string& token, const std::string& email)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mToken = token;
    mEmail = email;
}

// Replaces both sets as a whole; addresses from an earlier call are not kept.
void WebServiceStandIn::SetTakenAddresses(std::set<std::string> taken, std::set<std::string> reserved)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mTaken = std::move(taken);
    mReserved = std::move(reserved);
}

std::string WebServiceStandIn::Held(const std::string& address) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mHeld.find(address);
    return found != mHeld.end() ? found->second : std::string();
}

// Replaces whatever the address held, so a test can start in the middle of an upload. Holding an
// empty string makes the next upload start at offset 0 again.
void WebServiceStandIn::Hold(const std::string& address, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld[address] = bytes;
}

void WebServiceStandIn::SetServing(bool serving)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mServing = serving;
}

// Applies to one chunk only, the next that passes the range and offset checks; the upload route
// then clears it.
void WebServiceStandIn::BreakNextChunkAfter(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBreakAfter = bytes;
}

// Order matters: the first matching override answers, so a narrow path prefix has to be added
// before a broader one.
void WebServiceStandIn::AddOverride(const Override& answer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOverrides.push_back(answer);
}

void WebServiceStandIn::ClearOverrides()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mOverrides.clear();
}

std::vector<WebServiceStandIn::Seen> WebServiceStandIn::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSeen;
}

// Matches the start of the logged path, query string included, so an empty prefix returns the
// whole log. Requests() takes the lock and hands over a copy, so the filtering runs unlocked.
std::vector<WebServiceStandIn::Seen> WebServiceStandIn::RequestsTo(const std::string& pathPrefix) const
{
    std::vector<Seen> found;
    for (const Seen& seen : Requests())
    {
        if (seen.path.rfind(pathPrefix, 0) == 0)
        {
            found.push_back(seen);
        }
    }
    return found;
}

std::vector<std::string> WebServiceStandIn::Events() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

// Polls up to 2000 times with a sleep of at least 1 ms in between, so it gives up after roughly
// two seconds or more. It then returns what has arrived, which may be fewer than asked for;
// callers must check the size.
std::vector<std::string> WebServiceStandIn::WaitForEvents(size_t count) const
{
    for (int i = 0; i < 2000; ++i)
    {
        if (Events().size() >= count)
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Events();
}

void WebServiceStandIn::Record(const httplib::Request& request)
{
    Seen seen;
    seen.method = request.method;
    // The target carries the query string, which the path lacks; the path is the fallback when no
    // target is set.
    seen.path = request.target.empty() ? request.path : request.target;
    // Package bytes are kept by the upload route; the log keeps their count only.
    seen.body = request.method == "PUT" ? std::to_string(request.body.size()) + " bytes" : request.body;
    for (const auto& [name, value] : request.headers)
    {
        seen.headers.emplace(name, value);
    }
    // Taken only once the entry is built, and held through the printing so that the printed lines
    // follow the order of the log.
    std::lock_guard<std::mutex> lock(mMutex);
    mSeen.push_back(seen);
    if (mVerbose)
    {
        // The program's log: method and path only, never a header (the token travels in one).
        std::printf("%s %s\n", seen.method.c_str(), seen.path.c_str());
        std::fflush(stdout);
    }
}

// Returns true when an override has filled in the response, in which case the route must add
// nothing. The override is copied out under the lock, because its entry may be erased and the
// answer is built after the lock is released.
bool WebServiceStandIn::ApplyOverride(const httplib::Request& request, httplib::Response& response)
{
    Override answer;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const std::string path = request.target.empty() ? request.path : request.target;
        auto found = mOverrides.end();
        for (auto it = mOverrides.begin(); it != mOverrides.end(); ++it)
        {
            if (it->method == request.method && path.rfind(it->pathPrefix, 0) == 0)
            {
                found = it;
                break;
            }
        }
        if (found == mOverrides.end())
        {
            return false;
        }
        answer = *found;
        // A count of 1 is the last use and removes the entry, and a higher count goes down by one.
        // Zero or less is never counted down, so such an override stays until ClearOverrides.
        if (found->times == 1)
        {
            mOverrides.erase(found);
        }
        else if (found->times > 1)
        {
            --found->times;
        }
    }
    response.status = answer.status;
    if (answer.hugeBytes > 0)
    {
        // Copied into a local because the provider runs after this function has returned, when
        // answer is gone.
        const uint64_t total = answer.hugeBytes;
        response.set_content_provider(
            static_cast<size_t>(total), kJson,
            [total](size_t offset, size_t length, httplib::DataSink& sink)
            {
                static const std::string kFiller(64 * 1024, ' ');
                // The server calls the provider again until the total is sent, so a huge body
                // never sits in memory. For 150000 bytes the pieces are at most 65536, 65536 and
                // 18928.
                const size_t piece = std::min<size_t>({length, kFiller.size(), static_cast<size_t>(total - offset)});
                return sink.write(kFiller.data(), piece);
            });
    }
    else
    {
        response.set_content(answer.body, kJson);
    }
    return true;
}

// False means the response is already complete and the handler must return at once. Logging comes
// first, so overridden and refused requests show up in the log too. Overrides come before the
// token check, so they also answer requests without a valid token.
bool WebServiceStandIn::Admit(const httplib::Request& request, httplib::Response& response, bool signedIn)
{
    Record(request);
    if (ApplyOverride(request, response))
    {
        return false;
    }
    if (signedIn && !Authorised(request))
    {
        response.status = 401;
        return false;
    }
    return true;
}

bool WebServiceStandIn::Authorised(const httplib::Request& request) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return request.get_header_value("Authorization") == "Bearer " + mToken;
}

void WebServiceStandIn::Routes(httplib::Server& server)
{
    // The routes keep their requests; one no route knows is kept here.
    server.set_error_handler(
        [this](const httplib::Request& request, httplib::Response& response)
        {
            // The server calls this handler for other error statuses as well. Without the check, a
            // 401 or 409 from a route that already logged its request would be logged twice.
            if (response.status == 404)
            {
                Record(request);
            }
        });
    server.Post("/auth/device",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    if (!Admit(request, response, false))
                    {
                        return;
                    }
                    std::lock_guard<std::mutex> lock(mMutex);
                    // A new sign-in forgets the browser's earlier answer; otherwise an old
                    // approval would grant it without anyone opening the page.
                    mBrowserAnswer.reset();
                    std::string body =
                        "{\"device_code\":" + JsonString(mDeviceCode) + ",\"user_code\":" + JsonString(mUserCode) +
                        ",\"verification_uri_complete\":" + JsonString(Url() + "/device?user_code=" + mUserCode);
                    if (mInterval)
                    {
                        body += ",\"interval\":" + std::to_string(*mInterval);
                    }
                    response.set_content(body + "}", kJson);
                });
    server.Post("/auth/device/token",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    if (!Admit(request, response, false))
                    {
                        return;
                    }
                    std::lock_guard<std::mutex> lock(mMutex);
                    // Compared as exact text, so extra whitespace or a further field in the body
                    // is answered as an invalid grant.
                    if (request.body != "{\"device_code\":" + JsonString(mDeviceCode) + "}")
                    {
                        response.status = 400;
                        response.set_content("{\"error\":\"invalid_grant\"}", kJson);
                        return;
                    }
                    SignInOutcome outcome = mOutcome;
                    // Scripted pending polls come first, even if the browser has already answered.
                    // mBrowserAnswer is an optional bool, so the negation here asks whether an
                    // answer exists, not whether it was a refusal.
                    if (mPendingPolls > 0 || (outcome == SignInOutcome::WaitForBrowser && !mBrowserAnswer))
                    {
                        // Clamped because waiting for the browser also comes through here with the
                        // count already at 0.
                        mPendingPolls = std::max(0, mPendingPolls - 1);
                        response.status = 428;
                        response.set_content("{\"error\":\"authorization_pending\"}", kJson);
                        return;
                    }
                    if (outcome == SignInOutcome::WaitForBrowser)
                    {
                        // Changes the local copy only, so mOutcome keeps waiting for the browser
                        // at the next sign-in.
                        outcome = *mBrowserAnswer ? SignInOutcome::Approve : SignInOutcome::Deny;
                    }
                    switch (outcome)
                    {
                    case SignInOutcome::Approve:
                        response.set_content(
                            "{\"token\":" + JsonString(mToken) + ",\"email\":" + JsonString(mEmail) + "}", kJson);
                        break;
                    case SignInOutcome::Deny:
                        response.status = 400;
                        response.set_content("{\"error\":\"denied\"}", kJson);
                        break;
                    case SignInOutcome::Expire:
                        response.status = 400;
                        response.set_content("{\"error\":\"expired\"}", kJson);
                        break;
                    // Any other outcome gets unfinished HTML with no error status set, which
                    // exercises a client that expects JSON.
                    default:
                        response.set_content("<html>Service Unavailable", "text/html");
                        break;
                    }
                });
    // The approval page the editor opens in the browser, and its two answers.
    server.Get("/device",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   Record(request);
                   // The code comes from the query string, hence HtmlText before it goes into the
                   // page.
                   const std::string code = request.get_param_value("user_code");
                   response.set_content(
                       Page("Approve Tavrel Editor", "<p>Code: <b>" + HtmlText(code) +
                                                         "</b></p><p><a href=\"/device/approve\">Approve</a> &middot; "
                                                         "<a href=\"/device/deny\">Refuse</a></p>"),
                       "text/html");
               });
    for (const bool approve : {true, false})
    {
        // The handler outlives the loop, so approve is captured by value and each route keeps its
        // own answer.
        server.Get(approve ? "/device/approve" : "/device/deny",
                   [this, approve](const httplib::Request& request, httplib::Response& response)
                   {
                       Record(request);
                       {
                           std::lock_guard<std::mutex> lock(mMutex);
                           // The next token poll reads this when the outcome is WaitForBrowser; a
                           // later click replaces an earlier one.
                           mBrowserAnswer = approve;
                       }
                       response.set_content(
                           Page(approve ? "Approved" : "Refused", "<p>You can go back to the editor.</p>"),
                           "text/html");
                   });
    }
    server.Get("/auth/login",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   Record(request);
                   response.set_content(Page("Tavrels account", "<p>Accounts of this stand-in exist already.</p>"),
                                        "text/html");
               });
    server.Get(R"(/p/([^/]+)/)",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   Record(request);
                   const std::string address = request.matches[1];
                   response.set_content(
                       Page(address, "<p>" + std::to_string(Held(address).size()) + " bytes published.</p>"),
                       "text/html");
               });

    server.Get(R"(/packages/([^/]+)/available)",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   if (!Admit(request, response, false))
                   {
                       return;
                   }
                   const std::string address = request.matches[1];
                   std::lock_guard<std::mutex> lock(mMutex);
                   // Reserved wins over taken: an address in both sets gets the answer that
                   // carries a reason.
                   if (mReserved.count(address) != 0)
                   {
                       response.set_content("{\"available\":false,\"reason\":\"name reserved\"}", kJson);
                   }
                   else
                   {
                       response.set_content(
                           mTaken.count(address) != 0 ? "{\"available\":false}" : "{\"available\":true}", kJson);
                   }
               });
    server.Get(R"(/upload/([^/]+)/offset)",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   if (!Admit(request, response, true))
                   {
                       return;
                   }
                   // The number of bytes held is also the offset of the next byte expected, so a
                   // client can resume from it. An address with nothing held gives 0.
                   response.set_content("{\"offset\":" + std::to_string(Held(request.matches[1]).size()) + "}", kJson);
               });
    server.Put(R"(/upload/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response)
               {
                   if (!Admit(request, response, true))
                   {
                       return;
                   }
                   const std::string address = request.matches[1];
                   uint64_t first = 0, last = 0, total = 0;
                   // Both ends of the range count, so "bytes 100-199/250" needs a body of exactly
                   // 100 bytes. This runs before mHeld is touched, so a bad range leaves no entry
                   // behind.
                   if (!ParseRange(request.get_header_value("Content-Range"), first, last, total) ||
                       request.body.size() != last - first + 1)
                   {
                       response.status = 400;
                       response.set_content("{\"error\":\"bad range\"}", kJson);
                       return;
                   }
                   std::lock_guard<std::mutex> lock(mMutex);
                   std::string& held = mHeld[address];
                   // Chunks must join without gap or overlap. On a mismatch nothing is stored, and
                   // the 409 carries the offset to continue from.
                   if (first != held.size())
                   {
                       response.status = 409;
                       response.set_content("{\"offset\":" + std::to_string(held.size()) + "}", kJson);
                       return;
                   }
                   if (mBreakAfter)
                   {
                       // Keeps part of the chunk and still reports failure, so the client has to
                       // ask for the offset again. With 100 bytes held, a chunk 100-199 and a
                       // break after 30, 130 bytes are held and the next range must start at 130.
                       // A break beyond the chunk's size keeps all of it, and a break at 0 keeps
                       // nothing.
                       held += request.body.substr(0, static_cast<size_t>(*mBreakAfter));
                       mBreakAfter.reset();
                       response.status = 500;
                       response.set_content("{\"error\":\"connection lost\"}", kJson);
                       return;
                   }
                   held += request.body;
                   response.set_content("{\"offset\":" + std::to_string(held.size()) + "}", kJson);
               });
    server.Post(R"(/packages/([^/]+)/versions)",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    if (!Admit(request, response, true))
                    {
                        return;
                    }
                    std::lock_guard<std::mutex> lock(mMutex);
                    response.status = 201;
                    // One counter serves all addresses, so version numbers go up across packages
                    // rather than per package.
                    response.set_content("{\"version\":\"v" + std::to_string(++mVersions) + "\"}", kJson);
                });
    server.Post(R"(/publish/([^/]+)/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    if (!Admit(request, response, true))
                    {
                        return;
                    }
                    std::lock_guard<std::mutex> lock(mMutex);
                    // Only the serving flag varies; the state reads "live" either way, and the
                    // address and version in the path are not looked at.
                    response.set_content(
                        std::string("{\"serving\":") + (mServing ? "true" : "false") + ",\"state\":\"live\"}", kJson);
                });
    server.Post("/i/v0/e/",
                [this](const httplib::Request& request, httplib::Response& response)
                {
                    Record(request);
                    {
                        std::lock_guard<std::mutex> lock(mMutex);
                        // One entry per request, holding the raw body. It is stored before the
                        // answer is set, so a client that has its reply can count on finding the
                        // event in Events().
                        mEvents.push_back(request.body);
                        if (mVerbose)
                        {
                            std::printf("  event %s\n", request.body.c_str());
                            std::fflush(stdout);
                        }
                    }
                    response.set_content("{\"status\":1}", kJson);
                });
}
} // namespace Tvr::Test
