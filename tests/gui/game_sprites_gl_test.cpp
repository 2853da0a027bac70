#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "gui/anim_manager.h"
#include "gui/animation.h"
#include "gui/resource_loader.h"
#include "gui/rotate_anim.h"
#include "gui/widget.h"
#include "gui/widget_tree.h"
#include "media/frame_sprite.h"
#include "media/fs_manager.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "tests/support/event_probe.h"
#include "tests/support/gl_window.h"
#include "tests/support/gui_gl_test.h"
#include "tests/support/temp_dir.h"

using Tree = WidgetTreePtr;

namespace
{

// The sprite files of the world's entities, built from the shipped data/ as
// the game builds them.
class GameSprites : public zvtest::GuiGLTest
{
protected:
    void SetUp() override
    {
        zvtest::GuiGLTest::SetUp();
        ASSERT_NE(0, QVX::FsManager::getInstance()->addPath(zvtest::sourcePath("data").c_str(), 1));
    }

    static Tree build(const std::string& file) { return Tree(CResourceLoader::createGUIFromXML("", file)); }

    static IAnimation* animation(CWidget* w, const std::string& name)
    {
        IAnimation* a = nullptr;
        w->getDataStore().get<IAnimation*>(name, a);
        return a;
    }

    // The colour of a pixel of a sprite's image file.
    static zvtest::Rgba pixel(CFrameSprite* sprite, int x, int y)
    {
        return zvtest::dataPngPixel(sprite->getFile(), x, y);
    }

    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    zvtest::TempHome home;
};

// The game draws an entity's sprite centred on its body and turns it with the
// body; the named children must be centred on the root too, since the game
// turns each about its own centre (the upright cabin, the spark rings).
TEST_F(GameSprites, EachEntitySpriteHasItsNamedPartsCentredOnItsBody)
{
    const struct {
        const char* file;
        int size;
        std::vector<std::string> children;
        const char* animationName;
    } sprites[] = {
        {"imagenes/tren.xml", 176, {"cabina", "sparks"}, nullptr},
        {"imagenes/vortice.xml", 128, {"sparks1", "sparks2", "sparks3", "sparks4"}, "anim1"},
        {"imagenes/salida.xml", 128, {}, nullptr},
    };
    for (const auto& s : sprites) {
        SCOPED_TRACE(s.file);
        Tree root = build(s.file);
        ASSERT_TRUE(root);
        ASSERT_NE(nullptr, root->getSprite());
        ASSERT_NE(nullptr, root->getSprite()->getImage());
        EXPECT_FLOAT_EQ(static_cast<float>(s.size), root->getGeom().w);
        EXPECT_FLOAT_EQ(static_cast<float>(s.size), root->getGeom().h);
        for (const std::string& name : s.children) {
            SCOPED_TRACE(name);
            CWidget* child = root->getWidget(name);
            ASSERT_NE(nullptr, child);
            ASSERT_NE(nullptr, child->getSprite());
            const QVX::CRect g = child->getGeom();
            EXPECT_FLOAT_EQ(s.size / 2.0f, g.x + g.w / 2) << "not centred across";
            EXPECT_FLOAT_EQ(s.size / 2.0f, g.y + g.h / 2) << "not centred down";
            if (s.animationName != nullptr) {
                EXPECT_NE(nullptr, animation(child, s.animationName));
            }
        }
    }
}

TEST_F(GameSprites, TheCabinSparksAreHiddenUntilShownAndThenFlicker)
{
    Tree root = build("imagenes/tren.xml");
    ASSERT_TRUE(root);
    CWidget* sparks = root->getWidget("sparks");
    ASSERT_NE(nullptr, sparks);
    EXPECT_TRUE(root->getWidget("cabina")->isVisible());
    EXPECT_FALSE(sparks->isVisible());
    ASSERT_GE(sparks->getNumFrames(), 2u);
    EXPECT_LT(sparks->getZ(), root->getWidget("cabina")->getZ()) << "drawn over the cabin";

    IAnimation* flicker = animation(sparks, "sparksanim");
    ASSERT_NE(nullptr, flicker);
    sparks->setVisible(true);
    manager->addAnimation(*flicker);
    std::vector<unsigned> shown;
    for (int step = 0; step < 30; ++step) {
        manager->run(10);
        if (shown.empty() || shown.back() != sparks->getCurrentFrame())
            shown.push_back(sparks->getCurrentFrame());
        ASSERT_LT(sparks->getCurrentFrame(), sparks->getNumFrames());
    }
    EXPECT_GE(shown.size(), 3u) << "the frames change while the cabin dies";
    EXPECT_EQ(1u, manager->getNumAnimations()) << "and keep changing";
}

// As the start and finish points animate their vortex: each ring's own
// "anim1" plus a turn, and the root's image turning the other way.
TEST_F(GameSprites, TheVortexTurnsAndPulsesAndDraws)
{
    Tree root = build("imagenes/vortice.xml");
    ASSERT_TRUE(root);
    std::vector<CWidget*> rings;
    for (int i = 1; i <= 4; ++i) {
        CWidget* ring = root->getWidgetRecursive("sparks" + std::to_string(i));
        ASSERT_NE(nullptr, ring);
        rings.push_back(ring);
        manager->addAnimation(*animation(ring, "anim1"));
        manager->addAnimation(CRotateAnim(ring, 0, -360, 896 * i, true));
    }
    manager->addAnimation(CRotateAnim(root.get(), 0, 360, 10000, true));
    const unsigned started = manager->getNumAnimations();

    for (int step = 0; step < 25; ++step)
        manager->run(10);
    EXPECT_EQ(started, manager->getNumAnimations()) << "every animation loops";
    for (CWidget* ring : rings) {
        SCOPED_TRACE(ring->getName());
        EXPECT_LT(ring->getSprite()->getRotation(), 0.0f);
        EXPECT_LT(ring->getAlpha(), 255) << "pulsing";
        EXPECT_GE(ring->getAlpha(), 64) << "but never gone";
    }
    EXPECT_GT(root->getSprite()->getRotation(), 0.0f);

    // Drawn centred on a point as an entity is: the yellow eye at the centre.
    zvtest::GLWindow::clear();
    root->setPosicion(400 - 64, 300 - 64);
    root->draw();
    const zvtest::Rgba eye = zvtest::GLWindow::readPixel(400, 300);
    EXPECT_TRUE(zvtest::near(pixel(root->getSprite(), 64, 64), eye, 8)) << eye;
}

// A track segment sets the sprite widget's x and width and draws it turned so
// that the image's -x points the way the line was drawn. The debris of a
// broken segment is placed from getGeom: a plain track must report the
// widget's width (no frames), an accelerating or decelerating one an 8-wide
// frame, so that the debris covers the segment it came from.
TEST_F(GameSprites, TrackSpritesFitTheirSegments)
{
    Tree track = build("imagenes/track.xml");
    ASSERT_TRUE(track);
    EXPECT_EQ(CWidget::EDM_STRETCH, track->getDrawMode());
    EXPECT_EQ(0u, track->getNumFrames());

    const struct {
        const char* file;
        unsigned frames;
    } accel[] = {{"imagenes/trackA.xml", 2}, {"imagenes/trackD.xml", 1}};
    for (const auto& a : accel) {
        SCOPED_TRACE(a.file);
        Tree root = build(a.file);
        ASSERT_TRUE(root);
        EXPECT_EQ(CWidget::EDM_XREPEAT, root->getDrawMode());
        ASSERT_EQ(a.frames, root->getNumFrames());
        for (unsigned f = 0; f < a.frames; ++f) {
            EXPECT_FLOAT_EQ(8.0f, root->getSprite()->getFrame(f).w);
            EXPECT_FLOAT_EQ(16.0f, root->getSprite()->getFrame(f).h);
        }
    }

    // Frame 0's arrows point to -x (the apex on the middle row lies left of
    // the arms); frame 1 is its mirror image, for lines drawn right to left.
    Tree accelerating = build("imagenes/trackA.xml");
    ASSERT_TRUE(accelerating);
    CFrameSprite* sheet = accelerating->getSprite();
    const int x0 = static_cast<int>(sheet->getFrame(0).x);
    const int x1 = static_cast<int>(sheet->getFrame(1).x);
    auto firstWhite = [&](int y) {
        for (int x = 0; x < 8; ++x) {
            if (zvtest::near(zvtest::WHITE, pixel(sheet, x0 + x, y), 60))
                return x;
        }
        return 8;
    };
    EXPECT_LT(firstWhite(8), firstWhite(5));
    EXPECT_LT(firstWhite(8), firstWhite(11));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_TRUE(zvtest::near(pixel(sheet, x0 + x, y), pixel(sheet, x1 + 7 - x, y), 4)) << x << "," << y;
    }
}

} // namespace
