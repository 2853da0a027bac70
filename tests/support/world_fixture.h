#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "world/entity.h"
#include "world/entity_parms.h"
#include "world/triskelion.h"
#include "world/world.h"

namespace Zarvoline
{

// The world's seam for tests: files an entity of a test's own kind.
struct SWorldTestSeam {
    static CEntity* adoptEntity(CWorld& world, std::unique_ptr<CEntity> entity)
    {
        return world.adoptEntity(std::move(entity));
    }
};

} // namespace Zarvoline

namespace zvtest
{

inline Zarvoline::SPassengerInfo passengerInfo(Zarvoline::EPassType type, float limit, float factor = 1.0f)
{
    Zarvoline::SPassengerInfo info;
    info.type = type;
    info.limit = limit;
    info.factor = factor;
    return info;
}

// A world with the box (0, 0)-(1000, 1000) and gravity (0, 10) unless told
// otherwise, and records to fill it. No sprites: the records name no files.
class WorldTest : public ::testing::Test
{
protected:
    static Zarvoline::SWorldParams params(float gravity = 10.0f, float size = 1000.0f)
    {
        Zarvoline::SWorldParams p;
        p.gravity.Set(0.0f, gravity);
        p.worldBox.lowerBound.Set(0.0f, 0.0f);
        p.worldBox.upperBound.Set(size, size);
        return p;
    }

    // A circle entity; density 0 makes it static.
    static Zarvoline::SEntityParms circle(int type, b2Vec2 position, float radius, float density)
    {
        Zarvoline::SEntityParms parms;
        parms.type = static_cast<Zarvoline::EEntityType>(type);
        parms.bodyDef.position = position;
        Zarvoline::SCircleDef c;
        c.radius = radius;
        c.density = density;
        parms.circles.push_back(c);
        return parms;
    }

    // A box entity of half extents (hx, hy).
    static Zarvoline::SEntityParms box(int type, b2Vec2 position, float hx, float hy, float density)
    {
        Zarvoline::SEntityParms parms;
        parms.type = static_cast<Zarvoline::EEntityType>(type);
        parms.bodyDef.position = position;
        Zarvoline::SBoxDef b;
        b.w = hx;
        b.h = hy;
        b.density = density;
        b.friction = 0.5f;
        parms.boxes.push_back(b);
        return parms;
    }

    // A drawn track through the points (world coordinates, drawing order).
    static Zarvoline::STrackParms track(const std::vector<b2Vec2>& points)
    {
        Zarvoline::STrackParms parms;
        parms.points = points;
        return parms;
    }

    // An accelerating (factor >= 1) or braking track through the points.
    static Zarvoline::SAccelTrackParms accelTrack(const std::vector<b2Vec2>& points, float factor)
    {
        Zarvoline::SAccelTrackParms parms;
        parms.points = points;
        parms.factor = factor;
        return parms;
    }

    Zarvoline::CEntity* add(const Zarvoline::SEntityParms& parms) { return world->createEntity(&parms); }

    // Start and finish points (sensors), then play.
    void startRun() { startRunAt(b2Vec2(100.0f, 100.0f), b2Vec2(900.0f, 100.0f)); }

    // Start and finish points (sensors of radius 30) where given, then play.
    void startRunAt(b2Vec2 start, b2Vec2 finish)
    {
        addEndPoints(start, finish);
        ASSERT_TRUE(world->play());
    }

    // Start and finish points (sensors of radius 30), the world left editing.
    void addEndPoints(b2Vec2 start, b2Vec2 finish)
    {
        Zarvoline::SEntityParms startPoint = circle(Zarvoline::ET_START_POINT, start, 30.0f, 0.0f);
        startPoint.solid = false;
        Zarvoline::SEntityParms finishPoint = circle(Zarvoline::ET_FINISH_POINT, finish, 30.0f, 0.0f);
        finishPoint.solid = false;
        add(startPoint);
        add(finishPoint);
    }

    // The cabin of the run, null when there is none.
    Zarvoline::CTriskelion* cabin() const
    {
        int32_t uid = world->getTriskelionUid();
        return uid < 0 ? nullptr : dynamic_cast<Zarvoline::CTriskelion*>(world->getEntity(static_cast<unsigned>(uid)));
    }

    // Steps of 10 ms.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world->run(10);
    }

    std::unique_ptr<Zarvoline::CWorld> world = std::make_unique<Zarvoline::CWorld>(params());
};

} // namespace zvtest
