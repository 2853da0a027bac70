/*
 * Starts the turning of a start point's sprite as the entity is built, by handing animations to
 * the shared animation manager.
 */
#include "world/start_point.h"

#include <string>

#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/rotate_anim.h"
#include "gui/widget.h"

namespace Zarvoline
{

namespace
{

const int VORTEX_RINGS = 4;
const unsigned VORTEX_RING_TURN_MS = 896;
const unsigned VORTEX_TURN_MS = 10000;

} // namespace

CStartPoint::CStartPoint(CWorld* world, const SStartPointParms* parms) : CEntity(world, parms)
{
    animateVortex(getSprite());
}

CStartPoint::~CStartPoint() = default;

void CStartPoint::animateVortex(CWidget* sprite)
{
    if (!sprite)
        return;
    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    bool vortex = false;
    for (int i = 1; i <= VORTEX_RINGS; ++i) {
        CWidget* ring = sprite->getWidgetRecursive("sparks" + std::to_string(i));
        // Noted before the "anim1" check, so a ring that is skipped for lacking it still makes the
        // whole sprite turn.
        vortex = vortex || ring != nullptr;
        IAnimation* pulse = nullptr;
        if (!ring || !ring->getDataStore().get<IAnimation*>("anim1", pulse) || !pulse)
            continue;
        manager->addAnimation(*pulse);
        // The turn time grows with i: 896, 1792, 2688 and 3584 ms, so the rings turn at different
        // speeds.
        manager->addAnimation(CRotateAnim(ring, 0, -360, VORTEX_RING_TURN_MS * i, true));
    }
    // A picture that is no vortex (the start's flag) stands upright.
    if (vortex)
        manager->addAnimation(CRotateAnim(sprite, 0, 360, VORTEX_TURN_MS, true));
}

} // namespace Zarvoline
