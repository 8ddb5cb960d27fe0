// Arbitrary bytes as the player's zip: the macOS game rewritten from it (bundle renamed, a small package
// added), as an export does; any damage must end in a failure with its reason.
#include "editor/services/PlayerZip.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
    {
        return 0;
    }
    static const std::string sPackage =
        Tvr::Fuzz::WriteInputFile("data.tvk", reinterpret_cast<const uint8_t*>("tvk"), 3);
    const std::string source = Tvr::Fuzz::WriteInputFile("MacOS.zip", data, size);
    const std::string destination = source + ".out.zip";
    std::string failure;
    const bool made =
        UpdatePlayerZip(source, destination, "Tavrel Player.app", "Game.app", sPackage, "data.tvk", failure);
    if (!made && failure.empty())
    {
        std::abort();
    }
    std::remove(destination.c_str());
    std::remove(source.c_str());
    return 0;
}
