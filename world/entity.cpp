/*
 * Turns an entity's record into a live Box2D body with a sprite and runs it through the steps of
 * the world. createPhysBody checks m_parms, builds the body and copies the waypoints; reset and
 * proportionalScale go through it again, which is when edits to the record reach the body. Around
 * each physics step preRun drives the waypoint path and postRun runs the spawner, with m_legTimer
 * and m_spawnTimer counting in milliseconds. Drawing extrapolates from the body's velocities. The
 * waypoint editing methods work on the record's list, not on the live copy in m_waypoints.
 */
#include "world/entity.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/frame_cache.h"
#include "platform/kscommon/exception.h"
#include "world/angles.h"
#include "world/draw_utils.h"
#include "world/physics_settings.h"
#include "world/world.h"

namespace Zarvoline
{

namespace
{

bool inBox(const b2Vec2& p, const b2AABB& box)
{
    // Points on the border count as inside.
    return !(p.x < box.lowerBound.x || p.x > box.upperBound.x || p.y < box.lowerBound.y || p.y > box.upperBound.y);
}

} // namespace

unsigned CEntity::st_currentUid = 0;

CEntity::CEntity(CWorld* world, const SEntityParms* parms) : m_world(world), m_parms(*parms)
{
    // The path comes from the world, not from the caller's record, and must be set before
    // loadSprite uses it.
    m_parms.spritePath = world->getSpritePath();
    if (!m_parms.spriteFile.empty())
        loadSprite();
    m_uid = ++st_currentUid;
    createPhysBody();
    resetSpawns();
}

void CEntity::loadSprite()
{
    // Said once a file: a spawner may make its entities many times.
    static std::set<std::string> reported;
    // Two kinds of failure come back differently: an exception means no sprite at all, while
    // entries in this list mean a sprite that lacks some images.
    std::vector<std::string> brokenImages;
    try {
        m_sprite.reset(CResourceLoader::createGUIFromXML(m_parms.spritePath, m_parms.spriteFile, brokenImages));
    } catch (const CException& e) {
        if (reported.insert(m_parms.spriteFile).second)
            CLogger::log(0, "CEntity::loadSprite %s does not load, its entities have no sprite: %s \n",
                         m_parms.spriteFile.c_str(), e.reason().c_str());
        return;
    }
    // insert tells whether the file name is new, so both kinds of failure share one report per
    // file for the whole run of the program.
    if (brokenImages.empty() || !reported.insert(m_parms.spriteFile).second)
        return;
    for (const std::string& why : brokenImages)
        CLogger::log(0, "CEntity::loadSprite %s is drawn without an image that does not load: %s\n",
                     m_parms.spriteFile.c_str(), CException::withoutLineEnd(why).c_str());
}

CEntity::~CEntity()
{
    destroyPhysBody();
}

CEntity* CEntity::fromBody(const b2Body* body)
{
    // Box2D 2.4 reads user data only through a non-const body.
    return body ? reinterpret_cast<CEntity*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

CEntity* CEntity::fromShape(const b2Fixture* shape)
{
    return shape ? fromBody(shape->GetBody()) : nullptr;
}

void CEntity::checkRecord(const SEntityParms& parms)
{
    const char* where = "CEntity::createPhysBody";
    CPhysWorld::checkValue(parms.initialVelocityX, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where,
                           "initial velocity");
    CPhysWorld::checkValue(parms.initialVelocityY, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where,
                           "initial velocity");
    CPhysWorld::checkValue(parms.initialAngularVelocity, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where,
                           "initial angular velocity");
    for (const SWayPoint& w : parms.waypoints) {
        CPhysWorld::checkValue(w.position.x, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where, "waypoint position");
        CPhysWorld::checkValue(w.position.y, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where, "waypoint position");
        CPhysWorld::checkValue(w.angle, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where, "waypoint angle");
        // Unlike the other values, a time may not be negative.
        CPhysWorld::checkValue(w.time, 0.0f, PHYS_MAX_COORDINATE, where, "waypoint time");
    }
}

std::vector<SShapePiece> CEntity::buildShapes(const SEntityParms& parms)
{
    // Sizes and positions are scaled, angles and densities are not: at scale 2 a box 10 wide at x
    // = 5 becomes 20 wide at x = 10.
    const float scale = parms.bodyScale;
    CPhysWorld::checkValue(scale, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, "CEntity::createPhysBody", "body scale");
    std::vector<SShapePiece> pieces;
    for (const SBoxDef& box : parms.boxes)
        CPhysWorld::addBoxPiece(box.w * scale, box.h * scale, b2Vec2(box.x * scale, box.y * scale), box.angle,
                                box.density, box.friction, box.restitution, pieces);
    for (const SPolygonDef& polygon : parms.polygons)
        CPhysWorld::addPolygonPieces(polygon, scale, pieces);
    for (const SCircleDef& circle : parms.circles)
        CPhysWorld::addCirclePiece(circle, scale, pieces);
    return pieces;
}

void CEntity::createPhysBody()
{
    // The old body goes before the record is checked, so a record that is refused leaves the
    // entity with no body. The other methods therefore test m_body before they use it.
    destroyPhysBody();
    CPhysWorld* physics = m_world->getPhysWorld();
    checkRecord(m_parms);
    m_hasWaypoints = !m_parms.waypoints.empty();
    // A waypoint body that is not kinematic is moved by the program: massless.
    const bool massless = m_hasWaypoints && !m_parms.kinematic;
    // Every shape is checked before anything reaches Box2D.
    std::vector<SShapePiece> pieces = buildShapes(m_parms);
    // The sum stays 0 for a massless body, whatever its shapes weigh, and createBody is told so
    // through mass > 0.
    float mass = 0.0f;
    if (!massless)
        for (const SShapePiece& piece : pieces)
            mass += piece.mass().mass;
    m_body = physics->createBody(m_parms.bodyDef, mass > 0.0f, nullptr);
    // This return skips the shapes, the user data and the copying of the waypoints. preRun tests
    // m_waypoints as well as m_hasWaypoints for that reason.
    if (!inBox(m_parms.bodyDef.position, physics->worldBox())) {
        m_alive = false;
        return;
    }
    SFixtureFlags flags;
    flags.sensor = !m_parms.solid;
    flags.massless = massless;
    physics->createFixtures(m_body, pieces, flags, PHYS_MAX_PROXIES);
    // Needs the fixtures in place, since the mass is taken from them.
    CPhysWorld::setMassFromShapes(m_body);
    // This is what fromBody and fromShape read to get from a contact's shape back to its entity.
    m_body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    if (m_hasWaypoints) {
        // The path runs on a copy, so that editing the record does not disturb a leg under way.
        m_waypoints = m_parms.waypoints;
        resetWaypoints();
    }
    CPhysWorld::setVelocity(m_body, b2Vec2(m_parms.initialVelocityX, m_parms.initialVelocityY),
                            m_parms.initialAngularVelocity);
}

void CEntity::destroyPhysBody()
{
    // The contacts hold pointers to this body's shapes, which are gone once the body is destroyed,
    // so they are dropped first.
    clearContacts();
    if (m_body && m_world->getPhysWorld())
        m_world->getPhysWorld()->destroyBody(m_body);
    m_body = nullptr;
}

void CEntity::clearContacts()
{
    m_contacts.clear();
}

void CEntity::refilterShapes()
{
    if (m_body)
        m_world->getPhysWorld()->refilter(m_body);
}

void CEntity::preRun(unsigned ms)
{
    // The flag can change at every waypoint, see calcNextWaypoint.
    if (m_parms.mortal)
        refilterShapes();
    if (!m_hasWaypoints || m_waypoints.empty() || !m_body)
        return;
    if (m_parms.kinematic) {
        // A kinematic body is moved by the physics step, so its heading is worked out anew each
        // time from where it really is. The other kind keeps the velocity set at the start of the
        // leg.
        updateWaypointHeading();
        float tf = m_world->getTimeFactor();
        // The leg timer counts ms without the time factor, so the velocity is divided by it: at a
        // factor of 0.5 the body gets twice the velocity. At 0 the division is skipped and the
        // velocity stays as it was.
        if (tf > 0.0f)
            CPhysWorld::setVelocity(m_body, (1.0f / tf) * m_waypointVelocity, m_waypointAngularVelocity / tf);
    } else {
        float s = static_cast<float>(ms) / 1000.0f;
        // Moved by hand: at 100 units per second a step of 20 ms shifts the body by 2 units.
        CPhysWorld::setTransform(m_body, m_body->GetPosition() + s * m_waypointVelocity,
                                 m_body->GetAngle() + s * m_waypointAngularVelocity);
    }
    // The timer is lowered after the move, so the step that ends a leg still moves the body along
    // it.
    m_legTimer -= static_cast<int32_t>(ms);
    if (m_legTimer <= 0)
        calcNextWaypoint();
}

bool CEntity::postRun(unsigned ms)
{
    // The spawner runs even in the step in which a dead entity is reported for removal.
    spawnEntities(ms);
    return m_alive;
}

void CEntity::reset()
{
    createPhysBody();
    if (m_hasWaypoints && !m_waypoints.empty())
        resetWaypoints();
    clearContacts();
    // Spawned entities are marked transient by placeSpawned, so a reset clears them away while
    // their spawner starts again.
    if (m_parms.transient)
        m_alive = false;
    resetSpawns();
}

void CEntity::resetWaypoints()
{
    // The largest unsigned value plus 1 wraps to 0, so calcNextWaypoint starts the path at the
    // first waypoint.
    m_currentWaypoint = std::numeric_limits<unsigned>::max();
    m_legTimer = 0;
    calcNextWaypoint();
}

void CEntity::calcNextWaypoint()
{
    if (m_waypoints.empty() || !m_body)
        return;
    // The remainder closes the path: with 3 waypoints, index 2 is followed by 0.
    m_currentWaypoint = (m_currentWaypoint + 1) % static_cast<unsigned>(m_waypoints.size());
    SWayPoint& waypoint = m_waypoints[m_currentWaypoint];
    // The old timer is 0 or below: an overrun lengthens the new leg.
    m_legTimer = static_cast<int32_t>(1000.0f * waypoint.time - static_cast<float>(m_legTimer));
    // Body and waypoint angles are both brought into [0, 2 pi), because updateWaypointHeading
    // corrects their difference by one full turn at most.
    CPhysWorld::setTransform(m_body, m_body->GetPosition(), adjustAngle2PI(m_body->GetAngle()));
    waypoint.angle = adjustAngle2PI(waypoint.angle);
    // Overwrites the flag in the live record, which preRun reads before each step.
    m_parms.mortal = waypoint.mortal;
    if (m_sprite && !waypoint.anim.empty()) {
        IAnimation* anim = nullptr;
        // Animations already running on the sprite are cleared only once the new one is found; an
        // unknown name leaves them running.
        if (m_sprite->getDataStore().get<IAnimation*>(waypoint.anim, anim) && anim) {
            CAnimManagerNG::getInstance()->clearAllWithTarget(m_sprite.get());
            CAnimManagerNG::getInstance()->addAnimation(*anim);
        }
    }
    updateWaypointHeading();
}

void CEntity::updateWaypointHeading()
{
    if (m_waypoints.empty() || !m_body)
        return;
    // The remainder keeps the index within the list even when it still holds the starting value of
    // resetWaypoints.
    const SWayPoint& waypoint = m_waypoints[m_currentWaypoint % m_waypoints.size()];
    float t = static_cast<float>(m_legTimer) / 1000.0f;
    if (!(t > 0.0f)) {
        // No time for the leg: on the waypoint at once, not at infinite speed.
        CPhysWorld::setTransform(m_body, waypoint.position, waypoint.angle);
        m_waypointVelocity.SetZero();
        m_waypointAngularVelocity = 0.0f;
        return;
    }
    b2Vec2 d = waypoint.position - m_body->GetPosition();
    float length = d.Length();
    // A body 50 units away with 500 ms left gets a speed of 50 / 0.5 = 100 units per second.
    float speed = length / t;
    // On the waypoint already: the length is too small to divide by, and the speed is close to 0
    // anyway.
    if (length >= 1.1920929e-7f)
        d *= 1.0f / length;
    m_waypointVelocity = speed * d;
    float delta = waypoint.angle - m_body->GetAngle();
    // Takes the shorter way round. From 6.0 to 0.2 the difference is -5.8; adding 2 pi makes it
    // about 0.48, a small turn forwards instead of nearly a full one back.
    if (std::fabs(delta) > PI)
        delta += delta > 0.0f ? -TWO_PI : TWO_PI;
    m_waypointAngularVelocity = delta / t;
}

void CEntity::resetSpawns()
{
    m_spawnTimer = 0;
    m_spawnsLeft = 0;
    // A negative spawnTimes means no limit: the count is set to 1 and spawnEntities does not lower
    // it. With 0 nothing is spawned.
    if (m_parms.spawnEnabled)
        m_spawnsLeft = m_parms.spawnTimes < 0 ? 1u : static_cast<unsigned>(m_parms.spawnTimes);
}

void CEntity::placeSpawned(const SEntityParms& spawner, const b2Vec2& position, float angle, const b2Vec2& velocity,
                           float angularVelocity, SEntityParms& spawned)
{
    spawned.transient = true;
    b2Vec2 offset(spawner.spawnOffsetX, spawner.spawnOffsetY);
    if (spawner.spawnOffsetRelative) {
        // The offset is added in world axes and does not turn with the spawner: (10, 0) lands 10
        // units along x whatever the angle.
        spawned.bodyDef.position = position + offset;
        spawned.bodyDef.angle = spawner.spawnOffsetAngle + angle;
    } else {
        spawned.bodyDef.position = offset;
        spawned.bodyDef.angle = spawner.spawnOffsetAngle;
    }
    b2Vec2 launch(spawner.spawnVelocityX, spawner.spawnVelocityY);
    if (spawner.spawnVelocityRelative) {
        // Adds the spawner's own motion, so that the new entity leaves it at the launch velocity
        // as seen from the spawner.
        launch += velocity;
        spawned.initialAngularVelocity = spawner.spawnVelocityW + angularVelocity;
    } else {
        spawned.initialAngularVelocity = spawner.spawnVelocityW;
    }
    spawned.initialVelocityX = launch.x;
    spawned.initialVelocityY = launch.y;
}

void CEntity::spawnEntities(unsigned ms)
{
    if (m_spawnsLeft == 0 || !m_body)
        return;
    m_spawnTimer += ms;
    // Written as a negated comparison, so a cycle that is not a number spawns nothing.
    if (!(static_cast<float>(m_spawnTimer) >= 1000.0f * m_parms.spawnCycle))
        return;
    // Time beyond the cycle is dropped, not carried over: with a cycle of 0.05 s and steps of 20
    // ms an entity comes every 60 ms.
    m_spawnTimer = 0;
    // An unreadable file spawns nothing this period and does not count.
    std::unique_ptr<SEntityParms> spawned = m_world->readEntityParms(m_parms.spawnFile);
    if (!spawned)
        return;
    placeSpawned(m_parms, m_body->GetPosition(), m_body->GetAngle(), m_body->GetLinearVelocity(),
                 m_body->GetAngularVelocity(), *spawned);
    CLogger::log(3, "CEntity::spawnEntities spawning ... \n");
    // An entity the world does not take is not counted either, and the next try comes after a full
    // cycle.
    if (!m_world->queueEntity(*spawned, m_parms.spawnFile))
        return;
    if (m_parms.spawnTimes >= 0 && m_spawnsLeft > 0)
        --m_spawnsLeft;
}

float CEntity::adjustAngle2PI(float a) const
{
    // Taking 2 pi from infinity leaves infinity, so the loops below would not end.
    if (!std::isfinite(a))
        return a;
    // For example, -0.5 becomes about 5.78 and 7.0 becomes about 0.72.
    while (a < 0.0f)
        a += TWO_PI;
    while (a >= TWO_PI)
        a -= TWO_PI;
    return a;
}

b2Vec2 CEntity::getPredictedPosition(float t)
{
    // A straight line from the current velocity; gravity and collisions within t are not foreseen.
    return m_body ? m_body->GetPosition() + t * m_body->GetLinearVelocity() : b2Vec2(0.0f, 0.0f);
}

float CEntity::getPredictedRotation(float t)
{
    return m_body ? m_body->GetAngle() + t * m_body->GetAngularVelocity() : 0.0f;
}

void CEntity::draw(float t)
{
    if (!m_sprite || !m_body)
        return;
    // preDraw pushes a matrix that postDraw pops, so the two must be called as a pair.
    preDraw(t);
    m_sprite->draw();
    postDraw();
}

void CEntity::preDraw(float t)
{
    b2Vec2 p = getPredictedPosition(t);
    float r = getPredictedRotation(t);
    QVX::CRect geom = m_sprite->getGeom();
    // Puts the middle of the sprite on the body's origin, moved by the record's offset: a sprite
    // 40 wide with no offset starts at x = -20.
    m_sprite->setPosicion(m_parms.spriteOffsetX - geom.w / 2.0f, m_parms.spriteOffsetY - geom.h / 2.0f);
    CFrameCache* cache = CFrameCache::getInstance();
    cache->pushMatrix();
    cache->translate(p.x, p.y);
    // The body's angle is in radians and is turned into degrees here.
    cache->rotate(static_cast<float>(r * 57.29577951308232));
    cache->scale(m_parms.spriteScaleX, m_parms.spriteScaleY);
}

void CEntity::postDraw()
{
    CFrameCache::getInstance()->popMatrix();
}

void CEntity::debugDraw()
{
    if (!m_body)
        return;
    const SDL_Color green = {0, 255, 0, 255};
    const SDL_Color red = {255, 0, 0, 255};
    const SDL_Color blue = {0, 0, 255, 255};
    CFrameCache* cache = CFrameCache::getInstance();
    cache->pushMatrix();
    // Shows the body where it is now, without the prediction that draw uses. The sprite scales are
    // left out because the shapes were scaled when they were built.
    cache->translate(m_body->GetPosition().x, m_body->GetPosition().y);
    cache->rotate(static_cast<float>(m_body->GetAngle() * 57.29577951308232));
    DrawUtils::drawVec(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, -20.0f), green);
    DrawUtils::drawVec(b2Vec2(0.0f, 0.0f), b2Vec2(20.0f, 0.0f), red);
    DrawUtils::drawPoint(b2Vec2(0.0f, 0.0f), blue);
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
        DrawUtils::drawShape(f->GetShape(), green);
    cache->popMatrix();
}

b2AABB CEntity::getBoundingBox()
{
    b2AABB box;
    box.lowerBound = box.upperBound = m_body ? m_body->GetPosition() : b2Vec2(0.0f, 0.0f);
    if (!m_body)
        return box;
    bool first = true;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB bounds = CPhysWorld::exactBounds(f);
        // The first shape replaces the starting box instead of joining it; otherwise the body's
        // position would widen the result when no shape covers it.
        if (first)
            box = bounds;
        else
            box.Combine(bounds);
        first = false;
    }
    return box;
}

void CEntity::proportionalScale(float s)
{
    m_parms.spriteScaleX = m_parms.spriteScaleY = m_parms.bodyScale = s;
    // The rebuild starts from the record, so the body also returns to its recorded position and
    // velocities and loses its contacts.
    createPhysBody();
}

SWayPoint& CEntity::getFirstWaypoint()
{
    m_editWaypoint = 0;
    // at throws std::out_of_range when the record has no waypoints; the other getters do the same.
    return m_parms.waypoints.at(m_editWaypoint);
}

SWayPoint& CEntity::getCurrentWaypoint()
{
    return m_parms.waypoints.at(m_editWaypoint);
}

SWayPoint& CEntity::getNextWaypoint()
{
    // Past the last waypoint the editing goes on at the first, and getPreviousWaypoint wraps the
    // other way.
    m_editWaypoint = m_editWaypoint + 1 >= m_parms.waypoints.size() ? 0 : m_editWaypoint + 1;
    return m_parms.waypoints.at(m_editWaypoint);
}

SWayPoint& CEntity::getPreviousWaypoint()
{
    m_editWaypoint = m_editWaypoint == 0 ? static_cast<unsigned>(m_parms.waypoints.size()) - 1 : m_editWaypoint - 1;
    return m_parms.waypoints.at(m_editWaypoint);
}

void CEntity::setCurrentWaypoint(const SWayPoint& waypoint)
{
    // The mortal flag and the animation of the edited waypoint are kept; setCurrentWaypointMortal
    // changes the flag.
    SWayPoint& current = getCurrentWaypoint();
    current.position = waypoint.position;
    current.time = waypoint.time;
    current.angle = waypoint.angle;
}

void CEntity::setCurrentWaypointPosition(const b2Vec2& position)
{
    getCurrentWaypoint().position = position;
}

void CEntity::setCurrentWaypointAngle(float angle)
{
    getCurrentWaypoint().angle = angle;
}

void CEntity::setCurrentWaypointTime(float time)
{
    getCurrentWaypoint().time = time;
}

void CEntity::setCurrentWaypointMortal(bool mortal)
{
    getCurrentWaypoint().mortal = mortal;
}

void CEntity::setCurrentMortal(bool mortal)
{
    // Lasts until the path reaches its next waypoint, whose own flag then replaces it.
    m_parms.mortal = mortal;
}

SWayPoint& CEntity::addWaypoint()
{
    m_hasWaypoints = true;
    SWayPoint waypoint;
    // The new waypoint starts where the body stands now, or at the defaults of SWayPoint when
    // there is no body.
    if (m_body) {
        waypoint.position = m_body->GetPosition();
        waypoint.angle = m_body->GetAngle();
    }
    waypoint.time = 1.0f;
    m_parms.waypoints.push_back(waypoint);
    m_editWaypoint = static_cast<unsigned>(m_parms.waypoints.size()) - 1;
    // The reference points into the vector, so adding or removing a waypoint may invalidate it.
    return m_parms.waypoints.back();
}

void CEntity::removeCurrentWaypoint()
{
    if (m_parms.waypoints.size() > 1) {
        m_parms.waypoints.erase(m_parms.waypoints.begin() +
                                std::min<size_t>(m_editWaypoint, m_parms.waypoints.size() - 1));
        // After the last of 3 waypoints is removed, index 2 is out of range and moves back to 1.
        // Elsewhere the index stays and now names the waypoint that followed.
        if (m_editWaypoint >= m_parms.waypoints.size())
            m_editWaypoint = static_cast<unsigned>(m_parms.waypoints.size()) - 1;
    } else {
        m_parms.waypoints.clear();
        // With the flag cleared, preRun stops driving the body at once, without waiting for a
        // rebuild.
        m_hasWaypoints = false;
        m_editWaypoint = 0;
    }
}

} // namespace Zarvoline
