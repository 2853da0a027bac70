#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

// The one place where the world meets Box2D 2.4. The world is written in the
// terms of an older Box2D generation (shapes, contact points added and
// removed, contact results, a world box with a boundary listener); this
// adapter maps them:
//
// - Shapes are fixtures (b2Fixture* stands for a shape). The records hold our
//   own SPolygonDef and SCircleDef. A polygon (3 to 16 vertices) is checked by
//   validatePolygon and split into convex pieces of at most 8 vertices on the
//   same body, since Box2D 2.4 holds at most 8.
// - A body is made static or dynamic before it is created, from the mass of its
//   shapes: Box2D 2.4 would give a massless dynamic body a mass of 1.
//   setMassFromShapes computes the mass itself, so that a degenerate shape
//   cannot trip Box2D's inertia check.
// - step(dt, timeFactor) runs n = ceil(1.25 x timeFactor) equal sub-steps of
//   10 velocity and 10 position iterations, clamping |v| to 250 and |w| to 125
//   after each (Box2D 2.4 caps speed at 2 units per sub-step instead).
//   Continuous collision is off.
// - The world box: after each sub-step, a dynamic body whose exact shape
//   bounds lie wholly outside the box is frozen (velocities zeroed, disabled)
//   and the listener's Violation is called.
// - A body let fall (letFall) leaves Box2D's broad phase and solver: the
//   adapter moves it as Box2D moves a body that touches nothing. Falling
//   debris otherwise costs a re-insertion in the broad phase every few
//   sub-steps and an island of its own, with Box2D's step timers, every
//   sub-step.
// - Contacts: BeginContact and EndContact become Add and Remove, one per
//   contact, keyed by a serial number of ours (Box2D's feature key is 0 for
//   every circle contact). Sensor contacts have no manifold: their point is
//   made from the two bodies. PostSolve impulses are summed per contact point
//   over the sub-steps and reported once per step as Result, each point at
//   the position and normal it had when it last took an impulse: a hit that
//   bounces off within the step has no points left by then, and a contact
//   that ends reports what it took before its Remove.
// - ShouldCollide is the listener's; refilter a body to have it asked again
//   for every pair the body is in or may be in. Box2D's own refiltering makes
//   its pair update walk the body's contact list once per pair found, which
//   costs the square of the contacts on a body touching hundreds of shapes;
//   refilter does the same work with one lookup per pair, at the same points
//   of the step as Box2D.
//
// Every value handed to Box2D through here is checked first (Box2D 2.4 aborts
// on bad input): what fails throws CException -13.

namespace Zarvoline
{

// A convex polygon in body coordinates, either winding.
struct SPolygonDef {
    std::vector<b2Vec2> vertices;
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
};

// A circle in body coordinates.
struct SCircleDef {
    b2Vec2 localPosition = b2Vec2(0.0f, 0.0f);
    float radius = 1.0f;
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
};

// The body definition fields a record carries (Box2D's defaults).
struct SBodyDef {
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    float angle = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool fixedRotation = false;
    bool isBullet = false;
};

// A contact as the listener sees it when it begins or ends. The normal points
// from shape1 to shape2; velocity is that of shape2's point relative to
// shape1's; id is the adapter's serial number of the contact.
struct SContactPoint {
    b2Fixture* shape1 = nullptr;
    b2Fixture* shape2 = nullptr;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    b2Vec2 velocity = b2Vec2(0.0f, 0.0f);
    b2Vec2 normal = b2Vec2(0.0f, 0.0f);
    float separation = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    uint32_t id = 0;
};

// The solver's impulses at one point of a contact over a whole world step.
struct SContactResult {
    b2Fixture* shape1 = nullptr;
    b2Fixture* shape2 = nullptr;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    b2Vec2 normal = b2Vec2(0.0f, 0.0f);
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    uint32_t id = 0;
};

// What the world answers to the physics: called synchronously from step,
// refilter, setEnabled and body destruction. It must not create or destroy
// bodies.
class IPhysicsListener
{
public:
    virtual ~IPhysicsListener() = default;
    virtual bool ShouldCollide(b2Fixture* shape1, b2Fixture* shape2) = 0;
    virtual void Add(const SContactPoint* point) = 0;
    virtual void Remove(const SContactPoint* point) = 0;
    virtual void Result(const SContactResult* result) = 0;
    virtual void Violation(b2Body* body) = 0;
};

// The material and flags of every fixture of one body.
struct SFixtureFlags {
    bool sensor = false;
    // Density 0 for every shape: the body is static and moved by the program.
    bool massless = false;
};

// One validated Box2D shape with its material, ready to become a fixture.
struct SShapePiece {
    b2PolygonShape polygon;
    b2CircleShape circle;
    bool isCircle = false;
    float density = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    // The mass of the piece at its density (Box2D's own computation).
    b2MassData mass() const;
};

class CPhysWorld : private b2ContactListener, private b2ContactFilter
{
public:
    // The box must be finite with lower below upper, the gravity finite.
    CPhysWorld(const b2AABB& worldBox, const b2Vec2& gravity, IPhysicsListener* listener);
    ~CPhysWorld();
    CPhysWorld(const CPhysWorld&) = delete;
    CPhysWorld& operator=(const CPhysWorld&) = delete;

    // Checks a polygon: 3 to 16 finite vertices within range, no two closer
    // than PHYS_MIN_VERTEX_DISTANCE, strictly convex, a real area. Throws
    // CException -13 "CPhysWorld::validatePolygon Invalid polygon: <what> \n".
    static void validatePolygon(const std::vector<b2Vec2>& vertices);
    // Appends the validated polygon, scaled, as convex pieces of at most 8
    // vertices (a fan from its first vertex).
    static void addPolygonPieces(const SPolygonDef& def, float scale, std::vector<SShapePiece>& out);
    // A box of half extents (hx, hy) centred on center, turned by angle: a
    // polygon through the same validator.
    static void addBoxPiece(float hx, float hy, const b2Vec2& center, float angle, float density, float friction,
                            float restitution, std::vector<SShapePiece>& out);
    // Centre finite and in range, radius finite, 0 or more and in range.
    static void addCirclePiece(const SCircleDef& def, float scale, std::vector<SShapePiece>& out);
    // Throws CException -13 "<where> <what> \n" unless value is finite and
    // within [low, high].
    static void checkValue(float value, float low, float high, const char* where, const char* what);

    // A body of the definition's position, angle, damping, sleep, rotation and
    // bullet flags (checked), static or dynamic.
    b2Body* createBody(const SBodyDef& def, bool dynamic, void* userData);
    // Fixtures for the pieces while the proxy count stays below proxyLimit;
    // pieces beyond are skipped. Returns the number created.
    int createFixtures(b2Body* body, const std::vector<SShapePiece>& pieces, const SFixtureFlags& flags,
                       int proxyLimit);
    // Destroys the body; its contacts end (Remove) without a Result.
    void destroyBody(b2Body* body);
    // Destroys one shape of a body; its contacts end (Remove) without a Result.
    void destroyFixture(b2Fixture* fixture);
    // The mass, centre and inertia of the body's fixtures at their densities.
    static void setMassFromShapes(b2Body* body);
    // A body that nothing moves, whatever its shapes weigh (Box2D then never
    // recomputes its mass, which it could not do for degenerate shapes).
    static void makeStatic(b2Body* body);

    // Moves or speeds a body; non-finite values are ignored.
    static void setTransform(b2Body* body, const b2Vec2& position, float angle);
    static void setVelocity(b2Body* body, const b2Vec2& linear, float angular);
    // An impulse at the body's centre of mass (wakes it; no spin); ignored
    // for a static body or when the new velocity would be out of range.
    static void applyImpulse(b2Body* body, const b2Vec2& impulse);

    // The body's contacts and the pairs it may be in are filtered again in
    // the next step, as b2Fixture::Refilter on each of its fixtures would have
    // them: its contacts are flagged for Box2D's contact update; new pairs
    // are made where Box2D makes those of a touched proxy (as the step starts
    // when a fixture was made or a body moved by the program since the last
    // step, else after the first sub-step).
    void refilter(b2Body* body);
    // From now on the dynamic body falls under gravity, its damping and the
    // speed limits, turning at its angular speed, in no contact and found by
    // no query, until it is frozen for leaving the world box or destroyed.
    void letFall(b2Body* body);
    // One world step of dt seconds at the time factor (see above).
    void step(float dt, float timeFactor);
    // Sub-steps of one world step at that time factor.
    static int subSteps(float timeFactor);

    // Fixtures whose exact bounds overlap the box, at most max of them, in
    // Box2D's order.
    void query(const b2AABB& box, std::vector<b2Fixture*>& out, size_t max);
    // The exact bounds of a fixture's shape at its body's transform.
    static b2AABB exactBounds(const b2Fixture* fixture);
    // A body frozen for leaving the world box (not one let fall).
    static bool isFrozen(const b2Body* body);

    b2World& world() { return m_world; }
    const b2AABB& worldBox() const { return m_worldBox; }
    int proxyCount() const { return m_world.GetProxyCount(); }

private:
    struct SContactRecord {
        uint32_t serial = 0;
        bool pending = false;
        // Points that took an impulse since the last report.
        int32 points = 0;
        float normalImpulse[b2_maxManifoldPoints] = {};
        float tangentImpulse[b2_maxManifoldPoints] = {};
        b2Vec2 position[b2_maxManifoldPoints] = {};
        b2Vec2 normal[b2_maxManifoldPoints] = {};
    };

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

    // The world whose body it is: every b2World here is a CPhysWorld's, its
    // contact listener.
    static CPhysWorld* ownerOf(b2Body* body);
    b2ContactManager& contactManager();
    void flagRefilteredContacts();
    void findRefilteredPairs();
    SContactPoint makePoint(b2Contact* contact, uint32_t serial) const;
    void reportResult(b2Contact* contact, SContactRecord& record);
    void moveFalling(float h);
    void limitSpeeds();
    void freezeOutside();
    void freeze(b2Body* body);

    b2World m_world;
    b2AABB m_worldBox;
    IPhysicsListener* m_listener;
    std::unordered_map<b2Contact*, SContactRecord> m_contacts;
    std::vector<b2Contact*> m_pending;
    uint32_t m_serial = 0;
    bool m_destroying = false;
    // Bodies let fall, in the order let.
    std::vector<b2Body*> m_falling;
    // Bodies to refilter in the next step, in the order asked.
    std::vector<b2Body*> m_refiltered;
    // Box2D looks for new pairs as the next step starts.
    bool m_pairsAtStart = false;
};

} // namespace Zarvoline
