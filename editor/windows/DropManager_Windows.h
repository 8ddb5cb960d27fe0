#pragma once
// Collects the files dropped on the editor's window. The desktop announces a drop as a begin, one event
// per path and a completion; the paths are kept in that order until the next editor frame hands them
// over, once. Nothing is reported while a drag only hovers.

#include <string>
#include <vector>

class DropManager_Windows
{
public:
    // A new drop begins: the unfinished one and the completed flag are dropped.
    void DragEnter();
    void DragLeave();
    // One path of the drop under way; empty paths are skipped.
    void AddPath(const std::string& path);
    // The drop is complete: its paths wait for the hand-over.
    void Drop();

    bool IsDropCompleted() const { return mDropCompleted; }
    const std::vector<std::string>& GetDroppedPaths() const { return mDroppedPaths; }
    // Moves the completed drop's paths out and clears the flag.
    std::vector<std::string> TakeDroppedPaths();

private:
    std::vector<std::string> mPending;
    std::vector<std::string> mDroppedPaths;
    bool mDropCompleted = false;
};
