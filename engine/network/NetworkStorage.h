#pragma once
// Files fetched over HTTP from a base address, through the engine instance's network manager. Names are
// paths relative to the base address. Players only: the editor build has no network storage.

#include "engine/app/StorageInterface.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectMutex.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#if !defined(TVR_EDITOR_BUILD) || !TVR_EDITOR_BUILD

namespace Tvr
{
class NetworkManager;

class NetworkStorage : public StorageInterface
{
public:
    // Clears the requests still open and frees the response copies nobody took over.
    void Shutdown() override;

    void SetBaseURL(const char* url);
    Handle<StringObject> GetBaseURL() const;

    // Nothing is ever sent.
    bool Save(const char* name, const uint8_t* data, size_t size) override;
    // Blocking: runs one request to its end on the calling thread.
    bool Load(const char* name, uint8_t** data, uint64_t* size) override;
    // Always true: whether the server has the file shows only when it is loaded.
    bool Exists(const char* name) override;

    void StartLoad(const char* name) override;
    bool LoadComplete(const char* name, uint8_t** data, uint64_t* size) override;
    // True once the request is over without a usable answer: an empty body, an HTTP status outside 2xx, or
    // a request that could not be started at all.
    bool LoadError(const char* name) override;
    void CompleteLoad(const char* name, bool freeData) override;

    // The request number StartLoad recorded for the name; -1 when none.
    int GetRequestForURL(const char* name);

    // The network manager used in place of the engine instance's; an empty handle goes back to the
    // instance's. For hosts and tests that run a storage outside an engine instance.
    void SetNetworkManager(const Handle<NetworkManager>& networkManager);

private:
    struct ResponseCopy
    {
        uint8_t* data = nullptr;
        uint64_t size = 0;
    };

    Handle<NetworkManager> FindNetworkManager();
    // The base address followed by the name, encoded as an address.
    Handle<StringObject> MakeAddress(const char* name, NetworkManager& networkManager);
    static bool ResponseUsable(NetworkManager& networkManager, int request);

    Handle<StringObject> mBaseAddress;
    Handle<NetworkManager> mNetworkManager;
    std::map<std::string, int, std::less<>> mRequests;
    std::map<int, ResponseCopy> mResponseCopies;
    mutable ObjectMutex mRecordMutex;
};
} // namespace Tvr

#endif
