// One benchmark executable for every folder. Families come in pairs, a baseline doing the plain work
// of the same size beside Tavrel's code ("Family/Baseline", "Family/Tavrel"); after the run this prints
// the ratio of the medians (or the means, without repetitions) of each pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Coloured only on a terminal, so that a saved run reads as plain text.
    explicit RatioReporter(bool colour) : ConsoleReporter(colour ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median")
            {
                continue;
            }
            std::string name = run.benchmark_name();
            const std::string suffix = aggregate ? "_median" : "";
            if (!suffix.empty() && name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            {
                name.erase(name.size() - suffix.size());
            }
            if (!aggregate && mSawAggregate)
            {
                continue;
            }
            mSawAggregate = mSawAggregate || aggregate;
            mTimes[name] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (Tavrel over Baseline):\n");
        for (const auto& [name, time] : mTimes)
        {
            const size_t at = name.find("/Tavrel");
            if (at == std::string::npos)
            {
                continue;
            }
            std::string baseline = name;
            baseline.replace(at, 7, "/Baseline");
            auto it = mTimes.find(baseline);
            if (it != mTimes.end() && it->second > 0)
            {
                std::printf("  %-60s %8.2fx\n", name.c_str(), time / it->second);
            }
        }
    }

private:
    std::map<std::string, double> mTimes;
    bool mSawAggregate = false;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    RatioReporter reporter(isatty(STDOUT_FILENO) != 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
