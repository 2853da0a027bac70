// Loading a solution file of one 1200-segment track with every other segment
// erased, against loading the same track with nothing erased, in turn in one
// process, and the ratio of the two: erased segments may cost what the file's
// longer text costs, not a rebuild of the track per erased segment.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "core/logger.h"
#include "tests/support/temp_dir.h"
#include "world/track.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

using zvbench::median;
using zvbench::timed;

using namespace Zarvoline;

const unsigned SEGMENTS = 1200;
const char* const ERASED_PATH = "erased.save";
const char* const WHOLE_PATH = "whole.save";

SWorldParams worldParams()
{
    SWorldParams params;
    params.worldBox.upperBound.Set(4000.0f, 4000.0f);
    return params;
}

// A track of SEGMENTS segments in rows of 60, saved with the given segments
// erased.
void writeSolution(const char* path, bool eraseEveryOther)
{
    CWorld world(worldParams());
    STrackParms parms;
    for (unsigned i = 0; i <= SEGMENTS; ++i)
        parms.points.push_back(b2Vec2(100.0f + 50.0f * (i % 60), 100.0f + 150.0f * (i / 60) + 20.0f * (i % 2)));
    auto* track = dynamic_cast<CTrack*>(world.createEntity(&parms));
    std::vector<unsigned> erased;
    for (unsigned i = 0; eraseEveryOther && i < SEGMENTS; i += 2)
        erased.push_back(i);
    track->setDeletedSegments(erased, true);
    ResourceLoader::saveWorldTracks(path, &world);
}

// Seconds to load the file into a new world; 0 when it did not load whole.
double load(const char* path, unsigned boxes)
{
    CWorld world(worldParams());
    const double taken = timed([&] { ResourceLoader::loadWorldTracks(path, &world); });
    if (world.getEntities().size() != 1)
        return 0;
    const auto* track = dynamic_cast<const CTrack*>(world.getEntities().begin()->second.get());
    return track && track->getSegments().size() == SEGMENTS && track->getTotalSegments() == boxes ? taken : 0;
}

std::vector<double> erasedTimes;
std::vector<double> wholeTimes;

void BM_ErasedAgainstWhole(benchmark::State& state)
{
    zvbench::timeInTurn(
        state, [] { return load(ERASED_PATH, SEGMENTS / 2); }, [] { return load(WHOLE_PATH, SEGMENTS); }, erasedTimes,
        wholeTimes);
}

BENCHMARK(BM_ErasedAgainstWhole)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The track's sprite file is not there: no log lines in the timing.
    CLogger::currentLogLevel = -1;
    zvtest::TempHome home;
    writeSolution(ERASED_PATH, true);
    writeSolution(WHOLE_PATH, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const std::vector<double>* times : {&erasedTimes, &wholeTimes})
        for (double t : *times)
            if (t == 0) {
                std::fprintf(stderr, "a solution did not load whole\n");
                return 1;
            }
    if (erasedTimes.empty())
        return 1;
    const double erased = median(erasedTimes), whole = median(wholeTimes);
    std::printf("%u segments, every other erased %.2f ms / none erased %.2f ms (median) = %.2f (target at most 1.5)\n",
                SEGMENTS, erased * 1000, whole * 1000, erased / whole);
    return 0;
}
