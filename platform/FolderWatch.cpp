// Folder watching on inotify.
#include "platform/FolderWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Tvr::HostPlatform
{
namespace
{
// IN_DONT_FOLLOW with IN_ONLYDIR keeps a link inside the tree from being watched as a folder, and
// IN_EXCL_UNLINK ends the reports on files that are deleted but still open.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                           IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

std::string Join(const std::string& folder, const char* name)
{
    // The root is the empty path, so its entries get no leading slash: "" and "a" give "a", "a"
    // and "b" give "a/b".
    return folder.empty() ? std::string(name) : folder + "/" + name;
}
} // namespace

FolderWatch::~FolderWatch()
{
    Stop();
}

void FolderWatch::Stop()
{
    if (mDescriptor >= 0)
    {
        // Closing the descriptor makes the kernel drop its watches too, so none is removed one by
        // one.
        close(mDescriptor);
    }
    mDescriptor = -1;
    // Watch numbers mean nothing to another descriptor, so the table must not outlive this one.
    mFolders.clear();
    mRoot.clear();
}

std::string FolderWatch::Full(const std::string& relative) const
{
    return relative.empty() ? mRoot : mRoot + "/" + relative;
}

bool FolderWatch::Start(const std::string& root)
{
    Stop();
    mRoot = root;
    // "/data//" becomes "/data", since Full adds its own slash; the size test keeps "/" from
    // shrinking to nothing.
    while (mRoot.size() > 1 && mRoot.back() == '/')
    {
        mRoot.pop_back();
    }
    // IN_NONBLOCK is what lets Poll read until the queue is empty without hanging.
    mDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mDescriptor < 0)
    {
        mRoot.clear();
        return false;
    }
    AddTree("");
    if (mFolders.empty())
    {
        Stop(); // the root itself cannot be watched
        return false;
    }
    return true;
}

void FolderWatch::AddOne(const std::string& relative)
{
    // A folder that cannot be watched, because it has just gone or the system's watch limit is
    // reached, is left out of the table without an error.
    const int watch = inotify_add_watch(mDescriptor, Full(relative).c_str(), kMask);
    if (watch >= 0)
    {
        // A folder moved within the tree keeps its watch: the table follows its new name.
        mFolders[watch] = relative;
    }
}

void FolderWatch::AddTree(const std::string& relative)
{
    // The watch comes before the listing: a sub-folder created in between is then listed, reported
    // as an event, or both. The other order could miss it.
    AddOne(relative);
    DIR* dir = opendir(Full(relative).c_str());
    if (dir == nullptr)
    {
        return; // unreadable: its own changes still arrive when the watch above took
    }
    std::vector<std::string> children;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
        {
            continue;
        }
        bool folder = entry->d_type == DT_DIR;
        // Some file systems do not fill in the type. lstat, unlike stat, does not take a link to a
        // folder for a folder.
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            const std::string path = Full(Join(relative, entry->d_name));
            folder = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (folder)
        {
            children.push_back(Join(relative, entry->d_name));
        }
    }
    closedir(dir);
    // Descending only after closedir keeps one directory open at a time, however deep the tree is.
    for (const std::string& child : children)
    {
        AddTree(child);
    }
}

bool FolderWatch::Poll(std::vector<FolderChange>& changes, bool& overflowed)
{
    overflowed = false;
    if (mDescriptor < 0)
    {
        return false;
    }
    bool any = false;
    alignas(inotify_event) char buffer[16384];
    for (;;)
    {
        const ssize_t count = read(mDescriptor, buffer, sizeof(buffer));
        if (count <= 0)
        {
            break; // EAGAIN: nothing more for now
        }
        // Set even for events that add no change, so Poll can return true with the list as it was.
        any = true;
        for (ssize_t offset = 0; offset < count;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Advances before the checks, so that each continue below moves on. The length
            // includes padding: "a.txt" is padded to 16 bytes, which with the 16-byte header makes
            // a step of 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // An overflow event belongs to no watch, so it has to be caught before the table
            // lookup.
            if ((event->mask & IN_Q_OVERFLOW) != 0)
            {
                overflowed = true;
                continue;
            }
            if ((event->mask & IN_IGNORED) != 0)
            {
                // The kernel has already dropped this watch, for example because its folder was
                // deleted.
                mFolders.erase(event->wd);
                continue;
            }
            const auto folder = mFolders.find(event->wd);
            if (folder == mFolders.end() || event->len == 0)
            {
                continue; // the watched folder itself went; its parent reports the removal
            }
            FolderChange change;
            change.relativePath = Join(folder->second, event->name);
            const bool isFolder = (event->mask & IN_ISDIR) != 0;
            if ((event->mask & IN_CREATE) != 0)
            {
                change.action = 1;
                if (isFolder)
                {
                    AddTree(change.relativePath);
                }
            }
            else if ((event->mask & IN_DELETE) != 0)
            {
                change.action = 2;
            }
            else if ((event->mask & IN_MODIFY) != 0)
            {
                change.action = 3;
            }
            else if ((event->mask & IN_MOVED_FROM) != 0)
            {
                change.action = 4;
            }
            else if ((event->mask & IN_MOVED_TO) != 0)
            {
                change.action = 5;
                if (isFolder)
                {
                    // A folder moved within the tree is still watched under its old name: re-adding
                    // updates the table; one moved in from outside gets its watches now.
                    AddTree(change.relativePath);
                }
            }
            else
            {
                continue;
            }
            changes.push_back(std::move(change));
        }
    }
    return any || overflowed;
}
} // namespace Tvr::HostPlatform
