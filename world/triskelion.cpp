/*
 * Drives the rider's cabin through one run. Each world step calls preRun before the physics and
 * postRun after it. The first holds the cabin and samples its velocity, the second advances the
 * hold, the tail, the contact state, the telemetry and the death timer in that order. The
 * telemetry copies the flags the contact pass has just set, so the two can't be swapped. The cabin
 * ends a run by calling the world's fail, either when its body is frozen or some time after a
 * deadly contact.
 */
#include "world/triskelion.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/logger.h"
#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/widget.h"
#include "media/frame_cache.h"
#include "media/frame_sprite.h"
#include "world/angles.h"
#include "world/finish_point.h"
#include "world/physics_settings.h"
#include "world/track.h"
#include "world/world.h"

namespace Zarvoline
{

namespace
{

// Stops at 0, because an unsigned subtraction would wrap: 10 left with a 16 ms step gives 0, not a
// huge number.
unsigned countDown(unsigned timer, unsigned ms)
{
    return timer > ms ? timer - ms : 0;
}

// Works on x and y separately, so the result can mix coordinates of two different moments.
void keepMax(b2Vec2& extreme, const b2Vec2& v)
{
    extreme.x = std::max(extreme.x, v.x);
    extreme.y = std::max(extreme.y, v.y);
}

void keepMin(b2Vec2& extreme, const b2Vec2& v)
{
    extreme.x = std::min(extreme.x, v.x);
    extreme.y = std::min(extreme.y, v.y);
}

} // namespace

// The base scales are kept because preRun scales the sprite as a fraction of them while the cabin
// grows.
CTriskelion::CTriskelion(CWorld* world, const STriskelionParms* parms)
    : CEntity(world, parms), m_baseScaleX(parms->spriteScaleX), m_baseScaleY(parms->spriteScaleY)
{
    if (getSprite())
        m_cabinWidget = getSprite()->tryGetWidget<CWidget>("cabina");
    resetTelemetryData();
}

CTriskelion::~CTriskelion() = default;

void CTriskelion::preRun(unsigned ms)
{
    // Repeated every step of the hold, so whatever gravity or contacts did to the body in the last
    // step is overwritten before the next one.
    if (m_holdTimer < CABIN_HOLD_MS && m_body) {
        CPhysWorld::setVelocity(m_body, b2Vec2(0.0f, 0.0f), CABIN_HOLD_SPIN);
        // The timer is advanced in postRun, so the first step draws at scale 0, and halfway
        // through the hold the factor is 0.5.
        const float grown = static_cast<float>(m_holdTimer) / static_cast<float>(CABIN_HOLD_MS);
        setSpriteScale(grown * m_baseScaleX, grown * m_baseScaleY);
    }
    // Sampled after the hold has set its velocity, so the telemetry compares against the speed the
    // step really starts from.
    preTelemetryUpdate(ms);
}

bool CTriskelion::postRun(unsigned ms)
{
    // Leaves before the tail, the telemetry and the base class run, so the last recorded values
    // stay as they were.
    if (m_body && CPhysWorld::isFrozen(m_body)) {
        CLogger::log(3, "CTriskelion::postRun Triskelion %d is frozen, Failing ... \n", m_uid);
        m_world->fail(LR_OUT_OF_WORLD);
        return m_alive;
    }
    bool released = false;
    if (m_holdTimer < CABIN_HOLD_MS) {
        m_holdTimer += ms;
        if (m_holdTimer >= CABIN_HOLD_MS) {
            released = true;
            m_started = true;
            // Drops the hold's spin, so the ride begins at rest.
            if (m_body)
                CPhysWorld::setVelocity(m_body, b2Vec2(0.0f, 0.0f), 0.0f);
        }
    }
    // Added before the tail ages, so a new point already loses this step's time.
    if ((released || m_started) && m_body)
        addTailPoint(m_body);
    updateTailVertices(ms);
    updateCollisionStatus(ms);
    postTelemetryUpdate(ms);
    // A shock raised by the contact pass above counts this step too, so the delay starts in the
    // step of the contact.
    if (m_dying) {
        m_dyingTimer += ms;
        if (m_dyingTimer >= CABIN_DYING_MS)
            m_world->fail(LR_SHOCKED);
    }
    return CEntity::postRun(ms);
}

void CTriskelion::reset()
{
    m_railsTimer = 0;
    m_invertedTimer = 0;
    m_dyingTimer = 0;
    m_airFlag = true;
    m_tail.clear();
    resetTelemetryData();
    CEntity::reset();
}

void CTriskelion::addContactResult(const SContactResult* result, CEntity* other)
{
    // The telemetry clock moves on only in postTelemetryUpdate, so a contact reported during the
    // physics step carries the time at which that step began.
    SCollisionData data;
    data.time = m_telemetry.time;
    data.entity = other;
    data.normalImpulse = result->normalImpulse;
    data.tangentImpulse = result->tangentImpulse;
    data.position = result->position;
    data.normal = result->normal;
    m_telemetry.collisions.push_back(data);
}

void CTriskelion::resetTelemetryData()
{
    // Replacing the whole record also drops the collision list. The world box has to be copied in
    // again afterwards.
    m_telemetry = STelemetryData();
    m_telemetry.worldBox = m_world->getParams().worldBox;
}

void CTriskelion::preTelemetryUpdate(unsigned)
{
    if (!m_body)
        return;
    m_prevVelocity = m_body->GetLinearVelocity();
    m_prevAngularSpeed = std::fabs(m_body->GetAngularVelocity());
}

void CTriskelion::postTelemetryUpdate(unsigned ms)
{
    STelemetryData& t = m_telemetry;
    // Without a body the time still runs, while position, velocity and angle keep their last
    // values.
    t.time += ms;
    t.dt = ms;
    t.started = m_started;
    if (m_body) {
        t.position = m_body->GetPosition();
        t.velocity = m_body->GetLinearVelocity();
        t.angle = m_body->GetAngle();
        t.angularSpeed = std::fabs(m_body->GetAngularVelocity());
    }
    keepMax(t.maxPosition, t.position);
    keepMin(t.minPosition, t.position);
    keepMax(t.maxVelocity, t.velocity);
    keepMin(t.minVelocity, t.velocity);
    t.speed = t.velocity.Length();
    t.maxSpeed = std::max(t.maxSpeed, t.speed);
    t.maxAngularSpeed = std::max(t.maxAngularSpeed, t.angularSpeed);
    // A change per step, not per second: going from (3, 0) to (5, 0) gives (2, 0) whatever the
    // step's length.
    t.acceleration = t.velocity - m_prevVelocity;
    keepMax(t.maxAcceleration, t.acceleration);
    keepMin(t.minAcceleration, t.acceleration);
    t.accelerationMagnitude = t.acceleration.Length();
    t.maxAccelerationMagnitude = std::max(t.maxAccelerationMagnitude, t.accelerationMagnitude);
    t.angularAcceleration = std::fabs(t.angularSpeed - m_prevAngularSpeed);
    t.maxAngularAcceleration = std::max(t.maxAngularAcceleration, t.angularAcceleration);
    t.onAir = isOnAir();
    t.onRails = isOnRails();
    t.inverted = isInverted();
}

void CTriskelion::updateCollisionStatus(unsigned ms)
{
    // Assumed airborne until a contact below says otherwise, as the flag holds nothing over from
    // the last step.
    m_airFlag = true;
    // Counted down first and refilled by a touching track below. The rails and inverted states
    // thus outlast the contact for a while, which bridges short gaps between contacts.
    m_railsTimer = countDown(m_railsTimer, ms);
    m_invertedTimer = countDown(m_invertedTimer, ms);
    for (const auto& entry : m_contacts) {
        b2Fixture* shape = otherShape(entry.second);
        CEntity* other = fromShape(shape);
        if (!other)
            continue;
        switch (other->getType()) {
        case ET_ENTITY:
            if (other->getParms().solid)
                m_airFlag = false;
            // The m_dying test lets a cabin that touches several deadly entities be shocked once.
            if (other->getParms().mortal && !m_dying) {
                // A negative uid gives null here, and a level without a finish point counts as not
                // captured. A cabin the finish has already captured can't be killed.
                auto* finish = dynamic_cast<CFinishPoint*>(
                    m_world->getFinishPointUid() >= 0
                        ? m_world->getEntity(static_cast<unsigned>(m_world->getFinishPointUid()))
                        : nullptr);
                if (!finish || !finish->getCaptured())
                    shock();
            }
            break;
        case ET_TRACK:
        case ET_ACCEL_TRACK: {
            m_railsTimer = CABIN_RAILS_MS;
            m_airFlag = false;
            const CTrack::SSegmentInfo* segment = CTrack::segmentOf(shape);
            // Segments whose normal has a positive y mark the cabin as upside down.
            if (segment && segment->normal.y > 0.0f)
                m_invertedTimer = CABIN_INVERTED_MS;
            break;
        }
        default:
            break;
        }
    }
}

void CTriskelion::shock()
{
    m_dying = true;
    // Makes draw stop turning the cabina widget and postRun stop adding tail points. The existing
    // tail fades out by itself.
    m_started = false;
    // A sprite without sparks only skips the effect: the cabin dies all the same.
    CWidget* sparks = getSprite() ? getSprite()->getWidgetRecursive("sparks") : nullptr;
    if (sparks) {
        sparks->setVisible(true);
        IAnimation* flicker = nullptr;
        if (sparks->getDataStore().get<IAnimation*>("sparksanim", flicker) && flicker)
            CAnimManagerNG::getInstance()->addAnimation(*flicker);
    }
    m_world->shockTriskelion();
}

void CTriskelion::addTailPoint(b2Body* body)
{
    STailPoint point;
    const b2Vec2 v = body->GetLinearVelocity();
    const float length = v.Length();
    // A body at rest has no direction of motion, so its point keeps 0.
    if (length > 0.0f)
        point.direction = angleOf(v, b2Vec2(0.0f, 0.0f), length);
    point.position = body->GetPosition();
    point.angle = body->GetAngle();
    point.life = CABIN_TAIL_LIFE_MS;
    m_tail.push_back(point);
}

void CTriskelion::updateTailVertices(unsigned ms)
{
    for (auto it = m_tail.begin(); it != m_tail.end();) {
        // The life is signed so that it can pass below zero: 10 left minus a 16 ms step is -6, and
        // the point goes.
        it->life -= static_cast<int32_t>(ms);
        it = it->life <= 0 ? m_tail.erase(it) : std::next(it);
    }
}

void CTriskelion::draw(float t)
{
    if (!m_tail.empty()) {
        // Each point gives two vertices, one on either side of the path, and the strip joins them
        // in order from oldest to newest.
        std::vector<CFrameCache::SVertex> strip;
        strip.reserve(2 * m_tail.size());
        for (const STailPoint& p : m_tail) {
            // Fades width and opacity together: at half its life a point has a = 0.5, half the
            // width and an alpha of 127.
            const float a = static_cast<float>(p.life) / static_cast<float>(CABIN_TAIL_LIFE_MS);
            // The direction of motion turned by a quarter circle: direction 0 gives (0, 1).
            const b2Vec2 across(-std::sin(p.direction), std::cos(p.direction));
            const b2Vec2 offset = (CABIN_TAIL_HALF_WIDTH * a) * across;
            const unsigned char alpha = static_cast<unsigned char>(static_cast<int>(a * 255.0f) & 0xFF);
            strip.push_back({p.position.x - offset.x, p.position.y - offset.y, 0, 0, 0, 255, 0, alpha});
            strip.push_back({p.position.x + offset.x, p.position.y + offset.y, 0, 0, 0, 255, 0, alpha});
        }
        CFrameCache::getInstance()->draw(GL_TRIANGLE_STRIP, strip.data(), strip.size());
    }
    // Turning the picture back by the body's rotation keeps it upright.
    if (m_cabinWidget && m_cabinWidget->getSprite())
        m_cabinWidget->getSprite()->setRotation(m_started ? getPredictedRotation(t) * DEGREES_PER_RADIAN : 0.0f);
    CEntity::draw(t);
}

} // namespace Zarvoline
