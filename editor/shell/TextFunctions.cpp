#include "editor/shell/TextFunctions.h"

#include "editor/windows/ProjectTree.h"
#include "engine/assets/AssetDatabase.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace Icons
{
namespace
{
// Code points the icon font lacks, and what it shows instead.
constexpr std::pair<uint32_t, uint32_t> kSubstitutes[] = {{kFileCsv, kFileText},   {kSitemap, 0xF0E8}, {kFilm, 0xF008},
                                                          {kFolderClosed, 0xF07B}, {kTargets, 0xF135}, {kPen, 0xF040}};

constexpr uint32_t kAll[] = {kCheck,        kFont,      kVolume,   kArrowLeft, kArrowRight,     kFile,
                             kFileText,     kFilePdf,   kFileWord, kFileExcel, kFilePowerpoint, kFileImage,
                             kFileAudio,    kFileVideo, kFileCode, kFileCsv,   kSquare,         kExpand,
                             kImage,        kSitemap,   kFilm,     kCodeFork,  kPointer,        kFolderOpen,
                             kFolderClosed, kLock,      kUnlock,   kWarning,   kPenSquare,      kTextCursor,
                             kSearch,       kTargets,   kLink,     kPen,       kComment,        kCircleCheck};
} // namespace

uint32_t Available(uint32_t codePoint)
{
    for (const auto& [wanted, shown] : kSubstitutes)
    {
        if (wanted == codePoint)
        {
            return shown;
        }
    }
    return codePoint;
}

std::string Icon(uint32_t codePoint)
{
    const uint32_t c = Available(codePoint);
    std::string text;
    if (c < 0x80)
    {
        text += char(c);
    }
    else if (c < 0x800)
    {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    }
    else
    {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
    return text;
}

const uint32_t* All(int32_t& count)
{
    count = int32_t(sizeof(kAll) / sizeof(kAll[0]));
    return kAll;
}
} // namespace Icons

std::string GetTypeIcon(const FileDescription& file)
{
    if (file.texture != FileDescription::kInvalidTexture)
    {
        return Icons::Icon(Icons::kFile);
    }
    uint32_t icon = Icons::kFile;
    switch (Tvr::GetFileType(file.extension.c_str()))
    {
    case Tvr::FileType::Sound:
        return Icons::Icon(Icons::kFileAudio);
    case Tvr::FileType::Flipbook:
        return Icons::Icon(Icons::kFileVideo);
    case Tvr::FileType::Scene:
        return Icons::Icon(Icons::kFileCode);
    case Tvr::FileType::Font:
        return Icons::Icon(Icons::kFont);
    case Tvr::FileType::Project:
        return Icons::Icon(Icons::kFilePowerpoint);
    case Tvr::FileType::AudioSet:
        return Icons::Icon(Icons::kVolume);
    case Tvr::FileType::Aseprite:
        return Icons::Icon(Icons::kFileImage);
    case Tvr::FileType::Text:
        icon = Icons::kFileText;
        break;
    default:
        break;
    }
    const std::string& extension = file.extension;
    if (extension == "csv")
    {
        icon = Icons::kFileCsv;
    }
    else if (extension == "pdf")
    {
        icon = Icons::kFilePdf;
    }
    else if (extension == "doc")
    {
        icon = Icons::kFileWord;
    }
    else if (extension == "xls")
    {
        icon = Icons::kFileExcel;
    }
    return Icons::Icon(icon);
}

std::string ToLowerCopy(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c - 'A' + 'a');
        }
    }
    return lower;
}

bool MatchesFilter(const std::string& text, const std::string& filter)
{
    if (filter.empty())
    {
        return true;
    }
    if (filter.size() > text.size())
    {
        return false;
    }
    return ToLowerCopy(text).find(ToLowerCopy(filter)) != std::string::npos;
}

bool EllipsizeMiddle(std::string& text)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size(), false).x;
    const float available = ImGui::GetContentRegionAvail().x;
    const float spacing = ImGui::GetFontSize() + style.FramePadding.x * 2.0f;
    const float excess = spacing + width - available;
    if (excess <= 0.0f)
    {
        return false;
    }
    const float ellipsis = ImGui::CalcTextSize("...", nullptr, false).x;
    const int length = int(text.size());
    int n = length / 2 - 1;
    int i = length / 2 + 2;
    while (n > 0 && i < length)
    {
        if (ImGui::CalcTextSize(text.c_str() + n, text.c_str() + i, false).x >= excess + ellipsis)
        {
            break;
        }
        n -= 1;
        i += 2;
    }
    // Very short texts: the cut stays inside the text.
    n = std::max(0, std::min(n, length));
    i = std::max(n, std::min(i, length));
    // Whole UTF-8 characters only: the cut widens to the characters it touches.
    auto continuation = [&](int at) { return at < length && (uint8_t(text[size_t(at)]) & 0xC0) == 0x80; };
    while (n > 0 && continuation(n))
    {
        --n;
    }
    while (continuation(i))
    {
        ++i;
    }
    text.replace(size_t(n), size_t(i - n), "...");
    return true;
}

bool IsValidFolderPath(const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    const size_t length = std::strlen(path);
    return path[0] != '/' && path[length - 1] != '/' && std::strstr(path, "//") == nullptr;
}
