/*
 * Turns XML elements into entity records and entities, and writes entities back as XML text.
 * Loading takes the type and solidity from the element's name, fills the record from one child
 * element after another, and tests it against the physics before loadEntity hands it to the world.
 * Options have to be parsed before waypoints, because a waypoint without a mortal flag takes the
 * entity's. Angles are degrees in the files and radians in the records, converted on each read and
 * write. The spawner check follows spawners into the files they name and builds the records found
 * there in a scratch world. The writer uses the element and attribute names the parsers look for,
 * so a change to one side needs the same change on the other.
 */
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/logger.h"
#include "gui/resource_loader.h"
#include "media/fs_manager.h"
#include "platform/kscommon/exception.h"
#include "world/angles.h"
#include "world/entity.h"
#include "world/phys_world.h"
#include "world/world.h"
#include "worldfiles/print_attr.h"
#include "worldfiles/resource_loader.h"

// Entity elements and entity files: start and finish points, plain entities
// and obstacles.

namespace Zarvoline
{

namespace
{

// Start and finish points: a sensor circle and the vortex sprite.
const float POINT_RADIUS = 30.0f;
const float POINT_FRICTION = 0.2f;
// Only a default: a sprite child in a start or finish element replaces it, since children are
// parsed after the record is first filled.
const char* const POINT_SPRITE = "imagenes/vortice.xml";

// The last argument makes the child optional, so callers have to test the result for null before
// parsing it.
TiXmlElement* child(TiXmlElement* parent, const char* name)
{
    return CResourceLoader::queryChildElement(parent, name, "", "", true);
}

// An optional attribute: def stands in when the element does not have it.
bool readBool(TiXmlElement* element, const char* name, bool def)
{
    return CResourceLoader::queryBoolAttribute(element, name, def, true);
}

// The inverse of readAngle, for writing: a stored angle of about 1.5708 is printed as about 90.
std::string degrees(const std::string& name, float radians)
{
    return printAttr(name, radians * DEGREES_PER_RADIAN);
}

} // namespace

// A missing angle counts as 0. An angle of 180 in the file is stored as about 3.14159.
float ResourceLoader::readAngle(TiXmlElement* element, const char* name)
{
    return readFloat(element, name, 0.0f, true) * RADIANS_PER_DEGREE;
}

// Gives null only for a null element; an unknown element name or a record the physics refuses ends
// in an exception. The caller owns the record, and no world is touched here.
std::unique_ptr<SEntityParms> ResourceLoader::loadEntityParms(TiXmlElement* element)
{
    if (element == nullptr)
        return nullptr;
    std::unique_ptr<SEntityParms> parms(new SEntityParms());
    const std::string& name = element->ValueStr();
    if (name == "entity") {
        parms->type = ET_ENTITY;
        parms->solid = false;
    } else if (name == "obstacle") {
        // An obstacle has the same type as a plain entity and differs only in the solid flag, from
        // which getEntityString finds the name again.
        parms->type = ET_ENTITY;
        parms->solid = true;
    } else if (name == "start" || name == "finish") {
        parms->type = name == "start" ? ET_START_POINT : ET_FINISH_POINT;
        parms->solid = false;
        // The circle comes from the code and not from the file. A shapes child would add to it
        // rather than replace it, as parseEntityShapes only appends.
        SCircleDef circle;
        circle.radius = POINT_RADIUS;
        circle.friction = POINT_FRICTION;
        circle.restitution = 0.0f;
        circle.density = 0.0f;
        parms->circles.push_back(circle);
        parms->spriteFile = POINT_SPRITE;
    } else {
        throw CException(-1, "ResourceLoader::LoadEntity Uknow entity type : %s\n", name.c_str());
    }

    // The one child that is required: its result goes to parseEntityPos without a null test,
    // unlike the five optional ones below.
    TiXmlElement* position = CResourceLoader::queryChildElement(element, "position", "", "", false);
    TiXmlElement* options = child(element, "options");
    TiXmlElement* shapes = child(element, "shapes");
    TiXmlElement* sprite = child(element, "sprite");
    TiXmlElement* waypoints = child(element, "waypoints");
    TiXmlElement* spawn = child(element, "spawn");

    // Keep options ahead of waypoints: parseEntityWaypoints reads parms->mortal as its default,
    // and that is set by parseEntityOpts.
    parseEntityPos(position, parms.get());
    if (options != nullptr)
        parseEntityOpts(options, parms.get());
    if (sprite != nullptr)
        parseEntitySprite(sprite, parms.get(), "");
    if (shapes != nullptr)
        parseEntityShapes(shapes, parms.get());
    if (waypoints != nullptr)
        parseEntityWaypoints(waypoints, parms.get());
    if (spawn != nullptr)
        parseEntitySpawn(spawn, parms.get());
    // A body the physics would refuse is refused here, where the file and
    // the element are known: a spawner reads its file in the middle of a run.
    try {
        CEntity::checkRecord(*parms);
        // Nothing is kept from this call. It is made so that shapes that cannot be built raise
        // their exception now.
        CEntity::buildShapes(*parms);
    } catch (const CException& failure) {
        refuse("ResourceLoader::loadEntityParms", element, failure);
    }
    return parms;
}

// Null means that there was no document or no element in it; a record that is found but refused
// throws instead. Callers have to handle both.
std::unique_ptr<SEntityParms> ResourceLoader::loadEntityParms(const std::string& path)
{
    std::unique_ptr<TiXmlDocument> document(CResourceLoader::loadDocument("", path, false));
    if (!document)
        return nullptr;
    // Failures name the file.
    document->SetValue(path);
    // Only the first top-level element is read, so an entity file describes one entity. Without
    // any element the pointer is null, and so is the result.
    return loadEntityParms(document->FirstChildElement());
}

// Works through a list that grows as files turn out to hold spawners themselves. It throws at the
// first file that cannot be loaded or built, and leaves the given world unchanged.
void ResourceLoader::checkSpawnerFiles(CWorld* world)
{
    // Spawners still to look at; the records read are kept while listed.
    std::vector<const SEntityParms*> spawners;
    // These pointers lead into the world's own entities. They stay valid because the loop below
    // creates entities only in the scratch world.
    for (const auto& entry : world->getEntities())
        if (entry.second->getParms().spawnEnabled)
            spawners.push_back(&entry.second->getParms());
    // Owns the records that raw pointers in spawners refer to. The vector may move its unique_ptrs
    // when it grows, but the records themselves stay where they are.
    std::vector<std::unique_ptr<SEntityParms>> spawned;
    std::set<std::string> checked;
    std::unique_ptr<CWorld> scratch;
    while (!spawners.empty()) {
        const SEntityParms& spawner = *spawners.back();
        spawners.pop_back();
        const std::string& file = spawner.spawnFile;
        // The insert reports false for a name already seen. This also ends cycles: if a.xml spawns
        // b.xml and b.xml spawns a.xml, the second visit to a.xml is skipped instead of looping
        // forever.
        if (!checked.insert(file).second)
            continue;
        std::unique_ptr<SEntityParms> parms = loadSpawnerFile(file);
        if (!parms)
            throw CException(-13, "ResourceLoader::checkSpawnerFiles Could not load entity file %s \n", file.c_str());
        // Sets the record up as if spawned from the spawner's starting position, angle and
        // velocities, so that the creation below tries the placed record and not the bare one from
        // the file.
        CEntity::placeSpawned(spawner, spawner.bodyDef.position, spawner.bodyDef.angle,
                              b2Vec2(spawner.initialVelocityX, spawner.initialVelocityY),
                              spawner.initialAngularVelocity, *parms);
        // Built at the first need, so a world without spawners costs no second world. It shares
        // the real world's parameters, which puts the trial under the same settings.
        if (!scratch)
            scratch.reset(new CWorld(world->getParams()));
        try {
            // The creation itself is the test. The entity stays in the scratch world and goes with
            // it when the function ends.
            scratch->createEntity(parms.get());
        } catch (const CException& e) {
            throw CException(-13, "ResourceLoader::checkSpawnerFiles Entity file %s: %s \n", file.c_str(),
                             e.reason().c_str());
        }
        // Has to come before the move below, after which parms.get() would be null.
        if (parms->spawnEnabled)
            spawners.push_back(parms.get());
        spawned.push_back(std::move(parms));
    }
}

// Adds the file's path to the reason of a failure. A null result passes through unchanged, so the
// caller still has to test for it.
std::unique_ptr<SEntityParms> ResourceLoader::loadSpawnerFile(const std::string& path)
{
    try {
        return loadEntityParms(path);
    } catch (const CException& e) {
        throw CException(-13, "ResourceLoader::loadSpawnerFile Entity file %s: %s \n", path.c_str(),
                         e.reason().c_str());
    }
}

// The unnamed string is not used. The record stays owned here and is freed on return, after the
// world has built the entity from it. A null element gives a null entity.
CEntity* ResourceLoader::loadEntity(CWorld* world, std::string, TiXmlElement* element)
{
    std::unique_ptr<SEntityParms> parms = loadEntityParms(element);
    return parms ? world->createEntity(parms.get()) : nullptr;
}

CEntity* ResourceLoader::loadEntity(CWorld* world, std::string, std::string path)
{
    std::unique_ptr<SEntityParms> parms = loadEntityParms(path);
    return parms ? world->createEntity(parms.get()) : nullptr;
}

// Each attribute is optional: an empty position element puts the entity at 0, 0 with angle 0 and
// body scale 1.
void ResourceLoader::parseEntityPos(TiXmlElement* element, SEntityParms* parms)
{
    parms->bodyDef.position.x = readFloat(element, "x", 0.0f, true);
    parms->bodyDef.position.y = readFloat(element, "y", 0.0f, true);
    parms->bodyDef.angle = readAngle(element, "angle");
    parms->bodyScale = readFloat(element, "bodyscale", 1.0f, true);
}

// Runs only when there is an options child; otherwise the record keeps the values it was
// constructed with. The mortal flag set here is also the default for the waypoints parsed later.
void ResourceLoader::parseEntityOpts(TiXmlElement* element, SEntityParms* parms)
{
    parms->bodyDef.allowSleep = readBool(element, "sleep", true);
    parms->bodyDef.angularDamping = readFloat(element, "angular_damp", 0.0f, true);
    parms->bodyDef.linearDamping = readFloat(element, "linear_damp", 0.0f, true);
    parms->bodyDef.fixedRotation = readBool(element, "fixed_rot", false);
    parms->bodyDef.isBullet = readBool(element, "bullet", false);
    parms->kinematic = readBool(element, "kinematic", false);
    parms->mortal = readBool(element, "mortal", false);
}

// The file is required once a sprite element exists, while each scale falls back to 1.
void ResourceLoader::parseEntitySprite(TiXmlElement* element, SEntityParms* parms, std::string)
{
    parms->spriteFile = CResourceLoader::queryStringAttribute<std::string>(element, "file", "", false);
    parms->spriteScaleX = readFloat(element, "xscale", 1.0f, true);
    parms->spriteScaleY = readFloat(element, "yscale", 1.0f, true);
}

// Shapes are gathered kind by kind, so boxes, circles and polygons keep their order within a kind
// but not their order relative to each other in the file.
void ResourceLoader::parseEntityShapes(TiXmlElement* element, SEntityParms* parms)
{
    for (TiXmlElement* e = element->FirstChildElement("box"); e != nullptr; e = e->NextSiblingElement("box")) {
        SBoxDef box;
        box.x = readFloat(e, "x", 0.0f, true);
        box.y = readFloat(e, "y", 0.0f, true);
        // Width and height are required, unlike the position, which falls back to the body's
        // origin.
        box.w = readFloat(e, "w", 0.0f, false);
        box.h = readFloat(e, "h", 0.0f, false);
        box.angle = readAngle(e, "angle");
        box.density = readFloat(e, "density", 0.0f, true);
        box.friction = readFloat(e, "friction", 0.0f, true);
        box.restitution = readFloat(e, "restitution", 0.0f, true);
        parms->boxes.push_back(box);
    }
    for (TiXmlElement* e = element->FirstChildElement("circle"); e != nullptr; e = e->NextSiblingElement("circle")) {
        SCircleDef circle;
        circle.radius = readFloat(e, "radius", 0.0f, false);
        circle.localPosition.x = readFloat(e, "x", 0.0f, true);
        circle.localPosition.y = readFloat(e, "y", 0.0f, true);
        circle.density = readFloat(e, "density", 0.0f, true);
        circle.friction = readFloat(e, "friction", 0.0f, true);
        circle.restitution = readFloat(e, "restitution", 0.0f, true);
        parms->circles.push_back(circle);
    }
    for (TiXmlElement* e = element->FirstChildElement("polygon"); e != nullptr; e = e->NextSiblingElement("polygon")) {
        SPolygonDef polygon;
        polygon.density = readFloat(e, "density", 0.0f, true);
        polygon.friction = readFloat(e, "friction", 0.0f, true);
        polygon.restitution = readFloat(e, "restitution", 0.0f, true);
        for (TiXmlElement* v = e->FirstChildElement("vertex"); v != nullptr; v = v->NextSiblingElement("vertex")) {
            polygon.vertices.push_back(b2Vec2(readFloat(v, "x", 0.0f, true), readFloat(v, "y", 0.0f, true)));
        }
        // Checked for each polygon here, so that the refusal points at the polygon's own element;
        // the later check in loadEntityParms knows only the whole entity's element.
        try {
            CPhysWorld::validatePolygon(polygon.vertices);
        } catch (const CException& failure) {
            refuse("ResourceLoader::parseEntityShapes", e, failure);
        }
        parms->polygons.push_back(polygon);
    }
}

void ResourceLoader::parseEntityWaypoints(TiXmlElement* element, SEntityParms* parms)
{
    for (TiXmlElement* e = element->FirstChildElement("point"); e != nullptr; e = e->NextSiblingElement("point")) {
        SWayPoint waypoint;
        waypoint.position.x = readFloat(e, "x", 0.0f, false);
        waypoint.position.y = readFloat(e, "y", 0.0f, false);
        waypoint.time = readFloat(e, "time", 0.0f, false);
        waypoint.angle = readAngle(e, "angle");
        // In an entity whose options say mortal, a point without the attribute is mortal too; a
        // point that has the attribute overrides this.
        waypoint.mortal = readBool(e, "mortal", parms->mortal);
        waypoint.anim = CResourceLoader::queryStringAttribute<std::string>(e, "anim", "", true);
        // Written as a negation so that NaN is refused along with 0 and negative times: every
        // comparison with NaN is false, and a plain test for time <= 0 would let it pass.
        if (!(waypoint.time > 0.0f))
            refuse("ResourceLoader::parseEntityWaypoints", e, "A waypoint needs a time above 0");
        parms->waypoints.push_back(waypoint);
    }
}

// The presence of the element is what switches spawning on. Its file is required; the position and
// velocity children are optional, and a missing one leaves the record's constructed values.
void ResourceLoader::parseEntitySpawn(TiXmlElement* element, SEntityParms* parms)
{
    parms->spawnEnabled = true;
    parms->spawnTimes = CResourceLoader::queryIntAttribute<int32_t>(element, "times", -1, true);
    parms->spawnCycle = readFloat(element, "cycle", 1.0f, true);
    parms->spawnFile = CResourceLoader::queryStringAttribute<std::string>(element, "file", "", false);
    if (TiXmlElement* position = child(element, "position")) {
        // The two defaults differ: an offset is relative unless the file says otherwise, a
        // velocity is not.
        parms->spawnOffsetRelative = readBool(position, "relative", true);
        parms->spawnOffsetX = readFloat(position, "x", 0.0f, true);
        parms->spawnOffsetY = readFloat(position, "y", 0.0f, true);
        parms->spawnOffsetAngle = readAngle(position, "angle");
    }
    if (TiXmlElement* velocity = child(element, "velocity")) {
        parms->spawnVelocityRelative = readBool(velocity, "relative", false);
        parms->spawnVelocityX = readFloat(velocity, "x", 0.0f, true);
        parms->spawnVelocityY = readFloat(velocity, "y", 0.0f, true);
        // Written in degrees like the other angles, although it belongs to a velocity.
        parms->spawnVelocityW = readAngle(velocity, "angle");
    }
}

// For a transient entity or an unknown type the text is just the comment with the uid, and a
// warning is logged; no exception is thrown.
std::string ResourceLoader::getEntityString(CEntity* entity, const std::string&)
{
    const SEntityParms& parms = entity->getParms();
    const unsigned uid = entity->getUid();
    std::ostringstream text;
    text << "<!-- Entity: uid=" << uid << " -->\n";
    if (parms.transient) {
        CLogger::log(2, "ResourceLoader::getEntityString Warning ! Trying to save transient entity %d \n", uid);
        return text.str();
    }
    std::string name;
    switch (entity->getType()) {
    case ET_START_POINT:
        name = "start";
        break;
    case ET_FINISH_POINT:
        name = "finish";
        break;
    case ET_ENTITY:
        // Undoes the mapping in loadEntityParms, where solid is the only difference between the
        // two names.
        name = parms.solid ? "obstacle" : "entity";
        break;
    default:
        CLogger::log(2, "ResourceLoader::getEntityString Warning ! Trying to save unknow entity %d \n", uid);
        return text.str();
    }

    text << "<" << name << ">\n";
    text << "<position " << printAttr("x", parms.bodyDef.position.x) << printAttr("y", parms.bodyDef.position.y)
         << printAttr("bodyscale", parms.bodyScale) << degrees("angle", parms.bodyDef.angle) << " />\n";
    text << "<sprite " << printAttr("file", parms.spriteFile) << printAttr("xscale", parms.spriteScaleX)
         << printAttr("yscale", parms.spriteScaleY) << " />\n";
    text << "<options " << printAttr("bullet", parms.bodyDef.isBullet) << printAttr("kinematic", parms.kinematic)
         << printAttr("mortal", parms.mortal) << printAttr("fixed_rot", parms.bodyDef.fixedRotation)
         << printAttr("sleep", parms.bodyDef.allowSleep) << printAttr("linear_damp", parms.bodyDef.linearDamping)
         << printAttr("angular_damp", parms.bodyDef.angularDamping) << " />\n";
    // Start and finish points get their circle from loadEntityParms on every load. If it were
    // written too, a saved point would come back with two circles, and with three after the next
    // round.
    if (entity->getType() == ET_ENTITY) {
        text << "<shapes>\n";
        for (const SCircleDef& c : parms.circles)
            text << "<circle " << printAttr("radius", c.radius) << printAttr("density", c.density)
                 << printAttr("x", c.localPosition.x) << printAttr("y", c.localPosition.y)
                 << printAttr("friction", c.friction) << printAttr("restitution", c.restitution) << " />\n";
        for (const SBoxDef& b : parms.boxes)
            text << "<box " << printAttr("density", b.density) << printAttr("x", b.x) << printAttr("y", b.y)
                 << printAttr("w", b.w) << printAttr("h", b.h) << printAttr("friction", b.friction)
                 << printAttr("restitution", b.restitution) << degrees("angle", b.angle) << " />\n";
        for (const SPolygonDef& p : parms.polygons) {
            text << "<polygon " << printAttr("density", p.density) << printAttr("friction", p.friction)
                 << printAttr("restitution", p.restitution) << " >\n";
            for (const b2Vec2& v : p.vertices)
                text << "<vertex " << printAttr("x", v.x) << printAttr("y", v.y) << " />\n";
            text << "</polygon>\n";
        }
        text << "</shapes>\n";
    }
    // The mortal flag is written for each point, so a reload does not depend on the default taken
    // from the options.
    text << "<waypoints>\n";
    for (const SWayPoint& w : parms.waypoints)
        text << "<point " << printAttr("x", w.position.x) << printAttr("y", w.position.y) << printAttr("time", w.time)
             << degrees("angle", w.angle) << printAttr("mortal", w.mortal) << printAttr("anim", w.anim) << " />\n";
    text << "</waypoints>\n";
    // Left out entirely when spawning is off, because parseEntitySpawn enables it for any spawn
    // element, whatever its attributes.
    if (parms.spawnEnabled) {
        text << "<spawn " << printAttr("times", parms.spawnTimes) << printAttr("cycle", parms.spawnCycle)
             << printAttr("file", parms.spawnFile) << " >\n";
        text << "<position " << printAttr("x", parms.spawnOffsetX) << printAttr("y", parms.spawnOffsetY)
             << degrees("angle", parms.spawnOffsetAngle) << printAttr("relative", parms.spawnOffsetRelative) << " />\n";
        text << "<velocity " << printAttr("x", parms.spawnVelocityX) << printAttr("y", parms.spawnVelocityY)
             << degrees("angle", parms.spawnVelocityW) << printAttr("relative", parms.spawnVelocityRelative) << " />\n";
        text << "</spawn>\n";
    }
    text << "</" << name << ">\n";
    return text.str();
}

// Writes a single entity as a file of its own, the form that loadEntity reads by path. A failed
// write throws with the file manager's reason.
void ResourceLoader::saveEntity(CEntity* entity, const std::string& unused, const std::string& path)
{
    QVX::FsManager* files = QVX::FsManager::getInstance();
    if (!files->writeString(path.c_str(), getEntityString(entity, unused)))
        throw CException(-13, "ResourceLoader::saveEntity Error saving entity %d to %s (%s) \n", entity->getUid(),
                         path.c_str(), files->getError());
}

} // namespace Zarvoline
