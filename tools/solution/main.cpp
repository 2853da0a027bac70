// zarvoline-solution: turns polylines into a solution file, through the
// game's own writer (ResourceLoader::saveWorldTracks), for reference
// solutions of levels.
//
//   zarvoline-solution HOME WORLD POLYLINES OUT
//
// HOME is a game home, WORLD the world file inside it, POLYLINES a text file
// anywhere on disk, OUT the solution file to write. Every track is created in
// the loaded world as the editor creates it (its body at its first point), so
// the world thins its points as a drawn stroke's and refuses what it would.
//
// POLYLINES: the text of worldfiles/polylines.h.
//
// POLYLINES is read as the game reads its files: a regular file of at most
// 16 MiB. A solution that the game and the runner would refuse is refused
// here: tracks that need more boxes than the track proxy limit leaves in
// the level, or a file larger than the game reads.
//
// Exit status: 0 written, 2 when the command line, the world, the polylines
// or the writing fails or the solution is refused, with the reason on
// standard error; OUT is then left as it was (it is replaced at once, only
// after everything succeeded). -h or --help prints the usage on standard
// output and exits with 0.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "world/drawing.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/polylines.h"
#include "worldfiles/resource_loader.h"

using namespace Zarvoline;

namespace
{

const int EXIT_WRITTEN = 0;
const int EXIT_FAILED = 2;
const char* const USAGE = "usage: zarvoline-solution HOME WORLD POLYLINES OUT\n";

[[noreturn]] void fail(const std::string& where, int line, const std::string& what)
{
    throw CException(-13, "zarvoline-solution: %s:%d: %s \n", where.c_str(), line, what.c_str());
}

bool inside(const b2AABB& box, const b2Vec2& p)
{
    return p.x >= box.lowerBound.x && p.x <= box.upperBound.x && p.y >= box.lowerBound.y && p.y <= box.upperBound.y;
}

void addTrack(CWorld& world, const SPolyline& line, const std::string& path)
{
    if (line.points.size() < 2)
        fail(path, line.line, "a track needs two points");
    const b2AABB& box = world.getParams().worldBox;
    for (const b2Vec2& p : line.points)
        if (!inside(box, p))
            fail(path, line.line, "a point outside the world box");
    if (line.kind != "track" && line.points.size() != 2)
        fail(path, line.line, "an accelerating or braking track is straight: two points");
    std::unique_ptr<STrackParms> parms = Drawing::newTrackParms(line.kind);
    parms->bodyDef.position = line.points.front();
    parms->points = line.points;
    // The game and the runner refuse a drawing that would not ride as drawn.
    CTrack* track = Drawing::addTrack(world, *parms, line.erased);
    if (track == nullptr)
        fail(path, line.line, "the tracks so far need " + Drawing::noRoomText());
    for (unsigned index : line.erased)
        if (index >= track->getSegments().size())
            fail(path, line.line, "erase: no such segment");
}

int run(const std::string& home, const std::string& worldPath, const std::string& polylines, const std::string& out)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->addPath(home.c_str(), 0))
        throw CException(-13, "zarvoline-solution: Could not open home %s (%s) \n", home.c_str(), files->getError());
    std::unique_ptr<CWorld> world = ResourceLoader::loadWorld(home, worldPath, false);
    if (!world)
        throw CException(-13, "zarvoline-solution: Could not load world %s \n", worldPath.c_str());
    for (const SPolyline& line : Polylines::read(polylines))
        addTrack(*world, line, polylines);

    // The writer writes below the write directory: the output's folder.
    const size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : out.substr(0, slash);
    const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    if (!files->setWritePath(dir.c_str()))
        throw CException(-13, "zarvoline-solution: Could not write to %s (%s) \n", dir.c_str(), files->getError());
    ResourceLoader::saveWorldTracks(name, world.get());
    return EXIT_WRITTEN;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    }
    if (argc != 5) {
        std::fputs(USAGE, stderr);
        return EXIT_FAILED;
    }
    // Entities get no sprite: nothing here has a window.
    CScreen::st_noGLContext = true;
    CLogger::currentLogLevel = 2;
    try {
        return run(argv[1], argv[2], argv[3], argv[4]);
    } catch (const CException& e) {
        std::fprintf(stderr, "%d %s", e.obtenerCodigo(), e.obtenerDescripcion());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvoline-solution: %s\n", e.what());
    }
    return EXIT_FAILED;
}
