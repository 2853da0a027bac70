// Draws a world of 2000 track segments and 50 entities through the world view
// at 1024 x 768, and the same segments and entities as bare immediate-mode
// quads, frame by frame in turn; prints the median frame times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <GL/glew.h>

#include "bench/bench_timing.h"
#include "bench/bench_window.h"
#include "gui/resource_loader.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "media/sprite.h"
#include "play/world_view.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"
#include "world/angles.h"
#include "world/entity.h"
#include "world/track.h"
#include "world/world.h"

namespace
{

const int TRACKS = 40;
const int SEGMENTS_PER_TRACK = 50;
const int ENTITIES = 50;

struct Scene {
    zvtest::TempHome home;
    std::unique_ptr<Zarvoline::CWorld> world;
    std::unique_ptr<Zarvoline::CWorldView> view;
};

Scene& scene()
{
    static std::unique_ptr<Scene> s;
    if (s)
        return *s;
    s.reset(new Scene);
    s->home.write("track.png", zvtest::pngBytes(8, 16, zvtest::BLUE));
    s->home.write("ball.png", zvtest::quadrantPng(32, 32, zvtest::RED, zvtest::GREEN, zvtest::BLUE, zvtest::YELLOW));
    s->home.write("imagenes/track.xml",
                  R"(<widget name="track" w="64" h="16" drawmode="stretch"><framesprite img="track.png"/></widget>)");
    s->home.write("ball.xml", R"(<widget name="ball" w="32" h="32"><framesprite img="ball.png"/></widget>)");

    Zarvoline::SWorldParams params;
    params.worldBox.lowerBound.Set(0.0f, 0.0f);
    params.worldBox.upperBound.Set(2048.0f, 1536.0f);
    s->world = std::make_unique<Zarvoline::CWorld>(params);
    // Zig-zags of 50 segments, points 47 apart (beyond the track's thinning).
    for (int k = 0; k < TRACKS; ++k) {
        Zarvoline::STrackParms track;
        track.spriteFile = "imagenes/track.xml";
        const float y = 40.0f + 36.0f * static_cast<float>(k);
        track.bodyDef.position.Set(100.0f, y);
        for (int i = 0; i <= SEGMENTS_PER_TRACK; ++i)
            track.points.push_back(b2Vec2(100.0f + 36.0f * static_cast<float>(i), y + (i % 2 == 0 ? 0.0f : 30.0f)));
        s->world->createEntity(&track);
    }
    for (int i = 0; i < ENTITIES; ++i) {
        Zarvoline::SEntityParms ball;
        ball.spriteFile = "ball.xml";
        ball.bodyDef.position.Set(60.0f + 39.0f * static_cast<float>(i), 1500.0f - 17.0f * static_cast<float>(i % 7));
        ball.bodyDef.angle = 0.1f * static_cast<float>(i);
        ball.circles.push_back(Zarvoline::SCircleDef());
        s->world->createEntity(&ball);
    }
    s->view = std::make_unique<Zarvoline::CWorldView>(QVX::CRect(0, 0, 1024, 768), nullptr, 0, nullptr);
    s->view->setWorld(s->world.get());
    s->view->animCamera(10000);
    return *s;
}

void quad(float x0, float y0, float x1, float y1, float s1, float t1)
{
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(0, t1);
    glVertex2f(x0, y1);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glEnd();
}

// The same picture without the view, the entities and the widgets: the
// camera transform, then per segment and per entity bind, push, translate,
// rotate, one quad, pop.
void drawDirect(Scene& s)
{
    float sx = 0, sy = 0, ox = 0, oy = 0;
    s.view->getWorldScale(sx, sy);
    s.view->getWorldOffset(ox, oy);
    glEnable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    glPushMatrix();
    glTranslatef(512.0f - ox * sx, 384.0f - oy * sy, 0.0f);
    glScalef(sx, sy, 1.0f);
    for (const auto& entry : s.world->getEntities()) {
        Zarvoline::CEntity* entity = entry.second.get();
        COGLImage* image = entity->getSprite()->getSprite()->getImage();
        const b2Vec2 p = entity->getBody()->GetPosition();
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(image->getTexture()));
        auto* track = dynamic_cast<Zarvoline::CTrack*>(entity);
        if (track == nullptr) {
            glPushMatrix();
            glTranslatef(p.x, p.y, 0.0f);
            glRotatef(entity->getBody()->GetAngle() * Zarvoline::DEGREES_PER_RADIAN, 0.0f, 0.0f, 1.0f);
            quad(-16.0f, -16.0f, 16.0f, 16.0f, image->getS1(), image->getT1());
            glPopMatrix();
            continue;
        }
        for (const Zarvoline::CTrack::SSegmentInfo& segment : track->getSegments()) {
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(image->getTexture()));
            glPushMatrix();
            glTranslatef(p.x + segment.x, p.y + segment.y, 0.0f);
            glRotatef(segment.angle * Zarvoline::DEGREES_PER_RADIAN, 0.0f, 0.0f, 1.0f);
            const float reach = segment.halfLength + 2.0f;
            quad(-reach, -8.0f, reach, 8.0f, image->getS1(), image->getT1());
            glPopMatrix();
        }
    }
    glPopMatrix();
}

double g_view = 0;
double g_direct = 0;

void BM_ViewOverDirect(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<double> view, direct;
    zvbench::timeInTurn(
        state, [&s] { return zvbench::timeFrame([&s] { s.view->draw(); }); },
        [&s] { return zvbench::timeFrame([&s] { drawDirect(s); }); }, view, direct);
    g_view = zvbench::median(view);
    g_direct = zvbench::median(direct);
    state.counters["ratio"] = g_view / g_direct;
}

BENCHMARK(BM_ViewOverDirect)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (!zvbench::runInWindow(&argc, argv))
        return 1;
    Scene& s = scene();
    unsigned segments = 0;
    for (const auto& entry : s.world->getEntities())
        if (auto* track = dynamic_cast<Zarvoline::CTrack*>(entry.second.get()))
            segments += track->getTotalSegments();
    std::printf("%u segments, %d entities, 1024 x 768: world view %.3f ms per frame, bare quads %.3f ms, "
                "ratio %.3f (target at most 1.5)\n",
                segments, ENTITIES, g_view * 1000.0, g_direct * 1000.0, g_direct > 0 ? g_view / g_direct : 0.0);
    return 0;
}
