#pragma once
// The project tree that a folder scan builds: folders own their children, files carry their thumbnail.
// Items are rebuilt by every scan, never updated in place, so nothing outside the main thread may keep
// a pointer to one: thumbnail workers name their file by its relative path instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FolderDescription;
struct FileDescription;

struct DirectoryItem
{
    virtual ~DirectoryItem() = default;
    // Asks for the thumbnails of this item and everything below it.
    virtual void RequestThumbnails() {}

    // UTF-8 for display: bytes that are not UTF-8 show as U+FFFD. The paths keep the bytes as the file
    // system gave them, so the file still opens.
    std::string name;
    // A folder's ends with '/'.
    std::string fullPath;
    // Relative to the project folder; a folder's ends with '/'.
    std::string relativePath;
    int32_t kind = 0; // 0 file, 1 folder
    FolderDescription* parent = nullptr;
};

struct FileDescription : DirectoryItem
{
    static constexpr uint16_t kInvalidTexture = 0xFFFF;

    FileDescription() { kind = 0; }
    // Image files only: the thumbnail hook with a 128 x 128 box.
    void RequestThumbnails() override;

    // Without the dot.
    std::string extension;
    uint16_t texture = kInvalidTexture;
    bool thumbnailRequested = false;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;

    // Set by the host; null asks for nothing.
    using ThumbnailRequest = void (*)(FileDescription& file, int maxWidth, int maxHeight);
    static ThumbnailRequest sRequestThumbnail;
};

struct FolderDescription : DirectoryItem
{
    FolderDescription() { kind = 1; }
    void RequestThumbnails() override;
    // Destroys the children and everything below them.
    void ClearChildren() { children.clear(); }
    // By name in natural order (NaturalLessNoCase).
    void SortChildren();

    std::vector<std::unique_ptr<DirectoryItem>> children;
};

// Case-insensitive (ASCII) comparison in which runs of digits compare by numeric value, leading zeros
// ignored: "img2" before "IMG10". Equal texts under these rules fall back to byte order, so the order
// is total and a rescan gives the same order.
bool NaturalLessNoCase(const std::string& a, const std::string& b);

// The item at a '/'-separated path below folder (each component an exact child name); folder itself for
// an empty path; null when any component is missing or a non-last component is not a folder.
DirectoryItem* FindDirectoryItem(FolderDescription* folder, const char* relativePath);
// The file item whose relativePath is exactly this; null when the tree has none.
FileDescription* FindFileByRelativePath(FolderDescription& root, const std::string& relativePath);

// Text as valid UTF-8: every byte that does not begin a complete, shortest-form sequence becomes U+FFFD.
std::string SanitizeUtf8(const std::string& text);
