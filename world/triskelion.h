#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include <box2d/box2d.h>

#include "world/entity.h"

class CWidget;

namespace Zarvoline
{

// One contact result of the cabin with a solid plain entity.
struct SCollisionData {
    // Telemetry time at the contact, milliseconds.
    uint32_t time = 0;
    CEntity* entity = nullptr;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    b2Vec2 normal = b2Vec2(0.0f, 0.0f);
};

// The cabin's state as the passengers see it. Extremes start at 0: a maximum
// never falls below 0 and a minimum never rises above 0.
struct STelemetryData {
    // Runs on its own: set when the hold ends, cleared by a deadly contact and
    // by the finish point's capture.
    bool started = false;
    // Milliseconds stepped since the cabin was built (the hold included).
    uint32_t time = 0;
    // Milliseconds of the last step.
    uint32_t dt = 0;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    b2Vec2 maxPosition = b2Vec2(0.0f, 0.0f);
    b2Vec2 minPosition = b2Vec2(0.0f, 0.0f);
    b2Vec2 velocity = b2Vec2(0.0f, 0.0f);
    b2Vec2 maxVelocity = b2Vec2(0.0f, 0.0f);
    b2Vec2 minVelocity = b2Vec2(0.0f, 0.0f);
    b2AABB worldBox = {b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, 0.0f)};
    float speed = 0.0f;
    float maxSpeed = 0.0f;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    float maxAngularSpeed = 0.0f;
    // Velocity after the last step minus velocity before it (not divided by
    // the step).
    b2Vec2 acceleration = b2Vec2(0.0f, 0.0f);
    b2Vec2 maxAcceleration = b2Vec2(0.0f, 0.0f);
    b2Vec2 minAcceleration = b2Vec2(0.0f, 0.0f);
    float accelerationMagnitude = 0.0f;
    float maxAccelerationMagnitude = 0.0f;
    // |angular speed after the step - angular speed before it|.
    float angularAcceleration = 0.0f;
    float maxAngularAcceleration = 0.0f;
    bool onAir = false;
    bool onRails = false;
    bool inverted = false;
    // Every contact result with a solid plain entity since the cabin was
    // built or reset, in order.
    std::vector<SCollisionData> collisions;
};

// The vehicle that carries the passengers. Built by CWorld::play at the start
// point: held in place for its first second (spinning, growing), then
// released to ride the tracks. It records telemetry every step, keeps a
// fading tail of its path, knows whether it is on rails, in the air or upside
// down, dies CABIN_DYING_MS after touching a deadly entity, and fails the run
// when its body is frozen for leaving the world box.
class CTriskelion : public CEntity
{
public:
    // One point of the tail.
    struct STailPoint {
        b2Vec2 position = b2Vec2(0.0f, 0.0f);
        // Direction of motion, radians in [0, 2 pi).
        float direction = 0.0f;
        float angle = 0.0f;
        // Milliseconds left.
        int32_t life = 0;
    };

protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    // A sprite without "cabina" throws CException -13 (CWidget::tryGetWidget).
    CTriskelion(CWorld* world, const STriskelionParms* parms);

public:
    ~CTriskelion() override;

    // The hold, then the velocities before the step.
    void preRun(unsigned ms) override;
    // Frozen check, hold, tail, contacts, telemetry, dying; then the spawner.
    bool postRun(unsigned ms) override;
    int getType() const override { return ET_TRISKELION; }
    // The tail, the upright "cabina", then the sprite.
    void draw(float t) override;
    // Timers, tail and telemetry cleared; the hold, started and dying flags
    // are kept (the world builds a new cabin for every run).
    void reset() override;

    bool isOnRails() const { return m_railsTimer != 0; }
    bool isInverted() const { return m_invertedTimer != 0; }
    bool isOnAir() const { return m_airFlag && !isOnRails(); }
    // Called by the world for a contact result with a solid plain entity.
    void addContactResult(const SContactResult* result, CEntity* other);

    void resetTelemetryData();
    void preTelemetryUpdate(unsigned ms);
    void postTelemetryUpdate(unsigned ms);
    void updateCollisionStatus(unsigned ms);
    void addTailPoint(b2Body* body);
    void updateTailVertices(unsigned ms);

    const STelemetryData& getTelemetry() const { return m_telemetry; }
    bool isStarted() const { return m_started; }
    // The finish point stops the cabin when it captures it.
    void setStarted(bool started) { m_started = started; }
    bool isDying() const { return m_dying; }
    unsigned getHoldTimer() const { return m_holdTimer; }
    unsigned getDyingTimer() const { return m_dyingTimer; }
    float getBaseScaleX() const { return m_baseScaleX; }
    float getBaseScaleY() const { return m_baseScaleY; }
    const std::list<STailPoint>& getTail() const { return m_tail; }

private:
    // A deadly contact: sparks, "zap", and the run fails CABIN_DYING_MS later.
    void shock();

    STelemetryData m_telemetry;
    b2Vec2 m_prevVelocity = b2Vec2(0.0f, 0.0f);
    float m_prevAngularSpeed = 0.0f;
    bool m_started = false;
    // The sprite's child "cabina" (owned by the sprite); null without a sprite.
    CWidget* m_cabinWidget = nullptr;
    std::list<STailPoint> m_tail;
    unsigned m_holdTimer = 0;
    unsigned m_dyingTimer = 0;
    bool m_dying = false;
    float m_baseScaleX;
    float m_baseScaleY;
    unsigned m_railsTimer = 0;
    bool m_airFlag = true;
    unsigned m_invertedTimer = 0;
};

} // namespace Zarvoline
