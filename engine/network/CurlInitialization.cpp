/*
 * Loads the transfer library at run time, fills a table with its functions and starts its global
 * state. Library makes the attempt on the first call and afterwards answers from the stored
 * outcome, while Shutdown ends the global state and allows a new start. One lock guards the table
 * and both flags, so concurrent first calls lead to a single load.
 */
#include "engine/network/CurlInitialization.h"

#include "engine/core/Log.h"

#include <dlfcn.h>

#include <mutex>

namespace Tvr
{
namespace
{
// The run-time name of the library's current interface (curl 7 and 8).
constexpr const char* kLibraryName = "libcurl.so.4";

std::mutex sLibraryLock;
CurlLibrary sLibrary;
bool sTried = false;
bool sStarted = false;

// The type of the table's field decides the cast, so each field's signature must match the library
// function it is resolved from.
template <class Function> bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool Load(CurlLibrary& curl)
{
    // RTLD_NOW binds all functions at once, so an unresolved symbol fails here and not during a
    // transfer. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* why = dlerror();
        TVR_LOG_MESSAGE("The HTTP transfer library could not be loaded: %s", why != nullptr ? why : kLibraryName);
        return false;
    }
    // The chain stops at the first missing name and leaves the later fields null, so the table is
    // usable only when every step succeeds.
    const bool resolved =
        Resolve(library, "curl_global_init", curl.globalInit) &&
        Resolve(library, "curl_global_cleanup", curl.globalCleanup) &&
        Resolve(library, "curl_easy_init", curl.easyInit) && Resolve(library, "curl_easy_cleanup", curl.easyCleanup) &&
        Resolve(library, "curl_easy_setopt", curl.easySetopt) &&
        Resolve(library, "curl_easy_getinfo", curl.easyGetinfo) &&
        Resolve(library, "curl_slist_append", curl.slistAppend) &&
        Resolve(library, "curl_slist_free_all", curl.slistFreeAll) &&
        Resolve(library, "curl_multi_init", curl.multiInit) &&
        Resolve(library, "curl_multi_cleanup", curl.multiCleanup) &&
        Resolve(library, "curl_multi_setopt", curl.multiSetopt) &&
        Resolve(library, "curl_multi_add_handle", curl.multiAddHandle) &&
        Resolve(library, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
        Resolve(library, "curl_multi_perform", curl.multiPerform) &&
        Resolve(library, "curl_multi_info_read", curl.multiInfoRead) &&
        Resolve(library, "curl_multi_poll", curl.multiPoll) && Resolve(library, "curl_multi_wakeup", curl.multiWakeup);
    if (!resolved)
    {
        TVR_LOG_MESSAGE("The HTTP transfer library %s lacks an entry point the engine uses", kLibraryName);
        // Kept loaded: nothing of it runs, and unloading a library that may have started threads is not safe.
        return false;
    }
    const CURLcode result = curl.globalInit(CURL_GLOBAL_ALL);
    if (result != CURLE_OK)
    {
        TVR_LOG_MESSAGE("The HTTP transfer library could not be started: error %d", static_cast<int>(result));
        return false;
    }
    return true;
}
} // namespace

void CurlInitialization::Shutdown()
{
    std::lock_guard<std::mutex> lock(sLibraryLock);
    // After a failed load there is nothing to end, and sTried stays set, so the load is not tried
    // again.
    if (sStarted)
    {
        sLibrary.globalCleanup();
        sStarted = false;
        // A later request starts it again.
        sTried = false;
    }
}

const CurlLibrary* CurlInitialization::Library()
{
    std::lock_guard<std::mutex> lock(sLibraryLock);
    if (!sTried)
    {
        // Set before the outcome is known, so a failure is remembered and logged once instead of
        // on each request.
        sTried = true;
        // Filled apart from sLibrary, which therefore never holds a partly resolved table.
        CurlLibrary loaded;
        sStarted = Load(loaded);
        if (sStarted)
        {
            sLibrary = loaded;
        }
    }
    // The pointer refers to the shared static table, so callers must be done with it before
    // Shutdown ends the library's global state.
    return sStarted ? &sLibrary : nullptr;
}
} // namespace Tvr
