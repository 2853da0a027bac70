/*
 * Drives a CWorld through its public calls, then checks which entities exist, what state the world
 * is in and why a run ended. The usual order is to build a world from params(), add entities while
 * it is being edited, start a run and feed it milliseconds through run(). A step takes 10 ms, so
 * run(10) gives one step and the loop counts read as step counts. Most table tests put a new world
 * in the fixture for each row. Entities belong to the world, so a raw pointer is good only until
 * its entity is destroyed or the world replaced.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "world/passenger.h"

using namespace Zarvoline;

namespace
{

class WorldStepTest : public zvtest::WorldTest
{
protected:
    // An entity whose leg timer counts the steps taken (10 ms each).
    CEntity* stepCounter()
    {
        // The only waypoint lies where the box already is, so the box has nowhere to go and just
        // its leg timer changes.
        SEntityParms parms = box(ET_ENTITY, b2Vec2(500, 500), 5, 5, 0);
        SWayPoint w;
        w.position = parms.bodyDef.position;
        w.time = 100.0f;
        parms.waypoints.push_back(w);
        return add(parms);
    }
    // The 100 s leg starts at 100000 ms. After three steps the timer reads 99970, and (100000 -
    // 99970) / 10 gives 3. The sum covers the first leg only, which is 10000 steps long.
    static int stepsTaken(const CEntity* counter) { return (100000 - counter->getLegTimer()) / 10; }

    // Entity files for spawners: "xml/wall.xml" a static box, "xml/self.xml" a
    // static box whose spawner spawns that file again every step.
    static std::unique_ptr<SEntityParms> spawnedRecord(const std::string& path)
    {
        // Any path gives a record and none gives null, so a spawner in these tests cannot fail for
        // want of a file.
        auto parms = std::make_unique<SEntityParms>(box(ET_ENTITY, b2Vec2(500, 500), 5, 5, 0));
        if (path == "xml/self.xml") {
            parms->spawnEnabled = true;
            // A cycle of 0 makes the spawner due at every step. Each copy carries the same block,
            // so the spawners grow as 1, 2, 4, 8.
            parms->spawnCycle = 0.0f;
            parms->spawnFile = path;
        }
        return parms;
    }
};

// Records the entities that run, and makes or destroys entities as it runs.
class WalkProbe : public CEntity
{
public:
    // The vector stays the caller's and has to live as long as the world may still run this probe.
    WalkProbe(CWorld* world, const SEntityParms* parms, std::vector<unsigned>* seen)
        : CEntity(world, parms), m_seen(seen)
    {
    }
    bool postRun(unsigned ms) override
    {
        // The uid is noted before the action runs, so the order in seen is the order of the walk,
        // whatever the action then does to other entities.
        m_seen->push_back(getUid());
        if (action)
            action();
        // Passing on the base result keeps the probe from changing how the world treats the entity
        // after its step.
        return CEntity::postRun(ms);
    }
    // Left empty for probes that only record; calling an empty std::function would throw, hence
    // the test in postRun. It is set after construction because it may need the uids of entities
    // made later.
    std::function<void()> action;

private:
    std::vector<unsigned>* m_seen;
};

} // namespace

// Two limits are at work: one on the spawned entities standing in the world, one on the spawns of
// a single step. Each row is built to hit one of them, and the reason text tells which.
TEST_F(WorldStepTest, SpawnsPastTheEntityLimitsFailTheRunWithTheFilesNameAndTheLimit)
{
    struct Row {
        const char* file;
        unsigned spawners;
        // The middle of the expected message: the file name goes before it and ": the run fails"
        // after it.
        std::string limit;
    };
    const std::string standing = "spawns past the limit of " + std::to_string(WORLD_MAX_ENTITIES) + " spawned entities";
    const std::string inOneStep =
        "spawns past the limit of " + std::to_string(WORLD_MAX_SPAWNS_PER_STEP) + " spawns in one step";
    const Row rows[] = {
        // One more entity every step, for ever.
        {"xml/wall.xml", 1, standing},
        // Twice as many every step.
        {"xml/self.xml", 1, inOneStep},
        // More spawns in one step than the world takes.
        {"xml/wall.xml", WORLD_MAX_SPAWNS_PER_STEP + 1, inOneStep},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " x" + std::to_string(row.spawners));
        // Without gravity the cabin rests at the start for the whole run.
        world = std::make_unique<CWorld>(params(0.0f));
        // The reader belongs to the world just built, so each row has to set it again before its
        // run starts.
        world->setEntityParmsReader(spawnedRecord);
        for (unsigned i = 0; i < row.spawners; ++i) {
            SEntityParms spawner = box(ET_ENTITY, b2Vec2(300, 300), 5, 5, 0);
            spawner.spawnEnabled = true;
            // A lone spawner goes on without end (-1). In the crowded row each spawner fires once,
            // so WORLD_MAX_SPAWNS_PER_STEP + 1 requests fall into the same step, one more than is
            // allowed.
            spawner.spawnTimes = row.spawners == 1 ? -1 : 1;
            spawner.spawnCycle = 0.0f;
            spawner.spawnFile = row.file;
            add(spawner);
        }
        startRun();
        unsigned steps = 0;
        // The slowest row adds one entity a step and so needs about WORLD_MAX_ENTITIES steps.
        // Twice that leaves room, and a world that never fails ends the loop and shows up in the
        // state check instead of hanging the test.
        while (world->getState() == WS_RUNNING && steps < 2 * WORLD_MAX_ENTITIES) {
            world->run(10);
            ++steps;
        }
        EXPECT_EQ(WS_FAILED, world->getState());
        // The spawned ones at most, besides the spawners, the end points and the cabin.
        EXPECT_LE(world->getEntities().size(), WORLD_MAX_ENTITIES + row.spawners + 3);
        // Requests that were still waiting must go when the run fails, not only the one that broke
        // the limit.
        EXPECT_TRUE(world->getSpawnQueue().empty());
        // No tracks can win such a level: the world says so, naming the file
        // and the limit.
        EXPECT_EQ("CWorld::queueEntity " + std::string(row.file) + " " + row.limit + ": the run fails \n",
                  world->getBrokenLevelReason());
        // The reason stays readable while the world is in WS_FAILED; reset() is what clears it.
        ASSERT_TRUE(world->reset());
        EXPECT_EQ("", world->getBrokenLevelReason());
    }
}

// Only what spawners made counts toward the limit: the world may hold any
// number of tracks and debris besides.
TEST_F(WorldStepTest, OnlySpawnedEntitiesCountTowardTheEntityLimit)
{
    world = std::make_unique<CWorld>(params(0.0f));
    world->setEntityParmsReader(spawnedRecord);
    // Debris of broken tracks, and a track.
    for (unsigned i = 0; i < WORLD_MAX_ENTITIES; ++i) {
        // The pieces lie on a grid 100 wide with a spacing of 1: i = 250 lands at (450, 602). The
        // sizes are half extents, so a piece is 0.8 wide and does not touch its neighbours.
        SEntityParms debris = box(ET_ENTITY, b2Vec2(400.0f + i % 100, 600.0f + i / 100), 0.4f, 0.4f, 0);
        debris.transient = true;
        debris.solid = false;
        add(debris);
    }
    add(track({b2Vec2(100, 900), b2Vec2(300, 900), b2Vec2(500, 900)}));
    SEntityParms spawner = box(ET_ENTITY, b2Vec2(300, 300), 5, 5, 0);
    spawner.spawnEnabled = true;
    // Ten spawns at one a step are over well within the 20 steps below, so the final count can be
    // exact.
    spawner.spawnTimes = 10;
    spawner.spawnCycle = 0.0f;
    spawner.spawnFile = "xml/wall.xml";
    add(spawner);
    startRun();
    // Counted after startRun(), so that the cabin and the end points are already in the number and
    // only spawns can add to it.
    const size_t before = world->getEntities().size();
    for (int step = 0; step < 20; ++step)
        world->run(10);
    EXPECT_EQ(WS_RUNNING, world->getState());
    EXPECT_EQ("", world->getBrokenLevelReason());
    EXPECT_EQ(before + 10, world->getEntities().size());
}

// One call runs at most two steps of 10 ms and keeps just the part of the rest that is shorter
// than a step. run(35) does two steps, has 15 ms over and keeps 5.
TEST_F(WorldStepTest, TheAccumulatorTakesAtMostTwoStepsAndDropsTheBacklog)
{
    enum Mode { RUNNING, PAUSED, EDITING };
    struct Row {
        Mode mode;
        std::vector<unsigned> calls;
        // Steps are added up over all the calls of the row, while left and result are read after
        // the last one.
        int steps;
        unsigned left;
        bool result;
    };
    // In the row {19, 19} the first call does one step and keeps 9; the second then has 28, does
    // two steps and keeps 8, three steps in all. Paused and editing worlds do no step but still
    // drop whole ones, so 35 leaves 5 and a resumed run has no backlog to catch up.
    const Row rows[] = {
        {RUNNING, {5}, 0, 5, false},   {RUNNING, {5, 5}, 1, 0, true},   {RUNNING, {35}, 2, 5, true},
        {RUNNING, {1000}, 2, 0, true}, {PAUSED, {35}, 0, 5, false},     {EDITING, {35}, 0, 5, false},
        {PAUSED, {1000}, 0, 0, false}, {RUNNING, {19, 19}, 3, 8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.calls.front());
        world = std::make_unique<CWorld>(params());
        CEntity* counter = stepCounter();
        if (row.mode != EDITING)
            startRun();
        if (row.mode == PAUSED) {
            ASSERT_TRUE(world->togglePause());
        }
        // Only the last call's answer is kept. It is true when that call did at least one step:
        // {5, 5} ends in true, {5} in false.
        bool result = false;
        for (unsigned ms : row.calls)
            result = world->run(ms);
        EXPECT_EQ(row.steps, stepsTaken(counter));
        EXPECT_EQ(row.left, world->getStepAccumulator());
        EXPECT_EQ(row.result, result);
    }
}

// A refused call returns false and leaves the state alone. A paused world refuses both play and
// reset, so it has to be resumed before it can be reset.
TEST_F(WorldStepTest, StatesChangeOnlyAsAllowed)
{
    enum Op { PLAY, RESET, PAUSE, CLEAR };
    struct Row {
        EWorldState from;
        Op op;
        bool result;
        EWorldState to;
    };
    const Row rows[] = {
        {WS_EDITING, PLAY, true, WS_RUNNING},   {WS_EDITING, RESET, false, WS_EDITING},
        {WS_EDITING, PAUSE, false, WS_EDITING}, {WS_EDITING, CLEAR, true, WS_EDITING},
        {WS_RUNNING, PLAY, false, WS_RUNNING},  {WS_RUNNING, RESET, true, WS_EDITING},
        {WS_RUNNING, PAUSE, true, WS_PAUSED},   {WS_RUNNING, CLEAR, false, WS_RUNNING},
        {WS_PAUSED, PLAY, false, WS_PAUSED},    {WS_PAUSED, RESET, false, WS_PAUSED},
        {WS_PAUSED, PAUSE, true, WS_RUNNING},   {WS_PAUSED, CLEAR, false, WS_PAUSED},
        {WS_FAILED, PLAY, false, WS_FAILED},    {WS_FAILED, RESET, true, WS_EDITING},
        {WS_FAILED, PAUSE, false, WS_FAILED},   {WS_SUCCESS, RESET, true, WS_EDITING},
        {WS_SUCCESS, PAUSE, false, WS_SUCCESS}, {WS_SUCCESS, PLAY, false, WS_SUCCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " op " << row.op);
        world = std::make_unique<CWorld>(params());
        Zarvoline::SEntityParms start = circle(ET_START_POINT, b2Vec2(100, 100), 30, 0);
        Zarvoline::SEntityParms finish = circle(ET_FINISH_POINT, b2Vec2(900, 100), 30, 0);
        add(start);
        add(finish);
        // Paused, failed and finished worlds are all reached from a running one, so play() comes
        // first, and it needs the two points added above.
        if (row.from != WS_EDITING)
            world->play();
        if (row.from == WS_PAUSED)
            world->togglePause();
        if (row.from == WS_FAILED)
            world->fail();
        if (row.from == WS_SUCCESS)
            world->finish();
        // Stops here if the starting state was not reached; otherwise the operation would be
        // judged from the wrong state.
        ASSERT_EQ(row.from, world->getState());
        bool result = row.op == PLAY    ? world->play()
                      : row.op == RESET ? world->reset()
                      : row.op == PAUSE ? world->togglePause()
                                        : world->clearTracks();
        EXPECT_EQ(row.result, result);
        EXPECT_EQ(row.to, world->getState());
    }
}

TEST_F(WorldStepTest, PlayNeedsBothPointsAndResetRemovesTheRun)
{
    add(circle(ET_START_POINT, b2Vec2(100, 100), 30, 0));
    // With the finish point absent play() throws instead of returning false, and the world stays
    // in editing.
    EXPECT_EQ("-1 CWorld::play Not a valid world \n", zvtest::thrownException([&] { world->play(); }));
    EXPECT_EQ(WS_EDITING, world->getState());
    CEntity* finish = add(circle(ET_FINISH_POINT, b2Vec2(900, 100), 30, 0));
    CEntity* ball = add(circle(ET_ENTITY, b2Vec2(500, 100), 5, 1));
    SEntityParms debris = circle(ET_PARTICLE, b2Vec2(600, 100), 2, 1);
    debris.transient = true;
    // Only the uid is kept, because reset() destroys transient entities and a pointer would
    // dangle.
    unsigned debrisUid = add(debris)->getUid();
    add(track({b2Vec2(400, 700), b2Vec2(600, 700)}));
    ASSERT_TRUE(world->play());
    int cabin = world->getTriskelionUid();
    ASSERT_GE(cabin, 0);
    EXPECT_EQ(ET_TRISKELION, world->getEntity(cabin)->getType());
    EXPECT_EQ(100.0f, world->getTriskelionPos().x);
    EXPECT_EQ(900.0f, world->getFinishPointPos().x);
    // Half a second of falling. The y axis points down, so the ball's y grows from 100.
    for (int i = 0; i < 50; ++i)
        world->run(10);
    EXPECT_GT(ball->getBody()->GetPosition().y, 100.5f);

    ASSERT_TRUE(world->reset());
    EXPECT_EQ(-1, world->getTriskelionUid());
    EXPECT_EQ(nullptr, world->getEntity(cabin));
    EXPECT_EQ(nullptr, world->getEntity(debrisUid));
    // Exact equality is right here: reset() puts the body back at its recorded position, it does
    // not move it back by physics.
    EXPECT_EQ(100.0f, ball->getBody()->GetPosition().y);
    // The start, the finish, the ball and the track remain; the cabin and the debris are gone.
    // clearTracks() then takes the track, which leaves three.
    EXPECT_EQ(4u, world->getEntities().size());

    EXPECT_TRUE(world->clearTracks());
    EXPECT_EQ(3u, world->getEntities().size());
    // Destroying a point forgets it: the world is no longer playable.
    EXPECT_TRUE(world->destroyEntity(finish->getUid()));
    EXPECT_EQ(-1, world->getFinishPointUid());
    EXPECT_FALSE(world->isValidWorld());
    EXPECT_FALSE(world->destroyEntity(12345678));
}

TEST_F(WorldStepTest, ASecondPointOrCabinReplacesTheFirst)
{
    struct Row {
        int type;
        // A pointer to the getter lets one loop body serve all three kinds. The getters are signed
        // because -1 means that there is no such entity, hence the casts below.
        int32_t (CWorld::*uid)() const;
    };
    for (const Row& row :
         {Row{ET_START_POINT, &CWorld::getStartPointUid}, Row{ET_FINISH_POINT, &CWorld::getFinishPointUid},
          Row{ET_TRISKELION, &CWorld::getTriskelionUid}}) {
        SCOPED_TRACE(row.type);
        unsigned first = add(circle(row.type, b2Vec2(100, 100), 10, 0))->getUid();
        unsigned second = add(circle(row.type, b2Vec2(200, 100), 10, 0))->getUid();
        EXPECT_EQ(nullptr, world->getEntity(first));
        ASSERT_NE(nullptr, world->getEntity(second));
        EXPECT_EQ(static_cast<int32_t>(second), (world.get()->*row.uid)());
        EXPECT_EQ(200.0f, world->getEntity(second)->getBody()->GetPosition().x);
    }
    // A refused record leaves the point it would have replaced.
    SEntityParms broken = circle(ET_START_POINT, b2Vec2(300, 100), -1, 0);
    unsigned kept = static_cast<unsigned>(world->getStartPointUid());
    EXPECT_EQ("-13 CPhysWorld::addCirclePiece radius out of range \n", zvtest::thrownException([&] { add(broken); }));
    EXPECT_EQ(static_cast<int32_t>(kept), world->getStartPointUid());
    EXPECT_NE(nullptr, world->getEntity(kept));
    EXPECT_EQ("-13 CWorld::createEntity Unrecognized entity \n",
              zvtest::thrownException([&] { add(circle(7, b2Vec2(1, 1), 1, 0)); }));
    // The world is shared by all rows here: one start, one finish and one cabin, with nothing left
    // behind by the two refused records.
    EXPECT_EQ(3u, world->getEntities().size());
}

TEST_F(WorldStepTest, AQueuedEntityIsCreatedAtTheNextStepBeforePreRun)
{
    startRun();
    SEntityParms parms = box(ET_ENTITY, b2Vec2(500, 500), 5, 5, 0);
    SWayPoint w;
    w.position = parms.bodyDef.position;
    // 1 s is 1000 ms. The spawned entity must read 990 after one step, which shows that it was
    // already there when timers were counted down; created later in the step it would still read
    // 1000.
    w.time = 1.0f;
    parms.waypoints.push_back(w);
    world->queueEntity(parms);
    // Taken after queueEntity(), so the extra entity can only have come from the step.
    size_t before = world->getEntities().size();
    world->run(10);
    ASSERT_EQ(before + 1, world->getEntities().size());
    EXPECT_TRUE(world->getSpawnQueue().empty());
    // The map is ordered by uid, so its last entry is the newest entity.
    const CEntity* spawned = world->getEntities().rbegin()->second.get();
    EXPECT_EQ(990, spawned->getLegTimer());
}

TEST_F(WorldStepTest, EntitiesMadeOrDestroyedDuringTheWalkDoNotDisturbIt)
{
    startRun();
    std::vector<unsigned> seen;
    SEntityParms parms = circle(ET_ENTITY, b2Vec2(300, 300), 5, 0);
    // createEntity() would build a plain CEntity, so the probes are handed over ready made. The
    // world takes ownership and the raw pointers are only borrowed.
    auto* maker = static_cast<WalkProbe*>(
        SWorldTestSeam::adoptEntity(*world, std::make_unique<WalkProbe>(world.get(), &parms, &seen)));
    auto* victim = static_cast<WalkProbe*>(
        SWorldTestSeam::adoptEntity(*world, std::make_unique<WalkProbe>(world.get(), &parms, &seen)));
    auto* last = static_cast<WalkProbe*>(
        SWorldTestSeam::adoptEntity(*world, std::make_unique<WalkProbe>(world.get(), &parms, &seen)));
    // The uids are copied now because victim points to a destroyed object once the walk is over.
    unsigned victimUid = victim->getUid(), lastUid = last->getUid();
    std::vector<unsigned> made;
    maker->action = [&] {
        made.push_back(world->createEntity(&parms)->getUid());
        // The victim is the next entity in the walk after the maker, the case in which a stored
        // iterator or pointer to the next element would go bad.
        world->destroyEntity(victimUid);
    };
    world->run(10);
    // The victim must not run after it was destroyed, and the entity behind it must not be
    // skipped. The new entity is a plain CEntity and so never writes to seen.
    EXPECT_EQ((std::vector<unsigned>{maker->getUid(), lastUid}), seen);
    ASSERT_EQ(1u, made.size());
    EXPECT_NE(nullptr, world->getEntity(made[0]));
    EXPECT_EQ(nullptr, world->getEntity(victimUid));
}

TEST_F(WorldStepTest, APointQueryFindsOnlyShapesThatHoldThePoint)
{
    // Sizes are half extents: the square covers 490 to 510 both ways, and the ball below it
    // reaches from y 520 to 540.
    CEntity* square = add(box(ET_ENTITY, b2Vec2(500, 500), 10, 10, 0));
    CEntity* ball = add(circle(ET_ENTITY, b2Vec2(500, 530), 10, 0));
    std::vector<b2Fixture*> shapes;
    // Just 0.05 beyond the edge. Box2D keeps its bounding boxes with a small margin, so the point
    // has to be tested against the shape itself.
    world->getShapesAtPoint(b2Vec2(510.05f, 500), shapes);
    EXPECT_TRUE(shapes.empty());
    world->getShapesAtPoint(b2Vec2(509.95f, 500), shapes);
    ASSERT_EQ(1u, shapes.size());
    EXPECT_EQ(square, CEntity::fromShape(shapes[0]));
    std::map<unsigned, CEntity*> entities;
    world->getEntitiesAtPoint(b2Vec2(500, 539.9f), entities);
    ASSERT_EQ(1u, entities.size());
    EXPECT_EQ(ball, entities.begin()->second);
    b2AABB box;
    box.lowerBound.Set(495, 505);
    // From y 505 to 522 the rectangle reaches into the square, which ends at 510, and into the top
    // of the ball, which starts at 520.
    box.upperBound.Set(505, 522);
    world->getEntitiesInRectangle(box, entities);
    EXPECT_EQ(2u, entities.size());
    box.lowerBound.Set(511, 505);
    box.upperBound.Set(520, 515);
    // shapes still holds the square from the earlier query, so an empty result also shows that the
    // call clears its output first.
    world->getShapesInRectangle(box, shapes);
    EXPECT_TRUE(shapes.empty());
}

// The play screen tells the player why a run was lost from the world's end
// state: a ride into the finish with a passenger left unsatisfied is not a
// ride that missed it.
TEST_F(WorldStepTest, AFailedRunKeepsWhyItFailedUntilTheNextRun)
{
    struct Row {
        const char* what;
        b2Vec2 start;
        b2Vec2 finish;
        bool deadlyFloor;
        bool picky;
        EWorldState end;
        ELossReason reason;
    };
    // The deadly floor has its top at 350, 50 below the start. The last two rows are the same ride
    // and differ only in the passenger, so the passenger alone turns success into LR_UNSATISFIED.
    const Row rows[] = {
        {"falls out of the world", b2Vec2(500, 940), b2Vec2(950, 50), false, false, WS_FAILED, LR_OUT_OF_WORLD},
        {"falls onto a deadly floor", b2Vec2(500, 300), b2Vec2(950, 50), true, false, WS_FAILED, LR_SHOCKED},
        {"falls into the finish, a passenger wants more", b2Vec2(500, 300), b2Vec2(520, 400), false, true, WS_FAILED,
         LR_UNSATISFIED},
        {"falls into the finish, nobody to please", b2Vec2(500, 300), b2Vec2(520, 400), false, false, WS_SUCCESS,
         LR_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SWorldParams p = params(100.0f);
        // One million is far more than this short fall can give, so the passenger is sure to stay
        // unsatisfied.
        if (row.picky)
            p.passengers.push_back(zvtest::passengerInfo(PT_SPEEDY, 1.0e6f));
        world = std::make_unique<CWorld>(p);
        if (row.deadlyFloor) {
            SEntityParms floor = box(ET_ENTITY, b2Vec2(500, 360), 100, 10, 0);
            floor.mortal = true;
            add(floor);
        }
        startRunAt(row.start, row.finish);
        EXPECT_EQ(LR_NONE, world->getLossReason());
        // At most 1000 steps, or 10 s, so a ride that never ends fails the state check instead of
        // looping for ever.
        for (int step = 0; step < 1000 && world->getState() == WS_RUNNING; ++step)
            world->run(10);
        EXPECT_EQ(row.end, world->getState());
        EXPECT_EQ(row.reason, world->getLossReason());
        ASSERT_TRUE(world->reset());
        EXPECT_EQ(LR_NONE, world->getLossReason());
    }
}
