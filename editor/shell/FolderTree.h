#pragma once
// The model behind the panes' folder views: an ordered tree of named folders whose leaves are items
// carrying a value the pane chooses (as a rule the row's index; negative values serve as markers).
// Folders are addressed by "/"-separated paths relative to the root (empty: the root). The tree holds
// structure only: a pane empties and rebuilds it every frame it draws, and writes its edits back when
// `changed` is set. Main thread only.
//
// Paths split at every "/": "a//b" has an empty middle component, a leading "/" an empty first one, and a
// trailing "/" adds no empty last one. Components compare byte for byte with every child's name, folders
// and items alike (an item's name is empty).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FolderTree
{
public:
    struct Node
    {
        Node* parent = nullptr;
        std::vector<Node*> children; // display order, folders and items mixed
        std::string name;            // a folder's name; empty for items and the root
        int32_t item = -1;           // an item's value; -1 for folders
        int32_t isFolder = 0;
    };

    FolderTree();
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    Node* FindFolder(const char* path) const;
    Node* EnsureFolder(const char* path);
    Node* AddItem(const char* path, int32_t item) { return InsertItem(path, item, -1); }
    // Null, and nothing changed, when the folder already holds an item with that value.
    Node* InsertItem(const char* path, int32_t item, int32_t index);
    void RemoveItem(int32_t item, const char* path);
    // True when the index was lowered by one (same folder, moving down): callers moving several items
    // in a row correct the next position with it.
    bool MoveItem(int32_t item, const char* fromPath, const char* toPath, int32_t index);
    // Moves the folder into the folder at toPath (its new parent); never into itself or below itself.
    void MoveFolder(const char* fromPath, const char* toPath, int32_t index);
    void RenameFolder(const char* oldPath, const char* newPath);
    void SwapChildren(const char* path, int32_t a, int32_t b);

    int32_t GetChildCount(const char* path) const;
    int32_t GetChildItem(const char* path, int32_t index) const;
    bool IsChildFolder(const char* path, int32_t index) const;
    // The child's name; null when there is no such child.
    const char* GetChildLabel(const char* path, int32_t index) const;
    void GetChildPath(const char* path, int32_t index, std::string& out) const;
    void GetParentPath(const char* path, std::string& out) const;
    void CollectItems(std::vector<int32_t>& items, std::vector<std::string>& paths, const char* path) const;
    void CollectItemsWithFolder(std::vector<int32_t>& items, std::vector<std::string>& paths, const char* path) const;
    std::string DebugDump() const;
    void Swap(FolderTree& other);

    static std::string GetNodePath(const Node* node);

    // Every node, the root first, then in order of creation; the tree owns them.
    std::vector<Node*> nodes;
    Node* root = nullptr;
    bool changed = false;

private:
    Node* ChildAt(const char* path, int32_t index) const;
    void Destroy(Node* node);
    void Prune(Node* folder);
};
