/*
 * Decides whether and under which identity usage events are sent, and leaves building and posting
 * them to the loader. The identity is one process-wide record, so a manager created later in the
 * run picks it up in Init and continues the same session. Direct events go out at once through
 * Send, while once-per-session names collect in a set until Flush. Send drops everything while the
 * identity is not enabled or no loader exists.
 */
#include "editor/interface/AnalyticsManager.h"

#include "engine/core/ObjectTracker.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace Tvr
{
namespace
{
// The buffers include the terminating zero: 21 characters for the client and 10 digits for the
// session, enough for the largest 32-bit value, 4294967295.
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

// 0 to 32766. Drawn from the system's entropy source: the process-wide generator is unseeded at start
// and would give every editor run the same session identifier.
uint32_t DrawBelowMax()
{
    static std::random_device device;
    uint32_t value = device() & 0x7FFFu;
    // The mask yields 0 to 32767. The top value is drawn again rather than folded onto another, so
    // the remaining values stay equally likely.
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
    // Unsigned arithmetic drops the bits shifted out, so only the low 8 bits of c count. With a =
    // 1, b = 2 and c = 3 the sum is 131073, and the exclusive or with 50331648 gives 50462721,
    // which Enable prints as "0050462721".
    return (a + (b << 16)) ^ (c << 24);
}

void AnalyticsManager::Init()
{
    mLoader = Handle<AnalyticsLoader>(ObjectTracker::CreateObject<AnalyticsLoader>(GetPool()));
    mOncePerSession.clear();
    // A manager made again (a project opened later in the run) sends under the run's identity.
    if (const Identity& identity = ProcessIdentity(); identity.enabled)
    {
        mLoader->SetIdentity(identity.clientIdentifier, identity.sessionIdentifier);
    }
}

void AnalyticsManager::Shutdown()
{
    if (mLoader.Valid())
    {
        mLoader->Shutdown();
        mLoader = Handle<AnalyticsLoader>();
    }
}

void AnalyticsManager::Enable(const char* clientIdentifier)
{
    Identity& identity = ProcessIdentity();
    // The identifier is cut to the stored size before the comparison. Otherwise a longer one would
    // never match its stored form, and each call would begin a new session.
    char client[sizeof(identity.clientIdentifier)] = {};
    std::snprintf(client, sizeof(client), "%s", clientIdentifier != nullptr ? clientIdentifier : "");
    // The shell reads its preferences again whenever a project opens: the session stays the one this run
    // began with, unless the client itself changed.
    if (identity.enabled && std::strcmp(client, identity.clientIdentifier) == 0)
    {
        if (mLoader.Valid() && !mLoader->HasIdentity())
        {
            mLoader->SetIdentity(identity.clientIdentifier, identity.sessionIdentifier);
        }
        return;
    }
    std::memcpy(identity.clientIdentifier, client, sizeof(client));
    std::snprintf(identity.sessionIdentifier, sizeof(identity.sessionIdentifier), "%010u", MakeAnalyticsMixedValue());
    identity.enabled = true;
    if (mLoader.Valid())
    {
        mLoader->SetIdentity(identity.clientIdentifier, identity.sessionIdentifier);
    }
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
    // A loader keeps the identifiers it was given, but Send checks the enabled flag first, so
    // sending through the manager stops here too.
    ProcessIdentity() = Identity();
}

void AnalyticsManager::SetServiceAddress(const char* address)
{
    if (mLoader.Valid())
    {
        // The address lives in the loader, not in the process-wide identity, so it has to be set
        // again after Shutdown and Init.
        mLoader->SetServiceAddress(address);
    }
}

void AnalyticsManager::SetApiKey(const char* key)
{
    if (mLoader.Valid())
    {
        mLoader->SetApiKey(key);
    }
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
    // The set orders names with strcmp, which must not receive null. Equal texts at different
    // addresses count as one name.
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
    // The set is emptied even when Send dropped the names, so names queued while disabled are not
    // sent after a later Enable.
    mOncePerSession.clear();
}

void AnalyticsManager::Send(const char* name, const int32_t* value, bool noWait)
{
    if (!ProcessIdentity().enabled || !mLoader.Valid())
    {
        return;
    }
    if (value != nullptr)
    {
        mLoader->TrackWithValue(name, *value, noWait);
    }
    else
    {
        mLoader->Track(name, noWait);
    }
}
} // namespace Tvr
