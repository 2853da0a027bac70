// Draws N textured sprites through CSprite as the frame loop draws and shows
// a frame (recorded, drawn where it changed, shown), and the same N quads
// the simplest fast way (turned on the CPU, one batch, cleared and
// swapped), frame by frame in turn in the game's 1024 x 768 window. Every
// sprite turns a degree a frame, so that every frame changes. Prints the
// ratio of the median frames.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <GL/glew.h>

#include "bench/bench_timing.h"
#include "bench/bench_window.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "media/sprite.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"

namespace
{

struct Placement {
    float x, y, angle;
};

struct Scene {
    zvtest::TempHome home;
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<Placement> places;
    COGLImage* image = nullptr;
    // Degrees every sprite has turned.
    float turn = 0;
};

Scene& scene(int n)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& s = scenes[n];
    if (!s) {
        s.reset(new Scene);
        s->home.write("bench.png",
                      zvtest::quadrantPng(32, 32, zvtest::RED, zvtest::GREEN, zvtest::BLUE, zvtest::YELLOW));
        for (int i = 0; i < n; ++i) {
            Placement p = {static_cast<float>((i * 37) % (zvbench::WINDOW_WIDTH - 32)),
                           static_cast<float>((i * 53) % (zvbench::WINDOW_HEIGHT - 32)),
                           static_cast<float>((i * 29) % 360)};
            s->places.push_back(p);
            auto sprite = std::make_unique<CSprite>();
            sprite->cargar("bench.png", true, true);
            sprite->setPosicion(p.x, p.y);
            s->sprites.push_back(std::move(sprite));
        }
        s->image = s->sprites.front()->getImage();
    }
    return *s;
}

void drawSprites(Scene& s)
{
    for (size_t i = 0; i < s.sprites.size(); ++i) {
        s.sprites[i]->setRotation(s.places[i].angle + s.turn);
        s.sprites[i]->draw();
    }
}

// The same quads the simplest fast way: one bind, each quad turned about
// its centre on the CPU, all of them in one batch.
void drawDirect(Scene& s)
{
    const float hw = s.image->getWidth() / 2, hh = s.image->getHeight() / 2;
    const float s1 = s.image->getS1(), t1 = s.image->getT1();
    const float tex[4][2] = {{0, 0}, {s1, 0}, {0, t1}, {s1, t1}};
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.image->getTexture()));
    glBegin(GL_TRIANGLES);
    for (const Placement& p : s.places) {
        // Clockwise on screen, as glRotatef(angle, 0, 0, -1).
        const float radians = (p.angle + s.turn) * static_cast<float>(M_PI / 180.0);
        const float c = std::cos(radians), sn = std::sin(radians);
        for (int i : {0, 1, 2, 2, 1, 3}) {
            glTexCoord2f(tex[i][0], tex[i][1]);
            glVertex2f(p.x + hw + c * local[i][0] + sn * local[i][1], p.y + hh - sn * local[i][0] + c * local[i][1]);
        }
    }
    glEnd();
}

struct SResult {
    double sprite = 0, direct = 0;
    unsigned frames = 0, shown = 0;
};
std::map<int, SResult> g_results;

// Both paths frame by frame in turn, so that a busy machine slows both
// alike; the ratio is of the median frames. The reported time is the
// sprite path's.
void BM_SpriteOverDirect(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Scene& s = scene(n);
    SResult& r = g_results[n];
    if (!zvbench::drawsAlike(
            "sprites", [&] { drawSprites(s); }, [&] { drawDirect(s); })) {
        state.SkipWithError("the reference draws otherwise");
        return;
    }
    std::vector<double> sprite, direct;
    zvbench::timeInTurn(
        state,
        [&] {
            s.turn += 1;
            return zvbench::timeFrame([&] { r.shown += zvbench::recordedFrame([&] { drawSprites(s); }) ? 1 : 0; });
        },
        [&] { return zvbench::timeFrame([&] { zvbench::directFrame([&] { drawDirect(s); }); }); }, sprite, direct);
    r.frames += static_cast<unsigned>(sprite.size());
    r.sprite = zvbench::median(sprite);
    r.direct = zvbench::median(direct);
    state.counters["ratio"] = r.sprite / r.direct;
}

BENCHMARK(BM_SpriteOverDirect)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::runInWindow(&argc, argv))
        return 1;
    for (const auto& item : g_results)
        std::printf("N = %d, a frame drawn and shown (median): CSprite %.3f ms (%u of %u frames shown) / batched "
                    "OpenGL %.3f ms = %.3f (goal at most 1.3 for N = 1000)\n",
                    item.first, item.second.sprite * 1000, item.second.shown, item.second.frames,
                    item.second.direct * 1000, item.second.sprite / item.second.direct);
    return 0;
}
