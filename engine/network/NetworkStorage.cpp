/*
 * Reads named files over HTTP by appending the encoded name to a base address and asking the
 * network manager for it. Load blocks and returns a buffer. The asynchronous path begins with
 * StartLoad, is polled with LoadError and LoadComplete, and ends with CompleteLoad, which drops
 * the request and settles who owns the data. mRecordMutex guards the name-to-request map and the
 * response copies these calls share; calls into the network manager are made with it released.
 */
#include "engine/network/NetworkStorage.h"

#if !defined(TVR_EDITOR_BUILD) || !TVR_EDITOR_BUILD

#include "engine/app/AppRoot.h"
#include "engine/network/NetworkManager.h"

#include <cstring>
#include <new>
#include <vector>

namespace Tvr
{
void NetworkStorage::Shutdown()
{
    std::vector<int> open;
    {
        ScopedObjectMutex lock(mRecordMutex);
        for (const auto& [name, request] : mRequests)
        {
            // A negative entry marks a load that could not start, so there is no request to clear.
            if (request >= 0)
            {
                open.push_back(request);
            }
        }
        mRequests.clear();
        for (auto& [request, copy] : mResponseCopies)
        {
            delete[] copy.data;
        }
        mResponseCopies.clear();
    }
    // Looked up before mNetworkManager is reset below; after that, the lookup would fall back to
    // the AppRoot's manager.
    Handle<NetworkManager> networkManager = FindNetworkManager();
    if (networkManager.Valid())
    {
        for (int request : open)
        {
            networkManager->ClearRequest(request);
        }
    }
    mNetworkManager = nullptr;
    mBaseAddress = nullptr;
}

void NetworkStorage::SetBaseURL(const char* url)
{
    // Null counts as an empty base. The string is built before the lock is taken, and addresses
    // already made keep the old base.
    Handle<StringObject> address = StringObject::CreateFromCString(url != nullptr ? url : "", GetPool());
    ScopedObjectMutex lock(mRecordMutex);
    mBaseAddress = address;
}

Handle<StringObject> NetworkStorage::GetBaseURL() const
{
    ScopedObjectMutex lock(mRecordMutex);
    return mBaseAddress;
}

void NetworkStorage::SetNetworkManager(const Handle<NetworkManager>& networkManager)
{
    ScopedObjectMutex lock(mRecordMutex);
    mNetworkManager = networkManager;
}

Handle<NetworkManager> NetworkStorage::FindNetworkManager()
{
    {
        ScopedObjectMutex lock(mRecordMutex);
        if (mNetworkManager.Valid())
        {
            return mNetworkManager;
        }
    }
    // Reached only when no manager was set; the result may be an invalid handle, which callers
    // have to check.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
}

Handle<StringObject> NetworkStorage::MakeAddress(const char* name, NetworkManager& networkManager)
{
    Handle<StringObject> encoded = networkManager.EncodeURI(name);
    const Handle<StringObject> baseAddress = GetBaseURL();
    const std::string base = baseAddress.Valid() ? baseAddress->GetStdString() : std::string();
    // Joined without a separator, so the base must bring its own: "files/" and "a.bin" give
    // "files/a.bin", while "files" gives "filesa.bin". If encoding fails the raw name is used, so
    // name must not be null.
    return StringObject::CreateFromStdString(base + (encoded.Valid() ? encoded->GetStdString() : std::string(name)),
                                             GetPool());
}

bool NetworkStorage::ResponseUsable(NetworkManager& networkManager, int request)
{
    // An empty answer counts as a failure even with status 200, so a zero-length file cannot be
    // loaded. It also means the copies made after this check have at least one byte.
    if (networkManager.GetRequestDataSize(request) == 0 || networkManager.GetRequestData(request) == nullptr)
    {
        return false;
    }
    // An error page is not the file asked for. Status 0 means the transfer had no HTTP status at all
    // (another scheme); its body is then all there is to judge by.
    const int status = networkManager.GetRequestStatusCode(request);
    // For example, 200 and 206 pass, while 304 and 404 are refused even when a body came with
    // them.
    return status == 0 || (status >= 200 && status < 300);
}

bool NetworkStorage::Save(const char* name, const uint8_t* data, size_t size)
{
    (void)name;
    (void)data;
    (void)size;
    // Saving is not supported: nothing is sent and the caller is told it failed.
    return false;
}

bool NetworkStorage::Exists(const char* name)
{
    (void)name;
    // Answers without asking the server, so a missing file shows up only when loading it fails.
    return true;
}

// On success the caller owns the buffer and must release it with delete[]. On failure the outputs
// are null and 0, except that a null argument returns before they are touched.
bool NetworkStorage::Load(const char* name, uint8_t** data, uint64_t* size)
{
    if (name == nullptr || data == nullptr || size == nullptr)
    {
        return false;
    }
    *data = nullptr;
    *size = 0;
    Handle<NetworkManager> networkManager = FindNetworkManager();
    if (!networkManager.Valid())
    {
        return false;
    }
    const int request = networkManager->MakeSyncRequest(MakeAddress(name, *networkManager), {}, Handle<StringObject>());
    if (request < 0)
    {
        return false;
    }
    bool loaded = false;
    if (networkManager->IsRequestComplete(request) && ResponseUsable(*networkManager, request))
    {
        const size_t length = networkManager->GetRequestDataSize(request);
        uint8_t* buffer = new (std::nothrow) uint8_t[length];
        if (buffer != nullptr)
        {
            // Copied before ClearRequest below, which deletes the record that holds the response
            // bytes.
            std::memcpy(buffer, networkManager->GetRequestData(request), length);
            *data = buffer;
            *size = length;
            loaded = true;
        }
    }
    networkManager->ClearRequest(request);
    return loaded;
}

void NetworkStorage::StartLoad(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    Handle<NetworkManager> networkManager = FindNetworkManager();
    // Without a manager the request cannot start; it is recorded as -1, which LoadError reports, so that
    // a loader polling for it gives up instead of waiting for ever.
    const int request = networkManager.Valid() ? networkManager->MakeAsyncRequest(MakeAddress(name, *networkManager),
                                                                                  {}, Handle<StringObject>())
                                               : -1;
    int replaced = -1;
    {
        ScopedObjectMutex lock(mRecordMutex);
        const auto it = mRequests.find(std::string_view(name));
        if (it != mRequests.end())
        {
            // Starting a name again swaps the entry: if it held request 4 and the new one is 7,
            // the map now says 7, the copy kept for 4 is forgotten, and request 4 is cleared once
            // the lock is released.
            replaced = it->second;
            // A copy already handed out may belong to a caller now: forgotten, not freed.
            mResponseCopies.erase(replaced);
            it->second = request;
        }
        else
        {
            mRequests.emplace(std::string(name), request);
        }
    }
    if (replaced >= 0 && networkManager.Valid())
    {
        networkManager->ClearRequest(replaced);
    }
}

// Returns -1 both for an unknown name and for a load that could not start; LoadError does its own
// lookup to tell the two apart.
int NetworkStorage::GetRequestForURL(const char* name)
{
    if (name == nullptr)
    {
        return -1;
    }
    ScopedObjectMutex lock(mRecordMutex);
    const auto it = mRequests.find(std::string_view(name));
    return it != mRequests.end() ? it->second : -1;
}

// False covers "still running" as well as "failed"; only LoadError separates them. The storage
// keeps the returned buffer until CompleteLoad frees it or leaves it to the caller.
bool NetworkStorage::LoadComplete(const char* name, uint8_t** data, uint64_t* size)
{
    if (data == nullptr || size == nullptr)
    {
        return false;
    }
    const int request = GetRequestForURL(name);
    if (request < 0)
    {
        return false;
    }
    Handle<NetworkManager> networkManager = FindNetworkManager();
    if (!networkManager.Valid() || !networkManager->IsRequestComplete(request))
    {
        return false;
    }
    // A caller asks LoadError first, but the answer may arrive between the two calls: an error page or an
    // empty answer completed since then is not handed out as the file. The next LoadError reports it.
    if (!ResponseUsable(*networkManager, request))
    {
        return false;
    }
    const uint8_t* response = networkManager->GetRequestData(request);
    const size_t length = networkManager->GetRequestDataSize(request);
    ScopedObjectMutex lock(mRecordMutex);
    // The copy is made on the first successful call and found again afterwards, so repeated calls
    // return the same pointer.
    auto it = mResponseCopies.find(request);
    if (it == mResponseCopies.end())
    {
        uint8_t* copy = new (std::nothrow) uint8_t[length];
        if (copy == nullptr)
        {
            return false;
        }
        std::memcpy(copy, response, length);
        it = mResponseCopies.emplace(request, ResponseCopy{copy, length}).first;
    }
    *data = it->second.data;
    *size = it->second.size;
    return true;
}

bool NetworkStorage::LoadError(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    int request = -1;
    {
        ScopedObjectMutex lock(mRecordMutex);
        const auto it = mRequests.find(std::string_view(name));
        if (it == mRequests.end())
        {
            // A name that was not started is no error, unlike one recorded as -1 below.
            return false;
        }
        request = it->second;
    }
    if (request < 0)
    {
        return true;
    }
    Handle<NetworkManager> networkManager = FindNetworkManager();
    if (!networkManager.Valid())
    {
        // Without a manager the request can no longer be followed, so it is reported as failed and
        // polling ends.
        return true;
    }
    return networkManager->IsRequestComplete(request) && !ResponseUsable(*networkManager, request);
}

// With freeData the pointer from LoadComplete becomes invalid here; without it the caller must
// release the buffer with delete[]. Calling this before the answer has arrived abandons the load,
// since the request is cleared either way.
void NetworkStorage::CompleteLoad(const char* name, bool freeData)
{
    if (name == nullptr)
    {
        return;
    }
    int request = -1;
    {
        ScopedObjectMutex lock(mRecordMutex);
        const auto it = mRequests.find(std::string_view(name));
        if (it == mRequests.end())
        {
            return;
        }
        request = it->second;
        mRequests.erase(it);
        const auto copy = mResponseCopies.find(request);
        if (copy != mResponseCopies.end())
        {
            // Without freeData the caller took the copy over; either way this storage forgets it, so that
            // a later request with the same number never hands out a buffer it no longer owns.
            if (freeData)
            {
                delete[] copy->second.data;
            }
            mResponseCopies.erase(copy);
        }
    }
    if (request < 0)
    {
        return;
    }
    Handle<NetworkManager> networkManager = FindNetworkManager();
    if (networkManager.Valid())
    {
        networkManager->ClearRequest(request);
    }
}
} // namespace Tvr

#endif
