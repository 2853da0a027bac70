#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/thrown_text.h"
#include "tests/support/world_fixture.h"
#include "world/phys_world.h"

using namespace Zarvoline;

namespace
{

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

std::string refusal(const std::vector<b2Vec2>& vertices)
{
    return zvtest::thrownException([&] { CPhysWorld::validatePolygon(vertices); });
}

} // namespace

TEST(PhysWorld, EveryInvalidPolygonIsRefusedWithItsReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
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
    EXPECT_EQ("-13 CPhysWorld::validatePolygon Invalid polygon: is too thin for its distance from the body origin \n",
              zvtest::thrownException([&] {
                  CPhysWorld::addBoxPiece(-0.0057291663f, 384477.84f, b2Vec2(-0.0057291663f, 0.0f), 205089.12f, 1.0f,
                                          0.2f, 0.0f, pieces);
              }));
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
        SEntityParms parms = circle(ET_ENTITY, b2Vec2(500, 500), 5, 1);
        row.spoil(parms);
        EXPECT_EQ("-13 " + row.text + " \n", zvtest::thrownException([&] { add(parms); })) << row.name;
    }
    EXPECT_TRUE(world->getEntities().empty());
    EXPECT_EQ(0, world->getPhysWorld()->world().GetBodyCount());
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
    EXPECT_EQ(3, fixtures);
    EXPECT_EQ(b2_dynamicBody, body->GetType());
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
    b2Vec2 top(50000 - 39000 * std::cos(0.3f), 50000 - 39000 * std::sin(0.3f) - 30);
    CEntity* ball = add(circle(ET_ENTITY, top, 5, 1));
    startRun();
    b2Body* body = ball->getBody();
    float fastest = 0, fastestTurn = 0;
    for (int i = 0; i < 3000; ++i) {
        body->ApplyLinearImpulseToCenter(body->GetMass() * b2Vec2(20.0f, 0.0f), true);
        world->run(10);
        fastest = std::max(fastest, body->GetLinearVelocity().Length());
        fastestTurn = std::max(fastestTurn, std::fabs(body->GetAngularVelocity()));
    }
    EXPECT_NEAR(250.0f, fastest, 0.5f);
    EXPECT_LE(fastestTurn, 125.0f);
    EXPECT_EQ(2, CPhysWorld::subSteps(1.0f));
    EXPECT_EQ(3, CPhysWorld::subSteps(2.0f));
}

TEST_F(PhysWorldTest, ABodyFreezesOnlyWhenItsExactShapeLeavesTheBox)
{
    world = std::make_unique<CWorld>(params(0.0f, 100.0f));
    SEntityParms parms = circle(ET_ENTITY, b2Vec2(99.9f, 50), 1, 1);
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
