#pragma once
// Sends the sign-in requests of the publishing web service for its account manager (the device
// authorization and the token polls) and hands their answers back when they complete. Main thread only.

#include "editor/interface/OnlineRequestReceiver.h"

#include <string>
#include <vector>

namespace Tvr
{
class AccountManager;
class OnlineReply;

class AccountLoader : public OnlineRequestReceiver
{
public:
    void ReceiveEvent(Handle<Event> event) override;

    // The manager the answers go to; null drops them.
    void SetManager(AccountManager* manager) { mManager = manager; }

    // False when nothing was sent: no network manager, or a service address a token may not travel to.
    bool StartDeviceAuthorization();
    bool PollDeviceToken(const std::string& deviceCode);

    // The reply handlers, for the completed requests of each kind.
    void HandleDeviceAuthorizationReply(const OnlineReply& reply);
    void HandleTokenReply(const OnlineReply& reply);

private:
    // Sends a POST with the JSON body to the path; the request identifier or -1.
    int Send(const char* path, const std::string& body);

    AccountManager* mManager = nullptr;
    std::vector<int> mAuthorizationRequests;
    std::vector<int> mTokenPolls;
};
} // namespace Tvr
