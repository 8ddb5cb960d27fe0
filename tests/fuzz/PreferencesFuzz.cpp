// Arbitrary bytes as the editor's preferences file: read into the values the shell keeps (window placement
// included), then written back and read again.
#include "editor/shell/PreferencesFile.h"
#include "engine/core/Archive.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tvr::Fuzz::Pool();
    if (size > (1u << 16))
    {
        return 0;
    }
    std::array<bool, Tvr::kPreferencePaneIds.size()> open{};
    int32_t colours = 0;
    std::string lastProject;
    bool fullScreen = false;
    bool fps = false;
    Tvr::PreferenceValues values;
    for (size_t i = 0; i < open.size(); ++i)
    {
        values.paneOpen[i] = &open[i];
    }
    values.colorScheme = &colours;
    values.lastProjectPath = &lastProject;
    values.playInFullScreen = &fullScreen;
    values.showFps = &fps;
    int placements = 0;
    values.readWindowPlacement = [&](const Tvr::Archive&)
    {
        ++placements;
        return true;
    };
    values.writeWindowPlacement = [](Tvr::Archive&) {};
    values.setMenuToggle = [](const char*, bool) {};
    const std::string path = Tvr::Fuzz::WriteInputFile("tavrel.prefs", data, size);
    if (Tvr::ReadPreferencesFile(path, values, nullptr))
    {
        Tvr::WritePreferencesFile(path, values, nullptr);
        Tvr::ReadPreferencesFile(path, values, nullptr);
    }
    std::remove(path.c_str());
    return placements == -1 ? 1 : 0;
}
