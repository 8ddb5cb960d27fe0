/*
 * Draws a tabbed view of the debug manager's log and of recorded profiler frames. Each draw first
 * points the log at its file, then, if the window is visible, runs the selected tab. The log tab
 * hands the tag mask and search text to the debug manager, which does the filtering, so the line
 * numbers used here count filtered lines. Lines are copied into chunks that later draws reuse
 * while their range stays the same. The profile tab keeps nothing between draws and sums the
 * frames afresh.
 */
#include "editor/panes/DebugLogPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectTree.h"
#include "engine/core/DebugManager.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <map>

namespace
{
struct TagStyle
{
    const char* name;
    int32_t colour; // a theme slot; -1 the style's text colour
};
// The index is the tag number and also its bit in tagMask: Idle is entry 2, so its bit is 1 << 2 =
// 4. Entry 0 has no name and stays out of the menu. The 18 entries match the 18 low bits of
// kStartTags, so a new entry also needs a bit there to be ticked from the start.
constexpr TagStyle kTags[] = {
    {nullptr, -1},
    {"Start", 42},
    {"Idle", 33},
    {"Trigger", 34},
    {"Click", 35},
    {"Drag", 36},
    {"Hover", 37},
    {"Enabled", 38},
    {"Focus", 39},
    {"Animation", 40},
    {"Dialog", 41},
    {"Network Session Started", -1},
    {"Network Session Ended", -1},
    {"Network Player Joined", -1},
    {"Network Player Left", -1},
    {"Network Invite Received", -1},
    {"Error", 32},
    {"Info", 43},
};
constexpr int32_t kTagCount = static_cast<int32_t>(sizeof(kTags) / sizeof(kTags[0]));

ImVec4 TagColour(int32_t tag)
{
    // A tag outside the table falls back to -1, like the tags without a theme colour, so an
    // unexpected number never reads past the end.
    const int32_t slot = tag >= 0 && tag < kTagCount ? kTags[tag].colour : -1;
    if (slot < 0)
    {
        return ImGui::GetStyleColorVec4(ImGuiCol_Text);
    }
    const ThemeColor c = EditorTheme::GetColor(slot);
    return ImVec4(c.r, c.g, c.b, c.a);
}
} // namespace

DebugLogPane::DebugLogPane() : Pane(PaneId("DBUG"), "Debug Log")
{
    mFirstUseWidth = 512.0f;
    mFirstUseHeight = 500.0f;
}

const char* DebugLogPane::TagName(int32_t tag)
{
    return tag >= 1 && tag < kTagCount ? kTags[tag].name : nullptr;
}

// ImGui keeps only the last item's rectangle, so this has to run right after the widget, before
// another one is submitted. The buttons' results are therefore stored first and acted on after the
// note.
void DebugLogPane::NoteItem(const char* name)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    drawnItems.push_back(DrawnItem{name, {min.x, min.y, max.x, max.y}});
}

void DebugLogPane::DrawContents(const uint16_t*)
{
    drawnItems.clear();
    drawnLines = 0;
    // The running game's log goes to "Last Run Log" in the editor's local data folder (the players started
    // from the editor take the editor's file names).
    const FolderDescription* localData = EditorShell::Get().localDataTree;
    const std::string base =
        localData != nullptr && !localData->fullPath.empty() ? localData->fullPath + "/Last Run Log" : std::string();
    // Runs before the visibility check, so the log file is named even while the pane is hidden.
    // The name is passed on only when it changes; without a local data folder base is empty and
    // the last name stays.
    if (base != mLogBase && !base.empty())
    {
        Tvr::SetDebugLogFileName(base.c_str());
        mLogBase = base;
    }
    if (!visible)
    {
        return;
    }
    if (ImGui::BeginTabBar("DebugTabBar"))
    {
        if (ImGui::BeginTabItem("Log"))
        {
            DrawLogTab();
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Profile"))
        {
            DrawProfileTab();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
}

void DebugLogPane::DrawLogTab()
{
    ImGui::TextUnformatted("Filter ");
    NoteItem("Filter");
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
    {
        ImGui::OpenPopup("##flagsMenu");
    }
    if (ImGui::BeginPopup("##flagsMenu"))
    {
        for (int32_t tag = 1; tag < kTagCount; ++tag)
        {
            const uint64_t bit = uint64_t{1} << tag;
            const bool flipped = PaneWidgets::ThemedMenuItem(kTags[tag].name, nullptr, (tagMask & bit) != 0);
            NoteItem(kTags[tag].name);
            if (flipped)
            {
                tagMask ^= bit;
            }
        }
        // Sent on each draw while the menu is open, whether or not an item was flipped.
        Tvr::SetDebugLogFilter(tagMask);
        ImGui::EndPopup();
    }
    ImGui::SameLine(0.0f, 10.0f);
    const bool all = PaneWidgets::EditorButton("Select All", ImVec2(100, 25));
    NoteItem("Select All");
    if (all)
    {
        tagMask = kAllTags;
        Tvr::SetDebugLogFilter(tagMask);
    }
    ImGui::SameLine();
    const bool none = PaneWidgets::EditorButton("Select None", ImVec2(100, 25));
    NoteItem("Select None");
    if (none)
    {
        tagMask = 0;
        Tvr::SetDebugLogFilter(tagMask);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("Break on error");
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.25f * ImGui::GetFontSize());
    // Read back from the debug manager on each draw, so the pane keeps no copy; any non-zero tag
    // shows as on.
    bool breakOnError = Tvr::GetBreakOnLogTag() != 0;
    const bool toggled = EditorWidgets::Toggle("##break", &breakOnError);
    NoteItem("##break");
    if (toggled)
    {
        Tvr::SetBreakOnLogTag(breakOnError ? 1 : 0);
    }
    // With at least 815 px left the search controls continue on this row; in a narrower pane the
    // line break stays and they start a new one.
    if (ImGui::GetContentRegionAvail().x >= 815.0f)
    {
        ImGui::SameLine();
    }
    ImGui::TextUnformatted("Search:");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200.0f);
    // The zeroed buffer and the copy limit of 255 bytes keep the text terminated, as
    // std::string::copy adds no terminator itself.
    char buffer[256] = {};
    searchText.copy(buffer, sizeof(buffer) - 1);
    const bool typed = ImGui::InputText("##filterlayerstext", buffer, sizeof(buffer));
    NoteItem("##filterlayerstext");
    if (typed)
    {
        searchText = buffer;
        Tvr::SetDebugLogFilterText(searchText.c_str());
    }
    ImGui::SameLine();
    const float y = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(y + 0.3f * ImGui::GetFontSize());
    const bool cleared = PaneWidgets::CloseButton("X##quickfilter", false);
    NoteItem("X##quickfilter");
    if (cleared)
    {
        searchText.clear();
        Tvr::SetDebugLogFilterText("");
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(y);
    const bool copy = PaneWidgets::EditorButton("Copy to clipboard", ImVec2(150, 25));
    NoteItem("Copy to clipboard");
    ImGui::Separator();

    const int32_t count = Tvr::GetFilteredDebugLogCount();
    // Leaves before the font is pushed, so there is nothing to pop. A copy click with no filtered
    // lines changes neither the clipboard nor copiedLines.
    if (count <= 0)
    {
        return;
    }
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    if (ImGui::BeginChild("scrolling", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar))
    {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        // Logging has to start before the first line is drawn, since ImGui logs text as it is
        // submitted.
        if (copy)
        {
            ImGui::LogToClipboard();
            copiedLines = 0;
        }
        // While logging the clipper does not clip: every filtered line is loaded, drawn and copied.
        ImGuiListClipper clipper;
        clipper.Begin(count);
        size_t pass = 0;
        while (clipper.Step())
        {
            // Each clipper step has its own chunk. ImGui usually steps once for the first line, to
            // measure its height, and then for the visible range; a single shared chunk would be
            // reloaded at each step.
            if (mChunks.size() <= pass)
            {
                mChunks.resize(pass + 1);
            }
            Chunk& chunk = mChunks[pass];
            if (chunk.first != clipper.DisplayStart || chunk.end != clipper.DisplayEnd)
            {
                chunk.first = clipper.DisplayStart;
                chunk.end = clipper.DisplayEnd;
                // The debug manager keeps two preloaded windows; the texts are copied out at once.
                const int32_t window = static_cast<int32_t>(pass % 2);
                Tvr::PreloadDebugLogRange(window, chunk.first, chunk.end);
                chunk.texts.clear();
                chunk.tags.clear();
                for (int32_t line = chunk.first; line < chunk.end; ++line)
                {
                    const char* text = Tvr::GetDebugLogText(line);
                    chunk.texts.emplace_back(text != nullptr ? text : "");
                    chunk.tags.push_back(Tvr::GetDebugLogTag(line));
                }
            }
            drawnLines += static_cast<int32_t>(chunk.texts.size());
            for (size_t k = 0; k < chunk.texts.size(); ++k)
            {
                ImGui::PushStyleColor(ImGuiCol_Text, TagColour(chunk.tags[k]));
                ImGui::TextUnformatted(chunk.texts[k].c_str(), chunk.texts[k].c_str() + chunk.texts[k].size());
                ImGui::PopStyleColor();
            }
            if (copy)
            {
                copiedLines += static_cast<int32_t>(chunk.texts.size());
            }
            ++pass;
        }
        clipper.End();
        if (copy)
        {
            ImGui::LogFinish();
            // The next frame loads its visible range again.
            for (Chunk& chunk : mChunks)
            {
                chunk.first = chunk.end = -1;
            }
        }
        ImGui::PopStyleVar();
        // A view at the bottom stays at the bottom as lines arrive.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY())
        {
            ImGui::SetScrollHereY(1.0f);
        }
    }
    ImGui::EndChild();
    ImGui::PopFont();
}

// Reads at most 300 frames and merges samples of the same name into one row. Only samples without
// a parent add to the totals, as a child's time is already in its parent's: a 10 ms sample with a
// 4 ms child gives a frame total of 10 ms and shares of 1.0 and 0.4, so the rows' percentages can
// add up to more than 100.
DebugLogPane::Profile DebugLogPane::BuildProfile()
{
    Profile profile;
    profile.frames = std::min(Tvr::GetProfilerFrameCount(), 300);
    // Holds row indices, not pointers, since the rows may move in memory as the vector grows. The
    // indices are good only until the sort below.
    std::map<std::string, size_t> byName;
    for (int32_t frame = 0; frame < profile.frames; ++frame)
    {
        const ProfileSample* samples = nullptr;
        int32_t count = 0;
        Tvr::GetProfilerFrameSamples(frame, samples, count);
        double frameTotal = 0.0;
        std::map<size_t, double> inFrame;
        for (int32_t s = 0; samples != nullptr && s < count; ++s)
        {
            const ProfileSample& sample = samples[s];
            const double duration =
                sample.mEnd >= sample.mStart ? static_cast<double>(sample.mEnd - sample.mStart) : 0.0;
            if (sample.mParentIdentifier == 0)
            {
                frameTotal += duration;
                profile.grandTotalNanoseconds += duration;
            }
            const std::string name = sample.mName != nullptr ? sample.mName : "";
            auto [found, added] = byName.emplace(name, profile.rows.size());
            if (added)
            {
                profile.rows.push_back(ProfileRow{name});
            }
            ProfileRow& row = profile.rows[found->second];
            row.totalNanoseconds += duration;
            row.count += 1;
            inFrame[found->second] += duration;
        }
        // Done after the frame's samples are read, because frameTotal is complete only then. A
        // frame with no top-level time gives 0 instead of a division by zero.
        for (const auto& [row, time] : inFrame)
        {
            profile.rows[row].series.push_back(frameTotal > 0.0 ? static_cast<float>(time / frameTotal) : 0.0f);
        }
    }
    std::stable_sort(profile.rows.begin(), profile.rows.end(),
                     [](const ProfileRow& a, const ProfileRow& b) { return a.totalNanoseconds > b.totalNanoseconds; });
    return profile;
}

// Times are kept in nanoseconds, so 1e-6 turns them into milliseconds. With 3 frames, a grand
// total of 30 ms and a row of 12 samples totalling 6 ms, the row reads 0.5 ms average, 2 ms per
// frame, 4 samples per frame, 6 ms total and 20%.
void DebugLogPane::DrawProfileTab()
{
    const Profile profile = BuildProfile();
    // With no frames the divisor is 1, so the header line shows zero.
    const double frames = profile.frames > 0 ? static_cast<double>(profile.frames) : 1.0;
    ImGui::Text("Sample Period per Frame: %.3f ms", profile.grandTotalNanoseconds / frames * 1e-6);
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit;
    if (!ImGui::BeginTable("##_profile_table", 7, flags))
    {
        return;
    }
    const char* const headers[] = {"Name",    "Average MS", "Average MS / frame", "Count / frame", "Total MS",
                                   "Total %", "Plot"};
    for (const char* header : headers)
    {
        ImGui::TableSetupColumn(header);
    }
    ImGui::TableHeadersRow();
    for (const ProfileRow& row : profile.rows)
    {
        const double totalMs = row.totalNanoseconds * 1e-6;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(row.name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", row.count > 0 ? totalMs / static_cast<double>(row.count) : 0.0);
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", totalMs / frames);
        ImGui::TableNextColumn();
        ImGui::Text("%.2f", static_cast<double>(row.count) / frames);
        ImGui::TableNextColumn();
        ImGui::Text("%.3f", totalMs);
        ImGui::TableNextColumn();
        ImGui::Text("%.2f%%", profile.grandTotalNanoseconds > 0.0
                                  ? row.totalNanoseconds / profile.grandTotalNanoseconds * 100.0
                                  : 0.0);
        ImGui::TableNextColumn();
        // The plots share one label, so the row's name goes on the ID stack to tell them apart.
        ImGui::PushID(row.name.c_str());
        ImGui::PlotLines("##frame_times", row.series.data(), static_cast<int>(row.series.size()), 0, nullptr, 0.0f,
                         1.0f);
        ImGui::PopID();
    }
    ImGui::EndTable();
}
