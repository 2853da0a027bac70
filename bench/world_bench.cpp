// A world of 2000 track segments, the cabin and 50 small bodies stepped
// through CWorld::run, next to raw Box2D stepping the same bodies with the
// same sub-steps, in one process, and the ratio of the two. Then a whole
// ride: the cabin down a drawn track of 1000 segments to the finish, every
// segment breaking behind it, and the simulated seconds it rides per second
// of wall time. Last, the cabin dropped on 1000 segments drawn back and forth
// over one spot against the cabin riding 1000 segments drawn down a slope,
// each touching and breaking every segment.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "bench/bench_timing.h"
#include "core/logger.h"
#include "world/entity_parms.h"
#include "world/phys_world.h"
#include "world/physics_settings.h"
#include "world/track.h"
#include "world/world.h"

namespace
{

using zvbench::median;
using zvbench::timed;

using namespace Zarvoline;

const int TRACKS = 20;
const int SEGMENTS_PER_TRACK = 100;
const int SMALL_BODIES = 50;
const int STEPS = 1000;
// Drawn points closer than about 44.7 units are thinned away.
const float SEGMENT_HALF_LENGTH = 25.0f;
const float HALF_THICKNESS = 3.0f;
const float SLOPE = 0.04f;
const b2Vec2 START(300.0f, 100.0f);
const b2Vec2 FINISH(101000.0f, 100.0f);
const b2Vec2 FLOOR(2000.0f, 4900.0f);
const b2Vec2 FLOOR_HALF(1500.0f, 10.0f);

// The scene, one description for both worlds.
b2Vec2 segmentCenter(int index)
{
    float angle = std::atan(SLOPE);
    float along = (2.0f * index + 1.0f) * SEGMENT_HALF_LENGTH;
    return b2Vec2(100.0f + along * std::cos(angle), 160.0f + along * std::sin(angle));
}

// The points of a drawn track whose segments are segmentCenter(first ...).
std::vector<b2Vec2> segmentPoints(int first, int count)
{
    float angle = std::atan(SLOPE);
    b2Vec2 along(SEGMENT_HALF_LENGTH * std::cos(angle), SEGMENT_HALF_LENGTH * std::sin(angle));
    std::vector<b2Vec2> points(1, segmentCenter(first) - along);
    for (int s = 0; s < count; ++s)
        points.push_back(segmentCenter(first + s) + along);
    return points;
}

b2Vec2 smallBodyPosition(int index)
{
    return b2Vec2(1000.0f + 8.0f * (index % 10), 4500.0f - 8.0f * (index / 10));
}

std::unique_ptr<CWorld> buildWorld()
{
    SWorldParams params;
    params.worldBox.lowerBound.Set(0.0f, 0.0f);
    params.worldBox.upperBound.Set(102000.0f, 5000.0f);
    auto world = std::make_unique<CWorld>(params);
    for (int t = 0; t < TRACKS; ++t) {
        STrackParms track;
        track.points = segmentPoints(t * SEGMENTS_PER_TRACK, SEGMENTS_PER_TRACK);
        world->createEntity(&track);
    }
    for (int kind : {ET_START_POINT, ET_FINISH_POINT}) {
        SEntityParms point;
        point.type = static_cast<EEntityType>(kind);
        point.solid = false;
        point.bodyDef.position = kind == ET_START_POINT ? START : FINISH;
        SCircleDef circle;
        circle.radius = 30.0f;
        point.circles.push_back(circle);
        world->createEntity(&point);
    }
    SEntityParms floor;
    floor.bodyDef.position = FLOOR;
    SBoxDef box;
    box.w = FLOOR_HALF.x;
    box.h = FLOOR_HALF.y;
    box.friction = 0.5f;
    floor.boxes.push_back(box);
    world->createEntity(&floor);
    for (int i = 0; i < SMALL_BODIES; ++i) {
        SEntityParms small;
        small.bodyDef.position = smallBodyPosition(i);
        SCircleDef circle;
        circle.radius = 3.0f;
        circle.density = 1.0f;
        small.circles.push_back(circle);
        world->createEntity(&small);
    }
    world->play();
    return world;
}

// Raw Box2D: the same bodies; collision bits stand for the world's kind table.
const uint16 ENTITY = 1, TRACK = 2, CABIN = 4, POINT = 8;

b2Fixture* addFixture(b2Body* body, const b2Shape& shape, float density, float friction, uint16 category, uint16 mask,
                      bool sensor = false)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.isSensor = sensor;
    def.filter.categoryBits = category;
    def.filter.maskBits = mask;
    return body->CreateFixture(&def);
}

std::unique_ptr<b2World> buildRaw()
{
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, 10.0f));
    world->SetContinuousPhysics(false);
    b2BodyDef staticDef;
    for (int t = 0; t < TRACKS; ++t) {
        b2Body* body = world->CreateBody(&staticDef);
        for (int s = 0; s < SEGMENTS_PER_TRACK; ++s) {
            b2PolygonShape box;
            box.SetAsBox(SEGMENT_HALF_LENGTH, HALF_THICKNESS, segmentCenter(t * SEGMENTS_PER_TRACK + s),
                         std::atan(SLOPE));
            addFixture(body, box, 0.0f, 0.5f, TRACK, CABIN | POINT);
        }
    }
    for (b2Vec2 at : {START, FINISH}) {
        staticDef.position = at;
        b2CircleShape circle;
        circle.m_radius = 30.0f;
        addFixture(world->CreateBody(&staticDef), circle, 0.0f, 0.2f, POINT, 0xFFFF, true);
    }
    staticDef.position = FLOOR;
    b2PolygonShape floor;
    floor.SetAsBox(FLOOR_HALF.x, FLOOR_HALF.y);
    addFixture(world->CreateBody(&staticDef), floor, 0.0f, 0.5f, ENTITY, ENTITY | CABIN | POINT);
    b2BodyDef dynamicDef;
    dynamicDef.type = b2_dynamicBody;
    for (int i = 0; i < SMALL_BODIES; ++i) {
        dynamicDef.position = smallBodyPosition(i);
        b2CircleShape circle;
        circle.m_radius = 3.0f;
        addFixture(world->CreateBody(&dynamicDef), circle, 1.0f, 0.2f, ENTITY, ENTITY | CABIN | POINT);
    }
    dynamicDef.position = START;
    b2CircleShape cabin;
    cabin.m_radius = 25.0f;
    addFixture(world->CreateBody(&dynamicDef), cabin, 1.0f, 0.3f, CABIN, 0xFFFF);
    return world;
}

// The rides: RIDE_SEGMENTS segments of RIDE_SEGMENT_LENGTH across, dropping
// RIDE_DROP each, in a world box that holds them all. Every segment the cabin
// touches breaks RIDE_BREAK_MS later into debris that falls to the bottom of
// the box.
const int RIDE_SEGMENTS = 1000;
const float RIDE_SEGMENT_LENGTH = 50.0f;
// Steep enough that the cabin leaves each segment before it breaks.
const float RIDE_DROP = 30.0f;
const b2Vec2 RIDE_ORIGIN(100.0f, 300.0f);
// A pile: the same number of segments drawn back and forth over one spot.
const b2Vec2 PILE_LEFT(400.0f, 500.0f);
const float PILE_WIDTH = 60.0f;
const int PILE_STEPS = 500;

// The points of the slope down to the right.
std::vector<b2Vec2> slopePoints()
{
    std::vector<b2Vec2> points;
    for (int i = 0; i <= RIDE_SEGMENTS; ++i)
        points.push_back(RIDE_ORIGIN + b2Vec2(RIDE_SEGMENT_LENGTH * i, RIDE_DROP * i));
    return points;
}

// The points of the pile: left, right, left, ...
std::vector<b2Vec2> pilePoints()
{
    std::vector<b2Vec2> points;
    for (int i = 0; i <= RIDE_SEGMENTS; ++i)
        points.push_back(PILE_LEFT + b2Vec2(i % 2 ? PILE_WIDTH : 0.0f, 0.0f));
    return points;
}

// A running world with the track and the start and finish points.
std::unique_ptr<CWorld> buildRide(const std::vector<b2Vec2>& points, b2Vec2 start, b2Vec2 finish)
{
    SWorldParams params;
    params.gravity.Set(0.0f, 100.0f);
    params.worldBox.lowerBound.Set(0.0f, 0.0f);
    params.worldBox.upperBound.Set(RIDE_SEGMENTS * RIDE_SEGMENT_LENGTH + 400.0f, RIDE_SEGMENTS * RIDE_DROP + 1000.0f);
    auto world = std::make_unique<CWorld>(params);
    STrackParms track;
    track.points = points;
    world->createEntity(&track);
    for (int kind : {ET_START_POINT, ET_FINISH_POINT}) {
        SEntityParms point;
        point.type = static_cast<EEntityType>(kind);
        point.solid = false;
        point.bodyDef.position = kind == ET_START_POINT ? start : finish;
        SCircleDef circle;
        circle.radius = 30.0f;
        point.circles.push_back(circle);
        world->createEntity(&point);
    }
    world->play();
    return world;
}

// The whole slope: the finish point riding height over its second last point.
std::unique_ptr<CWorld> buildSlopeRide()
{
    const std::vector<b2Vec2> points = slopePoints();
    return buildRide(points, b2Vec2(120.0f, 250.0f), points[RIDE_SEGMENTS - 2] - b2Vec2(0.0f, 28.0f));
}

// The segments of the world's track the cabin touched.
unsigned touchedSegments(const CWorld& world)
{
    unsigned touched = 0;
    for (const auto& entry : world.getEntities())
        if (const auto* track = dynamic_cast<const CTrack*>(entry.second.get()))
            touched += track->getTouchedCount();
    return touched;
}

// Seconds of CPU time this thread has used.
double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

std::vector<double> worldTimes;
std::vector<double> rawTimes;
std::vector<double> rideRates;
std::vector<double> rideCpuRates;
std::vector<double> pileTimes;
std::vector<double> slopeTimes;

void BM_RawBox2D(benchmark::State& state)
{
    const int subSteps = CPhysWorld::subSteps(1.0f);
    const float h = 0.01f / static_cast<float>(subSteps);
    for (auto _ : state) {
        std::unique_ptr<b2World> world = buildRaw();
        double taken = timed([&] {
            for (int i = 0; i < STEPS; ++i)
                for (int s = 0; s < subSteps; ++s)
                    world->Step(h, PHYS_ITERATIONS, PHYS_ITERATIONS);
        });
        rawTimes.push_back(taken);
        state.SetIterationTime(taken);
    }
}

void BM_World(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<CWorld> world = buildWorld();
        double taken = timed([&] {
            for (int i = 0; i < STEPS; ++i)
                world->run(WORLD_STEP_MS);
        });
        if (world->getState() != WS_RUNNING) {
            state.SkipWithError("the run ended early");
            return;
        }
        worldTimes.push_back(taken);
        state.SetIterationTime(taken);
    }
}

// Steps the world until the run ends; false unless it was won with at
// least minTouched segments touched.
bool rideToTheEnd(CWorld& world, unsigned minTouched, int& steps)
{
    steps = 0;
    while (world.getState() == WS_RUNNING && steps < 100000) {
        world.run(WORLD_STEP_MS);
        ++steps;
    }
    return world.getState() == WS_SUCCESS && touchedSegments(world) >= minTouched;
}

void BM_Ride(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<CWorld> world = buildSlopeRide();
        int steps = 0;
        bool won = false;
        const double cpuStart = threadSeconds();
        double taken = timed([&] { won = rideToTheEnd(*world, RIDE_SEGMENTS * 9 / 10, steps); });
        const double cpu = threadSeconds() - cpuStart;
        if (!won) {
            state.SkipWithError("the cabin did not ride the track to the finish");
            return;
        }
        const double simulated = steps * WORLD_STEP_MS / 1000.0;
        rideRates.push_back(simulated / taken);
        rideCpuRates.push_back(simulated / cpu);
        state.counters["simulated_s"] = simulated;
        state.SetIterationTime(taken);
    }
}

// The cabin dropped on the pile for PILE_STEPS steps, touching every segment,
// which all break and fall; against the whole ride down the slope of as many
// segments, touching and breaking them all too. In turn, as many times each.
void BM_PileAgainstSlope(benchmark::State& state)
{
    bool failed = false;
    zvbench::timeInTurn(
        state,
        [&] {
            std::unique_ptr<CWorld> world =
                buildRide(pilePoints(), PILE_LEFT + b2Vec2(PILE_WIDTH / 2, -200.0f), b2Vec2(5000, 300));
            const double taken = timed([&] {
                for (int i = 0; i < PILE_STEPS; ++i)
                    world->run(WORLD_STEP_MS);
            });
            failed = failed || touchedSegments(*world) < RIDE_SEGMENTS;
            return taken;
        },
        [&] {
            std::unique_ptr<CWorld> world = buildSlopeRide();
            int steps = 0;
            bool won = false;
            const double taken = timed([&] { won = rideToTheEnd(*world, RIDE_SEGMENTS * 9 / 10, steps); });
            failed = failed || !won;
            return taken;
        },
        pileTimes, slopeTimes);
    if (failed)
        state.SkipWithError("the cabin did not touch every segment of the pile or ride the slope");
}

// Interleaved, so that both see the same machine load.
BENCHMARK(BM_RawBox2D)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBox2D)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ride)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileAgainstSlope)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The cabin's sprite file is not there: no log lines in the timing.
    CLogger::currentLogLevel = -1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (worldTimes.empty() || rawTimes.empty() || rideRates.empty() || pileTimes.empty())
        return 1;
    double world = median(worldTimes), raw = median(rawTimes);
    std::printf("world %.2f ms / raw Box2D %.2f ms per %d steps (median) = %.2f (target at most 1.2)\n", world * 1000,
                raw * 1000, STEPS, world / raw);
    std::printf("ride of %d breaking segments: %.0f simulated seconds per wall second, %.0f per CPU second (median; "
                "target at least 50)\n",
                RIDE_SEGMENTS, median(rideRates), median(rideCpuRates));
    double pile = median(pileTimes), slope = median(slopeTimes);
    std::printf("%d segments touched and broken: drawn over one spot %.0f ms / down a slope %.0f ms (median) = %.2f "
                "(target at most 1.5)\n",
                RIDE_SEGMENTS, pile * 1000, slope * 1000, pile / slope);
    return 0;
}
