#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "bench/bench_home.h"
#include "bench/bench_timing.h"
#include "bench/phase_meter.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"

// Helpers of the benchmark programs that draw in the OpenGL window.
namespace zvbench
{

// Seconds taken by one frame of draw on a cleared window, between two
// glFinish calls; the CPU seconds the process used meanwhile in *cpu, when
// given.
template <class Draw> double timeFrame(Draw draw, double* cpu = nullptr)
{
    zvtest::GLWindow::clear();
    glFinish();
    const double cpuStart = phaseCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu != nullptr)
        *cpu = phaseCpuSeconds() - cpuStart;
    return wall;
}

// Opens the OpenGL window (on X11 unless SDL_VIDEODRIVER says otherwise) and
// runs the benchmarks the command line asks for; false, with the reason on
// stderr, when no window opens.
inline bool runInWindow(int* argc, char** argv)
{
    useSourceTree();
    setenv("SDL_VIDEODRIVER", "x11", 0);
    try {
        zvtest::GLWindow::open();
    } catch (const CException& e) {
        std::fprintf(stderr, "no OpenGL window: %s", e.obtenerDescripcion());
        return false;
    }
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return true;
}

} // namespace zvbench
