#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "world/phys_world.h"

// The plain records from which entities and worlds are created. Value types:
// copying copies every field. Angles are radians, lengths world units.

namespace Zarvoline
{

enum EEntityType : int32_t {
    ET_ENTITY = 0,
    ET_START_POINT = 1,
    ET_FINISH_POINT = 2,
    ET_TRISKELION = 3,
    ET_TRACK = 4,
    ET_ACCEL_TRACK = 5,
    ET_PARTICLE = 6,
};

// Passenger kinds, 0 to 11 (speedy ... mistery); scored by the passengers.
typedef int32_t EPassType;

// One box shape: centre and half extents before the body scale.
struct SBoxDef {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float angle = 0.0f;
    float density = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
};

// One point of a closed waypoint path.
struct SWayPoint {
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    // Seconds the leg ending here lasts.
    float time = 0.0f;
    float angle = 0.0f;
    // The entity's deadliness while it travels toward this point.
    bool mortal = false;
    // Animation of the sprite's data store started as the leg begins; empty = none.
    std::string anim;
};

struct SEntityParms {
    EEntityType type = ET_ENTITY;
    // The cabin dies on contact with this entity.
    bool mortal = false;
    // False makes every shape a sensor.
    bool solid = true;
    std::string spriteFile;
    std::string spritePath;
    // Scales shapes (box centres and extents, polygon vertices, circle radii;
    // not circle centres).
    float bodyScale = 1.0f;
    float spriteScaleX = 1.0f;
    float spriteScaleY = 1.0f;
    float spriteOffsetX = 0.0f;
    float spriteOffsetY = 0.0f;
    SBodyDef bodyDef;
    std::vector<SBoxDef> boxes;
    std::vector<SPolygonDef> polygons;
    std::vector<SCircleDef> circles;
    // Waypoint motion through velocities (true) or by moving a static body.
    bool kinematic = false;
    std::vector<SWayPoint> waypoints;
    // Exists only during a run (spawned entities, debris).
    bool transient = false;
    bool spawnEnabled = false;
    // Spawns per run; negative = without end.
    int32_t spawnTimes = -1;
    // Seconds between spawns.
    float spawnCycle = 1.0f;
    float spawnOffsetX = 0.0f;
    float spawnOffsetY = 0.0f;
    float spawnOffsetAngle = 0.0f;
    bool spawnOffsetRelative = true;
    float spawnVelocityX = 0.0f;
    float spawnVelocityY = 0.0f;
    float spawnVelocityW = 0.0f;
    bool spawnVelocityRelative = false;
    // Entity file read anew at every spawn.
    std::string spawnFile;
    float initialVelocityX = 0.0f;
    float initialVelocityY = 0.0f;
    float initialAngularVelocity = 0.0f;

    virtual ~SEntityParms() = default;
    SEntityParms() = default;
    SEntityParms(const SEntityParms&) = default;
    SEntityParms& operator=(const SEntityParms&) = default;
};

// The kinds that add no fields.
typedef SEntityParms SStartPointParms;
typedef SEntityParms SFinishPointParms;
typedef SEntityParms STriskelionParms;

// A drawn track: a polyline of segment boxes.
struct STrackParms : SEntityParms {
    std::vector<b2Vec2> points;
    float halfThickness = 3.0f;
    float friction = 0.5f;
    float restitution = 0.0f;
    float maxSegmentLength = std::numeric_limits<float>::max();
    // Milliseconds of life per unit of a touched segment's half length.
    uint32_t breakage = 50;

    STrackParms() { type = ET_TRACK; }
    STrackParms(const STrackParms&) = default;
    STrackParms& operator=(const STrackParms&) = default;
};

// An accelerating (factor >= 1) or braking track.
struct SAccelTrackParms : STrackParms {
    float factor = 1000.0f;

    SAccelTrackParms()
    {
        type = ET_ACCEL_TRACK;
        maxSegmentLength = 350.0f;
        breakage = 6;
    }
    SAccelTrackParms(const SAccelTrackParms&) = default;
    SAccelTrackParms& operator=(const SAccelTrackParms&) = default;
};

struct SPassengerInfo {
    EPassType type = 0;
    float limit = 0.0f;
    float factor = 0.0f;
};

// The options of a world (the world-file reader fills it).
struct SWorldParams {
    std::string background;
    std::string name;
    std::string desc;
    b2Vec2 gravity = b2Vec2(0.0f, 10.0f);
    b2AABB worldBox;
    // Simulated seconds per real second.
    float timeFactor = 1.0f;
    bool sleep = true;
    std::vector<SPassengerInfo> passengers;
    std::vector<SPassengerInfo> randomPool;
    uint32_t maxRandom = 4;
    // Zoom step the world view starts at; -1 = none.
    int32_t initialZoom = -1;

    SWorldParams()
    {
        worldBox.lowerBound.Set(0.0f, 0.0f);
        worldBox.upperBound.Set(1024.0f, 768.0f);
    }
};

} // namespace Zarvoline
