// Loading a world file of 200 entities with ResourceLoader::loadWorld, next
// to TinyXML parsing the same file (read through the file system) in the
// same process, and the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "bench/bench_timing.h"
#include "core/logger.h"
#include "media/fs_manager.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"
#include "worldfiles/resource_loader.h"

namespace
{

using zvbench::median;
using zvbench::timed;

const int ENTITIES = 200;
const char* const PATH = "xml/fases/fase_bench.xml";

// Start, finish, and obstacles and entities of every shape kind, some moving.
std::string worldFile()
{
    std::string text =
        "<?xml version=\"1.0\"?>\n<world background=\"sky\">\n<options>\n<size w=\"8000\" h=\"6000\" />\n"
        "<gravity x=\"0\" y=\"10\" />\n<simulation time_factor=\"1\" initial_zoom=\"2\" />\n"
        "<name>Bench</name>\n<desc>Two hundred entities</desc>\n</options>\n<passengers>\n"
        "<passenger type=\"speedy\" limit=\"10\" />\n<passenger type=\"loop\" limit=\"3\" />\n"
        "</passengers>\n<entities>\n<start><position x=\"100\" y=\"100\" /></start>\n"
        "<finish><position x=\"7900\" y=\"100\" /></finish>\n";
    for (int i = 2; i < ENTITIES; ++i) {
        const std::string x = std::to_string(200 + (i % 20) * 380), y = std::to_string(300 + (i / 20) * 560);
        const char* kind = i % 3 == 0 ? "entity" : "obstacle";
        text += std::string("<") + kind + ">\n<position x=\"" + x + "\" y=\"" + y + "\" angle=\"" +
                std::to_string(i % 90) + "\" />\n<options mortal=\"" + (i % 7 == 0 ? "true" : "false") +
                "\" linear_damp=\"0.1\" />\n<shapes>\n<box w=\"40\" h=\"8\" density=\"" + (i % 2 ? "1" : "0") +
                "\" friction=\"0.5\" />\n<circle radius=\"12\" x=\"30\" friction=\"0.3\" />\n"
                "<polygon friction=\"0.4\"><vertex x=\"0\" y=\"0\" /><vertex x=\"20\" y=\"0\" />"
                "<vertex x=\"25\" y=\"15\" /><vertex x=\"10\" y=\"25\" /><vertex x=\"-5\" y=\"15\" /></polygon>\n"
                "</shapes>\n";
        if (i % 5 == 0)
            text += "<waypoints><point x=\"" + x + "\" y=\"" + y + "\" time=\"1\" /><point x=\"" + x + "\" y=\"" +
                    std::to_string(400 + (i / 20) * 560) + "\" time=\"2\" angle=\"45\" /></waypoints>\n";
        text += std::string("</") + kind + ">\n";
    }
    return text + "</entities>\n</world>\n";
}

std::vector<double> loadTimes;
std::vector<double> parseTimes;

void BM_TinyXmlParse(benchmark::State& state)
{
    for (auto _ : state) {
        double taken = timed([] {
            std::string text;
            QVX::FsManager::getInstance()->readString(PATH, text);
            TiXmlDocument document;
            document.Parse(text.c_str());
            benchmark::DoNotOptimize(document.RootElement());
        });
        parseTimes.push_back(taken);
        state.SetIterationTime(taken);
    }
}

void BM_LoadWorld(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Zarvoline::CWorld> world;
        double taken = timed([&] { world = Zarvoline::ResourceLoader::loadWorld("", PATH, true); });
        if (!world || world->getEntities().size() != static_cast<size_t>(ENTITIES)) {
            state.SkipWithError("the world did not load whole");
            return;
        }
        loadTimes.push_back(taken);
        state.SetIterationTime(taken);
    }
}

// Interleaved, so that both see the same machine load.
BENCHMARK(BM_TinyXmlParse)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorld)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlParse)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorld)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The points' sprite file is not there: no log lines in the timing.
    CLogger::currentLogLevel = -1;
    zvtest::TempHome home;
    home.write(PATH, worldFile());
    // One of each first: the first reads and allocations are slow for both.
    std::string text;
    QVX::FsManager::getInstance()->readString(PATH, text);
    Zarvoline::ResourceLoader::loadWorld("", PATH, true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (loadTimes.empty() || parseTimes.empty())
        return 1;
    double load = median(loadTimes), parse = median(parseTimes);
    std::printf("loadWorld %.3f ms / TinyXML parse %.3f ms for %d entities (median) = %.2f (target at most 3)\n",
                load * 1000, parse * 1000, ENTITIES, load / parse);
    return 0;
}
