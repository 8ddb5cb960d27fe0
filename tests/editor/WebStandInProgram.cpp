// tvr-web-standin [--port N]: serves the stand-in of the publishing web service and the statistics service
// on 127.0.0.1 (a free port unless one is named) until it is stopped, printing the address to give the
// editor and one line per request. Sign-ins wait for the approval page opened in the browser.
#include "tests/editor/WebServiceStandIn.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{
volatile std::sig_atomic_t sStop = 0;

void Stop(int)
{
    sStop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc)
        {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || value < 1 || value > 65535)
            {
                std::fprintf(stderr, "tvr-web-standin: the port must be 1 to 65535\n");
                return 2;
            }
            port = static_cast<int>(value);
        }
        else
        {
            std::fprintf(stderr, "usage: tvr-web-standin [--port N]\n");
            return 2;
        }
    }
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    Tvr::Test::WebServiceStandIn service(port);
    if (!service.Ready())
    {
        std::fprintf(stderr, "tvr-web-standin: could not listen on 127.0.0.1%s\n",
                     port != 0 ? (":" + std::to_string(port)).c_str() : "");
        return 1;
    }
    service.SetOutcome(Tvr::Test::WebServiceStandIn::SignInOutcome::WaitForBrowser);
    service.SetInterval(2);
    service.SetVerbose(true);
    std::printf("Web service and statistics: %s\n", service.Url().c_str());
    std::fflush(stdout);
    while (sStop == 0)
    {
        pause();
    }
    return 0;
}
