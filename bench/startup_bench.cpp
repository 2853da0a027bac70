// Start-up of the game next to the bare window (bench/bare_window.c), each
// a fresh process, the two taking turns: from the moment the benchmark
// starts the process to its first frame on the screen. The game is the
// standalone program (zarvoline) in a home that is a copy of data/, with
// the player's options asking for a window. Both run with the frame probe
// preloaded (bench/frame_probe.c), which notes the time of the first frame
// shown, with its resident high-water mark, and ends the program there.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/driven_process.h"
#include "bench/phase_meter.h"
#include "tests/support/game_home.h"

namespace
{

const int ROUNDS = 7;
const double STARTUP_GOAL = 1.3;

struct SStart {
    double seconds = -1;
    long peakKb = 0;
};

std::unique_ptr<zvtest::GameHome> g_home;

// Runs the program (in the game's home) to its first frame.
SStart firstFrame(const std::string& program)
{
    const std::string note = g_home->file("first_frame.txt");
    std::remove(note.c_str());
    const std::vector<std::string> env = {"LD_PRELOAD=" ZV_FRAME_PROBE, "ZV_PROBE_FIRST_FRAME=" + note,
                                          "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "SDL_VIDEO_WINDOW_POS=0,0"};
    const double start = phaseSteadySeconds();
    zvbench::CDrivenProcess process(program, {}, env, g_home->path(), g_home->file("stderr.txt"));
    SStart result;
    double shown = 0;
    FILE* in = process.finish() == 0 ? std::fopen(note.c_str(), "r") : nullptr;
    if (in != nullptr && std::fscanf(in, "%lf %ld", &shown, &result.peakKb) == 2)
        result.seconds = shown - start;
    if (in != nullptr)
        std::fclose(in);
    return result;
}

std::vector<double> g_game, g_bare, g_gameMb, g_bareMb;

void BM_StartupOverBareWindow(benchmark::State& state)
{
    bool gameFirst = true;
    for (auto _ : state) {
        SStart game, bare;
        if (gameFirst)
            game = firstFrame(ZV_GAME);
        bare = firstFrame(ZV_BARE_WINDOW);
        if (!gameFirst)
            game = firstFrame(ZV_GAME);
        gameFirst = !gameFirst;
        if (game.seconds < 0 || bare.seconds < 0) {
            state.SkipWithError(("no first frame; the game's stderr: " + g_home->read("stderr.txt")).c_str());
            return;
        }
        g_game.push_back(game.seconds);
        g_bare.push_back(bare.seconds);
        g_gameMb.push_back(static_cast<double>(game.peakKb) / 1024);
        g_bareMb.push_back(static_cast<double>(bare.peakKb) / 1024);
        state.SetIterationTime(game.seconds);
    }
}

BENCHMARK(BM_StartupOverBareWindow)->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    g_home.reset(new zvtest::GameHome());
    g_home->write("standalone_options.xml", "<minigame_options><section name=\"screen\"><option key=\"fullscreen\" "
                                            "value=\"false\"/></section></minigame_options>");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_game.size() != static_cast<size_t>(ROUNDS))
        return 1;
    const zvbench::SSpread game = zvbench::spread(g_game), bare = zvbench::spread(g_bare);
    std::printf("start to the first frame, %d in turn: game min %.1f median %.1f max %.1f ms, bare window min %.1f "
                "median %.1f max %.1f ms; medians %.2f (goal at most %.1f)\n",
                ROUNDS, game.min * 1000, game.median * 1000, game.max * 1000, bare.min * 1000, bare.median * 1000,
                bare.max * 1000, game.median / bare.median, STARTUP_GOAL);
    std::printf("resident high-water mark at the first frame (medians): game %.1f MB, bare window %.1f MB\n",
                zvbench::median(g_gameMb), zvbench::median(g_bareMb));
    return 0;
}
