// Figures against their budgets: a benchmark times its iterations with a CBudgetClock and reports
// the mean beside the budget, so a run shows at once how much room each figure leaves.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Wall-clock time of the timed part of each iteration (Start/Stop around it; time between Stop and
// the next Start is not counted).
class CBudgetClock {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop() { total_ += std::chrono::steady_clock::now() - start_; }

    // Counters "ms" (mean per iteration), "budget_ms" and "of_budget" (ms / budget_ms; above 1 the
    // figure is over its budget).
    void Report(benchmark::State& state, double budgetMs) const
    {
        const double iterations = state.iterations() > 0 ? double(state.iterations()) : 1.0;
        const double ms = std::chrono::duration<double, std::milli>(total_).count() / iterations;
        ReportFigure(state, ms, budgetMs);
    }

    static void ReportFigure(benchmark::State& state, double ms, double budgetMs)
    {
        state.counters["ms"] = ms;
        state.counters["budget_ms"] = budgetMs;
        state.counters["of_budget"] = ms / budgetMs;
    }

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::duration total_{};
};

// A tenth of a 60 Hz frame: the time a whole rollback (load, then every re-simulated frame with
// its save) may take, so that the frame that triggers it still keeps its pace.
constexpr double kRollbackBudgetMs = 1000.0 / 60.0 / 10.0;
// One 60 Hz frame.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// From the program's start to its first presented frame.
constexpr double kStartUpBudgetMs = 500.0;
