/*
 * Holds the service addresses and the statistics key in three file-level strings and decides which
 * addresses may be sent a token. Setters store null as empty, and addresses lose their trailing
 * slashes on the way in. Getters return references to the stored strings, so a later Set call
 * changes what a caller holding one sees.
 */
#include "editor/interface/OnlineServiceSettings.h"

namespace Tvr
{
namespace
{
std::string sWebServiceAddress;
std::string sAnalyticsHost;
std::string sAnalyticsKey;

std::string WithoutTrailingSlash(const char* address)
{
    std::string text = address != nullptr ? address : "";
    while (!text.empty() && text.back() == '/')
    {
        text.pop_back();
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can only match at the front, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}
} // namespace

const std::string& OnlineServiceSettings::GetWebServiceAddress()
{
    return sWebServiceAddress;
}

void OnlineServiceSettings::SetWebServiceAddress(const char* address)
{
    sWebServiceAddress = WithoutTrailingSlash(address);
}

const std::string& OnlineServiceSettings::GetAnalyticsHost()
{
    return sAnalyticsHost;
}

void OnlineServiceSettings::SetAnalyticsHost(const char* address)
{
    sAnalyticsHost = WithoutTrailingSlash(address);
}

const std::string& OnlineServiceSettings::GetAnalyticsKey()
{
    return sAnalyticsKey;
}

void OnlineServiceSettings::SetAnalyticsKey(const char* key)
{
    sAnalyticsKey = key != nullptr ? key : "";
}

bool OnlineServiceSettings::MayCarryToken(const std::string& address)
{
    if (StartsWith(address, "https://"))
    {
        return address.size() > 8;
    }
    if (!StartsWith(address, "http://"))
    {
        return false;
    }
    // The host ends at the port, the path or the end; "http://localhost.example.com" is not this machine.
    const std::string rest = address.substr(7);
    for (const char* host : {"127.0.0.1", "[::1]", "localhost"})
    {
        if (StartsWith(rest, host))
        {
            const size_t length = std::string(host).size();
            if (rest.size() == length || rest[length] == ':' || rest[length] == '/')
            {
                return true;
            }
        }
    }
    return false;
}
} // namespace Tvr
