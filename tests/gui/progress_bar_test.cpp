/*
 * Checks the parts of CProgressBar that need no image: how the percentage is limited, where the
 * sprite is moved for each orientation, and when the bar can be hit.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "gui/progress_bar.h"
#include "media/frame_sprite.h"

using QVX::CRect;

// Without a window: the sprite has no image, so only the percentage and the
// sprite's placement are seen (frames need an image).

TEST(ProgressBar, ClampsThePercentage)
{
    struct Case {
        float in;
        float stored;
    };
    // Values are limited to 0 to 100, infinities included. NaN compares false with everything, so
    // it needs a rule of its own: it is stored as 0.
    const Case cases[] = {{150, 100},
                          {-1, 0},
                          {37.5f, 37.5f},
                          {0, 0},
                          {100, 100},
                          {100.5f, 100},
                          {-std::numeric_limits<float>::infinity(), 0},
                          {std::numeric_limits<float>::infinity(), 100},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    CProgressBar bar(CRect(0, 0, 200, 80), nullptr, 0, CProgressBar::OR_RIGHT);
    // A new bar is full before any call to setProgress.
    EXPECT_EQ(100.0f, bar.getProgress());
    for (const Case& c : cases) {
        bar.setProgress(c.in);
        EXPECT_EQ(c.stored, bar.getProgress()) << "in " << c.in;
    }
}

TEST(ProgressBar, PlacesItsSpriteAtTheAnchoredEdge)
{
    struct Case {
        CProgressBar::Orientation o;
        float x, y;
    };
    // At 25 percent of 200 x 80 the visible part is 50 wide or 20 high. OR_LEFT therefore moves
    // the sprite to 200 - 50 = 150 and OR_UP to 80 - 20 = 60; the other two start at 0. The bar's
    // own position (10, 10) does not enter.
    const Case cases[] = {{CProgressBar::OR_RIGHT, 0, 0},
                          {CProgressBar::OR_LEFT, 150, 0},
                          {CProgressBar::OR_UP, 0, 60},
                          {CProgressBar::OR_DOWN, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.o);
        CFrameSprite* sprite = new CFrameSprite();
        // 7 is none of the expected coordinates, so it shows whether the bar has moved the sprite.
        sprite->setPosicion(7, 7);
        CProgressBar bar(CRect(10, 10, 200, 80), sprite, 0, c.o);
        bar.setSpriteOwner(true);
        // Already 100: nothing is cut, the sprite stays where it was.
        bar.setProgress(100);
        EXPECT_EQ(7, sprite->getX());
        bar.setProgress(25);
        EXPECT_EQ(c.x, sprite->getX());
        EXPECT_EQ(c.y, sprite->getY());
    }

    // Any other orientation leaves the sprite where it was.
    CFrameSprite* sprite = new CFrameSprite();
    sprite->setPosicion(7, 7);
    // 9 is not one of the four orientations, so neither coordinate may change.
    CProgressBar odd(CRect(10, 10, 200, 80), sprite, 0, static_cast<CProgressBar::Orientation>(9));
    odd.setSpriteOwner(true);
    odd.setProgress(25);
    EXPECT_EQ(7, sprite->getX());
    EXPECT_EQ(7, sprite->getY());
}

TEST(ProgressBar, IsHitOnlyWhenAlwaysActive)
{
    CProgressBar bar(CRect(0, 0, 200, 80), nullptr, 0, CProgressBar::OR_RIGHT);
    bar.setProgress(10); // without a sprite: nothing to cut
    EXPECT_FALSE(bar.inBounds(QVXMath::Point2D(5, 5)));
    bar.setAlwaysActive(true);
    EXPECT_TRUE(bar.inBounds(QVXMath::Point2D(150, 5)));
    // Always active does not mean hit everywhere: x 250 is beyond the width of 200.
    EXPECT_FALSE(bar.inBounds(QVXMath::Point2D(250, 5)));
}
