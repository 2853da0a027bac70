/*
 * Runs the capture of a cabin as a small state machine on m_captured and m_captureTimer. postRun
 * looks for a touching cabin, stops it and then counts the time down to the world's finish; preRun
 * turns the time left into the cabin's speed and drawn size. Both go through getCaptured, so a
 * cabin that has left the world ends the capture.
 */
#include "world/finish_point.h"

#include "world/physics_settings.h"
#include "world/start_point.h"
#include "world/triskelion.h"
#include "world/world.h"

namespace Zarvoline
{

CFinishPoint::CFinishPoint(CWorld* world, const SFinishPointParms* parms) : CEntity(world, parms)
{
    CStartPoint::animateVortex(getSprite());
}

CFinishPoint::~CFinishPoint() = default;

CTriskelion* CFinishPoint::getCaptured() const
{
    // The world's answer for the uid is compared with the pointer, so a cabin already deleted is
    // not dereferenced.
    if (!m_captured || m_world->getEntity(m_capturedUid) != m_captured)
        return nullptr;
    return m_captured;
}

void CFinishPoint::preRun(unsigned ms)
{
    CTriskelion* cabin = getCaptured();
    if (!cabin) {
        CEntity::preRun(ms);
        return;
    }
    b2Body* cabinBody = cabin->getBody();
    if (!m_body || !cabinBody || m_captureTimer <= 0)
        return;
    b2Vec2 d = m_body->GetPosition() - cabinBody->GetPosition();
    const float length = d.Length();
    if (length >= 1.1920929e-7f)
        d *= 1.0f / length;
    // The speed is the distance left over the time left: 30 units with 1500 ms to go give 20 units
    // per second.
    const float remaining = static_cast<float>(m_captureTimer) / 1000.0f;
    const float shrink = static_cast<float>(m_captureTimer) / static_cast<float>(FINISH_CAPTURE_MS);
    // Reaches the centre exactly as the capture ends.
    CPhysWorld::setVelocity(cabinBody, (length / remaining) * d, FINISH_SPIN);
    cabin->setSpriteScale(shrink * cabin->getBaseScaleX(), shrink * cabin->getBaseScaleY());
}

bool CFinishPoint::postRun(unsigned ms)
{
    if (getCaptured()) {
        m_captureTimer -= static_cast<int32_t>(ms);
        if (m_captureTimer <= 0) {
            // Cleared before finish(), so getCaptured already returns null while the world
            // decides.
            m_captured = nullptr;
            m_world->finish();
        }
    } else {
        m_captured = nullptr;
        for (const auto& entry : m_contacts) {
            auto* cabin = dynamic_cast<CTriskelion*>(fromShape(otherShape(entry.second)));
            if (!cabin || !cabin->getBody())
                continue;
            cabin->setStarted(false);
            m_captured = cabin;
            m_capturedUid = cabin->getUid();
            m_captureTimer = FINISH_CAPTURE_MS;
            CPhysWorld::setVelocity(cabin->getBody(), b2Vec2(0.0f, 0.0f), 0.0f);
            break;
        }
    }
    return CEntity::postRun(ms);
}

void CFinishPoint::reset()
{
    m_captured = nullptr;
    CEntity::reset();
}

} // namespace Zarvoline
