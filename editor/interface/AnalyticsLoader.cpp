/*
 * Turns a tracked name, with or without a value, into one JSON event and posts it to the capture
 * address. SetIdentity has to come first: it supplies both identifiers and resolves the key and
 * address, where this loader's own settings win over the editor's. Send files each request as
 * pending, and ReceiveEvent moves it to the finished list once its completion arrives.
 */
#include "editor/interface/AnalyticsLoader.h"

#include "editor/interface/OnlineServiceSettings.h"
#include "engine/core/StringObject.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkRequestCompletedEvent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Tvr
{
namespace
{
void WriteText(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text)
{
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}
} // namespace

void AnalyticsLoader::ReceiveEvent(Handle<Event> event)
{
    const auto* completed = dynamic_cast<const NetworkRequestCompletedEvent*>(event.Get());
    // The same event serves every request of the pool: only this loader's own are taken.
    if (completed == nullptr || !TakeRequest(mPendingRequests, completed->GetRequestIdentifier()))
    {
        return;
    }
    if (Handle<NetworkManager> network = Network(); network.Valid())
    {
        network->ClearRequest(completed->GetRequestIdentifier());
    }
    // The identifier is recorded as finished even when there is no network manager left to clear
    // the request in.
    mFinishedRequests.push_back(completed->GetRequestIdentifier());
}

void AnalyticsLoader::Track(const char* name, bool asynchronous)
{
    Send(name, nullptr, asynchronous);
}

void AnalyticsLoader::TrackWithValue(const char* name, int32_t value, bool asynchronous)
{
    // Passing the address lets Send tell "no value" (null) from a value of 0, which is posted as a
    // real parameter.
    Send(name, &value, asynchronous);
}

void AnalyticsLoader::SetIdentity(const char* distinctId, const char* sessionId)
{
    mDistinctId = distinctId != nullptr ? distinctId : "";
    mSessionId = sessionId != nullptr ? sessionId : "";
    mApiKey = mApiKeySetting.empty() ? OnlineServiceSettings::GetAnalyticsKey() : mApiKeySetting;
    UpdateCaptureAddress();
}

bool AnalyticsLoader::IsRequestFinished(int request) const
{
    for (const int finished : mFinishedRequests)
    {
        if (finished == request)
        {
            return true;
        }
    }
    return false;
}

void AnalyticsLoader::SetServiceAddress(const char* address)
{
    mServiceAddress = address != nullptr ? address : "";
    UpdateCaptureAddress();
}

void AnalyticsLoader::SetApiKey(const char* key)
{
    mApiKeySetting = key != nullptr ? key : "";
    // Without an identity the key is only remembered, and SetIdentity resolves it later. With one,
    // the change applies from the next event.
    if (HasIdentity())
    {
        mApiKey = mApiKeySetting.empty() ? OnlineServiceSettings::GetAnalyticsKey() : mApiKeySetting;
    }
}

void AnalyticsLoader::UpdateCaptureAddress()
{
    std::string host = mServiceAddress.empty() ? OnlineServiceSettings::GetAnalyticsHost() : mServiceAddress;
    // Trailing slashes go because the path brings its own; a host ending in two loses both. A text
    // of slashes alone becomes empty, which leaves the capture address empty and makes Send do
    // nothing.
    while (!host.empty() && host.back() == '/')
    {
        host.pop_back();
    }
    mCaptureAddress = host.empty() ? std::string() : host + "/i/v0/e/";
}

// Events that can't be sent are dropped, not kept for later. As an example, the name "open" with
// value 3 gives an object with api_key, event "open", distinct_id and a nested properties object
// holding $session_id and param1 3; without a value param1 is left out.
void AnalyticsLoader::Send(const char* name, const int32_t* value, bool asynchronous)
{
    Handle<NetworkManager> network = Network();
    if (name == nullptr || !HasIdentity() || mCaptureAddress.empty() || !network.Valid())
    {
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("api_key");
    WriteText(writer, mApiKey);
    writer.Key("event");
    writer.String(name);
    writer.Key("distinct_id");
    WriteText(writer, mDistinctId);
    writer.Key("properties");
    writer.StartObject();
    writer.Key("$session_id");
    WriteText(writer, mSessionId);
    if (value != nullptr)
    {
        writer.Key("param1");
        writer.Int(*value);
    }
    writer.EndObject();
    writer.EndObject();

    const int pool = GetPool();
    const NetworkManager::HeaderItems headers = {StringObject::CreateFromCString("Content-Type", pool),
                                                 StringObject::CreateFromCString("application/json", pool)};
    const Handle<StringObject> body = StringObject::CreateFromCString(buffer.GetString(), pool);
    const int request = asynchronous ? network->MakeAsyncRequest(mCaptureAddress.c_str(), headers, body)
                                     : network->MakeSyncRequest(mCaptureAddress.c_str(), headers, body);
    // A negative result means no request was made, so no completion is expected and nothing is
    // filed as pending.
    if (request >= 0)
    {
        mPendingRequests.push_back(request);
    }
}
} // namespace Tvr
