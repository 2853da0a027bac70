// What the real game costs on its screens: the main menu, the level pages,
// the play screen before play, the same screen with its ambient animations
// stopped (nothing moves) for 10 s, and a ride of a shipped level with its reference solution. Each is run in
// a process of its own (the program runs itself with --child), in the
// game's own frame loop for a fixed time, next to two reference processes:
// a window that draws one opaque full-screen textured quad per frame at 60
// frames a second (for the CPU), and a bare SDL OpenGL window that clears
// and swaps (for the peak memory). The processes alternate, one pair per
// round; the ratios of each round are printed with their min/median/max and
// the goals.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_timing.h"
#include "bench/reference_window.h"
#include "game/ksc.h"
#include "gui/anim_manager.h"
#include "media/screen.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/game_home.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
// The shipped level ridden, its index among the level files, and its
// reference solution.
const char* const RIDE_LEVEL = "fase107";
const unsigned RIDE_LEVEL_INDEX = 6;
// Starts the line of a child's figures among whatever the game logs.
const char* const COST_MARK = "screen_cost:";

struct SScene {
    const char* name;
    // Seconds left to settle (animations that open a screen) before measuring.
    double settleSeconds;
    double measureSeconds;
    // Goal of the CPU ratio against the quad reference.
    double goal;
};

const SScene SCENES[] = {
    {"main_menu", 2.0, 5.0, 1.2}, {"level_pages", 2.0, 5.0, 1.2}, {"before_play", 2.0, 5.0, 1.2},
    {"ride", 1.0, 5.0, 1.5},      {"still_10s", 2.0, 10.0, 0.2},
};
const double MEMORY_GOAL = 1.3;

long peakKilobytes()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a child measured: CPU seconds per wall second, peak memory, frames drawn per second.
struct SCost {
    double cores = -1;
    long peakKb = -1;
    double framesPerSecond = 0;
};

void report(double cpu, double wall, unsigned frames)
{
    std::printf("%s %.6f %ld %.2f\n", COST_MARK, cpu / wall, peakKilobytes(), frames / wall);
    std::fflush(stdout);
}

// Frames of draw for the given seconds, paced as the game's; reports the cost.
template <typename Draw> int referenceLoop(double seconds, Draw draw)
{
    const double cpu = zvbench::cpuSeconds();
    const Uint32 start = SDL_GetTicks();
    unsigned frames = 0;
    Uint32 last = start;
    while (SDL_GetTicks() - start < seconds * 1000) {
        draw();
        zvbench::swapPaced(last);
        ++frames;
    }
    report(zvbench::cpuSeconds() - cpu, (SDL_GetTicks() - start) / 1000.0, frames);
    return 0;
}

// One opaque full-screen textured quad per frame, without blending.
int quadReference(double seconds)
{
    if (!zvbench::openReferenceWindow(WIDTH, HEIGHT))
        return 1;
    zvbench::prepareReferenceQuad();
    return referenceLoop(seconds, [] { zvbench::drawReferenceQuad(WIDTH, HEIGHT); });
}

// Clears and swaps.
int bareWindow(double seconds)
{
    if (!zvbench::openReferenceWindow(WIDTH, HEIGHT))
        return 1;
    return referenceLoop(seconds, [] { glClear(GL_COLOR_BUFFER_BIT); });
}

// The game's own frame loop (as the standalone program's) for the given seconds.
unsigned gameLoop(CKSC& ksc, double seconds)
{
    unsigned frames = 0;
    Uint32 previous = SDL_GetTicks();
    const Uint32 start = previous;
    while (SDL_GetTicks() - start < seconds * 1000) {
        const Uint32 now = SDL_GetTicks();
        if (now != previous)
            ksc.run(now - previous);
        previous = now;
        const bool drawn = ksc.getScreen()->isInvalid();
        ksc.clearVideo();
        ksc.paint(nullptr);
        ksc.paintVideo();
        frames += drawn ? 1 : 0;
    }
    return frames;
}

int gameScene(const SScene& scene)
{
    zvtest::GameHome home;
    std::filesystem::create_directories(home.path() + "/savefiles");
    std::filesystem::copy_file(zvtest::sourcePath(std::string("tests/levels/") + RIDE_LEVEL + ".save"),
                               home.path() + "/savefiles/level" + std::to_string(RIDE_LEVEL_INDEX) + ".save");
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home.path() + "/");
    CKSC ksc;
    ksc.initVideo(WIDTH, HEIGHT, WIDTH, HEIGHT, 32, false, true);
    ksc.init(&installed, nullptr);
    CGameStateManager* states = CGameStateManager::getInstance();
    CDataStore& store = states->m_dataStore;
    const std::string name = scene.name;
    if (name == "main_menu") {
        states->setCurrentState("MAIN_MENU");
    } else if (name == "level_pages") {
        states->setCurrentState("PLAYER");
    } else {
        store.set<bool>("bTutorialOn", false);
        store.set<unsigned>("num_level", RIDE_LEVEL_INDEX);
        store.set<Zarvoline::SPlayerStats>("player_stats", Zarvoline::SPlayerStats());
        states->setCurrentState("IN_GAME");
        auto* screen = dynamic_cast<CInGameScreen*>(states->getState("IN_GAME"));
        SEvent e = {};
        screen->dismissStart(e);
        if (name == "ride") {
            screen->loadSolution(e);
            screen->getWorldView()->play();
        }
    }
    gameLoop(ksc, scene.settleSeconds);
    // Every shipped screen has endless ambient animations (the vortices'
    // rings, floating squares): without them the play screen is still.
    if (name == "still_10s")
        CAnimManagerNG::getInstance()->deleteAll();
    const double cpu = zvbench::cpuSeconds();
    const Uint32 start = SDL_GetTicks();
    const unsigned frames = gameLoop(ksc, scene.measureSeconds);
    report(zvbench::cpuSeconds() - cpu, (SDL_GetTicks() - start) / 1000.0, frames);
    ksc.finalize();
    ksc.deInitVideo();
    return 0;
}

int child(const std::string& what, double seconds)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (what == "quad")
        return quadReference(seconds);
    if (what == "bare")
        return bareWindow(seconds);
    for (const SScene& scene : SCENES)
        if (what == scene.name)
            return gameScene(scene);
    return 2;
}

// Runs this program with --child what and reads its cost.
SCost runChild(const std::string& what, double seconds)
{
    int out[2];
    SCost cost;
    if (pipe(out) != 0)
        return cost;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string secs = std::to_string(seconds);
        execl("/proc/self/exe", "screen_cost_bench", "--child", what.c_str(), secs.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t mark = text.find(COST_MARK);
    if (mark == std::string::npos || std::sscanf(text.c_str() + mark + std::strlen(COST_MARK), "%lf %ld %lf",
                                                 &cost.cores, &cost.peakKb, &cost.framesPerSecond) != 3)
        cost.cores = -1;
    return cost;
}

struct SRatios {
    std::vector<double> cpu;
    std::vector<double> memory;
    std::vector<double> gameFps;
};
std::map<std::string, SRatios> g_ratios;

void BM_Scene(benchmark::State& state, const SScene& scene)
{
    SRatios& ratios = g_ratios[scene.name];
    bool gameFirst = false;
    for (auto _ : state) {
        SCost game, quad, bare;
        // Alternating order, so that a busy machine slows both alike.
        if (gameFirst)
            game = runChild(scene.name, 0);
        quad = runChild("quad", scene.measureSeconds);
        bare = runChild("bare", 1.0);
        if (!gameFirst)
            game = runChild(scene.name, 0);
        gameFirst = !gameFirst;
        if (game.cores < 0 || quad.cores <= 0 || bare.peakKb <= 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        ratios.cpu.push_back(game.cores / quad.cores);
        ratios.memory.push_back(static_cast<double>(game.peakKb) / static_cast<double>(bare.peakKb));
        ratios.gameFps.push_back(game.framesPerSecond);
        state.SetIterationTime(scene.measureSeconds);
        state.counters["game_cores"] = game.cores;
        state.counters["quad_cores"] = quad.cores;
        state.counters["cpu_ratio"] = ratios.cpu.back();
        state.counters["memory_ratio"] = ratios.memory.back();
    }
}

void printSpread(const char* what, std::vector<double> v, double goal, const char* sense)
{
    std::sort(v.begin(), v.end());
    std::printf("  %-7s min %.2f median %.2f max %.2f (goal %s %.1f)\n", what, v.front(), v[v.size() / 2], v.back(),
                sense, goal);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::useSourceTree();
    if (argc == 4 && std::string(argv[1]) == "--child")
        return child(argv[2], std::atof(argv[3]));
    for (const SScene& scene : SCENES)
        benchmark::RegisterBenchmark(scene.name, BM_Scene, scene)
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const SScene& scene : SCENES) {
        const SRatios& r = g_ratios[scene.name];
        if (r.cpu.empty())
            continue;
        std::printf("%s:\n", scene.name);
        printSpread("CPU", r.cpu, scene.goal, "at most");
        printSpread("memory", r.memory, MEMORY_GOAL, "at most");
        printSpread("fps", r.gameFps, 60, "at most");
    }
    return 0;
}
