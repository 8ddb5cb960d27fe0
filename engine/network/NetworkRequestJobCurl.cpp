/*
 * Runs HTTP requests through libcurl's multi interface. MakeRequest turns a request record into an
 * easy handle and adds it to the multi handle; ProcessSingleItem drives those handles while the
 * callbacks write what arrives straight into the record. A step gathers the identifiers of
 * finished and unstartable requests under the transfer lock, releases it, and only then completes
 * them and lets the base class start a waiting one. That split keeps the lock order: the job's
 * lock first, the transfer lock second. Threads that add or cancel a transfer count themselves as
 * waiters and wake a step sleeping on sockets.
 */
#include "engine/network/NetworkRequestJobCurl.h"

#include "engine/core/Log.h"
#include "engine/core/UniqueResource.h"
#include "engine/network/CurlInitialization.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace Tvr
{
namespace
{
// How long a step waits for socket activity when transfers are in progress and nothing finished.
constexpr int kPollMilliseconds = 20;
constexpr long kMaxCachedConnections = 10;

// Handles exist only once the library is loaded (a transfer is made after the multi handle), so their
// releases can reach it through the loaded library.
const CurlLibrary& Curl()
{
    // Dereferenced without a check, so call this only once Library() is known to return non-null,
    // as StartLibrary establishes.
    return *CurlInitialization::Library();
}
void EasyCleanup(CURL* easy)
{
    Curl().easyCleanup(easy);
}
void HeaderListFree(curl_slist* list)
{
    Curl().slistFreeAll(list);
}
void MultiCleanup(CURLM* multi)
{
    Curl().multiCleanup(multi);
}
using CurlEasy = UniqueResource<CURL*, EasyCleanup>;
using CurlHeaderList = UniqueResource<curl_slist*, HeaderListFree>;
using CurlMulti = UniqueResource<CURLM*, MultiCleanup>;

// False, with the list unchanged, when the line could not be added.
bool AppendHeader(CurlHeaderList& list, const std::string& line)
{
    curl_slist* appended = Curl().slistAppend(list.Get(), line.c_str());
    if (appended == nullptr)
    {
        return false;
    }
    // The head handed back owns every node, the earlier ones included.
    static_cast<void>(list.Detach());
    // For a non-empty list the head returned is the one already held, so ownership is given up
    // before it is taken again; otherwise the list could be freed while still in use.
    list.Reset(appended);
    return true;
}

bool HasLineBreak(const StringObject& text)
{
    return text.GetStdString().find_first_of("\r\n") != std::string::npos;
}

// The transfer library calls these with C linkage in mind: nothing may throw out of them.
size_t WriteCallback(char* bytes, size_t size, size_t count, void* user)
{
    try
    {
        return NetworkRequestJob::AppendResponseBytes(static_cast<NetworkRequestJob::Request*>(user), bytes,
                                                      size * count);
    }
    catch (...)
    {
        return 0; // ends the transfer: the body could not be kept
    }
}

size_t HeaderCallback(char* line, size_t size, size_t count, void* user)
{
    try
    {
        NetworkRequestJob::AppendResponseHeaderLine(static_cast<NetworkRequestJob::Request*>(user), line, size * count);
        // Reports the whole line as taken, whether or not the record kept it, because any other
        // count makes libcurl abort the transfer.
        return size * count;
    }
    catch (...)
    {
        return 0;
    }
}

size_t ReadCallback(char* buffer, size_t size, size_t count, void* user)
{
    return NetworkRequestJob::ReadUploadBytes(static_cast<NetworkRequestJob::Request*>(user), buffer, size * count);
}
} // namespace

// The libcurl side of the job, guarded by mTransferLock except for wakeTarget, which is read
// without it.
struct NetworkRequestJobCurl::CurlState
{
    struct Transfer
    {
        // Made on construction, so a Transfer may be created only after StartLibrary has
        // succeeded. It can still be null, which MakeRequest checks.
        CurlEasy easy{Curl().easyInit()};
        // libcurl keeps a pointer to this list instead of copying it, so the list has to stay with
        // the transfer.
        CurlHeaderList headers;
        Request* request = nullptr;
    };

    CurlMulti multi;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Requests whose transfer could not even be handed to the library; the next step completes them.
    std::vector<int> failedToStart;
    // The multi handle, for waking a step from a thread that does not hold the transfer lock.
    std::atomic<CURLM*> wakeTarget{nullptr};
    // The library could not be loaded or started: not tried again by this job.
    bool libraryFailed = false;
};

NetworkRequestJobCurl::NetworkRequestJobCurl() : mCurl(std::make_unique<CurlState>()) {}

NetworkRequestJobCurl::~NetworkRequestJobCurl() = default;

void NetworkRequestJobCurl::Init()
{
    // The transfer library is loaded by the first request (StartLibrary), not with the engine.
    NetworkRequestJob::Init();
}

// Both outcomes are remembered: an existing multi handle returns true at once, and libraryFailed
// makes later calls fail without another attempt. Shutdown resets the handle but not the flag, so
// a request made after a clean Shutdown would build a new multi handle.
bool NetworkRequestJobCurl::StartLibrary()
{
    if (mCurl->multi.Get() != nullptr)
    {
        return true;
    }
    if (mCurl->libraryFailed || CurlInitialization::Library() == nullptr)
    {
        mCurl->libraryFailed = true;
        return false;
    }
    CURLM* multi = Curl().multiInit();
    if (multi == nullptr)
    {
        TVR_LOG_MESSAGE("%s", "HTTP requests: the transfer library could not create its multi handle; requests "
                              "will complete without an answer");
        mCurl->libraryFailed = true;
        return false;
    }
    Curl().multiSetopt(multi, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
    mCurl->multi.Reset(multi);
    mCurl->wakeTarget.store(multi, std::memory_order_release);
    return true;
}

void NetworkRequestJobCurl::Shutdown()
{
    {
        ScopedObjectMutex lock(mTransferLock);
        // Transfers leave the multi handle before it is cleaned up, as libcurl expects. Going from
        // the back means no remaining element has to shift.
        while (!mCurl->transfers.empty())
        {
            ReleaseHandle(mCurl->transfers.size() - 1);
        }
        mCurl->failedToStart.clear();
        // Cleared before the multi handle goes, so that LockTransfersFromOutside finds null from
        // here on and sends no wake-up.
        mCurl->wakeTarget.store(nullptr, std::memory_order_release);
        mCurl->multi.Reset();
    }
    // The records go last because the callbacks write through raw Request pointers: a record must
    // outlive its transfer.
    NetworkRequestJob::Shutdown();
}

void NetworkRequestJobCurl::LockTransfersFromOutside()
{
    // Counted before the lock is tried, so a step that has not yet reached its poll sees the
    // waiter and skips it. If the step is already past that check, the wake-up below ends the
    // poll; libcurl remembers a wake-up sent just before a poll, so the gap between check and poll
    // is covered too.
    mOutsideWaiters.fetch_add(1, std::memory_order_acq_rel);
    if (mTransferLock.TryLock())
    {
        mOutsideWaiters.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // A step holds the lock and may be waiting for sockets: wake it.
    CURLM* multi = mCurl->wakeTarget.load(std::memory_order_acquire);
    if (multi != nullptr)
    {
        Curl().multiWakeup(multi);
    }
    mTransferLock.Lock();
    mOutsideWaiters.fetch_sub(1, std::memory_order_acq_rel);
}

void NetworkRequestJobCurl::ReleaseHandle(size_t index)
{
    // Ownership moves to a local first, so the easy handle is still alive for multiRemoveHandle
    // after the erase. Later transfers move down by one index, which is why callers stop their
    // search here or work from the back.
    std::unique_ptr<CurlState::Transfer> transfer = std::move(mCurl->transfers[index]);
    mCurl->transfers.erase(mCurl->transfers.begin() + static_cast<std::ptrdiff_t>(index));
    if (mCurl->multi.Get() != nullptr && transfer->easy.Get() != nullptr)
    {
        Curl().multiRemoveHandle(mCurl->multi.Get(), transfer->easy.Get());
    }
    // The easy handle, then its header list, go with the transfer.
}

// A failure does not complete the request here, because the caller holds the job's lock. The
// identifier goes into failedToStart instead, and the next step completes it with status 0.
void NetworkRequestJobCurl::MakeRequest(Request* request)
{
    LockTransfersFromOutside();
    // The lock is already held; adopting it only makes this guard release it on the early returns
    // and when something throws.
    std::unique_lock<std::mutex> lock(mTransferLock.Native(), std::adopt_lock);
    try
    {
        if (!StartLibrary())
        {
            mCurl->failedToStart.push_back(request->identifier);
            return;
        }
        auto transfer = std::make_unique<CurlState::Transfer>();
        CURL* easy = transfer->easy.Get();
        if (easy == nullptr)
        {
            TVR_LOG_MESSAGE("%s", "HTTP request: the transfer library could not start the transfer");
            mCurl->failedToStart.push_back(request->identifier);
            return;
        }
        transfer->request = request;

        Curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
        Curl().easySetopt(easy, CURLOPT_WRITEDATA, request);
        Curl().easySetopt(easy, CURLOPT_URL, request->url.Valid() ? request->url->CString() : "");
        // Addresses come from game data and servers: never let one reach local files or other schemes.
        Curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // This is a pointer into the record, not a copy of the number. ProcessSingleItem reads the
        // identifier back through it, so the record has to stay alive while the easy handle can
        // still report a result.
        Curl().easySetopt(easy, CURLOPT_PRIVATE, &request->identifier);
        Curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
        Curl().easySetopt(easy, CURLOPT_HEADERDATA, request);

        if (!request->headers.empty())
        {
            // A trailing name without a value is dropped: with 3 items only indexes 0 and 1 are
            // used, since at i = 2 the test 3 < 3 fails.
            for (size_t i = 0; i + 1 < request->headers.size(); i += 2)
            {
                const Handle<StringObject>& name = request->headers[i];
                const Handle<StringObject>& value = request->headers[i + 1];
                if (!name.Valid() || !value.Valid())
                {
                    continue;
                }
                // A line break would let a value add header lines of its own.
                if (HasLineBreak(*name) || HasLineBreak(*value))
                {
                    TVR_LOG_MESSAGE("HTTP request: header \"%s\" holds a line break and was not sent", name->CString());
                    continue;
                }
                if (!AppendHeader(transfer->headers, name->GetStdString() + ": " + value->GetStdString()))
                {
                    TVR_LOG_MESSAGE("HTTP request: header \"%s\" could not be added", name->CString());
                }
            }
            if (transfer->headers.Get() != nullptr)
            {
                Curl().easySetopt(easy, CURLOPT_HTTPHEADER, transfer->headers.Get());
            }
        }

        if (request->kind == RequestKind::FileRangeUpload)
        {
            const char* path = request->uploadPath.Valid() ? request->uploadPath->CString() : "";
            FileHandle file(std::fopen(path, "rb"));
            // A failed seek drops the file, so the code below treats it like one that could not be
            // opened.
            if (file && fseeko(file.Get(), static_cast<off_t>(request->uploadOffset), SEEK_SET) != 0)
            {
                // Sending the wrong bytes would be worse than sending none.
                TVR_LOG_MESSAGE("HTTP upload: could not seek in \"%s\"", path);
                file.Reset();
            }
            if (file)
            {
                // The record takes the file over, since the read callback is given nothing but the
                // record. CleanUpCompletedRequest closes it.
                request->uploadFile = std::move(file);
                request->uploaded.store(0, std::memory_order_release);
                Curl().easySetopt(easy, CURLOPT_UPLOAD, 1L);
                Curl().easySetopt(easy, CURLOPT_READFUNCTION, &ReadCallback);
                Curl().easySetopt(easy, CURLOPT_READDATA, request);
                Curl().easySetopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request->uploadLength));
            }
            else
            {
                TVR_LOG_MESSAGE("HTTP upload: could not open \"%s\"; the request goes out without a body", path);
            }
        }
        else if (request->body.Valid())
        {
            // The size has to be set first: COPYPOSTFIELDS copies that many bytes, and without a
            // size it stops at the first zero byte. A 5-byte body with a zero at index 2 would
            // then go out as 2 bytes. A valid but empty body still makes the request a POST.
            Curl().easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->body->Length()));
            Curl().easySetopt(easy, CURLOPT_COPYPOSTFIELDS, request->body->CString());
        }

        if (request->cookies.Valid() && request->cookies->Length() > 0)
        {
            Curl().easySetopt(easy, CURLOPT_COOKIE, request->cookies->CString());
        }

        if (Curl().multiAddHandle(mCurl->multi.Get(), easy) != CURLM_OK)
        {
            TVR_LOG_MESSAGE("%s", "HTTP request: the transfer library refused the transfer");
            mCurl->failedToStart.push_back(request->identifier);
            return;
        }
        mCurl->transfers.push_back(std::move(transfer));
    }
    catch (const std::exception& error)
    {
        TVR_LOG_MESSAGE("HTTP request: the transfer could not be prepared: %s", error.what());
        mCurl->failedToStart.push_back(request->identifier);
    }
}

void NetworkRequestJobCurl::CleanUpCompletedRequest(Request* request)
{
    request->uploadFile.Reset();
}

// Looks in the two places a started request can be: the transfers in progress and the failed
// starts. When it is in neither, a step has already moved its identifier into the local finished
// list.
bool NetworkRequestJobCurl::CancelTransfer(Request* request)
{
    LockTransfersFromOutside();
    std::unique_lock<std::mutex> lock(mTransferLock.Native(), std::adopt_lock);
    for (size_t i = 0; i < mCurl->transfers.size(); ++i)
    {
        if (mCurl->transfers[i]->request == request)
        {
            ReleaseHandle(i);
            return true;
        }
    }
    std::vector<int>& failed = mCurl->failedToStart;
    for (auto it = failed.begin(); it != failed.end(); ++it)
    {
        if (*it == request->identifier)
        {
            // Taken out so that the next step does not try to complete a request that was cleared.
            failed.erase(it);
            return true;
        }
    }
    return false;
}

size_t NetworkRequestJobCurl::GetTransfersInProgress() const
{
    // Neither counts as a waiter nor wakes the step, so this call may wait until a poll in
    // progress ends.
    ScopedObjectMutex lock(mTransferLock);
    return mCurl->transfers.size();
}

void NetworkRequestJobCurl::ProcessSingleItem()
{
    // Holds identifiers, not record pointers: once the transfer lock is released another thread
    // may clear a record, and as identifiers are not reused, a stale one cannot reach a different
    // request.
    std::vector<std::pair<int, long>> finished;
    {
        ScopedObjectMutex lock(mTransferLock);
        for (int identifier : mCurl->failedToStart)
        {
            finished.emplace_back(identifier, 0L);
        }
        mCurl->failedToStart.clear();
        CURLM* multi = mCurl->multi.Get();
        if (multi != nullptr)
        {
            int running = 0;
            Curl().multiPerform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = Curl().multiInfoRead(multi, &queued))
            {
                if (message->msg != CURLMSG_DONE)
                {
                    continue;
                }
                CURL* easy = message->easy_handle;
                // The transfer's own result is not looked at: a failed one completes with what it got.
                char* privateData = nullptr;
                long status = 0;
                // Both values are read before ReleaseHandle, which destroys the easy handle and
                // invalidates the message. The status stays 0 when no HTTP response was received.
                Curl().easyGetinfo(easy, CURLINFO_PRIVATE, &privateData);
                Curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                const int identifier = privateData != nullptr ? *reinterpret_cast<int32_t*>(privateData) : -1;
                for (size_t i = 0; i < mCurl->transfers.size(); ++i)
                {
                    if (mCurl->transfers[i]->easy.Get() == easy)
                    {
                        ReleaseHandle(i);
                        break;
                    }
                }
                finished.emplace_back(identifier, status);
            }
            // The poll runs with the transfer lock held, hence the conditions. With one stalled
            // transfer and no waiter the step sleeps for up to 20 ms; with a waiter, or with
            // something to complete, it gives up the lock at once.
            if (finished.empty() && !mCurl->transfers.empty() && mOutsideWaiters.load(std::memory_order_acquire) == 0)
            {
                Curl().multiPoll(multi, nullptr, 0, kPollMilliseconds, nullptr);
            }
        }
    }
    for (const auto& [identifier, status] : finished)
    {
        // The status goes in before completion, so the callback already sees it. Completing takes
        // the job's lock, so doing this inside the block above would reverse the lock order and
        // could deadlock with MakeRequest.
        SetRequestStatus(identifier, static_cast<int>(status));
        MarkRequestComplete(identifier);
    }
    // Runs after the transfer lock is released, because starting a waiting request leads to
    // MakeRequest, which takes that same non-recursive lock.
    NetworkRequestJob::ProcessSingleItem();
}
} // namespace Tvr
