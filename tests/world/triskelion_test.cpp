/*
 * Follows the cabin through the stages of a run: a hold of 100 steps at the start point, the
 * release, the ride or the fall, and the end by a deadly contact or by leaving the world box.
 * Tests place obstacles or tracks, call startRunAt, then step the world and read the cabin's
 * telemetry, tail and timers at exact steps. Because a step lasts 10 ms, the step counts stand for
 * times. The sprite tests also write the cabin's image description into a temporary home and
 * depend on an empty resource cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gui/resource_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "world/track.h"

using namespace Zarvoline;

namespace
{

// A world with gravity 100 (the cabin falls 0.005 units in its first step).
class CabinTest : public zvtest::WorldTest
{
protected:
    void SetUp() override { world = std::make_unique<CWorld>(params(100.0f)); }
};

} // namespace

TEST_F(CabinTest, TheHoldEndsInTheHundredthStepWithTheFirstTailPoint)
{
    startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
    struct Row {
        int step;
        bool started;
        size_t tail;
    };
    const Row rows[] = {{1, false, 0}, {50, false, 0}, {99, false, 0}, {100, true, 1}, {101, true, 2}};
    int done = 0;
    for (const Row& row : rows) {
        // steps() advances by a difference, so the rows must be in rising order.
        steps(row.step - done);
        done = row.step;
        SCOPED_TRACE(row.step);
        const STelemetryData& t = cabin()->getTelemetry();
        EXPECT_EQ(row.started, cabin()->isStarted());
        EXPECT_EQ(row.started, t.started);
        EXPECT_EQ(row.tail, cabin()->getTail().size());
        EXPECT_EQ(10u * row.step, t.time);
        EXPECT_EQ(10u, t.dt);
        if (!row.started) {
            // Held in place, spinning, growing from nothing.
            EXPECT_NEAR(500.0f, t.position.x, 1e-3f);
            EXPECT_NEAR(300.0f, t.position.y, 1.0f);
            EXPECT_FLOAT_EQ(3.0f, cabin()->getBody()->GetAngularVelocity());
            // The scale follows the time before the step: 0 in step 1, 0.3 * 49 / 100 = 0.147 in
            // step 50 and 0.294 in step 99.
            EXPECT_FLOAT_EQ(0.3f * (row.step - 1) / 100.0f, cabin()->getParms().spriteScaleX);
        }
    }
    // Released with no speed of its own: gravity alone moves it from there.
    EXPECT_NEAR(1.0f, cabin()->getTelemetry().velocity.y, 0.05f);
    // The release also stops the spin of 3 that the hold kept up.
    EXPECT_NEAR(0.0f, cabin()->getBody()->GetAngularVelocity(), 1e-6f);
}

TEST_F(CabinTest, OnRailsWhileOnATrackInTheAirAHundredMillisecondsAfter)
{
    // A segment of half length 20: it breaks 1000 ms after the cabin lands on it.
    add(track({b2Vec2(480, 340), b2Vec2(520, 340)}));
    startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
    // The track was added before the start point and the cabin, so it is the first entity.
    auto* rail = dynamic_cast<CTrack*>(world->getEntities().begin()->second.get());
    ASSERT_NE(nullptr, rail);
    int step = 0;
    while (rail->getTouchedCount() == 0 && step < 300) {
        // The start point under the held cabin is no ground.
        EXPECT_TRUE(cabin()->getTelemetry().onAir || step == 0) << step;
        world->run(10);
        ++step;
    }
    const int landed = step;
    ASSERT_LT(landed, 300);
    ASSERT_GT(landed, 100);
    struct Row {
        int step;
        bool onRails, onAir;
        int boxes;
    };
    // The box goes at landed + 99, but the cabin counts as on rails through landed + 107. At
    // landed + 108 both flags change in the same step, so no row has the two equal.
    const Row rows[] = {
        {landed, true, false, 1},       {landed + 98, true, false, 1},  {landed + 99, true, false, 0},
        {landed + 107, true, false, 0}, {landed + 108, false, true, 0},
    };
    for (const Row& row : rows) {
        steps(row.step - step);
        step = row.step;
        SCOPED_TRACE(row.step - landed);
        EXPECT_EQ(row.onRails, cabin()->isOnRails());
        EXPECT_EQ(row.onRails, cabin()->getTelemetry().onRails);
        EXPECT_EQ(row.onAir, cabin()->getTelemetry().onAir);
        EXPECT_FALSE(cabin()->getTelemetry().inverted);
        EXPECT_EQ(row.boxes, rail->getBody()->GetFixtureList() ? 1 : 0);
        EXPECT_EQ(WS_RUNNING, world->getState());
    }
}

TEST_F(CabinTest, AContactWithADownwardNormalTurnsTheCabinOverFor200Milliseconds)
{
    // Drawn right, then back left: the second segment is a ceiling.
    CEntity* hairpin = add(track({b2Vec2(100, 800), b2Vec2(300, 800), b2Vec2(100, 800.5f)}));
    startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
    b2Fixture* ceiling = nullptr;
    for (b2Fixture* f = hairpin->getBody()->GetFixtureList(); f; f = f->GetNext())
        if (CTrack::segmentOf(f)->normal.y > 0)
            ceiling = f;
    ASSERT_NE(nullptr, ceiling);
    // The contact is handed to the world directly. The cabin hangs at y = 300, far from the track
    // at 800, and all the steps here fall within its hold, so no real contact interferes.
    SContactPoint point;
    point.shape1 = cabin()->getBody()->GetFixtureList();
    point.shape2 = ceiling;
    point.id = 99999;
    world->Add(&point);
    world->run(10);
    EXPECT_TRUE(cabin()->isInverted());
    // The same point, with the same id, is taken away again. The state then outlasts the contact
    // by 19 steps and ends in the 20th.
    world->Remove(&point);
    for (int ms = 10; ms < 200; ms += 10) {
        world->run(10);
        EXPECT_TRUE(cabin()->getTelemetry().inverted) << ms;
    }
    world->run(10);
    EXPECT_FALSE(cabin()->getTelemetry().inverted);
}

TEST_F(CabinTest, ADeadlyContactFailsTheRunInItsHundredthStep)
{
    SEntityParms deadly = box(ET_ENTITY, b2Vec2(500, 360), 100, 10, 0);
    deadly.mortal = true;
    CEntity* obstacle = add(deadly);
    startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
    int step = 0;
    while (!cabin()->isDying() && step < 300) {
        world->run(10);
        ++step;
    }
    ASSERT_LT(step, 300);
    const int shocked = step;
    // The shock ends the started state, although the hold was already over.
    EXPECT_FALSE(cabin()->isStarted());
    // The shock's own step is counted, so the timer starts at 10 and not at 0.
    EXPECT_EQ(10u, cabin()->getDyingTimer());
    // The obstacle is solid: its hit is on the cabin's record.
    ASSERT_FALSE(cabin()->getTelemetry().collisions.empty());
    EXPECT_EQ(obstacle, cabin()->getTelemetry().collisions.front().entity);
    // Recorded during the physics step, before the step's time is counted.
    EXPECT_EQ(10u * (shocked - 1), cabin()->getTelemetry().collisions.front().time);
    // 98 steps bring the timer from 10 to 990, one step short of the 1000 ms that end the run.
    steps(98);
    EXPECT_EQ(WS_RUNNING, world->getState());
    EXPECT_EQ(990u, cabin()->getDyingTimer());
    world->run(10);
    EXPECT_EQ(WS_FAILED, world->getState()) << "the 100th step counting the shock's own";
    EXPECT_EQ(1000u, cabin()->getDyingTimer());
}

TEST_F(CabinTest, LeavingTheWorldBoxFailsTheRunInTheSameStep)
{
    startRunAt(b2Vec2(500, 940), b2Vec2(950, 50));
    int step = 0;
    // The state is checked before each step, so the run must still be going right up to the step
    // that freezes the body.
    while (!CPhysWorld::isFrozen(cabin()->getBody()) && step < 300) {
        EXPECT_EQ(WS_RUNNING, world->getState()) << step;
        world->run(10);
        ++step;
    }
    ASSERT_LT(step, 300);
    EXPECT_EQ(WS_FAILED, world->getState());
    EXPECT_GT(cabin()->getTelemetry().position.y, 1000.0f);
}

TEST_F(CabinTest, TheTailKeepsHalfASecondOfThePath)
{
    startRunAt(b2Vec2(500, 100), b2Vec2(950, 50));
    steps(99);
    struct Row {
        int afterRelease;
        size_t points;
    };
    // Step 99 is one before the release, hence -1: the row for 0 then takes 0 - (-1) = 1 step and
    // lands on step 100.
    int done = -1;
    // A point starts with 500 ms and loses 10 in each step, its first included. The 49th from the
    // end has 10 left, and one more step removes it, so the tail stops growing at 49.
    for (const Row& row : {Row{0, 1}, Row{10, 11}, Row{48, 49}, Row{49, 49}, Row{120, 49}}) {
        steps(row.afterRelease - done);
        done = row.afterRelease;
        SCOPED_TRACE(row.afterRelease);
        const auto& tail = cabin()->getTail();
        ASSERT_EQ(row.points, tail.size());
        // Newest last, aged by its own step; falling straight down.
        EXPECT_EQ(490, tail.back().life);
        EXPECT_EQ(500 - 10 * static_cast<int>(row.points), tail.front().life);
        EXPECT_EQ(cabin()->getTelemetry().position.y, tail.back().position.y);
        // In the release step the cabin has not moved yet, so its direction is left out. Later it
        // points straight down, PI / 2, as y grows downwards.
        if (row.afterRelease > 0) {
            EXPECT_NEAR(3.1415927f / 2, tail.back().direction, 1e-3f);
        }
    }
}

TEST_F(CabinTest, TelemetryKeepsTheExtremesOfAFall)
{
    startRunAt(b2Vec2(500, 100), b2Vec2(950, 50));
    steps(150);
    const STelemetryData& t = cabin()->getTelemetry();
    // The extremes start from 0, so the minimum stays there while the cabin moves at positive x.
    EXPECT_EQ(0.0f, t.minPosition.x);
    EXPECT_EQ(t.position.y, t.maxPosition.y);
    EXPECT_EQ(t.velocity.y, t.maxVelocity.y);
    EXPECT_EQ(t.speed, t.maxSpeed);
    // Of the 150 steps 100 are the hold; the other 50 add 1 unit/s each.
    EXPECT_NEAR(50.0f, t.speed, 1.0f);
    // Gravity 100 adds 1 unit/s per 10 ms step.
    EXPECT_NEAR(1.0f, t.acceleration.y, 1e-3f);
    // Acceleration is the change of velocity within one step, not per second, so it is 1 while
    // gravity is 100.
    EXPECT_NEAR(1.0f, t.accelerationMagnitude, 1e-3f);
    // The hold's spin stops at the release.
    EXPECT_NEAR(3.0f, t.maxAngularSpeed, 1e-4f);
    EXPECT_NEAR(3.0f, t.maxAngularAcceleration, 1e-4f);
    EXPECT_EQ(1000.0f, t.worldBox.upperBound.x);
    EXPECT_TRUE(t.onAir);
}

namespace
{

// The cabin's sprite file, written into a temporary home.
class CabinSpriteTest : public CabinTest
{
protected:
    void SetUp() override
    {
        CabinTest::SetUp();
        // A sprite cached by an earlier test would otherwise hide the file written here.
        CResourceLoader::clearCache();
    }
    void TearDown() override
    {
        // This destroys the world itself, unlike world->reset(), and does so before the cache with
        // the cabin's sprite is emptied.
        world.reset();
        CResourceLoader::clearCache();
    }
    zvtest::TempHome home;
};

} // namespace

TEST_F(CabinSpriteTest, ASpriteWithoutSparksStillDiesAndOneWithoutTheCabinIsRefused)
{
    home.write("imagenes/tren.xml", "<void name=\"tren\" w=\"10\" h=\"10\"><void name=\"cabina\" w=\"4\" "
                                    "h=\"4\"/></void>");
    SEntityParms deadly = box(ET_ENTITY, b2Vec2(500, 360), 100, 10, 0);
    deadly.mortal = true;
    add(deadly);
    startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
    ASSERT_NE(nullptr, cabin()->getSprite());
    steps(400);
    EXPECT_TRUE(cabin()->isDying());
    EXPECT_EQ(WS_FAILED, world->getState());

    // Without this the next play could take the first sprite from the cache and never read the new
    // file.
    CResourceLoader::clearCache();
    home.write("imagenes/tren.xml", "<void name=\"tren\" w=\"10\" h=\"10\"><void name=\"sparks\" w=\"4\" "
                                    "h=\"4\"/></void>");
    ASSERT_TRUE(world->reset());
    // The reset succeeds with the bad sprite in place; the error comes from play(), which needs
    // the cabin again.
    EXPECT_EQ("-13 CWidget::tryGetWidget Could not find widget cabina \n",
              zvtest::thrownException([&] { world->play(); }));
}
