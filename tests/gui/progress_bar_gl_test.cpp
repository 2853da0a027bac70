/*
 * Draws progress bars in a real OpenGL window and checks both the frame cut from the sprite's
 * image and the pixels on screen. The images are made of four coloured bands, so a wrong offset or
 * a stretched cut shows as a wrong colour. A second test follows what happens to frames the sprite
 * already had.
 */
#include <gtest/gtest.h>

#include "gui/progress_bar.h"
#include "media/frame_sprite.h"
#include "media/image_cache.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

using QVX::CRect;
using zvtest::GLWindow;
using zvtest::Rgba;

namespace
{

// A 200 x 80 image in four vertical bands (red, green, blue, yellow from the
// left) and one in four horizontal bands (the same from the top): where a
// pixel comes from in the image shows in its colour.
Rgba band(int i)
{
    const Rgba colours[] = {zvtest::RED, zvtest::GREEN, zvtest::BLUE, zvtest::YELLOW};
    return colours[i];
}

class ProgressBarGL : public zvtest::GLTest
{
protected:
    // The base class is set up first, then the two images are written for the sprites to load by
    // name.
    void SetUp() override
    {
        zvtest::GLTest::SetUp();
        home.write("columns.png", zvtest::pngBytes(200, 80, [](int x, int) { return band(x / 50); }));
        home.write("rows.png", zvtest::pngBytes(200, 80, [](int, int y) { return band(y / 20); }));
    }
    // The image cache outlives a test, so it is emptied here; the next test then reads the images
    // from its own home.
    void TearDown() override { CImageCache::getInstance()->clearCache(); }

    zvtest::TempHome home;
};

} // namespace

// The cut is progress percent of the length, held at one edge. At 25, OR_RIGHT shows x 0 to 50 and
// OR_LEFT starts at 200 - 50 = 150. OR_UP starts at 80 - 20 = 60, and OR_DOWN shows y 0 to 20.
TEST_F(ProgressBarGL, ShowsTheCutOfItsImageAnchoredAtOneEdge)
{
    struct Case {
        CProgressBar::Orientation o;
        float progress;
        CRect visible; // in the widget and in the image
    };
    const Case cases[] = {
        {CProgressBar::OR_RIGHT, 25, CRect(0, 0, 50, 80)},  {CProgressBar::OR_RIGHT, 50, CRect(0, 0, 100, 80)},
        {CProgressBar::OR_LEFT, 25, CRect(150, 0, 50, 80)}, {CProgressBar::OR_LEFT, 50, CRect(100, 0, 100, 80)},
        {CProgressBar::OR_UP, 25, CRect(0, 60, 200, 20)},   {CProgressBar::OR_UP, 50, CRect(0, 40, 200, 40)},
        {CProgressBar::OR_DOWN, 25, CRect(0, 0, 200, 20)},  {CProgressBar::OR_DOWN, 50, CRect(0, 0, 200, 40)},
    };
    const int left = 300, top = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.o) + " at " + std::to_string(c.progress));
        const bool horizontal = c.o == CProgressBar::OR_RIGHT || c.o == CProgressBar::OR_LEFT;
        // Horizontal bars use the column image and vertical ones the row image, so that the bands
        // run across the direction of the cut.
        CProgressBar bar(CRect(left, top, 200, 80), new CFrameSprite(horizontal ? "columns.png" : "rows.png"), 0, c.o);
        // Hands the sprite to the bar, which is why the test does not delete it.
        bar.setSpriteOwner(true);
        // Repeated changes cut from the full size each time.
        bar.setProgress(c.progress);
        bar.setProgress(c.progress + 10);
        bar.setProgress(c.progress);
        EXPECT_EQ(c.visible, bar.getSprite()->getFrame(0));
        EXPECT_EQ(1u, bar.getSprite()->getNumFrames());

        GLWindow::clear();
        bar.draw();
        // Samples every 8 pixels, 10 rows of 25. Some fall exactly on the first pixel of a band or
        // cut, such as y 20 and 60 or x 100, so an error of one pixel there is caught.
        for (int y = 4; y < 80; y += 8) {
            for (int x = 4; x < 200; x += 8) {
                const bool shown = c.visible.x <= x && x < c.visible.x + c.visible.w && c.visible.y <= y &&
                                   y < c.visible.y + c.visible.h;
                // Outside the cut the white of the cleared window must remain.
                const Rgba expected = shown ? band(horizontal ? x / 50 : y / 20) : zvtest::WHITE;
                ASSERT_EQ(expected, GLWindow::readPixel(left + x, top + y)) << "at " << x << ", " << y;
            }
        }
    }
}

TEST_F(ProgressBarGL, AFreshBarKeepsTheSpritesOwnFramesUntilItsProgressChanges)
{
    CFrameSprite* sprite = new CFrameSprite("columns.png");
    sprite->addFrame(CRect(0, 0, 20, 20));
    sprite->addFrame(CRect(20, 0, 20, 20));
    CProgressBar bar(CRect(0, 0, 200, 80), sprite, 0, CProgressBar::OR_RIGHT);
    bar.setSpriteOwner(true);
    // A new bar already stands at 100, so this is no change and the two frames stay.
    bar.setProgress(100);
    EXPECT_EQ(2u, sprite->getNumFrames());
    bar.setProgress(0);
    // The first real change replaces both frames with a single cut, here of width 0.
    EXPECT_EQ(1u, sprite->getNumFrames());
    EXPECT_EQ(0, sprite->getFrame(0).w);
    bar.setProgress(100);
    // Back at 100 the frame is the whole 200 x 80 image; the sprite's own 20 x 20 frames do not
    // return.
    EXPECT_EQ(CRect(0, 0, 200, 80), sprite->getFrame(0));
}
