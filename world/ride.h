#pragma once

namespace Zarvoline
{

class CWorld;

// A ride played to its end without a window, as the level runner and the
// tests play levels: the world's steps of WORLD_STEP_MS, one at a time.
namespace Ride
{

// The simulated time a ride is given unless told otherwise: two minutes.
const double DEFAULT_LIMIT_MS = 120000.0;

// Starts the world (it must be editing, with a start and a finish point) and
// steps it until it stops running or limitMs of simulated time have passed;
// returns the milliseconds simulated. Throws what CWorld::play throws.
unsigned playToEnd(CWorld& world, double limitMs);

} // namespace Ride

} // namespace Zarvoline
