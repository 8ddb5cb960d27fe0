/*
 * Stores debug events as lines of text in a log file, each with a fixed-size record (offset,
 * length, tag) in an index file, so a line can be found by number without scanning the text.
 * LogEvent formats a line and WriteLine stores it; until SetDebugFileName or Duplicate gives the
 * paths, lines wait in memory. The tag mask and filter text select line numbers into
 * mFilteredLines, and PreloadRange must load rows of that list before GetLog and GetTag can return
 * them. Separately, a ring keeps profile samples per frame, and a locked queue holds authoring
 * problems until LogQueuedAuthoringProblems logs them.
 */
#include "engine/core/DebugManager.h"

#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/types.h>

// Indexed by the tag's numeric value, so the order must follow the DebugTag enumeration. A missing
// initializer at the end would compile as a null name, which LogEvent would hand to the formatter.
const char* const DEBUG_TAG_NAMES[kDebugTagCount] = {
    "",
    "Start",
    "Idle",
    "Trigger",
    "Click",
    "Drag",
    "Hover",
    "Enabled",
    "Focus",
    "Animation",
    "Dialog",
    "Network Session Started",
    "Network Session Ended",
    "Network Player Joined",
    "Network Player Left",
    "Network Invite Received",
    "Error",
    "Info",
    "",
};

namespace Tvr
{
PausePlayerCallback sPausePlayerCallback = nullptr;

namespace
{
DebugManager::Services sServices;

constexpr const char* kOutOfBounds = "Log index out of bounds";

// Fixes the byte order on disk whatever the processor: 300 in 2 bytes becomes 0x2C, 0x01. Bits
// above the given width are dropped.
void PutLittleEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

uint64_t GetLittleEndian(const unsigned char* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

bool TagPasses(uint64_t mask, uint32_t tag)
{
    return (mask >> (tag % 32)) & 1u;
}

// A record no write of ours can produce: it describes no line, so filtering passes over it.
bool IsDamagedLength(uint16_t length)
{
    return length == 0 || length > DebugManager::kMaxLineBytes;
}

// Read-back takes the record's length, its "\n" left out, and never more than a line can hold.
int TextBytesOf(uint16_t length)
{
    // A 6-byte record gives 5 text bytes, and a length of 0 is raised to 1 and gives 0. The
    // largest result is kMaxLineBytes - 1, which leaves a zeroed buffer of kMaxLineBytes its
    // terminator.
    const int clamped = std::clamp<int>(length, 1, DebugManager::kMaxLineBytes);
    return clamped - 1;
}

// Seconds print with a decimal point whatever the process locale.
void FormatLine(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void FormatLine(char* buffer, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    StringObject::vsnPrintf(buffer, size, format, arguments);
    va_end(arguments);
}

// Buffered bytes must reach the file before its end is measured. The stream is left at the end, so
// readers seek for themselves afterwards. -1 stands for failure.
int64_t FileSize(std::FILE* file)
{
    if (std::fflush(file) != 0 || fseeko(file, 0, SEEK_END) != 0)
    {
        return -1;
    }
    return static_cast<int64_t>(ftello(file));
}
} // namespace

void DebugManager::SetServices(const Services& services)
{
    sServices = services;
}

const DebugManager::Services& DebugManager::GetServices()
{
    return sServices;
}

// The two strings must exist before a line is written or a filter set, because WriteLine and the
// filter setters dereference them without a check.
void DebugManager::Init()
{
    mTagMask = kAllTags;
    mBreakOnError = false;
    mScratchLine = StringObject::CreateFromCString("", GetPool());
    mFilterText = StringObject::CreateFromCString("", GetPool());
    mLineCount = 0;
    mUnwritten.clear();
    mSaidOnce.clear();
    mCurrentFrameSlot = 0;
    mFramesStarted = 0;
    mIndexFile.Reset();
    mLogFile.Reset();
}

void DebugManager::Shutdown()
{
    CloseLogFiles();
}

bool DebugManager::PathsSet() const
{
    return mIndexPath.Valid() && mLogPath.Valid();
}

// Switches to a new pair of files, or to none for null: "play" gives play.idx and play.log. The
// old files close first, since OpenLogFiles returns early while an index is open and would keep
// the old pair in use.
void DebugManager::SetDebugFileName(const char* basePath)
{
    CloseLogFiles();
    mOpenFailureReported = false;
    if (basePath == nullptr)
    {
        mIndexPath.Clear();
        mLogPath.Clear();
        return;
    }
    const std::string base(basePath);
    mIndexPath = StringObject::CreateFromStdString(base + ".idx", GetPool());
    mLogPath = StringObject::CreateFromStdString(base + ".log", GetPool());
    WriteUnwritten();
}

void DebugManager::WriteUnwritten()
{
    if (!PathsSet())
    {
        return;
    }
    // The list is emptied before the first write and WriteLine never refills it, so each held line
    // gets one attempt, in the order it was logged.
    for (const auto& [line, tag] : std::exchange(mUnwritten, {}))
    {
        WriteLine(line.c_str(), line.size(), tag);
    }
}

bool DebugManager::OpenLogFiles()
{
    if (mIndexFile)
    {
        return true;
    }
    if (!PathsSet())
    {
        return false;
    }
    // Append mode creates missing files, keeps earlier content and puts writes at the end wherever
    // a read has left the position.
    FileHandle index(std::fopen(mIndexPath->CString(), "ab+"));
    FileHandle log(std::fopen(mLogPath->CString(), "ab+"));
    if (!index || !log)
    {
        if (!mOpenFailureReported)
        {
            mOpenFailureReported = true;
            TVR_LOG_MESSAGE("Cannot open the debug log files %s: %s", mLogPath->CString(), std::strerror(errno));
        }
        return false;
    }
    mIndexFile = std::move(index);
    mLogFile = std::move(log);
    return true;
}

void DebugManager::CloseLogFiles()
{
    if (mIndexFile)
    {
        mIndexFile.Reset();
        mLogFile.Reset();
    }
}

void DebugManager::ClearLog()
{
    mLineCount = 0;
    mSaidOnce.clear();
    CloseLogFiles();
    for (const Handle<StringObject>* path : {&mIndexPath, &mLogPath})
    {
        if (path->Valid())
        {
            FileHandle truncated(std::fopen((*path)->CString(), "wb+"));
        }
    }
    mFilteredLines.clear();
}

uint64_t DebugManager::NowNanoseconds() const
{
    return TimeManager::Nanoseconds();
}

// Turns an event into a line such as "[12 (3.5)] Click: Play" for frame 12 at 3.5 seconds, then
// writes it or, while no paths are set, holds it.
void DebugManager::LogEvent(const char* text, DebugTag tag)
{
    const uint32_t tagValue = static_cast<uint32_t>(tag);
    uint32_t frame = 0;
    double seconds = 0.0;
    if (sServices.mFindTimeManager != nullptr)
    {
        const Handle<TimeManager> time = sServices.mFindTimeManager(GetPool());
        if (time.Valid())
        {
            frame = time->GetFrameCounter();
            seconds = time->RealTimeSecondsSinceStart();
        }
    }

    // Formatting is limited to kMaxLineBytes including the NUL, so the newline added later
    // replaces that NUL at worst, and the zeroed extra byte still ends the string.
    char line[kMaxLineBytes + 1] = {};
    const char* body = text != nullptr ? text : "";
    if (tag != DebugTag::None)
    {
        // A tag outside the table is written with no name rather than read past it.
        const char* name = tagValue < static_cast<uint32_t>(kDebugTagCount) ? DEBUG_TAG_NAMES[tagValue] : "";
        FormatLine(line, kMaxLineBytes, "[%d (%g)] %s: %s", static_cast<int>(frame), seconds, name, body);
    }
    else
    {
        FormatLine(line, kMaxLineBytes, "[%d (%g)] %s", static_cast<int>(frame), seconds, body);
    }
    // One event is always one line and one record.
    const size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i)
    {
        if (line[i] == '\n')
        {
            line[i] = ' ';
        }
    }
    line[length] = '\n';
    const size_t lineBytes = length + 1;
    if (!PathsSet())
    {
        if (mUnwritten.size() < kMaxUnwrittenLines)
        {
            mUnwritten.emplace_back(std::string(line, lineBytes), tagValue);
        }
    }
    else
    {
        WriteLine(line, lineBytes, tagValue);
    }
    if (tag == DebugTag::Error && mBreakOnError)
    {
        Break();
    }
}

void DebugManager::LogEventOnce(const char* text, DebugTag tag)
{
    const std::string body = text != nullptr ? text : "";
    // Past the bound every line is logged: a repeat is better than a problem left out.
    if (mSaidOnce.size() >= 4096 || mSaidOnce.insert(body).second)
    {
        LogEvent(body.c_str(), tag);
    }
}

// Stores one finished line, newline included, and adds it to the filtered rows if it passes. The
// count and the rows change only after both files took the write, so a failed line gets no row.
void DebugManager::WriteLine(const char* line, size_t lineBytes, uint32_t tagValue)
{
    bool written = false;
    uint64_t lineNumber = 0;
    if (PathsSet() && OpenLogFiles())
    {
        std::FILE* index = mIndexFile.Get();
        std::FILE* log = mLogFile.Get();
        // Other managers (the play-in-editor players) append to the same files, so the line number and
        // offset come from the files themselves, and each line is flushed for the others to see.
        const int64_t indexEnd = FileSize(index);
        const int64_t logEnd = FileSize(log);
        if (indexEnd >= 0 && logEnd >= 0)
        {
            unsigned char record[kRecordBytes];
            // The log's size before the write is where this line will begin. The record holds 8
            // bytes of offset, 2 of length and 2 of tag, the layout that ReadRecord and
            // RecomputeLogFilter parse.
            PutLittleEndian(record, static_cast<uint64_t>(logEnd), 8);
            PutLittleEndian(record + 8, lineBytes, 2);
            PutLittleEndian(record + 10, tagValue, 2);
            // The text goes first, so no record ever points at text that is not there.
            written = std::fwrite(line, 1, lineBytes, log) == lineBytes && std::fflush(log) == 0 &&
                      std::fwrite(record, 1, sizeof(record), index) == sizeof(record) && std::fflush(index) == 0;
            lineNumber = static_cast<uint64_t>(indexEnd) / kRecordBytes;
        }
        if (!written)
        {
            TVR_LOG_MESSAGE("Cannot write the debug log %s", mLogPath->CString());
        }
    }

    if (written)
    {
        mLineCount = lineNumber + 1;
        if (TagPasses(mTagMask, tagValue))
        {
            mScratchLine->Set(line, 0, static_cast<int>(lineBytes));
            if (mFilterText->Length() == 0 || mScratchLine->ContainsIgnoreCase(mFilterText))
            {
                mFilteredLines.push_back(lineNumber);
            }
        }
    }
}

void DebugManager::SetLogFilter(uint64_t mask)
{
    if (mask != mTagMask)
    {
        mTagMask = mask;
        RecomputeLogFilter();
    }
}

void DebugManager::SetLogFilterText(const char* text)
{
    const char* value = text != nullptr ? text : "";
    if (!mFilterText->EqualsIgnoreCase(value))
    {
        mFilterText->Set(value);
        RecomputeLogFilter();
    }
}

void DebugManager::ClearLogFilter()
{
    mTagMask = kAllTags;
    mFilteredLines.clear();
    mFilteredLines.reserve(mLineCount);
    for (uint64_t line = 0; line < mLineCount; ++line)
    {
        mFilteredLines.push_back(line);
    }
}

// Rebuilds the rows by reading the index from its start; an index that cannot be opened or rewound
// leaves them empty. The log itself is read only when there is filter text, and then only for
// records whose tag passes.
void DebugManager::RecomputeLogFilter()
{
    mFilteredLines.clear();
    if (!PathsSet() || !OpenLogFiles())
    {
        return;
    }
    std::FILE* index = mIndexFile.Get();
    // The C library requires a flush or seek when a stream turns from writing to reading, and
    // WriteLine leaves this one at its end.
    if (std::fflush(index) != 0 || fseeko(index, 0, SEEK_SET) != 0)
    {
        return;
    }
    const bool byText = mFilterText->Length() > 0;
    // Whole records in blocks: the index of a long session holds many thousands.
    constexpr size_t kBlockRecords = 1024;
    std::vector<unsigned char> block(kBlockRecords * kRecordBytes);
    char text[kMaxLineBytes] = {};
    uint64_t line = 0;
    for (;;)
    {
        const size_t got = std::fread(block.data(), kRecordBytes, kBlockRecords, index);
        // The line number advances even for records passed over, because it must stay the record's
        // position in the index.
        for (size_t i = 0; i < got; ++i, ++line)
        {
            const unsigned char* bytes = block.data() + i * kRecordBytes;
            Record record;
            record.mOffset = GetLittleEndian(bytes, 8);
            record.mLength = static_cast<uint16_t>(GetLittleEndian(bytes + 8, 2));
            record.mTag = static_cast<uint16_t>(GetLittleEndian(bytes + 10, 2));
            if (IsDamagedLength(record.mLength) || !TagPasses(mTagMask, record.mTag))
            {
                continue;
            }
            if (!byText)
            {
                mFilteredLines.push_back(line);
                continue;
            }
            const int count = ReadLineText(record, text);
            mScratchLine->Set(text, 0, count);
            if (mScratchLine->ContainsIgnoreCase(mFilterText))
            {
                mFilteredLines.push_back(line);
            }
        }
        // A short block means the end of the file or a read error. With exactly 1024 records the
        // first read is full and the second returns 0, which ends the loop.
        if (got < kBlockRecords)
        {
            break;
        }
        // ReadLineText moved only the log file; the index read position is untouched.
    }
}

bool DebugManager::ReadRecord(uint64_t line, Record& record)
{
    std::FILE* index = mIndexFile.Get();
    // The bound keeps line * kRecordBytes within a signed 64-bit offset. A number past the end of
    // the index passes this test and fails at the short read below.
    if (index == nullptr || line > static_cast<uint64_t>(INT64_MAX) / kRecordBytes)
    {
        return false;
    }
    unsigned char bytes[kRecordBytes];
    if (std::fflush(index) != 0 || fseeko(index, static_cast<off_t>(line * kRecordBytes), SEEK_SET) != 0 ||
        std::fread(bytes, 1, sizeof(bytes), index) != sizeof(bytes))
    {
        return false;
    }
    record.mOffset = GetLittleEndian(bytes, 8);
    record.mLength = static_cast<uint16_t>(GetLittleEndian(bytes + 8, 2));
    record.mTag = static_cast<uint16_t>(GetLittleEndian(bytes + 10, 2));
    return true;
}

// Copies the line without its newline and returns the byte count, 0 on failure. It adds no
// terminator, so callers that need one zero a buffer of kMaxLineBytes first.
int DebugManager::ReadLineText(const Record& record, char* buffer)
{
    std::FILE* log = mLogFile.Get();
    const int wanted = TextBytesOf(record.mLength);
    if (log == nullptr || wanted == 0 || record.mOffset > static_cast<uint64_t>(INT64_MAX))
    {
        return 0;
    }
    if (std::fflush(log) != 0 || fseeko(log, static_cast<off_t>(record.mOffset), SEEK_SET) != 0)
    {
        return 0;
    }
    // A damaged offset may point past the end: whatever is there is all there is.
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(wanted), log));
}

// Loads rows [first, end) of the filtered list into one of two windows, replacing what it held.
// Another window number, or missing paths, leaves both windows as they were.
void DebugManager::PreloadRange(int window, int first, int end)
{
    if (window != 0 && window != 1)
    {
        return;
    }
    if (!PathsSet())
    {
        return;
    }
    PreloadWindow& target = mWindows[static_cast<size_t>(window)];
    target.mEntries.clear();
    target.mFirstRow = first;
    target.mEndRow = end;
    if (!OpenLogFiles() || end <= first)
    {
        return;
    }
    // Rows below 0 hold nothing, so a window's entries start at its first row that is not negative.
    const int64_t start = std::max<int64_t>(first, 0);
    // Rows past the end of the filtered list get no entry: with 4 rows, a request for -2 to 10
    // loads rows 0 to 3, though the window still records -2 and 10 as its bounds.
    const int64_t stop = std::min<int64_t>(end, static_cast<int64_t>(mFilteredLines.size()));
    for (int64_t row = start; row < stop; ++row)
    {
        char text[kMaxLineBytes] = {};
        DebugLog entry;
        Record record;
        // A line the index no longer holds (the files were switched under the filter) keeps its row as
        // an empty entry, so later rows still find their own text.
        if (ReadRecord(mFilteredLines[static_cast<size_t>(row)], record))
        {
            ReadLineText(record, text);
            entry.mTag = static_cast<DebugTag>(record.mTag);
        }
        entry.mText = StringObject::CreateFromCString(text, GetPool());
        target.mEntries.push_back(std::move(entry));
    }
}

// Window 1 is searched before window 0, so it wins where both hold a row. A row inside a window's
// bounds but without a loaded entry falls through to the other.
const DebugManager::DebugLog* DebugManager::FindEntry(int row) const
{
    for (int window : {1, 0})
    {
        const PreloadWindow& source = mWindows[static_cast<size_t>(window)];
        if (row < source.mFirstRow || row >= source.mEndRow || row < 0)
        {
            continue;
        }
        // A window starting at row 10 holds row 12 at entry 2; one starting at -2 holds row 1 at
        // entry 1, because loading began at row 0.
        const int64_t entry = static_cast<int64_t>(row) - std::max<int64_t>(source.mFirstRow, 0);
        if (entry < static_cast<int64_t>(source.mEntries.size()))
        {
            return &source.mEntries[static_cast<size_t>(entry)];
        }
    }
    return nullptr;
}

// The text belongs to the preloaded entry, so use the pointer before that window is loaded again.
const char* DebugManager::GetLog(int row) const
{
    const DebugLog* entry = FindEntry(row);
    return entry != nullptr && entry->mText.Valid() ? entry->mText->CString() : kOutOfBounds;
}

DebugTag DebugManager::GetTag(int row) const
{
    const DebugLog* entry = FindEntry(row);
    return entry != nullptr ? entry->mTag : DebugTag::None;
}

int DebugManager::GetTotalLogCount()
{
    if (!PathsSet() || !OpenLogFiles())
    {
        return 0;
    }
    const int64_t size = FileSize(mIndexFile.Get());
    if (size <= 0)
    {
        return 0;
    }
    return static_cast<int>(std::min<int64_t>(size / kRecordBytes, INT_MAX));
}

DebugTag DebugManager::GetLogTagAbsolute(int line)
{
    Record record;
    if (line < 0 || !mIndexPath.Valid() || !OpenLogFiles() || !ReadRecord(static_cast<uint64_t>(line), record))
    {
        return DebugTag::None;
    }
    return static_cast<DebugTag>(record.mTag);
}

// The returned text lives in mScratchLine, which the next call, a logged line that passes the tag
// mask or a text filter run overwrites. Copy it to keep it.
const char* DebugManager::GetLogTextAbsolute(int line)
{
    Record record;
    if (line < 0 || !PathsSet() || !OpenLogFiles() || !ReadRecord(static_cast<uint64_t>(line), record))
    {
        return "";
    }
    char text[kMaxLineBytes] = {};
    const int count = ReadLineText(record, text);
    mScratchLine->Set(text, 0, count);
    return mScratchLine->CString();
}

// Takes over the other manager's switches and paths, so both append to the same files, each
// through its own handles. The files open later, at the first write or read that needs them.
void DebugManager::Duplicate(const Handle<DebugManager>& other)
{
    if (!other.Valid())
    {
        return;
    }
    mBreakOnError = other->mBreakOnError;
    mTagMask = other->mTagMask;
    mLineCount = other->mLineCount;
    CloseLogFiles();
    mOpenFailureReported = false;
    mIndexPath.Clear();
    mLogPath.Clear();
    if (other->mIndexPath.Valid())
    {
        mIndexPath = StringObject::CreateFromStdString(other->mIndexPath->GetStdString(), GetPool());
    }
    if (other->mLogPath.Valid())
    {
        mLogPath = StringObject::CreateFromStdString(other->mLogPath->GetStdString(), GetPool());
    }
    WriteUnwritten();
}

void DebugManager::Break()
{
    if (sServices.mPauseActions != nullptr)
    {
        sServices.mPauseActions(GetPool());
    }
    if (sPausePlayerCallback != nullptr)
    {
        sPausePlayerCallback();
    }
}

void DebugManager::SetPausePlayerCallback(PausePlayerCallback hook)
{
    sPausePlayerCallback = hook;
}

void DebugManager::StartFrame()
{
    mFrameStart = NowNanoseconds();
    // The slot about to be reused holds the oldest frame's samples once the ring has gone round,
    // so it is cleared before new ones arrive. The first frame after Init uses slot 1.
    mCurrentFrameSlot = (mCurrentFrameSlot + 1) % kSampleFrames;
    mSampleRing[static_cast<size_t>(mCurrentFrameSlot)].clear();
    // Only "fewer than 300 or not" matters from here on; stopping at the top keeps the count defined.
    if (mFramesStarted < INT32_MAX)
    {
        ++mFramesStarted;
    }
}

void DebugManager::EndFrame()
{
    mFrameEnd = NowNanoseconds();
}

// Opens a nested sample: the one on top of the stack becomes its parent, and an outermost sample
// gets parent 0. Each push needs a PopSample, which closes the newest.
void DebugManager::PushSample(const char* name)
{
    ProfileSample sample;
    if (sServices.mFindTimeManager != nullptr)
    {
        const Handle<TimeManager> time = sServices.mFindTimeManager(GetPool());
        if (time.Valid())
        {
            sample.mFrameNumber = time->GetFrameCounter();
        }
    }
    sample.mStart = NowNanoseconds();
    sample.mName = name;
    sample.mIdentifier = CreatePersistentIdentifier();
    sample.mParentIdentifier = mOpenSamples.empty() ? 0 : mOpenSamples.back().mIdentifier;
    mOpenSamples.push_back(sample);
}

void DebugManager::PopSample()
{
    if (mOpenSamples.empty())
    {
        TVR_LOG_MESSAGE("Profile sample popped without a matching push");
        return;
    }
    ProfileSample sample = mOpenSamples.back();
    mOpenSamples.pop_back();
    sample.mEnd = NowNanoseconds();
    // Samples are stored when they close, so a child comes before its parent, and one left open
    // across StartFrame lands in the later frame.
    mSampleRing[static_cast<size_t>(mCurrentFrameSlot)].push_back(sample);
}

void DebugManager::GetSamples(int frame, const std::vector<ProfileSample>** samples) const
{
    if (samples == nullptr)
    {
        return;
    }
    if (frame < 0 || frame >= kSampleFrames)
    {
        *samples = nullptr;
        return;
    }
    // Once the ring is full, frame 0 is the oldest: with 300 slots and current slot 1, frame 0
    // maps to slot 2 and frame 299 to slot 1. Before that, the frame number is the slot itself.
    const int slot = mFramesStarted < kSampleFrames ? frame : (frame + mCurrentFrameSlot + 1) % kSampleFrames;
    *samples = &mSampleRing[static_cast<size_t>(slot)];
}

Handle<DebugManager> FindDebugManager(int pool)
{
    if (sServices.mFindDebugManager == nullptr)
    {
        return Handle<DebugManager>();
    }
    return sServices.mFindDebugManager(pool);
}

namespace
{
void LogDebugEventV(int pool, DebugTag tag, const char* format, va_list arguments)
{
    const Handle<DebugManager> manager = FindDebugManager(pool);
    if (!manager.Valid())
    {
        return;
    }
    // The line is cut at this length anyway, so a longer text need not be formatted.
    char text[DebugManager::kMaxLineBytes] = {};
    StringObject::vsnPrintf(text, sizeof(text), format, arguments);
    manager->LogEvent(text, tag);
}
} // namespace

void LogDebugEvent(int pool, DebugTag tag, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogDebugEventV(pool, tag, format, arguments);
    va_end(arguments);
}

void LogAuthoringError(int pool, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogDebugEventV(pool, DebugTag::Error, format, arguments);
    va_end(arguments);
}

void ReportAuthoringErrorLine(const char* line)
{
    // The line is passed as an argument, not as the format, so a percent sign in it prints as it
    // stands.
    LogDebugEvent(DebugManager::kCurrentInstance, DebugTag::Error, "%s", line != nullptr ? line : "");
}

namespace
{
std::mutex sQueuedProblemsMutex;
std::vector<std::string> sQueuedProblems;
} // namespace

void QueueAuthoringProblem(const char* line)
{
    constexpr size_t kMaxQueued = 1024;
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(sQueuedProblemsMutex);
        if (sQueuedProblems.size() < kMaxQueued)
        {
            first = sQueuedProblems.empty();
            sQueuedProblems.emplace_back(line != nullptr ? line : "");
        }
    }
    // A sleeping editor draws no frame of its own accord: the frame that logs the problem must be woken, or the
    // Debug Log shows nothing until the pointer moves. Once per batch: the frame takes them all.
    if (first)
    {
        JobManager::WakeMainThread();
    }
}

void LogQueuedAuthoringProblems(int pool)
{
    std::vector<std::string> lines;
    {
        const std::lock_guard<std::mutex> lock(sQueuedProblemsMutex);
        // The swap takes the whole batch in one step, so the lock is not held while lines are
        // written to disk, and the emptied queue makes the next problem wake the main thread
        // again.
        lines.swap(sQueuedProblems);
    }
    const Handle<DebugManager> manager = lines.empty() ? Handle<DebugManager>() : FindDebugManager(pool);
    for (const std::string& line : lines)
    {
        if (manager.Valid())
        {
            manager->LogEventOnce(line.c_str(), DebugTag::Error);
        }
    }
}
} // namespace Tvr
