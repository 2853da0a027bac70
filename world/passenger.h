#pragma once

#include "core/data_store.h"
#include "world/entity_parms.h"

namespace Zarvoline
{

struct STelemetryData;

// The passenger kinds (values of EPassType); their names and score functions
// are in world/passenger_kind.h.
const EPassType PT_SPEEDY = 0;
const EPassType PT_SLOW = 1;
const EPassType PT_CLIMB = 2;
const EPassType PT_DESCENT = 3;
const EPassType PT_EMO = 4;
const EPassType PT_FREEFALL = 5;
const EPassType PT_HEIGHT = 6;
const EPassType PT_DEPTH = 7;
const EPassType PT_LENGTH = 8;
const EPassType PT_JUMP = 9;
const EPassType PT_LOOP = 10;
const EPassType PT_MISTERY = 11;

// One passenger of the cabin: a kind, a threshold (limit) and a weight
// (factor). Every scoring period the world hands it the cabin's telemetry and
// it adds what its kind's score function makes of it, times the factor. It is
// satisfied at PASSENGER_FULL_SCORE. A kind outside 0 to 11 never scores.
class CPassenger
{
public:
    typedef float (*ScoreFunction)(unsigned ms, const STelemetryData& t, CPassenger* p);

    explicit CPassenger(const SPassengerInfo& info);
    virtual ~CPassenger();
    CPassenger(const CPassenger&) = delete;
    CPassenger& operator=(const CPassenger&) = delete;

    // The accumulated score; not capped.
    float getScore() const { return m_score; }
    // min(score / PASSENGER_FULL_SCORE, 1).
    float getScoreFactor() const;
    // Score 0, data store emptied; called as a run begins.
    void reset();
    // Adds the kind's score for the ms since the last call, times the factor;
    // nothing while the cabin has not started.
    void updateScore(unsigned ms, const STelemetryData& t);

    const SPassengerInfo& getInfo() const { return m_info; }

    // The score functions: what one call adds before the factor. s = ms / 1000,
    // L = limit, v = speed, vy = vertical velocity (y grows downward), h =
    // height in the world box from 0 (bottom) to 100 (top).
    // s x max(0, v - L).
    static float scoreSpeedy(unsigned ms, const STelemetryData& t, CPassenger* p);
    // On rails and v > 0.5: (ms / 100) x max(0, L - v).
    static float scoreSlow(unsigned ms, const STelemetryData& t, CPassenger* p);
    // On rails: s x max(0, -vy - L).
    static float scoreClimb(unsigned ms, const STelemetryData& t, CPassenger* p);
    // On rails: s x max(0, vy - L).
    static float scoreDescent(unsigned ms, const STelemetryData& t, CPassenger* p);
    // 100 / L for a hard hit since the last call (at most one per call; a hit
    // never counts twice). Keeps its place in the collision list in the
    // passenger's data store under "last_collision".
    static float scoreEmo(unsigned ms, const STelemetryData& t, CPassenger* p);
    // In the air: s x max(0, vy - L).
    static float scoreFreefall(unsigned ms, const STelemetryData& t, CPassenger* p);
    // s x max(0, h - L).
    static float scoreHeight(unsigned ms, const STelemetryData& t, CPassenger* p);
    // s x max(0, L - h).
    static float scoreDepth(unsigned ms, const STelemetryData& t, CPassenger* p);
    // v > 0.5: s / L x 100.
    static float scoreLength(unsigned ms, const STelemetryData& t, CPassenger* p);
    // In the air: s x max(0, -vy - L).
    static float scoreJump(unsigned ms, const STelemetryData& t, CPassenger* p);
    // Moving, on rails and upside down: s / L x 100 (also the mistery kind).
    static float scoreLoop(unsigned ms, const STelemetryData& t, CPassenger* p);

private:
    SPassengerInfo m_info;
    float m_score = 0.0f;
    CDataStore m_data;
};

} // namespace Zarvoline
