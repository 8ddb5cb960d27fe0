#include "editor/interface/AnalyticsManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/network/NetworkManager.h"

#include <cstdio>
#include <random>

namespace Tvr
{
namespace
{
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
    std::snprintf(mClientIdentifier, sizeof(mClientIdentifier), "%s",
                  clientIdentifier != nullptr ? clientIdentifier : "");
    std::snprintf(mSessionIdentifier, sizeof(mSessionIdentifier), "%010u", MakeAnalyticsMixedValue());
    mEnabled = true;
}

void AnalyticsManager::TrackEvent(const char* name, bool noWait)
{
    Send(name, nullptr, noWait);
}

void AnalyticsManager::TrackEventWithValue(const char* name, const char* value, bool noWait)
{
    Send(name, value != nullptr ? value : "", noWait);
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

void AnalyticsManager::Send(const char* name, const char* value, bool noWait)
{
    if (!mEnabled || name == nullptr || mServiceAddress.empty())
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
    std::string body = "{\"api_key\":" + JsonText(mApiKey.c_str()) + ",\"event\":" + JsonText(name) +
                       ",\"distinct_id\":" + JsonText(mClientIdentifier) +
                       ",\"properties\":{\"$session_id\":" + JsonText(mSessionIdentifier);
    if (value != nullptr)
    {
        body += ",\"value\":" + JsonText(value);
    }
    body += "}}";
    std::string address = mServiceAddress;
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
