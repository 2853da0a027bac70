// Start-up of the game (window, CKSC::init and the first painted frame) next
// to a bare SDL OpenGL window opened, cleared and flipped, in one process,
// and the ratio of the two.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <SDL/SDL.h>

#include "bench/bench_timing.h"
#include "game/ksc.h"
#include "platform/minigamelib/installed_minigame.h"
#include "tests/support/game_home.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Opens a bare OpenGL window, clears and flips it once; returns the seconds
// taken, or a negative value when the window does not open.
double bareWindow()
{
    auto start = std::chrono::steady_clock::now();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
        return -1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(WIDTH, HEIGHT, 32, SDL_OPENGL) == nullptr)
        return -1;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    double taken = seconds(start);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return taken;
}

std::vector<double> bareTimes;
double startupTime = -1;

void BM_BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        double taken = bareWindow();
        if (taken < 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        bareTimes.push_back(taken);
        state.SetIterationTime(taken);
    }
}

// Once per process: start-up registers singletons that stay.
void BM_GameStartup(benchmark::State& state)
{
    zvtest::GameHome home;
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home.path() + "/");
    CKSC game;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        game.initVideo(WIDTH, HEIGHT, WIDTH, HEIGHT, 32, false, true);
        game.init(&installed, nullptr);
        game.run(1);
        game.clearVideo();
        game.paint(nullptr);
        game.paintVideo();
        glFinish();
        startupTime = seconds(start);
        state.SetIterationTime(startupTime);
    }
    game.finalize();
    game.deInitVideo();
}

// The bare windows first (one warm-up opening the GL driver is not counted).
BENCHMARK(BM_BareWindow)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (bareWindow() < 0) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (bareTimes.empty() || startupTime < 0)
        return 1;
    double bare = zvbench::median(bareTimes);
    std::printf("start-up %.1f ms / bare window %.1f ms (median) = %.2f (target at most 2)\n", startupTime * 1000,
                bare * 1000, startupTime / bare);
    return 0;
}
