#pragma once
// The Shift-click of the object lists: the rows from the nearest selected row above the clicked one (or,
// with none above, down to the nearest selected row below it) join the selection.

#include <cstdint>
#include <vector>

// Rows: the object identifiers the list shows, top to bottom; anchor: the row Shift-clicked (0: none).
void ExtendSelectionToAnchor(const std::vector<uint64_t>& rows, uint64_t anchor);
