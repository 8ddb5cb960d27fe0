#pragma once
// Where a pane's named widgets were drawn in its last frame (screen rectangles), for the shell's tests and
// the reference overlay: the pane clears it at the start of its draw and notes the last item after each
// widget it names.

#include <string>
#include <vector>

class DrawnItems
{
public:
    struct Item
    {
        std::string name;
        float rect[4]; // min x, min y, max x, max y
    };

    void Clear() { mItems.clear(); }
    // The rectangle of the item ImGui submitted last.
    void NoteLastItem(const char* name);
    // The centre of the named item; false when it was not drawn.
    bool FindCentre(const std::string& name, float& x, float& y) const;
    const std::vector<Item>& GetItems() const { return mItems; }

private:
    std::vector<Item> mItems;
};
