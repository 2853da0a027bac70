/*
 * Checks the score of a run: what the passengers earn, what the drawing costs and when the two are
 * counted. The fixture builds a world with chosen passengers and tracks, starts the run and feeds
 * the passengers telemetry by hand, so that exact totals can be expected without a ride. Other
 * tests let the cabin move and look at track usage, the 200 ms scoring beat and the winning
 * condition. The last ones check that random passengers and debris depend on the seed alone. The
 * level number comes from a shared store, which each table row has to set or clear for itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "states/game_state_manager.h"
#include "tests/support/program_store.h"
#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "world/passenger.h"
#include "world/track.h"

using namespace Zarvoline;
using zvtest::passengerInfo;

namespace
{

class WorldScoreTest : public zvtest::WorldTest
{
protected:
    zvtest::ProgramStoreScope programStore;
    // A reference to the program's own store, so what a test sets here is what the world reads
    // when it scores.
    CDataStore& store = CGameStateManager::getInstance()->m_dataStore;

    // A world of speedy passengers of limit 0 (a negative weight for a
    // negative score), and the drawing.
    void withPassengers(const std::vector<float>& scores, int plainSegments = 0, int accelTracks = 0)
    {
        SWorldParams p = params();
        for (float score : scores)
            p.passengers.push_back(passengerInfo(PT_SPEEDY, 0.0f, score < 0.0f ? -1.0f : 1.0f));
        world = std::make_unique<CWorld>(p);
        if (plainSegments > 0)
            plainTrack(plainSegments);
        for (int i = 0; i < accelTracks; ++i)
            add(accelTrack({b2Vec2(100.0f, 900.0f - 20.0f * static_cast<float>(i)), b2Vec2(300.0f, 900.0f)}, 1000.0f));
    }
    // Running, then each passenger given its score (a run resets them).
    void runWithScores(const std::vector<float>& scores)
    {
        // The run has to start first: play() sets the passengers back to zero and would wipe
        // scores given earlier.
        startRun();
        for (size_t i = 0; i < scores.size(); ++i) {
            STelemetryData t;
            t.started = true;
            // One second at speed s scores s times the weight. A score of -50 is thus a speed of
            // 50 with the weight -1 that withPassengers gave.
            t.speed = scores[i] < 0.0f ? -scores[i] : scores[i];
            world->getPassengers()[i]->updateScore(1000, t);
        }
    }
    // An untouched plain track of n segments along y = 800.
    void plainTrack(int segments)
    {
        std::vector<b2Vec2> points;
        for (int i = 0; i <= segments; ++i)
            points.push_back(b2Vec2(100.0f + 100.0f * static_cast<float>(i), 800.0f));
        add(track(points));
    }
};

} // namespace

TEST_F(WorldScoreTest, OutsideARunOrAWinTheScoreIsZero)
{
    // Compares the counts as well as the sums, because outside a counted state the placed tracks
    // must read zero too.
    auto zero = [](const SWorldScore* s) {
        return s->total == 0 && s->passengerScore == 0 && s->excess == 0 && s->specialTrackCost == 0 &&
               s->untouchedTrackCost == 0 && s->placed.accel == 0 && s->placed.decel == 0 && s->placed.segments == 0 &&
               s->remaining.accel == 0 && s->remaining.decel == 0 && s->remaining.segments == 0;
    };
    withPassengers({0.0f}, 3);
    EXPECT_TRUE(zero(world->getScore())) << "editing";
    startRun();
    // A second at speed 120 scores 120, which is 20 above the passenger's maximum of 100. Three
    // untouched segments cost 5 each, so the total is 120 - 15 = 105.
    world->getPassengers()[0]->updateScore(1000, [] {
        STelemetryData t;
        t.started = true;
        t.speed = 120.0f;
        return t;
    }());
    // The surplus of 20 pays for the 3 untouched segments.
    EXPECT_EQ(105u, world->getScore()->total) << "running";
    ASSERT_TRUE(world->togglePause());
    EXPECT_TRUE(zero(world->getScore())) << "paused";
    ASSERT_TRUE(world->togglePause());
    // The finish counts as a win because the only passenger has reached 100.
    world->finish();
    EXPECT_EQ(WS_SUCCESS, world->getState());
    EXPECT_EQ(105u, world->getScore()->total) << "won";
    // Failing after a win replaces the state, and the score goes with it.
    world->fail();
    EXPECT_TRUE(zero(world->getScore())) << "failed";
}

TEST_F(WorldScoreTest, TheCostsTakeTheSurplusButNeverTheMaximum)
{
    struct Row {
        std::string what;
        std::vector<float> scores;
        int plainSegments;
        int accelTracks;
        bool hasLevel;
        unsigned level;
        SWorldScore expected;
    };
    // Placed and remaining get the same numbers because nothing rides the tracks in these rows.
    auto score = [](uint32_t total, uint32_t sum, uint32_t excess, uint32_t special, uint32_t untouched, uint32_t accel,
                    uint32_t segments) {
        SWorldScore s;
        s.total = total;
        s.passengerScore = sum;
        s.excess = excess;
        s.specialTrackCost = special;
        s.untouchedTrackCost = untouched;
        s.placed.accel = s.remaining.accel = accel;
        s.placed.segments = s.remaining.segments = segments;
        return s;
    };
    // The maximum is 100 per passenger. An accelerating track costs 15, and each untouched piece
    // 5, that track included: in the first row 15 + 5 * 3 = 30 comes off 250. In the second the
    // costs are 65, but the surplus is 50, so the total stops at 200. Without a surplus the costs
    // are zero except in rows for certain levels, which show them and still leave the total alone.
    const std::vector<Row> rows = {
        // Truncated after each addition: 150, then 250.
        {"a surplus pays the costs", {150.7f, 100.2f}, 2, 1, false, 0, score(220, 250, 50, 15, 15, 1, 2)},
        {"costs above the surplus", {150.7f, 100.2f}, 9, 1, false, 0, score(200, 250, 50, 15, 50, 1, 9)},
        {"no drawing, no cost", {150.7f, 100.2f}, 0, 0, false, 0, score(250, 250, 50, 0, 0, 0, 0)},
        {"at the maximum, no level", {100.0f, 100.0f}, 2, 1, false, 0, score(200, 200, 0, 0, 0, 1, 2)},
        {"at the maximum in level 3", {100.0f, 100.0f}, 2, 1, true, 3, score(200, 200, 0, 15, 15, 1, 2)},
        {"at the maximum in level 2", {100.0f, 100.0f}, 1, 0, true, 2, score(200, 200, 0, 0, 5, 0, 1)},
        {"at the maximum in level 6", {100.0f, 100.0f}, 1, 0, true, 6, score(200, 200, 0, 0, 5, 0, 1)},
        {"at the maximum in level 1", {100.0f, 100.0f}, 1, 0, true, 1, score(200, 200, 0, 0, 0, 0, 1)},
        {"at the maximum in level 7", {100.0f, 100.0f}, 1, 0, true, 7, score(200, 200, 0, 0, 0, 0, 1)},
        {"at the maximum in level 10", {100.0f, 100.0f}, 2, 1, true, 10, score(200, 200, 0, 0, 0, 1, 2)},
        // A run still going: below the maximum there is no surplus to pay from.
        {"below the maximum in level 3", {60.0f, 30.0f}, 2, 1, true, 3, score(90, 90, 0, 15, 15, 1, 2)},
        // A negative weight or an overflowing one does not wrap the counts.
        {"negative scores", {-50.0f}, 0, 0, false, 0, score(0, 0, 0, 0, 0, 0, 0)},
        {"a score beyond the counts",
         {1e12f},
         0,
         0,
         false,
         0,
         score(4294967295u, 4294967295u, 4294967295u, 0, 0, 0, 0)},
    };
    for (const Row& row : rows) {
        // The store outlives a row, so a level from the row before would otherwise change this
        // one.
        store.erase("num_level");
        if (row.hasLevel)
            store.set<unsigned>("num_level", row.level);
        withPassengers(row.scores, row.plainSegments, row.accelTracks);
        runWithScores(row.scores);
        // One call fills the whole record, and all the checks below read that same result.
        const SWorldScore& got = *world->getScore();
        const SWorldScore& want = row.expected;
        EXPECT_EQ(want.total, got.total) << row.what;
        EXPECT_EQ(want.passengerScore, got.passengerScore) << row.what;
        EXPECT_EQ(want.excess, got.excess) << row.what;
        EXPECT_EQ(want.specialTrackCost, got.specialTrackCost) << row.what;
        EXPECT_EQ(want.untouchedTrackCost, got.untouchedTrackCost) << row.what;
        EXPECT_EQ(want.placed.accel, got.placed.accel) << row.what;
        EXPECT_EQ(want.placed.segments, got.placed.segments) << row.what;
        EXPECT_EQ(want.remaining.accel, got.remaining.accel) << row.what;
        EXPECT_EQ(want.remaining.segments, got.remaining.segments) << row.what;
    }
}

TEST_F(WorldScoreTest, ALevelOfAnotherTypeThrowsTheStoresError)
{
    withPassengers({100.0f});
    // Exactly at the maximum there is no surplus, the case in which the level matters and is
    // therefore read.
    runWithScores({100.0f});
    // The level is stored as an int while the rows above store it as unsigned. The value fits
    // both, so the type alone causes the error.
    store.set<int>("num_level", 3);
    // The lambda gives 0 when nothing is thrown, so a missing exception fails the comparison too.
    EXPECT_EQ(-1, [&] {
        try {
            world->getScore();
        } catch (const CException& e) {
            return e.obtenerCodigo();
        }
        return 0;
    }());
}

TEST_F(WorldScoreTest, TrackUsageCountsWhatWasPlacedAndWhatTheCabinNeverTouched)
{
    // A plain track of 3 segments, one erased; an accelerating and two
    // braking tracks (a factor of exactly 1 brakes here).
    CTrack* plain = static_cast<CTrack*>(add(track({{100, 800}, {200, 800}, {300, 800}, {400, 800}})));
    plain->setDeletedSegment(1, true);
    add(accelTrack({{100, 900}, {300, 900}}, 1000.0f));
    add(accelTrack({{100, 950}, {300, 950}}, 1.0f));
    add(accelTrack({{400, 950}, {600, 950}}, 0.999f));
    STrackCount placed, remaining;
    // A count given in advance shows that the call adds to it: 100 + 3 segments - 1 erased = 102.
    placed.segments = 100;
    world->getTrackUsageResults(placed, remaining);
    EXPECT_EQ(102u, placed.segments) << "added to what was there";
    EXPECT_EQ(1u, placed.accel);
    EXPECT_EQ(2u, placed.decel);
    EXPECT_EQ(2u, remaining.segments);
    EXPECT_EQ(1u, remaining.accel);
    EXPECT_EQ(2u, remaining.decel);
}

TEST_F(WorldScoreTest, TheCabinRidingATrackLeavesOnlyTheUntouchedSegmentsRemaining)
{
    // The cabin drops from the start point onto a long slope and rides it.
    world = std::make_unique<CWorld>(params(300.0f));
    add(track({{40, 130}, {200, 170}, {360, 210}, {520, 250}, {680, 290}, {840, 330}}));
    add(accelTrack({{600, 900}, {800, 900}}, 1000.0f));
    startRunAt(b2Vec2(100, 100), b2Vec2(900, 900));
    // The first 100 steps are the hold, so the cabin has 200 steps, 2 s, to fall and ride.
    steps(300);
    STrackCount placed, remaining;
    world->getTrackUsageResults(placed, remaining);
    // Segments the cabin has touched or broken still count as placed; they are missing just from
    // the remaining ones.
    EXPECT_EQ(5u, placed.segments);
    EXPECT_LT(remaining.segments, 5u);
    EXPECT_EQ(1u, remaining.accel) << "never reached";
}

TEST_F(WorldScoreTest, PassengersScoreEveryTwoHundredMillisecondsOnceTheCabinIsReleased)
{
    SWorldParams p = params();
    p.passengers.push_back(passengerInfo(PT_HEIGHT, 0.0f));
    world = std::make_unique<CWorld>(p);
    startRun();
    const CPassenger& height = *world->getPassengers()[0];
    steps(99);
    EXPECT_EQ(0.0f, height.getScore()) << "held";
    steps(1);
    // Released in this step at y = 100 of 1000: 0.2 s x 90.
    EXPECT_NEAR(18.0f, height.getScore(), 0.1f);
    // 19 steps are 190 ms, one step short of the next beat.
    steps(19);
    EXPECT_NEAR(18.0f, height.getScore(), 0.1f) << "not before the next 200 ms";
    steps(1);
    // The second beat pays a little less than the first 18, since the cabin has fallen meanwhile.
    // The limit of 30 leaves room for that and still proves that a second payment came.
    EXPECT_GT(height.getScore(), 30.0f);
    // A new run starts from zero.
    ASSERT_TRUE(world->reset());
    EXPECT_GT(height.getScore(), 30.0f) << "kept until the next play";
    ASSERT_TRUE(world->play());
    EXPECT_EQ(0.0f, height.getScore());
}

TEST_F(WorldScoreTest, TheFinishWinsOnlyWithEveryPassengerSatisfied)
{
    SWorldParams p = params();
    p.passengers = {passengerInfo(PT_SPEEDY, 0.0f), passengerInfo(PT_SPEEDY, 0.0f)};
    world = std::make_unique<CWorld>(p);
    startRun();
    STelemetryData t;
    t.started = true;
    t.speed = 100.0f;
    world->getPassengers()[0]->updateScore(1000, t);
    // A satisfied passenger needs a score of 100; 99.9 is not rounded up, and one such passenger
    // is enough to turn the finish into a failure.
    t.speed = 99.9f;
    world->getPassengers()[1]->updateScore(1000, t);
    EXPECT_FALSE(world->getPassengersSatisfied());
    world->finish();
    EXPECT_EQ(WS_FAILED, world->getState());

    // With nobody to satisfy the condition holds, so a world without passengers can be won.
    world = std::make_unique<CWorld>(params());
    EXPECT_TRUE(world->getPassengersSatisfied()) << "no passengers";
}

TEST_F(WorldScoreTest, RandomPassengersAreDrawnFromThePoolTheSameWayForTheSameSeed)
{
    SWorldParams p = params();
    p.passengers = {passengerInfo(PT_EMO, 5.0f)};
    // Entry i gets type i and limit i + 1, so a drawn passenger shows by itself whether its type
    // and limit still belong together.
    for (int i = 0; i < 6; ++i)
        p.randomPool.push_back(passengerInfo(i, static_cast<float>(i + 1)));
    // Draws in a fresh world for each call, so no result depends on an earlier draw. The limit
    // check covers the fixed passenger as well, whose limit of 5 follows the same rule.
    auto drawn = [&](uint32_t maxRandom, size_t poolSize, unsigned seed) {
        SWorldParams q = p;
        q.maxRandom = maxRandom;
        q.randomPool.resize(poolSize);
        CWorld w(q);
        w.randomizePassengers(seed);
        std::vector<EPassType> types;
        for (const auto& passenger : w.getPassengers()) {
            types.push_back(passenger->getInfo().type);
            EXPECT_EQ(static_cast<float>(passenger->getInfo().type + 1), passenger->getInfo().limit);
        }
        return types;
    };
    const std::vector<EPassType> first = drawn(4, 6, 42);
    // Four and not five: the drawn passengers take the place of the fixed one and do not join it.
    ASSERT_EQ(4u, first.size());
    EXPECT_EQ(4u, std::set<EPassType>(first.begin(), first.end()).size()) << "no pool entry twice";
    EXPECT_EQ(first, drawn(4, 6, 42)) << "same seed, same passengers in the same order";
    // Two seeds may give the same order by chance, so one different result among 20 seeds is
    // enough.
    bool anotherOrder = false;
    for (unsigned seed = 1; seed <= 20; ++seed)
        anotherOrder = anotherOrder || drawn(4, 6, seed) != first;
    EXPECT_TRUE(anotherOrder);
    EXPECT_EQ(3u, drawn(4, 3, 42).size()) << "a pool smaller than the maximum";
    // The draw stops at the pool's size when the maximum is larger, as no entry is used twice.
    EXPECT_EQ(6u, drawn(9, 6, 42).size());
    EXPECT_EQ(std::vector<EPassType>{}, drawn(0, 6, 42)) << "no random passengers";
    EXPECT_EQ(std::vector<EPassType>{PT_EMO}, drawn(4, 0, 42)) << "an empty pool keeps the fixed passengers";

    // A maximum of 0 with a filled pool removes the fixed passenger too, which leaves nobody to
    // satisfy.
    p.maxRandom = 0;
    CWorld none(p);
    none.randomizePassengers(3);
    EXPECT_TRUE(none.getPassengersSatisfied());
}

TEST_F(WorldScoreTest, TheRandomSeedMakesTheSameDrawingRideTheSame)
{
    // Broken segments fall as debris with a random spin.
    int rides = 0;
    auto ride = [&](unsigned seed) {
        world = std::make_unique<CWorld>(params(300.0f));
        // The seed is set before the run starts, while the world is still being built.
        world->setRandomSeed(seed);
        add(track({{40, 130}, {200, 170}, {360, 210}, {520, 250}, {680, 290}, {840, 330}}));
        // The global generator gets another state before each ride: 7919, 15838, then 23757. Two
        // rides with seed 5 can then agree only if the run sets its own seed.
        std::srand(static_cast<unsigned>(++rides) * 7919u);
        startRunAt(b2Vec2(100, 100), b2Vec2(900, 900));
        steps(500);
        // Collects the angles of the debris in the order of the entities. They come from the
        // random spins, so they tell two seeds apart where positions might not.
        std::vector<float> where;
        for (const auto& entry : world->getEntities())
            if (entry.second->getBody() && entry.second->getParms().transient)
                where.push_back(entry.second->getBody()->GetAngle());
        return where;
    };
    const std::vector<float> first = ride(5);
    ASSERT_FALSE(first.empty()) << "no debris";
    // Exact equality is wanted: the same pieces, in the same order, with the same angles.
    EXPECT_EQ(first, ride(5)) << "whatever the generator held before the run";
    EXPECT_NE(first, ride(6));
}
