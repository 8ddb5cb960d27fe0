/*
 * Keeps an ordered tree of folders and items and edits it through "/"-separated paths. A call
 * splits its path, walks down from the root to a node, then reads or changes that node's child
 * list. Nodes are listed twice: the flat node list owns them, while the parent and child pointers
 * only give the shape, so a removal unlinks a node from its parent before freeing it. Taking
 * something out of a folder also removes the folders this leaves empty, which is why node pointers
 * held across an edit may no longer be valid.
 */
#include "editor/shell/FolderTree.h"

#include <algorithm>
#include <utility>

namespace
{
// The components of a path: split at every "/", a trailing "/" adding no empty component.
std::vector<std::string> SplitPath(const char* path)
{
    std::vector<std::string> parts;
    if (path == nullptr || path[0] == '\0')
    {
        return parts;
    }
    std::string current;
    for (const char* c = path; *c != '\0'; ++c)
    {
        if (*c == '/')
        {
            parts.push_back(current);
            current.clear();
        }
        else
        {
            current += *c;
        }
    }
    if (!current.empty())
    {
        parts.push_back(current);
    }
    return parts;
}

// Whether inner lies inside outer: it begins with outer followed by "/".
bool LiesInside(const char* inner, const char* outer)
{
    // The "/" after the prefix is what tells a child from a longer name: "a/b" lies inside "a",
    // but "ab" does not, and neither does "a" itself.
    const std::string in = inner != nullptr ? inner : "";
    const std::string out = outer != nullptr ? outer : "";
    return in.size() > out.size() && in.compare(0, out.size(), out) == 0 && in[out.size()] == '/';
}

// The last child of a level that matches, searched further down (the later of equal names wins).
FolderTree::Node* FindFrom(FolderTree::Node* folder, const std::vector<std::string>& parts, size_t depth)
{
    FolderTree::Node* found = nullptr;
    bool matched = false;
    for (FolderTree::Node* child : folder->children)
    {
        if (child->name != parts[depth])
        {
            continue;
        }
        matched = true;
        found = depth + 1 == parts.size() ? child : FindFrom(child, parts, depth + 1);
    }
    return matched ? found : nullptr;
}

// An index equal to the child count still inserts, at the end; a negative or larger one appends.
// With three children, 3, 4 and -1 all give the last place.
void PlaceChild(FolderTree::Node* folder, FolderTree::Node* child, int32_t index)
{
    child->parent = folder;
    if (index < 0 || size_t(index) > folder->children.size())
    {
        folder->children.push_back(child);
    }
    else
    {
        folder->children.insert(folder->children.begin() + index, child);
    }
}

// Unlinks the node from its parent's list but leaves its own parent pointer as it was and frees
// nothing. The caller then either destroys the node or places it again, which overwrites the
// pointer.
void TakeOut(FolderTree::Node* node)
{
    if (node->parent != nullptr)
    {
        auto& siblings = node->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    }
}

// Walks depth first in display order and appends to both lists in step, so items[i] lies in the
// folder paths[i]. The lists are not cleared first, and a folder without items below it leaves no
// trace.
void Collect(const FolderTree::Node* folder, const std::string& path, std::vector<int32_t>& items,
             std::vector<std::string>& paths)
{
    for (const FolderTree::Node* child : folder->children)
    {
        if (child->isFolder != 0)
        {
            Collect(child, FolderTree::GetNodePath(child), items, paths);
        }
        else
        {
            items.push_back(child->item);
            paths.push_back(path);
        }
    }
}

// One line per node, indented by one space per level. The root has no name, so its line is empty;
// a nameless node further down is shown by its value instead.
void Dump(const FolderTree::Node* node, int depth, std::string& out)
{
    out.append(size_t(depth), ' ');
    if (depth == 0 || !node->name.empty())
    {
        out += node->name;
    }
    else
    {
        out += "(data: " + std::to_string(node->item) + ")";
    }
    out += '\n';
    for (const FolderTree::Node* child : node->children)
    {
        Dump(child, depth + 1, out);
    }
}
} // namespace

// The root goes into the node list like any other node, so the destructor frees it with the rest.
FolderTree::FolderTree()
{
    root = new Node();
    root->isFolder = 1;
    nodes.push_back(root);
}

// The flat list holds each node once, so no walk through the children is needed.
FolderTree::~FolderTree()
{
    for (Node* node : nodes)
    {
        delete node;
    }
}

// Nameless ancestors such as the root are skipped, so a folder b in a gives "a/b". An item starts
// from its own empty name and gives "a/b/", which splits back into the components of its folder.
std::string FolderTree::GetNodePath(const Node* node)
{
    if (node == nullptr)
    {
        return {};
    }
    std::string path = node->name;
    for (const Node* up = node->parent; up != nullptr; up = up->parent)
    {
        if (!up->name.empty())
        {
            path = up->name + "/" + path;
        }
    }
    return path;
}

FolderTree::Node* FolderTree::FindFolder(const char* path) const
{
    const std::vector<std::string> parts = SplitPath(path);
    return parts.empty() ? root : FindFrom(root, parts, 0);
}

// Takes the first child of each matching name and appends a new folder where there is none. It
// does not set the changed flag; the edits that call it do so themselves.
FolderTree::Node* FolderTree::EnsureFolder(const char* path)
{
    Node* folder = root;
    for (const std::string& part : SplitPath(path))
    {
        Node* next = nullptr;
        for (Node* child : folder->children)
        {
            if (child->name == part)
            {
                next = child;
                break;
            }
        }
        if (next == nullptr)
        {
            next = new Node();
            next->name = part;
            next->isFolder = 1;
            next->parent = folder;
            folder->children.push_back(next);
            nodes.push_back(next);
        }
        folder = next;
    }
    return folder;
}

// The check for an equal value covers the direct children of this one folder; the same value may
// appear in other folders.
FolderTree::Node* FolderTree::InsertItem(const char* path, int32_t item, int32_t index)
{
    Node* folder = FindFolder(path);
    if (folder != nullptr)
    {
        for (const Node* child : folder->children)
        {
            if (child->isFolder == 0 && child->item == item)
            {
                return nullptr;
            }
        }
    }
    else
    {
        folder = EnsureFolder(path);
        // The position was meant for a folder that could not be found, so the item goes to the
        // end.
        index = -1;
    }
    Node* node = new Node();
    node->item = item;
    PlaceChild(folder, node, index);
    nodes.push_back(node);
    changed = true;
    return node;
}

// Frees one node and nothing else. The node must be in the node list, already taken out of its
// parent and without children, or dangling pointers would stay in the tree.
void FolderTree::Destroy(Node* node)
{
    nodes.erase(std::find(nodes.begin(), nodes.end(), node));
    delete node;
}

// Climbs from an emptied folder and stops at the first one that still has children, or at the
// root. If c was the last thing in "a/b/c" and a held only b, then c, b and a all go. The folder
// passed in may be freed by this.
void FolderTree::Prune(Node* folder)
{
    while (folder != nullptr && folder != root && folder->children.empty())
    {
        // Read before the folder is destroyed, as the climb goes on from it.
        Node* parent = folder->parent;
        TakeOut(folder);
        Destroy(folder);
        folder = parent;
    }
}

void FolderTree::RemoveItem(int32_t item, const char* path)
{
    Node* folder = FindFolder(path);
    if (folder == nullptr)
    {
        return;
    }
    for (Node* child : folder->children)
    {
        if (child->isFolder == 0 && child->item == item)
        {
            TakeOut(child);
            Destroy(child);
            changed = true;
            Prune(folder);
            // The loop must end here: the erase has invalidated its iterators, and the pruning may
            // have freed the folder itself.
            return;
        }
    }
}

bool FolderTree::MoveItem(int32_t item, const char* fromPath, const char* toPath, int32_t index)
{
    Node* from = FindFolder(fromPath);
    if (from == nullptr)
    {
        return false;
    }
    auto found = std::find_if(from->children.begin(), from->children.end(),
                              [&](const Node* child) { return child->isFolder == 0 && child->item == item; });
    if (found == from->children.end())
    {
        return false;
    }
    // Has to be worked out before the erase, which invalidates the iterator.
    const int32_t oldPosition = int32_t(found - from->children.begin());
    Node* node = *found;
    from->children.erase(found);
    // The item is not carried over but made anew by the insertion below, so pointers to the old
    // node end here.
    Destroy(node);
    bool adjusted = false;
    if (std::string(fromPath != nullptr ? fromPath : "") == std::string(toPath != nullptr ? toPath : "") &&
        oldPosition < index)
    {
        // Taking the item out has shifted the later children up by one. With A, B, C and A moved
        // to index 2, the list is B, C by now, so index 1 puts A before C, where index 2 pointed.
        // An index of -1 never gets here and appends.
        --index;
        adjusted = true;
    }
    // The source folder stays alive until the item has landed: it may be the destination too.
    InsertItem(toPath, item, index);
    Prune(from);
    return adjusted;
}

void FolderTree::MoveFolder(const char* fromPath, const char* toPath, int32_t index)
{
    const std::string from = fromPath != nullptr ? fromPath : "";
    const std::string to = toPath != nullptr ? toPath : "";
    // The root never moves (nothing asks for it).
    if (from == to || from.empty() || LiesInside(to.c_str(), from.c_str()))
    {
        return;
    }
    Node* folder = FindFolder(from.c_str());
    if (folder == nullptr || folder == root)
    {
        return;
    }
    Node* destination = FindFolder(to.c_str());
    if (destination == nullptr)
    {
        destination = EnsureFolder(to.c_str());
    }
    // A destination found through other names may still lie inside the folder.
    for (const Node* up = destination; up != nullptr; up = up->parent)
    {
        if (up == folder)
        {
            return;
        }
    }
    Node* oldParent = folder->parent;
    TakeOut(folder);
    // The index counts the children once the folder is out. With a, b, c at the root and a moved
    // there to index 2, b and c remain and a lands behind them.
    PlaceChild(destination, folder, index);
    // Comes after the placing, so an old parent that is also the destination, or lies above it, is
    // no longer empty and survives.
    Prune(oldParent);
    changed = true;
}

// Renames by moving the children into a folder at the new path, found or created, then dropping
// the emptied one. If the new path already exists the two are merged, with the moved children
// after those already there. An empty new path moves them to the root.
void FolderTree::RenameFolder(const char* oldPath, const char* newPath)
{
    const std::string oldText = oldPath != nullptr ? oldPath : "";
    const std::string newText = newPath != nullptr ? newPath : "";
    Node* folder = FindFolder(oldText.c_str());
    if (folder == nullptr || folder == root || LiesInside(newText.c_str(), oldText.c_str()))
    {
        return;
    }
    Node* target = FindFolder(newText.c_str());
    // Different texts can name one folder, such as "a" and "a/".
    if (target == folder)
    {
        return;
    }
    if (target == nullptr)
    {
        target = EnsureFolder(newText.c_str());
    }
    for (const Node* up = target; up != nullptr; up = up->parent)
    {
        if (up == folder)
        {
            return; // the new place lies inside the folder
        }
    }
    for (Node* child : folder->children)
    {
        child->parent = target;
        target->children.push_back(child);
    }
    // Without this the children would be listed under both folders, and the pruning below would
    // keep the old one because it is not empty.
    folder->children.clear();
    if (folder->parent == target->parent && folder->parent != nullptr)
    {
        auto& siblings = folder->parent->children;
        // Gives the target the old folder's place. Renaming b to d in a, b, c first appends d; the
        // swap makes it a, d, c, b, and pruning b leaves a, d, c.
        std::iter_swap(std::find(siblings.begin(), siblings.end(), folder),
                       std::find(siblings.begin(), siblings.end(), target));
    }
    changed = true;
    Prune(folder);
}

void FolderTree::SwapChildren(const char* path, int32_t a, int32_t b)
{
    Node* folder = FindFolder(path);
    if (folder == nullptr)
    {
        return;
    }
    const int32_t count = int32_t(folder->children.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
    {
        return;
    }
    // Equal indices within the range change nothing here but still set the flag.
    std::swap(folder->children[size_t(a)], folder->children[size_t(b)]);
    changed = true;
}

FolderTree::Node* FolderTree::ChildAt(const char* path, int32_t index) const
{
    const Node* folder = FindFolder(path);
    if (folder == nullptr || index < 0 || size_t(index) >= folder->children.size())
    {
        return nullptr;
    }
    return folder->children[size_t(index)];
}

int32_t FolderTree::GetChildCount(const char* path) const
{
    const Node* folder = FindFolder(path);
    return folder != nullptr ? int32_t(folder->children.size()) : 0;
}

// The answer -1 stands for a folder and for a missing child alike, and an item may carry it as its
// own value; IsChildFolder tells a folder apart.
int32_t FolderTree::GetChildItem(const char* path, int32_t index) const
{
    const Node* child = ChildAt(path, index);
    return child != nullptr && child->isFolder == 0 ? child->item : -1;
}

bool FolderTree::IsChildFolder(const char* path, int32_t index) const
{
    const Node* child = ChildAt(path, index);
    return child != nullptr && child->isFolder != 0;
}

// An item gives an empty text rather than null. The pointer goes into the node's own name, so it
// lasts only until the node is renamed or freed.
const char* FolderTree::GetChildLabel(const char* path, int32_t index) const
{
    const Node* child = ChildAt(path, index);
    return child != nullptr ? child->name.c_str() : nullptr;
}

// The output is cleared before the path is read, so the path must not point into it.
void FolderTree::GetChildPath(const char* path, int32_t index, std::string& out) const
{
    out.clear();
    if (const Node* child = ChildAt(path, index))
    {
        out = GetNodePath(child);
    }
}

// Empty for a folder directly below the root, for the root itself and for a path not found.
void FolderTree::GetParentPath(const char* path, std::string& out) const
{
    out.clear();
    const Node* folder = FindFolder(path);
    if (folder != nullptr && folder->parent != nullptr)
    {
        out = GetNodePath(folder->parent);
    }
}

void FolderTree::CollectItems(std::vector<int32_t>& items, std::vector<std::string>& paths, const char* path) const
{
    if (const Node* folder = FindFolder(path))
    {
        Collect(folder, GetNodePath(folder), items, paths);
    }
}

void FolderTree::CollectItemsWithFolder(std::vector<int32_t>& items, std::vector<std::string>& paths,
                                        const char* path) const
{
    const Node* folder = FindFolder(path);
    if (folder == nullptr)
    {
        return;
    }
    const std::string folderPath = GetNodePath(folder);
    if (!folderPath.empty())
    {
        // A marker for the folder itself comes first, with the value -1. For a folder a holding
        // item 3 and a subfolder b with item 5, the lists become -1, 3, 5 and "a", "a", "a/b". The
        // root has an empty path and gets no marker.
        items.push_back(-1);
        paths.push_back(folderPath);
    }
    Collect(folder, folderPath, items, paths);
}

std::string FolderTree::DebugDump() const
{
    std::string out;
    out.reserve(2048);
    Dump(root, 0, out);
    return out;
}

// Exchanges ownership without copying nodes, so node pointers stay valid but now belong to the
// other tree.
void FolderTree::Swap(FolderTree& other)
{
    std::swap(nodes, other.nodes);
    std::swap(root, other.root);
    std::swap(changed, other.changed);
}
