// The process CPU time per second of the game in its frame loop
// (CMiniGameBase::runFor, paced by CScreen), on its splash and on its main
// menu, next to a window of the same size drawing one opaque full-screen
// textured quad per frame at the same pace, and the ratios. The cores used
// and the frames per second of each are printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "bench/bench_home.h"
#include "bench/bench_timing.h"
#include "bench/reference_window.h"
#include "game/ksc.h"
#include "platform/kscommon/exception.h"
#include "platform/minigamelib/installed_minigame.h"
#include "screens/splash_screen.h"
#include "states/game_state_manager.h"
#include "tests/support/game_home.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
const unsigned int WARM_UP_MS = 100;
const unsigned int SLICE_MS = 150;
// Ten slices and the warm-up fit in the splash's own time.
const int SLICES = 10;
// The main menu's buttons slide in first.
const unsigned int MENU_SETTLE_MS = 1500;
static_assert(WARM_UP_MS + (SLICES + 1) * SLICE_MS < CSplashScreen::SHOW_MS, "the splash must outlast the slices");

struct SLoad {
    std::vector<double> cores;
    std::vector<double> framesPerSecond;
};

SLoad quad;
SLoad splash;
SLoad menu;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Measures SLICES slices of frames after a warm-up; frames(ms, count) runs
// ms of frames and counts those drawn, false when the game ended. The
// benchmark's one iteration takes the slices' time.
template <class Frames> bool measure(benchmark::State& state, SLoad& load, Frames frames)
{
    unsigned int count = 0;
    if (!frames(WARM_UP_MS, count))
        return false;
    double total = 0;
    for (int i = 0; i < SLICES; ++i) {
        double cpu = zvbench::cpuSeconds();
        auto wall = std::chrono::steady_clock::now();
        if (!frames(SLICE_MS, count))
            return false;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        load.cores.push_back((zvbench::cpuSeconds() - cpu) / seconds);
        load.framesPerSecond.push_back(count / seconds);
        total += seconds;
    }
    state.SetIterationTime(total);
    return true;
}

void BM_QuadWindow(benchmark::State& state)
{
    if (!zvbench::openReferenceWindow(WIDTH, HEIGHT)) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    zvbench::prepareReferenceQuad();
    for (auto _ : state)
        measure(state, quad, [](unsigned int ms, unsigned int& count) {
            Uint32 start = SDL_GetTicks();
            Uint32 last = start;
            for (count = 0; SDL_GetTicks() - start < ms; ++count) {
                zvbench::drawReferenceQuad(WIDTH, HEIGHT);
                zvbench::swapPaced(last);
            }
            return true;
        });
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Once per process: start-up registers singletons that stay. The splash
// first, then the main menu after the menu's opening animations.
void BM_Game(benchmark::State& state)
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
    auto frames = [&ksc](unsigned int ms, unsigned int& count) { return ksc.runFor(ms, count, 0); };
    for (auto _ : state) {
        if (!measure(state, splash, frames)) {
            state.SkipWithError("the splash ended before the measure");
            break;
        }
        CGameStateManager::getInstance()->setCurrentState("MAIN_MENU");
        unsigned int count = 0;
        ksc.runFor(MENU_SETTLE_MS, count, 0);
        if (!measure(state, menu, frames))
            state.SkipWithError("the main menu ended before the measure");
    }
    ksc.finalize();
    ksc.deInitVideo();
}

BENCHMARK(BM_QuadWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// One line of a game screen against the quad reference.
void print(const char* name, const SLoad& game)
{
    const double gameCores = median(game.cores);
    const double quadCores = median(quad.cores);
    std::printf("CPU per second: game %s %.3f (%.0f frames/s) / quad window %.3f (%.0f frames/s) = %.2f "
                "(median slices; goal at most 1.2)\n",
                name, gameCores, median(game.framesPerSecond), quadCores, median(quad.framesPerSecond),
                gameCores / quadCores);
}

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    zvbench::useSourceTree();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const size_t slices = static_cast<size_t>(SLICES);
    if (quad.cores.size() != slices || splash.cores.size() != slices || menu.cores.size() != slices)
        return 1;
    print("splash", splash);
    print("main menu", menu);
    return 0;
}
