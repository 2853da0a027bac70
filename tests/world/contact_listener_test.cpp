/*
 * Checks how the world answers Box2D's contact callbacks: which shape pairs may collide, which
 * impulses make a crash, how contacts are kept per entity, and when effects sound. Some tests hand
 * made-up points or results straight to the callbacks; others step a real world by 10 ms at a time
 * and read back what the entities recorded. Tests that need another gravity or a probe replace the
 * fixture's world first, so entities have to be added after that. The sound fixture builds on the
 * contact fixture and shares its program store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "media/no_silence.h"
#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_sounds.h"
#include "tests/support/world_fixture.h"

using namespace Zarvoline;

namespace
{

class ContactTest : public zvtest::WorldTest
{
protected:
    // The world reads its sound manager there: none unless a test puts one.
    zvtest::ProgramStoreScope programStore;

    // Gives the head of the body's fixture list, so it stands for the whole entity only where the
    // entity has a single shape or where any of its shapes will do. It is null for a body without
    // fixtures.
    b2Fixture* shapeOf(CEntity* e) { return e->getBody()->GetFixtureList(); }

    // How many of the entity's contacts are with the other entity.
    static int contactsWith(const CEntity* e, const CEntity* other)
    {
        // Looks at both shapes because the entity asked about may be on either side of the pair.
        // Since the two tests are joined by "or", an entry adds at most one.
        int n = 0;
        for (const auto& entry : e->getContacts())
            if (CEntity::fromShape(entry.second.shape1) == other || CEntity::fromShape(entry.second.shape2) == other)
                ++n;
        return n;
    }
};

} // namespace

TEST_F(ContactTest, KindsCollideByTheTable)
{
    // Keyed by entity type so that a row can name its shapes by type; -1 is the key for a fixture
    // with no entity behind it.
    std::map<int, b2Fixture*> shapes;
    for (int type : {ET_ENTITY, ET_START_POINT, ET_FINISH_POINT, ET_TRISKELION, ET_PARTICLE})
        shapes[type] = shapeOf(add(circle(type, b2Vec2(100.0f + 50 * type, 100), 5, 0)));
    shapes[ET_TRACK] = shapeOf(add(track({b2Vec2(100, 300), b2Vec2(200, 300)})));
    shapes[ET_ACCEL_TRACK] = shapeOf(add(accelTrack({b2Vec2(100, 400), b2Vec2(200, 400)}, 1000)));
    // This body is made directly in the physics world, so there is no entity type to look up for
    // it. The table expects such a shape to collide, even with tracks.
    b2BodyDef def;
    b2Body* bare = world->getPhysWorld()->world().CreateBody(&def);
    b2CircleShape c;
    c.m_radius = 1;
    shapes[-1] = bare->CreateFixture(&c, 0);
    struct Row {
        int t1, t2;
        bool collide;
    };
    // Several pairs appear in both orders, because the answer must not depend on which shape is
    // passed first.
    const Row rows[] = {
        {ET_ENTITY, ET_ENTITY, true},
        {ET_ENTITY, ET_TRACK, false},
        {ET_TRACK, ET_ENTITY, false},
        {ET_ENTITY, ET_ACCEL_TRACK, false},
        {ET_TRACK, ET_TRACK, false},
        {ET_ACCEL_TRACK, ET_TRACK, false},
        {ET_ACCEL_TRACK, ET_ACCEL_TRACK, false},
        {ET_PARTICLE, ET_TRACK, false}, // debris is a plain entity
        {ET_PARTICLE, ET_ENTITY, true},
        {ET_ENTITY, ET_START_POINT, true},
        {ET_FINISH_POINT, ET_ENTITY, true},
        {ET_START_POINT, ET_TRACK, true},
        // The track decides: a cabin that has not started passes through.
        {ET_TRISKELION, ET_TRACK, false},
        {ET_ACCEL_TRACK, ET_TRISKELION, false},
        {ET_TRISKELION, ET_ENTITY, true},
        {-1, ET_TRACK, true},
        {ET_ACCEL_TRACK, -1, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.collide, world->ShouldCollide(shapes[row.t1], shapes[row.t2])) << row.t1 << " " << row.t2;
}

TEST_F(ContactTest, OnlyAHardHitOnASolidObstacleIsACrash)
{
    startRun();
    CEntity* cabin = world->getEntity(world->getTriskelionUid());
    // Same circle as the solid obstacle but not solid, so the two rows differ in that property and
    // in an impulse twice as high.
    SEntityParms sensor = circle(ET_ENTITY, b2Vec2(500, 500), 5, 0);
    sensor.solid = false;
    struct Row {
        CEntity* other;
        float impulse;
        bool crash;
    };
    CEntity* solid = add(circle(ET_ENTITY, b2Vec2(400, 500), 5, 0));
    // The limit itself counts as a crash: 10000.0 crashes and 9999.9 does not. The other rows use
    // 20000, well above the limit, so it is the kind of obstacle that keeps them from crashing.
    const Row rows[] = {
        {solid, 10000.0f, true},
        {solid, 9999.9f, false},
        {add(sensor), 20000.0f, false},
        {add(track({b2Vec2(600, 500), b2Vec2(700, 500)})), 20000.0f, false},
        {world->getEntity(world->getFinishPointUid()), 20000.0f, false},
    };
    for (const Row& row : rows) {
        // Each row runs with the cabin as first and as second shape, since a result may name them
        // in either order.
        for (bool cabinFirst : {false, true}) {
            SContactResult result;
            result.shape1 = shapeOf(cabinFirst ? cabin : row.other);
            result.shape2 = shapeOf(cabinFirst ? row.other : cabin);
            result.normalImpulse = row.impulse;
            world->Result(&result);
            EXPECT_EQ(row.crash, world->isCrashed()) << row.impulse << " " << row.other->getType();
            // A crash lasts until the next step. Stepping here also gives the following result an
            // uncrashed world to start from.
            world->run(10);
            EXPECT_FALSE(world->isCrashed());
        }
    }
}

TEST_F(ContactTest, EveryContactIsKeptApartAndEndsWithItsEntity)
{
    // The argument is the gravity, 100 along y, which pulls the cabin down onto the circles.
    world = std::make_unique<CWorld>(params(100.0f));
    // The inner edges of the two circles, at x 95 and 105, leave a gap of 10, so the cabin comes
    // to rest touching both at once.
    CEntity* left = add(circle(ET_ENTITY, b2Vec2(85, 140), 10, 0));
    CEntity* right = add(circle(ET_ENTITY, b2Vec2(115, 140), 10, 0));
    startRun();
    CEntity* cabin = world->getEntity(world->getTriskelionUid());
    CEntity* start = world->getEntity(world->getStartPointUid());
    // Held for a second, then it falls.
    for (int i = 0; i < 200; ++i)
        world->run(10);
    // Two circle contacts under the cabin: Box2D gives both the same feature key.
    EXPECT_EQ(1, contactsWith(cabin, left));
    EXPECT_EQ(1, contactsWith(cabin, right));
    // Must hold before begin() is dereferenced below. The left circle touches nothing but the
    // cabin.
    ASSERT_EQ(1u, left->getContacts().size());
    const SContactPoint& fromLeft = left->getContacts().begin()->second;
    // Both entities store the contact under the same id, and each holds the normal from its own
    // side, so one is the exact negative of the other.
    const SContactPoint& fromCabin = cabin->getContacts().at(fromLeft.id);
    EXPECT_EQ(-fromLeft.normal.x, fromCabin.normal.x);
    EXPECT_EQ(-fromLeft.normal.y, fromCabin.normal.y);
    // The start point is a sensor: its contact is made from the two bodies.
    EXPECT_EQ(1, contactsWith(start, cabin));
    EXPECT_EQ(1, contactsWith(cabin, start));

    // Destroying one entity has to remove its entry from the partner's map as well, while the
    // partner's other contacts stay. From here on left is just compared as an address, not
    // dereferenced.
    EXPECT_TRUE(world->destroyEntity(left->getUid()));
    EXPECT_EQ(0, contactsWith(cabin, left));
    EXPECT_EQ(1, contactsWith(cabin, right));
}

TEST_F(ContactTest, TransientBodiesLeavingTheBoxGoInTheSameStepOthersStayFrozen)
{
    // Both circles have the same size and start at the same height, so under a gravity of 1000
    // they cross the bottom of the box in the same step.
    world = std::make_unique<CWorld>(params(1000.0f));
    SEntityParms debris = circle(ET_ENTITY, b2Vec2(500, 990), 2, 1);
    debris.transient = true;
    // The uid is kept instead of the pointer, because the entity is expected to be gone when it is
    // looked up again.
    unsigned debrisUid = add(debris)->getUid();
    CEntity* stone = add(circle(ET_ENTITY, b2Vec2(700, 990), 2, 1));
    startRun();
    int steps = 0;
    // The debris must still exist before each step in which the stone is not yet frozen; once the
    // stone freezes, the debris must already be gone.
    while (!CPhysWorld::isFrozen(stone->getBody()) && steps < 200) {
        ASSERT_NE(nullptr, world->getEntity(debrisUid)) << steps;
        world->run(10);
        ++steps;
    }
    // Tells a loop that ended by freezing from one that ran out of its 200 steps.
    ASSERT_LT(steps, 200);
    EXPECT_EQ(nullptr, world->getEntity(debrisUid));
    for (int i = 0; i < 10; ++i)
        world->run(10);
    ASSERT_NE(nullptr, world->getEntity(stone->getUid()));
    EXPECT_TRUE(CPhysWorld::isFrozen(stone->getBody()));
    EXPECT_EQ(0.0f, stone->getBody()->GetLinearVelocity().y);
}

TEST_F(ContactTest, WithoutASoundManagerNothingPlays)
{
    world = std::make_unique<CWorld>(params());
    startRun();
    CEntity* cabin = world->getEntity(world->getTriskelionUid());
    // Without a manager in the store, this touch and the shock just have to return, and playEffect
    // has to report that it played nothing.
    SContactPoint point;
    point.shape1 = shapeOf(cabin);
    point.shape2 = shapeOf(world->getEntity(world->getFinishPointUid()));
    world->Add(&point);
    world->shockTriskelion();
    EXPECT_FALSE(world->playEffect("exit", true));
}

class ContactSoundTest : public ContactTest
{
protected:
    void SetUp() override
    {
        // The manager goes into the store before the world is made, so the world finds it there
        // whenever it looks.
        sound = std::make_unique<CNoSilence>();
        zvtest::loadToneEffects(*sound, home, {"exit", "accel", "decel"}, 2000);
        CGameStateManager::getInstance()->m_dataStore.set<CNoSilence*>("sound_pointer", sound.get());
        world = std::make_unique<CWorld>(params());
    }
    // Destroys the world while the sound manager still exists. Left to the destructors, the sound
    // member of this class would go before the world member of its base.
    void TearDown() override { world.reset(); }

    static int playing(CSonido* effect)
    {
        // Counts entries by their value, so an effect started twice would show as 2.
        int n = 0;
        for (const auto& entry : CSonido::getPlayingSounds())
            n += entry.second == effect ? 1 : 0;
        return n;
    }

    void touch(CEntity* a, CEntity* b)
    {
        SContactPoint point;
        point.shape1 = shapeOf(a);
        point.shape2 = shapeOf(b);
        // A new id for each touch makes it a contact of its own, even between the same two
        // entities.
        point.id = ++serial;
        world->Add(&point);
    }

    zvtest::TempHome home;
    std::unique_ptr<CNoSilence> sound;
    uint32_t serial = 1000;
};

TEST_F(ContactSoundTest, TheCabinPlaysItsEffectsOnceWhileTheyPlay)
{
    startRun();
    CEntity* cabin = world->getEntity(world->getTriskelionUid());
    // A factor of 0.5 slows the cabin and plays "decel"; the 1.0 of the pushing track already
    // counts as acceleration.
    SAccelTrackParms braking = accelTrack({b2Vec2(250, 300), b2Vec2(350, 300)}, 0.5f);
    SAccelTrackParms pushing = braking;
    pushing.factor = 1.0f;

    touch(cabin, world->createEntity(&braking));
    EXPECT_EQ(1, playing(sound->buscarSonido("decel")));
    EXPECT_EQ(0, playing(sound->buscarSonido("accel")));
    touch(world->createEntity(&pushing), cabin);
    EXPECT_EQ(1, playing(sound->buscarSonido("accel")));

    CEntity* finish = world->getEntity(world->getFinishPointUid());
    // The finish is touched twice, in both shape orders, and the second touch must not start the
    // effect again.
    touch(cabin, finish);
    touch(finish, cabin);
    EXPECT_EQ(1, playing(sound->buscarSonido("exit")));
    // Effects that were never loaded play nothing.
    world->shockTriskelion();
    EXPECT_FALSE(world->playEffect("crash", true));
    // The second touch started no sound but was still recorded as a contact.
    EXPECT_EQ(2, contactsWith(cabin, finish));
}

namespace
{

// Counts the results the physics reports, by contact.
class ResultProbe : public CWorld
{
public:
    using CWorld::CWorld;
    void Result(const SContactResult* result) override
    {
        // Tallies first and then passes the result on, so the world still treats it as usual.
        ++calls[result->id];
        impulse[result->id] += result->normalImpulse;
        CWorld::Result(result);
    }
    std::map<uint32_t, int> calls;
    std::map<uint32_t, float> impulse;
};

} // namespace

TEST_F(ContactTest, ImpulsesAreSummedOverTheSubStepsAndReportedOncePerStep)
{
    auto probe = std::make_unique<ResultProbe>(params(100.0f));
    // A plain pointer to the probe, because world takes over ownership below and knows it as a
    // CWorld. It is valid as long as world is not replaced.
    ResultProbe* results = probe.get();
    world = std::move(probe);
    add(box(ET_ENTITY, b2Vec2(500, 510), 50, 10, 0));
    SEntityParms awake = box(ET_ENTITY, b2Vec2(500, 490), 10, 10, 1);
    // Box2D does not solve contacts of sleeping bodies, so a crate that fell asleep would report
    // nothing in the measured step.
    awake.bodyDef.allowSleep = false;
    CEntity* crate = add(awake);
    startRun();
    for (int i = 0; i < 100; ++i)
        world->run(10);
    // The first 100 steps let the crate settle; clearing the tallies leaves exactly one step to be
    // measured.
    results->calls.clear();
    results->impulse.clear();
    world->run(10);
    ASSERT_EQ(1u, results->calls.size());
    // One report per point of the box-on-box contact, for the whole step.
    EXPECT_EQ(2, results->calls.begin()->second);
    // At rest the contact must cancel gravity for the whole step: mass times 100 times 0.01 s. The
    // sum over both points has to meet this within 5 percent, so a report of the last sub-step
    // alone would fall short.
    const float weightOverStep = crate->getBody()->GetMass() * 100.0f * 0.01f;
    EXPECT_NEAR(weightOverStep, results->impulse.begin()->second, weightOverStep * 0.05f);
}

TEST_F(ContactTest, AHitThatBouncesOffWithinTheStepIsStillRecorded)
{
    // A rock thrown at the held cabin bounces off in the sub-step it hits:
    // by the step's end its contact has no points left. From a range of
    // distances the hit falls in every sub-step of a step.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        world = std::make_unique<CWorld>(params(0.0f));
        // At speed 200 the rock covers 2 units in a 10 ms step. The eight starts lie 0.25 apart,
        // from 200 to 201.75, and so spread the hit over one whole step.
        SEntityParms thrown = circle(ET_ENTITY, b2Vec2(200.0f + 0.25f * k, 100.0f), 10, 1);
        thrown.circles[0].restitution = 1.0f;
        CEntity* rock = add(thrown);
        startRun();
        CPhysWorld::setVelocity(rock->getBody(), b2Vec2(-200.0f, 0.0f), 0.0f);
        // Stops at the step in which the rock turns back. The limit of 60 steps allows 120 units
        // of travel, more than the way to the cabin.
        for (int i = 0; i < 60 && rock->getBody()->GetLinearVelocity().x < 0.0f; ++i)
            world->run(10);
        ASSERT_GT(rock->getBody()->GetLinearVelocity().x, 0.0f);
        // The hits are counted one step after the bounce, so a hit recorded a second time would
        // show.
        steps(1);
        const std::vector<SCollisionData>& hits = cabin()->getTelemetry().collisions;
        ASSERT_EQ(1u, hits.size());
        EXPECT_EQ(rock, hits[0].entity);
        EXPECT_GE(hits[0].normalImpulse, 10000.0f);
        // Where and how the two touched when the solver pushed them apart.
        EXPECT_NEAR(125.0f, hits[0].position.x, 1.0f);
        EXPECT_NEAR(100.0f, hits[0].position.y, 0.1f);
        // The absolute value accepts a normal pointing either way along x.
        EXPECT_NEAR(1.0f, std::fabs(hits[0].normal.x), 1e-4f);
    }
}
