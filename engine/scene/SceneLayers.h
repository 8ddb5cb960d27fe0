#pragma once
// Draw order: what the editor's layer list reads of a scene, and the folder-path rules that decide
// which objects a layer folder holds. A folder path is "/"-separated ("Background/Trees"); the top level
// is the empty path.

#include <cstdint>
#include <string>

// One object or one empty layer folder as the editor's lists show it. The text pointers point into
// the objects' and folders' own strings: valid until the scene rebuilds its records or a string changes.
struct GameObjectRecord
{
    const char* name = nullptr;
    const char* layerFolderPath = nullptr;
    uint64_t engineIdentifier = 0;
    int32_t layer = 0;
    uint8_t enabled = 0;
    uint64_t parentIdentifier = 0;
    // What the object mostly is, for its icon: 1 plain, 2 image, 3 with bounds, 4 flipbook, 5 text,
    // 6 event receiver without bounds, 7 looping sound, 8 clickable or draggable; 0 for a folder.
    int32_t kind = 0;
    uint8_t locked = 0;
    uint64_t persistentIdentifier = 0;
};

namespace Tvr
{
// True when the path is the folder or lies below it. An empty folder holds the empty path and the paths
// that begin with "/".
bool IsPathInsideFolder(const std::string& path, const std::string& folder);
// The text before the last "/"; empty for a path without one.
std::string GetParentFolder(const std::string& path);
// Moves a path from under one folder to under another. A path outside the old prefix is returned as it
// is; the old prefix is compared as text, not as whole folder names.
std::string ReplacePathPrefix(const std::string& path, const std::string& oldPrefix, const std::string& newPrefix);
// The editor shows folder names behind an icon character and two spaces; readers of folder names that
// came from the editor skip it. Null stays null.
const char* SkipLayerFolderIconPrefix(const char* text);
// Front first: the record with the greater layer comes first.
bool RecordLayerSort(GameObjectRecord a, GameObjectRecord b);
} // namespace Tvr
