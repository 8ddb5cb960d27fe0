/*
 * Posts the two sign-in requests as JSON and routes each completed answer back to the account
 * manager. StartDeviceAuthorization and PollDeviceToken file the identifier that Send returns in
 * the list for their kind of request. ReceiveEvent later looks the identifier up in those lists to
 * choose the reply handler, so an answer whose identifier was never filed is ignored. Each handler
 * reduces the HTTP status and the JSON fields to a single call on the manager.
 */
#include "editor/interface/AccountLoader.h"

#include "editor/interface/AccountManager.h"
#include "editor/interface/OnlineReply.h"
#include "editor/interface/OnlineServiceSettings.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkRequestCompletedEvent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <climits>

namespace Tvr
{
namespace
{
// The editor's version, as the shell reports it.
constexpr const char* kEditorVersion = "0.2.24";

// {"name":"text"}, the text escaped as JSON requires.
std::string JsonObjectOfText(const char* name, const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(name);
    // The explicit length keeps a zero character inside the text, which the writer escapes. The
    // finished JSON therefore holds no raw zero, and Send can pass it on as a C string without
    // cutting it short.
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}
} // namespace

int AccountLoader::Send(const char* path, const std::string& body)
{
    Handle<NetworkManager> network = Network();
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
    // Address and path are joined with nothing in between, so a path has to bring its own leading
    // slash.
    return network->MakeAsyncRequest((address + path).c_str(), headers,
                                     StringObject::CreateFromCString(body.c_str(), pool));
}

bool AccountLoader::StartDeviceAuthorization()
{
    const int request =
        Send("/auth/device", JsonObjectOfText("client_name", std::string("Tavrel Editor ") + kEditorVersion));
    // Zero is a valid identifier; only a negative result means that nothing was sent.
    if (request >= 0)
    {
        mAuthorizationRequests.push_back(request);
    }
    return request >= 0;
}

bool AccountLoader::PollDeviceToken(const std::string& deviceCode)
{
    // An empty code is reported like a failed send. AccountManager::Update checks for one first,
    // so its polls don't end here.
    if (deviceCode.empty())
    {
        return false;
    }
    // The device code is the service's own text: sent back as a JSON string whatever it holds.
    const int request = Send("/auth/device/token", JsonObjectOfText("device_code", deviceCode));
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
    // The poll list is consulted only when the authorization list did not match, so one completion
    // is handled as one kind of request.
    const bool token = !authorization && TakeRequest(mTokenPolls, request);
    if (!authorization && !token)
    {
        return;
    }
    Handle<NetworkManager> network = Network();
    if (!network.Valid())
    {
        return;
    }
    // The reply is built from the identifier before that request is cleared. The handlers run
    // after the clearing and work from the reply alone.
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
    // AccountManager::Shutdown sets the manager to null, so an answer arriving after that is
    // dropped here.
    if (mManager == nullptr)
    {
        return;
    }
    // Only status 0 or an empty body counts as no answer. An error status with a body goes on to
    // the field check and, lacking the three fields, ends as kUnreadableAnswer.
    if (reply.GetStatus() == 0 || reply.GetBody().empty())
    {
        mManager->OnLoginFailed(AccountManager::kNoAnswer);
        return;
    }
    const auto deviceCode = reply.GetString("device_code");
    const auto userCode = reply.GetString("user_code");
    const auto approvalAddress = reply.GetString("verification_uri_complete");
    // An empty device code is refused because AccountManager::Update reads it as "no code yet" and
    // would wait without ever polling.
    if (!deviceCode || !userCode || !approvalAddress || deviceCode->empty())
    {
        mManager->OnLoginFailed(AccountManager::kUnreadableAnswer);
        return;
    }
    // The 64-bit value is clamped before it is narrowed, so 5000000000 becomes 2147483647 instead
    // of wrapping. A missing interval gives 5; zero or a negative one passes through and
    // OnDeviceCode replaces it.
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
    // The one status that keeps the sign-in waiting; every other outcome below ends it, as success
    // or as failure.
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
        // The e-mail is optional: without it the sign-in still succeeds, with an empty text.
        mManager->OnSignedIn(*token, reply.GetString("email").value_or(""));
        return;
    }
    // An absent error field compares unequal to both texts, so it ends as kServiceError like an
    // unknown one.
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
