#pragma once
// The fixed pane from which actions are dragged into action sequences: one row per action kind, drawn
// from the editor's catalogue sequence (one default action of every kind), grouped under category headers,
// with a table of category buttons on top that scrolls the list to a category. Edits made on a palette row
// are not written back: the palette shows each kind's default values. Main thread only.

#include "editor/panes/ActionPaneBase.h"

#include <cstdint>
#include <vector>

class ActionPalettePane : public ActionPaneBase
{
public:
    ActionPalettePane();
    void DrawContents(const uint16_t* stageTextures) override;

    struct Entry
    {
        int32_t index = 0; // in the catalogue
        int32_t category = 0;
        const char* name = nullptr;
    };
    const std::vector<Entry>& Entries() const { return mEntries; }
    // The header text of a category, null for a number without one.
    static const char* CategoryName(int32_t category);

private:
    std::vector<Entry> mEntries;
    uint64_t mCatalogue = 0;
    int32_t mJumpAgain = 0;
};
