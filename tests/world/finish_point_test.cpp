/*
 * Follows the cabin from its fall into the finish point through the capture to the end of the run,
 * and checks that a reset cancels a capture. The world is stepped by 10 ms, and the finish point
 * counts its capture time down in the same milliseconds.
 */
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"
#include "world/finish_point.h"

using namespace Zarvoline;

namespace
{

// The cabin falls from the start point straight into the finish point.
class FinishTest : public zvtest::WorldTest
{
protected:
    void SetUp() override { world = std::make_unique<CWorld>(params(100.0f)); }

    CFinishPoint* finish() const
    {
        // Looked up anew at each call, so no pointer is kept over a reset. The cast gives null if
        // the entity were of another class.
        return dynamic_cast<CFinishPoint*>(world->getEntity(static_cast<unsigned>(world->getFinishPointUid())));
    }

    // Steps until the finish point captures the cabin; the step count, or -1.
    int stepsUntilCaptured()
    {
        // Gives up after 400 steps, or 4 seconds, so a missed capture fails the test instead of
        // hanging it.
        for (int step = 1; step <= 400; ++step) {
            world->run(10);
            if (finish()->getCaptured())
                return step;
        }
        return -1;
    }
};

} // namespace

TEST_F(FinishTest, CapturesTheCabinOncePullsItFor200StepsAndThenDecides)
{
    startRunAt(b2Vec2(500, 300), b2Vec2(520, 400));
    const int captured = stepsUntilCaptured();
    ASSERT_GT(captured, 100);
    CTriskelion* c = cabin();
    EXPECT_EQ(c, finish()->getCaptured());
    EXPECT_FALSE(c->isStarted());
    // 2000 ms at 10 ms a step make the 200 steps of the pull.
    EXPECT_EQ(2000, finish()->getCaptureTimer());
    EXPECT_EQ(0.0f, c->getBody()->GetLinearVelocity().Length());
    // Runs 199 steps, after which 10 ms are left; the decision must not fall before the step that
    // follows the loop.
    for (int step = 1; step < 200; ++step) {
        world->run(10);
        ASSERT_EQ(WS_RUNNING, world->getState()) << step;
        ASSERT_EQ(c, finish()->getCaptured()) << step;
        EXPECT_EQ(2000 - 10 * step, finish()->getCaptureTimer());
        EXPECT_NEAR(3.0f, c->getBody()->GetAngularVelocity(), 1e-4f) << step;
        EXPECT_FALSE(c->isStarted());
    }
    world->run(10);
    // No passengers: every one is satisfied.
    EXPECT_EQ(WS_SUCCESS, world->getState());
    EXPECT_EQ(nullptr, finish()->getCaptured());
    EXPECT_FLOAT_EQ(0.3f / 200, c->getParms().spriteScaleX);
    EXPECT_FLOAT_EQ(0.3f / 200, c->getParms().spriteScaleY);
    EXPECT_NEAR(520.0f, c->getBody()->GetPosition().x, 0.5f);
    EXPECT_NEAR(400.0f, c->getBody()->GetPosition().y, 0.5f);
}

TEST_F(FinishTest, OnlyTheCabinIsCapturedAndAResetLetsItGo)
{
    // A ball falls through the finish point first.
    add(circle(ET_ENTITY, b2Vec2(520, 250), 5, 1));
    startRunAt(b2Vec2(500, 100), b2Vec2(520, 400));
    for (int step = 0; step < 100; ++step) {
        world->run(10);
        EXPECT_EQ(nullptr, finish()->getCaptured()) << step;
    }
    ASSERT_GT(stepsUntilCaptured(), 0);
    // The reset comes in the middle of a capture. Neither it nor the next start may bring the
    // captured cabin back.
    ASSERT_TRUE(world->reset());
    EXPECT_EQ(nullptr, finish()->getCaptured());
    ASSERT_TRUE(world->play());
    EXPECT_EQ(nullptr, finish()->getCaptured());
}
