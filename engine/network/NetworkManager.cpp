#include "engine/network/NetworkManager.h"

#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"

namespace Tvr
{
NetworkManager::~NetworkManager() = default;

void NetworkManager::Init() {}
void NetworkManager::Shutdown() {}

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

int NetworkManager::MakeRequestWithCookies(const Handle<StringObject>&, const HeaderItems&, const Handle<StringObject>&,
                                           bool, const Handle<StringObject>&)
{
    return -1;
}

int NetworkManager::UploadFileRange(const char*, const HeaderItems&, const char*, unsigned long, unsigned long)
{
    return -1;
}

bool NetworkManager::IsRequestComplete(int) const
{
    return true;
}
int NetworkManager::GetRequestStatusCode(int) const
{
    return 0;
}
const uint8_t* NetworkManager::GetRequestData(int) const
{
    return nullptr;
}
size_t NetworkManager::GetRequestDataSize(int) const
{
    return 0;
}
Handle<StringObject> NetworkManager::GetHeaderValue(int, const char*) const
{
    return Handle<StringObject>();
}
Handle<StringObject> NetworkManager::GetCookies(int) const
{
    return Handle<StringObject>();
}
float NetworkManager::GetUploadProgress(int) const
{
    return 0.0f;
}
void NetworkManager::ClearRequest(int) {}
Handle<StringObject> NetworkManager::EncodeURI(const char*) const
{
    return Handle<StringObject>();
}
Handle<StringObject> NetworkManager::EncodeURIComponent(const char*) const
{
    return Handle<StringObject>();
}
void NetworkManager::RequestCompleteCallback(int, const uint8_t*, size_t, void*) {}
void NetworkManager::RequestComplete(int) {}

void NetworkManager::SetServices(const Handle<JobManager>& jobManager, const Handle<EventManager>& eventManager)
{
    mJobManager = jobManager;
    mEventManager = eventManager;
}

Handle<NetworkRequestJob> NetworkManager::GetRequestJob() const
{
    return mRequestJob;
}
} // namespace Tvr
