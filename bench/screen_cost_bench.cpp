// What the real game costs through its screens, in one session: the splash,
// the main menu, the loading screen over the level pages (a still screen:
// the game waits for the player's profile, as on a first visit with a
// host), the level pages, the play screen before play of fase101 (the level
// every player opens first, with the tutorial) and of fase107, and a ride
// of fase107 with its reference solution (bench/game_session.cpp). Next to it
// runs the one-quad reference (bench/quad_reference.c), the game's window
// drawing one opaque full-screen textured quad per frame at the game's pace.
//
// Phase by phase the two take turns, the first of them alternating: the
// game enters the phase and settles (the screen's opening animations), then
// each is measured for the phase's time. Per phase: CPU per second of all
// threads, frames shown per second (swaps, or parts of the window shown),
// and the peak resident memory from the phase's start (for the splash and
// the reference's first phase, from the program's start). Each round is a
// new session and a new reference; the ratios of the rounds are printed
// with their min/median/max and the goals.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/driven_process.h"
#include "bench/phase_meter.h"
#include "tests/support/game_home.h"

namespace
{

// The level ridden, its index among the level files (as game_session.cpp
// has it) and its reference solution.
const char* const RIDE_LEVEL = "fase107";
const unsigned RIDE_LEVEL_INDEX = 6;
const int ROUNDS = 3;

struct SPhase {
    const char* name;
    double settleSeconds;
    double measureSeconds;
    // Goals of the ratios to the reference; 0: none.
    double cpuGoal;
    double memoryGoal;
};

const SPhase PHASES[] = {
    {"splash", 0.1, 3.0, 0, 0},
    {"main_menu", 2.0, 5.0, 0.7, 1.25},
    {"still", 1.0, 10.0, 0.1, 0},
    {"level_pages", 2.0, 5.0, 0.4, 1.25},
    {"before_play_101", 2.0, 5.0, 0.5, 1.35},
    {"before_play_107", 2.0, 5.0, 0.5, 1.35},
    {"ride", 1.0, 5.0, 1.5, 1.35},
};

struct SCost {
    double cpu = 0, wall = 0;
    unsigned long frames = 0;
    long peakKb = 0;
};

// What a round measured of a phase, the game's and the reference's.
struct SFigures {
    std::vector<double> cpu, memory, sessionMemory;
    std::vector<double> gameFps, quadFps, gameMb, quadMb;
};
std::map<std::string, SFigures> g_figures;

bool measure(zvbench::CDrivenProcess& process, double seconds, SCost& cost)
{
    process.send("measure " + std::to_string(seconds));
    const std::string line = process.receive();
    return std::sscanf(line.c_str(), PHASE_COST_FORMAT, &cost.cpu, &cost.wall, &cost.frames, &cost.peakKb) == 4 &&
           cost.wall > 0 && cost.peakKb > 0;
}

// One session through every phase, the reference in turn; false when a
// program failed.
bool runSession(const std::string& home, bool gameFirst)
{
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "SDL_VIDEO_WINDOW_POS=0,0"};
    zvbench::CDrivenProcess quad(ZV_QUAD_REFERENCE, {}, env);
    zvbench::CDrivenProcess game(ZV_GAME_SESSION, {home}, env, "", home + "/stderr.txt");
    if (quad.receive() != "ready" || game.receive() != "ready")
        return false;
    long gameSessionKb = 0, quadSessionKb = 0;
    for (const SPhase& phase : PHASES) {
        game.send(std::string("enter ") + phase.name + " " + std::to_string(phase.settleSeconds));
        if (game.receive() != "entered")
            return false;
        SCost g, q;
        const bool measured = gameFirst
                                  ? measure(game, phase.measureSeconds, g) && measure(quad, phase.measureSeconds, q)
                                  : measure(quad, phase.measureSeconds, q) && measure(game, phase.measureSeconds, g);
        if (!measured)
            return false;
        gameFirst = !gameFirst;
        gameSessionKb = std::max(gameSessionKb, g.peakKb);
        quadSessionKb = std::max(quadSessionKb, q.peakKb);
        SFigures& f = g_figures[phase.name];
        f.cpu.push_back((g.cpu / g.wall) / (q.cpu / q.wall));
        f.memory.push_back(static_cast<double>(g.peakKb) / static_cast<double>(q.peakKb));
        f.sessionMemory.push_back(static_cast<double>(gameSessionKb) / static_cast<double>(quadSessionKb));
        f.gameFps.push_back(static_cast<double>(g.frames) / g.wall);
        f.quadFps.push_back(static_cast<double>(q.frames) / q.wall);
        f.gameMb.push_back(static_cast<double>(g.peakKb) / 1024);
        f.quadMb.push_back(static_cast<double>(q.peakKb) / 1024);
    }
    return game.finish() == 0 && quad.finish() == 0;
}

void BM_Session(benchmark::State& state)
{
    zvtest::GameHome home;
    std::filesystem::create_directories(home.path() + "/savefiles");
    std::filesystem::copy_file(zvtest::sourcePath(std::string("tests/levels/") + RIDE_LEVEL + ".save"),
                               home.path() + "/savefiles/level" + std::to_string(RIDE_LEVEL_INDEX) + ".save");
    double seconds = 0;
    for (const SPhase& phase : PHASES)
        seconds += phase.measureSeconds;
    bool gameFirst = true;
    for (auto _ : state) {
        if (!runSession(home.path(), gameFirst)) {
            state.SkipWithError(("a program failed; the game's stderr: " + home.read("stderr.txt")).c_str());
            return;
        }
        gameFirst = !gameFirst;
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_Session)->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kSecond);

void printSpread(const char* what, const std::vector<double>& values, double goal)
{
    const zvbench::SSpread s = zvbench::spread(values);
    std::printf("  %-22s min %.2f median %.2f max %.2f", what, s.min, s.median, s.max);
    if (goal > 0)
        std::printf(" (goal at most %.2f)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("The game in one session against the one-quad reference, %d rounds:\n", ROUNDS);
    for (const SPhase& phase : PHASES) {
        const SFigures& f = g_figures[phase.name];
        if (f.cpu.empty())
            return 1;
        std::printf("%s:\n", phase.name);
        printSpread("CPU", f.cpu, phase.cpuGoal);
        printSpread("peak memory", f.memory, phase.memoryGoal);
        printSpread("session's peak so far", f.sessionMemory, 0);
        std::printf("  medians: peak %.1f MB / %.1f MB, frames shown per second %.1f / %.1f\n",
                    zvbench::median(f.gameMb), zvbench::median(f.quadMb), zvbench::median(f.gameFps),
                    zvbench::median(f.quadFps));
    }
    return 0;
}
