/*
 * Turns the cabin's telemetry into a passenger's score. updateScore looks up the kind by its
 * number, calls that kind's score function and adds the result times the factor. Most functions
 * are stateless and multiply elapsed time by how far a value lies past the limit; scoreEmo also
 * keeps an index into the collision list in m_data between calls.
 */
#include "world/passenger.h"

#include <algorithm>

#include "world/passenger_kind.h"
#include "world/physics_settings.h"
#include "world/triskelion.h"

namespace Zarvoline
{

namespace
{

float seconds(unsigned ms)
{
    return static_cast<float>(ms) / 1000.0f;
}

float atLeastZero(float value)
{
    // The argument order matters: with a NaN value the comparison inside std::max is false and 0
    // is returned.
    return std::max(0.0f, value);
}

// 100 at the top of the world box (y = 0), 0 at its bottom; 0 for a box
// without height.
float heightPercent(const STelemetryData& t)
{
    // Measured from y = 0, without the box's lower bound: in a box reaching to 768, y = 192 gives
    // 75.
    const float h = t.worldBox.upperBound.y;
    return h > 0.0f ? 100.0f - 100.0f * t.position.y / h : 0.0f;
}

} // namespace

CPassenger::CPassenger(const SPassengerInfo& info) : m_info(info) {}

CPassenger::~CPassenger() = default;

float CPassenger::getScoreFactor() const
{
    return std::min(m_score / PASSENGER_FULL_SCORE, 1.0f);
}

void CPassenger::reset()
{
    m_score = 0.0f;
    // Dropping the stored index makes scoreEmo start again at the first collision of the new run.
    m_data = CDataStore();
}

void CPassenger::updateScore(unsigned ms, const STelemetryData& t)
{
    if (!t.started)
        return;
    const SPassengerKind* kind = findPassengerKind(m_info.type);
    if (kind == nullptr)
        return;
    m_score += kind->score(ms, t, this) * m_info.factor;
}

float CPassenger::scoreSpeedy(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return seconds(ms) * atLeastZero(t.speed - p->m_info.limit);
}

float CPassenger::scoreSlow(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    // Written as a negated comparison so that a NaN speed scores nothing too.
    if (!t.onRails || !(t.speed > PASSENGER_MOVING_SPEED))
        return 0.0f;
    // Per tenth of a second: ten times the weight of the other kinds.
    return static_cast<float>(ms) / 100.0f * atLeastZero(p->m_info.limit - t.speed);
}

float CPassenger::scoreClimb(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return t.onRails ? seconds(ms) * atLeastZero(-t.velocity.y - p->m_info.limit) : 0.0f;
}

float CPassenger::scoreDescent(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return t.onRails ? seconds(ms) * atLeastZero(t.velocity.y - p->m_info.limit) : 0.0f;
}

float CPassenger::scoreEmo(unsigned, const STelemetryData& t, CPassenger* p)
{
    unsigned next = 0;
    p->m_data.get<unsigned>("last_collision", next);
    const unsigned count = static_cast<unsigned>(t.collisions.size());
    float increment = 0.0f;
    if (next < count) {
        auto hard = std::find_if(t.collisions.begin() + next, t.collisions.end(),
                                 [](const SCollisionData& c) { return c.normalImpulse >= WORLD_CRASH_IMPULSE; });
        if (hard != t.collisions.end()) {
            increment = PASSENGER_FULL_SCORE / p->m_info.limit;
            // The rest of the list is skipped, so several hard hits found in one call count once.
            next = count;
        } else {
            // The last record is looked at again next time.
            next = count - 1;
        }
    }
    p->m_data.set<unsigned>("last_collision", next);
    return increment;
}

float CPassenger::scoreFreefall(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return t.onAir ? seconds(ms) * atLeastZero(t.velocity.y - p->m_info.limit) : 0.0f;
}

float CPassenger::scoreHeight(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return seconds(ms) * atLeastZero(heightPercent(t) - p->m_info.limit);
}

float CPassenger::scoreDepth(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return seconds(ms) * atLeastZero(p->m_info.limit - heightPercent(t));
}

float CPassenger::scoreLength(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    // Speed matters only as a threshold: with a limit of 20 and a factor of 1, twenty seconds of
    // movement fill the score.
    return t.speed > PASSENGER_MOVING_SPEED ? seconds(ms) / p->m_info.limit * PASSENGER_FULL_SCORE : 0.0f;
}

float CPassenger::scoreJump(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    return t.onAir ? seconds(ms) * atLeastZero(-t.velocity.y - p->m_info.limit) : 0.0f;
}

float CPassenger::scoreLoop(unsigned ms, const STelemetryData& t, CPassenger* p)
{
    const bool upsideDownOnRails = t.speed != 0.0f && t.onRails && t.inverted;
    return upsideDownOnRails ? seconds(ms) / p->m_info.limit * PASSENGER_FULL_SCORE : 0.0f;
}

} // namespace Zarvoline
