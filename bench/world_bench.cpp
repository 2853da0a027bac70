// A world of 2000 track segments, the cabin and 50 small bodies stepped
// through CWorld::run, next to raw Box2D stepping the same bodies with the
// same sub-steps, in one process, and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "bench/bench_timing.h"
#include "core/logger.h"
#include "world/entity_parms.h"
#include "world/phys_world.h"
#include "world/physics_settings.h"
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
const float SEGMENT_HALF_LENGTH = 10.0f;
const float HALF_THICKNESS = 3.0f;
const float SLOPE = 0.1f;
const b2Vec2 START(300.0f, 100.0f);
const b2Vec2 FINISH(40000.0f, 100.0f);
const b2Vec2 FLOOR(2000.0f, 4900.0f);
const b2Vec2 FLOOR_HALF(1500.0f, 10.0f);

// The scene, one description for both worlds.
b2Vec2 segmentCenter(int index)
{
    float angle = std::atan(SLOPE);
    float along = (2.0f * index + 1.0f) * SEGMENT_HALF_LENGTH;
    return b2Vec2(100.0f + along * std::cos(angle), 160.0f + along * std::sin(angle));
}

b2Vec2 smallBodyPosition(int index)
{
    return b2Vec2(1000.0f + 8.0f * (index % 10), 4500.0f - 8.0f * (index / 10));
}

std::unique_ptr<CWorld> buildWorld()
{
    SWorldParams params;
    params.worldBox.lowerBound.Set(0.0f, 0.0f);
    params.worldBox.upperBound.Set(42000.0f, 5000.0f);
    auto world = std::make_unique<CWorld>(params);
    for (int t = 0; t < TRACKS; ++t) {
        SEntityParms track;
        track.type = ET_TRACK;
        for (int s = 0; s < SEGMENTS_PER_TRACK; ++s) {
            SBoxDef box;
            b2Vec2 c = segmentCenter(t * SEGMENTS_PER_TRACK + s);
            box.x = c.x;
            box.y = c.y;
            box.w = SEGMENT_HALF_LENGTH;
            box.h = HALF_THICKNESS;
            box.angle = std::atan(SLOPE);
            box.friction = 0.5f;
            track.boxes.push_back(box);
        }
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

std::vector<double> worldTimes;
std::vector<double> rawTimes;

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

// Interleaved, so that both see the same machine load.
BENCHMARK(BM_RawBox2D)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBox2D)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The cabin's sprite file is not there: no log lines in the timing.
    CLogger::currentLogLevel = -1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (worldTimes.empty() || rawTimes.empty())
        return 1;
    double world = median(worldTimes), raw = median(rawTimes);
    std::printf("world %.2f ms / raw Box2D %.2f ms per %d steps (median) = %.2f (target at most 1.2)\n", world * 1000,
                raw * 1000, STEPS, world / raw);
    return 0;
}
