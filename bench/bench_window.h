#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "bench/bench_home.h"
#include "bench/bench_timing.h"
#include "bench/phase_meter.h"
#include "bench/reference_window.h"
#include "media/frame_cache.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"

// Helpers of the benchmark programs that draw in the game's window.
namespace zvbench
{

const int WINDOW_WIDTH = REFERENCE_WIDTH;
const int WINDOW_HEIGHT = REFERENCE_HEIGHT;

// A frame as the frame loop draws and shows it, without the loop's wait
// (CScreen::beginFrame and CScreen::flip): the draws are recorded, the
// frame cache draws what differs from the frame shown, and the frame is
// swapped in unless the cache showed it itself. False when nothing differed
// (nothing was drawn or shown).
template <class Draw> bool recordedFrame(Draw draw)
{
    CScreen::getInstance()->beginFrame();
    draw();
    CFrameCache* cache = CFrameCache::getInstance();
    if (!cache->finish())
        return false;
    if (!cache->presented())
        SDL_GL_SwapBuffers();
    return true;
}

// A frame the simplest fast way: in the references' own drawing state,
// cleared, drawn straight to GL, swapped.
template <class Draw> void directFrame(Draw draw)
{
    referenceDrawingState();
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    SDL_GL_SwapBuffers();
}

// The frame being drawn, RGB rows bottom up.
inline std::vector<unsigned char> readFrame()
{
    std::vector<unsigned char> pixels(static_cast<size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixels of two frames (readFrame) that differ by more than tolerance
// in a channel.
inline long differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance = 2)
{
    long count = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        for (size_t k = i; k < i + 3; ++k)
            if (std::abs(a[k] - b[k]) > tolerance) {
                ++count;
                break;
            }
    return count;
}

// The game's frame of draw, drawn whole by the frame cache, read back and
// shown.
template <class Draw> std::vector<unsigned char> gameFrame(Draw draw)
{
    CScreen::getInstance()->beginFrame();
    draw();
    CFrameCache* cache = CFrameCache::getInstance();
    cache->flush();
    std::vector<unsigned char> pixels = readFrame();
    cache->finish();
    SDL_GL_SwapBuffers();
    return pixels;
}

// Whether the reference draws what the game does: a frame of each, the
// reference's right after the game's (in the state the game leaves), are
// compared pixel by pixel; says so on stdout when they differ.
template <class Draw, class Reference> bool drawsAlike(const char* name, Draw draw, Reference reference)
{
    const std::vector<unsigned char> game = gameFrame(draw);
    referenceDrawingState();
    glClear(GL_COLOR_BUFFER_BIT);
    reference();
    const long differing = differingPixels(game, readFrame());
    SDL_GL_SwapBuffers();
    if (differing != 0)
        std::printf("%s: the reference's frame differs from the game's in %ld pixels\n", name, differing);
    return differing == 0;
}

// Seconds a frame takes, between two glFinish calls; the CPU seconds the
// process used meanwhile in *cpu, when given.
template <class Frame> double timeFrame(Frame frame, double* cpu = nullptr)
{
    glFinish();
    const double cpuStart = phaseCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    frame();
    glFinish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu != nullptr)
        *cpu = phaseCpuSeconds() - cpuStart;
    return wall;
}

// Opens the game's window through CScreen, as the game does (on X11 unless
// SDL_VIDEODRIVER says otherwise, drawn at scale 1), and runs the
// benchmarks the command line asks for; false, with the reason on stderr,
// when no window opens.
inline bool runInWindow(int* argc, char** argv)
{
    useSourceTree();
    setenv("SDL_VIDEODRIVER", "x11", 0);
    try {
        CScreen::getInstance()->init(WINDOW_WIDTH, WINDOW_HEIGHT, 32, false, true);
        CScreen::getInstance()->setScaleFrom(WINDOW_WIDTH, WINDOW_HEIGHT);
    } catch (const CException& e) {
        std::fprintf(stderr, "no OpenGL window: %s", e.obtenerDescripcion());
        return false;
    }
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return true;
}

} // namespace zvbench
