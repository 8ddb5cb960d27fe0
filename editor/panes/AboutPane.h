#pragma once
// The modal "About Tavrel" window: the product name, the editor's version, the copyright line and links to
// the maker's and the product's web sites, and the licences of the Debian packages the editor is built on
// (each package's copyright file from /usr/share/doc, read when its row is opened). Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>

class AboutPane : public ModalPane
{
public:
    struct Library
    {
        const char* package;
        const char* use;
        const char* licence;
    };
    static const Library kLibraries[];
    static const int32_t kLibraryCount;

    AboutPane();

    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;

    // The package's copyright file (at most 64 KiB of it); empty when the system has none.
    static std::string ReadCopyrightFile(const char* package);
    // "© <first year>-<this year> <holder>", one year when they are the same.
    static std::string CopyrightLine(int32_t thisYear);

    bool showLicences = false;
    // The year the copyright line ends with; 0 for this year in local time.
    int32_t shownYear = 0;
};
