/*
 * Drives one cabin through a curved track twice and checks that both rides match exactly. SetUp
 * builds the drawing, rideToTheEnd steps the world and collects the cabin's positions, and
 * sameTelemetry compares what the two rides left on the cabin. The second ride starts from
 * world->reset(), so equality also shows that the reset brings back the broken track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/support/world_fixture.h"
#include "world/track.h"

using namespace Zarvoline;

namespace
{

// A whole ride: a start point over the left slope of a drawn valley, the
// finish point on its right slope.
class RideTest : public zvtest::WorldTest
{
protected:
    void SetUp() override
    {
        world = std::make_unique<CWorld>(params(200.0f));
        std::vector<b2Vec2> valley;
        for (float x = 50; x <= 950; x += 5) {
            const float u = (x - 500) / 450;
            // u goes from -1 to 1, so y is 250 at both ends and 700 at x = 500; y grows downwards,
            // which makes this a valley.
            valley.push_back(b2Vec2(x, 700 - 450 * u * u));
        }
        valleyUid = add(track(valley))->getUid();
        // At x = 700 the curve lies at y = 611, so the finish at 583 is 28 above it, at the height
        // of the riding cabin's centre: radius 25 plus half the track's thickness, 3.
        startRunAt(b2Vec2(100, 200), b2Vec2(700, 583));
    }

    // The cabin's position after every step until the run ends.
    std::vector<b2Vec2> rideToTheEnd()
    {
        std::vector<b2Vec2> path;
        // The cap of 3000 steps, 30 s of ride, stops the loop when a run reaches no end.
        while (world->getState() == WS_RUNNING && path.size() < 3000) {
            world->run(10);
            path.push_back(cabin()->getTelemetry().position);
        }
        return path;
    }

    unsigned valleyUid = 0;
};

bool sameTelemetry(const STelemetryData& a, const STelemetryData& b)
{
    auto same = [](const b2Vec2& u, const b2Vec2& v) { return u.x == v.x && u.y == v.y; };
    // Floats are compared exactly, because the slightest drift counts as a failure here; of the
    // collisions just the number is compared.
    return a.started == b.started && a.time == b.time && same(a.position, b.position) &&
           same(a.maxPosition, b.maxPosition) && same(a.minPosition, b.minPosition) && same(a.velocity, b.velocity) &&
           same(a.maxVelocity, b.maxVelocity) && same(a.minVelocity, b.minVelocity) && a.maxSpeed == b.maxSpeed &&
           a.angle == b.angle && a.maxAngularSpeed == b.maxAngularSpeed && same(a.maxAcceleration, b.maxAcceleration) &&
           same(a.minAcceleration, b.minAcceleration) && a.maxAccelerationMagnitude == b.maxAccelerationMagnitude &&
           a.maxAngularAcceleration == b.maxAngularAcceleration && a.onAir == b.onAir && a.onRails == b.onRails &&
           a.inverted == b.inverted && a.collisions.size() == b.collisions.size();
}

} // namespace

TEST_F(RideTest, TheSameDrawingGivesTheSameRideStepForStep)
{
    const std::vector<b2Vec2> first = rideToTheEnd();
    ASSERT_EQ(WS_SUCCESS, world->getState());
    const STelemetryData firstTelemetry = cabin()->getTelemetry();
    auto* valley = dynamic_cast<CTrack*>(world->getEntity(valleyUid));
    ASSERT_NE(nullptr, valley);
    // The cabin rode the valley, which broke behind it.
    EXPECT_GT(valley->getTouchedCount(), 5u);
    EXPECT_LT(valley->getRemainingSegments(), valley->getTotalSegments());
    EXPECT_GT(firstTelemetry.maxSpeed, 100.0f);
    EXPECT_GT(world->getEntities().size(), 4u) << "debris";

    // Whatever the generator did in between.
    std::srand(12345);
    ASSERT_TRUE(world->reset());
    EXPECT_EQ(valley->getTotalSegments(), valley->getRemainingSegments());
    ASSERT_TRUE(world->play());
    const std::vector<b2Vec2> second = rideToTheEnd();
    EXPECT_EQ(WS_SUCCESS, world->getState());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(first[i].x == second[i].x && first[i].y == second[i].y) << "step " << i + 1;
    EXPECT_TRUE(sameTelemetry(firstTelemetry, cabin()->getTelemetry()));
}
