/*
 * Wraps a Box2D world with checked input, sub-stepping and once-per-step contact reports. Shape
 * records become validated convex pieces, the pieces become fixtures, and setMassFromShapes then
 * gives the body its mass. step runs the sub-steps and after each one moves falling bodies, limits
 * speeds and freezes what has left the world box. The class is also Box2D's contact listener and
 * filter: a record in m_contacts lives from BeginContact to EndContact and gathers impulses until
 * the step reports them. Bodies passed to refilter wait in m_refiltered until the next step.
 */
#include "world/phys_world.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "platform/kscommon/exception.h"
#include "world/physics_settings.h"

namespace Zarvoline
{

namespace
{

bool isFinite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool inRange(const b2Vec2& v)
{
    return isFinite(v) && std::fabs(v.x) <= PHYS_MAX_COORDINATE && std::fabs(v.y) <= PHYS_MAX_COORDINATE;
}

[[noreturn]] void refusePolygon(const std::string& what)
{
    throw CException(-13, "CPhysWorld::validatePolygon Invalid polygon: %s \n", what.c_str());
}

void checkMaterial(float density, float friction, float restitution, const char* where)
{
    CPhysWorld::checkValue(density, 0.0f, PHYS_MAX_COORDINATE, where, "density");
    CPhysWorld::checkValue(friction, 0.0f, PHYS_MAX_COORDINATE, where, "friction");
    CPhysWorld::checkValue(restitution, 0.0f, PHYS_MAX_COORDINATE, where, "restitution");
}

// The validated polygon as fan pieces of at most PHYS_MAX_PIECE_VERTICES.
void addPieces(const std::vector<b2Vec2>& vertices, float density, float friction, float restitution,
               std::vector<SShapePiece>& out)
{
    CPhysWorld::validatePolygon(vertices);
    checkMaterial(density, friction, restitution, "CPhysWorld::addPolygonPieces");
    const int count = static_cast<int>(vertices.size());
    // Each piece is vertex 0 plus a run of neighbours, and the last vertex of one run starts the
    // next, so adjacent pieces share an edge. If a piece could hold 8 vertices, a polygon of 12
    // would become 0, 1 to 7 and 0, 7 to 11.
    int first = 1;
    while (first + 1 < count) {
        int last = std::min(first + PHYS_MAX_PIECE_VERTICES - 2, count - 1);
        std::vector<b2Vec2> piece(1, vertices[0]);
        piece.insert(piece.end(), vertices.begin() + first, vertices.begin() + last + 1);
        // A piece can be thinner or smaller than the polygon it was cut from, so it has to pass
        // the same tests before Set builds its hull.
        CPhysWorld::validatePolygon(piece);
        SShapePiece shape;
        shape.polygon.Set(piece.data(), static_cast<int32>(piece.size()));
        if (!shape.polygon.Validate())
            refusePolygon("is not convex");
        shape.density = density;
        shape.friction = friction;
        shape.restitution = restitution;
        out.push_back(shape);
        first = last;
    }
}

// Whether Box2D lets two bodies collide at all (b2Body::ShouldCollide, there
// being no joints): at least one of them is dynamic.
bool bodiesMayCollide(const b2Body* a, const b2Body* b)
{
    return a->GetType() == b2_dynamicBody || b->GetType() == b2_dynamicBody;
}

// The record of a fixture's broad-phase proxy: Box2D keeps the proxy's box as
// the first member of the record, which holds the proxy id, and offers no
// other way to it. The body must be enabled (it has proxies).
const b2FixtureProxy* proxyOf(const b2Fixture* fixture, int32 child)
{
    return reinterpret_cast<const b2FixtureProxy*>(&fixture->GetAABB(child));
}

// The pairs of one touched proxy, in the order Box2D's pair update finds them.
struct SPairQuery {
    int32 proxyId;
    std::vector<b2Pair> pairs;
    bool QueryCallback(int32 found)
    {
        // The queried box also finds its own proxy, which is left out. The smaller id goes first,
        // as in Box2D's own pair buffer.
        if (found != proxyId)
            pairs.push_back(b2Pair{std::min(found, proxyId), std::max(found, proxyId)});
        return true;
    }
};

// Flags a contact for filtering (Box2D's contact update asks the filter about
// it again), as b2Fixture::Refilter does; Box2D gives no other way to it.
struct SContactFlagger : b2Contact {
    // FlagForFiltering is protected in b2Contact; a derived class may name it, and the resulting
    // member pointer works on a plain b2Contact. No SContactFlagger object is needed.
    static void flag(b2Contact* contact) { (contact->*&SContactFlagger::FlagForFiltering)(); }
};

// A pair of a refiltered body: its shape and child, the other shape and child.
typedef std::tuple<const b2Fixture*, int32, const b2Fixture*, int32> SPairKey;

// Puts the refiltered body's fixture first, so a pair gives the same key whichever way round Box2D
// delivers it.
SPairKey pairKey(const b2Body* body, const b2Fixture* a, int32 childA, const b2Fixture* b, int32 childB)
{
    return a->GetBody() == body ? SPairKey(a, childA, b, childB) : SPairKey(b, childB, a, childA);
}

} // namespace

// The centre and the inertia are relative to the body origin, not to the piece's own centre.
b2MassData SShapePiece::mass() const
{
    b2MassData data;
    if (isCircle)
        circle.ComputeMass(&data, density);
    else
        polygon.ComputeMass(&data, density);
    return data;
}

void CPhysWorld::checkValue(float value, float low, float high, const char* where, const char* what)
{
    // NaN fails both range comparisons, so without the isfinite test it would pass as valid.
    if (!std::isfinite(value) || value < low || value > high)
        throw CException(-13, "%s %s out of range \n", where, what);
}

// The order of the tests counts: the angle and area arithmetic further down relies on finite
// coordinates and on vertices that are already known to be apart. Either winding is accepted.
void CPhysWorld::validatePolygon(const std::vector<b2Vec2>& vertices)
{
    const size_t count = vertices.size();
    if (count < 3 || count > static_cast<size_t>(PHYS_MAX_POLYGON_VERTICES))
        refusePolygon("has " + std::to_string(count) + " vertices, not 3 to " +
                      std::to_string(PHYS_MAX_POLYGON_VERTICES));
    for (const b2Vec2& v : vertices)
        if (!inRange(v))
            refusePolygon("has a vertex that is not a finite number in range");
    // Compares all pairs, not just neighbours, because a path may come back to an earlier vertex.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if ((vertices[i] - vertices[j]).Length() < PHYS_MIN_VERTEX_DISTANCE)
                refusePolygon("has two vertices at the same point");
    // Box2D computes the hull in floats: a corner must turn by more than the
    // rounding of coordinates this far from the origin can hide.
    double reach = 0, diameter = 0;
    for (size_t i = 0; i < count; ++i) {
        reach = std::max(reach, static_cast<double>(std::max(std::fabs(vertices[i].x), std::fabs(vertices[i].y))));
        for (size_t j = i + 1; j < count; ++j)
            diameter = std::max(diameter, static_cast<double>((vertices[i] - vertices[j]).Length()));
    }
    // The bound grows with the distance from the origin: for a polygon 10 across with a reach of
    // 1000 it is about 0.153, and each corner's cross product must exceed it.
    const double hidden = 64.0 * FLT_EPSILON * (2.0 * reach * diameter + diameter * diameter);
    // Strictly convex and simple: every corner turns the same way, and the
    // turns add up to one full turn (a star turns twice).
    double turning = 0;
    int sign = 0;
    double area = 0;
    for (size_t i = 0; i < count; ++i) {
        const b2Vec2& a = vertices[i];
        const b2Vec2& b = vertices[(i + 1) % count];
        const b2Vec2& c = vertices[(i + 2) % count];
        double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - b.x, e2y = c.y - b.y;
        double cross = e1x * e2y - e1y * e2x;
        double dot = e1x * e2x + e1y * e2y;
        double lengths = std::sqrt((e1x * e1x + e1y * e1y) * (e2x * e2x + e2y * e2y));
        // Dividing cross by lengths would give the sine of the turn, so the test is relative to
        // the edge lengths. A straight corner gets 0 and is refused.
        int cornerSign = cross > 1e-6 * lengths ? 1 : (cross < -1e-6 * lengths ? -1 : 0);
        if (cornerSign == 0 || (sign != 0 && cornerSign != sign))
            refusePolygon("is not convex");
        if (std::fabs(cross) <= hidden)
            refusePolygon("is too thin for its distance from the body origin");
        sign = cornerSign;
        // Signed turn at this corner in radians. A square adds four quarter turns, 360 degrees; a
        // five-pointed star has corners of one sign too but adds five times 144, 720 degrees, and
        // fails the test after the loop.
        turning += std::atan2(cross, dot);
        // Shoelace sum, twice the signed area: a 2 by 2 square gives 8 or -8 depending on winding,
        // hence the absolute value and the halving below.
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (std::fabs(std::fabs(turning) - 2 * M_PI) > 1e-3)
        refusePolygon("is not convex");
    if (std::fabs(area) / 2 < PHYS_MIN_PIECE_AREA)
        refusePolygon("has no real area");
}

void CPhysWorld::addPolygonPieces(const SPolygonDef& def, float scale, std::vector<SShapePiece>& out)
{
    checkValue(scale, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, "CPhysWorld::addPolygonPieces", "scale");
    // A negative scale turns the polygon half a turn about the origin and keeps it convex; a scale
    // of 0 puts all vertices on one point, which addPieces refuses.
    std::vector<b2Vec2> vertices;
    vertices.reserve(def.vertices.size());
    for (const b2Vec2& v : def.vertices)
        vertices.push_back(scale * v);
    addPieces(vertices, def.density, def.friction, def.restitution, out);
}

void CPhysWorld::addBoxPiece(float hx, float hy, const b2Vec2& center, float angle, float density, float friction,
                             float restitution, std::vector<SShapePiece>& out)
{
    checkValue(angle, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, "CPhysWorld::addBoxPiece", "angle");
    b2Rot rotation(angle);
    // The half extents have no check of their own: a zero, infinite or NaN extent shows in the
    // corners and is refused by addPieces.
    const b2Vec2 corners[4] = {b2Vec2(-hx, -hy), b2Vec2(hx, -hy), b2Vec2(hx, hy), b2Vec2(-hx, hy)};
    std::vector<b2Vec2> vertices;
    for (const b2Vec2& corner : corners)
        vertices.push_back(center + b2Mul(rotation, corner));
    addPieces(vertices, density, friction, restitution, out);
}

void CPhysWorld::addCirclePiece(const SCircleDef& def, float scale, std::vector<SShapePiece>& out)
{
    if (!inRange(def.localPosition))
        throw CException(-13, "CPhysWorld::addCirclePiece centre out of range \n");
    // The scaled radius is what gets checked, so a radius of 3 at scale 2 is tested as 6.
    float radius = def.radius * scale;
    checkValue(radius, 0.0f, PHYS_MAX_COORDINATE, "CPhysWorld::addCirclePiece", "radius");
    checkMaterial(def.density, def.friction, def.restitution, "CPhysWorld::addCirclePiece");
    SShapePiece shape;
    shape.isCircle = true;
    shape.circle.m_p = def.localPosition;
    shape.circle.m_radius = radius;
    shape.density = def.density;
    shape.friction = def.friction;
    shape.restitution = def.restitution;
    out.push_back(shape);
}

CPhysWorld::CPhysWorld(const b2AABB& worldBox, const b2Vec2& gravity, IPhysicsListener* listener)
    : m_world(b2Vec2(0.0f, 0.0f)), m_worldBox(worldBox), m_listener(listener)
{
    // Both sides must be strictly longer than zero, since freezeOutside and heights measured in
    // the box depend on a real area.
    if (!inRange(worldBox.lowerBound) || !inRange(worldBox.upperBound) ||
        !(worldBox.lowerBound.x < worldBox.upperBound.x) || !(worldBox.lowerBound.y < worldBox.upperBound.y))
        throw CException(-13, "CPhysWorld::CPhysWorld world box out of range \n");
    if (!inRange(gravity))
        throw CException(-13, "CPhysWorld::CPhysWorld gravity out of range \n");
    m_world.SetGravity(gravity);
    m_world.SetAllowSleeping(true);
    // Without Box2D's time-of-impact handling, the sub-steps of step() decide how far a body can
    // move between two collision checks.
    m_world.SetContinuousPhysics(false);
    // ownerOf casts the contact listener back to a CPhysWorld, so this object has to stay the
    // listener for as long as the bodies are used.
    m_world.SetContactListener(this);
    m_world.SetContactFilter(this);
}

CPhysWorld::~CPhysWorld()
{
    // b2World frees its bodies without calling back; the listener is gone.
    m_world.SetContactListener(nullptr);
    m_world.SetContactFilter(nullptr);
}

b2Body* CPhysWorld::createBody(const SBodyDef& def, bool dynamic, void* userData)
{
    const char* where = "CPhysWorld::createBody";
    if (!inRange(def.position))
        throw CException(-13, "%s position out of range \n", where);
    checkValue(def.angle, -PHYS_MAX_COORDINATE, PHYS_MAX_COORDINATE, where, "angle");
    checkValue(def.linearDamping, 0.0f, PHYS_MAX_COORDINATE, where, "linear damping");
    checkValue(def.angularDamping, 0.0f, PHYS_MAX_COORDINATE, where, "angular damping");
    b2BodyDef checked;
    // Bodies start as dynamic or static; setMassFromShapes may later turn a dynamic one static.
    checked.type = dynamic ? b2_dynamicBody : b2_staticBody;
    checked.position = def.position;
    checked.angle = def.angle;
    checked.linearDamping = def.linearDamping;
    checked.angularDamping = def.angularDamping;
    checked.allowSleep = def.allowSleep;
    checked.fixedRotation = def.fixedRotation;
    checked.bullet = def.isBullet;
    checked.userData.pointer = reinterpret_cast<uintptr_t>(userData);
    return m_world.CreateBody(&checked);
}

int CPhysWorld::createFixtures(b2Body* body, const std::vector<SShapePiece>& pieces, const SFixtureFlags& flags,
                               int proxyLimit)
{
    int created = 0;
    for (const SShapePiece& piece : pieces) {
        // A circle or polygon takes one proxy. With a limit of 100 and 98 in use, two of five
        // pieces are made and 2 is returned, so callers can tell from the count that pieces were
        // left out.
        if (m_world.GetProxyCount() >= proxyLimit)
            break;
        b2FixtureDef def;
        def.shape = piece.isCircle ? static_cast<const b2Shape*>(&piece.circle) : &piece.polygon;
        def.friction = piece.friction;
        def.restitution = piece.restitution;
        def.isSensor = flags.sensor;
        // Density after creation, so that Box2D does not compute the mass
        // fixture by fixture (setMassFromShapes does it once).
        def.density = 0.0f;
        b2Fixture* fixture = body->CreateFixture(&def);
        // SetDensity does not touch the body's mass, so setMassFromShapes has to follow once the
        // fixtures are complete.
        fixture->SetDensity(flags.massless ? 0.0f : piece.density);
        ++created;
    }
    // Box2D looks for the new fixtures' pairs as the next step starts.
    if (created > 0)
        m_pairsAtStart = true;
    return created;
}

// Sums mass and centre over the fixtures in doubles, then moves each part's inertia to the common
// centre. It reads the fixtures' current densities and has to run again when fixtures or densities
// change.
void CPhysWorld::setMassFromShapes(b2Body* body)
{
    if (body->GetType() == b2_staticBody)
        return;
    double mass = 0, cx = 0, cy = 0, inertia = 0;
    std::vector<b2MassData> parts;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData data;
        f->GetMassData(&data);
        parts.push_back(data);
        mass += data.mass;
        cx += data.mass * data.center.x;
        cy += data.mass * data.center.y;
    }
    if (!(mass > 0)) {
        // Nothing to carry (shapes skipped at the proxy limit): a static
        // body, as a massless body always was.
        body->SetType(b2_staticBody);
        return;
    }
    cx /= mass;
    cy /= mass;
    for (const b2MassData& p : parts) {
        double ox = p.center.x, oy = p.center.y;
        // Parallel axis theorem: the share due to the distance from the origin comes off, and the
        // share for the distance from the common centre goes on. A part of mass 2 at x = 3 with I
        // = 20 has 2 of its own; with the common centre at x = 1 it contributes 2 + 2 * 4 = 10.
        double own = p.I - p.mass * (ox * ox + oy * oy);
        double dx = ox - cx, dy = oy - cy;
        inertia += own + p.mass * (dx * dx + dy * dy);
    }
    b2MassData data;
    data.mass = static_cast<float>(mass);
    data.center.Set(static_cast<float>(cx), static_cast<float>(cy));
    // Box2D takes the inertia about the body origin and subtracts m|c|^2 in
    // floats, aborting when that leaves nothing: an inertia lost in that
    // rounding is no inertia (the body does not turn).
    double offset = mass * (cx * cx + cy * cy);
    // For mass 1 with its centre 100 units from the origin, offset is 10000, so an inertia of 1 or
    // less is given up.
    data.I = (inertia > 1e-4 * offset && inertia > 1e-9) ? static_cast<float>(inertia + offset) : 0.0f;
    body->SetMassData(&data);
}

void CPhysWorld::makeStatic(b2Body* body)
{
    // A type change makes Box2D destroy the body's contacts. m_destroying is not set here, so
    // EndContact still reports their waiting impulses.
    if (body->GetType() != b2_staticBody)
        body->SetType(b2_staticBody);
}

void CPhysWorld::destroyBody(b2Body* body)
{
    // Both lists hold plain pointers that later steps follow, so the body has to leave them before
    // it is freed.
    m_refiltered.erase(std::remove(m_refiltered.begin(), m_refiltered.end(), body), m_refiltered.end());
    m_falling.erase(std::remove(m_falling.begin(), m_falling.end(), body), m_falling.end());
    // Box2D calls EndContact for touching contacts during the destruction. With the flag set,
    // waiting impulses are dropped, while the listener still gets Remove.
    m_destroying = true;
    m_world.DestroyBody(body);
    m_destroying = false;
}

void CPhysWorld::destroyFixture(b2Fixture* fixture)
{
    m_destroying = true;
    fixture->GetBody()->DestroyFixture(fixture);
    m_destroying = false;
}

void CPhysWorld::applyImpulse(b2Body* body, const b2Vec2& impulse)
{
    // An impulse out of range, or one on a body that is not dynamic, is ignored without an
    // exception.
    if (body->GetType() != b2_dynamicBody || !inRange(impulse))
        return;
    const float inverseMass = body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
    // An impulse of 10 on a mass of 5 adds 2 to the speed. It acts on the centre of mass and adds
    // no spin; the sum is checked before the body is changed.
    const b2Vec2 velocity = body->GetLinearVelocity() + inverseMass * impulse;
    if (!inRange(velocity))
        return;
    body->SetAwake(true);
    body->SetLinearVelocity(velocity);
}

void CPhysWorld::setTransform(b2Body* body, const b2Vec2& position, float angle)
{
    // Bad input leaves the body where it is, unlike createBody, which throws.
    if (!inRange(position) || !std::isfinite(angle))
        return;
    body->SetTransform(position, angle);
    // Box2D looks for the moved body's pairs as the next step starts.
    ownerOf(body)->m_pairsAtStart = true;
}

// Finds the wrapper of a body through its world's contact listener. This holds from the
// constructor until the destructor clears the listener.
CPhysWorld* CPhysWorld::ownerOf(b2Body* body)
{
    return static_cast<CPhysWorld*>(body->GetWorld()->GetContactManager().m_contactListener);
}

b2ContactManager& CPhysWorld::contactManager()
{
    // b2World hands its contact manager out read-only; making pairs takes it whole.
    return const_cast<b2ContactManager&>(m_world.GetContactManager());
}

// Only queues the body, once however often it is asked for. The next step flags its existing
// contacts and looks for pairs that have none.
void CPhysWorld::refilter(b2Body* body)
{
    if (std::find(m_refiltered.begin(), m_refiltered.end(), body) == m_refiltered.end())
        m_refiltered.push_back(body);
}

// The queue is left as it is, because findRefilteredPairs still needs it for pairs without a
// contact.
void CPhysWorld::flagRefilteredContacts()
{
    for (b2Body* body : m_refiltered)
        for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
            SContactFlagger::flag(edge->contact);
}

void CPhysWorld::findRefilteredPairs()
{
    std::vector<b2Body*> bodies;
    // The queue is emptied before the filter is asked, so a body refiltered from within that call
    // joins a new list and does not disturb this loop.
    bodies.swap(m_refiltered);
    b2ContactManager& manager = contactManager();
    b2BroadPhase& broadPhase = manager.m_broadPhase;
    for (b2Body* body : bodies) {
        // A disabled body has no proxies, and proxyOf must not be used on it.
        if (!body->IsEnabled())
            continue;
        // Pairs already decided: those with a contact, then each one asked.
        std::set<SPairKey> decided;
        for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
            b2Contact* c = edge->contact;
            decided.insert(pairKey(body, c->GetFixtureA(), c->GetChildIndexA(), c->GetFixtureB(), c->GetChildIndexB()));
        }
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            for (int32 child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
                SPairQuery query{proxyOf(fixture, child)->proxyId, {}};
                // Uses the fattened box, the one Box2D's own pair update searches with, so the
                // same neighbours are found.
                broadPhase.Query(&query, broadPhase.GetFatAABB(query.proxyId));
                for (const b2Pair& pair : query.pairs) {
                    auto* a = static_cast<b2FixtureProxy*>(broadPhase.GetUserData(pair.proxyIdA));
                    auto* b = static_cast<b2FixtureProxy*>(broadPhase.GetUserData(pair.proxyIdB));
                    // The insert comes last and doubles as the test: it fails for a pair that has
                    // a contact or was already asked, so two queued bodies or two overlapping
                    // children do not repeat it within one body's search.
                    if (a->fixture->GetBody() == b->fixture->GetBody() ||
                        !bodiesMayCollide(a->fixture->GetBody(), b->fixture->GetBody()) ||
                        !decided.insert(pairKey(body, a->fixture, a->childIndex, b->fixture, b->childIndex)).second)
                        continue;
                    // Box2D's own: it looks for a contact once more and asks the
                    // filter again (the same answer), then makes the contact.
                    if (ShouldCollide(a->fixture, b->fixture))
                        manager.AddPair(a, b);
                }
            }
    }
}

void CPhysWorld::setVelocity(b2Body* body, const b2Vec2& linear, float angular)
{
    // Static bodies are skipped, and the two parts are judged separately: a NaN spin still lets a
    // good linear velocity through.
    if (body->GetType() == b2_staticBody)
        return;
    if (inRange(linear))
        body->SetLinearVelocity(linear);
    if (std::isfinite(angular))
        body->SetAngularVelocity(angular);
}

int CPhysWorld::subSteps(float timeFactor)
{
    // Rounding up keeps a sub-step no longer than dt divided by PHYS_SUBSTEPS_PER_TIME_FACTOR,
    // however large the time factor. With 4 per unit, a factor of 1.3 would give ceil(5.2) = 6. A
    // factor of 0 still gives one.
    int n = static_cast<int>(std::ceil(PHYS_SUBSTEPS_PER_TIME_FACTOR * timeFactor));
    return n < 1 ? 1 : n;
}

void CPhysWorld::step(float dt, float timeFactor)
{
    const int n = subSteps(timeFactor);
    const float h = dt * timeFactor / static_cast<float>(n);
    // Has to precede the first sub-step, whose contact update asks the filter again about flagged
    // contacts.
    flagRefilteredContacts();
    // Box2D would look for the pairs of new fixtures and moved bodies inside the first sub-step.
    // Doing it here lets findRefilteredPairs add its pairs behind them and still before anything
    // is solved.
    if (m_pairsAtStart) {
        contactManager().FindNewContacts();
        findRefilteredPairs();
    }
    for (int i = 0; i < n; ++i) {
        m_world.Step(h, PHYS_ITERATIONS, PHYS_ITERATIONS);
        // After the first sub-step: where Box2D's pair update ends it.
        findRefilteredPairs();
        // The falling bodies move first, so that the speed limit and the world-box test see their
        // state after this sub-step.
        moveFalling(h);
        limitSpeeds();
        freezeOutside();
    }
    m_pairsAtStart = false;
    // Each contact reports its impulses once per step.
    std::vector<b2Contact*> pending;
    // Taken out first, so that entries made while reporting go to the next round.
    pending.swap(m_pending);
    for (b2Contact* contact : pending) {
        // A contact may have ended since it was queued, so its pointer serves only as a key until
        // it is found. The pending flag stops a second report when the same address was queued
        // twice.
        auto it = m_contacts.find(contact);
        if (it != m_contacts.end() && it->second.pending)
            reportResult(contact, it->second);
    }
}

// Shortens the velocity without changing its direction: with a limit of 200, (300, 400) would
// become (120, 160). Falling bodies are included, as being disabled is not tested.
void CPhysWorld::limitSpeeds()
{
    const float maxSquared = PHYS_MAX_LINEAR_SPEED * PHYS_MAX_LINEAR_SPEED;
    for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake())
            continue;
        b2Vec2 v = b->GetLinearVelocity();
        if (v.LengthSquared() > maxSquared)
            b->SetLinearVelocity((PHYS_MAX_LINEAR_SPEED / v.Length()) * v);
        float w = b->GetAngularVelocity();
        if (std::fabs(w) > PHYS_MAX_ANGULAR_SPEED)
            b->SetAngularVelocity(w > 0 ? PHYS_MAX_ANGULAR_SPEED : -PHYS_MAX_ANGULAR_SPEED);
    }
}

// Box at the current transform without the broad phase's margin. It also works for disabled
// bodies, which have no proxy to ask.
b2AABB CPhysWorld::exactBounds(const b2Fixture* fixture)
{
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    b2AABB box;
    shape->ComputeAABB(&box, xf, 0);
    for (int32 child = 1; child < shape->GetChildCount(); ++child) {
        b2AABB more;
        shape->ComputeAABB(&more, xf, child);
        box.Combine(more);
    }
    return box;
}

// Disabled bodies are either frozen or falling, and membership in m_falling is what separates
// them.
bool CPhysWorld::isFrozen(const b2Body* body)
{
    if (body->IsEnabled())
        return false;
    // A body let fall is out of Box2D too, but moves.
    const std::vector<b2Body*>& falling = ownerOf(const_cast<b2Body*>(body))->m_falling;
    return std::find(falling.begin(), falling.end(), body) == falling.end();
}

// Lets a dynamic body drop through everything: Box2D no longer collides or moves it, and
// moveFalling carries it until freezeOutside finds it outside the world box.
void CPhysWorld::letFall(b2Body* body)
{
    if (body->GetType() != b2_dynamicBody || !body->IsEnabled())
        return;
    // Out of the broad phase, its contacts ended.
    m_destroying = true;
    body->SetEnabled(false);
    m_destroying = false;
    m_falling.push_back(body);
}

void CPhysWorld::moveFalling(float h)
{
    const b2Vec2 gravity = m_world.GetGravity();
    for (b2Body* b : m_falling) {
        // b2Island::Solve for a body alone in its island, in its order.
        b2Vec2 v = b->GetLinearVelocity();
        float w = b->GetAngularVelocity();
        // letFall takes only dynamic bodies, and setMassFromShapes turns massless ones static, so
        // the division relies on it having run.
        const float inverseMass = 1.0f / b->GetMass();
        v += h * inverseMass * (b->GetGravityScale() * b->GetMass() * gravity);
        // This form of damping shrinks the velocity but cannot reverse it: damping 0.5 over 0.02
        // seconds turns 100 into about 99.
        v *= 1.0f / (1.0f + h * b->GetLinearDamping());
        w *= 1.0f / (1.0f + h * b->GetAngularDamping());
        const b2Vec2 translation = h * v;
        if (b2Dot(translation, translation) > b2_maxTranslationSquared)
            v *= b2_maxTranslation / translation.Length();
        const float rotation = h * w;
        if (rotation * rotation > b2_maxRotationSquared)
            w *= b2_maxRotation / b2Abs(rotation);
        // A free body turns about its centre of mass, so the centre is moved and the body origin
        // is then worked back from it with the new angle.
        const b2Vec2 center = b->GetWorldCenter() + h * v;
        const float angle = b->GetAngle() + h * w;
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(w);
        // It has no proxy: Box2D's new-pair flag this sets finds nothing to do.
        b->SetTransform(center - b2Mul(b2Rot(angle), b->GetLocalCenter()), angle);
    }
}

// Freezes a body when none of its shapes touches the world box any more; one shape inside is
// enough to keep it moving. The second loop does the same for falling bodies, which have no
// broad-phase boxes and need exact ones.
void CPhysWorld::freezeOutside()
{
    for (b2Body* b = m_world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake() || !b->IsEnabled() || !b->GetFixtureList())
            continue;
        bool outside = true;
        for (b2Fixture* f = b->GetFixtureList(); f && outside; f = f->GetNext()) {
            // The broad phase's fattened box holds the exact one: wholly
            // inside the world box, the shape is in; wholly outside, it is out.
            const b2AABB& fat = f->GetAABB(0);
            if (f->GetShape()->GetChildCount() == 1 && !b2TestOverlap(fat, m_worldBox))
                continue;
            outside = !(f->GetShape()->GetChildCount() == 1 && m_worldBox.Contains(fat)) &&
                      !b2TestOverlap(exactBounds(f), m_worldBox);
        }
        if (!outside)
            continue;
        // The loop reads the body's successor after this call, so the listener's Violation must
        // leave the body in existence.
        freeze(b);
    }
    for (size_t i = 0; i < m_falling.size();) {
        b2Body* b = m_falling[i];
        bool outside = true;
        for (b2Fixture* f = b->GetFixtureList(); f && outside; f = f->GetNext())
            outside = !b2TestOverlap(exactBounds(f), m_worldBox);
        if (!outside) {
            ++i;
            continue;
        }
        // Removed before freeze, so isFrozen is already true when Violation arrives. The index
        // stays, because the next entry moves into this place.
        m_falling.erase(m_falling.begin() + static_cast<std::ptrdiff_t>(i));
        freeze(b);
    }
}

void CPhysWorld::freeze(b2Body* body)
{
    // The velocities are cleared so the body comes to rest where it left. As m_destroying is false
    // here, the impulses waiting on its contacts are reported before Violation.
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    body->SetEnabled(false);
    if (m_listener)
        m_listener->Violation(body);
}

void CPhysWorld::query(const b2AABB& box, std::vector<b2Fixture*>& out, size_t max)
{
    struct SCollector : b2QueryCallback {
        const b2AABB* box;
        std::vector<b2Fixture*>* out;
        size_t max;
        bool ReportFixture(b2Fixture* fixture) override
        {
            // The broad phase reports by fattened boxes, so near misses are sorted out with the
            // exact one. Frozen and falling bodies have no proxies and are not found.
            if (b2TestOverlap(exactBounds(fixture), *box))
                out->push_back(fixture);
            return out->size() < max;
        }
    } collector;
    out.clear();
    // The collector checks the count after adding, so a max of 0 has to be caught here.
    if (max == 0 || !inRange(box.lowerBound) || !inRange(box.upperBound))
        return;
    collector.box = &box;
    collector.out = &out;
    collector.max = max;
    m_world.QueryAABB(&collector, box);
}

SContactPoint CPhysWorld::makePoint(b2Contact* contact, uint32_t serial) const
{
    SContactPoint point;
    point.shape1 = contact->GetFixtureA();
    point.shape2 = contact->GetFixtureB();
    point.friction = contact->GetFriction();
    point.restitution = contact->GetRestitution();
    point.id = serial;
    b2Body* a = point.shape1->GetBody();
    b2Body* b = point.shape2->GetBody();
    const b2Manifold* manifold = contact->GetManifold();
    if (manifold->pointCount > 0) {
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        point.normal = world.normal;
        point.position.SetZero();
        // The position is the mean of the manifold points: two at x = 10 and x = 14 give 12. The
        // normal points from shape1 to shape2.
        for (int32 i = 0; i < manifold->pointCount; ++i)
            point.position += world.points[i];
        point.position *= 1.0f / static_cast<float>(manifold->pointCount);
        point.separation = world.separations[0];
    } else {
        // A sensor contact has no manifold: the point between the bodies.
        b2Vec2 pa = a->GetWorldCenter(), pb = b->GetWorldCenter();
        point.position = 0.5f * (pa + pb);
        // When the two centres coincide there is no direction, and the normal keeps its default.
        b2Vec2 d = pb - pa;
        if (d.Normalize() > b2_epsilon)
            point.normal = d;
    }
    // Speed of shape2's body relative to shape1's at the point, spin included.
    point.velocity =
        b->GetLinearVelocityFromWorldPoint(point.position) - a->GetLinearVelocityFromWorldPoint(point.position);
    return point;
}

void CPhysWorld::BeginContact(b2Contact* contact)
{
    SContactRecord& record = m_contacts[contact];
    record = SContactRecord();
    // The serial goes out as the id in Add, Result and Remove, so a listener can match them; the
    // contact's address would not do, as Box2D reuses memory.
    record.serial = ++m_serial;
    if (m_listener) {
        SContactPoint point = makePoint(contact, record.serial);
        m_listener->Add(&point);
    }
}

void CPhysWorld::EndContact(b2Contact* contact)
{
    auto it = m_contacts.find(contact);
    if (it == m_contacts.end())
        return;
    // Waiting impulses go out before Remove, so the listener still knows the contact when its last
    // Result comes.
    if (it->second.pending && !m_destroying)
        reportResult(contact, it->second);
    if (m_listener) {
        SContactPoint point = makePoint(contact, it->second.serial);
        m_listener->Remove(&point);
    }
    m_contacts.erase(it);
}

// Box2D calls this for each sub-step it solves the contact in, and the impulses add up per
// manifold point: 3, 4 and 2 in three sub-steps are reported as 9. Position and normal are those
// of the latest sub-step.
void CPhysWorld::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    auto it = m_contacts.find(contact);
    if (it == m_contacts.end())
        return;
    SContactRecord& record = it->second;
    const int32 count = std::min(impulse->count, static_cast<int32>(b2_maxManifoldPoints));
    if (count > 0) {
        // Where the points are now: they may be gone when the step reports.
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        for (int32 i = 0; i < count; ++i) {
            record.normalImpulse[i] += impulse->normalImpulses[i];
            record.tangentImpulse[i] += impulse->tangentImpulses[i];
            record.position[i] = world.points[i];
            record.normal[i] = world.normal;
        }
        // A later sub-step may have fewer points; the larger count keeps the impulses already
        // gathered for the others.
        record.points = std::max(record.points, count);
    }
    // The flag keeps a contact from entering the list once per sub-step.
    if (!record.pending) {
        record.pending = true;
        m_pending.push_back(contact);
    }
}

void CPhysWorld::reportResult(b2Contact* contact, SContactRecord& record)
{
    record.pending = false;
    if (m_listener) {
        for (int32 i = 0; i < record.points; ++i) {
            SContactResult result;
            result.shape1 = contact->GetFixtureA();
            result.shape2 = contact->GetFixtureB();
            result.position = record.position[i];
            result.normal = record.normal[i];
            result.normalImpulse = record.normalImpulse[i];
            result.tangentImpulse = record.tangentImpulse[i];
            result.id = record.serial;
            m_listener->Result(&result);
        }
    }
    // Sums start again from zero for the next step. Old positions and normals may stay, since no
    // point is read until PostSolve writes it anew.
    record.points = 0;
    for (int i = 0; i < b2_maxManifoldPoints; ++i)
        record.normalImpulse[i] = record.tangentImpulse[i] = 0.0f;
}

bool CPhysWorld::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Takes the place of Box2D's default filter, so category and mask bits are not consulted here.
    // Without a listener every pair put to it may collide.
    return m_listener ? m_listener->ShouldCollide(fixtureA, fixtureB) : true;
}

} // namespace Zarvoline
