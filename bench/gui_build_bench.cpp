// Builds a widget tree of 500 widgets from a cached GUI document, and walks
// the same document with TinyXML alone (every element and attribute read),
// and prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "bench/bench_timing.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "tests/support/temp_dir.h"

namespace
{

const char* PATH = "gui/bench.xml";

// One root, 50 groups and 449 cells: 500 widgets, each cell with a parameter.
std::string screen()
{
    std::string xml = "<void name='raiz' w='1024' h='768'>\n";
    for (int g = 0; g < 50; ++g) {
        xml += "  <void name='grupo_" + std::to_string(g) + "' x='" + std::to_string(g % 5 * 200) + "' y='" +
               std::to_string(g / 5 * 70) + "' w='200' h='70' z='" + std::to_string(g) + "'>\n";
        for (int c = 0; c < (g == 49 ? 8 : 9); ++c)
            xml += "    <void name='celda_" + std::to_string(c) + "' x='" + std::to_string(c * 22) +
                   "' y='4' w='20' h='20' z='" + std::to_string(c) +
                   "' cursor='1' visible='true' bubbling='true' drawmode='stretch'>"
                   "<param name='num_level' type='int' value='" +
                   std::to_string(g * 9 + c) + "'/></void>\n";
        xml += "  </void>\n";
    }
    return xml + "</void>\n";
}

struct Scene {
    zvtest::TempHome home;
    TiXmlDocument* document = nullptr;
    unsigned widgets = 0;
};

unsigned count(CWidget* w)
{
    unsigned n = 1;
    for (unsigned i = 0; i < w->getNumWidgets(); ++i)
        n += count(w->getWidget(i));
    return n;
}

Scene& scene()
{
    static std::unique_ptr<Scene> s;
    if (!s) {
        s.reset(new Scene);
        s->home.write(PATH, screen());
        s->document = CResourceLoader::loadDocument("", PATH, true);
        WidgetTreePtr root(CResourceLoader::createGUIFromXML("", PATH));
        s->widgets = count(root.get());
    }
    return *s;
}

// Reads every attribute of every element as a number, the least any reader
// of the document does.
double walk(const TiXmlElement* element)
{
    double sum = 0;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        double value = 0;
        if (a->QueryDoubleValue(&value) == TIXML_SUCCESS)
            sum += value;
        else
            sum += static_cast<double>(a->ValueStr().size());
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
        sum += walk(child);
    return sum;
}

// Seconds to build the tree; it is deleted outside the timing.
double timeBuild()
{
    WidgetTreePtr root;
    double seconds = zvbench::timed([&root] { root.reset(CResourceLoader::createGUIFromXML("", PATH)); });
    benchmark::DoNotOptimize(root.get());
    return seconds;
}

double timeWalk(const Scene& s)
{
    double sum = 0;
    double seconds = zvbench::timed([&] { sum = walk(s.document->RootElement()); });
    benchmark::DoNotOptimize(sum);
    return seconds;
}

double st_ratio = 0;
double st_buildPerWidget = 0;
double st_walkPerWidget = 0;

void BM_BuildTree(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        state.SetIterationTime(timeBuild());
    state.SetItemsProcessed(state.iterations() * s.widgets);
}

void BM_TinyXmlWalk(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        state.SetIterationTime(timeWalk(s));
    state.SetItemsProcessed(state.iterations() * s.widgets);
}

// Both in turn, so that a busy machine slows both alike; the ratio is of the
// medians. The reported time is the build's.
void BM_BuildOverWalk(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<double> build, walked;
    zvbench::timeInTurn(
        state, timeBuild, [&s] { return timeWalk(s); }, build, walked);
    st_buildPerWidget = zvbench::median(build) / s.widgets;
    st_walkPerWidget = zvbench::median(walked) / s.widgets;
    st_ratio = zvbench::median(build) / zvbench::median(walked);
    state.counters["ratio"] = st_ratio;
}

BENCHMARK(BM_BuildTree)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinyXmlWalk)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOverWalk)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "%u widgets: build %.3f us/widget, TinyXML walk %.3f us/widget, ratio %.2f (median; target at most 3)\n",
        scene().widgets, st_buildPerWidget * 1e6, st_walkPerWidget * 1e6, st_ratio);
    return 0;
}
