// Variable lookup by canonical name in a 10,000-variable database, against a plain hash map from the
// same names to values.
#include "engine/core/ObjectTracker.h"
#include "engine/data/VariableDatabase.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kVariables = 10000;

// Canonical names of "Folder N/Variable N" variables; no "_" so each is its own canonical form.
const std::vector<std::string>& LookupNames()
{
    static const std::vector<std::string> sNames = []
    {
        std::vector<std::string> names;
        for (int i = 0; i < kVariables; ++i)
        {
            names.push_back("variable" + std::to_string(i));
        }
        return names;
    }();
    return sNames;
}

Tvr::Handle<Tvr::VariableDatabase>& Database()
{
    static Tvr::Handle<Tvr::VariableDatabase> sDatabase = []
    {
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        Tvr::Handle<Tvr::VariableDatabase> database(Tvr::ObjectTracker::CreateObject<Tvr::VariableDatabase>(pool));
        for (int i = 0; i < kVariables; ++i)
        {
            const std::string name = "Folder " + std::to_string(i % 50) + "/Variable " + std::to_string(i);
            database->Create(name.c_str(), i);
        }
        return database;
    }();
    return sDatabase;
}

void VariableLookupBaseline(benchmark::State& state)
{
    std::unordered_map<std::string, double> values;
    const std::vector<std::string>& names = LookupNames();
    for (int i = 0; i < kVariables; ++i)
    {
        values.emplace(names[i], i);
    }
    // 1 when every lookup found the value stored under its name.
    int64_t hits = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        const size_t index = i++ % kVariables;
        auto found = values.find(names[index]);
        const double value = found != values.end() ? found->second : -1.0;
        benchmark::DoNotOptimize(value);
        hits += value == static_cast<double>(index);
    }
    state.counters["checksum"] = static_cast<double>(hits == static_cast<int64_t>(state.iterations()));
}

void VariableLookupTavrel(benchmark::State& state)
{
    Tvr::VariableDatabase* database = Database().Get();
    const std::vector<std::string>& names = LookupNames();
    // 1 when every lookup found the value stored under its name.
    int64_t hits = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        const size_t index = i++ % kVariables;
        const uint64_t identifier = database->FindByNameOrPath(names[index].c_str());
        const double value = identifier != 0 ? database->Get(identifier) : -1.0;
        benchmark::DoNotOptimize(value);
        hits += value == static_cast<double>(index);
    }
    state.counters["checksum"] = static_cast<double>(hits == static_cast<int64_t>(state.iterations()));
}
} // namespace

BENCHMARK(VariableLookupBaseline)->Name("VariableLookup/Baseline");
BENCHMARK(VariableLookupTavrel)->Name("VariableLookup/Tavrel");
