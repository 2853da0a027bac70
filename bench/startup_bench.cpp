// Start-up and peak memory of the game next to a bare SDL OpenGL window that
// clears and swaps, each in a process of its own (this program run again as
// a child). Start-up is from the process's start to its first frame on the
// screen, the two programs taking turns; peak memory is the child's resident
// high-water mark at the main menu, in a level and in the bare window.
//
// Runs from any directory; the game's home is a copy of the checkout's data/.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "bench/bench_timing.h"
#include "game/ksc.h"
#include "platform/minigamelib/installed_minigame.h"
#include "states/game_state_manager.h"
#include "tests/support/game_home.h"
#include "tests/support/process.h"
#include "worldfiles/player_stats.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
const unsigned FRAME_MS = 16;
// Frames drawn on the main menu or in a level before the peak is read.
const unsigned SETTLE_FRAMES = 60;
// A level of the first page, as the player screen enters it.
const unsigned LEVEL = 4;
const double STARTUP_GOAL = 1.3;
const double MEMORY_GOAL = 1.3;

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's resident high-water mark in kB (VmHWM), 0 when unknown.
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// What a child prints: when its first frame was on the screen (steady clock,
// shared by every process of the machine) and its peak memory at the end.
void report(double firstFrame)
{
    std::printf("%.9f %ld\n", firstFrame, peakKb());
    std::fflush(stdout);
}

// Opens the window, clears and flips it once.
int bareChild()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(WIDTH, HEIGHT, 32, SDL_OPENGL) == nullptr)
        return 1;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    report(nowSeconds());
    std::_Exit(0);
}

// One frame of the standalone program's loop.
void frame(CKSC& game, unsigned ms)
{
    game.run(ms);
    game.clearVideo();
    game.paint(nullptr);
    game.paintVideo();
}

// Starts the game in home as the standalone program does and draws its first
// frame; then, for "menu" or "level", goes there and draws a few frames.
int gameChild(const std::string& home, const std::string& where)
{
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home + "/");
    installed.setDefaultOptionFile("zarvoline.xml");
    installed.loadDefaultOptions();
    CKSC game;
    game.initVideo(WIDTH, HEIGHT, WIDTH, HEIGHT, 32, false, true);
    game.init(&installed, nullptr);
    frame(game, 1);
    glFinish();
    const double firstFrame = nowSeconds();
    if (where != "start") {
        CGameStateManager* states = CGameStateManager::getInstance();
        if (where == "level") {
            states->m_dataStore.set<bool>("bTutorialOn", false);
            states->m_dataStore.set<unsigned>("num_level", LEVEL);
            states->m_dataStore.set<Zarvoline::SPlayerStats>("player_stats", Zarvoline::SPlayerStats());
            states->setCurrentState("IN_GAME");
        } else {
            states->setCurrentState("MAIN_MENU");
        }
        for (unsigned i = 0; i < SETTLE_FRAMES; ++i)
            frame(game, FRAME_MS);
        glFinish();
    }
    report(firstFrame);
    std::_Exit(0);
}

struct SChildResult {
    double startSeconds = -1;
    long peakKb = 0;
};

std::unique_ptr<zvtest::GameHome> st_home;

// Runs this program as a child of the given kind; a start of -1 when it failed.
SChildResult runChild(const std::string& kind)
{
    std::vector<std::string> args = {"--child", kind};
    if (kind != "bare")
        args.push_back(st_home->path());
    const double start = nowSeconds();
    zvtest::SProcessResult run = zvtest::runProcess("/proc/self/exe", args);
    SChildResult result;
    double firstFrame = 0;
    if (run.status != 0 || std::sscanf(run.out.c_str(), "%lf %ld", &firstFrame, &result.peakKb) != 2) {
        std::fprintf(stderr, "child %s failed (%d): %s\n", kind.c_str(), run.status, run.err.c_str());
        return result;
    }
    result.startSeconds = firstFrame - start;
    return result;
}

std::vector<double> st_gameStarts, st_bareStarts;
std::vector<double> st_menuPeaks, st_levelPeaks, st_barePeaks;

// Game and bare window in turn, the first of the two alternating.
void BM_StartupOverBareWindow(benchmark::State& state)
{
    auto child = [&state](const char* kind) {
        SChildResult r = runChild(kind);
        if (r.startSeconds < 0)
            state.SkipWithError("a child failed");
        return r.startSeconds;
    };
    zvbench::timeInTurn(
        state, [&] { return child("start"); }, [&] { return child("bare"); }, st_gameStarts, st_bareStarts);
    state.counters["ratio"] = zvbench::median(st_gameStarts) / zvbench::median(st_bareStarts);
}

// Peak memory at the main menu, in a level and in the bare window.
void BM_PeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const struct {
            const char* kind;
            std::vector<double>* peaks;
        } runs[] = {{"bare", &st_barePeaks}, {"menu", &st_menuPeaks}, {"level", &st_levelPeaks}};
        for (const auto& r : runs) {
            SChildResult result = runChild(r.kind);
            if (result.startSeconds < 0) {
                state.SkipWithError("a child failed");
                return;
            }
            r.peaks->push_back(static_cast<double>(result.peakKb));
        }
        state.SetIterationTime(1);
    }
}

BENCHMARK(BM_StartupOverBareWindow)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const std::string kind = argv[2];
        if (kind == "bare")
            return bareChild();
        return argc == 4 ? gameChild(argv[3], kind) : 2;
    }
    st_home.reset(new zvtest::GameHome());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (st_gameStarts.empty() || st_bareStarts.empty() || st_barePeaks.empty())
        return 1;
    const double game = zvbench::median(st_gameStarts), bare = zvbench::median(st_bareStarts);
    std::printf("start-up to the first frame %.1f ms / bare window %.1f ms (median of %zu in turn) = %.2f "
                "(goal at most %.1f)\n",
                game * 1000, bare * 1000, st_gameStarts.size(), game / bare, STARTUP_GOAL);
    const double barePeak = zvbench::median(st_barePeaks);
    std::printf("peak memory: bare window %.1f MB, main menu %.1f MB = %.2f, level %.1f MB = %.2f "
                "(median of %zu; goal at most %.1f)\n",
                barePeak / 1024, zvbench::median(st_menuPeaks) / 1024, zvbench::median(st_menuPeaks) / barePeak,
                zvbench::median(st_levelPeaks) / 1024, zvbench::median(st_levelPeaks) / barePeak, st_barePeaks.size(),
                MEMORY_GOAL);
    return 0;
}
