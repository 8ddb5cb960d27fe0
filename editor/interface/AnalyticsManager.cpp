#include "editor/interface/AnalyticsManager.h"

#include "editor/interface/OnlineServiceSettings.h"
#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/network/NetworkManager.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace Tvr
{
namespace
{
struct Identity
{
    bool enabled = false;
    char clientIdentifier[22] = {};
    char sessionIdentifier[11] = {};
};

Identity& ProcessIdentity()
{
    static Identity identity;
    return identity;
}

std::string JsonText(const char* text)
{
    std::string out = "\"";
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
        {
            out += '\\';
            out += *c;
        }
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out += escaped;
        }
        else
        {
            out += *c;
        }
    }
    return out + "\"";
}

// 0 to 32766. Drawn from the system's entropy source: the process-wide generator is unseeded at start
// and would give every editor run the same session identifier.
uint32_t DrawBelowMax()
{
    static std::random_device device;
    uint32_t value = device() & 0x7FFFu;
    while (value == 0x7FFFu)
    {
        value = device() & 0x7FFFu;
    }
    return value;
}
} // namespace

uint32_t MakeAnalyticsMixedValue()
{
    const uint32_t a = DrawBelowMax();
    const uint32_t b = DrawBelowMax();
    const uint32_t c = DrawBelowMax();
    return (a + (b << 16)) ^ (c << 24);
}

void AnalyticsManager::Shutdown()
{
    ReleaseFinishedRequests(true);
}

void AnalyticsManager::Enable(const char* clientIdentifier)
{
    Identity& identity = ProcessIdentity();
    char client[sizeof(identity.clientIdentifier)] = {};
    std::snprintf(client, sizeof(client), "%s", clientIdentifier != nullptr ? clientIdentifier : "");
    // The shell reads its preferences again whenever a project opens: the session stays the one this run
    // began with, unless the client itself changed.
    if (identity.enabled && std::strcmp(client, identity.clientIdentifier) == 0)
    {
        return;
    }
    std::memcpy(identity.clientIdentifier, client, sizeof(client));
    std::snprintf(identity.sessionIdentifier, sizeof(identity.sessionIdentifier), "%010u", MakeAnalyticsMixedValue());
    identity.enabled = true;
}

bool AnalyticsManager::IsEnabled() const
{
    return ProcessIdentity().enabled;
}

const char* AnalyticsManager::GetClientIdentifier() const
{
    return ProcessIdentity().clientIdentifier;
}

const char* AnalyticsManager::GetSessionIdentifier() const
{
    return ProcessIdentity().sessionIdentifier;
}

void AnalyticsManager::ResetIdentity()
{
    ProcessIdentity() = Identity();
}

const std::string& AnalyticsManager::GetServiceAddress() const
{
    return mServiceAddress.empty() ? OnlineServiceSettings::GetAnalyticsHost() : mServiceAddress;
}

void AnalyticsManager::TrackEvent(const char* name, bool noWait)
{
    Send(name, nullptr, noWait);
}

void AnalyticsManager::TrackEventWithValue(const char* name, int32_t value, bool noWait)
{
    Send(name, &value, noWait);
}

void AnalyticsManager::TrackOncePerSession(const char* name)
{
    if (name != nullptr)
    {
        mOncePerSession.insert(name);
    }
}

void AnalyticsManager::Flush()
{
    for (const char* name : mOncePerSession)
    {
        Send(name, nullptr, true);
    }
    mOncePerSession.clear();
}

void AnalyticsManager::Send(const char* name, const int32_t* value, bool noWait)
{
    const Identity& identity = ProcessIdentity();
    const std::string& service = GetServiceAddress();
    if (!identity.enabled || name == nullptr || service.empty())
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<NetworkManager> network = root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
    if (!network.Valid())
    {
        return;
    }
    ReleaseFinishedRequests(false);
    const std::string& key = mApiKey.empty() ? OnlineServiceSettings::GetAnalyticsKey() : mApiKey;
    std::string body = "{\"api_key\":" + JsonText(key.c_str()) + ",\"event\":" + JsonText(name) +
                       ",\"distinct_id\":" + JsonText(identity.clientIdentifier) +
                       ",\"properties\":{\"$session_id\":" + JsonText(identity.sessionIdentifier);
    if (value != nullptr)
    {
        body += ",\"param1\":" + std::to_string(*value);
    }
    body += "}}";
    std::string address = service;
    if (!address.empty() && address.back() == '/')
    {
        address.pop_back();
    }
    address += "/i/v0/e/";
    const int pool = GetPool();
    NetworkManager::HeaderItems headers = {StringObject::CreateFromCString("Content-Type", pool),
                                           StringObject::CreateFromCString("application/json", pool)};
    const Handle<StringObject> text = StringObject::CreateFromCString(body.c_str(), pool);
    const int request = noWait ? network->MakeAsyncRequest(address.c_str(), headers, text)
                               : network->MakeSyncRequest(address.c_str(), headers, text);
    if (request >= 0)
    {
        mPendingRequests.push_back(request);
    }
}

void AnalyticsManager::ReleaseFinishedRequests(bool all)
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<NetworkManager> network = root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
    if (!network.Valid())
    {
        mPendingRequests.clear();
        return;
    }
    std::vector<int> kept;
    for (int request : mPendingRequests)
    {
        if (all || network->IsRequestComplete(request))
        {
            network->ClearRequest(request);
        }
        else
        {
            kept.push_back(request);
        }
    }
    mPendingRequests.swap(kept);
}
} // namespace Tvr
