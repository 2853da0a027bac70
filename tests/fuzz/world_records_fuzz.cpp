// Entity records of every kind with any numbers in them (drawn tracks with any
// points and constants too): a world refuses what Box2D would abort on
// (CException -13) and steps whatever it builds, past the cabin's hold,
// without aborting.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "world/entity_parms.h"
#include "world/particle.h"
#include "world/world.h"

namespace
{

// Reads the input as floats, flags and small counts; zeros once it runs out.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Copies four raw bytes, so the result may be NaN, infinite or denormal. With fewer than four
    // bytes left it gives 0 but still moves on, so a tail of one to three bytes is skipped and
    // more() turns false.
    float number()
    {
        float value = 0.0f;
        if (m_at + sizeof value <= m_size)
            std::memcpy(&value, m_data + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : (m_at++, 0); }
    b2Vec2 vec()
    {
        // x is read in a statement of its own because C++ does not fix the order in which
        // arguments are evaluated; the same bytes must give the same vector with every compiler.
        float x = number();
        return b2Vec2(x, number());
    }
    bool more() const { return m_at < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The record of a kind's own type: tracks with a drawn polyline and their
// constants, particles with their life settings.
std::unique_ptr<Zarvoline::SEntityParms> kindRecord(Reader& in, Zarvoline::EEntityType type)
{
    using namespace Zarvoline;
    if (type == ET_TRACK || type == ET_ACCEL_TRACK) {
        std::unique_ptr<STrackParms> track;
        if (type == ET_ACCEL_TRACK) {
            auto accel = std::make_unique<SAccelTrackParms>();
            accel->factor = in.number();
            track = std::move(accel);
        } else {
            track = std::make_unique<STrackParms>();
        }
        // Between 0 and 39 points, so a track may have no points or a single one, which makes no
        // segment.
        for (int i = in.byte() % 40; i > 0; --i)
            track->points.push_back(in.vec());
        track->halfThickness = in.number();
        track->friction = in.number();
        track->restitution = in.number();
        track->maxSegmentLength = in.number();
        // Steps of 20 from 0 to 5100.
        track->breakage = in.byte() * 20u;
        return track;
    }
    if (type == ET_PARTICLE) {
        auto particle = std::make_unique<SParticleParms>();
        particle->velocityX = in.number();
        particle->angularVelocity = in.number();
        particle->lifetime = in.byte() * 10u;
        particle->startScale = in.number();
        particle->endAlpha = in.number();
        return particle;
    }
    return std::make_unique<SEntityParms>();
}

std::unique_ptr<Zarvoline::SEntityParms> record(Reader& in)
{
    using namespace Zarvoline;
    // The kind is read first because it decides how many of the following bytes kindRecord takes.
    const auto type = static_cast<EEntityType>(in.byte() % 8);
    std::unique_ptr<SEntityParms> record = kindRecord(in, type);
    // Refers to the heap object that the returned pointer owns, so the common fields are filled in
    // the same way whatever the derived type.
    SEntityParms& p = *record;
    p.type = type;
    p.solid = in.byte() & 1;
    p.kinematic = in.byte() & 1;
    p.bodyScale = in.number();
    p.bodyDef.position = in.vec();
    p.bodyDef.angle = in.number();
    p.bodyDef.linearDamping = in.number();
    p.initialVelocityX = in.number();
    p.initialAngularVelocity = in.number();
    for (int i = in.byte() % 3; i > 0; --i) {
        SBoxDef box;
        box.x = in.number();
        box.w = in.number();
        box.h = in.number();
        box.angle = in.number();
        box.density = in.number();
        box.friction = in.number();
        box.restitution = in.number();
        p.boxes.push_back(box);
    }
    for (int i = in.byte() % 3; i > 0; --i) {
        SPolygonDef polygon;
        // Between 0 and 19 vertices: this covers fewer than the three a polygon needs as well as
        // more than the eight Box2D allows by default.
        for (int v = in.byte() % 20; v > 0; --v)
            polygon.vertices.push_back(in.vec());
        polygon.density = in.number();
        polygon.friction = in.number();
        p.polygons.push_back(polygon);
    }
    for (int i = in.byte() % 3; i > 0; --i) {
        SCircleDef circle;
        circle.localPosition = in.vec();
        circle.radius = in.number();
        circle.density = in.number();
        circle.restitution = in.number();
        p.circles.push_back(circle);
    }
    // Up to two waypoints, whose times are taken as they come: they may be negative, equal or run
    // backwards.
    for (int i = in.byte() % 3; i > 0; --i) {
        SWayPoint w;
        w.position = in.vec();
        w.time = in.number();
        w.angle = in.number();
        p.waypoints.push_back(w);
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLogger::currentLogLevel = -1;
    Reader in(data, size);
    Zarvoline::SWorldParams params;
    params.gravity = in.vec();
    params.timeFactor = in.number();
    // An even byte leaves the world box at its default. With an odd one the bounds are arbitrary,
    // so the lower may lie above the upper or either may not be finite.
    if (in.byte() & 1) {
        params.worldBox.lowerBound = in.vec();
        params.worldBox.upperBound = in.vec();
    }
    // The outer handler takes a refusal of the world's own parameters as well as one raised while
    // playing or resetting.
    try {
        Zarvoline::CWorld world(params);
        // At most six records, fewer if the input ends first. A record that starts on the last
        // bytes is completed with zeros.
        for (int i = 0; i < 6 && in.more(); ++i) {
            std::unique_ptr<Zarvoline::SEntityParms> parms = record(in);
            // Caught for each record, so that a refused one does not keep the following records
            // from being tried in the same world.
            try {
                world.createEntity(parms.get());
            } catch (const CException&) {
            }
        }
        // The world is played only if it is valid and play() accepts it; the steps then add up to
        // 3000.
        if (world.isValidWorld() && world.play())
            for (int i = 0; i < 300; ++i)
                world.run(10);
        // Reached for worlds that were never played too, so resetting is tried from both states.
        world.reset();
    } catch (const CException&) {
    }
    return 0;
}
