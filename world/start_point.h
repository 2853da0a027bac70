#pragma once

#include "world/entity.h"

class CWidget;

namespace Zarvoline
{

// Where the cabin is placed when a run begins; the world reads its record's
// position and angle. The shipped levels give it the start flag
// ("imagenes/salida.xml"); the preset sprite is the turning vortex.
class CStartPoint : public CEntity
{
public:
protected:
    // Built by CWorld::createEntity only.
    friend class CWorld;
    CStartPoint(CWorld* world, const SStartPointParms* parms);

public:
    ~CStartPoint() override;
    int getType() const override { return ET_START_POINT; }

    // The vortex of both points: each spark ring "sparks1" to "sparks4" starts
    // its "anim1" and turns backwards, one turn in 896 x i ms; the image
    // itself turns forwards once in 10 s. A ring that is missing or has no
    // "anim1" is skipped; a sprite without any ring is no vortex and is left
    // still. Nothing without a sprite.
    static void animateVortex(CWidget* sprite);
};

} // namespace Zarvoline
