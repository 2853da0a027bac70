/*
 * Checks the physics layer over Box2D: which shapes and records it refuses, how it splits
 * polygons, caps speed and freezes bodies that leave the world box. The refusal tests compare the
 * whole text of the thrown exception. Two comparison tests at the end run twin physics worlds from
 * identical setups, once through the layer's own shortcut and once through plain Box2D. In both, a
 * recording listener writes contacts and violations to a log stamped with a step number that the
 * test must set before stepping, and floats are compared bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "world/phys_world.h"
#include "world/physics_settings.h"

using namespace Zarvoline;

namespace
{

// Corners start at angle 0 and go round with growing angle, so the result is strictly convex for a
// count of 3 or more. The angle is computed in double, which also keeps i / count from being an
// integer division.
std::vector<b2Vec2> regular(int count, float radius, b2Vec2 center = b2Vec2(0.0f, 0.0f))
{
    std::vector<b2Vec2> vertices;
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count;
        vertices.push_back(center +
                           b2Vec2(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))));
    }
    return vertices;
}

// Gives the text of the exception, or "no exception" when the polygon is accepted, so one string
// comparison covers both outcomes.
std::string refusal(const std::vector<b2Vec2>& vertices)
{
    return zvtest::thrownException([&] { CPhysWorld::validatePolygon(vertices); });
}

} // namespace

TEST(PhysWorld, EveryInvalidPolygonIsRefusedWithItsReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Stepping 144 degrees at a time visits every second corner of a pentagon. All five turns then
    // go the same way although the edges cross, so a check of turn directions alone would take the
    // star for convex.
    std::vector<b2Vec2> star;
    for (int i = 0; i < 5; ++i) {
        double a = 4 * M_PI * i / 5;
        star.push_back(b2Vec2(static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))));
    }
    struct Row {
        const char* name;
        std::vector<b2Vec2> vertices;
        std::string reason;
    };
    // Rows after the first two have an allowed vertex count, so they reach the later checks. The
    // reason is matched exactly, which also pins which check answers first: "a line" has no area
    // either, yet must be reported as not convex.
    const Row rows[] = {
        {"two vertices", {b2Vec2(0, 0), b2Vec2(1, 0)}, "has 2 vertices, not 3 to 16"},
        {"seventeen vertices", regular(17, 10), "has 17 vertices, not 3 to 16"},
        {"not a number",
         {b2Vec2(0, 0), b2Vec2(nan, 0), b2Vec2(0, 1)},
         "has a vertex that is not a finite number in range"},
        {"infinite", {b2Vec2(0, 0), b2Vec2(inf, 0), b2Vec2(0, 1)}, "has a vertex that is not a finite number in range"},
        {"far away",
         {b2Vec2(0, 0), b2Vec2(1e30f, 0), b2Vec2(0, 1)},
         "has a vertex that is not a finite number in range"},
        {"same point twice",
         {b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(10, 0.001f), b2Vec2(0, 10)},
         "has two vertices at the same point"},
        {"concave", {b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(5, 2), b2Vec2(10, 10), b2Vec2(0, 10)}, "is not convex"},
        {"collinear", {b2Vec2(0, 0), b2Vec2(5, 0), b2Vec2(10, 0), b2Vec2(5, 5)}, "is not convex"},
        {"a line", {b2Vec2(0, 0), b2Vec2(5, 5), b2Vec2(10, 10)}, "is not convex"},
        {"star", star, "is not convex"},
        {"no area", {b2Vec2(0, 0), b2Vec2(0.02f, 0), b2Vec2(0, 0.02f)}, "has no real area"},
    };
    // A sliver far out: its corners are lost in float rounding (Box2D's hull aborts on it).
    std::vector<SShapePiece> pieces;
    // The box is about 0.0057 wide and 384478 high. At half that height neighbouring floats are
    // 1/64 apart, more than twice the width, so corners on opposite long sides can round onto each
    // other once the box is turned.
    EXPECT_EQ("-13 CPhysWorld::validatePolygon Invalid polygon: is too thin for its distance from the body origin \n",
              zvtest::thrownException([&] {
                  CPhysWorld::addBoxPiece(-0.0057291663f, 384477.84f, b2Vec2(-0.0057291663f, 0.0f), 205089.12f, 1.0f,
                                          0.2f, 0.0f, pieces);
              }));
    // The refusal has to come before anything is appended, or a caller that catches the exception
    // would be left holding a bad piece.
    EXPECT_TRUE(pieces.empty());
    for (const Row& row : rows)
        EXPECT_EQ("-13 CPhysWorld::validatePolygon Invalid polygon: " + row.reason + " \n", refusal(row.vertices))
            << row.name;
    // Either winding is a polygon.
    std::vector<b2Vec2> clockwise = regular(16, 10);
    std::reverse(clockwise.begin(), clockwise.end());
    EXPECT_EQ("no exception", refusal(clockwise));
    EXPECT_EQ("no exception", refusal(regular(3, 1)));
}

class PhysWorldTest : public zvtest::WorldTest
{
};

TEST_F(PhysWorldTest, RecordsBox2DWouldAbortOnAreRefusedAndCreateNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        // A plain function pointer takes only lambdas without captures, which is why the bad value
        // is passed through a static variable instead of the local nan.
        void (*spoil)(SEntityParms&);
        std::string text;
    };
    static float badValue;
    badValue = nan;
    const Row rows[] = {
        {"position", [](SEntityParms& p) { p.bodyDef.position.x = badValue; },
         "CPhysWorld::createBody position out of range"},
        {"angle", [](SEntityParms& p) { p.bodyDef.angle = badValue; }, "CPhysWorld::createBody angle out of range"},
        {"damping", [](SEntityParms& p) { p.bodyDef.linearDamping = -1.0f; },
         "CPhysWorld::createBody linear damping out of range"},
        {"density", [](SEntityParms& p) { p.circles[0].density = badValue; },
         "CPhysWorld::addCirclePiece density out of range"},
        {"friction", [](SEntityParms& p) { p.circles[0].friction = -0.5f; },
         "CPhysWorld::addCirclePiece friction out of range"},
        {"radius", [](SEntityParms& p) { p.circles[0].radius = -1.0f; },
         "CPhysWorld::addCirclePiece radius out of range"},
        {"scale", [](SEntityParms& p) { p.bodyScale = badValue; }, "CEntity::createPhysBody body scale out of range"},
        {"velocity", [](SEntityParms& p) { p.initialVelocityY = badValue; },
         "CEntity::createPhysBody initial velocity out of range"},
        {"waypoint time",
         [](SEntityParms& p) {
             p.waypoints.resize(1);
             p.waypoints[0].time = -1.0f;
         },
         "CEntity::createPhysBody waypoint time out of range"},
        {"flat box",
         [](SEntityParms& p) {
             // With no width the four corners fall together in pairs, so the box is refused by the
             // polygon check and not by a size check of its own.
             p.boxes.resize(1);
             p.boxes[0].w = 0.0f;
             p.boxes[0].h = 4.0f;
         },
         "CPhysWorld::validatePolygon Invalid polygon: has two vertices at the same point"},
        {"concave polygon",
         [](SEntityParms& p) {
             p.polygons.resize(1);
             p.polygons[0].vertices = {b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(5, 2), b2Vec2(10, 10), b2Vec2(0, 10)};
         },
         "CPhysWorld::validatePolygon Invalid polygon: is not convex"},
    };
    for (const Row& row : rows) {
        // A fresh valid circle for every row keeps one row's damage out of the next, so the field
        // just spoiled is the only cause of the refusal.
        SEntityParms parms = circle(ET_ENTITY, b2Vec2(500, 500), 5, 1);
        row.spoil(parms);
        EXPECT_EQ("-13 " + row.text + " \n", zvtest::thrownException([&] { add(parms); })) << row.name;
    }
    // Checked after all the rows: a refusal that comes late, for a shape or a waypoint, must leave
    // no entity registered and no Box2D body behind either.
    EXPECT_TRUE(world->getEntities().empty());
    EXPECT_EQ(0, world->getPhysWorld()->world().GetBodyCount());
    // 1e-38 is positive but below the smallest normal float, so a bare "greater than zero" test
    // would let it through. 101 shows that there is an upper limit too.
    for (float timeFactor : {-1.0f, 0.0f, 1e-38f, 101.0f})
        EXPECT_EQ("-13 CWorld::CWorld time factor out of range \n", zvtest::thrownException([&] {
                      SWorldParams p = params();
                      p.timeFactor = timeFactor;
                      CWorld bad(p);
                  }))
            << timeFactor;
}

TEST_F(PhysWorldTest, SixteenVertexPolygonSplitsAndKeepsItsMass)
{
    SEntityParms parms;
    parms.bodyDef.position.Set(500, 500);
    SPolygonDef polygon;
    // The centre is off the origin so that the test also sees whether the scale reaches the
    // offset: (3, -2) times 1.5 must give the mass centre (4.5, -3).
    polygon.vertices = regular(16, 10.0f, b2Vec2(3.0f, -2.0f));
    polygon.density = 2.0f;
    parms.polygons.push_back(polygon);
    parms.bodyScale = 1.5f;
    CEntity* entity = add(parms);
    b2Body* body = entity->getBody();
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ++fixtures;
        EXPECT_LE(static_cast<b2PolygonShape*>(f->GetShape())->m_count, 8);
    }
    // Neighbouring pieces share a cut edge, so the first brings 8 corners and a further one at
    // most 6 new ones: 8, then 14, then 16. Two pieces cannot cover the polygon, three can.
    EXPECT_EQ(3, fixtures);
    EXPECT_EQ(b2_dynamicBody, body->GetType());
    // The radius of 10 scaled by 1.5. The area of the 16-gon is then about 688.8 and the mass at
    // density 2 about 1377.7; overlapping or missing pieces would miss the tolerance of about
    // 0.14.
    const double r = 15.0;
    const double area = 0.5 * 16 * r * r * std::sin(2 * M_PI / 16);
    EXPECT_NEAR(area * 2.0, body->GetMass(), area * 2.0 * 1e-4);
    EXPECT_NEAR(4.5, body->GetLocalCenter().x, 1e-3);
    EXPECT_NEAR(-3.0, body->GetLocalCenter().y, 1e-3);
    // A polygon of no density gives a static body that does not fall.
    parms.polygons[0].density = 0.0f;
    EXPECT_EQ(b2_staticBody, add(parms)->getBody()->GetType());
}

TEST_F(PhysWorldTest, SpeedTopsOutAt250NotAtTheSubStepCap)
{
    SWorldParams p = params(100.0f, 100000.0f);
    world = std::make_unique<CWorld>(p);
    SEntityParms ramp = box(ET_ENTITY, b2Vec2(50000, 50000), 40000, 10, 0);
    ramp.boxes[0].angle = 0.3f;
    add(ramp);
    // A point 39000 back from the ramp's centre along its 0.3 radian slope, then 30 higher. Y
    // grows downwards, so subtracting lifts the ball clear of the surface.
    b2Vec2 top(50000 - 39000 * std::cos(0.3f), 50000 - 39000 * std::sin(0.3f) - 30);
    CEntity* ball = add(circle(ET_ENTITY, top, 5, 1));
    startRun();
    b2Body* body = ball->getBody();
    float fastest = 0, fastestTurn = 0;
    for (int i = 0; i < 3000; ++i) {
        // An impulse of mass times 20 adds 20 to the speed whatever the ball weighs. Repeated 3000
        // times, it pushes far past the limit, so the highest speed seen is the cap itself and not
        // what the slope happens to give.
        body->ApplyLinearImpulseToCenter(body->GetMass() * b2Vec2(20.0f, 0.0f), true);
        world->run(10);
        fastest = std::max(fastest, body->GetLinearVelocity().Length());
        fastestTurn = std::max(fastestTurn, std::fabs(body->GetAngularVelocity()));
    }
    EXPECT_NEAR(250.0f, fastest, 0.5f);
    EXPECT_LE(fastestTurn, 125.0f);
    // At speed 250 a step of 0.01 covers 2.5 units, more than the 2 that Box2D's stock settings
    // allow a body in one step, so two sub-steps are needed. Twice that distance, 5 units, needs
    // three.
    EXPECT_EQ(2, CPhysWorld::subSteps(1.0f));
    EXPECT_EQ(3, CPhysWorld::subSteps(2.0f));
}

TEST_F(PhysWorldTest, ABodyFreezesOnlyWhenItsExactShapeLeavesTheBox)
{
    world = std::make_unique<CWorld>(params(0.0f, 100.0f));
    SEntityParms parms = circle(ET_ENTITY, b2Vec2(99.9f, 50), 1, 1);
    // Each step of 0.01 moves the circle 0.575. After the first its centre is at 100.475 and its
    // left edge at 99.475, still inside 100; after the second the centre is at 101.05 and the edge
    // at 100.05, outside.
    parms.initialVelocityX = 57.5f;
    CEntity* entity = add(parms);
    b2Body* body = entity->getBody();
    world->getPhysWorld()->step(0.01f, 1.0f);
    EXPECT_FALSE(CPhysWorld::isFrozen(body)) << body->GetPosition().x;
    world->getPhysWorld()->step(0.01f, 1.0f);
    // Exact bounds start at 100.05: outside, though a fattened box would not be.
    EXPECT_TRUE(CPhysWorld::isFrozen(body)) << body->GetPosition().x;
    EXPECT_EQ(0.0f, body->GetLinearVelocity().x);
    EXPECT_TRUE(entity->isAlive());
}

namespace
{

// What a physics world tells its listener, step by step, under a filter whose
// answers change with the moving body's speed, as the tracks' one-way rule
// does, and every few steps. Shapes are told apart by their user data.
class CRecorder : public IPhysicsListener
{
public:
    // Set by the test's loop before each physics step. It stamps the log lines and also drives the
    // filter, so twin runs must count it alike to be comparable.
    int step = 0;
    std::vector<std::string> log;

    // The step part changes every second step, and the parity of the tags picks the speed rule.
    // For box 1 and ball 100 the sum is 101: steps 0 and 1 leave remainder 2 and the pair may
    // touch if it falls slower than 1; steps 2 and 3 make 102, remainder 0, and it is refused.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        const b2Body* moving = a->GetBody()->GetType() == b2_dynamicBody ? a->GetBody() : b->GetBody();
        const float down = moving->GetLinearVelocity().y;
        const uintptr_t tags = a->GetUserData().pointer + b->GetUserData().pointer;
        return (tags + static_cast<uintptr_t>(step / 2)) % 3 != 0 && (tags % 2 == 0 ? down > -1.0f : down < 1.0f);
    }
    void Add(const SContactPoint* point) override { note("add", point->shape1, point->shape2, point->id, 0.0f); }
    void Remove(const SContactPoint* point) override { note("remove", point->shape1, point->shape2, point->id, 0.0f); }
    void Result(const SContactResult* result) override
    {
        note("result", result->shape1, result->shape2, result->id, result->normalImpulse);
    }
    void Violation(b2Body*) override { log.push_back(std::to_string(step) + " violation"); }

private:
    // The value is logged as its raw bits, since decimal text could round two different impulses
    // to the same line.
    void note(const char* what, b2Fixture* a, b2Fixture* b, uint32_t id, float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        log.push_back(std::to_string(step) + " " + what + " " + std::to_string(a->GetUserData().pointer) + "-" +
                      std::to_string(b->GetUserData().pointer) + " #" + std::to_string(id) + " " +
                      std::to_string(bits));
    }
};

b2Body* addBody(CPhysWorld& physics, b2Vec2 at, bool dynamic, const std::vector<SShapePiece>& pieces, uintptr_t tag)
{
    SBodyDef def;
    def.position = at;
    b2Body* body = physics.createBody(def, dynamic, nullptr);
    physics.createFixtures(body, pieces, SFixtureFlags(), PHYS_MAX_PROXIES);
    // Box2D puts new fixtures at the head of the list, so tags count up from the last one created.
    // Callers leave gaps between starting tags (1 for 40 boxes, then 100 and 200) to keep them
    // unique.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        f->GetUserData().pointer = tag++;
    CPhysWorld::setMassFromShapes(body);
    return body;
}

// A ball dropped on 40 boxes drawn over one spot, its pairs refiltered before
// every step by the given means, a box moved by the program every fourth
// step: the listener's log, with the ball's position after each step.
template <typename Refilter> std::vector<std::string> dropOnPile(Refilter refilter)
{
    // Declared before the physics world so that it is destroyed after it; the world is given a
    // pointer to this listener.
    CRecorder recorder;
    b2AABB box;
    box.lowerBound.Set(0.0f, 0.0f);
    box.upperBound.Set(1000.0f, 1000.0f);
    CPhysWorld physics(box, b2Vec2(0.0f, 100.0f), &recorder);
    std::vector<SShapePiece> boxes;
    // The offsets and angles repeat with periods 2, 5 and 3, so boxes 30 to 39 lie exactly on
    // boxes 0 to 9. The ball gets many contacts at once, and any difference in their order shows
    // in the log.
    for (int i = 0; i < 40; ++i)
        CPhysWorld::addBoxPiece(30.0f, 3.0f, b2Vec2(5.0f * (i % 2), 1.0f * (i % 5)), 0.05f * (i % 3), 0.0f, 0.5f, 0.0f,
                                boxes);
    addBody(physics, b2Vec2(500.0f, 500.0f), false, boxes, 1);
    std::vector<SShapePiece> ball, block;
    SCircleDef circle;
    circle.radius = 25.0f;
    circle.density = 1.0f;
    CPhysWorld::addCirclePiece(circle, 1.0f, ball);
    CPhysWorld::addBoxPiece(10.0f, 10.0f, b2Vec2(0.0f, 0.0f), 0.0f, 1.0f, 0.5f, 0.0f, block);
    b2Body* dropped = addBody(physics, b2Vec2(505.0f, 430.0f), true, ball, 100);
    b2Body* moved = addBody(physics, b2Vec2(560.0f, 480.0f), true, block, 200);
    for (recorder.step = 0; recorder.step < 150; ++recorder.step) {
        // The block jumps between y 470 and 474, as step % 8 is 0 or 4 here. This mixes pairs
        // changed by a moved body with those changed by refiltering.
        if (recorder.step % 4 == 0)
            CPhysWorld::setTransform(moved, b2Vec2(560.0f, 470.0f + recorder.step % 8), 0.0f);
        refilter(physics, dropped);
        physics.step(0.01f, 1.0f);
        float position[2] = {dropped->GetPosition().x, dropped->GetPosition().y};
        uint32_t bits[2];
        std::memcpy(bits, position, sizeof bits);
        recorder.log.push_back("at " + std::to_string(bits[0]) + " " + std::to_string(bits[1]));
    }
    return recorder.log;
}

} // namespace

TEST(PhysWorld, RefilteringABodyMakesAndEndsTheContactsBox2DsRefilteringWould)
{
    const std::vector<std::string> ours = dropOnPile([](CPhysWorld& physics, b2Body* body) { physics.refilter(body); });
    // The reference run: Fixture::Refilter flags the existing contacts for a new filter decision
    // and makes the broad phase look for new pairs.
    const std::vector<std::string> box2d = dropOnPile([](CPhysWorld&, b2Body* body) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
    });
    auto count = [&](const char* what) {
        return std::count_if(ours.begin(), ours.end(),
                             [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    // The ball lands on the pile, and the filter keeps making and ending its contacts.
    EXPECT_GT(count(" add "), 20);
    EXPECT_GT(count(" remove "), 20);
    EXPECT_GT(count(" result "), 40);
    ASSERT_EQ(box2d.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_EQ(box2d[i], ours[i]) << "line " << i;
}

TEST(PhysWorld, ABodyLetFallMovesAsBox2DWouldMoveItButTouchesNothing)
{
    // The same spinning, damped sensor box thrown up past a static box, in a
    // world that lets it fall and in one where Box2D moves it.
    struct SThrow {
        // Must stay ahead of the physics world, which is destroyed first and points to this
        // recorder. For the same reason a filled SThrow must not be copied or moved.
        CRecorder recorder;
        std::unique_ptr<CPhysWorld> physics;
        b2Body* body = nullptr;
    };
    auto makeThrow = [](SThrow& t) {
        b2AABB box;
        box.lowerBound.Set(0.0f, 0.0f);
        box.upperBound.Set(1000.0f, 1000.0f);
        t.physics = std::make_unique<CPhysWorld>(box, b2Vec2(0.0f, 100.0f), &t.recorder);
        std::vector<SShapePiece> wall, debris;
        CPhysWorld::addBoxPiece(20.0f, 200.0f, b2Vec2(0.0f, 0.0f), 0.0f, 0.0f, 0.5f, 0.0f, wall);
        addBody(*t.physics, b2Vec2(560.0f, 300.0f), false, wall, 1);
        CPhysWorld::addBoxPiece(25.0f, 3.0f, b2Vec2(0.0f, 0.0f), 0.0f, 3.0f, 0.5f, 0.0f, debris);
        SBodyDef def;
        def.position.Set(500.0f, 400.0f);
        def.angle = 0.3f;
        def.linearDamping = 0.1f;
        def.angularDamping = 0.2f;
        t.body = t.physics->createBody(def, true, nullptr);
        SFixtureFlags sensor;
        sensor.sensor = true;
        t.physics->createFixtures(t.body, debris, sensor, PHYS_MAX_PROXIES);
        t.body->GetFixtureList()->GetUserData().pointer = 100;
        CPhysWorld::setMassFromShapes(t.body);
        CPhysWorld::setVelocity(t.body, b2Vec2(120.0f, -300.0f), 0.7f);
    };
    SThrow falling, simulated;
    makeThrow(falling);
    makeThrow(simulated);
    falling.physics->letFall(falling.body);
    EXPECT_FALSE(CPhysWorld::isFrozen(falling.body));
    // Compares bits, so even 0 and -0 count as different: the falling body has to repeat Box2D's
    // arithmetic exactly, not just closely.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int steps = 0;
    // Ends when Box2D's body is disabled on leaving the box; 1000 steps is only a guard against it
    // never leaving. The count still goes up after the last pass, so the freezing step is steps -
    // 1.
    for (; steps < 1000 && simulated.body->IsEnabled(); ++steps) {
        falling.recorder.step = simulated.recorder.step = steps;
        falling.physics->step(0.01f, 1.0f);
        simulated.physics->step(0.01f, 1.0f);
        const b2Body* a = falling.body;
        const b2Body* b = simulated.body;
        ASSERT_TRUE(same(a->GetPosition().x, b->GetPosition().x) && same(a->GetPosition().y, b->GetPosition().y) &&
                    same(a->GetAngle(), b->GetAngle()) && same(a->GetAngularVelocity(), b->GetAngularVelocity()) &&
                    same(a->GetLinearVelocity().y, b->GetLinearVelocity().y))
            << "step " << steps << ": " << a->GetPosition().y << " against " << b->GetPosition().y;
    }
    // It rose, fell past the wall and out of the box, and froze there.
    ASSERT_LT(steps, 1000);
    EXPECT_TRUE(CPhysWorld::isFrozen(falling.body));
    EXPECT_EQ(0.0f, falling.body->GetLinearVelocity().y);
    const std::string frozen = std::to_string(steps - 1) + " violation";
    EXPECT_EQ(frozen, simulated.recorder.log.back());
    // The whole log must be this one line, which proves that the falling body reported no contact
    // at all and froze in the same step as its twin.
    EXPECT_EQ(std::vector<std::string>{frozen}, falling.recorder.log);
    // Only the body Box2D moved was in a (sensor) contact with the wall.
    EXPECT_NE(std::string::npos, simulated.recorder.log.front().find(" add 1-100 ")) << simulated.recorder.log.front();
}
