#pragma once
// Small text functions the panes share when they list files, variables, lists and objects: the icon of a
// project file, the quick filter, shortening a name in the middle and checking a typed folder path.

#include <cstdint>
#include <string>

struct FileDescription;

// The icon font's code points the shell draws, and their UTF-8 text. The icon font on this system is
// Font Awesome 4.7, which lacks some of the newer code points: Icon() maps those to the nearest glyph it
// has (file-csv becomes the text file), so no icon is left blank.
namespace Icons
{
constexpr uint32_t kCheck = 0xF00C;
constexpr uint32_t kFont = 0xF031;
constexpr uint32_t kVolume = 0xF028;
constexpr uint32_t kArrowLeft = 0xF060;
constexpr uint32_t kArrowRight = 0xF061;
constexpr uint32_t kFile = 0xF15B;
constexpr uint32_t kFileText = 0xF15C;
constexpr uint32_t kFilePdf = 0xF1C1;
constexpr uint32_t kFileWord = 0xF1C2;
constexpr uint32_t kFileExcel = 0xF1C3;
constexpr uint32_t kFilePowerpoint = 0xF1C4;
constexpr uint32_t kFileImage = 0xF1C5;
constexpr uint32_t kFileAudio = 0xF1C7;
constexpr uint32_t kFileVideo = 0xF1C8;
constexpr uint32_t kFileCode = 0xF1C9;
constexpr uint32_t kFileCsv = 0xF6DD;
// The object and layer lists' kinds, groups and lock.
constexpr uint32_t kSquare = 0xF0C8;
constexpr uint32_t kExpand = 0xF065;
constexpr uint32_t kImage = 0xF03E;
constexpr uint32_t kSitemap = 0xE4E2;
constexpr uint32_t kFilm = 0xF87C;
constexpr uint32_t kCodeFork = 0xF126;
constexpr uint32_t kPointer = 0xF245;
constexpr uint32_t kFolderOpen = 0xF07C;
constexpr uint32_t kFolderClosed = 0xE185;
constexpr uint32_t kLock = 0xF023;
constexpr uint32_t kUnlock = 0xF09C;
// The alert's marks (a warning, a finished piece of work) and the stage tools.
constexpr uint32_t kWarning = 0xF071;
constexpr uint32_t kCircleCheck = 0xF058;
constexpr uint32_t kPenSquare = 0xF14B;
constexpr uint32_t kTextCursor = 0xF246;
constexpr uint32_t kSearch = 0xF002;
// The project settings' export targets.
constexpr uint32_t kTargets = 0xE4E5;
// The data panes' marks: a list linked to its file, a list's editor, a comment line.
constexpr uint32_t kLink = 0xF0C1;
constexpr uint32_t kPen = 0xF303;
constexpr uint32_t kComment = 0xF075;

// The code point the loaded icon font draws for a wanted one.
uint32_t Available(uint32_t codePoint);
// UTF-8 of Available(codePoint).
std::string Icon(uint32_t codePoint);
// Every code point the shell uses, for a check against the font.
const uint32_t* All(int32_t& count);
} // namespace Icons

// The icon glyph shown for a project file: the plain file for one with a thumbnail, else by asset kind,
// and for text, CSV and unknown kinds by extension (csv, pdf, doc, xls).
std::string GetTypeIcon(const FileDescription& file);
// ASCII lower case, byte by byte.
std::string ToLowerCopy(const std::string& text);
// Case-insensitive substring; an empty filter matches everything.
bool MatchesFilter(const std::string& text, const std::string& filter);
// Shortens the text in its middle with "..." so that it fits beside a tree node's arrow in the current
// window (current ImGui font); false, and the text unchanged, when it fits. Cuts never split a UTF-8
// character.
bool EllipsizeMiddle(std::string& text);
// False for null, empty, a leading or trailing "/" or an empty component ("//").
bool IsValidFolderPath(const char* path);
