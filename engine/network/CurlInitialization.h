#pragma once
// The HTTP transfer library, loaded when the first request needs it rather than with the program: a game
// that makes no request never maps it and the dozens of libraries it pulls in (TLS, LDAP, SSH, Kerberos),
// which would otherwise cost every player start-up time and several megabytes.

#include <curl/curl.h>

namespace Tvr
{
// The library's entry points the engine uses, resolved from the loaded library.
struct CurlLibrary
{
    CURLcode (*globalInit)(long flags) = nullptr;
    void (*globalCleanup)() = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* easy) = nullptr;
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* line) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
    CURLM* (*multiInit)() = nullptr;
    CURLMcode (*multiCleanup)(CURLM* multi) = nullptr;
    CURLMcode (*multiSetopt)(CURLM* multi, CURLMoption option, ...) = nullptr;
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multiPerform)(CURLM* multi, int* running) = nullptr;
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* queued) = nullptr;
    CURLMcode (*multiPoll)(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                           int* ready) = nullptr;
    CURLMcode (*multiWakeup)(CURLM* multi) = nullptr;
};

// Starts the transfer library for the whole process on first use and ends it: the hosts call Shutdown
// once after the last engine instance is gone.
class CurlInitialization
{
public:
    // Ends the library's global state when it was started.
    static void Shutdown();
    // The library, loaded and started on the first call from any thread; null (reported once) when it is
    // not installed, lacks an entry point or does not start: requests then complete without an answer.
    static const CurlLibrary* Library();
};
} // namespace Tvr
