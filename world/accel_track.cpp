/*
 * Changes the speed of the cabin touching the track, on top of what CTrack does. The constructor
 * settles the direction from the track's points, and postRun applies it once per step to a cabin
 * found among m_contacts. It ends in CTrack::postRun, whose result tells whether the track stays.
 */
#include "world/accel_track.h"

#include "core/logger.h"
#include "gui/widget.h"
#include "world/physics_settings.h"
#include "world/triskelion.h"

namespace Zarvoline
{

CAccelTrack::CAccelTrack(CWorld* world, const SAccelTrackParms* parms)
    : CTrack(world, parms), m_accelParms(*parms), m_factor(parms->factor)
{
    // m_accelParms was copied from the caller's record, so it takes over the sprite path that the
    // CEntity constructor put into m_parms.
    m_accelParms.spritePath = m_parms.spritePath;
    const std::vector<b2Vec2>& points = getPoints();
    if (points.size() == 2) {
        m_direction = points[1] - points[0];
        const float length = m_direction.Length();
        // Two points that coincide have no direction; dividing by their length would give
        // infinities.
        if (length >= 1.1920929e-7f)
            m_direction *= 1.0f / length;
    } else {
        CLogger::log(2, "CAccelTrack::ctor Warning: Accel track without 2 segment points \n");
    }
    // The accelerating image pointing the other way.
    if (isFlipped() && m_factor >= 1.0f && m_sprite && m_sprite->getNumFrames() >= 2)
        m_sprite->setCurrentFrame(1);
}

CAccelTrack::~CAccelTrack() = default;

bool CAccelTrack::postRun(unsigned ms)
{
    // The cabin may be on either side of a contact. The loop stops at the first one found, so a
    // cabin touching at several points is still pushed or braked once.
    for (const auto& entry : m_contacts) {
        const SContactPoint& contact = entry.second;
        CEntity* cabin = fromShape(contact.shape1);
        if (!cabin || cabin->getType() != ET_TRISKELION)
            cabin = fromShape(contact.shape2);
        if (!cabin || cabin->getType() != ET_TRISKELION || !cabin->getBody())
            continue;
        b2Body* body = cabin->getBody();
        if (m_factor >= 1.0f) {
            // With a factor of 1000, a step of 10 ms gives an impulse of 10000 along m_direction.
            CPhysWorld::applyImpulse(body, (static_cast<float>(ms) * m_factor) * m_direction);
        } else {
            const float scale = 1.0f - static_cast<float>(ms) * m_factor / ACCEL_BRAKE_MS;
            CPhysWorld::setVelocity(body, scale * body->GetLinearVelocity(), body->GetAngularVelocity());
        }
        break;
    }
    return CTrack::postRun(ms);
}

} // namespace Zarvoline
