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
// POLYLINES: "#" starts a comment to the end of the line. A track begins with
// its kind, "track", "acc" (accelerating) or "dec" (braking), followed by its
// points "x,y"; the points may run over several lines. Within a track,
// "arc CX,CY R A0 A1 N" adds the N + 1 points of the arc of centre (CX, CY)
// and radius R from A0 to A1 degrees (0 along +x, 90 along +y, which is down
// the screen). Erased segments: "erase I" marks segment I of the track.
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

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/logger.h"
#include "media/fs_manager.h"
#include "media/screen.h"
#include "platform/kscommon/binary_data.h"
#include "platform/kscommon/exception.h"
#include "world/accel_track.h"
#include "world/angles.h"
#include "world/physics_settings.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

using namespace Zarvoline;

namespace
{

const int EXIT_WRITTEN = 0;
const int EXIT_FAILED = 2;
const char* const USAGE = "usage: zarvoline-solution HOME WORLD POLYLINES OUT\n";
// The editor's presets of the three tools.
const char* const TRACK_SPRITE = "imagenes/track.xml";
const char* const ACCEL_SPRITE = "imagenes/trackA.xml";
const char* const BRAKE_SPRITE = "imagenes/trackD.xml";
const float ACCEL_FACTOR = 1000.0f;
const float BRAKE_FACTOR = 0.999f;

struct SPolyline {
    std::string kind;
    std::vector<b2Vec2> points;
    std::vector<unsigned> erased;
    int line = 0;
};

[[noreturn]] void fail(const std::string& where, int line, const std::string& what)
{
    throw CException(-13, "zarvoline-solution: %s:%d: %s \n", where.c_str(), line, what.c_str());
}

bool parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 1.0e6)
        return false;
    out = static_cast<float>(value);
    return true;
}

bool parsePoint(const std::string& text, b2Vec2& out)
{
    const size_t comma = text.find(',');
    return comma != std::string::npos && parseFloat(text.substr(0, comma), out.x) &&
           parseFloat(text.substr(comma + 1), out.y);
}

std::vector<SPolyline> readPolylines(const std::string& path)
{
    // As the game reads its files: a regular file (opened without blocking,
    // which a FIFO would) of at most the size of a text file.
    KSCommon::CBinaryData bytes;
    std::string error;
    if (!bytes.readFile(path, QVX::FsManager::MAX_TEXT_FILE_SIZE, &error))
        throw CException(-13, "zarvoline-solution: %s \n", error.c_str());
    std::istringstream in(bytes.toString());
    std::vector<SPolyline> tracks;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (word == "track" || word == "acc" || word == "dec") {
                tracks.push_back(SPolyline{word, {}, {}, number});
                continue;
            }
            if (tracks.empty())
                fail(path, number, "a point before any track kind: " + word);
            SPolyline& track = tracks.back();
            b2Vec2 point;
            if (word == "arc") {
                std::string centre, radius, from, to, count;
                b2Vec2 c;
                float r = 0, a0 = 0, a1 = 0, n = 0;
                if (!(words >> centre >> radius >> from >> to >> count) || !parsePoint(centre, c) ||
                    !parseFloat(radius, r) || !parseFloat(from, a0) || !parseFloat(to, a1) || !parseFloat(count, n) ||
                    n < 1 || n > 1000 || n != std::floor(n))
                    fail(path, number, "arc needs CX,CY R A0 A1 N");
                for (int i = 0; i <= static_cast<int>(n); ++i) {
                    const float a = (a0 + (a1 - a0) * static_cast<float>(i) / n) * Zarvoline::RADIANS_PER_DEGREE;
                    track.points.push_back(b2Vec2(c.x + r * std::cos(a), c.y + r * std::sin(a)));
                }
            } else if (word == "erase") {
                std::string index;
                float i = 0;
                if (!(words >> index) || !parseFloat(index, i) || i < 0 || i != std::floor(i))
                    fail(path, number, "erase needs a segment index");
                track.erased.push_back(static_cast<unsigned>(i));
            } else if (parsePoint(word, point)) {
                track.points.push_back(point);
            } else {
                fail(path, number, "not a point: " + word);
            }
        }
    }
    return tracks;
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
    std::unique_ptr<STrackParms> parms;
    if (line.kind == "track") {
        parms.reset(new STrackParms);
        parms->spriteFile = TRACK_SPRITE;
    } else {
        if (line.points.size() != 2)
            fail(path, line.line, "an accelerating or braking track is straight: two points");
        auto* accel = new SAccelTrackParms;
        parms.reset(accel);
        accel->spriteFile = line.kind == "acc" ? ACCEL_SPRITE : BRAKE_SPRITE;
        accel->factor = line.kind == "acc" ? ACCEL_FACTOR : BRAKE_FACTOR;
    }
    parms->bodyDef.position = line.points.front();
    parms->bodyDef.allowSleep = true;
    parms->points = line.points;
    auto* track = dynamic_cast<CTrack*>(world.createEntity(parms.get()));
    if (track == nullptr)
        fail(path, line.line, "the world made no track of it");
    for (unsigned index : line.erased)
        if (index >= track->getSegments().size())
            fail(path, line.line, "erase: no such segment");
    track->setDeletedSegments(line.erased, true);
    // The game and the runner refuse a drawing that would not ride as drawn.
    if (!track->hasEveryBox())
        fail(path, line.line,
             "the tracks so far need more boxes than fit under the limit of " + std::to_string(PHYS_MAX_TRACK_PROXIES) +
                 " physics shapes (the level's own count too)");
}

int run(const std::string& home, const std::string& worldPath, const std::string& polylines, const std::string& out)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->addPath(home.c_str(), 0))
        throw CException(-13, "zarvoline-solution: Could not open home %s (%s) \n", home.c_str(), files->getError());
    std::unique_ptr<CWorld> world = ResourceLoader::loadWorld(home, worldPath, false);
    if (!world)
        throw CException(-13, "zarvoline-solution: Could not load world %s \n", worldPath.c_str());
    for (const SPolyline& line : readPolylines(polylines))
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
