// Entity records with any numbers in them: a world refuses what Box2D would
// abort on (CException -13) and steps whatever it builds without aborting.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/logger.h"
#include "platform/kscommon/exception.h"
#include "world/entity_parms.h"
#include "world/world.h"

namespace
{

// Reads the input as floats, flags and small counts; zeros once it runs out.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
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
        float x = number();
        return b2Vec2(x, number());
    }
    bool more() const { return m_at < m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

Zarvoline::SEntityParms record(Reader& in)
{
    using namespace Zarvoline;
    SEntityParms p;
    p.type = static_cast<EEntityType>(in.byte() % 8);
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
    for (int i = in.byte() % 3; i > 0; --i) {
        SWayPoint w;
        w.position = in.vec();
        w.time = in.number();
        w.angle = in.number();
        p.waypoints.push_back(w);
    }
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLogger::currentLogLevel = -1;
    Reader in(data, size);
    Zarvoline::SWorldParams params;
    params.gravity = in.vec();
    params.timeFactor = in.number();
    if (in.byte() & 1) {
        params.worldBox.lowerBound = in.vec();
        params.worldBox.upperBound = in.vec();
    }
    try {
        Zarvoline::CWorld world(params);
        for (int i = 0; i < 4 && in.more(); ++i) {
            Zarvoline::SEntityParms parms = record(in);
            try {
                world.createEntity(&parms);
            } catch (const CException&) {
            }
        }
        if (world.isValidWorld() && world.play())
            for (int i = 0; i < 50; ++i)
                world.run(10);
        world.reset();
    } catch (const CException&) {
    }
    return 0;
}
