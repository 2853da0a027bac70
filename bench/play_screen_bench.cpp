// The play screen running a level while the cabin rides a drawn valley
// (the minigame object's run and paint in the game's 1024 x 768 window,
// recorded and shown as the frame loop does), frame by frame in turn with
// the one-quad reference's frame (one opaque textured quad over the whole
// window, drawn and swapped) in the same window; prints the median CPU and
// wall times of a frame and their ratios. The goal is on CPU, as for a ride
// in screen_cost_bench.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/bench_window.h"
#include "bench/reference_window.h"
#include "game/ksc.h"
#include "gui/resource_loader.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/game_home.h"
#include "world/world.h"
#include "worldfiles/player_stats.h"

namespace
{

const unsigned FRAME_MS = 16;

struct Game {
    zvtest::GameHome home;
    MiniGameLib::CInstalledMinigame installed;
    CKSC ksc;
    CInGameScreen* screen = nullptr;
};

Game& game()
{
    static std::unique_ptr<Game> g;
    if (g)
        return *g;
    g.reset(new Game);
    g->home.write("xml/fases/fase000.xml", zvtest::readFile(zvtest::sourcePath("tests/play/fixtures/fase_valle.xml")));
    g->installed.setHomeDir(g->home.path() + "/");
    g->ksc.init(&g->installed, nullptr);
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    store.set<bool>("bTutorialOn", false);
    store.set<unsigned>("num_level", 0u);
    store.set<Zarvoline::SPlayerStats>("player_stats", Zarvoline::SPlayerStats());
    CGameStateManager::getInstance()->setCurrentState("IN_GAME");
    g->screen = dynamic_cast<CInGameScreen*>(CGameStateManager::getInstance()->getState("IN_GAME"));
    SEvent e = {};
    g->screen->dismissStart(e);
    for (int i = 0; i < 100; ++i)
        g->ksc.run(FRAME_MS);
    Zarvoline::STrackParms valley;
    valley.spriteFile = "imagenes/track.xml";
    for (float x = 50; x <= 950; x += 5) {
        const float u = (x - 500) / 450;
        valley.points.push_back(b2Vec2(x, 700 - 450 * u * u));
    }
    g->screen->getWorld()->createEntity(&valley);
    return *g;
}

// A frame of the riding level; the ride starts again when it ends.
void playFrame(Game& g)
{
    Zarvoline::CWorld* world = g.screen->getWorld();
    if (world->getState() != Zarvoline::WS_RUNNING) {
        world->reset();
        g.screen->getWorldView()->play();
    }
    g.ksc.run(FRAME_MS);
    zvbench::recordedFrame([&g] { g.ksc.paint(nullptr); });
}

double g_play = 0;
double g_quad = 0;
double g_playCpu = 0;
double g_quadCpu = 0;

// The one-quad reference's frame as bench/quad_reference.c draws it: the
// quad over the whole window, in the references' drawing state, swapped.
void quadFrame(bool swap = true)
{
    static GLuint texture = referencePrepareQuad();
    referenceDrawingState();
    glBindTexture(GL_TEXTURE_2D, texture);
    referenceDrawQuad();
    if (swap)
        SDL_GL_SwapBuffers();
}

// Whether the reference's frame, drawn right after the game's (in the state
// the game leaves), shows its texture texel for pixel over the whole window.
bool quadCoversWindow(Game& g)
{
    zvbench::gameFrame([&g] { g.ksc.paint(nullptr); });
    quadFrame(false);
    const std::vector<unsigned char> shown = zvbench::readFrame();
    SDL_GL_SwapBuffers();
    std::vector<unsigned char> texels(shown.size());
    for (size_t i = 0; i < texels.size(); ++i) {
        // Window rows bottom up, texture rows top down.
        const size_t x = i / 3 % zvbench::WINDOW_WIDTH, y = zvbench::WINDOW_HEIGHT - 1 - i / 3 / zvbench::WINDOW_WIDTH;
        texels[i] = referenceQuadByte((y * 1024 + x) * 4 + i % 3);
    }
    const long differing = zvbench::differingPixels(shown, texels);
    if (differing != 0)
        std::printf("the one-quad reference's frame differs from its texture in %ld pixels\n", differing);
    return differing == 0;
}

void BM_PlayScreenOverQuad(benchmark::State& state)
{
    Game& g = game();
    static const bool covers = quadCoversWindow(g);
    if (!covers) {
        state.SkipWithError("the reference draws otherwise");
        return;
    }
    std::vector<double> play, quad, playCpu, quadCpu;
    zvbench::timeInTurn(
        state,
        [&] {
            double cpu = 0;
            const double wall = zvbench::timeFrame([&g] { playFrame(g); }, &cpu);
            playCpu.push_back(cpu);
            return wall;
        },
        [&] {
            double cpu = 0;
            const double wall = zvbench::timeFrame([] { quadFrame(); }, &cpu);
            quadCpu.push_back(cpu);
            return wall;
        },
        play, quad);
    g_play = zvbench::median(play);
    g_quad = zvbench::median(quad);
    g_playCpu = zvbench::median(playCpu);
    g_quadCpu = zvbench::median(quadCpu);
    state.counters["cpu_ratio"] = g_quadCpu > 0 ? g_playCpu / g_quadCpu : 0.0;
    state.counters["wall_ratio"] = g_quad > 0 ? g_play / g_quad : 0.0;
}

BENCHMARK(BM_PlayScreenOverQuad)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::runInWindow(&argc, argv))
        return 1;
    std::printf("play screen, cabin riding, 1024 x 768, a frame (run, paint, show) against the one-quad "
                "reference's: CPU %.3f ms / %.3f ms = %.2f (goal at most 1.5); wall %.3f ms / %.3f ms = %.2f\n",
                g_playCpu * 1000.0, g_quadCpu * 1000.0, g_quadCpu > 0 ? g_playCpu / g_quadCpu : 0.0, g_play * 1000.0,
                g_quad * 1000.0, g_quad > 0 ? g_play / g_quad : 0.0);
    game().ksc.finalize();
    return 0;
}
