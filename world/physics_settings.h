#pragma once

// Tuning of the simulation world, in one place. Lengths are world units (the
// logical screen pixels of the level), times seconds unless said otherwise.

namespace Zarvoline
{

// The world advances in fixed steps of this many milliseconds, at most
// WORLD_MAX_STEPS per call of CWorld::run, so that a slow frame slows the
// simulation down instead of piling up steps.
const unsigned WORLD_STEP_MS = 10;
const unsigned WORLD_MAX_STEPS = 2;
// Passengers are scored every this many milliseconds of stepped time.
const unsigned WORLD_SCORE_PERIOD_MS = 200;
// A passenger is satisfied at this score; the world score's maximum is this
// much per passenger.
const float PASSENGER_FULL_SCORE = 100.0f;
// The slow and length kinds count only while the cabin is faster than this
// (units per second), so that a cabin at rest earns nothing.
const float PASSENGER_MOVING_SPEED = 0.5f;
// What the drawing costs the world score, taken only from the passengers'
// surplus above the maximum: per accelerating or decelerating track, and per
// segment or special track the cabin never touched.
const unsigned SCORE_SPECIAL_TRACK_COST = 15;
const unsigned SCORE_UNTOUCHED_TRACK_COST = 5;
// The levels (0-based "num_level") whose score pays those costs even without
// a surplus.
const unsigned SCORE_COSTED_LEVEL_FIRST = 2;
const unsigned SCORE_COSTED_LEVEL_LAST = 6;

// Solver iterations of one Box2D step, velocity and position alike.
const int PHYS_ITERATIONS = 10;

// Speed limits the levels are tuned for (units per second, radians per second).
const float PHYS_MAX_LINEAR_SPEED = 250.0f;
const float PHYS_MAX_ANGULAR_SPEED = 125.0f;
// Box2D moves a body at most b2_maxTranslation (2 units) per step, which caps
// the speed at 2 / step length. Every world step is cut into
// ceil(PHYS_SUBSTEPS_PER_TIME_FACTOR x time factor) equal sub-steps, which
// keeps that cap (400 units/s at time factor 1) above PHYS_MAX_LINEAR_SPEED.
const float PHYS_SUBSTEPS_PER_TIME_FACTOR = 1.25f;
// The time factors a world accepts: beyond the largest the sub-step count
// grows without bound; below the smallest the solver divides by a step so
// short that its impulses overflow (a negative factor would run it backwards).
const float PHYS_MIN_TIME_FACTOR = 0.01f;
const float PHYS_MAX_TIME_FACTOR = 100.0f;

// Shapes are created only while the broad phase holds fewer proxies than this;
// track boxes only below the second limit, which leaves room for the rest.
const int PHYS_MAX_PROXIES = 4096;
const int PHYS_MAX_TRACK_PROXIES = 2048;

// The most a drawing (the tracks of a world: drawn, loaded from a solution
// file or built by the solution writer) holds: tracks, points of all of them
// together, and erased segments. A track that rides needs a box, so no more
// tracks than track boxes; the points and erased segments leave room to
// draw, erase and draw again many times over. The reference solutions of the
// shipped levels hold at most 8 tracks, 75 points and no erased segment, and
// a solution file within these limits stays below 5 MiB.
const unsigned DRAWING_MAX_TRACKS = PHYS_MAX_TRACK_PROXIES;
const unsigned DRAWING_MAX_POINTS = 32768;
// A file lists each erased segment once, and a segment needs a point.
const unsigned DRAWING_MAX_ERASED = DRAWING_MAX_POINTS;

// Polygons of the records: vertex count, and the vertices of one Box2D piece.
const int PHYS_MAX_POLYGON_VERTICES = 16;
const int PHYS_MAX_PIECE_VERTICES = 8;
// Two vertices closer than this are one point to Box2D (it welds them).
const float PHYS_MIN_VERTEX_DISTANCE = 0.01f;
// Smallest area of a polygon piece: Box2D refuses (aborts on) a piece whose
// centroid it cannot compute.
const float PHYS_MIN_PIECE_AREA = 0.001f;
// No coordinate, extent or speed handed to Box2D may exceed this: levels are a
// few thousand units wide, and larger values overflow its bounding boxes.
const float PHYS_MAX_COORDINATE = 1.0e6f;

// A spawn that would take the entities that spawners made (standing and
// queued) past this many, or the step past this many spawns, fails the run
// instead: an entity file whose spawner spawns itself grows without bound.
// Tracks, their debris and the level's own entities do not count. The
// shipped levels stand far below both (a few dozen spawned entities, a spawn
// or two a step).
const unsigned WORLD_MAX_ENTITIES = 2000;
const unsigned WORLD_MAX_SPAWNS_PER_STEP = 100;

// Normal impulse at which a hit of the cabin on an obstacle counts as a crash.
const float WORLD_CRASH_IMPULSE = 10000.0f;

// A track lets the cabin through while the cabin's speed along the segment's
// normal (that normal has length 10) is below this: a tolerance of 1 unit/s of
// normal speed, so that a resting contact is not destroyed and re-made every
// sub-step.
const float TRACK_ONE_WAY_TOLERANCE = 10.0f;

// The finish point pulls a captured cabin into its centre over this many
// milliseconds, spinning it at FINISH_SPIN radians per second.
const int FINISH_CAPTURE_MS = 2000;
const float FINISH_SPIN = 3.0f;

// The cabin is held at the start point, spinning and growing, until its hold
// timer passes CABIN_HOLD_MS - 1; a deadly contact fails the run once the
// dying timer passes CABIN_DYING_MS - 1.
const unsigned CABIN_HOLD_MS = 1000;
const float CABIN_HOLD_SPIN = 3.0f;
const unsigned CABIN_DYING_MS = 1000;
// The cabin counts as on rails this long after its last track contact, and
// as upside down this long after its last contact with a segment whose normal
// points down the screen.
const unsigned CABIN_RAILS_MS = 100;
const unsigned CABIN_INVERTED_MS = 200;
// Life of a tail point, and the tail's half width at a new point.
const int CABIN_TAIL_LIFE_MS = 500;
const float CABIN_TAIL_HALF_WIDTH = 22.0f;

// Drawn polylines keep a point only this far (squared) from the last kept
// one: about 44.7 units, which keeps the number of boxes and proxies low.
const float TRACK_MIN_SQUARED_DISTANCE = 2000.0f;
// Length of a segment's riding-side normal.
const float TRACK_NORMAL_LENGTH = 10.0f;
// A touched segment breaks after breakage x its half length milliseconds, at
// most this many.
const unsigned TRACK_MAX_BREAK_MS = 2500;
// Debris of a broken segment: density of its box and its fade-out.
const float DEBRIS_DENSITY = 3.0f;
const unsigned DEBRIS_FADE_MS = 1000;
// The game's random generator (the C library's) is seeded with this as a run
// starts, unless the world is given another seed, so that the same drawing
// gives the same ride.
const unsigned WORLD_RANDOM_SEED = 1;
// A braking track multiplies the cabin's speed by 1 - ms x factor / this.
const float ACCEL_BRAKE_MS = 250.0f;

// Point and rectangle queries return at most this many shapes.
const int WORLD_QUERY_MAX_SHAPES = 1024;
// Half size of the box around a queried point.
const float WORLD_POINT_QUERY_MARGIN = 0.1f;

} // namespace Zarvoline
