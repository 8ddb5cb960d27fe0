#pragma once
// Watches a folder and all its sub-folders for changes made by other programs (inotify). inotify watches
// one directory at a time, so every directory gets its own watch, added at start and for every directory
// created or moved in, with a table from watch to the folder's path relative to the root. Polled without
// waiting from the main thread; no thread of its own.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tvr::HostPlatform
{
struct FolderChange
{
    // 1 added, 2 removed, 3 modified, 4 old name of a move, 5 new name of a move (a move in from outside
    // the tree gives only 5, a move out only 4).
    int action = 0;
    // Relative to the watched root, '/' between folders.
    std::string relativePath;
};

class FolderWatch
{
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Stops any earlier watch, then watches root and every folder below it. Hidden folders (dot names)
    // are watched too: the scan hides them, the watch does not decide what is shown. False when root
    // cannot be watched (the watch is then closed).
    bool Start(const std::string& root);
    void Stop();
    bool IsWatching() const { return mDescriptor >= 0; }

    // Reads what has arrived, without waiting. Appends the changes in the order they happened and sets
    // overflowed when the system dropped some (its queue was full): the caller then rescans everything.
    // False when nothing arrived.
    bool Poll(std::vector<FolderChange>& changes, bool& overflowed);

    // The number of folders watched (for tests).
    size_t GetWatchedFolderCount() const { return mFolders.size(); }

private:
    void AddTree(const std::string& relative);
    void AddOne(const std::string& relative);
    std::string Full(const std::string& relative) const;

    int mDescriptor = -1;
    std::string mRoot;
    std::map<int, std::string> mFolders; // watch -> folder relative to the root ("" for the root)
};
} // namespace Tvr::HostPlatform
