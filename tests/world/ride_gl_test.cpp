#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/anim_manager.h"
#include "gui/resource_loader.h"
#include "gui/widget.h"
#include "media/frame_cache.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_images.h"
#include "tests/support/world_fixture.h"
#include "world/track.h"

using namespace Zarvoline;
using zvtest::GLWindow;

namespace
{

// A ride drawn with the game's own sprites from data/.
class RideGL : public zvtest::GuiGLTest
{
protected:
    void SetUp() override
    {
        zvtest::GuiGLTest::SetUp();
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
        SWorldParams params;
        params.gravity.Set(0, 400);
        params.worldBox.upperBound.Set(GLWindow::WIDTH, GLWindow::HEIGHT);
        world = std::make_unique<CWorld>(params);
    }

    void TearDown() override
    {
        world.reset();
        zvtest::GuiGLTest::TearDown();
    }

    CEntity* point(EEntityType type, b2Vec2 at, const char* sprite = "imagenes/vortice.xml")
    {
        SEntityParms p;
        p.type = type;
        p.solid = false;
        p.spriteFile = sprite;
        p.bodyDef.position = at;
        SCircleDef c;
        c.radius = 30;
        p.circles.push_back(c);
        return world->createEntity(&p);
    }

    void drawAll()
    {
        GLWindow::clear();
        for (const auto& entry : world->getEntities())
            entry.second->draw(0.0f);
    }

    std::unique_ptr<CWorld> world;
    zvtest::TempHome home;
};

// Quads moved on the CPU and sent in one batch land on the pixels the
// matrices of each segment gave: plain, accelerating and decelerating
// tracks at many angles, under zooms and offsets the world view uses.
TEST_F(RideGL, BatchedTracksDrawTheSamePixelsAsSegmentBySegment)
{
    STrackParms wave;
    wave.spriteFile = "imagenes/track.xml";
    for (float a = 0; a <= 12.6f; a += 0.15f)
        wave.points.push_back(b2Vec2(640 + 300 * std::cos(a) * (1 - a / 14), 500 + 380 * std::sin(a) * (1 - a / 14)));
    world->createEntity(&wave);
    const char* straights[] = {"imagenes/trackA.xml", "imagenes/trackD.xml"};
    for (int i = 0; i < 6; ++i) {
        SAccelTrackParms straight;
        straight.spriteFile = straights[i % 2];
        const b2Vec2 from(100.0f + 37.0f * i, 120.0f + 131.0f * i);
        straight.bodyDef.position = from;
        straight.points = {from, from + b2Vec2(233.0f * std::cos(1.1f * i), -97.0f * i)};
        world->createEntity(&straight);
    }
    struct View {
        float x, y, scale;
    } views[] = {{0, 0, 1}, {13.3f, -7.7f, 0.63f}, {-211.5f, -140.25f, 1.71f}, {3.5f, 2.25f, 2.97f}};
    for (const View& v : views) {
        std::vector<unsigned char> frames[2];
        for (int batched = 0; batched < 2; ++batched) {
            CTrack::st_batchedDrawing = batched == 1;
            GLWindow::clear();
            CFrameCache* cache = CFrameCache::getInstance();
            cache->pushMatrix();
            cache->translate(v.x, v.y);
            cache->scale(v.scale, v.scale);
            for (const auto& entry : world->getEntities())
                entry.second->draw(0.0f);
            cache->popMatrix();
            frames[batched] = GLWindow::readFrame();
        }
        // The two interpolate the quads' edges in their own rounding: a
        // channel a step or two apart at a few edge pixels.
        size_t differing = 0;
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            differing += frames[0][i] != frames[1][i] ? 1 : 0;
            worst = std::max(worst, std::abs(frames[0][i] - frames[1][i]));
        }
        EXPECT_LE(worst, 2) << "scale " << v.scale;
        EXPECT_GT(std::count_if(frames[0].begin(), frames[0].end(), [](unsigned char c) { return c < 128; }), 10000)
            << "the tracks show";
        EXPECT_LT(differing, frames[0].size() / 5000) << "scale " << v.scale;
    }
    CTrack::st_batchedDrawing = true;
}

} // namespace

TEST_F(RideGL, TheCabinLeavesAGreenTailOverTheTrackItRides)
{
    STrackParms slope;
    slope.spriteFile = "imagenes/track.xml";
    for (float x = 150; x <= 1150; x += 10)
        slope.points.push_back(b2Vec2(x, 300 + 0.4f * (x - 150)));
    world->createEntity(&slope);
    SAccelTrackParms push;
    push.spriteFile = "imagenes/trackA.xml";
    push.points = {b2Vec2(700, 900), b2Vec2(300, 900)};
    // Drawn leftwards: the accelerating image pointing the other way.
    EXPECT_EQ(1u, world->createEntity(&push)->getSprite()->getCurrentFrame());
    point(ET_START_POINT, b2Vec2(200, 250));
    point(ET_FINISH_POINT, b2Vec2(1100, 650));
    ASSERT_TRUE(world->play());
    for (int i = 0; i < 220; ++i)
        world->run(10);
    drawAll();
    const CTriskelion* cabin = dynamic_cast<CTriskelion*>(world->getEntity(world->getTriskelionUid()));
    ASSERT_NE(nullptr, cabin);
    ASSERT_GT(cabin->getTail().size(), 40u);
    // The youngest tail point clear of the cabin's picture: green, half faded.
    const b2Vec2 at = cabin->getBody()->GetPosition();
    b2Vec2 tail = at;
    for (auto it = cabin->getTail().rbegin(); it != cabin->getTail().rend() && (tail - at).Length() < 32; ++it)
        tail = it->position;
    ASSERT_GE((tail - at).Length(), 32.0f);
    const zvtest::Rgba behind = GLWindow::readPixel(static_cast<int>(tail.x), static_cast<int>(tail.y));
    EXPECT_TRUE(behind.g > 240 && behind.r < 200 && behind.r == behind.b) << behind;
}

namespace
{

// A rock whose sprite holds a PNG that does not decode, read by spawners.
std::unique_ptr<SEntityParms> brokenRock(const std::string&)
{
    auto rock = std::make_unique<SEntityParms>();
    rock->spriteFile = "imagenes/rota.xml";
    SCircleDef c;
    c.radius = 8;
    c.density = 1;
    rock->circles.push_back(c);
    return rock;
}

} // namespace

// An image that does not decode (a sound header, the body cut in half)
// leaves its widget without it, the rest of the sprite drawn: a rock whose
// one image it is draws nothing, static or spawned mid-ride, and the cabin
// with broken sparks draws its wheel and cabin. Said once for each sprite
// file; the ride goes on and every frame draws.
TEST_F(RideGL, AWidgetWhoseImageDoesNotDecodeIsDrawnWithoutItAndTheRideGoesOn)
{
    home.write("imagenes/rota.png", zvtest::cutPng(zvtest::pngBytes(16, 16, zvtest::RED)));
    home.write("imagenes/rota.xml",
               "<widget name='rota' w='16' h='16'><framesprite img='imagenes/rota.png'/></widget>");
    const std::string sparks = "imagenes/tren/chispas.png";
    home.write(sparks, zvtest::cutPng(zvtest::readFile(zvtest::sourcePath("data/" + sparks))));
    world->setEntityParmsReader(brokenRock);
    point(ET_START_POINT, b2Vec2(200, 250));
    point(ET_FINISH_POINT, b2Vec2(1100, 650));
    testing::internal::CaptureStderr();
    SEntityParms spawner = *brokenRock("");
    spawner.bodyDef.position.Set(600, 100);
    spawner.circles[0].density = 0;
    spawner.spawnEnabled = true;
    spawner.spawnCycle = 0.1f;
    spawner.spawnFile = "xml/rock.xml";
    world->createEntity(&spawner);
    ASSERT_TRUE(world->play());
    for (int i = 0; i < 90; ++i) {
        world->run(10);
        drawAll();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    unsigned rocks = 0;
    for (const auto& entry : world->getEntities()) {
        if (entry.second->getParms().spriteFile == "imagenes/rota.xml") {
            ++rocks;
            const CWidget* sprite = entry.second->getSprite();
            EXPECT_TRUE(sprite != nullptr && sprite->getSprite()->getImage() == nullptr);
        }
    }
    EXPECT_GE(rocks, 5u);
    EXPECT_EQ(WS_RUNNING, world->getState());
    for (const char* file : {"imagenes/rota.xml", "imagenes/tren.xml"}) {
        const size_t said = log.find(file);
        ASSERT_NE(std::string::npos, said) << file << "\n" << log;
        EXPECT_EQ(std::string::npos, log.find(file, said + 1)) << log;
    }
    for (const std::string& image : {std::string("imagenes/rota.png"), sparks})
        EXPECT_NE(std::string::npos, log.find("COGLImage:: Could not load image " + image)) << log;

    // Near the end of its hold: the cabin at almost its full size.
    CEntity* cabin = world->getEntity(world->getTriskelionUid());
    ASSERT_NE(nullptr, cabin);
    GLWindow::clear();
    cabin->draw(0.0f);
    const b2Vec2 at = cabin->getBody()->GetPosition();
    int drawn = 0;
    for (int y = -30; y < 30; ++y)
        for (int x = -30; x < 30; ++x)
            drawn += GLWindow::readPixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y) != zvtest::WHITE;
    EXPECT_GT(drawn, 1000) << "pixels of the wheel and the cabin";
}

// The shipped levels' start is a flag, not a vortex: it has no spark rings,
// so it is left upright and still while the finish's vortex turns, and the
// cabin appears on it as on any start.
TEST_F(RideGL, TheStartFlagStandsStillWhereTheCabinAppears)
{
    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    const unsigned before = manager->getNumAnimations();
    CEntity* start = point(ET_START_POINT, b2Vec2(300, 300), "imagenes/salida.xml");
    ASSERT_NE(nullptr, start->getSprite());
    EXPECT_EQ(before, manager->getNumAnimations()) << "nothing turns the flag";
    CEntity* finish = point(ET_FINISH_POINT, b2Vec2(900, 300));
    ASSERT_NE(nullptr, finish->getSprite());
    EXPECT_EQ(before + 9, manager->getNumAnimations()) << "four rings pulse and turn, the vortex turns";
    manager->run(700);
    EXPECT_EQ(0.0f, start->getSprite()->getSprite()->getRotation());
    EXPECT_GT(finish->getSprite()->getSprite()->getRotation(), 0.0f);

    // Drawn centred on the point: the flag's green cloth up and to the right
    // of the cabin's place, the pole beyond it.
    drawAll();
    const zvtest::Rgba cloth = GLWindow::readPixel(300 - 64 + 80, 300 - 64 + 30);
    EXPECT_GT(cloth.g, cloth.r + 60) << cloth;
    EXPECT_GT(cloth.g, cloth.b + 60) << cloth;

    ASSERT_TRUE(world->play());
    const b2Vec2 cabin = world->getTriskelionPos();
    EXPECT_FLOAT_EQ(300.0f, cabin.x);
    EXPECT_FLOAT_EQ(300.0f, cabin.y);
    for (int step = 0; step < 50; ++step)
        world->run(10);
    EXPECT_EQ(WS_RUNNING, world->getState());
}
