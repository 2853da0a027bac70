#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <SDL/SDL.h>

#include "media/frame_cache.h"
#include "media/ogl_image.h"
#include "media/screen.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

// A w x h surface of one colour.
SDL_Surface* filled(int w, int h, Rgba c)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    return s;
}

class FrameCache : public zvtest::GLTest
{
protected:
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        auto pattern = [](int x, int y) { return (x + 2 * y) % 3 ? zvtest::RED : zvtest::YELLOW; };
        home.write("ground.png", zvtest::pngBytes(16, 16, pattern));
        // Clear margins, a half-transparent middle.
        home.write("sprite.png", zvtest::pngBytes(20, 20, [](int x, int y) {
                       if (x < 3 || y < 4 || x > 16)
                           return zvtest::CLEAR;
                       return x < 10 ? Rgba{0, 0, 255, 128} : zvtest::GREEN;
                   }));
        // Rows 4 to 11 opaque across, over a clear and a half-clear band.
        home.write("band.png", zvtest::pngBytes(32, 16, [](int x, int y) {
                       if (y < 4)
                           return zvtest::CLEAR;
                       if (y >= 12)
                           return Rgba{0, 0, 255, 128};
                       return x % 3 ? zvtest::RED : zvtest::YELLOW;
                   }));
        band.reset(new COGLImage("band.png", true));
        ground.reset(new COGLImage("ground.png", true));
        sprite.reset(new COGLImage("sprite.png", true));
        CFrameCache::getInstance()->reset();
    }
    void TearDown() override
    {
        ground.reset();
        sprite.reset();
        band.reset();
        changing.reset();
        CFrameCache::getInstance()->reset();
    }

    // Frame k of a scene of which a little changes from frame to frame.
    void drawScene(int k)
    {
        if (k == 0 || k == 4 || k == 7) {
            // A texture made again with new content is drawn as it now is.
            SDL_Surface* s = filled(8, 8, k == 4 ? zvtest::BLUE : zvtest::GREEN);
            changing.reset(new COGLImage(s, true));
            SDL_FreeSurface(s);
        }
        ground->setDimensions(GLWindow::WIDTH, GLWindow::HEIGHT);
        ground->draw(0, 0, false, false);
        sprite->setDimensions(60, 60);
        sprite->draw(100.0f + 7.0f * static_cast<float>(std::min(k, 5)), 200, false, false);
        sprite->setAlpha(k < 3 ? 255 : 128);
        sprite->drawRotated(400, 300, k < 5 ? 10.0f * static_cast<float>(k) : 50.0f, false, true);
        sprite->setAlpha(255);
        // Ten window pixels a texel: filtering reaches five beyond the content.
        sprite->setDimensions(200, 200);
        sprite->draw(850.0f + static_cast<float>(std::min(k, 5)), 600, false, false);
        changing->setDimensions(40, 40);
        changing->draw(700, 100, false, false);
        // Draws in a row of one state are drawn together, each in its colour.
        changing->setAlpha(k < 5 && k % 2 == 0 ? 128 : 255);
        changing->draw(720, 130, false, false);
        changing->setAlpha(255);
        // Tiles whose opaque rows hide what is under them; moved by half
        // pixels, clipped, turned.
        const float shift = 0.5f * static_cast<float>(std::min(k, 5));
        band->setDimensions(100.5f, 50);
        band->beginBatch();
        for (int i = 0; i < 4; ++i)
            band->draw(30.0f + 100.5f * static_cast<float>(i) + shift, 190, false, false);
        band->endBatch();
        band->drawRotated(380, 280, k < 3 ? 0.0f : 5.0f, false, false);
        if (k == 2 || k == 3) {
            // Beside the clipped band's edge, under where its opaque rows
            // would be: it stays.
            changing->setDimensions(10, 10);
            changing->draw(630, 509, false, false);
            // Clipped to x < 620 in the coordinates of a turned and scaled
            // model-view matrix.
            CFrameCache* cache = CFrameCache::getInstance();
            cache->pushMatrix();
            cache->translate(600, 480);
            cache->rotate(15);
            cache->scale(1.5f, 0.75f);
            const double plane[4] = {-1, 0, 0, 12};
            cache->clipPlane(5, plane);
            cache->enableClipPlane(5, true);
            sprite->draw(-10, 20, false, false);
            band->draw(-40, 10, false, false);
            cache->enableClipPlane(5, false);
            cache->popMatrix();
        }
        const CFrameCache::SVertex line[2] = {{50, 900, 0, 0, 0, 0, 0, 255},
                                              {k < 7 ? 250.0f : 260.0f, 950, 0, 0, 0, 0, 0, 255}};
        CFrameCache::getInstance()->draw(GL_LINES, line, 2);
        const CFrameCache::SVertex redLine[2] = {{50, 910, 0, 0, 255, 0, 0, 255}, {250, 960, 0, 0, 255, 0, 0, 255}};
        CFrameCache::getInstance()->draw(GL_LINES, redLine, 2);
        if (k == 7) {
            // Made again after it was drawn in this frame.
            changing->draw(760, 100, false, false);
            SDL_Surface* s = filled(8, 8, zvtest::RED);
            changing->createTexture(s, true);
            SDL_FreeSurface(s);
            changing->setDimensions(40, 40);
            changing->draw(820, 100, false, false);
        }
    }

    zvtest::TempHome home;
    std::unique_ptr<COGLImage> ground, sprite, band, changing;
};

} // namespace

// Each frame is recorded and drawn where it differs from the one before, then
// drawn again whole, straight to GL: the two are the same, pixel for pixel,
// and so is what the window shows. Where the window cannot show part of a
// frame, each frame that changed is drawn whole and swapped in; one that did
// not is still left as it is.
TEST_F(FrameCache, FramesDrawnWhereTheyChangedAreTheFramesDrawnWhole)
{
    CScreen* screen = CScreen::getInstance();
    CFrameCache* cache = CFrameCache::getInstance();
    const double window = static_cast<double>(GLWindow::WIDTH) * GLWindow::HEIGHT;
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "swapped");
        CScreen::st_presentInPlace = inPlace;
        cache->reset();
        std::vector<unsigned char> previous;
        for (int k = 0; k < 9; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            screen->beginFrame();
            EXPECT_TRUE(cache->isRecording());
            drawScene(k);
            const bool shown = cache->finish();
            const std::vector<unsigned char> recorded = GLWindow::readFrame();
            const double drawn = cache->getLastDrawnPixels();
            if (shown && !cache->presented())
                SDL_GL_SwapBuffers();
            const std::vector<unsigned char> onScreen = GLWindow::readWindow();
            GLWindow::clear();
            drawScene(k);
            const std::vector<unsigned char> whole = GLWindow::readFrame();
            // Frame 0 is a first frame; 6 is frame 5 again; 7 changes a
            // texture mid-frame, after which 8 has no frame to start from.
            if (k == 0 || !inPlace || k == 7 || k == 8) {
                EXPECT_TRUE(k == 6 || drawn >= window);
            } else if (k != 6) {
                EXPECT_LT(drawn, 0.2 * window);
            }
            EXPECT_EQ(inPlace && k != 6 && k != 7, cache->presented());
            if (k == 6) {
                EXPECT_FALSE(shown);
                EXPECT_TRUE(whole == previous);
            } else {
                EXPECT_TRUE(shown);
                EXPECT_TRUE(recorded == whole);
            }
            EXPECT_TRUE(onScreen == GLWindow::rgb(whole));
            previous = whole;
        }
    }
    CScreen::st_presentInPlace = true;
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Frames that change almost whole, one after another, still come out right
// once they are no longer kept, and a small change after them is drawn from
// a whole frame again.
TEST_F(FrameCache, FramesThatChangeWholeAndThenLittle)
{
    CScreen* screen = CScreen::getInstance();
    CFrameCache* cache = CFrameCache::getInstance();
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        auto draw = [&] {
            ground->setDimensions(GLWindow::WIDTH, GLWindow::HEIGHT);
            ground->draw(k < 5 ? static_cast<float>(k) : 5.0f, 0, false, false);
            sprite->setDimensions(60, 60);
            sprite->draw(100.0f + 3.0f * static_cast<float>(k), 100, false, false);
        };
        screen->beginFrame();
        draw();
        EXPECT_TRUE(cache->finish());
        const std::vector<unsigned char> recorded = GLWindow::readFrame();
        GLWindow::clear();
        draw();
        EXPECT_TRUE(recorded == GLWindow::readFrame());
    }
}

// Whatever reads the frame buffer mid-frame has the frame drawn so far; the
// frame then goes on straight to GL and is shown whole.
TEST_F(FrameCache, FlushDrawsTheFrameSoFar)
{
    CScreen* screen = CScreen::getInstance();
    CFrameCache* cache = CFrameCache::getInstance();
    screen->setClearColor(0, 0, 255, 255);
    screen->beginFrame();
    screen->setClearColor(255, 255, 255, 255);
    ground->setDimensions(100, 100);
    ground->draw(0, 0, false, false);
    cache->flush();
    EXPECT_FALSE(cache->isRecording());
    EXPECT_EQ(zvtest::BLUE, GLWindow::readPixel(200, 200));
    EXPECT_NE(zvtest::BLUE, GLWindow::readPixel(50, 50));
    sprite->setDimensions(60, 60);
    sprite->draw(300, 300, false, false);
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(340, 340));
    EXPECT_TRUE(cache->finish());
}
