#include "editor/panes/AboutPane.h"

#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/setup/HostInterface.h"

#include <imgui/imgui.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#ifndef TVR_MAKER_WEB_SITE_URL
#define TVR_MAKER_WEB_SITE_URL ""
#endif
#ifndef TVR_PRODUCT_WEB_SITE_URL
#define TVR_PRODUCT_WEB_SITE_URL ""
#endif

namespace
{
constexpr const char* kCopyrightHolder = "The Tavrel developers";
constexpr int32_t kFirstYear = 2026;
constexpr float kClosedHeight = 200.0f;
constexpr float kOpenHeight = 480.0f;
// Upper limit for one licence text; whatever a longer file holds past 64 KiB is not shown.
constexpr size_t kMaximumCopyrightBytes = 64 * 1024;

ImVec4 LinkColour()
{
    const ThemeColor c = EditorTheme::GetColor(16);
    return ImVec4(c.r, c.g, c.b, c.a);
}

// The address must not be null, as its first character is read; an empty one makes the click do
// nothing.
void OpenIfSet(const char* address)
{
    if (address[0] != '\0')
    {
        OpenURL(address);
    }
}
} // namespace

// The first column is both the label and the folder name under /usr/share/doc, so it must match
// the installed package's name exactly or the row finds no text.
const AboutPane::Library AboutPane::kLibraries[] = {
    {"libsdl2-2.0-0", "window, input and sound output", "zlib"},
    {"libepoxy0", "OpenGL function loading", "MIT"},
    {"libegl1", "headless OpenGL contexts", "MIT-like (GLVND)"},
    {"libimgui-dev", "editor interface", "MIT"},
    {"libbox2d2", "physics", "MIT"},
    {"libsndfile1", "sound files", "LGPL-2.1+"},
    {"libstb-dev", "image decoding and fonts", "MIT or public domain"},
    {"libmp3lame0", "MP3 export", "LGPL-2+"},
    {"zlib1g", "compression", "zlib"},
    {"libminizip1", "zip archives", "zlib"},
    {"libzip4", "zip archives", "BSD-3-clause"},
    {"libenet7", "networking", "MIT"},
    {"libcpp-httplib-dev", "HTTP server (MCP)", "MIT"},
    {"libcurl4", "HTTP requests", "curl (MIT-like)"},
    {"nlohmann-json3-dev", "JSON", "MIT"},
    {"rapidjson-dev", "JSON", "MIT"},
    {"libtinyxml2.6.2v5", "XML", "zlib"},
    {"libwebp7", "WebP images", "BSD-3-clause"},
    {"libutfcpp-dev", "UTF-8 text", "BSL-1.0"},
    {"libsecret-1-0", "stored sign-in", "LGPL-2.1+"},
    {"libfreetype6", "font rasterising", "FTL or GPL-2+"},
    {"libpng16-16", "PNG images", "libpng"},
    {"libjpeg62-turbo", "JPEG images", "BSD-3-clause and IJG"},
    {"libsamplerate0", "sample-rate conversion", "BSD-2-clause"},
    {"fonts-roboto-unhinted", "interface font", "Apache-2.0"},
    {"fonts-dejavu-core", "monospaced font", "Bitstream Vera and public domain"},
    {"fonts-noto-cjk", "Japanese text", "OFL-1.1"},
    {"fonts-font-awesome", "icons", "OFL-1.1 (font), MIT (code)"},
};
// Derived from the table, so a new row needs no second edit.
const int32_t AboutPane::kLibraryCount = static_cast<int32_t>(std::size(AboutPane::kLibraries));

AboutPane::AboutPane() : ModalPane(PaneId("ABOT"), "About Tavrel")
{
    width = 500.0f;
    height = kClosedHeight;
}

// Returns at most kMaximumCopyrightBytes of the file, or an empty string when it cannot be opened.
std::string AboutPane::ReadCopyrightFile(const char* package)
{
    // Only names of the table above reach here, never a path from outside.
    std::ifstream file(std::string("/usr/share/doc/") + package + "/copyright", std::ios::binary);
    if (!file)
    {
        return {};
    }
    std::string text(kMaximumCopyrightBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early, so gcount, not the stream's state, tells
    // how much text is real.
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

// With 2028 the line reads "© 2026-2028 "; with 2026, or a clock set earlier, it reads "© 2026 ",
// never a range that runs backwards.
std::string AboutPane::CopyrightLine(int32_t thisYear)
{
    char line[160];
    if (thisYear > kFirstYear)
    {
        std::snprintf(line, sizeof(line), "\xC2\xA9 %d-%d ", kFirstYear, thisYear);
    }
    else
    {
        std::snprintf(line, sizeof(line), "\xC2\xA9 %d ", kFirstYear);
    }
    return line;
}

// A click on the licences button changes the flag while the contents are drawn, so the new height
// is set at the next call of this.
void AboutPane::BeginWindow(const uint16_t* stageTextures)
{
    // The licence list needs more room than the window's first look.
    height = showLicences ? kOpenHeight : kClosedHeight;
    ModalPane::BeginWindow(stageTextures);
}

void AboutPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    EditorShell& shell = EditorShell::Get();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 top = ImGui::GetCursorPos();
    const UIImage& logo = shell.images[2];
    if (logo.handle != 0xFFFF)
    {
        ImGui::Image(ImGui_BgFX::MakeTextureId(logo.handle), ImVec2(100.0f, 96.0f));
    }
    else
    {
        // Reserves the logo's size, so the layout is the same without a picture.
        ImGui::Dummy(ImVec2(100.0f, 96.0f));
    }
    const float indent = 100.0f + 3.0f * style.FramePadding.x;
    // Back to the logo's top so the text stands beside it; the indent has to follow, since setting
    // the cursor would undo its horizontal shift.
    ImGui::SetCursorPos(top);
    ImGui::Indent(indent);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontLarge);
    ImGui::TextUnformatted("TAVREL");
    ImGui::PopFont();
    ImGui::Text("Version %s", EditorShell::GetEditorVersion());
    ImGui::NewLine();
    // A shownYear other than 0 replaces the clock's year.
    int32_t year = shownYear;
    if (year == 0)
    {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    ImGui::TextUnformatted(CopyrightLine(year).c_str());
    if (PaneWidgets::TextLink(kCopyrightHolder, LinkColour(), true, false))
    {
        OpenIfSet(TVR_MAKER_WEB_SITE_URL);
    }
    ImGui::TextUnformatted("For more information, ");
    if (PaneWidgets::TextLink("check out the Tavrel web site.", LinkColour(), true, false))
    {
        OpenIfSet(TVR_PRODUCT_WEB_SITE_URL);
    }
    ImGui::Unindent(indent);
    // Continues below the logo or the text, whichever reaches lower.
    ImGui::SetCursorPosY(ImMax(ImGui::GetCursorPosY(), top.y + 96.0f + style.ItemSpacing.y));

    if (ImGui::SmallButton(showLicences ? "Hide Licences" : "Licences..."))
    {
        showLicences = !showLicences;
    }
    if (showLicences)
    {
        // Leaves 25 for the OK button and two spacings: one that follows the list, one under the
        // button. With a spacing of 4 the list ends 33 above the bottom.
        const float listHeight = ImGui::GetContentRegionAvail().y - 25.0f - style.ItemSpacing.y * 2.0f;
        if (ImGui::BeginChild("##licences", ImVec2(0.0f, listHeight), true))
        {
            for (int32_t i = 0; i < kLibraryCount; ++i)
            {
                const Library& library = kLibraries[i];
                // The rows share one label identifier; without the index, opening one would open
                // them all.
                ImGui::PushID(i);
                if (ImGui::TreeNode("##library", "%s (%s): %s", library.package, library.use, library.licence))
                {
                    // Runs again in every frame the row is open.
                    const std::string text = ReadCopyrightFile(library.package);
                    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
                    ImGui::TextUnformatted(text.empty() ? "(no copyright file on this system)" : text.c_str());
                    ImGui::PopFont();
                    ImGui::TreePop();
                }
                ImGui::PopID();
            }
        }
        // ImGui requires this call even when BeginChild returned false.
        ImGui::EndChild();
    }

    const ImVec2 cursor = ImGui::GetCursorPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // Places the button one spacing in from the bottom right corner of the space left.
    ImGui::SetCursorPos(ImVec2(cursor.x + available.x - 80.0f - style.ItemSpacing.x,
                               cursor.y + available.y - 25.0f - style.ItemSpacing.y));
    if (PaneWidgets::EditorButton("OK!", ImVec2(80.0f, 25.0f)))
    {
        open = false;
    }
}
