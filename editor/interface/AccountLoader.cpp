#include "editor/interface/AccountLoader.h"

#include "editor/interface/AccountManager.h"
#include "editor/interface/OnlineReply.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkRequestCompletedEvent.h"

#include <algorithm>
#include <climits>

namespace Tvr
{
namespace
{
// The editor's version, as the shell reports it.
constexpr const char* kEditorVersion = "0.2.24";

Handle<NetworkManager> NetworkOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetNetworkManager() : Handle<NetworkManager>();
}

bool TakeRequest(std::vector<int>& requests, int request)
{
    const auto found = std::find(requests.begin(), requests.end(), request);
    if (found == requests.end())
    {
        return false;
    }
    requests.erase(found);
    return true;
}
} // namespace

void AccountLoader::Init()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Subscribe(Handle<EventManager::EventReceiver>(this));
        mSubscribed = true;
    }
}

void AccountLoader::Shutdown()
{
    if (!mSubscribed)
    {
        return;
    }
    mSubscribed = false;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Unsubscribe(Handle<EventManager::EventReceiver>(this));
    }
}

uint64_t AccountLoader::GetEventIdentifier() const
{
    return NetworkRequestCompletedEvent::kEventIdentifier;
}

int AccountLoader::Send(const char* path, const std::string& body)
{
    Handle<NetworkManager> network = NetworkOf(GetPool());
    const std::string& address = OnlineServiceSettings::GetWebServiceAddress();
    if (!network.Valid())
    {
        return -1;
    }
    if (!OnlineServiceSettings::MayCarryToken(address))
    {
        // The answer carries the account's token: it must not cross the network in the clear.
        TVR_LOG_MESSAGE("Sign-in: the service address \"%s\" is neither https nor this machine; nothing was sent",
                        address.c_str());
        return -1;
    }
    const int pool = GetPool();
    const NetworkManager::HeaderItems headers = {
        StringObject::CreateFromCString("Content-Type", pool),
        StringObject::CreateFromCString("application/json", pool), StringObject::CreateFromCString("User-Agent", pool),
        StringObject::CreateFromCString((std::string("Tavrel-Editor/") + kEditorVersion).c_str(), pool)};
    return network->MakeAsyncRequest((address + path).c_str(), headers,
                                     StringObject::CreateFromCString(body.c_str(), pool));
}

bool AccountLoader::StartDeviceAuthorization()
{
    const int request = Send("/auth/device", std::string("{\"client_name\":\"Tavrel Editor ") + kEditorVersion + "\"}");
    if (request >= 0)
    {
        mAuthorizationRequests.push_back(request);
    }
    return request >= 0;
}

bool AccountLoader::PollDeviceToken(const std::string& deviceCode)
{
    if (deviceCode.empty())
    {
        return false;
    }
    // The device code is the service's own text, sent back as it came.
    const int request = Send("/auth/device/token", "{\"device_code\":\"" + deviceCode + "\"}");
    if (request >= 0)
    {
        mTokenPolls.push_back(request);
    }
    return request >= 0;
}

void AccountLoader::ReceiveEvent(Handle<Event> event)
{
    const auto* completed = dynamic_cast<const NetworkRequestCompletedEvent*>(event.Get());
    if (completed == nullptr)
    {
        return;
    }
    const int request = completed->GetRequestIdentifier();
    const bool authorization = TakeRequest(mAuthorizationRequests, request);
    const bool token = !authorization && TakeRequest(mTokenPolls, request);
    if (!authorization && !token)
    {
        return;
    }
    Handle<NetworkManager> network = NetworkOf(GetPool());
    if (!network.Valid())
    {
        return;
    }
    const OnlineReply reply(*network, request);
    network->ClearRequest(request);
    if (authorization)
    {
        HandleDeviceAuthorizationReply(reply);
    }
    else
    {
        HandleTokenReply(reply);
    }
}

void AccountLoader::HandleDeviceAuthorizationReply(const OnlineReply& reply)
{
    if (mManager == nullptr)
    {
        return;
    }
    if (reply.GetStatus() == 0 || reply.GetBody().empty())
    {
        mManager->OnLoginFailed(AccountManager::kNoAnswer);
        return;
    }
    const auto deviceCode = reply.GetString("device_code");
    const auto userCode = reply.GetString("user_code");
    const auto approvalAddress = reply.GetString("verification_uri_complete");
    if (!deviceCode || !userCode || !approvalAddress || deviceCode->empty())
    {
        mManager->OnLoginFailed(AccountManager::kUnreadableAnswer);
        return;
    }
    const int64_t interval = reply.GetInt("interval").value_or(AccountManager::kDefaultPollSeconds);
    mManager->OnDeviceCode(*deviceCode, *userCode, *approvalAddress,
                           static_cast<int32_t>(std::clamp<int64_t>(interval, INT32_MIN, INT32_MAX)));
}

void AccountLoader::HandleTokenReply(const OnlineReply& reply)
{
    if (mManager == nullptr)
    {
        return;
    }
    const int status = reply.GetStatus();
    if (status == 0)
    {
        mManager->OnLoginFailed(AccountManager::kNoAnswer);
        return;
    }
    if (status == 428)
    {
        mManager->OnApprovalPending();
        return;
    }
    if (status == 200 && !reply.GetBody().empty())
    {
        const auto token = reply.GetString("token");
        if (!token || token->empty())
        {
            mManager->OnLoginFailed(AccountManager::kUnreadableAnswer);
            return;
        }
        mManager->OnSignedIn(*token, reply.GetString("email").value_or(""));
        return;
    }
    const auto error = reply.GetString("error");
    if (error == "expired")
    {
        mManager->OnLoginFailed(AccountManager::kExpired);
    }
    else if (error == "denied")
    {
        mManager->OnLoginFailed(AccountManager::kRefused);
    }
    else
    {
        mManager->OnLoginFailed(AccountManager::kServiceError);
    }
}
} // namespace Tvr
