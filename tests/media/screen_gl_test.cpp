/*
 * Checks the screen by drawing small squares through the frame cache and reading pixels back from
 * a real GL window. The tests share the CScreen and CFrameCache singletons, so a test that changes
 * the clear colour or queues events has to undo that itself. The later tests measure timing: how
 * far apart flips are, and how the wait for a frame sleeps and wakes.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>

#include <GL/glew.h>
#include <SDL/SDL.h>

#include "media/frame_cache.h"
#include "media/screen.h"
#include "platform/kscommon/exception.h"
#include "tests/support/gl_window.h"

using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

// An untextured 1 x 1 logical square.
void fillUnit(float x, float y, Rgba c)
{
    // Strip order: top left, top right, bottom left, bottom right. Each run of three corners is a
    // triangle, so the two share the diagonal; listing the corners around the edge would leave
    // part of the square unfilled.
    const CFrameCache::SVertex square[4] = {{x, y, 0, 0, c.r, c.g, c.b, c.a},
                                            {x + 1, y, 0, 0, c.r, c.g, c.b, c.a},
                                            {x, y + 1, 0, 0, c.r, c.g, c.b, c.a},
                                            {x + 1, y + 1, 0, 0, c.r, c.g, c.b, c.a}};
    CFrameCache::getInstance()->draw(GL_TRIANGLE_STRIP, square, 4);
}

class Screen : public zvtest::GLTest
{
};

} // namespace

TEST_F(Screen, OpensAGLWindowThatClearsToOpaqueWhite)
{
    CScreen* screen = CScreen::getInstance();
    EXPECT_TRUE(screen->isGL());
    EXPECT_EQ(GLWindow::WIDTH, screen->getWidth());
    EXPECT_EQ(GLWindow::HEIGHT, screen->getHeight());
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(0, 0));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(640, 512));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(1279, 1023));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    for (int i = 0; i < CFrameCache::clipPlaneCount(); ++i)
        EXPECT_EQ(i < 4, CFrameCache::getInstance()->getClipPlane(i).enabled) << i;
    // Draws blend by their alpha.
    fillUnit(7, 7, Rgba{255, 0, 0, 128});
    // Over white, green and blue become 255 * (1 - 128 / 255) = 127 while red stays 255. The
    // tolerance of 1 allows for the driver's rounding.
    EXPECT_TRUE(zvtest::near(Rgba{255, 127, 127, 255}, GLWindow::readPixel(7, 7), 1)) << GLWindow::readPixel(7, 7);
}

TEST_F(Screen, SetClearColourIsWhatClearPaints)
{
    CScreen* screen = CScreen::getInstance();
    screen->setClearColor(0, 0, 255, 255);
    screen->clear();
    // Read first, then put white back, and only then compare: the colour stays set in the shared
    // screen, and other tests expect a white background.
    Rgba seen = GLWindow::readPixel(10, 10);
    screen->setClearColor(255, 255, 255, 255);
    EXPECT_EQ(zvtest::BLUE, seen);
}

TEST_F(Screen, OriginIsTopLeftWithYDown)
{
    fillUnit(0, 0, zvtest::RED);
    fillUnit(5, 9, zvtest::GREEN);
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(0, 0));
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(5, 9));
    // (9, 5) is the green square with its axes swapped, and the bottom row is where the red one
    // would land if y ran upwards.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(9, 5));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(0, GLWindow::HEIGHT - 1));
}

TEST_F(Screen, Bpp24WithGLIsRefusedAndTheWindowKeepsWorking)
{
    CScreen* screen = CScreen::getInstance();
    try {
        screen->init(640, 480, 24, false, true);
        FAIL() << "bpp 24 accepted";
    } catch (const CException& e) {
        EXPECT_EQ(-13, e.obtenerCodigo());
        EXPECT_STREQ("CScreen::init Invalid bpp 24 \n", e.obtenerDescripcion());
    }
    // The refused call asked for 640 x 480; the old size must still be reported and drawing must
    // still reach the window.
    EXPECT_EQ(GLWindow::WIDTH, screen->getWidth());
    GLWindow::clear();
    fillUnit(3, 3, zvtest::RED);
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(3, 3));
}

TEST_F(Screen, LogicalUnitsScaleToTheWindow)
{
    CScreen* screen = CScreen::getInstance();
    GLWindow::setLogicalSize(1024, 768);
    // The window is 1280 x 1024 pixels: 1280 / 1024 = 1.25 and 1024 / 768 = 1.3333.
    EXPECT_FLOAT_EQ(1.25f, screen->getScaleX());
    EXPECT_FLOAT_EQ(1.3333334f, screen->getScaleY());
    GLWindow::clear();
    fillUnit(1023, 767, zvtest::RED);
    fillUnit(0, 0, zvtest::GREEN);
    EXPECT_EQ(zvtest::RED, GLWindow::readPixel(1279, 1023));
    // The last logical unit starts at pixel 1278.75 across and 1022.67 down, so 1277, 1021 lies
    // just outside it. Likewise the first unit ends at 1.25 and 1.33, before pixel 2.
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(1277, 1021));
    EXPECT_EQ(zvtest::GREEN, GLWindow::readPixel(0, 0));
    EXPECT_EQ(zvtest::WHITE, GLWindow::readPixel(2, 2));
}

TEST_F(Screen, ANonPositiveLogicalSizeKeepsTheScale)
{
    CScreen* screen = CScreen::getInstance();
    GLWindow::setLogicalSize(1024, 768);
    // Each call has one valid dimension, which must not be applied on its own.
    GLWindow::setLogicalSize(0, 768);
    GLWindow::setLogicalSize(1024, -1);
    EXPECT_FLOAT_EQ(1.25f, screen->getScaleX());
    EXPECT_FLOAT_EQ(1.3333334f, screen->getScaleY());
}

TEST_F(Screen, FlipsAreAtLeastTheMinimumIntervalApart)
{
    CScreen* screen = CScreen::getInstance();
    // This flip sets the moment from which the first timed one is held back; without it that flip
    // might not wait at all.
    screen->flip();
    const Uint32 start = SDL_GetTicks();
    const unsigned int flips = 20;
    for (unsigned int i = 0; i < flips; ++i) {
        screen->clear();
        screen->flip();
    }
    EXPECT_GE(SDL_GetTicks() - start, flips * CScreen::MIN_FLIP_INTERVAL_MS);
}

// A still screen sleeps until its next frame: waiting frames out wakes the
// thread about once a frame, not every few milliseconds; queued input ends
// the wait at once.
TEST_F(Screen, AStillScreenSleepsUntilItsNextFrameOrInput)
{
    CScreen* screen = CScreen::getInstance();
    SDL_Event event;
    // An event left in the queue would end the first wait early.
    while (SDL_PollEvent(&event) != 0) {
    }
    screen->flip();
    const unsigned frames = 30;
    rusage before, after;
    getrusage(RUSAGE_THREAD, &before);
    const Uint32 start = SDL_GetTicks();
    for (unsigned i = 0; i < frames; ++i)
        screen->waitFrame();
    const Uint32 took = SDL_GetTicks() - start;
    getrusage(RUSAGE_THREAD, &after);
    // One interval is given away because the first wait starts with part of its frame already
    // gone.
    EXPECT_GE(took, (frames - 1) * CScreen::MIN_FLIP_INTERVAL_MS);
    // ru_nvcsw counts voluntary context switches, roughly one per sleep, for this thread alone.
    // The limit is 60 for 30 frames; polling in short sleeps would go past it.
    EXPECT_LE(after.ru_nvcsw - before.ru_nvcsw, static_cast<long>(2 * frames));

    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    ASSERT_EQ(0, SDL_PushEvent(&key));
    const Uint32 pushed = SDL_GetTicks();
    screen->waitFrame();
    EXPECT_LT(SDL_GetTicks() - pushed, CScreen::MIN_FLIP_INTERVAL_MS / 2);
    // Keeps the pushed key from reaching later tests.
    while (SDL_PollEvent(&event) != 0) {
    }
}
