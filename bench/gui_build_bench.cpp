// Builds a widget tree of 500 widgets from a cached GUI document, and the
// same tree done the plain way: each element of the document read with
// TinyXML into a node holding what the widget holds (name, geometry, flags,
// parameters, children by name); prints the ratio of the two against the goal.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

const double GOAL = 1.3;

// What a widget of the document holds, read the simplest fast way.
struct SPlainNode {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0, z = 0;
    unsigned cursor = 0;
    bool visible = true, bubbling = false;
    bool stretch = false;
    std::map<std::string, int> params;
    std::vector<std::unique_ptr<SPlainNode>> children;
    // Children by name, one each, as a widget finds them.
    std::map<std::string, SPlainNode*> byName;
};

std::unique_ptr<SPlainNode> plainNode(const TiXmlElement* element)
{
    std::unique_ptr<SPlainNode> node(new SPlainNode);
    const struct {
        const char* name;
        int* field;
    } numbers[] = {{"x", &node->x}, {"y", &node->y}, {"w", &node->w}, {"h", &node->h}, {"z", &node->z}};
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        const char* name = a->Name();
        const char* value = a->Value();
        if (std::strcmp(name, "name") == 0)
            node->name = value;
        else if (std::strcmp(name, "cursor") == 0)
            node->cursor = static_cast<unsigned>(std::strtol(value, nullptr, 10));
        else if (std::strcmp(name, "visible") == 0)
            node->visible = std::strcmp(value, "true") == 0;
        else if (std::strcmp(name, "bubbling") == 0)
            node->bubbling = std::strcmp(value, "true") == 0;
        else if (std::strcmp(name, "drawmode") == 0)
            node->stretch = strcasecmp(value, "stretch") == 0;
        for (const auto& n : numbers) {
            if (std::strcmp(name, n.name) == 0)
                *n.field = static_cast<int>(std::strtol(value, nullptr, 10));
        }
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (child->ValueStr() == "param") {
            const char* name = child->Attribute("name");
            const char* value = child->Attribute("value");
            if (name != nullptr && value != nullptr)
                node->params[name] = static_cast<int>(std::strtol(value, nullptr, 10));
        } else {
            std::unique_ptr<SPlainNode> built = plainNode(child);
            if (node->byName.emplace(built->name, built.get()).second)
                node->children.push_back(std::move(built));
        }
    }
    return node;
}

// Seconds to build the tree; it is deleted outside the timing.
double timeBuild()
{
    WidgetTreePtr root;
    double seconds = zvbench::timed([&root] { root.reset(CResourceLoader::createGUIFromXML("", PATH)); });
    benchmark::DoNotOptimize(root.get());
    return seconds;
}

// Seconds to build the plain tree; it is deleted outside the timing.
double timePlain(const Scene& s)
{
    std::unique_ptr<SPlainNode> root;
    double seconds = zvbench::timed([&] { root = plainNode(s.document->RootElement()); });
    benchmark::DoNotOptimize(root.get());
    return seconds;
}

double st_ratio = 0;
double st_buildPerWidget = 0;
double st_plainPerWidget = 0;

void BM_BuildTree(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        state.SetIterationTime(timeBuild());
    state.SetItemsProcessed(state.iterations() * s.widgets);
}

void BM_PlainTree(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        state.SetIterationTime(timePlain(s));
    state.SetItemsProcessed(state.iterations() * s.widgets);
}

// Both in turn, so that a busy machine slows both alike; the ratio is of the
// medians. The reported time is the build's.
void BM_BuildOverPlain(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<double> build, plain;
    zvbench::timeInTurn(
        state, timeBuild, [&s] { return timePlain(s); }, build, plain);
    st_buildPerWidget = zvbench::median(build) / s.widgets;
    st_plainPerWidget = zvbench::median(plain) / s.widgets;
    st_ratio = zvbench::median(build) / zvbench::median(plain);
    state.counters["ratio"] = st_ratio;
}

BENCHMARK(BM_BuildTree)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTree)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOverPlain)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("%u widgets: build %.3f us/widget, plain tree %.3f us/widget, ratio %.2f (median; goal at most %.1f)\n",
                scene().widgets, st_buildPerWidget * 1e6, st_plainPerWidget * 1e6, st_ratio, GOAL);
    return 0;
}
