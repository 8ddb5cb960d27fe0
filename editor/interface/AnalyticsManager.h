#pragma once
// The editor's usage statistics: anonymous events posted through its loader as JSON to the analytics
// service's "/i/v0/e/" path, only after Enable and only to the service address the editor was given (none by
// default: then nothing leaves the machine). The identity (client and session identifiers, enabled) is the process's:
// the manager of an editor instance made again when a project opens keeps sending under it. Main thread only.

#include "editor/interface/AnalyticsLoader.h"
#include "engine/core/Object.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace Tvr
{
class AnalyticsManager : public Object
{
public:
    // Makes the loader; Shutdown lets it go.
    void Init() override;
    void Shutdown() override;

    // Takes the client identifier (at most 21 characters kept), makes a new per-session identifier and
    // enables sending; once enabled with the same client, the session is kept (a project opened in the same
    // run). Sends nothing by itself.
    void Enable(const char* clientIdentifier);
    bool IsEnabled() const;
    const char* GetClientIdentifier() const;
    const char* GetSessionIdentifier() const;
    // Back to the state before any Enable (tests).
    static void ResetIdentity();

    // Base address of the service, for example "http://127.0.0.1:8080"; empty (the default) uses the
    // editor's setting (OnlineServiceSettings). Without either nothing is sent anywhere.
    void SetServiceAddress(const char* address);
    // The service's project key, sent with every event; empty uses the editor's setting. None is built in.
    void SetApiKey(const char* key);

    // While enabled, posts one event; with noWait set the request is not waited for.
    void TrackEvent(const char* name, bool noWait);
    // The same with the value as the event's first parameter, "param1".
    void TrackEventWithValue(const char* name, int32_t value, bool noWait);
    // Adds the name to the once-per-session set (kept by reference: static texts only).
    void TrackOncePerSession(const char* name);
    // One event per queued name, in the set's order, while enabled; then the set is empty.
    void Flush();
    size_t GetQueuedCount() const { return mOncePerSession.size(); }
    Handle<AnalyticsLoader> GetLoader() const { return mLoader; }

private:
    struct NameOrder
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    void Send(const char* name, const int32_t* value, bool noWait);

    Handle<AnalyticsLoader> mLoader;
    std::set<const char*, NameOrder> mOncePerSession;
};

// The identifiers' shared random part: three draws of 0 to 32766, (a + (b << 16)) ^ (c << 24).
uint32_t MakeAnalyticsMixedValue();
} // namespace Tvr
