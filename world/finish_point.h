#pragma once

#include <cstdint>

#include "world/entity.h"

namespace Zarvoline
{

class CTriskelion;

// The point the cabin must reach. When the cabin touches it, it captures the
// cabin (which stops running), pulls it into its centre while spinning and
// shrinking it for FINISH_CAPTURE_MS, and then asks the world to decide
// between success and failure (CWorld::finish).
class CFinishPoint : public CEntity
{
public:
protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    CFinishPoint(CWorld* world, const SFinishPointParms* parms);

public:
    ~CFinishPoint() override;

    // Pulls a captured cabin; otherwise the entity's waypoint motion.
    void preRun(unsigned ms) override;
    // Counts the capture down to CWorld::finish, or captures the first cabin
    // among the contacts (in key order); then the spawner.
    bool postRun(unsigned ms) override;
    int getType() const override { return ET_FINISH_POINT; }
    // Lets the cabin go (the timer is set again at the next capture).
    void reset() override;

    // The captured cabin, null when none (or when it is gone).
    CTriskelion* getCaptured() const;
    int32_t getCaptureTimer() const { return m_captureTimer; }

private:
    int32_t m_captureTimer = 0;
    // Owned by the world; checked against its uid before every use.
    CTriskelion* m_captured = nullptr;
    unsigned m_capturedUid = 0;
};

} // namespace Zarvoline
