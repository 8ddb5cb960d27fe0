#include "engine/network/NetworkManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/network/NetworkRequestCompletedEvent.h"
#include "engine/network/NetworkRequestJobCurl.h"

namespace Tvr
{
NetworkManager::~NetworkManager() = default;

void NetworkManager::Init()
{
    mRequestJob = Handle<NetworkRequestJob>(ObjectTracker::CreateObject<NetworkRequestJobCurl>(GetPool()));
    mRequestJob->SetName("HTTP requests");
}

void NetworkManager::Shutdown()
{
    // The job drops out of its worker after the current step; its records stay until it is released.
    if (mRequestJob.Valid())
    {
        mRequestJob->SetAborted(true);
        // A worker may still be in a step: it must not call back into this manager once it is gone.
        mRequestJob->ForgetUser(this);
    }
    ScopedObjectMutex lock(mServicesLock);
    mJobManager.Clear();
    mEventManager.Clear();
}

int NetworkManager::MakeSyncRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                                    const Handle<StringObject>& body)
{
    return MakeRequest(url, headers, body, true);
}

int NetworkManager::MakeSyncRequest(const char* url, const HeaderItems& headers, const Handle<StringObject>& body)
{
    return MakeRequest(StringObject::CreateFromCString(url, GetPool()), headers, body, true);
}

int NetworkManager::MakeAsyncRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                                     const Handle<StringObject>& body)
{
    return MakeRequest(url, headers, body, false);
}

int NetworkManager::MakeAsyncRequest(const char* url, const HeaderItems& headers, const Handle<StringObject>& body)
{
    return MakeRequest(StringObject::CreateFromCString(url, GetPool()), headers, body, false);
}

int NetworkManager::MakeAsyncRequestWithCookies(const Handle<StringObject>& url, const HeaderItems& headers,
                                                const Handle<StringObject>& body, const Handle<StringObject>& cookies)
{
    return MakeRequestWithCookies(url, headers, body, false, cookies);
}

int NetworkManager::MakeAsyncRequestWithCookies(const char* url, const HeaderItems& headers,
                                                const Handle<StringObject>& body, const Handle<StringObject>& cookies)
{
    return MakeRequestWithCookies(StringObject::CreateFromCString(url, GetPool()), headers, body, false, cookies);
}

int NetworkManager::MakeRequest(const Handle<StringObject>& url, const HeaderItems& headers,
                                const Handle<StringObject>& body, bool synchronous)
{
    return MakeRequestWithCookies(url, headers, body, synchronous, Handle<StringObject>());
}

int NetworkManager::MakeRequestWithCookies(const Handle<StringObject>& url, const HeaderItems& headers,
                                           const Handle<StringObject>& body, bool synchronous,
                                           const Handle<StringObject>& cookies)
{
    if (!mRequestJob.Valid())
    {
        TVR_LOG_MESSAGE("%s", "HTTP request refused: the network manager has no request job");
        return -1;
    }
    ResolveServices();
    const int request =
        mRequestJob->AddRequest(url, headers, body, &RequestCompleteCallback, this, synchronous, cookies);
    if (synchronous)
    {
        Handle<JobManager> jobManager = FindJobManager();
        if (jobManager.Valid())
        {
            jobManager->ExecuteBlocking(Handle<Job>(mRequestJob.Get()));
        }
        else
        {
            // No job manager: run the steps here, the same way it would.
            while (!mRequestJob->Done())
            {
                mRequestJob->ProcessSingleItem();
            }
        }
    }
    else
    {
        ScheduleJob();
    }
    return request;
}

int NetworkManager::UploadFileRange(const char* url, const HeaderItems& headers, const char* filePath,
                                    unsigned long offset, unsigned long length)
{
    if (!mRequestJob.Valid())
    {
        TVR_LOG_MESSAGE("%s", "HTTP upload refused: the network manager has no request job");
        return -1;
    }
    ResolveServices();
    Handle<StringObject> urlText = StringObject::CreateFromCString(url != nullptr ? url : "", GetPool());
    Handle<StringObject> pathText = StringObject::CreateFromCString(filePath != nullptr ? filePath : "", GetPool());
    const int request =
        mRequestJob->AddUploadRequest(urlText, headers, pathText, offset, length, &RequestCompleteCallback, this);
    ScheduleJob();
    return request;
}

void NetworkManager::ScheduleJob()
{
    if (!mRequestJob->ClaimScheduling())
    {
        return;
    }
    Handle<JobManager> jobManager = FindJobManager();
    if (!jobManager.Valid())
    {
        TVR_LOG_MESSAGE("%s", "HTTP request: no job manager to run it; it waits for the next synchronous request");
        return;
    }
    jobManager->AddJob(Handle<Job>(mRequestJob.Get()));
}

bool NetworkManager::IsRequestComplete(int request) const
{
    return !mRequestJob.Valid() || mRequestJob->IsRequestComplete(request);
}

int NetworkManager::GetRequestStatusCode(int request) const
{
    return mRequestJob.Valid() ? mRequestJob->GetStatusCode(request) : 0;
}

const uint8_t* NetworkManager::GetRequestData(int request) const
{
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (mRequestJob.Valid())
    {
        mRequestJob->GetResponse(request, bytes, count);
    }
    return bytes;
}

size_t NetworkManager::GetRequestDataSize(int request) const
{
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (mRequestJob.Valid())
    {
        mRequestJob->GetResponse(request, bytes, count);
    }
    return count;
}

Handle<StringObject> NetworkManager::GetHeaderValue(int request, const char* name) const
{
    return mRequestJob.Valid() ? mRequestJob->GetHeaderValue(request, name) : Handle<StringObject>();
}

Handle<StringObject> NetworkManager::GetCookies(int request) const
{
    return mRequestJob.Valid() ? mRequestJob->GetCookies(request) : Handle<StringObject>();
}

float NetworkManager::GetUploadProgress(int request) const
{
    return mRequestJob.Valid() ? mRequestJob->GetUploadProgress(request) : 0.0f;
}

void NetworkManager::ClearRequest(int request)
{
    if (mRequestJob.Valid())
    {
        mRequestJob->ClearRequest(request);
    }
}

void NetworkManager::SetResponseLimit(size_t bytes)
{
    if (mRequestJob.Valid())
    {
        mRequestJob->SetResponseLimit(bytes);
    }
}

Handle<StringObject> NetworkManager::EncodeURI(const char* text) const
{
    return NetworkRequestJob::EncodeURI(text, GetPool());
}

Handle<StringObject> NetworkManager::EncodeURIComponent(const char* text) const
{
    return NetworkRequestJob::EncodeURIComponent(text, GetPool());
}

void NetworkManager::RequestCompleteCallback(int request, const uint8_t*, size_t, void* user)
{
    if (user != nullptr)
    {
        static_cast<NetworkManager*>(user)->RequestComplete(request);
    }
}

void NetworkManager::RequestComplete(int request)
{
    Handle<NetworkRequestCompletedEvent> event(ObjectTracker::CreateObject<NetworkRequestCompletedEvent>(GetPool()));
    event->SetRequestIdentifier(request);
    Handle<EventManager> eventManager = FindEventManager();
    if (!eventManager.Valid())
    {
        TVR_LOG_MESSAGE("HTTP request %d completed, but there is no event manager to announce it", request);
        return;
    }
    eventManager->BroadcastEvent(Handle<Event>(event.Get()));
}

void NetworkManager::SetServices(const Handle<JobManager>& jobManager, const Handle<EventManager>& eventManager)
{
    ScopedObjectMutex lock(mServicesLock);
    mJobManager = jobManager;
    mEventManager = eventManager;
}

void NetworkManager::ResolveServices()
{
    // The instance registry belongs to the main thread, where requests are made; the completion
    // callbacks on workers only read what was found here.
    ScopedObjectMutex lock(mServicesLock);
    if (mJobManager.Valid() && mEventManager.Valid())
    {
        return;
    }
    Handle<AppRoot> instance = AppRoot::GetInstance(GetPool());
    if (!instance.Valid())
    {
        return;
    }
    if (!mJobManager.Valid())
    {
        mJobManager = instance->GetJobManager();
    }
    if (!mEventManager.Valid())
    {
        mEventManager = instance->GetEventManager();
    }
}

Handle<JobManager> NetworkManager::FindJobManager() const
{
    ScopedObjectMutex lock(mServicesLock);
    return mJobManager;
}

Handle<EventManager> NetworkManager::FindEventManager() const
{
    ScopedObjectMutex lock(mServicesLock);
    return mEventManager;
}

Handle<NetworkRequestJob> NetworkManager::GetRequestJob() const
{
    return mRequestJob;
}
} // namespace Tvr
