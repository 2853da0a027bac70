/*
 * Checks how a drawn stroke becomes a static body with a box for each segment, and what erasing,
 * riding and resetting do to those boxes. Most tests run a table of rows: a row builds a track,
 * changes it or drops the cabin on it, then compares the segment counts with the fixtures on the
 * body. A touch starts a countdown after which the segment's box gives way to a piece of debris,
 * until a reset restores it. The last tests put the cabin on accelerating and braking tracks and
 * measure its x velocity step by step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/solution_text.h"
#include "tests/support/track_points.h"
#include "tests/support/world_fixture.h"
#include "world/accel_track.h"
#include "world/track.h"

using namespace Zarvoline;

namespace
{

const float PI = 3.1415927f;

class TrackTest : public zvtest::WorldTest
{
protected:
    void SetUp() override { world = std::make_unique<CWorld>(params(100.0f)); }

    CTrack* addTrack(const STrackParms& parms) { return dynamic_cast<CTrack*>(add(parms)); }

    // Walks the body's own fixture list, so the result is what the physics really holds,
    // independent of the counts the track reports.
    static int boxes(const CEntity* e)
    {
        int n = 0;
        for (b2Fixture* f = e->getBody()->GetFixtureList(); f; f = f->GetNext())
            ++n;
        return n;
    }

    // Steps until the track has been touched; the step count, or -1.
    int stepsUntilTouched(const CTrack* track, int limit = 400)
    {
        // Counting from 1 makes the result the number of the step that brought the touch. If the
        // track was touched before the call, the result is 1, not 0.
        for (int step = 1; step <= limit; ++step) {
            world->run(10);
            if (track->getTouchedCount() > 0)
                return step;
        }
        return -1;
    }
};

bool same(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

} // namespace

TEST(SimplifyPoints, KeepsPointsFarEnoughFromTheLastKeptOneAndTheEnd)
{
    struct Row {
        std::vector<b2Vec2> in, out;
    };
    // The distance is measured from the last kept point, not from the previous input point: after
    // 45 comes 100, and 55^2 = 3025 is above 2000. The end stays even when it is near, as 100.5 is
    // to 100. Two equal points on their own both stay, while in the three-point row the repeated
    // end is dropped.
    const Row rows[] = {
        {{}, {}},
        {{b2Vec2(1, 1)}, {b2Vec2(1, 1)}},
        {{b2Vec2(1, 1), b2Vec2(1, 1)}, {b2Vec2(1, 1), b2Vec2(1, 1)}},
        // 10^2 and 44^2 are below 2000, 45^2 above; the end is kept.
        {{b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(44, 0), b2Vec2(45, 0), b2Vec2(100, 0), b2Vec2(100.5f, 0)},
         {b2Vec2(0, 0), b2Vec2(45, 0), b2Vec2(100, 0), b2Vec2(100.5f, 0)}},
        // Exactly 2000 away is kept; an end equal to the last kept point is not doubled.
        {{b2Vec2(0, 0), b2Vec2(40, 20), b2Vec2(40, 20)}, {b2Vec2(0, 0), b2Vec2(40, 20)}},
        {{b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0)}, {b2Vec2(0, 0), b2Vec2(2, 0)}},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(same(row.out, simplifyPoints(row.in, 2000.0f))) << row.in.size();
}

TEST_F(TrackTest, SegmentsLieAlongTheStrokeWithTheRidingSideUp)
{
    struct Row {
        std::vector<b2Vec2> points;
        float maxLength;
        bool flipped;
        std::vector<CTrack::SSegmentInfo> segments; // x, y, halfLength, angle, index, normal
    };
    // Builds an expected segment. The normal is 10 long and a quarter turn past the angle: for an
    // angle of PI it is (0, -10), which points up because y grows downwards.
    auto seg = [](float x, float y, float half, float angle, uint32_t index) {
        CTrack::SSegmentInfo s;
        s.x = x;
        s.y = y;
        s.halfLength = half;
        s.angle = angle;
        s.index = index;
        s.normal.Set(10 * std::cos(angle + PI / 2), 10 * std::sin(angle + PI / 2));
        return s;
    };
    const float inf = std::numeric_limits<float>::max();
    // A stroke that starts to the right gets its direction plus PI as angle, one that starts to
    // the left its plain direction, so the normal points up in both cases. For (100, 400) to (200,
    // 500) the direction is PI / 4, the angle 5 * PI / 4 and the half length 141.42 / 2 = 70.71.
    const Row rows[] = {
        {{b2Vec2(100, 500), b2Vec2(300, 500)}, inf, false, {seg(200, 500, 100, PI, 0)}},
        {{b2Vec2(300, 500), b2Vec2(100, 500)}, inf, true, {seg(200, 500, 100, PI, 0)}},
        // Capped: a box over the first 50 units from where the stroke starts.
        {{b2Vec2(100, 500), b2Vec2(300, 500)}, 50, false, {seg(125, 500, 25, PI, 0)}},
        {{b2Vec2(300, 500), b2Vec2(100, 500)}, 50, true, {seg(275, 500, 25, PI, 0)}},
        // Downhill to the right, then a turn upwards: the first goes right, nothing turns.
        {{b2Vec2(100, 400), b2Vec2(200, 500), b2Vec2(300, 400)},
         inf,
         false,
         {seg(150, 450, 70.710678f, 5 * PI / 4, 0), seg(250, 450, 70.710678f, 3 * PI / 4, 1)}},
        // Drawn leftwards: every angle turns by pi.
        {{b2Vec2(300, 400), b2Vec2(200, 500), b2Vec2(100, 400)},
         inf,
         true,
         {seg(250, 450, 70.710678f, 3 * PI / 4, 0), seg(150, 450, 70.710678f, 5 * PI / 4, 1)}},
        {{b2Vec2(100, 500)}, inf, false, {}},
        {{b2Vec2(100, 500), b2Vec2(100, 500)}, inf, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.points.size() << " points from x " << row.points[0].x << " cap "
                                        << row.maxLength);
        // The tracks of earlier rows stay in the same world. They don't disturb the counts, since
        // boxes() looks at one body.
        STrackParms parms = track(row.points);
        parms.maxSegmentLength = row.maxLength;
        CTrack* t = addTrack(parms);
        EXPECT_EQ(row.flipped, t->isFlipped());
        ASSERT_EQ(row.segments.size(), t->getSegments().size());
        EXPECT_EQ(static_cast<int>(row.segments.size()), boxes(t));
        // A stroke of one point, or of two equal ones, leaves no segment, and such a track reports
        // itself as not alive.
        EXPECT_EQ(!row.segments.empty(), t->isAlive());
        for (size_t i = 0; i < row.segments.size(); ++i) {
            const CTrack::SSegmentInfo& want = row.segments[i];
            const CTrack::SSegmentInfo& got = t->getSegments()[i];
            EXPECT_NEAR(want.x, got.x, 1e-3f);
            EXPECT_NEAR(want.y, got.y, 1e-3f);
            EXPECT_NEAR(want.halfLength, got.halfLength, 1e-3f);
            EXPECT_NEAR(want.angle, got.angle, 1e-5f);
            EXPECT_EQ(want.index, got.index);
            EXPECT_NEAR(want.normal.x, got.normal.x, 1e-4f);
            EXPECT_NEAR(want.normal.y, got.normal.y, 1e-4f);
            EXPECT_EQ(3.0f, got.halfThickness);
            EXPECT_EQ(0.5f, got.friction);
        }
    }
}

TEST_F(TrackTest, ATrackIsStaticWithItsSegmentsAsItsOnlyShapes)
{
    // A record that brings heavy shapes of its own.
    STrackParms parms = track({b2Vec2(100, 500), b2Vec2(200, 500)});
    parms.circles = circle(ET_TRACK, b2Vec2(0, 0), 0.001f, 1).circles;
    parms.boxes = box(ET_TRACK, b2Vec2(0, 0), 10, 10, 5).boxes;
    CTrack* t = addTrack(parms);
    EXPECT_EQ(b2_staticBody, t->getBody()->GetType());
    ASSERT_EQ(1, boxes(t));
    // Addresses are compared: the fixture must lead back to the track's own entry, not to an equal
    // copy.
    EXPECT_EQ(&t->getSegments()[0], CTrack::segmentOf(t->getBody()->GetFixtureList()));
    // Restoring a segment that was not erased must leave the body static too, in spite of the
    // density in the record.
    t->setDeletedSegment(0, false);
    EXPECT_EQ(b2_staticBody, t->getBody()->GetType());
}

// Only a track with no segment left dies; one the proxy limit left without
// boxes stays in the drawing through the ride and the reset.
TEST_F(TrackTest, ATrackDiesAtItsFirstStepOnlyWithoutASegmentLeft)
{
    // The broad phase is full after these.
    const std::vector<b2Vec2> crowd = zvtest::manySegments(2100, 600.0f);
    struct Row {
        const char* what;
        bool crowded;
        std::vector<b2Vec2> points;
        bool eraseAll;
        bool stays;
    };
    const Row rows[] = {
        {"two equal points", false, {b2Vec2(100, 500), b2Vec2(100, 500)}, false, false},
        {"every segment erased", false, {b2Vec2(100, 500), b2Vec2(200, 500), b2Vec2(300, 500)}, true, false},
        {"no box left at the proxy limit", true, {b2Vec2(100, 500), b2Vec2(200, 500), b2Vec2(300, 500)}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        world = std::make_unique<CWorld>(params(100.0f));
        addEndPoints(b2Vec2(500, 300), b2Vec2(950, 50));
        // The crowd has to come before the small track; the other way round the small track would
        // take its boxes first.
        if (row.crowded) {
            EXPECT_FALSE(addTrack(track(crowd))->hasEveryBox());
        }
        CTrack* t = addTrack(track(row.points));
        if (row.eraseAll)
            t->setDeletedAllSegments(true);
        EXPECT_EQ(row.crowded ? 0 : static_cast<int>(t->getTotalSegments()), boxes(t));
        // A track without segments also has every box: nothing is missing from it.
        EXPECT_EQ(!row.crowded, t->hasEveryBox());
        // The uid is read while the track surely exists. A dead track leaves the world in the
        // first step, so from there on the uid is used and not the pointer.
        const unsigned uid = t->getUid();
        // The second ride shows that a reset neither brings a dead track back nor loses one that
        // stayed.
        for (int ride = 0; ride < 2; ++ride) {
            ASSERT_TRUE(world->play());
            world->run(10);
            EXPECT_EQ(row.stays, world->getEntity(uid) != nullptr) << "ride " << ride;
            ASSERT_TRUE(world->reset());
            EXPECT_EQ(row.stays, world->getEntity(uid) != nullptr) << "ride " << ride;
        }
    }
}

TEST_F(TrackTest, ATouchedSegmentBreaksIntoDebrisAndIsWholeAgainAfterAReset)
{
    struct Row {
        float halfLength;
        int breaksAfter; // steps after the touching step, which counts down too
    };
    // The touching step counts, so a half length of 20 lasts 1 + 99 steps or 1000 ms, and 60 lasts
    // 1 + 249 steps or 2500 ms. At 0.8 the segment breaks in the touching step itself.
    for (const Row& row : {Row{20, 99}, Row{60, 249}, Row{0.8f, 0}}) {
        SCOPED_TRACE(row.halfLength);
        world = std::make_unique<CWorld>(params(100.0f));
        // The level segment lies 40 below the start point. The cabin's centre comes to rest 28
        // above a track, so it falls about 12 units before it touches.
        CTrack* t = addTrack(track({b2Vec2(500 - row.halfLength, 340), b2Vec2(500 + row.halfLength, 340)}));
        startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
        const int touched = stepsUntilTouched(t);
        // The cabin is held for the first 100 steps, so an earlier touch would mean that it was
        // not held in place.
        ASSERT_GT(touched, 100);
        EXPECT_EQ(1u, t->getTotalSegments());
        // A touched segment is no longer remaining from the touch on, although its box still
        // carries the cabin until it breaks.
        EXPECT_EQ(0u, t->getRemainingSegments());
        if (row.breaksAfter > 0) {
            steps(row.breaksAfter - 1);
            EXPECT_EQ(1, boxes(t));
            world->run(10);
        }
        ASSERT_EQ(0, boxes(t));
        EXPECT_EQ(1u, t->getTotalSegments());
        // The newest entity is the last entry. Without debris that would be the cabin, which the
        // next check rules out.
        const CEntity* debris = world->getEntities().rbegin()->second.get();
        ASSERT_NE(debris, cabin());
        EXPECT_EQ(ET_ENTITY, debris->getType());
        EXPECT_FALSE(debris->getParms().solid);
        EXPECT_TRUE(debris->getParms().transient);
        ASSERT_EQ(1u, debris->getParms().boxes.size());
        // The box record holds half extents, so its w equals the segment's half length and not the
        // full one.
        EXPECT_NEAR(row.halfLength, debris->getParms().boxes[0].w, 1e-4f);
        EXPECT_EQ(3.0f, debris->getParms().boxes[0].density);
        EXPECT_NEAR(500.0f, debris->getBody()->GetPosition().x, 1e-3f);
        EXPECT_NEAR(340.0f, debris->getBody()->GetPosition().y, 1e-3f);
        // Debris starts exactly where the segment lay, angle included; just its spin is random.
        EXPECT_NEAR(PI, debris->getBody()->GetAngle(), 1e-5f);
        const float spin = debris->getBody()->GetAngularVelocity();
        EXPECT_TRUE(spin >= -1.0f && spin < 1.0f) << spin;

        ASSERT_TRUE(world->reset());
        EXPECT_EQ(1, boxes(t));
        EXPECT_EQ(1u, t->getRemainingSegments());
        // The track and the two end points are left: the cabin and the debris go with the reset.
        EXPECT_EQ(3u, world->getEntities().size());
    }
}

TEST_F(TrackTest, TheCabinPassesUpThroughASegmentAndLandsOnItFromAbove)
{
    struct Row {
        float gravity;
        float startY;
        bool lands;
    };
    // With gravity 100 the cabin falls from 400 onto the track at 500. With gravity -100 it starts
    // below, at 600, and rises: 300 free steps, 3 s, would carry it about 450 units, well past the
    // track.
    for (const Row& row : {Row{100, 400, true}, Row{-100, 600, false}}) {
        SCOPED_TRACE(row.gravity);
        world = std::make_unique<CWorld>(params(row.gravity));
        CTrack* t = addTrack(track({b2Vec2(300, 500), b2Vec2(700, 500)}));
        startRunAt(b2Vec2(500, row.startY), b2Vec2(950, 50));
        steps(400);
        // Passing through from below must not count as a touch, or the track would break behind a
        // cabin that never rode it.
        EXPECT_EQ(row.lands ? 1u : 0u, t->getTouchedCount());
        if (row.lands) {
            // The resting height is 500 minus half the track's thickness, 3, minus the cabin's
            // radius, 25.
            EXPECT_NEAR(472.0f, cabin()->getTelemetry().position.y, 0.5f);
            EXPECT_TRUE(cabin()->isOnRails());
        } else {
            EXPECT_LT(cabin()->getTelemetry().position.y, 400.0f);
        }
    }
}

TEST_F(TrackTest, ErasedSegmentsHaveNoBoxUntilRestored)
{
    CTrack* t = addTrack(track({b2Vec2(100, 500), b2Vec2(200, 500), b2Vec2(300, 500), b2Vec2(400, 500)}));
    ASSERT_EQ(3u, t->getSegments().size());
    struct Row {
        int index; // -1: every segment
        bool deleted;
        unsigned total;
        bool alive;
    };
    // The rows act on one track in turn, so their order matters: 3 segments become 2, stay 2 for
    // the index out of range, then go to 3, 0, 3 and 2.
    const Row rows[] = {{1, true, 2, true},   {7, true, 2, true},   {1, false, 3, true},
                        {-1, true, 0, false}, {-1, false, 3, true}, {0, true, 2, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " " << row.deleted);
        if (row.index < 0)
            t->setDeletedAllSegments(row.deleted);
        else
            t->setDeletedSegment(static_cast<unsigned>(row.index), row.deleted);
        EXPECT_EQ(row.total, t->getTotalSegments());
        // Nothing has ridden the track, so what remains equals the total throughout.
        EXPECT_EQ(row.total, t->getRemainingSegments());
        EXPECT_EQ(static_cast<int>(row.total), boxes(t));
        EXPECT_EQ(row.alive, t->isAlive());
        // An index past the end reads as not erased, even while all the segments are erased.
        EXPECT_FALSE(t->getDeletedSegment(7));
    }
    EXPECT_TRUE(t->getDeletedSegment(0));
    EXPECT_FALSE(t->getDeletedSegment(1));
    // The boxes that stand are the segments not erased.
    for (b2Fixture* f = t->getBody()->GetFixtureList(); f; f = f->GetNext())
        EXPECT_NE(&t->getSegments()[0], CTrack::segmentOf(f));
}

TEST_F(TrackTest, ErasingOneByOneOrAllAtOnceLeavesTheSameBoxes)
{
    struct Row {
        unsigned segments;
        std::vector<unsigned> erased;
    };
    std::vector<unsigned> everyOther;
    for (unsigned i = 0; i < 40; i += 2)
        everyOther.push_back(i);
    // 2050 segments: the last two have no box until two boxes are erased.
    const Row rows[] = {{40, everyOther}, {40, {}}, {3, {0, 1, 2}}, {3, {1, 1, 99}}, {2050, {0, 7}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.segments << " segments, " << row.erased.size() << " erased");
        std::vector<b2Vec2> points;
        // n segments need n + 1 points. They are laid in rows of 19: point 18 is at (910, 100) and
        // point 19 starts the next row at (10, 110), still in the same stroke.
        for (unsigned i = 0; i <= row.segments; ++i)
            points.push_back(b2Vec2(10.0f + 50.0f * (i % 19), 100.0f + 10.0f * static_cast<float>(i / 19)));
        // For 2050 segments the last row lies at y = 100 + 10 * 107 = 1170, so this world needs
        // more room than the usual ones.
        world = std::make_unique<CWorld>(params(100.0f, 5000.0f));
        CTrack* byHand = addTrack(track(points));
        ASSERT_EQ(row.segments, byHand->getSegments().size());
        for (unsigned index : row.erased)
            byHand->setDeletedSegment(index, true);
        // The results are copied out here because replacing the world below destroys this track.
        const std::vector<unsigned> handOrder = zvtest::boxOrder(*byHand);
        const bool handAlive = byHand->isAlive();
        const unsigned handTotal = byHand->getTotalSegments();

        world = std::make_unique<CWorld>(params(100.0f, 5000.0f));
        CTrack* atOnce = addTrack(track(points));
        // The whole list goes in one call and must cope with a repeated index and with 99, which
        // does not exist, just as the single calls do.
        atOnce->setDeletedSegments(row.erased, true);
        EXPECT_EQ(handOrder, zvtest::boxOrder(*atOnce));
        EXPECT_EQ(handAlive, atOnce->isAlive());
        EXPECT_EQ(handTotal, atOnce->getTotalSegments());
        // What stands is every segment not erased, the last built first, up
        // to the proxy limit.
        std::vector<unsigned> standing;
        // Counting down matches the fixture list, where Box2D puts the newest first. The test
        // before the decrement ends the loop at 0 without wrapping the unsigned index.
        for (unsigned i = row.segments; i-- > 0;)
            if (std::find(row.erased.begin(), row.erased.end(), i) == row.erased.end())
                standing.push_back(i);
        // The highest indexes are at the front and are the last to get a box. With 0 and 7 erased,
        // 2050 - 2 = 2048 segments fit exactly, so the last two now have theirs.
        if (standing.size() > 2048)
            standing.erase(standing.begin(), standing.end() - 2048);
        EXPECT_EQ(standing, handOrder);
    }
}

namespace
{

// The cabin released on a frictionless special track: x velocity changes
// only by what the track does.
class AccelTrackTest : public TrackTest
{
protected:
    // Returns with the hold just over and the cabin still in the air, so the caller has to step on
    // until the touch. Friction must be set before the track is added.
    CAccelTrack* ride(const std::vector<b2Vec2>& points, float factor)
    {
        SAccelTrackParms parms = accelTrack(points, factor);
        parms.friction = 0.0f;
        auto* t = dynamic_cast<CAccelTrack*>(add(parms));
        startRunAt(b2Vec2(500, 300), b2Vec2(950, 50));
        steps(100);
        return t;
    }
};

} // namespace

TEST_F(AccelTrackTest, APushAlongTheDrawingDirectionOfAboutFivePerStep)
{
    struct Row {
        std::vector<b2Vec2> points;
        float dx;
        bool flipped;
    };
    // The change of speed in a 10 ms step: 10000 over the area of a circle of radius 25, 1963.5,
    // gives 5.09 units/s.
    const float push = 10000.0f / (PI * 25 * 25);
    const Row rows[] = {
        {{b2Vec2(300, 340), b2Vec2(700, 340)}, 1, false},
        {{b2Vec2(700, 340), b2Vec2(300, 340)}, -1, true},
        // Not a straight stroke: it carries, but pushes nothing.
        {{b2Vec2(200, 340), b2Vec2(600, 340), b2Vec2(700, 300)}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dx);
        world = std::make_unique<CWorld>(params(100.0f));
        CAccelTrack* t = ride(row.points, 1000);
        EXPECT_EQ(row.flipped, t->isFlipped());
        EXPECT_NEAR(row.dx, t->getDirection().x, 1e-6f);
        ASSERT_GT(stepsUntilTouched(t), 0);
        for (int i = 0; i < 5; ++i) {
            // Read afresh before every step, so each difference holds the push of one step and not
            // the sum so far.
            const float before = cabin()->getBody()->GetLinearVelocity().x;
            world->run(10);
            EXPECT_TRUE(cabin()->isOnRails());
            EXPECT_NEAR(row.dx * push, cabin()->getBody()->GetLinearVelocity().x - before, 1e-3f) << i;
        }
    }
    EXPECT_NEAR(5.09f, push, 0.01f);
}

TEST_F(AccelTrackTest, BrakingScalesTheVelocityPerMillisecond)
{
    SWorldParams p = params(100.0f);
    // The x part gives the cabin a sideways speed to brake; the y part still presses it onto the
    // track.
    p.gravity.Set(50.0f, 100.0f);
    world = std::make_unique<CWorld>(p);
    CAccelTrack* t = ride({b2Vec2(300, 340), b2Vec2(700, 340)}, 0.999f);
    ASSERT_GT(stepsUntilTouched(t), 0);
    // Two step lengths tell a brake that depends on time from one that takes the same share in any
    // step.
    for (unsigned ms : {10u, 20u}) {
        // Gravity along x adds 50 units/s per second of the step, then the brake.
        const float before = cabin()->getBody()->GetLinearVelocity().x;
        world->worldUpdate(ms);
        // From a speed of 100, a 10 ms step gives (100 + 0.5) * (1 - 0.03996) = 96.48. Gravity has
        // to be added first, since the brake acts on the speed it has already changed.
        const float expected = (before + 50.0f * ms / 1000.0f) * (1.0f - ms * 0.999f / 250.0f);
        EXPECT_NEAR(expected, cabin()->getBody()->GetLinearVelocity().x, 1e-3f) << ms;
    }
}
