/*
 * Drives a world from play to its end in fixed steps.
 */
#include "world/ride.h"

#include "world/physics_settings.h"
#include "world/world.h"

namespace Zarvoline
{

namespace Ride
{

unsigned playToEnd(CWorld& world, double limitMs)
{
    unsigned elapsedMs = 0;
    world.play();
    // The limit is tested before each step, so 25 ms can simulate 30.
    while (world.getState() == WS_RUNNING && elapsedMs < limitMs) {
        world.run(WORLD_STEP_MS);
        elapsedMs += WORLD_STEP_MS;
    }
    return elapsedMs;
}

} // namespace Ride

} // namespace Zarvoline
