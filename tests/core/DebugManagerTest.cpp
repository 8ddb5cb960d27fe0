/*
 * Drives DebugManager through its real files in a temporary folder and compares the bytes of the
 * text log and its binary index with expected ones. The fixture replaces the surrounding
 * application with free functions that look up a time manager and debug managers by pool and
 * record pause requests. A logged event becomes a line in the .log file and a record in the .idx
 * file. Filters then select line numbers, and PreloadRange loads rows of that selection for
 * GetLog. Further tests cover damaged and shared files, profiling samples kept per frame, and the
 * free functions that report authoring errors.
 */
#include "engine/core/DebugManager.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
using Tvr::DebugManager;
using Tvr::Handle;

constexpr uint64_t kSecond = 1000000000ull;

// A clock that stands still until a test moves it. It starts at 7 s, not zero, so a log time of
// 3.5 shows that time is counted from the creation of the time manager.
struct ManualTime : Tvr::TimeManager::TimeSource
{
    uint64_t now = 7 * kSecond;
    uint64_t Nanoseconds() override { return now; }
};

// What the application layer would answer: one time manager for every pool, the debug managers a test
// registers, and a record of which instances were asked to pause their actions.
Handle<Tvr::TimeManager> gTime;
// Keyed by the pool number that the lookup receives. These records are globals because the
// services are plain function pointers and cannot carry a fixture with them; SetUp resets them for
// each test.
std::map<int, Handle<DebugManager>> gManagers;
std::vector<int> gPausedPools;
int gPlayerPauses = 0;

Handle<Tvr::TimeManager> FindTime(int)
{
    return gTime;
}

// An unregistered pool gives an empty handle, which stands for an instance that has no debug
// manager.
Handle<DebugManager> FindManager(int pool)
{
    auto found = gManagers.find(pool);
    return found != gManagers.end() ? found->second : Handle<DebugManager>();
}

void PauseActions(int pool)
{
    gPausedPools.push_back(pool);
}

void PausePlayer()
{
    ++gPlayerPauses;
}

// Binary mode keeps the bytes as they are, which the index comparison needs. A file that cannot be
// opened also reads as an empty string, so an empty result alone does not prove that the file
// exists.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AppendFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds the 12 bytes of one index record, low byte first: 8 for the offset of the line in the
// log, 2 for its length with the newline, 2 for the tag number. Record(22, 16, 0) gives 16 00 00
// 00 00 00 00 00 10 00 00 00 in hex.
std::string Record(uint64_t offset, uint16_t length, uint16_t tag)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
    {
        bytes.push_back(static_cast<char>(offset >> (8 * i)));
    }
    bytes.push_back(static_cast<char>(length & 0xFF));
    bytes.push_back(static_cast<char>(length >> 8));
    bytes.push_back(static_cast<char>(tag & 0xFF));
    bytes.push_back(static_cast<char>(tag >> 8));
    return bytes;
}

class DebugManagerTest : public ::testing::Test
{
protected:
    // The services must be in place before a test logs anything, since the manager gets its time
    // and pause calls through them. The services and the pause hook are static, so they are set
    // again here whatever an earlier test left behind.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tvr-debuglog-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the buffer itself, so afterwards pattern
        // holds the name of a new folder that belongs to this test alone.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        mBase = (mFolder / "Last Run Log").string();

        // The time manager reads mSource through this pointer while gTime is a global, so the
        // handle has to be cleared before the fixture is destroyed.
        gTime = Handle<Tvr::TimeManager>(Tvr::ObjectTracker::CreateObject<Tvr::TimeManager>(0, &mSource));
        gManagers.clear();
        gPausedPools.clear();
        gPlayerPauses = 0;
        DebugManager::Services services;
        services.mFindTimeManager = &FindTime;
        services.mFindDebugManager = &FindManager;
        services.mPauseActions = &PauseActions;
        DebugManager::SetServices(services);
        DebugManager::SetPausePlayerCallback(nullptr);

        mManager = Create(0);
    }

    // The handles are released first, while the services and the time source still exist. The
    // services are then reset so that no later test calls into this one's setup.
    void TearDown() override
    {
        mManager.Clear();
        gManagers.clear();
        gTime.Clear();
        DebugManager::SetServices(DebugManager::Services());
        DebugManager::SetPausePlayerCallback(nullptr);
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::filesystem::remove_all(mFolder, ignored);
    }

    static Handle<DebugManager> Create(int pool)
    {
        return Handle<DebugManager>(Tvr::ObjectTracker::CreateObject<DebugManager>(pool));
    }

    // Frame 12, with its frame step 3.5 s after the time manager started.
    void MoveToFrame12At3Point5Seconds()
    {
        for (int frame = 1; frame <= 12; ++frame)
        {
            // Frames 1 to 11 advance by 0.1 s each, up to 8.1 s on the clock. Frame 12 jumps to
            // 10.5 s, which is 3.5 s after the start at 7 s.
            mSource.now = 7 * kSecond + (frame == 12 ? 3500000000ull : frame * 100000000ull);
            gTime->NextFrame();
        }
    }

    std::filesystem::path mFolder;
    std::string mBase;
    ManualTime mSource;
    Handle<DebugManager> mManager;
};

// Pins down the file format: the prefix holds the frame number and the time in seconds, a newline
// inside a message becomes a space, and the tag name is followed by a colon.
TEST_F(DebugManagerTest, LogEventWritesLinesAndRecordsByteExact)
{
    MoveToFrame12At3Point5Seconds();
    mManager->SetDebugFileName(mBase.c_str());

    mManager->LogEvent("a\nb", DebugTag::Error);
    mManager->LogEvent("text", DebugTag::None);
    mManager->LogEvent("door opened", DebugTag::NetworkPlayerJoined);
    mManager->LogEvent(std::string(2000, 'x').c_str(), DebugTag::Info);
    mManager->LogEvent("", DebugTag::Unnamed);

    const std::string first = "[12 (3.5)] Error: a b\n";
    const std::string second = "[12 (3.5)] text\n";
    const std::string third = "[12 (3.5)] Network Player Joined: door opened\n";
    // A line is cut at 1023 characters plus its newline. The prefix "[12 (3.5)] Info: " takes 17
    // of them, so 1006 of the 2000 x characters remain.
    const std::string fourth = "[12 (3.5)] Info: " + std::string(1023 - 17, 'x') + "\n";
    // The Unnamed tag has an empty name but still gets its colon, whereas the None tag above
    // leaves out both.
    const std::string fifth = "[12 (3.5)] : \n";
    ASSERT_EQ(first.size(), 22u);
    ASSERT_EQ(fourth.size(), 1024u);
    EXPECT_EQ(ReadFile(mBase + ".log"), first + second + third + fourth + fifth);

    // Offsets are the running sum of the line sizes, newlines included: 0, 22, 38, 84 and 1108. An
    // error in one length would shift the records after it.
    uint64_t offset = 0;
    std::string index;
    // The second value is the number stored for the tag. The same number is the bit position in
    // the filter mask.
    const std::pair<const std::string*, uint16_t> lines[] = {
        {&first, 16}, {&second, 0}, {&third, 13}, {&fourth, 17}, {&fifth, 18}};
    for (const auto& [line, tag] : lines)
    {
        index += Record(offset, static_cast<uint16_t>(line->size()), tag);
        offset += line->size();
    }
    EXPECT_EQ(ReadFile(mBase + ".idx"), index);

    EXPECT_EQ(mManager->GetLineCount(), 5u);
    EXPECT_EQ(mManager->GetTotalLogCount(), 5);
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_STREQ(mManager->GetLogTextAbsolute(0), "[12 (3.5)] Error: a b");
    // Text read back comes without the newline, so the 1024 bytes of the longest line give 1023
    // characters.
    EXPECT_EQ(std::string(mManager->GetLogTextAbsolute(3)), fourth.substr(0, 1023));
    EXPECT_EQ(mManager->GetLogTagAbsolute(2), DebugTag::NetworkPlayerJoined);
}

// Breaking on an error does not depend on the line being written: with no file name the message is
// lost, yet both pause calls are made.
TEST_F(DebugManagerTest, WithoutFileNameNothingIsWrittenButAnErrorStillBreaks)
{
    DebugManager::SetPausePlayerCallback(&PausePlayer);
    mManager->SetBreakOnError(true);

    mManager->LogEvent("lost", DebugTag::Error);

    EXPECT_EQ(mManager->GetLineCount(), 0u);
    EXPECT_TRUE(mManager->GetFilteredLines().empty());
    EXPECT_EQ(mManager->GetTotalLogCount(), 0);
    EXPECT_STREQ(mManager->GetLogTextAbsolute(0), "");
    EXPECT_EQ(mManager->GetLogTagAbsolute(0), DebugTag::None);
    mManager->PreloadRange(0, 0, 5);
    // The two readers differ in their fallback: GetLog answers with a fixed message for a row that
    // is not loaded, while GetLogTextAbsolute gives an empty string.
    EXPECT_STREQ(mManager->GetLog(0), "Log index out of bounds");
    EXPECT_EQ(gPausedPools, std::vector<int>{0});
    EXPECT_EQ(gPlayerPauses, 1);
    EXPECT_TRUE(std::filesystem::is_empty(mFolder));
}

TEST_F(DebugManagerTest, FilesThatCannotBeOpenedGiveNeutralAnswersAndOneMessage)
{
    Tvr::Test::LogCapture capture;
    // The parent folder does not exist, so opening files at this path fails.
    const std::string missing = (mFolder / "no such folder" / "log").string();
    mManager->SetDebugFileName(missing.c_str());

    mManager->LogEvent("one", DebugTag::Info);
    mManager->LogEvent("two", DebugTag::Info);
    mManager->RecomputeLogFilter();
    mManager->PreloadRange(1, 0, 3);

    EXPECT_EQ(mManager->GetLineCount(), 0u);
    EXPECT_TRUE(mManager->GetFilteredLines().empty());
    EXPECT_EQ(mManager->GetTotalLogCount(), 0);
    EXPECT_STREQ(mManager->GetLogTextAbsolute(0), "");
    EXPECT_STREQ(mManager->GetLog(0), "Log index out of bounds");
    // Two events, a recompute and a preload all need the files, but the failure is reported a
    // single time rather than once per call.
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_TRUE(capture.Contains("Cannot open the debug log files"));
}

TEST_F(DebugManagerTest, BreakOnErrorPausesTheInstanceAndCallsTheHookOnce)
{
    mManager->SetDebugFileName(mBase.c_str());
    mManager->LogEvent("no break while off", DebugTag::Error);
    EXPECT_TRUE(gPausedPools.empty());

    mManager->SetBreakOnError(true);
    mManager->LogEvent("info does not break", DebugTag::Info);
    EXPECT_TRUE(gPausedPools.empty());

    // Without the hook only the action monitor pauses.
    mManager->LogEvent("first", DebugTag::Error);
    EXPECT_EQ(gPausedPools, std::vector<int>{0});
    EXPECT_EQ(gPlayerPauses, 0);

    DebugManager::SetPausePlayerCallback(&PausePlayer);
    mManager->LogEvent("second", DebugTag::Error);
    // The second error adds one more entry for pool 0, so each breaking event pauses the instance
    // once, with or without the hook.
    EXPECT_EQ(gPausedPools, (std::vector<int>{0, 0}));
    EXPECT_EQ(gPlayerPauses, 1);
    // All four lines were written, including those that caused a break.
    EXPECT_EQ(mManager->GetTotalLogCount(), 4);
}

TEST_F(DebugManagerTest, TagMaskAndFilterText)
{
    mManager->SetDebugFileName(mBase.c_str());
    // Clearing bit 4 excludes the Click tag and leaves the rest on. The mask is set before
    // logging, so the list is filtered as lines arrive.
    mManager->SetLogFilter(~(uint64_t(1) << 4));
    mManager->LogEvent("Pressed Play", DebugTag::Click);
    mManager->LogEvent("started the Door", DebugTag::Start);
    mManager->LogEvent("door locked", DebugTag::Error);
    mManager->LogEvent("Window", DebugTag::Info);

    // The excluded Click line is written and counted, not listed.
    EXPECT_EQ(mManager->GetLineCount(), 4u);
    EXPECT_EQ(mManager->GetTotalLogCount(), 4);
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{1, 2, 3}));

    // Matching ignores case: DOOR finds both "started the Door" and "door locked". Changing the
    // text rebuilds the list from the lines already written.
    mManager->SetLogFilterText("DOOR");
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{1, 2}));
    // The text is matched against the whole line, tag name included.
    mManager->SetLogFilterText("info:");
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{3}));
    // Has the Dialog tag but contains "info:" in its message, so it passes the text filter and
    // joins the list as it is logged.
    mManager->LogEvent("more info: here", DebugTag::Dialog);
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{3, 4}));

    // Clearing lists every line but keeps the text; the same text in another case recomputes nothing.
    mManager->ClearLogFilter();
    EXPECT_EQ(mManager->GetLogFilter(), DebugManager::kAllTags);
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    mManager->SetLogFilterText("INFO:");
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_STREQ(mManager->GetLogFilterText()->CString(), "info:");
    // The text kept by ClearLogFilter takes effect again here, because an explicit recompute does
    // not check whether anything changed.
    mManager->RecomputeLogFilter();
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{3, 4}));

    // A mask equal to the current one recomputes nothing either; a new one does.
    mManager->ClearLogFilter();
    mManager->SetLogFilter(DebugManager::kAllTags);
    EXPECT_EQ(mManager->GetFilteredLines().size(), 5u);
    mManager->SetLogFilterText("");
    // Bit 16 is the Error tag, and the text filter was emptied just before, so the one error line
    // is what remains.
    mManager->SetLogFilter(uint64_t(1) << 16);
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{2}));
}

TEST_F(DebugManagerTest, PreloadRangePagesTheFilteredLines)
{
    mManager->SetDebugFileName(mBase.c_str());
    for (int i = 0; i < 10; ++i)
    {
        mManager->LogEvent(("line " + std::to_string(i)).c_str(), i % 3 == 0 ? DebugTag::Trigger : DebugTag::Hover);
    }
    mManager->SetLogFilter(~(uint64_t(1) << 3)); // drops the Trigger lines 0, 3, 6 and 9
    ASSERT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{1, 2, 4, 5, 7, 8}));
    mManager->LogEvent("line 10", DebugTag::Hover);
    ASSERT_EQ(mManager->GetFilteredLines().size(), 7u);

    // Only rows 5 and 6 of 5 … 9 exist.
    mManager->PreloadRange(0, 5, 10);
    EXPECT_STREQ(mManager->GetLog(5), "[0 (0)] Hover: line 8");
    EXPECT_STREQ(mManager->GetLog(6), "[0 (0)] Hover: line 10");
    EXPECT_EQ(mManager->GetTag(6), DebugTag::Hover);
    EXPECT_STREQ(mManager->GetLog(7), "Log index out of bounds");
    EXPECT_STREQ(mManager->GetLog(9), "Log index out of bounds");
    // Row 4 does exist in the filtered list, but it lies before the loaded range. GetLog answers
    // from the loaded windows and does not fetch a row on demand.
    EXPECT_STREQ(mManager->GetLog(4), "Log index out of bounds");
    EXPECT_EQ(mManager->GetTag(9), DebugTag::None);

    // A row held by both windows answers from window 1; window 0 still answers for its other rows.
    mManager->PreloadRange(1, 4, 6);
    EXPECT_STREQ(mManager->GetLog(4), "[0 (0)] Hover: line 7");
    EXPECT_STREQ(mManager->GetLog(5), "[0 (0)] Hover: line 8");
    EXPECT_STREQ(mManager->GetLog(6), "[0 (0)] Hover: line 10");

    // Other window numbers do nothing; an empty or reversed range empties the window.
    mManager->PreloadRange(2, 0, 7);
    mManager->PreloadRange(-1, 0, 7);
    // Row 0 lay in the range given to both rejected windows, so its absence shows that neither
    // call loaded anything.
    EXPECT_STREQ(mManager->GetLog(0), "Log index out of bounds");
    mManager->PreloadRange(1, 6, 6);
    EXPECT_STREQ(mManager->GetLog(4), "Log index out of bounds");
    // With window 1 empty, row 5 falls back to the copy still held by window 0.
    EXPECT_STREQ(mManager->GetLog(5), "[0 (0)] Hover: line 8");

    // Rows below zero hold nothing and do not shift the rows after them.
    mManager->PreloadRange(1, -3, 2);
    EXPECT_STREQ(mManager->GetLog(-1), "Log index out of bounds");
    EXPECT_STREQ(mManager->GetLog(0), "[0 (0)] Hover: line 1");
    EXPECT_STREQ(mManager->GetLog(1), "[0 (0)] Hover: line 2");
}

TEST_F(DebugManagerTest, AbsoluteReadsAnswerNeutrallyOutsideTheIndex)
{
    mManager->SetDebugFileName(mBase.c_str());
    mManager->LogEvent("only", DebugTag::Drag);

    EXPECT_STREQ(mManager->GetLogTextAbsolute(0), "[0 (0)] Drag: only");
    EXPECT_EQ(mManager->GetLogTagAbsolute(0), DebugTag::Drag);
    // One below the first line, one just past the last, and one far outside.
    for (int line : {-1, 1, 1000000})
    {
        SCOPED_TRACE(line);
        EXPECT_STREQ(mManager->GetLogTextAbsolute(line), "");
        EXPECT_EQ(mManager->GetLogTagAbsolute(line), DebugTag::None);
    }
}

TEST_F(DebugManagerTest, DamagedIndexRecordsAreSkippedAndNeverReadPastALine)
{
    mManager->SetDebugFileName(mBase.c_str());
    mManager->LogEvent("good", DebugTag::Info);
    // The manager goes on reading after this without being given the file name again.
    mManager->CloseLogFiles();
    // Taken before the filler is appended, so it is the offset at which the z characters begin.
    const uint64_t logSize = ReadFile(mBase + ".log").size();
    AppendFile(mBase + ".log", std::string(3000, 'z'));
    AppendFile(mBase + ".idx", Record(0, 0, 17));                   // zero length
    AppendFile(mBase + ".idx", Record(logSize, 60000, 17));         // longer than any line
    AppendFile(mBase + ".idx", Record(~uint64_t(0) >> 1, 500, 17)); // offset far past the end
    AppendFile(mBase + ".idx", std::string(5, '\x7f'));             // a torn record

    // The good record and three appended ones make 48 bytes. The 5 torn bytes after them do not
    // fill a 12-byte record and are not counted.
    EXPECT_EQ(mManager->GetTotalLogCount(), 4);
    mManager->RecomputeLogFilter();
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{0, 3}));
    mManager->SetLogFilterText("z");
    EXPECT_TRUE(mManager->GetFilteredLines().empty());

    EXPECT_STREQ(mManager->GetLogTextAbsolute(1), "");
    // A direct read does not reject the length of 60000 but limits it to 1023 characters. The log
    // holds 3000 bytes of filler there, so the limit and not the end of the file decides.
    EXPECT_EQ(std::string(mManager->GetLogTextAbsolute(2)), std::string(1023, 'z'));
    EXPECT_STREQ(mManager->GetLogTextAbsolute(3), "");
    EXPECT_STREQ(mManager->GetLogTextAbsolute(4), "");
    EXPECT_EQ(mManager->GetLogTagAbsolute(4), DebugTag::None);

    // Lines the index does not hold keep their rows as empty entries.
    mManager->ClearLogFilter();
    ASSERT_EQ(mManager->GetFilteredLines(), std::vector<uint64_t>{0});
    mManager->PreloadRange(0, 0, 1);
    EXPECT_STREQ(mManager->GetLog(0), "[0 (0)] Info: good");
}

// Two managers in different pools append in turn to the same pair of files, as an editor and a
// player would. New lines are numbered from the shared index, so the numbers stay unique even
// though each manager keeps its own count and list.
TEST_F(DebugManagerTest, ManagersSharingTheFilesNumberLinesFromTheIndex)
{
    const int playerPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    mManager->SetDebugFileName(mBase.c_str());
    mManager->SetBreakOnError(true);
    mManager->SetLogFilter(~(uint64_t(1) << 2));
    mManager->SetLogFilterText("ignored by the copy");
    mManager->LogEvent("editor 0", DebugTag::Info);

    Handle<DebugManager> player = Create(playerPool);
    // Duplicate takes over the break flag, the tag mask, the line count and the file paths. The
    // filter text and the filtered list are not taken over.
    player->Duplicate(mManager);
    EXPECT_TRUE(player->GetBreakOnError());
    EXPECT_EQ(player->GetLogFilter(), ~(uint64_t(1) << 2));
    EXPECT_EQ(player->GetLineCount(), mManager->GetLineCount());
    // The path is a string object of the copy's own pool, with equal text but a different handle,
    // so the two managers do not share it.
    EXPECT_EQ(player->GetIndexPath()->GetPool(), playerPool);
    EXPECT_STREQ(player->GetLogPath()->CString(), (mBase + ".log").c_str());
    EXPECT_FALSE(player->GetIndexPath().Equal(mManager->GetIndexPath()));
    EXPECT_STREQ(player->GetLogFilterText()->CString(), "");
    EXPECT_TRUE(player->GetFilteredLines().empty());

    mManager->SetLogFilterText("");
    mManager->ClearLogFilter();
    std::string expectedLog = "[0 (0)] Info: editor 0\n";
    for (int i = 1; i <= 6; ++i)
    {
        const bool editorTurn = i % 2 == 0;
        const std::string text = (editorTurn ? "editor " : "player ") + std::to_string(i);
        (editorTurn ? mManager : player)->LogEvent(text.c_str(), DebugTag::Dialog);
        expectedLog += "[0 (0)] Dialog: " + text + "\n";
    }

    EXPECT_EQ(ReadFile(mBase + ".log"), expectedLog);
    EXPECT_EQ(mManager->GetLineCount(), 7u);
    EXPECT_EQ(player->GetLineCount(), 6u);
    // Each list holds the lines its own manager logged, while GetTotalLogCount reads the shared
    // index and sees all seven.
    EXPECT_EQ(mManager->GetFilteredLines(), (std::vector<uint64_t>{0, 2, 4, 6}));
    EXPECT_EQ(player->GetFilteredLines(), (std::vector<uint64_t>{1, 3, 5}));
    EXPECT_EQ(player->GetTotalLogCount(), 7);
    for (int line = 0; line < 7; ++line)
    {
        SCOPED_TRACE(line);
        const std::string who = line == 0 || line % 2 == 0 ? "editor " : "player ";
        const char* expected = line == 0 ? "[0 (0)] Info: editor 0" : nullptr;
        const std::string text = expected != nullptr ? expected : "[0 (0)] Dialog: " + who + std::to_string(line);
        // Absolute reads go by line number in the shared files, so both managers can read lines
        // the other one wrote.
        EXPECT_EQ(std::string(player->GetLogTextAbsolute(line)), text);
        EXPECT_EQ(std::string(mManager->GetLogTextAbsolute(line)), text);
    }
    player.Clear();
}

TEST_F(DebugManagerTest, ClearLogTruncatesBothFilesAndKeepsTheWindows)
{
    mManager->SetDebugFileName(mBase.c_str());
    mManager->LogEvent("one", DebugTag::Info);
    mManager->LogEvent("two", DebugTag::Info);
    mManager->PreloadRange(0, 0, 2);

    mManager->ClearLog();

    EXPECT_EQ(mManager->GetLineCount(), 0u);
    EXPECT_TRUE(mManager->GetFilteredLines().empty());
    EXPECT_EQ(ReadFile(mBase + ".log"), "");
    EXPECT_EQ(ReadFile(mBase + ".idx"), "");
    EXPECT_EQ(mManager->GetTotalLogCount(), 0);
    // A window keeps its own copy of the text, so a preloaded row still answers after the files
    // have been emptied.
    EXPECT_STREQ(mManager->GetLog(1), "[0 (0)] Info: two");

    mManager->LogEvent("three", DebugTag::Info);
    // Offsets start again at 0 after the clear. sizeof counts the terminating null character, so
    // one is subtracted to get the line length with its newline.
    EXPECT_EQ(ReadFile(mBase + ".idx"), Record(0, sizeof("[0 (0)] Info: three\n") - 1, 17));
    EXPECT_EQ(mManager->GetFilteredLines(), std::vector<uint64_t>{0});

    // Switching files keeps the count until the next line is written to the new ones.
    mManager->SetDebugFileName((mBase + " 2").c_str());
    EXPECT_EQ(mManager->GetLineCount(), 1u);
    EXPECT_EQ(mManager->GetTotalLogCount(), 0);
}

TEST_F(DebugManagerTest, SamplesKeepTheLast300FramesInRingOrder)
{
    // PushSample is given raw pointers into these strings. The vector is filled before the first
    // push, because growing it later could move them, and being static it outlives the manager
    // that TearDown releases.
    static std::vector<std::string> names;
    names.clear();
    for (int frame = 1; frame <= 305; ++frame)
    {
        names.push_back("frame " + std::to_string(frame));
    }

    const std::vector<ProfileSample>* samples = nullptr;
    for (int frame = 1; frame <= 305; ++frame)
    {
        mManager->StartFrame();
        mManager->PushSample(names[static_cast<size_t>(frame - 1)].c_str());
        mManager->PopSample();
        mManager->EndFrame();
        if (frame == 2)
        {
            // Before 300 frames the slot is the frame index itself, and the first frame used slot 1.
            mManager->GetSamples(1, &samples);
            ASSERT_NE(samples, nullptr);
            ASSERT_EQ(samples->size(), 1u);
            EXPECT_STREQ((*samples)[0].mName, "frame 1");
            mManager->GetSamples(0, &samples);
            EXPECT_TRUE(samples->empty());
        }
    }
    EXPECT_EQ(mManager->GetFramesStarted(), 305);
    EXPECT_LE(mManager->GetFrameStart(), mManager->GetFrameEnd());

    // After 305 frames index 0 means the oldest one kept, 305 - 300 + 1 = 6, and index 299 the
    // newest.
    mManager->GetSamples(0, &samples);
    ASSERT_EQ(samples->size(), 1u);
    EXPECT_STREQ((*samples)[0].mName, "frame 6");
    mManager->GetSamples(299, &samples);
    ASSERT_EQ(samples->size(), 1u);
    EXPECT_STREQ((*samples)[0].mName, "frame 305");
    for (int outside : {-1, 300})
    {
        const std::vector<ProfileSample> untouched;
        // The pointer starts at a real vector, so a null result proves that the call itself
        // cleared it.
        samples = &untouched;
        mManager->GetSamples(outside, &samples);
        EXPECT_EQ(samples, nullptr);
    }
}

// A sample is recorded when it is popped, so inner samples come before the one that encloses them:
// physics, render, then scene.
TEST_F(DebugManagerTest, NestedSamplesRecordTheirParentAndFrame)
{
    MoveToFrame12At3Point5Seconds();
    Tvr::Test::LogCapture capture;
    mManager->StartFrame();
    mManager->PushSample("scene");
    mManager->PushSample("physics");
    mManager->PopSample();
    mManager->PushSample("render");
    mManager->PopSample();
    mManager->PopSample();
    mManager->PopSample(); // unmatched: reported, nothing recorded
    EXPECT_TRUE(capture.Contains("without a matching push"));

    const std::vector<ProfileSample>* samples = nullptr;
    // Index 1 is the slot of the first frame, and its samples can be read although EndFrame has
    // not been called.
    mManager->GetSamples(1, &samples);
    ASSERT_EQ(samples->size(), 3u);
    const ProfileSample& physics = (*samples)[0];
    const ProfileSample& render = (*samples)[1];
    const ProfileSample& scene = (*samples)[2];
    EXPECT_STREQ(scene.mName, "scene");
    // Zero means no parent, which is why a sample's own identifier must not be zero.
    EXPECT_EQ(scene.mParentIdentifier, 0u);
    EXPECT_EQ(physics.mParentIdentifier, scene.mIdentifier);
    EXPECT_EQ(render.mParentIdentifier, scene.mIdentifier);
    EXPECT_NE(scene.mIdentifier, 0u);
    for (const ProfileSample& sample : *samples)
    {
        // The number comes from the time manager, which is at frame 12, and not from the single
        // StartFrame call made here.
        EXPECT_EQ(sample.mFrameNumber, 12u);
        EXPECT_LE(sample.mStart, sample.mEnd);
    }
    EXPECT_LE(scene.mStart, physics.mStart);
    EXPECT_GE(scene.mEnd, render.mEnd);
}

TEST_F(DebugManagerTest, AuthoringErrorsReachTheInstancesDebugLogOnly)
{
    mManager->SetDebugFileName(mBase.c_str());
    // Registered under kCurrentInstance as well as pool 0, because ReportAuthoringErrorLine is not
    // told a pool.
    gManagers[DebugManager::kCurrentInstance] = mManager;
    gManagers[0] = mManager;

    Tvr::LogAuthoringError(0, "** Math expression error in %s: %s", "Score", "unknown name");
    // Takes finished text, not a format, so the %d must reach the log unchanged. The calls before
    // and after it do fill in their arguments.
    Tvr::ReportAuthoringErrorLine("** Broken reference %d");
    Tvr::LogDebugEvent(0, DebugTag::Start, "%s", "Intro");
    // An instance without a debug manager (a player) drops the line.
    Tvr::LogAuthoringError(5, "** dropped %s", "here");

    EXPECT_EQ(ReadFile(mBase + ".log"), "[0 (0)] Error: ** Math expression error in Score: unknown name\n"
                                        "[0 (0)] Error: ** Broken reference %d\n"
                                        "[0 (0)] Start: Intro\n");
    EXPECT_EQ(mManager->GetLogTagAbsolute(1), DebugTag::Error);

    // Without a lookup function no manager can be found, even for pool 0, so the report is dropped
    // and the count stays at 3.
    DebugManager::SetServices(DebugManager::Services());
    EXPECT_FALSE(Tvr::FindDebugManager(0).Valid());
    Tvr::LogAuthoringError(0, "** no instance %s", "known");
    EXPECT_EQ(mManager->GetTotalLogCount(), 3);
}
} // namespace
