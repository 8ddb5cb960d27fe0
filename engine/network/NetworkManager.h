#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tvr
{
class EventManager;
class JobManager;
class NetworkRequestJob;

// The engine instance's HTTP client. Requests are started on the main thread and carried out by one
// request job, on a job-manager worker (asynchronous) or on the calling thread (synchronous). Results
// are read through the request identifier; every finished request also queues one
// NetworkRequestCompletedEvent ('NETE') carrying its identifier.
class NetworkManager : public Object
{
public:
    using HeaderItems = std::vector<Handle<StringObject>>;

    NetworkManager() = default;
    ~NetworkManager() override;

    // Creates the request job (and with it the transfer library's multi handle).
    void Init() override;
    // Stops the job's processing; the job and its requests stay until this manager is gone.
    void Shutdown() override;

    /* Starting requests: each returns the request identifier, or -1 when the manager has no job */
    // Header items alternate name and value; an empty body handle sends no body.
    int MakeSyncRequest(const Handle<StringObject>& url, const HeaderItems& headers, const Handle<StringObject>& body);
    int MakeSyncRequest(const char* url, const HeaderItems& headers, const Handle<StringObject>& body);
    int MakeAsyncRequest(const Handle<StringObject>& url, const HeaderItems& headers, const Handle<StringObject>& body);
    int MakeAsyncRequest(const char* url, const HeaderItems& headers, const Handle<StringObject>& body);
    int MakeAsyncRequestWithCookies(const Handle<StringObject>& url, const HeaderItems& headers,
                                    const Handle<StringObject>& body, const Handle<StringObject>& cookies);
    int MakeAsyncRequestWithCookies(const char* url, const HeaderItems& headers, const Handle<StringObject>& body,
                                    const Handle<StringObject>& cookies);
    int MakeRequest(const Handle<StringObject>& url, const HeaderItems& headers, const Handle<StringObject>& body,
                    bool synchronous);
    int MakeRequestWithCookies(const Handle<StringObject>& url, const HeaderItems& headers,
                               const Handle<StringObject>& body, bool synchronous, const Handle<StringObject>& cookies);
    // Sends length bytes of the file, from offset on, as the body of an asynchronous request.
    int UploadFileRange(const char* url, const HeaderItems& headers, const char* filePath, unsigned long offset,
                        unsigned long length);

    /* Reading results: read anything but completion only once IsRequestComplete gives true */
    // True also for an identifier never issued or already cleared.
    bool IsRequestComplete(int request) const;
    // The HTTP status; 0 when no response arrived or the identifier is not held.
    int GetRequestStatusCode(int request) const;
    // The response body, owned by the request job and valid until ClearRequest; null when none.
    const uint8_t* GetRequestData(int request) const;
    size_t GetRequestDataSize(int request) const;
    // The first response header with exactly this name (case-sensitive); the value keeps the space that
    // followed the colon. Empty handle when none.
    Handle<StringObject> GetHeaderValue(int request, const char* name) const;
    // The cookie pairs of the response's "Set-Cookie" headers, each followed by "; ". Empty when none.
    Handle<StringObject> GetCookies(int request) const;
    // 0.0 to 1.0.
    float GetUploadProgress(int request) const;
    // Frees the request and its response; a transfer still running is stopped first.
    void ClearRequest(int request);
    // Requests made from now on keep at most this many response bytes (0: no limit); a longer response
    // is refused whole and the request completes with status 0 and no body.
    void SetResponseLimit(size_t bytes);

    /* Address encoding, into new string objects in this manager's pool */
    // Whole address: the reserved characters of a URI stay, a space becomes %20.
    Handle<StringObject> EncodeURI(const char* text) const;
    // One component: a space becomes '+', reserved characters are escaped.
    Handle<StringObject> EncodeURIComponent(const char* text) const;

    /* Completion */
    // Given to every request; user is the manager (null: nothing happens).
    static void RequestCompleteCallback(int request, const uint8_t* data, size_t size, void* user);
    // Queues a NetworkRequestCompletedEvent with the identifier on the instance's event manager.
    void RequestComplete(int request);

    // The job manager and event manager this manager uses. Those not set are looked up through the
    // engine instance of the manager's pool when a request is made; tests may set them directly.
    void SetServices(const Handle<JobManager>& jobManager, const Handle<EventManager>& eventManager);

    Handle<NetworkRequestJob> GetRequestJob() const;

private:
    // Hands the job to the job manager unless it is queued or running already.
    void ScheduleJob();
    // Main thread: fills in the services not set from the instance of this manager's pool.
    void ResolveServices();
    Handle<JobManager> FindJobManager() const;
    Handle<EventManager> FindEventManager() const;

    Handle<NetworkRequestJob> mRequestJob;
    Handle<JobManager> mJobManager;
    Handle<EventManager> mEventManager;
    // Guards the two service handles: completion callbacks read them on worker threads.
    mutable ObjectMutex mServicesLock;
};
} // namespace Tvr
