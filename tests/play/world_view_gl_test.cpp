#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "gui/anim_manager.h"
#include "gui/mouse_state.h"
#include "gui/resource_loader.h"
#include "gui/widget_tree.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "play/world_view.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/temp_dir.h"
#include "world/entity.h"
#include "world/entity_parms.h"
#include "world/world.h"

using Zarvoline::CWorldView;

namespace
{

Zarvoline::SWorldParams worldParams(float w, float h, const std::string& background)
{
    Zarvoline::SWorldParams p;
    p.background = background;
    p.gravity.Set(0.0f, 10.0f);
    p.worldBox.lowerBound.Set(0.0f, 0.0f);
    p.worldBox.upperBound.Set(w, h);
    return p;
}

// A 1024 x 768 view at the window's origin, scale 1, over a world of the
// given size; the home is set up by each test.
class WorldViewGL : public zvtest::GuiGLTest
{
protected:
    void SetUp() override
    {
        zvtest::GuiGLTest::SetUp();
        zvtest::heldPointer = zvtest::SHeldPointer();
        CMouseState::setSource(&zvtest::heldPointerState);
    }
    void TearDown() override
    {
        CAnimManagerNG::getInstance()->deleteAll();
        view.reset();
        world.reset();
        CMouseState::setSource(nullptr);
        zvtest::GuiGLTest::TearDown();
    }

    void attach(float w, float h, const std::string& background)
    {
        world = std::make_unique<Zarvoline::CWorld>(worldParams(w, h, background));
        view.reset(new CWorldView(QVX::CRect(0, 0, 1024, 768), nullptr, 0, nullptr));
        v().setWorld(world.get());
        v().animCamera(10000);
    }

    CWorldView& v() { return *static_cast<CWorldView*>(view.get()); }

    // A start point and a finish point without sprites, default circles.
    void addStartAndFinish(b2Vec2 startAt, b2Vec2 finishAt)
    {
        Zarvoline::SEntityParms start;
        start.type = Zarvoline::ET_START_POINT;
        start.solid = false;
        start.bodyDef.position = startAt;
        start.circles.push_back(Zarvoline::SCircleDef());
        world->createEntity(&start);
        Zarvoline::SEntityParms finish = start;
        finish.type = Zarvoline::ET_FINISH_POINT;
        finish.bodyDef.position = finishAt;
        world->createEntity(&finish);
    }

    // Whether some pixel of the column x, rows y - 1 to y + 1, is tinted with
    // the pure colour over white: full where it is full, at most half where it
    // is empty (a line on a pixel boundary covers two rows by half).
    bool lineAt(int x, int y, zvtest::Rgba colour)
    {
        auto tinted = [](Uint8 got, Uint8 want) { return want == 255 ? got >= 240 : got <= 140; };
        for (int dy = -1; dy <= 1; ++dy) {
            const zvtest::Rgba p = zvtest::GLWindow::readPixel(x, y + dy);
            if (tinted(p.r, colour.r) && tinted(p.g, colour.g) && tinted(p.b, colour.b))
                return true;
        }
        return false;
    }

    // A stroke from the screen point (x0, y) to (x1, y) with the tool, not released.
    void stroke(CWorldView::ETool tool, int x0, int x1, int y)
    {
        v().setTool(tool);
        SEvent e = {};
        e.event = zvtest::press(x0, y);
        v().mouseDown(e);
        e.event = zvtest::motion(x0 + 10, y, 10, 0);
        v().dragStart(e);
        for (int x = x0 + 50; x <= x1; x += 50) {
            e.event = zvtest::motion(x, y, 50, 0);
            v().dragMove(e);
        }
    }

    std::unique_ptr<Zarvoline::CWorld> world;
    WidgetTreePtr view;
};

TEST_F(WorldViewGL, StrokePreviewHasTheToolsColoursAndAStraightStrokeIsCappedAt350)
{
    zvtest::TempHome home;
    attach(1024.0f, 768.0f, "");
    struct Case {
        CWorldView::ETool tool;
        zvtest::Rgba colour;
    };
    for (const Case& c : {Case{CWorldView::TOOL_PEN, zvtest::GREEN}, Case{CWorldView::TOOL_ACCEL, zvtest::RED},
                          Case{CWorldView::TOOL_DECEL, zvtest::BLUE}}) {
        stroke(c.tool, 100, 600, 300);
        zvtest::GLWindow::clear();
        view->draw();
        EXPECT_TRUE(lineAt(150, 300, c.colour)) << c.tool;
        EXPECT_TRUE(lineAt(420, 300, c.colour)) << c.tool;
        // The pen draws the whole 500 units, the straight tools only 350.
        EXPECT_EQ(c.tool == CWorldView::TOOL_PEN, lineAt(500, 300, c.colour)) << c.tool;
        EXPECT_TRUE(zvtest::near(zvtest::WHITE, zvtest::GLWindow::readPixel(150, 250), 2));
        SEvent e = {};
        v().dragFail(e);
    }
    // A stroke of panning is not shown.
    stroke(CWorldView::TOOL_PEN, 100, 300, 300);
    v().setTool(CWorldView::TOOL_HAND);
    zvtest::GLWindow::clear();
    view->draw();
    EXPECT_FALSE(lineAt(150, 300, zvtest::GREEN));
}

// Layers of solid colour: each shows where the view drew it.
TEST_F(WorldViewGL, ParallaxLayersShiftByTheCameraCentreOverTheirDepth)
{
    zvtest::TempHome home;
    home.write("imagenes/red.png", zvtest::pngBytes(4, 4, zvtest::RED));
    home.write("imagenes/blue.png", zvtest::pngBytes(4, 4, zvtest::BLUE));
    home.write("imagenes/grid.png", zvtest::pngBytes(4, 4, zvtest::YELLOW));
    // The edit overlay: a yellow mark at world (300, 420), 40 square.
    home.write("imagenes/editOverlay.xml", R"(<void name="o" w="10" h="10">
        <widget name="mark" x="300" y="420" w="40" h="40" drawmode="stretch">
        <framesprite img="imagenes/grid.png"/></widget></void>)");
    // Each block stands at 500 + its expected shift, so that drawn it starts at 500.
    auto block = [](const std::string& name, int y, int shift, const char* img) {
        return "<widget name=\"" + name + "\" x=\"" + std::to_string(500 + shift) + "\" y=\"" + std::to_string(y) +
               "\" w=\"100\" h=\"40\" drawmode=\"stretch\"><framesprite img=\"imagenes/" + img + "\"/></widget>";
    };
    home.write("backgrounds/capas.xml",
               "<void name=\"capas\" w=\"1024\" h=\"768\">" + block("layer5", 200, 0, "red.png") +
                   block("layer4", 260, 200, "red.png") + block("layer1", 320, 500, "red.png") +
                   block("overlayer0", 380, 1000, "blue.png") + block("overlayer4", 440, 200, "blue.png") +
                   block("overlayer5", 500, 0, "blue.png") + "</void>");
    attach(4000.0f, 768.0f, "capas");
    ASSERT_NE(nullptr, v().getBackground());
    // Hidden outside their own drawing.
    EXPECT_FALSE(v().getBackground()->getWidgetRecursive("layer4")->isVisible());

    // At scale 2, camera centre cx = 512 + offset.x = 1000; world x maps to
    // screen 2 (x - 488) + 512, so x = 500 to 600 covers screen 536 to 736.
    v().setWorldScale(2.0f, 2.0f);
    v().animCamera(10000);
    v().setWorldOffset(488.0f, 400.0f);
    float cx = 0, cy = 0;
    v().getCameraCenter(cx, cy);
    ASSERT_FLOAT_EQ(1000.0f, cx);
    zvtest::GLWindow::clear();
    view->draw();
    for (int y : {200, 260, 320, 380, 440, 500}) {
        // World y + 20 maps to screen 2 (y + 20 - 400) + 384.
        const int sy = 2 * (y + 20 - 400) + 384;
        const zvtest::Rgba colour = y < 380 ? zvtest::RED : zvtest::BLUE;
        EXPECT_TRUE(zvtest::near(colour, zvtest::GLWindow::readPixel(546, sy), 2)) << y;
        EXPECT_TRUE(zvtest::near(colour, zvtest::GLWindow::readPixel(726, sy), 2)) << y;
        EXPECT_TRUE(zvtest::near(zvtest::WHITE, zvtest::GLWindow::readPixel(526, sy), 2)) << y;
        EXPECT_TRUE(zvtest::near(zvtest::WHITE, zvtest::GLWindow::readPixel(746, sy), 2)) << y;
    }
    EXPECT_TRUE(zvtest::near(zvtest::YELLOW, zvtest::GLWindow::readPixel(176, 464), 2));
    EXPECT_FALSE(v().getBackground()->getWidgetRecursive("overlayer0")->isVisible());

    // The edit overlay only while editing.
    addStartAndFinish(b2Vec2(100.0f, 100.0f), b2Vec2(3000.0f, 100.0f));
    v().setFollowCamera(false);
    v().play();
    ASSERT_EQ(Zarvoline::WS_RUNNING, world->getState());
    EXPECT_EQ(7u, (zvtest::GLWindow::clear(), view->draw(), v().getCursor()));
    EXPECT_TRUE(zvtest::near(zvtest::WHITE, zvtest::GLWindow::readPixel(176, 464), 2));
    EXPECT_TRUE(zvtest::near(zvtest::RED, zvtest::GLWindow::readPixel(546, 2 * (220 - 400) + 384), 2));
}

// The layers are laid out for a world as high as the background's root: in
// a higher world they keep their distance from its bottom, but for those laid
// against the top.
TEST_F(WorldViewGL, LayersKeepTheirDistanceFromTheBottomOfAHigherWorld)
{
    zvtest::TempHome home;
    home.write("backgrounds/capas.xml", R"(<void name="capas" w="1024" h="768">
        <void name="layer3" x="0" y="600" w="2048" h="168"/>
        <void name="overlayer0" x="0" y="700" w="2048" h="68"/>
        <void name="overlayer5" x="0" y="0" w="2048" h="60"/></void>)");
    for (const float height : {768.0f, 2000.0f}) {
        attach(2048.0f, height, "capas");
        ASSERT_NE(nullptr, v().getBackground());
        const float drop = height - 768.0f;
        EXPECT_FLOAT_EQ(600.0f + drop, v().getBackground()->getWidgetRecursive("layer3")->getGeom().y) << height;
        EXPECT_FLOAT_EQ(700.0f + drop, v().getBackground()->getWidgetRecursive("overlayer0")->getGeom().y) << height;
        EXPECT_FLOAT_EQ(0.0f, v().getBackground()->getWidgetRecursive("overlayer5")->getGeom().y) << height;
    }
}

TEST_F(WorldViewGL, WhileTheWorldRunsTheCameraFollowsTheCabinAtTheCurrentLevel)
{
    zvtest::TempHome home;
    attach(3000.0f, 2000.0f, "");
    addStartAndFinish(b2Vec2(1500.0f, 900.0f), b2Vec2(2800.0f, 1800.0f));
    SEvent e = {};
    v().zoomIn(e);
    v().animCamera(10000);
    v().setWorldOffset(1200.0f, 1000.0f);
    v().play();
    ASSERT_EQ(Zarvoline::WS_RUNNING, world->getState());
    view->draw();
    const b2Vec2 cabin = world->getTriskelionPos();
    float x = 0, y = 0;
    v().getWorldOffset(x, y);
    EXPECT_FLOAT_EQ(cabin.x, x);
    EXPECT_FLOAT_EQ(cabin.y, y);
    EXPECT_FLOAT_EQ(v().getZoomLevelValue(1), v().getTargetScale().x);
    EXPECT_EQ(CWorldView::CURSOR_RUNNING, v().getCursor());

    // Without following, the camera stays.
    v().setFollowCamera(false);
    v().setWorldOffset(1200.0f, 1000.0f);
    view->draw();
    v().getWorldOffset(x, y);
    EXPECT_FLOAT_EQ(1200.0f, x);
}

// The shipped data: a world with the "cielo" background, its points, a
// drawn track and the edit grid. ZV_VIEW_SHOT=<file> also writes the frame
// as a binary PPM.
TEST_F(WorldViewGL, AWorldIsDrawnWithItsBackgroundEntitiesAndTracks)
{
    ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
    attach(2048.0f, 768.0f, "cielo");
    ASSERT_NE(nullptr, v().getBackground());
    ASSERT_NE(nullptr, v().getEditOverlay());
    Zarvoline::SEntityParms start;
    start.type = Zarvoline::ET_START_POINT;
    start.solid = false;
    start.spriteFile = "imagenes/vortice.xml";
    start.spriteScaleX = start.spriteScaleY = 0.6f;
    start.bodyDef.position.Set(200.0f, 300.0f);
    Zarvoline::SCircleDef c;
    c.radius = 30.0f;
    start.circles.push_back(c);
    world->createEntity(&start);
    Zarvoline::SEntityParms finish = start;
    finish.type = Zarvoline::ET_FINISH_POINT;
    finish.bodyDef.position.Set(1800.0f, 400.0f);
    world->createEntity(&finish);
    Zarvoline::STrackParms track;
    track.spriteFile = "imagenes/track.xml";
    track.bodyDef.position.Set(200.0f, 360.0f);
    for (int i = 0; i <= 8; ++i)
        track.points.push_back(b2Vec2(200.0f + 90.0f * i, 360.0f + 0.004f * (90.0f * i) * (90.0f * i - 400.0f)));
    world->createEntity(&track);
    v().setWorldOffset(512.0f, 384.0f);

    zvtest::GLWindow::clear();
    view->draw();
    std::vector<unsigned char> frame(1024 * 768 * 4);
    glReadPixels(0, zvtest::GLWindow::HEIGHT - 768, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    if (const char* shot = std::getenv("ZV_VIEW_SHOT")) {
        std::ofstream out(shot, std::ios::binary);
        out << "P6\n1024 768\n255\n";
        for (int y = 767; y >= 0; --y)
            for (int x = 0; x < 1024; ++x)
                out.write(reinterpret_cast<const char*>(&frame[(y * 1024 + x) * 4]), 3);
    }
    auto at = [&frame](int x, int y) {
        const unsigned char* p = &frame[((767 - y) * 1024 + x) * 4];
        return zvtest::Rgba{p[0], p[1], p[2], 255};
    };
    // Sky at the top: blue over red, nothing white.
    const zvtest::Rgba sky = at(700, 20);
    EXPECT_GT(sky.b, sky.r + 40) << sky;
    // The grass strip in front at the bottom, green over the others.
    const zvtest::Rgba ground = at(300, 740);
    EXPECT_GT(ground.g, ground.r + 30) << ground;
    EXPECT_GT(ground.g, ground.b + 30) << ground;
    // The start point's vortex differs from the sky around it.
    EXPECT_FALSE(zvtest::near(at(200, 300), at(200, 200), 20));
    // The track between its third and fourth points, (380, 201.6) to (470,
    // 219.6), is dark over the sky.
    const zvtest::Rgba line = at(425, 211);
    EXPECT_LT(line.r + line.g + line.b, 3 * 120) << line;
    // The edit grid's lines tint the sky where they cross it.
    EXPECT_FALSE(zvtest::near(at(128, 60), at(140, 60), 4));
}

} // namespace
