#pragma once

#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "world/drawing.h"
#include "world/entity_parms.h"

class CException;
class CWidget;
class TiXmlDocument;
class TiXmlElement;

namespace Zarvoline
{

class CEntity;
class CTrack;
class CWorld;

// The game's own file readers and writers (world files, entity files and
// solution files), and its GUI element handlers (registered with the GUI
// loader; their source is play/resource_loader_widgets.cpp). Every file is read through the GUI
// loader's guarded parse and written in one piece through the file system.
//
// Readers throw CException -13 for missing or invalid data with the GUI
// loader's texts; besides those, a number that is not a finite float, a
// polygon the world would refuse, a waypoint time of 0 or less or a passenger
// limit of 0 or less that a kind divides by are refused with -13 naming the
// element and its file, and so are a world or an entity whose body the
// physics would refuse (a negative density or radius, a degenerate box, a
// body scale of 0, a time factor or world size out of range). Whatever fails,
// nothing half-built is left behind.
// Writers escape their strings, so that what they write reads back.
class ResourceLoader
{
public:
    ResourceLoader() = delete;

    // The levels: the files matching LEVEL_PATTERN in LEVEL_DIR, matched
    // without case, in byte order. A level's index is its place in this list,
    // the same on every screen and in the runner.
    static constexpr const char* LEVEL_DIR = "xml/fases/";
    static constexpr const char* LEVEL_PATTERN = "fase*.xml";
    static std::vector<std::string> levelFiles();

    // World files. dir and the flag of the file form have no effect. Null
    // when the document cannot be read or parsed (logged at level 0). The
    // world reads its spawners' entity files with loadSpawnerFile.
    static std::unique_ptr<CWorld> loadWorld(std::string dir, std::string path, bool unused);
    // From the "world" element; translate: a description beginning with '$'
    // is the language text of the rest.
    static std::unique_ptr<CWorld> loadWorld(std::string dir, TiXmlElement* world, bool translate);
    static void parseWorldOptions(TiXmlElement* options, SWorldParams& params, bool translate);
    // Appends the "passenger" children of "passengers" or "randompass".
    static void parseWorldPassengers(TiXmlElement* passengers, std::vector<SPassengerInfo>& out);
    static void parseWorldEntities(TiXmlElement* entities, CWorld* world, std::string dir);
    // The world as world-file text, written to path (CException -13 when the
    // write fails). The string has no effect.
    static void saveWorld(CWorld* world, std::string unused, std::string path);
    static std::string printPassenger(const SPassengerInfo& passenger);
    // The name a world file gives a passenger kind; "unknown" above 11.
    static std::string getPassengerTypeName(EPassType type);

    // Reads the entity file of every spawner in the world (and of spawners
    // among what they spawn) and builds each entity once, as its spawner
    // launches it first, in a world of the same box and gravity: a level that
    // a run would stop on is refused before it opens. CException -13 naming
    // the file when one cannot be read or its entity is refused.
    static void checkSpawnerFiles(CWorld* world);
    // The entity file a spawner reads (the reader loadWorld gives the world):
    // as loadEntityParms, except that what it throws is CException -13
    // naming the file.
    static std::unique_ptr<SEntityParms> loadSpawnerFile(const std::string& path);

    // Entity elements and entity files. Null for a null element, and for a
    // file that cannot be read or parsed or holds no element.
    static std::unique_ptr<SEntityParms> loadEntityParms(TiXmlElement* element);
    static std::unique_ptr<SEntityParms> loadEntityParms(const std::string& path);
    // The entity the world creates from the element or file (owned by the
    // world); null as above. dir has no effect.
    static CEntity* loadEntity(CWorld* world, std::string dir, TiXmlElement* element);
    static CEntity* loadEntity(CWorld* world, std::string dir, std::string path);
    // Each fills its part of the record from its child element.
    static void parseEntityPos(TiXmlElement* element, SEntityParms* parms);
    static void parseEntityOpts(TiXmlElement* element, SEntityParms* parms);
    static void parseEntitySprite(TiXmlElement* element, SEntityParms* parms, std::string unused);
    static void parseEntityShapes(TiXmlElement* element, SEntityParms* parms);
    static void parseEntityWaypoints(TiXmlElement* element, SEntityParms* parms);
    static void parseEntitySpawn(TiXmlElement* element, SEntityParms* parms);
    // The entity's record as an element after a comment with its uid; only
    // the comment for a transient entity or a kind without an element (both
    // logged at level 2). The string has no effect.
    static std::string getEntityString(CEntity* entity, const std::string& unused);
    static void saveEntity(CEntity* entity, const std::string& unused, const std::string& path);

    // Solution files: the world's tracks, accelerating ("acc") and braking
    // ("dec") tracks as rootless elements whose coordinates are the bytes of
    // their floats, so that they load bit for bit.
    // Whether an element of that name is a track record of a solution file.
    static bool isTrackRecord(const std::string& name) { return Drawing::isTrackKind(name); }
    // Writes every track of the world, in uid order. CException -13 when the
    // write fails, or, writing nothing, when the text would be larger than
    // a solution the game reads (QVX::FsManager::MAX_TEXT_FILE_SIZE).
    static void saveWorldTracks(std::string path, CWorld* world);
    // Adds the file's tracks to the world in the file's order, which is the
    // order they were drawn in. The whole file is read and checked first: a
    // malformed one, or one past the limits of a drawing (Drawing::overLimit:
    // tracks, points, erased segments), throws CException -13 and adds
    // nothing, and a track the world refuses, or one left short of boxes at
    // the track proxy limit (the file does not ride as drawn in this world),
    // takes those added before it away again. False, with nothing added,
    // when the world is null or the file cannot be read or parsed (logged at
    // level 0); a file of blanks holds no tracks.
    static bool loadWorldTracks(std::string path, CWorld* world);
    // The "p" elements of the points.
    static std::string getPointList(const std::vector<b2Vec2>& points);
    // The "deleted" element of the track's erased segments.
    static std::string getDeletedList(CTrack* track);
    // Appends the points of the element's "p" children.
    static void loadTrackPoints(STrackParms& parms, TiXmlElement* element);
    // Erases the segments the element's "deleted" child lists; nothing when
    // either is null.
    static void setDeletedList(CTrack* track, TiXmlElement* element);

    // "worldview": a new CWorldView, owned by the caller, with no world. It
    // takes the element's name, geometry, sprite, z, clipping, draw mode,
    // bubbling, cursor and focus, is draggable whatever the element says, and
    // holds the element's child widgets and animations. Missing required
    // attributes throw the GUI loader's CException -13.
    static CWidget* createWorldView(std::string dir, TiXmlElement* element);
    // "gametoolbar": the same for a new CGameToolbar, whose handlers are then
    // set up.
    static CWidget* createGameToolbar(std::string dir, TiXmlElement* element);

private:
    // A float attribute as CResourceLoader::queryFloatAttribute reads it,
    // except that a value that starts as a number but is no finite float
    // ("1e999", "3.5e38", "nan") is refused.
    static float readFloat(TiXmlElement* element, const char* name, float def, bool optional);
    // An angle attribute in degrees, as radians.
    static float readAngle(TiXmlElement* element, const char* name);
    // The point whose coordinates are the bytes in the attributes x0 to x3
    // and y0 to y3 (the low 8 bits of each integer); refused unless finite.
    static b2Vec2 readPoint(TiXmlElement* element);
    // The segment indices of the element's "deleted" child, those below 0
    // left out.
    static std::vector<unsigned> readDeletedList(TiXmlElement* element);
    // A track element of a solution file read and checked, not yet in the
    // world.
    struct SReadTrack {
        std::unique_ptr<STrackParms> parms;
        std::vector<unsigned> erased;
    };
    // The document's track elements in its order, which is the order they
    // were drawn in, so that a loaded solution rides as the drawing did.
    // Tracks, points and erased segments are counted before each track is
    // built: past Drawing::overLimit, CException -13 naming the file, the
    // limit and the line.
    static std::vector<SReadTrack> readTracks(TiXmlDocument& document);
    // Adds the tracks to the world in their order, all or none: when the
    // world refuses one, or it would lack a box, those added before it are
    // taken away again and the CException (-13 naming path for a box)
    // passes on.
    static void addTracks(CWorld& world, const std::vector<SReadTrack>& tracks, const std::string& path);
    // CException -13 "<where> <what> in the element <name> of <file> \n".
    [[noreturn]] static void refuse(const char* where, TiXmlElement* element, const std::string& what);
    // The same with what a failure of the world or of its physics says.
    [[noreturn]] static void refuse(const char* where, TiXmlElement* element, const CException& failure);
};

} // namespace Zarvoline
