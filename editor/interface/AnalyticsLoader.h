#pragma once
// Builds and posts the usage-statistics events of its analytics manager as JSON to the service's
// "/i/v0/e/" path, and lets go of each request's answer once it completes, keeping the identifiers of the
// finished ones. Sends nothing until it has an identity. Main thread only.

#include "editor/interface/OnlineRequestReceiver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class AnalyticsLoader : public OnlineRequestReceiver
{
public:
    void ReceiveEvent(Handle<Event> event) override;

    // With asynchronous unset the request has run when the call returns.
    void Track(const char* name, bool asynchronous);
    // The value goes as the event's first parameter, "param1".
    void TrackWithValue(const char* name, int32_t value, bool asynchronous);
    // Takes the identifiers and the service's key and address as the editor's settings give them now.
    void SetIdentity(const char* distinctId, const char* sessionId);
    bool HasIdentity() const { return !mDistinctId.empty() && !mSessionId.empty(); }
    bool IsRequestFinished(int request) const;
    size_t GetPendingCount() const { return mPendingRequests.size(); }
    const std::vector<int>& GetFinishedRequests() const { return mFinishedRequests; }

    // Base address of the service, for example "http://127.0.0.1:8080"; empty (the default) uses the
    // editor's setting (OnlineServiceSettings). Without either nothing is sent anywhere.
    void SetServiceAddress(const char* address);
    // The service's project key, sent with every event; empty uses the editor's setting. None is built in.
    void SetApiKey(const char* key);

private:
    void Send(const char* name, const int32_t* value, bool asynchronous);
    void UpdateCaptureAddress();

    std::string mServiceAddress;
    std::string mApiKeySetting;
    std::string mApiKey;
    std::string mDistinctId;
    std::string mSessionId;
    std::string mCaptureAddress;
    std::vector<int> mPendingRequests;
    std::vector<int> mFinishedRequests;
};
} // namespace Tvr
