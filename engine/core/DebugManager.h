#pragma once
// The authors' event log and per-frame profiler. While a game runs in the editor, noteworthy events
// become lines in a pair of files (a base name plus ".log" for the text, ".idx" for 12-byte records),
// so that the debug-log pane can filter and page through any number of lines without holding them.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/UniqueResource.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The tag of a debug-log line. Stored as a u16 in the index, so values outside the list may come back
// from a foreign or damaged file.
enum class DebugTag : int32_t
{
    None = 0,
    Start = 1,
    Idle = 2,
    Trigger = 3,
    Click = 4,
    Drag = 5,
    Hover = 6,
    Enabled = 7,
    Focus = 8,
    Animation = 9,
    Dialog = 10,
    NetworkSessionStarted = 11,
    NetworkSessionEnded = 12,
    NetworkPlayerJoined = 13,
    NetworkPlayerLeft = 14,
    NetworkInviteReceived = 15,
    Error = 16,
    Info = 17,
    Unnamed = 18,
};

constexpr int kDebugTagCount = 19;

// Indexed by tag; tag 0's entry is never written, since untagged lines carry no name.
extern const char* const DEBUG_TAG_NAMES[kDebugTagCount];

// One timed span of a frame. The name is not copied: the caller's string must outlive the sample.
struct ProfileSample
{
    uint32_t mFrameNumber = 0;
    uint64_t mStart = 0;
    uint64_t mEnd = 0;
    const char* mName = nullptr;
    uint64_t mIdentifier = 0;
    // The sample open when this one was pushed; 0 for a top-level sample.
    uint64_t mParentIdentifier = 0;
};

namespace Tvr
{
class StringObject;
class ImageAsset;
class TimeManager;

using PausePlayerCallback = void (*)();
// The host's hook to pause the player, shared by every debug manager; null unless set.
extern PausePlayerCallback sPausePlayerCallback;

class DebugManager : public Object
{
public:
    struct DebugLog
    {
        Handle<StringObject> mText;
        DebugTag mTag = DebugTag::None;
    };

    // How a debug manager reaches the rest of its engine instance, which lives in a layer above this
    // one. The application layer installs these; any left null has a neutral effect: lines carry frame 0
    // at 0 seconds, Break only calls the pause-player hook, and FindDebugManager finds none.
    struct Services
    {
        // The debug manager of the instance owning the pool; kCurrentInstance asks for the current one.
        Handle<DebugManager> (*mFindDebugManager)(int pool) = nullptr;
        Handle<TimeManager> (*mFindTimeManager)(int pool) = nullptr;
        // Pauses the running action sequences of the instance owning the pool.
        void (*mPauseActions)(int pool) = nullptr;
    };
    static constexpr int kCurrentInstance = -1;
    static void SetServices(const Services& services);
    static const Services& GetServices();

    static constexpr int kSampleFrames = 300;
    static constexpr int kMaxLineBytes = 1024;
    static constexpr int kRecordBytes = 12;
    static constexpr uint64_t kAllTags = ~uint64_t(0);

    void Init() override;
    void Shutdown() override;

    /* Files */
    // The files are opened on the next use. The line count and filtered lines stay as they are.
    void SetDebugFileName(const char* basePath);
    // False when a path is unset or either file cannot be opened.
    bool OpenLogFiles();
    void CloseLogFiles();
    void ClearLog();

    /* Writing */
    // A line logged while no files are named yet (a problem found as the editor starts) is kept, up to
    // kMaxUnwrittenLines, and written once they are.
    void LogEvent(const char* text, DebugTag tag);
    // The same, unless this text was logged so since the log was last cleared: a problem found again at each
    // scene load is in each log once.
    void LogEventOnce(const char* text, DebugTag tag);
    static constexpr size_t kMaxUnwrittenLines = 256;

    /* Filtering and paging */
    void SetLogFilter(uint64_t mask);
    void SetLogFilterText(const char* text);
    // The filter text stays and applies again at the next recompute.
    void ClearLogFilter();
    void RecomputeLogFilter();
    // Windows 0 and 1 hold rows [first, end) of the filtered list.
    void PreloadRange(int window, int first, int end);
    // Valid until that window is preloaded again.
    const char* GetLog(int row) const;
    DebugTag GetTag(int row) const;
    int GetTotalLogCount();
    DebugTag GetLogTagAbsolute(int line);
    // Valid until the next call that reads or writes a line.
    const char* GetLogTextAbsolute(int line);

    // Copies the break setting, tag mask, line count and file names, so a play-in-editor instance logs
    // into the editor's files.
    void Duplicate(const Handle<DebugManager>& other);

    /* Breaking */
    void Break();
    static void SetPausePlayerCallback(PausePlayerCallback hook);
    void SetBreakOnError(bool enabled) { mBreakOnError = enabled; }
    bool GetBreakOnError() const { return mBreakOnError; }

    /* Profile samples */
    void StartFrame();
    void EndFrame();
    void PushSample(const char* name);
    void PopSample();
    // Frame 0 is the oldest kept frame and 299 the current one once 300 frames have started; null for a
    // frame outside 0 … 299. Valid until that frame slot is reused.
    void GetSamples(int frame, const std::vector<ProfileSample>** samples) const;

    /* State the editor reads */
    uint64_t GetLogFilter() const { return mTagMask; }
    const Handle<StringObject>& GetLogFilterText() const { return mFilterText; }
    const std::vector<uint64_t>& GetFilteredLines() const { return mFilteredLines; }
    uint64_t GetLineCount() const { return mLineCount; }
    const Handle<StringObject>& GetIndexPath() const { return mIndexPath; }
    const Handle<StringObject>& GetLogPath() const { return mLogPath; }
    std::map<uint64_t, Handle<ImageAsset>>& GetImageMap() { return mImageMap; }
    uint64_t GetFrameStart() const { return mFrameStart; }
    uint64_t GetFrameEnd() const { return mFrameEnd; }
    int GetFramesStarted() const { return mFramesStarted; }

private:
    struct PreloadWindow
    {
        std::vector<DebugLog> mEntries;
        int32_t mFirstRow = 0;
        int32_t mEndRow = 0;
    };

    struct Record
    {
        uint64_t mOffset = 0;
        uint16_t mLength = 0;
        uint16_t mTag = 0;
    };

    bool PathsSet() const;
    void WriteLine(const char* line, size_t lineBytes, uint32_t tagValue);
    void WriteUnwritten();
    bool ReadRecord(uint64_t line, Record& record);
    // Reads at most 1023 bytes of the line a record describes, its "\n" left out; returns the count.
    int ReadLineText(const Record& record, char* buffer);
    const DebugLog* FindEntry(int row) const;
    uint64_t NowNanoseconds() const;

    Handle<StringObject> mScratchLine;
    std::map<uint64_t, Handle<ImageAsset>> mImageMap;
    std::vector<uint64_t> mFilteredLines;
    uint64_t mLineCount = 0;
    uint64_t mTagMask = kAllTags;
    Handle<StringObject> mFilterText;
    Handle<StringObject> mIndexPath;
    Handle<StringObject> mLogPath;
    std::array<PreloadWindow, 2> mWindows;
    bool mBreakOnError = false;
    std::array<std::vector<ProfileSample>, kSampleFrames> mSampleRing;
    std::vector<ProfileSample> mOpenSamples;
    uint64_t mFrameStart = 0;
    uint64_t mFrameEnd = 0;
    int32_t mCurrentFrameSlot = 0;
    int32_t mFramesStarted = 0;
    FileHandle mIndexFile;
    FileHandle mLogFile;
    // One message per file name that cannot be opened, not one per line.
    bool mOpenFailureReported = false;
    // Formatted lines (their "\n" included) and tags logged before the files were named.
    std::vector<std::pair<std::string, uint32_t>> mUnwritten;
    std::set<std::string> mSaidOnce;
};

// The debug manager of the instance owning the pool (DebugManager::kCurrentInstance for the current
// instance); empty in the players, which create none.
Handle<DebugManager> FindDebugManager(int pool);
// One line into that instance's debug log; dropped when it has no debug manager.
void LogDebugEvent(int pool, DebugTag tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Authoring problems found while a game runs: "** ..." lines under the Error tag.
void LogAuthoringError(int pool, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a finished line, for reporters that know no pool (the current instance's log).
void ReportAuthoringErrorLine(const char* line);
// A problem found by code that may run on any thread (a file read by a loading job): kept, up to 1024, until
// the main thread logs it with LogQueuedAuthoringProblems, once per log.
void QueueAuthoringProblem(const char* line);
// Main thread: the queued problems into that instance's log under the Error tag.
void LogQueuedAuthoringProblems(int pool);
} // namespace Tvr
