#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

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

// The middle value (the upper one of an even count); values must not be empty.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace zvbench
