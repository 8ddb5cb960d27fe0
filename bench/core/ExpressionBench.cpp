// Math expressions: compile-and-evaluate of a ten-term expression, and evaluation alone of a compiled
// one (the per-frame cost of a bound expression), against the same arithmetic written in C++.
#include "engine/core/ExpressionEvaluator.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Ten terms of the kind authors write in conditions and value fields.
constexpr const char* kExpression = "a*2 + b/4 - c*3 + a*b + 5 - c/2 + b*c + a + b%3 - c";

// The variables array holds the addresses of this object's own members, so a copy of Bindings
// would still point at the source's a, b and c. Keep the object in place and alive while an
// expression compiled from it is in use.
struct Bindings
{
    double a = 1.5;
    double b = 10.0;
    double c = -2.0;
    Tvr::te_variable variables[3] = {{"a", &a, Tvr::TE_VARIABLE, nullptr},
                                     {"b", &b, Tvr::TE_VARIABLE, nullptr},
                                     {"c", &c, Tvr::TE_VARIABLE, nullptr}};
};

// Follows kExpression term by term, with std::fmod for %, which C++ does not define for doubles.
// The default bindings give 3 + 2.5 + 6 + 15 + 5 + 1 - 20 + 1.5 + 1 + 2 = 17. Change both formulas
// together, or the checksums part.
double Direct(const Bindings& v)
{
    return v.a * 2 + v.b / 4 - v.c * 3 + v.a * v.b + 5 - v.c / 2 + v.b * v.c + v.a + std::fmod(v.b, 3) - v.c;
}

void ExpressionEvalBaseline(benchmark::State& state)
{
    Bindings bindings;
    double sum = 0;
    for (auto _ : state)
    {
        // Without this the compiler could treat the bindings as constant and work the formula out
        // once for the whole loop.
        benchmark::DoNotOptimize(bindings.a);
        sum += Direct(bindings);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["checksum"] = Direct(bindings);
}

void ExpressionEvalTavrel(benchmark::State& state)
{
    Bindings bindings;
    int error = 0;
    Tvr::te_expr* expression = Tvr::te_compile(kExpression, bindings.variables, 3, &error);
    // SkipWithError does not leave the function; the return is what keeps a null expression from
    // te_eval and te_free.
    if (expression == nullptr)
    {
        state.SkipWithError("expression did not compile");
        return;
    }
    double sum = 0;
    for (auto _ : state)
    {
        sum += Tvr::te_eval(expression);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["checksum"] = Tvr::te_eval(expression);
    Tvr::te_free(expression);
}

void ExpressionCompileTavrel(benchmark::State& state)
{
    Bindings bindings;
    double sum = 0;
    for (auto _ : state)
    {
        int error = 0;
        // Compiling and freeing inside the loop makes each pass pay for parsing as well as for one
        // evaluation.
        Tvr::te_expr* expression = Tvr::te_compile(kExpression, bindings.variables, 3, &error);
        sum += Tvr::te_eval(expression);
        Tvr::te_free(expression);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["checksum"] = Direct(bindings);
}
} // namespace

BENCHMARK(ExpressionEvalBaseline)->Name("ExpressionEval/Baseline");
BENCHMARK(ExpressionEvalTavrel)->Name("ExpressionEval/Tavrel");
BENCHMARK(ExpressionEvalBaseline)->Name("ExpressionCompileAndEval/Reference");
BENCHMARK(ExpressionCompileTavrel)->Name("ExpressionCompileAndEval/Tavrel");
