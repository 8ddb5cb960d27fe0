// Play control and the play log: starting, stopping, pausing and stepping the game in the editor's embedded
// player, and reading what it logged. Editor thread only (queued). A control tool answers a state that is
// already as asked with a sentence; one that leaves the player otherwise than asked (pausing, resuming or
// stepping without a game, stepping a running one) fails with the same sentence.
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "engine/core/DebugManager.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpToolSchemaBuilder.h"
#include "mcp/McpToolUtilities.h"
#include "mcp/ToolTaskQueue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// The tags 0 to 17 (the engine's table ends with one more, unnamed).
constexpr int32_t kTagCount = 18;
// Tags below kTagCount are used as indexes into kTagNames and as bits of a 32-bit mask. The build
// fails here if the engine's table shrinks to 18 entries or fewer.
static_assert(kTagCount < kDebugTagCount);
const char* const* const kTagNames = DEBUG_TAG_NAMES;
// Everything but Idle (2) and the five network tags (11 to 15).
constexpr uint32_t kDefaultTags = ((1u << kTagCount) - 1) & ~(1u << 2) & ~(0x1Fu << 11);

bool Playing()
{
    return EditorShell::Get().playing;
}

// Control does not come back from here, so the pause, resume and step tools reach their player
// calls only while a game is running.
[[noreturn]] void RefuseWithoutGame()
{
    ThrowToolError(kToolStateError, "Not in play mode.", "There is no running game to control.",
                   "Call play_start first.");
}

McpJson PlayStartTool(const McpJson&, const std::string&)
{
    // A second start leaves the running session as it is, together with its log, which a new
    // session would clear.
    if (Playing())
    {
        return TextContent("Already in play mode.");
    }
    EditorShell::Get().StartPlayMode();
    return TextContent("Play mode started.");
}

McpJson PlayStopTool(const McpJson&, const std::string&)
{
    if (!Playing())
    {
        return TextContent("Not in play mode.");
    }
    EditorShell::Get().StopPlayMode();
    return TextContent("Play mode stopped.");
}

McpJson PlayPauseTool(const McpJson&, const std::string&)
{
    // The session is tested before the pause flag, so without a game the answer is an error and
    // not "already paused".
    if (!Playing())
    {
        RefuseWithoutGame();
    }
    if (Tvr::IsPlayerPaused())
    {
        return TextContent("Player is already paused.");
    }
    Tvr::PausePlayer();
    return TextContent("Player paused.");
}

McpJson PlayResumeTool(const McpJson&, const std::string&)
{
    if (!Playing())
    {
        RefuseWithoutGame();
    }
    if (!Tvr::IsPlayerPaused())
    {
        return TextContent("Player is not paused.");
    }
    Tvr::ResumePlayer();
    return TextContent("Player resumed.");
}

McpJson PlayStepTool(const McpJson&, const std::string&)
{
    if (!Playing())
    {
        RefuseWithoutGame();
    }
    // This is an error where pause and resume answer with a sentence: a running game cannot be
    // moved by exactly one frame, so the request has not been met.
    if (!Tvr::IsPlayerPaused())
    {
        ThrowToolError(kToolStateError, "Player must be paused to step.",
                       "A step advances a paused game by one frame; a running game advances by itself.",
                       "Call play_pause first.");
    }
    Tvr::StepPlayer();
    return TextContent("Advanced one frame.");
}

McpJson GetPlayStateTool(const McpJson&, const std::string&)
{
    McpJson state = McpJson::object();
    state["inPlayMode"] = Playing();
    // Without a game the answer is false for both fields, whatever pause flag the player still
    // holds.
    state["paused"] = Playing() && Tvr::IsPlayerPaused();
    return TextContent(state.dump());
}

// Builds the record that both modes of GetLogTool return. Both pass an index from 0 to the entry
// count less one; the index itself is not checked here.
McpJson LogEntry(int32_t index)
{
    const int32_t tag = Tvr::GetDebugLogTagAbsolute(index);
    const char* text = Tvr::GetDebugLogTextAbsolute(index);
    McpJson entry = McpJson::object();
    entry["index"] = index;
    // The range test comes before the table read. An entry with a tag outside 0 to 17 shows up
    // with an empty name in an aroundIndex window; the filtered scan skips it.
    entry["tag"] = tag >= 0 && tag < kTagCount ? kTagNames[tag] : "";
    // A null text becomes the empty string, so "message" is a string in every record. The text
    // filter relies on that when it reads the field back as std::string.
    entry["message"] = text != nullptr ? text : "";
    return entry;
}

// Changes a copy, and only the letters A to Z. The bytes of other UTF-8 characters stay as they
// are, so "É" and "é" remain different in a search.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// An index argument (declared 0 and up, past the 32-bit range too) as a log position: a larger one than
// any entry reads as the end of the log, not wrapped to a negative one.
int32_t ReadLogIndex(const McpJson& value)
{
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    // Unsigned values are compared in 64 bits before they are narrowed: 3000000000 becomes
    // 2147483647. Read as int64_t, a value above the signed range would turn negative, and the
    // clamp below would make it 0.
    if (value.is_number_unsigned())
    {
        return static_cast<int32_t>(std::min<uint64_t>(value.get<uint64_t>(), kLargest));
    }
    if (value.is_number_integer())
    {
        return static_cast<int32_t>(std::clamp<int64_t>(value.get<int64_t>(), 0, kLargest));
    }
    // A value held in another form goes through ReadInt32, and a negative result is raised to 0,
    // as in the branch above.
    return std::max(0, ReadInt32(value));
}

McpJson GetLogTool(const McpJson& arguments, const std::string&)
{
    // Read once, so the bounds of the scan and the totalLog of one answer agree.
    const int32_t count = Tvr::GetDebugLogCount();
    // Arguments that are not an object are read as an empty one, which gives the defaults. The
    // empty object is a named local because args may refer to it until the end of the function.
    const McpJson none = McpJson::object();
    const McpJson& args = arguments.is_object() ? arguments : none;
    McpJson entries = McpJson::array();
    // The window takes precedence: when aroundIndex is given, beforeIndex is ignored as well as
    // the filters.
    if (args.contains("aroundIndex"))
    {
        // Both numbers are held in 64 bits because each can be 2147483647, and their sum would
        // overflow int32_t.
        const int64_t around = ReadLogIndex(args["aroundIndex"]);
        const int64_t radius = args.contains("radius") ? std::max(0, ReadInt32(args["radius"])) : 25;
        // The window is cut to the log: with 100 entries, index 90 and radius 25 give 65 to 99.
        // With index 1000 the start, 975, lies past the end and the list is empty. An empty log
        // has the upper bound -1 and gives nothing either.
        for (int64_t i = std::max<int64_t>(0, around - radius); i <= std::min<int64_t>(count - 1, around + radius); ++i)
        {
            entries.push_back(LogEntry(static_cast<int32_t>(i)));
        }
    }
    else
    {
        uint32_t mask = kDefaultTags;
        if (args.contains("tags") && args["tags"].is_array())
        {
            // A given list replaces the default set instead of adding to it. Names must match
            // exactly, case included, and an unknown name adds no bit, so an empty list selects no
            // entries.
            mask = 0;
            for (const McpJson& name : args["tags"])
            {
                const std::string text = name.get<std::string>();
                // Tag 0 is left out of the search, as it is from the choices in the schema, so it
                // cannot be asked for by name. Its bit is set in the default mask.
                for (int32_t tag = 1; tag < kTagCount; ++tag)
                {
                    if (text == kTagNames[tag])
                    {
                        mask |= 1u << tag;
                    }
                }
            }
        }
        // The filter is lowered once here and each message when it is compared. An empty filter
        // lets every message through.
        const std::string filter = args.contains("text") ? LowerAscii(args["text"].get<std::string>()) : "";
        const int32_t limit = args.contains("limit") ? std::clamp(ReadInt32(args["limit"]), 1, 1000) : 200;
        // The bound is exclusive: beforeIndex 50 starts the scan at 49, and 0 gives an empty list.
        // Cutting it to count keeps the first read inside the log.
        const int32_t start = args.contains("beforeIndex") ? std::min(ReadLogIndex(args["beforeIndex"]), count) : count;
        std::vector<McpJson> selected;
        // Walks from the newest entry back, so the limit keeps the newest matches. With limit 2
        // and matches at 3, 7 and 9, it takes 9 and 7 and stops.
        for (int32_t i = start - 1; i >= 0 && static_cast<int32_t>(selected.size()) < limit; --i)
        {
            const int32_t tag = Tvr::GetDebugLogTagAbsolute(i);
            // The range test must come before the shift, which is undefined for a negative tag or
            // one of 32 and more.
            if (tag < 0 || tag >= kTagCount || (mask & (1u << tag)) == 0)
            {
                continue;
            }
            McpJson entry = LogEntry(i);
            if (!filter.empty() && LowerAscii(entry["message"].get<std::string>()).find(filter) == std::string::npos)
            {
                continue;
            }
            selected.push_back(std::move(entry));
        }
        // Turns the selection round to oldest first. The index of the first entry returned can
        // then be passed as beforeIndex to get the page before it.
        for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry)
        {
            entries.push_back(std::move(*entry));
        }
    }
    McpJson result = McpJson::object();
    result["entries"] = std::move(entries);
    result["totalLog"] = count;
    return TextContent(result.dump());
}
} // namespace

void RegisterPlayTools(McpProtocolServer& server)
{
    struct Control
    {
        const char* name;
        const char* description;
        McpToolFunction function;
    };
    // These tools take no parameters, so one loop can register them all. get_log needs a schema of
    // its own and is registered after them.
    const Control controls[] = {
        {"play_start", "Enter play mode, running the current scene in the embedded player", &PlayStartTool},
        {"play_stop", "Exit play mode and return to editing", &PlayStopTool},
        {"play_pause", "Pause the running player", &PlayPauseTool},
        {"play_resume", "Resume the paused player", &PlayResumeTool},
        {"play_step",
         "Advance the paused player by a single frame, which takes queued submit_input events as any frame does "
         "(one event a frame)",
         &PlayStepTool},
        {"get_play_state", "Returns whether the editor is in play mode and whether the player is paused",
         &GetPlayStateTool},
    };
    for (const Control& control : controls)
    {
        server.registerTool(McpToolSchemaBuilder(control.name).setDescription(control.description).build(),
                            QueuedToolHandler(control.function));
    }
    // The tag choices are taken from the same names, 1 to 17, that GetLogTool searches, so each
    // offered name can match. The defaults and limits in the descriptions (200, 1 to 1000, 25)
    // repeat literals in GetLogTool and must be changed together with them.
    server.registerTool(
        McpToolSchemaBuilder("get_log")
            .setDescription(
                "Read the player's debug/event log. Logs game events (Start, Idle, Trigger, Click, Animation, Dialog, "
                "...) plus Error and Info; each line carries the frame number and time. It is the running (or most "
                "recent) play session's log: it persists after play stops and is cleared when a new play session "
                "starts. Returns a bounded, oldest-first window; every entry has an absolute 'index' for paging and "
                "context lookups. The default filter omits high-volume Idle and Network events -- request them "
                "explicitly via 'tags'. Filtering never changes the editor's log view.")
            .addEnumArrayParam("tags",
                               "Include only these tag names, e.g. [\"Error\",\"Trigger\"]. Omit for all tags except "
                               "Idle and Network.",
                               std::vector<std::string>(kTagNames + 1, kTagNames + kTagCount), false)
            .addStringParam("text", "Case-insensitive substring; return only entries containing it.", false)
            .addNumberParam("limit", "Max entries to return (default 200; below 1 reads as 1, above 1000 as 1000).",
                            false)
            .addIntegerParam("beforeIndex", "Page older: return only entries with index < this. Omit for the newest.",
                             0, INT64_MAX, false)
            .addIntegerParam("aroundIndex",
                             "Return an UNFILTERED window centered on this absolute index (ignores tags/text/limit); "
                             "use it to see context around an entry found by filtering.",
                             0, INT64_MAX, false)
            .addIntegerParam("radius", "Half-size of the aroundIndex window (default 25).", 0, INT32_MAX, false)
            .build(),
        QueuedToolHandler(&GetLogTool));
}
