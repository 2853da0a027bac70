// One session of the game, driven phase by phase through its screens for
// bench/screen_cost_bench.cpp: the game in the window it opens by default,
// in the frame loop of the standalone program (game/main.cpp), linking the
// game's libraries and nothing more (this file and the frame probe).
//
// Usage: game_session HOME, HOME a copy of the game's data with the ridden
// level's solution in its "savefiles". Prints "ready" once the first screen
// (the splash) is up; then reads lines from its standard input:
//   enter PHASE SECONDS  goes to the phase, as a player would, and runs the
//                        loop for SECONDS (the screen's opening animations);
//                        answers "entered"
//   measure SECONDS      runs the loop for SECONDS and answers with a line
//                        of phase_meter.h (the peak since the phase was
//                        entered; the splash's since the start)
// and ends at the end of its input. The game's own output goes to stderr.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <SDL/SDL.h>

#include "bench/frame_probe.h"
#include "bench/phase_meter.h"
#include "game/ksc.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "platform/minigamelib/installed_minigame.h"
#include "play/in_game_screen.h"
#include "play/world_view.h"
#include "states/game_state_manager.h"
#include "world/world.h"

namespace
{

const int WIDTH = 1024;
const int HEIGHT = 768;
// The level ridden (its index among the level files), whose reference
// solution the benchmark puts in the home's "savefiles"; the first level,
// which every player opens first.
const unsigned RIDE_LEVEL_INDEX = 6;
const unsigned FIRST_LEVEL_INDEX = 0;

// The standalone program's frame loop for the given seconds; the frames
// shown (passes that swapped or showed part of the window).
unsigned long runLoop(CKSC& game, double seconds)
{
    unsigned long shown = 0;
    const double start = phaseSteadySeconds();
    Uint32 previous = SDL_GetTicks();
    while (phaseSteadySeconds() - start < seconds) {
        const Uint32 now = SDL_GetTicks();
        if (now != previous)
            game.run(now - previous);
        previous = now;
        const unsigned long presents = frameProbePresents();
        game.clearVideo();
        game.paint(game.getScreen()->getSurface());
        game.paintVideo();
        shown += frameProbePresents() != presents ? 1 : 0;
    }
    return shown;
}

// Goes to the phase as a player does; false for an unknown one. The still
// phase is the loading screen over the level pages, as on a first visit
// with a host: the game waits for the player's profile and its screen's
// animations stand still. Before play, a level is opened from the level
// pages and its start dialog closed: the first level with the tutorial on,
// as the game starts, the ridden one without.
bool enter(const std::string& phase)
{
    CGameStateManager* states = CGameStateManager::getInstance();
    CDataStore& store = states->m_dataStore;
    auto* play = dynamic_cast<CInGameScreen*>(states->getState("IN_GAME"));
    SEvent e = {};
    if (phase == "main_menu") {
        states->setCurrentState("MAIN_MENU");
    } else if (phase == "still") {
        states->setCurrentState("PLAYER");
        states->setWaiting(true);
    } else if (phase == "level_pages") {
        states->setWaiting(false);
    } else if ((phase == "before_play_101" || phase == "before_play_107") && play != nullptr) {
        const bool first = phase == "before_play_101";
        if (!first)
            store.set<bool>("bTutorialOn", false);
        store.set<unsigned>("num_level", first ? FIRST_LEVEL_INDEX : RIDE_LEVEL_INDEX);
        if (states->getCurrentState() != states->getState("PLAYER"))
            states->setCurrentState("PLAYER");
        states->setCurrentState("IN_GAME");
        play->dismissStart(e);
    } else if (phase == "ride" && play != nullptr) {
        play->loadSolution(e);
        play->getWorldView()->play();
    } else {
        return phase == "splash";
    }
    return true;
}

// Whether the level of the play screen is being ridden.
bool riding()
{
    auto* play = dynamic_cast<CInGameScreen*>(CGameStateManager::getInstance()->getState("IN_GAME"));
    return play != nullptr && play->getWorld() != nullptr && play->getWorld()->getState() == Zarvoline::WS_RUNNING;
}

int session(const std::string& home, FILE* answers)
{
    MiniGameLib::CInstalledMinigame installed;
    installed.setHomeDir(home + "/");
    installed.setDefaultOptionFile("zarvoline.xml");
    installed.loadDefaultOptions();
    CKSC game;
    game.initVideo(WIDTH, HEIGHT, WIDTH, HEIGHT, 32, false, true);
    game.init(&installed, nullptr);
    runLoop(game, 0.05);
    std::fprintf(answers, "ready\n");
    std::fflush(answers);
    char line[128];
    char phase[64] = "";
    double seconds = 0;
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::sscanf(line, "enter %63s %lf", phase, &seconds) == 2) {
            // The splash came with the start: its peak is the start's.
            if (std::string(phase) != "splash")
                phaseResetPeak();
            if (!enter(phase))
                return 2;
            runLoop(game, seconds);
            std::fprintf(answers, "entered\n");
            std::fflush(answers);
        } else if (std::sscanf(line, "measure %lf", &seconds) == 1) {
            const SPhaseStart start = phaseStart();
            const unsigned long frames = runLoop(game, seconds);
            if (std::string(phase) == "ride" && !riding()) {
                std::fprintf(stderr, "game_session: the ride ended before the measure did\n");
                return 3;
            }
            phaseReport(answers, start, frames);
        } else {
            return 2;
        }
    }
    game.finalize();
    game.deInitVideo();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s HOME\n", argv[0]);
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // The answers keep stdout; whatever the game prints goes to stderr.
    FILE* answers = fdopen(dup(STDOUT_FILENO), "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
    try {
        return session(argv[1], answers);
    } catch (const CException& e) {
        std::fprintf(stderr, "game_session: %s\n", e.obtenerDescripcion());
        return 1;
    }
}
