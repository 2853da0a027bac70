// zarvoline-runner: plays a level headless, for level design and for proving
// levels solvable.
//
//   zarvoline-runner HOME WORLD [SOLUTION] [--seconds N] [--seed S]
//                    [--passengers-seed P] [--level L]
//
// HOME is a game home (the file system's root), WORLD the world file inside
// it ("xml/fases/fase101.xml"), SOLUTION a solution file anywhere on disk.
// "num_level" is L, or else WORLD's index among "xml/fases/fase*.xml" in byte
// order (not stored when WORLD is not one of them). The world plays in steps
// of 10 ms until it stops running or N simulated seconds (default 120) pass.
// S seeds the game's random generator (default 1); P draws the passengers
// from the level's random pool, as for a level solved before.
//
// Standard output: the outcome (success, failure or timeout), after a
// failure its reason when the world knows it ("reason: unsatisfied", "reason:
// out of world" or "reason: shocked"), the simulated time, one line per
// passenger (index, kind, score) and the world score.
// Exit status: 0 success, 1 failure or timeout, 2 when the command line is
// wrong, the world, an entity file (also one a spawner reads during the run)
// or the solution cannot be loaded, or the level is refused as the game
// refuses it (its spawners spawn past the world's limits), with the
// exception's code and text on standard error (once, with the reason) and
// nothing on standard output. -h or --help prints the usage on standard
// output and exits with 0. No window, OpenGL, sound or image is used.

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "states/game_state_manager.h"
#include "world/passenger.h"
#include "world/ride.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using namespace Zarvoline;

namespace
{

const int EXIT_WON = 0;
const int EXIT_LOST = 1;
const int EXIT_NOT_LOADED = 2;

const double DEFAULT_SECONDS = Ride::DEFAULT_LIMIT_MS / 1000.0;
// About eleven and a half simulated days: beyond that the millisecond count
// would not fit.
const double MAX_SECONDS = 1.0e6;
const unsigned DEFAULT_SEED = 1;
// The solution's folder is mounted here, apart from the home's own files.
const char* const SOLUTION_MOUNT = "zarvoline-runner-solution";
// Warnings and errors; the trace level would bury them.
const int LOG_LEVEL = 2;

const char* const USAGE = "usage: zarvoline-runner HOME WORLD [SOLUTION] [--seconds N] [--seed S] "
                          "[--passengers-seed P] [--level L]\n";

struct SOptions {
    std::string home;
    std::string world;
    std::string solution;
    double seconds = DEFAULT_SECONDS;
    unsigned seed = DEFAULT_SEED;
    bool hasPassengersSeed = false;
    unsigned passengersSeed = 0;
    bool hasLevel = false;
    unsigned level = 0;
    bool help = false;
};

// A decimal number of 0 to UINT_MAX, all of the text.
bool parseUnsigned(const char* text, unsigned& out)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT_MAX)
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool parseSeconds(const char* text, double& out)
{
    if ((*text < '0' || *text > '9') && *text != '.')
        return false;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value) || value > MAX_SECONDS)
        return false;
    out = value;
    return true;
}

// False, with the reason on standard error, for a command line it cannot use.
bool parseOptions(int argc, char** argv, SOptions& options)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return true;
        }
        if (arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zarvoline-runner: %s needs a value\n%s", arg.c_str(), USAGE);
            return false;
        }
        const char* value = argv[++i];
        bool ok = false;
        if (arg == "--seconds") {
            ok = parseSeconds(value, options.seconds);
        } else if (arg == "--seed") {
            ok = parseUnsigned(value, options.seed);
        } else if (arg == "--passengers-seed") {
            ok = options.hasPassengersSeed = parseUnsigned(value, options.passengersSeed);
        } else if (arg == "--level") {
            ok = options.hasLevel = parseUnsigned(value, options.level);
        } else {
            std::fprintf(stderr, "zarvoline-runner: unknown option %s\n%s", arg.c_str(), USAGE);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "zarvoline-runner: bad value for %s: %s\n%s", arg.c_str(), value, USAGE);
            return false;
        }
    }
    if (positional.size() < 2 || positional.size() > 3) {
        std::fputs(USAGE, stderr);
        return false;
    }
    options.home = positional[0];
    options.world = positional[1];
    if (positional.size() == 3) {
        if (positional[2].empty()) {
            std::fprintf(stderr, "zarvoline-runner: the solution path is empty\n%s", USAGE);
            return false;
        }
        options.solution = positional[2];
    }
    return true;
}

// The document of a world, entity or solution file, read and parsed as the game's
// loaders will read it, so that a file they would refuse is refused here,
// once, with its reason: CException -13 "zarvoline-runner: Could not load
// WHAT SHOWN (REASON) \n". Null for a blank file when blank is allowed.
std::unique_ptr<TiXmlDocument> readDocument(const std::string& name, const char* what, const std::string& shown,
                                            bool blankAllowed)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    std::string text;
    if (!files->readString(name.c_str(), text))
        throw CException(-13, "zarvoline-runner: Could not load %s %s (%s) \n", what, shown.c_str(), files->getError());
    if (blankAllowed && text.find_first_not_of(" \t\r\n") == std::string::npos)
        return nullptr;
    CResourceLoader::SParseFailure failure;
    std::unique_ptr<TiXmlDocument> document = CResourceLoader::parseDocument(text, TIXML_DEFAULT_ENCODING, failure);
    if (!document)
        throw CException(-13, "zarvoline-runner: Could not load %s %s (line %d, column %d: %s) \n", what, shown.c_str(),
                         failure.row, failure.column, failure.description.c_str());
    return document;
}

// A spawner's entity file that cannot be read stops the run: in a level that
// is a mistake to report, where the game would quietly spawn nothing.
std::unique_ptr<SEntityParms> readEntityFileOrFail(const std::string& path)
{
    readDocument(path, "entity file", path, false);
    std::unique_ptr<SEntityParms> parms = ResourceLoader::loadEntityParms(path);
    if (!parms)
        throw CException(-13, "zarvoline-runner: Could not load entity file %s \n", path.c_str());
    return parms;
}

// The level index the player screen would store for WORLD.
bool levelIndex(const std::string& world, unsigned& index)
{
    const std::vector<std::string> levels = ResourceLoader::levelFiles();
    for (size_t i = 0; i < levels.size(); ++i)
        if (ResourceLoader::LEVEL_DIR + levels[i] == world) {
            index = static_cast<unsigned>(i);
            return true;
        }
    return false;
}

void loadSolution(const std::string& path, CWorld* world)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    const std::string mounted = files->mountRealFile(path.c_str(), SOLUTION_MOUNT);
    if (mounted.empty())
        throw CException(-13, "zarvoline-runner: Could not load solution %s (%s) \n", path.c_str(), files->getError());
    // A blank file is the solution of no tracks; any other XML would load as
    // a drawing without tracks. The document goes before the loader parses
    // the file again: a large one is never held twice.
    {
        const std::unique_ptr<TiXmlDocument> document = readDocument(mounted, "solution", path, true);
        if (!document)
            return;
        for (const TiXmlElement* e = document->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
            if (!ResourceLoader::isTrackRecord(e->ValueStr()))
                throw CException(-13, "zarvoline-runner: %s is not a solution: its element %s is not a track \n",
                                 path.c_str(), e->Value());
    }
    if (!ResourceLoader::loadWorldTracks(mounted, world))
        throw CException(-13, "zarvoline-runner: Could not load solution %s \n", path.c_str());
}

const char* outcomeName(EWorldState state)
{
    switch (state) {
    case WS_SUCCESS:
        return "success";
    case WS_FAILED:
        return "failure";
    default:
        return "timeout";
    }
}

// Why a run failed, or null when the world does not know.
const char* lossReasonName(ELossReason reason)
{
    switch (reason) {
    case LR_UNSATISFIED:
        return "unsatisfied";
    case LR_OUT_OF_WORLD:
        return "out of world";
    case LR_SHOCKED:
        return "shocked";
    default:
        return nullptr;
    }
}

void printResult(CWorld& world, unsigned elapsedMs)
{
    std::printf("outcome: %s\n", outcomeName(world.getState()));
    const char* reason = world.getState() == WS_FAILED ? lossReasonName(world.getLossReason()) : nullptr;
    if (reason != nullptr)
        std::printf("reason: %s\n", reason);
    std::printf("time: %u.%02u\n", elapsedMs / 1000, elapsedMs % 1000 / 10);
    const auto& passengers = world.getPassengers();
    for (size_t i = 0; i < passengers.size(); ++i)
        std::printf("passenger %zu %s %.2f\n", i,
                    ResourceLoader::getPassengerTypeName(passengers[i]->getInfo().type).c_str(),
                    static_cast<double>(passengers[i]->getScore()));
    const SWorldScore& s = *world.getScore();
    std::printf("world score: total=%u passengerScore=%u excess=%u specialTrackCost=%u untouchedTrackCost=%u "
                "placed.accel=%u placed.decel=%u placed.segments=%u "
                "remaining.accel=%u remaining.decel=%u remaining.segments=%u\n",
                s.total, s.passengerScore, s.excess, s.specialTrackCost, s.untouchedTrackCost, s.placed.accel,
                s.placed.decel, s.placed.segments, s.remaining.accel, s.remaining.decel, s.remaining.segments);
    std::fflush(stdout);
}

int play(const SOptions& options)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->addPath(options.home.c_str(), 0))
        throw CException(-13, "zarvoline-runner: Could not open home %s (%s) \n", options.home.c_str(),
                         files->getError());
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;
    unsigned level = options.level;
    if (options.hasLevel || levelIndex(options.world, level))
        store.set<unsigned>("num_level", level);

    std::srand(options.seed);
    readDocument(options.world, "world", options.world, false);
    std::unique_ptr<CWorld> world = ResourceLoader::loadWorld(options.home, options.world, false);
    if (!world)
        throw CException(-13, "zarvoline-runner: Could not load world %s \n", options.world.c_str());
    world->setEntityParmsReader(&readEntityFileOrFail);
    world->setRandomSeed(options.seed);
    if (!options.solution.empty())
        loadSolution(options.solution, world.get());
    if (options.hasPassengersSeed)
        world->randomizePassengers(options.passengersSeed);

    const unsigned elapsedMs = Ride::playToEnd(*world, options.seconds * 1000.0);
    // No tracks can win it: the game refuses the level, and so does this.
    if (!world->getBrokenLevelReason().empty())
        throw CException(-13, "zarvoline-runner: The level %s is refused: %s \n", options.world.c_str(),
                         CException::withoutLineEnd(world->getBrokenLevelReason()).c_str());
    printResult(*world, elapsedMs);
    return world->getState() == WS_SUCCESS ? EXIT_WON : EXIT_LOST;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!parseOptions(argc, argv, options))
        return EXIT_NOT_LOADED;
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Nothing may reach for a display, a sound device or a texture.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    // A reader that goes away ends the output, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    CScreen::st_noGLContext = true;
    CLogger::currentLogLevel = LOG_LEVEL;
    try {
        return play(options);
    } catch (const CException& e) {
        const std::string text = e.obtenerDescripcion();
        std::fprintf(stderr, "%d %s%s", e.obtenerCodigo(), text.c_str(),
                     !text.empty() && text.back() == '\n' ? "" : "\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvoline-runner: %s\n", e.what());
    }
    return EXIT_NOT_LOADED;
}
