#include "engine/network/CurlInitialization.h"

#include "engine/core/Log.h"

#include <curl/curl.h>

namespace Tvr
{
bool CurlInitialization::Startup()
{
    const CURLcode result = curl_global_init(CURL_GLOBAL_ALL);
    if (result != CURLE_OK)
    {
        TVR_LOG_MESSAGE("The HTTP transfer library could not be started: %s", curl_easy_strerror(result));
        return false;
    }
    return true;
}

void CurlInitialization::Shutdown()
{
    curl_global_cleanup();
}
} // namespace Tvr
