#pragma once
// Files of the game that cannot be used as they are: a package cut short, a file damaged or not in the form
// its kind reads. Each report is one log line naming the file and what is wrong, and is counted, so that a
// host can end a scripted run with an error while the game itself goes on without the file. Any thread.
//
// Files read only in part or not as stored (a project file, a flipbook or an audio set whose reading stopped at
// damage, a text database with bytes that are not text) are also kept on a list, so that nothing writes what
// was read over the file without the author's word: the host hears of each such read and is asked before such
// a write. The list is for the main thread.

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
void ReportFileProblem(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Reports made since the process started.
uint64_t GetFileProblemCount();

/* Files read only in part */
// What is said of a damaged file is one text naming it and what was lost or changed in the reading, without a
// closing full stop ("<path> is damaged; only its first 3 entries were read"); pool is the engine instance
// that read it.
using DamagedFileNotice = void (*)(int pool, const char* path, const char* description);
// True when what the writer holds may replace the damaged file. Unattended (a tool call, or while questions
// are held back) there is no one to ask: the host says why it refuses.
using DamagedFileQuestion = bool (*)(const char* path, const char* description, bool unattended);
// Either may be null: without a question every such write is refused.
void SetDamagedFileHandlers(DamagedFileNotice notice, DamagedFileQuestion question);
// "<path> is damaged; only its first <read> <unit> were read": the one text for every file read in part.
std::string DescribeDamagedFile(const char* path, int32_t read, const char* unit);
// Logs the description, puts the file on the list and tells the host.
void NoteDamagedFile(int pool, const char* path, int32_t read, const char* unit);
// The same for damage said in its own words (a file read whole but with bytes replaced, or holding entries
// its reader does not know, which a write would drop).
void NoteDamagedFile(int pool, const char* path, const std::string& description);
// The file was read whole, or written: off the list.
void NoteWholeFile(const char* path);
// An engine instance goes: the files only it read in part are off the list (another may hold the path now).
void ForgetDamagedFilesOf(int pool);
// What was said of a listed file; empty for a file not on the list.
std::string GetDamagedFileDescription(const char* path);
// Whether a writer may put what it holds over the file at path: yes for a file not on the list; for a
// listed one the host's question decides, and a file allowed is taken off the list. A refusal while questions
// are held back is kept for TakeDamagedFileRefusals.
bool MayWriteOverDamagedFile(const char* path);
// While held, writes over damaged files are refused as unattended ones (nobody is there to answer).
void HoldBackDamagedFileQuestions(bool hold);
// The descriptions of the files refused while held back since the last call, oldest first.
std::vector<std::string> TakeDamagedFileRefusals();
} // namespace Tvr

#define TVR_REPORT_FILE_PROBLEM(format, ...)                                                                           \
    ::Tvr::ReportFileProblem(__FILE__, __LINE__, format __VA_OPT__(, ) __VA_ARGS__)
