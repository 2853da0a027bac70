#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

// Timing helpers the benchmark programs share.
namespace zvbench
{

// Seconds the action takes.
template <typename Action> double timed(Action action)
{
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct SSpread {
    double min = 0, median = 0, max = 0;
};

// The least, middle and greatest values; zeros for none.
inline SSpread spread(std::vector<double> values)
{
    SSpread s;
    std::sort(values.begin(), values.end());
    if (!values.empty())
        s = {values.front(), values[values.size() / 2], values.back()};
    return s;
}

// Runs a and b (each returns the seconds it took) once per iteration, the
// first of the two taking turns, so that a busy machine slows both alike;
// appends their times to aTimes and bTimes and reports a's as the
// iteration's time.
template <typename A, typename B>
void timeInTurn(benchmark::State& state, A a, B b, std::vector<double>& aTimes, std::vector<double>& bTimes)
{
    bool aFirst = true;
    for (auto _ : state) {
        double aTime, bTime;
        if (aFirst) {
            aTime = a();
            bTime = b();
        } else {
            bTime = b();
            aTime = a();
        }
        aFirst = !aFirst;
        aTimes.push_back(aTime);
        bTimes.push_back(bTime);
        state.SetIterationTime(aTime);
    }
}

} // namespace zvbench
