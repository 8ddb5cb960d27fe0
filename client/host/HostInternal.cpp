/*
 * Formats a printf-style warning and passes it to the host client, or drops it when there is none.
 */
#include "client/host/HostInternal.h"

#include "client/host/Client.h"

#include <cstdarg>
#include <cstdio>

void WarnThroughClient(const char* format, ...)
{
    if (gClient == nullptr)
    {
        return;
    }
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // The text is already formatted, so a percent sign in it must not be read as a new directive.
    gClient->Log_Warning("%s", text);
}
