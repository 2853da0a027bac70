// The process CPU time per second of the game showing its splash in its
// frame loop (CMiniGameBase::runFor, paced by CScreen::flip), next to a bare
// SDL OpenGL window of the same size cleared and flipped in a loop of its
// own, as a plain SDL program does, and the ratio of the two. The cores used
// and the frames per second of both are printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "game/ksc.h"
#include "platform/kscommon/exception.h"
#include "platform/minigamelib/installed_minigame.h"
#include "screens/splash_screen.h"
#include "tests/support/game_home.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
const unsigned int WARM_UP_MS = 100;
const unsigned int SLICE_MS = 150;
// Ten slices and the warm-up fit in the splash's own time.
const int SLICES = 10;
static_assert(WARM_UP_MS + (SLICES + 1) * SLICE_MS < CSplashScreen::SHOW_MS, "the splash must outlast the slices");

double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct SLoad {
    std::vector<double> cores;
    std::vector<double> framesPerSecond;
};

SLoad bare;
SLoad game;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Measures slices of frames; frames(ms, count) runs ms of frames and counts
// them, false when the game ended.
template <class Frames> bool measure(benchmark::State& state, SLoad& load, Frames frames)
{
    unsigned int count = 0;
    if (!frames(WARM_UP_MS, count))
        return false;
    for (auto _ : state) {
        double cpu = cpuSeconds();
        auto wall = std::chrono::steady_clock::now();
        if (!frames(SLICE_MS, count))
            return false;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        load.cores.push_back((cpuSeconds() - cpu) / seconds);
        load.framesPerSecond.push_back(count / seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["cores"] = median(load.cores);
    state.counters["frames_per_s"] = median(load.framesPerSecond);
    return true;
}

void BM_BareWindow(benchmark::State& state)
{
    bool open = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (open) {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
        open = SDL_SetVideoMode(WIDTH, HEIGHT, 32, SDL_OPENGL) != nullptr;
    }
    if (!open) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    glClearColor(1, 1, 1, 1);
    measure(state, bare, [](unsigned int ms, unsigned int& count) {
        Uint32 start = SDL_GetTicks();
        for (count = 0; SDL_GetTicks() - start < ms; ++count) {
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapBuffers();
        }
        return true;
    });
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Once per process: start-up registers singletons that stay.
void BM_GameSplash(benchmark::State& state)
{
    zvtest::GameHome home;
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home.path() + "/");
    CKSC ksc;
    try {
        ksc.initVideo(WIDTH, HEIGHT, WIDTH, HEIGHT, 32, false, true);
        ksc.init(&installed, nullptr);
    } catch (const CException& e) {
        state.SkipWithError(e.obtenerDescripcion());
        return;
    }
    if (!measure(state, game, [&ksc](unsigned int ms, unsigned int& count) { return ksc.runFor(ms, count, 0); }))
        state.SkipWithError("the splash ended before the measure");
    ksc.finalize();
    ksc.deInitVideo();
}

BENCHMARK(BM_BareWindow)->Iterations(SLICES)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSplash)->Iterations(SLICES)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (bare.cores.size() != static_cast<size_t>(SLICES) || game.cores.size() != static_cast<size_t>(SLICES))
        return 1;
    double gameCores = median(game.cores);
    double bareCores = median(bare.cores);
    std::printf("CPU per second: game splash %.3f (%.0f frames/s) / bare SDL window %.3f (%.0f frames/s) = %.2f "
                "(median slices; target at most 1.5)\n",
                gameCores, median(game.framesPerSecond), bareCores, median(bare.framesPerSecond),
                gameCores / bareCores);
    return 0;
}
