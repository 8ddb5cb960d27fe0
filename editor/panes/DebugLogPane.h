#pragma once
// The running game's debug log and a frame profile. The log tab filters lines by tag and by a search text
// (the debug manager filters; the pane hands it the settings), colours lines by tag, follows the newest
// line while scrolled to the bottom, copies every filtered line to the clipboard and switches break on
// error. Only the visible lines are drawn, and their texts are copied once per change of the visible
// range. The profile tab sums the recorded frames' samples by name. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

class DebugLogPane : public Pane
{
public:
    static constexpr uint64_t kAllTags = 0x00FFFFFFFFFFFFFFull;
    static constexpr uint64_t kStartTags = 0x3FFFF;

    DebugLogPane();
    void DrawContents(const uint16_t* stageTextures) override;

    // The filter menu's name of a tag (1 to 17), null for any other.
    static const char* TagName(int32_t tag);

    // One profiled name over the recorded frames.
    struct ProfileRow
    {
        std::string name;
        double totalNanoseconds = 0.0;
        int64_t count = 0;
        std::vector<float> series; // per frame: the name's share of the frame's top-level time
    };
    struct Profile
    {
        int32_t frames = 0;
        double grandTotalNanoseconds = 0.0;
        std::vector<ProfileRow> rows; // largest total first
    };
    static Profile BuildProfile();

    uint64_t tagMask = kStartTags;
    std::string searchText;
    // Lines copied to the clipboard by the last "Copy to clipboard".
    int32_t copiedLines = 0;
    // What the last draw showed, with screen rectangles (min x, min y, max x, max y): the controls by their
    // labels ("Filter", "Select All", "Select None", "##break", "##filterlayerstext", "X##quickfilter",
    // "Copy to clipboard"), and how many lines were drawn.
    struct DrawnItem
    {
        std::string name;
        float rect[4] = {0, 0, 0, 0};
    };
    std::vector<DrawnItem> drawnItems;
    int32_t drawnLines = 0;

private:
    struct Chunk
    {
        int32_t first = -1;
        int32_t end = -1;
        std::vector<std::string> texts;
        std::vector<int32_t> tags;
    };
    void NoteItem(const char* name);
    void DrawLogTab();
    void DrawProfileTab();

    std::vector<Chunk> mChunks;
    std::string mLogBase;
};
