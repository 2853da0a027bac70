/*
 * Runs zoom animations through the shared manager and checks the sizes they give the sprite's
 * image, the positions they give the widget and, once, the pixels drawn. The image grows while the
 * widget's own size stays 40 x 20.
 */
#include <memory>

#include <gtest/gtest.h>

#include "gui/anim_manager.h"
#include "gui/widget.h"
#include "gui/zoom_anim.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using QVX::CRect;
using zvtest::GLWindow;

namespace
{

// A widget of 40 x 20 whose sprite shows a red 40 x 20 image.
class ZoomAnimGL : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        manager->deleteAll();
        home.write("red.png", zvtest::pngBytes(40, 20, zvtest::RED));
        // Loads red.png, so the file has to be written first.
        w.reset(new CWidget(CRect(100, 50, 40, 20), new CFrameSprite("red.png"), 0));
        w->setSpriteOwner(true);
    }
    void TearDown() override
    {
        // Animations go before the widget they point to, and the widget with its sprite goes
        // before the image cache is emptied.
        manager->deleteAll();
        w.reset();
        CImageCache::getInstance()->clearCache();
    }

    COGLImage* image() const { return w->getSprite()->getImage(); }

    zvtest::TempHome home;
    CAnimManagerNG* manager = CAnimManagerNG::getInstance();
    std::unique_ptr<CWidget> w;
};

TEST_F(ZoomAnimGL, GrowsTheImageAboutTheBoxItHadAtConstruction)
{
    // The box is taken here, so its centre (120, 60) holds although the widget moves next. Half
    // way the image is 60 x 30, which puts the corner at 120 - 30 = 90 and 60 - 15 = 45.
    CZoomAnim zoom(w.get(), 40, 80, 20, 40, 1000, false);
    w->setPosicion(0, 0);
    manager->addAnimation(zoom);
    EXPECT_EQ(w->getGeom().x, 0) << "begin leaves the position";
    manager->run(500);
    EXPECT_EQ(image()->getWidth(), 60);
    EXPECT_EQ(image()->getHeight(), 30);
    EXPECT_EQ(w->getGeom(), CRect(90, 45, 40, 20)) << "centred on (100, 50, 40, 20)";
    manager->run(500);
    EXPECT_EQ(manager->getNumAnimations(), 0u);
    EXPECT_EQ(image()->getWidth(), 80);
    EXPECT_EQ(image()->getHeight(), 40);
    EXPECT_EQ(w->getGeom(), CRect(90, 45, 40, 20)) << "end leaves the position";

    GLWindow::clear();
    w->draw();
    // The 80 x 40 image covers x 90 to 169 and y 45 to 84, so 165 is inside and 173 outside.
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(90, 45));
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(165, 80));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(173, 80));
}

TEST_F(ZoomAnimGL, TruncatesSizesAndPositionsTowardZero)
{
    w->setPosicion(0, 0);
    manager->addAnimation(CZoomAnim(w.get(), 40, 43, 20, 17, 1000, true));
    EXPECT_EQ(image()->getWidth(), 40);
    // Half way through a repeat. About the centre (20, 10) the corner is 20 - 41.5 / 2 = -0.75 and
    // 10 - 18.5 / 2 = 0.75.
    manager->run(1500);
    EXPECT_EQ(image()->getWidth(), 41) << "41.5";
    EXPECT_EQ(image()->getHeight(), 18) << "18.5";
    EXPECT_EQ(w->getGeom().x, 0) << "-0.75 truncated toward zero";
    EXPECT_EQ(w->getGeom().y, 0) << "0.75";
    EXPECT_EQ(manager->getNumAnimations(), 1u);
}

} // namespace
