#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <box2d/box2d.h>

#include "gui/widget_tree.h"
#include "world/entity_parms.h"
#include "world/phys_world.h"

namespace Zarvoline
{

class CWorld;

// The base of every object of a level's world: one Box2D body built from its
// record, an optional sprite widget, the contacts its body is in, an optional
// closed waypoint path that drives the body, and an optional spawner. Created
// and destroyed only by CWorld (createEntity, destroyEntity); the body's user
// data points back to the entity.
class CEntity
{
public:
    // The last uid given; the first entity of the program gets 1. Never reset.
    static unsigned st_currentUid;

protected:
    // Only CWorld builds entities (createEntity) and files them.
    friend class CWorld;
    // Copies the record, loads the sprite (none when the file does not load),
    // takes the next uid and builds the body. A record that would hand Box2D
    // an invalid value throws CException -13.
    CEntity(CWorld* world, const SEntityParms* parms);

public:
    virtual ~CEntity();
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    // Before each physics step: refilters a mortal body, drives the waypoints.
    virtual void preRun(unsigned ms);
    // After each physics step: runs the spawner; false = remove this entity.
    virtual bool postRun(unsigned ms);
    virtual int getType() const { return ET_ENTITY; }
    // Draws the sprite where the body will be t seconds on.
    virtual void draw(float t);
    virtual void debugDraw();
    // Back to the record: body rebuilt, path and spawner restarted; a
    // transient entity dies.
    virtual void reset();

    // Body life cycle. An entity whose record position lies outside the world
    // box gets a body without shapes and dies.
    void createPhysBody();
    void destroyPhysBody();
    void clearContacts();
    void refilterShapes();

    // Waypoint motion.
    void resetWaypoints();
    void calcNextWaypoint();
    // Velocities that reach the current waypoint when the leg ends; a leg
    // with no time left puts the body on the waypoint at once.
    void updateWaypointHeading();

    // Spawner.
    void resetSpawns();
    void spawnEntities(unsigned ms);
    // Makes the record read from a spawner's file the transient entity that
    // spawner launches from its body's position, angle and velocities.
    static void placeSpawned(const SEntityParms& spawner, const b2Vec2& position, float angle, const b2Vec2& velocity,
                             float angularVelocity, SEntityParms& spawned);

    // a brought into [0, 2 pi).
    float adjustAngle2PI(float a) const;
    b2Vec2 getPredictedPosition(float t);
    float getPredictedRotation(float t);
    void preDraw(float t);
    void postDraw();
    // The union of the exact bounds of the body's shapes; the body position
    // when it has none.
    b2AABB getBoundingBox();
    // Sprite and body scales all become s; the body is rebuilt.
    void proportionalScale(float s);

    // Waypoint editing on the record (the live path takes the changes at the
    // next body build). The record must have waypoints, except for addWaypoint.
    SWayPoint& getFirstWaypoint();
    SWayPoint& getCurrentWaypoint();
    SWayPoint& getNextWaypoint();
    SWayPoint& getPreviousWaypoint();
    void setCurrentWaypoint(const SWayPoint& waypoint);
    void setCurrentWaypointPosition(const b2Vec2& position);
    void setCurrentWaypointAngle(float angle);
    void setCurrentWaypointTime(float time);
    void setCurrentWaypointMortal(bool mortal);
    void setCurrentMortal(bool mortal);
    SWayPoint& addWaypoint();
    void removeCurrentWaypoint();

    // The contact listener's bookkeeping: contacts by the adapter's serial.
    void addContact(const SContactPoint& point) { m_contacts[point.id] = point; }
    void removeContact(uint32_t id) { m_contacts.erase(id); }
    const std::map<uint32_t, SContactPoint>& getContacts() const { return m_contacts; }
    // The shape of a contact on the other side from this entity.
    b2Fixture* otherShape(const SContactPoint& point) const
    {
        return fromShape(point.shape1) == this ? point.shape2 : point.shape1;
    }

    unsigned getUid() const { return m_uid; }
    b2Body* getBody() const { return m_body; }
    const SEntityParms& getParms() const { return m_parms; }
    CWidget* getSprite() const { return m_sprite.get(); }
    // The scales the sprite is drawn with.
    void setSpriteScale(float sx, float sy)
    {
        m_parms.spriteScaleX = sx;
        m_parms.spriteScaleY = sy;
    }
    bool isAlive() const { return m_alive; }
    // The world removes a dead entity after its next postRun.
    void kill() { m_alive = false; }
    bool hasWaypoints() const { return m_hasWaypoints; }
    unsigned getCurrentWaypointIndex() const { return m_currentWaypoint; }
    int32_t getLegTimer() const { return m_legTimer; }
    unsigned getSpawnsLeft() const { return m_spawnsLeft; }

    // The entity a body or shape belongs to; null for none.
    static CEntity* fromBody(const b2Body* body);
    static CEntity* fromShape(const b2Fixture* shape);

    // What building a body checks, without a world, so that a reader can
    // refuse a record where it read it: the velocities and waypoints, and the
    // shapes as validated Box2D pieces. Both throw CException -13.
    static void checkRecord(const SEntityParms& parms);
    static std::vector<SShapePiece> buildShapes(const SEntityParms& parms);

private:
    // A sprite file that does not load (missing, malformed) leaves no sprite;
    // a widget whose image does not load (broken, too large, past the
    // images' budget) is drawn without it, the rest of the sprite as ever.
    // Logged once a file.
    void loadSprite();

protected:
    std::map<uint32_t, SContactPoint> m_contacts;
    WidgetTreePtr m_sprite;
    bool m_hasWaypoints = false;
    unsigned m_currentWaypoint = 0;
    unsigned m_editWaypoint = 0;
    bool m_alive = true;
    CWorld* m_world;
    SEntityParms m_parms;
    b2Body* m_body = nullptr;
    unsigned m_uid;
    std::vector<SWayPoint> m_waypoints;
    b2Vec2 m_waypointVelocity = b2Vec2(0.0f, 0.0f);
    float m_waypointAngularVelocity = 0.0f;
    int32_t m_legTimer = 0;
    unsigned m_spawnTimer = 0;
    unsigned m_spawnsLeft = 0;
};

} // namespace Zarvoline
