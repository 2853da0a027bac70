#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

// Timing helpers the benchmark programs share.
namespace zvbench
{

// CPU seconds the process has used, in all its threads (the renderer's too).
inline double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
