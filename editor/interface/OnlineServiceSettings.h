#pragma once
// Where the editor's online services answer: the publishing web service (sign-in and publishing) and the
// usage-statistics service with its project key. The build supplies them (empty by default: then nothing
// leaves the machine) and the editor's start may replace them; none is written into the code. Process-wide,
// so they outlive the editor's engine instance. Main thread only.

#include <string>

namespace Tvr
{
class OnlineServiceSettings
{
public:
    // Base address of the publishing web service, "https://host" (a trailing '/' is dropped).
    static const std::string& GetWebServiceAddress();
    static void SetWebServiceAddress(const char* address);
    // Base address of the statistics service and its project key.
    static const std::string& GetAnalyticsHost();
    static void SetAnalyticsHost(const char* address);
    static const std::string& GetAnalyticsKey();
    static void SetAnalyticsKey(const char* key);

    // Whether an access token may travel to the address: only over https, or over http to this machine
    // (127.0.0.1, [::1] or localhost), where nobody on the way can read it.
    static bool MayCarryToken(const std::string& address);
};
} // namespace Tvr
