/*
 * Checks how sprites take, share and give back images in the image cache, and what they paint in a
 * real GL window. A cached image is counted by file name and alpha mode together, so a sprite has
 * to release it with the mode it was loaded with. Each way of giving a sprite a new image first
 * drops the old one, and the reference counts show whether that happened exactly once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/image_cache.h"
#include "media/ogl_image.h"
#include "media/sprite.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

class Sprite : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        // Four different quadrants make every flip and quarter turn visible; b.png differs in size
        // and is not square, so a stale or swapped size shows.
        home.write("a.png", zvtest::quadrantPng(40, 40, zvtest::RED, zvtest::GREEN, zvtest::BLUE, zvtest::YELLOW));
        home.write("b.png", zvtest::pngBytes(10, 20, zvtest::BLUE));
    }
    // The cache is a singleton and would carry its entries into the next test. Sprites local to a
    // test body are already destroyed here, so they have given back their references before the
    // cache is emptied.
    void TearDown() override { cache->clearCache(); }

    CImageCache* cache = CImageCache::getInstance();
    zvtest::TempHome home;
};

} // namespace

TEST_F(Sprite, CachedSpritesShareOneTextureUntilTheLastGoes)
{
    auto one = std::make_unique<CSprite>();
    auto two = std::make_unique<CSprite>();
    one->cargar("a.png", true, true);
    two->cargar("a.png", true, true);
    EXPECT_EQ(one->getImage(), two->getImage());
    EXPECT_EQ(2u, cache->getRefCount("a.png", true));
    EXPECT_EQ(QVX::CRect(0, 0, 40, 40), one->getRect());
    one.reset();
    EXPECT_EQ(1u, cache->getRefCount("a.png", true));
    two.reset();
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
}

TEST_F(Sprite, ReloadingGivesBackTheOldReferenceWithItsOwnMode)
{
    CSprite sprite;
    sprite.cargar("a.png", true, true);
    sprite.cargar("b.png", true, false);
    // The new load asks for no alpha, yet a.png has to be released under its own mode, true; using
    // the new mode would leave its count at 1.
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    EXPECT_EQ(1u, cache->getRefCount("b.png", false));
    EXPECT_EQ("b.png", sprite.getFile());
    EXPECT_FALSE(sprite.getAlphaMode());
    EXPECT_EQ(QVX::CRect(0, 0, 10, 20), sprite.getRect());

    sprite.cargar("a.png", false, true);
    EXPECT_EQ(0u, cache->getRefCount("b.png", false));
    // An uncached load of a.png must not count as a reference, even though the same file was
    // cached earlier.
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    EXPECT_FALSE(sprite.isCached());
}

TEST_F(Sprite, AFailedLoadLeavesNoImageAndNothingToGiveBack)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->cargar("a.png", true, true);
    EXPECT_THROW(sprite->cargar("missing.png", true, true), CException);
    EXPECT_EQ(nullptr, sprite->getImage());
    // The old image is given back even though the new one fails to load. The silent destructor
    // below then shows that it is not given back a second time.
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    sprite->draw();
    testing::internal::CaptureStderr();
    sprite.reset();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(Sprite, OutlivingTheCacheIsReportedNotThrown)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->cargar("a.png", true, true);
    // Drops the entry while the sprite still holds it, so its destructor finds nothing to release.
    // An exception leaving a destructor would end the program, hence a log line.
    cache->clearCache();
    testing::internal::CaptureStderr();
    sprite.reset();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Tried to dispose non-existant a.png_CACHED_ALPHA")) << log;
}

TEST_F(Sprite, DrawsAtItsPositionWithAlphaFlipsAndRotation)
{
    CSprite sprite;
    sprite.cargar("a.png", true, true);
    sprite.setPosicion(100, 50);
    sprite.draw();
    // The sprite covers x 100 to 139 and y 50 to 89, with the quadrants meeting at 120, 70. The
    // two inner points lie in opposite quadrants, and 98 and 142 fall just outside.
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(110, 60));
    EXPECT_EQ(zvtest::YELLOW, GLWindow::readPixel(130, 80));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(98, 60));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(142, 60));

    GLWindow::clear();
    sprite.setFlipX(true);
    sprite.setFlipY(true);
    sprite.draw();
    EXPECT_EQ(zvtest::YELLOW, GLWindow::readPixel(110, 60));
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(130, 80));

    GLWindow::clear();
    sprite.setFlipX(false);
    sprite.setFlipY(false);
    sprite.setRotation(90); // counter-clockwise on screen
    sprite.draw();
    // A quarter turn counter-clockwise about the centre brings the top right quadrant to the top
    // left, and the bottom left one to the bottom right.
    EXPECT_TRUE(near(zvtest::GREEN, GLWindow::readPixel(110, 60), 8)) << GLWindow::readPixel(110, 60);
    EXPECT_TRUE(near(zvtest::BLUE, GLWindow::readPixel(130, 80), 8)) << GLWindow::readPixel(130, 80);

    GLWindow::clear();
    sprite.setRotation(0);
    sprite.setAlpha(0);
    sprite.draw();
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(110, 60));
}

TEST_F(Sprite, MadeFromASurfaceOrAsARenderTargetOwnsItsImage)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 30, 12, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    CSprite sprite;
    sprite.cargar("a.png", true, true);
    sprite.creaAPartirDe(surface);
    // Freed before the draw, so the sprite must have its own copy of the pixels by now.
    SDL_FreeSurface(surface);
    EXPECT_EQ(0u, cache->getRefCount("a.png", true));
    EXPECT_FALSE(sprite.isCached());
    EXPECT_EQ(QVX::CRect(0, 0, 30, 12), sprite.getRect());
    sprite.draw();
    // The last pixel of the 30 x 12 image, drawn at the origin.
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(29, 11));

    sprite.crearRender2Texture(64, 33);
    EXPECT_EQ(QVX::CRect(0, 0, 64, 33), sprite.getRect());
    EXPECT_FALSE(sprite.getImage()->hasPixels());
}
