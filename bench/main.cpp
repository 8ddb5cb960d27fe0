// One benchmark executable for every folder. Families come in pairs: Tavrel's code ("Family/Tavrel")
// beside a baseline doing the plain work of the same size ("Family/Baseline"), or, where no plain code
// does the same work, a reference that only proves the checksum ("Family/Reference").
//
// Every family runs in a process of its own: the program lists the selected benchmarks, then starts
// itself once per family with a filter naming that family's cases. So no family sees the allocator,
// caches, engine instances or object tables another one left behind. Each family's process starts (and
// ends) one thread before it measures anything: the C and C++ runtimes take single-thread fast paths
// until the first thread exists, and a game always has several.
//
// After the last family this prints, for every case, the median with the min-max of the repetitions
// (time per item as well where the case reports its items), the ratio of medians Tavrel over Baseline
// with the range of the per-repetition ratios, and checks that every Tavrel case's checksum agrees with
// its baseline's or reference's. A disagreement, a failed case or a failed family exits non-zero.
// Each family's process keeps the memory it frees, so that repeated work meets a warm heap.
#include "bench/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr const char* kResultsFlag = "--tvr_results=";
constexpr const char* kOneProcessFlag = "--tvr_one_process";
// Google Benchmark's own aggregates-only flags would keep the repetitions from this program's reporter:
// they are taken here and only thin out the console table.
constexpr const char* kAggregateFlags[] = {"--benchmark_report_aggregates_only", "--benchmark_display_aggregates_only"};
bool gConsoleAggregatesOnly = false;

// What one family's process hands back: one line per repetition of each case.
struct Sample
{
    std::string name;
    double nanoseconds = 0.0;
    double checksum = NAN;
    double items = 0.0;
    bool failed = false;
};

// Writes every repetition of every case to the results file; the console shows the usual table.
class SampleReporter : public benchmark::ConsoleReporter
{
public:
    SampleReporter(bool colour, std::FILE* out) : ConsoleReporter(colour ? OO_Defaults : OO_Tabular), mOut(out) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
        {
            if (!gConsoleAggregatesOnly || run.run_type == Run::RT_Aggregate)
            {
                shown.push_back(run);
            }
        }
        if (!shown.empty())
        {
            ConsoleReporter::ReportRuns(shown);
        }
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || mOut == nullptr)
            {
                continue;
            }
            const double nanoseconds =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto counter = [&](const char* key)
            {
                auto found = run.counters.find(key);
                return found != run.counters.end() ? static_cast<double>(found->second) : NAN;
            };
            std::fprintf(mOut, "%s\t%.17g\t%.17g\t%.17g\t%d\n", run.benchmark_name().c_str(), nanoseconds,
                         counter("checksum"), counter("items"), run.error_occurred ? 1 : 0);
        }
        std::fflush(mOut);
    }

private:
    std::FILE* mOut;
};

std::string FamilyOf(const std::string& name)
{
    return name.substr(0, name.find('/'));
}

// "Family/Tavrel/threads:4" -> "Tavrel"
std::string RoleOf(const std::string& name)
{
    const size_t start = name.find('/');
    if (start == std::string::npos)
    {
        return "";
    }
    const size_t end = name.find('/', start + 1);
    return name.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

std::string WithRole(const std::string& name, const std::string& role)
{
    const size_t start = name.find('/');
    const size_t end = name.find('/', start + 1);
    return name.substr(0, start + 1) + role + (end == std::string::npos ? "" : name.substr(end));
}

std::string EscapeRegex(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (std::strchr(".[]{}()*+?^$|\\", c) != nullptr)
        {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string SelfPath(const char* argv0)
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(argv0);
}

// Runs the program again with the arguments; the child's standard output goes to ours, or into text.
// A scratch folder, when given, is the child's temporary folder.
int RunSelf(const std::string& self, const std::vector<std::string>& arguments, std::string* text,
            const std::string& scratch = std::string())
{
    Tvr::Bench::ChildOptions options;
    options.output = text;
    if (!scratch.empty())
    {
        options.environment.emplace_back("TMPDIR", scratch);
    }
    return Tvr::Bench::RunChild(self, arguments, options);
}

double Median(std::vector<double> values)
{
    if (values.empty())
    {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string FormatTime(double nanoseconds)
{
    char text[32];
    if (std::isnan(nanoseconds))
    {
        return "-";
    }
    if (nanoseconds >= 1e6)
    {
        std::snprintf(text, sizeof(text), "%.3g ms", nanoseconds / 1e6);
    }
    else if (nanoseconds >= 1e3)
    {
        std::snprintf(text, sizeof(text), "%.3g us", nanoseconds / 1e3);
    }
    else
    {
        std::snprintf(text, sizeof(text), "%.3g ns", nanoseconds);
    }
    return text;
}

struct Case
{
    std::vector<double> times;
    std::vector<double> checksums;
    double items = NAN;
    bool failed = false;
};

// Every repetition of both cases produced one and the same checksum.
bool SameChecksums(const Case& variant, const Case& baseline)
{
    if (baseline.checksums.empty())
    {
        return false;
    }
    const double expected = baseline.checksums.front();
    auto same = [expected](double checksum) { return checksum == expected; };
    return std::all_of(variant.checksums.begin(), variant.checksums.end(), same) &&
           std::all_of(baseline.checksums.begin(), baseline.checksums.end(), same);
}

// Prints the summary; returns false when a case failed or a checksum disagrees.
bool Summarise(const std::vector<Sample>& samples)
{
    std::map<std::string, Case> cases;
    std::vector<std::string> order;
    for (const Sample& sample : samples)
    {
        auto [it, added] = cases.try_emplace(sample.name);
        if (added)
        {
            order.push_back(sample.name);
        }
        it->second.times.push_back(sample.nanoseconds);
        it->second.checksums.push_back(sample.checksum);
        it->second.items = sample.items;
        it->second.failed = it->second.failed || sample.failed;
    }

    bool ok = true;
    std::printf("\nMedian [min - max] of the repetitions, per iteration and per item; Tavrel over Baseline:\n");
    for (const std::string& name : order)
    {
        const Case& entry = cases[name];
        const double median = Median(entry.times);
        const auto [low, high] = std::minmax_element(entry.times.begin(), entry.times.end());
        char times[160];
        std::snprintf(times, sizeof(times), "%-48s %s [%s - %s]", name.c_str(), FormatTime(median).c_str(),
                      FormatTime(*low).c_str(), FormatTime(*high).c_str());
        std::string line = times;
        if (entry.items > 0)
        {
            std::snprintf(times, sizeof(times), "  %s/item", FormatTime(median / entry.items).c_str());
            line += times;
        }
        if (RoleOf(name) == "Tavrel")
        {
            const Case* baseline = nullptr;
            for (const char* role : {"Baseline", "Reference"})
            {
                auto found = cases.find(WithRole(name, role));
                if (found != cases.end())
                {
                    baseline = &found->second;
                    if (std::strcmp(role, "Baseline") == 0)
                    {
                        // Repetitions pair up by their index: interleaving ran them side by side.
                        std::vector<double> ratios;
                        for (size_t i = 0; i < std::min(entry.times.size(), baseline->times.size()); ++i)
                        {
                            ratios.push_back(entry.times[i] / baseline->times[i]);
                        }
                        const auto [rlow, rhigh] = std::minmax_element(ratios.begin(), ratios.end());
                        char ratio[96];
                        std::snprintf(ratio, sizeof(ratio), "  %.2fx [%.2f - %.2f]", median / Median(baseline->times),
                                      ratios.empty() ? NAN : *rlow, ratios.empty() ? NAN : *rhigh);
                        line += ratio;
                    }
                }
            }
            if (baseline == nullptr)
            {
                line += "  (no baseline)";
            }
            else if (!SameChecksums(entry, *baseline))
            {
                line += "  CHECKSUM DIFFERS";
                ok = false;
            }
        }
        if (entry.failed)
        {
            line += "  FAILED";
            ok = false;
        }
        std::printf("%s\n", line.c_str());
    }
    return ok;
}

std::vector<Sample> ReadSamples(const std::string& path)
{
    std::vector<Sample> samples;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        Sample sample;
        std::string value;
        std::getline(fields, sample.name, '\t');
        std::getline(fields, value, '\t');
        sample.nanoseconds = std::strtod(value.c_str(), nullptr);
        std::getline(fields, value, '\t');
        sample.checksum = std::strtod(value.c_str(), nullptr);
        std::getline(fields, value, '\t');
        sample.items = std::strtod(value.c_str(), nullptr);
        std::getline(fields, value, '\t');
        sample.failed = value == "1";
        samples.push_back(sample);
    }
    return samples;
}

// Measures one family (or, with --tvr_one_process, all of them) in this process.
int RunHere(int argc, char** argv, const char* resultsPath)
{
    // Leaves the runtimes' single-thread fast paths behind for good before anything is timed.
    std::thread([] {}).join();
    // Large blocks come from the heap and freed memory stays with the process, as in a game that has
    // run a while: otherwise every block above 32 MiB is mapped afresh, and each repetition pays its
    // first touch of every page again.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    std::FILE* out = resultsPath != nullptr ? std::fopen(resultsPath, "w") : nullptr;
    SampleReporter reporter(isatty(STDOUT_FILENO) != 0, out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (out != nullptr)
    {
        std::fclose(out);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments;
    std::string filter;
    const char* resultsPath = nullptr;
    bool oneProcess = false;
    std::vector<char*> kept{argv[0]};
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind(kResultsFlag, 0) == 0)
        {
            resultsPath = argv[i] + std::strlen(kResultsFlag);
            continue;
        }
        if (argument == kOneProcessFlag)
        {
            oneProcess = true;
            continue;
        }
        bool aggregateFlag = false;
        for (const char* flag : kAggregateFlags)
        {
            if (argument.rfind(flag, 0) == 0)
            {
                const std::string value = argument.substr(std::strlen(flag));
                gConsoleAggregatesOnly = value.empty() || value == "=true" || value == "=1";
                aggregateFlag = true;
            }
        }
        if (aggregateFlag)
        {
            // Passed on in this program's own form.
            if (gConsoleAggregatesOnly)
            {
                arguments.push_back("--tvr_console_aggregates_only");
            }
            continue;
        }
        if (argument == "--tvr_console_aggregates_only")
        {
            gConsoleAggregatesOnly = true;
            continue;
        }
        // Listing, help and one-process runs need no families of their own.
        if (argument.rfind("--benchmark_list_tests", 0) == 0 || argument == "--help")
        {
            oneProcess = true;
        }
        kept.push_back(argv[i]);
        if (argument.rfind("--benchmark_filter=", 0) == 0)
        {
            filter = argument.substr(std::strlen("--benchmark_filter="));
        }
        else
        {
            arguments.push_back(argument);
        }
    }
    kept.push_back(nullptr);
    int keptCount = static_cast<int>(kept.size()) - 1;
    if (resultsPath != nullptr || oneProcess)
    {
        if (oneProcess && resultsPath == nullptr)
        {
            // Still summarised, from a file of our own.
            char pattern[] = "/tmp/tvr-bench-XXXXXX";
            const int fd = mkstemp(pattern);
            if (fd < 0)
            {
                return 1;
            }
            close(fd);
            const int status = RunHere(keptCount, kept.data(), pattern);
            const std::vector<Sample> samples = ReadSamples(pattern);
            std::remove(pattern);
            return status != 0 || (!samples.empty() && !Summarise(samples)) ? 1 : status;
        }
        return RunHere(keptCount, kept.data(), resultsPath);
    }

    const std::string self = SelfPath(argv[0]);
    std::string listing;
    std::vector<std::string> listArguments{"--benchmark_list_tests=true"};
    if (!filter.empty())
    {
        listArguments.push_back("--benchmark_filter=" + filter);
    }
    if (RunSelf(self, listArguments, &listing) != 0)
    {
        std::fprintf(stderr, "tvr_bench: could not list the benchmarks\n");
        return 1;
    }
    std::vector<std::string> families;
    std::map<std::string, std::string> patterns;
    std::istringstream lines(listing);
    for (std::string name; std::getline(lines, name);)
    {
        if (name.empty())
        {
            continue;
        }
        const std::string family = FamilyOf(name);
        std::string& pattern = patterns[family];
        if (pattern.empty())
        {
            families.push_back(family);
        }
        pattern += (pattern.empty() ? "" : "|") + EscapeRegex(name);
    }

    char folder[] = "/tmp/tvr-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        return 1;
    }
    std::vector<Sample> samples;
    bool ok = true;
    for (const std::string& family : families)
    {
        const std::string results = std::string(folder) + "/" + family + ".tsv";
        std::vector<std::string> familyArguments = arguments;
        familyArguments.push_back("--benchmark_filter=^(" + patterns[family] + ")$");
        familyArguments.push_back(kResultsFlag + results);
        // The family's scratch files go into a folder of its own, removed whatever way the family ended.
        const std::string scratch = std::string(folder) + "/" + family + ".tmp";
        std::error_code error;
        std::filesystem::create_directory(scratch, error);
        const int status = RunSelf(self, familyArguments, nullptr, error ? std::string() : scratch);
        std::filesystem::remove_all(scratch, error);
        if (status != 0)
        {
            std::fprintf(stderr, "tvr_bench: family %s exited with status %d\n", family.c_str(), status);
            ok = false;
        }
        const std::vector<Sample> familySamples = ReadSamples(results);
        samples.insert(samples.end(), familySamples.begin(), familySamples.end());
        std::remove(results.c_str());
    }
    rmdir(folder);
    ok = Summarise(samples) && ok;
    return ok ? 0 : 1;
}
