// The play screen running a level while the cabin rides a drawn valley
// (the minigame object's run and paint, 1024 x 768 at scale 1), frame by
// frame beside the same process clearing an empty screen; prints the median
// frame times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/bench_window.h"
#include "game/ksc.h"
#include "gui/resource_loader.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "tests/support/game_home.h"
#include "tests/support/gl_window.h"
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
    zvtest::GLWindow::setLogicalSize(zvtest::GLWindow::WIDTH, zvtest::GLWindow::HEIGHT);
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
    g.ksc.paint(nullptr);
}

double g_play = 0;
double g_empty = 0;

void BM_PlayScreenOverEmpty(benchmark::State& state)
{
    Game& g = game();
    std::vector<double> play, empty;
    for (auto _ : state) {
        const double a = zvbench::timeFrame([&g] { playFrame(g); });
        const double b = zvbench::timeFrame([] { zvtest::GLWindow::clear(); });
        play.push_back(a);
        empty.push_back(b);
        state.SetIterationTime(a);
    }
    g_play = zvbench::median(play);
    g_empty = zvbench::median(empty);
    state.counters["ratio"] = g_empty > 0 ? g_play / g_empty : 0.0;
}

BENCHMARK(BM_PlayScreenOverEmpty)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::runInWindow(&argc, argv))
        return 1;
    std::printf("play screen, cabin riding, 1024 x 768: %.3f ms per frame (run and paint); empty screen %.3f ms; "
                "ratio %.1f\n",
                g_play * 1000.0, g_empty * 1000.0, g_empty > 0 ? g_play / g_empty : 0.0);
    game().ksc.finalize();
    return 0;
}
