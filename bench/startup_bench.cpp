// Start-up of the game next to the bare window (bench/bare_window.c), each
// a fresh process, the two taking turns: from the moment the benchmark
// starts the process to its first frame on the screen. The game is the
// standalone program (zarvoline) in a home that is a copy of data/, with
// the player's options asking for a window. Both run with the frame probe
// preloaded (bench/frame_probe.c), which notes the time of the first frame
// shown, with its resident high-water mark, and ends the program there.
// Each round starts each of the two with an empty cache (Mesa's shader
// cache and whatever else lives under XDG_CACHE_HOME), as a player's first
// start is, then once more with the cache that start left (warm).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/driven_process.h"
#include "bench/phase_meter.h"
#include "tests/support/game_home.h"
#include "tests/support/temp_dir.h"

namespace
{

const int ROUNDS = 7;
const double STARTUP_GOAL = 1.3;

struct SStart {
    double seconds = -1;
    long peakKb = 0;
};

std::unique_ptr<zvtest::GameHome> g_home;

// Runs the program (in the game's home) to its first frame, with its caches in cacheDir.
SStart firstFrame(const std::string& program, const std::string& cacheDir)
{
    const std::string note = g_home->file("first_frame.txt");
    std::remove(note.c_str());
    const std::vector<std::string> env = {"LD_PRELOAD=" ZV_FRAME_PROBE,
                                          "ZV_PROBE_FIRST_FRAME=" + note,
                                          "SDL_AUDIODRIVER=dummy",
                                          "SDL_VIDEODRIVER=x11",
                                          "SDL_VIDEO_WINDOW_POS=0,0",
                                          "XDG_CACHE_HOME=" + cacheDir,
                                          "MESA_SHADER_CACHE_DIR=" + cacheDir + "/mesa_shader_cache"};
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

// The starts of one kind (cold: each with an empty cache; warm: with the
// cache of the start before), a round each.
struct SFigures {
    std::vector<double> game, bare, ratio, gameMb, bareMb;
};
SFigures g_cold, g_warm;

void BM_StartupOverBareWindow(benchmark::State& state)
{
    zvtest::TempDir caches;
    const std::string gameCache = caches.file("game"), bareCache = caches.file("bare");
    bool gameFirst = true;
    for (auto _ : state) {
        std::filesystem::remove_all(gameCache);
        std::filesystem::remove_all(bareCache);
        for (SFigures* figures : {&g_cold, &g_warm}) {
            std::filesystem::create_directories(gameCache);
            std::filesystem::create_directories(bareCache);
            SStart game, bare;
            if (gameFirst)
                game = firstFrame(ZV_GAME, gameCache);
            bare = firstFrame(ZV_BARE_WINDOW, bareCache);
            if (!gameFirst)
                game = firstFrame(ZV_GAME, gameCache);
            gameFirst = !gameFirst;
            if (game.seconds < 0 || bare.seconds < 0) {
                state.SkipWithError(("no first frame; the game's stderr: " + g_home->read("stderr.txt")).c_str());
                return;
            }
            figures->game.push_back(game.seconds);
            figures->bare.push_back(bare.seconds);
            figures->ratio.push_back(game.seconds / bare.seconds);
            figures->gameMb.push_back(static_cast<double>(game.peakKb) / 1024);
            figures->bareMb.push_back(static_cast<double>(bare.peakKb) / 1024);
        }
        state.SetIterationTime(g_cold.game.back());
    }
}

BENCHMARK(BM_StartupOverBareWindow)->Iterations(ROUNDS)->UseManualTime()->Unit(benchmark::kMillisecond);

void printFigures(const char* kind, const SFigures& f)
{
    const zvbench::SSpread game = zvbench::spread(f.game), bare = zvbench::spread(f.bare);
    const zvbench::SSpread ratio = zvbench::spread(f.ratio);
    std::printf("%s start to the first frame, %d in turn: game min %.1f median %.1f max %.1f ms, bare window min "
                "%.1f median %.1f max %.1f ms; ratios min %.2f median %.2f max %.2f (goal at most %.1f)\n",
                kind, ROUNDS, game.min * 1000, game.median * 1000, game.max * 1000, bare.min * 1000, bare.median * 1000,
                bare.max * 1000, ratio.min, ratio.median, ratio.max, STARTUP_GOAL);
    std::printf("  resident high-water mark at the first frame (medians): game %.1f MB, bare window %.1f MB\n",
                zvbench::median(f.gameMb), zvbench::median(f.bareMb));
}

} // namespace

int main(int argc, char** argv)
{
    g_home.reset(new zvtest::GameHome());
    g_home->write("standalone_options.xml", "<minigame_options><section name=\"screen\"><option key=\"fullscreen\" "
                                            "value=\"false\"/></section></minigame_options>");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_warm.game.size() != static_cast<size_t>(ROUNDS))
        return 1;
    printFigures("cold (empty caches)", g_cold);
    printFigures("warm (caches of the start before)", g_warm);
    return 0;
}
