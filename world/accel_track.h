#pragma once

#include <box2d/box2d.h>

#include "world/track.h"

namespace Zarvoline
{

// A straight track of two points that changes the cabin's speed while the
// cabin touches it: a factor of at least 1 pushes it along the drawing
// direction (an impulse of ms x factor per step), below 1 brakes it (its
// velocity times 1 - ms x factor / ACCEL_BRAKE_MS per step). A stroke that is
// not straight (other than two thinned points) carries and breaks as a plain
// track but pushes nothing.
class CAccelTrack : public CTrack
{
public:
protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    CAccelTrack(CWorld* world, const SAccelTrackParms* parms);

public:
    ~CAccelTrack() override;

    // Pushes or brakes the cabin touching it (once per step), then the track's.
    bool postRun(unsigned ms) override;
    int getType() const override { return ET_ACCEL_TRACK; }

    float getFactor() const { return m_factor; }
    const b2Vec2& getDirection() const { return m_direction; }
    const SAccelTrackParms& getAccelParms() const { return m_accelParms; }

private:
    SAccelTrackParms m_accelParms;
    float m_factor;
    // Unit vector from the first to the second thinned point; (0, 0) when
    // the stroke is not straight.
    b2Vec2 m_direction = b2Vec2(0.0f, 0.0f);
};

} // namespace Zarvoline
