// Reading a text database file (whole, and with a long run of bad bytes at its end) and scanning marked-up
// text, each against a plain pass over the same bytes: splitting the file into lines, and finding every '<'
// of the text.
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextMarkup.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kKeys = 10000;
constexpr int kDamagedKeys = 1000;
constexpr size_t kMarkupBytes = 100 * 1024;

// Builds 10,000 entries with the things a loader has to deal with: 20 chapter headings between
// blank lines (entry 500 opens with "### Chapter 1"), a two-byte UTF-8 letter, escaped quotes, and
// a trailing ## remark on every seventh entry. Keys are unique, so the number of entries is also
// the number of keys.
const std::string& DatabaseFile()
{
    static const std::string sFile = []
    {
        std::string file;
        for (int i = 0; i < kKeys; ++i)
        {
            if (i % 500 == 0)
            {
                file += "\n### Chapter " + std::to_string(i / 500) + "\n\n";
            }
            file += "dialog.line" + std::to_string(i) + "=Line " + std::to_string(i) +
                    " of the story, with caf\xC3\xA9 and a \\\"quote\\\"";
            file += i % 7 == 0 ? " ## spoken by the narrator\n" : "\n";
        }
        return file;
    }();
    return sFile;
}

// Repeats a piece with eleven '<' for as long as it fits in kMarkupBytes, then adds the closing
// words, which may go a few bytes past that limit. Ending on plain text matters: the scan case
// takes the end of its last record as the checksum and compares it with the text's length.
const std::string& MarkedUpText()
{
    static const std::string sText = []
    {
        const std::string piece =
            "Hello <color=red>traveller</color>, the <b>gate</b> opens at <var=\"Hour\"> "
            "o'clock.<wait=0.5> <size=1.5><i>Hurry</i></size> \xE2\x80\x94 d\xC3\xA9j\xC3\xA0 vu!<p>\n";
        std::string text;
        while (text.size() + piece.size() <= kMarkupBytes)
        {
            text += piece;
        }
        text += "The end.";
        return text;
    }();
    return sText;
}

void TextDatabaseLoadBaseline(benchmark::State& state)
{
    const std::string& file = DatabaseFile();
    int64_t checksum = 0;
    for (auto _ : state)
    {
        std::vector<std::string> lines;
        const char* text = file.data();
        const size_t length = file.size();
        // Walks from line feed to line feed. In "a=1\n\n# x\n" the first line is kept, the second
        // has end equal to start and is dropped, and the third is dropped for its '#'. A last line
        // without a feed ends at length; start then becomes length + 1, which still stops the
        // loop.
        for (size_t start = 0; start < length;)
        {
            const void* feed = std::memchr(text + start, '\n', length - start);
            const size_t end = feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - text) : length;
            if (end > start && text[start] != '#')
            {
                lines.emplace_back(text + start, end - start);
            }
            start = end + 1;
        }
        // Headings and blank lines are left out above, so this is 10,000, one for each entry, to
        // be set against the key count of the database case.
        checksum = static_cast<int64_t>(lines.size());
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["items"] = kKeys;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void TextDatabaseLoadTavrel(benchmark::State& state)
{
    const std::string& file = DatabaseFile();
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::TextDatabase> database(Tvr::ObjectTracker::CreateObject<Tvr::TextDatabase>(pool));
    int64_t checksum = 0;
    for (auto _ : state)
    {
        // The database is made once outside the loop; what is timed is the load, the key list and
        // one lookup of a key from the middle of the file.
        database->LoadText(file.data(), static_cast<int32_t>(file.size()));
        checksum = static_cast<int64_t>(database->GetKeyList().size());
        benchmark::DoNotOptimize(database->GetText("dialog.line5000"));
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["items"] = kKeys;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// A file cut short by a crash before its data reached the disk: whole entries, then range(0) zero bytes.
std::string DamagedDatabaseFile(int64_t zeroBytes)
{
    std::string file;
    for (int i = 0; i < kDamagedKeys; ++i)
    {
        file += "dialog.line" + std::to_string(i) + "=Line " + std::to_string(i) + " of the story\n";
    }
    // The zeros follow the last line feed, so they form one long final line with no feed of its
    // own. The string now holds embedded zeros: pass it on with its size, because a C string read
    // would end at the first of them.
    file.append(static_cast<size_t>(zeroBytes), '\0');
    return file;
}

// Takes the log lines of the damaged loads and drops them.
void QuietLine(const char*) {}

void TextDatabaseDamagedReference(benchmark::State& state)
{
    const std::string file = DamagedDatabaseFile(state.range(0));
    int64_t checksum = 0;
    for (auto _ : state)
    {
        // One pass over the bytes: the lines that hold an '=' are the entries.
        int64_t keys = 0;
        bool equals = false;
        for (const char c : file)
        {
            // The flag stays set from the first '=' to the line feed, so a line with several still
            // counts once. The zero tail has neither '=' nor feed and adds nothing: the result is
            // 1,000 for either tail length.
            equals = equals || c == '=';
            if (c == '\n')
            {
                keys += equals ? 1 : 0;
                equals = false;
            }
        }
        checksum = keys;
        benchmark::DoNotOptimize(keys);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["items"] = static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void TextDatabaseDamagedTavrel(benchmark::State& state)
{
    const std::string file = DamagedDatabaseFile(state.range(0));
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::TextDatabase> database(Tvr::ObjectTracker::CreateObject<Tvr::TextDatabase>(pool));
    // Every load reports the damage once: not timed into the terminal.
    Tvr::SetLogCallbacks(QuietLine, nullptr);
    int64_t checksum = 0;
    for (auto _ : state)
    {
        database->LoadText(file.data(), static_cast<int32_t>(file.size()));
        checksum = static_cast<int64_t>(database->GetKeyList().size());
        benchmark::DoNotOptimize(database->GetDamagedLines().data());
    }
    // The callback is global to the program, so it is taken out again before other cases run.
    Tvr::SetLogCallbacks(nullptr, nullptr);
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["items"] = static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void MarkupScanBaseline(benchmark::State& state)
{
    const std::string& text = MarkedUpText();
    int64_t checksum = 0;
    for (auto _ : state)
    {
        const char* bytes = text.c_str();
        // The length is measured inside the loop on purpose: Scan is handed a bare C string too,
        // without a length.
        const size_t length = std::strlen(bytes);
        int64_t brackets = 0;
        // The count passed to memchr is what remains after at. When the '<' found is the last
        // byte, ++at moves to the end, 0 bytes remain and memchr returns null, so nothing past the
        // text is read.
        for (const char* at = bytes;
             (at = static_cast<const char*>(std::memchr(at, '<', length - (at - bytes)))) != nullptr; ++at)
        {
            ++brackets;
        }
        benchmark::DoNotOptimize(brackets);
        checksum = static_cast<int64_t>(length);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void MarkupScanTavrel(benchmark::State& state)
{
    const std::string& text = MarkedUpText();
    // Kept outside the loop, so that one vector serves all the scans.
    std::vector<Tvr::MarkupSpanRecord> records;
    int64_t checksum = 0;
    for (auto _ : state)
    {
        Tvr::TextMarkup::Scan(text.c_str(), records);
        // The last run ends at the text's last byte.
        checksum = records.empty() ? 0 : records.back().end;
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
} // namespace

BENCHMARK(TextDatabaseLoadBaseline)->Name("TextDatabaseLoad/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextDatabaseLoadTavrel)->Name("TextDatabaseLoad/Tavrel")->Unit(benchmark::kMicrosecond);
// The two tail lengths show how the cost grows: from 100,000 to 400,000 zero bytes, time
// proportional to the tail rises at most fourfold, while quadratic time would head for
// sixteenfold.
BENCHMARK(TextDatabaseDamagedReference)
    ->Name("TextDatabaseDamaged/Reference")
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TextDatabaseDamagedTavrel)
    ->Name("TextDatabaseDamaged/Tavrel")
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MarkupScanBaseline)->Name("MarkupScan/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(MarkupScanTavrel)->Name("MarkupScan/Tavrel")->Unit(benchmark::kMicrosecond);
