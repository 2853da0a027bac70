/*
 * Feeds hand-made telemetry to passengers and checks the score each kind draws from it. A call of
 * updateScore gets the elapsed milliseconds and the cabin's state, and adds to a score that reset
 * clears. Passengers that count hits also remember how far they have read the collision list, so
 * the order of calls matters for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_fixture.h"
#include "world/passenger.h"
#include "world/triskelion.h"

using namespace Zarvoline;
using zvtest::passengerInfo;

namespace
{

// Telemetry of a started cabin in a world 1000 high.
STelemetryData telemetry()
{
    // A started cabin at half height, without hits. At 500 of 1000 neither the height nor the
    // position alone earns anything in the rows that leave it there with the limits used.
    STelemetryData t;
    t.started = true;
    t.worldBox.lowerBound.Set(0.0f, 0.0f);
    t.worldBox.upperBound.Set(2000.0f, 1000.0f);
    t.position.Set(500.0f, 500.0f);
    return t;
}

SCollisionData hit(float impulse)
{
    SCollisionData c;
    c.normalImpulse = impulse;
    return c;
}

} // namespace

TEST(PassengerTest, EveryKindScoresItsOwnMeasureOfOneCall)
{
    struct Row {
        std::string what;
        EPassType type;
        float limit;
        float speed;
        float vy;
        float y;
        bool onRails;
        bool onAir;
        bool inverted;
        // Speedy earns its excess times the seconds: (15 - 10) * 0.2 = 1. Slow earns what is
        // missing per tenth of a second: (5 - 2) * 2 = 6. Height and depth work in percent of the
        // world: at the top (100 - 60) * 0.2 = 8, at the bottom (60 - 0) * 0.2 = 12. Length and
        // loop divide by the limit, so 20 gives 1 and 10 gives 2.
        float expected;
    };
    // One 200 ms call, factor 1.
    const std::vector<Row> rows = {
        {"speedy above its limit", PT_SPEEDY, 10, 15, 0, 500, false, false, false, 1.0f},
        {"speedy below its limit", PT_SPEEDY, 10, 5, 0, 500, false, false, false, 0.0f},
        {"slow on rails, per tenth of a second", PT_SLOW, 5, 2, 0, 500, true, false, false, 6.0f},
        {"slow nearly at rest", PT_SLOW, 5, 0.4f, 0, 500, true, false, false, 0.0f},
        {"slow at exactly the moving speed", PT_SLOW, 5, 0.5f, 0, 500, true, false, false, 0.0f},
        {"slow in the air", PT_SLOW, 5, 2, 0, 500, false, true, false, 0.0f},
        {"climb on rails going up", PT_CLIMB, 5, 15, -15, 500, true, false, false, 2.0f},
        {"climb on rails going down", PT_CLIMB, 5, 15, 15, 500, true, false, false, 0.0f},
        {"climb in the air", PT_CLIMB, 5, 15, -15, 500, false, true, false, 0.0f},
        {"descent on rails going down", PT_DESCENT, 5, 15, 15, 500, true, false, false, 2.0f},
        {"descent in the air", PT_DESCENT, 5, 15, 15, 500, false, true, false, 0.0f},
        {"freefall falling in the air", PT_FREEFALL, 5, 15, 15, 500, false, true, false, 2.0f},
        {"freefall on rails", PT_FREEFALL, 5, 15, 15, 500, true, false, false, 0.0f},
        {"height at the top", PT_HEIGHT, 60, 0, 0, 0, false, false, false, 8.0f},
        {"height half way down", PT_HEIGHT, 60, 0, 0, 500, false, false, false, 0.0f},
        {"depth at the bottom", PT_DEPTH, 60, 0, 0, 1000, false, false, false, 12.0f},
        {"depth at the top", PT_DEPTH, 60, 0, 0, 0, false, false, false, 0.0f},
        {"length while moving", PT_LENGTH, 20, 1, 0, 500, false, true, false, 1.0f},
        {"length at rest", PT_LENGTH, 20, 0.5f, 0, 500, true, false, false, 0.0f},
        {"jump rising in the air", PT_JUMP, 5, 15, -15, 500, false, true, false, 2.0f},
        {"jump rising on rails", PT_JUMP, 5, 15, -15, 500, true, false, false, 0.0f},
        {"loop upside down on rails", PT_LOOP, 10, 1, 0, 500, true, false, true, 2.0f},
        {"loop right side up", PT_LOOP, 10, 1, 0, 500, true, false, false, 0.0f},
        {"loop upside down at rest", PT_LOOP, 10, 0, 0, 500, true, false, true, 0.0f},
        {"loop upside down in the air", PT_LOOP, 10, 1, 0, 500, false, true, true, 0.0f},
        {"mistery scores as loop", PT_MISTERY, 10, 1, 0, 500, true, false, true, 2.0f},
        {"a kind above 11", 12, 10, 100, 0, 500, true, false, true, 0.0f},
        {"a negative kind", -1, 10, 100, 0, 500, true, false, true, 0.0f},
    };
    for (const Row& row : rows) {
        STelemetryData t = telemetry();
        // Speed and velocity are set apart from each other, so a row can vary the one its kind
        // reads.
        t.speed = row.speed;
        t.velocity.Set(0.0f, row.vy);
        t.position.y = row.y;
        t.onRails = row.onRails;
        t.onAir = row.onAir;
        t.inverted = row.inverted;
        // A new passenger for each row, because scores add up over calls.
        CPassenger p(zvtest::passengerInfo(row.type, row.limit));
        p.updateScore(200, t);
        EXPECT_FLOAT_EQ(row.expected, p.getScore()) << row.what;
    }
}

TEST(PassengerTest, TheScoreAddsUpTimesTheFactorOnlyWhileTheCabinRuns)
{
    STelemetryData t = telemetry();
    t.speed = 15.0f;
    // Each running call earns (15 - 10) * 0.2 s * 2.5 = 2.5, so two of them make 5. The call
    // before the start adds nothing.
    CPassenger p(zvtest::passengerInfo(PT_SPEEDY, 10, 2.5f));
    t.started = false;
    p.updateScore(200, t);
    EXPECT_EQ(0.0f, p.getScore()) << "held, shocked or captured";
    t.started = true;
    p.updateScore(200, t);
    p.updateScore(200, t);
    EXPECT_FLOAT_EQ(5.0f, p.getScore());
    p.reset();
    EXPECT_EQ(0.0f, p.getScore());
}

TEST(PassengerTest, TheScoreFactorIsCappedAtOneButTheScoreIsNot)
{
    STelemetryData t = telemetry();
    // With a limit of 0 the whole speed counts: 50 for one second scores 50, a factor of 0.5.
    // Another 100 brings the score to 150 while the factor stops at 1, so a score of 100 is full
    // satisfaction.
    CPassenger p(zvtest::passengerInfo(PT_SPEEDY, 0));
    t.speed = 50.0f;
    p.updateScore(1000, t);
    EXPECT_FLOAT_EQ(0.5f, p.getScoreFactor());
    t.speed = 100.0f;
    p.updateScore(1000, t);
    EXPECT_FLOAT_EQ(150.0f, p.getScore());
    EXPECT_FLOAT_EQ(1.0f, p.getScoreFactor());
}

TEST(PassengerTest, EmoCountsOneHardHitPerCallAndNoHitTwice)
{
    // With a limit of 50 a counted hit is worth 2.
    CPassenger p(zvtest::passengerInfo(PT_EMO, 50));
    STelemetryData t = telemetry();
    struct Call {
        // Hits added to the list just before the call. The list is not emptied in between, so the
        // passenger has to skip those it has already read.
        std::vector<float> newHits;
        float expectedScore;
    };
    const std::vector<Call> calls = {
        {{}, 0.0f},                   // nothing yet
        {{500.0f, 9999.9f}, 0.0f},    // soft hits only
        {{10000.0f, 20000.0f}, 2.0f}, // two hard hits, one counts
        {{}, 2.0f},                   // the same hits are not counted again
        {{100.0f}, 2.0f},             // a soft one
        {{100.0f, 15000.0f}, 4.0f},   // a hard one after a soft one
        {{}, 4.0f},
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        for (float impulse : calls[i].newHits)
            t.collisions.push_back(hit(impulse));
        p.updateScore(200, t);
        EXPECT_FLOAT_EQ(calls[i].expectedScore, p.getScore()) << "call " << i;
    }
    // A run starts again with an empty list: the place in it is forgotten.
    p.reset();
    // The list now holds one hit where seven had been read. If the reset kept the old place, this
    // hit would lie before it and go uncounted.
    t.collisions.assign(1, hit(12000.0f));
    p.updateScore(200, t);
    EXPECT_FLOAT_EQ(2.0f, p.getScore());
}
