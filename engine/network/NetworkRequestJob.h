#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/StringObject.h"
#include "engine/core/UniqueResource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
// The engine instance's queue of HTTP requests. Requests get identifiers counting up from 0 that are
// never reused; their status, response bytes, headers and cookies stay readable until cleared. The
// transfers themselves are carried out by a derived class (NetworkRequestJobCurl).
//
// Locking: mLock guards the request array, the waiting queue and the counters, and is held while a
// request is added or started, while one completes (the completion callback included) and while results
// are read. A derived class that needs its own lock for the transfers takes it after mLock, never the
// other way round.
class NetworkRequestJob : public Job
{
public:
    // Called once per request when it completes, on the thread that runs the job's step, with the
    // job's lock held. Bytes is null when no body arrived.
    using CompletionCallback = void (*)(int request, const uint8_t* bytes, size_t count, void* user);
    using HeaderItems = std::vector<Handle<StringObject>>;

    enum class RequestKind : uint32_t
    {
        NoBody = 0,
        TextBody = 1,
        FileRangeUpload = 2,
    };

    struct Request
    {
        Handle<StringObject> url;
        CompletionCallback callback = nullptr;
        // Written by the transfer until the complete flag is set; read only afterwards.
        std::vector<uint8_t> response;
        bool synchronous = false;
        std::atomic<bool> complete{false};
        int32_t identifier = -1;
        void* user = nullptr;
        // Names and values alternating.
        HeaderItems headers;
        Handle<StringObject> body;
        // Response headers, name and value alternating, in arrival order.
        std::vector<std::string> responseHeaders;
        Handle<StringObject> cookies;
        RequestKind kind = RequestKind::NoBody;
        int32_t status = 0;
        Handle<StringObject> uploadPath;
        uint64_t uploadOffset = 0;
        uint64_t uploadLength = 0;
        std::atomic<uint64_t> uploaded{0};
        FileHandle uploadFile;
        // Set when the transfer has been handed to the transfer library.
        bool started = false;
        // The most response bytes kept (0: no limit). A longer response is dropped whole and the request
        // completes as if no answer had come (status 0, no body).
        size_t responseLimit = 0;
        bool responseRefused = false;
    };

    // At most this many transfers run at once (a synchronous request starts beyond it).
    static constexpr int32_t kDefaultTransferLimit = 10;

    NetworkRequestJob() = default;
    ~NetworkRequestJob() override;

    void Init() override;
    // Deletes every request record still held.
    void Shutdown() override;

    // Starts the oldest waiting request when fewer transfers than the limit run.
    void ProcessSingleItem() override;
    // True once every request added has completed (or was cleared), or once the job was aborted.
    bool Done() const override;
    float PrecentComplete() const override;

    // Hands the record's transfer to the transfer library. Called with mLock held.
    virtual void MakeRequest(Request* request) = 0;
    // Finishes a request: complete flag, clean-up, callback.
    virtual void MarkRequestComplete(int request);
    // Releases what the transfer held once the request is complete. Called with mLock held.
    virtual void CleanUpCompletedRequest(Request* request) {}

    int AddRequest(const Handle<StringObject>& url, const HeaderItems& headers, const Handle<StringObject>& body,
                   CompletionCallback callback, void* user, bool synchronous, const Handle<StringObject>& cookies);
    int AddRequest(const Handle<StringObject>& url, CompletionCallback callback, void* user);
    int AddUploadRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                         const Handle<StringObject>& filePath, uint64_t offset, uint64_t length,
                         CompletionCallback callback, void* user);

    int GetStatusCode(int request) const;
    void SetRequestStatus(int request, int status);
    bool IsRequestComplete(int request) const;
    // Writes the response bytes and their count (null and 0 when none arrived, or while the request is
    // still running); writes nothing for an identifier out of range or cleared.
    void GetResponse(int request, const uint8_t*& bytes, size_t& count) const;
    float GetUploadProgress(int request) const;
    Handle<StringObject> GetHeaderValue(int request, const char* name) const;
    Handle<StringObject> GetCookies(int request) const;
    // Deletes the record; a request still waiting or in transfer is stopped first and counts as done.
    void ClearRequest(int request);

    // Drops the callback of every request made for this user, so that nothing calls back into an owner
    // that is going away while a worker still holds the job.
    void ForgetUser(void* user);

    // True when the caller must hand the job to the job manager: it was not queued or running. The
    // claim is dropped when Done reports true, so a request added after that queues the job again.
    bool ClaimScheduling();

    // The response limit of the requests added from now on (0: none).
    void SetResponseLimit(size_t bytes);

    int32_t GetRequestsAdded() const;
    int32_t GetTransfersRunning() const;
    int32_t GetRequestsCompleted() const;

    static Handle<StringObject> EncodeURIComponent(const char* text, int pool);
    static Handle<StringObject> EncodeURI(const char* text, int pool);
    static void HexChar(uint8_t byte, char& high, char& low);

    // The transfer library's callbacks, written against the request record. Exposed for the transfer
    // class and for tests.
    static size_t AppendResponseBytes(Request* request, const char* bytes, size_t count);
    // One received header line, CR LF included: lines without ':' are ignored.
    static void AppendResponseHeaderLine(Request* request, const char* line, size_t length);
    // Reads the next piece of the upload range into the buffer; 0 ends the upload.
    static size_t ReadUploadBytes(Request* request, char* buffer, size_t capacity);

protected:
    // The record of an identifier, or null; the caller holds mLock.
    Request* FindRequestLocked(int request) const;
    // Called with mLock held for a request that is cleared while its transfer runs. True when the
    // transfer was stopped; false when it had already finished and MarkRequestComplete is on its way.
    virtual bool CancelTransfer(Request* request) { return true; }

    std::vector<Request*> mRequests;
    mutable ObjectMutex mLock;
    int32_t mRequestsAdded = 0;
    int32_t mTransfersRunning = 0;
    int32_t mRequestsCompleted = 0;
    int32_t mTransferLimit = kDefaultTransferLimit;
    size_t mResponseLimit = 0;

private:
    int AddRecordLocked(Request* request);
    void StartLocked(Request* request);

    // Identifiers of requests added but not started, oldest first.
    std::deque<int> mWaiting;
    mutable bool mScheduled = false;
};
} // namespace Tvr
