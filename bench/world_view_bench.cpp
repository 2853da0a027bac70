// Draws a world of 2000 track segments and 50 entities through the world view
// in the game's 1024 x 768 window, as the frame loop draws and shows a frame
// (recorded, drawn where it changed, shown), and the same segments and
// entities as quads moved on the CPU and sent in one batch per texture,
// cleared and swapped, frame by frame in turn. The camera moves a unit every
// frame, as it follows a ride, so that every frame changes. Prints the
// median frame times and their ratio.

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
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"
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
    // The camera's scale at rest, and the frames drawn so far.
    float restScale = 1;
    unsigned frames = 0;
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
    float scaleY = 1;
    s->view->getWorldScale(s->restScale, scaleY);
    return *s;
}

// A quad of the given corners (top-left, top-right, bottom-left, bottom-right)
// as two triangles, inside a batch.
void emit(const b2Vec2 corners[4], float s1, float t1)
{
    const float tex[4][2] = {{0, 0}, {s1, 0}, {0, t1}, {s1, t1}};
    for (int i : {0, 1, 2, 2, 1, 3}) {
        glTexCoord2f(tex[i][0], tex[i][1]);
        glVertex2f(corners[i].x, corners[i].y);
    }
}

// A w x h quad centred on the origin, turned by angle and moved to at.
void emitTurned(const b2Vec2& at, float angle, float halfW, float halfH, float s1, float t1)
{
    const b2Rot r(angle);
    const b2Vec2 local[4] = {b2Vec2(-halfW, -halfH), b2Vec2(halfW, -halfH), b2Vec2(-halfW, halfH),
                             b2Vec2(halfW, halfH)};
    b2Vec2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = at + b2Mul(r, local[i]);
    emit(corners, s1, t1);
}

// The same picture the simplest fast way: the camera transform, then every
// quad moved on the CPU and sent in one batch per run of entities of one
// texture, in the order the world view draws them (overlaps come out alike).
void drawDirect(Scene& s)
{
    float sx = 0, sy = 0, ox = 0, oy = 0;
    s.view->getWorldScale(sx, sy);
    s.view->getWorldOffset(ox, oy);
    glPushMatrix();
    glTranslatef(512.0f - ox * sx, 384.0f - oy * sy, 0.0f);
    glScalef(sx, sy, 1.0f);
    COGLImage* bound = nullptr;
    float s1 = 0, t1 = 0;
    for (const auto& entry : s.world->getEntities()) {
        Zarvoline::CEntity* entity = entry.second.get();
        COGLImage* image = entity->getSprite()->getSprite()->getImage();
        if (image != bound) {
            if (bound != nullptr)
                glEnd();
            bound = image;
            s1 = image->getS1();
            t1 = image->getT1();
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(image->getTexture()));
            glBegin(GL_TRIANGLES);
        }
        const b2Vec2 p = entity->getBody()->GetPosition();
        auto* track = dynamic_cast<Zarvoline::CTrack*>(entity);
        if (track == nullptr) {
            emitTurned(p, entity->getBody()->GetAngle(), 16.0f, 16.0f, s1, t1);
            continue;
        }
        for (const Zarvoline::CTrack::SSegmentInfo& segment : track->getSegments())
            emitTurned(p + b2Vec2(segment.x, segment.y), segment.angle, segment.halfLength + 2.0f, 8.0f, s1, t1);
    }
    if (bound != nullptr)
        glEnd();
    glPopMatrix();
}

// The camera's scale a hundredth above or at its rest, in turn (as while
// it eases to a zoom): each recorded frame differs from the one before.
void moveCamera(Scene& s)
{
    const float scale = s.restScale * (++s.frames % 2 == 0 ? 1.01f : 1.0f);
    s.view->setWorldScale(scale, scale);
    s.view->animCamera(10000);
}

double g_view = 0;
double g_direct = 0;
unsigned g_viewFrames = 0;
unsigned g_viewShown = 0;

void BM_ViewOverDirect(benchmark::State& state)
{
    Scene& s = scene();
    static const bool alike = zvbench::drawsAlike(
        "world view", [&s] { s.view->draw(); }, [&s] { drawDirect(s); });
    if (!alike) {
        state.SkipWithError("the reference draws otherwise");
        return;
    }
    std::vector<double> view, direct;
    zvbench::timeInTurn(
        state,
        [&s] {
            moveCamera(s);
            return zvbench::timeFrame(
                [&s] { g_viewShown += zvbench::recordedFrame([&s] { s.view->draw(); }) ? 1 : 0; });
        },
        [&s] { return zvbench::timeFrame([&s] { zvbench::directFrame([&s] { drawDirect(s); }); }); }, view, direct);
    g_viewFrames += static_cast<unsigned>(view.size());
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
    std::printf("%u segments, %d entities, 1024 x 768, a frame drawn and shown (median): world view %.3f ms (%u of "
                "%u frames shown), batched quads %.3f ms, ratio %.3f (goal at most 1.3)\n",
                segments, ENTITIES, g_view * 1000.0, g_viewShown, g_viewFrames, g_direct * 1000.0,
                g_direct > 0 ? g_view / g_direct : 0.0);
    return 0;
}
