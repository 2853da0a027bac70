/*
 * Tests what an entity does by itself: taking its uid, being built inside or outside the world
 * box, following its waypoints and queueing spawns. The waypoint tests call preRun and the spawner
 * tests call postRun directly, so timers advance without a physics step. Times are given in
 * seconds in the records and counted in milliseconds by the timers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

using namespace Zarvoline;

namespace
{

// One degree in radians, the unit Box2D uses for angles.
const float DEGREE = 0.017453292f;

class EntityTest : public zvtest::WorldTest
{
protected:
    // A massless entity on a closed path through the waypoints.
    CEntity* onPath(b2Vec2 position, float angle, const std::vector<SWayPoint>& waypoints)
    {
        SEntityParms parms = box(ET_ENTITY, position, 5, 5, 1);
        parms.bodyDef.angle = angle;
        parms.waypoints = waypoints;
        return add(parms);
    }

    static SWayPoint waypoint(b2Vec2 position, float time, float angle = 0.0f)
    {
        SWayPoint w;
        w.position = position;
        w.time = time;
        w.angle = angle;
        return w;
    }
};

// The spawned record the spawner tests read from "any" file, and the files read.
std::vector<std::string> readFiles;
// Stands in for the file reader of the world: it notes the path and returns a fresh record that
// the caller owns. The position of (-1, -1) must be overwritten by the spawner, so a spawn left at
// that place would be noticed.
std::unique_ptr<SEntityParms> spawnedCircle(const std::string& path)
{
    readFiles.push_back(path);
    auto parms = std::make_unique<SEntityParms>();
    SCircleDef c;
    c.radius = 2;
    c.density = 1;
    parms->circles.push_back(c);
    parms->bodyDef.position.Set(-1, -1);
    return parms;
}

} // namespace

TEST_F(EntityTest, UidsOnlyGrowAcrossWorlds)
{
    unsigned first = add(circle(ET_ENTITY, b2Vec2(10, 10), 1, 0))->getUid();
    // The static counter holds the uid given out last, not the next one.
    EXPECT_EQ(CEntity::st_currentUid, first);
    EXPECT_EQ(first + 1, add(circle(ET_ENTITY, b2Vec2(10, 10), 1, 0))->getUid());
    // A new world does not restart the count, so a uid from an earlier world cannot match a later
    // entity.
    world = std::make_unique<CWorld>(params());
    EXPECT_EQ(first + 2, add(circle(ET_ENTITY, b2Vec2(10, 10), 1, 0))->getUid());
}

TEST_F(EntityTest, ABodyOnTheBoxEdgeIsBuiltAndOneAHairOutsideIsRemoved)
{
    CEntity* edge = add(circle(ET_ENTITY, b2Vec2(1000, 0), 5, 1));
    // The next float above 1000, about 0.00006 further out, is already outside; 1000 itself is
    // still inside.
    CEntity* outside = add(circle(ET_ENTITY, b2Vec2(std::nextafter(1000.0f, 2000.0f), 0), 5, 1));
    unsigned edgeUid = edge->getUid(), outsideUid = outside->getUid();
    EXPECT_TRUE(edge->isAlive());
    EXPECT_NE(nullptr, edge->getBody()->GetFixtureList());
    EXPECT_FALSE(outside->isAlive());
    // An entity outside the box still has a body, but one without fixtures and without a link back
    // to the entity. The next step removes the entity, so its uid was taken beforehand.
    ASSERT_NE(nullptr, outside->getBody());
    EXPECT_EQ(nullptr, outside->getBody()->GetFixtureList());
    EXPECT_EQ(nullptr, CEntity::fromBody(outside->getBody()));
    startRun();
    world->run(10);
    EXPECT_NE(nullptr, world->getEntity(edgeUid));
    EXPECT_EQ(nullptr, world->getEntity(outsideUid));
}

TEST_F(EntityTest, AnOverrunLengthensTheNextLeg)
{
    // The first leg lasts 1005 ms, which steps of 10 ms cannot hit exactly. After 1000 ms the body
    // is at 100 + 100 * 1000 / 1005, about 199.5.
    CEntity* e = onPath(b2Vec2(100, 100), 0, {waypoint(b2Vec2(200, 100), 1.005f), waypoint(b2Vec2(100, 100), 2.0f)});
    EXPECT_EQ(0u, e->getCurrentWaypointIndex());
    EXPECT_EQ(1005, e->getLegTimer());
    for (int i = 0; i < 100; ++i)
        e->preRun(10);
    EXPECT_EQ(5, e->getLegTimer());
    EXPECT_NEAR(199.5f, e->getBody()->GetPosition().x, 0.01f);
    // With 5 ms left, a step of 10 runs 5 over. These are added to the next leg, 2000 + 5, instead
    // of being taken from it.
    e->preRun(10);
    EXPECT_EQ(1u, e->getCurrentWaypointIndex());
    EXPECT_EQ(2005, e->getLegTimer());
    // Massless bodies are moved by the program whatever the time factor.
    EXPECT_EQ(b2_staticBody, e->getBody()->GetType());
}

TEST_F(EntityTest, LegsTurnTheShortWayRound)
{
    // From 350 to 10 degrees the short way is 20 forward, so half of the leg ends at 360. Turning
    // the long way would pass through 180 instead.
    CEntity* e = onPath(b2Vec2(100, 100), 350 * DEGREE, {waypoint(b2Vec2(100, 100), 1.0f, 10 * DEGREE)});
    EXPECT_NEAR(350 * DEGREE, e->getBody()->GetAngle(), 1e-4);
    for (int i = 0; i < 50; ++i)
        e->preRun(10);
    EXPECT_NEAR(360 * DEGREE, e->getBody()->GetAngle(), 1e-3);
    // A one-point path: every leg targets the same point, where the body stays.
    for (int i = 0; i < 200; ++i)
        e->preRun(10);
    EXPECT_NEAR(100.0f, e->getBody()->GetPosition().x, 1e-3);
    EXPECT_EQ(0u, e->getCurrentWaypointIndex());
}

TEST_F(EntityTest, ALegOfNoTimePutsTheBodyOnItsWaypoint)
{
    CEntity* e = onPath(b2Vec2(100, 100), 0, {waypoint(b2Vec2(300, 400), 0.0f, 1.0f)});
    // The body is on its waypoint before any step has run.
    EXPECT_EQ(300.0f, e->getBody()->GetPosition().x);
    EXPECT_EQ(400.0f, e->getBody()->GetPosition().y);
    // Dividing by the leg's zero time would make the position infinite or not a number, so further
    // steps must leave it finite and unchanged.
    for (int i = 0; i < 3; ++i)
        e->preRun(10);
    EXPECT_TRUE(std::isfinite(e->getBody()->GetPosition().x));
    EXPECT_EQ(300.0f, e->getBody()->GetPosition().x);
}

TEST_F(EntityTest, ASpawnerQueuesItsTimesEveryCycleAndStartsAgainAfterAReset)
{
    struct Row {
        int times;
        unsigned ms;
        std::vector<unsigned> queuedAt;
    };
    // With a cycle of 0.5 s a spawn is due every 500 ms. A count of 3 stops after 1500 ms, -1 goes
    // on without end, and 0 queues nothing.
    const Row rows[] = {
        {3, 2500, {500, 1000, 1500}},
        {-1, 2500, {500, 1000, 1500, 2000, 2500}},
        {0, 2500, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.times);
        world = std::make_unique<CWorld>(params());
        world->setEntityParmsReader(spawnedCircle);
        readFiles.clear();
        SEntityParms parms = box(ET_ENTITY, b2Vec2(100, 200), 5, 5, 0);
        parms.bodyDef.angle = 0.5f;
        parms.spawnEnabled = true;
        parms.spawnTimes = row.times;
        parms.spawnCycle = 0.5f;
        parms.spawnFile = "xml/ball.xml";
        parms.spawnOffsetX = 10;
        parms.spawnVelocityY = 3;
        CEntity* spawner = add(parms);
        // The second round must give the same times as the first, so the reset has to restore both
        // the count and the cycle.
        for (int round = 0; round < 2; ++round) {
            std::vector<unsigned> queuedAt;
            // The world is never stepped here, so its queue keeps growing. A spawn is seen as a
            // change in size since the previous step.
            size_t queued = world->getSpawnQueue().size();
            for (unsigned ms = 10; ms <= row.ms; ms += 10) {
                spawner->postRun(10);
                if (world->getSpawnQueue().size() != queued)
                    queuedAt.push_back(ms);
                queued = world->getSpawnQueue().size();
            }
            EXPECT_EQ(row.queuedAt, queuedAt);
            spawner->reset();
        }
        if (!row.queuedAt.empty()) {
            // The offset is added to the spawner's position: 100 + 10 gives 110. The angle is
            // taken over but does not turn the offset, or y would not stay at 200.
            const SEntityParms& spawned = world->getSpawnQueue().front();
            EXPECT_TRUE(spawned.transient);
            EXPECT_EQ(110.0f, spawned.bodyDef.position.x);
            EXPECT_EQ(200.0f, spawned.bodyDef.position.y);
            EXPECT_EQ(0.5f, spawned.bodyDef.angle);
            EXPECT_EQ(3.0f, spawned.initialVelocityY);
            EXPECT_EQ("xml/ball.xml", readFiles.at(0));
        }
    }
}

TEST_F(EntityTest, ASpawnWithoutARecordQueuesNothingAndDoesNotCount)
{
    SEntityParms parms = box(ET_ENTITY, b2Vec2(100, 200), 5, 5, 0);
    parms.spawnEnabled = true;
    parms.spawnTimes = 2;
    parms.spawnCycle = 0.1f;
    CEntity* spawner = add(parms);
    // These 500 ms cover five cycles of 0.1 s. Each one comes up without a record, so both spawns
    // are still left.
    for (int i = 0; i < 50; ++i)
        spawner->postRun(10);
    EXPECT_TRUE(world->getSpawnQueue().empty());
    EXPECT_EQ(2u, spawner->getSpawnsLeft());
}
