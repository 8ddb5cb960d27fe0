/*
 * Walks the rows once, remembering the last row that was selected or the anchor, and adds the
 * first span with the anchor at one end.
 */
#include "editor/panes/RangeSelection.h"

#include "editor/interface/EditorInterface.h"

void ExtendSelectionToAnchor(const std::vector<uint64_t>& rows, uint64_t anchor)
{
    if (anchor == 0)
    {
        return;
    }
    bool reached = false;
    int64_t remembered = -1;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const bool isAnchor = rows[i] == anchor;
        if (!isAnchor && !Tvr::IsObjectSelected(rows[i]))
        {
            continue;
        }
        reached = reached || isAnchor;
        // Rows A to E, anchor D: B selected gives B to D; only E selected gives D to E.
        if (reached && remembered >= 0)
        {
            for (size_t j = static_cast<size_t>(remembered); j <= i; ++j)
            {
                Tvr::AddToSelection(rows[j]);
            }
            return;
        }
        remembered = static_cast<int64_t>(i);
    }
}
